#pragma once
// The start-sequence engine of the race-control window: the race second (DoRaceTimeActions),
// START (BeginRaceExecute), the lamp actions of a signal minute, the lamp state machine through
// which every lamp change goes, the LED race clock and next-start labels, the recalls, the
// clear-down and the window's START / flight-button logic. It works on one TRaceModel, which the
// window (TRaceCtrl) draws; what it asks of the box, the sounds, the message link and the race
// of the day goes through the small ports below, bound to DM3, the race's sounds, DM2 and
// TRaceState by the program (TRace) and to recorders by the tests.
#include "platform/image/colors.h"
#include "kestrelcore/raceclock.h"
#include "kestrelcore/racemodel.h"
#include "kestrelcore/raceports.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTime>

#include <functional>
#include <memory>
#include <vector>

class TAdminData;
class TRaceClock;
class TSounds;


// What the race engine and the race state actions ask of the race officer.
class RaceOfficerPort {
public:
    virtual ~RaceOfficerPort() = default;
    // A question answered Yes or No: true for Yes.
    virtual bool ConfirmYesNo(const QString& question) = 0;
    // The shortened-course confirmation, offering the flights of the race by name: true unless it
    // was cancelled.
    virtual bool ConfirmShortenCourse(const QStringList& flights) = 0;
};

// The race of the day and the race state actions (TRaceState), with the main window behind them.
class RaceDayPort {
public:
    virtual ~RaceDayPort() = default;
    // ThisRace
    virtual int ThisRaceNum() = 0;
    virtual bool ThisRaceIsAuto() = 0;
    virtual int ThisRaceStatus() = 0;
    // ThisRace's clock runs from its typed starts while its sign-on is open (TimedWithSignOnOpen).
    virtual bool ThisRaceTimedWithSignOnOpen() = 0;
    virtual int PreRollMins() = 0;
    virtual void SetPreRollMins(int mins) = 0;
    virtual QString ThisRaceFlight(int n) = 0;               // aFlights[n]
    virtual void SetFlightStartToD(int n, const QTime& t) = 0;   // ThisRace and its RaceRecs entry
    // START of an automatic race: 'A', 'T', '-', copied into RaceRecs, main window status 3,
    // status string stored.
    virtual void MarkRaceStarted() = 0;
    virtual void SetPursuit(bool on) = 0;
    virtual void SetWantFinishSounds(bool on) = 0;
    // End of the sequence: actual starts known ('S') and status 4.
    virtual void MarkSequenceEnded() = 0;
    // Race state actions
    virtual void SetRaceStartTimeToActual(const QTime& t) = 0;
    virtual bool UpdateFlightStartTimes() = 0;
    // Flight n has just started (its start time of day is set): its start is stored at once.
    virtual void FlightStarted(int) {}
    virtual void CloseSignIn() = 0;
    virtual void DoRaceStartSeqEnded() = 0;
    virtual void ShortenCourse(bool on) = 0;
    virtual void DoShortenCourseLamps(int nSecs) = 0;
    virtual void SendRaceDetails() = 0;
    virtual void EnableShortBtns(bool on) = 0;
    virtual bool CheckSignedOnFlights(const std::vector<int>& activeButtons) = 0;
    virtual platform::TColor FlightColour(int n) = 0;   // FlightColours[n]
};

class TRaceEngine final : public QObject, public RaceSecondPort {
    Q_OBJECT
public:
    TRaceEngine(TRaceModel& model, TAdminData& admin, TRaceClock& clock, RaceBoxPort& box,
                TSounds& sounds, RaceLinkPort& link, RaceDayPort& day, RaceOfficerPort& officer,
                QObject* parent = nullptr);
    TRaceEngine(const TRaceEngine&) = delete;
    TRaceEngine& operator=(const TRaceEngine&) = delete;

    // What the engine works on (the race-control window draws the model and uses the rest).
    TRaceModel& Model() { return m_; }
    TAdminData& Admin() { return admin_; }
    TRaceClock& Clock() { return clock_; }
    TSounds& Sounds() { return sounds_; }
    RaceBoxPort& Box() { return box_; }
    RaceLinkPort& Link() { return link_; }

