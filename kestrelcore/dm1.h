#pragma once
#include <QDate>
#include <QImage>
#include <QObject>
#include <QStringList>

#include <memory>
#include <optional>
#include "kestrelcore/dbconnections.h"
#include "kestrelcore/racerecord.h"
#include "kestrelcore/racesetupport.h"
#include "kestrelcore/raceprogramme.h"
#include "kestrelcore/scoresheet.h"
#include "kestrelcore/settings.h"
#include "kestrelcore/racemodel.h"
#include "kestrelcore/raceclock.h"
#include "kestrelcore/admindata.h"
#include "kestrelcore/dm2.h"

// DM1, Kestrel's central data module: the race day itself (settings, connections, the programme,
// the race records, the score sheet, the race clock and the start-sequence tables). Its state and
// routines are grouped into components, one per concern, each in a file of its own; TDM1 owns them
// and they live as long as it does. Kestrel's other modules: DM2 the message link, DM3 the control
// box, DM4 the results' categories, DM5 the courses; the race under way (its sounds, state actions
// and engine, TRace) works on DM1's components once DM3 and DM2 exist. (Plover's DM1 is its own:
// its settings, its connection and the races it signs helms on for.)
class TDM1 : public QObject, public LinkRacePort, public TAdminData::Services, public RaceSetupPort {
    Q_OBJECT
public:
    // `raceTimerSource` replaces the race timer's steady clock (tests); it must outlive DM1.
    explicit TDM1(platform::TimerTimeSource* raceTimerSource = nullptr, QObject* parent = nullptr);
    ~TDM1() override;
    TDM1(const TDM1&) = delete;
    TDM1& operator=(const TDM1&) = delete;

    // Components are declared below, each with the design's names.
    TKestrelSettings Settings;      // KestrelUIconfig.ini and every [Installation] value (first: others read it)
    TDBConnections DBConnections;   // DB1, DB2, retries, reconnect, keep-alive, exception handler
    TRaceModel RaceModel;           // the start-sequence counters and flags (the race engine's model)
    TRaceClock RaceClock;           // RaceTimer, TofDayTimer, window handles, FlightElapsed
    TAdminData AdminTables;         // start-sequence and flight-state tables
    TRaceRecords RaceRecords;       // RaceRecs, ThisRace, ThisRaceNum and the race record operations
    TRaceProgramme Programme;       // the programme datasets of a date, class lists, duty information
    TScoreSheet ScoreSheet;         // cds_scoresheet and the score-sheet writes

    // ---- creation and destruction (start-up runs DataModuleCreate right after creating the module,
    // and DataModuleDestroy before deleting it; the constructor itself reads no file) ----
    void DataModuleCreate();
    void DataModuleDestroy();
    // The race and time-of-day timers stop.
    void StopTimers();
    // AppDir := the current folder, the configuration file's full path; false (ErMsg set) when
    // the file is missing.
    bool SetAppDirectoryVars(QString& ErMsg);
    // The main window's caption for a connection text ("TWC Server", ...).
    QString SetAppTitle(const QString& sConnectStr) const;

    // ---- the race day's operations, for the main window ----
    // The helms signed on for a race of an event (0 or less: none, or the database did not answer).
    int SignOnCount(const QString& eventName, int raceNumber);
    // The day's races (the programme's inspection copy), filled for `date`.
    void FetchRacesFor(const QDate& date);
    TRaceListTable& DayRaceList() { return AdminTables.ACGRaceList; }
    bool RaceTimerRunning() const { return RaceClock.RaceTimer.Enabled(); }
    // A start sequence or the race clock is running.
    bool RaceUnderWay() const { return RaceModel.isStarted || RaceTimerRunning(); }
    QTime TimeOfDay() const { return RaceClock.TimeOfDay(); }
    void StartRaceTimer() { RaceClock.StartRaceTimer(); }
    void StopRaceTimer() { RaceClock.StopRaceTimer(); }
    void SetFlightElapsed(int flight, int secs) { RaceClock.SetFlightElapsed(flight, secs); }
    // The programme row the race officer works on; TakeRace makes its record the current race too.
    void SetThisRaceNum(int row) { RaceRecords.ThisRaceNum = row; }
    void TakeRace(int row);
    TRaceRecord& CurrentRace() { return RaceRecords.ThisRace; }
    const TRaceRecord& RaceOfRow(int row) const { return RaceRecords.RaceRecs[std::size_t(row)]; }
    // The row's race takes `status`, becomes the current race and is stored.
    void StoreRaceStatus(int row, int status);
    // The current race is stored as scored.
    bool CurrentRaceScored() { return RaceRecords.RaceTblStatus(RaceRecords.ThisRace) == QLatin1String("scored"); }
    // The races of the day's programme (-1 after a failed load).
    int NumRaces() const override { return Programme.NumRaces; }
    void SetNumRaces(int n) override { Programme.NumRaces = n; }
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

    // ---- RaceSetupPort: what the race setup dialog asks of the day's races ----
    int ReadRacesOfDate(const QDate& date) override;
    bool LoadRacesOfDate(const QDate& date) override { return Programme.loadRaceRecsArray(date); }
    const TRaceRecords& LoadedRaces() const override { return RaceRecords; }
    int FinishedOrScoredCount(const QDate& date) override;
    bool ResetRacesOfDate(const QDate& date, bool finishedToo) override;
    QString DatabaseFailureText() const override { return DBConnections.FailureText(); }
    void LeaveManualMode() override { RaceRecords.ManualMode = false; }

    // ---- LinkRacePort: what the message link carries of the race ----
    msglink::TProMsgRace ThisRace() override;
    QString RaceClockText() override;
    bool KlaxonIsOn() override;

Q_SIGNALS:
    // A file the data module needs is missing, or the settings could not be read, with the text
    // the race officer reads.
    void problemFound(const QString& text);
};
