/*
 * Drives the lamp and sound control box over a serial port. Each command is read from an ini
 * table, its hex bytes are decoded, and it is wrapped in the box's prefix and suffix; commands are
 * looked up by channel name and written out. Every write counts as unanswered until a reply line
 * arrives. Two reply-watch ticks with no reply make a box fault: the port is closed and a reopen
 * timer probes with a harmless command until a reply starting with "k" clears the fault and the
 * lamps last asked for are sent again. At shut-down both timers stop, ALL OFF is sent and its
 * answer is awaited for a bounded time before the port closes.
 */
#include "kestrelcore/dm3.h"

#include "platform/ini/inifile.h"
#include "platform/serial/serialport.h"
#include "platform/os/dispatch.h"
#include "shared/appdir.h"
#include "shared/inifuncs.h"
#include "shared/log.h"
#include "shared/settingbounds.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <utility>

namespace {

// The value of `name` in a list of name=value lines (names without regard to case; the first
// line counts). nullopt when the list has no such name.
std::optional<QString> valueOf(const QStringList& lines, const QString& name)
{
    // The first line whose key matches wins. A line with no '=' is a key on its own and yields an
    // empty QString rather than nullopt, so "PortNum" alone counts as present.
    for (const QString& line : lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString key = (eq < 0 ? line : line.left(eq)).trimmed();
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return eq < 0 ? QString() : line.mid(eq + 1);
    }
    return std::nullopt;
}

// Only ASCII 0-9, a-f and A-F count, so each accepted pair converts with base 16.
bool isHexDigit(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
        || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

QString wrapped(const QString& prefix, const QString& cmd, const QString& suffix) { return prefix + cmd + suffix; }

} // namespace

// Text before the first "0x" is kept as it is, or before the first "$" when there is no "0x". The
// rest is read as hex pairs, each pair becoming one character: "AB0x0D0A" gives "AB" followed by
// the characters 13 and 10. With no marker, the trimmed value is returned unchanged.
QString DecodeHardwareCmd(const QString& value, QString* problem)
{
    const QString v = value.trimmed();
    QString marker = QStringLiteral("0x");
    qsizetype at = v.indexOf(marker);
    if (at < 0) {
        marker = QStringLiteral("$");
        at = v.indexOf(marker);
    }
    if (at < 0)
        return v;
    QString out = v.left(at);
    const QString hex = v.mid(at + marker.size());
    // An odd count of digits is rejected before any pair is decoded, so only the text before the
    // marker comes back, together with the problem text.
    if (hex.size() % 2 != 0) {
        if (problem)
            *problem = QStringLiteral("Error in hardware command ") + value
                + QStringLiteral(":\n\rhex bytes must ALL be 2 characters (e.g. 0x0D, not 0xD)");
        return out;
    }
    for (qsizetype i = 0; i < hex.size(); i += 2) {
        // On a bad pair the result keeps the prefix and the pairs decoded so far. A second marker
        // after the first also fails here, because its 'x' or '$' is not a hex digit.
        if (!isHexDigit(hex[i]) || !isHexDigit(hex[i + 1])) {
            if (problem)
                *problem = QStringLiteral("Error in hex input string: ") + value;
            return out;
        }
        // Two hex digits give 0..255, so each character survives the toLatin1 done before writing.
        out += QChar(hex.mid(i, 2).toInt(nullptr, 16));
    }
    return out;
}

// Builds a log label from at most the first five characters. The second character adds ON for 'N'
// or OFF for 'F' to any recognised command.
QString DescribeLbxCmd(const QString& cmd)
{
    if (cmd.isEmpty())
        return {};
    const QString c = cmd.left(5);
    const QChar first = c[0];
    QString text;
    if ((first == QLatin1Char('B') || first == QLatin1Char('C')) && c.size() >= 3 && c[2].isDigit()) {
        const int d = c[2].digitValue();
        // B digits 1..6 give flights 1..3 and C digits give flights 4..6: "BN3" is d=3, flight 2,
        // Upper Lamp ON, and "CF4" is (4+1)/2+3 = flight 5, Lower Lamp OFF. Digit 0, or a C digit
        // of 7 or 8, falls outside 1..6, so the lamp is named without a flight.
        const int flight = (d + 1) / 2 + (first == QLatin1Char('C') ? 3 : 0);
        if (flight >= 1 && flight <= 6)
            text = QStringLiteral("Flight %1 ").arg(flight);
        text += d % 2 == 1 ? QStringLiteral("Upper Lamp") : QStringLiteral("Lower Lamp");
    } else if (first == QLatin1Char('D') && c.size() >= 3) {
        switch (c[2].unicode()) {
        case '3': text = QStringLiteral("Shorten Course LampA"); break;
        case '4': text = QStringLiteral("Shorten Course LampB"); break;
        case '5': text = QStringLiteral("Klaxon"); break;
        case '6': text = QStringLiteral("Bell"); break;
        default: break;
        }
    } else if (c == QLatin1String("AFFCD")) {
        text = QStringLiteral("ALL");
    } else if (c == QLatin1String("SNNEF") || c == QLatin1String("SFFDF")) {
        text = QStringLiteral("Buzzer");
    }
    // Unknown commands are reported together with the five characters examined.
    if (text.isEmpty())
        return QStringLiteral(">>> LBX Unused or bad command ") + c;
    if (c.size() >= 2 && c[1] == QLatin1Char('N'))
        text += QStringLiteral(" ON");
    else if (c.size() >= 2 && c[1] == QLatin1Char('F'))
        text += QStringLiteral(" OFF");
    return text;
}

// With no port given, a default SerialPort is made. HardwareDisabled refers to the caller's flag
// when one is passed, so the caller sees and shares every change. VaComm1 refers to *port_, so it
// relies on port_ being set up first. By default the log goes to LogMsg and the write pause sleeps
// the calling thread.
TDM3::TDM3(std::unique_ptr<platform::SerialPort> port, const QString& commandFile, bool* hardwareDisabled,
           QObject* parent)
    : QObject(parent),
      port_(port ? std::move(port) : std::make_unique<platform::SerialPort>()),
      HardwareDisabled(hardwareDisabled ? *hardwareDisabled : ownHardwareDisabled_),
      VaComm1(*port_),
      log_([](const QString& text, int level) { LogMsg(text, level); }),
      pause_([](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); })
{
    platform::ConnectGuarded(&VaComm1, &platform::SerialPort::opened, this, [this] { VaComm1Open(); });
    platform::ConnectGuarded(&VaComm1, &platform::SerialPort::closed, this, [this] { VaComm1Close(); });
    platform::ConnectGuarded(&VaComm1, &platform::SerialPort::errorOccurred, this, [this] { VaComm1Error(); });
    platform::ConnectGuarded(&VaComm1, &platform::SerialPort::rxFlag, this, [this] { VaComm1RxFlag(); });
    // A failure reported by the queued writer becomes a box fault, just like a failed direct
    // write.
    platform::ConnectGuarded(&VaComm1, &platform::SerialPort::writeFailed, this,
                             [this] { SetBoxFault(QStringLiteral("write failed: ") + VaComm1.errorString()); });
    ReopenTimer.OnTimer = [this](QObject*) { ReopenTimerTimer(); };
    ReplyWatchTimer.OnTimer = [this](QObject*) { ReplyWatchTimerTimer(); };
    SetCommDefaults();
    // An empty file name means the default hardware_cmds.ini in the application's data folder.
    LoadHardwareCommands(commandFile.isEmpty() ? HardwareCmdsFile() : commandFile);
}

