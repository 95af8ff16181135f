// controlbox: a stand-in for the lamp-and-sound control box on a pseudo-terminal.
//   controlbox [--silent] [--delay MS] [--record FILE]
// Prints the terminal's device path on the first line of its output, then answers commands until
// it is stopped (SIGINT or SIGTERM). Point Kestrel at it with [CommPort] PortNum=1 and COM1=<path>.
#include "tools/controlbox/controlboxstandin.h"

#include <QCoreApplication>
#include <QStringList>

#include <csignal>
#include <cstdio>

#include <unistd.h>

namespace {
volatile std::sig_atomic_t stopRequested = 0;
void onSignal(int) { stopRequested = 1; }
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    controlbox::ControlBoxStandIn box;
    if (!box.isValid()) {
        std::fprintf(stderr, "controlbox: %s\n", qPrintable(box.errorString()));
        return 1;
    }
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--silent")) {
            box.setSilent(true);
        } else if (a == QLatin1String("--delay") && i + 1 < args.size()) {
            box.setReplyDelayMs(args[++i].toInt());
        } else if (a == QLatin1String("--record") && i + 1 < args.size()) {
            const QString file = args[++i];
            if (!box.setRecordFile(file)) {
                std::fprintf(stderr, "controlbox: cannot write %s\n", qPrintable(file));
                return 1;
            }
        } else {
            std::fprintf(stderr, "usage: controlbox [--silent] [--delay MS] [--record FILE]\n");
            return 2;
        }
    }
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    std::printf("%s\n", qPrintable(box.devicePath()));
    std::fflush(stdout);
    box.start();
    while (!stopRequested)
        ::pause();
    box.stop();
    return 0;
}
