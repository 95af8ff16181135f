// Plover while the database server hangs (stopped, not closed): the windows go on turning their
// event loop, the helm is told within one read time-out and one reconnect that the database did
// not answer (never a wrong reason), nothing is written twice and nothing typed is lost. This
// suite stops the shared test server for moments, so it runs alone (RUN_SERIAL).
#include "tests/support/plover/frontdriver.h"
#include "tests/support/plover/signondriver.h"
#include "tests/support/plover/ploverfixture.h"

#include "platform/db/callrunner.h"
#include "platform/ui/buttons.h"
#include "platform/ui/noticestrip.h"
#include "platform/ui/rowgrid.h"
#include "shared/timeutils.h"
#include "signon/core/racelist.h"
#include "signon/boatlistpanel.h"
#include "signon/racelistpanel.h"
#include "signon/signkeyboard.h"
#include "signon/signonform.h"
#include "signon/somain.h"
#include <QLabel>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace plovertest;
using plover::TSignOn;

namespace {

// The time-outs the station runs with here (seconds): a hung server lets go within them.
constexpr int kReadTimeout = 2;
constexpr int kConnectTimeout = 2;

// One event, one race today, the Enterprise in its handicap series, two boats of the boat list.
QString seedSql(const QDate& today)
{
    return QStringLiteral(R"(
INSERT INTO tblevents (evtName, evtSignOn) VALUES ('Sunday Series', 0);
INSERT INTO tblraces (racEvent, racDate, racNumber) SELECT evtID, '%1', 1 FROM tblevents;
INSERT INTO tblseries (serEvent, serName, serStartPosition) SELECT evtID, 'Handicap', 1 FROM tblevents;
INSERT INTO tblclasses (clsName, clsCrew) VALUES ('Enterprise', 2);
INSERT INTO tbladoptedclasses (aclClass, aclJunior) SELECT clsID, 0 FROM tblclasses;
INSERT INTO tblseriesclasses (sclSeries, sclClass, sclPreference) SELECT serID, clsID, 1 FROM tblseries, tblclasses;
INSERT INTO tblboats (boaClass, boaSailNumber, boaHelmName) SELECT clsID, '20001', 'Ann Other' FROM tblclasses;
INSERT INTO tblboats (boaClass, boaSailNumber, boaHelmName) SELECT clsID, '22222', 'Nora Quill' FROM tblclasses;
INSERT INTO tblboatplaces (bplBoat, bplEvent) SELECT boaID, evtID FROM tblboats, tblevents;
)")
        .arg(SQLDate(today));
}

class HungServerTest : public PloverFixture {
protected:
    void SetUp() override
    {
        REQUIRE_TEST_SERVER();
        const QDate today = TodayDate();
        QString section = goodSection();
        section.replace("ConnectTimeout=5", QStringLiteral("ConnectTimeout=%1").arg(kConnectTimeout));
        section += QStringLiteral("ReadTimeout=%1\nWriteTimeout=%1\n").arg(kReadTimeout);
        createApp("[Installation]\nDATADIR=data\n" + section);
        db->exec(seedSql(today));
        connectAll();
        // Each reconnect that gives up (the log says them at a bounded rate, not one by one).
        QObject::connect(&app->dm1().Session, &TDBSession::reconnected, [this](platform::Connection*, bool ok) {
            reconnectsGivenUp_ += ok ? 0 : 1;
        });
        app->soMain().Tag = 1;   // started and connected
        app->dm3().OpenMessageDataSets();
        app->dm3().StartPolling();   // race control's messages are read as the program reads them
        auto& r = app->dm1().RaceRecords;
        app->dm1().Settings.EventSignInAllRaces = false;
        r.ThisRace.sEventName = "Sunday Series";
        r.ThisRace.iRaceNumber = 1;
        r.ThisRace.dDateTime = today;
        r.ThisRace.sSQLDate = SQLDate(today);
        r.SetFlightsFromHashStr("Flight1=Handicap#");
        r.StartupSQLDate = SQLDate(today);
        app->dm1().SignOnRaces.SetSignOnOpen(true);   // race control has opened sign-on
        win().DoActivate();
        // a helm signs on while the server answers: the station has read what it keeps
        tap("Ann Other");
        ASSERT_EQ(rowsOf("Ann Other"), "1:Handicap:1");
        dialogs.clear();
    }
    TSignOn& win() { return app->signOn(); }
    // A helm's tap comes through the event loop, which ends the command before it (and with it
    // what that command found about the server).
    static void turnTheEventLoop() { QCoreApplication::processEvents(); }
    int boatRow(const QString& helm)
    {
        for (int r = 1; r < SignOnDriver(win()).boatlist()->RowCount(); ++r)
            if (SignOnDriver(win()).boatlist()->Cells(TSignOn::HelmCol(*SignOnDriver(win()).boatlist()), r) == helm)
                return r;
        return -1;
    }
    // The helm taps the boat and answers the confirmation with yes.
    void tap(const QString& helm)
    {
        const int r = boatRow(helm);
        ASSERT_GT(r, 0) << helm.toStdString();
        dialogs.onForm([](QWidget&) { return platform::mrOk; });
        win().boatlistClickCell(SignOnDriver(win()).boatlist(), r, TSignOn::HelmCol(*SignOnDriver(win()).boatlist()));
    }
    // "race:series:start" of each score-sheet row of the helm
    QString rowsOf(const QString& helm)
    {
        return db->value("SELECT GROUP_CONCAT(CONCAT(rcsRaceNumber, ':', rcsSeries, ':', rcsStartPosition) "
                         "ORDER BY rcsRaceNumber) FROM tblracescoresheet WHERE rcsHelmName = '" + helm + "'");
    }
    int reconnectsGivenUp() const { return reconnectsGivenUp_; }
    int reconnectsGivenUp_ = 0;
};

} // namespace

