/*
 * Sets up a 1280x720 work area at the top left of a larger screen by mapping a 1x1 dock window
 * that reserves the right and bottom edges, and gives the edges back when the object is destroyed.
 * The constructor records the current work area, opens its own Xlib connection, marks the window
 * as a dock, sets both strut properties and waits until Qt's available geometry equals Area. Any
 * failure stores a reason in whyNot_ and stops there. The destructor does nothing without a
 * connection; otherwise it destroys the dock, closes the connection and waits for the recorded
 * area to come back.
 */
#include "tests/desktop/screenarea.h"

#include "tests/desktop/bench.h"

#include <QGuiApplication>
#include <QScreen>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace desktop {
namespace {

Display* dpy(void* d) { return static_cast<Display*>(d); }

QRect WorkArea()
{
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect();
}

} // namespace

OfficerScreen::OfficerScreen()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        whyNot_ = QStringLiteral("the program has no screen");
        return;
    }
    const QRect whole = screen->geometry();
    before_ = WorkArea();
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        whyNot_ = QStringLiteral("cannot connect to the X server of DISPLAY");
        return;
    }
    display_ = d;
    const Window root = DefaultRootWindow(d);
    // One pixel at the bottom-right corner, so the dock itself hides almost nothing.
    dock_ = XCreateSimpleWindow(d, root, whole.width() - 1, whole.height() - 1, 1, 1, 0, 0, 0);
    const Atom type = XInternAtom(d, "_NET_WM_WINDOW_TYPE", False);
    const Atom dockType = XInternAtom(d, "_NET_WM_WINDOW_TYPE_DOCK", False);
    XChangeProperty(d, dock_, type, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&dockType), 1);
    // The strut widths are what lies beyond Area; a 1920x1080 screen gives right 640 and bottom
    // 360.
    const long right = whole.width() - Area.width(), bottom = whole.height() - Area.height();
    // left, right, top, bottom, then where along its edge each reserved strip lies
    const long partial[12] = {0, right, 0, bottom, 0, 0, 0, whole.height() - 1, 0, 0, 0, whole.width() - 1};
    XChangeProperty(d, dock_, XInternAtom(d, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(partial), 12);
    // The older _NET_WM_STRUT property takes only the first four values of the same array: left,
    // right, top and bottom.
    XChangeProperty(d, dock_, XInternAtom(d, "_NET_WM_STRUT", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(partial), 4);
    XMapWindow(d, dock_);
    // Flushes the requests so the window manager sees the mapped dock before the wait starts.
    XSync(d, False);
    // The message reports the area actually seen, so a failing run shows how far the window
    // manager got.
    if (!WaitUntil([] { return WorkArea() == Area; }))
        whyNot_ = QStringLiteral("the window manager's work area did not become 1280x720 (it is %1,%2 %3x%4)")
                      .arg(WorkArea().x())
                      .arg(WorkArea().y())
                      .arg(WorkArea().width())
                      .arg(WorkArea().height());
}

OfficerScreen::~OfficerScreen()
{
    if (!display_)
        return;
    if (dock_)
        XDestroyWindow(dpy(display_), dock_);
    XCloseDisplay(dpy(display_));
    // The next flow has the whole screen again.
    WaitUntil([this] { return WorkArea() == before_; });
}

} // namespace desktop
