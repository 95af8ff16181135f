// Kestrel's message module and Plover's end of the link in one program, each on its own
// connection to the same database, every tick driven by hand.
#include "kestrelcore/dbconnections.h"
#include "tests/support/plover/signondriver.h"
#include "kestrelcore/dm2.h"
#include "kestrelcore/racerecord.h"
#include "signon/core/settings.h"
#include "signon/racestate.h"
#include "signon/signonform.h"
#include "tests/support/fakeclock.h"
#include "tests/support/pictures.h"
#include "tests/support/plover/frontdriver.h"
#include "tests/support/plover/ploverfixture.h"

#include "platform/os/stopsignals.h"
#include "platform/ui/buttons.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/rowgrid.h"
#include "platform/ui/stringgrid.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>

#include <csignal>

using namespace plovertest;
using namespace plover;

namespace {

msglink::TProMsgRace raceOf(int number, const QString& event = "Spring Series", bool automatic = true,
                            const QStringList& flights = {"Lasers", "Toppers", "Handicap", "", "", ""})
{
    ::TRaceRecord r;
    r.sRaceName = "Race " + QString::number(number);
    r.iRaceNumber = number;
    r.sEventName = event;
    r.sStartTime = "14:30";
    r.sEventHashStr = msglink::EventHashStr(r.sRaceName, r.sEventName, "14:30:00");
    r.sFlightHashStr = msglink::FlightHashStr(flights);
    r.sSQLDate = "2026-06-13";
    r.sRacNote = "A..-2.";
    r.SetAuto(automatic);
    return TDM2::ProMsgRaceOf(r);
}

class RaceDay : public PloverFixture, public LinkRacePort {
protected:
    void SetUp() override
    {
        REQUIRE_TEST_SERVER();
        createApp("[Installation]\nDATADIR=data\n" + goodSection());
        connectAll();
        kconns.SetPause(TPause::None());
        kconns.DB2.setParams(testsupport::ConnectionParamsFor(*db));
        kconns.DB2.open();
        dm2 = std::make_unique<TDM2>(kconns, *this);
        QObject::connect(&link(), &TDM3::UnknownRequest, [this](const QString& t) { unknown << t; });
        QObject::connect(&link(), &TDM3::ShutDownOrdered, [this] { ++shutDowns; });
        app->soMain().Tag = 1;
        // the close's pause: what has been sent by then
        app->soMain().ClosePause = TPause([this](int ms) { closePauses << QString::number(ms) + " after " + QString::number(soIds().value(soIds().size() - 1)); });
    }
    void TearDown() override
    {
        dm2.reset();
        PloverFixture::TearDown();
    }
    QStringList closePauses;
    // The station (re)started on line: its modules made afresh, connected, the link taken up.
    void startStation(const QString& ini)
    {
        createApp(ini);
        connectAll();
        front().Tag = 1;
        front().StartLink();
    }
    TDM3& link() { return app->dm3(); }
    TSoMain& front() { return app->soMain(); }
    // Kestrel sends, Plover polls, Kestrel polls.
    void exchange(int id)
    {
        ASSERT_TRUE(dm2->SetTxMsgRec(id, QString())) << id;
        link().ProMsgPollTimerTimer();
        dm2->MsgPollTimerTimer();
    }
    QStringList rows(const QString& table, int above = 0)
    {
        QStringList out;
        for (const auto& r : db->query("SELECT uiMsgID, uiMsgInfo, uiBigStuff FROM " + table + " WHERE uiID > "
                                       + QString::number(above) + " ORDER BY uiID"))
            out << r.join("|");
        return out;
    }
    QList<int> soIds(int above = 0)
    {
        QList<int> ids;
        for (const auto& r : db->query("SELECT uiMsgID FROM so_info WHERE uiID > " + QString::number(above) + " ORDER BY uiID"))
            ids << r[0].toInt();
        return ids;
    }
    int newest(const QString& table) { return db->value("SELECT COALESCE(MAX(uiID),0) FROM " + table).toInt(); }
    void proRow(int id, const QString& info, const QString& big)
    {
        kconns.DB2.execute("INSERT INTO pro_info (uiMsgID, uiMsgInfo, uiBigStuff) VALUES (?, ?, ?)", {id, info, big});
    }

    msglink::TProMsgRace ThisRace() override { return race; }
    QString RaceClockText() override { return raceClock; }
    bool KlaxonIsOn() override { return false; }

    TDBConnections kconns;
    std::unique_ptr<TDM2> dm2;
    msglink::TProMsgRace race = raceOf(2);
    QString raceClock = "00:08:56";
    // The race clock at second 14 of the first signal minute, when the race time (40) goes out.
    const QString kFirstSignalClock = "-00:08:56";
    QStringList unknown;
    int shutDowns = 0;
};

bool startAllowed(const TDM2& dm2) { return dm2.SignOnPC_State >= 21 && dm2.SignOnPC_State <= 29; }

} // namespace

