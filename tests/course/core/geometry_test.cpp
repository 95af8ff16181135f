// Geometry of the course drawing: rounding arcs, their sweep and segments, the rounding side, the
// leg angle and the shortened gate segments.
#include "course/core/coursedrawing.h"
#include "course/core/curvyarccourseutils.h"

#include <gtest/gtest.h>
#include <cmath>
#include <numbers>

namespace {
// Expected sweeps below are in radians, so a right angle is Pi / 2 and a half turn is Pi.
constexpr double Pi = std::numbers::pi;
}

// Screen coordinates grow downward, so a right turn heads down the screen. Turn is false only for
// the right turn. Straight on and the half turn both give true, as a left turn does. In both of
// those, the entry lies r below the mark.
TEST(RoundingArcGeometry, EntryExitAndTurn)
{
    struct Case {
        const char* what;
        QPoint p0, p1, p2;
        double entryX, entryY, exitX, exitY;
        bool turn;
    };
    // 30 matches the drawer's default DrawRadius, checked in QualityStoredModulo.
    const double r = 30;
    const Case cases[] = {
        // heading right, turning down the screen: entry R above the mark, exit R to its right
        {"right turn", {0, 0}, {100, 0}, {100, 100}, 100, -r, 100 + r, 0, false},
        {"left turn", {0, 0}, {100, 0}, {100, -100}, 100, r, 100 + r, 0, true},
        {"half turn", {0, 0}, {100, 0}, {0, 0}, 100, r, 100, -r, true},
        {"straight on", {0, 0}, {100, 0}, {200, 0}, 100, r, 100, r, true},
    };
    for (const auto& c : cases) {
        RoundingArc a;
        // Each case must succeed, because only legs of length 0 make CalcRoundingArc return false.
        ASSERT_TRUE(TSailingCourseDrawer::CalcRoundingArc(c.p0, c.p1, c.p2, r, a)) << c.what;
        EXPECT_NEAR(a.EntryX, c.entryX, 1e-9) << c.what;
        EXPECT_NEAR(a.EntryY, c.entryY, 1e-9) << c.what;
        EXPECT_NEAR(a.ExitX, c.exitX, 1e-9) << c.what;
        EXPECT_NEAR(a.ExitY, c.exitY, 1e-9) << c.what;
        EXPECT_EQ(a.Turn, c.turn) << c.what;
    }
    // A leg of length 0 leaves the result as it was.
    RoundingArc untouched;
    untouched.EntryX = 7;
    EXPECT_FALSE(TSailingCourseDrawer::CalcRoundingArc({5, 5}, {5, 5}, {50, 5}, r, untouched));
    // The outgoing leg of length 0 fails just like the incoming one.
    EXPECT_FALSE(TSailingCourseDrawer::CalcRoundingArc({0, 0}, {5, 5}, {5, 5}, r, untouched));
    EXPECT_EQ(untouched.EntryX, 7);
}

TEST(RoundingArcGeometry, SweepAndSegments)
{
    TSailingCourseDrawer d;   // quality 15
    struct Case {
        const char* what;
        QPoint p0, p1, p2;
        double sweep;
        int segments;
    };
    // The expected counts fit one segment per 15 degrees of sweep (90 gives 6, 180 gives 12), with
    // 2 as the least, which the straight case shows.
    const Case cases[] = {
        {"right angle", {0, 0}, {100, 0}, {100, 100}, Pi / 2, 6},
        {"half turn (always negative)", {0, 0}, {100, 0}, {0, 0}, -Pi, 12},
        {"straight", {0, 0}, {100, 0}, {200, 0}, 0, 2},
        {"left right angle", {0, 0}, {100, 0}, {100, -100}, -Pi / 2, 6},
    };
    for (const auto& c : cases) {
        RoundingArc a;
        TSailingCourseDrawer::CalcRoundingArc(c.p0, c.p1, c.p2, 30, a);
        // The sign follows Turn: the right turn (Turn false) gives +Pi/2, and the left turn and
        // the half turn give negative sweeps.
        const double sweep = TSailingCourseDrawer::ArcSweep(a.Turn, a.EntryAngle, a.ExitAngle);
        EXPECT_NEAR(sweep, c.sweep, 1e-9) << c.what;
        EXPECT_EQ(d.ArcSegments(sweep), c.segments) << c.what;
        // The arc is centred on the mark p1. It holds one point more than it has segments, and its
        // ends must be the rounded entry and exit points.
        const auto pts = d.ArcPoints(a.Turn, c.p1.x(), c.p1.y(), 30, a.EntryAngle, a.ExitAngle);
        EXPECT_EQ(int(pts.size()), c.segments + 1) << c.what;
        EXPECT_EQ(pts.front(), QPoint(qRound(a.EntryX), qRound(a.EntryY))) << c.what;
        EXPECT_EQ(pts.back(), QPoint(qRound(a.ExitX), qRound(a.ExitY))) << c.what;
    }
}

