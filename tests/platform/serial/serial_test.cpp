// The serial port layer on a real pseudo-terminal, and the control-box stand-in's own rules.
#include "tests/support/kestrel/controlboxfixture.h"
#include "tests/support/fakeclock.h"
#include "tools/controlbox/controlboxstandin.h"

#include <QDir>
#include <future>
#include <QFile>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

using controlbox::ControlBoxStandIn;
using platform::FlowControl;
using platform::SerialPort;

namespace {

// Each listed speed must be accepted and read back as set.
TEST(SerialPort, BaudRates)
{
    SerialPort port;
    for (int baud : {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200}) {
        EXPECT_TRUE(port.setBaudRate(baud)) << baud;
        EXPECT_EQ(port.baudRate(), baud);
    }
    for (int baud : {0, 300, 14400, 230400}) {
        EXPECT_FALSE(port.setBaudRate(baud)) << baud;
        // A refused speed keeps the last accepted one, 115200 from the end of the first loop.
        EXPECT_EQ(port.baudRate(), 115200);
    }
}

TEST(SerialPort, PortNumbersMapToDevices)
{
    SerialPort port;
    // By default port number n maps to /dev/ttyS(n-1): 1 gives ttyS0 and 4 gives ttyS3, until
    // setDevicePath replaces that entry.
    EXPECT_EQ(port.devicePath(1), QStringLiteral("/dev/ttyS0"));
    EXPECT_EQ(port.devicePath(4), QStringLiteral("/dev/ttyS3"));
    port.setDevicePath(4, QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(port.devicePath(4), QStringLiteral("/dev/ttyUSB0"));

    port.setDevicePath(7, QStringLiteral("/nonexistent/tty"));
    port.setPortNum(7);
    EXPECT_FALSE(port.open());
    EXPECT_FALSE(port.isOpen());
    // The failed open names the device path in its error text.
    EXPECT_TRUE(port.errorString().contains(QLatin1String("/nonexistent/tty"))) << qPrintable(port.errorString());
    EXPECT_EQ(port.write("AFFCD\r"), 0);                 // nothing written on a closed port
    // Closing a port that never opened still reports success.
    EXPECT_TRUE(port.close());

    port.setDevicePath(7, QStringLiteral("/dev/null"));  // not a terminal
    EXPECT_FALSE(port.open());
}

// 8N1, raw, the chosen speed and flow control; a pseudo-terminal refuses the modem-line calls,
// which is no failure to open.
TEST(SerialPort, OpensAPseudoTerminalWithEachFlowControl)
{
    ControlBoxStandIn box;
    ASSERT_TRUE(box.isValid());
    SerialPort port;
    port.setPortNum(3);
    port.setDevicePath(3, box.devicePath());
    // Each row gives the termios flags a flow mode should leave; DtrDsr sets neither IXON nor
    // CRTSCTS, because termios has no DTR/DSR flag.
    const struct {
        FlowControl flow;
        bool ixon;
        bool crtscts;
    } rows[] = {{FlowControl::None, false, false}, {FlowControl::XonXoff, true, false},
                {FlowControl::RtsCts, false, true}, {FlowControl::DtrDsr, false, false}};
    for (const auto& r : rows) {
        port.setFlowControl(r.flow);
        port.setBaudRate(19200);
        // The same port object opens again for each row after the previous row closed it.
        ASSERT_TRUE(port.open()) << int(r.flow) << qPrintable(port.errorString());
        EXPECT_TRUE(port.isOpen());
        const int fd = ::open(box.devicePath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
        ASSERT_GE(fd, 0);
        termios tio{};
        ASSERT_EQ(::tcgetattr(fd, &tio), 0);
        ::close(fd);
        EXPECT_EQ(tio.c_cflag & CSIZE, tcflag_t(CS8));
        EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB), tcflag_t(0));
        EXPECT_EQ(tio.c_lflag & (ICANON | ECHO), tcflag_t(0));
        EXPECT_EQ(::cfgetospeed(&tio), speed_t(B19200));
        EXPECT_EQ((tio.c_iflag & IXON) != 0, r.ixon) << int(r.flow);
        EXPECT_EQ((tio.c_cflag & CRTSCTS) != 0, r.crtscts) << int(r.flow);
        EXPECT_TRUE(port.close());
        EXPECT_FALSE(port.isOpen());
    }
}

TEST(SerialPort, WritesAndHandsEachReplyOverAsAnEvent)
{
    ControlBoxStandIn box;
    SerialPort port;
    port.setPortNum(1);
    port.setDevicePath(1, box.devicePath());
    int opened = 0, closed = 0;
    QList<QByteArray> replies;
    QObject::connect(&port, &SerialPort::opened, [&] { ++opened; });
    QObject::connect(&port, &SerialPort::closed, [&] { ++closed; });
    QObject::connect(&port, &SerialPort::rxFlag, [&] { replies << port.readText(); });
    ASSERT_TRUE(port.open());
    EXPECT_EQ(opened, 1);

    // Two six-byte commands, each ending in \r, make up the 12 bytes written.
    EXPECT_EQ(port.write("BN1C1\rBN1C2\r"), 12);
    EXPECT_EQ(box.service(1000), 2);
    EXPECT_EQ(box.commands(), (QList<QByteArray>{"BN1C1", "BN1C2"}));
    // Two replies that arrive together are still two events, each with its own line.
    ASSERT_TRUE(cbtest::pumpUntil([&] { return replies.size() == 2; }));
    EXPECT_EQ(replies, (QList<QByteArray>{"k\n", "c\n"}));
    EXPECT_TRUE(port.readText().isEmpty());               // only inside the event

    // A reply still queued when the port closes is not handed over afterwards.
    EXPECT_EQ(port.write("SNNEF\r"), 6);
    // The reply to SNNEF is sent before the close, so it may already be waiting on the terminal.
    box.service(1000);
    EXPECT_TRUE(port.close());
    EXPECT_EQ(closed, 1);
    // Posted events are handled after the close, so a delivery still queued would show up as a
    // third reply.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(replies.size(), 2);

    // Reopened (the stand-in keeps the terminal up) it works again.
    ASSERT_TRUE(port.open());
    port.write("SFFDF\r");
    box.service(1000);
    ASSERT_TRUE(cbtest::pumpUntil([&] { return replies.size() == 3; }));
    EXPECT_EQ(replies.last(), QByteArray("k\n"));
}

TEST(SerialPort, DeviceGoneIsAnErrorEvent)
{
    SerialPort port;
    QString error;
    QObject::connect(&port, &SerialPort::errorOccurred, [&](const QString& e) { error = e; });
    {
        ControlBoxStandIn box;
        port.setDevicePath(1, box.devicePath());
        port.setPortNum(1);
        ASSERT_TRUE(port.open());
    }   // the box's side of the terminal goes away
    ASSERT_TRUE(cbtest::pumpUntil([&] { return !error.isEmpty(); }));
    // close still returns true after the device has gone.
    EXPECT_TRUE(port.close());
}

TEST(StandIn, RepliesByChecksum)
{
    const std::pair<const char*, const char*> cases[] = {
        {"BN1C1", "k\n"}, {"BF1B9", "k\n"}, {"AFFCD", "k\n"}, {"SNNEF", "k\n"}, {"DF6C0", "k\n"},
        {"BN1C2", "c\n"}, {"BN1c1", "c\n"}, {"AFF", "c\n"}, {"AFFCDX", "c\n"}, {"NONE", "c\n"},
    };
    // The first row's commands get k and the second row's get c, including a changed digit, lower
    // case, a shortened form and a lengthened form of accepted commands.
    for (const auto& [cmd, reply] : cases)
        EXPECT_EQ(ControlBoxStandIn::replyFor(cmd), QByteArray(reply)) << cmd;
}

TEST(StandIn, SilentLateAndRecorded)
{
    // The fake clock stands still, so every recorded line carries the same timestamp.
    testsupport::FakeClock clock(QDateTime(QDate(2026, 5, 2), QTime(10, 11, 12, 345)));
    // The process id keeps this record file apart from those of other runs.
    const QString record = QDir::temp().filePath(QStringLiteral("standin_record_%1.txt").arg(::getpid()));
    // A leftover file is removed because the record is appended to, as the four expected lines
    // from two boxes show.
    QFile::remove(record);
    auto readFromBox = [](int fd) {
        QByteArray got;
        char buf[64];
        ssize_t n;
        // The loop stops at end of data, or on this non-blocking descriptor when read fails
        // because nothing is waiting.
        while ((n = ::read(fd, buf, sizeof buf)) > 0)
            got.append(buf, n);
        return got;
    };
    for (const char* mode : {"silent", "late"}) {
        ControlBoxStandIn box;
        ASSERT_TRUE(box.setRecordFile(record));
        if (mode == std::string("silent"))
            box.setSilent(true);
        else
            box.setReplyDelayMs(60000);
        // O_NONBLOCK lets readFromBox return at once instead of waiting for a reply that does not
        // come.
        const int fd = ::open(box.devicePath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(fd, 0);
        // The 13 bytes end one command with \r\n and the other with \n, and service counting 2
        // shows that both endings close a command.
        ASSERT_EQ(::write(fd, "BN1C1\r\nAFFCD\n", 13), 13);
        EXPECT_EQ(box.service(1000), 2) << mode;
        // silent never replies, and late has a 60000 ms delay, so its replies are not due yet.
        EXPECT_TRUE(readFromBox(fd).isEmpty()) << mode;   // nothing yet, or nothing at all
        ::close(fd);
    }
    QFile f(record);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Both modes record every command they received, even though neither sent a reply.
    EXPECT_EQ(f.readAll(), QByteArray("2026-05-02 10:11:12.345 BN1C1\n2026-05-02 10:11:12.345 AFFCD\n"
                                      "2026-05-02 10:11:12.345 BN1C1\n2026-05-02 10:11:12.345 AFFCD\n"));
    f.close();
    QFile::remove(record);
}

} // namespace

namespace {

// A reader thread that does not stop in time: close() and a reopen say so instead of claiming
// success; once the thread ends, the port opens again.
TEST(SerialPort, ReaderThatDoesNotStopIsNoSuccessfulClose)
{
    ControlBoxStandIn box;
    SerialPort port;
    port.setPortNum(1);
    port.setDevicePath(1, box.devicePath());
    // A 50 ms stop timeout makes close give up on the held reader thread quickly.
    port.setReaderStopTimeoutMs(50);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> entered;
    bool first = true;
    // The hook runs on the reader thread. Only its first call blocks, because std::exchange clears
    // first, and it waits until release is set. released is captured as a copy of the shared
    // future.
    port.setReaderHook([&, released] {
        if (std::exchange(first, false)) {
            entered.set_value();
            released.wait();
        }
    });
    ASSERT_TRUE(port.open());
    port.write("AFFCD\r");
    box.service(1000);
    // Waits until the reader thread is inside the hook with the AFFCD reply in hand.
    entered.get_future().wait();             // the reader thread is held with a reply in hand

    // Opening an open port closes it first. That close cannot stop the held reader within 50 ms,
    // so open fails and gives the reason.
    EXPECT_FALSE(port.open());               // a reopen must first close
    EXPECT_TRUE(port.errorString().contains(QLatin1String("did not stop"))) << qPrintable(port.errorString());
    EXPECT_FALSE(port.isOpen());
    // Letting the hook return ends the reader thread, and clearing the hook keeps it out of the
    // next open.
    release.set_value();
    port.setReaderHook({});
    ASSERT_TRUE(port.open());
    EXPECT_TRUE(port.close());
}

} // namespace
