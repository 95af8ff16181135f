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
// not take starts the hold. From then on every event of the program is seen, whichever widget it
// goes to and whoever takes it: the finger's release, a move of it, a drag or another press
// before HoldMs cancels the hold, so taps and drags open no menu, also where a control acts on
// the release or the move itself and keeps them from its parents. When the hold is up the widget
// under the press gets the context-menu request at that point, whatever its context-menu policy
// says, and the menu it opens gets entries a finger can hit (ApplyTouchSizes).
class THoldForMenu : public QObject {
    Q_OBJECT
public:
    static constexpr int DefaultHoldMs = 800;

    explicit THoldForMenu(QObject* parent, int holdMs = DefaultHoldMs);
    ~THoldForMenu() override;

    void Watch(QWidget* w);
    // True while a press is being held and no menu has been asked for yet.
    bool Holding() const { return timer_.Enabled(); }
    // The hold's timer (a test may Tick() it rather than wait).
    TUITimer& Timer() { return timer_; }
    // Ends the hold without a menu.
    void Cancel();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void pressed(QObject* watched, const QMouseEvent& me);
    // True when `e`, seen anywhere while holding, means the finger is not holding still.
    bool endsHold(QObject* watched, QEvent* e) const;
    void watchProgram(bool on);
    void holdElapsed();

    TUITimer timer_;
    QList<QPointer<QWidget>> watched_;
    bool watchingProgram_ = false;
    QPointer<QWidget> target_;
    QPoint pos_;        // in target_'s coordinates
    QPoint globalPos_;
    ulong pressTime_ = 0;
};

} // namespace platform
