// Sign-on on the race day, both stations on one screen: the race officer selects the Frostbite
// Trophy's race on Kestrel's programme and opens sign-on; on Plover a helm signs on by sail number
// (the number pad and its sign key), one by name (the letter keys and a tap on the boat), the helm of
// a club boat gives the name on the helm-name dialog's keys, a guest signs on through GUEST Sign In,
// and so does a GP14 guest, in the class as the club's list spells it;
// the officer then moves to a race of the Sunday Series and a helm signs on for it through the race
// picker. All by taps alone (touch-only mode). Every row written carries the series and flight of
// its own event.
#include "tests/desktop/bench.h"
#include "tests/support/plover/signondriver.h"
#include "tests/support/kestrel/mwfixture.h"
#include "tests/support/plover/ploverfixture.h"
#include "tests/support/printers.h"

#include "platform/ui/buttons.h"
#include "platform/ui/rowgrid.h"
#include "platform/ui/stringgrid.h"
#include "platform/ui/touchkeyboard.h"
#include "signon/core/dm1.h"
#include "signon/racelistpanel.h"
#include "signon/signkeyboard.h"
#include "signon/signonform.h"
#include "signon/sodialogs.h"
#include "signon/somain.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QWindow>
#include <QtTest/QTest>

using namespace desktop;
using plover::TSignOn;

