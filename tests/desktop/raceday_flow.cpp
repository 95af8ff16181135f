// A race on the screen, from the main window to the scored results: on the demo day, with the
// control-box stand-in on a pseudo-terminal, race 1 of the Sunday Series is made the next race and
// its sign-on opened; race control sails it with the ILCA fleet only, START runs the sequence with
// "Go FAST" between the signals, and the results window takes three boats' laps and finishes from
// its keypad, a DNF and its undo; Finish Race lists the boats still lacking a result, one a line;
// with those coded the race is finished, scored, re-opened, and a position cleared keeps the window
// open until it is given again. The database rows are checked at the end.
//
// The race clock runs on the fixture's fake time: each tick moves it one period of the clock (50 ms
// in "Go FAST", else a second) and the time of day with it, so nothing waits for real time.
#include "tests/desktop/boxfixture.h"
#include "tests/support/kestrel/resultsdriver.h"
#include "tests/support/pictures.h"
#include "tests/desktop/station.h"
#include "tests/support/widgetlookup.h"

#include "kestrelcore/dm3.h"
#include "shared/msglink.h"
#include "platform/image/colors.h"
#include "platform/ui/buttons.h"
#include "platform/ui/formkeys.h"
#include "platform/ui/holdmenu.h"
#include "platform/ui/keypad.h"
#include "platform/ui/maskedit.h"
#include "platform/ui/stringgrid.h"
#include "platform/ui/touchkeyboard.h"
#include "results/cellkeys.h"
#include "results/resultsdialogs.h"
#include "results/core/pursuitstarter.h"
#include "results/core/resultslogic.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <QtTest/QTest>

#include <optional>

using namespace desktop;

namespace {

// The ILCA boats of the race, by sail number: three finish, the fourth retires and the fifth does
// not start.
struct Boats {
    QString a, b, c, d, e;
};

class RaceDayOnTheScreen : public BoxOnTheScreenFixture {
protected:

    void SetUp() override
    {
        BoxOnTheScreenFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        dm1->Settings.ShowResultsScoreAndPublishButton = true;
        dm1->Settings.GetUserRaceInfo = false;

        // Five ILCA boats have signed on, no one else: a small race on flight 1.
        const QString race = QStringLiteral(" FROM tblracescoresheet WHERE rcsEventName = 'Sunday Series' AND rcsRaceNumber = 1");
        QStringList sails;
        for (const auto& row : db->query("SELECT rcsSailNumber" + race + " AND rcsSeries = 'ILCA' ORDER BY rcsSailNumber"))
            sails << row[0];
        ASSERT_GE(sails.size(), 5);
        sails = sails.mid(0, 5);
        db->exec("DELETE" + race + " AND rcsSailNumber NOT IN ('" + sails.join("', '") + "')");
        boats = {sails[0], sails[1], sails[2], sails[3], sails[4]};

        // The sign-on station: the scripted one answers race control's messages as they come.
        station = std::make_unique<TickingStation>(*db);
    }
    void TearDown() override
    {
        station.reset();
        BoxOnTheScreenFixture::TearDown();
    }

    // ---- the race clock ----
    // One tick: the fake time moves one period of the race clock on, the time of day with it, and
    // the second the clock's worker posted is handled here.
    void tick()
    {
        platform::PeriodicTimer& timer = dm1->RaceClock.RaceTimer;
        ASSERT_TRUE(timer.Enabled()) << "the race clock stopped";
        const int ms = timer.Delay();
        if (ms == RaceTimerFastMs)
            ++fastTicks;
        raceMs += ms;
        clockOfDay.advanceMs(ms);
        raceTime.advanceToMs(raceMs);
        QCoreApplication::processEvents();
    }
    // Ticks until `done` (at most `limit` ticks); false when the limit came first.
    bool runUntil(const std::function<bool()>& done, int limit)
    {
        for (int i = 0; i < limit && !done(); ++i) {
            tick();
            if (HasFatalFailure())
                return false;
        }
        return done();
    }
    int flightSecs() const { return dm1->RaceClock.FlightElapsed[1].fSecs; }
    // Race seconds until flight 1's clock shows `secs`.
    void sailTo(int secs)
    {
        ASSERT_TRUE(runUntil([&] { return flightSecs() >= secs; }, 4000)) << "flight 1 at " << flightSecs();
    }

    // ---- the results window ----
    static testsupport::TResultsDriver ui(TResults& r) { return testsupport::TResultsDriver(r); }
    void key(TResults& r, int code)
    {
        platform::TTouchKeypad& pad = ui(r).Keypad();
        for (int i = 0; i < pad.KeyCount(); ++i)
            if (pad.KeyCode(i) == code) {
                Tap(*pad.Key(i));
                return;
            }
        ADD_FAILURE() << "no key " << code << " on the keypad";
    }
    // A new search: "Show ALL", then the sail number typed on the keypad; its row is the one selected.
    void find(TResults& r, const QString& sail)
    {
        key(r, vk::ShowAll);
        for (QChar c : sail)
            key(r, c.unicode());
        const int row = r.SelectedRow();
        ASSERT_GE(row, 0) << sail.toStdString();
        ASSERT_EQ(r.Model()->Cell(results::cSailNumber, row), sail);
    }
    int rowOf(TResults& r, const QString& sail)
    {
        for (int row = 0; row < r.Model()->RowCount(); ++row)
            if (r.Model()->Cell(results::cSailNumber, row) == sail)
                return row;
        ADD_FAILURE() << "no row for " << sail.toStdString();
        return -1;
    }
    std::string position(TResults& r, const QString& sail) { return r.Model()->Cell(results::cPosition, rowOf(r, sail)).toStdString(); }
    // A double tap on the boat's cell opens its editor and the number pad in the keypad's place;
    // the digits tapped on the pad replace what the cell held (Clear first), and OK hands them in.
    void typeInCell(TResults& r, const QString& sail, int col, const QString& digits)
    {
        key(r, vk::ShowAll);   // every row shown
        const QModelIndex cell = r.View()->mapFromSource(r.Model()->index(rowOf(r, sail), col));
        ASSERT_TRUE(cell.isValid()) << sail.toStdString();
        ui(r).Grid().scrollTo(cell);
        QWidget& viewport = *ui(r).Grid().viewport();
        const QPoint at = viewport.mapTo(r.window(), ui(r).Grid().visualRect(cell).center());
        QTest::mouseDClick(r.windowHandle(), Qt::LeftButton, {}, at);
        ASSERT_TRUE(WaitUntil([&] { return ui(r).Grid().IsEditing() && ui(r).CellKeys().isVisible(); }))
            << "no editor and pad on the cell of " << sail.toStdString();
        platform::TTouchKeyboard& pad = *ui(r).CellKeys().Keys;
        Tap(*pad.KeyButton(results::TCellKeys::ClearKey));
        TypeOn(pad, digits);
        testsupport::KeepPicture(r, "results-cell-pad");
        Tap(*pad.KeyButton(results::TCellKeys::OKKey));
        EXPECT_TRUE(WaitFor("the cell's editor and pad closed", [&] { return !ui(r).Grid().IsEditing() && !ui(r).CellKeys().isVisible(); }));
    }
    void typePosition(TResults& r, const QString& sail, const QString& text) { typeInCell(r, sail, results::cPosition, text); }

