// The drawn course on an offscreen surface: leg colour and width, arrowheads, dashed gate lines,
// rounding colours and indicators, and the course being built and drawn from the model.
#include "course/core/curvyarccourseutils.h"
#include "course/core/lakepicture.h"
#include "tests/course/core/coursefixture.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>

using namespace coursetest;

namespace {

QPoint Along(const QPoint& a, const QPoint& b, double t)
{
    return {int(std::lround(a.x() + t * (b.x() - a.x()))), int(std::lround(a.y() + t * (b.y() - a.y())))};
}

int CountColour(const QImage& img, QRgb c)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += img.pixel(x, y) == c ? 1 : 0;
    return n;
}

} // namespace

TEST(CourseDrawing, LegColourWidthAndArrowhead)
{
    QImage img = Surface();
    TSailingCourseDrawer d;
    d.SetDrawColor(platform::clYellow);
    d.SetCoursePenWidth(3);
    const QPoint a(100, 300), b(400, 300), c(400, 100);
    {
        TCanvas canvas(img);
        d.DrawCourse(canvas, {a, b, c});
    }
    RoundingArc arc;
    ASSERT_TRUE(TSailingCourseDrawer::CalcRoundingArc(a, b, c, 30, arc));
    const QPoint entry(qRound(arc.EntryX), qRound(arc.EntryY));
    ASSERT_EQ(entry, QPoint(400, 330));   // a left turn: the mark stays on the inside, to port
    const QRgb yellow = Rgb(platform::clYellow);
    // The first leg runs from the start to the arc's entry, three pixels wide.
    const QPoint onLeg = Along(a, entry, 0.4);
    EXPECT_EQ(img.pixel(onLeg), yellow);
    EXPECT_EQ(img.pixel(onLeg + QPoint(0, 1)), yellow);
    EXPECT_EQ(img.pixel(onLeg - QPoint(0, 1)), yellow);
    EXPECT_EQ(img.pixel(onLeg + QPoint(0, 4)), 0u);
    EXPECT_EQ(img.pixel(onLeg - QPoint(0, 4)), 0u);
    // Arrowhead at 80 % of the leg: white inside, black outline, pointing along the leg.
    const double len = std::hypot(entry.x() - a.x(), entry.y() - a.y());
    const double ux = (entry.x() - a.x()) / len, uy = (entry.y() - a.y()) / len;
    const double tipX = a.x() + 0.8 * (entry.x() - a.x()), tipY = a.y() + 0.8 * (entry.y() - a.y());
    EXPECT_EQ(img.pixel(int(std::lround(tipX - 8 * ux)), int(std::lround(tipY - 8 * uy))), Rgb(platform::clWhite));
    const double angle = std::atan2(uy, ux);
    const double size = TSailingCourseDrawer::LegArrowSize;
    const QPoint corner(qRound(tipX - size * std::cos(angle + 0.5)), qRound(tipY - size * std::sin(angle + 0.5)));
    EXPECT_EQ(img.pixel(corner), Rgb(platform::clBlack));
    // The arc swings round the mark; the mark's centre itself stays clear.
    EXPECT_EQ(img.pixel(b), 0u);
    EXPECT_GT(CountColour(img, yellow), 600);
}

TEST(CourseDrawing, ShortLegsGetNoArrowhead)
{
    struct Case {
        int length;
        bool arrow;
    };
    for (const auto& c : {Case{20, false}, Case{21, true}, Case{100, true}}) {
        QImage img = Surface();
        {
            TCanvas canvas(img);
            TSailingCourseDrawer::DrawLegArrow(canvas, QPointF(50, 50), QPointF(50 + c.length, 50));
        }
        EXPECT_EQ(CountColour(img, Rgb(platform::clWhite)) > 0, c.arrow) << c.length;
    }
    // Clicked legs: an arrowhead only for 50 pixels or more.
    for (const auto& c : {Case{49, false}, Case{50, true}}) {
        QImage img = Surface();
        {
            TCanvas canvas(img);
            DrawArrowLine(canvas, 10, 10, 10 + c.length, 10);
        }
        EXPECT_EQ(CountColour(img, Rgb(platform::clBlack)) > 0, c.arrow) << c.length;
    }
}

TEST(CourseDrawing, DashedGateLineWithSplitCircle)
{
    Told dlg;
    TCourseModel m;
    dlg.watch(m);
    QImage img = Surface();
    TCourseDrawing drawing(m, img);
    SetGate(m, TGateName::Start, "A", "E", "M");
    drawing.DrawGateLine(TGateName::Start);
    const auto& g = m.Gate(TGateName::Start);
    ASSERT_EQ(g.CentrePos, m.Marks[std::size_t(m.FindMarkShape("M"))].Centre());
    const QLine seg = ShortenLine(g.CentrePos.x(), g.CentrePos.y(), g.ToPos.x(), g.ToPos.y());
    const QRgb aqua = Rgb(coursecolors::GateAqua);
    int on = 0, off = 0;
    for (int i = 0; i <= 100; ++i) {
        const QPoint p = Along(seg.p1(), seg.p2(), i / 100.0);
        (img.pixel(p) == aqua ? on : off)++;
    }
    EXPECT_GT(on, 20);
    EXPECT_GT(off, 5);   // dashed
    EXPECT_EQ(img.pixel(g.CentrePos), Rgb(coursecolors::GateFill));
    // The ends stay 15 pixels clear of the mark centres.
    EXPECT_EQ(img.pixel(g.ToPos), 0u);
    EXPECT_TRUE(dlg.texts().isEmpty());
}

