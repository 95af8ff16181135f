#pragma once
#include "platform/timer/uitimer.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>

namespace platform {

// A press held still opens the widget's pop-up menu, as a right-click does: the means to reach a
// context menu on a touch screen without a mouse. Watch() the widgets whose menu a hold should
// give (for a scroll area, its viewport). A left press on a watched widget that it or a child did
// not take starts the hold; a release or a move of the finger before HoldMs cancels it, so taps
// and drags open no menu. When the hold is up the widget under the press gets the context-menu
// request at that point, whatever its context-menu policy says.
class THoldForMenu : public QObject {
    Q_OBJECT
public:
    static constexpr int DefaultHoldMs = 800;

    explicit THoldForMenu(QObject* parent, int holdMs = DefaultHoldMs);

    void Watch(QWidget* w);
    // True while a press is being held and no menu has been asked for yet.
    bool Holding() const { return timer_.Enabled(); }
    // The hold's timer (a test may Tick() it rather than wait).
    TUITimer& Timer() { return timer_; }
    // Ends the hold without a menu (a control that took the finger's release stops it).
    void Cancel();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void holdElapsed();

    TUITimer timer_;
    QPointer<QWidget> target_;
    QPoint pos_;        // in target_'s coordinates
    QPoint globalPos_;
    ulong pressTime_ = 0;
};

} // namespace platform
