// Plover's configuration file: every setting's default and range, and the routines' differences.
#include "tests/support/printers.h"
#include "shared/log.h"
#include "signon/core/settings.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

using namespace plover;

namespace {

// Settings write their messages through a log that is kept in the same temporary folder as the
// configuration file.
struct SettingsFixture : ::testing::Test {
    testsupport::TempProgramFolder folder;
    TLog log{PloverLogPolicy(), [this] { return folder.path(); }};
    TPloverSettings settings{&log};

    // load writes the file, points the settings at it and applies the installation section. The
    // data folder given here is where relative file names are looked for.
    void load(const QString& ini)
    {
        folder.write("Ploverconfig.ini", ini);
        settings.SetIniFileName(folder.file("Ploverconfig.ini"));
        settings.ApplyInstallSettings(folder.file("data"));
    }
    QString logText() const { return folder.read("logs/SignOn-RaceControl.log"); }
};

} // namespace

TEST_F(SettingsFixture, DefaultsWithoutAFile)
{
    settings.SetIniFileName(folder.file("Ploverconfig.ini"));
    settings.ApplyInstallSettings(folder.file("data"));
    EXPECT_FALSE(settings.ShowHint);
    // ShowDayResults starts true and turns false only when ReadShowDayResultsAtConnect reads the
    // missing file.
    EXPECT_TRUE(settings.ShowDayResults);   // until the start-up window reads it again
    EXPECT_TRUE(settings.ShowDayResultsOptions);
    EXPECT_EQ(settings.CountDownInterval, 998);
    EXPECT_EQ(log.LogLevel(), 1);
    EXPECT_EQ(settings.gsJuniorClasses, "");
    EXPECT_EQ(settings.gsSingleHandedClasses, "");
    EXPECT_FALSE(settings.EventSignInAllRaces);
    EXPECT_FALSE(settings.EventSignInGetFromDb);
    EXPECT_FALSE(settings.CheckClassCanRace);
    EXPECT_EQ(settings.ProMsgPollInterval, 760);
    EXPECT_TRUE(settings.HideSessionTrainingButton);
    EXPECT_EQ(settings.DefaultEventName, "Darazozoze Voze");
    EXPECT_EQ(settings.NetworkConnectDelay, 10);
    EXPECT_EQ(settings.RunOnExit, "");
    EXPECT_TRUE(settings.AutoClone);
    EXPECT_FALSE(settings.DB1KeepConnection);
    EXPECT_EQ(settings.btnActiveColor, platform::RGB(255, 255, 160));
    EXPECT_EQ(settings.btnSignInColor, platform::RGB(128, 255, 128));
    EXPECT_EQ(settings.btnSignOutColor, platform::RGB(255, 96, 96));
    EXPECT_EQ(settings.btnNextPrevColor, platform::RGB(160, 160, 240));
    EXPECT_EQ(settings.RowHighLightColor, platform::RGB(255, 255, 63));
    EXPECT_EQ(settings.NumPics, 1);
    settings.ReadShowDayResultsAtConnect();
    EXPECT_FALSE(settings.ShowDayResults);
}

