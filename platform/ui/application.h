#pragma once
#include "platform/os/dispatch.h"

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QString>

#include <functional>

namespace platform {

// ---------------------------------------------------------------------------------------------
// The application object: the idle hook and title. One per program (reached as Application()).
// ---------------------------------------------------------------------------------------------
class TApplication final : public QObject {
    Q_OBJECT
public:
    // The idle hook: called when the event queue has run empty; `done` (true on entry) set to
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
