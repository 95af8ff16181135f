// Plover's start-up as whole processes, on the private test server (RACEDAY_TEST_DB_*), offscreen,
// cold: this program starts itself as a child in one of two forms and times, from the start of
// the process, the moment the child says it is ready:
//   --plover      Plover's start-up to its front window shown (the network wait at its minimum of
//                 1 s), the start-up window running for real;
//   --yardstick   the yardstick: a plain Qt program that fills one touch screen with plain
//                 controls, shows it and opens one database connection (bench::yardstickStartUp:
//                 what a developer would write instead), the same whatever Plover builds.
// Printed: min / median / max over the runs of each (to ready, and to the end of the process),
// Plover's designed waits apart (the network wait, 1 s after connecting and the 2 s before the
// start-up window continues by itself), with Plover's time less those waits; each child's
// processor time (all its threads) to ready: the work itself, which neither the designed waits
// nor the other programs on a shared machine are part of; and the ratio of the medians of
// processor time.
// Aims (exit code 1 when missed): every start of both reaches its window, and Plover's start-up
// takes at most kAimRatio times the yardstick's processor time (medians of 7 runs and of the
// yardstick's 21): beyond the designed waits, the volunteer setting up the sign-on station waits
// for the windows Plover shows and the event it reads. Measured 2.7-3.5 in three runs beside
// other sessions' builds and 3.2-3.7 in two beside eight busy loops (Plover 130-210 ms, the
// yardstick 47-62 ms); the aim leaves room for a machine that favours the yardstick more than
// this one.
//   bench_plover_startup [--quick]
#include "bench/benchutil.h"
#include "platform/ui/dialogs.h"
#include "shared/appdir.h"
#include "shared/log.h"
#include "signon/ploverapp.h"
#include "signon/somain.h"
#include "tests/support/tempfolder.h"
#include "tests/support/testdatabase.h"

#include <QApplication>
#include <QDir>
#include <cstdio>
#include <cstring>

namespace {

constexpr double kAimRatio = 6.0;   // see the aims above

int childPlover(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const double cpuAtStart = bench::processCpuMs();
    const QString folder = qEnvironmentVariable("RACEDAY_BENCH_FOLDER");
    QDir::setCurrent(folder);
    InstallLog(PloverLogPolicy());
    SetAppDir(folder);
    bench::StartUpDialogs dialogs;
    platform::setDialogService(&dialogs);
    {
        plover::TPloverApp program;
        const int tag = program.StartUp();
        if (tag > 0)
            program.soMain().Show();
        QApplication::processEvents();
        if (tag <= 0 || !program.soMain().isVisible()) {
            std::fprintf(stderr, "plover child: the front window was not shown (Tag %d)\n", tag);
            return 1;
        }
        bench::sayReady(cpuAtStart);
        program.soMain().hide();
    }
    platform::setDialogService(nullptr);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--plover") == 0)
        return childPlover(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--yardstick") == 0)
        return bench::yardstickChild(argc, argv);

    QCoreApplication app(argc, argv);
    if (!testsupport::ServerParams::fromEnvironment().available()) {
        std::fprintf(stderr, "bench_plover_startup: no private server (RACEDAY_TEST_DB_*)\n");
        return 1;
    }
    testsupport::TestDatabase db("bench_plover", {testsupport::sourcePath("db/demo.sql")});
    testsupport::TempProgramFolder folder;
    folder.write("Ploverconfig.ini", "[Installation]\nNetworkConnectDelay=1\nLogLevel=0\nDATADIR=data\n" + db.iniSection());
    folder.write("data/readme.txt", "data");

    const int runs = bench::quickRun(argc, argv) ? 2 : 7;
    // The designed waits of Plover's start-up with NetworkConnectDelay=1: the network wait of one
    // 1000 ms tick, 1000 ms after connecting, and 2 x 1000 ms before the start-up window continues.
    const double designedMs = 1000 + 1000 + 2 * 1000;
    return bench::compareStartUps("plover", "front window", QStringLiteral("--plover"), designedMs, kAimRatio, folder.path(), db.name(), runs);
}
