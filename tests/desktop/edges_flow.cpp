// The edges of a race day on the screen, by taps only: the sign-on station is off line (nothing
// answers race control's messages) and the officer starts the race anyway; and Kestrel is closed
// with a lamp on, after which the control-box stand-in's record ends with the all-off.
#include "tests/desktop/boxfixture.h"
#include "tests/support/pictures.h"

#include "platform/ui/buttons.h"

#include <QFile>
#include <QTemporaryDir>

using namespace desktop;

namespace {

class EdgesOnTheScreen : public BoxOnTheScreenFixture {
protected:
    void SetUp() override
    {
        // The stand-in records what it gets.
        boxRecordFile = recordDir.filePath("box.record");
        BoxOnTheScreenFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        dm1->Settings.HardwareDisabled = false;
    }

    QList<QByteArray> recorded()
    {
        QFile file(recordDir.filePath("box.record"));
        return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().split('\n') : QList<QByteArray>{};
    }

    QTemporaryDir recordDir;
    TouchOnly touchOnly;
};

} // namespace

TEST_F(EdgesOnTheScreen, TheSignOnStationIsOffLineAndTheOfficerStartsTheRaceAnyway)
{
    ASSERT_NO_FATAL_FAILURE(openSignOnOfRace1(false));
    ASSERT_EQ(dm2->SignOnPC_State, 0) << "nothing answers: the sign-on station is off line";

    startAnywayFromRaceControl([](TRaceCtrl& rc) {
        ASSERT_TRUE(testsupport::TRaceCtrlDriver(rc).Button("ASTBtnStart").isEnabled())
            << "START is not ready: " << OnScreen().toStdString();
        testsupport::KeepPicture(rc, "racecontrol-signon-offline");
    });
    EXPECT_TRUE(dm1->RaceClock.RaceTimer.Enabled());
}

TEST_F(EdgesOnTheScreen, KestrelClosedWithALampOnLeavesTheBoxSwitchedOff)
{
    form->Show();
    ASSERT_TRUE(WaitFor("the main window active with its programme", [this] { return form->isActiveWindow() && form->ModulesBound(); }));
    ASSERT_TRUE(dm3->SendLBXLampCmd("B1", true));
    const QByteArray lampOn = dm3->LbxCommand("B1", true).toLatin1();
    ASSERT_TRUE(WaitFor("the lamp's command at the box", [&] { return box.rawReceived().contains(lampOn); }));

    answers.Press("Score all Races?", "No");
    answers.Press("Close the Progam (without scoring) ?", "Yes");
    answers.Press("Please remember to switch off the SIGNON computer", "OK");
    answers.Press("and switch off THIS computer - Thank you!", "OK");
    Tap(mainControls().Button("BtnHome_ShutDown"));
    ASSERT_TRUE(answers.Done()) << OnScreen().toStdString();
    ASSERT_TRUE(WaitFor("the main window closed", [this] { return !form->isVisible(); }));

    EXPECT_FALSE(dm3->VaComm1.isOpen());
    EXPECT_EQ(dm3->UnansweredCommands(), 0) << "the all-off was answered before the port closed";
    box.stop();
    const QList<QByteArray> lines = recorded();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.last().endsWith(dm3->HWResetCmd.toLatin1().trimmed())) << lines.last().toStdString();
}
