// Start-up benchmark as whole processes, on the private test server (RACEDAY_TEST_DB_*), offscreen:
// this program starts itself as a child in one of two forms and times, from the start of the
// process, the moment the child says it is ready:
//   --kestrel  Kestrel's start-up to its main window shown (network wait at its minimum, the
//              hardware disabled), the start-up window and control-box check running for real;
//   --peer     its peer: a plain Qt program that builds as many widgets on as many windows as
//              Kestrel's child said it had built, shows one window and opens one database
//              connection (bench::peerStartUp).
// Printed: min / median / max over the runs of each (to ready, and to the end of the process), the
// ratio of the medians, and Kestrel's designed waits apart (the network wait, 1 s after connecting,
// 500 ms before the start-up window closes, the control-box check's 1 s timer that closes a
// passed check), with Kestrel's time less those waits; and each child's processor time (all its
// threads) to ready: the work itself, which neither the designed waits nor the other programs on
// a shared machine are part of.
// Aims (exit code 1 when missed): every start of both reaches its window, and Kestrel's start-up
// takes at most bench::kStartUpPeerRatio times its peer's processor time (medians of 7 runs each):
// beyond the designed waits, which the start-up window explains, the volunteer who starts it
// before a race waits only for what Kestrel builds, at about the price of plain controls.
//   bench_startup [--quick]
#include "bench/benchutil.h"
#include "platform/ui/dialogs.h"
#include "racecontrol/kestrelapp.h"
#include "racecontrol/mainform.h"
#include "shared/appdir.h"
#include "shared/log.h"
#include "tests/support/tempfolder.h"
#include "tests/support/testdatabase.h"

#include <QApplication>
#include <cstring>
#include <cstdio>

namespace {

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
    if (argc > 1 && std::strcmp(argv[1], "--peer") == 0)
        return bench::peerChild(argc, argv);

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

    const int runs = bench::quickRun(argc, argv) ? 2 : 7;
    // The designed waits of Kestrel's start-up with NetworkConnectDelay=1: the network wait of
    // (1 + 1) ticks of 500 ms, 1000 ms after connecting, 500 ms before the start-up window closes,
    // and the control-box check's timer tick of 1000 ms that closes a passed check.
    const double designedMs = 2 * 500 + 1000 + 500 + 1000;
    return bench::compareStartUps("kestrel", "main window", QStringLiteral("--kestrel"), designedMs, folder.path(), db.name(), runs);
}
