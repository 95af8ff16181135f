// The control-box check at start-up and from "Check Hardware".
#include "racecontrol/controlboxform.h"
#include "tests/support/kestrel/controlboxfixture.h"
#include "tests/support/activation.h"
#include "tests/support/scripteddialogs.h"
#include "tests/support/widgetlookup.h"
#include "tools/controlbox/controlboxstandin.h"

#include "platform/ui/widgets.h"

#include <QLabel>
#include <gtest/gtest.h>

using cbtest::FakeSerialPort;
using cbtest::LogRecorder;

namespace {

enum class Officer { Nothing, RunWithout, Quit, TryAgainWithBoxBack };

struct CheckCase {
    const char* name;
    std::optional<QStringList> commPort;    // nullopt: no [CommPort] section
    bool hardwareDisabled;
    QSet<int> openable;
    int boxPort;
    FakeSerialPort::Box box;
    int replyDelayMs;
    Officer officer;
    // expected
    int tag;
    std::vector<int> tried;                 // ports opened (or tried), in order
    bool boxCommsOK;
    bool failurePanel;                      // shown to the officer
    const char* logLine;                    // a line the log must hold
    int logLevel;                           // at this level
    const char* message;                    // a message box the officer saw (nullptr: none)
};

class Check : public ::testing::Test {
protected:
    // Runs the check as the program entry does, with the officer's answer to the failure panel.
    int run(const CheckCase& c)
    {
        auto owned = std::make_unique<FakeSerialPort>();
        port = owned.get();
        port->openable = c.openable;
        port->boxPort = c.boxPort;
        port->box = c.box;
        port->replyDelayMs = c.replyDelayMs;
        dm3 = std::make_unique<TDM3>(std::move(owned), cbtest::commandFile(), &hardwareDisabled);
        hardwareDisabled = c.hardwareDisabled;
        dm3->setLog(log.fn());
        dm3->setPause(TPause::None());

        TControlBoxCheckHooks hooks;
        hooks.ReadCommPort = [c] { return c.commPort; };
        hooks.Pause = TPause([this](int ms) {
            port->advance(ms);
            QCoreApplication::sendPostedEvents();
        });
        hooks.ProcessMessages = [] { QCoreApplication::sendPostedEvents(); };
        dialogs.onForm([this, c](QWidget& w) {
            auto& form = static_cast<TControlBoxForm&>(w);
            // The check's own boxes re-activate the window when they close: no second check.
            w.show();
            testsupport::BoxClosedOver(w);
            failurePanelShown = !testsupport::Child<platform::TPanel>(form, "PnlCommsFAIL").isHidden();
            switch (c.officer) {
            case Officer::Nothing: break;
            case Officer::RunWithout: form.btnNoCommsClick(); break;
            case Officer::Quit: form.btnQuitClick(); break;
            case Officer::TryAgainWithBoxBack:
                port->box = FakeSerialPort::Box::Answers;
                port->openAttempts.push_back(-1);          // marks where the second scan starts
                form.BtnTryAgainClick();
                break;
            }
            form.Timer1Timer();                            // the timer's tick closes a passed check
            return form.ModalResult();
        });
        return ShowControlBoxCheck(*dm3, hooks);
    }

