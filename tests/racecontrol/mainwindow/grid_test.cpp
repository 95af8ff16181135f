// The programme grid on the demo day: which clicks it accepts, the check-box transitions with
// what they store and send, rows that may not be left, and the sign-on answer column.
#include "tests/support/kestrel/mwfixture.h"

#include "platform/ui/buttons.h"
#include "platform/ui/stringgrid.h"

#include <QApplication>
#include <QMouseEvent>
#include <QRegularExpression>

using namespace mwtest;
using Col = TProgrammeGrid::Col;

namespace {

const QString kBusy =
    "Cannot change while `Next Race` is Selected, Postponed, SignOn is Open, or a Race is in Progress";
const QString kPostponed = "Cannot change while this race is `Postponed`";

class GridTest : public MainWindowFixture {
protected:
    void setControls(const std::vector<int>& controls)
    {
        for (int r = 1; r <= int(controls.size()); ++r)
            form->Day().Programme().SetControl(r, controls[std::size_t(r - 1)]);
    }
};

} // namespace

TEST_F(GridTest, WhichClicksAreAccepted)
{
    startUpSetup();
    ASSERT_EQ(form->Day().Programme().RowCount(), 5);
    struct Case {
        std::vector<int> controls;
        int row;
        Col col;
        bool accepted;
        QString message;   // shown by the click, empty: none
    };
    const std::vector<Case> cases = {
        {{0, 0, 0, 0}, 1, Col::colRace, false, ""},
        {{0, 0, 0, 0}, 1, Col::colEventName, true, ""},
        {{0, 0, 0, 0}, 1, Col::colStartTime, true, ""},
        {{0, 0, 0, 0}, 1, Col::colNextRace, true, ""},
        {{0, 0, 0, 0}, 1, Col::colOpenSignIn, false, ""},
        {{6, 0, 0, 0}, 1, Col::colNextRace, false, ""},
        {{6, 0, 0, 0}, 1, Col::colEventName, true, ""},
        {{1, 0, 0, 0}, 2, Col::colNextRace, true, ""},
        {{1, 0, 0, 0}, 1, Col::colOpenSignIn, true, ""},
        {{1, 0, 0, 0}, 2, Col::colOpenSignIn, false, ""},
        {{1, 0, 0, 0}, 2, Col::colEventName, false, ""},
        {{1, 6, 0, 0}, 2, Col::colEventName, false, kBusy},
        {{2, 0, 0, 0}, 2, Col::colNextRace, false, ""},
        {{2, 0, 0, 0}, 1, Col::colStartTime, false, kBusy},
        {{2, 0, 0, 0}, 2, Col::colStartTime, true, ""},
        {{2, 0, 0, 0}, 1, Col::colOpenSignIn, true, ""},
        {{4, 0, 0, 0}, 1, Col::colOpenSignIn, false, ""},
        {{8, 0, 0, 0}, 1, Col::colStartTime, false, kPostponed},
        {{8, 0, 0, 0}, 1, Col::colOpenSignIn, false, kPostponed},
        {{8, 0, 0, 0}, 2, Col::colNextRace, false, ""},
    };
    for (const Case& c : cases) {
        setControls(c.controls);
        dialogs.clear();
        const bool accepted = form->Day().Programme().CanClickCell(c.row, c.col);
        SCOPED_TRACE(QString("controls %1%2%3%4 row %5 col %6")
                         .arg(c.controls[0]).arg(c.controls[1]).arg(c.controls[2]).arg(c.controls[3])
                         .arg(c.row).arg(int(c.col)).toStdString());
        EXPECT_EQ(accepted, c.accepted);
        EXPECT_EQ(dialogs.texts().join("|"), c.message);
    }
}

