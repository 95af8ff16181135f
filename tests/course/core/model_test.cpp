// The course model: mark look-up, gate lines, the course list and the checks that decide whether a
// course is complete.
#include "tests/course/core/coursefixture.h"
#include "tests/support/fakeclock.h"

#include <gtest/gtest.h>

using namespace coursetest;

namespace {

// Callers pass only names that exist, because a negative index from FindMarkShape would wrap
// around when cast to size_t.
QPoint CentreOf(const TCourseModel& m, const QString& name)
{
    return m.Marks[std::size_t(m.FindMarkShape(name))].Centre();
}

} // namespace

TEST(CourseMarks, TwentyMarksOnLakeAndInPark)
{
    TCourseModel m;
    // Each mark's Tag equals its place in Marks. Look-ups take short names such as "A", while
    // records use full names such as "MarkA".
    ASSERT_EQ(m.Marks.size(), 20u);
    EXPECT_EQ(m.Marks[0].Name, "MarkA");
    EXPECT_EQ(m.Marks[0].DesignPos, QPoint(184, 480));
    EXPECT_EQ(m.Marks[0].BrushColor, 3381759);
    for (std::size_t i = 0; i < m.Marks.size(); ++i)
        EXPECT_EQ(m.Marks[i].Tag, int(i));
    EXPECT_TRUE(m.IsMarkOnLake("Z"));
    EXPECT_FALSE(m.IsMarkOnLake("D1"));
    // An empty name and an unknown name are both reported as not on the lake.
    EXPECT_FALSE(m.IsMarkOnLake(""));
    EXPECT_FALSE(m.IsMarkOnLake("Q"));
    // The list shows "BOAT" and "SHORE"; the fixed name table says "Boat" and "Shore": both find the mark.
    EXPECT_GE(m.FindMarkShape("BOAT"), 0);
    EXPECT_EQ(m.FindMarkShape("Boat"), m.FindMarkShape("BOAT"));
    EXPECT_NE(m.FindMarkRecord("Shore"), nullptr);
    EXPECT_EQ(m.Marks[std::size_t(m.FindMarkShape("D1"))].Size, QSize(24, 24));
    // A's centre lies 15 pixels right and 15 down from its DesignPos (184,480).
    EXPECT_EQ(CentreOf(m, "A"), QPoint(199, 495));
}

TEST(CourseMarks, LakeMarkErrors)
{
    TCourseModel m;
    bool onLake = true;
    QString err;
    // An unknown name gives a negative index. A park mark still gives its index, but sets onLake
    // false and asks for the mark to be moved.
    EXPECT_LT(m.FindLakeMark("Q", onLake, err), 0);
    EXPECT_EQ(err, "Error: Invalid Mark Name (Q)");
    EXPECT_GE(m.FindLakeMark("D3", onLake, err), 0);
    EXPECT_FALSE(onLake);
    EXPECT_EQ(err, "Error: Please click \"Move Marks\", then put Mark D3 on the lake!");
    m.FindLakeMark("C", onLake, err);
    EXPECT_TRUE(onLake);
    // The earlier error text is gone, so err is replaced on each call, not appended to.
    EXPECT_TRUE(err.isEmpty());
}

// A mark put back to the park by Reset Marks is no longer a lake mark for the gate checks, and a
// mark put back onto the lake is one again.
TEST(CourseMarks, ResetMarksKeepsRecordsInStep)
{
    TCourseModel m;
    // D1 goes to the lake and A to the park, so this start line has a park end and is invalid.
    ASSERT_TRUE(m.SetMarkRecordPos("MarkD1", LakeLocation, {400, 300}));
    ASSERT_TRUE(m.SetMarkRecordPos("MarkA", ParkLocation, {10, 50}));
    SetGate(m, TGateName::Start, "A", "D1");
    EXPECT_FALSE(m.StartLineValid());
    // Resetting with "ALL" puts every mark back at its design site: D1 in the park, A on the lake
    // at (184,480).
    m.ResetMarkPositions("ALL", true);
    EXPECT_FALSE(m.IsMarkOnLake("D1"));
    EXPECT_TRUE(m.IsMarkOnLake("A"));
    EXPECT_EQ(m.Marks[0].CurrentPos, QPoint(184, 480));
    SetGate(m, TGateName::Start, "A", "B");
    EXPECT_TRUE(m.StartLineValid());
}

