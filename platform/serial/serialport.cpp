#include "platform/serial/serialport.h"

#include <QCoreApplication>
#include <QEvent>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include <deque>

#include <fcntl.h>
#include <sys/file.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace platform {

namespace {

const QEvent::Type kRxEvent = static_cast<QEvent::Type>(QEvent::registerEventType());
const QEvent::Type kErrorEvent = static_cast<QEvent::Type>(QEvent::registerEventType());
const QEvent::Type kWriteErrorEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

// A reply (or a device error) handed from the reader thread to the UI thread.
class PortEvent final : public QEvent {
public:
    PortEvent(QEvent::Type type, quint64 generation, QByteArray data)
        : QEvent(type), generation(generation), data(std::move(data)) {}
    quint64 generation;
    QByteArray data;
};

QString errnoText(const QString& what, int err)
{
    return what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(err));
}

bool speedFor(int baud, speed_t& speed)
{
    switch (baud) {
    case 1200: speed = B1200; return true;
    case 2400: speed = B2400; return true;
    case 4800: speed = B4800; return true;
    case 9600: speed = B9600; return true;
    case 19200: speed = B19200; return true;
    case 38400: speed = B38400; return true;
    case 57600: speed = B57600; return true;
    case 115200: speed = B115200; return true;
    default: return false;
    }
}

// Modem-line calls that the device does not support (a pseudo-terminal refuses them) are no
// failure to open: there are no lines to set.
bool modemLinesUnsupported(int err) { return err == ENOTTY || err == EINVAL || err == ENOTSUP || err == EIO; }

// Writes all of `data` within `timeoutMs`; the bytes written, -1 on a device error (`err` says which).
qint64 writeAll(int fd, const QByteArray& data, int timeoutMs, int& err)
{
    qint64 written = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (written < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + written, size_t(data.size() - written));
        if (n > 0) {
            written += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN) {
            err = errno;
            return written > 0 ? written : -1;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd p{fd, POLLOUT, 0};
        ::poll(&p, 1, int(left.count()));
    }
    return written;
}

} // namespace

// The writer thread: queued commands with their pauses, in order, off the UI thread.
struct SerialPort::Writer {
    int fd = -1;
    int portNum = 0;
    quint64 generation = 0;
    SerialPort* target = nullptr;
    std::thread thread;
    mutable std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::pair<QByteArray, int>> queue;
    bool stop = false;
    bool busy = false;

    void run()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [&] { return stop || !queue.empty(); });
            if (stop)
                return;
            auto [data, pauseMs] = queue.front();
            queue.pop_front();
            busy = true;
            // The pause before a command is part of the box's protocol; a stop cuts it short.
            if (pauseMs > 0 && wake.wait_for(lock, std::chrono::milliseconds(pauseMs), [&] { return stop; }))
                return;
            lock.unlock();
            int err = 0;
            const qint64 n = writeAll(fd, data, SerialPort::kWriteTimeoutMs, err);
            lock.lock();
            busy = false;
            if (n < data.size() && target) {
                const QString text = n < 0 ? errnoText(QStringLiteral("COM%1 write").arg(portNum), err)
                                           : QStringLiteral("COM%1 write timed out (%2 of %3 bytes)")
                                                 .arg(portNum)
                                                 .arg(n)
                                                 .arg(data.size());
                QCoreApplication::postEvent(target, new PortEvent(kWriteErrorEvent, generation, text.toUtf8()));
            }
        }
    }
};

// The reader thread's state. The thread holds a reference, so a thread that could not be stopped
// in time still finds everything it uses, and closes the descriptors itself when it ends.
struct SerialPort::Reader {
    int fd = -1;
    int wake = -1;
    quint64 generation = 0;
    SerialPort* target = nullptr;    // guarded by mutex; cleared when the thread is given up
    std::function<void()> hook;
    std::thread thread;
    std::mutex mutex;
    std::condition_variable stopped;
    bool done = false;
    bool abandoned = false;

