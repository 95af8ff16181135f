// The command file, the command words of the log, and what goes on the wire through a real
// pseudo-terminal with the control-box stand-in at the other end.
#include "tests/support/kestrel/controlboxfixture.h"
#include "tests/support/fakeclock.h"
#include "tests/support/scripteddialogs.h"
#include "tests/support/tempfolder.h"
#include "tools/controlbox/controlboxstandin.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <unistd.h>

using cbtest::LogRecorder;

namespace {

// One row of the decode table: the raw value, the text DecodeHardwareCmd must return, and how the
// problem text must begin, or nullptr when it must stay empty.
struct DecodeCase {
    const char* value;
    QString expected;
    const char* messageStart;   // nullptr: no problem
};

// The rows pin down the decoding rules. Surrounding spaces are trimmed, and text before a "0x" or
// "$" marker is kept as written. The hex pairs after the marker become characters. On a fault, the
// result keeps only what was decoded before it.
TEST(HardwareCommands, DecodeTable)
{
    // Worked example: "AF0x4643" keeps "AF", then pairs 46 and 43 give "FC", so "AFFC". In "x$41
    // 0x42" the "0x" marker wins, so "x$41 " stays literal and only 42 is decoded, to "B".
    const DecodeCase cases[] = {
        {"BN1C1", QStringLiteral("BN1C1"), nullptr},
        {"  SNNEF  ", QStringLiteral("SNNEF"), nullptr},
        {"0x0D", QStringLiteral("\r"), nullptr},
        {"0x0d0a", QStringLiteral("\r\n"), nullptr},
        {"AF0x4643", QStringLiteral("AFFC"), nullptr},
        {"$0D", QStringLiteral("\r"), nullptr},
        {"AB$41", QStringLiteral("ABA"), nullptr},
        {"x$41 0x42", QStringLiteral("x$41 B"), nullptr},            // "0x" is looked for first
        {"0x", QString(), nullptr},
        {"$4", QString(), "Error in hardware command $4"},         // odd digit count: text before the marker only
        {"AF0x464", QStringLiteral("AF"), "Error in hardware command AF0x464"},
        {"0x41ZZ42", QStringLiteral("A"), "Error in hex input string: 0x41ZZ42"},   // stops at the bad pair
        {"0x+1", QString(), "Error in hex input string: "},
    };
    // Each row is checked twice: once for the returned text and once for the problem text. For
    // faults, only the start of the problem text is compared, because the message goes on with a
    // hint that varies.
    for (const auto& c : cases) {
        QString problem;
        EXPECT_EQ(DecodeHardwareCmd(QString::fromLatin1(c.value), &problem), c.expected) << c.value;
        if (c.messageStart)
            EXPECT_TRUE(problem.startsWith(QLatin1String(c.messageStart))) << qPrintable(problem);
        else
            EXPECT_TRUE(problem.isEmpty()) << c.value;
    }
    // The hint that follows the odd-digit message is checked once here, outside the table.
    QString problem;
    DecodeHardwareCmd(QStringLiteral("$4"), &problem);
    EXPECT_TRUE(problem.contains(QLatin1String("hex bytes must ALL be 2 characters (e.g. ")));
}

// A file with a prefix, the carriage-return suffix, a doubly encoded reset command and only the
// first six channel lines.
TEST(HardwareCommands, ChannelTableFromFile)
{
    // The scratch folder holds a command file whose prefix "#" and suffix 0x0D wrap every command,
    // so each one read back has the form "#...\r".
    testsupport::TempProgramFolder folder;
    folder.write(QStringLiteral("data/hardware_cmds.ini"),
                 QStringLiteral("[Config]\n"
                                "cmd-prefix=#\n"
                                "cmd-suffix=0x0D\n"
                                "reset-cmd=0x2434313436343634333434\n"     // "$4146464344" -> "AFFCD"
                                "init-cmd=AFFCD\n"
                                "[Commands]\n"
                                "NONE=NONE\n"
                                "BN1C1=BF1B9\n"
                                "BN2C2=BF2BA\n"
                                "BN3C3=$4246334242\n"                    // hex OFF command
                                "BN4C4=BF4BC\n"
                                "BN5C5=BF5BD\n"));
    // The recorder catches any dialog; its being empty shows the constructor loads the file
    // without showing anything.
    testsupport::ScriptedDialogs dialogs;
    // The file is read during construction, since HWResetCmd is checked straight after, with no
    // other call between.
    TDM3 dm3(std::make_unique<cbtest::FakeSerialPort>(), folder.file(QStringLiteral("data/hardware_cmds.ini")));
    EXPECT_TRUE(dialogs.shown().empty());
    // The prefix and suffix are added only after both hex layers of reset-cmd are decoded. The
    // plain init-cmd gets the same wrapping.
    EXPECT_EQ(dm3.HWResetCmd, QStringLiteral("#AFFCD\r"));
    EXPECT_EQ(dm3.HWInitCmd, QStringLiteral("#AFFCD\r"));
    EXPECT_EQ(dm3.HWInitResponse, QString());           // missing keys are empty

    // Each row gives a lamp name, on or off, and the command LbxCommand must return; an empty
    // string means no command exists for that lamp.
    const struct {
        const char* name;
        bool on;
        QString command;
    } rows[] = {
        {"B1", true, QStringLiteral("#BN1C1\r")},
        {"b1", false, QStringLiteral("#BF1B9\r")},        // names without regard to case
        {"B3", false, QStringLiteral("#BF3BB\r")},
        {"B6", true, QString()},                          // no line in the file
        {"C5", true, QString()},                          // flight 6 has no channel
        {"C6", false, QString()},
        {"", true, QString()},                            // line 0 is no channel
        {"Horn", true, QString()},
    };
    // The second value of each pair is the OFF command, and the left side is the ON command, as
    // the "b1" and "B3" rows show.
    for (const auto& r : rows)
        EXPECT_EQ(dm3.LbxCommand(QString::fromLatin1(r.name), r.on), r.command) << r.name << r.on;

    // The [Commands] lines come back in file order, one entry per line read, so six lines give six
    // entries.
    const QStringList lines = dm3.LbxHardwareCommands();
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[0], QStringLiteral("NONE=NONE"));   // kept as read
    // Entry 3 is the BN3C3 line: both sides are wrapped, and its "$" OFF side appears decoded.
    EXPECT_EQ(lines[3], QStringLiteral("#BN3C3\r=#BF3BB\r"));
}