TEST(CourseGates, LineValidity)
{
    struct Case {
        const char* what;
        TGateName gate;
        const char *from, *to, *split, *after;
        bool valid;
    };
    // Start needs two different known lake marks. Finish may use one mark. An optional split or
    // after-mark must be on the lake, and "-" or "" means none.
    const Case cases[] = {
        {"start between two lake marks", TGateName::Start, "A", "B", "", "", true},
        {"start on one mark", TGateName::Start, "A", "A", "", "", false},
        {"start end in the park", TGateName::Start, "A", "D1", "", "", false},
        {"start split by a lake mark", TGateName::Start, "A", "B", "C", "", true},
        {"start split by a park mark", TGateName::Start, "A", "B", "D2", "", false},
        {"start split '-' (none)", TGateName::Start, "A", "B", "-", "", true},
        {"start without marks", TGateName::Start, "", "", "", "", false},
        {"finish on one mark", TGateName::Finish, "C", "C", "", "", true},
        {"finish with after-mark", TGateName::Finish, "C", "D", "", "E", true},
        {"finish after-mark in the park", TGateName::Finish, "C", "D", "", "D4", false},
        {"finish unknown end", TGateName::Finish, "C", "Q", "", "", false},
    };
    for (const auto& c : cases) {
        // A fresh model for each case keeps every mark at its default site.
        TCourseModel m;
        SetGate(m, c.gate, c.from, c.to, c.split, c.after);
        const bool v = c.gate == TGateName::Start ? m.StartLineValid() : m.FinishLineValid();
        EXPECT_EQ(v, c.valid) << c.what;
    }
}

TEST(CourseGates, PointsMidpointAndSplit)
{
    TCourseModel m;
    SetGate(m, TGateName::Start, "A", "B");
    // An empty return means success. FromPos and ToPos are the end marks' centres, and CentrePos
    // is their integer midpoint: (199+320)/2 = 259 and (495+542)/2 = 518.
    EXPECT_TRUE(m.CalcGateRecPoints(TGateName::Start).isEmpty());
    const auto& g = m.Gate(TGateName::Start);
    EXPECT_EQ(g.FromPos, QPoint(199, 495));
    EXPECT_EQ(g.ToPos, QPoint(320, 542));
    EXPECT_EQ(g.CentrePos, QPoint(259, 518));   // (519/2, 1037/2) truncated

    SetGate(m, TGateName::Start, "A", "B", "M");
    EXPECT_TRUE(m.CalcGateRecPoints(TGateName::Start).isEmpty());
    // A split mark replaces the midpoint with its own centre.
    EXPECT_EQ(m.Gate(TGateName::Start).CentrePos, CentreOf(m, "M"));

    SetGate(m, TGateName::Start, "A", "B", "D5");
    EXPECT_EQ(m.CalcGateRecPoints(TGateName::Start), "Centre mark D5 not found, or not on the lake!");
    SetGate(m, TGateName::Finish, "D2", "B");
    EXPECT_EQ(m.CalcGateRecPoints(TGateName::Finish),
              "Error: Please click \"Move Marks\", then put Mark D2 on the lake!");
}

TEST(CourseGates, ThruGateAndGateLineMessages)
{
    Told dlg;
    TCourseModel m;
    dlg.watch(m);
    SetGate(m, TGateName::Start, "A", "B");
    SetGate(m, TGateName::Finish, "C", "D");
    // A THRU line counts as absent when both names are empty or both are "-".
    EXPECT_TRUE(m.CheckGateLines().isEmpty());                // no THRU line: both choices empty
    m.ThruFrom = m.ThruTo = "-";
    EXPECT_TRUE(m.CheckGateLines().isEmpty());
    m.ThruFrom = "X";
    m.ThruTo = "Y";
    EXPECT_TRUE(m.CheckGateLines().isEmpty());
    // A valid THRU line sets the gate's CentrePos to the midpoint of X and Y, and nothing is
    // shown.
    EXPECT_EQ(m.Gate(TGateName::Gate).CentrePos, QPoint((349 + 456) / 2, (252 + 359) / 2));
    EXPECT_TRUE(dlg.texts().isEmpty());

    m.ThruTo = "D1";   // in the park
    EXPECT_EQ(m.CheckGateLines(), "Please Check the THRU (Gate) Line");
    // The caller gets the short line message, and the detailed mark error goes to the watching
    // dialog.
    EXPECT_EQ(dlg.texts().back(), "Error: Please click \"Move Marks\", then put Mark D1 on the lake!");
    m.ThruTo = "X";    // a gate on one mark is no gate
    EXPECT_EQ(m.CheckGateLines(), "Please Check the THRU (Gate) Line");
    SetGate(m, TGateName::Start, "A", "A");
    m.fCourseIsValid = true;
    // THRU is still X to X here, yet the start message wins, so start and then finish are checked
    // before THRU. A failed check also clears fCourseIsValid.
    EXPECT_EQ(m.CheckGateLines(), "Please Check the Start Line");
    EXPECT_FALSE(m.fCourseIsValid);
    SetGate(m, TGateName::Start, "A", "B");
    SetGate(m, TGateName::Finish, "C", "");
    EXPECT_EQ(m.CheckGateLines(), "Please Check the Finish Line");
}

