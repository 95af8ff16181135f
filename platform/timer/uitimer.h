#pragma once
#include <QObject>
#include <functional>

namespace platform {

// The design's user-interface timer: Interval in milliseconds, Enabled, OnTimer. Ticks arrive on
// the UI thread through the exception dispatcher. A timer that is disabled (or whose Interval is
// 0) delivers no further tick, also none that was already due. Changing Interval restarts the
// period, as in the design.
class TUITimer : public QObject {
    Q_OBJECT
public:
    explicit TUITimer(QObject* parent = nullptr, int interval = 1000, bool enabled = false);
    ~TUITimer() override;

    int Interval() const { return interval_; }
    void SetInterval(int ms);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool on);

    int Tag = 0;
    std::function<void(QObject* sender)> OnTimer;

    // The running Qt timer's id, -1 when none (a test can deliver a tick as a QTimerEvent).
    int TimerId() const { return timerId_; }
    // Runs one tick now, as if the period had elapsed (nothing while disabled).
    void Tick();

protected:
    void timerEvent(QTimerEvent* e) override;

private:
    void restart();
    int interval_;
    bool enabled_;
    int timerId_ = -1;
};

} // namespace platform
