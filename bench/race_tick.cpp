// One race second in the busiest second of a six-flight start sequence (a signal: klaxon, lamp
// changes, a flight start with its queued message) against an idle second, in the same run.
// Box commands go to a recorder: the box's own 20 ms pause per command is not part of the engine.
#include "tests/racecontrol/enginerig.h"

#include "tests/support/scripteddialogs.h"

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

// Median microseconds of one WMRaceMsg at tick `at` over `runs` fresh races.
double timeTick(int at, int runs)
{
    std::vector<double> us;
    for (int i = 0; i < runs; ++i) {
        rig::Rig r("321Go", 6);
        for (int n = 4; n <= 6; ++n)
            r.engine.StoreFlightBtn(n, "Flight " + QString::number(n));
        r.start();
        r.runTo(at - 1);
        r.clockOfDay.advanceSecs(1);
        const auto t0 = std::chrono::steady_clock::now();
        r.engine.RaceSecond();
        const auto t1 = std::chrono::steady_clock::now();
        us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    std::sort(us.begin(), us.end());
    return us[us.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testsupport::ScriptedDialogs dialogs;
    const int runs = 200;
    // Minute 9 of 321Go with six flights: flight 3 starts, flight 4 is warned, flight 3's lamps go off.
    const double busy = timeTick(9 * 60 + 10, runs);
    const double idle = timeTick(9 * 60 + 40, runs);
    std::printf("race tick, busiest second (signal): %.1f us\n", busy);
    std::printf("race tick, idle second:             %.1f us\n", idle);
    std::printf("ratio busy / idle: %.2f   (Go FAST period: 50000 us)\n", busy / idle);
    return 0;
}
