// The database layer against the private server: bound values, CALL, error codes, client dataset.
#include "platform/db/callrunner.h"
#include "platform/db/clientdataset.h"
#include "shared/dbsession.h"
#include "tests/support/kestrel/dbfixture.h"
#include "tests/support/twotaps.h"

#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using platform::ClientDataSet;
using platform::Connection;
using platform::DbError;
using testsupport::TestDatabase;

namespace {

class DbLayer : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (testsupport::ServerParams::fromEnvironment().available())
            db_ = std::make_unique<TestDatabase>("dblayer");
    }
    static void TearDownTestSuite() { db_.reset(); }
    void SetUp() override
    {
        REQUIRE_TEST_SERVER();
        db().exec("DROP TABLE IF EXISTS people; CREATE TABLE people (id INT AUTO_INCREMENT PRIMARY KEY,"
                  " name VARCHAR(50) NOT NULL UNIQUE, score INT NULL)");
        db().exec("INSERT INTO people (id, name, score) VALUES (1, 'Ann', 1), (2, 'Bob', 2), (3, 'Cat', 3)");
        conn_.setParams(testsupport::ConnectionParamsFor(db()));
        conn_.open();
    }
    static TestDatabase& db() { return *db_; }

    void openPeople(ClientDataSet& cds)
    {
        cds.setConnection(&conn_);
        cds.setCommandText("SELECT id, name, score FROM people ORDER BY name");
        cds.setUpdateTable("people");
        cds.setKeyFields({"id"});
        cds.open();
    }

    static std::unique_ptr<TestDatabase> db_;
    Connection conn_{"T"};
};
std::unique_ptr<TestDatabase> DbLayer::db_;

TEST_F(DbLayer, ValuesAreBoundWithTheirTypesAndNeverSpliced)
{
    db().exec("DROP TABLE IF EXISTS kinds; CREATE TABLE kinds (id INT AUTO_INCREMENT PRIMARY KEY, txt VARCHAR(80),"
              " d DATE, tm TIME, dt DATETIME, n DECIMAL(6,2), x INT NULL)");
    const QString nasty = "O'Neil\"; DROP TABLE kinds; -- \\";
    const QDateTime when(QDate(2026, 6, 13), QTime(14, 5, 9));
    EXPECT_EQ(conn_.execute("INSERT INTO kinds (txt, d, tm, dt, n, x) VALUES (?, ?, ?, ?, ?, ?)",
                            {nasty, QDate(2026, 6, 13), QTime(14, 5, 9), when, 12.5, QVariant()}),
              1);
    EXPECT_GT(conn_.lastInsertId(), 0u);

    const platform::DbRows rows = conn_.select("SELECT id, txt, d, tm, dt, n, x FROM kinds WHERE txt = ?", {nasty});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.value(0, "txt").toString(), nasty);
    EXPECT_EQ(rows.value(0, "d").toDate(), QDate(2026, 6, 13));
    EXPECT_EQ(rows.value(0, "tm").toTime(), QTime(14, 5, 9));
    EXPECT_EQ(rows.value(0, "DT").toDateTime(), when);   // column names ignore case
    EXPECT_DOUBLE_EQ(rows.value(0, "n").toDouble(), 12.5);
    EXPECT_FALSE(rows.value(0, "x").isValid());           // NULL
    EXPECT_EQ(rows.value(0, "id").typeId(), QMetaType::LongLong);

    // A wrong number of values is refused before anything runs.
    EXPECT_THROW(conn_.execute("UPDATE kinds SET x = ? WHERE id = ?", {1}), DbError);
    EXPECT_TRUE(conn_.isConnected());
}

TEST_F(DbLayer, CallDrainsEveryResultSetAndReportsRowsAffected)
{
    db().exec("DROP PROCEDURE IF EXISTS two_sets; CREATE PROCEDURE two_sets() BEGIN SELECT 1 AS a; SELECT 2 AS b; END");
    const platform::DbRows first = conn_.call("CALL two_sets()");
    EXPECT_EQ(first.columns, QStringList{"a"});
    EXPECT_EQ(first.value(0, "a").toInt(), 1);
    EXPECT_EQ(conn_.select("SELECT COUNT(*) FROM people").rows[0][0].toInt(), 3);   // nothing left pending

    // StartRace: Kestrel counts exactly 2 rows affected as success.
    db().exec("INSERT INTO tblstartsequences (stsID, stsName) VALUES (1, '541Go');"
              "INSERT INTO tblevents (evtID, evtName, evtStartSequence) VALUES (1, 'Spring Series', 1);"
              "INSERT INTO tblseries (serEvent, serName, serStartPosition) VALUES (1, 'Lasers', 2);"
              "INSERT INTO tblraces (racEvent, racDate, racNumber, racStartTime) VALUES (1, '2026-06-13', 3, '14:00:00')");
    qint64 affected = -1;
    conn_.call("CALL StartRace(?, ?, ?, ?, ?)", {QDate(2026, 6, 13), "Spring Series", 3, 2, QTime(14, 4, 30)}, &affected);
    EXPECT_EQ(affected, 2);
    EXPECT_EQ(db().value("SELECT sraStartTime FROM tblseriesraces"), "14:04:30");
}