TDM3::~TDM3()
{
    // The port closes before this module goes; its close event has nobody to tell any more.
    QObject::disconnect(&VaComm1, nullptr, this, nullptr);
    VaComm1.close();
}

QString TDM3::HardwareCmdsFile() { return AppDir() + QStringLiteral("/data/hardware_cmds.ini"); }

const QStringList& TDM3::LbxNames()
{
    static const QStringList names =
        QStringLiteral(",B1,B2,B3,B4,B5,B6,C1,C2,C3,C4,ShortA,ShortB,Klaxon,Bell,Buzzer,ALL-OFF").split(QLatin1Char(','));
    return names;
}

void TDM3::Log(const QString& text, int level) const
{
    if (log_)
        log_(text, level);
}

bool TDM3::LoadHardwareCommands(const QString& fileName)
{
    const platform::IniFile ini(fileName);
    const std::optional<QStringList> config = ini.readSectionValues(QStringLiteral("Config"));
    const std::optional<QStringList> commands = ini.readSectionValues(QStringLiteral("Commands"));
    // The table counts as loaded only when both sections are read and [Commands] has at least two
    // lines. The values are decoded either way, so a failed load leaves empty or prefix-only
    // commands.
    CommandsLoaded = config && commands && commands->size() > 1;
    // Cleared on every load, so the problems listed always belong to the last file read.
    LoadProblems.clear();
    if (!CommandsLoaded) {
        // Without the table no lamp or sounder could ever be switched: say so now, not at the
        // first start signal.
        const QString text = QStringLiteral("ERROR: cannot read the control box commands ([Config] and [Commands]) from ")
            + fileName + QStringLiteral("\n\rLamps and horns cannot be driven until the file is mended.");
        Log(text, 0);
        LoadProblems << text;
    }
    // Each faulty value is told once, in the order read.
    const auto decode = [this](const QString& value) {
        QString problem;
        const QString out = DecodeHardwareCmd(value, &problem);
        if (!problem.isEmpty())
            LoadProblems << problem;
        return out;
    };
    const QStringList cfg = config.value_or(QStringList());
    auto decoded = [&](const char* key) { return decode(valueOf(cfg, QLatin1String(key)).value_or(QString())); };
    HWInitResponse = decoded("init-response");
    HWCmdPrefix = decoded("cmd-prefix");
    HWCmdSuffix = decoded("cmd-suffix");
    HWResponsePrefix = decoded("response-prefix");
    HWResponseSuffix = decoded("response-suffix");
    HWShortCourseToggle = decoded("shorten-course-toggle");
    HWResetCmd = wrapped(HWCmdPrefix, decode(decoded("reset-cmd")), HWCmdSuffix);
    HWInitCmd = wrapped(HWCmdPrefix, decode(decoded("init-cmd")), HWCmdSuffix);

    // Each [Commands] line after the first is "on=off". A line with no '=' is all on-command, and
    // its off-command is still the prefix plus the suffix, which is not empty whenever either of
    // them is set.
    rawLines_ = commands.value_or(QStringList());
    commands_.assign(size_t(rawLines_.size()), TLbxCommand{});
    for (qsizetype i = 1; i < rawLines_.size(); ++i) {
        const QString& line = rawLines_[i];
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString on = eq < 0 ? line : line.left(eq);
        const QString off = eq < 0 ? QString() : line.mid(eq + 1);
        commands_[size_t(i)] = {wrapped(HWCmdPrefix, decode(on), HWCmdSuffix),
                                wrapped(HWCmdPrefix, decode(off), HWCmdSuffix)};
    }
    return CommandsLoaded;
}

