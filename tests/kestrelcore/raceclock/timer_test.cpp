// The race clock's periodic timer and the race-clock tick: ticks on their deadlines, period
// switches while running, nothing delivered once the timer is off, the tick's target window.
#include "faketimersource.h"
#include "platform/os/dispatch.h"
#include "kestrelcore/raceclock.h"
#include "kestrelcore/racemodel.h"
#include "tests/support/fakeclock.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace {

// Handles posted work like the UI thread does between events.
void runPostedEvents()
{
    QCoreApplication::sendPostedEvents();
}

// A target that counts the race seconds it receives.
class TickTarget final : public RaceSecondPort {
public:
    int ticks = 0;
    void RaceSecond() override { ++ticks; }
};

struct TimerRig {
    FakeTimerSource source;
    platform::PeriodicTimer timer{10, &source};
    std::atomic<int> workerTicks{0};
    int delivered = 0;
    TimerRig()
    {
        timer.SetOnTimer([this] {
            ++workerTicks;
            timer.PostToOwner([this] { ++delivered; });
        });
    }
};

} // namespace

TEST(PeriodicTimer, TicksOnItsDeadlinesAndSwitchesPeriodWhileRunning)
{
    TimerRig rig;
    rig.timer.SetEnabled(true);
    rig.source.advanceToMs(9);
    EXPECT_EQ(rig.workerTicks, 0);
    rig.source.advanceToMs(35);          // deadlines 10, 20, 30
    EXPECT_EQ(rig.workerTicks, 3);
    EXPECT_EQ(rig.timer.ElapsedMs(), 30);

    rig.timer.SetDelay(50);              // next tick one new period after the last one: 80
    rig.source.advanceToMs(79);
    EXPECT_EQ(rig.workerTicks, 3);
    rig.source.advanceToMs(80);
    EXPECT_EQ(rig.workerTicks, 4);

    rig.timer.SetDelay(1000);
    rig.source.advanceToMs(1079);
    EXPECT_EQ(rig.workerTicks, 4);
    rig.source.advanceToMs(1080);
    EXPECT_EQ(rig.workerTicks, 5);

    // A late worker catches up (absolute deadlines): no tick is lost.
    rig.source.advanceToMs(5080);
    EXPECT_EQ(rig.workerTicks, 9);
    EXPECT_EQ(rig.timer.ElapsedMs(), 5080);

    runPostedEvents();
    EXPECT_EQ(rig.delivered, 9);
    rig.timer.SetEnabled(false);
}

TEST(PeriodicTimer, DeliversNothingOnceDisabledNotEvenTicksAlreadyPosted)
{
    TimerRig rig;
    rig.timer.SetEnabled(true);
    rig.source.advanceToMs(30);
    ASSERT_EQ(rig.workerTicks, 3);       // three posts waiting for the UI thread
    rig.timer.SetEnabled(false);
    runPostedEvents();
    EXPECT_EQ(rig.delivered, 0);

    // Enabled again: only the new generation's ticks arrive, counted from the new start.
    rig.timer.SetEnabled(true);
    rig.source.advanceToMs(40);
    EXPECT_EQ(rig.workerTicks, 4);
    runPostedEvents();
    EXPECT_EQ(rig.delivered, 1);
    rig.timer.SetEnabled(false);
}

TEST(PeriodicTimer, EnablingTwiceOrDisablingTwiceDoesNothing)
{
    TimerRig rig;
    rig.timer.SetEnabled(false);         // disabled already
    EXPECT_FALSE(rig.timer.TimerOn());
    rig.timer.SetEnabled(true);
    rig.source.advanceToMs(15);
    rig.timer.SetEnabled(true);          // no restart: the 20 ms deadline stands
    rig.source.advanceToMs(20);
    EXPECT_EQ(rig.workerTicks, 2);
    runPostedEvents();
    EXPECT_EQ(rig.delivered, 2);
    rig.timer.SetEnabled(false);
    rig.timer.SetEnabled(false);
    EXPECT_FALSE(rig.timer.TimerOn());
}