TEST_F(GridTest, CheckBoxTransitionsStoreTheStatusAndTellTheSignOnStation)
{
    startUpSetup();
    clearProInfo();
    struct Step {
        const char* name;
        int row;
        Col col;
        bool manual;
        QStringList texts;        // "Race Status" of rows 1..4 afterwards
        QStringList newIds;       // pro_info rows written by the step
        QString event;            // the race whose stored racNotes is checked
        int raceNumber;
        QString notes;            // its racNotes (a race set back to 0 starts again from "......")
    };
    const std::vector<Step> steps = {
        {"tick next race 2", 2, Col::colNextRace, false,
         {"Not Started", "Selected (AUTO)", "Not Started", "Not Started"}, {"12"}, "Sunday Series", 2, "ATH-1."},
        {"tick next race 3 moves the choice", 3, Col::colNextRace, false,
         {"Not Started", "Not Started", "Selected (AUTO)", "Not Started"}, {"13"}, "Sunday Series", 2, "......"},
        {"untick next race 3", 3, Col::colNextRace, false,
         {"Not Started", "Not Started", "Not Started", "Not Started"}, {"2"}, "Frostbite Trophy", 1, "......"},
        {"tick next race 1 manual", 1, Col::colNextRace, true,
         {"Selected (MANUAL)", "Not Started", "Not Started", "Not Started"}, {"11"}, "Sunday Series", 1, "MEH-1."},
        {"open sign-on 1", 1, Col::colOpenSignIn, true,
         {"Ready (MANUAL)", "Not Started", "Not Started", "Not Started"}, {"21"}, "Sunday Series", 1, "MEH-2."},
        {"close sign-on 1", 1, Col::colOpenSignIn, true,
         {"Selected (MANUAL)", "Not Started", "Not Started", "Not Started"}, {"11"}, "Sunday Series", 1, "MEH-1."},
        {"open sign-on 1 again", 1, Col::colOpenSignIn, true,
         {"Ready (MANUAL)", "Not Started", "Not Started", "Not Started"}, {"21"}, "Sunday Series", 1, "MEH-2."},
        {"next race 2 refused while sign-on is open", 2, Col::colNextRace, false,
         {"Ready (MANUAL)", "Not Started", "Not Started", "Not Started"}, {}, "Sunday Series", 2, "......"},
    };
    int seen = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        manualStart = s.manual;
        tap(s.row, s.col);
        QStringList texts;
        for (int r = 1; r <= 4; ++r)
            texts << statusText(r);
        EXPECT_EQ(texts, s.texts);
        const QStringList ids = proIds();
        EXPECT_EQ(ids.mid(seen), s.newIds);
        seen = int(ids.size());
        EXPECT_EQ(racNotes(s.event, s.raceNumber), s.notes);
        EXPECT_EQ(racStatus(s.event, s.raceNumber), "not started");
        // The boxes follow the row's state, also after a refused change.
        for (int r = 1; r <= 4; ++r) {
            const int c = form->Day().Programme().Control(r);
            EXPECT_EQ(mainControls().Grid().GetCheckBoxState(form->Day().ProgrammePanel().Column(TProgrammeGrid::colNextRace), r), c >= 1 && c <= 5);
            EXPECT_EQ(mainControls().Grid().GetCheckBoxState(form->Day().ProgrammePanel().Column(TProgrammeGrid::colOpenSignIn), r), c == 2 || c == 3);
        }
    }
    // Sign-on opened with the race's flights.
    EXPECT_TRUE(proRows().filter(QRegularExpression("^21\\|\\[Flight1=ILCA#Flight2=Solo#")).size() == 2);
    EXPECT_TRUE(dialogs.texts().contains("Click \"Open SignIn\" when ready..."));
}