QStringList TDM3::LbxHardwareCommands() const
{
    QStringList lines;
    for (qsizetype i = 0; i < rawLines_.size(); ++i)
        lines << (i == 0 ? rawLines_[0] : commands_[size_t(i)].On + QLatin1Char('=') + commands_[size_t(i)].Off);
    return lines;
}

// Names match without regard to case. A name missing from LbxNames, or beyond a short table, gives
// an empty command: with a five-line [Commands] section, Klaxon (index 14) has none.
QString TDM3::LbxCommand(const QString& name, bool on) const
{
    // Index 0 is no channel: nothing is sent for it.
    qsizetype i = -1;
    for (qsizetype k = 1; k < LbxNames().size(); ++k)
        if (LbxNames()[k].compare(name, Qt::CaseInsensitive) == 0)
            i = k;
    if (i <= 0 || i >= qsizetype(commands_.size()))
        return {};
    return on ? commands_[size_t(i)].On : commands_[size_t(i)].Off;
}

void TDM3::SetCommDefaults()
{
    // 8 data bits, no parity and 1 stop bit are the port's only framing.
    VaComm1.setBaudRate(9600);
}

// Any open port is closed first; the port itself is not opened here. nullopt returns false and
// leaves HardwareDisabled as it was. A missing PortNum, zero, a negative number, or hardware that
// is already disabled all leave p at or below 0 and disable the hardware, but still return true.
// Only a PortNum that is not a number returns false.
bool TDM3::InitSerialPort(const std::optional<QStringList>& commPortLines, QString* problem)
{
    if (VaComm1.isOpen())
        VaComm1.close();
    if (!commPortLines)
        return false;
    const QStringList& lines = *commPortLines;

    ApplyDevicePaths(lines);

    int p = 0;
    if (!HardwareDisabled) {
        if (const auto value = valueOf(lines, QStringLiteral("PortNum"))) {
            if (!IniParseInteger(*value, p)) {
                const QString text = QStringLiteral("ERROR in [CommPort] settings: PortNum \"") + value->trimmed()
                    + QStringLiteral("\" is not a number.\n\rPlease correct KestrelUIconfig.ini (e.g. PortNum=1).");
                Log(text, 0);
                if (problem)
                    *problem = text;
                return false;
            }
        }
    }
    if (p <= 0) {
        HardwareDisabled = true;
    } else if (!lines.isEmpty()) {
        VaComm1.setPortNum(p);
        // One of the box's rates: another number takes the nearest, a text that is not a number 9600.
        const TBoundedValue baud = BoundSetting(settingbounds::Baudrate, valueOf(lines, QStringLiteral("Baudrate")),
                                                settingbounds::Baudrate.def);
        if (!baud.warning.isEmpty())
            Log(QStringLiteral("[CommPort] ") + baud.warning, 0);
        VaComm1.setBaudRate(baud.value);
        // Any other FlowControl value, or none at all, leaves the port's flow control unchanged.
        const QString flow = valueOf(lines, QStringLiteral("FlowControl")).value_or(QString()).trimmed();
        if (flow.compare(QLatin1String("XonXoff"), Qt::CaseInsensitive) == 0)
            VaComm1.setFlowControl(platform::FlowControl::XonXoff);
        else if (flow.compare(QLatin1String("RtsCts"), Qt::CaseInsensitive) == 0)
            VaComm1.setFlowControl(platform::FlowControl::RtsCts);
        else if (flow.compare(QLatin1String("DtrDsr"), Qt::CaseInsensitive) == 0)
            VaComm1.setFlowControl(platform::FlowControl::DtrDsr);
    }
    return true;
}