TEST_F(DbLayer, ErrorsAreClassifiedByTheirCode)
{
    struct Case { unsigned code; bool lost; };
    for (const Case c : {Case{2002, true}, Case{2003, true}, Case{2006, true}, Case{2013, true}, Case{2055, true},
                         Case{1064, false}, Case{1062, false}, Case{2000, false}, Case{0, false}})
        EXPECT_EQ(DbError::isLostConnectionCode(c.code), c.lost) << c.code;

    try {
        conn_.select("SELEC 1");
        ADD_FAILURE() << "a syntax error must throw";
    } catch (const DbError& e) {
        EXPECT_EQ(e.code(), 1064u);
        EXPECT_FALSE(e.isLostConnection());
    }
    EXPECT_TRUE(conn_.isConnected());

    // The server kills the session: the next statement reports a lost connection.
    db().killOtherSessions();
    try {
        conn_.select("SELECT 1");
        ADD_FAILURE() << "a killed session must throw";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.isLostConnection()) << e.code() << " " << e.what();
    }
    EXPECT_FALSE(conn_.isConnected());

    // Nothing listens on port 1: the open fails as a lost connection.
    Connection dead("dead");
    platform::ConnectionParams p = testsupport::ConnectionParamsFor(db());
    p.hostName = "127.0.0.1";
    p.port = 1;
    dead.setParams(p);
    EXPECT_FALSE(dead.tryOpen());
    EXPECT_TRUE(dead.lastError().isLostConnection()) << dead.lastError().code();
}

TEST_F(DbLayer, ApplyCountsEveryFailedRowAndKeepsItPending)
{
    ClientDataSet cds;
    openPeople(cds);
    ASSERT_TRUE(cds.locate({"name"}, {"ann"}));   // texts compare without regard to case
    cds.edit();
    cds.setFieldValue("score", 10);
    cds.post();
    ASSERT_TRUE(cds.locate({"name"}, {"Bob"}));
    cds.edit();
    cds.setFieldValue("score", 20);
    cds.post();
    cds.insert();
    cds.setFieldValue("name", "Cat");   // the unique name is taken
    cds.post();
    cds.insert();
    cds.setFieldValue("name", "Dan");
    cds.post();
    db().exec("DELETE FROM people WHERE name = 'Bob'");   // another station removes Bob

    EXPECT_EQ(cds.applyUpdates(), 2);
    EXPECT_EQ(cds.changeCount(), 2);
    ASSERT_EQ(cds.lastApplyErrors().size(), 2u);
    EXPECT_EQ(cds.lastApplyErrors()[0].code(), 0u);      // no row matched Bob
    EXPECT_EQ(cds.lastApplyErrors()[1].code(), 1062u);   // duplicate key
    EXPECT_EQ(db().value("SELECT score FROM people WHERE name = 'Ann'"), "10");
    EXPECT_EQ(db().value("SELECT id FROM people WHERE name = 'Dan'"), QString::number(cds.asInteger("id")));

    cds.cancelUpdates();
    EXPECT_EQ(cds.changeCount(), 0);
    EXPECT_EQ(cds.applyUpdates(), 0);

    ASSERT_TRUE(cds.locate({"name"}, {"Dan"}));
    cds.deleteRecord();
    EXPECT_EQ(cds.applyUpdates(), 0);
    EXPECT_EQ(db().value("SELECT COUNT(*) FROM people WHERE name = 'Dan'"), "0");
}

TEST_F(DbLayer, RefreshKeepsTheCurrentRowByKey)
{
    ClientDataSet cds;
    openPeople(cds);
    ASSERT_TRUE(cds.locate({"id"}, {3}));
    db().exec("INSERT INTO people (name) VALUES ('Abe')");   // sorts before every other row
    EXPECT_TRUE(cds.refresh());
    EXPECT_EQ(cds.asString("name"), "Cat");
    EXPECT_EQ(cds.recordCount(), 4);

    // Unsaved changes are never dropped by a refresh.
    cds.edit();
    cds.setFieldValue("score", 33);
    cds.post();
    EXPECT_THROW(cds.refresh(), DbError);
    EXPECT_EQ(cds.changeCount(), 1);
    cds.cancelUpdates();

    db().exec("DELETE FROM people WHERE id = 3");
    EXPECT_FALSE(cds.refresh());   // the row is gone
    EXPECT_EQ(cds.recordCount(), 3);
}

} // namespace