    // Set Times by taps: the first flight's actual start typed on the form's number pad, the race
    // timer started and the form closed by its OK. Returns the flight typed (0: none shown).
    int typeFirstStartAndStartTheTimer(TResults& r, const QTime& started)
    {
        int flight = 0;
        answers.Then("Enter the ACTUAL Start Time for EACH flight", [&](QWidget& s) {
            auto& f = static_cast<TSetFlightStartTimesFrm&>(s);
            for (int n = 5; n >= 1; --n)
                if (testsupport::Child<platform::TMaskEdit>(f, ("mEditF" + std::to_string(n)).c_str()).isVisible())
                    flight = n;
            ASSERT_GT(flight, 0) << OnScreen().toStdString();
            Tap(testsupport::Child<platform::TMaskEdit>(f, ("mEditF" + std::to_string(flight)).c_str()));
            platform::TTouchKeyboard& pad = *testsupport::Child<platform::TFormKeys>(f, "Keys").Keys();
            Tap(*pad.KeyButton(platform::TFormKeys::PadHome));
            TypeOn(pad, started.toString("hhmmss"));
            answers.Press("Start Race Timer?", "Yes");
            for (platform::TSmoothButton* b : f.findChildren<platform::TSmoothButton*>())
                if (b->text() == "OK")
                    Tap(*b);
        });
        Tap(ui(r).Button("btnSetTimes"));
        EXPECT_TRUE(answers.Done());
        return flight;
    }
    // The race times the sign-on station was sent for race 1 in progress (pro_info's rows of 61).
    QStringList raceTimesSent()
    {
        QStringList times;
        for (const auto& row : db->query("SELECT uiMsgInfo FROM pro_info WHERE uiMsgID = " +
                                         QString::number(miSignOnClosed + 1) + " ORDER BY uiID"))
            times << row[0];
        return times;
    }

    // ---- the database ----
    std::string field(const QString& name, const QString& sail)
    {
        return db->value("SELECT IFNULL(" + name + ", 'NULL') FROM tblracescoresheet WHERE rcsEventName = 'Sunday Series'"
                         " AND rcsRaceNumber = 1 AND rcsSailNumber = '" + sail + "'").toStdString();
    }
    std::string racStatus()
    {
        return db->value("SELECT r.racStatus FROM tblraces r JOIN tblevents e ON e.evtID = r.racEvent"
                         " WHERE e.evtName = 'Sunday Series' AND r.racNumber = 1 AND r.racDate = CURDATE()").toStdString();
    }

    std::unique_ptr<TickingStation> station;
    Boats boats;
    long raceMs = 0;
    int fastTicks = 0;
};

// Opens the menu of a menu button by a tap on it and taps the entry with this text. The
// menu runs a loop of its own: the entry is tapped from there, once the menu shows it.
void ChooseFromMenu(QToolButton& button, const QString& text)
{
    QMenu* menu = button.menu();
    ASSERT_TRUE(menu);
    QAction* entry = nullptr;
    for (QAction* a : menu->actions())
        if (a->text() == text)
            entry = a;
    ASSERT_TRUE(entry) << "no entry " << text.toStdString();
    bool chosen = false;
    QObject gesture;   // its timers go with it
    auto* pick = new QTimer(&gesture);
    QObject::connect(pick, &QTimer::timeout, [&] {
        const QRect r = menu->actionGeometry(entry);
        if (chosen || !menu->isVisible() || !menu->isActiveWindow() || r.isEmpty())
            return;
        chosen = true;
        if (QWindow* w = menu->windowHandle())
            QTest::mouseMove(w, r.center());
        Tap(*menu, r.center());
    });
    pick->start(10);
    QTimer::singleShot(Bound, &gesture, [&] {
        if (!chosen)
            menu->close();
    });
    Tap(button);
    EXPECT_TRUE(WaitUntil([&] { return chosen && !menu->isVisible(); }))
        << "the entry " << text.toStdString() << " was not chosen\n" << OnScreen().toStdString();
}

} // namespace

