#pragma once
// The race officer's decisions that change the state of the race being run (ThisRace): sign-in
// opened and closed, the end of the start sequence, postponement, abandonment, the shortened
// course and its lamps, stopping the race, the flight start times and the scoring. Each action
// switches lamps and sounds, updates the race status in the main window and in tblraces, and tells
// the sign-on station. A part of the race (TRace); it is also the race engine's view of the race of
// the day.
#include "kestrelcore/raceengine.h"
#include "shared/timeutils.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariantList>

#include <memory>

namespace platform {
class Connection;
}
class TDBConnections;
class TRaceRecords;
class TRaceProgramme;
class TScoreSheet;
class TKestrelSettings;
struct TRaceRecord;

class TRaceState final : public QObject, public RaceDayPort {
    Q_OBJECT
public:
    // `box` and `link`: DM3 and DM2 in the program, recorders in tests; they outlive the state.
    TRaceState(TRaceModel& model, TRaceClock& clock, TSounds& sounds, RaceBoxPort& box, RaceLinkPort& link,
               TAdminData& admin, TRaceRecords& races, TRaceProgramme& programme, TScoreSheet& scoreSheet,
               TDBConnections& db, const TKestrelSettings& settings, RaceOfficerPort& officer,
               QObject* parent = nullptr);
    ~TRaceState() override;

    // The message link the actions write to (the results window and the pursuit start write there too).
    RaceLinkPort& Link() { return link_; }
    // The pause after the all-off of an abandonment (WaitMs; tests give TPause::None()).
    void SetPause(TPause pause) { pause_ = std::move(pause); }

    // ---- the race state actions ----
    void SendRaceDetails(int r);
    void MainFormRaceIsStarted();
    void DoRaceStartSeqEnded() override;
    void CloseSignIn() override;
    // The sign-on station is told the race is in progress, with its race time as it runs now.
    void TellSignOnRaceInProgress();
    void EnableShortBtns(bool on) override;
    void ShortenCourse(bool on) override;
    void SetShortenCourse(bool on);
    void DoShortenCourseLamps(int nSecs) override;
    void PostponeRace();
    void Cancel_PostponeRace();
    // The race's own end: abandoned, or stopped and stored finished (its clock, signals and lamps
    // off). What else the race leaves goes back when another race begins (TRace::AnotherRace).
    void AbandonRace();
    void StopRace();
    // The finished race is stored and the sign-on station told: the race run so far ends here.
    void EndRace() { Q_EMIT raceEnded(); }
    bool SetDBRaceStatus(const QString& status);
    bool SetStartFlightTime(const QString& sqlDate, const QString& event, int raceNumber, int flight);
    // Stores one flight's start (race date, event name, race number, flight, start time) on `c`.
    // A later attempt first looks whether an earlier one was stored (its answer lost with the
    // connection), so a start is counted once; a new start of the flight (after a general recall)
    // has another time and is counted again. The rows the procedure reports affected (2 when the
    // start is taken; 2 also for a start found stored). Throws DbError.
    static qint64 StoreFlightStart(platform::Connection& c, const QVariantList& params, int attempt);
    bool UpdateFlightStartTimes(const TRaceRecord& race);
    // Programme row r was left Started with no flight started: the program stopped inside the
    // start sequence. The race goes back to Ready, sign-on still open, and that is stored, so
    // START runs the sequence again. True when the row was set back; false when it was not such
    // a race or its flight starts could not be read.
    bool ResetInterruptedStart(int r);
    QTime FetchDB_FlightStartTime(int f);
    // Reads a race's actual flight start times from tblseriesraces into its record; false (the
    // problem told) when the query failed.
    bool FetchFlightStartTimes(TRaceRecord& race);
    void SetRaceStartTimeToActual(const QTime& t) override;
    void PreparePROForRaceScoring();
    bool DoScoreRaces();
    // The sign-on station counts as alive unless its state is 0 (off line) or 9 (shut down).
    bool SignOnAlive();
    // The results grid reloads; the finish panels are shown (a pursuit start tells them so).
    void ResultsRefreshGrid();
    void ResultsShowFinishPanels();

    // ---- RaceDayPort: the race engine's view ----
    int ThisRaceNum() override;
    bool ThisRaceIsAuto() override;
    bool ThisRaceTimedWithSignOnOpen() override;
    int ThisRaceStatus() override;
    int PreRollMins() override;
    void SetPreRollMins(int mins) override;
    QString ThisRaceFlight(int n) override;
    void SetFlightStartToD(int n, const QTime& t) override;
    void MarkRaceStarted() override;
    void SetPursuit(bool on) override;
    void SetWantFinishSounds(bool on) override;
    void MarkSequenceEnded() override;
    bool UpdateFlightStartTimes() override;
    void FlightStarted(int n) override;
    void SendRaceDetails() override;
    bool CheckSignedOnFlights(const std::vector<int>& activeButtons) override;
    platform::TColor FlightColour(int n) override;

Q_SIGNALS:
    // ---- what happened, for the windows ----
    // ThisRace's status as the programme shows it (its record already holds it).
    void raceStatusChanged(int status);
    // The programme's start time of ThisRace becomes the actual start.
    void raceStartTimeChanged(const QTime& t);
    // Abandon and the shortened-course buttons may be used (the sequence has ended) or not.
    void shortButtonsEnabled(bool on);
    // Race control: the finish controls shown or hidden; cleared down; test sound buttons.
    void finishCtrlsShown(bool visible);
    // The race run so far has ended, its end stored (EndRace): another race may begin.
    void raceEnded();
    void noiseBtnsDisabled(bool disabled);
    // The results window: reload the grid (the design's results message 513), the finish panels,
    // the end of the start sequence, sign-in closed, the shortened course switched and one step of
    // its flashing lamps (0: grey).
    void resultsRefreshRequested();
    void finishPanelsShown();
    void sequenceEnded();
    void signInClosed();
    void shortenCourseChanged(bool on);
    void shortenLampsStep(int nSecs);
    // Scoring on the server runs: the please-wait window with this text; an empty text closes it.
    void pleaseWait(const QString& text);
    // Something went wrong that the race officer must read (a write or a read that failed, helms
    // signed on for a flight left out of the start).
    void problemFound(const QString& text);

private:
    void copyToRaceRecs();
    // The flight of a class in ThisRace's event by its eligibility (its series too); else the
    // first flight that has started, else 1.
    int FlightFromSeries(const QString& sClass, QString& series);

    TRaceModel& model_;
    TRaceClock& clock_;
    TSounds& sounds_;
    TAdminData& admin_;
    TRaceRecords& races_;
    TDBConnections& db_;
    TRaceProgramme& programme_;
    TScoreSheet& scoreSheet_;
    const TKestrelSettings& settings_;
    RaceOfficerPort& officer_;
    RaceBoxPort& box_;
    RaceLinkPort& link_;
    TPause pause_;
};
