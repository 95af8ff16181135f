// The race clock's deliveries to the UI thread against the ideal schedule (start + n x period):
// the worst and the mean lateness of a delivery in each run, over several runs, with the machine
// idle and with every core busy in a spin loop (a loaded race-officer PC). Printed: min / median /
// max over the runs of each figure, and the ratio loaded / idle of the median worst delivery.
//   bench_raceclock_drift            5 runs of 100 ticks at 50 ms, 3 runs of 10 ticks at 1000 ms
//   bench_raceclock_drift --quick    fewer runs and ticks
#include "platform/timer/periodictimer.h"

#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Run {
    double worstMs = 0;
    double meanMs = 0;
};

struct Stats {
    double min = 0, median = 0, max = 0;
};

Stats stats(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? Stats{} : Stats{v.front(), v[v.size() / 2], v.back()};
}

// One run: `ticks` deliveries of the race clock handled on the UI thread (this one).
Run runOnce(QCoreApplication& app, int periodMs, int ticks)
{
    std::vector<Clock::time_point> handled;
    handled.reserve(ticks);
    platform::PeriodicTimer timer(periodMs);
    timer.SetOnTimer([&] {
        timer.PostToOwner([&] {
            handled.push_back(Clock::now());
            if (static_cast<int>(handled.size()) == ticks) {
                timer.SetEnabled(false);
                app.quit();
            }
        });
    });
    const auto start = Clock::now();
    timer.SetEnabled(true);
    app.exec();
    Run r;
    for (int i = 0; i < static_cast<int>(handled.size()); ++i) {
        const auto ideal = start + std::chrono::milliseconds(static_cast<long>(periodMs) * (i + 1));
        const double late = std::abs(std::chrono::duration<double, std::milli>(handled[std::size_t(i)] - ideal).count());
        r.worstMs = std::max(r.worstMs, late);
        r.meanMs += late;
    }
    if (!handled.empty())
        r.meanMs /= static_cast<double>(handled.size());
    return r;
}

// Every core spinning until stopped.
class BusyLoad {
public:
    BusyLoad()
    {
        const unsigned n = std::max(1u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < n; ++i)
            threads_.emplace_back([this] {
                volatile unsigned long x = 0;
                while (!stop_.load(std::memory_order_relaxed))
                    x = x + 1;
            });
    }
    ~BusyLoad()
    {
        stop_ = true;
        for (auto& t : threads_)
            t.join();
    }
    static unsigned cores() { return std::max(1u, std::thread::hardware_concurrency()); }

private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

Stats runSeries(QCoreApplication& app, int periodMs, int ticks, int runs, bool loaded, const char* label)
{
    std::vector<double> worst, mean;
    for (int i = 0; i < runs; ++i) {
        std::unique_ptr<BusyLoad> load;
        if (loaded)
            load = std::make_unique<BusyLoad>();
        const Run r = runOnce(app, periodMs, ticks);
        worst.push_back(r.worstMs);
        mean.push_back(r.meanMs);
    }
    const Stats w = stats(worst), m = stats(mean);
    std::printf("  %-22s worst: min %7.3f  median %7.3f  max %7.3f ms | mean: min %7.3f  median %7.3f  max %7.3f ms\n",
                label, w.min, w.median, w.max, m.min, m.median, m.max);
    return w;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
    struct Series {
        int periodMs, ticks, runs;
    };
    const Series series[] = {{50, quick ? 40 : 100, quick ? 3 : 5}, {1000, quick ? 4 : 10, 3}};
    for (const Series& s : series) {
        std::printf("%d runs of %d ticks at %d ms, lateness against the ideal schedule (%u cores busy when loaded)\n",
                    s.runs, s.ticks, s.periodMs, BusyLoad::cores());
        const Stats idle = runSeries(app, s.periodMs, s.ticks, s.runs, false, "idle machine");
        const Stats busy = runSeries(app, s.periodMs, s.ticks, s.runs, true, "every core busy");
        std::printf("  ratio loaded / idle, median worst delivery: %.2f; aim worst under 5 ms: %s\n",
                    idle.median > 0 ? busy.median / idle.median : 0.0, busy.max < 5.0 && idle.max < 5.0 ? "met" : "NOT met");
    }
    return 0;
}