TEST_F(RaceDayOnTheScreen, ARaceIsSailedFinishedScoredAndReopenedThroughTheWindows)
{
    // The message link listens to the station from the start, as at the program's start-up; race 1
    // becomes the next race and its sign-on opens; the sign-on station opens it too.
    ASSERT_NO_FATAL_FAILURE(openSignOnOfRace1(true));
    ASSERT_TRUE(WaitUntil([this] { return dm2->SignOnPC_State == 21; })) << "the station did not open its sign-on: "
                                                                          << dm2->SignOnPC_State;

    // The results window: laps and finishes from the keypad, a DNF and its undo, Finish Race.
    QString missingText;
    QTime finishedAt;
    auto sailTheRace = [&](QWidget& w) {
        auto& r = static_cast<TResults&>(w);
        sailTo(8 * 60);
        find(r, boats.a);
        key(r, vk::Lap);
        sailTo(8 * 60 + 30);
        find(r, boats.b);
        key(r, vk::Lap);
        find(r, boats.c);
        key(r, vk::Lap);
        sailTo(15 * 60);
        find(r, boats.b);
        key(r, vk::Lap);
        // A lap too many, taken back (F9, Undo Lap, after its question).
        sailTo(15 * 60 + 20);
        find(r, boats.b);
        key(r, vk::Lap);
        EXPECT_EQ(field("rcsLaps", boats.b), "3");
        answers.Press("Undo Lap", "Yes");
        QTest::keyClick(r.windowHandle(), Qt::Key_F9);
        answers.Done();
        EXPECT_EQ(field("rcsLaps", boats.b), "2");
        EXPECT_EQ(field("rcsLap3", boats.b), "0");
        sailTo(16 * 60);
        find(r, boats.a);
        key(r, vk::Finish);
        sailTo(17 * 60);
        find(r, boats.b);
        key(r, vk::Finish);
        sailTo(18 * 60);
        find(r, boats.c);
        key(r, vk::Finish);
        finishedAt = dm1->RaceClock.TimeOfDay();   // the race's time of day, which Go FAST put ahead
        EXPECT_EQ(position(r, boats.a), "1");
        EXPECT_EQ(position(r, boats.b), "2");
        EXPECT_EQ(position(r, boats.c), "3");

        // A DNF given by mistake, and taken back (F12, Undo Last Finish).
        find(r, boats.d);
        Tap(ui(r).Button("btnDNF"));
        EXPECT_EQ(position(r, boats.d), "DNF");
        EXPECT_EQ(field("rcsRetired", boats.d), "1");
        QTest::keyClick(r.windowHandle(), Qt::Key_F12);
        EXPECT_EQ(position(r, boats.d), "");
        EXPECT_EQ(field("rcsPosition", boats.d), "NULL");
        EXPECT_EQ(field("rcsRetired", boats.d), "0");

        // Finish Race: the two boats without a result are listed, each on a line of its own.
        answers.Then("These boats have missing information!", [&](QWidget& box) {
            missingText = TextsOf(box).join('\n');
            answers.Press("These boats have missing information!", "OK");
        });
        Tap(ui(r).Button("btnFinishRace"));
        answers.Done();
        EXPECT_TRUE(r.isVisible());

        find(r, boats.d);
        Tap(ui(r).Button("btnDNF"));
        find(r, boats.e);
        Tap(ui(r).Button("btnDNS"));
        answers.Press("Finish this race?", "Yes");
        Tap(ui(r).Button("btnFinishRace"));
        answers.Done();
    };

    // Race control: only the ILCA fleet sails, START, "Go FAST" between the signals, GoTo Results
    // a minute after flight 1's start.
    TRaceCtrl& rc = *raceCtrl;
    const testsupport::TRaceCtrlDriver controls(rc);
    int realTimeAtStart = 0;
    answers.Then("GoTo Results", [&](QWidget&) {
        for (int n : {2, 3, 4}) {
            Tap(controls.Flight(n));
            EXPECT_FALSE(controls.Flight(n).Down()) << "flight " << n;
        }
        ChooseFromMenu(controls.MenuButton("TrainingPopUpImg"), "Enable GoFast");
        EXPECT_TRUE(controls.FasterTime().isVisible());
        Tap(controls.Button("ASTBtnStart"));
        // START asks the station whether it is still there; it answers and the race starts.
        ASSERT_TRUE(WaitFor("the race started once the station answered", [&] { return dm1->RaceModel.isStarted; }));
        ASSERT_TRUE(runUntil([&] {
            // The officer ticks "Go FAST" whenever it may be ticked; it drops back by itself.
            if (controls.FasterTime().isVisible() && controls.FasterTime().isEnabled() && !controls.FasterTime().isChecked())
                Tap(controls.FasterTime());
            return flightSecs() >= 0;
        }, 2000)) << OnScreen().toStdString();
        realTimeAtStart = dm1->RaceClock.RaceTimer.Delay();
        sailTo(60);
        // GoTo Results: the results window opens once race control has closed.
        answers.Then("THIS RACE IS:", sailTheRace);
        Tap(controls.Button("ASTBtnGoToResults"));
    });
    Tap(mainControls().Button("BtnHome_RaceControl"));
    ASSERT_TRUE(answers.Done(2 * Bound));   // the whole race, its dead time run fast
    EXPECT_GT(fastTicks, 100) << "the dead time between the signals runs fast";
    EXPECT_EQ(realTimeAtStart, RaceTimerNormalMs) << "the start signal comes in real time";
    // Flight 1's lamps and the horn of its signals went to the box.
    for (const char* channel : {"B1", "B2", "Klaxon"})
        EXPECT_TRUE(box.rawReceived().contains(dm3->LbxCommand(channel, true).toLatin1())) << channel;

    ASSERT_TRUE(WaitFor("the results window closed", [this] { return !results->isVisible(); }));
    for (const QString& sail : {boats.d, boats.e}) {
        const QRegularExpression line("\\n- ILCA \\d " + sail + ", [^\\n]+: +Position is zero");
        EXPECT_TRUE(missingText.contains(line)) << sail.toStdString() << " on a line of its own in:\n" << missingText.toStdString();
    }
    EXPECT_FALSE(missingText.contains(" - ")) << missingText.toStdString();
    EXPECT_EQ(racStatus(), "finished");
    EXPECT_EQ(form->Day().Programme().Control(1), rsFinished);
    // The sign-on station heard the start and the finish of the race.
    auto heard = [this](int id) {
        return std::any_of(station->Received().begin(), station->Received().end(), [id](const TProSoRecord& m) { return m.MsgID == id; });
    };
    EXPECT_TRUE(heard(miRaceStarted + 1));
    EXPECT_TRUE(WaitUntil([&] { return heard(miFinished + 1); })) << "the station was not told the race finished";

    // Score && Publish from the results window of the finished race.
    answers.Then("THIS RACE IS:", [&](QWidget& w) {
        auto& r = static_cast<TResults&>(w);
        platform::TSmoothButton& score = ui(r).Button("btnScoreAndPublish");
        ASSERT_TRUE(score.isVisible() && score.isEnabled()) << OnScreen().toStdString();
        Tap(score);
    });
    Tap(mainControls().Button("BtnHome_Results"));
    ASSERT_TRUE(answers.Done());
    EXPECT_EQ(racStatus(), "scored");

    // Re-opened: C's position cleared keeps the window open until it is given again; B's finish
    // is corrected by half a minute. The officer only taps from here on.
    std::optional<TouchOnly> touchOnly(std::in_place);
    const QTime flightStart = finishedAt.addSecs(-18 * 60);
    QString refusal;
    answers.Press("Do you need to edit the results?", "Yes");
    answers.Press("Race is unscored", "OK");
    answers.Then("THIS RACE IS:", [&](QWidget& w) {
        auto& r = static_cast<TResults&>(w);
        EXPECT_EQ(position(r, boats.c), "3");
        typePosition(r, boats.c, "");
        EXPECT_EQ(position(r, boats.c), "");
        answers.Then("These boats have missing information!", [&](QWidget& box) {
            refusal = TextsOf(box).join('\n');
            answers.Press("These boats have missing information!", "OK");
        });
        Tap(ui(r).Button("btnCloseWindow"));
        answers.Done();
        EXPECT_TRUE(r.isVisible()) << "closed with a position missing";
        typePosition(r, boats.c, "3");
        typeInCell(r, boats.b, results::cFinishDisplay, flightStart.addSecs(17 * 60 + 30).toString("hhmmss"));
        Tap(ui(r).Button("btnCloseWindow"));
    });
    Tap(mainControls().Button("BtnHome_Results"));
    ASSERT_TRUE(answers.Done());
    EXPECT_TRUE(refusal.contains(boats.c)) << refusal.toStdString();
    EXPECT_FALSE(refusal.contains(boats.a)) << refusal.toStdString();
    EXPECT_FALSE(results->isVisible());

    // The rows: positions, codes and laps as given.
    struct Row {
        QString sail;
        std::string position, laps, started, retired;
    };
    for (const Row& row : {Row{boats.a, "1", "1", "1", "0"}, Row{boats.b, "2", "2", "1", "0"}, Row{boats.c, "3", "1", "1", "0"},
                           Row{boats.d, "DNF", "0", "1", "1"}, Row{boats.e, "DNS", "0", "0", "0"}}) {
        SCOPED_TRACE(row.sail.toStdString());
        EXPECT_EQ(field("rcsPosition", row.sail), row.position);
        EXPECT_EQ(field("rcsLaps", row.sail), row.laps);
        EXPECT_EQ(field("rcsStarted", row.sail), row.started);
        EXPECT_EQ(field("rcsRetired", row.sail), row.retired);
    }
    // Laps and finishes at the flight clock's seconds, and the finish's time of day from them.
    EXPECT_EQ(field("rcsLap1", boats.a), std::to_string(8 * 60));
    EXPECT_EQ(field("rcsLap2", boats.b), std::to_string(15 * 60));
    EXPECT_EQ(field("rcsElapsed", boats.a), std::to_string(16 * 60));
    EXPECT_EQ(field("rcsElapsed", boats.c), std::to_string(18 * 60));
    // The time of day of a finish is the race clock's time of day it was given at: the start
    // signal's time of day and the flight's clock agree, though the sequence ran fast between its
    // signals.
    EXPECT_EQ(field("rcsFinishTime", boats.c), finishedAt.toString("hh:mm:ss").toStdString());
    const QTime start = finishedAt.addSecs(-18 * 60);
    EXPECT_EQ(field("rcsFinishTime", boats.a), start.addSecs(16 * 60).toString("hh:mm:ss").toStdString());
    EXPECT_EQ(field("rcsElapsed", boats.d), "NULL");
    EXPECT_EQ(racStatus(), "finished");

    // B's corrected finish, kept in step, and the race scored again.
    EXPECT_EQ(field("rcsFinishTime", boats.b), flightStart.addSecs(17 * 60 + 30).toString("hh:mm:ss").toStdString());
    EXPECT_EQ(field("rcsElapsed", boats.b), std::to_string(17 * 60 + 30));
    answers.Then("THIS RACE IS:", [&](QWidget& w) { Tap(ui(static_cast<TResults&>(w)).Button("btnScoreAndPublish")); });
    Tap(mainControls().Button("BtnHome_Results"));
    ASSERT_TRUE(answers.Done());
    EXPECT_EQ(racStatus(), "scored");
    touchOnly.reset();
}

