// The training register window on the server: the attendance grid's tick boxes and class
// drop-down, and saving the name keyboard's layout.
#include "platform/ui/buttons.h"
#include "tests/support/plover/registerdriver.h"
#include "platform/ui/stringgrid.h"
#include "platform/ui/touchkeyboard.h"
#include "signon/register.h"
#include "signon/utils.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <memory>
#include <vector>
#include <tuple>
#include "tests/support/hangingproxy.h"
#include "tests/support/pictures.h"
#include "tests/support/plover/ploverfixture.h"

using namespace plovertest;
using namespace plover;

namespace {

class RegisterWindowTest : public PloverFixture {
protected:
    void SetUp() override
    {
        REQUIRE_TEST_SERVER();
        createApp("[Installation]\nDATADIR=data\n" + goodSection());
        connectAll();
        dm4().connectALL();
        dm4().DB4.execute("SET timestamp = UNIX_TIMESTAMP('2026-06-09 18:30:00')");
        db->exec("INSERT INTO train_sessions (traSessionName, traSessionDate, traSessionStartTime, traSessionEndTime) "
                 "VALUES ('Tuesday Coaching', '2026-06-09', '18:30:00', '20:30:00')");
        db->exec("INSERT INTO tblclasses (clsName) VALUES ('Topper'), ('ILCA 7'), ('ILCA 6'), ('Optimist')");
        // Optimist is not adopted; the two ILCA rigs share one entry
        db->exec("INSERT INTO tbladoptedclasses (aclClass) SELECT clsID FROM tblclasses WHERE clsName <> 'Optimist'");
        ASSERT_TRUE(dm4().HaveActiveSessionForToday());
        for (const char* n : {"Jo Smith", "Ann Bell"}) {
            ASSERT_TRUE(dm4().AddNewRegisterEntry(MakeInitials(n), n));
            ASSERT_TRUE(dm4().AddToAttendsTbl(idOf(n)));
        }
    }
    TDM4& dm4() { return app->dm4(); }
    int idOf(const QString& name) { return db->value("SELECT traRegID FROM train_register WHERE traRegName = '" + name + "'").toInt(); }
    QString attends(const QString& name)
    {
        return db->value("SELECT CONCAT(trattClubBoat, '/', trattBoatClass) FROM train_attends WHERE trattRegID = "
                         + QString::number(idOf(name)));
    }
    static void choose(TRegister& reg, int row, const QString& cls)
    {
        QComboBox* combo = reg.ClassCombo(row);
        ASSERT_NE(combo, nullptr);
        const int i = combo->findText(cls);
        ASSERT_GE(i, 0) << cls.toStdString();
        combo->setCurrentIndex(i);
        Q_EMIT combo->activated(i);
    }
    // The register open with Kim Lowe chosen, its connection reopened through `relay` (which hangs
    // on demand) with waits of a second.
    std::unique_ptr<TRegister> kimChosenThrough(testsupport::HangingProxy& relay)
    {
        EXPECT_TRUE(relay.listening());
        EXPECT_TRUE(dm4().AddNewRegisterEntry("KL", "Kim Lowe"));
        platform::ConnectionParams p = dm4().DB4.params();
        p.hostName = "127.0.0.1";
        p.port = unsigned(relay.port());
        p.connectTimeout = p.readTimeout = p.writeTimeout = 1;
        dm4().DB4.setParams(p);
        dm4().DB4.open();
        auto reg = std::make_unique<TRegister>(dm4());
        reg->resize(1024, 700);
        reg->show();
        reg->FormActivate();
        RegisterDriver(*reg).edNameSeek()->setText("KL");
        EXPECT_EQ(reg->Mode(), 1);
        return reg;
    }
};

} // namespace

