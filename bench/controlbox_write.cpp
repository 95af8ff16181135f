// The control-box commands of the busiest race second, found by running a six-flight 321Go
// sequence through the race engine, sent as the program sends them at race time (TDM3 with its
// queued writes: the port's writer thread makes the 20 ms pause before each command) to the
// control-box stand-in on a pseudo-terminal. The baseline, run alternately in the same process,
// is the physical floor a developer's plain code has too: the same bytes written with write() on
// the same terminal, each after its 20 ms pause. Printed: min / median / max over the rounds of
// the time from the first call to the last command's bytes at the box, of the time the calls
// held the race second (the caller's thread), the ratio layer / plain, and the layer's time above
// the plain code's a command.
// Aims (exit code 1 when missed):
//   - the signal second's commands all at the box within 250 ms of the first call, in the worst
//     round: the horn and the lamps of a signal come together within the quarter second that
//     bench_raceclock_drift leaves for what follows the clock's tick. A deadline on the wall
//     clock, as a horn's is: the commands' own pauses (20 ms each) are 60 ms of it, and the worst
//     round measured 64-127 ms, quiet and beside eight busy loops;
//   - the calls hold the race second under 25 ms in the median round: a tenth of the quarter
//     second in which the signal must sound, so the clock never waits for the device long enough
//     to make a signal late. Calls that wrote themselves would hold it for every command's 20 ms
//     pause in every round (60 ms here); the median leaves out the rounds in which the scheduler
//     of a loaded machine took the processor from the caller (up to 13 ms beside eight busy
//     loops, against medians under 0.1 ms), which is the machine's and not the calls';
//   - the layer adds under 1 ms a command to the plain code (medians): the time is the pauses'
//     (0.1-0.3 ms measured, quiet and loaded).
//   bench_controlbox_write [--quick]
#include "tests/support/kestrel/enginerig.h"

#include "bench/benchutil.h"
#include "kestrelcore/dm3.h"
#include "tests/support/scripteddialogs.h"
#include "tools/controlbox/controlboxstandin.h"

#include <QApplication>

#include <cstdio>
#include <map>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

using bench::Clock;
using bench::ms;

struct Command {
    QString channel;
    bool on = false;
};

// The box commands of the race second that has the most of them, in their order.
std::vector<Command> busiestSecond(int& tick)
{
    rig::Rig r("321Go", 6);
    for (int n = 4; n <= 6; ++n)
        r.engine.StoreFlightBtn(n, "Flight " + QString::number(n));
    std::map<int, std::vector<Command>> byTick;
    r.start();
    while (r.day.status != 4 && r.rec.tick < 60 * 60)   // to the sequence's end
        r.second();
    for (const auto& [t, e] : r.rec.events) {
        const QStringList parts = e.split(' ');
        if (parts.size() == 2 && (parts[1] == "ON" || parts[1] == "OFF"))
            byTick[t].push_back({parts[0], parts[1] == "ON"});
    }
    std::vector<Command> most;
    for (const auto& [t, cmds] : byTick)
        if (cmds.size() > most.size()) {
            most = cmds;
            tick = t;
        }
    return most;
}

// Waits until the stand-in has received `count` commands in all.
void awaitCommands(controlbox::ControlBoxStandIn& box, qsizetype count)
{
    while (box.commands().size() < count)
        box.service(1000);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testsupport::ScriptedDialogs dialogs;
    int tick = 0;
    const std::vector<Command> signal = busiestSecond(tick);
    if (signal.empty()) {
        std::fprintf(stderr, "the sequence sent no box command\n");
        return 1;
    }

    controlbox::ControlBoxStandIn box;
    if (!box.isValid()) {
        std::fprintf(stderr, "no pseudo-terminal: %s\n", qPrintable(box.errorString()));
        return 1;
    }
    TDM3 dm3(nullptr, QStringLiteral(RACEDAY_SOURCE_DIR "/data/hardware_cmds.ini"));
    dm3.setLog([](const QString&, int) {});
    dm3.InitSerialPort(QStringList{QStringLiteral("PortNum=1"), QStringLiteral("COM1=") + box.devicePath()});
    if (!dm3.VaComm1.open()) {
        std::fprintf(stderr, "cannot open the port: %s\n", qPrintable(dm3.VaComm1.errorString()));
        return 1;
    }
    dm3.BoxCommsOK = true;
    dm3.QueuedWrites = true;   // as at race time
    const int plainFd = ::open(box.devicePath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    if (plainFd < 0)
        return 1;
    std::vector<QByteArray> bytes;
    for (const Command& c : signal)
        bytes.push_back(dm3.LbxCommand(c.channel, c.on).toLatin1());

    const qsizetype k = qsizetype(signal.size());
    const int rounds = bench::quickRun(argc, argv) ? 5 : 40;
    std::vector<double> layer, plain, held;
    qsizetype received = 0;
    for (int i = 0; i < rounds; ++i) {
        const auto t0 = Clock::now();
        for (const Command& c : signal)
            dm3.SendLBXLampCmd(c.channel, c.on);
        held.push_back(ms(Clock::now() - t0));
        awaitCommands(box, received += k);
        layer.push_back(ms(Clock::now() - t0));
        QCoreApplication::processEvents();   // the box's replies, as the program handles them

        const auto p0 = Clock::now();
        for (const QByteArray& b : bytes) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            [[maybe_unused]] const ssize_t n = ::write(plainFd, b.constData(), size_t(b.size()));
        }
        awaitCommands(box, received += k);
        plain.push_back(ms(Clock::now() - p0));
    }
    ::close(plainFd);

    const bench::Stats l = bench::summary(layer), p = bench::summary(plain), h = bench::summary(held);
    QStringList names;
    for (const Command& c : signal)
        names << c.channel + (c.on ? " on" : " off");
    std::printf("the busiest race second of six-flight 321Go (second %d): %lld commands (%s), %d rounds\n", tick,
                static_cast<long long>(k), qPrintable(names.join(", ")), rounds);
    bench::print("TDM3 queued writes: first call -> all at box", l);
    bench::print("plain write()s, 20 ms pause each (baseline)", p);
    bench::print("the calls' hold on the race second", h);
    const double above = (l.median - p.median) / double(k);
    std::printf("  ratio layer / plain (medians): %.3f; the layer above the plain code: %.3f ms a command\n",
                bench::ratio(l.median, p.median), above);
    bench::Aims aim;
    aim("the second's commands all at the box within 250 ms", l.max < 250.0);
    aim("the calls hold the race second under 25 ms in the median round (a tenth of a signal's quarter second)",
        h.median < 25.0);
    aim("the layer adds under 1 ms a command to the plain code", above < 1.0);
    return aim.exitCode();
}