TEST_F(RaceDay, BothStationsStepByStep)
{
    // Plover comes up first: it announces itself; race control is off line
    front().StartLink();
    EXPECT_EQ(link().Tag, 1);
    EXPECT_EQ(link().PRO_State, 0);
    EXPECT_EQ(FrontDriver(front()).LblPROStatus()->text(), "OFF-LINE");
    EXPECT_TRUE(link().IsPolling());

    // Kestrel starts: 1 then 10
    ASSERT_TRUE(dm2->SetTxMsgRec(miOnLine));
    dm2->RequestSignOn_Status();
    dm2->MsgPollTimerTimer();   // baseline on Plover's 1
    link().ProMsgPollTimerTimer();
    EXPECT_EQ(soIds(), (QList<int>{1, 1, 10}));
    EXPECT_EQ(FrontDriver(front()).LblPROStatus()->text(), "ON-LINE");
    EXPECT_EQ(FrontDriver(front()).LblStatus()->text(), "Online");
    dm2->MsgPollTimerTimer();
    EXPECT_EQ(dm2->SignOnPC_State, 1);

    exchange(12);
    EXPECT_EQ(dm2->SignOnPC_State, 12);
    EXPECT_EQ(app->dm1().RaceRecords.ThisRace.iRaceNumber, 2);
    EXPECT_EQ(app->dm1().RaceRecords.ThisRace.RaceDisplay, "Spring Series: Race 2 14:30");
    EXPECT_EQ(link().SignOnPC_StateName, "Race Not Started");
    EXPECT_TRUE(FrontDriver(front()).LblRaceState()->isVisibleTo(&front()));
    EXPECT_EQ(FrontDriver(front()).LblRaceState()->text(), "Next Event: Race 2 Spring Series 14:30");
    EXPECT_EQ(rows("so_info").last(), "12|Race 2 Set as next|Spring Series: Race 2 14:30");

    EXPECT_FALSE(startAllowed(*dm2));
    exchange(22);
    EXPECT_TRUE(startAllowed(*dm2));   // START allowed
    EXPECT_TRUE(app->signOn().isVisible());
    EXPECT_EQ(link().FlightList, (QStringList{"Flight1=Lasers", "Flight2=Toppers", "Flight3=Handicap", "Flight4=",
                                              "Flight5=", "Flight6="}));
    EXPECT_EQ(app->dm1().RaceRecords.ThisRace.aFlights[1], "Lasers");

    exchange(32);
    EXPECT_EQ(dm2->SignOnPC_State, 32);
    EXPECT_EQ(link().SignOnPC_StateName, "Race Started");

    // the race time and the first start arrive in one poll
    raceClock = kFirstSignalClock;
    dm2->AddToSoMsgQueue(miRaceTime);
    dm2->AddToSoMsgQueue(41);
    dm2->ProcessSoMsgQueue();
    raceClock = "00:08:56";
    link().ProMsgPollTimerTimer();
    dm2->MsgPollTimerTimer();
    EXPECT_EQ(dm2->SignOnPC_State, 41);
    EXPECT_EQ(link().RaceSecs, 0);   // -8:56 then the first start sets the clock to 0
    EXPECT_TRUE(link().RaceTimer.Enabled());
    link().RaceTimerTimer();
    EXPECT_EQ(link().RaceSecs, 1);
    EXPECT_EQ(soIds().mid(soIds().size() - 2), (QList<int>{40, 41}));

    exchange(62);
    EXPECT_EQ(dm2->SignOnPC_State, 62);
    EXPECT_FALSE(app->signOn().isVisible());
    EXPECT_EQ(link().RaceSecs, 8 * 60 + 56);   // the clock follows race control's
    EXPECT_TRUE(link().RaceTimer.Enabled());
    EXPECT_TRUE(FrontDriver(front()).LblFrontRaceTime()->isVisibleTo(&front()));
    EXPECT_EQ(FrontDriver(front()).LblFrontRaceTime()->text(), "00:08:56");

    ASSERT_TRUE(dm2->SetTxMsgRec(82, QString()));
    link().ProMsgPollTimerTimer();
    EXPECT_EQ(link().SignOnPC_StateName, "Race Finished");
    EXPECT_FALSE(link().RaceTimer.Enabled());
    EXPECT_EQ(rows("so_info").last(), "82|Race 2 Finished|Spring Series: Race 2 14:30");
    EXPECT_TRUE(unknown.isEmpty());
}

TEST_F(RaceDay, EveryRowOfABurstIsHandledOldestFirstAndUnknownIdsAreShown)
{
    front().StartLink();
    const int before = newest("so_info");
    dm2->SetTxMsgRec(12, QString());
    dm2->SetTxMsgRec(22, QString());
    dm2->SetTxMsgRec(32);
    for (int f = 1; f <= 6; ++f) {
        dm2->AddToSoMsgQueue(40 + f);
        dm2->AddToSoMsgQueue(50 + f);
    }
    dm2->ProcessSoMsgQueue();
    proRow(100, "x", "y");                      // an id race control never sends
    proRow(12, "", "");                         // an empty descriptor
    proRow(13, QString(msglink::MsgInfoMaxLen, 'x'), QString());   // as long as the column holds
    link().ProMsgPollTimerTimer();
    QList<int> expect{12, 22, 32};
    for (int f = 1; f <= 6; ++f)
        expect << 40 + f << 50 + f;
    expect << 12 << 13;   // 100 is shown, not answered
    EXPECT_EQ(soIds(before), expect);
    EXPECT_EQ(unknown, QStringList{"UNKNOWN PRO Action Requested:100"});
    EXPECT_EQ(link().ProLastID, newest("pro_info"));
    EXPECT_EQ(app->dm1().RaceRecords.ThisRace.iRaceNumber, 1);   // the unreadable number falls back to 1
}

TEST_F(RaceDay, ATickInsideARunningTickReadsNothing)
{
    front().StartLink();
    dm2->SetTxMsgRec(12, QString());
    dm2->SetTxMsgRec(22, QString());
    int nested = 0;
    // the sign-on window's opening runs a nested tick (a modal loop or a pause would)
    QObject::connect(&link(), &TDM3::OpenSignOnWindow, [&] {
        ++nested;
        link().ProMsgPollTimerTimer();
    });
    const int before = newest("so_info");
    link().ProMsgPollTimerTimer();
    EXPECT_EQ(nested, 1);
    EXPECT_EQ(soIds(before), (QList<int>{12, 22}));
}

struct ReplayCase {
    std::vector<int> sent;
    std::vector<int> answered;   // Plover's answers after its own 1
};

class Replay : public RaceDay, public ::testing::WithParamInterface<ReplayCase> {};