// The command file shipped with the program must load without any problem and cover every lamp
// name.
TEST(HardwareCommands, ShippedFileHasEveryChannel)
{
    testsupport::ScriptedDialogs dialogs;
    TDM3 dm3(std::make_unique<cbtest::FakeSerialPort>(), cbtest::commandFile());
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_TRUE(dm3.LoadProblems.isEmpty());
    // The shipped file has 17 [Commands] lines.
    EXPECT_EQ(dm3.LbxHardwareCommands().size(), 17);
    EXPECT_EQ(dm3.HWResetCmd, QStringLiteral("AFFCD\r"));
    // All-off uses the reset command of [Config]; every command has a right checksum.
    for (qsizetype i = 1; i < TDM3::LbxNames().size(); ++i)
        for (bool on : {true, false}) {
            // Every command is five characters plus the one-character suffix, hence the size 6.
            const QByteArray cmd = dm3.LbxCommand(TDM3::LbxNames()[i], on).toLatin1();
            ASSERT_EQ(cmd.size(), 6) << i;
            EXPECT_EQ(controlbox::ControlBoxStandIn::replyFor(cmd.left(5)), QByteArray("k\n")) << cmd.constData();
        }
}

// What loading finds wrong is handed to the program (which shows it at start-up), each fault
// once and in the order read; the module itself shows nothing.
TEST(HardwareCommands, MissingFileAndFaultyValuesAreHandedBack)
{
    // No file is written to the scratch folder, so "none.ini" does not exist.
    testsupport::TempProgramFolder folder;
    testsupport::ScriptedDialogs dialogs;
    LogRecorder log;
    TDM3 dm3(std::make_unique<cbtest::FakeSerialPort>(), folder.file(QStringLiteral("data/none.ini")));
    // A missing file gives exactly one problem, and that problem names the file.
    ASSERT_EQ(dm3.LoadProblems.size(), 1);
    EXPECT_TRUE(dm3.LoadProblems[0].contains(QLatin1String("none.ini")));

    // Two faults in reading order: a suffix with a single hex digit in [Config], then a command
    // with a bad pair in [Commands].
    folder.write(QStringLiteral("data/faulty.ini"), QStringLiteral("[Config]\n"
                                                                   "cmd-suffix=0xD\n"
                                                                   "[Commands]\n"
                                                                   "NONE=NONE\n"
                                                                   "BN1C1=0x41ZZ\n"));
    TDM3 faulty(std::make_unique<cbtest::FakeSerialPort>(), folder.file(QStringLiteral("data/faulty.ini")));
    // Both faults are kept, in the order read, each with its own full text; the odd-digit one
    // carries the hint.
    EXPECT_EQ(faulty.LoadProblems, (QStringList{"Error in hardware command 0xD:\n\rhex bytes must ALL be 2 characters "
                                                "(e.g. 0x0D, not 0xD)",
                                                "Error in hex input string: 0x41ZZ"}));
    EXPECT_TRUE(dialogs.shown().empty());
}

