// A race day through the link: Kestrel's TDM2 and the scripted sign-on station on separate
// connections, every tick called by hand.
#include "tests/kestrelcore/msglink/linkfixture.h"

using namespace msglinktest;

namespace {
const QString E = "Race 2#Spring Series#14:30";
const QString T = "Race 2 Spring Series";
const QString D = "Spring Series: Race 2 14:30";
bool startAllowed(const TDM2& dm2) { return dm2.SignOnPC_State >= 21 && dm2.SignOnPC_State <= 29; }
} // namespace

class RaceDayWalk : public LinkFixture {};

TEST_F(RaceDayWalk, EveryMessageAndAnswerInOrder)
{
    standIn->Announce();                       // the station is on line before Kestrel
    // Kestrel's start-up: 1, then the status request, which starts polling
    ASSERT_TRUE(dm2->SetTxMsgRec(miOnLine));
    dm2->RequestSignOn_Status();
    EXPECT_TRUE(dm2->MsgPollTimer.Enabled());
    dm2->MsgPollTimerTimer();                  // first tick: baseline on the station's 1, not acted on
    EXPECT_EQ(dm2->SoLastID, newestId("so_info"));
    EXPECT_EQ(dm2->SignOnPC_State, 1);
    EXPECT_TRUE(win.gridAck.empty());

    standIn->Tick();
    dm2->MsgPollTimerTimer();
    EXPECT_EQ(win.gridAck, (std::vector<int>{1}));   // 10's answer carries the state, no grid ack
    EXPECT_EQ(dm2->SignOnPC_State, 1);

    dm2->SetTxMsgRec(12, QString());
    standIn->Tick();
    dm2->MsgPollTimerTimer();
    EXPECT_EQ(dm2->SignOnPC_State, 12);

    dm2->SetTxMsgRec(22, QString());
    dm2->MsgPollTimerTimer();                  // no answer yet
    EXPECT_FALSE(startAllowed(*dm2));
    standIn->Tick();
    dm2->MsgPollTimerTimer();
    EXPECT_TRUE(startAllowed(*dm2));
    EXPECT_EQ(win.gridRaceStatus, 1);
    EXPECT_EQ(win.startMsgHidden, 1);

    dm2->SetTxMsgRec(32);                      // START (short form)
    // second 14 of the first signal minute: the race time and the first start go out together
    raceClock = "-00:08:56";                   // counting down to the first start
    dm2->AddToSoMsgQueue(miRaceTime);
    dm2->AddToSoMsgQueue(41);
    EXPECT_EQ(rows("pro_info").size(), 5);     // nothing of the queue is written before
    dm2->ProcessSoMsgQueue();
    EXPECT_TRUE(dm2->SoMsgQueue().empty());
    standIn->Tick();
    dm2->MsgPollTimerTimer();
    EXPECT_EQ(dm2->SignOnPC_State, 41);

    raceClock = "00:08:56";                    // run since the first start
    dm2->SetTxMsgRec(62, QString());
    standIn->Tick();
    dm2->MsgPollTimerTimer();
    EXPECT_EQ(dm2->SignOnPC_State, 62);
    EXPECT_FALSE(dm2->MsgPollTimer.Enabled());   // Kestrel stops polling on the answer to 62
    EXPECT_FALSE(dm2->MsgPollOn());
    EXPECT_EQ(win.signOnLabel.back(), true);     // "SignOn is now Closed" shown

    dm2->SetTxMsgRec(82, QString());
    standIn->Tick();
    dm2->MsgPollTimerTimer();
    EXPECT_EQ(dm2->SignOnPC_State, 82);
    EXPECT_EQ(win.signOnLabel.back(), false);

    EXPECT_EQ(rows("pro_info"), (QStringList{
                                    "1|Kestrel is On-line|Kestrel is On-line",
                                    "10|Kestrel Requests SO Status|Kestrel is OnLine",
                                    "12|" + E + "|Next Event: " + T + " 14:30",
                                    "22|" + E + "|[Flight1=Lasers#Flight2=Toppers#Flight3=Handicap#Flight4=#Flight5=#Flight6=#]",
                                    "32|" + E + "|STARTED: " + T,
                                    "40|RaceTime:-00:08:56|Countdown started",
                                    "41|" + E + "|Flight 1 Started",
                                    "62|RaceTime:00:08:56| IN PROGRESS: " + T,
                                    "82|" + E + "|FINISHED: " + T,
                                }));
    EXPECT_EQ(rows("so_info"), (QStringList{
                                   "1|SignOn is On-line|",
                                   "1|SignOn is On-line|",
                                   "10|SO State is:   1|PRO requested SignOn Status:On-Line",
                                   "12|Race 2 Set as next|" + D,
                                   "22|Race 2 SignOn Opened|" + D,
                                   "32|Race 2 STARTED|" + D,
                                   "40|Race2 (Count down time received)|" + D,
                                   "41|Flight 1 Started|" + D,
                                   "62|Race 2 SignOn now Closed|" + D,
                                   "82|Race 2 Finished|" + D,
                               }));
    // 40 and 41 are written one after the other, in queue order
    EXPECT_EQ(db->value("SELECT b.uiID - a.uiID FROM pro_info a, pro_info b WHERE a.uiMsgID = 40 AND b.uiMsgID = 41"), "1");
}