TEST_P(Replay, StartingLateReEnactsTheLastSelection)
{
    ASSERT_TRUE(dm2->SetTxMsgRec(miOnLine));
    for (int id : GetParam().sent) {
        if (id == 40)
            proRow(40, "RaceTime:-00:08:56", "Countdown started");
        else
            ASSERT_TRUE(dm2->SetTxMsgRec(id, QString())) << id;
    }
    front().StartLink();
    QList<int> expect{1};
    for (int id : GetParam().answered)
        expect << id;
    EXPECT_EQ(soIds(), expect);
    EXPECT_EQ(link().ProLastID, newest("pro_info"));
    EXPECT_EQ(link().PRO_State, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Replay,
    ::testing::Values(ReplayCase{{12, 20}, {12, 20}},            // after 20
                      ReplayCase{{12, 22}, {12, 22}},            // after 22
                      ReplayCase{{12, 22, 32, 40}, {12, 22, 32, 40}},   // after 40
                      ReplayCase{{12, 22, 32, 40, 41, 62}, {}}));       // after 62: nothing

// A station restarted after race control finished or abandoned the race without telling it (it
// writes nothing to a station off line) does not re-enact that race; and race control writes no
// answer about another race than its own into its race's row.
TEST_F(RaceDay, ARestartNeverReEnactsARaceEndedMeanwhile)
{
    struct Case {
        const char* status;        // race 3's state in the race table when the station starts again
        int kestrelRace;           // the race race control has selected by then
        QList<int> answered;       // the station's rows after the restart
        std::vector<int> gridAck;  // answers race control writes into its race's row (above 10)
    } cases[] = {
        {"abandoned", 2, {1}, {}},
        {"finished", 2, {1}, {}},
        {"started", 3, {1, 13, 23, 33, 40}, {13, 23, 33, 40}},
        {"started", 2, {1, 13, 23, 33, 40}, {}},   // still running, but race control has moved on
    };
    db->exec("INSERT INTO tblevents (evtName) VALUES ('Spring Series')");
    const QString ini = "[Installation]\nDATADIR=data\n" + goodSection();
    app.reset();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.status) + ", race control on race " + std::to_string(c.kestrelRace));
        db->exec("DELETE FROM tblraces");
        db->exec("INSERT INTO tblraces (racEvent, racDate, racNumber, racStartTime, racStatus) SELECT evtID, "
                 "CURDATE(), 3, '14:30', '" + QString(c.status) + "' FROM tblevents");
        // the station on line earlier, and race control has read it
        startStation(ini);
        dm2 = std::make_unique<TDM2>(kconns, *this);
        dm2->MsgPollTimerTimer();
        app.reset();
        // the station is off: race 3 is selected, opened and started
        race = raceOf(3);
        for (int id : {13, 23, 33})
            ASSERT_TRUE(dm2->SetTxMsgRec(id, QString()));
        proRow(40, "RaceTime:-00:08:56", "Countdown started");
        race = raceOf(c.kestrelRace);
        std::vector<int> gridAck;
        QObject::connect(dm2.get(), &TDM2::SetGridPLOVERACKStatus, [&](int id) {
            if (id > 10)
                gridAck.push_back(id);
        });
        // the station starts again
        const int before = newest("so_info");
        startStation(ini);
        EXPECT_EQ(soIds(before), c.answered);
        EXPECT_EQ(link().ProLastID, newest("pro_info"));
        dm2->MsgPollTimerTimer();
        EXPECT_EQ(gridAck, c.gridAck);
        app.reset();
        db->exec("DELETE FROM pro_info");
        db->exec("DELETE FROM so_info");
    }
}

// A station restarted during the countdown takes the race time of message 40 as it is now: the time
// race control wrote plus the time since it wrote it.
TEST_F(RaceDay, TheRaceClockOfAReplayedCountdownRunsFromWhenItWasWritten)
{
    const QDateTime written(QDate(2026, 6, 13), QTime(14, 21, 4));
    const struct {
        int secondsLater;
        int raceSecs;
    } cases[] = {{0, -536}, {75, -461}, {600, 64}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.secondsLater);
        testsupport::FakeClock clock(written.addSecs(c.secondsLater));
        db->exec("DELETE FROM pro_info");
        for (int id : {12, 22, 32})
            ASSERT_TRUE(dm2->SetTxMsgRec(id, QString()));
        kconns.DB2.execute("INSERT INTO pro_info (uiMsgID, uiMsgInfo, uiBigStuff, uiLastUpdated) VALUES (40, "
                           "'RaceTime:-00:08:56', 'Countdown started', ?)",
                           {written});
        app.reset();
        startStation("[Installation]\nDATADIR=data\n" + goodSection());
        EXPECT_EQ(link().RaceSecs, c.raceSecs);
    }
}

struct RestoreCase {
    int postponed;      // 70 + r
    int raceNumber;
    char digit;
    int answered;       // the restored id, 0 for none
    QString answerText;
    bool boatStart = false;   // a manual race: its descriptor ends in "(boat start)"
};

class PostponeCancelled : public RaceDay, public ::testing::WithParamInterface<RestoreCase> {};

