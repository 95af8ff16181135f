/*
 * Supplies the program's clock: an installed one when set, else a system clock built on first use,
 * whose monotonic tick count starts from that first use.
 */
#include "platform/os/clock.h"

#include <QElapsedTimer>

namespace platform {
namespace {

class SystemClock final : public Clock {
public:
    SystemClock() { timer_.start(); }
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    qint64 tickMs() const override { return timer_.elapsed(); }

private:
    QElapsedTimer timer_;
};

SystemClock& systemClock()
{
    static SystemClock c;
    return c;
}

Clock* installed = nullptr;

} // namespace

Clock& clock() { return installed ? *installed : systemClock(); }
void setClock(Clock* c) { installed = c; }

} // namespace platform