// A race whose start sequence cannot be read is chosen: the officer reads why once (it is loaded
// more than once on the way), and the race options are told there is no sequence for an automatic
// start. A race with its sequence is offered one.
TEST_F(GridTest, ARaceWithoutAReadableSequenceIsToldOnceAndAtItsRaceOptions)
{
    db->exec("INSERT INTO tblstartsequences (stsName) VALUES ('7missing');"
             "UPDATE tblevents SET evtStartSequence = LAST_INSERT_ID() WHERE evtName = 'Frostbite Trophy'");
    startUpSetup();
    dialogs.clear();
    tap(3, Col::colNextRace);
    EXPECT_EQ(form->Day().Programme().Control(3), rsSelected);
    EXPECT_EQ(dialogs.texts().filter("Exception loading file").size(), 1) << dialogs.texts().join(" / ").toStdString();
    EXPECT_TRUE(raceOptionsAsked.SequenceProblem.contains("flight_times_7missing.csv"))
        << raceOptionsAsked.SequenceProblem.toStdString();
    tap(2, Col::colNextRace);
    EXPECT_EQ(raceOptionsAsked.SequenceProblem, "");
    EXPECT_EQ(dialogs.texts().filter("Exception loading file").size(), 1);
}

TEST_F(GridTest, ATapAnywhereInATickBoxCellTicksIt)
{
    startUpSetup();
    form->show();
    QApplication::processEvents();
    platform::TStringGrid& g = mainControls().Grid();
    QWidget* view = g.viewport();
    const QRect cell = g.visualRect(g.model()->index(1, g.ColumnByName("Next Race")));
    // The box is drawn in the middle; a finger at the cell's edge or corner ticks it as well.
    const QPoint taps[] = {cell.center(), cell.topLeft() + QPoint(1, 1), cell.topRight() + QPoint(-1, 1),
                           cell.bottomLeft() + QPoint(1, -1), cell.bottomRight() + QPoint(-1, -1),
                           QPoint(cell.left() + 1, cell.center().y())};
    bool ticked = false;
    for (const QPoint& p : taps) {
        SCOPED_TRACE(QString("tap at %1,%2 in %3,%4 %5x%6")
                         .arg(p.x()).arg(p.y()).arg(cell.x()).arg(cell.y()).arg(cell.width()).arg(cell.height())
                         .toStdString());
        QMouseEvent press(QEvent::MouseButtonPress, p, view->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, p, view->mapToGlobal(p), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(view, &press);
        QApplication::sendEvent(view, &release);
        ticked = !ticked;
        EXPECT_EQ(form->Day().Programme().Cells(1).NextRace, ticked);
        EXPECT_EQ(form->Day().Programme().Control(1), ticked ? 1 : 0);
        EXPECT_EQ(g.GetCheckBoxState(g.ColumnByName("Next Race"), 1), ticked);
    }
}

TEST(ProgrammeStatus, AControlTextGivesTheRacesStatus)
{
    const std::pair<const char*, int> cases[] = {{"", rsNotStarted}, {" 4 ", rsInProgress}, {"6", rsFinished},
                                                 {"x", rsNotStarted}, {"7a", rsNotStarted}};
    for (const auto& [text, status] : cases)
        EXPECT_EQ(TProgrammeGrid::StatusOfText(text), status) << text;
}

// Each row shows its own race: "Scored" only where the server scored that race, whichever row
// is read first; a race finished after the last scoring still reads "Finished".
TEST_F(GridTest, EachRowShowsItsOwnRacesStatus)
{
    struct Stored {
        QString notes;       // racNotes
        QString racStatus;
    };
    const Stored notStarted{"......", "not started"}, finished{"ATHS6.", "finished"}, scored{"ATHS6.", "scored"};
    struct Case {
        const char* name;
        std::vector<Stored> races;   // rows 1..4
        QStringList texts;           // "Race Status" of rows 1..4 once the programme is loaded
    };
    const std::vector<Case> cases = {
        {"finished after the last scoring", {scored, finished, scored, notStarted},
         {"Scored", "Finished", "Scored", "Not Started"}},
        {"finished, then a scored row below it", {finished, scored, notStarted, notStarted},
         {"Finished", "Scored", "Not Started", "Not Started"}},
        {"the other states", {{"ATHS7.", "abandoned"}, {"MEH-1.", "not started"}, {"ATH-8.", "not started"},
                              {"ATHS4.", "started"}},
         {"Abandoned", "Selected (MANUAL)", "Postponed", "In Progress"}},
    };
    const std::vector<std::pair<QString, int>> rowRaces = {
        {"Sunday Series", 1}, {"Sunday Series", 2}, {"Frostbite Trophy", 1}, {"Junior Training Races", 1}};
    auto store = [this, &rowRaces](int row, const Stored& s) {
        const auto& [event, n] = rowRaces[std::size_t(row - 1)];
        db->exec("UPDATE tblraces r JOIN tblevents e ON e.evtID = r.racEvent SET r.racNotes = '" + s.notes +
                 "', r.racStatus = '" + s.racStatus + "' WHERE e.evtName = '" + event +
                 "' AND r.racNumber = " + QString::number(n) + " AND r.racDate = CURDATE()");
    };
    auto texts = [this] {
        QStringList out;
        for (int r = 1; r <= 4; ++r)
            out << statusText(r);
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int r = 1; r <= 4; ++r)
            store(r, c.races[std::size_t(r - 1)]);
        startUpSetup();
        EXPECT_EQ(texts(), c.texts);
    }

    // Scoring during the day: the server scores the races finished by then (rows 1 and 3); row 2,
    // finished after it, is not scored and says so.
    for (int r = 1; r <= 3; ++r)
        store(r, finished);
    store(4, notStarted);
    startUpSetup();
    ASSERT_EQ(texts(), QStringList({"Finished", "Finished", "Finished", "Not Started"}));
    store(1, scored);
    store(3, scored);
    form->Day().Programme().SetGridRaceStatus(1);
    EXPECT_EQ(texts(), QStringList({"Scored", "Finished", "Scored", "Not Started"}));
}

