// Start-up benchmark as whole processes, on the private test server (RACEDAY_TEST_DB_*), offscreen:
// this program starts itself as a child in one of two forms and times, from the start of the
// process, the moment the child says it is ready:
//   --kestrel     Kestrel's start-up to its main window shown (network wait at its minimum, the
//                 hardware disabled), the start-up window and control-box check running for real;
//   --yardstick   the yardstick: a plain Qt program that fills one touch screen with plain controls,
//                 shows it and opens one database connection (bench::yardstickStartUp: what a
//                 developer would write instead), the same whatever Kestrel builds.
// Printed: min / median / max over the runs of each (to ready, and to the end of the process),
// Kestrel's designed waits apart (the network wait, 1 s after connecting, 500 ms before the
// start-up window closes, the control-box check's 1 s timer that closes a passed check), with
// Kestrel's time less those waits; each child's processor time (all its threads) to ready: the
// work itself, which neither the designed waits nor the other programs on a shared machine are
// part of; and the ratio of the medians of processor time.
// Aims (exit code 1 when missed): every start of both reaches its window, and Kestrel's start-up
// takes at most kAimRatio times the yardstick's processor time (medians of 7 runs and of the
// yardstick's 21): beyond the designed waits, which the start-up window explains, the volunteer
// who starts it before a race waits for the window Kestrel shows and the day it reads, not for
// forms it builds and does not show. Measured 4.9-6.5 in 20 runs beside other sessions' builds
// (load 4-10) and 4.5-6.5 in 20 runs beside eight busy loops (Kestrel 210-320 ms, the yardstick
// 33-60 ms); tried: 14 touch keyboards more built at start-up and never shown (882 widgets) read
// 8.8-10.0, 300 ms more processor work in start-up 11.9-14.9, both failing. The seven keyboards of
// Kestrel's forms built at start-up, as they were before they were made when first shown (a
// quarter more start-up), read 6.9 and 7.8: at the aim, which does not tell that much from the
// noise every time.
//   bench_startup [runs] [--quick]
#include "bench/benchutil.h"
#include "platform/ui/dialogs.h"
#include "racecontrol/kestrelapp.h"
#include "racecontrol/mainform.h"
#include "shared/appdir.h"
#include "shared/log.h"
#include "tests/support/tempfolder.h"
#include "tests/support/testdatabase.h"

#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Above the 6.5 measured at most, quiet or loaded, and below the 8.8 of fourteen keyboards more.
constexpr double kAimRatio = 7.5;

int childKestrel(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const double cpuAtStart = bench::processCpuMs();
    InstallLog(KestrelLogPolicy());
    SetAppDir(qEnvironmentVariable("RACEDAY_BENCH_FOLDER"));
    bench::StartUpDialogs dialogs;
    platform::setDialogService(&dialogs);
    {
        kestrel::TKestrelApp program;
        const int tag = program.StartUp();
        QApplication::processEvents();
        if (tag <= 0 || !program.mainForm().isVisible()) {
            std::fprintf(stderr, "kestrel child: the main window was not shown (Tag %d)\n", tag);
            return 1;
        }
        bench::sayReady(cpuAtStart);
        program.mainForm().hide();
    }
    platform::setDialogService(nullptr);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--kestrel") == 0)
        return childKestrel(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--yardstick") == 0)
        return bench::yardstickChild(argc, argv);

    QCoreApplication app(argc, argv);
    const auto server = testsupport::ServerParams::fromEnvironment();
    if (!server.available()) {
        std::fprintf(stderr, "bench_startup: no private server (RACEDAY_TEST_DB_*)\n");
        return 1;
    }
    testsupport::TestDatabase db("bench_startup");
    testsupport::TempProgramFolder folder;
    // Network wait at its minimum: NetworkConnectDelay=1.
    folder.write("KestrelUIconfig.ini", "[Installation]\nNetworkConnectDelay=1\nDisableHardware=1\nGetDutyNames=0\n"
                                        "LogLevel=0\n" + db.iniSection());
    folder.copyData("no-course.jpg");

    const int runs = bench::quickRun(argc, argv) ? 2 : argc > 1 ? std::max(3, std::atoi(argv[1])) : 7;
    // The designed waits of Kestrel's start-up with NetworkConnectDelay=1: the network wait of
    // (1 + 1) ticks of 500 ms, 1000 ms after connecting, 500 ms before the start-up window closes,
    // and the control-box check's timer tick of 1000 ms that closes a passed check.
    const double designedMs = 2 * 500 + 1000 + 500 + 1000;
    return bench::compareStartUps("kestrel", "main window", QStringLiteral("--kestrel"), designedMs, kAimRatio, folder.path(), db.name(), runs);
}
