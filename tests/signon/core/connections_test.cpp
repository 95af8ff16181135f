// Plover's connections: settings, the exception handler's recovery, the session's policy.
#include "tests/support/plover/ploverfixture.h"

#include "platform/os/dispatch.h"
#include "signon/utils.h"


using namespace plovertest;
using namespace plover;

namespace {

// Builds a Plover app from an installation section plus goodSection(), connects it, then opens the
// message data sets and starts polling, the state the reconnect tests expect to be restored.
class ConnectionsTest : public PloverFixture {
protected:
    void startConnected()
    {
        createApp("[Installation]\nDATADIR=data\n" + goodSection());
        connectAll();
        app->dm3().OpenMessageDataSets();
        app->dm3().StartPolling();
    }
};

} // namespace

TEST_F(ConnectionsTest, SettingsListIsReadWithoutRegardToCaseAndThePasswordIsNeverLogged)
{
    // The keys' case is ignored: "database", "HOSTNAME" and "user_name" all reach the connection
    // parameters, and DB1KeepConnection=1 reads as true.
    createApp("[Installation]\n");
    TDM1& dm1 = app->dm1();
    EXPECT_TRUE(dm1.ApplyDBSettings({"database=racing", "HOSTNAME=club", "user_name=sue", "Password=Secret-9",
                                     "ConnectTimeout=7", "DB1KeepConnection=1", "ServerSharePath=/srv/logs"}));
    EXPECT_EQ(dm1.DB1.params().database, "racing");
    EXPECT_EQ(dm1.DB1.params().hostName, "club");
    EXPECT_EQ(dm1.DB1.params().connectTimeout, 7);
    EXPECT_TRUE(dm1.DB1KeepConnection);
    EXPECT_EQ(dm1.gsServerSharePath, "/srv/logs");
    EXPECT_TRUE(dm1.RunTimeConnStringSet);
    EXPECT_TRUE(logText().contains("Password:********"));
    EXPECT_FALSE(logText().contains("Secret-9"));
    // without a share path the built-in one stays, and the log says so
    EXPECT_TRUE(dm1.ApplyDBSettings({"database=racing", "HostName=club", "User_Name=sue", "Password=x"}));
    // The second call still returns true; the logged error names /srv/logs, the path from the
    // first call.
    EXPECT_TRUE(logText().contains("***ERROR*** Server share path NOT FOUND: /srv/logs"));
}

TEST_F(ConnectionsTest, RaceDataConnectionIsRefusedUntilTheSettingsWereApplied)
{
    // A bare installation section applies no database settings, so RunTimeConnStringSet stays
    // false and OpenDB1 refuses before connecting, saying so in a dialog.
    createApp("[Installation]\n");
    EXPECT_FALSE(app->dm1().OpenDB1());
    EXPECT_FALSE(app->dm1().DB1.isConnected());
    EXPECT_TRUE(dialogs.texts().join("\n").contains("RunTimeConnStringSet is false - INI DB params not loaded - Aborting"));
}

TEST_F(ConnectionsTest, OtherExceptionsAreShownOnceUntilADatabaseErrorWasHandled)
{
    createApp("[Installation]\n");
    // Dispatch runs the lambda so that its exception reaches the application's handler instead of
    // the test.
    auto raise = [](const char* what) {
        platform::Dispatch(nullptr, [what] { throw std::runtime_error(what); });
    };
    raise("first");
    raise("second");
    // Of two runtime errors in a row, only the first produces a dialog.
    QStringList shown = dialogs.texts();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0], "*** FATAL ERROR you may need to restart the pc - DataException:first");
    // a handled database error (not a lost connection) lets the next one be shown again
    platform::Dispatch(nullptr, [] { throw platform::DbError(1064, "You have an error in your SQL syntax"); });
    raise("third");
    shown = dialogs.texts();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown[1].endsWith("DataException:third"));
    const QString log = logText();
    // Each of the three runtime errors logs this line once; the database error is logged on its
    // own line instead.
    EXPECT_EQ(log.count("*** FATAL ERROR: DM1.Exception_DataHandler does not know how to handle this ****"), 3);
    EXPECT_TRUE(log.contains("*** DATABASE ERROR at "));
}

