// Editing the course: marks dropped on the lake and into the mark park, the THRU gate moved in the
// list, the course built by clicking marks and taken back with Undo.
#include "tests/course/core/coursefixture.h"

#include <gtest/gtest.h>

using namespace coursetest;

namespace {
const QPoint StepBar(1034, 600);   // the help-step bar's left/top in the designer

QPoint Along(const QPoint& a, const QPoint& b) { return (a + b) / 2; }
}

TEST(MarkDrops, LakeLimits)
{
    struct Case {
        const char* what;
        QPoint mouse, offset, pos;
    };
    const Case cases[] = {
        {"open water", {500, 300}, {10, 12}, {490, 288}},
        {"top left, over the flights panel", {30, 100}, {0, 0}, {400, 200}},
        {"left edge", {10, 400}, {0, 0}, {50, 400}},
        {"right of the lake", {1200, 300}, {0, 0}, {900, 300}},
        {"below the lake", {600, 700}, {0, 0}, {600, 570}},
        {"top edge right of the panels", {600, 20}, {0, 0}, {600, 170}},
        {"over the step bar", {1100, 650}, {0, 0}, {900, 570}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TCourseModel::LakeDropPosition(c.mouse, c.offset, StepBar), c.pos)
            << c.what;
    // A step bar reaching into the lake keeps dropped marks clear of it.
    EXPECT_EQ(TCourseModel::LakeDropPosition({880, 560}, {0, 0}, {700, 500}), QPoint(660, 460));

    TCourseModel m;
    m.DropMarkOnLake("MarkD3", {500, 300}, {5, 5}, StepBar);
    EXPECT_TRUE(m.IsMarkOnLake("D3"));
    EXPECT_EQ(m.FindMarkRecord("D3")->CurrentPos, QPoint(495, 295));
}

TEST(MarkDrops, ParkSlots)
{
    TCourseModel m;
    // Slot 300 is free after D5 goes to the lake; a 30-pixel mark sits 10 from the park's left.
    m.DropMarkOnLake("MarkD5", {500, 300}, {0, 0}, StepBar);
    EXPECT_EQ(m.DropMarkInPark("MarkA", {20, 310}), QPoint(10, 300));
    EXPECT_FALSE(m.IsMarkOnLake("A"));
    // Dropping D3 (24 pixels) onto occupied slot 100 (D1) takes the first free slot from the top.
    m.DropMarkOnLake("MarkD2", {520, 300}, {0, 0}, StepBar);   // frees slot 150
    EXPECT_EQ(m.DropMarkInPark("MarkD3", {20, 110}), QPoint(13, 150));
    // A slot above 50 is read as slot 50; it is taken by BOAT, and every slot is full now but 200.
    EXPECT_EQ(m.DropMarkInPark("MarkB", {20, 10}), QPoint(10, 200));
    // Every slot taken: the mark stays where it was dropped.
    m.DropMarkInPark("MarkC", {20, 400});
    m.SetMarkRecordPos("MarkE", ParkLocation, {10, 400});
    EXPECT_EQ(m.DropMarkInPark("MarkF", {20, 60}), QPoint(10, 50));
}

TEST(ThruPanel, SnapsToASlotAndFollowsTheEntryAbove)
{
    TCourseModel m;
    SetList(m, {"A", "B", "C", "D", "E", "F", "G"});
    m.MoveThruPanel(64 + 6 * 28 + 10);   // dropped inside slot 7
    EXPECT_EQ(m.ThruTop, 64 + 6 * 28);
    EXPECT_EQ(m.ThruSlot(), 7);
    EXPECT_EQ(m.Gate(TGateName::Gate).MarkAfter, "F");
    m.MoveThruPanel(64 + 2 * 28);        // slot 3
    EXPECT_EQ(m.ThruSlot(), 3);
    EXPECT_EQ(m.Gate(TGateName::Gate).MarkAfter, "B");
    m.MoveThruPanel(10);                 // above the list: first slot, after nothing
    EXPECT_EQ(m.ThruSlot(), 1);
    EXPECT_EQ(m.Gate(TGateName::Gate).MarkAfter, "");
}

TEST(ClickedCourse, MarksWaterAndUndo)
{
    Told dlg;
    TCourseModel m;
    dlg.watch(m);
    QImage img = Surface();
    TCourseDrawing drawing(m, img);
    auto centre = [&](const char* n) { return m.FindMarkRecord(n)->Centre(); };

    // Moving marks: a click only tells how to go on.
    EXPECT_EQ(drawing.AddClickedPoint({500, 300}), TCourseDrawing::TClickResult::Notice);
    EXPECT_EQ(dlg.texts().back(), "Drag to move Marks, else set the Start Line");
    m.SetCourseMode(TCourseModeActions::CreateCourse);
    EXPECT_EQ(drawing.AddClickedPoint(centre("E")), TCourseDrawing::TClickResult::NeedStartLine);
    EXPECT_EQ(dlg.texts().back(), "To begin creating the Course please set a Start Line");
    EXPECT_EQ(m.HelpStep, 1);
    dlg.clear();

    SetGate(m, TGateName::Start, "A", "B");
    EXPECT_EQ(drawing.AddClickedPoint(centre("E")), TCourseDrawing::TClickResult::Added);
    EXPECT_EQ(drawing.AddClickedPoint({600, 300}), TCourseDrawing::TClickResult::Added);   // open water
    EXPECT_EQ(drawing.AddClickedPoint(centre("G")), TCourseDrawing::TClickResult::Added);
    EXPECT_EQ(m.List[1], "E");
    EXPECT_EQ(m.List[2], "G");
    EXPECT_EQ(m.MarkCount, 2);
    ASSERT_EQ(m.CoursePath.size(), 4u);   // start centre and three clicked legs
    EXPECT_EQ(m.CoursePath[0], m.Gate(TGateName::Start).CentrePos);
    // E, passed on the way from the start to the water point, has its rounding side.
    const QString sideE = RoundingSide(m.CoursePath[0], m.CoursePath[1], m.CoursePath[2]);
    EXPECT_EQ(m.DirState[1], sideE == "STARBD" ? 1 : 2);
    EXPECT_NE(m.FindMarkRecord("E")->FillColor, m.FindMarkRecord("E")->BrushColor);
    EXPECT_EQ(img.pixel(Along(m.CoursePath[1], m.CoursePath[2])), Rgb(platform::clYellow));

    drawing.UndoLastLine();   // G taken back
    EXPECT_TRUE(m.List[2].isEmpty());
    EXPECT_EQ(m.MarkCount, 1);
    EXPECT_EQ(m.CoursePath.size(), 3u);
    drawing.UndoLastLine();   // the water point
    drawing.UndoLastLine();   // E: back at the start, the whole course goes
    EXPECT_TRUE(m.List[1].isEmpty());
    EXPECT_EQ(m.LastPointIndex, -1);
    EXPECT_TRUE(m.Gate(TGateName::Start).MarkFrom.isEmpty());
    EXPECT_EQ(m.FindMarkRecord("E")->FillColor, m.FindMarkRecord("E")->BrushColor);
    EXPECT_EQ(dlg.texts().back(), "To begin a course, set valid Start Marks");
}

// The list holds ten marks: an eleventh clicked is refused in the officer's words and leaves the
// course as it was.
TEST(ClickedCourse, EleventhMarkIsRefusedInPlainWords)
{
    Told dlg;
    TCourseModel m;
    dlg.watch(m);
    QImage img = Surface();
    TCourseDrawing drawing(m, img);
    m.SetCourseMode(TCourseModeActions::CreateCourse);
    SetGate(m, TGateName::Start, "A", "B");
    const char* marks[] = {"C", "D", "E", "F", "G", "H", "I", "M", "X", "Y"};
    for (const char* n : marks)
        ASSERT_EQ(drawing.AddClickedPoint(m.FindMarkRecord(n)->Centre()), TCourseDrawing::TClickResult::Added) << n;
    ASSERT_EQ(m.MarkCount, 10);
    const auto path = m.CoursePath;
    dlg.clear();
    EXPECT_EQ(drawing.AddClickedPoint(m.FindMarkRecord("Z")->Centre()), TCourseDrawing::TClickResult::Ignored);
    ASSERT_EQ(dlg.texts().size(), 1);
    EXPECT_EQ(dlg.texts().front(),
              "The course list is full: a course can have at most 10 marks.\nTap \"more\", then \"Undo Line\" or \"Reset Course\" to change it.");
    EXPECT_EQ(m.MarkCount, 10);
    EXPECT_EQ(m.CoursePath, path);
    EXPECT_TRUE(m.List[11].isEmpty());
}