TEST_F(DbLayer, AWindowConnectionWaitsForTheServerWithItsEventLoopTurning)
{
    // A call that takes the server a while: timers of the window thread keep firing (the race second
    // is one of them), a call made from such a timer waits behind the first instead of sharing the
    // connection, the wait is told after a moment and untold when it is over, and results and
    // errors come back as without the runner.
    platform::ServerCallRunner runner;
    conn_.setCallRunner(&runner);
    QStringList told;
    QObject::connect(&runner, &platform::ServerCallRunner::slowServer, [&](bool on) { told << (on ? "waiting" : "done"); });

    int ticks = 0;
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start();
    QString nested;
    QTimer::singleShot(100, [&] { nested = conn_.select("SELECT 'behind'").rows.at(0).at(0).toString(); });
    const platform::DbRows rows = conn_.select("SELECT SLEEP(1), 'first'");
    timer.stop();
    EXPECT_EQ(rows.rows.at(0).at(1).toString(), "first");
    EXPECT_GT(ticks, 1) << "the window thread stood still while the server worked";
    EXPECT_EQ(nested, "behind");
    EXPECT_EQ(told, (QStringList{"waiting", "done"}));
    EXPECT_EQ(runner.Waiting(), 0);

    try {
        conn_.select("SELEC 1");
        ADD_FAILURE() << "a syntax error must throw";
    } catch (const DbError& e) {
        EXPECT_EQ(e.code(), 1064u);
    }
    db().killOtherSessions();
    EXPECT_THROW(conn_.select("SELECT 1"), DbError);
    EXPECT_FALSE(conn_.isConnected());
    conn_.open();
    EXPECT_EQ(conn_.select("SELECT 2").rows.at(0).at(0).toLongLong(), 2);
    conn_.setCallRunner(nullptr);
}

TEST_F(DbLayer, ATapWhileACallWaitsIsRefusedOrTheReadGivesWayToIt)
{
    // A runner that refuses what the user does while a call waits: the tap is never handled (not
    // then, not later inside whatever the waiting command does next) and it is told. A read that
    // gives way to the user ends as soon as a tap comes, and the tap is handled once the read is
    // over, before work posted meanwhile.
    platform::ServerCallRunner runner;
    runner.SetRefuseInputWhileWaiting(true);
    conn_.setCallRunner(&runner);
    QPushButton button("Help");
    button.show();
    QStringList done;
    QObject::connect(&button, &QPushButton::clicked, [&] { done << "tap"; });
    int refused = 0;
    QObject::connect(&runner, &platform::ServerCallRunner::inputRefused, [&] { ++refused; });
    auto tapSoon = [&] { QTimer::singleShot(100, [&] { QTest::mouseClick(&button, Qt::LeftButton); }); };

    tapSoon();
    conn_.select("SELECT SLEEP(0.5)");
    QCoreApplication::processEvents();
    EXPECT_EQ(done, QStringList{});
    EXPECT_EQ(refused, 1);

    {
        const platform::ServerCallRunner::GiveWay giveWay(runner, [&] { conn_.abortStatement(); });
        tapSoon();
        QElapsedTimer waited;
        waited.start();
        EXPECT_THROW(conn_.select("SELECT SLEEP(5)"), DbError);
        EXPECT_LT(waited.elapsed(), 2000);
        EXPECT_TRUE(giveWay.UserWaiting());
        QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { done << "posted meanwhile"; }, Qt::QueuedConnection);
        EXPECT_EQ(done, QStringList{});
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(done, (QStringList{"tap", "posted meanwhile"}));
    EXPECT_EQ(refused, 1);
    EXPECT_FALSE(conn_.isConnected());
    conn_.setCallRunner(nullptr);
}

TEST_F(DbLayer, TapsHeldWhileACallWaitsComeAfterItInOrderAndNeverReachABoxOpenedAfterIt)
{
    // A runner that holds what the user does while a call waits: nothing of it runs during the wait
    // or inside the code that waited; once that code is back in its loop, the taps run in the order
    // made. When that code opens a box first, the taps made before it are not handed to the screen
    // that now stands there: they are not taken, and told.
    platform::ServerCallRunner runner;
    conn_.setCallRunner(&runner);
    testsupport::TwoTaps taps;
    QStringList& done = taps.Done;
    int refused = 0;
    QObject::connect(&runner, &platform::ServerCallRunner::inputRefused, [&] { ++refused; });

    taps.TapBothAfter(100);
    conn_.select("SELECT SLEEP(0.5)");
    EXPECT_EQ(done, QStringList{});
    QCoreApplication::processEvents();
    EXPECT_EQ(done, (QStringList{"first", "second"}));
    EXPECT_EQ(refused, 0);

    done.clear();
    taps.TapBothAfter(100);
    conn_.select("SELECT SLEEP(0.5)");
    QMessageBox box(QMessageBox::Question, "Box", "Sure?", QMessageBox::Yes | QMessageBox::No);
    QTimer::singleShot(200, &box, [&] { box.done(QMessageBox::No); });
    EXPECT_EQ(box.exec(), QMessageBox::No);
    QCoreApplication::processEvents();
    EXPECT_EQ(done, QStringList{});
    EXPECT_EQ(refused, 1);
    conn_.setCallRunner(nullptr);
}