TEST(CourseDrawing, DrawnCourseColoursMarksBySide)
{
    Told dlg;
    struct Case {
        QStringList list;
        bool midPoints;
        const char* side;
    };
    // E -> F -> G goes anticlockwise on the screen (every mark to port); E -> G -> F clockwise.
    const Case cases[] = {
        {{"E", "F", "G"}, false, "PORT"},
        {{"E", "G", "F"}, false, "STARBD"},
        {{"E", "F", "G"}, true, ""},
    };
    for (const auto& c : cases) {
        TCourseModel m;
        dlg.watch(m);
        QImage img = Surface();
        TCourseDrawing drawing(m, img);
        ReadyCourse(m, c.list);
        m.IncludeMidPoints = c.midPoints;
        drawing.BuildCoursePath();
        ASSERT_TRUE(m.fCourseIsDrawn) << dlg.texts().join("|").toStdString();
        EXPECT_TRUE(m.fCourseIsValid);
        EXPECT_EQ(m.HelpStep, 5);
        EXPECT_EQ(m.CoursePath.size(), 5u);
        EXPECT_GT(CountColour(img, Rgb(platform::clYellow)), 500);
        EXPECT_GT(CountColour(img, Rgb(coursecolors::GateAqua)), 20);
        if (QString(c.side).isEmpty())
            continue;
        const platform::TColor colour =
            QString(c.side) == "PORT" ? coursecolors::PortRed : coursecolors::StarboardGreen;
        for (int i = 1; i <= 3; ++i) {
            const auto& mark = m.Marks[std::size_t(m.FindMarkShape(m.List[std::size_t(i)]))];
            EXPECT_EQ(mark.FillColor, colour) << c.side << " " << i;
            EXPECT_EQ(mark.CourseColor, colour);
            EXPECT_EQ(m.DirState[std::size_t(i)], QString(c.side) == "PORT" ? 2 : 1);
        }
    }
    EXPECT_TRUE(dlg.texts().isEmpty());
}

TEST(CourseDrawing, BuildStopsWithAMessageWhenIncomplete)
{
    Told dlg;
    TCourseModel m;
    dlg.watch(m);
    QImage img = Surface();
    TCourseDrawing drawing(m, img);
    ReadyCourse(m, {"E", "F"});
    m.SetCourseMode(TCourseModeActions::MoveMarks);
    drawing.BuildCoursePath();           // only while building the course
    EXPECT_TRUE(dlg.texts().isEmpty());
    m.SetCourseMode(TCourseModeActions::CreateCourse);
    SetGate(m, TGateName::Start, "A", "D1");
    drawing.BuildCoursePath();
    EXPECT_EQ(dlg.texts(), QStringList{"Please Check the Start Line"});
    EXPECT_FALSE(m.fCourseIsDrawn);
    EXPECT_EQ(CountColour(img, Rgb(platform::clYellow)), 0);
    // A course that was drawn and is then broken is no longer drawn.
    SetGate(m, TGateName::Start, "A", "B");
    drawing.BuildCoursePath();
    ASSERT_TRUE(m.fCourseIsDrawn);
    m.SetListEntry(2, "D2");
    drawing.BuildCoursePath();
    EXPECT_FALSE(m.fCourseIsDrawn);
    EXPECT_FALSE(m.fCourseIsValid);
}

// A course without marks is not complete; a course of one mark has too few to draw. Neither is
// drawn, and the gate lines alone do not make it publishable.
TEST(CourseDrawing, TooFewMarksToDraw)
{
    struct Case {
        QStringList list;
        const char* message;
        bool valid;
    };
    const Case cases[] = {
        {{}, "Course is not complete.. Please add some Marks!", false},
        {{"E"}, "Not enough course marks!", true},
    };
    for (const auto& c : cases) {
        Told dlg;
        TCourseModel m;
        dlg.watch(m);
        QImage img = Surface();
        TCourseDrawing drawing(m, img);
        ReadyCourse(m, c.list);
        drawing.BuildCoursePath();
        EXPECT_EQ(dlg.texts(), QStringList{c.message}) << c.message;
        EXPECT_FALSE(m.fCourseIsDrawn) << c.message;
        EXPECT_EQ(m.fCourseIsValid, c.valid) << c.message;
        EXPECT_EQ(CountColour(img, Rgb(platform::clYellow)), 0) << c.message;
    }
}

