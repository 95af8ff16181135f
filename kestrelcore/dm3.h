#pragma once
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "kestrelcore/raceports.h"
#include "platform/serial/serialport.h"
#include "platform/timer/uitimer.h"
#include "shared/timeutils.h"

// Where the box module asks for the current [CommPort] lines (device paths may change while the
// program runs: a box plugged back in on another port).
class BoxSettingsPort {
public:
    virtual ~BoxSettingsPort() = default;
    virtual std::optional<QStringList> CommPortLines() = 0;
};

// One channel of the control box: its ON and OFF commands as they go on the wire (8-bit text).
struct TLbxCommand {
    QString On;
    QString Off;
};

// DM3 in Kestrel: the lamp-and-sound control box, which the race engine and the race state use
// as their box port. (Plover drives no box: its DM3 is its end of the message link.) It holds the
// command table of data/hardware_cmds.ini and the serial link to the box. Callers name a lamp or sounder ("B3", "Klaxon", ...) and say on or off;
// commands go out only while the box answered its probe (BoxCommsOK), otherwise they are logged.
class TDM3 : public QObject, public RaceBoxPort {
    Q_OBJECT
    std::unique_ptr<platform::SerialPort> port_;   // declared first: VaComm1 refers to it
    bool ownHardwareDisabled_ = false;

public:
    using LogFn = std::function<void(const QString& text, int level)>;

    // port: the box's serial port (nullptr: the real one). The command file is loaded at once
    // (an empty name: data/hardware_cmds.ini under the program folder). hardwareDisabled: the
    // settings' flag (DM1->Settings.HardwareDisabled), so there is one copy; nullptr: a flag of
    // this module's own (tests).
    explicit TDM3(std::unique_ptr<platform::SerialPort> port = nullptr, const QString& commandFile = {},
                  bool* hardwareDisabled = nullptr, QObject* parent = nullptr);
    ~TDM3() override;
    TDM3(const TDM3&) = delete;
    TDM3& operator=(const TDM3&) = delete;

    static QString HardwareCmdsFile();

    // Flags, false at start. HardwareDisabled: no box in use. BoxCommsOK: the box answered its
    // probe. LastReply: first character of the box's last reply.
    bool& HardwareDisabled;
    bool BoxCommsOK = false;
    QString LastReply;
    // The command table was read (a box the table cannot drive is never reported as found).
    bool CommandsLoaded = false;
    // Race-time commands go to the port's writer thread with their 20 ms pauses (the race second
    // never waits for the device); off, they are written at once (the box check and tests).
    bool QueuedWrites = false;

    // The box in use stopped answering (a failed write, a port error, a "c" reply): shown to the
    // officer until the port is reopened and the box answers again.
    bool BoxFault = false;
    static QString BoxNotAnsweringText();
    // Tries every ReopenMs to reopen the configured device (the [CommPort] mapping asked again).
    static constexpr int ReopenMs = 2000;
    platform::TUITimer ReopenTimer{nullptr, ReopenMs, false};
    void ReopenTimerTimer();
    void SetSettingsPort(BoxSettingsPort* port) { settingsPort_ = port; }
    void SetBoxFault(const QString& why);
    // The box answers every command with a line. A command still without its answer at the
    // second look of this watch (1 to 2 s after it went out) means the box has gone silent (a
    // cable pulled, the box switched off): the same fault as a failed write.
    static constexpr int ReplyWatchMs = 1000;
    platform::TUITimer ReplyWatchTimer{nullptr, ReplyWatchMs, false};
    void ReplyWatchTimerTimer();
    int UnansweredCommands() const { return unanswered_; }

    // The program's shut-down has begun: from here on nothing watches or reopens the port, and a
    // fault is only logged (no band).
    void BeginShutDown();
    // The end of the box's day, the one way the program lets go of it (BeginShutDown first): the
    // all-off goes out after any command still queued (when the box answered at start-up) and its
    // answer is awaited, at most ShutDownReplyMs, before the port closes. False when the box did
    // not answer in time (logged). Later calls do nothing.
    static constexpr int ShutDownReplyMs = platform::SerialPort::kReadTimeoutMs;
    bool SwitchOffAndClose();
    bool ShuttingDown() const { return shuttingDown_; }