// Out-of-range numbers are clamped to the nearest bound. Text that is not a number falls back to
// the default: 998 for CountDownInterval and 10 for NetworkConnectDelay.
TEST_F(SettingsFixture, RangesOfTheNumbers)
{
    struct Case {
        const char* key;
        const char* value;
        int expected;
    };
    const Case cases[] = {
        {"CountDownInterval", "900", 901},  {"CountDownInterval", "901", 901},  {"CountDownInterval", "1099", 1099},
        {"CountDownInterval", "1100", 1099}, {"CountDownInterval", "abc", 998}, {"ProMsgPollInterval", "299", 300},
        {"ProMsgPollInterval", "0", 300},   {"ProMsgPollInterval", "300", 300}, {"ProMsgPollInterval", "10000", 10000},
        {"ProMsgPollInterval", "10001", 10000}, {"NetworkConnectDelay", "0", 1}, {"NetworkConnectDelay", "-3", 1},
        {"NetworkConnectDelay", "1", 1},    {"NetworkConnectDelay", "20", 20},  {"NetworkConnectDelay", "9999", 20},
        {"NetworkConnectDelay", "x", 10},   {"LogLevel", "4", 4},               {"LogLevel", "0", 0},
        {"LogLevel", "7", 4},               {"LogLevel", "-5", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        // Resetting the level to 0 before each load keeps one case's LogLevel from carrying into
        // the next case.
        log.SetLogLevel(0);
        load(QStringLiteral("[Installation]\n%1=%2\n").arg(c.key, c.value));
        const int got = QString(c.key) == "CountDownInterval"    ? settings.CountDownInterval
                        : QString(c.key) == "ProMsgPollInterval" ? settings.ProMsgPollInterval
                        : QString(c.key) == "NetworkConnectDelay" ? settings.ReadNetworkConnectDelay()
                                                                  : log.LogLevel();
        EXPECT_EQ(got, c.expected);
    }
    // what was not taken as written is in the log, with the value used
    for (const char* line : {"*** NetworkConnectDelay=9999 is not a number of seconds from 1 to 20: 20 s is used",
                             "*** ProMsgPollInterval=0 is not a number of milliseconds from 300 to 10000: 300 ms is used",
                             "*** LogLevel=-5 is not a number from 0 to 4: 0 is used",
                             "*** CountDownInterval=abc is not a number of milliseconds from 901 to 1099: 998 ms is used"})
        EXPECT_TRUE(logText().contains(line)) << line;
}

TEST_F(SettingsFixture, TextsFlagsAndColours)
{
    // Spaces around a value and a "; comment" after it are dropped, and class lists are
    // upper-cased.
    load("[Installation]\nDefaultEventName=  Spring Cup ; the club's own\nJuniorClasses=Optimist,Topper\n"
         "SingleHandedClasses=laser radial,topper\nEventSignInAllRaces=1\nEventSignInGetFromDb=1\n"
         "ShowDayResults=1\nRunOnExit=/usr/bin/true\nLogLevel=2\n"
         "[DBServerConnection]\nAutoClone=0\nDB1KeepConnection=1\n"
         "[UserConfig]\nRowHighLightColor=$03FF0080\nbtnActiveColor=255\nNumPics=4\nRotatePictures=1\n");
    EXPECT_EQ(settings.DefaultEventName, "Spring Cup");
    EXPECT_EQ(settings.gsJuniorClasses, "OPTIMIST,TOPPER");
    EXPECT_EQ(settings.gsSingleHandedClasses, "LASER RADIAL,TOPPER");
    EXPECT_TRUE(settings.EventSignInAllRaces);
    EXPECT_TRUE(settings.EventSignInGetFromDb);
    EXPECT_EQ(settings.RunOnExit, "/usr/bin/true");
    EXPECT_FALSE(settings.AutoClone);
    EXPECT_TRUE(settings.DB1KeepConnection);
    // the top byte of a colour is dropped: only red, green and blue count
    EXPECT_EQ(settings.RowHighLightColor, 0xFF0080);
    // The plain number 255 equals platform::clRed.
    EXPECT_EQ(settings.btnActiveColor, platform::clRed);
    EXPECT_EQ(settings.NumPics, 4);
    EXPECT_TRUE(settings.RotatePictures);
    // the start-up window's read decides the day results
    settings.ReadShowDayResultsAtConnect();
    EXPECT_TRUE(settings.ShowDayResults);
    const QString text = logText();
    EXPECT_TRUE(text.contains("INI File JuniorClasses set to:  OPTIMIST,TOPPER"));
    EXPECT_TRUE(text.contains("SingleHandedClasses set to:  LASER RADIAL,TOPPER"));
    EXPECT_TRUE(text.contains("SignIn for ALL races in Event is:  ENABLED."));
}

TEST_F(SettingsFixture, ReadRoutinesDifferFromKestrels)
{
    folder.write("Ploverconfig.ini", "[Installation]\nFlag=1\nOff=0\n[Empty]\n[DBServerConnection]\n"
                                     "HostName=club ; the server\nPassword=a;b\n");
    settings.SetIniFileName(folder.file("Ploverconfig.ini"));
    bool v = true;
    // A missing section gives false and leaves the value as it was.
    EXPECT_FALSE(settings.IniReadBool("Missing", "Flag", true, v));   // missing section: false ...
    EXPECT_TRUE(v);                                                    // ... the default stays
    EXPECT_TRUE(settings.IniReadBool("Installation", "Flag", false, v));
    // The return value is the value read, not whether a value was found, so "Off=0" gives false
    // while succeeding.
    EXPECT_FALSE(settings.IniReadBool("Installation", "Off", true, v));   // the value read
    EXPECT_FALSE(v);

    QStringList list{"stale=1"};
    // The list is cleared before reading, so the stale entry does not survive a missing section.
    EXPECT_FALSE(settings.IniReadSection("Missing", list));
    EXPECT_TRUE(list.isEmpty());   // always emptied
    // A section with no entries counts as not read.
    EXPECT_FALSE(settings.IniReadSection("Empty", list));
    EXPECT_TRUE(settings.LoadSettingList(list, "DBServerConnection"));
    // Everything from ";" onwards is cut, with or without a space before it, so "Password=a;b"
    // keeps only "a".
    EXPECT_EQ(list, (QStringList{"HostName=club", "Password=a"}));

    // A written flag reads back through IniReadBool as true.
    EXPECT_TRUE(settings.IniWriteBool("Installation", "ShowCrew", true));
    EXPECT_TRUE(settings.IniReadBool("Installation", "ShowCrew", false, v));
}

TEST_F(SettingsFixture, HelpFileFoundItselfOrInTheDataFolder)
{
    folder.write("data/plover-help.html", "help");
    folder.write("own-help.html", "help");
    settings.HelpFile = "built-in";
    // A bare file name is looked for in the data folder and, if found, is stored with its full
    // path.
    load("[Installation]\nHelpFile=plover-help.html\n");
    EXPECT_EQ(settings.HelpFile, folder.file("data/plover-help.html"));
    // A full path that exists is kept as written.
    load("[Installation]\nHelpFile=" + folder.file("own-help.html") + "\n");
    EXPECT_EQ(settings.HelpFile, folder.file("own-help.html"));
    log.SetLogLevel(0);
    // A file that exists nowhere leaves the earlier HelpFile in place. The warning names the path
    // tried in the data folder.
    load("[Installation]\nHelpFile=missing.html\nLogLevel=0\n");
    EXPECT_EQ(settings.HelpFile, folder.file("own-help.html"));   // the one it had stays
    EXPECT_TRUE(logText().contains("WARNING: Cannot find file  (HelpFile:" + folder.file("data/missing.html")));
}
