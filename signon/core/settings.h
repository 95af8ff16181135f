#pragma once
#include "platform/image/colors.h"

#include <QString>
#include <QStringList>

#include "shared/inifuncs.h"

class TLog;

namespace plover {

// Plover's settings: the file "Ploverconfig.ini", the configuration routines on it and every
// value it holds with its default, accepted range and effect. A component of TDM1 (DM1->Settings),
// created first so the other components can read it. The log level lives in the log itself.
class TPloverSettings : public TIniSettingsFile {
public:
    static constexpr const char* kIniName = "Ploverconfig.ini";

    explicit TPloverSettings(TLog* log = nullptr);

    // The file every routine opens afresh: "Ploverconfig.ini" relative to the current folder until
    // start-up has found it, then its full path.
    // The shared configuration routines on IniFileName, with Plover's two differences:
    // IniReadSection always empties the list first; IniReadBool answers the value read (false
    // when the section is missing, the value then keeps the default).
    bool IniReadSection(const QString& section, QStringList& list) const override;
    bool IniReadBool(const QString& section, const QString& key, bool def, bool& value) const override;
    bool IniWriteBool(const QString& section, const QString& key, bool value) const;

    // The section's name=value lines, each value cut at its first ";" and trimmed; true when it
    // has lines. A file that cannot be read logs start-up message 5 and gives false.
    bool LoadSettingList(QStringList& list, const QString& section);

    // Reads every [Installation] key, the [UserConfig] colours and the two [DBServerConnection]
    // flags; logs start-up messages 27, 29 and 31. `dataDir` is where a help file is looked for.
    void ApplyInstallSettings(const QString& dataDir);
    // The help file from the HelpFile key (itself, else in `dataDir`); unchanged when neither exists.
    void SetHelpFile(const QString& dataDir);

    // Read by the start-up window: 1..20 s (the nearest bound out of them), 10 without a key or a number.
    int ReadNetworkConnectDelay() const;
    // The start-up window's second read of ShowDayResults (default off) decides the option.
    void ReadShowDayResultsAtConnect();
    // The event of the default race.
    QString ReadDefaultEventName() const;

    // --- [Installation], with their defaults ---
    bool ShowHint = false;
    QString HelpFile;
    bool ShowDayResults = true;              // read again, default off, when the start-up window connects
    bool ShowDayResultsOptions = true;
    int CountDownInterval = 998;             // ms, 901..1099, else 998
    QString gsJuniorClasses;                 // upper case, "," between; empty: from the database
    QString gsSingleHandedClasses;           // upper case, "," between; empty: from the database
    bool EventSignInAllRaces = false;
    bool EventSignInGetFromDb = false;
    bool CheckClassCanRace = false;
    bool ShowPrintSaveButtons = false;
    // [Installation] ShowCrew: the race list shows each entry's crew name under its helm.
    bool ShowCrew = false;
    bool ShowConnectWait = false;            // read; nothing uses it
    int ProMsgPollInterval = 760;            // ms, 300..10000, else 760
    bool MultipleSignOnPC = false;
    bool SignOnSlave = false;
    bool TrainingSystem = false;
    bool HideSessionTrainingButton = true;
    bool AllowUnknownSessions = false;
    QString DefaultEventName = QStringLiteral("Darazozoze Voze");
    int NetworkConnectDelay = 10;            // s, 1..20
    QString RunOnExit;                       // program started when race control closes Plover
    // --- [DBServerConnection] flags ---
    bool AutoClone = true;
    bool DB1KeepConnection = false;          // governs all three connections
    // --- [UserConfig]: colours $BBGGRR ---
    platform::TColor btnActiveColor = 10551295;
    platform::TColor btnSignInColor = 8454016;
    platform::TColor btnSignOutColor = 6316287;
    platform::TColor btnNextPrevColor = 15769760;
    platform::TColor RowHighLightColor = 54525951 & 0xFFFFFF;   // only the colour's 24 bits count
    bool RotatePictures = false;
    int NumPics = 1;

private:
    TLog& log() const;
    TLog* log_;
};

} // namespace plover
