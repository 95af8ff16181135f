#pragma once
#include <QObject>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace platform {

// Where the timer's worker reads the time and waits. The real one is std::chrono::steady_clock;
// tests install a source they move by hand (no test waits for real time).
class TimerTimeSource {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    virtual ~TimerTimeSource() = default;
    virtual TimePoint now() = 0;
    // Waits until `deadline` has come or wake() was called (spurious returns are allowed: the
    // worker checks again). Called by the worker only.
    virtual void waitUntil(TimePoint deadline) = 0;
    // Ends the worker's current wait at once.
    virtual void wake() = 0;
};

// The steady clock, waiting on a condition variable (one per timer: a wake is meant for one worker).
std::unique_ptr<TimerTimeSource> makeSteadyTimeSource();

// The race clock's periodic timer. Its tick handler runs on a worker thread of its own; the
// handler only hands work to the owner's (UI) thread with PostToOwner.
//
// - Ticks fall on absolute deadlines (enable time + n x period), so they do not drift; a late
//   worker catches up at once instead of losing ticks.
// - The period can be changed while running: the next tick comes one new period after the last
//   one (at once when that moment has passed).
// - Enabling an enabled timer or disabling a disabled one does nothing.
// - Once SetEnabled(false) has returned, no tick runs any more and nothing posted by an earlier
//   tick is delivered (each post carries the generation it was made in; disabling starts a new
//   one, and the owner's thread drops posts of an old generation).
class PeriodicTimer final {
public:
    using TickHandler = std::function<void()>;

    // Create on the owner's thread: posts are delivered there. A given `source` must outlive the
    // timer; without one the timer runs on the steady clock.
    explicit PeriodicTimer(int delayMs = 1000, TimerTimeSource* source = nullptr);
    ~PeriodicTimer();
    PeriodicTimer(const PeriodicTimer&) = delete;
    PeriodicTimer& operator=(const PeriodicTimer&) = delete;

    // The tick handler (runs on the worker thread). Set it while the timer is disabled.
    void SetOnTimer(TickHandler handler);

    // Period in milliseconds (1 or more); takes effect at the next tick when running.
    void SetDelay(int ms);
    int Delay() const { return delayMs_.load(); }

    void SetEnabled(bool on);
    bool Enabled() const { return running_; }
    bool TimerOn() const { return running_; }

    // Thread-safe (called by the tick handler): runs `work` on the owner's thread, unless the
    // timer has been disabled in between.
    void PostToOwner(std::function<void()> work);

    // Ticks since the timer was created, and milliseconds it has been enabled in total
    // (the running span counted up to the last tick).
    std::uint64_t TickCount() const { return ticks_.load(); }
    std::int64_t ElapsedMs() const { return elapsedMs_.load(); }

private:
    class Courier;
    void run(TimerTimeSource::TimePoint start);

    std::unique_ptr<TimerTimeSource> ownSource_;
    TimerTimeSource& source_;
    std::atomic<int> delayMs_;
    std::atomic<bool> delayChanged_{false};
    std::atomic<bool> stop_{false};
    // Generation of posts that may still be delivered; owned by the owner's thread, read by the
    // worker when it posts. Shared with the courier, which may see posts after the timer died.
    std::shared_ptr<std::atomic<std::uint64_t>> generation_;
    std::atomic<std::uint64_t> ticks_{0};
    std::atomic<std::int64_t> elapsedMs_{0};
    std::int64_t elapsedBefore_ = 0;
    bool running_ = false;
    TickHandler onTimer_;
    std::thread worker_;
    QObject* courier_ = nullptr;   // lives on the owner's thread; owned here
};

} // namespace platform