// For example, "COM3=/dev/ttyUSB0" places port number 3 at that path. Lines without '=' and other
// keys are skipped, and the key is matched without regard to case.
void TDM3::ApplyDevicePaths(const QStringList& lines)
{
    // COM<n>=device path: where port number n is on this machine.
    static const QRegularExpression comKey(QStringLiteral("^COM(\\d+)$"), QRegularExpression::CaseInsensitiveOption);
    for (const QString& line : lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const auto m = comKey.match(line.left(eq).trimmed());
        if (m.hasMatch())
            VaComm1.setDevicePath(m.captured(1).toInt(), line.mid(eq + 1).trimmed());
    }
}

QString TDM3::BoxNotAnsweringText()
{
    return QStringLiteral("Control box not answering \u2014 lamps and horns may not be working");
}

// The signal and the first log line come only on the change into a fault. Every call, the first
// included, closes the port, resets the reply counters and restarts the reopen timer.
void TDM3::SetBoxFault(const QString& why)
{
    if (HardwareDisabled || !BoxCommsOK)
        return;   // no box in use: nothing the officer relies on
    if (shuttingDown_) {
        // The program is closing: nothing is reopened and no band is shown any more.
        Log(QStringLiteral("*** Control box at shut-down: ") + why, 0);
        return;
    }
    // Any probe still in flight is abandoned; the reopen timer sends a new one.
    probing_ = false;
    if (!BoxFault) {
        BoxFault = true;
        Log(QStringLiteral("*** CONTROL BOX NOT ANSWERING: ") + why, 0);
        Q_EMIT boxStateChanged(false, BoxNotAnsweringText());
    }
    // The device is given up and looked for again until it answers.
    unanswered_ = 0;
    silentLooks_ = 0;
    ReplyWatchTimer.SetEnabled(false);
    VaComm1.close();
    ReopenTimer.SetEnabled(true);
}

