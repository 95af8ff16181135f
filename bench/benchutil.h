#pragma once
// Timing helpers shared by the benchmarks.
#include "platform/db/connection.h"
#include "platform/ui/buttons.h"
#include "platform/ui/dialogs.h"
#include "tests/support/testdatabase.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mysql.h>
#include <string>
#include <thread>
#include <time.h>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The processor time the calling thread has used, in ms: unlike the wall clock it leaves out the
// time the thread waited for a processor while other programs ran on a shared machine.
inline double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The processor time the whole process (all its threads) has used, in ms.
inline double processCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Waits for the next tick of a poller that ticks every `periodMs` from `origin`.
inline void waitForTick(Clock::time_point origin, int periodMs)
{
    const auto period = std::chrono::milliseconds(periodMs);
    const auto n = (Clock::now() - origin) / period + 1;
    std::this_thread::sleep_until(origin + n * period);
}

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

inline double ratio(double a, double b) { return b > 0 ? a / b : 0.0; }

struct Stats {
    double min = 0, median = 0, max = 0;
};

inline Stats summary(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? Stats{} : Stats{v.front(), v[v.size() / 2], v.back()};
}

// One line: "  <what>  min ...  median ...  max ... <unit>".
inline void print(const char* what, const Stats& s, const char* unit = "ms")
{
    std::printf("  %-44s min %9.3f  median %9.3f  max %9.3f %s\n", what, s.min, s.median, s.max, unit);
}

// One run of `work`, timed on the wall clock and in the calling thread's processor time.
struct Timing {
    double wallMs = 0, cpuMs = 0;
};

template <class Work>
Timing timed(Work&& work)
{
    const double c0 = threadCpuMs();
    const auto t0 = Clock::now();
    work();
    const auto t1 = Clock::now();
    return {ms(t1 - t0), threadCpuMs() - c0};
}

// The benchmark's aims: each printed with its verdict; the program's exit code is 1 once one
// was missed.
class Aims {
public:
    bool operator()(const std::string& what, bool met)
    {
        std::printf("  aim: %s -> %s\n", what.c_str(), met ? "met" : "NOT met");
        missed_ |= !met;
        return met;
    }
    int exitCode() const { return missed_ ? 1 : 0; }

private:
    bool missed_ = false;
};

// `--quick` anywhere on the command line: fewer rounds, to see that the benchmark runs.
inline bool quickRun(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--quick") == 0)
            return true;
    return false;
}

// A plain Connector/C connection to a test database: the baseline the layers are measured against.
inline MYSQL* plainConnect(const testsupport::TestDatabase& db)
{
    MYSQL* c = mysql_init(nullptr);
    const auto& s = db.server();
    if (!mysql_real_connect(c, s.host.toUtf8().constData(), s.user.toUtf8().constData(),
                            s.password.toUtf8().constData(), db.name().toUtf8().constData(), s.port, nullptr, 0))
        std::fprintf(stderr, "plain connect failed: %s\n", mysql_error(c));
    mysql_set_character_set(c, "utf8mb4");
    return c;
}