    // The box's serial port.
    platform::SerialPort& VaComm1;

    // From [Config] (decoded; the reset and init commands also wrapped in prefix and suffix).
    QString HWInitResponse, HWCmdPrefix, HWCmdSuffix, HWResponsePrefix, HWResponseSuffix,
        HWShortCourseToggle, HWResetCmd, HWInitCmd;

    // Channel names in table order; index 0 is no channel.
    static const QStringList& LbxNames();
    // Lines of [Commands] in file order: line i = ON "=" OFF of channel i (line 0 as read).
    QStringList LbxHardwareCommands() const;
    // The command that SendLBXLampCmd sends for a channel name (empty for no channel).
    QString LbxCommand(const QString& name, bool on) const;

    // Reads the command table; what it finds wrong goes to LoadProblems (the constructor runs it:
    // the program shows them once the module exists).
    bool LoadHardwareCommands(const QString& fileName);
    QStringList LoadProblems;
    void SetCommDefaults();
    // Applies the [CommPort] lines (name=value): PortNum, Baudrate, FlowControl and COM<n>=device
    // path. std::nullopt: no list, false. A PortNum that is not a number is a settings error:
    // logged and its text handed back in `problem` (when given), result false, hardware not
    // disabled.
    bool InitSerialPort(const std::optional<QStringList>& commPortLines, QString* problem = nullptr);
    // The COM<n>=device path lines of a [CommPort] list.
    void ApplyDevicePaths(const QStringList& lines);
    // Each of these is false when a command failed to reach the port (callers may go on).
    bool SendLBXLampCmd(const QString& name, bool on) override;
    bool ShortenCourseToggle(int nSecs) override;
    bool Lbx_ALLOFF() override;
    bool LbxTransmit(const QString& cmd);

    // Port events.
    void VaComm1Open();
    void VaComm1Close();
    void VaComm1Error();
    void VaComm1RxFlag();

    // Where log lines go (LogMsg by default) and the pause before each write (a real 20 ms sleep).
    void setLog(LogFn log) { log_ = std::move(log); }
    void setPause(TPause pause) { pause_ = std::move(pause); }

    // Writes a log line through the module's log (the check window logs the same way).
    void Log(const QString& text, int level) const;

Q_SIGNALS:
    // The box's state as the windows show it: ok, or not with words for the race officer.
    void boxStateChanged(bool ok, const QString& text);
    // The port reported an error while no box is in use, with the text the race officer reads.
    void problemFound(const QString& text);

private:
    void clearBoxFault();
    void noteSent();
    void restoreLamps();
    // Handles the port's replies until every command written has its answer or `ms` have passed.
    bool awaitAnswers(int ms);
    BoxSettingsPort* settingsPort_ = nullptr;
    bool shuttingDown_ = false;
    bool switchedOff_ = false;
    bool probing_ = false;   // a reopened port was probed; its "k" clears the fault
    int unanswered_ = 0;     // commands written whose answer has not come
    int silentLooks_ = 0;    // looks of the reply watch that found them still unanswered
    // What each channel was last told (sent or not): a box that answers again is given it back.
    std::vector<std::pair<QString, bool>> wanted_;

    QStringList rawLines_;                 // [Commands] as read
    std::vector<TLbxCommand> commands_;    // decoded and wrapped; index = channel
    LogFn log_;
    TPause pause_;
};

// Decodes a command-file value: text, or a literal part followed by hex byte pairs after "0x"
// (or else "$"). Errors are shown in a message box; what was decoded before the error is kept.
// What is wrong with the value goes to `problem` (when given); the text before the fault is returned.
QString DecodeHardwareCmd(const QString& value, QString* problem = nullptr);
// Words for the log describing a box command.
QString DescribeLbxCmd(const QString& cmd);