    testsupport::ScriptedDialogs dialogs;
    LogRecorder log;
    bool hardwareDisabled = false;
    FakeSerialPort* port = nullptr;
    std::unique_ptr<TDM3> dm3;
    bool failurePanelShown = false;
};

TEST_F(Check, StartUpTable)
{
    using B = FakeSerialPort::Box;
    const QStringList port1{QStringLiteral("PortNum=1")};
    const CheckCase cases[] = {
        {"box on 3, settings name 1", port1, false, {1, 2, 3}, 3, B::Answers, 0, Officer::Nothing,
         110, {1, 1, 2, 3}, true, false, "Found TWC Hardware on PortNum 3", 1, nullptr},
        {"reply c is no answer", port1, false, {1}, 1, B::Checksum, 0, Officer::RunWithout,
         10, {1, 1, 2, 3, 4}, false, true, "Cannot Open COM Hardware Port (tried ports 1,2,3,4)", 0, nullptr},
        {"silent box, run without", port1, false, {1, 2, 3, 4}, 2, B::Silent, 0, Officer::RunWithout,
         10, {1, 1, 2, 3, 4}, false, true, "Found CommPort on PortNum 4", 1, nullptr},
        {"no port at all, run without", port1, false, {}, 0, B::Silent, 0, Officer::RunWithout,
         0, {1, 1, 2, 3, 4}, false, true, "Cannot Open COM Hardware Port (tried ports 1,2,3,4)", 0, nullptr},
        {"quit", port1, false, {}, 0, B::Silent, 0, Officer::Quit,
         -1, {1, 1, 2, 3, 4}, false, true, nullptr, 0, nullptr},
        {"late k still counts", port1, false, {1}, 1, B::Answers, 200, Officer::Nothing,
         110, {1}, true, false, "Found TWC Hardware on PortNum 1", 1, nullptr},
        {"hardware disabled", port1, true, {1}, 1, B::Answers, 0, Officer::Nothing,
         110, {}, false, false, nullptr, 0, nullptr},
        {"PortNum 0 disables the hardware", QStringList{QStringLiteral("PortNum=0")}, false, {1}, 1, B::Answers, 0,
         Officer::Nothing, 110, {}, false, false, nullptr, 0, nullptr},
        {"PortNum not a number", QStringList{QStringLiteral("PortNum=COM2")}, false, {1}, 1, B::Answers, 0,
         Officer::Nothing, 110, {1}, true, false, "PortNum \"COM2\" is not a number", 0, "ERROR in [CommPort] settings"},
        {"no [CommPort] section", std::nullopt, false, {1}, 1, B::Answers, 0, Officer::Nothing,
         110, {1}, true, false, "Found TWC Hardware on PortNum 1", 1, "ERROR: Cannot find [CommPort] settings"},
        {"try again closes the port left open", std::nullopt, false, {1, 2, 3, 4}, 4, B::Silent, 0,
         Officer::TryAgainWithBoxBack, 110, {1, 1, 2, 3, 4, -1, 1, 1, 2, 3, 4}, true, true, "Found TWC Hardware on PortNum 4",
         1, "ERROR: Cannot find [CommPort] settings"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.lines.clear();
        dialogs.clear();
        failurePanelShown = false;
        const int tag = run(c);
        EXPECT_EQ(tag, c.tag);
        EXPECT_EQ(port->openAttempts, c.tried);
        EXPECT_EQ(dm3->BoxCommsOK, c.boxCommsOK);
        EXPECT_EQ(failurePanelShown, c.failurePanel);
        if (c.logLine) {
            EXPECT_TRUE(log.has(QString::fromUtf8(c.logLine), c.logLevel)) << qPrintable(log.dump());
        }
        QStringList messages = dialogs.texts();
        messages.removeAll(QStringLiteral("ControlBoxForm"));
        if (c.message) {
            ASSERT_FALSE(messages.isEmpty());
            for (const QString& m : messages)        // once per scan
                EXPECT_TRUE(m.startsWith(QLatin1String(c.message))) << qPrintable(m);
        } else {
            EXPECT_TRUE(messages.isEmpty()) << qPrintable(messages.join('|'));
        }
        // Every probe is the all-off command without prefix and suffix of the file.
        EXPECT_TRUE(QString::fromLatin1(port->written).remove(QStringLiteral("AFFCD\r")).isEmpty());
    }
}

// With the hardware disabled the check passes, but nothing claims the box answered: every command
// is only logged (level 4), none is a write failure.
TEST_F(Check, HardwareDisabledOnlyLogsCommands)
{
    const CheckCase c{"disabled", QStringList{QStringLiteral("PortNum=1")}, true, {1}, 1, FakeSerialPort::Box::Answers,
                      0, Officer::Nothing, 110, {}, false, false, nullptr, 0, nullptr};
    ASSERT_EQ(run(c), 110);
    log.lines.clear();
    EXPECT_TRUE(dm3->SendLBXLampCmd(QStringLiteral("B1"), true));
    EXPECT_TRUE(dm3->Lbx_ALLOFF());
    EXPECT_TRUE(log.has(QStringLiteral("FOR LOG ONLY"), 4));
    EXPECT_EQ(log.countAtLevel(0), 0) << qPrintable(log.dump());
    EXPECT_TRUE(port->written.isEmpty());
}

TEST_F(Check, ProbeCountsAndTxFailure)
{
    // A silent box: three probes on each port that opens (2 twice, 4) and three more on the last
    // one, which stays open.
    const CheckCase silent{"silent", QStringList{QStringLiteral("PortNum=2")}, false, {2, 4}, 2, FakeSerialPort::Box::Silent,
                           0, Officer::RunWithout, 10, {2, 1, 2, 3, 4}, false, true, nullptr, 0, nullptr};
    EXPECT_EQ(run(silent), 10);
    EXPECT_EQ(port->written, QByteArray("AFFCD\r").repeated(12));
    EXPECT_TRUE(port->isOpen());
    EXPECT_EQ(port->portNum(), 4);

    // A device error while probing: "Port Tx Problem:", the port closed, and the officer offered
    // the choices of a box that does not answer; the program goes on.
    const CheckCase failing{"failing", QStringList{QStringLiteral("PortNum=1")}, false, {1}, 1,
                            FakeSerialPort::Box::Answers, 0, Officer::RunWithout, 0, {}, false, true, nullptr, 0, nullptr};
    dialogs.clear();
    auto owned = std::make_unique<FakeSerialPort>();
    port = owned.get();
    port->openable = {1};
    port->failWrites = true;
    dm3 = std::make_unique<TDM3>(std::move(owned), cbtest::commandFile());
    TControlBoxForm form(*dm3, {[] { return std::optional<QStringList>(QStringList{QStringLiteral("PortNum=1")}); },
                                TPause::None(), [] {}});
    form.ResetCommChecks();
    form.RunCommChecks();
    EXPECT_FALSE(port->isOpen());
    EXPECT_FALSE(testsupport::Child<platform::TPanel>(form, "PnlCommsFAIL").isHidden()) << "try again, run without or quit";
    EXPECT_NE(form.Tag, 110);
    EXPECT_FALSE(dm3->BoxCommsOK);
    EXPECT_TRUE(dialogs.texts().first().startsWith(QLatin1String("Port Tx Problem:Input/output error")));
}

TEST_F(Check, CheckHardwareFromTheMainWindow)
{
    using B = FakeSerialPort::Box;
    const QStringList port1{QStringLiteral("PortNum=1")};
    const struct {
        B box;
        int mainTag;
        int expected;
    } rows[] = {{B::Answers, 3, 113}, {B::Answers, 115, 115}, {B::Silent, 115, 5}};
    for (const auto& r : rows) {
        auto owned = std::make_unique<FakeSerialPort>();
        port = owned.get();
        port->openable = {1};
        port->boxPort = 1;
        port->box = r.box;
        dm3 = std::make_unique<TDM3>(std::move(owned), cbtest::commandFile());
        dialogs.onForm([](QWidget& w) {
            auto& form = static_cast<TControlBoxForm&>(w);
            form.btnNoCommsClick();
            return form.ModalResult();
        });
        TControlBoxCheckHooks hooks{[port1] { return std::optional<QStringList>(port1); },
                                    TPause([this](int ms) { port->advance(ms); QCoreApplication::sendPostedEvents(); }),
                                    [] { QCoreApplication::sendPostedEvents(); }};
        EXPECT_EQ(CheckHardware(*dm3, r.mainTag, hooks), r.expected);
    }
}

// The real thing: the stand-in on a pseudo-terminal mapped as COM3, COM1 and COM2 absent.
// Without its command table the box answers but is never reported as found: it could not be driven.
TEST(CheckOnAPseudoTerminal, FindsTheBoxOnCom3OnlyWithItsCommands)
{
  for (const bool withCommands : {true, false}) {
    SCOPED_TRACE(withCommands ? "with the command file" : "command file missing");
    testsupport::ScriptedDialogs dialogs;
    controlbox::ControlBoxStandIn box;
    ASSERT_TRUE(box.isValid());
    box.start();
    const QString commands = withCommands ? cbtest::commandFile() : QStringLiteral("/nonexistent/data/hardware_cmds.ini");
    TDM3 dm3(nullptr, commands);
    EXPECT_EQ(dm3.CommandsLoaded, withCommands);
    // A missing table is said at once (for the program to show), with the file's name.
    EXPECT_EQ(dm3.LoadProblems.join("\n").contains("/nonexistent/data/hardware_cmds.ini"), !withCommands)
        << dm3.LoadProblems.join("\n").toStdString();
    LogRecorder log;
    dm3.setLog(log.fn());
    const QStringList settings{QStringLiteral("PortNum=1"), QStringLiteral("COM1=/nonexistent/ttyA"),
                               QStringLiteral("COM2=/nonexistent/ttyB"), QStringLiteral("COM3=") + box.devicePath()};
    TControlBoxCheckHooks hooks;
    hooks.ReadCommPort = [settings] { return std::optional<QStringList>(settings); };
    // Only the wait for a reply waits, and only until the reply has been handled.
    hooks.Pause = TPause([&dm3](int ms) {
        if (ms == 50)
            cbtest::pumpUntil([&] { return !dm3.LastReply.isEmpty(); }, 2000);
    });
    hooks.ProcessMessages = [] { QCoreApplication::processEvents(); };
    const int result = ShowControlBoxCheck(dm3, hooks);
    EXPECT_EQ(dm3.BoxCommsOK, withCommands);
    box.stop();
    EXPECT_EQ(box.commands().first(), QByteArray("AFFCD"));
    if (!withCommands) {
        EXPECT_NE(result, 110);
        continue;
    }
    EXPECT_EQ(result, 110);
    EXPECT_TRUE(dm3.VaComm1.isOpen());
    EXPECT_EQ(dm3.VaComm1.portNum(), 3);
    EXPECT_TRUE(log.has(QStringLiteral("Found TWC Hardware on PortNum 3"), 1)) << qPrintable(log.dump());
  }
}

// The device goes away while the check probes it (the pseudo-terminal's other end closes after
// the port opened): the officer sees the port's error and Kestrel runs on without the box.
TEST(CheckOnAPseudoTerminal, ADeviceThatGoesAwayFallsBackToRunningWithout)
{
    testsupport::ScriptedDialogs dialogs;
    auto box = std::make_unique<controlbox::ControlBoxStandIn>();
    ASSERT_TRUE(box->isValid());
    box->start();
    TDM3 dm3(nullptr, cbtest::commandFile());
    LogRecorder log;
    dm3.setLog(log.fn());
    const QStringList settings{QStringLiteral("PortNum=3"), QStringLiteral("COM1=/nonexistent/ttyA"),
                               QStringLiteral("COM2=/nonexistent/ttyB"), QStringLiteral("COM3=") + box->devicePath(),
                               QStringLiteral("COM4=/nonexistent/ttyD")};
    TControlBoxCheckHooks hooks;
    hooks.ReadCommPort = [settings] { return std::optional<QStringList>(settings); };
    // The wait after opening the port is when the device goes.
    hooks.Pause = TPause([&box](int ms) {
        if (ms == 300 && box) {
            box->stop();
            box.reset();
        }
    });
    hooks.ProcessMessages = [] { QCoreApplication::processEvents(); };
    bool panelShown = false;
    dialogs.onForm([&panelShown](QWidget& w) {
        auto& form = static_cast<TControlBoxForm&>(w);
        panelShown = !testsupport::Child<platform::TPanel>(form, "PnlCommsFAIL").isHidden();
        form.btnNoCommsClick();
        return form.ModalResult();
    });
    EXPECT_EQ(CheckHardware(dm3, 3, hooks), 3);
    EXPECT_FALSE(dm3.BoxCommsOK);
    EXPECT_TRUE(panelShown);
    bool txProblem = false;
    for (const QString& t : dialogs.texts())
        txProblem = txProblem || t.startsWith(QLatin1String("Port Tx Problem:"));
    EXPECT_TRUE(txProblem) << qPrintable(dialogs.texts().join(" | "));
    EXPECT_FALSE(dialogs.texts().join(" ").contains(QLatin1String("VaComm1")));
}

} // namespace