TEST_F(GridTest, RowsWithSignOnOpenOrARaceRunningCannotBeLeft)
{
    startUpSetup();
    tap(1, Col::colNextRace);
    tap(1, Col::colOpenSignIn);
    ASSERT_EQ(form->Day().Programme().Control(1), 2);
    mainControls().Grid().SetRow(3);
    EXPECT_EQ(mainControls().Grid().currentRow(), 1);
    EXPECT_EQ(form->Day().Programme().Row(), 1);
    form->Day().Programme().SetControl(1, 5);   // manual scoring may be left
    mainControls().Grid().SetRow(3);
    EXPECT_EQ(form->Day().Programme().Row(), 3);
    // An empty or unreadable Control cell counts as "Not Started".
    form->Day().Programme().Cells(3).Status = TProgrammeGrid::StatusOfText("");
    EXPECT_EQ(form->Day().Programme().Control(3), 0);
    EXPECT_TRUE(form->Day().Programme().RowChanging(3, 2));
    EXPECT_FALSE(form->Day().Programme().RowChanging(2, 0));
    EXPECT_FALSE(form->Day().Programme().RowChanging(2, 6));
}

// A race whose clock was started from its typed starts with sign-on still open is not taken back
// to Selected by unticking Open SignIn (its starts would go): the officer is sent to Close SignOn.
TEST_F(GridTest, ARaceTimedWithSignOnOpenKeepsItsStartsWhenOpenSignInIsTapped)
{
    startUpSetup();
    tap(1, Col::colNextRace);
    tap(1, Col::colOpenSignIn);
    ASSERT_EQ(form->Day().Programme().Control(1), rsReady);
    TRaceRecord& r = dm1->RaceRecords.RaceRecs[1];
    r.SetAuto(true);
    r.SetActualStarts(true);
    dm1->RaceRecords.ThisRace = r;
    const QString notes = r.sRacNote;
    dialogs.clear();
    tap(1, Col::colOpenSignIn);
    EXPECT_EQ(form->Day().Programme().Control(1), rsReady);
    EXPECT_EQ(dm1->RaceRecords.RaceRecs[1].sRacNote, notes);
    EXPECT_TRUE(dialogs.texts().join("|").contains("Close SignOn Screen")) << dialogs.texts().join("|").toStdString();
}

