// What Kestrel does with the sign-on station's rows in so_info.
#include "tests/kestrelcore/msglink/linkfixture.h"
#include "tests/support/scripteddialogs.h"
#include "tests/support/fakeclock.h"

using namespace msglinktest;

class AnswerHandling : public LinkFixture {
protected:
    // Takes the baseline on a first row, so the rows that follow are handled.
    void baseline()
    {
        soRow(1, "SignOn is On-line", "");
        dm2->MsgPollTimerTimer();
        ASSERT_EQ(dm2->SoLastID, newestId("so_info"));
        win = {};
    }
};

TEST_F(AnswerHandling, EachAnswerSetsTheStateAndTellsTheWindows)
{
    struct Case {
        int id;
        QString info;
        int state;            // SignOnPC_State afterwards
        bool gridAck;         // SetGridPLOVERACKStatus(id)
        QString box;          // message box shown, empty: none
        bool asksStatus;      // Kestrel sends 10
    };
    const std::vector<Case> cases = {
        {10, "SO State is:  23", 23, false, "", false},
        {10, "SO State is: abc", 1, false, "", false},
        {0, "SignOn is Off-Line", 0, true, "", true},
        {9, "SignOn is SHUTTING DOWN", 9, true, "", true},
        {4, "Race has STARTED", 4, true, "", false},
        {12, "Race 2 Set as next", 12, true, "", false},
        {20, "Current Race ACK", 12, false, "", false},   // a date taken: no race's sign-on opened
        {22, "Race 2 SignOn Opened", 22, true, "", false},
        {101, "Reset", 1, false, "", false},
        {100, "", 100, false, "Sign-On Pc sent error code: 100", false},
        {30, "SO msg number 30", 30, true, "Sign-On Pc sent error code: 30", false},
        {150, "", 150, false, "Sign-On Pc sent error code: 150", false},
        {-3, "", -3, true, "Sign-On Pc sent error code: -3", false},
    };
    baseline();
    testsupport::ScriptedDialogs dialogs;
    for (const Case& c : cases) {
        SCOPED_TRACE("id " + std::to_string(c.id) + " " + c.info.toStdString());
        win = {};
        dialogs.clear();
        const int sentBefore = newestId("pro_info");
        soRow(c.id, c.info);
        dm2->MsgPollTimerTimer();
        EXPECT_EQ(dm2->SoLastID, newestId("so_info"));
        EXPECT_EQ(dm2->SignOnPC_State, c.state);
        EXPECT_EQ(win.gridAck, c.gridAck ? std::vector<int>{c.id} : std::vector<int>{});
        EXPECT_EQ(dialogs.texts(), c.box.isEmpty() ? QStringList() : QStringList{c.box});
        EXPECT_EQ(rows("pro_info", sentBefore), c.asksStatus ? QStringList{"10|Kestrel Requests SO Status|Kestrel is OnLine"}
                                                             : QStringList());
    }
}

TEST_F(AnswerHandling, SignOnOpenAndClosedAnswersDriveTheRaceControlLabels)
{
    baseline();
    dm2->StartPolling();
    soRow(22);
    dm2->MsgPollTimerTimer();
    EXPECT_EQ(win.gridRaceStatus, 1);
    EXPECT_EQ(win.startMsgHidden, 1);
    EXPECT_EQ(win.signOnLabel, std::vector<bool>{false});
    EXPECT_TRUE(dm2->MsgPollTimer.Enabled());

    soRow(62);
    dm2->MsgPollTimerTimer();
    EXPECT_EQ(win.signOnLabel.back(), true);
    EXPECT_FALSE(dm2->MsgPollTimer.Enabled());
    EXPECT_FALSE(dm2->MsgPollOn());
    EXPECT_EQ(win.polling.back(), false);
}

TEST_F(AnswerHandling, BaselineIsTakenNotActedOnAndRetriedWhileTableEmpty)
{
    dm2->MsgPollTimerTimer();
    EXPECT_EQ(dm2->SoLastID, 0);
    EXPECT_EQ(dm2->SignOnPC_State, 0);
    soRow(9, "SignOn is SHUTTING DOWN");
    dm2->MsgPollTimerTimer();
    EXPECT_EQ(dm2->SoLastID, newestId("so_info"));
    EXPECT_EQ(dm2->SignOnPC_State, 0);          // the newest row says the station is gone
    EXPECT_EQ(win.signOnStatus, std::vector<int>{0});
    EXPECT_TRUE(rows("pro_info").isEmpty());    // not acted on: no status request
    soRow(1);
    dm2->MsgPollTimerTimer();
    EXPECT_EQ(dm2->SignOnPC_State, 1);
}

