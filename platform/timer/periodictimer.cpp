/*
 * Runs a tick handler on a worker thread at fixed absolute deadlines and lets that handler post
 * work back to the owner's thread. SetEnabled starts the worker with the enable time; on disable
 * it wakes and joins the worker, then bumps a generation counter shared with the Courier. Each
 * post carries the generation current when it was made, and the Courier on the owner's thread runs
 * only posts whose generation still matches. SetDelay flags a change and wakes the worker, which
 * then reschedules from the last deadline.
 */
#include "platform/timer/periodictimer.h"

#include <QCoreApplication>
#include <QEvent>

#include <utility>

namespace platform {

namespace {

class SteadySource final : public TimerTimeSource {
public:
    TimePoint now() override { return std::chrono::steady_clock::now(); }
    void waitUntil(TimePoint deadline) override
    {
        std::unique_lock lock(mutex_);
        // The predicate ends the wait early only after wake(); woken_ is reset afterwards, so a
        // wake that arrives before the wait still ends exactly one wait.
        cv_.wait_until(lock, deadline, [this] { return woken_; });
        woken_ = false;
    }
    void wake() override
    {
        {
            std::lock_guard lock(mutex_);
            woken_ = true;
        }
        cv_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool woken_ = false;
};

QEvent::Type tickPostType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

class TickPost final : public QEvent {
public:
    TickPost(std::uint64_t generation, std::function<void()> work)
        : QEvent(tickPostType()), Generation(generation), Work(std::move(work)) {}
    std::uint64_t Generation;
    std::function<void()> Work;
};

} // namespace

std::unique_ptr<TimerTimeSource> makeSteadyTimeSource()
{
    return std::make_unique<SteadySource>();
}

// Receives the posts of the tick handler on the owner's thread and runs those of the current
// generation.
class PeriodicTimer::Courier final : public QObject {
public:
    explicit Courier(std::shared_ptr<std::atomic<std::uint64_t>> generation)
        : generation_(std::move(generation)) {}
    bool event(QEvent* e) override
    {
        if (e->type() != tickPostType())
            return QObject::event(e);
        auto* post = static_cast<TickPost*>(e);
        // A post made before the last disable carries an older generation and is discarded here,
        // yet it is still reported as handled.
        if (post->Generation == generation_->load() && post->Work)
            post->Work();
        return true;
    }

private:
    std::shared_ptr<std::atomic<std::uint64_t>> generation_;
};

PeriodicTimer::PeriodicTimer(int delayMs, TimerTimeSource* source)
    : ownSource_(source ? nullptr : makeSteadyTimeSource()), source_(source ? *source : *ownSource_), delayMs_(delayMs < 1 ? 1 : delayMs),
      generation_(std::make_shared<std::atomic<std::uint64_t>>(1))
{
    courier_ = new Courier(generation_);
}

PeriodicTimer::~PeriodicTimer()
{
    SetEnabled(false);
    delete courier_;   // pending posts to it are dropped with it
}

void PeriodicTimer::SetOnTimer(TickHandler handler)
{
    onTimer_ = std::move(handler);
}

void PeriodicTimer::SetDelay(int ms)
{
    if (ms < 1)
        ms = 1;
    // exchange stores the new period and returns the old one; an unchanged period neither flags a
    // change nor wakes the worker.
    if (delayMs_.exchange(ms) == ms)
        return;
    delayChanged_ = true;
    if (running_)
        source_.wake();
}

void PeriodicTimer::SetEnabled(bool on)
{
    if (on == running_)
        return;
    if (on) {
        stop_ = false;
        delayChanged_ = false;
        running_ = true;
        worker_ = std::thread([this, start = source_.now()] { run(start); });
        return;
    }
    stop_ = true;
    source_.wake();
    if (worker_.joinable())
        worker_.join();
    // Only now, with the worker gone, a new generation: every post it made is stale. (Posts are
    // delivered on this thread, so none can slip in while we are here.)
    generation_->fetch_add(1);
    running_ = false;
    // The next enabled span adds to the total reached at this span's last tick, so ElapsedMs sums
    // the enabled spans.
    elapsedBefore_ = elapsedMs_.load();
}

void PeriodicTimer::PostToOwner(std::function<void()> work)
{
    QCoreApplication::postEvent(courier_, new TickPost(generation_->load(), std::move(work)));
}

void PeriodicTimer::run(TimerTimeSource::TimePoint start)
{
    using std::chrono::milliseconds;
    auto last = start;                                   // the deadline of the last tick
    auto next = start + milliseconds(delayMs_.load());
    while (!stop_) {
        // Example: period 1000, last tick at t=5000, changed to 300 at t=5600; next becomes 5300,
        // which has already passed, so the tick comes at 5600.
        if (delayChanged_.exchange(false)) {
            next = last + milliseconds(delayMs_.load());
            const auto now = source_.now();
            if (next < now)
                next = now;
        }
        if (source_.now() < next) {
            source_.waitUntil(next);
            continue;   // woken early, by a period change or by disable: look again
        }
        // A disable that lands after the deadline check is still honoured before another tick
        // runs.
        if (stop_)
            break;
        ++ticks_;
        // Elapsed time is measured from the enable time to this tick's deadline, not to the actual
        // clock, so a late tick still counts whole periods.
        elapsedMs_ = elapsedBefore_
                     + std::chrono::duration_cast<milliseconds>(next - start).count();
        if (onTimer_)
            onTimer_();
        last = next;
        // Advancing from the deadline rather than from now keeps the ticks from drifting; after a
        // stall, next lies in the past, so the following passes tick at once until they catch up.
        next += milliseconds(delayMs_.load());
    }
}

} // namespace platform