// DescribeLbxCmd ignores a trailing "\r" and maps each command to words. An unknown command is
// echoed without its "\r", and an empty command gives empty words.
TEST(HardwareCommands, DescribeTable)
{
    const std::pair<const char*, const char*> cases[] = {
        {"BN1C1\r", "Flight 1 Upper Lamp ON"},
        {"BF2BA", "Flight 1 Lower Lamp OFF"},
        {"BN6C6", "Flight 3 Lower Lamp ON"},
        {"CN3C4", "Flight 5 Upper Lamp ON"},
        {"CF4BD", "Flight 5 Lower Lamp OFF"},
        {"DN3C5", "Shorten Course LampA ON"},
        {"DF4BE", "Shorten Course LampB OFF"},
        {"DN5C7", "Klaxon ON"},
        {"DF6C0", "Bell OFF"},
        {"AFFCD\r", "ALL OFF"},
        {"SNNEF", "Buzzer ON"},
        {"SFFDF", "Buzzer OFF"},
        {"DN9CB", ">>> LBX Unused or bad command DN9CB"},
        {"XYZ12\r", ">>> LBX Unused or bad command XYZ12"},
        {"", ""},
    };
    for (const auto& [cmd, words] : cases)
        EXPECT_EQ(DescribeLbxCmd(QString::fromLatin1(cmd)), QString::fromLatin1(words)) << cmd;
}

// --- through a real pseudo-terminal -------------------------------------------------------------

class OnTheWire : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(box.isValid()) << qPrintable(box.errorString());
        dm3.setLog(log.fn());
        dm3.setPause(TPause([this](int ms) { pauses.push_back(ms); }));
        // "PortNum=2" selects the COM2 line, which supplies the device path.
        ASSERT_TRUE(dm3.InitSerialPort(QStringList{QStringLiteral("PortNum=2"), QStringLiteral("COM2=") + box.devicePath()}));
        ASSERT_TRUE(dm3.VaComm1.open()) << qPrintable(dm3.VaComm1.errorString());
    }
    // Everything that reached the box by now.
    QByteArray wire()
    {
        // service(0) lets the box take in whatever bytes are already waiting, without blocking,
        // before everything received so far is returned.
        box.service(0);
        return box.rawReceived();
    }
    // Counts the log lines the program writes for each reply it reads from the box.
    int replies() const
    {
        int n = 0;
        for (const auto& l : log.lines)
            n += l.text.startsWith(QLatin1String(" (H/W says: "));
        return n;
    }

    testsupport::ScriptedDialogs dialogs;
    controlbox::ControlBoxStandIn box;
    LogRecorder log;
    std::vector<int> pauses;
    // Members are built in declaration order and destroyed in reverse. The box therefore exists
    // before SetUp runs, and dm3 is destroyed before the box.
    TDM3 dm3{nullptr, cbtest::commandFile()};
};