// A running race in the results window, by taps only: with two boats finished, "Enable Drag n Drop"
// ticked in the grid's menu (a press held still) and a row dragged over another goes there and stays
// there while the race goes on (let go away from the rows, it stays and the window says why); Abandon Race asks "Abandon this race?" first: No leaves the race
// running, Yes abandons it.
TEST_F(RaceDayOnTheScreen, ARunningRaceMovesADraggedRowAndIsAbandonedOnlyAfterItsQuestion)
{
    ASSERT_NO_FATAL_FAILURE(openSignOnOfRace1(true));
    ASSERT_TRUE(WaitUntil([this] { return dm2->SignOnPC_State == 21; })) << "the station did not open its sign-on";
    TouchOnly touchOnly;

    auto shownSails = [](TResults& r) {
        QStringList sails;
        for (int i = 0; i < r.ShownRows(); ++i)
            sails << r.Model()->Cell(results::cSailNumber, r.ShownRow(i));
        return sails;
    };
    QStringList before, dragged;
    bool stillRunning = false;
    auto inResults = [&](QWidget& w) {
        auto& r = static_cast<TResults&>(w);
        sailTo(5 * 60);
        find(r, boats.a);
        key(r, vk::Finish);
        find(r, boats.b);
        key(r, vk::Finish);
        key(r, vk::ShowAll);
        before = shownSails(r);
        ASSERT_EQ(before.size(), 5);

        // A finger held still on the grid opens its menu; a tap there ticks "Enable Drag n Drop".
        TResultsGrid& grid = ui(r).Grid();
        QWidget& rows = *grid.viewport();
        auto rowAt = [&](int place) {
            return grid.visualRect(r.View()->index(place, results::cHelmName)).center();
        };
        auto* hold = r.findChild<platform::THoldForMenu*>(QStringLiteral("holdForMenu"));
        ASSERT_TRUE(hold);
        const QPoint held = rows.mapTo(&r, rowAt(1));
        QTest::mousePress(r.windowHandle(), Qt::LeftButton, {}, held);
        ASSERT_TRUE(hold->Holding());
        hold->Timer().Tick();
        QMenu& menu = ui(r).Menu("Users_popUpMenu");
        ASSERT_TRUE(WaitFor("the grid's menu shown", [&] { return menu.isVisible(); }));
        QTest::mouseRelease(r.windowHandle(), Qt::LeftButton, {}, held);
        Tap(menu, menu.actionGeometry(&ui(r).Action("actnDragDrop")).center());
        ASSERT_TRUE(ui(r).Action("actnDragDrop").isChecked());
        ASSERT_TRUE(WaitFor("the menu closed and the results window active", [&] { return !menu.isVisible() && r.isActiveWindow(); }));

        // The fourth row let go over the upper half of the first goes before it, and stays there
        // while the race goes on.
        Drag(rows, rowAt(3), rows, rowAt(0) - QPoint(0, 4));
        dragged = shownSails(r);
        sailTo(7 * 60);
        EXPECT_EQ(shownSails(r), dragged) << "the race put the rows back";
        // Let go away from the rows, a row stays where it was, and the notice line says why.
        QWidget& help = ui(r).Button("btnHelp");
        Drag(rows, rowAt(2), help, QPoint(help.width() / 2, help.height() / 2));
        EXPECT_EQ(shownSails(r), dragged);
        EXPECT_TRUE(r.ErrorText().startsWith("Row not moved")) << r.ErrorText().toStdString();

        // Abandon Race: No, and the race goes on.
        answers.Press("Abandon this race?", "No");
        Tap(ui(r).Button("btnAbandon"));
        ASSERT_TRUE(answers.Done());
        stillRunning = r.isVisible() && dm1->RaceClock.RaceTimer.Enabled() && form->Day().Programme().Control(1) != rsAbandoned;
        // Yes abandons it (its helms kept).
        answers.Press("Abandon this race?", "Yes");
        answers.Press("Race Abandoned - Delete all Helms?", "No");
        Tap(ui(r).Button("btnAbandon"));
    };

    const testsupport::TRaceCtrlDriver controls(*raceCtrl);
    answers.Then("GoTo Results", [&](QWidget&) {
        for (int n : {2, 3, 4})
            Tap(controls.Flight(n));
        Tap(controls.Button("ASTBtnStart"));
        ASSERT_TRUE(WaitFor("the race started once the station answered", [&] { return dm1->RaceModel.isStarted; }));
        sailTo(60);
        answers.Then("THIS RACE IS:", inResults);
        Tap(controls.Button("ASTBtnGoToResults"));
    });
    Tap(mainControls().Button("BtnHome_RaceControl"));
    ASSERT_TRUE(answers.Done(2 * Bound));

    ASSERT_EQ(before.size(), 5);
    QStringList moved = before;
    moved.move(3, 0);
    EXPECT_EQ(dragged, moved) << "the dragged row did not move";
    EXPECT_TRUE(stillRunning) << "No to \"Abandon this race?\" ended the race";
    ASSERT_TRUE(WaitFor("the results window closed", [this] { return !results->isVisible(); }));
    EXPECT_EQ(racStatus(), "abandoned");
    EXPECT_EQ(form->Day().Programme().Control(1), rsAbandoned);
    EXPECT_EQ(field("rcsPosition", boats.a), "1") << "the abandoned race's helms were kept";
}

// A manual race run from the results window by taps only: the officer types flight 1's actual
// start on the start-times form's number pad and starts the race clock from it; while the race
// runs, two boats that did not sign on are added on the new boat form's keys, one of a class the
// club spells "GP14".
TEST_F(RaceDayOnTheScreen, AManualRaceIsStartedAndABoatAddedByTouch)
{
    TouchOnly touchOnly;
    manualStart = true;
    ASSERT_NO_FATAL_FAILURE(openSignOnOfRace1(true));
    ASSERT_FALSE(dm1->RaceRecords.ThisRace.IsAuto());

    const QString cls = QString::fromStdString(field("rcsClass", boats.a));
    const QTime started = clockOfDay.now().time().addSecs(-5 * 60);
    int flight = 0;
    answers.Then("THIS RACE IS:", [&](QWidget& w) {
        auto& r = static_cast<TResults&>(w);
        // The flight's actual start, typed over the form's 00:00:00 on its number pad.
        answers.Then("Enter the ACTUAL Start Time for EACH flight", [&](QWidget& s) {
            auto& f = static_cast<TSetFlightStartTimesFrm&>(s);
            auto time = [&f](int n) -> platform::TMaskEdit& {
                return testsupport::Child<platform::TMaskEdit>(f, ("mEditF" + std::to_string(n)).c_str());
            };
            for (int n = 5; n >= 1; --n)
                if (time(n).isVisible())
                    flight = n;
            ASSERT_GT(flight, 0) << OnScreen().toStdString();
            Tap(time(flight));
            platform::TFormKeys& formKeys = testsupport::Child<platform::TFormKeys>(f, "Keys");
            platform::TTouchKeyboard& pad = *formKeys.Keys();
            ASSERT_EQ(formKeys.Showing(), platform::TFormKeys::Kind::Digits);
            Tap(*pad.KeyButton(platform::TFormKeys::PadHome));
            TypeOn(pad, started.toString("hhmmss"));
            testsupport::KeepPicture(f, "results-flight-start-times");
            answers.Press("Start Race Timer?", "Yes");
            for (platform::TSmoothButton* b : f.findChildren<platform::TSmoothButton*>())
                if (b->text() == "OK")
                    Tap(*b);
        });
        ASSERT_TRUE(ui(r).Button("btnSetTimes").isEnabled()) << OnScreen().toStdString();
        Tap(ui(r).Button("btnSetTimes"));
        ASSERT_TRUE(answers.Done());
        EXPECT_TRUE(dm1->RaceClock.RaceTimer.Enabled()) << "the race clock did not start";
        EXPECT_EQ(ui(r).Label("lblRaceType").text(), "AUTO");

        // A boat added while the race runs: class from its list, the rest on the keys.
        answers.Then("Add New Boat to This Race", [&](QWidget& a) {
            auto& d = static_cast<TAddNewBoat&>(a);
            using testsupport::Child;
            Choose(Child<QComboBox>(d, "boatClass"), cls);
            QLineEdit& sail = Child<QLineEdit>(d, "edrcsSailNumber");
            ASSERT_TRUE(WaitFor("the focus on the sail number", [&] { return sail.hasFocus(); }));
            platform::TTouchKeyboard& keys = *Child<platform::TFormKeys>(d, "Keys").Keys();
            TypeOn(keys, "4242");
            Tap(Child<QComboBox>(d, "cbHelmNames"));
            TypeOn(keys, "JO BLOGGS");
            Choose(Child<QComboBox>(d, "cbClub"), "Tarnwick S.C");
            testsupport::KeepPicture(d, "results-add-new-boat");
            Tap(Child<platform::TSmoothButton>(d, "btnOK"));
        });
        Tap(ui(r).Button("btnAddBoat"));
        ASSERT_TRUE(answers.Done());
        EXPECT_GE(rowOf(r, "4242"), 0);

        // A class picked from the list is taken as the list has it ("GP14"): its series are shown,
        // and no question says it is not eligible.
        answers.Then("Add New Boat to This Race", [&](QWidget& a) {
            auto& d = static_cast<TAddNewBoat&>(a);
            using testsupport::Child;
            Choose(Child<QComboBox>(d, "boatClass"), "GP14");
            QLineEdit& sail = Child<QLineEdit>(d, "edrcsSailNumber");
            ASSERT_TRUE(WaitFor("the focus on the sail number", [&] { return sail.hasFocus(); }));
            EXPECT_EQ(Child<QComboBox>(d, "boatClass").currentText(), "GP14");
            EXPECT_EQ(Child<QLineEdit>(d, "edPrefSeriesName").text(), "Handicap");
            platform::TTouchKeyboard& keys = *Child<platform::TFormKeys>(d, "Keys").Keys();
            TypeOn(keys, "1414");
            Tap(Child<QComboBox>(d, "cbHelmNames"));
            TypeOn(keys, "GINA PIKE");
            Choose(Child<QComboBox>(d, "cbClub"), "Tarnwick S.C");
            Tap(Child<platform::TSmoothButton>(d, "btnOK"));
        });
        Tap(ui(r).Button("btnAddBoat"));
        ASSERT_TRUE(answers.Done());
        EXPECT_GE(rowOf(r, "1414"), 0);
        Tap(ui(r).Button("btnCloseWindow"));
    });
    Tap(mainControls().Button("BtnHome_Results"));
    ASSERT_TRUE(answers.Done());

    // The flight's start and the race's marks, and the new boat's row.
    EXPECT_EQ(db->value("SELECT f.fstStartTime FROM tblflightstarts f JOIN tblraces r ON r.racID = f.fstRace"
                        " JOIN tblevents e ON e.evtID = r.racEvent WHERE e.evtName = 'Sunday Series' AND r.racNumber = 1"
                        " AND r.racDate = CURDATE() AND f.fstFlight = " + QString::number(flight)).toStdString(),
              started.toString("hh:mm:ss").toStdString());
    EXPECT_EQ(field("rcsHelmName", "4242"), "Jo Bloggs");
    EXPECT_EQ(field("rcsClass", "4242"), cls.toStdString());
    EXPECT_EQ(field("rcsClub", "4242"), "Tarnwick S.C");
    EXPECT_NE(field("rcsSeries", "4242"), "NULL");
    EXPECT_EQ(field("rcsStartPosition", "4242"), std::to_string(flight));
    EXPECT_EQ(field("rcsClass", "1414"), "GP14");
    EXPECT_EQ(field("rcsSeries", "1414"), "Handicap");
}

