#pragma once
// Timing helpers shared by the benchmarks.
#include "platform/db/connection.h"
#include "platform/ui/dialogs.h"
#include "tests/support/testdatabase.h"

#include <QApplication>
#include <QDialog>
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
