#include "platform/ui/holdmenu.h"

#include "platform/ui/buttons.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>

namespace platform {

namespace {

// While a hold's request is delivered: every menu that it opens gets touch-sized entries before
// it is laid out (a menu made for the request), or as it shows (a menu kept by its window).
class TTouchMenus final : public QObject {
public:
    TTouchMenus() { qApp->installEventFilter(this); }
    ~TTouchMenus() override { qApp->removeEventFilter(this); }
    TTouchMenus(const TTouchMenus&) = delete;
    TTouchMenus& operator=(const TTouchMenus&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Polish || e->type() == QEvent::Show)
            if (auto* menu = qobject_cast<QMenu*>(watched); menu && !TouchSized(*menu)) {
                ApplyTouchSizes(menu);
                if (menu->isVisible())
                    menu->resize(menu->sizeHint());
            }
        return false;
    }
};

} // namespace

THoldForMenu::THoldForMenu(QObject* parent, int holdMs) : QObject(parent), timer_(this, holdMs, false)
{
    timer_.OnTimer = [this](QObject*) { holdElapsed(); };
}

THoldForMenu::~THoldForMenu() { watchProgram(false); }

void THoldForMenu::Watch(QWidget* w)
{
    if (!w)
        return;
    w->installEventFilter(this);
    watched_.append(w);
}

void THoldForMenu::Cancel()
{
    timer_.SetEnabled(false);
    target_.clear();
    watchProgram(false);
}

void THoldForMenu::watchProgram(bool on)
{
    if (on == watchingProgram_ || !qApp)
        return;
    watchingProgram_ = on;
    if (on)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

bool THoldForMenu::eventFilter(QObject* watched, QEvent* e)
{
    if (Holding() && endsHold(watched, e))
        Cancel();
    // A press that came up to a watched widget untaken starts a hold.
    if (e->type() == QEvent::MouseButtonPress && !Holding() && watched_.contains(qobject_cast<QWidget*>(watched)))
        pressed(watched, *static_cast<QMouseEvent*>(e));
    return false;
}

void THoldForMenu::pressed(QObject* watched, const QMouseEvent& me)
{
    auto* w = qobject_cast<QWidget*>(watched);
    if (me.button() != Qt::LeftButton || !w)
        return;
    target_ = w;
    pos_ = me.position().toPoint();
    globalPos_ = me.globalPosition().toPoint();
    pressTime_ = me.timestamp();
    timer_.SetEnabled(true);
    watchProgram(true);
}

bool THoldForMenu::endsHold(QObject* watched, QEvent* e) const
{
    switch (e->type()) {
    case QEvent::MouseButtonPress:
        // The same press passed on from a child to its parents is still the press being held.
        return static_cast<QMouseEvent*>(e)->timestamp() != pressTime_;
    case QEvent::MouseMove:
        // A finger that slides is scrolling or dragging, not holding: stop before a drag can start.
        return (static_cast<QMouseEvent*>(e)->globalPosition().toPoint() - globalPos_).manhattanLength()
               >= std::min(8, QApplication::startDragDistance());
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::DragEnter:
    case QEvent::Drop:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        return true;
    case QEvent::Hide:
    case QEvent::WindowDeactivate:
        // The widget held, or its window, went away.
        return target_ && (watched == target_ || watched == target_->window());
    default:
        return false;
    }
}

void THoldForMenu::holdElapsed()
{
    QPointer<QWidget> w = target_;
    const QPoint pos = pos_, globalPos = globalPos_;
    Cancel();
    if (!w)
        return;
    // Delivered as a right-click's request is: passed up to the parents while none takes it.
    TTouchMenus touchMenus;
    QContextMenuEvent request(QContextMenuEvent::Mouse, pos, globalPos);
    QApplication::sendEvent(w, &request);
}

} // namespace platform
