/*
 * Tests how the settings object reads its INI file in the program folder: the [Installation]
 * values with their defaults and limits, the [DBServerConnection] flags, up to six [FLIGHT
 * COLOURS], section lists with comments cut off, the help file search and writes back to the file.
 * The fixture points the app folder at a temporary folder and gives the settings a log whose
 * notices go through the program's notice display. Both the log file text and any dialogs that
 * ScriptedDialogs catches can therefore be checked. apply() writes the file, builds the settings,
 * sets log level 0 and then applies the installation settings, in that order.
 */
#include "tests/support/printers.h"
#include "kestrelcore/settings.h"
#include "shared/appdir.h"
#include "shared/log.h"
#include "tests/support/fakeclock.h"
#include "shared/ui/lognotices.h"
#include "tests/support/scripteddialogs.h"
#include "tests/support/tempfolder.h"

#include <QDir>
#include <functional>
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

struct SettingsFixture : ::testing::Test {
    TempProgramFolder folder;
    FakeClock clock;
    ScriptedDialogs dialogs;
    // The log finds its folder through this lambda, so it writes into the temporary folder.
    TLog log{KestrelLogPolicy(), [this] { return folder.path(); }};
    // Taken when the fixture is constructed, before SetUp changes the app folder, so TearDown can
    // restore it for the tests that follow.
    QString previousAppDir = AppDir();

    void SetUp() override
    {
        SetAppDir(folder.path());
        log.SetNoticeSink(ShowLogNotice);   // as the program shows its log's notices
    }
    void TearDown() override { SetAppDir(previousAppDir); }

    // Settings applied from an INI file whose [Installation] section holds `lines`.
    std::unique_ptr<TKestrelSettings> apply(const QString& text)
    {
        folder.write("KestrelUIconfig.ini", text);
        // The log level is set to 0 after the settings are built and before they are applied, so
        // each case starts from level 0 unless its own lines set another.
        auto s = std::make_unique<TKestrelSettings>(TKestrelSettings::DefaultIniFileName(), &log);
        log.SetLogLevel(0);
        s->ApplyInstallSettings();
        return s;
    }
    // The log file that settings problems are written to, under logs in the temporary folder.
    QString logText() const { return folder.read("logs/PRO-RaceControl.log"); }
};

} // namespace

TEST_F(SettingsFixture, IniFileIsInTheCurrentFolder)
{
    // DefaultIniFileName joins the app folder set in SetUp with the fixed file name.
    EXPECT_EQ(TKestrelSettings::DefaultIniFileName(), QDir(folder.path()).filePath("KestrelUIconfig.ini"));
}

