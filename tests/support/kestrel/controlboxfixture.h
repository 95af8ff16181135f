#pragma once
// Fixtures of the control-box tests: a scripted serial port, a log recorder, event pumping.
#include "platform/serial/serialport.h"
#include "kestrelcore/dm3.h"
#include "tests/support/pump.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSet>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace cbtest {

inline QString commandFile() { return QStringLiteral(RACEDAY_SOURCE_DIR "/data/hardware_cmds.ini"); }

// Handles posted events until `done` holds; gives up after `limitMs` (replies that come through a
// real pseudo-terminal are handed over by the port's reader thread).
inline bool pumpUntil(const std::function<bool()>& done, int limitMs = 3000)
{
    return testsupport::PumpUntil(done, limitMs);
}

struct LogLine {
    QString text;
    int level;
};

// Collects the log lines of a TDM3.
struct LogRecorder {
    std::vector<LogLine> lines;
    TDM3::LogFn fn() { return [this](const QString& t, int l) { lines.push_back({t, l}); }; }
    bool has(const QString& part, int level) const
    {
        for (const auto& l : lines)
            if (l.level == level && l.text.contains(part))
                return true;
        return false;
    }
    int countAtLevel(int level) const
    {
        int n = 0;
        for (const auto& l : lines)
            n += l.level == level;
        return n;
    }
    QString dump() const
    {
        QString s;
        for (const auto& l : lines)
            s += QStringLiteral("[%1] %2\n").arg(l.level).arg(l.text);
        return s;
    }
};

// A serial port whose devices are scripted: which port numbers open, and how the box on one of
// them answers. Time moves only through advance() (the check's pauses); a reply that falls due is
// handed over as a posted event, as the real port's reader thread does.
class FakeSerialPort final : public platform::SerialPort {
public:
    enum class Box { Answers, Checksum, Silent };

    QSet<int> openable;          // port numbers that open
    int boxPort = 0;             // where the box is (0: nowhere)
    Box box = Box::Answers;
    int replyDelayMs = 0;        // the box answers this late
    bool failWrites = false;     // every write is a device error

    std::vector<int> openAttempts;
    QByteArray written;
    int nowMs = 0;

    bool open() override
    {
        if (isOpen())
            close();
        openAttempts.push_back(portNum());
        if (!openable.contains(portNum())) {
            setErrorString(QStringLiteral("COM%1: No such file or directory").arg(portNum()));
            return false;
        }
        openPort_ = portNum();
        Q_EMIT opened();
        return true;
    }
    bool close() override
    {
        if (!isOpen())
            return true;
        openPort_ = 0;
        due_.clear();
        dropPendingReplies();
        Q_EMIT closed();
        return true;
    }
    bool isOpen() const override { return openPort_ != 0; }
    qint64 write(const QByteArray& data) override
    {
        if (!isOpen())
            return 0;
        if (failWrites) {
            setErrorString(QStringLiteral("Input/output error"));
            return -1;
        }
        written += data;
        if (openPort_ == boxPort && box != Box::Silent)
            due_.emplace(nowMs + replyDelayMs, box == Box::Answers ? QByteArray("k\n") : QByteArray("c\n"));
        deliverDue();
        return data.size();
    }
    void advance(int ms)
    {
        nowMs += ms;
        deliverDue();
    }

private:
    void deliverDue()
    {
        while (!due_.empty() && due_.begin()->first <= nowMs) {
            postReply(due_.begin()->second);
            due_.erase(due_.begin());
        }
    }
    int openPort_ = 0;
    std::multimap<int, QByteArray> due_;
};

} // namespace cbtest
