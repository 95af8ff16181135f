#pragma once
// The X server's own pointer, moved and pressed through its test extension: the events come to the
// programs exactly as a mouse's or a finger's do (grabs, the drag's own loop and the window under
// the pointer included), not as events handed to one window.
#include <QObject>
#include <QPoint>
#include <QString>

class QWidget;

namespace desktop {

class RealPointer {
public:
    // Connects to the display of DISPLAY; on failure Ready() is false and WhyNot() says why.
    RealPointer();
    ~RealPointer();
    RealPointer(const RealPointer&) = delete;
    RealPointer& operator=(const RealPointer&) = delete;

    bool Ready() const { return display_ != nullptr; }
    QString WhyNot() const { return whyNot_; }

    // Each call returns once the server has taken the event (screen coordinates).
    void MoveTo(QPoint global);
    void Press();
    void Release();

private:
    void button(bool down);
    void* display_ = nullptr;   // the Xlib connection (Display*), kept out of the header
    QString whyNot_;
};

// The X server's pointer as a finger: each step returns once the program has seen it (a press that
// opens a menu or a box returns once that has closed again: the program sees the press first).
class Finger : public QObject {
public:
    Finger();
    bool Ready() const { return pointer_.Ready(); }
    void Down(QWidget& on, QPoint at);
    // Moves a few pixels a step to `at` on `on`, seen by the program at each step.
    void Slide(QWidget& on, QPoint at);
    void Up();
    void Tap(QWidget& on, QPoint at);

protected:
    bool eventFilter(QObject*, QEvent* e) override;

private:
    void moveTo(QPoint global);
    RealPointer pointer_;
    QPoint seen_{-1, -1};
    bool pressed_ = false;
    bool released_ = false;
};

} // namespace desktop