TEST_F(RaceDayWalk, StationAnswersAsTheSignOnStationDoes)
{
    struct Case {
        int id;
        QString arg;
        bool manual;
        QStringList answers;   // "id|MsgInfo|BigStuff"
    };
    const std::vector<Case> cases = {
        {2, "", false, {"2|Race NOT Started (deselected)|SignOn App. has deselected the current race"}},
        {12, "", true, {"12|Race 2 Set as next (boat start)|" + D}},
        {20, "", false, {"20|Current Race ACK|" + D}},
        {22, "", true, {"22|Race 2 SignOn Opened (boat start)|" + D}},
        {43, "", false, {"43|Flight 3 Started|" + D}},
        {51, "", false, {"51|Flight 1 Recalled|" + D}},
        {72, " is POSTPONED", false, {"72|Race 2 Postponed|" + D}},
        {70, "POSTPONE CANCELLED. Restore RaceState 2", false, {"22|Race 2 SignOn Opened|" + D}},
        {70, "POSTPONE CANCELLED. Restore RaceState 3", false, {}},
        {92, "", false, {"92|Race 2 ABANDONED|" + D}},
        {10, "", false, {"10|SO State is:  92|PRO requested SignOn Status:Race ABANDONED"}},
        {0, "", false, {}},
        {9, "", false, {"9|SignOn is SHUTTING DOWN|SignOn App. says Goodbye!", "0|SignOn is Off-Line|SignOn App. is off-line"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("id " + std::to_string(c.id));
        race = springRace(!c.manual);
        const int before = newestId("so_info");
        dm2->SetTxMsgRec(c.id, c.arg);
        standIn->Tick();
        EXPECT_EQ(rows("so_info", before), c.answers);
    }
    EXPECT_TRUE(standIn->ShutDown);
}

TEST_F(RaceDayWalk, StationStartedMidDayReplaysFromTheLastSelection)
{
    for (int id : {1, 10, 12, 22})
        dm2->SetTxMsgRec(id, QString());
    standIn->Announce();
    QStringList answered;
    for (const auto& r : standIn->Sent)
        answered << QString::number(r.MsgID);
    EXPECT_EQ(answered, (QStringList{"1", "12", "22"}));

    dm2->SetTxMsgRec(62, QString());
    SignOnStandIn late(soDb);
    late.Announce();
    EXPECT_EQ(late.Sent.size(), 1u);   // only its own 1: nothing after 62 to replay
}

// Kestrel restarted with sign-on open: the baseline is taken before its first message, so the
// station's answers to the re-sent 12 and 22 count even when they are written before Kestrel's
// first poll (START then finds sign-on open).
TEST_F(RaceDayWalk, AnswersWrittenBeforeTheFirstPollAreActedOn)
{
    soRow(22, "SignOn is OPEN");   // the last day's session left sign-on open
    dm2->TakeStartBaseline();
    for (int id : {1, 10, 12, 22})
        dm2->SetTxMsgRec(id, QString());
    standIn->Tick();
    dm2->StopPolling();
    dm2->MsgPollTimerTimer();
    EXPECT_EQ(dm2->SignOnPC_State, 22);
    EXPECT_EQ(win.gridAck.back(), 22);
}

// START declined with the station off line closes sign-on (12 sent after the 22): a station
// started afterwards replays from that selection and keeps sign-on closed.
TEST_F(RaceDayWalk, StationStartedAfterADeclinedStartKeepsSignOnClosed)
{
    for (int id : {1, 10, 12, 22, 12})
        dm2->SetTxMsgRec(id, QString());
    standIn->Announce();
    QStringList answered;
    for (const auto& r : standIn->Sent)
        answered << QString::number(r.MsgID);
    EXPECT_EQ(answered, (QStringList{"1", "12"}));
}

TEST_F(RaceDayWalk, StationReportsRequestsItDoesNotKnow)
{
    struct Case {
        int id;
        QStringList answers;   // "id|MsgInfo|BigStuff"
        QStringList logged;    // the lines about the request
    };
    const QString unknown = "* ERROR * :UNKNOWN PRO Action Requested:";
    const std::vector<Case> cases = {
        {30, {"30|SO msg number 30 (only 0..10 for shortform call) |"}, {unknown + "30"}},
        {80, {"80|SO msg number 80 (only 0..10 for shortform call) |"}, {unknown + "80"}},
        {100, {}, {unknown + "100"}},
        {105, {}, {unknown + "105", "SignOn App ERROR: Bad PRO request, MsgID = 105"}},
        {121, {}, {unknown + "121"}},
        {-2, {}, {unknown + "-2"}},
    };
    QStringList log;
    standIn->Log = [&](const QString& line) {
        if (line.contains("UNKNOWN") || line.contains("Bad PRO request"))
            log << line;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("id " + std::to_string(c.id));
        log.clear();
        const int before = newestId("so_info");
        db->exec(QString("INSERT INTO pro_info (uiMsgID, uiMsgInfo, uiBigStuff) VALUES (%1, 'x', 'y')").arg(c.id));
        standIn->Tick();
        EXPECT_EQ(rows("so_info", before), c.answers);
        EXPECT_EQ(log, c.logged);
    }
}

TEST_F(RaceDayWalk, StationAnswerSurvivesALostConnectionOnce)
{
    ASSERT_TRUE(dm2->SetTxMsgRec(12, QString()));
    int kills = 0;
    soDb.setTraceHook([&](const QString& sql) {
        if (kills == 0 && sql.startsWith("INSERT INTO so_info")) {
            ++kills;
            db->killOtherSessions();
        }
    });
    EXPECT_EQ(standIn->Tick(), 1);
    EXPECT_EQ(kills, 1);
    EXPECT_EQ(rows("so_info"), QStringList{"12|Race 2 Set as next|" + D});
    soDb.setTraceHook({});
}
