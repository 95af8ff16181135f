// The link's connection failing under a message, the log copy after the messages that ask for it,
// and the helm-name list.
#include "tests/kestrelcore/msglink/linkfixture.h"
#include "tests/support/scripteddialogs.h"

#include <QDirIterator>
#include <QTemporaryDir>

using namespace msglinktest;

class LinkConnection : public LinkFixture {
protected:
    // Counts the pro_info rows for one message id, so a test can tell a message written once from
    // one that was lost or written twice by a retry.
    int count(int msgId) { return db->value("SELECT COUNT(*) FROM pro_info WHERE uiMsgID = " + QString::number(msgId)).toInt(); }
    testsupport::ScriptedDialogs dialogs;   // the reconnect's error boxes
};

TEST_F(LinkConnection, SessionKilledBeforeAMessage)
{
    dm2->StartPolling();
    // Kills every other session, DM2's included. Requiring at least one kill makes sure the next
    // message really meets a dead connection.
    ASSERT_GE(db->killOtherSessions(), 1);
    // The call still succeeds and leaves exactly one row, so the link reopened its connection and
    // wrote the message once.
    EXPECT_TRUE(dm2->SetTxMsgRec(12, QString()));
    EXPECT_EQ(count(12), 1);
    EXPECT_TRUE(dm2->MsgPollTimer.Enabled());   // polling paused for the reconnect, then restored
    EXPECT_TRUE(dm2->SetTxMsgRec(22, QString()));
    // Both 12 and 22 are present, so the reopened connection keeps working for later messages.
    EXPECT_EQ(rows("pro_info").size(), 2);
}

TEST_F(LinkConnection, ReplyLostAfterTheInsertWasCommitted)
{
    // Writes a first message so that TxMsgRec.ID and the table already hold a row before the lost
    // reply.
    ASSERT_TRUE(dm2->SetTxMsgRec(1));
    // The insert reaches the server, then the session dies before the reply comes back.
    bool done = false;
    // On DM2's first pro_info insert, the hook writes message 12 over the test's own connection
    // and kills DM2's session. The server then holds the row while DM2's call fails.
    conns.DB2.setTraceHook([&](const QString& sql) {
        // The done flag limits this to the first insert, so the link's own retry is not disturbed.
        if (done || !sql.startsWith("INSERT INTO pro_info"))
            return;
        done = true;
        db->exec("INSERT INTO pro_info (uiMsgID, uiMsgInfo, uiBigStuff) VALUES "
                 "(12, 'Race 2#Spring Series#14:30', 'Next Event: Race 2 Spring Series 14:30')");
        db->killOtherSessions();
    });
    EXPECT_TRUE(dm2->SetTxMsgRec(12, QString()));
    EXPECT_TRUE(done);
    EXPECT_EQ(count(12), 1);   // not written twice
    // The link takes the id of the row already on the server instead of inserting a second one.
    EXPECT_EQ(dm2->TxMsgRec.ID, newestId("pro_info"));
    EXPECT_TRUE(dm2->SetTxMsgRec(22, QString()));
    // Only 22 lies above 12's recorded id, which shows that the id was the right one.
    EXPECT_EQ(rows("pro_info", dm2->TxMsgRec.ID - 1).size(), 1);
    EXPECT_EQ(count(22), 1);
}

TEST_F(LinkConnection, FailedMessageIsReportedAndNeverSentLater)
{
    const platform::ConnectionParams good = conns.DB2.params();
    platform::ConnectionParams bad = good;
    bad.port = 1;   // nothing listens there: every reopen fails
    conns.DB2.setParams(bad);
    // Kills DM2's session so that the next message needs a reopen, and the bad port makes that
    // reopen fail.
    db->killOtherSessions();

    TProSoRecord rec{0, 12, "a", "b", {}};
    EXPECT_FALSE(dm2->PostTxMsgRec(rec));
    EXPECT_FALSE(dm2->SetTxMsgRec(12, QString()));
    // The posting flag is cleared after the failure, so it cannot block later messages.
    EXPECT_FALSE(dm2->IsPostingMsg);
    const QString log = logText();
    EXPECT_TRUE(log.contains("*** Exception in PostTxMsgRec() - "));
    EXPECT_TRUE(log.contains("***Posting msg 12 to Plover.. FAILED!!!!"));
    // The INFO line is absent because message 12 never reached the table.
    EXPECT_FALSE(log.contains("(INFO: PRO COMMAND 12 to SignOnPC )"));

    conns.DB2.setParams(good);   // the server is back
    EXPECT_TRUE(dm2->SetTxMsgRec(22, QString()));
    // Only 22 is present: the failed 12 was not kept and sent again after the server returned.
    EXPECT_EQ(rows("pro_info"), QStringList{"22|Race 2#Spring Series#14:30|"
                                            "[Flight1=Lasers#Flight2=Toppers#Flight3=Handicap#Flight4=#Flight5=#Flight6=#]"});
}

