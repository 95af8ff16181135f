// Plover's start-up benchmark, on the private test server (RACEDAY_TEST_DB_*), offscreen:
// Plover's start-up from creating its data modules and windows to its front window shown (the
// network wait at its minimum of 1 s) against Kestrel's start-up to its main window (network
// wait at its minimum, hardware disabled), both in this process. The median of a few runs of
// each is printed with the ratio, and Plover's resident memory after its start-up beside it.
// Most of either program's time is its designed waits (the network wait and the pauses around
// the automatic Continue).
#include "bench/benchutil.h"
#include "platform/ui/dialogs.h"
#include "racecontrol/kestrelapp.h"
#include "racecontrol/mainform.h"
#include "shared/appdir.h"
#include "shared/log.h"
#include "signon/ploverapp.h"
#include "signon/somain.h"
#include "tests/support/tempfolder.h"
#include "tests/support/testdatabase.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <cstdio>
#include <vector>

namespace {

using bench::Clock;
using bench::median;
using bench::ms;


// Resident memory of this process in MiB (VmRSS).
double residentMiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const auto server = testsupport::ServerParams::fromEnvironment();
    if (!server.available()) {
        std::fprintf(stderr, "bench_plover_startup: no private server (RACEDAY_TEST_DB_*)\n");
        return 1;
    }
    testsupport::TestDatabase db("bench_plover", {testsupport::sourcePath("db/demo.sql")});
    testsupport::TempProgramFolder ploverFolder;
    ploverFolder.write("Ploverconfig.ini", "[Installation]\nNetworkConnectDelay=1\nLogLevel=0\nDATADIR=data\n" + db.iniSection());
    ploverFolder.write("data/readme.txt", "data");
    testsupport::TempProgramFolder kestrelFolder;
    kestrelFolder.write("KestrelUIconfig.ini", "[Installation]\nNetworkConnectDelay=1\nDisableHardware=1\nGetDutyNames=0\n"
                                               "LogLevel=0\n" + db.iniSection());
    kestrelFolder.copyData("no-course.jpg");
    bench::StartUpDialogs dialogs;
    platform::setDialogService(&dialogs);

    constexpr int runs = 3;
    const double rssBefore = residentMiB();
    double rssAfter = 0;
    std::vector<double> ploverMs, kestrelMs;
    for (int i = 0; i < runs; ++i) {
        QDir::setCurrent(ploverFolder.path());
        InstallLog(PloverLogPolicy());
        SetAppDir(ploverFolder.path());
        const auto t0 = Clock::now();
        {
            plover::TPloverApp plover;
            const int tag = plover.StartUp();
            if (tag > 0)
                plover.soMain().Show();
            QApplication::processEvents();
            const bool shown = plover.soMain().isVisible();
            ploverMs.push_back(ms(Clock::now() - t0));
            if (tag <= 0 || !shown)
                std::fprintf(stderr, "plover run %d: the front window was not shown (Tag %d)\n", i + 1, tag);
            if (i == 0)
                rssAfter = residentMiB();
            plover.soMain().hide();
        }
    }
    for (int i = 0; i < runs; ++i) {
        QDir::setCurrent(kestrelFolder.path());
        InstallLog(KestrelLogPolicy());
        SetAppDir(kestrelFolder.path());
        const auto t0 = Clock::now();
        {
            kestrel::TKestrelApp program;
            const int tag = program.StartUp();
            QApplication::processEvents();
            const bool shown = program.mainForm().isVisible();
            kestrelMs.push_back(ms(Clock::now() - t0));
            if (tag <= 0 || !shown)
                std::fprintf(stderr, "kestrel run %d: the main window was not shown (Tag %d)\n", i + 1, tag);
            program.mainForm().hide();
        }
        Log().ResetFileName();
    }
    platform::setDialogService(nullptr);
    const double p = median(ploverMs), k = median(kestrelMs);
    std::printf("start-up to front window: plover %.1f ms (min %.1f, max %.1f), kestrel %.1f ms (min %.1f, max %.1f), "
                "ratio plover/kestrel %.2fx\n",
                p, *std::min_element(ploverMs.begin(), ploverMs.end()), *std::max_element(ploverMs.begin(), ploverMs.end()),
                k, *std::min_element(kestrelMs.begin(), kestrelMs.end()),
                *std::max_element(kestrelMs.begin(), kestrelMs.end()), k > 0 ? p / k : 0.0);
    std::printf("plover resident memory after start-up: %.1f MiB (%.1f MiB before it)\n", rssAfter, rssBefore);
    return 0;
}