TEST_F(RegisterWindowTest, TheAttendanceTickBoxesAndClassAreWrittenAsTheyAreTouched)
{
    TRegister reg(dm4());
    reg.resize(1024, 700);
    reg.FormActivate();
    platform::TStringGrid& g = *RegisterDriver(reg).AdvAttendsGrid();
    ASSERT_EQ(g.RowCount(), 3);
    EXPECT_EQ(g.Cells(TRegister::acName, 1), "Ann Bell");
    EXPECT_EQ(g.Cells(TRegister::acName, 2), "Jo Smith");
    EXPECT_GE(g.horizontalHeader()->minimumHeight(), 44);
    for (int r = 1; r < 3; ++r)
        EXPECT_GE(g.RowHeight(r), 44);
    EXPECT_TRUE(g.GetCheckBoxState(TRegister::acAttending, 2));
    ASSERT_NE(reg.ClassCombo(2), nullptr);
    EXPECT_GE(reg.ClassCombo(2)->minimumHeight(), 44);
    QStringList items;
    for (int i = 0; i < reg.ClassCombo(2)->count(); ++i)
        items << reg.ClassCombo(2)->itemText(i);
    EXPECT_EQ(items, QStringList({"", "ILCA 6", "Topper"}));

    // a class chosen ticks Club Boat; unticking Club Boat clears the class again
    choose(reg, 2, "Topper");
    EXPECT_EQ(attends("Jo Smith"), "1/Topper");
    EXPECT_TRUE(g.GetCheckBoxState(TRegister::acClubBoat, 2));
    g.ClickCell(TRegister::acClubBoat, 2);
    EXPECT_EQ(attends("Jo Smith"), "0/");
    EXPECT_EQ(reg.ClassCombo(2)->currentText(), "");
    choose(reg, 2, "ILCA 6");
    choose(reg, 2, "");   // blank: no club boat
    EXPECT_EQ(attends("Jo Smith"), "0/");
    EXPECT_FALSE(g.GetCheckBoxState(TRegister::acClubBoat, 2));

    // Club Boat ticked without a class: noted, and the helm is asked for the class
    g.ClickCell(TRegister::acClubBoat, 1);
    EXPECT_EQ(attends("Ann Bell"), "1/");
    EXPECT_EQ(reg.LastMessage, "Please select your Club Boat Class");
    EXPECT_TRUE(dialogs.texts().contains("Please select your Club Boat Class"));

    // unticking Attending asks to leave: No keeps her, Yes lets her go
    g.ClickCell(TRegister::acAttending, 1);   // unscripted question: No
    EXPECT_TRUE(g.GetCheckBoxState(TRegister::acAttending, 1));
    EXPECT_EQ(attends("Ann Bell"), "1/");
    dialogs.onForm([](QWidget&) { return int(platform::mrOk); });
    g.ClickCell(TRegister::acAttending, 1);
    EXPECT_EQ(db->value("SELECT COUNT(*) FROM train_attends WHERE trattRegID = " + QString::number(idOf("Ann Bell"))), "0");
    ASSERT_EQ(g.RowCount(), 2);
    EXPECT_EQ(g.Cells(TRegister::acName, 1), "Jo Smith");

    // touching Jo's Attending cell makes the action key Leave Session for her
    reg.AdvAttendsGridClickCell(1, TRegister::acAttending);
    EXPECT_EQ(reg.Mode(), 2);

    testsupport::KeepPicture(reg, "plover-register-attends");

    // a write that finds nothing to change (she left at another station) is shown, and the grid
    // shows what the server holds
    db->exec("DELETE FROM train_attends");
    dialogs.clear();
    choose(reg, 1, "Topper");
    EXPECT_TRUE(dialogs.texts().join("\n").contains("The club boat of Jo Smith was NOT saved")) << dialogs.texts().join("\n").toStdString();
    EXPECT_EQ(g.RowCount(), 1);
}

