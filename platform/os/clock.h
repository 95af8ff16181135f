#pragma once
#include <QDateTime>

namespace platform {

// The one source of "now" for system code. Tests install a fake (tests/support/fakeclock.h).
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    // Milliseconds of a monotonic counter (the tick count / performance counter of the design).
    virtual qint64 tickMs() const = 0;
};

Clock& clock();
// Installs a clock; nullptr restores the system clock. The caller keeps ownership.
void setClock(Clock* c);

inline QDateTime Now() { return clock().now(); }
inline QDate Date() { return clock().now().date(); }

} // namespace platform
