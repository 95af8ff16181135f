#pragma once
// The event loop turned by a test until what it waits for holds: queued signals, posted events and
// what other threads hand over (a database queue, a serial port's reader) come as posted events.
#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

namespace testsupport {

// Handles posted events until `done` holds; false once `limitMs` have passed without it.
inline bool PumpUntil(const std::function<bool()>& done, int limitMs)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

} // namespace testsupport
