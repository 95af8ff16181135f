/*
 * Drives the X server's pointer through the XTEST extension and waits until Qt has seen each step.
 * RealPointer holds one Xlib connection; it stays null when the display or the extension is
 * missing, and then every move and button call does nothing. Finger filters all application
 * events: spontaneous moves, presses and releases set its fields, which Down, Up and moveTo reset
 * or compare before waiting on them.
 */
#include "tests/desktop/pointer.h"

#include "tests/desktop/bench.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QWidget>
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace desktop {
namespace {

Display* dpy(void* d) { return static_cast<Display*>(d); }

} // namespace

RealPointer::RealPointer()
{
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        whyNot_ = QStringLiteral("cannot connect to the X server of DISPLAY");
        return;
    }
    int event = 0, error = 0, major = 0, minor = 0;
    // A server without XTEST is refused here with a reason, and the connection is closed because
    // display_ stays null.
    if (!XTestQueryExtension(d, &event, &error, &major, &minor)) {
        whyNot_ = QStringLiteral("the X server has no test extension (XTEST)");
        XCloseDisplay(d);
        return;
    }
    display_ = d;
}

RealPointer::~RealPointer()
{
    if (display_)
        XCloseDisplay(dpy(display_));
}

void RealPointer::MoveTo(QPoint global)
{
    if (!display_)
        return;
    // Screen -1 means the current screen; XSync makes the call return only after the server has
    // processed the fake event.
    XTestFakeMotionEvent(dpy(display_), -1, global.x(), global.y(), CurrentTime);
    XSync(dpy(display_), False);
}

void RealPointer::Press() { button(true); }
void RealPointer::Release() { button(false); }

void RealPointer::button(bool down)
{
    if (!display_)
        return;
    // Button 1 is the primary (left) button.
    XTestFakeButtonEvent(dpy(display_), 1, down ? True : False, CurrentTime);
    XSync(dpy(display_), False);
}

// ---- the finger ------------------------------------------------------------------------------------

Finger::Finger() { qApp->installEventFilter(this); }

void Finger::Down(QWidget& on, QPoint at)
{
    moveTo(on.mapToGlobal(at));
    // Cleared before the press so that the wait below sees only this press.
    pressed_ = false;
    pointer_.Press();
    EXPECT_TRUE(WaitUntil([this] { return pressed_; })) << "the press did not come\n" << OnScreen().toStdString();
}

void Finger::Slide(QWidget& on, QPoint at)
{
    const QPoint end = on.mapToGlobal(at);
    while (seen_ != end) {
        const QPoint left = end - seen_;
        // Steps of about 8 pixels: 40 pixels left to go gives 40/8 = 5 and a step of 8; under 16
        // pixels the divisor is 1 and the rest is covered in one move.
        moveTo(seen_ + left / std::max(1, std::max(std::abs(left.x()), std::abs(left.y())) / 8));
    }
}

void Finger::Up()
{
    released_ = false;
    pointer_.Release();
    EXPECT_TRUE(WaitUntil([this] { return released_; })) << "the release did not come\n" << OnScreen().toStdString();
}

void Finger::Tap(QWidget& on, QPoint at)
{
    Down(on, at);
    Up();
}

bool Finger::eventFilter(QObject*, QEvent* e)
{
    // Only events from the window system count, so events sent by code cannot satisfy the waits.
    if (e->spontaneous()) {
        if (e->type() == QEvent::MouseMove)
            seen_ = static_cast<QMouseEvent*>(e)->globalPosition().toPoint();
        else if (e->type() == QEvent::MouseButtonPress)
            pressed_ = true;
        else if (e->type() == QEvent::MouseButtonRelease)
            released_ = true;
    }
    // Returning false lets every event go on to its target.
    return false;
}

void Finger::moveTo(QPoint global)
{
    pointer_.MoveTo(global);
    if (!WaitUntil([&] { return seen_ == global; }))
        ADD_FAILURE() << "the pointer's move was not seen\n" << OnScreen().toStdString();
    // Set even when the move was never seen, so that Slide's loop still ends.
    seen_ = global;
}

} // namespace desktop
