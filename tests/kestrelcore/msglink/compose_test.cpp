// Kestrel's messages as written into pro_info, the keep-alive coupling, and the shared module's
// parsing routines that the sign-on side relies on.
#include "kestrelcore/racemodel.h"
#include "shared/msgtable.h"
#include "tests/kestrelcore/msglink/linkfixture.h"

using namespace msglinktest;

namespace {

struct ComposeCase {
    int id;
    bool shortForm;
    QString arg;         // long form's text
    QString row;         // "id|MsgInfo|BigStuff" written, empty: nothing written
    bool heartbeat;      // keep-alive running afterwards
    bool manualStart = false;
};

const QString E = "Race 2#Spring Series#14:30";
const QString T = "Race 2 Spring Series";

const std::vector<ComposeCase> kCompose = {
    {0, true, "", "0|Kestrel is going Off-Line|PRO is OFF line", true},
    {1, true, "", "1|Kestrel is On-line|Kestrel is On-line", true},
    {2, false, "", "2|Kestrel Race is de-selected|", true},
    {5, true, "", "5|Kestrel Race is IN PROGRESS |Kestrel Race is IN PROGRESS ", true},
    {9, false, "ignored", "9|Kestrel cmd: ShutDown PLOVER.|ExitCode 15000", true},
    {10, true, "", "10|Kestrel Requests SO Status|Kestrel is OnLine", true},
    {12, true, "", "12|" + E + "|Next Event: " + T + " 14:30", false},
    {12, false, "ignored", "12|" + E + "(boat start)|Next Event: " + T + " 14:30", false, true},
    {20, false, "", "20|2026-06-13|PRO is using a SETUP date, not today!", false},
    {20, false, "2026-05-30", "20|2026-05-30|PRO is using a SETUP date, not today!", false},   // the setup date chosen
    {22, false, "", "22|" + E + "|[Flight1=Lasers#Flight2=Toppers#Flight3=Handicap#Flight4=#Flight5=#Flight6=#]", false},
    {22, false, "", "22|" + E + "(boat start)|[Flight1=Lasers#Flight2=Toppers#Flight3=Handicap#Flight4=#Flight5=#Flight6=#]", false, true},
    {32, true, "", "32|" + E + "|STARTED: " + T, false},
    {32, false, "", "32|" + E + "|STARTED: " + T, false, true},   // E carries no boat-start mark here
    {40, false, "", "40|RaceTime:00:08:56|Race under way: time since the first start", false},   // the clock runs
    {43, false, "", "43|" + E + "|Flight 3 Started", false},
    {51, false, "", "51|" + E + "|Flight 1 Recalled", false},
    {62, false, "ignored", "62|RaceTime:00:08:56| IN PROGRESS: " + T, false},
    {70, false, "POSTPONE CANCELLED. Restore RaceState 2", "70|" + E + "|POSTPONE CANCELLED. Restore RaceState 2", false},
    {72, false, " is POSTPONED", "72|" + E + "|" + T + "  is POSTPONED", true},
    {72, false, " is POSTPONED", "72|" + E + "(boat start)|" + T + "  is POSTPONED", true, true},
    {82, false, "x", "82|" + E + "|FINISHED: " + T, true},
    {92, false, "", "92|" + E + "|ABANDONED: " + T, true},
    {400, false, "RaceTime:-00:02:00", "40|RaceTime:-00:02:00|PursuitRace Countdown time sent from PRO", false},  // written as 40
    // no race or flight current: nothing written
    {30, false, "", "", false},
    {60, true, "", "", false},
    {90, false, "", "", true},
    // never composed by Kestrel
    {100, false, "", "", true},
    {101, true, "", "", true},
    {402, false, "", "", true},
    {-1, false, "", "", true},
};

} // namespace

class ComposeTest : public LinkFixture {};