TEST(CourseList, CompactionKeepsEachMarkOnce)
{
    TCourseModel m;
    // List is 1-based. Entries "-", "" and repeats are dropped, the first occurrence keeps its
    // order, and the count kept is returned.
    SetList(m, {"A", "-", "B", "A", "", "C"});
    m.DirState[2] = 1;
    EXPECT_EQ(m.CompactCourseList(), 3);
    EXPECT_EQ(m.List[1], "A");
    EXPECT_EQ(m.List[2], "B");
    EXPECT_EQ(m.List[3], "C");
    for (int i = 4; i <= 10; ++i)
        EXPECT_TRUE(m.List[std::size_t(i)].isEmpty()) << i;
    // DirState for a slot whose entry moved is reset to 0.
    EXPECT_EQ(m.DirState[2], 0);

    SetList(m, {"-", "", "Q"});
    // "Q" is unknown, so it is dropped too. When nothing is kept, 0 is returned and the list is
    // left untouched.
    EXPECT_EQ(m.CompactCourseList(), 0);
    EXPECT_EQ(m.List[1], "-");   // nothing kept: the list stays as it was
}

// The THRU gate follows the entry it was placed after when the list closes up.
TEST(CourseList, CompactionMovesThruAfterItsEntry)
{
    TCourseModel m;
    SetList(m, {"A", "-", "B", "C"});
    // ThruTop is a pixel position: 64 plus 28 per entry above the THRU row.
    m.ThruTop = 3 * 28 + 64;   // THRU slot 4: after entry 3 ("B")
    ASSERT_EQ(m.ThruSlot(), 4);
    ASSERT_EQ(m.ThruAfterName(), "B");
    EXPECT_EQ(m.CompactCourseList(), 3);
    // B moved from entry 3 to entry 2, so ThruTop moves up one 28-pixel row.
    EXPECT_EQ(m.ThruTop, 2 * 28 + 64);   // below entry 2, which now holds B
    EXPECT_EQ(m.ThruAfterName(), "B");
}

TEST(CourseList, Completeness)
{
    Told dlg;
    struct Case {
        const char* what;
        QStringList list;
        const char* message;
    };
    const Case cases[] = {
        {"two marks", {"E", "F"}, ""},
        // Too few marks is for the drawing to say (CourseDrawing.TooFewMarksToDraw).
        {"no marks", {}, ""},
        {"one mark", {"E"}, ""},
        {"mark in the park", {"E", "D1"}, "Error: Please click \"Move Marks\", then put Mark D1 on the lake!"},
        {"ten marks", {"A", "B", "C", "D", "E", "F", "G", "H", "I", "M"}, ""},
    };
    for (const auto& c : cases) {
        TCourseModel m;
        dlg.watch(m);
        ReadyCourse(m, c.list);
        QString msg;
        // The result is true exactly when msg stays empty, and fCourseIsValid is set the same way.
        // Mark count is not judged here.
        EXPECT_EQ(m.ValidateCourseList(false, msg), QString(c.message).isEmpty()) << c.what;
        EXPECT_EQ(msg, c.message) << c.what;
        EXPECT_EQ(m.fCourseIsValid, msg.isEmpty()) << c.what;
    }
    EXPECT_TRUE(dlg.texts().isEmpty());   // errors not asked for are not told
    TCourseModel m;
    dlg.watch(m);
    ReadyCourse(m, {"E", "D1"});
    QString msg;
    m.ValidateCourseList(true, msg);
    ASSERT_FALSE(msg.isEmpty());
    // With tell set to true, the failing message is shown exactly once and equals msg.
    EXPECT_EQ(dlg.texts(), QStringList{msg});
}