TEST_F(AnswerHandling, RowsLeftWhileTheKlaxonSoundsAreTakenNextTickInOrder)
{
    baseline();
    soRow(12);
    soRow(22);
    klaxon = true;
    dm2->MsgPollTimerTimer();
    EXPECT_TRUE(win.gridAck.empty());
    EXPECT_EQ(dm2->SoLastID, newestId("so_info") - 2);
    klaxon = false;
    dm2->MsgPollTimerTimer();
    EXPECT_EQ(win.gridAck, (std::vector<int>{12, 22}));
}

TEST_F(AnswerHandling, BurstsLoseNoAnswer)
{
    baseline();
    // a common start of six flights: seven answers between two ticks
    for (int id : {40, 41, 42, 43, 44, 45, 46})
        soRow(id);
    dm2->MsgPollTimerTimer();
    EXPECT_EQ(win.gridAck, (std::vector<int>{40, 41, 42, 43, 44, 45, 46}));

    // more than one tick's fetch: the rest follows on the next tick, still in order
    win = {};
    for (int i = 0; i < TDM2::MaxRowsPerTick + 3; ++i)
        soRow(41 + i % 9);
    dm2->MsgPollTimerTimer();
    EXPECT_EQ(int(win.gridAck.size()), TDM2::MaxRowsPerTick);
    dm2->MsgPollTimerTimer();
    EXPECT_EQ(int(win.gridAck.size()), TDM2::MaxRowsPerTick + 3);
    EXPECT_EQ(win.gridAck.back(), 41 + (TDM2::MaxRowsPerTick + 2) % 9);
    EXPECT_EQ(dm2->SoLastID, newestId("so_info"));
}

TEST_F(AnswerHandling, NothingIsReadWhileAMessageIsBeingWritten)
{
    baseline();
    soRow(12);
    // a tick that arrives inside the writing of a message (e.g. while a box is open)
    int soLastInside = -1;
    whileComposing = [&] {
        dm2->MsgPollTimerTimer();
        soLastInside = dm2->SoLastID;
    };
    const int lastBefore = dm2->SoLastID;
    EXPECT_TRUE(dm2->SetTxMsgRec(22, QString()));
    EXPECT_EQ(soLastInside, lastBefore);
    EXPECT_TRUE(win.gridAck.empty());
    EXPECT_TRUE(logText().contains("*** DM2: Called ReadRxMsgRec whilst Posting: CANCEL read and EXIT !!!"));
    dm2->MsgPollTimerTimer();
    EXPECT_EQ(win.gridAck, std::vector<int>{12});
}

TEST_F(AnswerHandling, PollingSwitchesAndIntervalRules)
{
    EXPECT_FALSE(dm2->MsgPollTimer.Enabled());
    EXPECT_EQ(dm2->MsgPollTimer.Interval(), 670);
    for (int bad : {200, 299, 10001, 20000}) {
        dm2->SetPollMsgTimerDelay(bad);
        EXPECT_EQ(dm2->MsgPollTimer.Interval(), 670) << bad;
    }
    dm2->StartPolling();
    dm2->SetPollMsgTimerDelay(300);
    EXPECT_EQ(dm2->MsgPollTimer.Interval(), 300);
    EXPECT_TRUE(dm2->MsgPollTimer.Enabled());
    dm2->StopPolling();
    dm2->SetPollMsgTimerDelay(10000);
    EXPECT_EQ(dm2->MsgPollTimer.Interval(), 10000);
    EXPECT_FALSE(dm2->MsgPollTimer.Enabled());
    EXPECT_EQ(win.polling, (std::vector<bool>{true, false}));

    // "NO Polling" ticked: nothing starts polling, not even a read
    baseline();
    dm2->NoPolling = true;
    dm2->StartPolling();
    EXPECT_FALSE(dm2->MsgPollTimer.Enabled());
    soRow(12);
    dm2->MsgPollTimerTimer();
    EXPECT_EQ(dm2->SignOnPC_State, 12);
    EXPECT_FALSE(dm2->MsgPollTimer.Enabled());
    dm2->ProcessSoMsgQueue();
    EXPECT_FALSE(dm2->MsgPollTimer.Enabled());
}

