// The results window on a database: loading the grid, writing rows back, laps and finishes with
// their sounds, codes and undo, edit checks, a lost connection, the keys and the buttons.
#include "tests/support/pictures.h"
#include "tests/results/resultsfixture.h"

#include "platform/ui/buttons.h"
#include "platform/ui/keypad.h"
#include "platform/ui/touchkeyboard.h"
#include "results/cellkeys.h"
#include "platform/ui/application.h"
#include "platform/ui/stringgrid.h"
#include "platform/ui/widgets.h"

#include <QApplication>
#include <QLayout>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QTableView>
#include <QHeaderView>

#include <QAction>
#include <QBrush>
#include <QLabel>
#include <QLineEdit>

using namespace results;
using restest::ResultsFixture;

TEST_F(ResultsFixture, ReloadGivesTheNextPositionAndEachRowItsState)
{
    const QStringList positions = {"1", "12", "DNF", "100", "0", QString()};
    for (int i = 0; i < positions.size(); ++i)
        addEntry(QString::number(100 + i), "Helm " + QString::number(i), "A", 1, positions[i]);
    open();
    ASSERT_EQ(win->Model()->RowCount(), 6);
    EXPECT_EQ(win->Session().Position(), 100);   // the 100th finisher is counted: the next finish is 101

    // Rows with a result are grey and locked; numbers and codes in their own text colours.
    const int done = rowOf("Helm 3");
    EXPECT_TRUE(win->Model()->ButtonsLocked(done));
    EXPECT_EQ(win->Model()->RowColor(done), platform::clMedGray);
    const int coded = rowOf("Helm 2");
    EXPECT_TRUE(win->Model()->ButtonsLocked(coded));
    EXPECT_NE(win->Model()->TextColor(coded), win->Model()->TextColor(done));

    // A row without a position (or with "0") is live by race type and status.
    struct Case { bool automatic; int status; bool flightStarted; bool live; };
    const Case cases[] = {
        {true, rsStarted, false, false}, {true, rsStarted, true, true}, {false, rsReady, false, true},
        {false, rsSelected, false, false}, {true, rsAbandoned, false, true},
    };
    for (const Case& c : cases) {
        setRace(c.automatic, c.status);
        dm1->RaceModel.FlightHasStarted = c.flightStarted;
        win->actnLoadScoreSheetExecute();
        for (const char* helm : {"Helm 4", "Helm 5"}) {
            const int r = rowOf(helm);
            EXPECT_EQ(!win->Model()->ButtonsLocked(r), c.live) << helm << " status " << c.status;
            EXPECT_EQ(win->Model()->RowColor(r), c.live ? platform::clSkyBlue : platform::clMedGray) << helm << " status " << c.status;
        }
    }
}

// The grid colours a row by its stage and its text by its result; a re-opened finish keeps the
// colour of its position.
TEST(ResultsModel, ColoursComeFromTheRowsStageAndResult)
{
    struct Case { TRowStage stage; const char* position; platform::TColor row, text; };
    const Case cases[] = {
        {TRowStage::Closed, "1", platform::clMedGray, 0x700000},   {TRowStage::Closed, " DNF", platform::clMedGray, 0x000060},
        {TRowStage::Closed, "0", platform::clMedGray, platform::clBlack}, {TRowStage::Live, "", platform::clSkyBlue, platform::clBlack},
        {TRowStage::Live, "3", platform::clSkyBlue, 0x700000},     {TRowStage::Undone, "", 0xFFD0A0, platform::clBlack},
    };
    std::vector<TResultRow> rows;
    for (const Case& c : cases) {
        TResultRow r;
        r.stage = c.stage;
        r.position = c.position;
        rows.push_back(r);
    }
    TResultRows store;
    store.SetRows(rows);
    TResultsModel model(store);
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(model.data(model.index(i, cHelmName), Qt::BackgroundRole).value<QBrush>().color(), platform::ToQColor(c.row))
            << c.position;
        EXPECT_EQ(model.data(model.index(i, cLapBtn), Qt::ForegroundRole).value<QBrush>().color(), platform::ToQColor(c.text))
            << c.position;
    }
}

// A name that turns the direction of text is shown isolated in the grid, so the rest of the row
// reads as it stands; the row keeps the name as the score sheet has it.
TEST(ResultsModel, ANameThatTurnsTheTextIsShownIsolated)
{
    const QString turning = QString("Liam ") + QChar(0x202E) + "nosnhoJ";
    TResultRow r;
    r.helmName = turning;
    r.crewName = "Ann Lee";
    r.club = QString(QChar(0x202B)) + "Club";
    TResultRows store;
    store.SetRows({r});
    TResultsModel model(store);
    const auto shown = [&](int col) { return model.data(model.index(0, col), Qt::DisplayRole).toString(); };
    EXPECT_EQ(shown(cHelmName), QChar(0x2068) + turning + QChar(0x2069));
    EXPECT_EQ(shown(cCrewName), "Ann Lee");
    EXPECT_EQ(shown(cClub), QChar(0x2068) + r.club + QChar(0x2069));
    EXPECT_EQ(model.data(model.index(0, cHelmName), Qt::EditRole).toString(), turning);
    EXPECT_EQ(store.Cell(cHelmName, 0), turning);
}

TEST_F(ResultsFixture, AnEmptyRaceShowsNoRows)
{
    open();
    EXPECT_EQ(win->Model()->RowCount(), 0);
    EXPECT_EQ(win->Session().Position(), 0);
    EXPECT_EQ(ui().Label("lblNumRecs").text(), "Showing 0 of 0 ");
}