TEST_F(HungServerTest, ASignOnTheServerDoesNotAnswerIsRefusedAsUnansweredWhileTheWindowGoesOn)
{
    // What the window thread does while the tap waits: a timer's ticks, a posted event, the strip.
    int ticks = 0;
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    bool posted = false;
    QString strip;
    QObject::connect(&app->dm1().Session.CallRunner, &platform::ServerCallRunner::slowServer, [&](bool on) {
        if (on && app->waitingStrip().Showing())
            strip = app->waitingStrip().Text();
    });
    SignOnDriver(win()).edHelmSeek()->setText("Nora");
    const int before = reconnectsGivenUp();
    QElapsedTimer waited;
    {
        testsupport::HungServer hung;
        ASSERT_TRUE(hung.hung());
        timer.start();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [&] { posted = true; }, Qt::QueuedConnection);
        waited.start();
        tap("Nora Quill");
        timer.stop();
    }
    const qint64 ms = waited.elapsed();

    // the helm confirmed and is told the database did not answer, and nothing else (not "not
    // eligible")
    EXPECT_EQ(dialogs.texts(), (QStringList{"SOConfirm", plover::kDatabaseDidNotAnswer}));
    // one read time-out and one reconnect, not a chain of them (messages polled meanwhile included)
    EXPECT_EQ(reconnectsGivenUp() - before, 1) << logText().toStdString();
    EXPECT_LT(ms, (kReadTimeout + kConnectTimeout) * 1000 + 2500);
    // the window thread went on while the tap waited
    EXPECT_GT(ticks, 0);
    EXPECT_TRUE(posted);
    EXPECT_EQ(strip, TDBSession::WaitingText());
    EXPECT_FALSE(app->waitingStrip().Showing());
    // what the helm typed and chose stays for the next tap
    EXPECT_EQ(SignOnDriver(win()).edHelmSeek()->text(), "Nora");
    EXPECT_EQ(win().BoatListPanel().SelectedRow(), boatRow("Nora Quill"));
    EXPECT_EQ(rowsOf("Nora Quill"), "");

    // the server is back: the same tap signs the helm on, once
    turnTheEventLoop();
    dialogs.clear();
    tap("Nora Quill");
    EXPECT_EQ(rowsOf("Nora Quill"), "1:Handicap:1");
    EXPECT_EQ(dialogs.texts(), QStringList{"SOConfirm"});
}

TEST_F(HungServerTest, ASignOnTheServerAnswersWhileItWaitsIsWrittenOnce)
{
    // The server comes back while the tap waits (once the wait is shown): the sign-on goes on and
    // writes its row once, without a word about the database.
    std::unique_ptr<testsupport::HungServer> hung = std::make_unique<testsupport::HungServer>();
    ASSERT_TRUE(hung->hung());
    QObject::connect(&app->dm1().Session.CallRunner, &platform::ServerCallRunner::slowServer, [&](bool on) {
        if (on)
            hung.reset();
    });
    tap("Nora Quill");
    hung.reset();
    EXPECT_EQ(rowsOf("Nora Quill"), "1:Handicap:1");
    EXPECT_EQ(dialogs.texts(), QStringList{"SOConfirm"});
    EXPECT_EQ(db->value("SELECT COUNT(*) FROM tblracescoresheet"), "2");
}

