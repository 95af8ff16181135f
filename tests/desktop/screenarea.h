#pragma once
// The race officer's 1280x720 touch screen on the bench's larger screen: a dock (as a panel would)
// reserves the right and bottom edges, so the window manager's work area, where the programs place
// their lists and menus, is 1280x720 at the top left. Full-screen windows still cover the whole
// screen; their controls sit at the top left as they do on the officer's screen.
#include <QRect>
#include <QString>

namespace desktop {

class OfficerScreen {
public:
    static constexpr QRect Area{0, 0, 1280, 720};

    // Reserves the edges and waits until the program's screen reports the area; on failure
    // Ready() is false and WhyNot() says why. The edges are given back when it goes.
    OfficerScreen();
    ~OfficerScreen();
    OfficerScreen(const OfficerScreen&) = delete;
    OfficerScreen& operator=(const OfficerScreen&) = delete;

    bool Ready() const { return whyNot_.isEmpty(); }
    QString WhyNot() const { return whyNot_; }

private:
    void* display_ = nullptr;   // the Xlib connection (Display*), kept out of the header
    unsigned long dock_ = 0;
    QRect before_;
    QString whyNot_;
};

} // namespace desktop
