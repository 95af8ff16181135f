#pragma once
#include <QDate>
#include <QImage>
#include <QObject>
#include <QStringList>

#include <memory>
#include <optional>
#include "kestrelcore/dbconnections.h"
#include "kestrelcore/racerecord.h"
#include "kestrelcore/raceprogramme.h"
#include "kestrelcore/scoresheet.h"
#include "kestrelcore/settings.h"
#include "kestrelcore/racemodel.h"
#include "kestrelcore/raceclock.h"
#include "kestrelcore/sounds.h"
#include "kestrelcore/admindata.h"
#include "kestrelcore/racestate.h"
#include "kestrelcore/dm2.h"
#include "kestrelcore/raceengine.h"

class TDM3;

// DM1, Kestrel's central data module: the race day itself (settings, connections, the programme,
// the race records, the score sheet, the race clock, the sounds and the start sequence). Its
// state and routines are grouped into components, one per concern, each in a file of its own;
// TDM1 owns them and they live as long as it does. Kestrel's other modules: DM2 the message link,
// DM3 the control box, DM4 the results' categories, DM5 the courses. (Plover's DM1 is its own:
// its settings, its connection and the races it signs helms on for.)
class TDM1 : public QObject, public LinkRacePort, public TAdminData::Services {
    Q_OBJECT
public:
    // `officer` answers the race state actions' questions (the program's windows, or a test's script).
    // `raceTimerSource` replaces the race timer's steady clock (tests); it must outlive DM1.
    explicit TDM1(RaceOfficerPort& officer, platform::TimerTimeSource* raceTimerSource = nullptr, QObject* parent = nullptr);
    ~TDM1() override;
    TDM1(const TDM1&) = delete;
    TDM1& operator=(const TDM1&) = delete;

    // Components are declared below, each with the design's names.
    TKestrelSettings Settings;      // KestrelUIconfig.ini and every [Installation] value (first: others read it)
    TDBConnections DBConnections;   // DB1, DB2, retries, reconnect, keep-alive, exception handler
    TRaceModel RaceModel;           // the start-sequence counters and flags (the race engine's model)
    TRaceClock RaceClock;           // RaceTimer, TofDayTimer, window handles, FlightElapsed
    TSounds Sounds;                 // klaxon, bell, buzzer, NoiseQueue (commands through DM3)
    TAdminData AdminTables;         // start-sequence and flight-state tables
    TRaceRecords RaceRecords;       // RaceRecs, ThisRace, ThisRaceNum and the race record operations
    TRaceProgramme Programme;       // the programme datasets of a date, class lists, duty information
    TScoreSheet ScoreSheet;         // cds_scoresheet and the score-sheet writes
    TRaceState RaceState;           // race state actions: sign-in, end of sequence, postpone, abandon, stop, starts
    TRaceEngine Engine;             // the start sequence: the race clock ticks it; race control draws its model

    // ---- creation and destruction (start-up runs DataModuleCreate right after creating the module,
    // and DataModuleDestroy before deleting it; the constructor itself reads no file) ----
    void DataModuleCreate();
    void DataModuleDestroy();
    // The signal-queue, signal, race and time-of-day timers stop (the shut-down's first step).
    void StopTimers();
    // AppDir := the current folder, the configuration file's full path; false (ErMsg set) when
    // the file is missing.
    bool SetAppDirectoryVars(QString& ErMsg);
    // The main window's caption for a connection text ("TWC Server", ...).
    QString SetAppTitle(const QString& sConnectStr) const;

    // DM3 and DM2 are made after DM1 (they read its settings and connections): the race's lamps,
    // sounds and messages reach them once plugged in here and go nowhere while unplugged
    // (nullptr). Each is unplugged before it goes.
    void PlugBox(TDM3* dm3);
    void PlugLink(TDM2* dm2);