    void run()
    {
        QByteArray pending;
        char buf[256];
        for (;;) {
            pollfd fds[2] = {{fd, POLLIN, 0}, {wake, POLLIN, 0}};
            const int n = ::poll(fds, 2, -1);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                post(kErrorEvent, errnoText(QStringLiteral("poll"), errno).toUtf8());
                waitForStop();
                break;
            }
            if (fds[1].revents != 0)
                break;
            if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0)
                continue;
            const ssize_t got = ::read(fd, buf, sizeof buf);
            if (got > 0) {
                pending.append(buf, got);
                qsizetype lf;
                while ((lf = pending.indexOf('\n')) >= 0) {
                    post(kRxEvent, pending.left(lf + 1));
                    pending.remove(0, lf + 1);
                }
            } else if (got < 0 && (errno == EAGAIN || errno == EINTR)) {
                continue;
            } else {
                // The device went away (read error or end of file): report once, then only wait
                // to be stopped.
                post(kErrorEvent, got < 0 ? errnoText(QStringLiteral("read"), errno).toUtf8()
                                          : QByteArray("device closed"));
                waitForStop();
                break;
            }
        }
        std::lock_guard lock(mutex);
        done = true;
        if (abandoned) {
            ::close(fd);
            ::close(wake);
        }
        stopped.notify_all();
    }

    void waitForStop()
    {
        pollfd w{wake, POLLIN, 0};
        while (::poll(&w, 1, -1) < 0 && errno == EINTR) {}
    }

    void post(QEvent::Type type, const QByteArray& data)
    {
        if (hook)
            hook();
        // The port stops (or gives up) this thread before it goes, and its pending events are
        // dropped when it is destroyed.
        std::lock_guard lock(mutex);
        if (target)
            QCoreApplication::postEvent(target, new PortEvent(type, generation, data));
    }
};

SerialPort::SerialPort(QObject* parent) : QObject(parent) {}

SerialPort::~SerialPort()
{
    if (isOpen())
        close();
}

QString SerialPort::devicePath(int n) const
{
    const auto it = paths_.constFind(n);
    if (it != paths_.constEnd() && !it.value().isEmpty())
        return it.value();
    return QStringLiteral("/dev/ttyS%1").arg(n - 1);
}

bool SerialPort::setBaudRate(int baud)
{
    speed_t s;
    if (!speedFor(baud, s))
        return false;
    baud_ = baud;
    return true;
}

bool SerialPort::isOpen() const { return fd_ >= 0; }

bool SerialPort::open()
{
    if (isOpen() && !close())
        return false;
    error_.clear();
    const QString path = devicePath(portNum_);
    const QByteArray native = path.toLocal8Bit();
    const int fd = ::open(native.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error_ = errnoText(QStringLiteral("COM%1 (%2)").arg(portNum_).arg(path), errno);
        return false;
    }
    auto fail = [&](const QString& what) {
        error_ = errnoText(QStringLiteral("COM%1 (%2) %3").arg(portNum_).arg(path, what), errno);
        ::close(fd);
        return false;
    };

    // One owner per device: an advisory lock that every copy of this program takes, and the
    // terminal's own exclusive mode against anyone else.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK)
            errno = EBUSY;
        return fail(QStringLiteral("is in use by another program"));
    }
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0)
        return fail(QStringLiteral("is not a serial device"));
    if (::ioctl(fd, TIOCEXCL) != 0 && !modemLinesUnsupported(errno))
        return fail(QStringLiteral("cannot be held exclusively"));
    ::cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    tio.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
    tio.c_cflag |= CS8;
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    if (flow_ == FlowControl::XonXoff)
        tio.c_iflag |= IXON | IXOFF;
    else if (flow_ == FlowControl::RtsCts)
        tio.c_cflag |= CRTSCTS;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    speed_t speed = B9600;
    speedFor(baud_, speed);
    ::cfsetispeed(&tio, speed);
    ::cfsetospeed(&tio, speed);
    if (::tcsetattr(fd, TCSANOW, &tio) != 0)
        return fail(QStringLiteral("settings refused"));
    ::tcflush(fd, TCIOFLUSH);

    // DTR and RTS low. DTR/DSR flow control has no termios equivalent: DTR is raised so the box
    // sees the PC ready, RTS stays low, and nothing waits on DSR. With RTS/CTS the driver owns RTS.
    int lower = TIOCM_DTR | TIOCM_RTS;
    if (flow_ == FlowControl::RtsCts)
        lower = TIOCM_DTR;
    if (flow_ == FlowControl::DtrDsr)
        lower = TIOCM_RTS;
    if (::ioctl(fd, TIOCMBIC, &lower) != 0 && !modemLinesUnsupported(errno))
        return fail(QStringLiteral("modem lines"));
    if (flow_ == FlowControl::DtrDsr) {
        int dtr = TIOCM_DTR;
        if (::ioctl(fd, TIOCMBIS, &dtr) != 0 && !modemLinesUnsupported(errno))
            return fail(QStringLiteral("modem lines"));
    }

    const int wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake < 0)
        return fail(QStringLiteral("reader"));

    auto reader = std::make_shared<Reader>();
    reader->fd = fd;
    reader->wake = wake;
    reader->generation = ++generation_;
    reader->target = this;
    reader->hook = readerHook_;
    try {
        reader->thread = std::thread([r = reader] { r->run(); });
    } catch (const std::system_error& e) {
        ::close(wake);
        errno = e.code().value();
        return fail(QStringLiteral("reader thread"));
    }
    auto writer = std::make_shared<Writer>();
    writer->fd = fd;
    writer->portNum = portNum_;
    writer->generation = reader->generation;
    writer->target = this;
    try {
        writer->thread = std::thread([w = writer.get()] { w->run(); });
    } catch (const std::system_error&) {
        writer.reset();
    }
    fd_ = fd;
    reader_ = std::move(reader);
    writer_ = std::move(writer);
    Q_EMIT opened();
    return true;
}

