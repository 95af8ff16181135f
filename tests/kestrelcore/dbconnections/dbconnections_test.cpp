// Kestrel's two connections: settings, start-up, retries, reconnecting, keep-alive, handler.
#include "tests/support/kestrel/dbfixture.h"
#include "tests/support/fakeclock.h"
#include "tests/support/scripteddialogs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

using testsupport::ScriptedDialogs;
using testsupport::TestDatabase;

namespace {

const QString kGood = "Database=racing\nHostName=club-server\nUser_Name=pro\nPassword=Secr3t-Pw\nConnectTimeout=7";

QStringList lines(const QString& text) { return text.split('\n', Qt::SkipEmptyParts); }

TEST(DbConnectionSettings, EmptyParametersAreRefusedWithTheirTexts)
{
    struct Case { QString settings; QString missing; };
    const Case cases[] = {
        {"Database=racing\nHostName=h\nUser_Name=u\nPassword=", "Password is empty "},
        {"Database=racing\nUser_Name=u\nPassword=p", "HostName is empty "},
        {"Database=racing\nHostName=h\nUser_Name=\nPassword=", "User_Name is empty Password is empty "},
        {"Database=\nHostName=h\nUser_Name=u\nPassword=p", "Database is empty "},
    };
    for (const Case& c : cases) {
        ScriptedDialogs dialogs;
        TDBConnections db;
        QObject::connect(&db, &TDBConnections::problemFound, &platform::ShowMessage);   // as the program shows it
        EXPECT_FALSE(db.ApplyDBSettings(lines(c.settings))) << c.missing.toStdString();
        EXPECT_EQ(dialogs.texts(), QStringList{"ERROR: Cannot connect to Database if \n\r" + c.missing +
                                               " : Please correct and try again!\n\r"});
    }

    // DataBase in another case sets the Database parameter; absent keys keep the design values.
    ScriptedDialogs dialogs;
    TDBConnections db;
    ASSERT_TRUE(db.ApplyDBSettings(lines("DataBase=racing\nHostName=h\nUser_Name=u\nPassword=p")));
    EXPECT_EQ(db.DB1.params().database, "racing");
    EXPECT_EQ(db.DB1.params().connectTimeout, 60);
    EXPECT_EQ(db.DB1.params().port, 3306u);
    EXPECT_TRUE(dialogs.texts().isEmpty());

    // An empty password stops start-up before any connection is tried.
    QString result;
    EXPECT_FALSE(db.StartUpDB(lines("Database=racing\nHostName=h\nUser_Name=u\nPassword="), result));
    EXPECT_TRUE(result.startsWith("FATAL ERROR: invalid INI DB params: \n\rSQLConnection DB1: ")) << result.toStdString();
    EXPECT_FALSE(db.DB1.isConnected());
}

TEST(DbConnectionSettings, WaitsHaveAnUpperBound)
{
    // A wait of 68 years would let a hung server freeze the program: every wait is bounded. A
    // value out of range takes the nearest bound (0 is not the longest wait) and the log says so
    // with the value used; a value that is no number keeps the default, also logged.
    testsupport::TempProgramFolder folder;
    SetAppDir(folder.path());
    Log().ResetFileName();
    struct Case {
        QString lines;
        int connect, read, write;
        QStringList logged;
    };
    const Case cases[] = {
        {"ConnectTimeout=2147483647", 60, 5, 5, {"ConnectTimeout=2147483647 is not a number of seconds from 1 to 60: 60 s is used"}},
        {"ConnectTimeout=7\nReadTimeout=3\nWriteTimeout=4", 7, 3, 4, {}},
        {"ReadTimeout=999\nWriteTimeout=100000", 60, 30, 30,
         {"ReadTimeout=999 is not a number of seconds from 1 to 30: 30 s is used",
          "WriteTimeout=100000 is not a number of seconds from 1 to 30: 30 s is used"}},
        // a number too large for a whole number is still a number: the nearest bound
        {"WriteTimeout=99999999999999999999\nReadTimeout=-99999999999999999999", 60, 1, 30,
         {"WriteTimeout=99999999999999999999 is not a number of seconds from 1 to 30: 30 s is used",
          "ReadTimeout=-99999999999999999999 is not a number of seconds from 1 to 30: 1 s is used"}},
        {"ConnectTimeout=0\nReadTimeout=-2\nWriteTimeout=x", 1, 1, 5,
         {"ConnectTimeout=0 is not a number of seconds from 1 to 60: 1 s is used",
          "ReadTimeout=-2 is not a number of seconds from 1 to 30: 1 s is used",
          "WriteTimeout=x is not a number of seconds from 1 to 30: 5 s is used"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines.toStdString());
        QFile::remove(folder.file("logs/PRO-RaceControl.log"));
        QString missing;
        const platform::ConnectionParams p =
            TDBSession::ParseConnectionParams(c.lines.split('\n'), platform::ConnectionParams{}, missing);
        EXPECT_EQ(p.connectTimeout, c.connect);
        EXPECT_EQ(p.readTimeout, c.read);
        EXPECT_EQ(p.writeTimeout, c.write);
        const QString log = folder.read("logs/PRO-RaceControl.log");
        for (const QString& line : c.logged)
            EXPECT_TRUE(log.contains(line)) << log.toStdString();
        EXPECT_EQ(log.count(" s is used"), c.logged.size()) << log.toStdString();
    }
}

TEST(DbConnectionSettings, WebPathFollowsTheSharePath)
{
    struct Case { QString extra; QString share; QString web; };
    const Case cases[] = {
        {"ServerSharePath=\\\\srv\\share\\", "\\\\srv\\share\\", "\\\\srv\\web-app\\"},
        {"ServerSharePath=/mnt/share/share", "/mnt/share/share", "/mnt/web-app/web-app"},
        {"ServerSharePath=/mnt/Share/logs", "/mnt/Share/logs", "/mnt/Share/logs"},   // case-sensitive
        {"ServerSharePath=/mnt/share\nServerWebPath=/srv/www", "/mnt/share", "/srv/www"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        ScriptedDialogs dialogs;
        TDBConnections db;
        db.ApplyDBSettings(lines(kGood + "\n" + c.extra));
        EXPECT_EQ(db.gsServerSharePath, c.share);
        EXPECT_EQ(db.gsServerWebPath, c.web) << c.extra.toStdString();
    }
}

class DbConnectionsLive : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (testsupport::ServerParams::fromEnvironment().available())
            db_ = std::make_unique<TestDatabase>("dbconn");
    }
    static void TearDownTestSuite() { db_.reset(); }
    void SetUp() override { REQUIRE_TEST_SERVER(); }
    static TestDatabase& db() { return *db_; }

    // Connections with the error label and message polling recorded.
    void connect(TDBConnections& c)
    {
        dbtest::ConnectBoth(c, db());
        QObject::connect(&c, &TDBSession::errorRaised, [this](const QString& t) { events_ << "show:" + t; });
        QObject::connect(&c, &TDBSession::errorCleared, [this] { events_ << "clear"; });
        // Message polling (always on here) pauses while DB2 is reopened.
        QObject::connect(&c, &TDBSession::reconnecting, [this, &c](platform::Connection* conn) {
            if (conn == &c.DB2)
                events_ << "poll off";
        });
        QObject::connect(&c, &TDBSession::reconnected, [this, &c](platform::Connection* conn, bool) {
            if (conn == &c.DB2)
                events_ << "poll on";
        });
    }

    static std::unique_ptr<TestDatabase> db_;
    QStringList events_;
};
std::unique_ptr<TestDatabase> DbConnectionsLive::db_;

TEST_F(DbConnectionsLive, StartUpOpensBothConnectionsAndNeverLogsThePassword)
{
    dbtest::LogCapture log;
    ScriptedDialogs dialogs;
    TDBConnections c;
    c.SetPause(TPause::None());
    QString result;
    ASSERT_TRUE(c.StartUpDB(dbtest::SettingsFor(db()), result)) << result.toStdString();
    EXPECT_EQ(result, "SQLConnection DB2: Connected OK");
    EXPECT_TRUE(c.DB1.isConnected());
    EXPECT_TRUE(c.DB2.isConnected());
    EXPECT_NE(c.DB1.serverThreadId(), c.DB2.serverThreadId());
    EXPECT_EQ(c.DB2.params().database, db().name());
    EXPECT_TRUE(c.HeartbeatTimer.Enabled());

    // A refused password is not logged either.
    QStringList wrong = dbtest::SettingsFor(db());
    wrong.replaceInStrings(QRegularExpression("^Password=.*$"), "Password=Wr0ng-Secret");
    EXPECT_FALSE(c.StartUpDB(wrong, result));
    EXPECT_EQ(dialogs.texts().size(), 1);   // start-up message 13 in a box

    const QString text = log.text();
    EXPECT_TRUE(text.contains("Password:********")) << text.toStdString();
    EXPECT_FALSE(text.contains(db().server().password));
    EXPECT_FALSE(text.contains("Wr0ng-Secret"));
}

TEST_F(DbConnectionsLive, LostConnectionIsReopenedAndTheSecondAttemptSucceeds)
{
    TDBConnections c;
    connect(c);
    const auto before = c.DB1.serverThreadId();
    db().killOtherSessions();
    qint64 count = -1;
    EXPECT_TRUE(c.RunTmpQry("SELECT 1 UNION SELECT 2", count));
    EXPECT_EQ(count, 2);
    EXPECT_NE(c.DB1.serverThreadId(), before);
    EXPECT_EQ(events_, (QStringList{"show:Lost connection to Database", "clear"}));
}

TEST_F(DbConnectionsLive, FailedStatementRunsTwiceAndIsNotZeroRows)
{
    TDBConnections c;
    connect(c);
    int runs = 0;
    c.DB1.setTraceHook([&](const QString& sql) { runs += sql.startsWith("SELEC ") ? 1 : 0; });
    const auto before = c.DB1.serverThreadId();
    EXPECT_EQ(c.MySQL_Run_QryTmp("SELEC 1"), -1);
    EXPECT_EQ(runs, 2);
    qint64 count = 0;
    EXPECT_FALSE(c.RunTmpQry("SELEC 1", count));
    EXPECT_EQ(count, -1);
    EXPECT_EQ(c.DB1.serverThreadId(), before);   // a statement error does not reconnect

    // A statement that matches nothing is a success with 0 rows.
    EXPECT_TRUE(c.RunTmpQry("UPDATE pro_info SET uiMsgID = 1 WHERE uiID = -1", count));
    EXPECT_EQ(count, 0);
}

TEST_F(DbConnectionsLive, KeepAliveFailureReachesTheHandlerWhichReopensBoth)
{
    dbtest::LogCapture log;
    TDBConnections c;
    connect(c);
    const auto db1 = c.DB1.serverThreadId();
    const auto db2 = c.DB2.serverThreadId();

    // No keep-alive while a message row is being written.
    int runs = 0;
    c.DB1.setTraceHook([&](const QString&) { ++runs; });
    {
        TDBSession::KeepAliveHold posting(c);
        c.HeartbeatTimerTimer();
    }
    EXPECT_EQ(runs, 0);
    EXPECT_NO_THROW(c.HeartbeatTimerTimer());
    EXPECT_EQ(runs, 1);

    db().killOtherSessions();
    bool raised = false;
    try {
        c.HeartbeatTimerTimer();
    } catch (const std::exception& e) {
        raised = true;
        c.Data1_HandleException(e);
    }
    EXPECT_TRUE(raised);
    ASSERT_TRUE(c.DB1.isConnected());
    ASSERT_TRUE(c.DB2.isConnected());
    EXPECT_NE(c.DB1.serverThreadId(), db1);
    EXPECT_NE(c.DB2.serverThreadId(), db2);
    EXPECT_TRUE(events_.contains("poll off"));
    EXPECT_EQ(events_.last(), "poll on");   // polling resumes after DB2 reopened
    EXPECT_TRUE(log.text().contains("*** HANDLE EXCEPTION: ERROR: Data1_HandleException() called class:EDatabaseError"));
    EXPECT_TRUE(log.text().contains("*** After DoReconnect(), Database DB2 reconnected OK."));
}

TEST_F(DbConnectionsLive, ApplySucceedsOnlyWithoutAFailedRow)
{
    TDBConnections c;
    connect(c);
    db().exec("DELETE FROM duty_userinfo");
    platform::ClientDataSet cds(&c.DB1);
    cds.setCommandText("SELECT duiID, duiDate, duiPRO_name FROM duty_userinfo");
    cds.setUpdateTable("duty_userinfo");
    cds.setKeyFields({"duiID"});
    ASSERT_TRUE(c.DoRefreshCDS(cds));
    for (const char* name : {"Jo", "Sam"}) {
        cds.insert();
        cds.setFieldValue("duiDate", QDate(2026, 6, 13));   // the second row breaks the one-row-a-day key
        cds.setFieldValue("duiPRO_name", name);
        cds.post();
    }
    EXPECT_FALSE(c.DoUpdateCDS(cds));
    EXPECT_EQ(cds.changeCount(), 1);
    EXPECT_EQ(db().value("SELECT COUNT(*) FROM duty_userinfo"), "1");
    EXPECT_FALSE(c.DoRefreshCDS(cds));   // the unsaved row is kept, not dropped by a reopen
    EXPECT_EQ(cds.changeCount(), 1);
}

TEST_F(DbConnectionsLive, DeleteProMsgsKeepsRowsFromTheGivenMoment)
{
    TDBConnections c;
    connect(c);
    // The moment counts in whole seconds.
    struct Case { QTime before; QString kept; };
    for (const Case& k : {Case{QTime(0, 0), "2,3"}, Case{QTime(0, 0, 0, 600), "2,3"}, Case{QTime(0, 0, 1), "3"}}) {
        db().exec("DELETE FROM pro_info; INSERT INTO pro_info (uiMsgID, uiLastUpdated) VALUES"
                  " (1, '2026-06-11 23:59:59'), (2, '2026-06-12 00:00:00'), (3, '2026-06-13 09:00:00')");
        EXPECT_TRUE(c.DELETE_ProMsgs(QDateTime(QDate(2026, 6, 12), k.before)));
        EXPECT_EQ(db().value("SELECT GROUP_CONCAT(uiMsgID ORDER BY uiMsgID) FROM pro_info"), k.kept)
            << k.before.toString("hh:mm:ss.zzz").toStdString();
    }
}

} // namespace