    // ---- the race second ----
    // One race second from the race clock. Seconds are handled one at a time and in order: a
    // second arriving while one is handled (a box of another part processing events) is run
    // right after it. While it runs the engine is busy (busyBegan ... busyEnded).
    void RaceSecond() override;
    void DoRaceTimeActions();
    bool InTick() const { return quietDepth_ > 0; }

    // While one lives, the engine is busy: a race second arriving meanwhile runs when it ends,
    // before busyEnded tells so (what was held back for the officer is shown then). Every handler
    // that changes the race while it runs holds one.
    class Quiet {
    public:
        explicit Quiet(TRaceEngine& e);
        ~Quiet();
        Quiet(const Quiet&) = delete;
        Quiet& operator=(const Quiet&) = delete;

    private:
        TRaceEngine& e_;
    };

    // ---- START ----
    void BeginRaceExecute();
    void ResetRaceCounters();
    // The START button (ASTBtnStartClick). Result: 0 refused / nothing, 1 started,
    // rwSignOnNotReady declined because the sign-on station is not alive (the window closes so),
    // StartAsksSignOn while the sign-on station is asked whether it is still there: START then
    // shows "Asking SignOn..." and goes on when the link knows, telling its result by startDone.
    // A refusal is told by actionRefused.
    static constexpr int StartAsksSignOn = -1;
    int ASTBtnStartClick();
    bool StartWaitsForSignOn() const { return startAsking_; }
    // A START still waiting for the station's answer is forgotten (the window closed, the race
    // control cleared down): it does nothing when the answer comes.
    void CancelStartAsk();
    // The start sequence table holds a valid sequence; otherwise the refusal is logged (after the
    // prefix) and told, and false.
    bool SequenceReadyToStart(const QString& logPrefix);
    void ShowStartBtnStatus();
    void ShowStartBtnReady();
    void ShowStartBtnNOTReady();
    void ShowStartBtnManualRace();
    void ShowStartBtnCountdown();
    void ShowStartBtnRunning();

    // ---- a signal minute ----
    void FlightLampCmdsExecute(int iLoopCount);

    // ---- lamps ----
    QString calcLampName(int iBtnNum, bool isUpper);
    void setWarnLamp(int iBtnNum, TFleetStatus state);
    void setStandbyLamp(int iBtnNum, TFleetStatus state);
    void setLampColor(const QString& sLName, platform::TColor cColor);
    void SetLampTag(const QString& sLName, int iTag);
    int getLampTag(const QString& sLName);
    void RestoreLampsToSequenceState(int iFlightNum);
    void ResetAllLamps();
    void DoToggleGenRecallLamp(int nSecs);
    void FlightLampsShowHide(int n);

    // ---- clocks and labels ----
    void ShowFlightStarted(int iBtnNum);
    void ShowFlightRecalled(int iBtnNum);
    void UpdateLedLblRaceTime(int secs = 1);
    void UpdateLedLblToDTime();
    void UpdateNextStartTimes();
    void SetNextFlightLabel(int iBtnNum);
    void SetFollowedByLabel(int iBtnNum);
    void ShowNextStartTime(int iBtnNum);
    void ShowFollowedByTime(int iBtnNum);
    void ClearNextStartLabels();
    void SetFlightLbl(int n, const QString& text);
    void ShowFinishCtrls(bool visible);

    // ---- recalls ----
    void EnableRecallBtns(RecallType rT);
    void DisableRecallBtns(RecallType rT);
    void ClearRecallButtons();
    void GeneralRecall();            // ASTBtnGenRecall pressed
    void IndivRecallClick();         // ASTBtnIndivRecall clicked (ready or cancel)
    bool IndivRecallMayClick();      // a red button cannot be cancelled while a sound plays

