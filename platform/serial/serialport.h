#pragma once
#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace platform {

enum class FlowControl { None, XonXoff, RtsCts, DtrDsr };

// A serial port chosen by number (COM1, COM2, ...). The device is opened exclusively: a second
// program (or a second copy of this one) cannot open it while this port holds it. Each number maps to a device path
// (setDevicePath; /dev/ttyS<n-1> when nothing is set). Always 8 data bits, no parity, 1 stop bit.
//
// A reader thread waits for received bytes and hands each reply ended by a line feed to the
// UI thread as a posted event: rxFlag() is emitted there and readText() gives that reply. The reader
// thread does nothing else; every other call belongs to the UI thread.
//
// The methods are virtual so that tests can put a scripted port in its place.
class SerialPort : public QObject {
    Q_OBJECT
public:
    static constexpr int kReadTimeoutMs = 1100;
    static constexpr int kWriteTimeoutMs = 1100;

    explicit SerialPort(QObject* parent = nullptr);
    ~SerialPort() override;
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Settings; they take effect at the next open.
    void setPortNum(int n) { portNum_ = n; }
    int portNum() const { return portNum_; }
    void setDevicePath(int n, const QString& path) { paths_[n] = path; }
    QString devicePath(int n) const;
    // 1200, 2400, 4800, 9600, 19200, 38400, 57600 or 115200; false (and no change) for any other.
    bool setBaudRate(int baud);
    int baudRate() const { return baud_; }
    void setFlowControl(FlowControl f) { flow_ = f; }
    FlowControl flowControl() const { return flow_; }

    // Opens the port of portNum(); false with errorString() when it cannot. An open port is
    // closed first. Emits opened() on success.
    virtual bool open();
    // Closes the port and stops its reader thread; true when the port is closed (also when it was
    // not open). False when the reader thread did not stop: the port is given up, but not reported
    // as closed cleanly. Emits closed() when a port was open.
    virtual bool close();
    virtual bool isOpen() const;
    // Writes within the write time-out; the number of bytes written (fewer on time-out), 0 when
    // the port is not open, -1 on an error of the device (errorString() says which).
    virtual qint64 write(const QByteArray& data);
    // Queues a write for the port's writer thread, which waits `pauseMs` and then writes within the
    // write time-out, so the caller (the race second) never waits for the device. Writes go out in
    // the order queued; one that fails is reported by writeFailed() on the UI thread. Writes still
    // queued when the port closes are dropped. False when the port is not open.
    virtual bool writeQueued(const QByteArray& data, int pauseMs);
    // Writes queued and not yet done.
    int queuedWrites() const;
    // The reply handed over by the receive event being handled (empty outside that event).
    virtual QByteArray readText();

    QString errorString() const { return error_; }

    // How long close() waits for the reader thread before giving up (tests shorten it).
    void setReaderStopTimeoutMs(int ms) { stopTimeoutMs_ = ms; }
    // Runs on the reader thread before each reply is handed over; taken at open (tests use it to
    // hold the thread).
    void setReaderHook(std::function<void()> hook) { readerHook_ = std::move(hook); }

Q_SIGNALS:
    void opened();
    void closed();
    void errorOccurred(const QString& text);
    void rxFlag();
    // A queued write that did not reach the device (text says why).
    void writeFailed(const QString& text);

protected:
    bool event(QEvent* e) override;
    // Scripted ports hand a reply to the UI thread the same way the reader thread does.
    void postReply(const QByteArray& line);
    void setErrorString(const QString& text) { error_ = text; }
    // Replies already posted for the port as it was are dropped (a scripted port's close).
    void dropPendingReplies() { ++generation_; }

private:
    struct Reader;
    struct Writer;
    bool stopReader();
    void stopWriter();

    int portNum_ = 1;
    int baud_ = 9600;
    FlowControl flow_ = FlowControl::None;
    QMap<int, QString> paths_;
    QString error_;
    int fd_ = -1;
    int stopTimeoutMs_ = 2000;
    std::function<void()> readerHook_;
    quint64 generation_ = 0;
    std::shared_ptr<Reader> reader_;
    std::shared_ptr<Writer> writer_;
    QByteArray current_;
};

} // namespace platform