TEST_F(ComposeTest, TheRaceTimeSentCarriesTheClocksSign)
{
    // A clock still counting down is sent as a countdown (40); a race in progress (61..69) whose
    // clock has not run (a manual race closed before its starts are typed) has run no race time.
    struct Case {
        bool countingUp;
        int secs;
        QString shown;   // the clock's time as the link takes it
        int id;
        QString info;    // MsgInfo written
    };
    const Case cases[] = {
        {false, 540, "-00:09:00", 62, "RaceTime:00:00:00"},
        {false, 300, "-00:05:00", 69, "RaceTime:00:00:00"},
        {true, 754, "00:12:34", 62, "RaceTime:00:12:34"},
        {false, 0, "00:00:00", 63, "RaceTime:00:00:00"},
        {false, 536, "-00:08:56", 40, "RaceTime:-00:08:56"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown.toStdString() + " in " + std::to_string(c.id));
        TLedClock led;
        led.CountingUp = c.countingUp;
        led.TimeSecs = c.secs;
        EXPECT_EQ(led.TimeText(), c.shown);
        raceClock = led.TimeText();
        const int before = newestId("pro_info");
        ASSERT_TRUE(dm2->SetTxMsgRec(c.id, QString()));
        EXPECT_EQ(rows("pro_info", before).value(0).section('|', 1, 1), c.info);
    }
}

