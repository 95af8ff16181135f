// The training register on the server, the server's clock fixed with SET timestamp.
#include "platform/ui/touchkeyboard.h"
#include "tests/support/plover/registerdriver.h"
#include "signon/register.h"
#include "signon/utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include "tests/support/pictures.h"
#include "tests/support/plover/ploverfixture.h"

using namespace plovertest;
using namespace plover;

namespace {

// Each test gets an app created from a configuration whose DATADIR is data plus goodSection(),
// with all its connections made before the test body runs.
class RegisterTest : public PloverFixture {
protected:
    void SetUp() override
    {
        REQUIRE_TEST_SERVER();
        createApp("[Installation]\nDATADIR=data\n" + goodSection());
        connectAll();
    }
    TDM4& dm4() { return app->dm4(); }
    // SET timestamp is a per-session MySQL variable, so NOW() and CURDATE() on the DB4 connection
    // read `when` until it is set again; what dm4 decides about "today" and "active" follows this
    // clock.
    void at(const QString& when) { dm4().DB4.execute("SET timestamp = UNIX_TIMESTAMP(?)", {when}); }
    // Inserts one session row on the DB4 connection and returns the new traSessionID, narrowed to
    // int, so tests can compare it with ActiveSessionID.
    int session(const QString& name, const QString& date, const QString& start, const QString& end)
    {
        dm4().DB4.execute("INSERT INTO train_sessions (traSessionName, traSessionDate, traSessionStartTime, traSessionEndTime) "
                          "VALUES (?, ?, ?, ?)",
                          {name, date, start, end});
        return static_cast<int>(dm4().DB4.lastInsertId());
    }
    // Looks up a register entry by its full name; toInt gives 0 when no row comes back.
    int idOf(const QString& name) { return db->value("SELECT traRegID FROM train_register WHERE traRegName = '" + name + "'").toInt(); }
};

} // namespace

// With a session from 18:30 to 20:30, the traced times show it counts as active from some point
// between 40 and 25 minutes before the start, and no longer at 20:31.
TEST_F(RegisterTest, JoinAndLeaveTheSessionActiveNow)
{
    const int evening = session("Tuesday Coaching", "2026-06-09", "18:30:00", "20:30:00");
    // A second session with the same name a week earlier; it is never active today, but its
    // attendance feeds the count of sessions attended under this name.
    session("Tuesday Coaching", "2026-06-02", "18:30:00", "20:30:00");
    at("2026-06-09 17:50:00");   // 40 minutes before: not yet active
    EXPECT_FALSE(dm4().HaveActiveSessionForToday());
    at("2026-06-09 18:05:00");   // 25 minutes before: active
    ASSERT_TRUE(dm4().HaveActiveSessionForToday());
    // Of the two sessions named "Tuesday Coaching", only the one dated today is taken.
    EXPECT_EQ(dm4().ActiveSessionID, evening);
    EXPECT_EQ(dm4().ActiveSessionName, "Tuesday Coaching");

    ASSERT_TRUE(dm4().AddNewRegisterEntry("JS", "Jo Smith"));
    // A code and a name containing '%' are used by the FindRegistered checks below, where '%' must
    // be an ordinary character.
    ASSERT_TRUE(dm4().AddNewRegisterEntry("A%", "Al %Percent"));
    EXPECT_TRUE(dm4().RegisterNameExists("Jo Smith"));
    const int jo = idOf("Jo Smith");
    // an earlier attendance of this session name
    db->exec("INSERT INTO train_attends (trattSessID, trattRegID) SELECT traSessionID, " + QString::number(jo)
             + " FROM train_sessions WHERE traSessionDate = '2026-06-02'");
    // Joins the active evening session; with the 2026-06-02 attendance already present, the count
    // for the name is 2, which OrdinalText renders as "2nd".
    EXPECT_TRUE(dm4().AddToAttendsTbl(jo));
    EXPECT_EQ(OrdinalText(dm4().NumAttendedForSessionName("Tuesday Coaching", jo)), "2nd");
    // joined again (a join whose answer was lost, another station's): the person attends, once
    EXPECT_TRUE(dm4().AddToAttendsTbl(jo));
    // The second AddToAttendsTbl still reports true, but only one row exists for Jo and this
    // session.
    EXPECT_EQ(db->value("SELECT COUNT(*) FROM train_attends WHERE trattRegID = " + QString::number(jo)
                        + " AND trattSessID = " + QString::number(evening)),
              "1");
    // Marks Jo's attendance with a club boat of class Topper. AttendList then returns one entry,
    // since Jo is the only attendee of the active session.
    EXPECT_TRUE(dm4().UpdateAttendsTbl(jo, true, "Topper"));
    const auto list = dm4().AttendList();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_TRUE(list[0].clubBoat);
    EXPECT_EQ(list[0].boatClass, "Topper");

    // typed names are matched as they are
    EXPECT_EQ(dm4().FindRegistered("JS").size(), 1u);
    // "smi" finds "Jo Smith", so a part of the name matches regardless of case.
    EXPECT_EQ(dm4().FindRegistered("smi").size(), 1u);
    // "%Pe" finds only "Al %Percent": the '%' is matched literally, not as a wildcard.
    EXPECT_EQ(dm4().FindRegistered("%Pe").size(), 1u);
    // '_' is not a single-character wildcard either, so "_o Smith" matches nobody.
    EXPECT_EQ(dm4().FindRegistered("_o Smith").size(), 0u);
    // As a LIKE pattern "%%%" would match every name; here it matches none.
    EXPECT_EQ(dm4().FindRegistered("%%%").size(), 0u);

    // someone who attended is not removed; leaving twice reports the second
    EXPECT_GT(dm4().SessionsAttendedForID(jo), 0);
    EXPECT_TRUE(dm4().DeleteFromAttendTbl(jo));
    // TRegisterResult converts to bool for success and carries the reason for a failure in error.
    const plover::TRegisterResult leftAgain = dm4().DeleteFromAttendTbl(jo);
    EXPECT_FALSE(leftAgain);
    EXPECT_EQ(leftAgain.error, "not attending this session");
    // Al never attended anything, so the entry is removed when id, code and name all agree.
    EXPECT_TRUE(dm4().DeleteRegisterEntry(idOf("Al %Percent"), "A%", "Al %Percent"));
    // Jo has also attended, so this false alone does not show which rule refused.
    EXPECT_FALSE(dm4().DeleteRegisterEntry(idOf("Jo Smith"), "XX", "Jo Smith"));   // not that entry

    at("2026-06-09 20:31:00");   // after the end
    EXPECT_FALSE(dm4().HaveActiveSessionForToday());
}

