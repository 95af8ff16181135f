#pragma once
#include "platform/timer/periodictimer.h"
#include "platform/timer/uitimer.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <array>
#include <atomic>

class TAdminData;
class TRaceModel;
struct TRaceRecord;

// Who handles a race-clock second on the UI thread: the start-sequence engine, or the pursuit
// start window once a pursuit start has started its first flight.
class RaceSecondPort {
public:
    virtual ~RaceSecondPort() = default;
    virtual void RaceSecond() = 0;
};

// Periods of the race clock: the race second, "Go FAST" training, the pursuit window's test box.
constexpr int RaceTimerNormalMs = 1000;
constexpr int RaceTimerFastMs = 50;
constexpr int RaceTimerPursuitTestMs = 100;

// One flight's elapsed time: seconds since its start signal (negative before it, -9999 while the
// flight button has no flight) and the same as "hh:mm:ss", kept only once the seconds are 0 or more.
struct TFlightRec {
    static constexpr int NotInUse = -9999;
    int fSecs = NotInUse;
    QString fTimeStr;
};

// The race clock and the flight elapsed counters (a component of DM1).
// Everything here runs on the UI thread except RaceTimerTimer, the tick on the clock's worker,
// which reads only the two atomic flags and posts the second to the clock's owner thread, where it
// goes to the tick target. The flags it reads (PursuitStart, FlightHasStarted), NoTimings and the
// race clock's starting point (BeginLEDTime, CountDownSecs) are DM1's counters kept in the race model.
class TRaceClock : public QObject {
    Q_OBJECT
public:
    // `source` replaces the steady clock of the race timer (tests); both must outlive the clock.
    explicit TRaceClock(TRaceModel& model, platform::TimerTimeSource* source = nullptr, QObject* parent = nullptr);
    ~TRaceClock() override;
    TRaceClock(const TRaceClock&) = delete;
    TRaceClock& operator=(const TRaceClock&) = delete;

    // Where the seconds go: the engine, and the pursuit start window while it runs the start
    // (nullptr: not there). The owner keeps them alive while the clock runs.
    void SetTickTargets(RaceSecondPort* race, RaceSecondPort* pursuit);
    // The target the next tick goes to: the pursuit target once PursuitStart and FlightHasStarted
    // are both set, else the race target.
    RaceSecondPort* TickTarget() const;

    // The race clock (1000 ms; 50 ms in "Go FAST", 100 ms for the pursuit test box) and the
    // time-of-day timer (1000 ms, off until the race clock is first started or stopped).
    platform::PeriodicTimer RaceTimer;
    platform::TUITimer TofDayTimer;

    // Starting or stopping the race clock cancels a start waiting for the next second.
    void StartRaceTimer();
    void StopRaceTimer();
    // Starts the race clock once the race's time of day has moved on to its next second, so the
    // race seconds fall on the seconds of the day. Nothing waits meanwhile: a one-shot timer
    // (NextSecondTimer) starts it from the event loop.
    void StartRaceTimerOnNextSecond();
    bool RaceTimerStartPending() const { return NextSecondTimer.Enabled(); }
    platform::TUITimer NextSecondTimer;
    void NextSecondTimerTimer();
    // The race-clock tick (worker thread): posts one second to the target window.
    void RaceTimerTimer();
    void TofDayTimerTimer();

    // The race's time of day, which every clock, label, start and finish of the race reads. It is
    // the time of day while each race second takes a second; a second given faster ("Go FAST",
    // the pursuit window's test box) moves it on by exactly one second from the second before,
    // whenever its tick comes, so the flight clocks, the start and finish times and the
    // time-of-day clock always agree.
    QDateTime Now() const;
    QTime TimeOfDay() const { return Now().time(); }
    QDate Date() const { return Now().date(); }
    // The race's time of day is the time of day again (a new race starts; race control is
    // cleared down).
    void BackToTimeOfDay();
    // The race's time of day runs `ms` ahead of the time of day (a fast training race taken up
    // again after a restart goes on from the times it stored).
    void RunAheadOfTimeOfDay(qint64 ms);

    // Seconds counted by the time-of-day timer while the race clock is stopped.
    int TimeOfDayCount = 0;

    // Element f for flight button f = 1..6; element 0 carries nothing.
    std::array<TFlightRec, 7> FlightElapsed;

    void InitFlightElapsedRecs();
    // Seconds until the button's flight starts (-9999 for a button without a flight); text emptied.
    void ResetFlightElapsed(int button, const TAdminData& admin);
    void ResetALLFlightElapsed(const TAdminData& admin);
    // Each racing flight counts up from -(its start minute x 60 + 10): 0 at its own start signal.
    void SetActiveFlightStartSecs(const TAdminData& admin);
    void SetFlightElapsed(int button, int secs);
    // One second for every flight in use; records not in use stay at -9999.
    void IncFlightsElapsed();
    void ShowFlightElapsed(int button);
    void ShowALLFlightElapsed();

    // True when any of flights 1..6 of the race has a start time of day after midnight.
    static bool HasFlightTimes(const TRaceRecord& race);

    // Ticks delivered to a target since the clock was created (inspection and tests).
    int DeliveredTicks() const { return delivered_; }

Q_SIGNALS:
    // A flight's elapsed time as the race-control and results windows show it.
    void flightElapsedChanged(int button, const QString& text);
    // One time-of-day second while the race clock is stopped.
    void timeOfDayTick();
    // One time-of-day second while the race clock is stopped and the course is shortened: the
    // shortened-course lamps take their next step.
    void shortenLampsDue();
    // A race second, after its target handled it.
    void raceSecond();

private:
    // One second of the clock, given `periodMs` after the one before.
    void deliver(bool toPursuit, int periodMs);
    void armNextSecond();
    static bool validButton(int button) { return button >= 1 && button <= 6; }

    TRaceModel& model_;
    RaceSecondPort* raceTarget_ = nullptr;
    RaceSecondPort* pursuitTarget_ = nullptr;
    int delivered_ = 0;
    qint64 aheadMs_ = 0;
    QDateTime lastSecond_;       // the race's time of day at the last second given (invalid: none
                                 // since the clock was started)
    bool fastSeconds_ = false;   // the last second was given faster than real time
    QDateTime startAsked_;   // when StartRaceTimerOnNextSecond was called
};

