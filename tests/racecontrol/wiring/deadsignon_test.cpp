// A sign-on station that dies without saying so (killed, its power or network lost: no 0 is
// written) after it showed the next race: race control opens the race's sign-on, the station never
// answers, and within the bound START asks whether to start anyway; Yes starts the sequence. The
// same after Kestrel is started again, when the dead station's last row is all it finds. The
// polls and the station's ticks are given by hand, on the fixture's fake clock.
#include "tests/support/kestrel/mwfixture.h"
#include "tools/signonstandin/signonstandin.h"

#include "platform/ui/buttons.h"
#include "racecontrol/kestrelapp.h"

namespace {

const QString kNotAlive = QStringLiteral("SignOn app is NOT Alive... do you still want to start the race ?");

class DeadSignOn : public mwtest::MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        if (IsSkipped())
            return;
        stationDb.setParams(testsupport::ConnectionParamsFor(*db));
        stationDb.open();
        station = std::make_unique<SignOnStandIn>(stationDb);
        startUpSetup();
        station->Announce();
        dm2->MsgPollTimerTimer();   // the baseline
    }

    // One poll interval: the station (while it lives) answers, then race control polls.
    void poll()
    {
        if (stationAlive)
            station->Tick();
        clockOfDay.advanceMs(dm2->MsgPollTimer.Interval());
        dm2->MsgPollTimerTimer();
    }
    // Polls until the station is taken as not alive; false when the bound (and two polls more)
    // passed first.
    bool pollUntilNotAlive()
    {
        const int polls = dm2->AnswerBoundMs() / dm2->MsgPollTimer.Interval() + 3;
        for (int i = 0; i < polls && dm2->SignOnPC_State != 0; ++i)
            poll();
        return dm2->SignOnPC_State == 0;
    }
    // START, answering its question Yes (the questions asked are the dialogs' texts).
    int start()
    {
        dialogs.clear();
        dialogs.answer(platform::mrYes);
        const int started = race->Engine.ASTBtnStartClick();
        dm1->RaceClock.StopRaceTimer();
        race->Sounds.NoiseTimer.SetEnabled(false);
        return started;
    }

    platform::Connection stationDb{"SignOnStation"};
    std::unique_ptr<SignOnStandIn> station;
    bool stationAlive = true;
};

} // namespace

TEST_F(DeadSignOn, StartAsksWhetherToStartOnceTheStationStoppedAnswering)
{
    tap(1, TProgrammeGrid::Col::colNextRace);
    poll();
    ASSERT_EQ(dm2->SignOnPC_State, 11) << "the station showed the next race";

    stationAlive = false;   // killed: it writes nothing more
    tap(1, TProgrammeGrid::Col::colOpenSignIn);
    ASSERT_EQ(form->Day().Programme().Control(1), rsReady);
    ASSERT_TRUE(pollUntilNotAlive()) << "state " << dm2->SignOnPC_State;
    platform::TSmoothButton& status = mainControls().Button("BtnHome_SOStatus");
    EXPECT_TRUE(status.Caption().contains("Offline")) << status.Caption().toStdString();

    // Check SignOn Communication waits for the reply within the bound, not for ever.
    status.Click();
    ASSERT_TRUE(status.Caption().contains("Waiting for SignOn Reply...")) << status.Caption().toStdString();
    const int polls = dm2->AnswerBoundMs() / dm2->MsgPollTimer.Interval() + 3;
    for (int i = 0; i < polls && status.Caption().contains("Waiting"); ++i)
        poll();
    EXPECT_TRUE(status.Caption().contains("Offline") && !status.Caption().contains("Waiting"))
        << status.Caption().toStdString();

    EXPECT_EQ(start(), 1) << dialogs.texts().join(" | ").toStdString();
    EXPECT_EQ(dialogs.texts(), QStringList{kNotAlive});
    EXPECT_TRUE(dm1->RaceModel.isStarted);
}

TEST_F(DeadSignOn, AfterARestartOfKestrelTheDeadStationsLastRowDoesNotMakeItAlive)
{
    tap(1, TProgrammeGrid::Col::colNextRace);
    poll();
    tap(1, TProgrammeGrid::Col::colOpenSignIn);
    poll();
    ASSERT_EQ(dm2->SignOnPC_State, 21) << "the station had the race's sign-on open";
    stationAlive = false;

    // Kestrel starts again: a new message link takes the station's newest row as its baseline and
    // asks for its state.
    raceLink.Plug(nullptr);
    dm2 = std::make_unique<TDM2>(dm1->DBConnections, *dm1);
    raceLink.Plug(dm2.get());
    ASSERT_EQ(kestrel::HandOverToBoxCheck(1, [] { return 0; }, *dm2), 1);
    EXPECT_EQ(dm2->SignOnPC_State, 1) << "the baseline row counts as alive until the answer is due";
    ASSERT_TRUE(pollUntilNotAlive()) << "state " << dm2->SignOnPC_State;

    EXPECT_EQ(start(), 1) << dialogs.texts().join(" | ").toStdString();
    EXPECT_EQ(dialogs.texts(), QStringList{kNotAlive});
    EXPECT_TRUE(dm1->RaceModel.isStarted);
}