TEST_F(HungServerTest, ASignOnWhoseAnswerWasLostIsWrittenOnceAndToldAsWritten)
{
    // The server stops just as the sign-on's row is sent and is back when the connection is opened
    // again: the row sent first is written after all, and the second attempt meets it. That is the
    // helm's own row, written once; not another station's.
    std::unique_ptr<testsupport::HungServer> hung;
    bool stopped = false;
    app->dm1().DB1.setTraceHook([&](const QString& sql) {
        if (!stopped && sql.startsWith("INSERT INTO tblracescoresheet")) {
            stopped = true;
            hung = std::make_unique<testsupport::HungServer>();
        }
    });
    QObject::connect(&app->dm1().Session, &TDBSession::reconnecting, [&] { hung.reset(); });
    tap("Nora Quill");
    app->dm1().DB1.setTraceHook({});
    ASSERT_TRUE(stopped);
    EXPECT_EQ(reconnectsGivenUp(), 0);
    EXPECT_EQ(rowsOf("Nora Quill"), "1:Handicap:1");
    EXPECT_EQ(dialogs.texts(), QStringList{"SOConfirm"});
    EXPECT_EQ(win().RaceListPanel().Count(), 2);
}

TEST_F(HungServerTest, AChangeOfAnEntryTheServerDoesNotAnswerLeavesTheEntryAsItWas)
{
    // Signing off and the single-handed mark, each while the server hangs: the helm is told the
    // database did not answer (after one reconnect given up), the race list shows the entry as it
    // is in the database, and once the server is back the entry is there unchanged.
    TSignOn& w = win();
    const int raceRow = 1;
    ASSERT_EQ(SignOnDriver(w).ACGRaceList()->Cells(w.RaceListPanel().fHelmCol, raceRow), "Ann Other");
    struct Case {
        const char* what;
        QStringList told;
        std::function<void()> tap;
    } cases[] = {
        {"sign off", {"SOConfirm", plover::kDatabaseDidNotAnswer}, [&] { tap("Ann Other"); }},
        {"single-handed", {plover::kDatabaseDidNotAnswer},
         [&] {
             SignOnDriver(w).ACGRaceList()->SetCheckBoxState(w.RaceListPanel().fSingleHCol, raceRow, true);
             w.ACGRaceListCheckBoxClick(w.RaceListPanel().fSingleHCol, raceRow, true);
         }},
    };
    for (const Case& c : cases) {
        turnTheEventLoop();
        dialogs.clear();
        const int before = reconnectsGivenUp();
        {
            testsupport::HungServer hung;
            ASSERT_TRUE(hung.hung());
            c.tap();
        }
        EXPECT_EQ(dialogs.texts(), c.told) << c.what;
        EXPECT_EQ(reconnectsGivenUp() - before, 1) << c.what;
        EXPECT_EQ(w.RaceListPanel().Count(), 1) << c.what;
        EXPECT_TRUE(SignOnDriver(w).ACGRaceList()->GetCheckBoxState(w.RaceListPanel().fSignOnCol, raceRow)) << c.what;
        EXPECT_FALSE(SignOnDriver(w).ACGRaceList()->GetCheckBoxState(w.RaceListPanel().fSingleHCol, raceRow)) << c.what;
        EXPECT_EQ(db->value("SELECT CONCAT(rcsHelmName, ':', rcsSingleHanded) FROM tblracescoresheet"), "Ann Other:0")
            << c.what;
    }
}

TEST_F(HungServerTest, AClassCheckTheServerDoesNotAnswerRefusesTheTapAndKeepsChecking)
{
    // The event's classes are read at the first sign-on that checks them. A server that does not
    // answer then is said as such; the check is not switched off for the rest of the day, and the
    // next tap reads the classes and signs the helm on.
    plover::TDM1& dm = app->dm1();
    dm.Settings.CheckClassCanRace = true;
    dm.slRaceClasses.clear();
    {
        testsupport::HungServer hung;
        ASSERT_TRUE(hung.hung());
        tap("Nora Quill");
    }
    EXPECT_EQ(dialogs.texts(), QStringList{plover::kDatabaseDidNotAnswer});
    EXPECT_TRUE(dm.Settings.CheckClassCanRace);
    EXPECT_EQ(rowsOf("Nora Quill"), "");

    turnTheEventLoop();
    dialogs.clear();
    tap("Nora Quill");
    EXPECT_EQ(dialogs.texts(), QStringList{"SOConfirm"});
    EXPECT_EQ(dm.slRaceClasses, QStringList{"Enterprise"});
    EXPECT_EQ(rowsOf("Nora Quill"), "1:Handicap:1");
}