TEST_F(DbConnectionsLive, ALostServerShownGoesWhenItAnswersAgainWithoutATapOrARaceMessage)
{
    // Race control has nothing to send or poll (sign-on closed): the queue asks the server while
    // the line is shown, and the line goes once the server answers. A failure that is not a lost
    // server is not asked about.
    struct Case {
        const char* what;
        bool outage;
        bool probes;   // the probe runs
        bool gone;     // the line went
    };
    const Case cases[] = {{"a lost server", true, true, true}, {"a write refused", false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TDBConnections conns;
        connect(conns);
        conns.StartRaceWork();
        if (c.outage)
            conns.ShowOutage("Lost connection to MySQL Database!");
        else
            conns.ShowMySQLError("NOT stored in the database: result row (refused)");
        EXPECT_EQ(conns.OutageProbe.Enabled(), c.probes);
        conns.OutageProbe.Tick();   // nothing while it is off
        // The queue's answer comes as a posted event: waited for, with a generous bound.
        QElapsedTimer waited;
        waited.start();
        while (c.gone && !conns.ShownError().isEmpty() && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_EQ(conns.RaceWork.Pending(), 0);
        EXPECT_EQ(conns.ShownError().isEmpty(), c.gone) << conns.ShownError().toStdString();
        EXPECT_FALSE(conns.OutageProbe.Enabled());
        conns.CloseForShutDown();
    }
}

TEST_F(DbConnectionsLive, AServerThatStaysAwayIsLoggedAtABoundedRateAndItsReturnAtOnce)
{
    // 30 s of a dead server, reopened at every poll (72 tries): the log says it the first time and
    // then once every 10 s with how many tries it left out; the server's return is said at once.
    dbtest::LogCapture log;
    testsupport::FakeClock clock;
    TDBConnections c;
    connect(c);
    c.SetPause(TPause::None());
    const platform::ConnectionParams good = c.DB1.params();
    platform::ConnectionParams dead = good;
    dead.hostName = "127.0.0.1";
    dead.port = 1;   // refused at once
    c.DB1.setParams(dead);
    for (int i = 0; i < 72; ++i) {
        EXPECT_FALSE(c.DoReconnect(c.DB1));
        clock.advanceMs(30000 / 72);
    }
    const QString away = log.text();
    EXPECT_EQ(away.count("DB1 COULD NOT RECONNECT"), 3) << away.toStdString();
    EXPECT_EQ(away.count("DB1 COULD NOT RECONNECT (and 49 more like it in the last 10 s)"), 2) << away.toStdString();
    c.DB1.setParams(good);
    EXPECT_TRUE(c.DoReconnect(c.DB1));
    const QString back = log.text().mid(away.size());
    EXPECT_TRUE(back.contains("DB1 COULD NOT RECONNECT (and 43 more like it not written)")) << back.toStdString();
    EXPECT_TRUE(back.contains("DB1 reconnected OK.")) << back.toStdString();
    // Away again: said again at once.
    c.DB1.setParams(dead);
    EXPECT_FALSE(c.DoReconnect(c.DB1));
    EXPECT_EQ(log.text().mid(away.size() + back.size()).count("DB1 COULD NOT RECONNECT"), 1);
}

TEST_F(DbConnectionsLive, ARaceWriteOnTheQueueIsLoggedAsQueuedAndAsWrittenWhenTheServerTookIt)
{
    dbtest::LogCapture log;
    db().exec("DELETE FROM pro_info");
    TDBConnections c;
    connect(c);
    c.StartRaceWork();
    EXPECT_EQ(c.WriteRace("message 31", "INSERT INTO pro_info (uiMsgID, uiMsgInfo, uiBigStuff) VALUES (31, '', '')", {}),
              TDBConnections::TRaceWrite::Queued);
    ASSERT_TRUE(c.RaceWork.WaitIdle(10000));
    EXPECT_TRUE(log.text().contains("Database queue: written: message 31")) << log.text().toStdString();
    EXPECT_EQ(db().value("SELECT COUNT(*) FROM pro_info WHERE uiMsgID = 31"), "1");
    c.CloseForShutDown();
}