TEST_F(RegisterWindowTest, AHelmWhoJoinsIsGreetedOnTheScreenAndEveryTargetIsAFingerHigh)
{
    ASSERT_TRUE(dm4().AddNewRegisterEntry("KL", "Kim Lowe"));
    TRegister reg(dm4());
    reg.resize(1024, 700);
    reg.show();
    reg.FormActivate();
    for (int r = 1; r < RegisterDriver(reg).AdvAttendsGrid()->RowCount(); ++r) {
        QComboBox* list = reg.ClassCombo(r);
        ASSERT_NE(list, nullptr);
        for (int i = 0; i < list->count(); ++i)
            EXPECT_GE(list->view()->sizeHintForRow(i), 44) << "row " << r << " item " << i;
    }
    for (int i = 0; i < RegisterDriver(reg).ASTKbd2()->KeyCount(); ++i) {
        if (RegisterDriver(reg).ASTKbd2()->KeyButton(i)->isVisibleTo(&reg)) {
            EXPECT_GE(RegisterDriver(reg).ASTKbd2()->KeyButton(i)->height(), 44) << RegisterDriver(reg).ASTKbd2()->KeyAt(i).caption.toStdString();
        }
    }
    dialogs.clear();
    RegisterDriver(reg).edNameSeek()->setText("KL");
    ASSERT_EQ(reg.Mode(), 1);
    reg.ActionKeyClick();
    EXPECT_EQ(dialogs.texts(), QStringList{"<B>Welcome Kim !</B>,<br> this is the <B>1st</B> time <br>you have joined "
                                           "the <I>Tuesday Coaching</I> Sessions!"});
    EXPECT_EQ(attends("Kim Lowe"), "0/");
}

// A finger on a name in the register: its person joins the session, or is asked to leave it when
// attending (and stays on No); the search is emptied for the next helm either way.
TEST_F(RegisterWindowTest, TouchingANameJoinsOrLeaves)
{
    ASSERT_TRUE(dm4().AddNewRegisterEntry("KL", "Kim Lowe"));
    const struct {
        const char* name;
        const char* initials;
        std::vector<int> answers;   // to the leave question
        QString attends;            // afterwards: club boat / class, empty when not attending
        int mode;
    } cases[] = {
        {"Kim Lowe", "KL", {}, "0/", 2},
        {"Jo Smith", "JS", {platform::mrOk}, "", 0},
        {"Ann Bell", "AB", {platform::mrCancel}, "0/", 2},
    };
    TRegister reg(dm4());
    reg.resize(1024, 700);
    reg.show();
    reg.FormActivate();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.clear();
        for (int a : c.answers)
            dialogs.onForm([a](QWidget&) { return a; });
        RegisterDriver(reg).edNameSeek()->setText(c.initials);
        QListWidget& list = *RegisterDriver(reg).AdvRegGrid();
        ASSERT_EQ(list.count(), 1);
        ASSERT_EQ(list.item(0)->data(Qt::UserRole + 1).toString(), c.name);
        // a finger's press and release on the name
        const QPoint at = list.visualItemRect(list.item(0)).center();
        for (const QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(t, at, list.viewport()->mapToGlobal(at), Qt::LeftButton,
                          t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(list.viewport(), &e);
        }
        if (c.attends.isEmpty())
            EXPECT_EQ(db->value("SELECT COUNT(*) FROM train_attends WHERE trattRegID = " + QString::number(idOf(c.name))), "0");
        else
            EXPECT_EQ(attends(c.name), c.attends);
        EXPECT_EQ(dialogs.texts().size(), c.answers.empty() ? 1u : c.answers.size()) << "a welcome or the question";
        if (c.answers.empty())
            EXPECT_TRUE(dialogs.texts().value(0).contains("Welcome")) << dialogs.texts().join("|").toStdString();
        EXPECT_EQ(reg.Mode(), c.mode);
        if (c.answers != std::vector<int>{platform::mrCancel})
            EXPECT_TRUE(RegisterDriver(reg).edNameSeek()->text().isEmpty());
    }
}

// A session the server dropped while a helm joins is opened again and the join goes through, as on
// the station's other connections.
TEST_F(RegisterWindowTest, AJoinReconnectsAfterALostSession)
{
    testsupport::HangingProxy relay(db->server().host, db->server().port);
    const std::unique_ptr<TRegister> reg = kimChosenThrough(relay);
    db->exec("KILL " + QString::number(dm4().DB4.serverThreadId()));
    dialogs.clear();
    reg->ActionKeyClick();
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts()[0].startsWith("<B>Welcome Kim !</B>")) << dialogs.texts()[0].toStdString();
    EXPECT_EQ(attends("Kim Lowe"), "0/");
}