TEST_P(PostponeCancelled, RestoresTheStateOfTheProgrammeRow)
{
    const RestoreCase c = GetParam();
    race = raceOf(c.raceNumber);
    front().StartLink();
    dm2->SetTxMsgRec(10 + c.postponed % 10, QString());
    dm2->SetTxMsgRec(c.postponed, "Race");
    link().ProMsgPollTimerTimer();
    const int before = newest("so_info");
    proRow(70, msglink::EventHashStr("Race " + QString::number(c.raceNumber), "Spring Series", "14:30")
                   + (c.boatStart ? msglink::BoatStartText : QString()),
           QString("POSTPONE CANCELLED. Restore RaceState ") + c.digit);
    link().ProMsgPollTimerTimer();
    if (c.answered) {
        EXPECT_EQ(soIds(before), QList<int>{c.answered});
        EXPECT_EQ(rows("so_info", before).value(0).section('|', 1, 1), c.answerText);
        EXPECT_EQ(app->signOn().isVisible(), c.answered > 20);
        EXPECT_TRUE(unknown.isEmpty());
    } else {
        EXPECT_TRUE(soIds(before).isEmpty());
        EXPECT_EQ(unknown.size(), 1);
        EXPECT_FALSE(app->signOn().isVisible());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PostponeCancelled,
                         ::testing::Values(RestoreCase{71, 3, '1', 11, "Race 3 Set as next"},
                                           RestoreCase{71, 3, '2', 21, "Race 3 SignOn Opened"},
                                           RestoreCase{72, 12, '1', 12, "Race 12 Set as next"},
                                           RestoreCase{72, 12, '2', 22, "Race 12 SignOn Opened"},
                                           RestoreCase{71, 3, '1', 11, "Race 3 Set as next (boat start)", true},
                                           RestoreCase{72, 12, '2', 22, "Race 12 SignOn Opened (boat start)", true},
                                           RestoreCase{72, 12, '3', 0, ""},
                                           RestoreCase{72, 12, '7', 0, ""}));

TEST_F(RaceDay, ShutDownByRaceControlSaysGoodbyeAndRunsTheExitProgram)
{
    front().StartLink();
    dm2->SetTxMsgRec(miShutDown);
    const int before = newest("so_info");
    link().ProMsgPollTimerTimer();
    EXPECT_EQ(shutDowns, 1);
    EXPECT_FALSE(link().IsPolling());
    EXPECT_EQ(front().ExitCode, kRaceControlExitCode);
    EXPECT_EQ(rows("so_info", before),
              (QStringList{"9|SignOn is SHUTTING DOWN|SignOn App. says Goodbye!", "0|SignOn is Off-Line|SignOn App. is off-line"}));
    // the program named to run on exit is started
    EXPECT_EQ(FinishRun(front().ExitCode, "/bin/true"), kRaceControlExitCode);
    EXPECT_TRUE(logText().contains("RunOnExit: started /bin/true"));
}

TEST_F(RaceDay, TheUsersCloseAsksAndStillSaysGoodbye)
{
    front().StartLink();
    const int before = newest("so_info");
    dialogs.onForm([](QWidget&) { return platform::mrCancel; });   // the close's question answered no
    front().Show();
    EXPECT_FALSE(front().Close());
    EXPECT_TRUE(soIds(before).isEmpty());
    dialogs.onForm([](QWidget&) { return platform::mrOk; });
    EXPECT_TRUE(front().Close());
    EXPECT_EQ(front().ExitCode, 0);
    EXPECT_EQ(soIds(before), (QList<int>{9, 0}));
    EXPECT_EQ(closePauses, QStringList{"500 after 9"});
}

// SIGTERM (a system shut-down) with sign-on open: the station closes as race control's shut-down
// closes it, with no question on the screen: 9 and 0 for race control, the sign-on window closed,
// the log closed; it is not race control's close, so nothing is started on exit.
TEST_F(RaceDay, AStopFromTheSystemSaysGoodbyeWithoutQuestionsAndClosesTheLog)
{
    front().ClosePause = TPause::None();
    front().StartLink();
    front().Show();
    exchange(12);
    exchange(22);
    ASSERT_TRUE(app->signOn().isVisible());
    dialogs.clear();
    const int before = newest("so_info");
    platform::StopSignals stopSignals;
    ASSERT_TRUE(stopSignals.Installed());
    bool quit = false;
    StopOnSignals(stopSignals, front(), [&quit] { quit = true; });
    std::raise(SIGTERM);
    for (int i = 0; i < 300 && !quit; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(quit) << "the stop was not heard";
    EXPECT_TRUE(front().StoppedBySystem());
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(" | ").toStdString();
    EXPECT_FALSE(front().isVisible());
    EXPECT_FALSE(app->signOn().isVisible());
    EXPECT_FALSE(link().IsPolling());
    EXPECT_EQ(soIds(before), (QList<int>{9, 0}));
    EXPECT_EQ(front().ExitCode, 0);
    EXPECT_TRUE(logText().contains("SIGTERM")) << logText().right(800).toStdString();
    dm2.reset();
    app.reset();
    const QStringList lines = logText().trimmed().split('\n');
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines[lines.size() - 2].endsWith(": Log Closed")) << lines.join("\n").right(400).toStdString();
}

// Closing the station while sign-on is open: every question is asked before anything is written; a
// Cancel to either leaves the station as it was (nothing written, reading race control, the sign-on
// window open); race control's shut-down asks nothing and closes both.
TEST_F(RaceDay, ClosingWithSignOnOpenAsksEverythingFirst)
{
    struct Case {
        const char* what;
        bool byRaceControl;
        std::vector<int> answers;   // to the front window's question, then the sign-on window's
        bool closed;
    } cases[] = {
        {"the user cancels the close", false, {platform::mrCancel}, false},
        {"the user keeps the sign-on window", false, {platform::mrOk, platform::mrCancel}, false},
        {"the user closes both", false, {platform::mrOk, platform::mrOk}, true},
        {"race control shuts the station down", true, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app.reset();
        createApp("[Installation]\nDATADIR=data\n" + goodSection());
        connectAll();
        front().Tag = 1;
        front().ClosePause = TPause::None();
        front().StartLink();
        front().Show();
        exchange(12);
        exchange(22);
        ASSERT_TRUE(app->signOn().isVisible());
        dialogs.clear();
        for (int a : c.answers)
            dialogs.onForm([a](QWidget&) { return a; });
        const int before = newest("so_info");
        if (c.byRaceControl) {
            dm2->SetTxMsgRec(miShutDown);
            link().ProMsgPollTimerTimer();
        } else {
            front().Close();
        }
        EXPECT_EQ(dialogs.texts().size(), c.answers.size()) << dialogs.texts().join(" | ").toStdString();
        EXPECT_EQ(front().isVisible(), !c.closed);
        EXPECT_EQ(app->signOn().isVisible(), !c.closed);
        EXPECT_EQ(link().IsPolling(), !c.closed);
        EXPECT_EQ(soIds(before), c.closed ? (QList<int>{9, 0}) : QList<int>());
        if (!c.closed) {
            EXPECT_TRUE(app->dm1().SignOnRaces.SignOnOpen()) << "the station still takes sign-ons";
        }
    }
}

TEST_F(RaceDay, TheDeveloperMenuAsksForTheAccessCodeAndHasNoBuiltInOne)
{
    TSoMain& f = front();
    // none set in the configuration file
    f.BannerClick();
    EXPECT_FALSE(f.Image1Click(false));   // one banner touch is not the gesture
    f.BannerClick();
    f.BannerClick();
    EXPECT_FALSE(f.Image1Click(false));   // no code set: the menu stays closed
    EXPECT_TRUE(dialogs.texts().join("\n").contains("DeveloperAccessCode"));
    folder.write("Ploverconfig.ini",
                 folder.read("Ploverconfig.ini").replace("[Installation]\n", "[Installation]\nDeveloperAccessCode=4711\n"));
    f.BannerClick();
    f.BannerClick();
    dialogs.answerInput("1234");
    EXPECT_FALSE(f.Image1Click(false));   // wrong code
    // a double tap on the banner counts two: its second press arrives as a double click
    for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonDblClick}) {
        QMouseEvent e(t, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(FrontDriver(f).HTMLStaticText1(), &e);
    }
    dialogs.answerInput("4711");
    EXPECT_TRUE(f.Image1Click(false));
    EXPECT_FALSE(f.Image1Click(false));   // the picture alone afterwards does nothing
    EXPECT_TRUE(FrontDriver(f).Option("PopUpSetAsMaster")->isChecked());
}

TEST_F(RaceDay, TheDeveloperMenuOpensFromThePictureBesideTheBannerAndNotFromTheRaceLine)
{
    TSoMain& f = front();
    f.resize(1024, 768);
    f.show();
    folder.write("Ploverconfig.ini",
                 folder.read("Ploverconfig.ini").replace("[Installation]\n", "[Installation]\nDeveloperAccessCode=4711\n"));
    auto touch = [](QWidget* w) {
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
    };
    QLabel* picture = FrontDriver(f).Image1();
    ASSERT_NE(picture, nullptr);
    EXPECT_GE(picture->height(), 44);
    touch(FrontDriver(f).HTMLStaticText1());
    touch(FrontDriver(f).HTMLStaticText1());
    touch(FrontDriver(f).LblRace());   // the race line is no part of the gesture
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(" | ").toStdString();
    dialogs.answerInput("4711");
    touch(picture);
    EXPECT_EQ(dialogs.texts(), QStringList{"Please enter the access code"});
    auto& menu = testsupport::Child<QMenu>(f, "PopupMenu1");
    EXPECT_TRUE(menu.isVisible());
    menu.hide();
}

TEST_F(RaceDay, DeveloperMenuChangesAreWrittenOnlyWhenMadePermanent)
{
    TSoMain& f = front();
    TPloverSettings& settings = app->dm1().Settings;
    settings.CheckClassCanRace = false;
    auto reply = [this](bool yes) {
        dialogs.onForm([yes](QWidget&) { return yes ? platform::mrOk : platform::mrCancel; });
    };
    // guarded: No to the warning changes nothing
    reply(false);
    FrontDriver(f).Option("PopUpCheckClassCanRace")->trigger();
    EXPECT_FALSE(settings.CheckClassCanRace);
    // applied, not permanent
    reply(true);   // the warning
    reply(true);   // check each boat?
    reply(false);    // permanent?
    FrontDriver(f).Option("PopUpCheckClassCanRace")->trigger();
    EXPECT_TRUE(settings.CheckClassCanRace);
    EXPECT_TRUE(FrontDriver(f).Option("PopUpCheckClassCanRace")->isChecked());
    EXPECT_FALSE(folder.read("Ploverconfig.ini").contains("CheckClassCanRace"));
    // always event sign-on, made permanent: both keys written
    reply(true);
    reply(true);
    FrontDriver(f).Option("PopUpAlwaysEventSignOn")->trigger();
    EXPECT_TRUE(settings.EventSignInAllRaces);
    EXPECT_FALSE(settings.EventSignInGetFromDb);
    EXPECT_TRUE(FrontDriver(f).Option("PopUpAlwaysEventSignOn")->isChecked());
    EXPECT_FALSE(FrontDriver(f).Option("PopUpUseRaceSignOn")->isChecked());
    const QString ini = folder.read("Ploverconfig.ini");
    EXPECT_TRUE(ini.contains("EventSignInAllRaces=1"));
    EXPECT_TRUE(ini.contains("EventSignInGetFromDb=0"));
    // the results' bottom bar, made permanent
    f.ShowDayResultsOn = true;
    f.SetPopUpMenuOptions();
    reply(true);
    FrontDriver(f).Option("popupShowResultsOptions")->setChecked(!f.ShowDayResultsOptionsOn);
    EXPECT_TRUE(folder.read("Ploverconfig.ini").contains("ShowDayResultsOptions=" + QString(f.ShowDayResultsOptionsOn ? "1" : "0")));
}

TEST_F(RaceDay, SecondStationActsButWritesNothing)
{
    link().SignOnSlave = true;
    front().StartLink();
    const int before = newest("so_info");
    exchange(12);
    exchange(22);
    EXPECT_TRUE(app->signOn().isVisible());
    EXPECT_EQ(newest("so_info"), before);
    // and its log says so
    const QString log = logText();
    EXPECT_FALSE(log.contains("SO sent ACK msg"));
    EXPECT_TRUE(log.contains("SO is a second station (SignOnSlave): acted on msg # 22 without writing an answer"));
}

TEST_F(RaceDay, FrontPicturesRotateAndTheWindowShowsTheRace)
{
    TSoMain& f = front();
    f.SetPictureOptions(true, 3);
    f.fBgndImageNum = 3;
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) {
        f.sbChangeImageClick();
        seen.push_back(f.fBgndImageNum);
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 1}));
    EXPECT_FALSE(FrontDriver(f).sbChangeImage()->isHidden());
    f.SetPictureOptions(false, 3);
    EXPECT_TRUE(FrontDriver(f).sbChangeImage()->isHidden());

    // the front window during a race, at its real size
    front().StartLink();
    ASSERT_TRUE(dm2->SetTxMsgRec(miOnLine));
    exchange(12);
    exchange(22);
    exchange(32);
    proRow(40, "RaceTime:-00:08:56", "Countdown started");
    link().ProMsgPollTimerTimer();
    exchange(62);
    f.resize(1024, 768);
    const QImage img = f.grab().toImage();
    EXPECT_EQ(img.size(), QSize(1024, 768));
    for (QWidget* w : std::initializer_list<QWidget*>{FrontDriver(f).BtnExit(), FrontDriver(f).HomeBtn_Help(), FrontDriver(f).LblStatus(), FrontDriver(f).LblPROStatus()})
        EXPECT_GE(w->height(), 44) << w->objectName().toStdString();
    testsupport::KeepPicture(img, "plover-front");
}

