#pragma once
#include "platform/timer/periodictimer.h"
#include "platform/ui/uitimer.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <array>
#include <atomic>
#include <functional>

class TAdminData;
class TRaceModel;
struct TRaceRecord;

// The race-clock second: WM_APP + 3, WParam 0, LParam 257, delivered as a platform::TMessageEvent
// to the race-control window (or the pursuit start window, which handles the same number).
constexpr int WM_RACEMSG = 0x8003;
constexpr int WM_PURSUITMSG = WM_RACEMSG;
constexpr int RACEMSG_TICK = 257;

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
// which reads only the two atomic flags and posts the second to the stored target window.
// The flags it reads (PursuitStart, FlightHasStarted), NoTimings and the race clock's starting
// point (BeginLEDTime, CountDownSecs) are DM1's counters kept in the race model.
class TRaceClock {
public:
    // What the clock shows and asks of the windows; bound by the program, empty in tests.
    struct Hooks {
        std::function<void(int button, const QString& text)> SetFlightLbl;          // race-control window
        std::function<void(int button, const QString& text)> ShowFlightElapsedTime; // results window
        std::function<void()> ShowTimeOfDay;          // race-control window's time-of-day clock
        std::function<bool()> ResultsWindowExists;
        std::function<bool()> IsShortenCourse;
        std::function<void()> DoShortenCourseLamps;   // one step with the race second StartSecs
    };

    // `source` replaces the steady clock of the race timer (tests); both must outlive the clock.
    explicit TRaceClock(TRaceModel& model, platform::TimerTimeSource* source = nullptr);
    ~TRaceClock();
    TRaceClock(const TRaceClock&) = delete;
    TRaceClock& operator=(const TRaceClock&) = delete;

    void SetHooks(Hooks hooks) { hooks_ = std::move(hooks); }
    // Each window binds its own entries (race control its label and clock, the results window
    // its elapsed times and existence) without undoing the others'.
    Hooks& hooks() { return hooks_; }

    // The race clock (1000 ms; 50 ms in "Go FAST", 100 ms for the pursuit test box) and the
    // time-of-day timer (1000 ms, off until the race clock is first started or stopped).
    platform::PeriodicTimer RaceTimer;
    platform::TUITimer TofDayTimer;

    void StartRaceTimer();
    void StopRaceTimer();
    // The race-clock tick (worker thread): posts one second to the target window.
    void RaceTimerTimer();
    void TofDayTimerTimer();

    // Window handles; a window not existing yet is not stored (null stays null).
    void DMStoreWindowHandles(QObject* mainForm, QObject* raceCtrl, QObject* results, QObject* pursuit);
    QPointer<QObject> fHWndMain;
    QPointer<QObject> fHWndRace;
    QPointer<QObject> fHWndResults;
    QPointer<QObject> fHWndPursuit;
    // The window the next tick goes to: the pursuit start window once PursuitStart and
    // FlightHasStarted are both set, else the race-control window.
    QObject* TickTarget() const;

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

    // Ticks delivered to a window since the clock was created (inspection and tests).
    int DeliveredTicks() const { return delivered_; }

private:
    void deliver(bool toPursuit);
    static bool validButton(int button) { return button >= 1 && button <= 6; }

    TRaceModel& model_;
    Hooks hooks_;
    int delivered_ = 0;
};