// Three races of one day by taps only, each starting clean from the one before: race 1 runs its
// start with "Go FAST", has a general recall and is finished with "Go FAST" still ticked; race 2 is
// a manual race; race 3 runs automatic. After the sign-on station's answers the main window shows
// the state each gives, before and after the first start; race 2's results window shows nothing of
// race 1, its clock gives one second a second and its finish is stored at the tapped time; race 3
// starts in real time with General RECALL drawn up.
TEST_F(RaceDayOnTheScreen, EachRaceOfTheDayStartsCleanFromTheOneBefore)
{
    // Two of race 1's boats have signed on for race 2 too.
    db->exec("INSERT INTO tblracescoresheet (rcsEventName, rcsDate, rcsRaceNumber, rcsSeries, rcsStartPosition, rcsClass,"
             " rcsSailNumber, rcsHelmName, rcsSingleHanded, rcsSignedOn, rcsStarted, rcsRetired, rcsCrewName, rcsClub, rcsLaps)"
             " SELECT rcsEventName, rcsDate, 2, rcsSeries, rcsStartPosition, rcsClass, rcsSailNumber, rcsHelmName,"
             " rcsSingleHanded, rcsSignedOn, rcsStarted, 0, rcsCrewName, rcsClub, 0 FROM tblracescoresheet"
             " WHERE rcsEventName = 'Sunday Series' AND rcsRaceNumber = 1 AND rcsSailNumber IN ('" + boats.a + "', '" +
             boats.b + "')");
    TouchOnly touchOnly;
    const TProgrammeGrid& programme = form->Day().Programme();
    // The main window shows the state of the station's answer about the race in row `row`.
    auto mainWindowShows = [&](int row, int answer) {
        EXPECT_TRUE(WaitUntil([&] { return dm2->SignOnPC_State == answer; }))
            << "the station's answer " << answer << " not heard: " << dm2->SignOnPC_State;
        EXPECT_EQ(programme.Cells(row).SignInStatus, TProgrammeGrid::AckText(answer)) << "answer " << answer;
    };
    auto drawnUp = [](platform::TSmoothButton& b) {
        return !b.Down() && b.styleSheet().contains("background-color:" + platform::ColorToHtml(b.Color()));
    };

    // ---- race 1: START with "Go FAST", a general recall, finished with "Go FAST" still ticked ----
    ASSERT_NO_FATAL_FAILURE(openSignOnOfRace1(true));
    mainWindowShows(1, 21);
    TRaceCtrl& rc = *raceCtrl;
    const testsupport::TRaceCtrlDriver controls(rc);
    auto goFastWheneverItMay = [&] {
        if (controls.FasterTime().isVisible() && controls.FasterTime().isEnabled() && !controls.FasterTime().isChecked())
            Tap(controls.FasterTime());
    };
    auto finishRace1 = [&](QWidget& w) {
        auto& r = static_cast<TResults&>(w);
        find(r, boats.a);
        key(r, vk::Finish);
        for (const QString& sail : {boats.b, boats.c, boats.d}) {
            find(r, sail);
            Tap(ui(r).Button("btnDNF"));
        }
        find(r, boats.e);
        Tap(ui(r).Button("btnDNS"));
        EXPECT_EQ(dm1->RaceClock.RaceTimer.Delay(), RaceTimerFastMs) << "Go FAST still runs at the finish";
        answers.Press("Finish this race?", "Yes");
        Tap(ui(r).Button("btnFinishRace"));
        answers.Done();
    };
    answers.Then("GoTo Results", [&](QWidget&) {
        for (int n : {2, 3, 4})
            Tap(controls.Flight(n));
        ChooseFromMenu(controls.MenuButton("TrainingPopUpImg"), "Enable GoFast");
        Tap(controls.Button("ASTBtnStart"));
        ASSERT_TRUE(WaitFor("the race started once the station answered", [&] { return dm1->RaceModel.isStarted; }));
        ASSERT_TRUE(runUntil([&] {
            goFastWheneverItMay();
            return flightSecs() >= 0;
        }, 3000)) << OnScreen().toStdString();
        // A general recall as soon as it may be given: flight 1 starts again after a further sequence.
        platform::TSmoothButton& recall = controls.Button("ASTBtnGenRecall");
        ASSERT_TRUE(runUntil([&] { return recall.isEnabled(); }, 100)) << OnScreen().toStdString();
        Tap(recall);
        ASSERT_LT(flightSecs(), 0) << "flight 1 recalled";
        mainWindowShows(1, 51);
        ASSERT_TRUE(runUntil([&] {
            goFastWheneverItMay();
            return flightSecs() >= 0;
        }, 6000)) << OnScreen().toStdString();
        // Sailing with "Go FAST" ticked again.
        ASSERT_TRUE(runUntil([&] {
            goFastWheneverItMay();
            return controls.FasterTime().isChecked() && flightSecs() >= 60;
        }, 3000)) << OnScreen().toStdString();
        answers.Then("THIS RACE IS:", finishRace1);
        Tap(controls.Button("ASTBtnGoToResults"));
    });
    Tap(mainControls().Button("BtnHome_RaceControl"));
    ASSERT_TRUE(answers.Done(2 * Bound));
    ASSERT_TRUE(WaitFor("race 1's results window closed", [this] { return !results->isVisible(); }));
    EXPECT_EQ(form->Day().Programme().Control(1), rsFinished);
    mainWindowShows(1, 81);
    // "Go FAST" ended with its race.
    EXPECT_EQ(dm1->RaceClock.RaceTimer.Delay(), RaceTimerNormalMs);
    EXPECT_EQ(race->Engine.GoFastTag, 0);
    EXPECT_FALSE(race->Engine.GoFastChecked);

    // ---- race 2: manual, started from the typed start; its results window shows only race 2 ----
    manualStart = true;
    answers.Press("Click \"Open SignIn\" when ready", "OK");
    tapCell(2, TProgrammeGrid::Col::colNextRace);
    ASSERT_TRUE(answers.Done()) << OnScreen().toStdString();
    tapCell(2, TProgrammeGrid::Col::colOpenSignIn);
    ASSERT_TRUE(WaitFor("race 2's sign-on open", [&] { return programme.Control(2) == rsReady; }));
    mainWindowShows(2, 22);
    const QTime started = clockOfDay.now().time().addSecs(-5 * 60);
    int finishTapped = -1;   // flight 1's clock at the tap
    answers.Then("THIS RACE IS:", [&](QWidget& w) {
        auto& r = static_cast<TResults&>(w);
        // Nothing of race 1: no start, no flight clock, no code lit over race 2's boats.
        EXPECT_FALSE(ui(r).Panel("PnlFStartTimes").isVisible()) << "flight starts of race 1 shown";
        for (int f = 1; f <= 6; ++f) {
            EXPECT_TRUE(ui(r).Panel("PnlFlights").findChild<QLineEdit*>("TimeF" + QString::number(f))->text().isEmpty()) << "flight clock " << f;
        }
        for (const char* code : {"btnDNS", "btnDNF", "btnOCS", "btnDUTY"})
            EXPECT_FALSE(ui(r).Button(code).property("marked").toBool()) << code;
        EXPECT_EQ(r.Model()->RowCount(), 2);

        typeFirstStartAndStartTheTimer(r, started);
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(dm1->RaceClock.RaceTimer.Enabled()) << "the race clock did not start";
        // One second a second: the race's time of day is the time of day, and flight 1's clock
        // counts one a second.
        const int clockBefore = flightSecs();
        for (int s = 0; s < 20; ++s) {
            tick();
            ASSERT_EQ(dm1->RaceClock.RaceTimer.Delay(), RaceTimerNormalMs);
            ASSERT_EQ(dm1->RaceClock.Now(), clockOfDay.now()) << "second " << s;
        }
        EXPECT_EQ(flightSecs(), clockBefore + 20);
        find(r, boats.a);
        finishTapped = flightSecs();
        key(r, vk::Finish);
        find(r, boats.b);
        Tap(ui(r).Button("btnDNF"));
        answers.Press("Finish this race?", "Yes");
        Tap(ui(r).Button("btnFinishRace"));
        answers.Done();
    });
    Tap(mainControls().Button("BtnHome_Results"));
    ASSERT_TRUE(answers.Done(2 * Bound));
    ASSERT_TRUE(WaitFor("race 2's results window closed", [this] { return !results->isVisible(); }));
    // The finish is stored as tapped: the flight's clock then, from the typed start.
    EXPECT_EQ(db->value("SELECT rcsElapsed FROM tblracescoresheet WHERE rcsEventName = 'Sunday Series' AND rcsRaceNumber = 2"
                        " AND rcsSailNumber = '" + boats.a + "'").toInt(), finishTapped);
    EXPECT_EQ(db->value("SELECT rcsFinishTime FROM tblracescoresheet WHERE rcsEventName = 'Sunday Series' AND rcsRaceNumber = 2"
                        " AND rcsSailNumber = '" + boats.a + "'").toStdString(),
              started.addSecs(finishTapped).toString("hh:mm:ss").toStdString());

    // ---- race 3: automatic, in real time, General RECALL drawn up ----
    manualStart = false;
    answers.Press("Click \"Open SignIn\" when ready", "OK");
    tapCell(3, TProgrammeGrid::Col::colNextRace);
    ASSERT_TRUE(answers.Done()) << OnScreen().toStdString();
    tapCell(3, TProgrammeGrid::Col::colOpenSignIn);
    ASSERT_TRUE(WaitFor("race 3's sign-on open", [&] { return programme.Control(3) == rsReady; }));
    mainWindowShows(3, 23);
    const int fastBefore = fastTicks;
    QTime klaxonAt;
    answers.Then("GoTo Results", [&](QWidget&) {
        EXPECT_TRUE(drawnUp(controls.Button("ASTBtnGenRecall"))) << "General RECALL drawn as race 1 left it";
        EXPECT_FALSE(controls.FasterTime().isChecked());
        Tap(controls.Flight(2));   // its first flight only
        Tap(controls.Button("ASTBtnStart"));
        ASSERT_TRUE(WaitFor("the race started once the station answered", [&] { return dm1->RaceModel.isStarted; }));
        ASSERT_TRUE(runUntil([&] { return flightSecs() >= 0; }, 1000)) << OnScreen().toStdString();
        klaxonAt = dm1->RaceClock.TimeOfDay();
        // The station is told of the start at second 14 of the minute.
        ASSERT_TRUE(runUntil([&] { return flightSecs() >= 20; }, 100));
        answers.Then("THIS RACE IS:", [&](QWidget& w) { Tap(ui(static_cast<TResults&>(w)).Button("btnCloseWindow")); });
        Tap(controls.Button("ASTBtnGoToResults"));
    });
    Tap(mainControls().Button("BtnHome_RaceControl"));
    ASSERT_TRUE(answers.Done(2 * Bound));
    EXPECT_EQ(fastTicks, fastBefore) << "race 3's seconds came fast";
    EXPECT_EQ(dm1->RaceClock.Now(), clockOfDay.now());
    EXPECT_EQ(db->value("SELECT f.fstStartTime FROM tblflightstarts f JOIN tblraces r ON r.racID = f.fstRace"
                        " JOIN tblevents e ON e.evtID = r.racEvent WHERE e.evtName = 'Frostbite Trophy' AND r.racNumber = 1"
                        " AND r.racDate = CURDATE() AND f.fstFlight = 1").toStdString(),
              klaxonAt.toString("hh:mm:ss").toStdString());
    mainWindowShows(3, 63);
}