TEST_F(RaceDay, TheSignOnWindowShowsTheFlightsStartsAndRecalls)
{
    race = raceOf(3, "Spring Series", false);   // a race started from the committee boat
    front().StartLink();
    exchange(13);
    QLabel* state = SignOnDriver(app->signOn()).LblRaceState();
    EXPECT_TRUE(state->text().endsWith("\n (starting signals from boat)"));
    EXPECT_EQ(state->palette().color(QPalette::Window), QColor(0xFF, 0xFF, 0));   // yellow for a boat start
    EXPECT_EQ(rows("so_info").last(), "13|Race 3 Set as next (boat start)|Spring Series: Race 3 14:30");
    exchange(23);
    QListWidget* list = SignOnDriver(app->signOn()).FlightListBox1();
    ASSERT_EQ(list->count(), 6);
    EXPECT_EQ(list->item(0)->text(), "Flight 1: Lasers");
    EXPECT_FALSE(list->item(3)->flags() & Qt::ItemIsEnabled);   // no fourth flight
    TSignOn& so = app->signOn();
    EXPECT_TRUE(SignOnDriver(so).FlightListHeader()->text().contains("Spring Series: Race 3 14:30"));
    EXPECT_TRUE(SignOnDriver(so).FlightListFooter()->text().contains("Sign On is OPEN"));
    EXPECT_EQ(SignOnDriver(so).LblEventSignOn1()->text(), "Sign on for: this Race ONLY");
    EXPECT_EQ(SignOnDriver(so).LblEventSignOn2()->text(), SignOnDriver(so).LblEventSignOn1()->text());
    // red for one race, green for the event, as drawn on the window (not the window's black)
    for (bool event : {false, true}) {
        ShowSignOnMode(SignOnDriver(so).LblEventSignOn1(), SignOnDriver(so).LblEventSignOn2(), event);
        for (QLabel* l : {SignOnDriver(so).LblEventSignOn1(), SignOnDriver(so).LblEventSignOn2()}) {
            l->ensurePolished();
            EXPECT_EQ(l->palette().color(QPalette::WindowText), event ? QColor(0, 0x80, 0) : QColor(0xC0, 0, 0))
                << l->text().toStdString();
        }
    }
    exchange(33);
    EXPECT_TRUE(SignOnDriver(so).FlightListFooter()->text().contains("Race has STARTED"));
    // the race time: the race's text moves to the footer, the header shows the clock
    raceClock = kFirstSignalClock;
    dm2->AddToSoMsgQueue(miRaceTime);
    dm2->ProcessSoMsgQueue();
    raceClock = "00:08:56";
    link().ProMsgPollTimerTimer();
    EXPECT_TRUE(SignOnDriver(so).FlightListHeader()->text().contains("Race Time: -00:08:56")) << SignOnDriver(so).FlightListHeader()->text().toStdString();
    EXPECT_TRUE(SignOnDriver(so).FlightListFooter()->text().contains("Spring Series: Race 3 14:30"));
    link().RaceTimerTimer();
    EXPECT_TRUE(SignOnDriver(so).FlightListHeader()->text().contains("Race Time: -00:08:55"));
    exchange(41);
    EXPECT_TRUE(SignOnDriver(so).FlightListFooter()->text().contains("Flight 1 has STARTED"));
    EXPECT_EQ(list->item(0)->text(), "Flight 1: Lasers  - Flight 1 has STARTED");
    EXPECT_FALSE(list->item(0)->flags() & Qt::ItemIsEnabled);
    exchange(51);
    EXPECT_EQ(list->item(0)->text(), "Flight 1: Lasers  - Flight 1 is RECALLED");
    EXPECT_TRUE(list->item(0)->flags() & Qt::ItemIsEnabled);
    EXPECT_EQ(link().SignOnPC_StateName, "Flight 1 Recalled");
}

