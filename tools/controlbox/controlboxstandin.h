#pragma once
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <thread>

namespace controlbox {

// A stand-in for the lamp-and-sound control box on a pseudo-terminal. Kestrel opens the
// terminal's device path as its serial port. Every command (five characters, ended by a carriage
// return or a line feed) is answered with "k" when its checksum is right and "c" when it is not,
// each reply ended by a line feed. It can stay silent or answer late, and writes every command it
// received, one per line with a time stamp, to a record file.
//
// In-process use: service() handles what has arrived so far, on the caller's thread.
// As a program: start() runs the same work on a thread of its own.
class ControlBoxStandIn {
public:
    ControlBoxStandIn();
    ~ControlBoxStandIn();
    ControlBoxStandIn(const ControlBoxStandIn&) = delete;
    ControlBoxStandIn& operator=(const ControlBoxStandIn&) = delete;

    bool isValid() const { return master_ >= 0; }
    QString errorString() const { return error_; }
    // The terminal's device path, to be opened as the box's serial port.
    QString devicePath() const { return path_; }

    void setSilent(bool silent) { silent_ = silent; }
    // Replies go out this long after their command arrived.
    void setReplyDelayMs(int ms) { delayMs_ = ms; }
    // Appends every command received to this file; false when it cannot be opened.
    bool setRecordFile(const QString& path);

    // Reads what has arrived (waiting up to waitMs for the first byte) and sends the replies that
    // are due. Returns the number of commands received.
    int service(int waitMs = 0);
    // Runs service() on a thread of its own until stop().
    void start();
    void stop();

    // Everything received so far, byte for byte, and the commands cut from it.
    QByteArray rawReceived() const;
    QList<QByteArray> commands() const;
    void clearReceived();

    // The reply for one command (without its terminator): "k\n" or "c\n".
    static QByteArray replyFor(const QByteArray& command);
    // The two check characters of a command's first three characters.
    static QByteArray checksum(const QByteArray& first3);

private:
    using Clock = std::chrono::steady_clock;
    struct Reply {
        Clock::time_point due;
        QByteArray text;
    };
    int handleInput(const QByteArray& bytes);
    void sendDueReplies();
    int msUntilNextReply() const;

    int master_ = -1;
    int slave_ = -1;        // kept open, so the terminal stays up while Kestrel closes its port
    int wake_ = -1;
    QString path_;
    QString error_;
    std::atomic<bool> silent_{false};
    std::atomic<int> delayMs_{0};

    mutable std::mutex mutex_;
    QByteArray raw_;
    QByteArray partial_;
    QList<QByteArray> commands_;
    std::deque<Reply> replies_;
    QFile record_;

    std::thread thread_;
    std::atomic<bool> running_{false};
};

} // namespace controlbox
