// The training register while the server hangs for longer than any wait of one tap (as a server
// that hung for 40 s): every tap in the hang is told that the database did not answer, within
// one read time-out and one reconnect, and once the server answers again the open window works
// on without being closed: joining, leaving and the Training Registration button. A join or leave
// sent without an answer is not told as failed: the window says what became of it once the server
// answers. The station's connections reach the server through a relay of the test's own that hangs
// on demand.
#include "tests/support/plover/relayfixture.h"
#include "tests/support/plover/registerdriver.h"

#include "platform/ui/stringgrid.h"
#include "signon/core/dm3.h"
#include "signon/core/dm4.h"
#include "signon/core/racelist.h"
#include "signon/register.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QListWidget>

#include <memory>

using namespace plovertest;
using namespace plover;

namespace {

// The time-outs the station runs with here (seconds): the hang outlasts many of them.
constexpr int kTimeout = 1;
constexpr int kReadTimeout = kTimeout;
constexpr int kConnectTimeout = kTimeout;

class RegisterHangTest : public PloverRelayFixture {
protected:
    void SetUp() override
    {
        REQUIRE_TEST_SERVER();
        ASSERT_NO_FATAL_FAILURE(createAppThroughRelay(kTimeout));
        connectAll();
        ASSERT_EQ(app->dm4().DB4.params().port, unsigned(proxy->port()));
        // a session active all day by the server's clock
        db->exec("INSERT INTO train_sessions (traSessionName, traSessionDate, traSessionStartTime, traSessionEndTime) "
                 "VALUES ('Tuesday Coaching', CURDATE(), '00:00:00', '23:59:59')");
        db->exec("INSERT INTO train_register (traRegInitials, traRegName) VALUES ('JS', 'Jo Smith'), ('AB', 'Ann Bell')");
        ASSERT_TRUE(app->dm4().HaveActiveSessionForToday());
        reg = std::make_unique<TRegister>(app->dm4());
        reg->resize(1024, 700);
        reg->show();
        reg->FormActivate();
    }
    void TearDown() override
    {
        if (proxy)
            proxy->resume();
        reg.reset();
        PloverRelayFixture::TearDown();
    }
    // A finger on the person's name in the register (the search empty: every name listed).
    void touch(const QString& name)
    {
        QListWidget& list = *RegisterDriver(*reg).AdvRegGrid();
        for (int r = 0; r < list.count(); ++r)
            if (list.item(r)->data(Qt::UserRole + 1).toString() == name) {
                reg->AdvRegGridClickCell(r);
                return;
            }
        ADD_FAILURE() << name.toStdString() << " is not listed";
    }
    QStringList attending() const
    {
        QStringList names;
        const platform::TStringGrid& g = *RegisterDriver(*reg).AdvAttendsGrid();
        for (int r = 1; r < g.RowCount(); ++r)
            names << g.Cells(TRegister::acName, r);
        return names;
    }
    QString attendsInDb() { return db->value("SELECT GROUP_CONCAT(trattRegID) FROM train_attends"); }
    // The hung server answers again, having run the statement it held (`ran`, done here surely,
    // whenever the relay passes it on) or lost it with the connections; the station's next poll
    // hears it. What the window said before is cleared.
    void serverAnswersAgain(bool ranIt, const QString& ran)
    {
        if (ranIt) {
            proxy->resume();
            db->exec(ran);
        } else {
            proxy->kill();
            proxy->resume();
        }
        turnTheEventLoop();
        dialogs.clear();
        app->dm3().ProMsgPollTimerTimer();
        turnTheEventLoop();
    }

    std::unique_ptr<TRegister> reg;
};

} // namespace