TEST(RaceClockTick, TargetFollowsPursuitStartAndFlightHasStarted)
{
    struct Case { bool pursuit; bool started; bool toPursuit; };
    const Case cases[] = {{false, false, false}, {true, false, false}, {false, true, false}, {true, true, true}};

    FakeTimerSource source;
    TRaceModel model;
    TRaceClock clock(model, &source);
    TickTarget raceCtrl, pursuit;
    int seconds = 0;
    QObject::connect(&clock, &TRaceClock::raceSecond, [&] { ++seconds; });
    clock.SetTickTargets(&raceCtrl, &pursuit);
    clock.StartRaceTimer();
    long t = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "PursuitStart " << c.pursuit << " FlightHasStarted " << c.started);
        model.PursuitStart = c.pursuit;
        model.FlightHasStarted = c.started;
        const int raceBefore = raceCtrl.ticks, pursuitBefore = pursuit.ticks;
        t += 1000;
        source.advanceToMs(t);
        runPostedEvents();
        EXPECT_EQ(pursuit.ticks - pursuitBefore, c.toPursuit ? 1 : 0);
        EXPECT_EQ(raceCtrl.ticks - raceBefore, c.toPursuit ? 0 : 1);
    }
    EXPECT_EQ(seconds, 4);   // every second handled is told, to whichever target

    // Stopped: the second already posted is not delivered.
    t += 1000;
    source.advanceToMs(t);
    clock.StopRaceTimer();
    const int before = raceCtrl.ticks + pursuit.ticks;
    runPostedEvents();
    EXPECT_EQ(raceCtrl.ticks + pursuit.ticks, before);
    EXPECT_TRUE(clock.TofDayTimer.Enabled());
}

TEST(RaceClockTick, TargetRemovedGetsNothing)
{
    FakeTimerSource source;
    TRaceModel model;
    TRaceClock clock(model, &source);
    TickTarget raceCtrl;
    clock.SetTickTargets(&raceCtrl, nullptr);
    EXPECT_EQ(clock.TickTarget(), &raceCtrl);
    clock.StartRaceTimer();
    source.advanceToMs(1000);
    clock.SetTickTargets(nullptr, nullptr);   // its owner is going away
    runPostedEvents();
    EXPECT_EQ(clock.DeliveredTicks(), 0);
    EXPECT_EQ(raceCtrl.ticks, 0);
    clock.StopRaceTimer();
}

TEST(RaceClockTimeOfDay, ShowsAndCountsOnlyWhileTheRaceClockIsStopped)
{
    struct Case { bool running, shortened; int shows, counted, lampSteps; };
    const Case cases[] = {
        {true, true, 0, 0, 0},
        {false, false, 1, 1, 0},
        {false, true, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.running << c.shortened);
        FakeTimerSource source;
        TRaceModel model;
        model.IsShortenCourse = c.shortened;
        TRaceClock clock(model, &source);
        int shows = 0, lampSteps = 0;
        QObject::connect(&clock, &TRaceClock::timeOfDayTick, [&] { ++shows; });
        QObject::connect(&clock, &TRaceClock::shortenLampsDue, [&] { ++lampSteps; });
        if (c.running)
            clock.StartRaceTimer();
        clock.TofDayTimerTimer();
        EXPECT_EQ(shows, c.shows);
        EXPECT_EQ(clock.TimeOfDayCount, c.counted);
        EXPECT_EQ(lampSteps, c.lampSteps);
        clock.StopRaceTimer();
    }
}