// With the fake clock, every line of the record file carries the same fixed timestamp, so those
// lines can be compared exactly.
TEST_F(OnTheWire, ExactBytesAndReplies)
{
    testsupport::FakeClock clock;
    // The process id in the file name keeps concurrent runs apart; the file is removed both before
    // and after the test.
    const QString record = QDir::temp().filePath(QStringLiteral("controlbox_record_%1.txt").arg(::getpid()));
    QFile::remove(record);
    ASSERT_TRUE(box.setRecordFile(record));
    // Without BoxCommsOK, commands are only logged, as OnlyLoggedWhileTheBoxHasNotAnswered shows.
    dm3.BoxCommsOK = true;
    EXPECT_TRUE(dm3.SendLBXLampCmd(QStringLiteral("B1"), true));
    EXPECT_TRUE(dm3.SendLBXLampCmd(QStringLiteral("B1"), false));
    EXPECT_TRUE(dm3.SendLBXLampCmd(QStringLiteral("Klaxon"), true));
    EXPECT_TRUE(dm3.SendLBXLampCmd(QStringLiteral("Bell"), true));
    EXPECT_TRUE(dm3.SendLBXLampCmd(QStringLiteral("Buzzer"), true));
    EXPECT_TRUE(dm3.SendLBXLampCmd(QStringLiteral("Buzzer"), false));
    // C5 still returns true even though nothing is written.
    EXPECT_TRUE(dm3.SendLBXLampCmd(QStringLiteral("C5"), true));      // no channel: nothing written
    EXPECT_TRUE(dm3.Lbx_ALLOFF());
    // Seven commands reach the wire, in call order: the six lamp commands and then all-off. C5
    // adds nothing.
    EXPECT_EQ(wire(), QByteArray("BN1C1\rBF1B9\rDN5C7\rDN6C8\rSNNEF\rSFFDF\rAFFCD\r"));
    // There is one 20 ms pause per write, seven in all, and none for C5.
    EXPECT_EQ(pauses, std::vector<int>(7, 20));                         // the pause before each write
    EXPECT_TRUE(log.has(QStringLiteral("PRO H/W CMD: Flight 1 Upper Lamp ON"), 4));
    EXPECT_TRUE(log.has(QStringLiteral("PRO H/W CMD: ALL OFF"), 4));

    // Each "k" reply is one event on this thread: LastReply "k", logged as Done.
    ASSERT_TRUE(cbtest::pumpUntil([&] { return replies() == 7; })) << qPrintable(log.dump());
    EXPECT_EQ(dm3.LastReply, QStringLiteral("k"));
    EXPECT_TRUE(log.has(QStringLiteral(" (H/W says: Done "), 4));
    // No line is logged at level 0.
    EXPECT_EQ(log.countAtLevel(0), 0) << qPrintable(log.dump());

    QFile f(record);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The record file has one line per command the box received.
    const QList<QByteArray> lines = f.readAll().split('\n');
    ASSERT_GE(lines.size(), 7);
    EXPECT_EQ(lines[0], QByteArray("2026-06-13 14:00:00.000 BN1C1"));
    EXPECT_EQ(lines[6], QByteArray("2026-06-13 14:00:00.000 AFFCD"));
    f.close();
    QFile::remove(record);
}

// Each toggle writes two commands; going from 4 to 5 swaps which side is switched on and which
// off.
TEST_F(OnTheWire, ShortenCourseFlashing)
{
    dm3.BoxCommsOK = true;
    EXPECT_TRUE(dm3.ShortenCourseToggle(4));
    EXPECT_TRUE(dm3.ShortenCourseToggle(5));
    EXPECT_EQ(wire(), QByteArray("BN4C4\rCF2BB\rBF4BC\rCN2C3\r"));
}