TEST_F(RegisterHangTest, TapsInALongHangAreToldAndTheOpenWindowWorksOnceTheServerIsBack)
{
    ASSERT_EQ(RegisterDriver(*reg).AdvRegGrid()->count(), 2);
    dialogs.clear();
    proxy->hang();
    // the Training Registration button in the hang: the server did not say that no session is
    // active (a read: nothing the relay holds back would write once it goes on)
    app->OpenRegister();
    EXPECT_EQ(dialogs.texts(), QStringList{kDatabaseDidNotAnswer});
    // several taps through the hang, each its own command (the button's read lost the connection,
    // which the hang does not let reopen: no join is sent, and none can be taken later)
    for (int tap = 0; tap < 3; ++tap) {
        SCOPED_TRACE(tap);
        turnTheEventLoop();
        dialogs.clear();
        QElapsedTimer waited;
        waited.start();
        touch("Jo Smith");
        EXPECT_LT(waited.elapsed(), (kReadTimeout + kConnectTimeout) * 1000 + 2500);
        EXPECT_EQ(dialogs.texts(), QStringList{"Jo Smith could not join the session: " + kRegisterNoAnswer});
    }
    EXPECT_EQ(attendsInDb(), "");

    proxy->resume();
    turnTheEventLoop();
    dialogs.clear();
    touch("Jo Smith");
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts()[0].startsWith("<B>Welcome Jo !</B>")) << dialogs.texts()[0].toStdString();
    EXPECT_EQ(attending(), QStringList{"Jo Smith"});
    EXPECT_EQ(attendsInDb(), db->value("SELECT traRegID FROM train_register WHERE traRegName = 'Jo Smith'"));

    // touched again: she is asked to leave, and leaves
    turnTheEventLoop();
    dialogs.clear();
    dialogs.onForm([](QWidget&) { return int(platform::mrOk); });
    touch("Jo Smith");
    EXPECT_EQ(dialogs.texts(), QStringList{"SOConfirm"});
    EXPECT_TRUE(attending().isEmpty());
    EXPECT_EQ(attendsInDb(), "");

    // the button opens the register for the active session
    turnTheEventLoop();
    dialogs.clear();
    dialogs.onForm([](QWidget&) { return int(platform::mrCancel); });
    app->OpenRegister();
    EXPECT_EQ(dialogs.texts(), QStringList{"Register"});
}

