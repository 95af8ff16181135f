/*
 * Wraps one Qt precise timer. Each change of interval or enabled state kills the running timer and
 * starts a fresh one when the timer is enabled with a positive interval. Each tick is checked
 * against the current id before OnTimer runs through Dispatch.
 */
#include "platform/timer/uitimer.h"

#include "platform/os/dispatch.h"

#include <QTimerEvent>

namespace platform {

TUITimer::TUITimer(QObject* parent, int interval, bool enabled)
    : QObject(parent), interval_(interval), enabled_(enabled)
{
    restart();
}

TUITimer::~TUITimer()
{
    if (timerId_ >= 0)
        killTimer(timerId_);
}

void TUITimer::SetInterval(int ms)
{
    if (ms == interval_)
        return;
    interval_ = ms;
    restart();
}

void TUITimer::SetEnabled(bool on)
{
    if (on == enabled_)
        return;
    enabled_ = on;
    restart();
}

void TUITimer::restart()
{
    if (timerId_ >= 0) {
        killTimer(timerId_);
        timerId_ = -1;
    }
    if (enabled_ && interval_ > 0) {
        const int id = startTimer(interval_, Qt::PreciseTimer);
        // startTimer returns 0 when it fails; that is stored as -1, so no stray tick can match.
        timerId_ = id > 0 ? id : -1;
    }
}

void TUITimer::timerEvent(QTimerEvent* e)
{
    // A tick of a timer that has since been stopped or restarted is not delivered.
    if (timerId_ < 0 || e->timerId() != timerId_)
        return;
    Tick();
}

void TUITimer::Tick()
{
    if (!enabled_ || interval_ <= 0 || !OnTimer)
        return;
    Dispatch(this, [this] { OnTimer(this); });
}

} // namespace platform
