/*
 * A test clock that stands still until it is set or advanced; it registers itself as the platform
 * clock while it lives and unregisters on destruction.
 */
#pragma once
#include "platform/os/clock.h"

namespace testsupport {

// A clock that only moves when told; installed for its lifetime.
class FakeClock final : public platform::Clock {
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2026, 6, 13), QTime(14, 0, 0)))
        : now_(std::move(start)) { platform::setClock(this); }
    ~FakeClock() override { platform::setClock(nullptr); }
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    QDateTime now() const override { return now_; }
    qint64 tickMs() const override { return tick_; }

    void set(const QDateTime& t) { now_ = t; }
    // Moves the date-time and the millisecond tick together; set() moves only the date-time and
    // leaves tickMs() as it was.
    void advanceMs(qint64 ms) { now_ = now_.addMSecs(ms); tick_ += ms; }
    void advanceSecs(qint64 s) { advanceMs(s * 1000); }

private:
    QDateTime now_;
    qint64 tick_ = 0;
};

} // namespace testsupport