// A server that does not answer while a helm joins: the helm reads what to do, the server's own
// words go to the log, and nothing is written.
TEST_F(RegisterWindowTest, AFailedWriteIsSaidInAHelmsWords)
{
    testsupport::HangingProxy relay(db->server().host, db->server().port);
    const std::unique_ptr<TRegister> reg = kimChosenThrough(relay);
    relay.hang();
    dialogs.clear();
    reg->ActionKeyClick();
    ASSERT_EQ(dialogs.texts().size(), 1);
    // sent, and not answered: not told as failed (the server may run it yet)
    EXPECT_EQ(dialogs.texts()[0], "Kim Lowe: " + kRegisterNotAnsweredYet);
    EXPECT_EQ(db->value("SELECT COUNT(*) FROM train_attends WHERE trattRegID = " + QString::number(idOf("Kim Lowe"))), "0");
    relay.resume();
    QCoreApplication::processEvents();   // the command is over
    EXPECT_TRUE(logText().contains("AddToAttendsTbl")) << logText().right(600).toStdString();
}

TEST_F(RegisterWindowTest, TheKeyboardLayoutIsSavedWholeAndReadsBackTheSame)
{
    TRegister reg(dm4());
    platform::TTouchKeyboard& kbd = *RegisterDriver(reg).ASTKbd2();
    // a key changed at run time, with blanks in both captions and a colour
    platform::TTouchKeyboard::Key k = kbd.KeyAt(21);
    k.caption = "Caps Lock";
    k.shiftCaption = "caps off";
    k.color = 0xA0A0A0;
    kbd.SetKey(21, k);
    folder.write("data/register-keyboard.layout", "row\nkey OLD\n");
    ASSERT_TRUE(reg.SaveKeybLayoutClick());

    std::vector<platform::TTouchKeyboard::Key> back;
    QFile f(TRegister::KeybLayoutFile());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QString error;
    ASSERT_TRUE(platform::TTouchKeyboard::ParseLayout(QString::fromUtf8(f.readAll()), back, &error)) << error.toStdString();
    ASSERT_EQ(int(back.size()), kbd.KeyCount());
    for (int i = 0; i < kbd.KeyCount(); ++i) {
        const auto& a = kbd.KeyAt(i);
        const auto& b = back[size_t(i)];
        EXPECT_EQ(std::tuple(a.caption, a.shiftCaption, a.value, int(a.special), a.color, a.width, a.row),
                  std::tuple(b.caption, b.shiftCaption, b.value, int(b.special), b.color, b.width, b.row))
            << "key " << i;
    }
    // the window reloads what it saved
    EXPECT_TRUE(reg.LoadKeybLayout());
    EXPECT_EQ(kbd.KeyAt(21).shiftCaption, "caps off");

    // a caption the format cannot carry: refused and shown, the file left as it was
    const QString before = folder.read("data/register-keyboard.layout");
    k.caption = "say \"hi\"";
    kbd.SetKey(0, k);
    dialogs.clear();
    EXPECT_FALSE(reg.SaveKeybLayoutClick());
    EXPECT_TRUE(dialogs.texts().join("\n").contains("The keyboard layout was NOT saved")) << dialogs.texts().join("\n").toStdString();
    EXPECT_EQ(folder.read("data/register-keyboard.layout"), before);

    // a folder that cannot be written: shown as well
    k.caption = "Q";
    kbd.SetKey(0, k);
    QFile::remove(folder.file("data/register-keyboard.layout"));
    folder.write("data/register-keyboard.layout/blocker", "a folder where the file should be");
    dialogs.clear();
    EXPECT_FALSE(reg.SaveKeybLayoutClick());
    EXPECT_TRUE(dialogs.texts().join("\n").contains("cannot write")) << dialogs.texts().join("\n").toStdString();
}