TEST_F(OnTheWire, OnlyLoggedWhileTheBoxHasNotAnswered)
{
    // With BoxCommsOK false, the call still returns true, but it is only logged. The empty pauses
    // show that no write was tried.
    dm3.BoxCommsOK = false;
    EXPECT_TRUE(dm3.SendLBXLampCmd(QStringLiteral("B3"), true));
    EXPECT_TRUE(log.has(QStringLiteral("    (INFO: LbxTransmit Flight 2 Upper Lamp ON - FOR LOG ONLY, (BoxComms NOT OK)"), 4));
    EXPECT_TRUE(pauses.empty());
    // The next command that does go out is the first thing on the wire.
    dm3.BoxCommsOK = true;
    // Nothing from the logged-only call was held back, so only B2 reaches the wire.
    dm3.SendLBXLampCmd(QStringLiteral("B2"), true);
    EXPECT_EQ(wire(), QByteArray("BN2C2\r"));
}

TEST_F(OnTheWire, ChecksumErrorReply)
{
    dm3.BoxCommsOK = true;
    // LbxTransmit takes the full command, suffix included, and writes it exactly as given.
    EXPECT_TRUE(dm3.LbxTransmit(QStringLiteral("BN1C9\r")));          // wrong check characters
    EXPECT_EQ(wire(), QByteArray("BN1C9\r"));
    ASSERT_TRUE(cbtest::pumpUntil([&] { return replies() == 1; }));
    EXPECT_EQ(dm3.LastReply, QStringLiteral("c"));
    EXPECT_TRUE(log.has(QStringLiteral(" (H/W says: c "), 4));
    // The "c" reply is logged as an ordinary reply at level 4 and also as an error at level 0.
    EXPECT_TRUE(log.has(QStringLiteral("c   OH OH! (LBX says: "), 0)) << qPrintable(log.dump());
}

// --- failed writes -------------------------------------------------------------------------------

TEST(LbxTransmit, FailedWritesAreFailures)
{
    testsupport::ScriptedDialogs dialogs;
    // A reference to the port is kept before it is moved into dm3, so the test can still steer it
    // afterwards.
    auto owned = std::make_unique<cbtest::FakeSerialPort>();
    cbtest::FakeSerialPort& port = *owned;
    TDM3 dm3(std::move(owned), cbtest::commandFile());
    LogRecorder log;
    dm3.setLog(log.fn());
    // With TPause::None, writes do not wait.
    dm3.setPause(TPause::None());
    dm3.BoxCommsOK = true;

    // Port closed: nothing written.
    EXPECT_FALSE(dm3.SendLBXLampCmd(QStringLiteral("B1"), true));
    // A port that is not open fails the call, and the reason is logged at level 0.
    EXPECT_TRUE(log.has(QStringLiteral("LBXTransmit Error? (result = False) transmitting command: BN1C1\r VaComm1 is NOT active"), 0));
    EXPECT_FALSE(dm3.Lbx_ALLOFF());

    // A device error while writing.
    port.openable = {1};
    ASSERT_TRUE(port.open());
    // From here on, every write fails with an input/output error.
    port.failWrites = true;
    EXPECT_FALSE(dm3.SendLBXLampCmd(QStringLiteral("Klaxon"), true));
    EXPECT_TRUE(log.has(QStringLiteral("tx: DN5C7\r EXCEPTION ERROR is: Input/output error"), 0));
    EXPECT_FALSE(dm3.ShortenCourseToggle(2));
    // The failed box is given up and shown; commands fail until it answers again on its port.
    EXPECT_TRUE(dm3.BoxFault);
    EXPECT_FALSE(port.isOpen());
    port.failWrites = false;
    // Even with writes working again, commands fail while BoxFault is set.
    EXPECT_FALSE(dm3.ShortenCourseToggle(2));
    // Port 1 now answers as the box. The reopen timer's handler tries the port, and the fault
    // clears through events pumped afterwards.
    port.boxPort = 1;
    dm3.ReopenTimerTimer();
    ASSERT_TRUE(cbtest::pumpUntil([&] { return !dm3.BoxFault; }));
    EXPECT_TRUE(dm3.ShortenCourseToggle(2));
}