// Four races of one day by taps only, none inheriting anything from the race before: the Evening
// Pursuit is calculated, started class by class from the pursuit start window and finished; Sunday
// Series race 2, a handicap race chosen next, opens race control without the pursuit question and
// starts as a standard race; the Frostbite Trophy is run by hand, its start typed and its race clock
// started from the results window: race control's race time and the race time the sign-on station
// is sent count up from that start; the Junior Training Races run automatic, and their results
// window shows finishes by time of day and no notice left by a race before, with the sign-on
// station still heard after the manual race's answers.
TEST_F(RaceDayOnTheScreen, APursuitAManualAndAFinishedRaceLeaveNothingForTheNext)
{
    constexpr int pursuitRow = 5, handicapRow = 2, manualRow = 3, autoRow = 4;
    MakePursuitWindows();
    // No one sails the pursuit race: Finish Race has no boat to ask about. One of race 1's boats has
    // signed on for Sunday Series race 2.
    db->exec("DELETE FROM tblracescoresheet WHERE rcsEventName = 'Evening Pursuit'");
    db->exec("INSERT INTO tblracescoresheet (rcsEventName, rcsDate, rcsRaceNumber, rcsSeries, rcsStartPosition, rcsClass,"
             " rcsSailNumber, rcsHelmName, rcsSingleHanded, rcsSignedOn, rcsStarted, rcsRetired, rcsCrewName, rcsClub, rcsLaps)"
             " SELECT rcsEventName, rcsDate, 2, rcsSeries, rcsStartPosition, rcsClass, rcsSailNumber, rcsHelmName,"
             " rcsSingleHanded, rcsSignedOn, rcsStarted, 0, rcsCrewName, rcsClub, 0 FROM tblracescoresheet"
             " WHERE rcsEventName = 'Sunday Series' AND rcsRaceNumber = 1 AND rcsSailNumber = '" + boats.a + "'");
    TouchOnly touchOnly;
    form->Show();
    ASSERT_TRUE(WaitFor("the main window active with its programme", [this] { return form->isActiveWindow() && form->ModulesBound(); }));
    dm2->StartPolling();
    ASSERT_TRUE(WaitFor("the sign-on station heard", [this] { return dm2->SoLastID > 0; }));
    const TProgrammeGrid& programme = form->Day().Programme();
    ASSERT_EQ(programme.Cells(pursuitRow).EventName, "Evening Pursuit");
    ASSERT_EQ(programme.Cells(handicapRow).EventName, "Sunday Series");
    ASSERT_EQ(programme.Cells(manualRow).EventName, "Frostbite Trophy");
    ASSERT_EQ(programme.Cells(autoRow).EventName, "Junior Training Races");
    auto heard = [this](int answer) {
        return WaitFor("the station's answer " + QString::number(answer), [&] { return dm2->SignOnPC_State == answer; });
    };
    // The race of a row made the next race and its sign-on opened, by taps.
    auto chooseRace = [&](int row) {
        answers.Press("Click \"Open SignIn\" when ready", "OK");
        tapCell(row, TProgrammeGrid::Col::colNextRace);
        ASSERT_TRUE(answers.Done()) << OnScreen().toStdString();
        tapCell(row, TProgrammeGrid::Col::colOpenSignIn);
        ASSERT_TRUE(WaitFor("sign-on open", [&] { return programme.Control(row) == rsReady; }));
        ASSERT_TRUE(heard(miSignOnOpen + row));
    };
    auto isPursuit = [this](const QString& event, int n) {
        return db->value("SELECT racIsPursuit FROM tblraces r JOIN tblevents e ON e.evtID = r.racEvent WHERE e.evtName = '" +
                         event + "' AND r.racNumber = " + QString::number(n) + " AND r.racDate = CURDATE()").toInt();
    };
    auto finishRaceNow = [&](TResults& r) {
        answers.Press("Finish this race?", "Yes");
        Tap(ui(r).Button("btnFinishRace"));
        ASSERT_TRUE(answers.Done());
    };

    // ---- the pursuit race: its two slowest classes, the second the scratch class over ten minutes ----
    answers.Press("NOTE: KTL thinks this race is a Pursuit race", "OK");
    ASSERT_NO_FATAL_FAILURE(chooseRace(pursuitRow));
    // The pursuit start window: START, the sequence, one start per class, then Go To Results.
    auto startClassByClass = [&](QWidget& w) {
        Tap(testsupport::Child<platform::TSmoothButton>(w, "ASTBtnPursuitStart"));
        answers.Press("All classes started, please CLOSE this window", "OK");
        ASSERT_TRUE(runUntil([&] { return ctrl->Starter().AllStarted() && !answers.Pending(); }, 2000)) << OnScreen().toStdString();
        answers.Then("THIS RACE IS:", [&](QWidget& r) {
            // The last race of the programme: the main window asks whether the day is over.
            answers.Press("Finish this race?", "Yes");
            answers.Press("Have you finished all races for the day?", "No");
            Tap(ui(static_cast<TResults&>(r)).Button("btnFinishRace"));
        });
        Tap(testsupport::Child<platform::TSmoothButton>(w, "ASTBtnGoToResults"));
    };
    answers.Then("CALCULATE PURSUIT TIMINGS", [&](QWidget& w) {
        auto& calcWin = static_cast<TPursuitWin&>(w);
        auto& grid = testsupport::Child<platform::TStringGrid>(calcWin, "grid1");
        QStringList classes;
        for (int row = 1; row < grid.rowCount() && classes.size() < 2; ++row) {
            if (grid.isRowHidden(row))
                continue;
            const QModelIndex cell = grid.model()->index(row, TPursuitWin::ColSelected);
            Tap(*grid.viewport(), grid.visualRect(cell).center());
            classes << grid.Cells(TPursuitWin::ColClassName, row);
        }
        ASSERT_EQ(classes.size(), 2);
        Choose(testsupport::Child<QComboBox>(calcWin, "classCombo"), classes[1]);
        Tap(testsupport::Child<platform::TSmoothButton>(calcWin, "btnScratchClassOK"));
        Choose(testsupport::Child<QComboBox>(calcWin, "durationCombo"), "10");
        Tap(testsupport::Child<platform::TSmoothButton>(calcWin, "BtnDurationOK"));
        Choose(testsupport::Child<QComboBox>(calcWin, "startTimeCombo"), "17:00:00");
        Tap(testsupport::Child<platform::TSmoothButton>(calcWin, "btnStartTimeOK"));
        Tap(testsupport::Child<platform::TSmoothButton>(calcWin, "btnCalculate"));
        answers.Press("2 class(es) are selected, is this right?", "Yes");
        answers.Then("PURSUIT Race Starting Window", startClassByClass);
        Tap(testsupport::Child<platform::TSmoothButton>(calcWin, "btnDone"));
    });
    Tap(mainControls().Button("ASTBtnPursuitInfo"));
    ASSERT_TRUE(answers.Done(2 * Bound)) << OnScreen().toStdString();
    ASSERT_TRUE(WaitFor("the pursuit race finished", [&] { return programme.Control(pursuitRow) == rsFinished; }));
    EXPECT_EQ(isPursuit("Evening Pursuit", 1), 1);

    // ---- the handicap race: race control at once, START as a standard race ----
    ASSERT_NO_FATAL_FAILURE(chooseRace(handicapRow));
    const testsupport::TRaceCtrlDriver controls(*raceCtrl);
    answers.Then("GoTo Results", [&](QWidget&) {
        Tap(controls.Button("ASTBtnStart"));
        ASSERT_TRUE(WaitFor("the race started once the station answered", [&] { return dm1->RaceModel.isStarted; }));
        ASSERT_TRUE(runUntil([&] { return flightSecs() >= 5; }, 1000)) << OnScreen().toStdString();
        // The boat's finish, and a second tap on Finish refused on the window's notice line.
        answers.Then("THIS RACE IS:", [&](QWidget& w) {
            auto& r = static_cast<TResults&>(w);
            find(r, boats.a);
            key(r, vk::Finish);
            key(r, vk::Finish);
            EXPECT_TRUE(r.ErrorText().startsWith("Finish NOT recorded for")) << r.ErrorText().toStdString();
            finishRaceNow(r);
        });
        Tap(controls.Button("ASTBtnGoToResults"));
    });
    Tap(mainControls().Button("BtnHome_RaceControl"));
    ASSERT_TRUE(answers.Done(2 * Bound)) << OnScreen().toStdString();
    ASSERT_TRUE(WaitFor("the handicap race finished", [&] { return programme.Control(handicapRow) == rsFinished; }));
    EXPECT_EQ(isPursuit("Sunday Series", 2), 0) << "the handicap race was started as a pursuit race";
    EXPECT_FALSE(calc->Use_KTL());

    // ---- the manual race: its start typed, its race clock started five minutes after it ----
    manualStart = true;
    ASSERT_NO_FATAL_FAILURE(chooseRace(manualRow));
    const QTime started = clockOfDay.now().time().addSecs(-5 * 60);
    answers.Then("THIS RACE IS:", [&](QWidget& w) {
        auto& r = static_cast<TResults&>(w);
        typeFirstStartAndStartTheTimer(r, started);
        if (HasFatalFailure())
            return;
        // Race control's race time counts up from the first start, second by second.
        EXPECT_EQ(dm1->RaceModel.LedLblRaceTime.Text(), "005:00");
        for (int s = 0; s < 5; ++s)
            tick();
        EXPECT_EQ(dm1->RaceModel.LedLblRaceTime.Text(), "005:05");
        EXPECT_EQ(dm1->RaceModel.CountDownSecs, 5 * 60 + 5);
        // Close SignOn tells the station the race time, twice.
        Tap(ui(r).Button("btnCloseSignIn"));
        finishRaceNow(r);
    });
    Tap(mainControls().Button("BtnHome_Results"));
    ASSERT_TRUE(answers.Done(2 * Bound)) << OnScreen().toStdString();
    ASSERT_TRUE(WaitFor("the manual race finished", [&] { return programme.Control(manualRow) == rsFinished; }));
    QStringList raceTimes;
    for (const TProSoRecord& m : station->Received())
        if (m.MsgID == miSignOnClosed + manualRow)
            raceTimes << m.MsgInfo;
    EXPECT_EQ(raceTimes, QStringList({"RaceTime:00:05:05", "RaceTime:00:05:05"}));
    // Polling goes on after the manual race's answers: the finish's answer is heard without a tap.
    EXPECT_TRUE(heard(miFinished + manualRow));
    EXPECT_TRUE(dm2->Polling());

    // ---- the automatic race: its results window shows times of day and nothing of the races before ----
    manualStart = false;
    ASSERT_NO_FATAL_FAILURE(chooseRace(autoRow));
    answers.Then("GoTo Results", [&](QWidget&) {
        Tap(controls.Button("ASTBtnStart"));
        ASSERT_TRUE(WaitFor("the race started once the station answered", [&] { return dm1->RaceModel.isStarted; }));
        ASSERT_TRUE(runUntil([&] { return flightSecs() >= 20; }, 1000)) << OnScreen().toStdString();
        answers.Then("THIS RACE IS:", [&](QWidget& w) {
            auto& r = static_cast<TResults&>(w);
            EXPECT_FALSE(r.FinishDisplayIsElapsed()) << "an automatic race's finishes shown as elapsed times";
            // The grid's finish column says what it shows: times of day.
            EXPECT_EQ(r.Model()->headerData(results::cFinishDisplay, Qt::Horizontal, Qt::DisplayRole).toString(), "Finish Time");
            EXPECT_EQ(r.ErrorText(), "") << "a notice of a race before";
            Tap(ui(r).Button("btnCloseWindow"));
        });
        Tap(controls.Button("ASTBtnGoToResults"));
    });
    Tap(mainControls().Button("BtnHome_RaceControl"));
    ASSERT_TRUE(answers.Done(2 * Bound)) << OnScreen().toStdString();
}

