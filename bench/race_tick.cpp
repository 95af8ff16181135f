// One race second of a six-flight start sequence, measured against the second itself: the
// tick's whole budget, the baseline no race-control program can exceed without falling behind
// the clock. Timed: the engine's second through the real race-control window shown offscreen
// (the engine's second, the window drawing its model, the four signal-timer ticks of that second
// with their drawing), for the busiest second (a signal: klaxon, lamps, a flight start with its
// message) and an idle second; the same with the window hidden, and the engine alone, to show
// where the time goes. Printed: min / median / max over fresh races of the wall clock and of
// this thread's processor time, and each median as a share of the second.
// Aim (exit code 1 when missed): the busiest second with the window shown takes under 100 ms of
// processor time in its worst run, a tenth of the tick's budget: the officer's tap that comes
// during it waits no longer than a tenth of a second, which still feels immediate, and the rest
// of the second is free for the box, the database and the sign-on station's messages. Processor
// time, which other programs on the machine do not add to: the worst measured 2-6 ms, quiet and
// beside eight busy loops, so a club PC fifteen times slower still meets it. It is a budget: it
// fails on a second that keeps the officer's tap waiting, not on waste the officer never feels.
// Tried: restyling every button of race control at each redraw took the busiest second from
// 1.95 to 9.0 ms (median; worst 13 ms) and the idle one from 1.48 to 11 ms, well inside the aim:
// such waste shows in the printed figures against the idle second and the hidden window, not in
// the exit code.
//   bench_race_tick [--quick]
#include "tests/support/kestrel/enginerig.h"

#include "bench/benchutil.h"
#include "racecontrol/racectrl.h"
#include "tests/support/scripteddialogs.h"

#include <QApplication>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr double kSecondMs = 1000;

enum class Mode { Engine, WindowShown, WindowHidden };

struct Figures {
    bench::Stats wall, cpu;
};

// Race second `at` (the clock's tick and the four signal ticks) in `runs` fresh races.
Figures timeSecond(int at, int runs, Mode mode)
{
    std::vector<double> wall, cpu;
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
        const bench::Timing t = bench::timed([&] {
            r.engine.RaceSecond();
            if (win)
                QApplication::processEvents();
            for (int k = 0; k < 4; ++k) {
                r.sounds.NoiseTimerTimer();
                if (win)
                    QApplication::processEvents();
            }
        });
        wall.push_back(t.wallMs);
        cpu.push_back(t.cpuMs);
    }
    return {bench::summary(wall), bench::summary(cpu)};
}

void print(const char* what, const Figures& f)
{
    std::printf(" %s\n", what);
    bench::print("wall clock", f.wall);
    bench::print("processor time", f.cpu);
    std::printf("  share of the second (medians): wall %.3f %%, processor time %.3f %%\n",
                100 * f.wall.median / kSecondMs, 100 * f.cpu.median / kSecondMs);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testsupport::ScriptedDialogs dialogs;
    const int runs = bench::quickRun(argc, argv) ? 5 : 40;
    // Minute 9 of 321Go with six flights: flight 3 starts, flight 4 is warned, flight 3's lamps go off.
    const int busyAt = 9 * 60 + 10, idleAt = 9 * 60 + 40;
    std::printf("race second, six flights, %d fresh races each, against the second (%.0f ms)\n", runs, kSecondMs);
    const Figures wBusy = timeSecond(busyAt, runs, Mode::WindowShown);
    const Figures wIdle = timeSecond(idleAt, runs, Mode::WindowShown);
    const Figures hBusy = timeSecond(busyAt, runs, Mode::WindowHidden);
    const Figures eBusy = timeSecond(busyAt, runs, Mode::Engine);
    print("race control shown, busiest second:", wBusy);
    print("race control shown, idle second:", wIdle);
    print("race control hidden, busiest second:", hBusy);
    print("engine alone, busiest second:", eBusy);
    bench::Aims aim;
    aim("the busiest second with the window shown under 100 ms of processor time (a tenth of the second)",
        wBusy.cpu.max < kSecondMs / 10);
    return aim.exitCode();
}
