// The race clock's deliveries to the UI thread against the ideal schedule (start + n x period),
// with a plain QTimer (precise, on the same thread, the same period, running at the same time)
// as the baseline a developer would write instead. Each run times both; the runs are made with
// the machine idle and with every core busy in a spin loop (a loaded race-officer PC). Printed:
// min / median / max over the runs of each run's worst lateness, the ratio clock / QTimer of
// the medians, and the clock's drift.
//
// Aim, from what a horn needs: a signal sounds within the second the clock shows. After the
// clock's delivery come the race second's own work (bench_race_tick: a few ms), the box
// module's 20 ms pause before each command of that second (bench_controlbox_write), about 6 ms
// a command on a 9600-baud line, and the horn's relay: under 200 ms for the busiest second. The
// clock is given a quarter of the second, 250 ms: it leaves more than half of the second to that
// chain and to a slower PC than this one, and a horn a quarter second late is about the least an
// officer standing by it notices against the clock on the screen. It must hold at the end of a
// long race day too, so the aim is on the worst lateness seen plus the drift over three hours
// (10,800 race seconds), projected from how the least lateness of the idle runs grows from their
// first quarter to their last:
//   worst delivery + three hours' drift under 250 ms (exit code 1 when missed).
// The Go FAST training clock (50 ms a race second) gives many deliveries quickly; the lateness of
// a delivery is the timer's and the machine's, whatever the period, so the same aim applies. A
// deadline on the wall clock, as a horn's is, judged with every core busy as well: the worst
// delivery and the drift measured 6-90 ms with this program's own load and beside eight more busy
// loops, the plain QTimer's alike, so a quarter second holds with nearly three times that to spare.
//   bench_raceclock_drift            3 runs of 160 ticks at 50 ms and of 8 ticks at 1000 ms
//   bench_raceclock_drift --quick    2 runs of 60 ticks and of 3 ticks
#include "bench/benchutil.h"
#include "platform/timer/periodictimer.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace {

using bench::Clock;

constexpr double kMarginMs = 250;
constexpr double kRaceDayTicks = 3 * 3600;

// Lateness (ms) of each delivery against start + n x period.
std::vector<double> lateness(Clock::time_point start, int periodMs, const std::vector<Clock::time_point>& handled)
{
    std::vector<double> late;
    for (std::size_t i = 0; i < handled.size(); ++i)
        late.push_back(bench::ms(handled[i] - (start + std::chrono::milliseconds(long(periodMs) * long(i + 1)))));
    return late;
}

// How much the least lateness grows per tick from the first quarter of a run to its last.
double driftPerTick(const std::vector<double>& late)
{
    const std::size_t q = late.size() / 4;
    if (q == 0)
        return 0;
    const double first = *std::min_element(late.begin(), late.begin() + long(q));
    const double last = *std::min_element(late.end() - long(q), late.end());
    return (last - first) / double(late.size() - q);
}

struct Run {
    std::vector<double> clock, plain;   // lateness of each delivery
};

// One run: the race clock (its deliveries handed to this thread as in the program) and a plain
// QTimer, both started together, until each has delivered `ticks` times.
Run runOnce(QCoreApplication& app, int periodMs, int ticks)
{
    std::vector<Clock::time_point> clockAt, plainAt;
    clockAt.reserve(std::size_t(ticks));
    plainAt.reserve(std::size_t(ticks));
    platform::PeriodicTimer timer(periodMs);
    QTimer plain;
    plain.setTimerType(Qt::PreciseTimer);
    plain.setInterval(periodMs);
    auto done = [&] {
        if (int(clockAt.size()) >= ticks && int(plainAt.size()) >= ticks)
            app.quit();
    };
    timer.SetOnTimer([&] {
        timer.PostToOwner([&] {
            if (int(clockAt.size()) < ticks)
                clockAt.push_back(Clock::now());
            done();
        });
    });
    QObject::connect(&plain, &QTimer::timeout, [&] {
        if (int(plainAt.size()) < ticks)
            plainAt.push_back(Clock::now());
        done();
    });
    const auto start = Clock::now();
    timer.SetEnabled(true);
    plain.start();
    app.exec();
    timer.SetEnabled(false);
    plain.stop();
    return {lateness(start, periodMs, clockAt), lateness(start, periodMs, plainAt)};
}

// Every core spinning until stopped.
class BusyLoad {
public:
    BusyLoad()
    {
        for (unsigned i = 0; i < cores(); ++i)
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
    BusyLoad(const BusyLoad&) = delete;
    BusyLoad& operator=(const BusyLoad&) = delete;
    static unsigned cores() { return std::max(1u, std::thread::hardware_concurrency()); }

private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

double worst(const std::vector<double>& late) { return late.empty() ? 0 : *std::max_element(late.begin(), late.end()); }

struct Series {
    double worstMs = 0;          // of the clock, over every run
    double driftPerTick = 0;     // of the clock, median over the runs
};

Series runSeries(QCoreApplication& app, int periodMs, int ticks, int runs, bool loaded, bool showDrift)
{
    std::vector<double> clockWorst, plainWorst, drift, plainDrift;
    for (int i = 0; i < runs; ++i) {
        std::unique_ptr<BusyLoad> load;
        if (loaded)
            load = std::make_unique<BusyLoad>();
        const Run r = runOnce(app, periodMs, ticks);
        clockWorst.push_back(worst(r.clock));
        plainWorst.push_back(worst(r.plain));
        drift.push_back(driftPerTick(r.clock));
        plainDrift.push_back(driftPerTick(r.plain));
    }
    const bench::Stats c = bench::summary(clockWorst), p = bench::summary(plainWorst);
    const char* state = loaded ? "every core busy" : "idle machine";
    std::printf(" %s, worst delivery of a run:\n", state);
    bench::print("race clock", c);
    bench::print("plain QTimer (baseline)", p);
    std::printf("  ratio race clock / QTimer (medians): %.2f\n", bench::ratio(c.median, p.median));
    if (showDrift)
        std::printf("  drift over three hours (median of the runs): race clock %.1f ms, QTimer %.1f ms\n",
                    bench::median(drift) * kRaceDayTicks, bench::median(plainDrift) * kRaceDayTicks);
    return {c.max, bench::median(drift)};
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const bool quick = bench::quickRun(argc, argv);
    struct Plan {
        int periodMs, ticks, runs;
    };
    // Go FAST first: its many ticks a run give the drift; a few ticks a second cannot show it.
    const Plan plans[] = {{50, quick ? 60 : 160, quick ? 2 : 3}, {1000, quick ? 3 : 8, quick ? 2 : 3}};
    bench::Aims aim;
    double driftMs = 0;
    for (const Plan& p : plans) {
        const bool drifts = &p == &plans[0];
        std::printf("%d runs of %d ticks at %d ms, lateness against the ideal schedule (%u cores busy when loaded)\n",
                    p.runs, p.ticks, p.periodMs, BusyLoad::cores());
        const Series idle = runSeries(app, p.periodMs, p.ticks, p.runs, false, drifts);
        const Series busy = runSeries(app, p.periodMs, p.ticks, p.runs, true, false);
        if (drifts)
            driftMs = std::max(idle.driftPerTick * kRaceDayTicks, 0.0);
        const double worstMs = std::max(idle.worstMs, busy.worstMs);
        char what[160];
        std::snprintf(what, sizeof what, "worst delivery + three hours' drift under %.0f ms (%.1f + %.1f ms)", kMarginMs,
                      worstMs, driftMs);
        aim(what, worstMs + driftMs < kMarginMs);
    }
    return aim.exitCode();
}