// A MariaDB server of the benchmark's own (scripts/dbserver in a temporary folder), for a
// benchmark that stops its server: no other program on the machine waits on it. While it lives,
// this process's RACEDAY_TEST_DB_* name it, so the test databases and the hung server are made
// on it; it is stopped, and its folder removed, when it goes.
class OwnServer {
public:
    OwnServer()
    {
        if (!folder_.isValid()) {
            why_ = QStringLiteral("no temporary folder");
            return;
        }
        QProcess start;
        start.start(script(), {QStringLiteral("start"), folder_.path()});
        if (!start.waitForFinished(120000) || start.exitCode() != 0) {
            why_ = QStringLiteral("scripts/dbserver start failed: ") + QString::fromLocal8Bit(start.readAllStandardError());
            return;
        }
        // "DB_SOCKET=...", "DB_PORT=...", "DB_USER=...", "DB_PASSWORD=..." a line
        for (const QByteArray& line : start.readAllStandardOutput().split('\n')) {
            const qsizetype eq = line.indexOf('=');
            if (line.startsWith("DB_") && eq > 0)
                qputenv("RACEDAY_TEST_DB_" + line.mid(3, eq - 3), line.mid(eq + 1));
        }
        qputenv("RACEDAY_TEST_DB_HOST", "127.0.0.1");
        started_ = true;
    }
    ~OwnServer()
    {
        if (!folder_.isValid())
            return;
        QProcess::execute(script(), {QStringLiteral("stop"), folder_.path()});
        // the server removes its socket and pid file as it ends
        for (int i = 0; i < 300 && QFile::exists(folder_.filePath(QStringLiteral("mysqld.pid"))); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    OwnServer(const OwnServer&) = delete;
    OwnServer& operator=(const OwnServer&) = delete;
    bool started() const { return started_; }
    QString whyNot() const { return why_; }

private:
    static QString script() { return QStringLiteral(RACEDAY_SOURCE_DIR "/scripts/dbserver"); }
    QTemporaryDir folder_{QDir::tempPath() + QStringLiteral("/raceday-benchdb.XXXXXX")};
    bool started_ = false;
    QString why_;
};

// A whole process timed from its start: the moment it said "ready <processor ms> <widgets>
// <windows>" on a line of its own, and its end.
struct ChildRun {
    double toReady = -1, toEnd = -1, cpuAtReady = -1;   // ms; -1: not reached
    int widgets = 0, windows = 0;                       // what it had built when ready
};

// Said by a child once it is ready: "ready", the processor time (ms) the whole process has used
// since `cpuAtStart` (processCpuMs() once its QApplication was made: loading the libraries and the
// window system's plug-in before it is a price of the machine, the same for every Qt program, which
// a new machine pays ten times faster than an old one), and how many widgets and windows (shown or
// not) it has built.
inline void sayReady(double cpuAtStart)
{
    const double cpu = processCpuMs() - cpuAtStart;
    std::printf("ready %.3f %lld %lld\n", cpu, static_cast<long long>(QApplication::allWidgets().size()),
                static_cast<long long>(QApplication::topLevelWidgets().size()));
    std::fflush(stdout);
}

// Starts `program` with `args` and times it to its "ready" and to its end.
inline ChildRun timeChild(const QString& program, const QStringList& args, const QProcessEnvironment& env)
{
    ChildRun run;
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    const auto t0 = Clock::now();
    p.start(program, args);
    while (p.state() != QProcess::NotRunning || p.bytesAvailable() > 0) {
        if (p.canReadLine() || p.waitForReadyRead(20000)) {
            while (p.canReadLine()) {
                const QList<QByteArray> words = p.readLine().trimmed().split(' ');
                if (words.value(0) == "ready" && run.toReady < 0) {
                    run.toReady = ms(Clock::now() - t0);
                    run.cpuAtReady = words.value(1).toDouble();
                    run.widgets = words.value(2).toInt();
                    run.windows = words.value(3).toInt();
                }
            }
        } else if (p.state() == QProcess::NotRunning) {
            break;
        }
    }
    p.waitForFinished(30000);
    run.toEnd = ms(Clock::now() - t0);
    if (p.exitCode() != 0) {
        std::fprintf(stderr, "%s child: exit code %d: %s\n", qPrintable(args.join(' ')), p.exitCode(),
                     p.readAllStandardError().constData());
        run.toReady = -1;
    }
    return run;
}

// The yardstick of a program's start-up (yardstickChild): what a developer would write instead, a
// plain Qt program that fills one touch screen with plain controls (kYardstickRows rows of
// kYardstickColumns buttons and labels a finger high on a 1280x720 window), shows and paints it
// and opens one database connection; timed, as the program is, in processor time from its
// QApplication made (see sayReady). It is the same in every run and for every program: it does
// not grow with what the program builds, so a program that builds more than it shows is seen
// (a peer as large as the program itself grew with it and hid it). Both pay alike for the fonts
// and for building, polishing, laying out and painting a control, so their ratio holds from one
// machine to another and beside other programs, where a bound in milliseconds or a ratio to an
// empty program measures the machine (the process's start, which an old machine pays ten times
// more for than a new one, is most of an empty program's time).
inline constexpr int kYardstickRows = 14, kYardstickColumns = 10;
// The yardstick's runs to each of the program's: it takes a tenth of the program's time, and a
// short run varies more with what else the machine does; more of them keep its median as steady
// as the program's.
inline constexpr int kYardsticksPerRun = 3;

// A program's cold start against the yardstick, both as whole processes: this benchmark started
// again as its child form `form` and as `--yardstick` (kYardsticksPerRun times), one after the
// other, `runs` times, offscreen, with RACEDAY_BENCH_FOLDER (the program's folder) and
// RACEDAY_BENCH_DB (the test database). Prints min / median / max of each to ready, to its end and in processor time, the
// program's time less its designed waits (`designedMs`), each run's processor times, and the
// ratio of the medians of processor time; the aims: every start of both reached its window, and
// the program's start-up took at most `aimRatio` times the yardstick's processor time (medians).
// Returns the exit code.
inline int compareStartUps(const char* who, const char* window, const QString& form, double designedMs,
                           double aimRatio, const QString& folder, const QString& database, int runs)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("RACEDAY_BENCH_FOLDER"), folder);
    env.insert(QStringLiteral("RACEDAY_BENCH_DB"), database);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    struct Runs {
        std::vector<double> ready, end, cpu;
        void add(const ChildRun& r)
        {
            if (r.toReady < 0)
                return;
            ready.push_back(r.toReady);
            end.push_back(r.toEnd);
            cpu.push_back(r.cpuAtReady);
        }
    } program, yardstick;
    const QString self = QCoreApplication::applicationFilePath();
    int widgets = 0, windows = 0;
    for (int i = 0; i < runs; ++i) {
        const ChildRun r = timeChild(self, {form}, env);
        program.add(r);
        if (r.toReady >= 0) {
            widgets = r.widgets;
            windows = r.windows;
        }
        for (int k = 0; k < kYardsticksPerRun; ++k)
            yardstick.add(timeChild(self, {QStringLiteral("--yardstick")}, env));
    }
    const Stats p = summary(program.ready), pc = summary(program.cpu), b = summary(yardstick.ready),
                bc = summary(yardstick.cpu);
    std::printf("%s's start-up as whole processes, %d runs, each followed by %d of the yardstick (%s built %d widgets "
                "on %d windows; the yardstick %d on one)\n",
                who, runs, kYardsticksPerRun, who, widgets, windows, kYardstickRows * kYardstickColumns + 1);
    const std::string name(who);
    print((name + ": process start to " + window).c_str(), p);
    print((name + ": whole process").c_str(), summary(program.end));
    print((name + ": processor time to " + window).c_str(), pc);
    print("yardstick: to ready", b);
    print("yardstick: whole", summary(yardstick.end));
    print("yardstick: processor time", bc);
    std::printf("  processor time of each run (%s / yardstick's, ms):", who);
    for (size_t i = 0; i < program.cpu.size(); ++i) {
        std::printf(" %.0f/", program.cpu[i]);
        for (size_t k = i * kYardsticksPerRun; k < (i + 1) * kYardsticksPerRun && k < yardstick.cpu.size(); ++k)
            std::printf("%s%.0f", k > i * kYardsticksPerRun ? "," : "", yardstick.cpu[k]);
    }
    std::printf("\n  %s's designed waits: %.0f ms; %s less them (median): %.1f ms\n", who, designedMs, who,
                p.median - designedMs);
    std::printf("  ratio %s / yardstick (medians): processor time %.2f\n", who, ratio(pc.median, bc.median));
    Aims aim;
    aim("every start of both reached its window",
        int(program.ready.size()) == runs && int(yardstick.ready.size()) == runs * kYardsticksPerRun);
    char what[160];
    std::snprintf(what, sizeof what, "%s's start-up within %.1fx the yardstick's processor time (medians)", who, aimRatio);
    aim(what, !program.cpu.empty() && !yardstick.cpu.empty() && ratio(pc.median, bc.median) <= aimRatio);
    return aim.exitCode();
}

