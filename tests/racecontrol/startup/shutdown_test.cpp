// The hand-over after connecting (messages 1, 10 and, when start-up stops, 0) and the messages of
// the shut-down order.
#include "racecontrol/kestrelapp.h"
#include "racecontrol/mainform.h"
#include "racecontrol/racectrl.h"
#include "tests/support/kestrel/mainformdriver.h"
#include "tests/racecontrol/startup/startupfixture.h"

#include "kestrelcore/dm3.h"
#include "platform/db/dberror.h"
#include "platform/os/stopsignals.h"
#include "platform/ui/buttons.h"
#include "shared/ui/confirm.h"
#include "tools/controlbox/controlboxstandin.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>

using namespace startuptest;

namespace {

// Each test starts with DM1 connected to the test database and a DM2 built on that connection. DM2
// is plugged into the race's message link, so the race's messages reach it.
class ShutdownTest : public StartupFixture {
protected:
    void SetUp() override
    {
        REQUIRE_TEST_SERVER();
        createDM1("[Installation]\nGetDutyNames=0\n" + goodSection());
        QString result;
        ASSERT_TRUE(dm1->DBConnections.StartUpDB(sectionLines(), result))
            << result.toStdString();
        dm2 = std::make_unique<TDM2>(dm1->DBConnections, *dm1, 1000);
        raceLink.Plug(dm2.get());
    }
    // Reads the server section again on each call. The leaving test uses it to reconnect DB1 after
    // a case that closed the window.
    QStringList sectionLines()
    {
        QStringList lines;
        dm1->Settings.LoadSettingList(lines, "DBServerConnection");
        return lines;
    }
    // Every confirmation form answered in turn: true Yes (the form closes with OK), false No.
    void answerForms(std::initializer_list<bool> yes)
    {
        // Answers are queued in the order the forms will appear, and each lambda keeps its own
        // copy of y.
        for (bool y : yes)
            dialogs.onForm([y](QWidget&) { return y ? platform::mrOk : platform::mrNo; });
    }
};

} // namespace