TEST_F(LinkConnection, LogsCopiedAfterFinishAndWithDetailedLogsAfterLaterMessages)
{
    QTemporaryDir share;
    SetServerSharePathSource([&] { return share.path(); });
    // Counts .log files anywhere under the share, subfolders included.
    auto copies = [&] {
        int n = 0;
        for (QDirIterator it(share.path(), {"*.log"}, QDir::Files, QDirIterator::Subdirectories); it.hasNext(); it.next())
            ++n;
        return n;
    };
    struct Case { int level; int id; bool copied; };
    // At level 1 only 82 leads to a copy. At level 2, 92 and 62 also do. At level 4, 41 leads to
    // none.
    for (const Case& c : {Case{1, 62, false}, Case{1, 72, false}, Case{1, 82, true}, Case{2, 92, true},
                          Case{2, 62, true}, Case{4, 41, false}}) {
        SCOPED_TRACE("level " + std::to_string(c.level) + " id " + std::to_string(c.id));
        // Empties the share for each case so that a copy from the previous case is not counted.
        QDir(share.path()).removeRecursively();
        QDir().mkpath(share.path());
        SetLogLevel(c.level);
        // Puts a line in the log so there is a file to copy.
        LogMsg("a line for the copy", 0);
        ASSERT_TRUE(dm2->SetTxMsgRec(c.id, " x"));
        EXPECT_EQ(copies() > 0, c.copied);
    }
    // Clears the source because its lambda refers to share, which is destroyed at the end of the
    // test.
    SetServerSharePathSource({});
}

TEST_F(LinkConnection, HelmNamesOncePerNameOnStrictServers)
{
    // Alice helms boats 2 and 4, and boat 2 sails in both events, so her name comes back more than
    // once unless the query groups it.
    db->exec("INSERT INTO tblclasses (clsID, clsName) VALUES (1, 'Laser'), (2, 'Topper');"
             "INSERT INTO tblevents (evtID, evtName) VALUES (1, 'Spring Series'), (2, 'Autumn');"
             "INSERT INTO tblboats (boaID, boaClass, boaSailNumber, boaHelmName) VALUES "
             "(1, 1, '100', 'Carol'), (2, 2, '7', 'Alice'), (3, 1, '200', 'Bob'), (4, 2, '8', 'Alice');"
             "INSERT INTO tblboatplaces (bplBoat, bplEvent) VALUES (1, 1), (2, 1), (3, 2), (4, 2), (2, 2)");
    // ONLY_FULL_GROUP_BY makes the server reject any selected column that is neither grouped nor
    // aggregated. HelmNames must still succeed on such a server.
    conns.DB2.execute("SET SESSION sql_mode = CONCAT(@@sql_mode, ',ONLY_FULL_GROUP_BY')");
    EXPECT_EQ(dm2->HelmNames(), (QStringList{"Alice", "Bob", "Carol"}));
}

TEST_F(LinkConnection, InsertRefusedOnceIsWrittenOnAFreshConnection)
{
    // The server refuses the insert in this session only (the session's own variable): a second
    // try on the same session would fail again.
    db->exec("CREATE TRIGGER trg_test_refuse BEFORE INSERT ON pro_info FOR EACH ROW "
             "BEGIN IF @refuse_insert = 1 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'; END IF; END");
    // The variable exists only in DM2's current session, so a freshly opened connection is not
    // refused.
    conns.DB2.execute("SET @refuse_insert = 1");
    EXPECT_TRUE(dm2->SetTxMsgRec(12, QString()));
    EXPECT_EQ(count(12), 1);
    const QString log = logText();
    EXPECT_TRUE(log.contains("*** DSProvSOUpdateError called - details are:"));
    EXPECT_TRUE(log.contains(" UpdateKind:ukInsert (original exception msg was:"));
    EXPECT_TRUE(log.contains("    (INFO: PRO COMMAND 12 to SignOnPC )"));
}

TEST_F(LinkConnection, TextsLongerThanTheColumnsAreCutNotRefused)
{
    // Strict mode turns an over-long text into an error, so the link itself must cut the text to
    // fit.
    conns.DB2.execute("SET SESSION sql_mode = CONCAT(@@sql_mode, ',STRICT_ALL_TABLES')");
    struct Case { int id; QString big; int infoLen, bigLen; };
    const QString pair = QString::fromUtf8("\xF0\x9F\x98\x80");   // one character, two UTF-16 halves
    // In the third case, 749 z's plus one pair make 750 characters but 751 UTF-16 units. The
    // expected 749 shows that the pair is dropped whole instead of being split.
    for (const Case& c : {Case{400, QString(800, 'x'), 750, 40},
                          Case{72, QString(2970, 'y') + pair.repeated(20), 26, 2995},
                          Case{400, QString(749, 'z') + pair, 749, 40}}) {
        SCOPED_TRACE("id " + std::to_string(c.id));
        ASSERT_TRUE(dm2->SetTxMsgRec(c.id, c.big));
        // The newest uiID is the row just written for this case.
        const auto r = db->query("SELECT CHAR_LENGTH(uiMsgInfo), CHAR_LENGTH(uiBigStuff) FROM pro_info "
                                 "ORDER BY uiID DESC LIMIT 1");
        EXPECT_EQ(r[0], (QStringList{QString::number(c.infoLen), QString::number(c.bigLen)}));
    }
}