// The yardstick's start-up: one 1280x720 window of kYardstickRows x kYardstickColumns plain
// buttons and labels a finger high, with texts, laid out, shown and painted, and one database
// connection opened (and closed again). False when it cannot connect.
inline bool yardstickStartUp(const platform::ConnectionParams& params)
{
    QWidget top;
    auto* grid = new QGridLayout(&top);
    for (int i = 0; i < kYardstickRows * kYardstickColumns; ++i) {
        QWidget* c = nullptr;
        if (i % 2)
            c = new QLabel(QStringLiteral("Label %1").arg(i));
        else
            c = new QPushButton(QStringLiteral("Button %1").arg(i));
        c->setMinimumHeight(platform::MinTouchHeight);
        grid->addWidget(c, i / kYardstickColumns, i % kYardstickColumns);
    }
    top.resize(1280, 720);
    top.show();
    QApplication::processEvents();
    platform::Connection c("yardstick");
    c.setParams(params);
    c.open();
    const bool connected = c.isConnected();
    c.close();
    return connected;
}

// The yardstick as a whole process (a benchmark's child form, `--yardstick`): a QApplication,
// then yardstickStartUp on the test database named by RACEDAY_BENCH_DB, then "ready".
inline int yardstickChild(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const double cpuAtStart = processCpuMs();
    const auto server = testsupport::ServerParams::fromEnvironment();
    platform::ConnectionParams p;
    p.hostName = server.host;
    p.port = unsigned(server.port);
    p.database = qEnvironmentVariable("RACEDAY_BENCH_DB");
    p.userName = server.user;
    p.password = server.password;
    if (!yardstickStartUp(p)) {
        std::fprintf(stderr, "yardstick child: no connection\n");
        return 1;
    }
    sayReady(cpuAtStart);
    return 0;
}

// The start-up window and the control-box check run for real (their own event loops); every
// other box or modal form is answered at once, as an officer clicking OK would.
class StartUpDialogs final : public platform::DialogService {
public:
    int messageDlg(const QString&, platform::DlgType, int, const QString&) override { return platform::mrOk; }
    int showModal(QWidget& form) override
    {
        const QString name = form.objectName();
        if (name == QLatin1String("Splash") || name == QLatin1String("ControlBoxForm")) {
            auto* dlg = qobject_cast<QDialog*>(&form);
            return dlg ? dlg->exec() : platform::mrCancel;
        }
        return platform::mrOk;
    }
    bool inputQuery(const QString&, const QString&, QString&, bool) override { return false; }
};

} // namespace bench
