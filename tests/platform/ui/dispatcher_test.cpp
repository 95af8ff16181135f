// The exception dispatcher, posted messages, UI timers and the single-instance lock.
#include "platform/ui/application.h"
#include "platform/ui/buttons.h"
#include "platform/ui/form.h"
#include "platform/timer/uitimer.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimerEvent>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace platform;

namespace {

// Fixture that installs an exception handler recording each call in order, so each test can check
// which sender and message reached it.
class Dispatcher : public ::testing::Test {
protected:
    // One recorded handler call; the message is copied out of what() because the exception object
    // does not outlive the handler call.
    struct Caught {
        QObject* sender;
        std::string what;
    };
    void SetUp() override
    {
        // The lambda captures this, so the handler is only usable while the fixture object lives.
        SetExceptionHandler([this](QObject* s, const std::exception& e) { caught.push_back({s, e.what()}); });
    }
    // Installs an empty handler so that no later dispatch calls into this fixture after it is
    // destroyed.
    void TearDown() override { SetExceptionHandler({}); }

    // Delivers one tick of the timer's running Qt timer, as the event loop would.
    static void deliverTick(QObject& timer, int timerId)
    {
        // sendEvent delivers the event synchronously, so the tick runs before the call returns and
        // no test waits for the interval; the id must be the timer's current one for the tick to
        // count.
        QTimerEvent e(timerId);
        QCoreApplication::sendEvent(&timer, &e);
    }

