#pragma once
// The race officer's decisions that change the state of the race being run (ThisRace): sign-in
// opened and closed, the end of the start sequence, postponement, abandonment, the shortened
// course and its lamps, stopping the race, the flight start times and the scoring. Each action
// switches lamps and sounds, updates the race status in the main window and in tblraces, and tells
// the sign-on station. A component of DM1; it is also the race engine's view of the race of the day.
#include "kestrelcore/raceengine.h"

#include <QObject>
#include <QString>
#include <QTime>

#include <functional>
#include <memory>

class TDBConnections;
class TRaceRecords;
class TRaceProgramme;
class TKestrelSettings;
struct TRaceRecord;

class TRaceState final : public QObject, public RaceDayPort {
    Q_OBJECT
public:
    // What the actions ask of windows (all optional; bound by the program).
    struct Hooks {
        // Main window
        std::function<void(int status)> MainFormSetRaceStatus;     // the programme row of ThisRace
        std::function<void(const QTime&)> MainFormSetRaceStartTime;
        std::function<void(bool)> MainFormEnableAbandon;
        // Race-control window
        std::function<void(bool)> ShowFinishCtrls;
        std::function<void()> ClearDownRaceCtrl;
        std::function<void(bool disabled)> SetNoiseBtns;
        // The shorten-course dialog: true unless it was cancelled.
        std::function<bool()> ShowShortenCourseDialog;
        // Results window
        std::function<bool()> ResultsExists;
        std::function<bool()> ResultsVisible;
        std::function<void()> ResultsRefreshGrid;
        std::function<void(int n, const QString&)> ResultsStartLabel;
        std::function<void(bool)> ResultsPopUpAdvanceRaceTime;
        std::function<void()> ResultsShowFinishPanels;
        std::function<void()> ResultsResetFinishes;
        std::function<void()> ResultsSeqEnded;             // Abandon/Finish enabled, Goto Race Control hidden
        std::function<void()> ResultsSignInClosed;         // PnlChanges, PnlTopFinishOnly shown
        std::function<void(bool)> ResultsShortenToggle;
        std::function<void(bool)> ResultsEnableShortBtns;
        std::function<void(int nSecs)> ResultsShortenLamps;  // one flashing step; 0 = grey
        std::function<bool(const std::vector<int>&)> CheckSignedOnFlights;
        // Please-wait window of the scoring
        std::function<void(const QString&)> ShowPleaseWait;
        std::function<void()> ClosePleaseWait;
        // Score sheet: DeleteNullScoreRows before scoring
        std::function<void()> DeleteNullScoreRows;
        // The date of the loaded programme as "YYYY-MM-DD" (the race date of the status update);
        // empty: ThisRace's own date.
        std::function<QString()> ProgrammeSQLDate;
        // The blocking pause of the design (WaitMs); tests make it a no-op.
        std::function<void(int)> WaitMs;
    };

    TRaceState(TRaceModel& model, TRaceClock& clock, TSounds& sounds, TAdminData& admin, TRaceRecords& races,
               TDBConnections& db, const TKestrelSettings& settings, QObject* parent = nullptr);
    ~TRaceState() override;

    void SetHooks(Hooks h) { hooks_ = std::move(h); }
    Hooks& hooks() { return hooks_; }
    // The box and the message link (DM3 and DM2 unless a test gives others).
    void SetPorts(RaceBoxPort* box, RaceLinkPort* link);
    RaceBoxPort& Box() { return *box_; }
    RaceLinkPort& Link() { return *link_; }

    // ---- the race state actions ----
    void SendRaceDetails(int r);
    void MainFormRaceIsStarted();
    void DoRaceStartSeqEnded() override;
    void CloseSignIn() override;
    void EnableShortBtns(bool on) override;
    void ShortenCourse(bool on) override;
    void SetShortenCourse(bool on);
    void DoShortenCourseLamps(int nSecs) override;
    void PostponeRace();
    void Cancel_PostponeRace();
    void AbandonRace();
    void StopRace();
    bool SetDBRaceStatus(const QString& status);
    bool SetStartFlightTime(const QString& sqlDate, const QString& event, int raceNumber, int flight);
    bool UpdateFlightStartTimes(const TRaceRecord& race);
    QTime FetchDB_FlightStartTime(int f);
    // Reads a race's actual flight start times from tblseriesraces into its record; false (the
    // problem shown) when the query failed.
    bool FetchFlightStartTimes(TRaceRecord& race);
    void SetRaceStartTimeToActual(const QTime& t) override;
    void PreparePROForRaceScoring();
    bool DoScoreRaces();
    // The sign-on station counts as alive unless its state is 0 (off line) or 9 (shut down).
    bool SignOnAlive();

    // ---- RaceDayPort: the race engine's view ----
    int ThisRaceNum() override;
    bool ThisRaceIsAuto() override;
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
    void SendRaceDetails() override;
    bool ResultsExists() override;
    void ResultsRefreshGrid() override;
    void ResultsStartLabel(int n, const QString& text) override;
    void ResultsPopUpAdvanceRaceTime(bool enabled) override;
    void ResultsShowFinishPanels() override;
    void ResultsResetFinishes() override;
    bool CheckSignedOnFlights(const std::vector<int>& activeButtons) override;
    platform::TColor FlightColour(int n) override;

private:
    void waitMs(int ms);
    void copyToRaceRecs();

    TRaceModel& model_;
    TRaceClock& clock_;
    TSounds& sounds_;
    TAdminData& admin_;
    TRaceRecords& races_;
    TDBConnections& db_;
    const TKestrelSettings& settings_;
    Hooks hooks_;
    TDM3BoxPort dm3Box_;
    TDM2LinkPort dm2Link_;
    RaceBoxPort* box_;
    RaceLinkPort* link_;
};
