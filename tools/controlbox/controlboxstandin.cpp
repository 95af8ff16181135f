/*
 * Emulates the control box on a pseudo-terminal: bytes the client writes to the slave side are
 * read from the master, cut into commands at CR or LF, recorded, and answered with k or c after
 * the configured delay. One mutex guards the received and pending state, so service() on the
 * caller's thread and the worker from start() share the same path. stop() wakes the worker through
 * an eventfd and joins it before the destructor closes the descriptors.
 */
#include "tools/controlbox/controlboxstandin.h"

#include "platform/os/clock.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <termios.h>
#include <unistd.h>

namespace controlbox {

ControlBoxStandIn::ControlBoxStandIn()
{
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    // On any failure master_ ends as -1, so isValid() is false and service() and start() do
    // nothing.
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
        error_ = QStringLiteral("pseudo-terminal: ") + QString::fromLocal8Bit(std::strerror(errno));
        if (master_ >= 0)
            ::close(master_);
        master_ = -1;
        return;
    }
    char name[128] = {};
    ::ptsname_r(master_, name, sizeof name);
    path_ = QString::fromLocal8Bit(name);
    slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ >= 0) {
        // Raw, so the terminal neither echoes the replies back nor changes any byte.
        termios tio{};
        ::tcgetattr(slave_, &tio);
        ::cfmakeraw(&tio);
        ::tcsetattr(slave_, TCSANOW, &tio);
    }
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    // The master was made non-blocking so service() can read until it runs dry; this eventfd lets
    // stop() interrupt the worker's poll.
    wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

ControlBoxStandIn::~ControlBoxStandIn()
{
    stop();
    for (int fd : {wake_, slave_, master_})
        if (fd >= 0)
            ::close(fd);
}

bool ControlBoxStandIn::setRecordFile(const QString& path)
{
    std::lock_guard lock(mutex_);
    record_.close();
    record_.setFileName(path);
    return record_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
}

QByteArray ControlBoxStandIn::checksum(const QByteArray& first3)
{
    unsigned sum = 0;
    for (char c : first3)
        sum += static_cast<unsigned char>(c);
    // Byte sum modulo 256 as two upper-case hex digits: "ABC" is 65+66+67 = 198, giving "C6".
    return QByteArray::number(sum % 256, 16).toUpper().rightJustified(2, '0');
}

QByteArray ControlBoxStandIn::replyFor(const QByteArray& command)
{
    // Right only when exactly five bytes long and the last two equal the checksum of the first
    // three: ABCC6 gets k, ABCC7 gets c.
    const bool ok = command.size() == 5 && checksum(command.left(3)) == command.mid(3);
    return ok ? QByteArrayLiteral("k\n") : QByteArrayLiteral("c\n");
}

int ControlBoxStandIn::handleInput(const QByteArray& bytes)
{
    std::lock_guard lock(mutex_);
    raw_.append(bytes);
    int count = 0;
    for (char ch : bytes) {
        if (ch != '\r' && ch != '\n') {
            partial_.append(ch);
            continue;
        }
        // An empty line, such as the LF after a CR, yields no command.
        if (partial_.isEmpty())
            continue;
        const QByteArray command = std::exchange(partial_, QByteArray());
        commands_.append(command);
        ++count;
        if (record_.isOpen()) {
            record_.write(platform::Now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")).toLatin1()
                          + ' ' + command + '\n');
            record_.flush();
        }
        // The due time is fixed on arrival, so a later delay change affects only later commands; a
        // silent box still records every command.
        if (!silent_)
            replies_.push_back({Clock::now() + std::chrono::milliseconds(delayMs_.load()), replyFor(command)});
    }
    return count;
}

void ControlBoxStandIn::sendDueReplies()
{
    std::lock_guard lock(mutex_);
    const auto now = Clock::now();
    // Only the front is checked, so a reply waits behind an earlier one that is not yet due.
    while (!replies_.empty() && replies_.front().due <= now) {
        const QByteArray& text = replies_.front().text;
        [[maybe_unused]] const ssize_t n = ::write(master_, text.constData(), size_t(text.size()));
        replies_.pop_front();
    }
}

int ControlBoxStandIn::msUntilNextReply() const
{
    std::lock_guard lock(mutex_);
    if (replies_.empty())
        return -1;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(replies_.front().due - Clock::now());
    // One millisecond is added so the poll does not wake just before the reply is due; -1 when
    // nothing is pending makes poll wait with no timeout.
    return left.count() < 0 ? 0 : int(left.count()) + 1;
}

int ControlBoxStandIn::service(int waitMs)
{
    if (!isValid())
        return 0;
    int count = 0;
    pollfd p{master_, POLLIN, 0};
    if (::poll(&p, 1, waitMs) > 0) {
        char buf[512];
        ssize_t n;
        while ((n = ::read(master_, buf, sizeof buf)) > 0)
            count += handleInput(QByteArray(buf, n));
    }
    sendDueReplies();
    return count;
}

void ControlBoxStandIn::start()
{
    if (!isValid() || running_)
        return;
    running_ = true;
    thread_ = std::thread([this] {
        while (running_) {
            pollfd fds[2] = {{master_, POLLIN, 0}, {wake_, POLLIN, 0}};
            const int r = ::poll(fds, 2, msUntilNextReply());
            if (r < 0 && errno != EINTR)
                break;
            if (fds[1].revents != 0)
                break;
            service(0);
        }
    });
}

void ControlBoxStandIn::stop()
{
    if (!running_)
        return;
    running_ = false;
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wake_, &one, sizeof one);
    thread_.join();
    // Reading the eventfd resets its counter, so a later start() is not woken at once.
    uint64_t drain;
    [[maybe_unused]] const ssize_t m = ::read(wake_, &drain, sizeof drain);
}

QByteArray ControlBoxStandIn::rawReceived() const
{
    std::lock_guard lock(mutex_);
    return raw_;
}

QList<QByteArray> ControlBoxStandIn::commands() const
{
    std::lock_guard lock(mutex_);
    return commands_;
}

void ControlBoxStandIn::clearReceived()
{
    std::lock_guard lock(mutex_);
    raw_.clear();
    commands_.clear();
}

} // namespace controlbox