TEST_F(GridTest, SignOnAnswersGiveTextPictureAndBadges)
{
    startUpSetup();
    tap(1, Col::colNextRace);
    struct Case {
        int id;
        QString text;      // "(SignOn App.)" cell
        int picture;       // -1: unchanged from the one before
        bool postponedBadge, abandonedBadge;
    };
    const std::vector<Case> cases = {
        {0, "", 0, false, false},
        {10, "", 1, false, false},
        {11, "SignOn CLOSED", 2, false, false},
        {21, "SignOn OPEN", 4, false, false},
        {31, "Race Started", -1, false, false},
        {43, "Flight 3 Started", -1, false, false},
        {52, "Flight 2 Recalled", -1, false, false},
        {61, "SignOn Closed", 6, false, false},
        {71, "Showing Postponed", 7, true, false},
        {81, "Showing Finished", 8, false, false},
        {91, "Showing Abandoned", 9, false, true},
        {9, "", 0, false, false},
    };
    int before = -2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        form->Day().SetGridPLOVERACKStatus(c.id);
        EXPECT_EQ(form->Day().Programme().Cells(1).SignInStatus, c.text);
        EXPECT_EQ(form->SignOnPictureShown(), c.picture == -1 ? before : c.picture);
        EXPECT_EQ(mainControls().Button("ASTbtnPostpone").Badge() == "Postponed", c.postponedBadge);
        EXPECT_EQ(mainControls().Button("ASTbtnAbandon").Badge() == "Abandoned", c.abandonedBadge);
        before = form->SignOnPictureShown();
    }
    // A boat start shows its own pictures; "Showing Postponed" while sign-on is open shows 11.
    EXPECT_EQ(TProgrammeGrid::MimicPicture(15, true, false), 3);
    EXPECT_EQ(TProgrammeGrid::MimicPicture(25, true, false), 5);
    EXPECT_EQ(TProgrammeGrid::MimicPicture(72, false, true), 11);
    EXPECT_EQ(TProgrammeGrid::MimicPicture(4, false, false), -2);
    // The status button.
    const TSignOnStatusLook on = TProgrammeGrid::SignOnStatusLook(23, false, false);
    EXPECT_EQ(on.Caption, "SignOn is \n\rOnLine and OK");
    EXPECT_EQ(on.Picture, 4);
    EXPECT_EQ(TProgrammeGrid::SignOnStatusLook(0, false, false).Caption, "SignOn is \n\rOffline");
    EXPECT_EQ(TProgrammeGrid::SignOnStatusLook(75, false, true).Picture, 2);
    EXPECT_EQ(TProgrammeGrid::SignOnStatusLook(75, false, false).Picture, 7);
}

