#pragma once
#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QString>

#include <exception>
#include <functional>
#include <type_traits>

namespace platform {

// ---------------------------------------------------------------------------------------------
// The one exception dispatcher. Every callback from Qt into system code (timer ticks, clicks,
// posted events, idle) runs through Dispatch, which catches any exception and hands it to the
// application-wide handler. No exception ever escapes into Qt.
// ---------------------------------------------------------------------------------------------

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

// ---------------------------------------------------------------------------------------------
// The application object: the idle hook and title. One per program (reached as Application()).
// ---------------------------------------------------------------------------------------------
class TApplication final : public QObject {
    Q_OBJECT
public:
    // Delphi's OnIdle: called when the event queue has run empty; `done` (true on entry) set to
    // false asks to be called again at once, otherwise the next call waits for further events.
    using IdleHandler = std::function<void(bool& done)>;

    TApplication();
    ~TApplication() override;

    void SetOnIdle(IdleHandler handler);
    // Runs the idle hook now (through the dispatcher); used by the event loop and by tests.
    void DoIdle();

    QString Title() const;
    void SetTitle(const QString& title);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void arm();
    IdleHandler onIdle_;
    QObject* idleTimer_ = nullptr;
    int idleTimerId_ = 0;
    bool inIdle_ = false;

protected:
    void timerEvent(QTimerEvent* e) override;
};

// The program's application object (created on first use; needs the QApplication).
TApplication& Application();

// A QApplication that hands an exception escaping an event handler to the dispatcher's handler
// instead of letting it reach Qt (a last safety net; callbacks use Dispatch themselves).
class TGuardedApplication final : public QApplication {
public:
    TGuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* receiver, QEvent* event) override;
};

// ---------------------------------------------------------------------------------------------
// Single instance: the design's named mutex becomes a lock file named after it, in one folder
// for the whole machine (/tmp; RACEDAY_LOCK_DIR moves it). The lock is held while the object lives and released by the
// system if the program dies.
// ---------------------------------------------------------------------------------------------
class TInstanceLock {
public:
    // `folder` overrides the lock folder (tests); empty means RACEDAY_LOCK_DIR, else /tmp.
    explicit TInstanceLock(const QString& mutexName, const QString& folder = {});
    ~TInstanceLock();
    TInstanceLock(const TInstanceLock&) = delete;
    TInstanceLock& operator=(const TInstanceLock&) = delete;

    bool Acquired() const { return fd_ >= 0; }   // false: another instance holds it
    QString FileName() const { return fileName_; }

    // The lock file's name for a mutex name: letters and digits kept, anything else "_".
    static QString LockFileName(const QString& mutexName, const QString& folder = {});

private:
    QString fileName_;
    int fd_ = -1;
};

} // namespace platform