bool SerialPort::stopReader()
{
    auto r = std::move(reader_);
    if (!r)
        return true;
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t w = ::write(r->wake, &one, sizeof one);
    std::unique_lock lock(r->mutex);
    if (!r->stopped.wait_for(lock, std::chrono::milliseconds(stopTimeoutMs_), [&] { return r->done; })) {
        // The thread is stuck: leave it its state and descriptors, it closes them when it ends.
        // The device is no longer ours: its lock goes now, so it can be opened again.
        ::flock(r->fd, LOCK_UN);
        r->abandoned = true;
        r->target = nullptr;
        lock.unlock();
        r->thread.detach();
        return false;
    }
    lock.unlock();
    r->thread.join();
    ::close(r->fd);
    ::close(r->wake);
    return true;
}

void SerialPort::stopWriter()
{
    auto w = std::move(writer_);
    if (!w)
        return;
    {
        std::lock_guard lock(w->mutex);
        w->stop = true;
        w->target = nullptr;
    }
    w->wake.notify_all();
    // A write in progress ends within the write time-out.
    w->thread.join();
}

bool SerialPort::writeQueued(const QByteArray& data, int pauseMs)
{
    if (!isOpen() || !writer_)
        return false;
    {
        std::lock_guard lock(writer_->mutex);
        writer_->queue.emplace_back(data, pauseMs);
    }
    writer_->wake.notify_all();
    return true;
}

int SerialPort::queuedWrites() const
{
    if (!writer_)
        return 0;
    std::lock_guard lock(writer_->mutex);
    return int(writer_->queue.size()) + (writer_->busy ? 1 : 0);
}

bool SerialPort::close()
{
    if (!isOpen())
        return true;
    stopWriter();
    const bool ok = stopReader();
    fd_ = -1;
    ++generation_;          // replies still queued for the old port are dropped
    current_.clear();
    if (!ok)
        error_ = QStringLiteral("COM%1: the reader thread did not stop").arg(portNum_);
    Q_EMIT closed();
    return ok;
}

qint64 SerialPort::write(const QByteArray& data)
{
    if (!isOpen())
        return 0;
    int err = 0;
    const qint64 written = writeAll(fd_, data, kWriteTimeoutMs, err);
    if (written < 0 || err != 0)
        error_ = errnoText(QStringLiteral("COM%1 write").arg(portNum_), err);
    return written;
}

QByteArray SerialPort::readText()
{
    return std::exchange(current_, QByteArray());
}

void SerialPort::postReply(const QByteArray& line)
{
    QCoreApplication::postEvent(this, new PortEvent(kRxEvent, generation_, line));
}

bool SerialPort::event(QEvent* e)
{
    if (e->type() == kWriteErrorEvent) {
        auto* pe = static_cast<PortEvent*>(e);
        if (pe->generation == generation_) {
            error_ = QString::fromUtf8(pe->data);
            Q_EMIT writeFailed(error_);
        }
        return true;
    }
    if (e->type() == kRxEvent || e->type() == kErrorEvent) {
        auto* pe = static_cast<PortEvent*>(e);
        if (pe->generation != generation_)
            return true;          // from a port since closed
        if (e->type() == kRxEvent) {
            current_ = pe->data;
            Q_EMIT rxFlag();
            current_.clear();
        } else {
            error_ = QString::fromUtf8(pe->data);
            Q_EMIT errorOccurred(error_);
        }
        return true;
    }
    return QObject::event(e);
}

} // namespace platform