TEST_F(GridTest, StartTimeEditingKeepsHoursAndMinutes)
{
    startUpSetup();
    // Race 2 (12:00) moved to before race 1 (10:30).
    startTime = [](QTime& t) { t = QTime(10, 15, 30); };
    confirm(true);
    tap(2, Col::colStartTime);
    EXPECT_EQ(form->Day().Programme().Cells(2).StartTime, "10:15");
    EXPECT_EQ(dm1->RaceRecords.RaceRecs[2].sStartTime, "10:15");
    EXPECT_EQ(dm1->RaceRecords.RaceRecs[2].sEventHashStr, "Race 2#Sunday Series#10:15");
    // Stored: after a restart the race shows the new time and the sign-on station is sent it.
    EXPECT_EQ(db->value("SELECT racStartTime FROM tblraces r JOIN tblevents e ON e.evtID = r.racEvent"
                        " WHERE e.evtName = 'Sunday Series' AND r.racNumber = 2 AND r.racDate = CURDATE()"),
              "10:15:00");
    tap(2, Col::colNextRace);
    clearProInfo();
    startUpSetup();
    // The race keeps its row at the restart, so it is sent as it was before (12, not 11).
    EXPECT_EQ(dm1->RaceRecords.ThisRaceNum, 2);
    EXPECT_EQ(dm1->RaceRecords.ThisRace.sRaceName, "Race 2");
    EXPECT_EQ(form->Day().Programme().Cells(2).StartTime, "10:15");
    EXPECT_EQ(form->Day().Programme().Cells(1).StartTime, "10:30");
    EXPECT_TRUE(proRows().value(0).startsWith("12|")) << proRows().join(" / ").toStdString();
    EXPECT_TRUE(db->value("SELECT uiMsgInfo FROM pro_info ORDER BY uiID LIMIT 1").endsWith("10:15"))
        << db->value("SELECT uiMsgInfo FROM pro_info ORDER BY uiID LIMIT 1").toStdString();
    // A blank start time offers now + 15 minutes.
    QTime offered;
    form->Day().Programme().Cells(3).StartTime = "";
    startTime = [&](QTime& t) { offered = t; };
    confirm(true);
    tap(3, Col::colStartTime);
    EXPECT_EQ(offered.toString("hh:mm"), platform::Now().time().addSecs(900).toString("hh:mm"));
}

// While a race runs its row cannot be left, but a finger on another row is still a tap: the grid
// answers it as it answers any tap (a finished race says why nothing changes, a later race's
// start time can be changed) and the running race stays selected.
TEST_F(GridTest, WhileARaceRunsATapOnAnotherRowIsAnswered)
{
    startUpSetup();
    tap(1, Col::colNextRace);
    tap(1, Col::colOpenSignIn);
    form->show();
    QApplication::processEvents();
    // Race 1 started, race 2 finished (after the window's activation, which reads the day again).
    TProgrammeGrid& programme = form->Day().Programme();
    programme.SetControl(1, rsStarted);
    programme.SetControl(2, rsFinished);
    platform::TStringGrid& grid = mainControls().Grid();
    ASSERT_EQ(grid.currentRow(), 1);
    auto fingerOn = [&](int row, Col col) {
        const int c = grid.ColumnByName(TProgrammeGrid::ColumnNames().at(int(col)));
        const QPoint p = grid.visualRect(grid.model()->index(row, c)).center();
        QMouseEvent press(QEvent::MouseButtonPress, p, grid.viewport()->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, p, grid.viewport()->mapToGlobal(p), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(grid.viewport(), &press);
        QApplication::sendEvent(grid.viewport(), &release);
    };

    dialogs.clear();
    fingerOn(2, Col::colEventName);
    EXPECT_EQ(dialogs.texts().join("|"), kBusy);

    dialogs.clear();
    startTime = [](QTime& t) { t = QTime(16, 30); };
    confirm(true);
    fingerOn(3, Col::colStartTime);
    EXPECT_EQ(confirmTexts.value(confirmTexts.size() - 1), "Change Race Start Time?");
    EXPECT_EQ(programme.Cells(3).StartTime, "16:30");
    EXPECT_EQ(dm1->RaceRecords.RaceRecs[3].sStartTime, "16:30");

    dialogs.clear();
    fingerOn(1, Col::colStartTime);   // the running race's own start time is not changed here
    EXPECT_EQ(dialogs.texts().join("|"), kBusy);

    EXPECT_EQ(grid.currentRow(), 1);
    EXPECT_EQ(programme.Row(), 1);
    EXPECT_EQ(dm1->RaceRecords.ThisRaceNum, 1);
    EXPECT_EQ(dm1->RaceRecords.ThisRace.sRaceName, dm1->RaceRecords.RaceRecs[1].sRaceName);
    form->hide();
}