TEST_F(ConnectionsTest, LostConnectionFoundByTheKeepAliveReconnectsBothAndPollsAgain)
{
    // killOtherSessions ends server sessions other than the test's own; at least three must go.
    REQUIRE_TEST_SERVER();
    startConnected();
    TDM1& dm1 = app->dm1();
    TDM3& dm3 = app->dm3();
    // The server thread ids are kept so that new ids afterwards prove both connections were really
    // remade.
    const unsigned long before1 = dm1.DB1.serverThreadId();
    const unsigned long before2 = dm3.DB2.serverThreadId();
    int lost = 0;
    QObject::connect(&dm1, &TDM1::connectionLost, &dm1, [&lost] { ++lost; });
    EXPECT_GE(db->killOtherSessions(), 3);
    // the keep-alive tick fails; its exception reaches the application's handler
    platform::Dispatch(nullptr, [&] { dm1.Session.HeartbeatTimerTimer(); });
    // Two connections are lost, yet connectionLost fires only once; both are reconnected and
    // polling and the message data sets are back.
    EXPECT_EQ(lost, 1);
    EXPECT_TRUE(dm1.DB1.isConnected());
    EXPECT_TRUE(dm3.DB2.isConnected());
    EXPECT_NE(dm1.DB1.serverThreadId(), before1);
    EXPECT_NE(dm3.DB2.serverThreadId(), before2);
    EXPECT_TRUE(dm3.IsPolling());
    EXPECT_TRUE(dm3.MessageDataSetsOpen());
    const QString log = logText();
    EXPECT_TRUE(log.contains("cant connect to MySQL - trying to reconnect"));
    EXPECT_TRUE(log.contains("*** After DoReconnect(), Database DB1 reconnected OK."));
    EXPECT_TRUE(log.contains("*** After DoReconnect(), Database DB2 reconnected OK."));
    EXPECT_TRUE(dialogs.shown().empty());   // nothing for the helm to answer
    // This tick runs directly, without Dispatch, so any exception it throws fails the test.
    dm1.Session.HeartbeatTimerTimer();      // and the next keep-alive works
}

TEST_F(ConnectionsTest, EditedRowsReconnectOnlyAfterALostConnection)
{
    REQUIRE_TEST_SERVER();
    startConnected();
    TDM1& dm1 = app->dm1();
    db->exec("INSERT INTO train_register (traRegID, traRegInitials, traRegName) VALUES (1, 'AL', 'Ann Lee'), "
             "(2, 'BD', 'Bo Day')");
    platform::ClientDataSet cds(&dm1.DB1);
    cds.setCommandText("SELECT traRegID, traRegInitials, traRegName FROM train_register ORDER BY traRegID");
    cds.setUpdateTable("train_register");
    cds.setKeyFields({"traRegID"});
    cds.open();
    cds.last();
    cds.edit();
    // The last row's key is set to 1, which the first row already holds, so the update fails for a
    // reason a reconnect cannot cure.
    cds.setFieldValue("traRegID", 1);   // a key already taken: every attempt fails the same way
    cds.post();
    int reconnects = 0;
    QObject::connect(&dm1.Session, &TDBSession::reconnecting, &dm1, [&reconnects] { ++reconnects; });
    // Under Plover's policy this failure is no lost connection, so DoUpdateCDS tries no reconnect
    // and returns false.
    EXPECT_FALSE(dm1.Session.DoUpdateCDS(cds, dm1.DB1));
    EXPECT_EQ(reconnects, 0);
    EXPECT_EQ(cds.changeCount(), 1);   // the change is kept, not lost
    // Kestrel's policy reconnects after any failed attempt
    dm1.Session.SetPolicy(TDBSessionPolicy{});
    EXPECT_FALSE(dm1.Session.DoUpdateCDS(cds, dm1.DB1));
    EXPECT_EQ(reconnects, 1);
}

TEST_F(ConnectionsTest, OldSignOnRowsAreDeletedWithTheRetryRule)
{
    REQUIRE_TEST_SERVER();
    startConnected();
    // Row 1 carries a fixed old time and row 2 the current time, so a cutoff at today's midnight
    // deletes only row 1.
    db->exec("INSERT INTO so_info (uiMsgID, uiLastUpdated) VALUES (1, '2026-01-01 10:00:00'), (2, NOW())");
    EXPECT_GE(db->killOtherSessions(), 1);   // the first attempt meets a lost connection
    // Success after a lost first attempt shows the delete was retried on a new connection, and the
    // so_info data set is open again.
    EXPECT_TRUE(app->dm1().DELETE_SoMsgs(QDateTime(TodayDate(), QTime(0, 0))));
    EXPECT_EQ(db->value("SELECT GROUP_CONCAT(uiMsgID) FROM so_info"), "2");
    EXPECT_TRUE(app->dm3().cds_SoInfo.active());
    // a failure is reported as one, never as done
    db->exec("DROP TABLE so_info");
    // With the table gone every attempt fails, so DELETE_SoMsgs returns false and logs the reason.
    EXPECT_FALSE(app->dm1().DELETE_SoMsgs(QDateTime(TodayDate(), QTime(0, 0))));
    EXPECT_TRUE(logText().contains("*** DELETE_SoMsgs(): old so_info rows were not deleted: "));
}
