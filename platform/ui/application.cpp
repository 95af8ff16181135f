#include "platform/ui/application.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QTimerEvent>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

// ---------------------------------------------------------------- application object

TApplication::TApplication()
{
    setObjectName(QStringLiteral("Application"));
    if (auto* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

TApplication::~TApplication()
{
    if (auto* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

void TApplication::SetOnIdle(IdleHandler handler)
{
    onIdle_ = std::move(handler);
    if (onIdle_)
        arm();
    else if (idleTimerId_) {
        killTimer(idleTimerId_);
        idleTimerId_ = 0;
    }
}

void TApplication::arm()
{
    // A zero-interval timer fires when the event queue has run empty.
    if (onIdle_ && !idleTimerId_)
        idleTimerId_ = startTimer(0);
}

void TApplication::timerEvent(QTimerEvent* e)
{
    if (e->timerId() != idleTimerId_)
        return QObject::timerEvent(e);
    killTimer(idleTimerId_);
    idleTimerId_ = 0;
    DoIdle();
}

void TApplication::DoIdle()
{
    if (!onIdle_ || inIdle_)
        return;
    inIdle_ = true;
    bool done = true;
    Dispatch(this, [&] { onIdle_(done); });
    inIdle_ = false;
    if (!done)
        arm();
}

bool TApplication::eventFilter(QObject* watched, QEvent* event)
{
    // Any event other than our own idle timer means the queue was busy: idle again afterwards.
    if (onIdle_ && !idleTimerId_ && !inIdle_ && watched != this)
        arm();
    return false;
}

QString TApplication::Title() const { return QCoreApplication::applicationName(); }
void TApplication::SetTitle(const QString& title) { QCoreApplication::setApplicationName(title); }

TApplication& Application()
{
    static QPointer<TApplication> app;
    if (!app)
        app = new TApplication();   // lives until the program ends
    return *app;
}

bool TGuardedApplication::notify(QObject* receiver, QEvent* event)
{
    bool result = false;
    Dispatch(receiver, [&] { result = QApplication::notify(receiver, event); });
    return result;
}

// ---------------------------------------------------------------- single instance

QString TInstanceLock::LockFileName(const QString& mutexName, const QString& folder)
{
    // One folder for the whole machine: a copy started by another user or in another session
    // (another XDG_RUNTIME_DIR) finds the same lock. RACEDAY_LOCK_DIR moves it (tests).
    QString dir = folder;
    if (dir.isEmpty())
        dir = qEnvironmentVariable("RACEDAY_LOCK_DIR");
    if (dir.isEmpty() || !QDir(dir).exists())
        dir = QStringLiteral("/tmp");
    QString name;
    for (QChar c : mutexName)
        name += (c.isLetterOrNumber() && c.unicode() < 128) ? c : QLatin1Char('_');
    if (name.isEmpty())
        name = QStringLiteral("_");
    return QDir(dir).filePath(name + QStringLiteral(".lock"));
}

TInstanceLock::TInstanceLock(const QString& mutexName, const QString& folder)
    : fileName_(LockFileName(mutexName, folder))
{
    const QByteArray path = QFile::encodeName(fileName_);
    // Readable by everyone, so another user's copy can take (and test) the same lock; a file left
    // by another user's copy is opened read-only, which is all a lock needs.
    int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    const bool writable = fd >= 0;
    if (fd >= 0)
        ::fchmod(fd, 0644);
    else
        fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    // flock belongs to this open file: a second lock on the same file fails, also within one
    // process, and the system releases it when the program dies.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return;
    }
    fd_ = fd;
    const QByteArray pid = QByteArray::number(static_cast<qint64>(::getpid())) + '\n';
    if (writable && ::ftruncate(fd_, 0) == 0) {
        [[maybe_unused]] auto n = ::write(fd_, pid.constData(), static_cast<size_t>(pid.size()));
    }
}

TInstanceLock::~TInstanceLock()
{
    if (fd_ >= 0) {
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
    }
}

} // namespace platform