namespace {

// The demo day's programme rows.
constexpr int SundaySeriesRace2 = 2;
constexpr int FrostbiteRace1 = 3;

QString quoted(const QString& s) { return "'" + QString(s).replace("'", "''") + "'"; }

// Opens a typed-in list by its arrow and taps the item with this text.
void ChooseFromList(QComboBox& list, const QString& text)
{
    const int index = list.findText(text);
    ASSERT_GE(index, 0) << "no item " << text.toStdString();
    Tap(list, QPoint(list.width() - 12, list.height() / 2));
    QAbstractItemView* view = list.view();
    ASSERT_TRUE(WaitFor("the list open", [&] { return view->isVisible(); }));
    const QModelIndex item = list.model()->index(index, list.modelColumn());
    view->scrollTo(item);
    const QPoint at = view->visualRect(item).center();
    if (QWindow* w = view->viewport()->window()->windowHandle())
        QTest::mouseMove(w, view->viewport()->mapTo(view->viewport()->window(), at));
    Tap(*view->viewport(), at);
    EXPECT_TRUE(WaitFor("the list closed", [&] { return !view->isVisible(); }));
    EXPECT_EQ(list.currentText(), text);
}

class SignOnOnTheScreen : public mwtest::MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        if (IsSkipped())
            return;
        platform::setDialogService(nullptr);   // real boxes
        // Plover in the same program folder, on the same database, with its event's own sign-on mode.
        folder.copyData("signon-keyboard.layout");
        folder.write("Ploverconfig.ini", "[Installation]\nDATADIR=data\nEventSignInGetFromDb=1\nCheckClassCanRace=1\n"
                                          + db->iniSection() + "ServerSharePath=" + folder.file("share") + "\n");
        plover = plovertest::CreatePloverApp(folder);
        plovertest::ConnectPlover(*plover);
        plover->soMain().Tag = 1;   // on line, as after its start-up window
    }
    void TearDown() override
    {
        CloseModalWindows();
        if (plover) {
            plover->dm3().StopPolling();
            plover.reset();
            InstallLog(KestrelLogPolicy());
        }
        if (form)
            form->hide();
        MainWindowFixture::TearDown();
    }

    TSignOn& signOn() { return plover->signOn(); }

    // The officer's tap on a check box of the programme grid.
    void tapProgramme(int row, TProgrammeGrid::Col col)
    {
        platform::TStringGrid& grid = mainControls().Grid();
        const QModelIndex cell = grid.model()->index(row, int(col));
        static_cast<QAbstractItemView&>(grid).scrollTo(cell);   // as a finger scrolls it into view
        Tap(*grid.viewport(), grid.visualRect(cell).center());
    }
    // The officer makes `row` the next race; Plover follows, and nothing opens its sign-on window
    // yet: helms cannot sign on before the officer opens sign-on.
    void selectNextRace(int row, const QString& event)
    {
        answers.Press("Click \"Open SignIn\" when ready", "OK");
        tapProgramme(row, TProgrammeGrid::colNextRace);
        answers.Done();
        ASSERT_TRUE(WaitUntil([&] {
            return dm2->SignOnPC_State == row + 10 && plover->dm1().RaceRecords.ThisRace.sEventName == event;
        })) << "Plover did not follow the race selection; Kestrel reads state " << dm2->SignOnPC_State;
        EXPECT_FALSE(signOn().isVisible()) << OnScreen().toStdString();
        EXPECT_FALSE(plover->dm1().SignOnRaces.SignOnOpen());
        for (const auto* b : plover->soMain().findChildren<QAbstractButton*>())
            EXPECT_NE(b->text(), "Sign On") << "the front window has a way into sign-on";
    }
    // The officer makes `row` the next race and opens its sign-on; Plover follows.
    void selectAndOpenSignOn(int row, const QString& event)
    {
        selectNextRace(row, event);
        tapProgramme(row, TProgrammeGrid::colOpenSignIn);
        ASSERT_TRUE(WaitUntil([&] {
            return signOn().isVisible() && plover->dm1().RaceRecords.ThisRace.sEventName == event
                   && plover->dm1().RaceRecords.sBoatListEventName == event && plovertest::SignOnDriver(signOn()).boatlist()->RowCount() > 5;
        })) << "Plover did not open sign-on for " << event.toStdString() << "\n" << OnScreen().toStdString();
        // Kestrel reads Plover's answer: sign-on is open for this race, START may go.
        EXPECT_TRUE(WaitUntil([&] { return dm2->SignOnPC_State == row + 20; }))
            << "Kestrel did not read Plover's answer; its state is " << dm2->SignOnPC_State;
    }
    // A tap on the boat-list row of `helm` (which the search has left in view).
    void tapBoat(const QString& helm)
    {
        platform::TRowGrid& grid = *plovertest::SignOnDriver(signOn()).boatlist();
        const int hc = TSignOn::HelmCol(grid);
        int row = -1;
        for (int r = 1; r < grid.RowCount() && row < 0; ++r)
            if (!grid.IsHiddenRow(r) && grid.Cells(hc, r) == helm)
                row = r;
        ASSERT_GT(row, 0) << "no boat of " << helm.toStdString() << " in view\n" << OnScreen().toStdString();
        const QModelIndex cell = grid.model()->index(grid.Model().ShownRow(row - 1), hc);
        static_cast<QAbstractItemView&>(grid).scrollTo(cell);   // as a finger scrolls it into view
        Tap(*grid.viewport(), grid.visualRect(cell).center());
    }
    // "race:series:flight:sail" of each score-sheet row of the helm in the event, by race.
    QString entries(const QString& event, const QString& helm)
    {
        return db->value("SELECT GROUP_CONCAT(CONCAT(rcsRaceNumber, ':', rcsSeries, ':', rcsStartPosition, ':', "
                         "rcsSailNumber) ORDER BY rcsRaceNumber) FROM tblracescoresheet WHERE rcsEventName = "
                         + quoted(event) + " AND rcsHelmName = " + quoted(helm) + " AND rcsDate = CURDATE()");
    }
    // A boat of the event that nobody has signed on for today: "helm|sail". Its sail number
    // contains no other boat's of the event, nor is it contained in one, so a search finds it alone.
    QStringList freeBoat(const QString& event, const QString& cls)
    {
        const QString e = quoted(event);
        const auto rows = db->query(
            "SELECT b.bpsHelmName, b.bpsSailNumber FROM vwboatplacesearchnew b WHERE b.bpsEventName = " + e
            + " AND b.bpsClass = " + quoted(cls) + " AND b.bpsSailNumber REGEXP '^[0-9]+$'"
            + " AND NOT EXISTS (SELECT 1 FROM vwboatplacesearchnew o WHERE o.bpsEventName = " + e
            + "   AND o.bpsSailNumber <> b.bpsSailNumber AND (INSTR(o.bpsSailNumber, b.bpsSailNumber) > 0"
            + "   OR INSTR(b.bpsSailNumber, o.bpsSailNumber) > 0))"
            + " AND NOT EXISTS (SELECT 1 FROM tblracescoresheet s WHERE s.rcsHelmName = b.bpsHelmName"
            + "   AND s.rcsDate = CURDATE())"
            + " ORDER BY b.bpsHelmName LIMIT 1");
        EXPECT_EQ(rows.size(), 1u) << "no free " << cls.toStdString() << " in " << event.toStdString();
        return rows.empty() ? QStringList{"", ""} : QStringList{rows[0][0], rows[0][1]};
    }

    std::unique_ptr<plover::TPloverApp> plover;
    Answers answers;
    TouchOnly touchOnly;   // the helms and the officer only tap
};

} // namespace