TEST_F(RegisterTest, ASessionIsCreatedWhenNoneIsScheduledToday)
{
    // Before 10:15 on 2026-06-10 no session exists at all.
    at("2026-06-10 10:15:00");
    EXPECT_FALSE(dm4().HaveActiveSessionForToday());
    // AddNewSession with an empty name returns "<date> - No Name". It starts at the server's
    // current time and ends at 23:00:00, as the next line reads back, and it becomes the active
    // session.
    EXPECT_EQ(dm4().AddNewSession(""), "2026-06-10 - No Name");
    EXPECT_EQ(db->value("SELECT CONCAT(traSessionStartTime, '-', traSessionEndTime) FROM train_sessions"), "10:15:00-23:00:00");
    EXPECT_GT(dm4().ActiveSessionID, 0);
    // today already has one (not active at this hour): none is added
    at("2026-06-11 06:00:00");
    // The Morning session starts three hours after 06:00, outside the window in which a session
    // counts as active, yet its existence alone stops AddNewSession.
    session("Morning", "2026-06-11", "09:00:00", "11:00:00");
    // An empty return means nothing was added, and the count of 2 confirms this.
    EXPECT_EQ(dm4().AddNewSession(""), "");
    EXPECT_EQ(db->value("SELECT COUNT(*) FROM train_sessions"), "2");
}

TEST_F(RegisterTest, TheTrainingButtonOpensTheRegisterForTheActiveSession)
{
    // no session and none allowed: the helm is told
    app->dm1().Settings.AllowUnknownSessions = false;
    dm4().connectALL();
    at("2026-06-12 09:00:00");
    // No form handler is set here, so the only output expected is the sorry message through the
    // scripted dialogs.
    app->OpenRegister();
    EXPECT_TRUE(dialogs.texts().join("\n").contains("*** Sorry, there is no Session active for this time today!"));

    // allowed: a session is created, the window opens; a name is registered and joins
    app->dm1().Settings.AllowUnknownSessions = true;
    QString welcome;
    // The handler runs when OpenRegister shows the register form, and its return value becomes the
    // form's result.
    dialogs.onForm([&](QWidget& w) {
        auto& reg = static_cast<TRegister&>(w);
        RegisterDriver(reg).edNameSeek()->setText("jo smith");
        // Mode 0 is the state for a name that is not yet registered.
        EXPECT_EQ(reg.Mode(), 0);
        // This answers the confirmation form, which is shown from inside ActionKeyClick.
        dialogs.onForm([](QWidget&) { return int(platform::mrOk); });   // register? yes
        reg.ActionKeyClick();
        // After registering, the seek box holds the code made from "jo smith", the upper-cased
        // initials "JS".
        EXPECT_EQ(RegisterDriver(reg).edNameSeek()->text(), "JS");
        EXPECT_EQ(reg.Mode(), 1);           // found: Join Session
        reg.ActionKeyClick();
        welcome = reg.LastMessage;
        // Setting the text again re-evaluates the mode; Jo is now attending, which gives Mode 2.
        RegisterDriver(reg).edNameSeek()->setText("JS");
        EXPECT_EQ(reg.Mode(), 2);           // attending: Leave Session
        testsupport::KeepPicture(reg, "plover-register");
        RegisterDriver(reg).edNameSeek()->setText("x");
        reg.ActionKeyClick();               // a single word is not a name
        EXPECT_EQ(reg.LastMessage, " Must be FirstName + LastName");
        return platform::mrCancel;
    });
    app->OpenRegister();
    // The welcome capitalises the first name from "jo smith". Its session name is the one
    // AddNewSession makes, which shows that OpenRegister created the session because unknown
    // sessions were allowed.
    EXPECT_EQ(welcome, "Welcome Jo !, this is the 1st time you have joined the 2026-06-12 - No Name Sessions!");
    EXPECT_EQ(db->value("SELECT COUNT(*) FROM train_attends"), "1");
}