TEST_F(ResultsFixture, WritingRowsBackWithNullsAndRowsChangedBehindTheWindow)
{
    addEntry("101", "Ann");
    addEntry("102", "Bob");
    open();
    // Position "0" and an empty finish time are stored as NULL.
    const int ann = rowOf("Ann");
    win->Model()->SetCell(cPosition, ann, "0");
    win->Model()->SetCell(cLap1, ann, "600");
    win->Model()->SetCell(cLaps, ann, "1");
    // The sign-on station changes the crew meanwhile: the window does not write it back.
    db->exec("UPDATE tblracescoresheet SET rcsCrewName = 'New crew' WHERE rcsHelmName = 'Ann'");
    EXPECT_TRUE(win->Session().WriteRowToScoreSheet(ann));
    EXPECT_FALSE(win->Model()->Row(ann).modified);
    EXPECT_EQ(dbValue("Ann", "rcsPosition"), "NULL");
    EXPECT_EQ(dbValue("Ann", "rcsFinishTime"), "NULL");
    EXPECT_EQ(dbValue("Ann", "rcsElapsed"), "NULL");
    EXPECT_EQ(dbValue("Ann", "rcsLap1"), "600");
    EXPECT_EQ(dbValue("Ann", "rcsCrewName"), "New crew");

    // Bob signs off at the sign-on station: his row cannot be written, and the race officer is told.
    db->exec("DELETE FROM tblracescoresheet WHERE rcsHelmName = 'Bob'");
    win->Model()->SetCell(cPosition, rowOf("Bob"), "2");
    EXPECT_FALSE(win->Session().WriteRowToScoreSheet(rowOf("Bob")));
    EXPECT_TRUE(dialogs.texts().join('|').contains("is no longer in the score sheet"));
    EXPECT_TRUE(ui().Button("btnResults_Refresh").property("outOfDate").toBool());
    // The next write of another row works.
    win->Model()->SetCell(cPosition, ann, "1");
    EXPECT_TRUE(win->Session().WriteRowToScoreSheet(ann));
    EXPECT_EQ(dbValue("Ann", "rcsPosition"), "1");
}