TEST_F(ComposeTest, TheRaceTimeSaysWhatTheClockShows)
{
    // 40 carries the race clock as it stands, whichever start and however it was reached; the
    // pursuit start's own race time (400) keeps its text and its words.
    struct Case {
        const char* name;
        bool automatic;
        int id;
        QString clock;   // the race clock display
        QString arg;     // the pursuit start's text
        QString row;     // written
    };
    const QString underWay = "Race under way: time since the first start";
    const QString pursuit = "PursuitRace Countdown time sent from PRO";
    const Case cases[] = {
        {"automatic, at the first signal", true, 40, "-00:08:56", "", "40|RaceTime:-00:08:56|Countdown started"},
        {"automatic, resumed after a restart", true, 40, "00:25:00", "", "40|RaceTime:00:25:00|" + underWay},
        {"manual, timed from its typed starts", false, 40, "00:12:34", "", "40|RaceTime:00:12:34|" + underWay},
        {"pursuit, counting down", true, 400, "-00:02:00", "RaceTime:-00:02:00", "40|RaceTime:-00:02:00|" + pursuit},
        {"pursuit, first start made", true, 400, "00:01:00", "RaceTime:00:01:00", "40|RaceTime:00:01:00|" + pursuit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        race = springRace(c.automatic);
        raceClock = c.clock;
        const int before = newestId("pro_info");
        ASSERT_TRUE(dm2->SetTxMsgRec(c.id, c.arg));
        EXPECT_EQ(rows("pro_info", before), QStringList{c.row});
    }
}

TEST_F(ComposeTest, EachIdWritesItsRowOrNothing)
{
    for (const ComposeCase& c : kCompose) {
        SCOPED_TRACE("id " + std::to_string(c.id) + (c.manualStart ? " manual start" : ""));
        race = springRace(!c.manualStart);
        // start from the opposite keep-alive state, so the message must switch it
        if (c.heartbeat)
            conns.HeartbeatTimer.SetEnabled(false);
        else
            conns.HeartbeatTimer.SetEnabled(true);
        const int before = newestId("pro_info");

        const bool written = c.shortForm ? dm2->SetTxMsgRec(c.id) : dm2->SetTxMsgRec(c.id, c.arg);

        const QStringList got = rows("pro_info", before);
        EXPECT_EQ(written, !c.row.isEmpty());
        EXPECT_EQ(got, c.row.isEmpty() ? QStringList() : QStringList{c.row});
        EXPECT_EQ(conns.HeartbeatTimer.Enabled(), c.heartbeat);
        EXPECT_FALSE(dm2->IsPostingMsg);
    }
    const QString log = logText();
    EXPECT_TRUE(log.contains("***PRO ERROR: Unknown MsgID by PRO: 402"));
    EXPECT_TRUE(log.contains("***Posting msg 30 to Plover.. FAILED!!!!"));
    EXPECT_TRUE(log.contains("   PRO CMD 40 to SignOn:RaceTime:00:08:56"));
    EXPECT_TRUE(log.contains("   PRO CMD \"in Progress\" 62 raceTime sent to SignOn:RaceTime:00:08:56"));
    EXPECT_TRUE(log.contains("    (INFO: PRO COMMAND 82 to SignOnPC )"));
    EXPECT_TRUE(log.contains("   -  DB Heartbeat.enabled = False"));
}

TEST_F(ComposeTest, ServerFillsIdAndTimeStampWhateverTheSqlMode)
{
    // With NO_AUTO_VALUE_ON_ZERO a row sent with uiID 0 would be stored as 0 (and the next clash);
    // the rows are only found by the daily clean-up when they carry a time stamp.
    conns.DB2.execute("SET SESSION sql_mode = 'NO_AUTO_VALUE_ON_ZERO,STRICT_TRANS_TABLES'");
    ASSERT_TRUE(dm2->SetTxMsgRec(1));
    const int first = dm2->TxMsgRec.ID;
    ASSERT_TRUE(dm2->SetTxMsgRec(10));
    EXPECT_GT(first, 0);
    EXPECT_EQ(dm2->TxMsgRec.ID, first + 1);
    EXPECT_TRUE(dm2->TxMsgRec.LastUpdated.isValid());
    EXPECT_EQ(db->value("SELECT COUNT(*) FROM pro_info WHERE uiLastUpdated IS NULL OR uiID = 0"), "0");
    EXPECT_EQ(msgtable::DeleteRowsBefore(conns.DB2, msgtable::MsgTable::ProInfo,
                                         QDateTime::currentDateTime().addDays(1)),
              2);
}

TEST(MsgLinkParse, SignOnSideReadsKestrelsTexts)
{
    using namespace msglink;
    struct { QString e; int n; bool ok; } numbers[] = {
        {"Race 3#Spring Series#14:30", 3, true}, {"Race 12#Club#10:00", 12, true},
        {"3#x#y", 3, true}, {"Race x#Club#10:00", 1, false}, {"no hash", 1, false}};
    for (const auto& c : numbers) {
        bool ok = true;
        EXPECT_EQ(RaceNumberFromEventHash(c.e, &ok), c.n) << c.e.toStdString();
        EXPECT_EQ(ok, c.ok) << c.e.toStdString();
    }

    TEventHashParts parts;
    EXPECT_TRUE(SplitEventHashStr(StripBoatStart("Race 7#Club Series#10:30(boat start)"), parts));
    EXPECT_EQ(parts.RaceDisplay(), "Club Series: Race 7 10:30");
    EXPECT_TRUE(HasBoatStart("Race 7#Club Series#10:30(boat start)"));

    QStringList flights;
    EXPECT_TRUE(SplitFlightHashStr(FlightHashStr({"Lasers", "Toppers"}), flights));
    EXPECT_EQ(flights, (QStringList{"Flight1=Lasers", "Flight2=Toppers"}));
    EXPECT_TRUE(SplitFlightHashStr("[Flight1=A#Flight2=B]", flights));
    EXPECT_EQ(flights, (QStringList{"Flight1=A", "Flight2=B"}));
    EXPECT_FALSE(SplitFlightHashStr("Flight1=A#", flights));
    EXPECT_FALSE(SplitFlightHashStr("", flights));

    // A "#" inside a name never splits the descriptor: it travels as another character and is
    // read back as "#".
    const QString eventHash = EventHashStr("Race 4", "Cup #2 #Juniors", "11:15");
    EXPECT_EQ(eventHash.count('#'), 2) << eventHash.toStdString();
    EXPECT_TRUE(SplitEventHashStr(eventHash, parts));
    EXPECT_EQ(parts.raceName, "Race 4");
    EXPECT_EQ(parts.eventName, "Cup #2 #Juniors");
    EXPECT_EQ(parts.startTime, "11:15");
    EXPECT_EQ(RaceNumberFromEventHash(eventHash), 4);
    EXPECT_TRUE(SplitFlightHashStr(FlightHashStr({"Lasers #1", "Toppers"}), flights));
    EXPECT_EQ(flights.value(0), "Flight1=Lasers #1");
    EXPECT_EQ(flights.value(1), "Flight2=Toppers");

    EXPECT_EQ(StateFromStatusAnswer("SO State is:  23"), 23);
    EXPECT_EQ(StateFromStatusAnswer(" 23"), 23);
    EXPECT_EQ(StateFromStatusAnswer("abc"), 1);
    EXPECT_EQ(StateFromStatusAnswer(""), 1);
    EXPECT_EQ(RestoreDigit("POSTPONE CANCELLED. Restore RaceState 2"), 2);
    EXPECT_EQ(RestoreDigit("no digit"), -1);
    // The restored id comes from the programme row, never the race number; other states are refused.
    EXPECT_EQ(RestoredMsgId(1, 2), 12);
    EXPECT_EQ(RestoredMsgId(2, 1), 21);
    for (auto [d, row] : {std::pair{3, 1}, {0, 1}, {-1, 1}, {2, 0}, {1, 12}})
        EXPECT_EQ(RestoredMsgId(d, row), 0) << d << " " << row;
}

TEST(MsgLinkReplay, StationStartedLateTakesUpFromTheLastSelectionOrEnd)
{
    using namespace msglink;
    struct Case {
        std::vector<int> ids;   // race control's newest rows, oldest first; uiID 101, 102, ...
        int proState;
        int lastHandled;        // rows above it are replayed
        bool replay;
    };
    const std::vector<Case> cases = {
        {{}, 0, 0, false},
        {{1, 12, 22, 0}, 0, 104, false},             // race control went off line
        {{1, 12, 22, 9}, 9, 104, false},             // and shut down
        {{1, 10, 12, 22}, 1, 102, true},             // back to the selection, replayed with it
        {{12, 22, 2, 40}, 1, 102, true},             // a de-selection is a selection too
        {{12, 22, 32, 40, 62, 13}, 1, 105, true},    // the newest selection wins
        {{12, 22, 32, 40, 41, 62}, 1, 106, true},    // sign-on closed: nothing after it to replay
        {{12, 22, 0, 1, 10}, 1, 103, true},          // an earlier off line ends the walk back
        {{1, 10, 22, 32, 40}, 1, 101, true},         // neither: all but the oldest replayed
    };
    for (const Case& c : cases) {
        std::vector<TProSoRecord> rows;
        for (int id : c.ids)
            rows.push_back(TProSoRecord{101 + int(rows.size()), id, {}, {}, {}});
        const TReplayStart start = ReplayStartFrom(rows);
        SCOPED_TRACE(::testing::PrintToString(c.ids));
        EXPECT_EQ(start.proState, c.proState);
        EXPECT_EQ(start.lastHandled, c.lastHandled);
        EXPECT_EQ(start.replay, c.replay);
    }
}

// Which race a station's answer is about: D in BigStuff against race control's race (its E), by
// event and race number; the start time D ends in is the programme's while race control's E has
// the actual one once the first flight started.
TEST(MsgLinkAnswers, AnAnswerAboutAnotherRaceIsToldApart)
{
    using namespace msglink;
    const struct {
        const char* raceE;   // race control's race
        int id;
        const char* bigStuff;
        bool another;
    } cases[] = {
        {"Race 2#Spring Series#14:30(boat start)", 33, "Spring Series: Race 2 14:30", false},
        {"Race 2#Spring Series#14:30(boat start)", 33, "Spring Series: Race 3 14:30", true},   // a replayed start of another race
        {"Race 2#Spring Series#14:30", 41, "Autumn Series: Race 2 14:30", true},
        {"Race 2#Spring Series#14:30", 30, "Spring Series: Race 3 14:30 ", true},
        {"Race 2#Spring Series#14:30", 33, "Spring Series: Race 22 14:30", true},
        {"Race 2#Spring Series#14:30", 33, "Spring Series: Race 2", true},
        {"Race 2#Spring Series#14:30", 10, "PRO requested SignOn Status:On-Line", false},   // names no race
        {"Race 2#Spring Series#14:30", 1, "", false},
        // after the first start: race control's E has the actual time, the answers the programme's
        {"Race 2#Spring Series#16:08", 41, "Spring Series: Race 2 14:30", false},
        {"Race 2#Spring Series#16:08(boat start)", 62, "Spring Series: Race 2 14:30", false},
        {"Race 2#Spring Series#16:08", 84, "Spring Series: Race 2 14:30", false},
        {"Race 2#Spring Series#16:08", 72, "Spring Series: Race 2 14:30", false},
        {"Race 2#Spring Series#16:08", 92, "Spring Series: Race 2 16:08", false},
        {"Race 2#Spring Series#16:08", 84, "Spring Series: Race 1 14:30", true},
        {"Race 1#Junior Training Races: Spring#16:08", 81, "Junior Training Races: Spring: Race 1 15:30", false},
        {"Race 1#Junior Training Races: Spring#16:08", 81, "Junior Training Races: Race 1 15:30", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.raceE) + " / " + std::to_string(c.id) + " " + c.bigStuff);
        TProMsgRace race;
        race.sEventHashStr = c.raceE;
        EXPECT_EQ(AnswerIsAboutAnotherRace(TProSoRecord{1, c.id, {}, c.bigStuff, {}}, race), c.another);
    }
    TProMsgRace race;
    race.sEventHashStr = "Race 2#Spring Series#14:30";
    EXPECT_FALSE(AnswerIsAboutAnotherRace(TProSoRecord{1, 33, {}, "Spring Series: Race 3 14:30", {}}, TProMsgRace{}))
        << "race control without a race has no row to keep";
}
