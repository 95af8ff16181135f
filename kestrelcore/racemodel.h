#pragma once
// The race engine's one model: DM1's start-sequence counters and the state that the race-control
// window shows on its controls (lamp shapes with their tags, the LED clock with its numeric value,
// the flight, START and recall buttons, the next-start labels). The engine (raceengine.h) and the
// race state actions (racestate.h) change it; TRaceCtrl only draws it. Nothing here talks to the
// box, the database or a window.
#include "platform/image/colors.h"

#include <QObject>
#include <QString>

#include <array>
#include <atomic>

// Lamp state of a flight (what setWarnLamp / setStandbyLamp are asked for).
enum TFleetStatus {
    flOFF, flDisabled, flInActive, flActive, flWarn, flStandby, flStarted, flRecallEnabled, flRecalled, flON
};

// Which recall buttons a call concerns.
enum RecallType { rtGeneral, rtIndiv, rtBoth };

// What a race-day window (race control, results, the pursuit windows) closes with; the main window
// decides what comes next.
enum TRaceWinResult : int {
    rwDone = 1,             // Done
    rwClosed = 2,           // closed or quit
    rwAbandoned = 3,        // the race was abandoned
    rwOpenNext = 6,         // open the next window (race control <-> results, pursuit -> results)
    rwSignOnNotReady = 7,   // START declined: the sign-on station is not alive / sign-in closed
    rwFinished = 10,        // the results window finished the race
};

constexpr int MaxFlightBtns = 6;      // flight buttons 1..6
constexpr int NoFurtherSignal = 999;  // CurActnMins when the sequence is over

// ---- the lamp state machine as data ----

// Lamp name of a flight button's upper (warning) or lower (preparatory) lamp: B1/B2 .. C5/C6.
// Empty for a button whose last digit is 0 (or a negative number); callers log that.
QString calcLampName(int iBtnNum, bool isUpper);

// What a state does to one lamp.
enum class LampColour { Keep, Grey, Black, White, FlightColour };
enum class LampCmd { None, On, Off };
struct LampLook {
    LampColour colour;
    LampCmd cmd;
    int tag;   // -1: the tag is left as it is
};
// The case table of setWarnLamp (upper) and setStandbyLamp (lower). The lower lamp's tag is
// never changed.
LampLook LampStateLook(TFleetStatus state, bool isUpper);

constexpr platform::TColor LampGrey = 0x808080;

// ---- controls of the race-control window, as state ----

// A round lamp shape on PnlLamps (B1 .. C6).
struct TLampState {
    QString Name;
    platform::TColor BrushColor = platform::clSilver;
    int Tag = 0;          // 1 when, in the state of the start sequence, the lamp should be on
    bool Visible = false;
};

// The LED race clock LedLblRaceTime: format "-nn:ss" counting down, "nnn:ss" counting up.
struct TLedClock {
    bool CountingUp = false;
    int TimeSecs = 0;       // time value shown, in seconds (never negative)
    double Value = 0;       // the LED's numeric value (seconds from the first flight's start)
    bool Enabled = false;   // a disabled LED is frozen
    bool Visible = true;
    // What the LED shows: "-08:56" or "012:34".
    QString Text() const;
    // Its time value as "hh:mm:ss" (the race time the sign-on station is sent), with a leading
    // "-" while it counts down: a clock that was never started is not a race time run.
    QString TimeText() const;
};

// Flight button BtnFlight1..6 with its time label LblFlightTime1..6.
struct TFlightButton {
    int Tag = 0;          // n when the flight takes part, 0 otherwise
    QString Caption;
    bool Down = false;    // pressed
    bool Enabled = true;
    QString StatusText;
    // What goes with the status: the start time of day of a recalled flight's new start.
    QString StatusDetail;
    platform::TColor StatusColor = platform::clBtnFace;
    platform::TColor ColorDown = platform::clSilver;
    QString Hint;
    QString TimeLabel = QStringLiteral("00:00:00");
};