TEST(RaceClockTimeOfDay, EverySecondMovesItOnByASecondAtAnySpeed)
{
    // In real time, with "Go FAST" and with the pursuit window's test box, ten seconds of the race
    // clock are ten seconds of the race's time of day, however little time passed meanwhile.
    // Stopped, it goes on with the time of day; a new race takes the time of day again.
    for (int period : {RaceTimerNormalMs, RaceTimerFastMs, RaceTimerPursuitTestMs}) {
        SCOPED_TRACE(testing::Message() << "period " << period << " ms");
        testsupport::FakeClock wall;
        FakeTimerSource source;
        TRaceModel model;
        TRaceClock clock(model, &source);
        TickTarget raceCtrl;
        clock.SetTickTargets(&raceCtrl, nullptr);
        const QDateTime begun = clock.Now();
        EXPECT_EQ(begun, wall.now());
        clock.RaceTimer.SetDelay(period);
        clock.StartRaceTimer();
        for (int s = 1; s <= 10; ++s) {
            wall.advanceMs(period);
            source.advanceToMs(long(s) * period);
            runPostedEvents();
        }
        EXPECT_EQ(raceCtrl.ticks, 10);
        EXPECT_EQ(clock.Now(), begun.addSecs(10));
        clock.StopRaceTimer();
        wall.advanceSecs(5);
        EXPECT_EQ(clock.Now(), begun.addSecs(15));
        clock.BackToTimeOfDay();
        EXPECT_EQ(clock.Now(), wall.now());
        clock.SetTickTargets(nullptr, nullptr);
    }
}

TEST(RaceClockTimeOfDay, FastSecondsAreWholeSecondsHoweverLateTheirTicksCome)
{
    // A loaded machine hands the fast seconds over late: the race's time of day at each second is
    // still the one before plus one second, and between two seconds it never reaches the next one.
    // Back in real time it goes on with the time of day from the last second given.
    const int lateMs[] = {0, 30, 0, 200, 45, 0, 1500, 10};
    for (int period : {RaceTimerFastMs, RaceTimerPursuitTestMs}) {
        SCOPED_TRACE(testing::Message() << "period " << period << " ms");
        testsupport::FakeClock wall;
        FakeTimerSource source;
        TRaceModel model;
        TRaceClock clock(model, &source);
        TickTarget raceCtrl;
        clock.SetTickTargets(&raceCtrl, nullptr);
        const QDateTime begun = clock.Now();
        clock.RaceTimer.SetDelay(period);
        clock.StartRaceTimer();
        int s = 0;
        for (int late : lateMs) {
            ++s;
            wall.advanceMs(period + late);
            EXPECT_LT(clock.Now(), begun.addSecs(s)) << "before second " << s;
            source.advanceToMs(long(s) * period);
            runPostedEvents();
            EXPECT_EQ(clock.Now(), begun.addSecs(s)) << "second " << s;
        }
        clock.RaceTimer.SetDelay(RaceTimerNormalMs);
        wall.advanceMs(RaceTimerNormalMs);
        source.advanceToMs(long(s) * period + RaceTimerNormalMs);
        runPostedEvents();
        EXPECT_EQ(raceCtrl.ticks, s + 1);
        EXPECT_EQ(clock.Now(), begun.addSecs(s + 1));
        wall.advanceMs(400);
        EXPECT_EQ(clock.Now(), begun.addSecs(s + 1).addMSecs(400));
        clock.StopRaceTimer();
        clock.SetTickTargets(nullptr, nullptr);
    }
}

TEST(RaceClockStart, StartingOrStoppingTheClockCancelsAStartWaitingForTheNextSecond)
{
    testsupport::FakeClock clockOfDay(QDateTime(QDate(2026, 6, 13), QTime(14, 0, 0, 400)));
    FakeTimerSource source;
    TRaceModel model;
    TRaceClock clock(model, &source);
    for (const bool stop : {true, false}) {
        SCOPED_TRACE(stop ? "stopped" : "started at once");
        clock.StopRaceTimer();
        clock.StartRaceTimerOnNextSecond();
        ASSERT_TRUE(clock.RaceTimerStartPending());
        if (stop)
            clock.StopRaceTimer();
        else
            clock.StartRaceTimer();
        EXPECT_FALSE(clock.RaceTimerStartPending());
        clockOfDay.advanceSecs(1);
        clock.NextSecondTimer.Tick();   // a tick already due does nothing
        EXPECT_EQ(clock.RaceTimer.Enabled(), !stop);
    }
    clock.StopRaceTimer();
}