TEST_F(DbLayer, ADatasetOnItsWayIsNotChangedByCodeRunDuringTheWait)
{
    // While a dataset's rows are on their way, a timer of the window thread reaches the same
    // dataset: closing it, applying to it or refreshing it again is refused; the rows arrive whole.
    platform::ServerCallRunner runner;
    conn_.setCallRunner(&runner);
    TDBSession session;
    session.SetPause(TPause::None());
    ClientDataSet cds(&conn_);
    cds.setCommandText("SELECT id, name, score FROM people WHERE SLEEP(0.2) = 0 ORDER BY id");
    cds.setUpdateTable("people");
    cds.setKeyFields({"id"});
    QStringList seen;
    QTimer::singleShot(50, [&] {
        seen << (cds.busy() ? "busy" : "idle");
        try {
            cds.close();
            seen << "closed";
        } catch (const DbError&) {
            seen << "close refused";
        }
        seen << (session.DoRefreshCDS(cds, conn_) ? "refreshed" : "refresh refused");
        seen << (session.DoUpdateCDS(cds, conn_) ? "applied" : "apply refused");
    });
    cds.open();
    EXPECT_EQ(seen, (QStringList{"busy", "close refused", "refresh refused", "apply refused"}));
    EXPECT_FALSE(cds.busy());
    EXPECT_EQ(cds.recordCount(), 3);
    EXPECT_EQ(cds.asString("name"), "Ann");
    conn_.setCallRunner(nullptr);
}

TEST_F(DbLayer, AReconnectAsksARefusingServerTwiceAndAStepItCouldNotReopenIsGivenUp)
{
    // A server that refuses at once (one starting up) is asked twice by a reconnect; a connection
    // that is not open is opened before the step runs, and a step whose reconnect failed is not run
    // on the closed connection (that would only reconnect again, and wait again on a server that
    // does not answer).
    TDBSession session;
    session.SetPause(TPause::None());
    QStringList told;
    QObject::connect(&session, &TDBSession::errorRaised, [&](const QString& t) { told << t; });
    Connection refused{"R"};
    platform::ConnectionParams p = testsupport::ConnectionParamsFor(db());
    p.hostName = "127.0.0.1";
    p.port = 1;   // nothing listens there
    refused.setParams(p);
    int steps = 0;
    EXPECT_FALSE(session.WithRetries([&](Connection& c) { ++steps; c.select("SELECT 1"); }, refused));
    EXPECT_EQ(steps, 0);
    EXPECT_EQ(told.count("Lost connection to MySQL Database!"), 2);
}

TEST_F(DbLayer, AnOutageShownGoesWhenTheServerAnswersAgainWithoutATap)
{
    // A server lost (a hang, a restart) is told on the windows; the first step that works again,
    // on any connection (the message poll, the keep-alive), takes the line away. Other failures
    // stay until they are mended.
    struct Case {
        const char* what;
        bool outage;   // the text was told as a lost server
        bool cleared;  // gone after a step that worked
    };
    const Case cases[] = {{"a lost server", true, true}, {"a refused write", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TDBSession session;
        session.SetPause(TPause::None());
        int cleared = 0;
        QObject::connect(&session, &TDBSession::errorCleared, [&] { ++cleared; });
        if (c.outage) {
            Connection refused{"R"};
            platform::ConnectionParams p = testsupport::ConnectionParamsFor(db());
            p.hostName = "127.0.0.1";
            p.port = 1;   // nothing listens there
            refused.setParams(p);
            session.WithRetries([](Connection& conn) { conn.select("SELECT 1"); }, refused);
        } else {
            session.ShowMySQLError("NOT stored in the database: result row (refused)");
        }
        ASSERT_FALSE(session.ShownError().isEmpty());
        EXPECT_TRUE(session.WithRetries([](Connection& conn) { conn.select("SELECT 1"); }, conn_));
        EXPECT_EQ(session.ShownError().isEmpty(), c.cleared);
        EXPECT_EQ(cleared > 0, c.cleared);
    }
}
