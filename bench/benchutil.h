#pragma once
// Timing helpers shared by the benchmarks.
#include "platform/db/connection.h"
#include "platform/ui/dialogs.h"
#include "tests/support/testdatabase.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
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

// A whole process timed from its start: the moment it said "ready <processor ms>" on a line of
// its own, and its end.
struct ChildRun {
    double toReady = -1, toEnd = -1, cpuAtReady = -1;   // ms; -1: not reached
};

// Said by a child once it is ready: "ready" and the processor time (ms) the whole process has
// used so far.
inline void sayReady()
{
    std::printf("ready %.3f\n", processCpuMs());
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

// A program's cold start against a bare Qt program's (bareChild), both as whole processes: this
// benchmark started again as its child form `form` and as `--bare`, one after the other, `runs`
// times, offscreen, with RACEDAY_BENCH_FOLDER (the program's folder) and RACEDAY_BENCH_DB (the
// test database). Prints min / median / max of each to ready, to its end and in processor time, the
// program's time less its designed waits (`designedMs`), and the ratios to the bare program; the
// aims: every start of both reached its window, and the program's start-up took at most
// kStartUpRatio times the bare program's processor time (medians). Returns the exit code.
// A program's start-up against the bare program's, in processor time (medians of runs taken
// alternately): what the program builds beyond one window and one connection (every window it
// keeps, its settings, its checks) costs at most this many bare starts. Processor time grows with
// the load of a shared machine (the bare program's from 66 ms on a quiet machine to 145 ms beside
// builds), for both alike: the ratio stays where an absolute bound would measure the machine.
inline constexpr double kStartUpRatio = 6.0;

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
    } program, bare;
    const QString self = QCoreApplication::applicationFilePath();
    for (int i = 0; i < runs; ++i) {
        program.add(timeChild(self, {form}, env));
        bare.add(timeChild(self, {QStringLiteral("--bare")}, env));
    }
    const Stats p = summary(program.ready), pc = summary(program.cpu), b = summary(bare.ready), bc = summary(bare.cpu);
    std::printf("%s's start-up as whole processes, %d runs each, alternately\n", who, runs);
    const std::string name(who);
    print((name + ": process start to " + window).c_str(), p);
    print((name + ": whole process").c_str(), summary(program.end));
    print((name + ": processor time to " + window).c_str(), pc);
    print("bare Qt + one connection: to ready", b);
    print("bare Qt + one connection: whole", summary(bare.end));
    print("bare Qt + one connection: processor time", bc);
    std::printf("  %s's designed waits: %.0f ms; %s less them (median): %.1f ms\n", who, designedMs, who,
                p.median - designedMs);
    std::printf("  ratio %s / bare (medians): to ready %.1f, less the designed waits %.1f, processor time %.1f\n", who,
                ratio(p.median, b.median), ratio(p.median - designedMs, b.median), ratio(pc.median, bc.median));
    Aims aim;
    aim("every start of both reached its window", int(program.ready.size()) == runs && int(bare.ready.size()) == runs);
    aim(name + "'s start-up within " + std::to_string(int(kStartUpRatio)) + "x the bare program's processor time (medians)",
        !program.cpu.empty() && !bare.cpu.empty() && ratio(pc.median, bc.median) <= kStartUpRatio);
    return aim.exitCode();
}

// What a developer's bare program does to start: one window shown and one database connection
// opened (and closed again). The baseline of the start-up benchmarks. False when it cannot connect.
inline bool bareStartUp(const platform::ConnectionParams& params)
{
    QWidget w;
    w.resize(1280, 720);
    w.show();
    QApplication::processEvents();
    platform::Connection c("bare");
    c.setParams(params);
    c.open();
    const bool connected = c.isConnected();
    c.close();
    return connected;
}

// The bare program as a whole process (a benchmark's child form, `--bare`): a QApplication, then
// bareStartUp on the test database named by RACEDAY_BENCH_DB, then "ready".
inline int bareChild(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const auto server = testsupport::ServerParams::fromEnvironment();
    platform::ConnectionParams p;
    p.hostName = server.host;
    p.port = unsigned(server.port);
    p.database = qEnvironmentVariable("RACEDAY_BENCH_DB");
    p.userName = server.user;
    p.password = server.password;
    if (!bareStartUp(p)) {
        std::fprintf(stderr, "bare child: no connection\n");
        return 1;
    }
    sayReady();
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