// A helm can sign on only while race control has opened sign-on for the race: not before it is
// opened, not after it closed, after the finish, the abandonment or another race's selection. The
// operator's way into the sign-on window refuses then too, and says why.
TEST_F(RaceDay, NothingIsWrittenForARaceWhoseSignOnIsNotOpen)
{
    db->loadFile(testsupport::sourcePath("db/demo.sql"));
    const QString helm = db->value("SELECT bpsHelmName FROM vwboatplacesearchnew WHERE bpsClass = 'Enterprise' "
                                   "AND bpsEventName = 'Frostbite Trophy' ORDER BY bpsHelmName LIMIT 1");
    ASSERT_FALSE(helm.isEmpty());
    TSignOn& w = app->signOn();
    front().StartLink();
    race = raceOf(1, "Frostbite Trophy", true, {"Fast Handicap", "Slow Handicap", "", "", "", ""});
    auto tapHelm = [&] {
        int row = -1;
        for (int r = 1; r < SignOnDriver(w).boatlist()->RowCount() && row < 0; ++r)
            if (SignOnDriver(w).boatlist()->Cells(TSignOn::HelmCol(*SignOnDriver(w).boatlist()), r) == helm)
                row = r;
        ASSERT_GT(row, 0);
        dialogs.onForm([](QWidget&) { return platform::mrOk; });
        w.boatlistClickCell(SignOnDriver(w).boatlist(), row, TSignOn::HelmCol(*SignOnDriver(w).boatlist()));
    };
    auto entries = [&] { return db->value("SELECT COUNT(*) FROM tblracescoresheet WHERE rcsHelmName = '" + helm + "'"); };
    struct Case {
        const char* after;
        std::vector<int> ids;
    } cases[] = {
        {"the race selected, sign-on not opened", {11}},
        {"sign-on closed", {21, 61}},
        {"the race finished", {21, 81}},
        {"the race abandoned", {21, 91}},
        {"another race selected", {21, 12}},
        {"the race deselected", {21, 2}},
    };
    for (const Case& c : cases) {
        for (int id : c.ids)
            exchange(id);
        dialogs.clear();
        Q_EMIT front().signOnRequested();
        EXPECT_FALSE(w.isVisible()) << c.after;
        EXPECT_EQ(dialogs.texts(), QStringList{kSignOnNotOpen}) << c.after;
        // a window left open (shown by hand, by a fault) writes nothing either
        w.Show();
        w.DoActivate();
        dialogs.clear();
        tapHelm();
        EXPECT_EQ(entries(), "0") << c.after;
        EXPECT_TRUE(dialogs.texts().contains(kSignOnNotOpen)) << c.after;
        w.hide();
    }
    // opened: the same tap signs the helm on
    exchange(11);
    exchange(21);
    ASSERT_TRUE(w.isVisible());
    tapHelm();
    EXPECT_EQ(entries(), "1");
}