    std::vector<Caught> caught;
};

TEST_F(Dispatcher, ExceptionFromATimerTickGoesToTheHandler)
{
    // Interval of 1000 ms and enabled at construction; the test never waits for it and sends each
    // tick by hand.
    TUITimer timer(nullptr, 1000, true);
    int ticks = 0;
    timer.OnTimer = [&](QObject*) {
        ++ticks;
        throw std::runtime_error("tick failed");
    };
    // A positive id shows the enabled timer has started its Qt timer, which deliverTick needs.
    ASSERT_GT(timer.TimerId(), 0);
    deliverTick(timer, timer.TimerId());
    deliverTick(timer, timer.TimerId());   // the timer keeps running after a failed tick
    EXPECT_EQ(ticks, 2);
    ASSERT_EQ(caught.size(), 2u);
    EXPECT_EQ(caught[0].sender, &timer);
    EXPECT_EQ(caught[0].what, "tick failed");
}

TEST_F(Dispatcher, ExceptionFromAClickGoesToTheHandlerAndTheModalResultStillApplies)
{
    TForm form;
    auto* button = new TButton(QStringLiteral("Go"), &form);
    button->ModalResult = mrOk;
    button->OnClick = [](QObject*) { throw 42; };   // not a std::exception
    int seen = mrNone;
    // OnClick throws, yet the form's ModalResult is still expected to become the button's mrOk
    // afterwards.
    button->Click();
    seen = form.ModalResult();
    ASSERT_EQ(caught.size(), 1u);
    EXPECT_EQ(caught[0].sender, button);
    // A thrown value that is not a std::exception reaches the handler with this fixed text.
    EXPECT_EQ(caught[0].what, "Unknown exception");
    EXPECT_EQ(seen, mrOk);
}

TEST_F(Dispatcher, AHandlerThatThrowsDoesNotLetItEscape)
{
    // Replaces the fixture's recording handler with one that itself throws; Dispatch must report
    // the failed action as false without letting either exception escape, and the next Dispatch
    // must still return true.
    SetExceptionHandler([](QObject*, const std::exception&) { throw std::runtime_error("handler broke"); });
    EXPECT_FALSE(Dispatch(nullptr, [] { throw std::runtime_error("first"); }));
    EXPECT_TRUE(Dispatch(nullptr, [] {}));
}

TEST_F(Dispatcher, ExceptionFromTheIdleHookGoesToTheHandler)
{
    int calls = 0;
    // The hook captures a local counter, so it is cleared before the test returns.
    Application().SetOnIdle([&](bool&) {
        ++calls;
        throw std::runtime_error("idle failed");
    });
    // DoIdle runs the hook directly, with no event loop involved.
    Application().DoIdle();
    Application().SetOnIdle({});
    EXPECT_EQ(calls, 1);
    ASSERT_EQ(caught.size(), 1u);
    EXPECT_EQ(caught[0].what, "idle failed");
}

TEST_F(Dispatcher, TheIdleHookRunsOnceTheEventQueueHasRunEmpty)
{
    int calls = 0;
    Application().SetOnIdle([&](bool&) { ++calls; });
    QCoreApplication::processEvents();   // one pass of the loop, no waiting
    Application().SetOnIdle({});
    // At least once, because a single pass may go idle more than once.
    EXPECT_GE(calls, 1);
}

// ---------------------------------------------------------------- timers

TEST_F(Dispatcher, ADisabledTimerDeliversNothingMore)
{
    // Built disabled: no Qt timer runs, its id is -1, and a direct Tick runs no handler.
    TUITimer timer(nullptr, 1000, false);
    int ticks = 0;
    timer.OnTimer = [&](QObject*) { ++ticks; };

    EXPECT_EQ(timer.TimerId(), -1);
    timer.Tick();
    EXPECT_EQ(ticks, 0) << "a timer that was never enabled ticks";

    timer.SetEnabled(true);
    // The first running timer's id is kept to be sent later as a stale tick.
    const int first = timer.TimerId();
    deliverTick(timer, first);
    EXPECT_EQ(ticks, 1);

    // A tick that was already due when the timer was disabled is not delivered.
    timer.SetEnabled(false);
    deliverTick(timer, first);
    timer.Tick();
    EXPECT_EQ(ticks, 1);

    // Enabled again: a new timer; a stale tick of the old one still counts for nothing.
    timer.SetEnabled(true);
    EXPECT_NE(timer.TimerId(), -1);
    // If the new timer happens to reuse the old id, -2 is sent instead so that the stale tick
    // never matches the current id.
    deliverTick(timer, first == timer.TimerId() ? -2 : first);
    deliverTick(timer, timer.TimerId());
    EXPECT_EQ(ticks, 2);

    // Interval 0 stops it, as in the design.
    timer.SetInterval(0);
    // Stopping by interval also drops the timer id back to -1.
    EXPECT_EQ(timer.TimerId(), -1);
    timer.Tick();
    EXPECT_EQ(ticks, 2);
}

TEST_F(Dispatcher, ATimerThatDisablesItselfInItsHandlerGetsNoSecondTick)
{
    TUITimer timer(nullptr, 50, true);
    int ticks = 0;
    timer.OnTimer = [&](QObject* sender) {
        ++ticks;
        // The sender passed to OnTimer is the timer itself, cast back to disable it from inside
        // its own handler.
        static_cast<TUITimer*>(sender)->SetEnabled(false);
    };
    // Both ticks use the id captured while running, as a tick already queued when the handler
    // disabled the timer would.
    const int id = timer.TimerId();
    deliverTick(timer, id);
    deliverTick(timer, id);
    EXPECT_EQ(ticks, 1);
}

// ---------------------------------------------------------------- single instance

TEST(SingleInstance, TheLockHeldByOneObjectRefusesASecond)
{
    // Lock files go into this temporary folder, which is removed with it at the end of the test.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    {
        // The expected file name has the space in the program name replaced by an underscore.
        TInstanceLock first(QStringLiteral("Race Kestrel"), dir.path());
        ASSERT_TRUE(first.Acquired());
        EXPECT_EQ(first.FileName(), dir.filePath(QStringLiteral("Race_Kestrel.lock")));

        TInstanceLock second(QStringLiteral("Race Kestrel"), dir.path());
        EXPECT_FALSE(second.Acquired());

        TInstanceLock other(QStringLiteral("Vudu Zu Davodid"), dir.path());
        EXPECT_TRUE(other.Acquired()) << "another program's name is its own lock";
    }
    // All three locks were destroyed at the end of the inner scope, so the same name can be taken
    // again.
    TInstanceLock again(QStringLiteral("Race Kestrel"), dir.path());
    EXPECT_TRUE(again.Acquired()) << "the lock is released with its object";
}

TEST(SingleInstance, TheLockFileStaysInItsFolderWhateverTheName)
{
    // Each of the six characters of "../../" and the later slash become underscores, giving
    // "______etc_x.lock", so the file lands directly in "/tmp" instead of climbing out of it.
    EXPECT_EQ(TInstanceLock::LockFileName(QStringLiteral("../../etc/x"), QStringLiteral("/tmp")),
              QStringLiteral("/tmp/______etc_x.lock"));
}

} // namespace
