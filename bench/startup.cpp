// Start-up benchmark as whole processes, on the private test server (RACEDAY_TEST_DB_*), offscreen:
// this program starts itself as a child in one of two forms and times, from the start of the
// process, the moment the child says it is ready:
//   --kestrel  Kestrel's start-up to its main window shown (network wait at its minimum, the
//              hardware disabled), the start-up window and control-box check running for real;
//   --bare     a bare Qt program: one window shown and one database connection opened.
// Printed: min / median / max over the runs of each (to ready, and to the end of the process), the
// ratio of the medians, and Kestrel's designed waits apart (the network wait, 1 s after connecting,
// 500 ms before the start-up window closes, the control-box check's 1 s timer that closes a
// passed check), with Kestrel's time less those waits.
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
using bench::median;


} // namespace

namespace {

struct Stats {
    double min = 0, median = 0, max = 0;
};

Stats stats(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? Stats{} : Stats{v.front(), v[v.size() / 2], v.back()};
}

void ready()
{
    std::printf("ready\n");
    std::fflush(stdout);
}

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
        ready();
        program.mainForm().hide();
    }
    platform::setDialogService(nullptr);
    return 0;
}

int childBare(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const auto server = testsupport::ServerParams::fromEnvironment();
    QWidget w;
    w.resize(1280, 720);
    w.show();
    QApplication::processEvents();
    platform::ConnectionParams p;
    p.hostName = server.host;
    p.port = unsigned(server.port);
    p.database = qEnvironmentVariable("RACEDAY_BENCH_DB");
    p.userName = server.user;
    p.password = server.password;
    platform::Connection c("bare");
    c.setParams(p);
    c.open();
    if (!c.isConnected()) {
        std::fprintf(stderr, "bare child: no connection\n");
        return 1;
    }
    ready();
    c.close();
    return 0;
}

// Starts this program in a child form; milliseconds to its "ready" and to its end (-1: failed).
std::pair<double, double> timeChild(const QString& self, const QString& form, const QProcessEnvironment& env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    const auto t0 = Clock::now();
    p.start(self, {form});
    double toReady = -1;
    while (p.state() != QProcess::NotRunning || p.bytesAvailable() > 0) {
        if (p.canReadLine() || p.waitForReadyRead(20000)) {
            while (p.canReadLine())
                if (p.readLine().trimmed() == "ready" && toReady < 0)
                    toReady = ms(Clock::now() - t0);
        } else if (p.state() == QProcess::NotRunning) {
            break;
        }
    }
    p.waitForFinished(30000);
    const double toEnd = ms(Clock::now() - t0);
    if (p.exitCode() != 0)
        std::fprintf(stderr, "%s child: exit code %d: %s\n", qPrintable(form), p.exitCode(),
                     p.readAllStandardError().constData());
    return {toReady, toEnd};
}

void print(const char* what, const Stats& s)
{
    std::printf("  %-36s min %8.1f  median %8.1f  max %8.1f ms\n", what, s.min, s.median, s.max);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--kestrel") == 0)
        return childKestrel(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--bare") == 0)
        return childBare(argc, argv);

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

    const int runs = argc > 1 && std::strcmp(argv[1], "--quick") == 0 ? 2 : 5;
    std::vector<double> kReady, kEnd, bReady, bEnd;
    for (int i = 0; i < runs; ++i) {
        const auto [kr, ke] = timeChild(self, QStringLiteral("--kestrel"), env);
        const auto [br, be] = timeChild(self, QStringLiteral("--bare"), env);
        if (kr >= 0) { kReady.push_back(kr); kEnd.push_back(ke); }
        if (br >= 0) { bReady.push_back(br); bEnd.push_back(be); }
    }
    // The designed waits of Kestrel's start-up with NetworkConnectDelay=1: the network wait of
    // (1 + 1) ticks of 500 ms, 1000 ms after connecting, 500 ms before the start-up window closes,
    // and the control-box check's timer tick of 1000 ms that closes a passed check.
    const double designedMs = 2 * 500 + 1000 + 500 + 1000;
    const Stats k = stats(kReady), ke = stats(kEnd), b = stats(bReady), be = stats(bEnd);
    std::printf("start-up as whole processes, %d runs each\n", runs);
    print("kestrel: process start to main window", k);
    print("kestrel: whole process", ke);
    print("bare Qt + one connection: to ready", b);
    print("bare Qt + one connection: whole", be);
    std::printf("  kestrel's designed waits: %.0f ms; kestrel less them (median): %.1f ms\n", designedMs,
                k.median - designedMs);
    std::printf("ratio kestrel / bare (median, to ready): %.1fx; less the designed waits: %.1fx\n",
                b.median > 0 ? k.median / b.median : 0.0, b.median > 0 ? (k.median - designedMs) / b.median : 0.0);
    return 0;
}