TEST_F(ShutdownTest, HandOverSendsOnLineAndStatusRequestAndOffLineWhenStartUpStops)
{
    // A tagIn of -1 stands for "not connected". boxResult is what the box check returns, tagOut
    // the tag expected back, rows the pro_info messages expected and checkRun whether the check
    // was called.
    struct Case {
        const char* name;
        int tagIn;
        int boxResult;     // -1 Quit
        int tagOut;
        QStringList rows;
        bool checkRun;
    };
    // In the two connected cases without Quit, the tag out is the check's result plus one: 110
    // gives 111 and 10 gives 11. Quit turns tag 1 into 0 and adds message 0 after 1 and 10.
    const Case cases[] = {
        {"box answered", 1, 110, 111, {"1", "10"}, true},
        {"port opened, no answer", 1, 10, 11, {"1", "10"}, true},
        {"Quit", 1, -1, 0, {"1", "10", "0"}, true},
        {"not connected: no check, no message", -1, 110, -1, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // pro_info is emptied for each case, so proRows sees only this call's messages.
        db->exec("DELETE FROM pro_info");
        bool checked = false;
        const int tag = kestrel::HandOverToBoxCheck(
            c.tagIn, [&] { checked = true; return c.boxResult; }, *dm2);
        EXPECT_EQ(tag, c.tagOut);
        EXPECT_EQ(checked, c.checkRun);
        EXPECT_EQ(proRows(), c.rows);
    }
}

TEST_F(ShutdownTest, LeavingTellsTheSignOnStation)
{
    struct Case {
        const char* name;
        int signOnState;
        bool hardwareDisabled;
        bool scoreAndExitDown;
        // Each entry answers one confirmation form in turn. The table gives as many answers as
        // that case is expected to ask.
        std::initializer_list<bool> answers;   // confirmation forms in turn (true: Yes)
        bool closes;
        int tag;
        QStringList rows;
        bool notClosedNote;   // "Please Note: ... will not be closed"
    };
    // In "score then exit", both questions are answered Yes. The tag becomes 999, scoring is
    // requested once, and message 9 with "ExitCode 15000" is followed by 0. Exiting without
    // scoring gives 998 and message 0 only.
    const Case cases[] = {
        {"sign-on alive, hardware disabled", 21, true, false, {true}, true, 998, {"9|ExitCode 15000", "0"}, false},
        {"sign-on off line, hardware disabled", 0, true, false, {true}, true, 998, {"0"}, false},
        {"sign-on shut down (9), hardware disabled", 9, true, true, {}, true, 998, {"0"}, false},
        {"exit without scoring, hardware on", 21, false, true, {false, true}, true, 998, {"0"}, true},
        {"score then exit, hardware on", 21, false, true, {true, true}, true, 999, {"9|ExitCode 15000", "0"}, false},
        {"user stays", 21, false, false, {true, false, false}, false, 111, {}, false},
        {"user says no to exit", 21, true, false, {false}, false, 111, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db->exec("DELETE FROM pro_info");
        // A case that closes the window also closes DB1, so the next case reconnects before it
        // runs.
        if (!dm1->DBConnections.DB1.isConnected()) {
            QString r;
            ASSERT_TRUE(dm1->DBConnections.StartUpDB(sectionLines(), r));
        }
        dialogs.clear();
        dm1->Settings.HardwareDisabled = c.hardwareDisabled;
        dm2->SignOnPC_State = c.signOnState;
        // A fresh race control and main window are made for each case, so a Tag or button state
        // left by one case cannot reach the next.
        TRaceCtrl raceCtrl(race->Engine, dm1->Settings);
        TMainForm form;
        form.BindModules({*dm1, *dm2, *race, raceCtrl});
        form.SetPause(TPause::None());
        int scored = 0;
        QObject::connect(&form, &TMainForm::scoreAllRacesRequested, [&] { ++scored; });
        answerForms(c.answers);
        form.Show();
        testsupport::TMainFormDriver(form).Button("BtnHome_ShutDown").SetDown(c.scoreAndExitDown);
        const bool closed = form.Close();
        EXPECT_EQ(closed, c.closes);
        EXPECT_EQ(form.Tag, c.tag);
        // Scoring is requested exactly when the tag is 999.
        EXPECT_EQ(scored, c.tag == 999 ? 1 : 0);
        EXPECT_EQ(proRows(), c.rows);
        EXPECT_EQ(dialogs.texts().join("\n").contains("will not be closed"), c.notClosedNote);
        // DB1 stays connected exactly when the window stays open.
        EXPECT_EQ(dm1->DBConnections.DB1.isConnected(), !c.closes);
        if (c.closes) {
            EXPECT_TRUE(logText().contains("*** Kestrel IS QUITTING. "));
        } else {
            // A shut-down that was turned down releases the shut-down button again.
            EXPECT_FALSE(testsupport::TMainFormDriver(form).Button("BtnHome_ShutDown").Down());
        }
    }
}

// A stop from the system (SIGTERM at a system shut-down, or Ctrl+C) runs the same shut-down as the
// main window's, without a question or a box: message 0 to the sign-on station (as an exit without
// scoring), the database closed for good, the lamps switched off on the box (its record ends with
// the all-off) and the log closed; a database error met afterwards reopens nothing.
TEST_F(ShutdownTest, AStopFromTheSystemRunsTheShutDownWithoutQuestions)
{
    QTemporaryDir dir;
    const QString record = dir.filePath("box.record");
    controlbox::ControlBoxStandIn box;
    ASSERT_TRUE(box.isValid()) << box.errorString().toStdString();
    ASSERT_TRUE(box.setRecordFile(record));
    box.start();
    // The box module reads its commands from the source tree's hardware_cmds.ini, including the
    // all-off that the record's last line is checked against.
    TDM3 dm3(nullptr, testsupport::sourcePath("data/hardware_cmds.ini"));
    raceBox.Plug(&dm3);
    // Unplug is declared after dm3, so it is destroyed first. raceBox is unplugged before dm3
    // goes, so it never points at a destroyed box.
    struct Unplug {
        testsupport::SwitchableBox& box;
        ~Unplug() { box.Plug(nullptr); }
    } unplug{raceBox};
    dm3.setPause(TPause::None());
    ASSERT_TRUE(dm3.InitSerialPort(QStringList{"PortNum=1", "COM1=" + box.devicePath()}));
    ASSERT_TRUE(dm3.VaComm1.open()) << dm3.VaComm1.errorString().toStdString();
    dm3.BoxCommsOK = true;
    dm3.QueuedWrites = true;
    dm3.SendLBXLampCmd("B1", true);   // a lamp of the race is on

    db->exec("DELETE FROM pro_info");
    dialogs.clear();
    dm1->Settings.HardwareDisabled = false;
    dm2->SignOnPC_State = 21;
    TRaceCtrl raceCtrl(race->Engine, dm1->Settings);
    TMainForm form;
    form.BindModules({*dm1, *dm2, *race, raceCtrl});
    // The form's day is given the box, so that the system stop's shut-down can send the all-off.
    form.Day().SetControlBox(dm3);
    form.SetPause(TPause::None());
    form.Show();
    platform::StopSignals stopSignals;
    bool quit = false;
    kestrel::StopOnSignals(stopSignals, form, [&quit] { quit = true; });
    std::raise(SIGTERM);
    // The signal's work reaches the form only while events are processed. This loop pumps events
    // in rounds of up to 10 ms, at most 300 rounds, until the quit callback runs.
    for (int i = 0; i < 300 && !quit; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(quit) << "the stop was not heard";
    EXPECT_TRUE(form.Day().StoppedBySystem());

    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(" | ").toStdString();
    EXPECT_EQ(proRows(), QStringList{"0"});
    EXPECT_FALSE(dm1->DBConnections.DB1.isConnected());
    EXPECT_FALSE(dm3.VaComm1.isOpen());
    // No command may be left waiting for an answer after the port has closed.
    EXPECT_EQ(dm3.UnansweredCommands(), 0);
    box.stop();
    QFile file(record);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().trimmed().split('\n').last().endsWith(dm3.HWResetCmd.toLatin1().trimmed()));
    const QString log = logText();
    EXPECT_TRUE(log.contains("SIGTERM")) << log.toStdString();
    EXPECT_TRUE(log.contains("*** Kestrel IS QUITTING. "));

    // A database error arriving after the shut-down must not reconnect DB1.
    dm1->DBConnections.Data1_HandleException(platform::DbError(2006, "Connection DB1 is not open"));
    EXPECT_FALSE(dm1->DBConnections.DB1.isConnected());
    // After the system stop, closing the window asks nothing and succeeds.
    EXPECT_TRUE(form.Close()) << "the window closes without asking";
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(" | ").toStdString();
}
