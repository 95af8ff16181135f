// Start-up benchmark as whole processes, on the private test server (RACEDAY_TEST_DB_*), offscreen:
// this program starts itself as a child in one of two forms and times, from the start of the
// process, the moment the child says it is ready:
//   --kestrel  Kestrel's start-up to its main window shown (network wait at its minimum, the
//              hardware disabled), the start-up window and control-box check running for real;
//   --bare     a bare Qt program: one window shown and one database connection opened.
// Printed: min / median / max over the runs of each (to ready, and to the end of the process), the
// ratio of the medians, and Kestrel's designed waits apart (the network wait, 1 s after connecting,
// 500 ms before the start-up window closes, the control-box check's 1 s timer that closes a
// passed check), with Kestrel's time less those waits; and each child's processor time (all its
// threads) to ready: the work itself, which neither the designed waits nor the other programs on
// a shared machine are part of.
// Aim (exit code 1 when missed): Kestrel's start-up takes under 1 s of processor time in its worst
// run: beyond the designed waits, which the start-up window explains, the volunteer who starts it
// before a race waits for nothing longer than a second.
//   bench_startup [--quick]
#include "bench/benchutil.h"
#include "platform/db/connection.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/form.h"
#include "racecontrol/kestrelapp.h"
#include "racecontrol/mainform.h"
#include "shared/appdir.h"
#include "shared/log.h"
#include "tests/support/dbsupport.h"
#include "tests/support/tempfolder.h"
#include "tests/support/testdatabase.h"

#include <QApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QDialog>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <utility>
#include <cstdio>
#include <vector>

namespace {

using bench::Clock;
using bench::ms;

int childKestrel(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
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
        bench::sayReady();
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
    if (argc > 1 && std::strcmp(argv[1], "--bare") == 0)
        return bench::bareChild(argc, argv);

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
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("RACEDAY_BENCH_FOLDER"), folder.path());
    env.insert(QStringLiteral("RACEDAY_BENCH_DB"), db.name());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const QString self = QCoreApplication::applicationFilePath();

    const int runs = bench::quickRun(argc, argv) ? 2 : 5;
    std::vector<double> kReady, kEnd, kCpu, bReady, bEnd, bCpu;
    for (int i = 0; i < runs; ++i) {
        const bench::ChildRun k = bench::timeChild(self, {QStringLiteral("--kestrel")}, env);
        const bench::ChildRun b = bench::timeChild(self, {QStringLiteral("--bare")}, env);
        if (k.toReady >= 0) {
            kReady.push_back(k.toReady);
            kEnd.push_back(k.toEnd);
            kCpu.push_back(k.cpuAtReady);
        }
        if (b.toReady >= 0) {
            bReady.push_back(b.toReady);
            bEnd.push_back(b.toEnd);
            bCpu.push_back(b.cpuAtReady);
        }
    }
    // The designed waits of Kestrel's start-up with NetworkConnectDelay=1: the network wait of
    // (1 + 1) ticks of 500 ms, 1000 ms after connecting, 500 ms before the start-up window closes,
    // and the control-box check's timer tick of 1000 ms that closes a passed check.
    const double designedMs = 2 * 500 + 1000 + 500 + 1000;
    const bench::Stats k = bench::summary(kReady), ke = bench::summary(kEnd), kc = bench::summary(kCpu),
                       b = bench::summary(bReady), be = bench::summary(bEnd), bc = bench::summary(bCpu);
    std::printf("start-up as whole processes, %d runs each\n", runs);
    bench::print("kestrel: process start to main window", k);
    bench::print("kestrel: whole process", ke);
    bench::print("kestrel: processor time to main window", kc);
    bench::print("bare Qt + one connection: to ready", b);
    bench::print("bare Qt + one connection: whole", be);
    bench::print("bare Qt + one connection: processor time", bc);
    std::printf("  kestrel's designed waits: %.0f ms; kestrel less them (median): %.1f ms\n", designedMs,
                k.median - designedMs);
    std::printf("  ratio kestrel / bare (medians): to ready %.1f, less the designed waits %.1f, processor time %.1f\n",
                bench::ratio(k.median, b.median), bench::ratio(k.median - designedMs, b.median),
                bench::ratio(kc.median, bc.median));
    bench::Aims aim;
    aim("every start of both reached its window", int(kReady.size()) == runs && int(bReady.size()) == runs);
    aim("kestrel's start-up under 1 s of processor time", !kCpu.empty() && kc.max < 1000.0);
    return aim.exitCode();
}
