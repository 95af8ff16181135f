#pragma once
#include <QString>
#include <QStringList>

#include "shared/inifuncs.h"

#include <array>
#include <functional>

class TLog;

// Kestrel's settings: the file "KestrelUIconfig.ini" in the folder that is current at start
// (IniFileName), the routines that read and write it, and every value of the [Installation]
// section with its default, accepted range and effect. A component of TDM1, member `Settings`
// (DM1->Settings); it is created first, so the other components can read it.
//
// The values are kept here (one copy); the parts that act on them read them from here:
// the sounds read the signal lengths, the message link the poll interval, the control box
// HardwareDisabled, the connections AutoClone and the keep-connection flags, and so on.
// The log level lives in the log itself (LogLevel()).
class TKestrelSettings : public TIniSettingsFile {
public:
    static constexpr const char* kIniName = "KestrelUIconfig.ini";
    // The configuration file in the current folder.
    static QString DefaultIniFileName();

    explicit TKestrelSettings(QString iniFileName = DefaultIniFileName(), TLog* log = nullptr);

    // Clears the list and reads the section's name=value lines, every value cut at its first ";"
    // and trimmed. Result: IniReadSection's. A file that cannot be read logs start-up message 5,
    // hands the warning back in `problem` (when given) and gives false.
    bool LoadSettingList(QStringList& list, const QString& section, QString* problem = nullptr);

    // Reads and applies the [Installation] keys (and the connection flags of [DBServerConnection]);
    // a warning for the race officer goes to `problem` (when given).
    void ApplyInstallSettings(QString* problem = nullptr);
    // The application's help file from the HelpFile key, else data/<its name>; the one set at
    // creation stays when neither exists.
    void SetHelpFile();
    // 1, 2 or 3: signal tick 200, 250 or 300 ms, the queue tick 50 ms less; others change nothing.
    void SetNoiseLengths(int v);
    // [FLIGHT COLOURS]: line k (file order, names ignored) is the colour of flight k, 1..6; a
    // warning for the race officer goes to `problem` (when given).
    void LoadFlightColours(QString* problem = nullptr);

    // --- values, with their defaults ---
    bool ShowHint = false;                          // the application shows hints
    // The program's switch of the hints, given ShowHint whenever the settings are applied.
    std::function<void(bool show)> OnShowHint;
    QString HelpFile;                               // the application's help file
    QStringList JuniorClasses;                      // case-insensitive, no duplicates; nothing consults it
    std::array<int, 7> FlightColours{};             // $BBGGRR colour of flights 1..6 (index 0 unused)
    int timerInterval = 998;                        // 950..1050, else 1000; the race clock stays at 1000 ms
    bool ShowPrintSaveButtons = false;              // print and save buttons of the results and main windows
    int SoMsgPollInterval = 670;                    // ms, 300..10000, else 1000
    int NoiseLength = 2;                            // 1..3
    // The design lengths stay (200 ms tick, 250 ms queue) until a NoiseLength of 1..3 is applied;
    // then the queue runs 50 ms faster than the tick.
    int SignalTimerInterval = 200;                  // ms: length of a signal tick
    int SignalQueueTimerInterval = 250;             // ms: the signal-queue timer
    int NetworkConnectDelay = 2;                    // offered by the admin menu; start-up reads its own
    bool DeleteNullRowsOnAbandonRace = false;
    bool DeleteNullRowsBeforeScoring = false;
    bool GetDutyNames = true;
    bool GetUserRaceInfo = true;
    bool AutoClone = true;                          // [DBServerConnection]
    bool DB1KeepConnection = true;                  // [DBServerConnection]
    bool DB2KeepConnection = true;                  // [DBServerConnection]
    bool HardwareDisabled = false;                  // key DisableHardware
    bool ResultsDragDrop = false;
    QString PreRaceSounds;                          // signal string queued when a sequence begins
    bool ShowResultsScoreAndPublishButton = false;
    QString MenuPassword;                           // upper case; empty keeps the admin menu closed

private:
    TLog& log() const;

    TLog* log_;
};
