// The training register on the screen, by taps alone: Training Registration on the front window
// opens it; a finger on a name joins the session (the welcome box, OK), and "People Attending"
// shows the person at once; a finger on the same name again asks to leave (Yes), and the list
// follows; a second person joins the same way; End Session closes the window.
#include "tests/desktop/bench.h"
#include "tests/support/plover/ploverfixture.h"
#include "tests/support/plover/registerdriver.h"
#include "tests/support/widgetlookup.h"

#include "platform/ui/buttons.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/stringgrid.h"
#include "signon/register.h"

#include <QListWidget>

using namespace desktop;
using plover::TRegister;

namespace {

class RegisterOnTheScreen : public plovertest::PloverFixture {
protected:
    void SetUp() override
    {
        REQUIRE_TEST_SERVER();
        createApp("[Installation]\nDATADIR=data\n" + goodSection());
        connectAll();
        // a session active all day by the server's clock, and two registered people
        db->exec("INSERT INTO train_sessions (traSessionName, traSessionDate, traSessionStartTime, traSessionEndTime) "
                 "VALUES ('Tuesday Coaching', CURDATE(), '00:00:00', '23:59:59')");
        db->exec("INSERT INTO train_register (traRegInitials, traRegName) VALUES ('JS', 'Jo Smith'), ('AB', 'Ann Bell')");
        platform::setDialogService(nullptr);   // real boxes
        app->soMain().Show();
        ASSERT_TRUE(WaitFor("the front window active", [this] { return app->soMain().isActiveWindow(); }));
    }
    void TearDown() override
    {
        CloseModalWindows();
        if (app)
            app->soMain().hide();
        PloverFixture::TearDown();
    }

    // A finger on the person's name in the register's list.
    static void tapName(TRegister& reg, const QString& name)
    {
        QListWidget& names = *plovertest::RegisterDriver(reg).AdvRegGrid();
        for (int r = 0; r < names.count(); ++r)
            if (names.item(r)->data(Qt::UserRole + 1).toString() == name) {
                names.scrollToItem(names.item(r));
                Tap(*names.viewport(), names.visualItemRect(names.item(r)).center());
                return;
            }
        ADD_FAILURE() << name.toStdString() << " is not listed\n" << OnScreen().toStdString();
    }
    static QStringList attending(const TRegister& reg)
    {
        QStringList names;
        const platform::TStringGrid& g = *plovertest::RegisterDriver(reg).AdvAttendsGrid();
        for (int r = 1; r < g.RowCount(); ++r)
            names << g.Cells(TRegister::acName, r);
        return names;
    }
    QString attendsInDb()
    {
        return db->value("SELECT GROUP_CONCAT(r.traRegName ORDER BY r.traRegName) FROM train_attends a "
                         "JOIN train_register r ON r.traRegID = a.trattRegID");
    }

    Answers answers;
    TouchOnly touchOnly;
};

} // namespace

TEST_F(RegisterOnTheScreen, ATouchOnANameJoinsAndATouchOnAnAttendingNameLeaves)
{
    bool acted = false;
    answers.Then("People Attending this Session", [&](QWidget& window) {
        auto& reg = static_cast<TRegister&>(window);
        ASSERT_TRUE(WaitFor("both names listed", [&] { return plovertest::RegisterDriver(reg).AdvRegGrid()->count() == 2; }));
        EXPECT_TRUE(attending(reg).isEmpty());

        answers.Press("Welcome Jo", "OK");
        tapName(reg, "Jo Smith");
        ASSERT_TRUE(answers.Done()) << OnScreen().toStdString();
        EXPECT_TRUE(WaitFor("Jo Smith attending", [&] { return attending(reg) == QStringList{"Jo Smith"}; }))
            << attending(reg).join(", ").toStdString();
        EXPECT_EQ(attendsInDb(), "Jo Smith");

        // the same name again: asked to leave, Yes
        answers.Press("are you sure you want to leave", "Yes");
        tapName(reg, "Jo Smith");
        ASSERT_TRUE(answers.Done()) << OnScreen().toStdString();
        EXPECT_TRUE(WaitFor("nobody attending", [&] { return attending(reg).isEmpty(); }))
            << attending(reg).join(", ").toStdString();
        EXPECT_EQ(attendsInDb(), "");

        answers.Press("Welcome Ann", "OK");
        tapName(reg, "Ann Bell");
        ASSERT_TRUE(answers.Done()) << OnScreen().toStdString();
        EXPECT_TRUE(WaitFor("Ann Bell attending", [&] { return attending(reg) == QStringList{"Ann Bell"}; }))
            << attending(reg).join(", ").toStdString();
        EXPECT_EQ(attendsInDb(), "Ann Bell");

        Tap(testsupport::Child<platform::TButton>(reg, "ASTBtnCloseWindow"));
        acted = true;
    });
    Tap(testsupport::Child<platform::TButton>(app->soMain(), "ASTBtnRegistration"));
    ASSERT_TRUE(answers.Done()) << OnScreen().toStdString();
    EXPECT_TRUE(acted);
    EXPECT_TRUE(WaitFor("the register closed", [this] { return app->registerWindow() && !app->registerWindow()->isVisible(); }));
}
