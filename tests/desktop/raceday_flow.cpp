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

#include "kestrelcore/dm3.h"
#include "platform/ui/buttons.h"
#include "platform/ui/formkeys.h"
#include "platform/ui/keypad.h"
#include "platform/ui/maskedit.h"
#include "platform/ui/touchkeyboard.h"
#include "results/cellkeys.h"
#include "results/resultsdialogs.h"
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

// Opens the menu of a tool button by a tap on its arrow and taps the entry with this text. The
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
    Tap(button, QPoint(button.width() - 5, button.height() / 2));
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

// A manual race run from the results window by taps only: the officer types flight 1's actual
// start on the start-times form's number pad and starts the race clock from it; while the race
// runs, a boat that did not sign on is added on the new boat form's keys.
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
}
