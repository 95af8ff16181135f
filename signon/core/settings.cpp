/*
 * Loads Plover's settings from its ini file into the fields of TPloverSettings, with every message
 * going to the log given at construction or, without one, to the shared Log().
 * ApplyInstallSettings reads the [Installation] keys, the two [DBServerConnection] flags and the
 * [UserConfig] colours in one pass. Along the way it calls SetHelpFile, ReadDefaultEventName and
 * ReadNetworkConnectDelay. Whole-number keys go through the shared bounds table, which clamps and
 * logs bad values. The overrides change how the base ini routines report their results.
 */
#include "signon/core/settings.h"

#include "platform/ini/inifile.h"
#include "platform/os/files.h"
#include "shared/inifuncs.h"
#include "shared/log.h"
#include "shared/settingbounds.h"

#include <QFileInfo>

namespace plover {

namespace {
// Section names shared by every read below.
const QString kInstallation = QStringLiteral("Installation");
const QString kServerSection = QStringLiteral("DBServerConnection");
const QString kUserConfig = QStringLiteral("UserConfig");

// A colour number as the file writes it: only its red, green and blue bytes count (a value with
// a top byte would otherwise be read as a system colour or as no colour at all).
platform::TColor colourValue(int v) { return v & 0xFFFFFF; }
} // namespace

TPloverSettings::TPloverSettings(TLog* log)
    : TIniSettingsFile(QStringLiteral("./") + QLatin1String(kIniName)), log_(log)
{
}

// A null log_ falls back to the shared Log(), so callers never handle a missing log.
TLog& TPloverSettings::log() const { return log_ ? *log_ : Log(); }

bool TPloverSettings::IniReadSection(const QString& section, QStringList& list) const
{
    // Emptied first so that, when the base read fails or the section is absent, no earlier entries
    // remain in the caller's list.
    list.clear();
    return TIniSettingsFile::IniReadSection(section, list);
}

bool TPloverSettings::IniReadBool(const QString& section, const QString& key, bool def, bool& value) const
{
    // True only when the read succeeds and the value read is true, so false does not tell a
    // missing key from a stored off.
    return TIniSettingsFile::IniReadBool(section, key, def, value) && value;
}

bool TPloverSettings::IniWriteBool(const QString& section, const QString& key, bool value) const
{
    // Stored as the text "1" or "0".
    return IniWriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool TPloverSettings::LoadSettingList(QStringList& list, const QString& section)
{
    list.clear();
    // An unreadable file leaves the list empty, logs a warning and reads nothing.
    if (IniFileUnreadable()) {
        log().StartupMessageAt(5, 0, QStringLiteral("WARNING: Could not load from ini file - section: ") + section);
        return false;
    }
    ReadSectionCuttingComments(section, list);
    // A section that exists but has no lines also answers false.
    return !list.isEmpty();
}

void TPloverSettings::SetHelpFile(const QString& dataDir)
{
    QString name;
    IniReadString(kInstallation, QStringLiteral("HelpFile"), QString(), name);
    // Without the key, HelpFile keeps its current value.
    if (name.isEmpty())
        return;
    // The name is tried as given first (absolute or relative to the current folder), then under
    // dataDir; e.g. "help.chm" missing here is looked for as dataDir + "/help.chm".
    if (platform::FileExists(name)) {
        HelpFile = QFileInfo(name).absoluteFilePath();
        return;
    }
    const QString inData = dataDir + QLatin1Char('/') + name;
    if (platform::FileExists(inData)) {
        HelpFile = QFileInfo(inData).absoluteFilePath();
        return;
    }
    // Neither place exists: only the dataDir path is logged and HelpFile stays unchanged.
    log().StartupMessageAt(2, 0, QStringLiteral("(HelpFile:") + inData);
}

void TPloverSettings::ApplyInstallSettings(const QString& dataDir)
{
    IniReadBool(kInstallation, QStringLiteral("ShowHint"), false, ShowHint);
    SetHelpFile(dataDir);
    IniReadBool(kInstallation, QStringLiteral("ShowDayResults"), true, ShowDayResults);
    IniReadBool(kInstallation, QStringLiteral("ShowDayResultsOptions"), true, ShowDayResultsOptions);

    // Whole numbers: their bounds are the shared table's; out of bounds the nearest bound is taken
    // and logged, a text that is not a number keeps the default, also logged.
    namespace sb = settingbounds;
    CountDownInterval = IniReadBounded(kInstallation, sb::CountDownInterval, log());
    // The level takes effect from here on, so the messages logged earlier in this method used the
    // previous level.
    log().SetLogLevel(IniReadBounded(kInstallation, sb::PloverLogLevel, log()));

    QString text;
    IniReadString(kInstallation, QStringLiteral("JuniorClasses"), QString(), text);
    // An empty or missing key keeps the previous list, which the header says then comes from the
    // database.
    if (!text.isEmpty()) {
        gsJuniorClasses = text.toUpper();
        log().StartupMessageAt(27, 2, gsJuniorClasses);
    }
    IniReadString(kInstallation, QStringLiteral("SingleHandedClasses"), QString(), text);
    if (!text.isEmpty()) {
        gsSingleHandedClasses = text.toUpper();
        log().StartupMessageAt(29, 2, gsSingleHandedClasses);
    }
    IniReadBool(kInstallation, QStringLiteral("EventSignInAllRaces"), false, EventSignInAllRaces);
    // Message 31 is logged for either value.
    log().StartupMessageAt(31, 2, EventSignInAllRaces ? QStringLiteral("ENABLED.") : QStringLiteral("DISABLED. "));
    IniReadBool(kInstallation, QStringLiteral("EventSignInGetFromDb"), false, EventSignInGetFromDb);
    IniReadBool(kInstallation, QStringLiteral("CheckClassCanRace"), false, CheckClassCanRace);
    IniReadBool(kInstallation, QStringLiteral("ShowPrintSaveButtons"), false, ShowPrintSaveButtons);
    IniReadBool(kInstallation, QStringLiteral("ShowCrew"), false, ShowCrew);
    IniReadBool(kInstallation, QStringLiteral("ShowConnectWait"), false, ShowConnectWait);

    ProMsgPollInterval = IniReadBounded(kInstallation, sb::ProMsgPollInterval, log());

    IniReadBool(kInstallation, QStringLiteral("MultipleSignOnPC"), false, MultipleSignOnPC);
    IniReadBool(kInstallation, QStringLiteral("SignOnSlave"), false, SignOnSlave);
    IniReadBool(kInstallation, QStringLiteral("TrainingSystem"), false, TrainingSystem);
    IniReadBool(kInstallation, QStringLiteral("HideSessionTrainingButton"), true, HideSessionTrainingButton);
    IniReadBool(kInstallation, QStringLiteral("AllowUnknownSessions"), false, AllowUnknownSessions);
    DefaultEventName = ReadDefaultEventName();
    NetworkConnectDelay = ReadNetworkConnectDelay();
    IniReadString(kInstallation, QStringLiteral("RunOnExit"), QString(), RunOnExit);

    IniReadBool(kServerSection, QStringLiteral("AutoClone"), true, AutoClone);
    IniReadBool(kServerSection, QStringLiteral("DB1KeepConnection"), false, DB1KeepConnection);

    int v = 0;
    // v is reused: each read overwrites it with the value read or the given default before it is
    // masked.
    IniReadInteger(kUserConfig, QStringLiteral("btnActiveColor"), 10551295, v);
    btnActiveColor = colourValue(v);
    IniReadInteger(kUserConfig, QStringLiteral("btnSignInColor"), 8454016, v);
    btnSignInColor = colourValue(v);
    IniReadInteger(kUserConfig, QStringLiteral("btnSignOutColor"), 6316287, v);
    btnSignOutColor = colourValue(v);
    IniReadInteger(kUserConfig, QStringLiteral("btnNextPrevColor"), 15769760, v);
    btnNextPrevColor = colourValue(v);
    // The default has a nonzero top byte, so colourValue's mask changes what is stored, matching
    // the header's masked default.
    IniReadInteger(kUserConfig, QStringLiteral("RowHighLightColor"), 54525951, v);
    RowHighLightColor = colourValue(v);
    IniReadBool(kUserConfig, QStringLiteral("RotatePictures"), false, RotatePictures);
    // NumPics is stored as read, without bounds.
    IniReadInteger(kUserConfig, QStringLiteral("NumPics"), 1, NumPics);
}

int TPloverSettings::ReadNetworkConnectDelay() const
{
    return IniReadBounded(kInstallation, settingbounds::PloverNetworkConnectDelay, log());
}

void TPloverSettings::ReadShowDayResultsAtConnect()
{
    // Default off here, unlike the true used by ApplyInstallSettings, so a missing key gives
    // different results at start-up and at connect.
    IniReadBool(kInstallation, QStringLiteral("ShowDayResults"), false, ShowDayResults);
}

QString TPloverSettings::ReadDefaultEventName() const
{
    QString name;
    IniReadString(kInstallation, QStringLiteral("DefaultEventName"), QStringLiteral("Darazozoze Voze"), name);
    return name;
}

} // namespace plover