TEST_F(AnswerHandling, ManyUnknownIdsAreShownAsOneNotice)
{
    // Thirty rows with ids the link does not know: each is logged, and the officer sees one notice
    // (not thirty boxes to dismiss before START).
    baseline();
    testsupport::ScriptedDialogs dialogs;
    QStringList ids;
    for (int id = 120; id < 150; ++id) {
        soRow(id, "");
        ids << QString::number(id);
    }
    dm2->MsgPollTimerTimer();
    EXPECT_EQ(dm2->SoLastID, newestId("so_info"));
    EXPECT_EQ(dialogs.texts(), QStringList{"Sign-On Pc sent error codes: " + ids.join(", ")});
    for (const QString& id : ids)
        EXPECT_TRUE(logText().contains("Sign-On Pc sent error code: " + id)) << id.toStdString();
}

// A first read that fails at every poll is said once, not at every tick; said again only after it
// has worked in between.
TEST_F(AnswerHandling, AFailingFirstReadIsSaidOnceNotAtEveryPoll)
{
    testsupport::ScriptedDialogs dialogs;
    auto failingPolls = [&] {
        db->exec("RENAME TABLE so_info TO so_info_away");
        dm2->MsgPollTimerTimer();
        dm2->MsgPollTimerTimer();
        db->exec("RENAME TABLE so_info_away TO so_info");
    };
    failingPolls();
    ASSERT_EQ(dialogs.texts().size(), 1u) << dialogs.texts().join(" | ").toStdString();
    EXPECT_TRUE(dialogs.texts().value(0).startsWith("SetStartupPollState error: "));
    dm2->MsgPollTimerTimer();
    failingPolls();
    EXPECT_EQ(dialogs.texts().size(), 2u) << dialogs.texts().join(" | ").toStdString();
}