TEST_F(RegisterHangTest, AChangeTheServerDidNotAnswerIsToldAsNotKnownAndWhatBecameOfItOnceItAnswers)
{
    // The helm's join or leave is sent and the server stops answering before it answers: she is
    // told that the answer has not come, not that it failed. Once the server answers again (the
    // station's next poll of race control's messages) the window reads what the server did with
    // it, says so, and the list shows it; what she is told to do then is right.
    const QString jo = db->value("SELECT traRegID FROM train_register WHERE traRegName = 'Jo Smith'");
    const QString joAttends = "INSERT IGNORE INTO train_attends (trattSessID, trattRegID) SELECT traSessionID, " + jo +
                              " FROM train_sessions";
    const struct {
        const char* what;
        bool attendsBefore;
        bool serverRanIt;   // it ran the held statement when it answered again; else it died with it
        QStringList attendingAfter;
        QString told;       // the start of what the window says once the server answers
    } cases[] = {
        {"a join the server ran", false, true, {"Jo Smith"}, "<B>Welcome Jo !</B>"},
        {"a join the server lost", false, false, {}, "Jo Smith did NOT join the session - please tap your name again"},
        {"a leave the server ran", true, true, {}, "Jo Smith has left the session"},
        {"a leave the server lost", true, false, {"Jo Smith"}, "Jo Smith is still in the session - tap your name again to leave"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        db->exec("DELETE FROM train_attends");
        if (c.attendsBefore)
            db->exec(joAttends);
        reg->FormActivate();
        ASSERT_EQ(attending(), c.attendsBefore ? QStringList{"Jo Smith"} : QStringList{});
        turnTheEventLoop();
        dialogs.clear();
        if (c.attendsBefore)
            dialogs.onForm([](QWidget&) { return int(platform::mrOk); });   // yes, she leaves
        proxy->hang();
        touch("Jo Smith");
        ASSERT_FALSE(dialogs.texts().isEmpty());
        EXPECT_EQ(dialogs.texts().last(), "Jo Smith: " + kRegisterNotAnsweredYet);
        EXPECT_TRUE(app->dm4().HasUnsettled());

        serverAnswersAgain(c.serverRanIt, c.attendsBefore ? "DELETE FROM train_attends" : joAttends);
        ASSERT_EQ(dialogs.texts().size(), 1) << dialogs.texts().join(" | ").toStdString();
        EXPECT_TRUE(dialogs.texts()[0].startsWith(c.told)) << dialogs.texts()[0].toStdString();
        EXPECT_EQ(attending(), c.attendingAfter);
        EXPECT_FALSE(app->dm4().HasUnsettled());
    }
}

TEST_F(RegisterHangTest, AClubBoatTheServerDidNotAnswerIsToldAsNotKnownAndThenAsItWasTaken)
{
    // Club Boat ticked while the server stops answering: not told "NOT saved" while the server may
    // still note it; once it answers, the window says whether it was noted.
    const QString jo = db->value("SELECT traRegID FROM train_register WHERE traRegName = 'Jo Smith'");
    const QString clubBoat = "UPDATE train_attends SET trattClubBoat = 1 WHERE trattRegID = " + jo;
    const struct {
        const char* what;
        bool serverRanIt;
        QString told;
        QString stored;
    } cases[] = {
        {"noted when the server answered", true, "The club boat of Jo Smith was saved", "1"},
        {"lost with the connection", false, "The club boat of Jo Smith was NOT saved", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        db->exec("DELETE FROM train_attends");
        db->exec("INSERT INTO train_attends (trattSessID, trattRegID) SELECT traSessionID, " + jo + " FROM train_sessions");
        reg->FormActivate();
        ASSERT_EQ(attending(), QStringList{"Jo Smith"});
        turnTheEventLoop();
        dialogs.clear();
        proxy->hang();
        RegisterDriver(*reg).AdvAttendsGrid()->ClickCell(TRegister::acClubBoat, 1);
        ASSERT_FALSE(dialogs.texts().isEmpty());
        EXPECT_EQ(dialogs.texts().last(), "Jo Smith: " + kRegisterNotAnsweredYet) << dialogs.texts().join(" | ").toStdString();
        serverAnswersAgain(c.serverRanIt, clubBoat);
        ASSERT_EQ(dialogs.texts().size(), 1) << dialogs.texts().join(" | ").toStdString();
        EXPECT_TRUE(dialogs.texts()[0].startsWith(c.told)) << dialogs.texts()[0].toStdString();
        EXPECT_EQ(db->value("SELECT trattClubBoat FROM train_attends WHERE trattRegID = " + jo), c.stored);
        EXPECT_FALSE(app->dm4().HasUnsettled());
    }
}

TEST_F(RegisterHangTest, AJoinTheServerRunsOnlyAfterTheHangLeavesTheHelmAttendingAndListed)
{
    // The join is sent and the server stops answering before it runs it. The server runs the held
    // join once it answers again; a tap of hers before the station hears of it meets the row
    // written meanwhile: she attends, and the list shows her.
    const QString jo = db->value("SELECT traRegID FROM train_register WHERE traRegName = 'Jo Smith'");
    dialogs.clear();
    proxy->hang();
    touch("Jo Smith");
    EXPECT_EQ(dialogs.texts(), QStringList{"Jo Smith: " + kRegisterNotAnsweredYet});
    EXPECT_TRUE(attending().isEmpty());
    // the server answers again and runs the join it was sent before it stopped answering
    proxy->resume();
    db->exec("INSERT IGNORE INTO train_attends (trattSessID, trattRegID) SELECT traSessionID, " + jo
             + " FROM train_sessions");
    ASSERT_EQ(attendsInDb(), jo);

    turnTheEventLoop();
    dialogs.clear();
    touch("Jo Smith");
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts()[0].startsWith("<B>Welcome Jo !</B>")) << dialogs.texts()[0].toStdString();
    EXPECT_EQ(attending(), QStringList{"Jo Smith"});
    EXPECT_EQ(attendsInDb(), jo);
}
