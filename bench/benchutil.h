#pragma once
// Timing helpers shared by the benchmarks.
#include "platform/db/connection.h"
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

// A program's start-up against its peer's (peerChild), in processor time (medians of runs taken
// alternately): the peer is what a developer would write instead, a plain Qt program that builds
// as many widgets on as many windows as the program did, lays each window out, shows one and opens
// one connection; each timed from its QApplication made (see sayReady). Both pay alike for the
// fonts and for building, polishing and laying out a widget, so the ratio holds from one machine
// to another and beside other programs, where a bound in milliseconds or a ratio to an empty
// program measures the machine (the process's start, which an old machine pays ten times more
// for than a new one, is most of an empty program's time). What the program does beyond its peer
// (its settings, its checks, the database reads, its own controls' looks) costs at most this much
// more: Kestrel measured 3.6-4.6 and Plover 3.0-3.9, quiet and beside eight busy loops (counted in
// instructions, which no machine changes, Kestrel's start-up was 3.2 times its peer's, and 4.6
// times while each of its buttons made and styled a status box and a badge, shown or not); the
// rest is the margin for the noise of seven runs and for what a machine does faster or slower for
// one than for the other.
inline constexpr double kStartUpPeerRatio = 6.0;

// A program's cold start against its peer's, both as whole processes: this benchmark started again
// as its child form `form` and as `--peer <widgets> <windows>` (with the counts the program's child
// told), one after the other, `runs` times, offscreen, with RACEDAY_BENCH_FOLDER (the program's
// folder) and RACEDAY_BENCH_DB (the test database). Prints min / median / max of each to ready, to
// its end and in processor time, the program's time less its designed waits (`designedMs`), and the
// ratios to the peer; the aims: every start of both reached its window, and the program's
// start-up took at most kStartUpPeerRatio times the peer's processor time (medians). Returns the
// exit code.
inline int compareStartUps(const char* who, const char* window, const QString& form, double designedMs,
                           const QString& folder, const QString& database, int runs)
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
    } program, peer;
    const QString self = QCoreApplication::applicationFilePath();
    int widgets = 0, windows = 0;
    for (int i = 0; i < runs; ++i) {
        const ChildRun r = timeChild(self, {form}, env);
        program.add(r);
        if (r.toReady >= 0) {
            widgets = r.widgets;
            windows = r.windows;
        }
        peer.add(timeChild(self, {QStringLiteral("--peer"), QString::number(widgets), QString::number(windows)}, env));
    }
    const Stats p = summary(program.ready), pc = summary(program.cpu), b = summary(peer.ready), bc = summary(peer.cpu);
    std::printf("%s's start-up as whole processes, %d runs each, alternately with its peer (%d widgets on %d windows)\n",
                who, runs, widgets, windows);
    const std::string name(who);
    print((name + ": process start to " + window).c_str(), p);
    print((name + ": whole process").c_str(), summary(program.end));
    print((name + ": processor time to " + window).c_str(), pc);
    print("peer: to ready", b);
    print("peer: whole", summary(peer.end));
    print("peer: processor time", bc);
    std::printf("  %s's designed waits: %.0f ms; %s less them (median): %.1f ms\n", who, designedMs, who,
                p.median - designedMs);
    std::printf("  ratio %s / peer (medians): to ready %.1f, less the designed waits %.1f, processor time %.2f\n", who,
                ratio(p.median, b.median), ratio(p.median - designedMs, b.median), ratio(pc.median, bc.median));
    Aims aim;
    aim("every start of both reached its window", int(program.ready.size()) == runs && int(peer.ready.size()) == runs);
    char what[160];
    std::snprintf(what, sizeof what, "%s's start-up within %.1fx its peer's processor time (medians)", who,
                  kStartUpPeerRatio);
    aim(what, !program.cpu.empty() && !peer.cpu.empty() && ratio(pc.median, bc.median) <= kStartUpPeerRatio);
    return aim.exitCode();
}

// The peer of a program's start-up: `widgets` plain buttons and labels, with texts, in grids on
// `windows` windows, each window laid out (as a window is before it first shows), the first shown
// at 1280x720 and painted, and one database connection opened (and closed again). False when it
// cannot connect.
inline bool peerStartUp(const platform::ConnectionParams& params, int widgets, int windows)
{
    windows = std::max(1, windows);
    const int perWindow = std::max(0, widgets - windows) / windows;
    std::vector<std::unique_ptr<QWidget>> shown;
    for (int w = 0; w < windows; ++w) {
        auto top = std::make_unique<QWidget>();
        auto* grid = new QGridLayout(top.get());
        for (int i = 0; i < perWindow; ++i) {
            QWidget* c = nullptr;
            if (i % 2)
                c = new QLabel(QStringLiteral("Label %1").arg(i));
            else
                c = new QPushButton(QStringLiteral("Button %1").arg(i));
            grid->addWidget(c, i / 8, i % 8);
        }
        top->adjustSize();
        shown.push_back(std::move(top));
    }
    shown.front()->resize(1280, 720);
    shown.front()->show();
    QApplication::processEvents();
    platform::Connection c("peer");
    c.setParams(params);
    c.open();
    const bool connected = c.isConnected();
    c.close();
    return connected;
}

// The peer as a whole process (a benchmark's child form, `--peer <widgets> <windows>`): a
// QApplication, then peerStartUp on the test database named by RACEDAY_BENCH_DB, then "ready".
inline int peerChild(int argc, char** argv)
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
    const int widgets = argc > 2 ? std::atoi(argv[2]) : 0, windows = argc > 3 ? std::atoi(argv[3]) : 1;
    if (!peerStartUp(p, widgets, windows)) {
        std::fprintf(stderr, "peer child: no connection\n");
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
