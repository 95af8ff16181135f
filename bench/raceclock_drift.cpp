// The race clock against a naive sleep-for-the-period loop, side by side: each delivers its
// ticks to the UI thread, which notes when it handles them. Reported for each: the mean and worst
// deviation of a delivery from its ideal time (start + n x period) and the drift at the end.
//   bench_raceclock_drift            600 ticks at 50 ms, then 60 ticks at 1000 ms (about 90 s)
//   bench_raceclock_drift --quick    a tenth of the ticks
#include "platform/timer/periodictimer.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Figures {
    double meanMs = 0;
    double worstMs = 0;
    double driftMs = 0;
};

Figures figures(const std::vector<Clock::time_point>& deliveries, Clock::time_point start, int periodMs)
{
    Figures f;
    for (size_t i = 0; i < deliveries.size(); ++i) {
        const auto ideal = start + std::chrono::milliseconds(periodMs * static_cast<long>(i + 1));
        const double dev = std::chrono::duration<double, std::milli>(deliveries[i] - ideal).count();
        f.meanMs += std::abs(dev);
        f.worstMs = std::max(f.worstMs, std::abs(dev));
        f.driftMs = dev;
    }
    if (!deliveries.empty())
        f.meanMs /= static_cast<double>(deliveries.size());
    return f;
}

void runSideBySide(QCoreApplication& app, int periodMs, int ticks)
{
    std::vector<Clock::time_point> clockTimes, naiveTimes, workerTimes;
    clockTimes.reserve(ticks);
    workerTimes.reserve(ticks + 16);
    naiveTimes.reserve(ticks);
    bool clockDone = false, naiveDone = false;
    QObject receiver;

    platform::PeriodicTimer timer(periodMs);
    timer.SetOnTimer([&] {
        workerTimes.push_back(Clock::now());   // only the worker writes it until it is stopped
        timer.PostToOwner([&] {
            clockTimes.push_back(Clock::now());
            if (static_cast<int>(clockTimes.size()) == ticks) {
                timer.SetEnabled(false);
                clockDone = true;
                if (naiveDone)
                    app.quit();
            }
        });
    });

    const auto naiveStart = Clock::now();
    std::thread naive([&] {
        for (int i = 0; i < ticks; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(periodMs));
            QMetaObject::invokeMethod(&receiver, [&] {
                naiveTimes.push_back(Clock::now());
                if (static_cast<int>(naiveTimes.size()) == ticks) {
                    naiveDone = true;
                    if (clockDone)
                        app.quit();
                }
            }, Qt::QueuedConnection);
        }
    });
    const auto clockStart = Clock::now();
    timer.SetEnabled(true);
    app.exec();
    naive.join();

    const Figures c = figures(clockTimes, clockStart, periodMs);
    workerTimes.resize(std::min(workerTimes.size(), static_cast<size_t>(ticks)));
    const Figures w = figures(workerTimes, clockStart, periodMs);
    const Figures n = figures(naiveTimes, naiveStart, periodMs);
    std::printf("%d ticks at %d ms\n", ticks, periodMs);
    std::printf("  race clock       : mean %.3f ms, worst %.3f ms, drift at end %+.3f ms\n", c.meanMs, c.worstMs, c.driftMs);
    std::printf("  (its worker tick: mean %.3f ms, worst %.3f ms; the rest is the UI thread's wait)\n",
                w.meanMs, w.worstMs);
    std::printf("  naive sleep loop : mean %.3f ms, worst %.3f ms, drift at end %+.3f ms\n", n.meanMs, n.worstMs, n.driftMs);
    std::printf("  ratio race clock / naive: mean %.3f, drift %.3f (below 1 is better)\n",
                n.meanMs > 0 ? c.meanMs / n.meanMs : 0.0,
                n.driftMs != 0 ? std::abs(c.driftMs) / std::abs(n.driftMs) : 0.0);
    std::printf("  aim: no drift, worst under 5 ms: %s\n",
                (c.worstMs < 5.0 && std::abs(c.driftMs) < 5.0) ? "met" : "NOT met");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
    runSideBySide(app, 50, quick ? 60 : 600);
    runSideBySide(app, 1000, quick ? 6 : 60);
    return 0;
}
