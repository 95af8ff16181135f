// From a call of TDM3::SendLBXLampCmd to the command's bytes arriving at the control-box stand-in,
// against a plain write() of the same bytes on the same pseudo-terminal, run alternately in the
// same process. Every box command waits 20 ms before it is written; that pause is the floor, and
// the figure that matters is how far above it the layer adds (aim: under 1 ms).
#include "bench/benchutil.h"
#include "kestrelcore/dm3.h"
#include "tools/controlbox/controlboxstandin.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

using bench::Clock;
using bench::ms;
// Waits until the stand-in has received `count` commands in all.
void awaitCommands(controlbox::ControlBoxStandIn& box, qsizetype count)
{
    while (box.commands().size() < count)
        box.service(1000);
}

struct Stats {
    std::vector<double> v;
    double mean() const
    {
        double s = 0;
        for (double x : v)
            s += x;
        return v.empty() ? 0 : s / double(v.size());
    }
    double median() const
    {
        std::vector<double> c = v;
        std::sort(c.begin(), c.end());
        return c.empty() ? 0 : c[c.size() / 2];
    }
    double worst() const { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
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
    const int plainFd = ::open(box.devicePath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    if (plainFd < 0)
        return 1;

    const int rounds = argc > 1 ? std::max(10, atoi(argv[1])) : 100;
    Stats layer, plain;
    qsizetype received = 0;
    for (int i = 0; i < rounds; ++i) {
        const bool on = i % 2 == 0;
        auto t0 = Clock::now();
        dm3.SendLBXLampCmd(QStringLiteral("B1"), on);
        awaitCommands(box, ++received);
        layer.v.push_back(ms(Clock::now() - t0));

        const char* cmd = on ? "BN1C1\r" : "BF1B9\r";
        t0 = Clock::now();
        [[maybe_unused]] const ssize_t n = ::write(plainFd, cmd, 6);
        awaitCommands(box, ++received);
        plain.v.push_back(ms(Clock::now() - t0));
        QCoreApplication::processEvents();      // the box's replies, as the program handles them
    }
    ::close(plainFd);

    const double floorMs = 20.0;
    std::printf("control-box command, %d rounds (ms)        mean   median   worst\n", rounds);
    std::printf("  SendLBXLampCmd -> bytes at the box      %7.3f %7.3f %7.3f\n", layer.mean(), layer.median(), layer.worst());
    std::printf("  plain write() -> bytes at the box       %7.3f %7.3f %7.3f\n", plain.mean(), plain.median(), plain.worst());
    std::printf("  layer above the 20 ms pause             %7.3f %7.3f\n", layer.mean() - floorMs, layer.median() - floorMs);
    std::printf("  ratio layer / (20 ms + plain write)     %7.3f\n", layer.median() / (floorMs + plain.median()));
    std::printf("  aim: under 1 ms above the pause: %s\n", layer.median() - floorMs < 1.0 ? "met" : "NOT met");
    return 0;
}