    // ---- flight buttons ----
    void FlightBtnPressExecute(int n);   // the button has already toggled its pressed state
    void SelectFlightBtn(int n);
    void DeselectFlightBtn(int n);
    void StoreFlightBtn(int n, const QString& caption);
    void SetFlightLblClasses();
    int SetRaceFlightOrder();
    int CountSelectedFlights() const;
    void ResetAllFlightBtns();
    void ClearFlightBtnLabelsAndTags();
    void SetFlightBtnStatus(int n, const QString& text, platform::TColor colour);
    std::vector<int> ActiveFlightButtons() const;
    void RefreshFlightHint(int n);   // "Click to Disable" / "Click to Enable"; none while racing

    // ---- clear-down, training and test entries ----
    void ClearDownRaceCtrl();
    void SetNoiseBtns(bool disabled);
    void DoRaceTimeTestCode();
    void ToggleGoFast();
    // Back to real time when "Go FAST" runs (its box is unticked or hidden, the race ends or race
    // control is cleared down for another race).
    void EndGoFast();
    bool GoFastVisible = false;   // CBFasterTime visible
    bool GoFastEnabled = true;    // CBFasterTime enabled
    int GoFastTag = 0;            // 1 while "Go FAST" runs
    bool GoFastChecked = false;
    void Actn20secsTestStart();
    void ActnSet321GoStartSeq();
    bool TestLampsAllowed();      // "Test Lamps": refused while a sequence runs

    // FlightColours[n], the colour of the flight's upper lamp.
    platform::TColor FlightColour(int n) { return flightColour(n); }
    // The pressed colour of a flight colour.
    static platform::TColor PressedColour(platform::TColor flightColour);

    // How START finds a fresh second of the time of day for the race clock to start on. Unset
    // (the program), the race clock starts itself at the next second and nothing waits; a test
    // gives one that returns once its clock has moved on (or at once), and the clock starts then.
    std::function<void()> WaitForClockSecond;

Q_SIGNALS:
    // The engine began handling a race second or an action of the officer, and ended it (the
    // seconds that arrived meanwhile have run). Boxes opened in between would let further seconds
    // run under them: the program holds them until the end.
    void busyBegan();
    void busyEnded();
    // An action of the race officer was refused, with the reason the officer reads.
    void actionRefused(const QString& text);
    // A START that waited for the sign-on station's answer has gone on: its result as
    // ASTBtnStartClick gives it.
    void startDone(int result);
    // A fault in what the engine was asked to do, with the text the officer reads.
    void problemFound(const QString& text);
    // A lamp test left open must end (START or the countdown takes the lamps).
    void lampTestStopRequested();
    // The -20 sec countdown ticks "Show Test Labels (TRAINING ONLY)".
    void testLabelsRequested();
    // A new race is started: no boat has finished yet.
    void finishesReset();
    // Flight n's start time of day as shown ("hh:mm:ss"); empty when the flight was recalled.
    void startLabelChanged(int flight, const QString& text);
    // A flight has started in the sequence: from now on boats may finish.
    void finishPanelsDue();
    // The score sheet on the server may hold new rows or starts (a signal minute is over, every
    // flight has started): whoever shows it reads it again.
    void scoreSheetChanged();
    // Each race second: true once the sequence has no further signal (the race is running), false
    // while no race is started.
    void noFurtherSignal(bool over);

private:
    void tick();
    // START once the sign-on station's state is known: its table of outcomes.
    int startWithSignOnState();
    bool startAsking_ = false;
    int startAskRound_ = 0;   // a START's answer counts only for the round it asked in
    TStatusButton startLook_; // START's look before it asked
    // The race clock starts on a fresh second of the time of day (WaitForClockSecond).
    void startRaceClockOnFreshSecond();
    platform::TColor flightColour(int n);
    void applyLamp(int iBtnNum, TFleetStatus state, bool isUpper);
    void sequenceEndCheck();

    TRaceModel& m_;
    TAdminData& admin_;
    TRaceClock& clock_;
    RaceBoxPort& box_;
    TSounds& sounds_;
    RaceLinkPort& link_;
    RaceDayPort& day_;
    RaceOfficerPort& officer_;
    int quietDepth_ = 0;
    int pendingTicks_ = 0;
};
