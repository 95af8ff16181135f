#pragma once
#include <QObject>

#include <exception>
#include <functional>
#include <utility>

namespace platform {

// The one exception dispatcher. Every callback from Qt into system code (timer ticks, clicks,
// posted events, idle) runs through Dispatch, which catches any exception and hands it to the
// application-wide handler. No exception ever escapes into Qt.

// The program's handler: `sender` is the object whose callback raised it (may be null).
// Exceptions that are not std::exception arrive as std::runtime_error("Unknown exception").
using ExceptionHandler = std::function<void(QObject* sender, const std::exception& e)>;

// Installs the application-wide handler (an empty function restores the default, which writes
// the exception to standard error).
void SetExceptionHandler(ExceptionHandler handler);

// Hands the exception currently being handled (inside a catch block) to the handler.
void HandleCurrentException(QObject* sender);

// Runs `f`, catching every exception; true when `f` completed without one.
template <class F>
bool Dispatch(QObject* sender, F&& f) noexcept
{
    try {
        std::forward<F>(f)();
        return true;
    } catch (...) {
        HandleCurrentException(sender);
        return false;
    }
}

// Connects a Qt signal to system code through the dispatcher:
//   ConnectGuarded(button, &QPushButton::clicked, this, [this] { ... });
template <class Sender, class Signal, class F>
QMetaObject::Connection ConnectGuarded(Sender* sender, Signal signal, QObject* context, F f)
{
    return QObject::connect(sender, signal, context, [sender, f = std::move(f)](auto&&...) mutable {
        Dispatch(sender, f);
    });
}

} // namespace platform
