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
#include "racecontrol/kestrelapp.h"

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
        if (restarted) {
            restarted->StopPolling();
            raceLink.Plug(nullptr);
            restarted.reset();
        }
        BoxOnTheScreenFixture::TearDown();
    }
    // The link's polls go on in real time; the answer's bound is counted on the fake clock, moved
    // on meanwhile.
    bool notAliveWithinTheBound(const TDM2& link)
    {
        return WaitUntil([&] {
            clockOfDay.advanceMs(100);
            return link.SignOnPC_State == 0;
        });
    }

    std::unique_ptr<TickingStation> station;
    std::unique_ptr<TDM2> restarted;   // Kestrel's message link after a restart
    TouchOnly touchOnly;
};

} // namespace

TEST_F(DeadSignOnOnTheScreen, StartAsksWhetherToStartOnceTheStationStoppedAnswering)
{
    form->Show();
    ASSERT_TRUE(WaitUntil([this] { return form->isActiveWindow() && form->ModulesBound(); })) << OnScreen().toStdString();
    dm2->StartPolling();
    ASSERT_TRUE(WaitUntil([this] { return dm2->SoLastID > 0; })) << "the sign-on station is not heard";

    answers.Press("Click \"Open SignIn\" when ready", "OK");
    tapCell(1, TProgrammeGrid::Col::colNextRace);
    ASSERT_TRUE(answers.Done()) << OnScreen().toStdString();
    ASSERT_TRUE(WaitUntil([this] { return dm2->SignOnPC_State == 11; })) << "the station did not show the next race";

    station->Stop();   // killed: it writes nothing more
    tapCell(1, TProgrammeGrid::Col::colOpenSignIn);
    ASSERT_TRUE(WaitUntil([this] { return form->Day().Programme().Control(1) == rsReady; })) << OnScreen().toStdString();
    platform::TSmoothButton& status = mainControls().Button("BtnHome_SOStatus");
    ASSERT_TRUE(notAliveWithinTheBound(*dm2)) << "state " << dm2->SignOnPC_State;
    EXPECT_TRUE(status.Caption().contains("Offline")) << status.Caption().toStdString();
    testsupport::KeepPicture(*form, "mainwindow-signon-dead");

    startAnywayFromRaceControl();
}

TEST_F(DeadSignOnOnTheScreen, AfterARestartOfKestrelTheDeadStationsLastRowDoesNotMakeItAlive)
{
    ASSERT_NO_FATAL_FAILURE(openSignOnOfRace1(true));
    ASSERT_TRUE(WaitUntil([this] { return dm2->SignOnPC_State == 21; })) << "the station did not open its sign-on";
    station->Stop();   // killed: it writes nothing more

    // Kestrel starts again: its new message link takes the station's newest row as its baseline,
    // announces itself and asks for the station's state.
    dm2->StopPolling();
    raceLink.Plug(nullptr);
    restarted = std::make_unique<TDM2>(dm1->DBConnections, *dm1);
    raceLink.Plug(restarted.get());
    ASSERT_EQ(kestrel::HandOverToBoxCheck(1, [] { return 0; }, *restarted), 1);
    restarted->StartPolling();
    EXPECT_EQ(restarted->SignOnPC_State, 1) << "the baseline row counts as alive until the answer is due";
    ASSERT_TRUE(notAliveWithinTheBound(*restarted)) << "state " << restarted->SignOnPC_State;

    startAnywayFromRaceControl();
}