void TDM3::BeginShutDown()
{
    shuttingDown_ = true;
    ReopenTimer.SetEnabled(false);
    ReplyWatchTimer.SetEnabled(false);
}

// std::exchange makes this run once; later calls return true and send nothing. It returns false
// only when the ALL OFF was sent and went unanswered within ShutDownReplyMs.
bool TDM3::SwitchOffAndClose()
{
    if (std::exchange(switchedOff_, true))
        return true;
    BeginShutDown();
    bool answered = true;
    if (BoxCommsOK && !HardwareDisabled && VaComm1.isOpen()) {
        Lbx_ALLOFF();
        answered = awaitAnswers(ShutDownReplyMs);
        if (answered)
            Log(QStringLiteral("Control box: ALL OFF answered, port closing"), 1);
        else
            Log(QStringLiteral("*** Control box did not answer the ALL OFF within %1 ms: lamps may still be on").arg(ShutDownReplyMs), 0);
    }
    VaComm1.close();
    return answered;
}

// Delivers only VaComm1's posted events, so VaComm1RxFlag can lower unanswered_, and checks every
// 5 ms. If the port closes while waiting, the result is whether every command had been answered by
// then.
bool TDM3::awaitAnswers(int ms)
{
    // Only the port's own replies are handled here: no timer or tap runs during the shut-down.
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        QCoreApplication::sendPostedEvents(&VaComm1);
        if ((VaComm1.queuedWrites() == 0 && unanswered_ == 0) || !VaComm1.isOpen())
            return unanswered_ == 0;
        if (waited.elapsed() >= ms)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Writes made during a fault are not counted, so the probe's reply alone decides recovery.
void TDM3::noteSent()
{
    if (BoxFault)
        return;   // the probe's answer clears the fault; nothing else is waited for meanwhile
    ++unanswered_;
    // At shut-down the answer is awaited by SwitchOffAndClose, not watched.
    if (!shuttingDown_)
        ReplyWatchTimer.SetEnabled(true);
}

// A fault needs two ticks with commands still outstanding. Any reply resets silentLooks_, so the
// count starts over at the first silent tick after it.
void TDM3::ReplyWatchTimerTimer()
{
    if (unanswered_ == 0 || BoxFault || HardwareDisabled || !BoxCommsOK) {
        unanswered_ = 0;
        silentLooks_ = 0;
        ReplyWatchTimer.SetEnabled(false);
        return;
    }
    if (++silentLooks_ < 2)
        return;
    SetBoxFault(QStringLiteral("no answer to %1 command(s)").arg(unanswered_));
}

// A sound that was on is skipped and one that was off is sent off again. Names are compared
// without regard to case.
void TDM3::restoreLamps()
{
    // Lamps are set back to what the race last asked of them; a sound is never started late (a
    // late horn could be taken for a signal), only silenced.
    static const QStringList sounds{QStringLiteral("Klaxon"), QStringLiteral("Bell"), QStringLiteral("Buzzer")};
    const auto wanted = wanted_;
    for (const auto& [name, on] : wanted) {
        if (on && sounds.contains(name, Qt::CaseInsensitive))
            continue;
        Log(QStringLiteral("Control box back: ") + name + (on ? QStringLiteral(" ON") : QStringLiteral(" OFF")) +
                QStringLiteral(" set again"),
            1);
        LbxTransmit(LbxCommand(name, on));
    }
}

// The reopen timer stops even when there is no fault. The signal and the lamp restore happen only
// on a real change back to answering.
void TDM3::clearBoxFault()
{
    probing_ = false;
    ReopenTimer.SetEnabled(false);
    if (!BoxFault)
        return;
    BoxFault = false;
    unanswered_ = 0;
    silentLooks_ = 0;
    Log(QStringLiteral("Control box answering again on ") + VaComm1.devicePath(VaComm1.portNum()), 0);
    Q_EMIT boxStateChanged(true, QStringLiteral("Control box OK"));
    restoreLamps();
}

// Runs each tick while the fault lasts. A port that will not open is logged at level 4 and tried
// again on the next tick.
void TDM3::ReopenTimerTimer()
{
    if (!BoxFault || HardwareDisabled) {
        ReopenTimer.SetEnabled(false);
        return;
    }
    if (!VaComm1.isOpen()) {
        // The mapping is asked again: the box may be back on another device.
        if (settingsPort_)
            if (const auto lines = settingsPort_->CommPortLines())
                ApplyDevicePaths(*lines);
        if (!VaComm1.open()) {
            Log(QStringLiteral("Control box port not back yet: ") + VaComm1.errorString(), 4);
            return;
        }
    }
    // A harmless command as the probe (the buzzer is not used by a sequence); its "k" clears the
    // fault. Lamps follow from the next signal.
    QString probe = LbxCommand(QStringLiteral("Buzzer"), false);
    // Without a Buzzer command, the reset command is used as the probe. The probe is written
    // directly without noteSent, so it is never counted as unanswered.
    if (probe.isEmpty())
        probe = HWResetCmd;
    probing_ = true;
    const QByteArray bytes = probe.toLatin1();
    if (VaComm1.write(bytes) < bytes.size())
        probing_ = false;
}

// The wanted state is recorded before sending, one entry per name without regard to case, so a
// command that fails is still given back when the box answers again.
bool TDM3::SendLBXLampCmd(const QString& name, bool on)
{
    auto it = std::find_if(wanted_.begin(), wanted_.end(),
                           [&](const auto& w) { return w.first.compare(name, Qt::CaseInsensitive) == 0; });
    if (it == wanted_.end())
        wanted_.emplace_back(name, on);
    else
        it->second = on;
    return LbxTransmit(LbxCommand(name, on));
}

bool TDM3::ShortenCourseToggle(int nSecs)
{
    // Even seconds turn B4 on and C2 off, odd seconds the reverse: nSecs=7 turns B4 off and C2 on.
    // Both commands are always sent, whatever the first one returns.
    const bool even = nSecs % 2 == 0;
    const bool first = SendLBXLampCmd(QStringLiteral("B4"), even);
    const bool second = SendLBXLampCmd(QStringLiteral("C2"), !even);
    return first && second;
}

bool TDM3::Lbx_ALLOFF()
{
    wanted_.clear();   // everything off: nothing to give back
    return LbxTransmit(HWResetCmd);
}

bool TDM3::LbxTransmit(const QString& cmd)
{
    // With no port number, comms not OK, or the hardware disabled, the command is only logged and
    // reported as sent.
    if (VaComm1.portNum() == 0 || !BoxCommsOK || HardwareDisabled) {
        Log(QStringLiteral("    (INFO: LbxTransmit ") + DescribeLbxCmd(cmd) + QStringLiteral(" - FOR LOG ONLY, (BoxComms NOT OK)"), 4);
        return true;
    }
    Log(QStringLiteral("PRO H/W CMD: ") + DescribeLbxCmd(cmd), 4);
    if (cmd.isEmpty())
        return true;        // a channel without a command: nothing to write
    // During a fault with the port closed, nothing is written. Once the reopen timer has reopened
    // the port, commands go out again but are not counted.
    if (BoxFault && !VaComm1.isOpen()) {
        Log(QStringLiteral("    (INFO: LbxTransmit ") + DescribeLbxCmd(cmd) + QStringLiteral(" - NOT SENT, control box not answering"), 0);
        return false;
    }
    const QByteArray bytes = cmd.toLatin1();
    // The queued path makes the writer thread wait 20 ms. The direct path sleeps 20 ms on the
    // calling thread before writing.
    if (QueuedWrites) {
        // The writer thread pauses and writes; a failure comes back as writeFailed.
        if (VaComm1.writeQueued(bytes, 20)) {
            noteSent();
            return true;
        }
        SetBoxFault(QStringLiteral("port not open for ") + DescribeLbxCmd(cmd));
        return false;
    }
    pause_(20);
    const qint64 written = VaComm1.write(bytes);
    // A negative result is a write error and a short count is a partial write. Both raise a box
    // fault, which closes the port.
    if (written < 0) {
        Log(QStringLiteral("tx: ") + cmd + QStringLiteral(" EXCEPTION ERROR is: ") + VaComm1.errorString(), 0);
        SetBoxFault(VaComm1.errorString());
        return false;
    }
    if (written < bytes.size()) {
        QString text = QStringLiteral("Error? (result = False) transmitting command: ") + cmd;
        if (!VaComm1.isOpen())
            text += QStringLiteral(" VaComm1 is NOT active");
        std::fprintf(stderr, "%s\n", qPrintable(text));
        Log(QStringLiteral("LBXTransmit ") + text, 0);
        SetBoxFault(text);
        return false;
    }
    noteSent();
    return true;
}

void TDM3::VaComm1Open()
{
    if (VaComm1.portNum() != 0)
        Log(QStringLiteral("Hardware Port is open"), 1);
}

void TDM3::VaComm1Close()
{
    if (VaComm1.portNum() != 0)
        Log(QStringLiteral("Hardware Port Closing"), 1);
}

void TDM3::VaComm1Error()
{
    // A box in use goes through SetBoxFault; with no box in use, the error is passed to the
    // windows as a problem instead.
    Log(QStringLiteral("VaComm1 error detected: ") + VaComm1.errorString(), 0);
    // The box in use is shown red on the windows and looked for again; one modal box that the
    // officer dismisses once would hide every later failure.
    if (!HardwareDisabled && BoxCommsOK)
        SetBoxFault(VaComm1.errorString());
    else
        Q_EMIT problemFound(QStringLiteral("The lamp and sound control box reported an error: ") + VaComm1.errorString());
}

void TDM3::VaComm1RxFlag()
{
    if (VaComm1.portNum() == 0)
        return;
    // LastReply keeps only the first character, taken before the text is rewritten for the log.
    QString text = QString::fromLatin1(VaComm1.readText());
    LastReply = text.left(1);
    // Each answer is one line; a part of a line still tells that the box is there.
    const int answers = std::max<int>(1, int(text.count(QLatin1Char('\n'))));
    unanswered_ = std::max(0, unanswered_ - answers);
    silentLooks_ = 0;
    if (unanswered_ == 0)
        ReplyWatchTimer.SetEnabled(false);
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('k'), QStringLiteral("Done"));
    Log(QStringLiteral(" (H/W says: ") + text, 4);
    // Any "k" means the box answers again (the reopen probe's, or the box check's).
    if (LastReply == QLatin1String("k") && BoxFault)
        clearBoxFault();
    // A 'c' anywhere in the reply sets the fault flag and tells the windows. Unlike SetBoxFault,
    // this keeps the port open and does not start the reopen timer; a later reply starting with
    // "k" clears it. This check runs after the "k" check, so a reply holding both ends in a fault.
    if (text.contains(QLatin1Char('c'))) {
        Log(text + QStringLiteral("  OH OH! (LBX says: c = Command checksum error)"), 0);
        if (!HardwareDisabled && BoxCommsOK && !BoxFault) {
            BoxFault = true;
            Log(QStringLiteral("*** CONTROL BOX NOT ANSWERING: checksum error reply"), 0);
            Q_EMIT boxStateChanged(false, BoxNotAnsweringText());
        }
    }
}