// A manual race whose sign-on is closed before its clock runs, as the manual-race instructions
// have it ("Before Scoring"), then timed from its typed start: the station is never sent a
// negative race time, and once the clock runs it is told the time since the start.
TEST_F(RaceDayOnTheScreen, AManualRaceClosedBeforeItsClockIsToldItsRaceTimeOnceTimed)
{
    TouchOnly touchOnly;
    manualStart = true;
    ASSERT_NO_FATAL_FAILURE(openSignOnOfRace1(true));
    const QTime started = clockOfDay.now().time().addSecs(-5 * 60);
    answers.Then("THIS RACE IS:", [&](QWidget& w) {
        auto& r = static_cast<TResults&>(w);
        Tap(ui(r).Button("btnCloseSignIn"));
        ASSERT_TRUE(WaitFor("sign-on closed", [&] { return raceTimesSent().size() == 2; }));
        typeFirstStartAndStartTheTimer(r, started);
        EXPECT_TRUE(dm1->RaceClock.RaceTimer.Enabled()) << "the race clock did not start";
        Tap(ui(r).Button("btnCloseWindow"));
    });
    Tap(mainControls().Button("BtnHome_Results"));
    ASSERT_TRUE(answers.Done()) << OnScreen().toStdString();
    EXPECT_TRUE(WaitFor("the race time written", [&] { return raceTimesSent().size() >= 3; }));
    EXPECT_EQ(raceTimesSent(), QStringList({"RaceTime:00:00:00", "RaceTime:00:00:00", "RaceTime:00:05:00"}));
    EXPECT_TRUE(WaitFor("the station told the race time",
                        [&] { return !station->Received().empty() && station->Received().back().MsgInfo == "RaceTime:00:05:00"; }));
}