// Every [Installation] value: default, accepted range and what other values give.
TEST_F(SettingsFixture, EverySettingsRangeRule)
{
    using S = TKestrelSettings;
    // Each case's lines go under [Installation] until a section header within them starts another
    // section. A number outside its range is clamped to the nearer limit: SoMsgPollInterval=-5
    // gives 300 and timerInterval=1051 gives 1050. A value that is not a number gives the default:
    // SoMsgPollInterval=fast gives 670, and "LogLevel=4 ; verbose" gives 0.
    const struct {
        const char* lines;
        std::function<void(const S&, const TLog&)> check;
    } cases[] = {
        {"", [](const S& s, const TLog& l) {
             EXPECT_FALSE(s.ShowHint);
             EXPECT_EQ(s.JuniorClasses, (QStringList{"Mirror", "Optimist", "Topper", "RS FEVA XL", "Topaz"}));
             EXPECT_EQ(s.timerInterval, 998);
             EXPECT_EQ(l.LogLevel(), 0);
             EXPECT_FALSE(s.ShowPrintSaveButtons);
             EXPECT_EQ(s.SoMsgPollInterval, 670);
             EXPECT_EQ(s.NoiseLength, 2);
             EXPECT_EQ(s.SignalTimerInterval, 250);
             EXPECT_EQ(s.SignalQueueTimerInterval, 200);
             EXPECT_EQ(s.NetworkConnectDelay, 2);
             EXPECT_FALSE(s.DeleteNullRowsOnAbandonRace);
             EXPECT_FALSE(s.DeleteNullRowsBeforeScoring);
             EXPECT_TRUE(s.GetDutyNames);
             EXPECT_TRUE(s.GetUserRaceInfo);
             EXPECT_TRUE(s.AutoClone);
             EXPECT_TRUE(s.DB1KeepConnection);
             EXPECT_TRUE(s.DB2KeepConnection);
             EXPECT_FALSE(s.HardwareDisabled);
             EXPECT_FALSE(s.ResultsDragDrop);
             EXPECT_EQ(s.PreRaceSounds, "");
             EXPECT_FALSE(s.ShowResultsScoreAndPublishButton);
             EXPECT_EQ(s.MenuPassword, "");
             for (int k = 1; k <= 6; ++k)
                 EXPECT_EQ(s.FlightColours[k], 0);
         }},
        {"LogLevel=7", [](const S&, const TLog& l) { EXPECT_EQ(l.LogLevel(), 4); }},
        {"LogLevel=4 ; verbose", [](const S&, const TLog& l) { EXPECT_EQ(l.LogLevel(), 0); }},
        {"LogLevel=-5", [](const S&, const TLog& l) { EXPECT_EQ(l.LogLevel(), 0); }},
        {"LogLevel=4", [](const S&, const TLog& l) { EXPECT_EQ(l.LogLevel(), 4); }},
        {"SoMsgPollInterval=-5", [](const S& s, const TLog&) { EXPECT_EQ(s.SoMsgPollInterval, 300); }},
        {"SoMsgPollInterval=299", [](const S& s, const TLog&) { EXPECT_EQ(s.SoMsgPollInterval, 300); }},
        {"SoMsgPollInterval=300", [](const S& s, const TLog&) { EXPECT_EQ(s.SoMsgPollInterval, 300); }},
        {"SoMsgPollInterval=10000", [](const S& s, const TLog&) { EXPECT_EQ(s.SoMsgPollInterval, 10000); }},
        {"SoMsgPollInterval=10001", [](const S& s, const TLog&) { EXPECT_EQ(s.SoMsgPollInterval, 10000); }},
        {"SoMsgPollInterval=fast", [](const S& s, const TLog&) { EXPECT_EQ(s.SoMsgPollInterval, 670); }},
        {"timerInterval=949", [](const S& s, const TLog&) { EXPECT_EQ(s.timerInterval, 950); }},
        {"timerInterval=950", [](const S& s, const TLog&) { EXPECT_EQ(s.timerInterval, 950); }},
        {"timerInterval=1050", [](const S& s, const TLog&) { EXPECT_EQ(s.timerInterval, 1050); }},
        {"timerInterval=1051", [](const S& s, const TLog&) { EXPECT_EQ(s.timerInterval, 1050); }},
        {"NoiseLength=1", [](const S& s, const TLog&) {
             // NoiseLength 1 and 0 both give intervals of 200 and 150. The default 2 gives 250 and
             // 200, and 3 gives 300 and 250, so each step of length moves both intervals by 50.
             EXPECT_EQ(s.SignalTimerInterval, 200);
             EXPECT_EQ(s.SignalQueueTimerInterval, 150);
         }},
        {"NoiseLength=3", [](const S& s, const TLog&) {
             EXPECT_EQ(s.NoiseLength, 3);
             EXPECT_EQ(s.SignalTimerInterval, 300);
             EXPECT_EQ(s.SignalQueueTimerInterval, 250);
         }},
        {"NoiseLength=4", [](const S& s, const TLog&) {
             // 4 is above the limit of 3, so it is taken as 3, with the intervals that follow from
             // 3.
             EXPECT_EQ(s.NoiseLength, 3);
             EXPECT_EQ(s.SignalTimerInterval, 300);
             EXPECT_EQ(s.SignalQueueTimerInterval, 250);
         }},
        {"NoiseLength=0", [](const S& s, const TLog&) {
             EXPECT_EQ(s.SignalTimerInterval, 200);
             EXPECT_EQ(s.SignalQueueTimerInterval, 150);
         }},
        {"NetworkConnectDelay=99", [](const S& s, const TLog&) { EXPECT_EQ(s.NetworkConnectDelay, 10); }},
        {"NetworkConnectDelay=9", [](const S& s, const TLog&) { EXPECT_EQ(s.NetworkConnectDelay, 9); }},
        {"PreRaceSounds=KNNNEK ; two hoots", [](const S& s, const TLog&) { EXPECT_EQ(s.PreRaceSounds, "KNNNEK"); }},
        {"MenuPassword=Heron ; the admin's", [](const S& s, const TLog&) { EXPECT_EQ(s.MenuPassword, "HERON"); }},
        {"JuniorClasses=Mirror, optimist ,MIRROR,,Topper",
         [](const S& s, const TLog&) { EXPECT_EQ(s.JuniorClasses, (QStringList{"Mirror", "optimist", "Topper"})); }},
        {"ShowHint=1\nShowPrintSaveButtons=1\nDeleteNullRowsOnAbandonRace=1\nDeleteNullRowsBeforeScoring=1\n"
         "GetDutyNames=0\nGetUserRaceInfo=0\nDisableHardware=1\nResultsDragDrop=1\n"
         "ShowResultsScoreAndPublishButton=1",
         [](const S& s, const TLog&) {
             EXPECT_TRUE(s.ShowHint);
             EXPECT_TRUE(s.ShowPrintSaveButtons);
             EXPECT_TRUE(s.DeleteNullRowsOnAbandonRace);
             EXPECT_TRUE(s.DeleteNullRowsBeforeScoring);
             EXPECT_FALSE(s.GetDutyNames);
             EXPECT_FALSE(s.GetUserRaceInfo);
             // DisableHardware is the key read into HardwareDisabled. A value of "yes" leaves it
             // false, so only 1 counts as on here.
             EXPECT_TRUE(s.HardwareDisabled);
             EXPECT_TRUE(s.ResultsDragDrop);
             EXPECT_TRUE(s.ShowResultsScoreAndPublishButton);
         }},
        {"DisableHardware=yes", [](const S& s, const TLog&) { EXPECT_FALSE(s.HardwareDisabled); }},
        // the connection flags come from [DBServerConnection]
        {"AutoClone=0\n[DBServerConnection]\nAutoClone=0\nDB1KeepConnection=0\nDB2KeepConnection=0",
         [](const S& s, const TLog&) {
             EXPECT_FALSE(s.AutoClone);
             EXPECT_FALSE(s.DB1KeepConnection);
             EXPECT_FALSE(s.DB2KeepConnection);
         }},
        {"[FLIGHT COLOURS]\nF1=255\nF2=$00FF00 ; green\nsomething=16711680\nF4=65535",
         [](const S& s, const TLog&) {
             // F2 written with a $ prefix is read as hexadecimal. A key called "something" still
             // fills flight 3, so colours are taken by line position and not by key name.
             EXPECT_EQ(s.FlightColours[1], 255);
             EXPECT_EQ(s.FlightColours[2], 0x00FF00);
             EXPECT_EQ(s.FlightColours[3], 16711680);
             EXPECT_EQ(s.FlightColours[4], 65535);
             EXPECT_EQ(s.FlightColours[5], 0);
             EXPECT_EQ(s.FlightColours[6], 0);
         }},
        // seven lines: the seventh is left out; a value that is no number leaves its flight black
        {"LogLevel=2\n[FLIGHT COLOURS]\nA=1\nB=red\nC=3\nD=4\nE=5\nF=6\nG=7", [](const S& s, const TLog& l) {
             EXPECT_EQ(s.FlightColours, (std::array<int, 7>{0, 1, 0, 3, 4, 5, 6}));
             EXPECT_EQ(l.LogLevel(), 2);   // the remaining keys are still applied
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        // Dialogs are cleared before each case, so each case can be checked to show none: problems
        // go only to the log.
        dialogs.clear();
        auto s = apply(QString("[Installation]\n") + c.lines + "\n");
        c.check(*s, log);
        EXPECT_TRUE(dialogs.shown().empty());
    }
    // After the loop the log holds what every case wrote, so these checks cover all the cases at
    // once.
    EXPECT_TRUE(logText().contains("WARNING: [FLIGHT COLOURS] line 2 is not a colour number"));
    // every value not taken as written is named in the log with the value used
    for (const char* line : {"*** LogLevel=7 is not a number from 0 to 4: 4 is used",
                             "*** LogLevel=4 ; verbose is not a number from 0 to 4: 0 is used",
                             "*** LogLevel=-5 is not a number from 0 to 4: 0 is used",
                             "*** SoMsgPollInterval=-5 is not a number of milliseconds from 300 to 10000: 300 ms is used",
                             "*** SoMsgPollInterval=fast is not a number of milliseconds from 300 to 10000: 670 ms is used",
                             "*** timerInterval=1051 is not a number of milliseconds from 950 to 1050: 1050 ms is used",
                             "*** NoiseLength=4 is not a number from 1 to 3: 3 is used",
                             "*** NetworkConnectDelay=99 is not a number of seconds from 1 to 10: 10 s is used"})
        EXPECT_TRUE(logText().contains(line)) << line;
    // A rejected value is logged as "Key=value is not ...", so the space after 300 makes this find
    // only a message about that value.
    EXPECT_FALSE(logText().contains("SoMsgPollInterval=300 ")) << "a value within its bounds is taken without a word";
    EXPECT_TRUE(logText().contains("WARNING: [FLIGHT COLOURS] has more than 6 lines - ignored: G=7"));
}

TEST_F(SettingsFixture, MissingInstallationSectionKeepsDefaultsAndSaysSo)
{
    // Without [Installation], the first key read, JuniorClasses, gives message 20 in both a dialog
    // and the log. Only that one message appears, and the defaults stay.
    auto s = apply("[DBServerConnection]\nHostName=x\n");
    EXPECT_EQ(dialogs.texts(), QStringList{" 20: Could not read in [Installation] JuniorClasses - using default"});
    EXPECT_TRUE(logText().contains(":  20: Could not read in [Installation] JuniorClasses - using default\n"));
    EXPECT_EQ(s->SoMsgPollInterval, 670);
    EXPECT_EQ(s->JuniorClasses.size(), 5);

    // no file at all: the same defaults
    QFile::remove(folder.file("KestrelUIconfig.ini"));
    // Built directly with the same log. The missing file gives the same defaults as the missing
    // section.
    TKestrelSettings none(TKestrelSettings::DefaultIniFileName(), &log);
    none.ApplyInstallSettings();
    EXPECT_EQ(none.SoMsgPollInterval, 670);
    EXPECT_TRUE(none.GetDutyNames);
}

TEST_F(SettingsFixture, LoadSettingListCutsCommentsFromValues)
{
    // Keys and values lose surrounding spaces and "; ..." comments, and an empty value stays as
    // "Key=".
    folder.write("KestrelUIconfig.ini",
                 "[DBLocalConnection]\nDataBase=racescoring ; local copy\nHostName = localhost\nPassword=\n");
    TKestrelSettings s(TKestrelSettings::DefaultIniFileName(), &log);
    QStringList list{"stale"};
    // Section names match whatever their case, and the list is replaced rather than added to.
    EXPECT_TRUE(s.LoadSettingList(list, "dblocalconnection"));
    EXPECT_EQ(list, (QStringList{"DataBase=racescoring", "HostName=localhost", "Password="}));
    list = QStringList{"stale"};
    // A section absent from the file gives false and leaves the list empty.
    EXPECT_FALSE(s.LoadSettingList(list, "DBServerConnection"));
    EXPECT_TRUE(list.isEmpty());
    EXPECT_TRUE(dialogs.shown().empty());

    // a file that cannot be read: message 5 in the log and the warning handed back
    QFile::remove(folder.file("KestrelUIconfig.ini"));
    // A folder with the file's name cannot be read as the file, which takes the load down its
    // failing path.
    QDir().mkpath(folder.file("KestrelUIconfig.ini"));
    QString problem;
    // When a problem string is given, the warning is handed back to the caller and logged as
    // message 5, and no dialog is shown.
    EXPECT_FALSE(s.LoadSettingList(list, "DBLocalConnection", &problem));
    EXPECT_EQ(problem, "WARNING: Could not load from ini file - section: DBLocalConnection");
    EXPECT_TRUE(dialogs.shown().empty()) << "the caller shows it";
    EXPECT_TRUE(logText().contains(
        ":   5: DM1.LoadSettingList() - Could not load INI file section WARNING: Could not load from ini file - section: DBLocalConnection\n"));
}

TEST_F(SettingsFixture, HelpFileFromTheSettingOrTheDataFolder)
{
    folder.write("docs/guide.html", "x");
    folder.write("data/manual.html", "x");
    const QString initial = folder.path() + "/data/KestrelMgr.chm";
    // A value that exists is taken as it stands. A missing one is looked up by its last name part
    // in the data folder, so "manual.html" is found there. When neither exists, HelpFile keeps the
    // data folder's initial value and the warning names both paths tried.
    const struct { QString value; QString helpFile; QString logged; } cases[] = {
        {folder.file("docs/guide.html"), folder.file("docs/guide.html"), ""},
        {"C:\\Kestrel\\manual.html", folder.path() + "/data/manual.html",
         "OK - (HelpFile found: " + folder.path() + "/data/manual.html )"},
        {"nowhere/gone.html", initial,
         "  2: WARNING: Cannot find file (Help File NOT found!:  nowhere/gone.html or " + folder.path() + "/data/gone.html"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        auto s = apply("[Installation]\nHelpFile=" + c.value + "\n");
        EXPECT_EQ(s->HelpFile, c.helpFile);
        if (!c.logged.isEmpty()) {
            EXPECT_TRUE(logText().contains(c.logged));
        }
    }
}

TEST_F(SettingsFixture, WritesGoBackToTheFile)
{
    auto s = apply("[Installation]\nLogLevel=1\n");
    // The next ApplyInstallSettings reads the written NoiseLength=3 and gives an interval of 300.
    // The file's LogLevel=1 is still applied, so the write leaves the other keys in place.
    EXPECT_TRUE(s->IniWriteString("Installation", "NoiseLength", "3"));
    s->ApplyInstallSettings();
    EXPECT_EQ(s->SignalTimerInterval, 300);
    EXPECT_EQ(log.LogLevel(), 1);
}
