#include "tests/desktop/pointer.h"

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
    XTestFakeMotionEvent(dpy(display_), -1, global.x(), global.y(), CurrentTime);
    XSync(dpy(display_), False);
}

void RealPointer::Press() { button(true); }
void RealPointer::Release() { button(false); }

void RealPointer::button(bool down)
{
    if (!display_)
        return;
    XTestFakeButtonEvent(dpy(display_), 1, down ? True : False, CurrentTime);
    XSync(dpy(display_), False);
}

} // namespace desktop