// A manual race timed with its sign-on still open, its results window closed and opened again:
// the window still closes its sign-on, race control offers no START for the race under way, and
// the typed start stays in the race's record.
TEST_F(RaceDayOnTheScreen, AManualRaceTimedWithSignOnOpenIsClosedFromItsResultsWindowOpenedAgain)
{
    TouchOnly touchOnly;
    manualStart = true;
    ASSERT_NO_FATAL_FAILURE(openSignOnOfRace1(true));
    ASSERT_TRUE(WaitFor("the station showing sign-on open",
                        [&] { return msglink::SignOnOpenAtStation(dm2->SignOnStationState()); }));
    const QTime started = clockOfDay.now().time().addSecs(-5 * 60);
    int flight = 0;
    answers.Then("THIS RACE IS:", [&](QWidget& w) {
        auto& r = static_cast<TResults&>(w);
        flight = typeFirstStartAndStartTheTimer(r, started);
        Tap(ui(r).Button("btnCloseWindow"));
    });
    Tap(mainControls().Button("BtnHome_Results"));
    ASSERT_TRUE(answers.Done()) << OnScreen().toStdString();
    ASSERT_TRUE(dm1->RaceClock.RaceTimer.Enabled()) << "the race clock did not start";
    const QString notes = racNotes("Sunday Series", 1);

    // Race control: START is not offered.
    const testsupport::TRaceCtrlDriver controls(*raceCtrl);
    answers.Then("GoTo Results", [&](QWidget&) {
        EXPECT_FALSE(controls.Button("ASTBtnStart").isEnabled()) << OnScreen().toStdString();
        Tap(controls.Button("ASTBtnDone"));
    });
    Tap(mainControls().Button("BtnHome_RaceControl"));
    ASSERT_TRUE(answers.Done()) << OnScreen().toStdString();

    // The results window again: Close SignOn is there and tells the station the race time.
    answers.Then("THIS RACE IS:", [&](QWidget& w) {
        auto& r = static_cast<TResults&>(w);
        ASSERT_TRUE(ui(r).Button("btnCloseSignIn").isVisible()) << OnScreen().toStdString();
        Tap(ui(r).Button("btnCloseSignIn"));
        Tap(ui(r).Button("btnCloseWindow"));
    });
    Tap(mainControls().Button("BtnHome_Results"));
    ASSERT_TRUE(answers.Done()) << OnScreen().toStdString();
    EXPECT_TRUE(WaitFor("sign-on closed, twice", [&] { return raceTimesSent().size() >= 2; }));
    EXPECT_EQ(raceTimesSent(), QStringList({"RaceTime:00:05:00", "RaceTime:00:05:00"}));
    EXPECT_EQ(racStatus(), "started");
    // The typed start is kept: in the status string ('S') and in the race's record.
    EXPECT_EQ(notes.mid(3, 1), "S") << notes.toStdString();
    EXPECT_EQ(racNotes("Sunday Series", 1).mid(3, 1), "S");
    ASSERT_GT(flight, 0);
    EXPECT_EQ(dm1->RaceRecords.ThisRace.aFlight_StartToD[std::size_t(flight)].toString("hh:mm:ss"),
              started.toString("hh:mm:ss"));
}

// Starts typed in the small hours are starts: at 01:05 a start typed as 01:00:00 runs the clock.
TEST_F(RaceDayOnTheScreen, AStartTypedAtOneInTheMorningRunsTheClock)
{
    clockOfDay.set(QDateTime(QDate::currentDate(), QTime(1, 5)));
    TouchOnly touchOnly;
    manualStart = true;
    ASSERT_NO_FATAL_FAILURE(openSignOnOfRace1(true));
    answers.Then("THIS RACE IS:", [&](QWidget& w) {
        auto& r = static_cast<TResults&>(w);
        typeFirstStartAndStartTheTimer(r, QTime(1, 0));
        EXPECT_TRUE(dm1->RaceClock.RaceTimer.Enabled()) << "the race clock did not start";
        EXPECT_EQ(dm1->RaceModel.LedLblRaceTime.Text(), "005:00");
        tick();
        EXPECT_EQ(dm1->RaceModel.LedLblRaceTime.Text(), "005:01");
        Tap(ui(r).Button("btnCloseSignIn"));
        Tap(ui(r).Button("btnCloseWindow"));
    });
    Tap(mainControls().Button("BtnHome_Results"));
    ASSERT_TRUE(answers.Done()) << OnScreen().toStdString();
    EXPECT_TRUE(WaitFor("sign-on closed, twice", [&] { return raceTimesSent().size() >= 2; }));
    EXPECT_EQ(raceTimesSent(), QStringList({"RaceTime:00:05:01", "RaceTime:00:05:01"}));
}