// A sign-on station that died without writing 0 answers nothing: a request it always answers,
// left unanswered for the bound, makes it not alive; an answer in time, or a later one, keeps or
// makes it alive.
TEST_F(AnswerHandling, AnUnansweredRequestMakesTheStationNotAlive)
{
    struct Case {
        const char* what;
        int sent;                // Kestrel's message
        qint64 answerAfterMs;    // the station's row this long after it (-1: none)
        int state;               // SignOnPC_State after the bound has passed
    };
    const std::vector<Case> cases = {
        {"status request unanswered", 10, -1, 0},
        {"next race unanswered", 12, -1, 0},
        {"sign-on opened unanswered", 22, -1, 0},
        {"setup date unanswered", 20, -1, 0},
        {"sign-on opened answered in time", 22, 1000, 22},
        {"not a request the station must answer", 42, -1, 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::FakeClock clock;
        baseline();
        soRow(22);   // the station had the race's sign-on open
        dm2->MsgPollTimerTimer();
        ASSERT_EQ(dm2->SignOnPC_State, 22);
        win = {};
        dm2->SetTxMsgRec(c.sent, QString());
        const int bound = dm2->AnswerBoundMs();
        qint64 waited = 0;
        for (; waited <= bound + dm2->MsgPollTimer.Interval(); waited += dm2->MsgPollTimer.Interval()) {
            if (c.answerAfterMs >= 0 && waited >= c.answerAfterMs && waited < c.answerAfterMs + dm2->MsgPollTimer.Interval())
                soRow(22);
            dm2->MsgPollTimerTimer();
            clock.advanceMs(dm2->MsgPollTimer.Interval());
            if (waited + dm2->MsgPollTimer.Interval() < bound)
                EXPECT_EQ(dm2->SignOnPC_State, 22) << "not alive already after " << waited << " ms";
        }
        EXPECT_EQ(dm2->SignOnPC_State, c.state);
        EXPECT_EQ(win.signOnStatus, c.state == 0 ? std::vector<int>{0} : std::vector<int>{});
    }
}

TEST_F(AnswerHandling, AnAnswerAfterTheBoundMakesTheStationAliveAgain)
{
    testsupport::FakeClock clock;
    baseline();
    dm2->RequestSignOn_Status();
    for (int i = 0; i < 20; ++i) {
        dm2->MsgPollTimerTimer();
        clock.advanceMs(dm2->MsgPollTimer.Interval());
    }
    ASSERT_EQ(dm2->SignOnPC_State, 0);
    EXPECT_NE(logText().indexOf("SignOn did not answer message 10 within 5.7 s: SignOn is NOT Alive"), -1);
    soRow(10, "SO State is:  22");
    dm2->MsgPollTimerTimer();
    EXPECT_EQ(dm2->SignOnPC_State, 22);
    EXPECT_EQ(win.signOnStatus.back(), 22);
}

// The station's answers reach the race's row all race long: before the first start its D ends in
// the programme's start time like race control's E, after it race control's E has the actual time
// while the station's D keeps the programme's. An answer about another race (a restarted station
// replaying an old one) reaches no row.
TEST_F(AnswerHandling, AnswersAboutTheRaceReachItsRowBeforeAndAfterTheFirstStart)
{
    const struct {
        int sent;              // race control's message, answered by the station
        const char* startTime; // race control's start time of the race when the answer is read
        bool gridAck;
    } steps[] = {
        {12, "14:30:00", true}, {22, "14:30:00", true}, {32, "14:30:00", true},
        // the first flight starts late: the race's start time is the actual one from here on
        {41, "16:08:00", true}, {42, "16:08:00", true}, {62, "16:08:00", true}, {72, "16:08:00", true},
        {82, "16:08:00", true}, {92, "16:08:00", true},
    };
    standIn->Announce();
    baseline();
    for (const auto& s : steps) {
        SCOPED_TRACE(std::to_string(s.sent) + " at " + s.startTime);
        win = {};
        race.sEventHashStr = msglink::EventHashStr("Race 2", "Spring Series", s.startTime);
        ASSERT_TRUE(dm2->SetTxMsgRec(s.sent, s.sent == 72 ? QStringLiteral("Restore RaceState 2") : QString()));
        standIn->Tick();
        dm2->MsgPollTimerTimer();
        EXPECT_EQ(dm2->SignOnPC_State, s.sent);
        EXPECT_EQ(win.gridAck, s.gridAck ? std::vector<int>{s.sent} : std::vector<int>{});
    }
    EXPECT_FALSE(logText().contains("not the race selected"));

    // race 3 selected; a station started again replays race 2's end
    win = {};
    race.sEventHashStr = msglink::EventHashStr("Race 3", "Spring Series", "15:45:00");
    soRow(82, "Race 2 Finished", "Spring Series: Race 2 14:30");
    dm2->MsgPollTimerTimer();
    EXPECT_TRUE(win.gridAck.empty());
    EXPECT_TRUE(logText().contains("Sign-on answer 82 is about Spring Series: Race 2 14:30, not the race selected"));
}

// A manual race's Close SignOn sends its message twice; the second answer may come after Finish
// Race. It stops polling only while sign-on closed is the last command: the finish's answer is
// still read, and the main window hears it without a tap.
TEST_F(AnswerHandling, ALateSecondSignOnClosedAnswerLeavesPollingOnForTheCommandAfterIt)
{
    baseline();
    dm2->StartPolling();
    ASSERT_TRUE(dm2->SetTxMsgRec(62, QString()));
    ASSERT_TRUE(dm2->SetTxMsgRec(62, QString()));
    soRow(62, "Race 2 SignOn now Closed", "Spring Series: Race 2 14:30");
    dm2->MsgPollTimerTimer();
    EXPECT_FALSE(dm2->Polling()) << "sign-on closed is the last command: polling rests";

    ASSERT_TRUE(dm2->SetTxMsgRec(82, QStringLiteral("has Finished")));
    dm2->StartPolling();
    soRow(62, "Race 2 SignOn now Closed", "Spring Series: Race 2 14:30");
    dm2->MsgPollTimerTimer();
    EXPECT_TRUE(dm2->Polling()) << "the second answer to 62 stopped polling before the answer to 82";
    win = {};
    soRow(82, "Race 2 Finished", "Spring Series: Race 2 14:30");
    dm2->MsgPollTimerTimer();
    EXPECT_EQ(dm2->SignOnPC_State, 82);
    EXPECT_EQ(win.gridAck, std::vector<int>{82});
}

// A manual race's messages carry "(boat start)", which the main window's sign-on picture shows.
// The status request asked every 15 s while sign-on is open carries no race: the mark stays.
TEST_F(AnswerHandling, TheBoatStartMarkOutlastsAStatusRequest)
{
    race = springRace(false);
    ASSERT_TRUE(dm2->SetTxMsgRec(22, QString()));
    ASSERT_TRUE(dm2->LastTxMsgInfo().contains(msglink::BoatStartText)) << dm2->LastTxMsgInfo().toStdString();
    dm2->RequestSignOn_Status();
    EXPECT_TRUE(dm2->LastTxMsgInfo().contains(msglink::BoatStartText)) << dm2->LastTxMsgInfo().toStdString();
    race = springRace(true);
    ASSERT_TRUE(dm2->SetTxMsgRec(12, QString()));
    EXPECT_FALSE(dm2->LastTxMsgInfo().contains(msglink::BoatStartText));
}
