#include "platform/ui/holdmenu.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMouseEvent>

namespace platform {

THoldForMenu::THoldForMenu(QObject* parent, int holdMs) : QObject(parent), timer_(this, holdMs, false)
{
    timer_.OnTimer = [this](QObject*) { holdElapsed(); };
}

void THoldForMenu::Watch(QWidget* w)
{
    if (w)
        w->installEventFilter(this);
}

void THoldForMenu::Cancel()
{
    timer_.SetEnabled(false);
    target_.clear();
}

bool THoldForMenu::eventFilter(QObject* watched, QEvent* e)
{
    switch (e->type()) {
    case QEvent::MouseButtonPress: {
        auto* me = static_cast<QMouseEvent*>(e);
        // A press that a watched child passed on to a watched parent is the same press: the
        // innermost widget keeps it.
        if (Holding() && me->timestamp() == pressTime_)
            break;
        Cancel();
        auto* w = qobject_cast<QWidget*>(watched);
        if (me->button() != Qt::LeftButton || !w)
            break;
        target_ = w;
        pos_ = me->position().toPoint();
        globalPos_ = me->globalPosition().toPoint();
        pressTime_ = me->timestamp();
        timer_.SetEnabled(true);
        break;
    }
    case QEvent::MouseMove:
        // A finger that slides is scrolling or dragging, not holding: stop before a drag can start.
        if (Holding() && (static_cast<QMouseEvent*>(e)->globalPosition().toPoint() - globalPos_).manhattanLength()
                             >= std::min(8, QApplication::startDragDistance()))
            Cancel();
        break;
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::DragEnter:
    case QEvent::Hide:
    case QEvent::WindowDeactivate:
        if (Holding())
            Cancel();
        break;
    default:
        break;
    }
    return false;
}

void THoldForMenu::holdElapsed()
{
    QPointer<QWidget> w = target_;
    const QPoint pos = pos_, globalPos = globalPos_;
    Cancel();
    if (!w)
        return;
    // Delivered as a right-click's request is: passed up to the parents while none takes it.
    QContextMenuEvent request(QContextMenuEvent::Mouse, pos, globalPos);
    QApplication::sendEvent(w, &request);
}

} // namespace platform
