/*
 * Reads KestrelUIconfig.ini into the fields of TKestrelSettings and applies the values that have
 * side effects. ApplyInstallSettings is the main path: it reads the [Installation] and
 * [DBServerConnection] keys in a fixed order, calling SetHelpFile, LoadFlightColours and
 * SetNoiseLengths along the way. It also passes ShowHint to the OnShowHint callback when one is
 * set. LoadFlightColours reads its section through LoadSettingList, which gives up when the file
 * cannot be read. Every message goes to the log given at construction, or to the program's Log()
 * when none was given.
 */
#include "kestrelcore/settings.h"

#include "platform/ini/inifile.h"
#include "platform/os/files.h"
#include "shared/appdir.h"
#include "shared/inifuncs.h"
#include "shared/log.h"
#include "shared/settingbounds.h"

#include <QDir>
#include <QFileInfo>

namespace {
const QString kInstallation = QStringLiteral("Installation");
const QString kServerSection = QStringLiteral("DBServerConnection");
const QString kFlightColours = QStringLiteral("FLIGHT COLOURS");
const QString kJuniorDefault = QStringLiteral("Mirror,Optimist,Topper,RS FEVA XL,Topaz");

// The file-name part of a path written with "/" or "\".
QString fileNamePart(const QString& path)
{
    // The later of the last "/" and the last "\" marks the cut, so "a/b\c.chm" is cut after index
    // 3 and gives "c.chm". With neither separator both searches give -1, and mid(0) returns the
    // whole path.
    const int i = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(i + 1);
}
} // namespace

// The name is resolved against the folder that is current when this is called, so a settings
// object built with the default name follows the folder that is current at its construction.
QString TKestrelSettings::DefaultIniFileName() { return QDir::current().filePath(QLatin1String(kIniName)); }

// HelpFile starts as data/KestrelMgr.chm under the application folder, and SetHelpFile keeps it
// when neither of its candidates exists.
TKestrelSettings::TKestrelSettings(QString iniFileName, TLog* log)
    : TIniSettingsFile(std::move(iniFileName)), HelpFile(AppDir() + QStringLiteral("/data/KestrelMgr.chm")), log_(log)
{
}

TLog& TKestrelSettings::log() const { return log_ ? *log_ : Log(); }

bool TKestrelSettings::LoadSettingList(QStringList& list, const QString& section, QString* problem)
{
    // The list is cleared first, so a failed read leaves the caller an empty list.
    list.clear();
    if (IniFileUnreadable()) {
        const QString text = QStringLiteral("WARNING: Could not load from ini file - section: ") + section;
        log().StartupMessage(5, false, text);
        if (problem)
            *problem = text;
        return false;
    }
    return ReadSectionCuttingComments(section, list);
}

void TKestrelSettings::ApplyInstallSettings(QString* problem)
{
    IniReadBool(kInstallation, QStringLiteral("ShowHint"), false, ShowHint);
    if (OnShowHint)
        OnShowHint(ShowHint);
    SetHelpFile();

    QString juniors;
    if (!IniReadString(kInstallation, QStringLiteral("JuniorClasses"), kJuniorDefault, juniors))
        log().StartupMessage(20, true, QString());
    JuniorClasses.clear();
    // The value is split on commas, each part is trimmed, blanks are dropped and a name already
    // present in any case is skipped. For example, "Topaz, topaz,,Mirror" gives Topaz and Mirror,
    // and the first spelling is kept.
    for (const QString& part : juniors.split(QLatin1Char(','))) {
        const QString c = part.trimmed();
        if (!c.isEmpty() && !JuniorClasses.contains(c, Qt::CaseInsensitive))
            JuniorClasses << c;
    }

    LoadFlightColours(problem);

    // Whole numbers: their bounds are the shared table's; out of bounds the nearest bound is taken
    // and logged, a text that is not a number keeps the default, also logged.
    namespace sb = settingbounds;
    timerInterval = IniReadBounded(kInstallation, sb::TimerInterval, log());
    // The log level changes here, so messages logged earlier in this method are filtered by the
    // level that was in force before.
    log().SetLogLevel(IniReadBounded(kInstallation, sb::KestrelLogLevel, log()));
    IniReadBool(kInstallation, QStringLiteral("ShowPrintSaveButtons"), false, ShowPrintSaveButtons);
    SoMsgPollInterval = IniReadBounded(kInstallation, sb::SoMsgPollInterval, log());
    // The value is clamped to the table's bounds first. SetNoiseLengths itself ignores anything
    // outside 1..3 and keeps the previous lengths.
    SetNoiseLengths(IniReadBounded(kInstallation, sb::NoiseLength, log()));
    NetworkConnectDelay = IniReadBounded(kInstallation, sb::KestrelNetworkConnectDelay, log());
    IniReadBool(kInstallation, QStringLiteral("DeleteNullRowsOnAbandonRace"), false, DeleteNullRowsOnAbandonRace);
    IniReadBool(kInstallation, QStringLiteral("DeleteNullRowsBeforeScoring"), false, DeleteNullRowsBeforeScoring);
    IniReadBool(kInstallation, QStringLiteral("GetDutyNames"), true, GetDutyNames);
    IniReadBool(kInstallation, QStringLiteral("GetUserRaceInfo"), true, GetUserRaceInfo);
    IniReadBool(kServerSection, QStringLiteral("AutoClone"), true, AutoClone);
    IniReadBool(kServerSection, QStringLiteral("DB1KeepConnection"), true, DB1KeepConnection);
    IniReadBool(kServerSection, QStringLiteral("DB2KeepConnection"), true, DB2KeepConnection);
    IniReadBool(kInstallation, QStringLiteral("DisableHardware"), false, HardwareDisabled);
    IniReadBool(kInstallation, QStringLiteral("ResultsDragDrop"), false, ResultsDragDrop);
    IniReadString(kInstallation, QStringLiteral("PreRaceSounds"), QString(), PreRaceSounds);
    IniReadBool(kInstallation, QStringLiteral("ShowResultsScoreAndPublishButton"), false,
                ShowResultsScoreAndPublishButton);
    QString pw;
    IniReadString(kInstallation, QStringLiteral("MenuPassword"), QString(), pw);
    MenuPassword = pw.toUpper();
}