TEST(CourseDrawing, ClickedLegsAndTwoMarkLoop)
{
    TCourseModel m;
    QImage img = Surface();
    TCourseDrawing drawing(m, img);
    m.SetCourseMode(TCourseModeActions::CreateCourse);
    m.CoursePath = {{100, 100}, {300, 100}};
    drawing.DrawClickedLeg(1);
    EXPECT_EQ(img.pixel(200, 100), Rgb(platform::clYellow));
    // The arrowhead ends at 80 % of the leg, filled black inside the leg's pen.
    EXPECT_EQ(img.pixel(250, 100), Rgb(platform::clBlack));
    drawing.DrawClickedLeg(2);   // no such point: nothing happens

    // Two marks: two half-turns and the legs between them.
    QImage loop = Surface();
    TSailingCourseDrawer d;
    {
        TCanvas canvas(loop);
        d.DrawCourseMarksOnly(canvas, {{200, 200}, {500, 200}});
    }
    const QRgb white = Rgb(platform::clWhite);
    EXPECT_EQ(loop.pixel(350, 230), white);   // leg below, radius 30
    EXPECT_EQ(loop.pixel(350, 170), white);   // leg above
    EXPECT_EQ(loop.pixel(170, 200), white);   // half-turn round the first mark
    EXPECT_EQ(loop.pixel(530, 200), white);   // and round the second
}

// Outdoors the lines must read on bright water, sand and grass: no pixel of the course or of a
// gate line lies bare against the picture (each has a dark rim), and a gate line is at least
// three pixels across.
TEST(CourseDrawing, LinesCarryARimAndGateLinesAreThick)
{
    Told dlg;
    // Pixels of colour c with a neighbour left, right, above or below where nothing is drawn.
    auto bare = [](const QImage& img, QRgb c) {
        int n = 0;
        for (int y = 1; y + 1 < img.height(); ++y)
            for (int x = 1; x + 1 < img.width(); ++x)
                if (img.pixel(x, y) == c)
                    n += qAlpha(img.pixel(x - 1, y)) == 0 || qAlpha(img.pixel(x + 1, y)) == 0 ||
                         qAlpha(img.pixel(x, y - 1)) == 0 || qAlpha(img.pixel(x, y + 1)) == 0;
        return n;
    };
    const QRgb yellow = Rgb(platform::clYellow), aqua = Rgb(coursecolors::GateAqua);

    TCourseModel m;
    dlg.watch(m);
    QImage img = Surface();
    TCourseDrawing drawing(m, img);
    ReadyCourse(m, {"E", "F", "G"});
    m.ThruFrom = "X";
    m.ThruTo = "Y";
    drawing.BuildCoursePath();
    ASSERT_TRUE(m.fCourseIsDrawn) << dlg.texts().join("|").toStdString();
    ASSERT_GT(CountColour(img, yellow), 500);
    ASSERT_GT(CountColour(img, aqua), 100);
    EXPECT_EQ(bare(img, yellow), 0);
    EXPECT_EQ(bare(img, aqua), 0);

    // Legs clicked one by one.
    QImage legs = Surface();
    TCourseDrawing clicked(m, legs);
    m.CoursePath = {{100, 100}, {300, 160}, {200, 400}};
    clicked.DrawClickedLeg(1);
    clicked.DrawClickedLeg(2);
    ASSERT_GT(CountColour(legs, yellow), 300);
    EXPECT_EQ(bare(legs, yellow), 0);

    // A level gate line: its dashes at least three pixels high.
    QImage gate = Surface();
    TCourseDrawing gates(m, gate);
    m.PlaceMarkOnLake("D1", {100, 300});
    m.PlaceMarkOnLake("D2", {300, 300});
    SetGate(m, TGateName::Start, "D1", "D2");
    gates.DrawGateLine(TGateName::Start);
    int thickest = 0;
    for (int x = 130; x < 290; ++x) {
        int run = 0;
        for (int y = 290; y < 335; ++y)
            run += gate.pixel(x, y) == aqua;
        thickest = std::max(thickest, run);
    }
    EXPECT_GE(thickest, 3);
    EXPECT_EQ(bare(gate, aqua), 0);
}

TEST(LakePicture, DesignerSizeWithWaterUnderTheMarks)
{
    const QImage lake = MakeLakePicture();
    EXPECT_EQ(lake.size(), QSize(DesignerClientWidth, DesignerClientHeight));
    TCourseModel m;
    // Every buoy of the lake lies on water: more blue than red or green.
    for (const auto& r : m.Marks) {
        if (!r.OnLake())
            continue;
        const QColor c = lake.pixelColor(r.Centre());
        EXPECT_GT(c.blue(), c.red()) << r.Name.toStdString();
        EXPECT_GT(c.blue(), c.green()) << r.Name.toStdString();
    }
    // The mark park's strip on the left is land.
    const QColor park = lake.pixelColor(20, 400);
    EXPECT_LT(park.blue(), park.green());
}
