// One race second of a six-flight start sequence, timed two ways in the same run: the engine alone
// (box, link and race-day recorders) and through the real race-control window shown offscreen
// (the engine's second, the window drawing its model, the four signal-timer ticks of that second
// with their drawing). Each for the busiest second (a signal: klaxon, lamps, a flight start with
// its message) and an idle second; and the window hidden, which must cost next to nothing.
// Printed: min / median / max microseconds over the runs, and the ratio window / engine.
#include "tests/support/kestrel/enginerig.h"

#include "racecontrol/racectrl.h"
#include "tests/support/scripteddialogs.h"

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

struct Stats {
    double min = 0, median = 0, max = 0;
};

Stats stats(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? Stats{} : Stats{v.front(), v[v.size() / 2], v.back()};
}

enum class Mode { Engine, WindowShown, WindowHidden };

// Microseconds of race second `at` (the clock's tick and the four signal ticks) in `runs` fresh races.
Stats timeSecond(int at, int runs, Mode mode)
{
    std::vector<double> us;
    for (int i = 0; i < runs; ++i) {
        rig::Rig r("321Go", 6);
        for (int n = 4; n <= 6; ++n)
            r.engine.StoreFlightBtn(n, "Flight " + QString::number(n));
        std::unique_ptr<TRaceCtrl> win;
        if (mode != Mode::Engine) {
            win = std::make_unique<TRaceCtrl>(r.engine, r.settings);
            win->resize(TRaceCtrl::MaxWidth, TRaceCtrl::MinHeight);
            win->DoActivate();
            if (mode == Mode::WindowShown)
                win->show();
            QApplication::processEvents();
        }
        r.start();
        r.runTo(at - 1);
        QApplication::processEvents();
        ++r.rec.tick;
        r.clockOfDay.advanceSecs(1);
        const auto t0 = std::chrono::steady_clock::now();
        r.engine.RaceSecond();
        if (win)
            QApplication::processEvents();
        for (int k = 0; k < 4; ++k) {
            r.sounds.NoiseTimerTimer();
            if (win)
                QApplication::processEvents();
        }
        const auto t1 = std::chrono::steady_clock::now();
        us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    return stats(us);
}

void print(const char* what, const Stats& s)
{
    std::printf("  %-34s min %9.1f  median %9.1f  max %9.1f us\n", what, s.min, s.median, s.max);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testsupport::ScriptedDialogs dialogs;
    const int runs = 40;
    // Minute 9 of 321Go with six flights: flight 3 starts, flight 4 is warned, flight 3's lamps go off.
    const int busyAt = 9 * 60 + 10, idleAt = 9 * 60 + 40;
    std::printf("race second, six flights, %d runs each\n", runs);
    const Stats eBusy = timeSecond(busyAt, runs, Mode::Engine);
    const Stats eIdle = timeSecond(idleAt, runs, Mode::Engine);
    const Stats wBusy = timeSecond(busyAt, runs, Mode::WindowShown);
    const Stats wIdle = timeSecond(idleAt, runs, Mode::WindowShown);
    const Stats hBusy = timeSecond(busyAt, runs, Mode::WindowHidden);
    print("engine alone, busiest second", eBusy);
    print("engine alone, idle second", eIdle);
    print("race control shown, busiest second", wBusy);
    print("race control shown, idle second", wIdle);
    print("race control hidden, busiest second", hBusy);
    std::printf("ratio shown window / engine (median): busiest %.1f, idle %.1f\n", wBusy.median / eBusy.median,
                wIdle.median / eIdle.median);
    std::printf("ratio hidden window / engine (median), busiest: %.2f\n", hBusy.median / eBusy.median);
    std::printf("share of a real second used by the shown window's busiest second: %.2f %%\n", wBusy.median / 1e4);
    return 0;
}
