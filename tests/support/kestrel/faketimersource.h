#pragma once
#include "platform/timer/periodictimer.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

// Time for the race clock's worker that only moves when the test says so. advanceTo returns once
// the worker has run every tick due by then and waits for a later deadline: no test sleeps.
class FakeTimerSource final : public platform::TimerTimeSource {
public:
    TimePoint now() override
    {
        std::lock_guard lock(mutex_);
        return now_;
    }
    void waitUntil(TimePoint deadline) override
    {
        std::unique_lock lock(mutex_);
        waiting_ = true;
        deadline_ = deadline;
        cv_.notify_all();
        cv_.wait(lock, [&] { return woken_ || now_ >= deadline; });
        woken_ = false;
        waiting_ = false;
        cv_.notify_all();
    }
    void wake() override
    {
        std::lock_guard lock(mutex_);
        woken_ = true;
        cv_.notify_all();
    }

    // Moves the time `ms` milliseconds on from the start and waits for the worker to settle.
    void advanceToMs(long ms)
    {
        std::unique_lock lock(mutex_);
        now_ = TimePoint{} + std::chrono::milliseconds(ms);
        cv_.notify_all();
        cv_.wait(lock, [&] { return waiting_ && !woken_ && deadline_ > now_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    TimePoint now_{};
    TimePoint deadline_{};
    bool waiting_ = false;
    bool woken_ = false;
};