TEST_F(ResultsFixture, FinishTimesByRaceType)
{
    struct Case { const char* what; bool automatic; bool pursuit; bool timer; int secs;
                  const char* position; const char* elapsed; const char* tod; QString told = {}; };
    const Case cases[] = {
        {"timed automatic race", true, false, true, 3725, "1", "3725", "15:02:05"},
        {"pursuit race: order only", true, true, true, 3725, "1", "NULL", "NULL"},
        {"manual race: order only", false, false, true, 3725, "1", "NULL", "NULL"},
        {"clock stopped: position only", true, false, false, 3725, "1", "NULL", "NULL"},
        {"flight not started: nothing, and the officer told on the notice line", true, false, true, 0, "NULL", "NULL",
         "NULL", "Finish NOT recorded for Ann (sail 101): flight 1 has not started yet."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db->exec("DELETE FROM tblracescoresheet");
        addEntry("101", "Ann");
        setRace(c.automatic, rsInProgress);
        dm1->RaceRecords.RaceRecs[1].iRacIsPursuit = c.pursuit ? 1 : 0;
        dm1->RaceModel.FlightHasStarted = true;
        timerOn = c.timer;
        flightClock(1, c.secs);
        win->Session().SetPosition(0);
        open();
        win->SetFinishDisplayElapsed();
        dialogs.clear();
        win->Session().RecordFinishTime(rowOf("Ann"));
        EXPECT_EQ(dialogs.texts(), QStringList()) << c.what;
        if (!c.told.isEmpty()) {
            EXPECT_EQ(win->ErrorText(), c.told) << c.what;
        }
        EXPECT_EQ(dbValue("Ann", "rcsPosition"), c.position) << c.what;
        EXPECT_EQ(dbValue("Ann", "rcsElapsed"), c.elapsed) << c.what;
        EXPECT_EQ(dbValue("Ann", "rcsFinishTime"), c.tod) << c.what;
        EXPECT_EQ(win->Session().Position(), QString(c.position) == "NULL" ? 0 : 1) << c.what;
        if (QString(c.elapsed) != "NULL") {
            EXPECT_EQ(cell(cFinishDisplay, "Ann"), "01:02:05") << c.what;
        }
    }
}

TEST_F(ResultsFixture, LapsRecordTheFlightClockUpToSixLaps)
{
    addEntry("101", "Ann");
    dm1->RaceModel.FlightHasStarted = true;
    open();
    for (int i = 1; i <= 7; ++i) {
        flightClock(1, 600 * i);
        win->Session().AddLap(rowOf("Ann"));
    }
    EXPECT_EQ(cell(cLapBtn, "Ann"), "6");
    EXPECT_EQ(dbValue("Ann", "rcsLaps"), "6");
    EXPECT_EQ(dbValue("Ann", "rcsLap5"), "3000");
    EXPECT_EQ(dbValue("Ann", "rcsLap6"), "4200");   // the seventh press
    EXPECT_EQ(cell(cLapTime, "Ann"), "01:10:00");
    // A flight clock at exactly 0 records nothing.
    flightClock(1, 0);
    win->Session().UndoLap(rowOf("Ann"));
    win->Session().AddLap(rowOf("Ann"));
    EXPECT_EQ(cell(cLapBtn, "Ann"), "5");
    EXPECT_EQ(dbValue("Ann", "rcsLaps"), "5");
    EXPECT_EQ(dbValue("Ann", "rcsLap6"), "0");
    // Before the flight's start (clock at -5) the count rises without a lap time.
    addEntry("102", "Bob");
    win->actnLoadScoreSheetExecute();
    flightClock(1, -5);
    win->Session().AddLap(rowOf("Bob"));
    EXPECT_EQ(cell(cLapBtn, "Bob"), "1");
    EXPECT_EQ(cell(cLapTime, "Bob"), "");
    EXPECT_EQ(dbValue("Bob", "rcsLaps"), "1");
}

TEST_F(ResultsFixture, FinishSoundsKlaxonForTheFirstOfEachSeries)
{
    addEntry("101", "Ann", "A");
    addEntry("102", "Bob", "A");
    addEntry("103", "Cat", "B", 2);
    dm1->RaceModel.FlightHasStarted = true;
    racing->Sounds.SetWantFinishSounds(true);
    flightClock(1, 3000);
    flightClock(2, 2700);
    open();
    racing->Sounds.NoiseQueue.clear();
    for (const char* helm : {"Ann", "Bob", "Cat"})
        win->Session().RecordFinishTime(rowOf(helm));
    EXPECT_EQ(racing->Sounds.NoiseQueue, QStringList({"KNE", "BNE", "KNE"}));
    EXPECT_EQ(dbValue("Cat", "rcsPosition"), "3");
    // A second press on a finished row is refused and silent.
    win->Session().RecordFinishTime(rowOf("Bob"));
    EXPECT_EQ(racing->Sounds.NoiseQueue.size(), 3);
    EXPECT_EQ(dbValue("Bob", "rcsPosition"), "2");
}

TEST_F(ResultsFixture, CodesToggleAndTypedCodes)
{
    addEntry("101", "Ann", "A", 1, "4");
    addEntry("102", "Bob");
    open();
    win->SelectRow(rowOf("Ann"));
    win->btn3StateClick("DNS");
    EXPECT_EQ(dbValue("Ann", "rcsPosition"), "DNS");
    EXPECT_EQ(dbValue("Ann", "rcsStarted"), "0");
    EXPECT_TRUE(ui().Button("btnDNS").property("marked").toBool());
    win->btn3StateClick("DNS");   // the earlier number comes back
    EXPECT_EQ(dbValue("Ann", "rcsPosition"), "4");
    EXPECT_EQ(dbValue("Ann", "rcsStarted"), "1");
    EXPECT_EQ(dbValue("Ann", "rcsRetired"), "0");
    win->btn3StateClick("DNS");
    win->btn3StateClick("DNF");   // switching codes forgets the number
    win->btn3StateClick("DNF");
    EXPECT_EQ(dbValue("Ann", "rcsPosition"), "NULL");

    // Typed into the position cell: any case; a wrong entry is cleared.
    const int bob = rowOf("Bob");
    EXPECT_TRUE(win->ACGResultsEditCell(cPosition, bob, "dnf"));
    EXPECT_EQ(dbValue("Bob", "rcsPosition"), "DNF");
    EXPECT_EQ(dbValue("Bob", "rcsStarted"), "1");
    EXPECT_EQ(dbValue("Bob", "rcsRetired"), "1");
    EXPECT_FALSE(win->ACGResultsCanEditCell(cPosition, bob));
    dialogs.clear();
    EXPECT_FALSE(win->ACGResultsClickCell(cLapBtn, bob));
    EXPECT_EQ(dialogs.texts().value(0), "Please use the buttons to remove DNF before editing!");
    win->SelectRow(bob);
    win->btn3StateClick("DNF");
    for (const char* bad : {"-3", "a1"}) {
        EXPECT_TRUE(win->ACGResultsEditCell(cPosition, bob, bad));
        EXPECT_EQ(cell(cPosition, "Bob"), "") << bad;
    }
}

TEST_F(ResultsFixture, EditedPositionKeepsTheHighestForTheNextFinish)
{
    addEntry("101", "Ann", "A", 1, "7");
    addEntry("102", "Bob");
    addEntry("103", "Cat");
    dm1->RaceModel.FlightHasStarted = true;
    flightClock(1, 3000);
    open();
    ASSERT_EQ(win->Session().Position(), 7);
    EXPECT_TRUE(win->ACGResultsEditCell(cPosition, rowOf("Bob"), "3"));
    EXPECT_EQ(win->Session().Position(), 7);
    win->Session().RecordFinishTime(rowOf("Cat"));
    EXPECT_EQ(dbValue("Cat", "rcsPosition"), "8");
}

TEST_F(ResultsFixture, UndoLastFinishOnlyTheLastInAnAutomaticRace)
{
    const char* helms[] = {"A1", "A2", "A3", "A4", "A5"};
    for (int i = 0; i < 5; ++i)
        addEntry(QString::number(200 + i), helms[i], "A", 1, QString::number(i + 1));
    open();
    ASSERT_EQ(win->Session().Position(), 5);
    dialogs.clear();
    win->Session().UndoLastFinish(rowOf("A3"));
    EXPECT_EQ(dialogs.texts().value(0), "Can only undo the last one!");
    EXPECT_EQ(dbValue("A3", "rcsPosition"), "3");
    confirm(true);
    win->Session().UndoLastFinish(rowOf("A5"));
    ASSERT_EQ(confirmTexts.size(), 1);
    EXPECT_TRUE(confirmTexts[0].contains("Undo Finish for : 204 : A5 ?"));
    EXPECT_EQ(win->Session().Position(), 4);
    EXPECT_EQ(dbValue("A5", "rcsPosition"), "NULL");
    EXPECT_EQ(dbValue("A5", "rcsElapsed"), "NULL");
}

TEST_F(ResultsFixture, UndoKeysActOncePerPressWithTheQuestion)
{
    addEntry("101", "Ann");
    dm1->RaceModel.FlightHasStarted = true;
    open();
    flightClock(1, 600);
    win->Session().AddLap(rowOf("Ann"));
    flightClock(1, 1200);
    win->Session().AddLap(rowOf("Ann"));
    win->show();
    win->SelectRow(rowOf("Ann"));
    // The menu entries name the keys but do not catch them as well.
    EXPECT_TRUE(ui().Action("actnUndoLap").shortcut().isEmpty());
    EXPECT_TRUE(ui().Action("actnUndoLastFinish").shortcut().isEmpty());
    ui().SailSeek().setFocus();
    confirm(true);
    int key = Qt::Key_F9;
    win->FormKeyDown(key, Qt::NoModifier);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(confirmTexts, QStringList({"Undo Lap"}));
    EXPECT_EQ(cell(cLapBtn, "Ann"), "1");
    EXPECT_EQ(cell(cLapTime, "Ann"), "00:10:00");
    EXPECT_EQ(dbValue("Ann", "rcsLaps"), "1");
    EXPECT_EQ(dbValue("Ann", "rcsLap2"), "0");
}

TEST_F(ResultsFixture, EditedFinishTimesAreCheckedAndKeptInStep)
{
    addEntry("101", "Ann", "A", 1, "1");
    db->exec("UPDATE tblracescoresheet SET rcsFinishTime = '14:45:00', rcsElapsed = 2700");
    open();
    win->SetFinishDisplayElapsed();
    win->Session().UpdateGridFinishDisplay();
    const int ann = rowOf("Ann");
    EXPECT_EQ(cell(cFinishDisplay, "Ann"), "00:45:00");
    EXPECT_TRUE(win->ACGResultsEditCell(cFinishDisplay, ann, "00:75:10"));
    EXPECT_EQ(cell(cFinishDisplay, "Ann"), "01:15:10");
    EXPECT_EQ(dbValue("Ann", "rcsElapsed"), "4510");
    EXPECT_EQ(dbValue("Ann", "rcsFinishTime"), "15:15:10");
    // Refused entries change nothing and say why beside the cell.
    for (const char* bad : {"00:04:59", "01:75:10", "01:30:01"}) {
        EXPECT_FALSE(win->ACGResultsEditCell(cFinishDisplay, ann, bad)) << bad;
        EXPECT_EQ(cell(cFinishDisplay, "Ann"), "01:15:10") << bad;
        EXPECT_TRUE(ui().Grid().property("cellError").toString().startsWith(QString("Error: ") + bad)) << bad;
    }
    // Time of day: 15:15:10 -> 15:16:10 moves the elapsed time by a minute.
    win->SetFinishDisplayToD();
    win->Session().UpdateGridFinishDisplay();
    EXPECT_TRUE(win->ACGResultsEditCell(cFinishDisplay, ann, "15:16:10"));
    EXPECT_EQ(dbValue("Ann", "rcsElapsed"), "4570");
    EXPECT_EQ(dbValue("Ann", "rcsFinishTime"), "15:16:10");
    // Blank in a handicap race: cleared, with the warning.
    race().sHCapSeries = "A";   // (the window reads the race as it stands)
    dialogs.clear();
    EXPECT_TRUE(win->ACGResultsEditCell(cFinishDisplay, ann, "  :  :  "));
    EXPECT_EQ(dialogs.texts().value(0), "Time must not be blank for handicap race!");
    EXPECT_EQ(dbValue("Ann", "rcsFinishTime"), "NULL");
}

// A result corrected by touch: a tap on a cell of the selected row opens its editor, the number pad
// comes up in the keypad's place and types into it; OK hands the entry in as Enter does, Cancel
// drops it, and the pad goes with the editor. The cell's text is selected when the editor opens.
TEST_F(ResultsFixture, CellEditsTypedOnTheNumberPad)
{
    addEntry("101", "Ann", "A", 1, "1");
    addEntry("102", "Bob", "A", 1, "2");
    db->exec("UPDATE tblracescoresheet SET rcsFinishTime = '14:45:00', rcsElapsed = 2700 WHERE rcsHelmName = 'Ann'");
    open();
    win->show();
    // keys by caption: digits, C(lear), <(BkSpc), X (Cancel), = (OK)
    auto keyOf = [](QChar c) {
        switch (c.unicode()) {
        case 'C': return TCellKeys::ClearKey;
        case '<': return TCellKeys::BackKey;
        case 'X': return TCellKeys::CancelKey;
        case '=': return TCellKeys::OKKey;
        case '0': return TCellKeys::ZeroKey;
        default: return 6 - 3 * ((c.digitValue() - 1) / 3) + (c.digitValue() - 1) % 3;   // 7 8 9 / 4 5 6 / 1 2 3
        }
    };
    struct Case {
        const char* helm;
        int col;
        const char* keys;
        const char* shown;                 // the cell afterwards
        const char* column;                // its score-sheet column
        const char* stored;
    };
    const Case cases[] = {
        {"Ann", cFinishDisplay, "C144600=", "14:46:00", "rcsElapsed", "2760"},
        {"Ann", cFinishDisplay, "144630=", "14:46:30", "rcsFinishTime", "14:46:30"},   // the entry replaces the cell's
        {"Ann", cFinishDisplay, "C15X", "14:46:30", "rcsFinishTime", "14:46:30"},
        {"Bob", cPosition, "<3=", "3", "rcsPosition", "3"},
        {"Bob", cPosition, "C7X", "3", "rcsPosition", "3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.helm) + " " + c.keys);
        win->SelectRow(rowOf(c.helm));
        const QModelIndex at = win->View()->mapFromSource(win->Model()->index(rowOf(c.helm), c.col));
        ui().Grid().setCurrentIndex(at);
        ui().Grid().edit(at);
        ASSERT_TRUE(ui().Grid().IsEditing());
        ASSERT_TRUE(ui().CellKeys().isVisible());
        EXPECT_EQ(ui().CellKeys().geometry(), ui().Keypad().geometry());
        EXPECT_EQ(ui().CellKeys().Keys->Target(), ui().CellKeys().Editor());
        for (QChar k : QString::fromLatin1(c.keys))
            ui().CellKeys().Keys->PressKey(keyOf(k));
        EXPECT_FALSE(ui().Grid().IsEditing());
        EXPECT_FALSE(ui().CellKeys().isVisible());
        EXPECT_EQ(cell(c.col, c.helm), c.shown);
        EXPECT_EQ(dbValue(c.helm, c.column), c.stored);
    }
    // A keyboard types into the same editor, with the pad up.
    {
        const QModelIndex at = win->View()->mapFromSource(win->Model()->index(rowOf("Bob"), cPosition));
        win->SelectRow(rowOf("Bob"));
        ui().Grid().setCurrentIndex(at);
        ui().Grid().edit(at);
        ASSERT_TRUE(ui().CellKeys().isVisible());
        for (const auto& [key, text] : {std::pair{Qt::Key_5, QStringLiteral("5")}, std::pair{Qt::Key_Return, QString()}}) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
            QCoreApplication::sendEvent(ui().CellKeys().Editor(), &press);
        }
        EXPECT_FALSE(ui().CellKeys().isVisible());
        EXPECT_EQ(dbValue("Bob", "rcsPosition"), "5");
    }
    // A refused entry keeps the editor and its pad open with the message beside the cell.
    const QModelIndex at = win->View()->mapFromSource(win->Model()->index(rowOf("Ann"), cFinishDisplay));
    win->SelectRow(rowOf("Ann"));
    ui().Grid().setCurrentIndex(at);
    ui().Grid().edit(at);
    for (QChar k : QStringLiteral("C080000="))
        ui().CellKeys().Keys->PressKey(keyOf(k));
    EXPECT_TRUE(ui().Grid().IsEditing());
    EXPECT_TRUE(ui().CellKeys().isVisible());
    EXPECT_EQ(dbValue("Ann", "rcsFinishTime"), "14:46:30");
}

TEST_F(ResultsFixture, EditedLapTimesAreChecked)
{
    addEntry("101", "Ann");
    dm1->RaceModel.FlightHasStarted = true;
    open();
    const int ann = rowOf("Ann");
    dialogs.clear();
    EXPECT_TRUE(win->ACGResultsEditCell(cLapTime, ann, "00:12:00"));
    EXPECT_EQ(dialogs.texts().value(0), "Lap Count =0 Add a lap first!");
    EXPECT_EQ(cell(cLapTime, "Ann"), "");
    flightClock(1, 660);
    win->Session().AddLap(ann);
    flightClock(1, 1400);
    win->Session().AddLap(ann);
    EXPECT_FALSE(win->ACGResultsEditCell(cLapTime, ann, "01:12:00"));
    EXPECT_TRUE(win->ACGResultsEditCell(cLapTime, ann, "00:12:00"));
    EXPECT_EQ(dbValue("Ann", "rcsLap2"), "720");
    EXPECT_TRUE(win->ACGResultsEditCell(cLapTime, ann, "  :  :  "));   // blank: the lap is undone
    EXPECT_EQ(dbValue("Ann", "rcsLaps"), "1");
}

TEST_F(ResultsFixture, AFinishRecordedWhileTheDatabaseIsAwayIsKeptAndWrittenLater)
{
    addEntry("101", "Ann");
    addEntry("102", "Bob");
    dm1->RaceModel.FlightHasStarted = true;
    flightClock(1, 3725);
    open();
    // The server goes away.
    platform::ConnectionParams bad = dm1->DBConnections.DB1.params();
    const platform::ConnectionParams good = bad;
    bad.port = 1;
    bad.hostName = "127.0.0.1";
    dm1->DBConnections.DB1.setParams(bad);
    db->killOtherSessions();
    dialogs.clear();
    win->Session().RecordFinishTime(rowOf("Ann"));
    EXPECT_TRUE(win->Model()->Row(rowOf("Ann")).modified);
    EXPECT_EQ(win->Session().PendingRows(), 1);
    EXPECT_TRUE(dialogs.texts().join('|').contains("written as soon as the database answers"));
    EXPECT_TRUE(ui().Label("lblErrors").text().startsWith("NOT SAVED: 1 result(s)"));
    EXPECT_EQ(dbValue("Ann", "rcsPosition"), "NULL");
    // A reload while it is away keeps the finish on screen.
    win->actnLoadScoreSheetExecute();
    EXPECT_EQ(cell(cPosition, "Ann"), "1");
    EXPECT_EQ(win->Session().Position(), 1);
    // The next finish meanwhile: counted on the error line, no second box.
    const auto boxes = dialogs.shown().size();
    win->Session().RecordFinishTime(rowOf("Bob"));
    EXPECT_EQ(dialogs.shown().size(), boxes);
    EXPECT_TRUE(ui().Label("lblErrors").text().startsWith("NOT SAVED: 2 result(s)"));
    // Back again: the retry writes them, once.
    dm1->DBConnections.DB1.setParams(good);
    win->Session().RetryPendingWrites();
    EXPECT_EQ(win->Session().PendingRows(), 0);
    EXPECT_FALSE(ui().Label("lblErrors").isVisible());
    EXPECT_EQ(dbValue("Ann", "rcsPosition"), "1");
    EXPECT_EQ(dbValue("Ann", "rcsFinishTime"), "15:02:05");
    EXPECT_EQ(dbValue("Bob", "rcsPosition"), "2");
}

TEST_F(ResultsFixture, SailSearchWithTheKeypad)
{
    addEntry("1234", "Ann", "A", 1, "1");
    addEntry("4123", "Bob");
    addEntry("5", "Cat");
    dm1->RaceModel.FlightHasStarted = true;
    open();
    auto press = [&](int code) {
        if (!ui().PressKey(code))
            FAIL() << "no key " << code;
    };
    press('1');
    press('2');
    EXPECT_EQ(win->ShownRows(), 2);
    EXPECT_EQ(ui().Label("lblNumRecs").text(), "Showing 2 of 3 ");
    press('3');
    EXPECT_EQ(win->SelectedRow(), rowOf("Bob"));   // the one without a finish
    // The keypad's Finish acts on it.
    flightClock(1, 3000);
    press(vk::Finish);
    EXPECT_EQ(dbValue("Bob", "rcsPosition"), "2");
    // A letter typed into the search box does nothing; the minus sign is a backspace.
    ui().SailSeek().setText("5");
    EXPECT_EQ(win->ShownRows(), 1);
    EXPECT_EQ(win->SelectedRow(), rowOf("Cat"));
    // Show ALL: every row again, the counter blue.
    press(vk::ShowAll);
    EXPECT_EQ(ui().SailSeek().text(), "");
    EXPECT_EQ(win->ShownRows(), 3);
    EXPECT_TRUE(ui().Label("lblNumRecs").property("allShown").toBool());
    // Next from the last row goes to the first.
    win->DoResultsKey(vk::End);
    press(vk::Next);
    EXPECT_EQ(win->SelectedRow(), win->ShownRow(0));
    press(vk::Prev);
    EXPECT_EQ(win->SelectedRow(), win->ShownRow(0));
}

TEST_F(ResultsFixture, LapAndFinishTappedWhileAnotherCallWaitsAreTimedWhenTapped)
{
    // The officer taps Lap, and a race second later Finish, while another call waits for the
    // server; both taps are handled once the wait is over, two more race seconds on, and each is
    // timed as the flight's clock stood when it was tapped.
    addEntry("101", "Ann");
    dm1->RaceModel.FlightHasStarted = true;
    flightClock(1, 3720);
    open();
    win->show();
    win->SelectRow(rowOf("Ann"));
    auto key = [&](int code) -> QWidget* {
        platform::TTouchKeypad& pad = ui().Keypad();
        for (int i = 0; i < pad.KeyCount(); ++i)
            if (pad.KeyCode(i) == code)
                return pad.Key(i);
        ADD_FAILURE() << "no key " << code;
        return &pad;
    };
    int secs = 3720;
    auto raceSecond = [&] {
        clockOfDay.advanceSecs(1);
        flightClock(1, ++secs);
    };
    QTimer::singleShot(50, [&] {
        QTest::mouseClick(key(vk::Lap), Qt::LeftButton);
        raceSecond();
        QTest::mouseClick(key(vk::Finish), Qt::LeftButton);
        raceSecond();
        raceSecond();
    });
    dm1->DBConnections.DB1.select("SELECT SLEEP(0.5)");
    EXPECT_EQ(cell(cPosition, "Ann"), "") << "a tap ran inside the wait";
    QCoreApplication::processEvents();
    EXPECT_EQ(dbValue("Ann", "rcsLap1"), "3720");
    EXPECT_EQ(dbValue("Ann", "rcsElapsed"), "3721");
    EXPECT_EQ(dbValue("Ann", "rcsFinishTime"), "15:02:01");
}

TEST_F(ResultsFixture, EveryActionOnTheSearchedBoatStartsTheNextSearchAfreshAndATapWithoutABoatSaysWhy)
{
    addEntry("454", "Ann");
    addEntry("335", "Bob");
    addEntry("374", "Cat");
    dm1->RaceModel.FlightHasStarted = true;
    flightClock(1, 3000);
    open();
    auto press = [&](int code) {
        if (!ui().PressKey(code))
            FAIL() << "no key " << code;
    };
    auto type = [&](const QString& sail) {
        for (QChar c : sail)
            press(c.unicode());
    };
    // Each action on the boat found, then the next boat's digits: only they are searched.
    struct Case { QString sail, helm; std::function<void()> action; QString position; };
    const Case cases[] = {
        {"454", "Ann", [&] { ui().Button("btnDNF").Click(); }, "DNF"},
        {"335", "Bob", [&] { ui().Button("btnDNS").Click(); }, "DNS"},
        {"374", "Cat", [&] { press(vk::Finish); }, "1"},
        {"374", "Cat", [&] { confirm(true); ui().Action("actnUndoLastFinish").trigger(); }, "NULL"},   // from the menu
        {"454", "Ann", [&] { ui().Button("btnDNF").Click(); }, "NULL"},
    };
    for (const Case& c : cases) {
        type(c.sail);
        ASSERT_EQ(win->SelectedRow(), rowOf(c.helm)) << c.sail.toStdString();
        c.action();
        EXPECT_EQ(dbValue(c.helm, "rcsPosition"), c.position) << c.sail.toStdString();
        EXPECT_EQ(ui().SailSeek().selectedText(), ui().SailSeek().text()) << c.sail.toStdString();
    }
    // Digits that match no boat: a code tap changes nothing and says why.
    type("999");
    ASSERT_EQ(win->ShownRows(), 0);
    ui().Button("btnDNF").Click();
    EXPECT_FALSE(ui().Label("lblErrors").isHidden());
    EXPECT_TRUE(ui().Label("lblErrors").text().startsWith("No boat selected - DNF not done")) << ui().Label("lblErrors").text().toStdString();
    EXPECT_EQ(dbValue("Ann", "rcsPosition"), "NULL");
    // The next boat found and marked: the line goes.
    type("335");
    ui().Button("btnDNS").Click();
    EXPECT_EQ(dbValue("Bob", "rcsPosition"), "NULL");
    EXPECT_TRUE(ui().Label("lblErrors").isHidden());
}

TEST_F(ResultsFixture, AnotherRaceOpensWithAnEmptySearch)
{
    addEntry("454", "Ann");
    addEntry("335", "Bob");
    open();
    ui().SailSeek().setText("999");
    ASSERT_EQ(win->ShownRows(), 0);
    // The same race again keeps what was typed; another race starts afresh.
    struct Case { const char* what; int raceNumber; QString search; };
    const Case cases[] = {{"the same race", 1, "999"}, {"another race", 2, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dm1->RaceRecords.RaceRecs[1].iRaceNumber = c.raceNumber;
        open();
        EXPECT_EQ(ui().SailSeek().text(), c.search);
    }
}

TEST_F(ResultsFixture, EachPanelStartsFromTheRaceTheWindowIsOpenedFor)
{
    // Race 1: flights 1 and 3 have started (flight 2 not yet), flight 1's clock runs, Ann retired.
    addEntry("454", "Ann", "A", 1, "DNF");
    setRace(true, rsInProgress);
    TRaceRecord& race1 = dm1->RaceRecords.RaceRecs[1];
    race1.aFlights[3] = "C";
    race1.aFlight_StartToD[2] = QTime(0, 0);
    race1.aFlight_StartToD[3] = QTime(14, 6, 0);
    flightClock(1, 627);
    win->show();
    open();
    QApplication::processEvents();
    auto startBox = [&](int f) { return win->findChild<QLineEdit*>("stFS" + QString::number(f)); };
    auto startLabel = [&](int f) { return win->findChild<QLabel*>("lblFS" + QString::number(f)); };
    auto clockText = [&](int f) { return win->findChild<QLineEdit*>("TimeF" + QString::number(f))->text(); };
    QWidget& starts = ui().Panel("PnlFStartTimes");
    ASSERT_TRUE(starts.isVisible());
    EXPECT_EQ(startBox(1)->text(), "14:00:00");
    EXPECT_FALSE(startBox(2)->isVisible());
    EXPECT_EQ(startBox(3)->text(), "14:06:00");
    // Flight 3's time stands in flight 3's place, after its number, not in flight 2's.
    ASSERT_NE(startLabel(3), nullptr);
    EXPECT_TRUE(startLabel(3)->isVisible());
    EXPECT_EQ(startLabel(3)->text(), "3:");
    EXPECT_GT(startBox(3)->x(), startBox(2)->x());
    EXPECT_EQ(clockText(1), "00:10:27");
    EXPECT_TRUE(ui().Button("btnDNF").property("marked").toBool());

    // Race 2 of the day: nothing started, nobody signed on yet, the race clock cleared down.
    TRaceRecord race2 = race1;
    race2.sRaceName = "Race 2";
    race2.iRaceNumber = 2;
    race2.SetRaceStatus(rsSelected);
    for (auto& t : race2.aFlight_StartToD)
        t = QTime(0, 0);
    race1 = race2;
    dm1->RaceClock.InitFlightElapsedRecs();
    open();
    QApplication::processEvents();
    EXPECT_EQ(win->Model()->RowCount(), 0);
    // (The panel stays for the sign-on warning of a race not yet started.)
    for (int f = 1; f <= 6; ++f) {
        EXPECT_FALSE(startBox(f)->isVisible()) << "race 1's flight start " << f;
        EXPECT_TRUE(startBox(f)->text().isEmpty()) << "start " << f;
        EXPECT_TRUE(clockText(f).isEmpty()) << "flight clock " << f;
    }
    for (const char* code : {"btnDNS", "btnDNF", "btnOCS", "btnDUTY"})
        EXPECT_FALSE(ui().Button(code).property("marked").toBool()) << code;
}

TEST_F(ResultsFixture, NoticesAndStartTimesMoveNothingUnderAFinger)
{
    // Each happening leaves the grid and every button of the bottom bar where it was, at its size.
    dm1->Settings.ShowResultsScoreAndPublishButton = true;
    setRace(true, rsFinished);
    open();
    win->show();
    auto placed = [&] {
        win->layout()->activate();
        QApplication::processEvents();
        QStringList at;
        QWidget* parts[] = {&ui().Grid(), &ui().Button("btnHelp"), &ui().Button("btnScoreAndPublish"),
                            &ui().Button("btnFinishRace"), &ui().Button("btnCloseWindow")};
        for (QWidget* w : parts)
            at << w->objectName() + QStringLiteral(" %1,%2 %3x%4").arg(w->mapTo(win.get(), QPoint(0, 0)).x())
                                        .arg(w->mapTo(win.get(), QPoint(0, 0)).y()).arg(w->width()).arg(w->height());
        return at;
    };
    const QStringList before = placed();
    ASSERT_TRUE(ui().Button("btnScoreAndPublish").isVisible());
    struct Case { const char* what; std::function<void()> happen; };
    const Case cases[] = {
        {"a long notice", [&] { win->ShowError(QString("Lost connection to MySQL Database! ").repeated(8)); }},
        {"results not saved", [&] { win->ShowError("NOT SAVED: 3 result(s) not yet in the score sheet - kept here and retried every 15 seconds"); }},
        {"the flight start times", [&] { win->SetFlightStartLabel(1, "14:00:00"); }},
        {"the notice gone", [&] { win->HideError(); }},
    };
    for (const Case& c : cases) {
        c.happen();
        EXPECT_EQ(placed(), before) << c.what;
    }
}

TEST_F(ResultsFixture, SearchBoxTakesDigitsOnly)
{
    win->show();
    ui().SailSeek().setFocus();
    for (const char* t : {"1", "x", "2", "-"}) {
        QKeyEvent press(QEvent::KeyPress, t[0] == '-' ? Qt::Key_Minus : Qt::Key_unknown, Qt::NoModifier, t);
        QCoreApplication::sendEvent(&ui().SailSeek(), &press);
    }
    EXPECT_EQ(ui().SailSeek().text(), "1");
    win->hide();
}

TEST_F(ResultsFixture, ButtonsByRaceStatusAndType)
{
    struct Case { bool automatic; int status; bool gotoVisible; bool abandon; bool finish; bool changes; };
    const Case cases[] = {
        {true, rsNotStarted, true, false, false, true}, {true, rsSelected, true, false, false, true},
        {true, rsReady, true, true, true, false},       {false, rsReady, true, true, true, true},
        {true, rsStarted, true, true, true, false},     {true, rsInProgress, true, true, true, true},
        {true, rsScoring, true, true, true, true},      {true, rsFinished, false, false, true, true},
        {true, rsAbandoned, false, false, true, true},
    };
    for (const Case& c : cases) {
        setRace(c.automatic, c.status);
        ui().Button("btnGotoRaceCtrl").setVisible(true);
        ui().Button("btnFinishRace").setEnabled(true);
        win->SetButtonsForRaceStatus(c.status);
        EXPECT_EQ(ui().Button("btnGotoRaceCtrl").isVisibleTo(win.get()), c.gotoVisible) << c.status;
        EXPECT_TRUE(ui().Button("btnCloseWindow").isVisibleTo(win.get())) << c.status;
        EXPECT_EQ(ui().Button("btnAbandon").isEnabled(), c.abandon) << c.status;
        EXPECT_EQ(ui().Button("btnFinishRace").isEnabled(), c.finish) << c.status;
        EXPECT_EQ(ui().Panel("PnlChanges").isVisibleTo(win.get()), c.changes) << c.status << c.automatic;
    }
    setRace(true, rsStarted);
    win->Results_SetRaceType();
    EXPECT_EQ(ui().Label("lblRaceType").text(), "AUTO");
    setRace(false, rsSelected);
    win->Results_SetRaceType();
    EXPECT_EQ(ui().Label("lblRaceType").text(), "MANUAL");
    EXPECT_FALSE(ui().Label("LblTopPanelWarning").isHidden());
}

TEST_F(ResultsFixture, ScoreButtonShownFromTheMenuIsUsableForAFinishedRaceWhileNoRaceIsActive)
{
    dm1->Settings.ShowResultsScoreAndPublishButton = false;
    struct Case { int status; int active; bool enabled; };
    for (const Case& c : {Case{rsFinished, 0, true}, Case{rsFinished, 1, false}, Case{rsAbandoned, 0, false},
                          Case{rsInProgress, 0, false}}) {
        setRace(true, c.status);
        activeRaces = c.active;
        open();
        ui().Action("actnShowScoreResults").setChecked(false);
        EXPECT_FALSE(ui().Button("btnScoreAndPublish").isVisibleTo(win.get())) << c.status;
        ui().Action("actnShowScoreResults").setChecked(true);
        EXPECT_TRUE(ui().Button("btnScoreAndPublish").isVisibleTo(win.get())) << c.status;
        EXPECT_EQ(ui().Button("btnScoreAndPublish").isEnabled(), c.enabled) << c.status << " active " << c.active;
    }
}

TEST_F(ResultsFixture, ResultCodesOfTheWindow)
{
    open();
    struct Case { platform::TSmoothButton* button; int code; };
    bool abandoned = false;
    QObject::connect(win.get(), &TResults::abandonPressed, [&] { abandoned = true; });
    for (const Case& c : {Case{&ui().Button("btnGotoRaceCtrl"), rwOpenNext}, Case{&ui().Button("btnCloseWindow"), rwDone},
                          Case{&ui().Button("btnAbandon"), rwAbandoned}}) {
        dialogs.onForm([&c](QWidget& w) {
            static_cast<TResults&>(w).DoActivate();
            c.button->setEnabled(true);
            c.button->setVisible(true);
            c.button->Click();
            return static_cast<TResults&>(w).ModalResult();
        });
        EXPECT_EQ(win->ShowModal(), c.code);
    }
    EXPECT_TRUE(abandoned);
    EXPECT_EQ(abandonAsked, 1) << "Abandon Race abandoned without asking";
}

TEST_F(ResultsFixture, ARefreshDuringAReloadIsIgnoredAndOtherwiseLoadsNewEntries)
{
    addEntry("101", "Ann");
    open();
    addEntry("102", "Bob");
    win->Session().SetReloading(true);
    win->Session().EntriesChanged();
    EXPECT_EQ(win->Model()->RowCount(), 1);
    win->Session().SetReloading(false);
    win->Session().EntriesChanged();
    EXPECT_EQ(win->Model()->RowCount(), 2);
}

TEST_F(ResultsFixture, LapTimeSortFollowsTheTimeOfDayOfTheLap)
{
    addEntry("101", "Ann", "A", 1);   // flight 1 started 14:00
    addEntry("102", "Bob", "B", 2);   // flight 2 started 14:05
    dm1->RaceModel.FlightHasStarted = true;
    open();
    flightClock(1, 1000);
    win->Session().AddLap(rowOf("Ann"));   // 14:16:40
    flightClock(2, 900);
    win->Session().AddLap(rowOf("Bob"));   // 14:20:00
    win->SortByColumn(cLapTime);
    EXPECT_EQ(win->ShownRow(0), rowOf("Ann"));
    win->SortByColumn(cLapTime);
    EXPECT_EQ(win->ShownRow(0), rowOf("Bob"));
    // The sort survives a reload; columns right of the finish time do not sort.
    win->actnLoadScoreSheetExecute();
    EXPECT_EQ(win->ShownRow(0), rowOf("Bob"));
    win->SortByColumn(cCrewName);
    EXPECT_EQ(win->View()->sortColumn(), cLapTime);
}

TEST_F(ResultsFixture, ARowIsWrittenWholeOrNotAtAll)
{
    addEntry("101", "Ann");
    addEntry("102", "Bob");
    open();
    // A value the server refuses (a series longer than its field): nothing of the row is written,
    // and it stays marked.
    const int ann = rowOf("Ann");
    win->Model()->SetCell(cPosition, ann, "1");
    win->Model()->SetCell(cSeries, ann, QString(200, QLatin1Char('A')));
    dialogs.clear();
    EXPECT_FALSE(win->Session().WriteRowToScoreSheet(ann));
    EXPECT_TRUE(dialogs.texts().value(0).startsWith("Error writing record to scoresheet: "));
    EXPECT_EQ(dbValue("Ann", "rcsPosition"), "NULL");
    EXPECT_TRUE(win->Model()->Row(ann).modified);
    // The next row is written as usual.
    win->Model()->SetCell(cPosition, rowOf("Bob"), "2");
    EXPECT_TRUE(win->Session().WriteRowToScoreSheet(rowOf("Bob")));
    EXPECT_EQ(dbValue("Bob", "rcsPosition"), "2");
}

TEST_F(ResultsFixture, ResultsNotYetWrittenSurviveOpeningAnotherRace)
{
    addEntry("101", "Ann");
    dm1->RaceModel.FlightHasStarted = true;
    flightClock(1, 3725);
    open();
    platform::ConnectionParams bad = dm1->DBConnections.DB1.params();
    const platform::ConnectionParams good = bad;
    bad.port = 1;
    bad.hostName = "127.0.0.1";
    dm1->DBConnections.DB1.setParams(bad);
    db->killOtherSessions();
    win->Session().RecordFinishTime(rowOf("Ann"));
    ASSERT_EQ(win->Session().PendingRows(), 1);
    // The race officer opens race 2 meanwhile; the finish of race 1 is still kept.
    dm1->RaceRecords.RaceRecs[1].iRaceNumber = 2;
    open();
    EXPECT_EQ(win->Model()->RowCount(), 0);
    EXPECT_EQ(win->Session().PendingRows(), 1);
    dm1->DBConnections.DB1.setParams(good);
    win->Session().RetryPendingWrites();
    EXPECT_EQ(win->Session().PendingRows(), 0);
    EXPECT_EQ(dbValue("Ann", "rcsPosition"), "1");
    EXPECT_EQ(dbValue("Ann", "rcsElapsed"), "3725");
}

TEST_F(ResultsFixture, ClassColumnStaysInViewAndATapOnItIsATapOnTheRow)
{
    addEntry("101", "Ann", "A", 1, QString(), "ILCA");
    addEntry("102", "Bob", "A", 1, QString(), "Solo");
    addEntry("103", "Cat", "B", 2, QString(), "Topper");
    open();
    win->show();
    QCoreApplication::processEvents();
    TResultsGrid* grid = &ui().Grid();
    ASSERT_NE(grid->Fixed, nullptr);
    // The class column and the four category columns not in use; only the class column takes room.
    EXPECT_EQ(grid->Fixed->Left(), TResults::FixedLeftColumns);
    EXPECT_EQ(grid->Fixed->Right(), 0);
    EXPECT_EQ(grid->Fixed->LeftWidth(), grid->columnWidth(cClass));
    QTableView* fixed = grid->Fixed->LeftView();
    EXPECT_TRUE(fixed->isVisible());

    testsupport::KeepPicture(*win, "results");
    // Scrolled to the far right (crew, club ...): the class is still there, row by row. The bar
    // is thick enough for a finger to drag.
    QScrollBar* bar = grid->horizontalScrollBar();
    EXPECT_GE(bar->height(), platform::MinTouchScrollBar);
    EXPECT_GE(grid->verticalScrollBar()->width(), platform::MinTouchScrollBar);
    bar->setValue(bar->maximum());
    ASSERT_GT(bar->value(), grid->columnWidth(cClass));
    const QModelIndex bob = win->View()->mapFromSource(win->Model()->index(rowOf("Bob"), cClass));
    const QRect cellRect = fixed->visualRect(bob);
    EXPECT_TRUE(fixed->viewport()->rect().contains(cellRect));
    EXPECT_EQ(bob.data().toString(), "Solo");
    testsupport::KeepPicture(*win, "results-scrolled");

    // A tap on it selects Bob's row where the grid stands.
    const int offset = bar->value();
    const QPoint p = cellRect.center();
    QMouseEvent press(QEvent::MouseButtonPress, p, fixed->viewport()->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, p, fixed->viewport()->mapToGlobal(p), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(fixed->viewport(), &press);
    QCoreApplication::sendEvent(fixed->viewport(), &release);
    EXPECT_EQ(win->SelectedRow(), rowOf("Bob"));
    EXPECT_EQ(bar->value(), offset);

    // The cursor does not move left into the fixed columns.
    grid->setCurrentIndex(win->View()->index(bob.row(), cSailNumber));
    win->DoResultsKey(vk::Left);
    EXPECT_EQ(grid->currentIndex().column(), cSailNumber);
    // The sail number column scrolled to is not under the class column.
    EXPECT_GE(grid->visualRect(grid->currentIndex()).left(), grid->Fixed->LeftWidth());

    // A tap on the class header sorts by class, as the grid's own header does.
    Q_EMIT fixed->horizontalHeader()->sectionClicked(cClass);
    EXPECT_EQ(win->View()->sortColumn(), cClass);
    EXPECT_EQ(win->ShownRow(0), rowOf("Ann"));
    EXPECT_EQ(fixed->horizontalHeader()->sortIndicatorSection(), cClass);
    win->hide();
}
