// A sign-on station that dies without saying so, on the screen, by taps only: the scripted station
// answers race control until race 1 is shown as the next race, then it is killed (it writes no 0).
// The officer opens the race's sign-on; once the answer is overdue the main window shows the
// station off line, and START on race control asks whether to start anyway; Yes starts the
// sequence. The answer's bound is counted on the fixture's fake clock, moved on while the flow
// waits for the state.
#include "tests/desktop/boxfixture.h"
#include "tests/support/pictures.h"
#include "tests/desktop/station.h"

#include "platform/ui/buttons.h"

using namespace desktop;

namespace {

class DeadSignOnOnTheScreen : public BoxOnTheScreenFixture {
protected:
    void SetUp() override
    {
        BoxOnTheScreenFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        station = std::make_unique<TickingStation>(*db);
    }
    void TearDown() override
    {
        station.reset();
        BoxOnTheScreenFixture::TearDown();
    }

    std::unique_ptr<TickingStation> station;
    TouchOnly touchOnly;
};

} // namespace

TEST_F(DeadSignOnOnTheScreen, StartAsksWhetherToStartOnceTheStationStoppedAnswering)
{
    form->Show();
    ASSERT_TRUE(WaitUntil([this] { return form->isActiveWindow() && form->Programme; })) << OnScreen().toStdString();
    dm2->StartPolling();
    ASSERT_TRUE(WaitUntil([this] { return dm2->SoLastID > 0; })) << "the sign-on station is not heard";

    answers.Press("Click \"Open SignIn\" when ready", "OK");
    tapCell(1, TProgrammeGrid::Col::colNextRace);
    ASSERT_TRUE(answers.Done()) << OnScreen().toStdString();
    ASSERT_TRUE(WaitUntil([this] { return dm2->SignOnPC_State == 11; })) << "the station did not show the next race";

    station->Stop();   // killed: it writes nothing more
    tapCell(1, TProgrammeGrid::Col::colOpenSignIn);
    ASSERT_TRUE(WaitUntil([this] { return form->Programme->Control(1) == rsReady; })) << OnScreen().toStdString();
    // The polls go on in real time; the bound is counted on the fake clock, moved on meanwhile.
    platform::TSmoothButton& status = mainControls().Button("BtnHome_SOStatus");
    ASSERT_TRUE(WaitUntil([&] {
        clockOfDay.advanceMs(100);
        return dm2->SignOnPC_State == 0 && status.Caption().contains("Offline");
    })) << "state " << dm2->SignOnPC_State << ", " << status.Caption().toStdString();
    testsupport::KeepPicture(*form, "mainwindow-signon-dead");

    startAnywayFromRaceControl();
}