TEST(CourseList, PathNoticesWhenIncomplete)
{
    TCourseModel m;
    ReadyCourse(m, {"E", "F"});
    // Gates must have their points calculated, start first, before a path is built.
    EXPECT_EQ(m.FillCoursePath(), "Course is not complete.. Please set the Start Line!");
    m.CalcGateRecPoints(TGateName::Start);
    EXPECT_EQ(m.FillCoursePath(), "Course is not complete.. Please set the Finish Line!");
    m.CalcGateRecPoints(TGateName::Finish);
    EXPECT_TRUE(m.FillCoursePath().isEmpty());
    // With two marks, the path is four points: start gate, E, F and the finish gate centre.
    // LastPointIndex is the last index.
    ASSERT_EQ(m.CoursePath.size(), 4u);
    EXPECT_EQ(m.LastPointIndex, 3);
    EXPECT_EQ(m.CoursePath[1], CentreOf(m, "E"));
    EXPECT_EQ(m.CoursePath[3], m.Gate(TGateName::Finish).CentrePos);
    SetList(m, {});
    EXPECT_EQ(m.FillCoursePath(), "Course is not complete.. Please add some Marks!");
}

TEST(CourseList, ComboLookUpMessages)
{
    Told dlg;
    TCourseModel m;
    dlg.watch(m);
    // Combo names are "LUMk" plus a 1-based list index. Entry 11 holds a park mark.
    SetList(m, {"A", "", "", "", "", "", "", "", "", "", "D5"});
    EXPECT_EQ(m.FindMarkFromCourseCombo("LUMk1", true), m.FindMarkShape("A"));
    EXPECT_EQ(m.FindMarkFromCourseCombo("LUMk11", true), m.FindMarkShape("D5"));   // found wherever it lies
    EXPECT_LT(m.FindMarkFromCourseCombo("LUMk2", true), 0);
    EXPECT_LT(m.FindMarkFromCourseCombo("XXMk2", true), 0);
    // Index 13 lies beyond the list, which is not the same failure as an empty entry at index 2.
    EXPECT_LT(m.FindMarkFromCourseCombo("LUMk13", true), 0);
    // Direction names use the "advDir" prefix. A combo name passed here is refused.
    EXPECT_EQ(m.FindMarkFromCourseDir("advDir1"), m.FindMarkShape("A"));
    EXPECT_LT(m.FindMarkFromCourseDir("LUMk1"), 0);
    // Every failure reaches the dialog, in call order, each with its own wording.
    EXPECT_EQ(dlg.texts(), (QStringList{"Mark Not Found (on Lake) in FindMarkFromCourseCombo(LUMk2)",
                                        "ERROR: incorrect name passed in FindMarkFromCourseCombo(XXMk2)",
                                        "Error: combo NOT found in FindMarkFromCourseCombo(LUMk13)",
                                        "ERROR: bad name passed to FindMarkFromCourseDir(LUMk1)"}));
}

TEST(CourseList, ResetCourseEmptiesEverything)
{
    TCourseModel m;
    ReadyCourse(m, {"E", "F"});
    m.ThruFrom = "X";
    m.CoursePath = {{1, 1}};
    m.LastPointIndex = 0;
    m.fCourseIsValid = m.fCourseIsDrawn = true;
    m.Marks[0].FillColor = coursecolors::PortRed;
    m.ResetCourse();
    EXPECT_TRUE(m.CoursePath.empty());
    EXPECT_EQ(m.LastPointIndex, -1);
    EXPECT_TRUE(m.List[1].isEmpty());
    EXPECT_TRUE(m.Gate(TGateName::Start).MarkFrom.isEmpty());
    EXPECT_TRUE(m.ThruFrom.isEmpty());
    // 232 is 6*28+64, the THRU row's place with the list empty.
    EXPECT_EQ(m.ThruTop, 232);
    EXPECT_FALSE(m.fCourseIsValid || m.fCourseIsDrawn);
    // Fill colours go back to each mark's brush colour, and the mode returns to MoveMarks.
    EXPECT_EQ(m.Marks[0].FillColor, m.Marks[0].BrushColor);
    EXPECT_EQ(m.CourseMode, TCourseModeActions::MoveMarks);
}

