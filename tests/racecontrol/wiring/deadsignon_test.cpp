// A sign-on station that dies without saying so (killed, its power or network lost: no 0 is
// written) after it showed the next race: race control opens the race's sign-on, the station never
// answers, and within the bound START asks whether to start anyway; Yes starts the sequence. The
// same after Kestrel is started again, when the dead station's last row is all it finds. The
// polls and the station's ticks are given by hand, on the fixture's fake clock.
#include "tests/support/kestrel/mwfixture.h"
#include "tools/signonstandin/signonstandin.h"

#include "platform/ui/buttons.h"
#include "racecontrol/kestrelapp.h"

#include <QCoreApplication>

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
    // START, answering its question (Yes unless told), the questions asked being the dialogs'
    // texts: START asks the station whether it is there and goes on once the polls know.
    int start(int answer = platform::mrYes)
    {
        dialogs.clear();
        dialogs.answer(answer);
        int result = TRaceEngine::StartAsksSignOn;
        QObject context;
        QObject::connect(&race->Engine, &TRaceEngine::startDone, &context, [&](int r) { result = r; });
        result = race->Engine.ASTBtnStartClick();
        startWaited = result == TRaceEngine::StartAsksSignOn;
        startLook = race->Engine.Model().ASTBtnStart.StatusText;
        pollsUntilStartWentOn = 0;
        const int polls = dm2->AnswerBoundMs() / dm2->MsgPollTimer.Interval() + 3;
        while (result == TRaceEngine::StartAsksSignOn && pollsUntilStartWentOn < polls) {
            poll();
            ++pollsUntilStartWentOn;
            QCoreApplication::processEvents();
        }
        dm1->RaceClock.StopRaceTimer();
        race->Sounds.NoiseTimer.SetEnabled(false);
        return result;
    }
    bool startWaited = false;
    QString startLook;             // START's status while it waited
    int pollsUntilStartWentOn = 0;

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

// Killed after it answered its last request: its state still reads "sign-on open", and no request
// is out that could show otherwise. START asks it before it acts: no answer comes within the bound,
// so START asks the officer whether to start anyway; No starts nothing.
TEST_F(DeadSignOn, StartAsksAStationThatDiedAfterItsLastAnswer)
{
    tap(1, TProgrammeGrid::Col::colNextRace);
    poll();
    tap(1, TProgrammeGrid::Col::colOpenSignIn);
    poll();
    poll();
    ASSERT_EQ(dm2->SignOnPC_State, 21) << "the station answered: sign-on open";
    ASSERT_EQ(dm2->AwaitedAnswerTo(), 0) << "nothing is left unanswered";

    stationAlive = false;
    EXPECT_EQ(start(platform::mrNo), rwSignOnNotReady) << dialogs.texts().join(" | ").toStdString();
    EXPECT_TRUE(startWaited);
    EXPECT_EQ(startLook, "Asking SignOn...") << "the wait is shown on START";
    EXPECT_EQ(dialogs.texts(), QStringList{kNotAlive});
    EXPECT_FALSE(dm1->RaceModel.isStarted);
    EXPECT_EQ(dm2->SignOnPC_State, 0);
    EXPECT_NE(race->Engine.Model().ASTBtnStart.StatusText, "Asking SignOn...") << "START shows its own look again";
}

// A live station is asked the same: START goes on within a poll or two of its answer, without a
// question.
TEST_F(DeadSignOn, ALiveStationsStartWaitsOnlyForItsAnswer)
{
    tap(1, TProgrammeGrid::Col::colNextRace);
    poll();
    tap(1, TProgrammeGrid::Col::colOpenSignIn);
    poll();
    ASSERT_EQ(dm2->SignOnPC_State, 21);
    EXPECT_EQ(start(), 1) << dialogs.texts().join(" | ").toStdString();
    EXPECT_TRUE(startWaited);
    EXPECT_LE(pollsUntilStartWentOn, 2);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(" | ").toStdString();
    EXPECT_TRUE(dm1->RaceModel.isStarted);
}

// While sign-on is open the station is asked now and then: one that died between requests shows
// "Offline" on the main window without any tap, within the asking interval and the bound.
TEST_F(DeadSignOn, WhileSignOnIsOpenADeadStationIsFoundWithoutATap)
{
    tap(1, TProgrammeGrid::Col::colNextRace);
    poll();
    tap(1, TProgrammeGrid::Col::colOpenSignIn);
    poll();
    ASSERT_EQ(dm2->SignOnPC_State, 21);
    // Alive: it answers every question and stays "OnLine and OK".
    const int interval = dm2->MsgPollTimer.Interval();
    for (int ms = 0; ms < 2 * TDM2::SignOnOpenAskMs; ms += interval)
        poll();
    EXPECT_EQ(dm2->SignOnPC_State, 21);
    stationAlive = false;
    int polls = 0;
    const int most = (TDM2::SignOnOpenAskMs + dm2->AnswerBoundMs()) / interval + 3;
    while (dm2->SignOnPC_State != 0 && polls < most) {
        poll();
        ++polls;
    }
    EXPECT_EQ(dm2->SignOnPC_State, 0) << "after " << polls << " polls";
    platform::TSmoothButton& status = mainControls().Button("BtnHome_SOStatus");
    EXPECT_TRUE(status.Caption().contains("Offline")) << status.Caption().toStdString();
}