void TKestrelSettings::SetHelpFile()
{
    QString value;
    IniReadString(kInstallation, QStringLiteral("HelpFile"), QString(), value);
    // A file that exists under the key's value wins and is stored as an absolute path.
    if (platform::FileExists(value)) {
        HelpFile = QFileInfo(value).absoluteFilePath();
        return;
    }
    log().StartupMessage(2, false, QStringLiteral("(INI defined Help file missing ") + value + QStringLiteral(")"));
    // The fallback is the key's file name under the application's data folder:
    // "D:\docs\Kestrel.chm" is looked for as data/Kestrel.chm.
    const QString path = AppDir() + QStringLiteral("/data/") + fileNamePart(value);
    if (platform::FileExists(path)) {
        HelpFile = path;
        log().WriteLogLine(QStringLiteral("OK - (HelpFile found: ") + path + QStringLiteral(" )"));
    } else {
        // When neither file exists, HelpFile keeps its earlier value.
        log().StartupMessage(2, false, QStringLiteral("(Help File NOT found!:  ") + value + QStringLiteral(" or ") + path);
    }
}

void TKestrelSettings::SetNoiseLengths(int v)
{
    if (v < 1 || v > 3)
        return;
    NoiseLength = v;
    SignalTimerInterval = 150 + 50 * v;   // 200, 250, 300 ms
    // The queue tick is 50 ms shorter than the signal tick: 150, 200 or 250 ms for v = 1, 2 or 3.
    SignalQueueTimerInterval = SignalTimerInterval - 50;
}

void TKestrelSettings::LoadFlightColours(QString* problem)
{
    // All seven entries are zeroed first, so a flight with no line, or with a line that does not
    // parse, keeps 0.
    FlightColours.fill(0);
    QStringList lines;
    // The result is not checked. An unreadable file leaves the list empty and only sets the
    // problem text.
    LoadSettingList(lines, kFlightColours, problem);
    for (int k = 0; k < lines.size(); ++k) {
        // Line index k (0..5) is flight k+1. From the seventh line on, the remaining lines are
        // joined into one warning and the loop stops.
        if (k >= 6) {
            // six flights at most: further lines are reported and left out
            log().LogMsg(QStringLiteral("WARNING: [FLIGHT COLOURS] has more than 6 lines - ignored: ")
                             + lines.mid(6).join(QStringLiteral(", ")),
                         0);
            break;
        }
        // The value is whatever follows the first "=", so "Red=255" gives "255". A line without
        // "=" makes indexOf return -1, so the whole line is parsed.
        const QString value = lines[k].mid(lines[k].indexOf(QLatin1Char('=')) + 1);
        int colour = 0;
        if (IniParseInteger(value, colour))
            FlightColours[size_t(k + 1)] = colour;
        else
            log().LogMsg(QStringLiteral("WARNING: [FLIGHT COLOURS] line ") + QString::number(k + 1)
                             + QStringLiteral(" is not a colour number - flight ") + QString::number(k + 1)
                             + QStringLiteral(" stays black: ") + lines[k],
                         0);
    }
}