TEST_F(SignOnOnTheScreen, HelmsSignOnForTwoEventsOneAfterTheOther)
{
    form->Show();
    ASSERT_TRUE(WaitFor("the main window active with its programme", [this] { return form->isActiveWindow() && form->ModulesBound(); }));
    plover->soMain().Show();   // its first activation announces Plover and starts reading Kestrel's messages
    ASSERT_TRUE(WaitFor("Plover polling its messages", [this] { return plover->dm3().IsPolling(); }));

    selectAndOpenSignOn(FrostbiteRace1, "Frostbite Trophy");
    TSignOn& w = signOn();
    ASSERT_TRUE(WaitFor("the sign-on window active", [&] { return w.isActiveWindow(); }));

    // By sail number: the number pad types it, the sign key signs on the one boat left.
    const QStringList bySail = freeBoat("Frostbite Trophy", "Enterprise");
    Tap(*plovertest::SignOnDriver(w).ASTBtnSailSeek());
    ASSERT_TRUE(WaitFor("the focus on the sail search, its keyboard shown", [&] { return plovertest::SignOnDriver(w).edSailSeek()->hasFocus() && plovertest::SignOnDriver(w).ASTKbd()->isVisible(); }));
    TypeOn(*plovertest::SignOnDriver(w).ASTKbd(), bySail[1]);
    EXPECT_EQ(plovertest::SignOnDriver(w).edSailSeek()->text(), bySail[1]);
    ASSERT_EQ(w.Keyboard().SignKeyCaption(), "Sign IN") << OnScreen().toStdString();
    Tap(*plovertest::SignOnDriver(w).ASTKbd()->KeyButton(w.Keyboard().SignKeyIndex()));
    EXPECT_EQ(entries("Frostbite Trophy", bySail[0]), "1:Slow Handicap:2:" + bySail[1]);

    // By name: part of it on the letter keys, a tap on the boat, the sign-on confirmed.
    const QStringList byName = freeBoat("Frostbite Trophy", "Merlin Rocket");
    Tap(*plovertest::SignOnDriver(w).ASTBtnHelmSeek());
    ASSERT_TRUE(WaitFor("the focus on the helm search, its keyboard shown", [&] { return plovertest::SignOnDriver(w).edHelmSeek()->hasFocus() && plovertest::SignOnDriver(w).ASTKbd()->isVisible(); }));
    TypeOn(*plovertest::SignOnDriver(w).ASTKbd(), byName[0].left(byName[0].indexOf(' ') + 3));
    answers.Press("SIGN IN", "SIGN IN");
    tapBoat(byName[0]);
    answers.Done();
    EXPECT_EQ(entries("Frostbite Trophy", byName[0]), "1:Fast Handicap:1:" + byName[1]);

    // The demo club's Wayfarer, entered under the boat's name: its helm gives the name on the
    // dialog's keys, then confirms.
    Tap(*plovertest::SignOnDriver(w).ASTBtnHelmSeek());
    ASSERT_TRUE(WaitFor("the focus on the helm search", [&] { return plovertest::SignOnDriver(w).edHelmSeek()->hasFocus(); }));
    TypeOn(*plovertest::SignOnDriver(w).ASTKbd(), "club w");
    answers.Then("Please Enter your Helm Name", [](QWidget& d) {
        auto& dlg = static_cast<plover::THelmNameDlg&>(d);
        TypeOn(*plovertest::HelmNameDriver(dlg).ASTKbd1(), "NELL GRAYSON-HUNT");
        Tap(*plovertest::HelmNameDriver(dlg).OKBtn());
    });
    answers.Press("SIGN IN", "SIGN IN");
    tapBoat("Club Wayfarer");
    answers.Done();
    EXPECT_EQ(entries("Frostbite Trophy", "Nell Grayson-Hunt"), "1:Slow Handicap:2:C43");
    EXPECT_EQ(w.RaceListPanel().Count(), 3);

    // A guest: GUEST Sign In, every detail by touch, the usual confirmation.
    answers.Then("GUESTS - REGISTER HERE", [](QWidget& f) {
        auto& d = static_cast<plover::TSOAddDetails&>(f);
        ChooseFromList(*plovertest::DetailsDriver(d).classGUEST(), "Enterprise");
        ASSERT_TRUE(TapToType(*plovertest::DetailsDriver(d).SailNumGUEST()));
        TypeOn(*plovertest::DetailsDriver(d).AdvSmoothTouchKeyBoard1(), "4321");
        ASSERT_TRUE(TapToType(*plovertest::DetailsDriver(d).HelmGUEST()));
        TypeOn(*plovertest::DetailsDriver(d).ASTKbd2(), "ROSA VANE");
        ASSERT_TRUE(TapToType(*plovertest::DetailsDriver(d).ClubGUEST()));
        TypeOn(*plovertest::DetailsDriver(d).ASTKbd2(), "LAKESIDE");
        Tap(*plovertest::DetailsDriver(d).btnOkGUEST());
    });
    answers.Press("SIGN IN", "SIGN IN");
    Tap(*plovertest::SignOnDriver(w).ASTbtnGuestSignIn());
    answers.Done();
    EXPECT_EQ(entries("Frostbite Trophy", "Rosa Vane"), "1:Slow Handicap:2:4321");
    EXPECT_EQ(db->value("SELECT rcsClub FROM tblracescoresheet WHERE rcsHelmName = 'Rosa Vane'"), "Lakeside");

    // A GP14 guest: the class picked from the list stays as the club's list spells it ("GP14"),
    // with its series and flight.
    answers.Then("GUESTS - REGISTER HERE", [](QWidget& f) {
        auto& d = static_cast<plover::TSOAddDetails&>(f);
        ChooseFromList(*plovertest::DetailsDriver(d).classGUEST(), "GP14");
        EXPECT_EQ(plovertest::DetailsDriver(d).SeriesGUEST()->currentText(), "Slow Handicap");
        ASSERT_TRUE(TapToType(*plovertest::DetailsDriver(d).SailNumGUEST()));
        TypeOn(*plovertest::DetailsDriver(d).AdvSmoothTouchKeyBoard1(), "14014");
        ASSERT_TRUE(TapToType(*plovertest::DetailsDriver(d).HelmGUEST()));
        TypeOn(*plovertest::DetailsDriver(d).ASTKbd2(), "GUS FENWICK");
        ASSERT_TRUE(TapToType(*plovertest::DetailsDriver(d).ClubGUEST()));
        TypeOn(*plovertest::DetailsDriver(d).ASTKbd2(), "HILLTOP");
        Tap(*plovertest::DetailsDriver(d).btnOkGUEST());
    });
    answers.Press("SIGN IN", "SIGN IN");
    Tap(*plovertest::SignOnDriver(w).ASTbtnGuestSignIn());
    answers.Done();
    EXPECT_EQ(entries("Frostbite Trophy", "Gus Fenwick"), "1:Slow Handicap:2:14014");
    EXPECT_EQ(db->value("SELECT rcsClass FROM tblracescoresheet WHERE rcsHelmName = 'Gus Fenwick'"), "GP14");

    // The officer moves on to race 2 of the Sunday Series: sign-on for the Frostbite Trophy closes
    // first, the Sunday Series' race is selected and its sign-on opened.
    tapProgramme(FrostbiteRace1, TProgrammeGrid::colOpenSignIn);
    ASSERT_TRUE(WaitFor("the sign-on window closed", [&] { return !w.isVisible(); }));
    selectAndOpenSignOn(SundaySeriesRace2, "Sunday Series");
    EXPECT_EQ(plovertest::SignOnDriver(w).boatlist()->RowCount() - 1,
              db->value("SELECT COUNT(*) FROM vwboatplacesearchnew WHERE bpsEventName = 'Sunday Series'").toInt());
    EXPECT_EQ(w.RaceListPanel().Count(), 0) << "nobody has signed on for race 2 yet";

    // The Sunday Series signs on once for its races: the race picker confirms, for this race only.
    const QStringList sunday = freeBoat("Sunday Series", "Enterprise");
    Tap(*plovertest::SignOnDriver(w).ASTBtnSailSeek());
    ASSERT_TRUE(WaitFor("the focus on the sail search", [&] { return plovertest::SignOnDriver(w).edSailSeek()->hasFocus(); }));
    TypeOn(*plovertest::SignOnDriver(w).ASTKbd(), sunday[1]);
    answers.Press("Tick any other races you wish to Sail", "OK");
    tapBoat(sunday[0]);
    answers.Done();
    EXPECT_EQ(entries("Sunday Series", sunday[0]), "2:Handicap:3:" + sunday[1]);
    EXPECT_EQ(w.RaceListPanel().Count(), 1) << "the race list is the second event's race";

    // What was written for the first event stays as it was.
    EXPECT_EQ(entries("Frostbite Trophy", bySail[0]), "1:Slow Handicap:2:" + bySail[1]);
    EXPECT_EQ(entries("Frostbite Trophy", byName[0]), "1:Fast Handicap:1:" + byName[1]);
}