TEST_F(RegisterTest, TheKeyboardTypesAndActsAndDeleteRemovesOnlyNamesThatAttendedNothing)
{
    // the program folder's layout file is the one shipped in data/
    QFile shipped(testsupport::sourcePath("data/register-keyboard.layout"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    // The layout is copied into the temporary program folder's data directory, matching the
    // DATADIR=data the fixture configured.
    folder.write("data/register-keyboard.layout", QString::fromUtf8(shipped.readAll()));
    app->dm1().Settings.AllowUnknownSessions = true;
    at("2026-06-12 09:00:00");
    dm4().connectALL();
    ASSERT_TRUE(dm4().AddNewRegisterEntry("AB", "Ann Bell"));
    ASSERT_TRUE(dm4().AddNewRegisterEntry("CD", "Cy Dale"));
    dialogs.onForm([&](QWidget& w) -> int {
        auto& reg = static_cast<TRegister&>(w);
        // The test goes on only if the shipped layout loads with exactly 35 keys, because the key
        // numbers used below index into it.
        if (!reg.LoadKeybLayout() || RegisterDriver(reg).ASTKbd2()->KeyCount() != 35) {
            ADD_FAILURE() << "layout not loaded";
            return platform::mrCancel;
        }
        for (int key : {20, 30})   // Back, Clear
            EXPECT_EQ(RegisterDriver(reg).ASTKbd2()->KeyAt(key).value, key == 20 ? 8 : 0);
        for (int key : {11, 13})   // A, D: "AD" finds nobody
            RegisterDriver(reg).ASTKbd2()->PressKey(key);
        EXPECT_EQ(RegisterDriver(reg).edNameSeek()->text(), "AD");
        // Back removes the last typed character, turning "AD" into "A" before B is pressed.
        RegisterDriver(reg).ASTKbd2()->PressKey(20);   // back
        RegisterDriver(reg).ASTKbd2()->PressKey(26);   // B
        EXPECT_EQ(RegisterDriver(reg).edNameSeek()->text(), "AB");
        // The caption of key 31 follows the form's mode; "AB" is a registered name that is not
        // attending, so it reads Join Session.
        EXPECT_EQ(RegisterDriver(reg).ASTKbd2()->KeyAt(31).caption, "Join Session");
        RegisterDriver(reg).ASTKbd2()->PressKey(31);   // OK: Ann joins
        EXPECT_EQ(db->value("SELECT COUNT(*) FROM train_attends"), "1");
        // Ann attended: not removed
        RegisterDriver(reg).edNameSeek()->setText("AB");
        // No confirmation handler is set, so the refusal comes before any question is asked.
        reg.ASTBtnRegDeleteClick();
        EXPECT_EQ(reg.LastMessage, "Cannot remove Ann Bell from Registered list as they have attended some Sessions");
        EXPECT_TRUE(dm4().RegisterNameExists("Ann Bell"));
        // Cy never attended: removed after the question
        RegisterDriver(reg).edNameSeek()->setText("CD");
        dialogs.onForm([](QWidget&) { return int(platform::mrOk); });
        // After the yes answer Cy's entry is removed, and the seek box is emptied as well.
        reg.ASTBtnRegDeleteClick();
        EXPECT_FALSE(dm4().RegisterNameExists("Cy Dale"));
        EXPECT_TRUE(RegisterDriver(reg).edNameSeek()->text().isEmpty());
        RegisterDriver(reg).edNameSeek()->setText("xy");
        RegisterDriver(reg).ASTKbd2()->PressKey(30);   // Clear
        EXPECT_TRUE(RegisterDriver(reg).edNameSeek()->text().isEmpty());
        return platform::mrCancel;
    });
    app->OpenRegister();
}