// START, recall, Close Window, Bell and Klaxon buttons.
struct TStatusButton {
    QString Caption;
    QString StatusText;
    platform::TColor StatusColor = platform::clBtnFace;
    platform::TColor BevelColor = platform::clWhite;
    bool Enabled = true;
    bool Down = false;
    bool Visible = true;
    int Tag = 0;
};

// "Next Start in:" / "Followed by:" group: lblNextFlight + prompt + edNextFlightTime.
struct TNextStartGroup {
    int Tag = 0;          // the flight button shown, 0 = none (the Tag of the edit box)
    bool Visible = false;
    QString FlightCaption;
    QString TimeText;     // "mm:ss"
};

class TRaceModel : public QObject {
    Q_OBJECT
public:
    explicit TRaceModel(QObject* parent = nullptr);
    TRaceModel(const TRaceModel&) = delete;
    TRaceModel& operator=(const TRaceModel&) = delete;

    // ---- DM1's start-sequence counters ----
    bool isStarted = false;      // START pressed, the countdown runs
    int LoopCount = 0;           // signal-minute counter, +1 at second 10 of every minute
    int StartSecs = 0;           // second of the current minute
    int CurActnMins = 0;         // next signal minute; NoFurtherSignal when the sequence is over
    int NextActnMins = 0;
    int CountDownSecs = 0;       // seconds from the first flight's start (negative before it)
    QString BeginLEDTime;        // "00:MM:00", MM = first slot's start minute; empty = "00:09:00"
    double RaceTime = 0;         // TDateTime: at START today - BeginLEDTime, then |CountDownSecs| as a time
    // Read by the race clock's worker thread, hence atomic.
    std::atomic<bool> FlightHasStarted{false};
    std::atomic<bool> PursuitStart{false};
    bool RecallIsOK = false;     // a flight started in the signal minute just given
    bool IsShortenCourse = false;
    bool NoTimings = false;
    int PursuitRaceLength = 0;   // minutes of a pursuit race (its calculator sets it); 0 = none
    int GenRecallSecs = 0;
    int IndivRecallSecs = 0;

    // BeginLEDTime with its default, as seconds.
    QString BeginLEDTimeOrDefault() const;
    int BeginLEDSecs() const;

    // ---- controls of the race-control window ----
    std::array<TLampState, 2 * MaxFlightBtns> Lamps;   // B1,B2,B3,B4,B5,B6,C1,C2,C3,C4,C5,C6
    TLampState* Lamp(const QString& name);            // nullptr when no lamp has that name
    TLedClock LedLblRaceTime;
    QString LedLblTimeOfDay = QStringLiteral("00:00:00");
    std::array<TFlightButton, MaxFlightBtns + 1> BtnFlight;   // [1..6]; [0] unused
    TStatusButton ASTBtnStart;
    TStatusButton ASTBtnGenRecall;
    TStatusButton ASTBtnIndivRecall;
    TStatusButton ASTBtnDone;
    TStatusButton ASTBtnBell;
    TStatusButton ASTBtnKlaxon;
    TNextStartGroup NextFlight;   // lblNextFlight, "Next Start in:", edNextFlightTime
    TNextStartGroup FollowedBy;   // lblFollowedBy, "Followed by:", edFollowedByTime
    bool LblALLStartedVisible = false;
    bool LblStartMsgVisible = true;
    bool PnlIndicatorsVisible = false;
    QString lblErrors;
    bool lblErrorsVisible = false;
    std::array<QString, 4> StatusBar1;
    bool StatusBar1Visible = false;
    platform::TColor PnlIndBuzzer = platform::clBtnFace;
    platform::TColor PnlIndKlaxon = platform::clBtnFace;
    // The klaxon as last commanded: the sounds switch it, the message link tells the sign-on station.
    bool KlaxonIsOn = false;

    // Tells the window to redraw (cheap; the window coalesces).
    void Changed() { Q_EMIT changed(); }

Q_SIGNALS:
    void changed();
};