TEST(CourseList, ResizeHeights)
{
    struct Case {
        int entries;
        int height;
    };
    // 3 and 5 entries differ by two 28-pixel rows, but 10 entries give only 112 more than 5, so
    // growth is not 28 per entry all the way.
    for (const auto& c : {Case{3, 310}, Case{5, 366}, Case{10, 478}}) {
        TCourseModel m;
        QStringList names;
        for (int i = 0; i < c.entries; ++i)
            names << CourseMarkNames[std::size_t(i + 1)];
        SetList(m, names);
        m.ResizeCourseList();
        EXPECT_EQ(m.ListPanelHeight, c.height) << c.entries;
    }
}

TEST(RaceInfo, Checks)
{
    Told dlg;
    TCourseModel m;
    dlg.watch(m);
    struct Case {
        TRaceInfoFields f;
        const char* message;
    };
    // The race number must be a whole number of 1 or more. The time must be HH:MM from 00:00 to
    // 23:59, with no blank or unfilled digits. Laps must be 1 to 6. Every field is checked, and
    // the message of the last failure is kept.
    const Case cases[] = {
        {{"Spring", "3", "14:30", "2"}, ""},
        {{"Spring", "12", "09:05", "6"}, ""},    // race 10 and above can be published
        {{"Spring", "", "14:30", "2"}, "Please set the Race Number"},
        {{"Spring", "0", "14:30", "2"}, "Race Number looks wrong, please check it is 1 or more"},
        {{"Spring", "3x", "14:30", "2"}, "Race Number looks wrong, please check it is 1 or more"},
        {{"Spring", "3", "24:00", "2"}, "Race Time looks wrong, please check it!"},
        {{"Spring", "3", "12:60", "2"}, "Race Time looks wrong, please check it!"},
        {{"Spring", "3", " 9:30", "2"}, "Race Time looks wrong, please check it!"},
        {{"Spring", "3", "1_:30", "2"}, "Race Time looks wrong, please check it!"},   // half-filled mask
        {{"Spring", "3", "14:30", ""}, "Please set a number of Laps"},
        {{"Spring", "3", "14:30", "0"}, "Lap Number looks wrong, please change it"},
        {{"Spring", "3", "14:30", "7"}, "Lap Number looks wrong, please change it"},
        {{"Spring", "3", "14:30", "x"}, "Lap Number looks wrong, please change it"},
        {{"Spring", "", "25:00", "9"}, "Lap Number looks wrong, please change it"},   // the last failure wins
    };
    // Failures are counted so that the number of dialogs shown can be compared with them.
    int failures = 0;
    for (const auto& c : cases) {
        QString msg;
        EXPECT_EQ(m.ValidateRaceInfo(c.f, true, msg), QString(c.message).isEmpty()) << c.f.RaceNumber.toStdString();
        EXPECT_EQ(msg, c.message) << c.f.RaceNumber.toStdString() << " " << c.f.StartTime.toStdString();
        failures += QString(c.message).isEmpty() ? 0 : 1;
    }
    // Every failure was shown to the officer, each exactly once.
    EXPECT_EQ(int(dlg.shown().size()), failures);
}

TEST(RaceInfo, FlightsAndToday)
{
    TCourseModel m;
    QString msg;
    // Rows holding only spaces count as empty. One row with content is enough, even beside empty
    // rows.
    EXPECT_FALSE(m.ValidateFlightInfo({{" ", ""}, {"", " "}}, false, msg));
    EXPECT_EQ(msg, "Please add some information to the Flight list!");
    EXPECT_TRUE(m.ValidateFlightInfo({{"", ""}, {"Laser", "Topper", true}}, false, msg));
    // The fake clock fixes today's date, which TodayAsYMD formats as year-month-day with dashes.
    testsupport::FakeClock clock(QDateTime(QDate(2025, 3, 5), QTime(10, 0)));
    EXPECT_EQ(TodayAsYMD(), "2025-03-05");
}