// A PortNum that is not a number is a settings error: shown, logged, the hardware stays enabled.
TEST(InitSerialPort, SettingsTable)
{
    // One settings case: the lines given, the expected return value, whether the hardware ends up
    // disabled, and the port settings that must result.
    struct Row {
        QStringList lines;
        bool result;
        bool disabled;
        int port;
        int baud;
        platform::FlowControl flow;
    };
    using F = platform::FlowControl;
    // Keys match without regard to case, and the port defaults to 1. A rate not accepted as
    // written is replaced: 14400 gives 9600 and 250000 gives 115200. A PortNum of 0, a negative
    // one or a missing one disables the hardware but still returns true.
    const Row rows[] = {
        {{"PortNum=3", "Baudrate=19200", "FlowControl=XonXoff"}, true, false, 3, 19200, F::XonXoff},
        {{"portnum=2", "Baudrate=115200", "FlowControl=RtsCts"}, true, false, 2, 115200, F::RtsCts},
        {{"PortNum=4", "Baudrate=14400", "FlowControl=DtrDsr"}, true, false, 4, 9600, F::DtrDsr},
        {{"PortNum=2", "Baudrate=abc"}, true, false, 2, 9600, F::None},      // logged: not a number
        {{"PortNum=2", "Baudrate=250000"}, true, false, 2, 115200, F::None}, // logged: the nearest rate
        {{"PortNum=1", "FlowControl=Sometimes"}, true, false, 1, 9600, F::None},
        {{"PortNum=0"}, true, true, 1, 9600, F::None},
        {{"Baudrate=1200"}, true, true, 1, 9600, F::None},            // no PortNum: hardware disabled
        {{"PortNum=-2"}, true, true, 1, 9600, F::None},
        {{"PortNum=two"}, false, false, 1, 9600, F::None},
        {{"PortNum="}, false, false, 1, 9600, F::None},
    };
    for (const auto& r : rows) {
        // A fresh TDM3 for each row keeps settings from carrying over between rows.
        TDM3 dm3(std::make_unique<cbtest::FakeSerialPort>(), cbtest::commandFile());
        LogRecorder log;
        dm3.setLog(log.fn());
        QString problem;
        EXPECT_EQ(dm3.InitSerialPort(r.lines, &problem), r.result) << qPrintable(r.lines.join(','));
        EXPECT_EQ(dm3.HardwareDisabled, r.disabled) << qPrintable(r.lines.join(','));
        EXPECT_EQ(dm3.VaComm1.portNum(), r.port) << qPrintable(r.lines.join(','));
        EXPECT_EQ(dm3.VaComm1.baudRate(), r.baud) << qPrintable(r.lines.join(','));
        EXPECT_EQ(dm3.VaComm1.flowControl(), r.flow) << qPrintable(r.lines.join(','));
        if (!r.result) {
            EXPECT_TRUE(problem.contains(QLatin1String("PortNum")));
            EXPECT_TRUE(problem.contains(QLatin1String("is not a number")));
            EXPECT_TRUE(log.has(QStringLiteral("is not a number"), 0));
        } else {
            EXPECT_TRUE(problem.isEmpty());
        }
        // a rate not taken as written is said, with the rate used
        const QString baudLine = r.lines.filter(QStringLiteral("Baudrate")).value(0);
        // Example: "Baudrate=250000" ends at 115200, so both log parts must be present. For "abc",
        // toInt gives 0, which is not 9600, so that row is checked as well.
        if (!baudLine.isEmpty() && !r.disabled && r.baud != baudLine.section('=', 1).toInt())
            EXPECT_TRUE(log.has(QStringLiteral("[CommPort] *** %1 is not one of").arg(baudLine), 0)
                        && log.has(QStringLiteral(": %1 is used").arg(r.baud), 0))
                << qPrintable(r.lines.join(','));
    }
    TDM3 dm3(std::make_unique<cbtest::FakeSerialPort>(), cbtest::commandFile());
    // Without a settings section, InitSerialPort returns false.
    EXPECT_FALSE(dm3.InitSerialPort(std::nullopt));
    // The "com3" key is matched without regard to case.
    dm3.InitSerialPort(QStringList{QStringLiteral("PortNum=3"), QStringLiteral("com3=/dev/pts/77")});
    EXPECT_EQ(dm3.VaComm1.devicePath(3), QStringLiteral("/dev/pts/77"));
    // A port with no line of its own keeps its default device path.
    EXPECT_EQ(dm3.VaComm1.devicePath(2), QStringLiteral("/dev/ttyS1"));
}

} // namespace