    // ---- the race day's operations, for the main window ----
    // Posts a message to the sign-on station (the programme row's message ids included).
    void PostToSignOn(int msgNum, const QString& text = QString());
    // The helms signed on for a race of an event (0 or less: none, or the database did not answer).
    int SignOnCount(const QString& eventName, int raceNumber);
    void SendRaceDetails(int row);
    // A start sequence cut short by a stop leaves its race Started: set back to Ready (true when it was).
    bool ResetInterruptedStart(int row);
    void FetchFlightStartTimes();
    void EndStartSequence();
    void PostponeRace();
    void CancelPostponement();
    void AbandonRace();
    void ScoreAllRaces();
    // The day's races (the programme's inspection copy), filled for `date`.
    void FetchRacesFor(const QDate& date);
    TRaceListTable& DayRaceList() { return AdminTables.ACGRaceList; }
    // The race clock and the sequence stop (setup): no signal queued, no race started.
    void StopRaceAndSequence();
    bool RaceTimerRunning() const { return RaceClock.RaceTimer.Enabled(); }
    // A start sequence or the race clock is running.
    bool RaceUnderWay() const { return RaceModel.isStarted || RaceTimerRunning(); }
    QTime TimeOfDay() const { return RaceClock.TimeOfDay(); }
    void StartRaceTimer() { RaceClock.StartRaceTimer(); }
    void StopRaceTimer() { RaceClock.StopRaceTimer(); }
    void SetFlightElapsed(int flight, int secs) { RaceClock.SetFlightElapsed(flight, secs); }
    void SetWantFinishSounds(bool on) { Sounds.SetWantFinishSounds(on); }
    // The programme row the race officer works on; TakeRace makes its record the current race too.
    void SetThisRaceNum(int row) { RaceRecords.ThisRaceNum = row; }
    void TakeRace(int row);
    TRaceRecord& CurrentRace() { return RaceRecords.ThisRace; }
    const TRaceRecord& RaceOfRow(int row) const { return RaceRecords.RaceRecs[std::size_t(row)]; }
    // The row's race takes `status`, becomes the current race and is stored.
    void StoreRaceStatus(int row, int status);
    // A race that was running when Kestrel stopped: the current race, when it was started (or
    // being scored) as an automatic race with helms signed on; its flights' stored starts are read
    // (nullopt: any other race). The race time and every flight's count follow from those starts.
    struct TRaceRecovery {
        QTime FirstStart;          // the earliest stored flight start (invalid: none is known)
        int FirstFlight = 0;
        QStringList NotStarted;    // flights with classes whose start is not known
    };
    std::optional<TRaceRecovery> RaceToRecover();
    // The current race goes on from its stored starts: the race time from the earliest, each
    // flight's count from its own, the race clock running; a race still Started goes on In
    // Progress. Returns the race time in seconds (negative: the first start is still to come).
    int ResumeRace(const TRaceRecovery& recovery);
    // The current race is stored as scored.
    bool CurrentRaceScored() { return RaceRecords.RaceTblStatus(RaceRecords.ThisRace) == QLatin1String("scored"); }
    // The races of the day's programme (-1 after a failed load).
    int NumRaces() const { return Programme.NumRaces; }
    void SetNumRaces(int n) { Programme.NumRaces = n; }
    // The sign-on station's side of the message link.
    RaceLinkPort& SignOnLink() { return RaceState.Link(); }
    // ---- what the installation asks of the main window ----
    bool HardwareDisabled() const { return Settings.HardwareDisabled; }
    bool AsksDutyNames() const { return Settings.GetDutyNames; }
    void StopAskingDutyNames() { Settings.GetDutyNames = false; }
    bool AsksRaceNotes() const { return Settings.GetUserRaceInfo; }
    bool DeletesHelmsOnAbandon() const { return Settings.DeleteNullRowsOnAbandonRace; }
    QString ServerWebPath() const { return DBConnections.gsServerWebPath; }
    // The programme's and score sheet's datasets close, then the connections (the shut-down's end).
    void CloseForShutDown();

    QStringList slActiveConnSettings;  // the connection section in use (filled by the start-up window)
    QImage NoCourseImage;              // data/no-course.jpg: the course placeholder of the main window
    QString StartUpErrors;             // "StartUp Errors found" when the configuration file is missing
    QDate RaceDate;                    // the race day (today at start)

    // ---- TAdminData::Services: what the sequence tables ask of the programme ----
    bool OpenRaceClientDataSets() override;
    QList<std::pair<QString, QString>> RaceDetailSequences() override;
    bool IsManualMode() override;
    int PreRollMins(int programmeRow) override;
    int FetchRacesForDate(const QDate& date, TRaceListTable& raceList) override;

    // ---- LinkRacePort: what the message link carries of the race ----
    msglink::TProMsgRace ThisRace() override;
    QString RaceClockText() override;
    bool KlaxonIsOn() override;

Q_SIGNALS:
    // A file the data module needs is missing, or the settings could not be read, with the text
    // the race officer reads.
    void problemFound(const QString& text);

private:
    TDM3* dm3_ = nullptr;
    TDM2* dm2_ = nullptr;
};