TEST(RoundingArcGeometry, ArcPointsRoundHalvesToEven)
{
    // Points exactly half way between pixels go to the even one: 2.5 -> 2, 3.5 -> 4.
    TSailingCourseDrawer d;
    // With radius 0 and both angles 0, the first point is the centre itself, so only the rounding
    // of 2.5 and 3.5 is checked.
    const auto pts = d.ArcPoints(true, 2.5, 3.5, 0.0, 0, 0);
    EXPECT_EQ(pts.front(), QPoint(2, 4));
}

TEST(RoundingArcGeometry, QualityStoredModulo)
{
    TSailingCourseDrawer d;
    EXPECT_EQ(d.Quality(), 15);
    // Radius 30 and pen width 5 go with the default quality of 15.
    EXPECT_EQ(d.DrawRadius(), 30.0);
    EXPECT_EQ(d.CoursePenWidth(), 5);
    d.SetQuality(20);
    // Values out of range are not stored as given: 20 is read back as 16, and 3 as 10.
    EXPECT_EQ(d.Quality(), 16);
    d.SetQuality(3);
    EXPECT_EQ(d.Quality(), 10);
}

TEST(CourseSides, RoundingSideAndLegAngle)
{
    // Degrees turn anticlockwise from the screen's right and stay in [0, 360). Because y grows
    // downward, a leg toward negative y is 90.
    EXPECT_DOUBLE_EQ(LegAngle({0, 0}, {10, 0}), 0);
    EXPECT_DOUBLE_EQ(LegAngle({0, 0}, {0, -10}), 90);   // upward on the screen
    EXPECT_DOUBLE_EQ(LegAngle({0, 0}, {-10, 0}), 180);
    EXPECT_DOUBLE_EQ(LegAngle({0, 0}, {0, 10}), 270);
    struct Case {
        const char* what;
        QPoint p0, p1, p2;
        const char* side;
    };
    // Only a real right turn is STARBD. Straight on and the half turn count as PORT. The last two
    // cases cross 0/360 degrees (about 350 to 10, and 10 to 350), so the side must come from the
    // wrapped difference, not from raw subtraction.
    const Case cases[] = {
        {"right turn", {0, 0}, {100, 0}, {100, 100}, "STARBD"},
        {"left turn", {0, 0}, {100, 0}, {100, -100}, "PORT"},
        {"straight on", {0, 0}, {100, 0}, {200, 0}, "PORT"},
        {"half turn", {0, 0}, {100, 0}, {0, 0}, "PORT"},
        {"350 -> 10 (wraps, left)", {0, 0}, {985, 174}, {1970, 0}, "PORT"},
        {"10 -> 350 (wraps, right)", {0, 0}, {985, -174}, {1970, 0}, "STARBD"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RoundingSide(c.p0, c.p1, c.p2), c.side) << c.what;
}

TEST(CourseSides, ShortenLine)
{
    struct Case {
        QLine in, out;
    };
    // Each end moves 15 pixels toward the other along the line. For (0,0)-(30,40), which is 50
    // long, 15/50 of (30,40) is (9,12), and the far end becomes (21,28). Reversed lines keep their
    // direction.
    const Case cases[] = {
        {{100, 50, 200, 50}, {115, 50, 185, 50}},
        {{200, 50, 100, 50}, {185, 50, 115, 50}},
        {{50, 200, 50, 100}, {50, 185, 50, 115}},
        {{0, 0, 30, 40}, {9, 12, 21, 28}},
        {{30, 40, 0, 0}, {21, 28, 9, 12}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShortenLine(c.in.x1(), c.in.y1(), c.in.x2(), c.in.y2()), c.out)
            << c.in.x1() << "," << c.in.y1() << " " << c.in.x2() << "," << c.in.y2();
}
