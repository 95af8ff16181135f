// Plover's start-up benchmark, on the private test server (RACEDAY_TEST_DB_*), offscreen:
// Plover's start-up from creating its data modules and windows to its front window shown (the
// network wait at its minimum of 1 s), against a bare Qt program's (one window shown, one
// connection opened) and beside Kestrel's start-up to its main window (network wait at its
// minimum, hardware disabled), all in this process. Printed: min / median / max of the wall clock
// and of the processor time of each, the ratios to the bare program, and Plover's resident
// memory after its start-up. Most of either program's wall clock is its designed waits (the
// network wait and the pauses around the automatic Continue); the processor time is the work.
// Aims (exit code 1 when missed): every start reaches its front window, and Plover's start-up
// takes under 1 s of processor time in its worst run: beyond the designed waits, the volunteer
// setting up the sign-on station waits for nothing longer than a second.
//   bench_plover_startup [--quick]
#include "bench/benchutil.h"
#include "platform/ui/dialogs.h"
#include "racecontrol/kestrelapp.h"
#include "racecontrol/mainform.h"
#include "shared/appdir.h"
#include "shared/log.h"
#include "signon/ploverapp.h"
#include "signon/somain.h"
#include "tests/support/dbsupport.h"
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
using bench::ms;

// Wall clock and processor time (the whole process) of each run.
struct Runs {
    std::vector<double> wall, cpu;
    void add(Clock::time_point t0, double c0)
    {
        wall.push_back(ms(Clock::now() - t0));
        cpu.push_back(bench::processCpuMs() - c0);
    }
    void print(const char* who) const
    {
        std::printf(" %s\n", who);
        bench::print("wall clock", bench::summary(wall));
        bench::print("processor time", bench::summary(cpu));
    }
};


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

    const int runs = bench::quickRun(argc, argv) ? 1 : 3;
    const double rssBefore = residentMiB();
    double rssAfter = 0;
    Runs plover, kestrel, bare;
    bool allShown = true;
    for (int i = 0; i < runs; ++i) {
        QDir::setCurrent(ploverFolder.path());
        InstallLog(PloverLogPolicy());
        SetAppDir(ploverFolder.path());
        const auto t0 = Clock::now();
        const double c0 = bench::processCpuMs();
        {
            plover::TPloverApp program;
            const int tag = program.StartUp();
            if (tag > 0)
                program.soMain().Show();
            QApplication::processEvents();
            const bool shown = program.soMain().isVisible();
            plover.add(t0, c0);
            if (tag <= 0 || !shown) {
                std::fprintf(stderr, "plover run %d: the front window was not shown (Tag %d)\n", i + 1, tag);
                allShown = false;
            }
            if (i == 0)
                rssAfter = residentMiB();
            program.soMain().hide();
        }
    }
    for (int i = 0; i < runs; ++i) {
        QDir::setCurrent(kestrelFolder.path());
        InstallLog(KestrelLogPolicy());
        SetAppDir(kestrelFolder.path());
        const auto t0 = Clock::now();
        const double c0 = bench::processCpuMs();
        {
            kestrel::TKestrelApp program;
            const int tag = program.StartUp();
            QApplication::processEvents();
            const bool shown = program.mainForm().isVisible();
            kestrel.add(t0, c0);
            if (tag <= 0 || !shown) {
                std::fprintf(stderr, "kestrel run %d: the main window was not shown (Tag %d)\n", i + 1, tag);
                allShown = false;
            }
            program.mainForm().hide();
        }
        Log().ResetFileName();
    }
    for (int i = 0; i < runs; ++i) {
        const auto t0 = Clock::now();
        const double c0 = bench::processCpuMs();
        allShown &= bench::bareStartUp(testsupport::ConnectionParamsFor(db));
        bare.add(t0, c0);
    }
    platform::setDialogService(nullptr);
    std::printf("start-up to the front window, %d runs each, in this process\n", runs);
    plover.print("plover:");
    kestrel.print("kestrel:");
    bare.print("bare Qt + one connection (baseline):");
    const double pc = bench::median(plover.cpu);
    std::printf("  ratios of the medians: plover / bare wall %.1f, processor time %.1f; plover / kestrel wall %.2f, "
                "processor time %.2f\n",
                bench::ratio(bench::median(plover.wall), bench::median(bare.wall)), bench::ratio(pc, bench::median(bare.cpu)),
                bench::ratio(bench::median(plover.wall), bench::median(kestrel.wall)),
                bench::ratio(pc, bench::median(kestrel.cpu)));
    std::printf("  plover resident memory after start-up: %.1f MiB (%.1f MiB before it)\n", rssAfter, rssBefore);
    bench::Aims aim;
    aim("every start reached its front window", allShown);
    aim("plover's start-up under 1 s of processor time", bench::summary(plover.cpu).max < 1000.0);
    return aim.exitCode();
}
