#pragma once
// The X server's own pointer, moved and pressed through its test extension: the events come to the
// programs exactly as a mouse's or a finger's do (grabs, the drag's own loop and the window under
// the pointer included), not as events handed to one window.
#include <QPoint>
#include <QString>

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

} // namespace desktop
