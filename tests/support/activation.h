#pragma once
// What a window manager sends a window when a message box or form opened over it closes again:
// it loses the activation and gets it back. Offscreen nothing sends these, so tests send them.
#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace testsupport {

inline void BoxClosedOver(QWidget& window)
{
    QEvent deactivate(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(&window, &deactivate);
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&window, &activate);
}

} // namespace testsupport