// Race control moves from one event of the demo day to another while Plover runs: by a new race
// selection (12, 22), or by a restart of race control that re-sends only the opening of sign-on
// (22 after 61). The boat list and the entries follow the event named last.
struct EventChangeCase {
    const char* name;
    std::vector<int> toSecondEvent;   // the ids that take Plover from the first event's race to the second's
};

class EventChange : public RaceDay, public ::testing::WithParamInterface<EventChangeCase> {};

TEST_P(EventChange, TheBoatListAndTheEntryFollowTheEvent)
{
    db->loadFile(testsupport::sourcePath("db/demo.sql"));
    const QString helm = db->value("SELECT bpsHelmName FROM vwboatplacesearchnew WHERE bpsClass = 'Enterprise' "
                                   "AND bpsEventName = 'Frostbite Trophy' ORDER BY bpsHelmName LIMIT 1");
    ASSERT_FALSE(helm.isEmpty());
    TSignOn& w = app->signOn();
    auto signOn = [&] {
        int row = -1;
        for (int r = 1; r < SignOnDriver(w).boatlist()->RowCount() && row < 0; ++r)
            if (SignOnDriver(w).boatlist()->Cells(TSignOn::HelmCol(*SignOnDriver(w).boatlist()), r) == helm)
                row = r;
        ASSERT_GT(row, 0);
        dialogs.onForm([](QWidget&) { return platform::mrOk; });
        w.boatlistClickCell(SignOnDriver(w).boatlist(), row, TSignOn::HelmCol(*SignOnDriver(w).boatlist()));
    };
    auto entry = [&](const QString& event) {
        return db->value("SELECT CONCAT(rcsRaceNumber, ':', rcsSeries, ':', rcsStartPosition) FROM tblracescoresheet "
                         "WHERE rcsEventName = '" + event + "' AND rcsHelmName = '" + helm + "'");
    };
    front().StartLink();
    race = raceOf(1, "Frostbite Trophy", true, {"Fast Handicap", "Slow Handicap", "", "", "", ""});
    exchange(11);
    exchange(21);
    signOn();
    EXPECT_EQ(entry("Frostbite Trophy"), "1:Slow Handicap:2");

    race = raceOf(2, "Sunday Series", true, {"ILCA", "Solo", "Handicap", "Junior", "", ""});
    for (int id : GetParam().toSecondEvent)
        exchange(id);
    ASSERT_TRUE(w.isVisible());
    EXPECT_EQ(app->dm1().RaceRecords.ThisRace.sEventName, "Sunday Series");
    EXPECT_EQ(app->dm1().RaceRecords.sBoatListEventName, "Sunday Series");
    EXPECT_EQ(SignOnDriver(w).boatlist()->RowCount() - 1,
              db->value("SELECT COUNT(*) FROM vwboatplacesearchnew WHERE bpsEventName = 'Sunday Series'").toInt());
    signOn();
    // the series and flight of the Sunday Series, not those of the Frostbite Trophy
    EXPECT_EQ(entry("Sunday Series"), "2:Handicap:3");
}