TEST_F(HungServerTest, TheLinkBannerSaysTheLinkFailedAndGoesAtTheFirstPollOnceTheServerIsBack)
{
    // A poll meets the hang (its reopening of the link too); the banner says so. The server comes
    // back: the next poll reopens the link, reads, and the banner goes.
    plover::TSoMain& front = app->soMain();
    plover::TDM3& link = app->dm3();
    {
        testsupport::HungServer hung;
        ASSERT_TRUE(hung.hung());
        link.ProMsgPollTimerTimer();
    }
    EXPECT_FALSE(FrontDriver(front).LblLinkError()->isHidden());
    // in the helm's words: the server's own text ("... system error: 110") is for the log
    EXPECT_EQ(FrontDriver(front).LblLinkError()->text(), "Link to race control: the database is not answering");
    turnTheEventLoop();
    link.ProMsgPollTimerTimer();
    EXPECT_TRUE(link.DB2.isConnected());
    EXPECT_TRUE(FrontDriver(front).LblLinkError()->isHidden()) << FrontDriver(front).LblLinkError()->text().toStdString();
}

TEST_F(HungServerTest, SignInThenHelpDuringAHangHelpIsNotTakenAndNothingRunsAfterTheSignOn)
{
    // The helm signs on with the keyboard's sign key while the server hangs and taps Help during the
    // wait. The Help tap is not taken, and the waiting notice says so; the sign-on ends with its own
    // answer, and the Help tap runs neither inside it nor after it.
    TSignOn& w = win();
    w.show();
    w.SeekEditEnter(SignOnDriver(w).edHelmSeek());
    SignOnDriver(w).edHelmSeek()->setText("Nora");
    ASSERT_EQ(w.Keyboard().SignKeyCaption(), "Sign IN");
    QString notice;
    QObject::connect(&app->dm1().Session.CallRunner, &platform::ServerCallRunner::inputRefused,
                     [&] { notice = app->waitingStrip().Text(); });
    {
        testsupport::HungServer hung;
        ASSERT_TRUE(hung.hung());
        QTimer::singleShot(300, [&] { QTest::mouseClick(SignOnDriver(w).BtnHelp(), Qt::LeftButton); });
        w.Keyboard().KeyClick(w.Keyboard().SignKeyIndex());
    }
    turnTheEventLoop();
    EXPECT_EQ(dialogs.texts(), QStringList{plover::kDatabaseDidNotAnswer});
    EXPECT_EQ(notice, TDBSession::WaitingText() + "\n" + TDBSession::TapNotTakenText());
    EXPECT_FALSE(app->waitingStrip().Showing());
    EXPECT_EQ(rowsOf("Nora Quill"), "");
}

TEST_F(HungServerTest, ATapWhileAMessagePollWaitsIsAnsweredWithinOneReadTimeOutAndOneReconnect)
{
    // The message poll waits for the hung server when the helm taps the race list's refresh: the
    // poll gives way, the tap is handled at once and answered within its own bound, and the poll
    // reads race control's rows at its next tick.
    TSignOn& w = win();
    w.show();
    QElapsedTimer sinceTap;
    qint64 toldAfter = -1;
    QObject::connect(&app->dm1().RaceList, &plover::TRaceList::problem, [&](const QString& text) {
        if (text == plover::kDatabaseDidNotAnswer && toldAfter < 0)
            toldAfter = sinceTap.elapsed();
    });
    {
        testsupport::HungServer hung;
        ASSERT_TRUE(hung.hung());
        QTimer::singleShot(100, [&] {
            sinceTap.start();
            QTest::mouseClick(SignOnDriver(w).bbRefreshRaceList(), Qt::LeftButton);
        });
        app->dm3().ProMsgPollTimerTimer();
        turnTheEventLoop();   // the tap, handled once the poll has given way
    }
    ASSERT_GE(toldAfter, 0);
    EXPECT_LT(toldAfter, (kReadTimeout + kConnectTimeout) * 1000 + 1200);
    EXPECT_EQ(dialogs.texts(), QStringList{plover::kDatabaseDidNotAnswer});
    EXPECT_TRUE(logText().contains("Message poll gave way to a tap"));
    turnTheEventLoop();
    app->dm3().ProMsgPollTimerTimer();
    EXPECT_TRUE(app->dm3().DB2.isConnected());
}