INSTANTIATE_TEST_SUITE_P(Cases, EventChange,
                         ::testing::Values(EventChangeCase{"NewSelection", {12, 22}},
                                           EventChangeCase{"RaceControlRestarted", {61, 22}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RaceDay, TheClassesThatMayRaceAreThoseOfTheEventNamedLast)
{
    // Solo races in the Sunday Series but not in the Frostbite Trophy.
    db->loadFile(testsupport::sourcePath("db/demo.sql"));
    db->exec("DELETE sc FROM tblseriesclasses sc JOIN tblseries s ON s.serID = sc.sclSeries "
             "JOIN tblevents e ON e.evtID = s.serEvent JOIN tblclasses c ON c.clsID = sc.sclClass "
             "WHERE e.evtName = 'Frostbite Trophy' AND c.clsName = 'Solo'");
    plover::TRaceList& rl = app->dm1().RaceList;
    app->dm1().Settings.CheckClassCanRace = true;
    front().StartLink();
    race = raceOf(1, "Frostbite Trophy", true, {"Fast Handicap", "Slow Handicap", "", "", "", ""});
    exchange(11);
    exchange(21);
    EXPECT_FALSE(rl.ClassCanRace("Solo"));
    race = raceOf(2, "Sunday Series", true, {"ILCA", "Solo", "Handicap", "Junior", "", ""});
    exchange(12);
    exchange(22);
    dialogs.clear();
    EXPECT_TRUE(rl.ClassCanRace("Solo"));
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(" | ").toStdString();
}

TEST_F(RaceDay, ANewRaceOfTheSameEventShowsNothingTheRaceBeforeMarkedInTheBoatList)
{
    db->loadFile(testsupport::sourcePath("db/demo.sql"));
    const QString helm = db->value("SELECT bpsHelmName FROM vwboatplacesearchnew WHERE bpsClass = 'Enterprise' "
                                   "AND bpsEventName = 'Sunday Series' ORDER BY bpsHelmName LIMIT 1");
    ASSERT_FALSE(helm.isEmpty());
    TSignOn& w = app->signOn();
    platform::TRowGrid& boats = *SignOnDriver(w).boatlist();
    auto boatRow = [&] {
        for (int r = 1; r < boats.RowCount(); ++r)
            if (boats.Cells(TSignOn::HelmCol(boats), r) == helm)
                return r;
        return -1;
    };
    // signed on?, series and flight of the helm's boat as the list shows them
    auto marks = [&] {
        const int r = boatRow();
        return r < 1 ? QString() : boats.Cells(TSignOn::SignOnCol(boats), r) + ":" + boats.Cells(TSignOn::SeriesCol(boats), r)
                                       + ":" + boats.Cells(TSignOn::FlightCol(boats), r);
    };
    front().StartLink();
    race = raceOf(1, "Sunday Series", true, {"ILCA", "Solo", "Handicap", "Junior", "", ""});
    exchange(11);
    exchange(21);
    ASSERT_GT(boatRow(), 0);
    dialogs.onForm([](QWidget&) { return platform::mrOk; });
    w.boatlistClickCell(&boats, boatRow(), TSignOn::HelmCol(boats));
    ASSERT_EQ(marks(), "Y:Handicap:3");

    // race control moves on to race 2 of the same event
    race = raceOf(2, "Sunday Series", true, {"ILCA", "Solo", "Handicap", "Junior", "", ""});
    exchange(12);
    exchange(22);
    ASSERT_TRUE(w.isVisible());
    EXPECT_EQ(app->dm1().RaceRecords.ThisRace.iRaceNumber, 2);
    EXPECT_EQ(marks(), "N::");
}

TEST_F(RaceDay, AGuestSignedOnForOneRaceIsInTheBoatListForTheEventsNextRace)
{
    // A guest signs on for race 1 only. In race 2 of the event her boat is in the boat list again,
    // with what belonged to race 1 gone (not signed on, no series or flight), and a tap on it signs
    // her on for race 2. Another event's boat list does not hold it.
    db->loadFile(testsupport::sourcePath("db/demo.sql"));
    const QString guest = "Gina Guest";
    TSignOn& w = app->signOn();
    platform::TRowGrid& boats = *SignOnDriver(w).boatlist();
    auto boatRow = [&] {
        for (int r = 1; r < boats.RowCount(); ++r)
            if (boats.Cells(TSignOn::HelmCol(boats), r) == guest)
                return r;
        return -1;
    };
    // sail number, club, signed on?, series and flight of the guest's boat as the list shows them
    auto shown = [&] {
        const int r = boatRow();
        return r < 1 ? QString()
                     : QStringList{boats.Cells(TSignOn::SailNumCol(boats), r), boats.Cells(TSignOn::ClubCol(boats), r),
                                   boats.Cells(TSignOn::SignOnCol(boats), r), boats.Cells(TSignOn::SeriesCol(boats), r),
                                   boats.Cells(TSignOn::FlightCol(boats), r)}
                           .join(":");
    };
    auto racesOfGuest = [&] {
        return db->value("SELECT GROUP_CONCAT(rcsRaceNumber ORDER BY rcsRaceNumber) FROM tblracescoresheet WHERE rcsHelmName = '" +
                         guest + "'");
    };
    front().StartLink();
    race = raceOf(1, "Sunday Series", true, {"ILCA", "Solo", "Handicap", "Junior", "", ""});
    exchange(11);
    exchange(21);
    ASSERT_EQ(boatRow(), -1);
    dialogs.onForm([&](QWidget& f) {
        auto& d = static_cast<TSOAddDetails&>(f);
        DetailsDriver(d).classGUEST()->setEditText("Enterprise");
        DetailsDriver(d).SailNumGUEST()->setText("20177");
        DetailsDriver(d).HelmGUEST()->setText(guest);
        DetailsDriver(d).ClubGUEST()->setText("Bala Sc");
        d.PressOK();
        return d.ModalResult();
    });
    dialogs.onForm([](QWidget&) { return platform::mrOk; });   // the usual sign-on question
    w.btnGuestSignInClick();
    ASSERT_EQ(racesOfGuest(), "1");
    ASSERT_EQ(shown(), "20177:Bala Sc:Y:Handicap:3");

    race = raceOf(2, "Sunday Series", true, {"ILCA", "Solo", "Handicap", "Junior", "", ""});
    exchange(12);
    exchange(22);
    ASSERT_TRUE(w.isVisible());
    EXPECT_EQ(shown(), "20177:Bala Sc:N::");
    ASSERT_GT(boatRow(), 0);
    dialogs.onForm([](QWidget&) { return platform::mrOk; });
    w.boatlistClickCell(&boats, boatRow(), TSignOn::HelmCol(boats));
    EXPECT_EQ(racesOfGuest(), "1,2");
    EXPECT_EQ(shown(), "20177:Bala Sc:Y:Handicap:3");

    race = raceOf(1, "Frostbite Trophy", true, {"Fast Handicap", "Slow Handicap", "", "", "", ""});
    exchange(11);
    exchange(21);
    EXPECT_EQ(boatRow(), -1);
}
