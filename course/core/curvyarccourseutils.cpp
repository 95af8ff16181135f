/*
 * Draws a course as a polyline on a TCanvas, where every inner point is rounded by an arc of
 * radius FDrawRadius. CalcRoundingArc finds where each leg meets the circle round a mark.
 * ArcSweep, ArcSegments and ArcPoints turn that circle piece into short straight lines. Each of
 * the three public Draw methods goes through inPasses, which may stroke a wider rim pass first and
 * then strokes the course pass, with arrowheads only on the course pass. Drawing depends on the
 * canvas pen position: an arc starts at its entry point, and each leg starts where the last arc or
 * leg ended.
 */
#include "course/core/curvyarccourseutils.h"

#include "shared/timeutils.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double Pi = std::numbers::pi;

// Coordinates are rounded half to even into whole pixels.
QPoint Rounded(double x, double y) { return {RoundHalfEven(x), RoundHalfEven(y)}; }
QPoint Entry(const RoundingArc& a) { return Rounded(a.EntryX, a.EntryY); }
QPoint Exit(const RoundingArc& a) { return Rounded(a.ExitX, a.ExitY); }

} // namespace

bool TSailingCourseDrawer::CalcRoundingArc(const QPoint& p0, const QPoint& p1, const QPoint& p2, double r,
                                           RoundingArc& arc)
{
    // Worked case: p0 (0,0), p1 (100,0), p2 (100,100), r 30 give u1 (1,0), u2 (0,1) and cross 1,
    // so s is -1 and Turn is false. Entry is (100,-30) at angle -pi/2, and exit is (130,0) at
    // angle 0.
    const double d1x = p1.x() - p0.x(), d1y = p1.y() - p0.y();
    const double d2x = p2.x() - p1.x(), d2y = p2.y() - p1.y();
    const double l1 = std::hypot(d1x, d1y), l2 = std::hypot(d2x, d2y);
    // A leg of length 0 has no direction, so no normal can be taken from it.
    if (l1 == 0 || l2 == 0)
        return false;
    const double u1x = d1x / l1, u1y = d1y / l1, u2x = d2x / l2, u2y = d2y / l2;
    const double cross = u1x * u2y - u1y * u2x;
    // The sign of the cross product picks the side of both offsets. Entry and exit sit r away from
    // P1, along the normal (-uy, ux) of the incoming and the outgoing leg.
    const double s = cross > 0 ? -1.0 : 1.0;
    arc.Turn = cross <= 0;
    arc.EntryX = p1.x() + r * s * -u1y;
    arc.EntryY = p1.y() + r * s * u1x;
    arc.ExitX = p1.x() + r * s * -u2y;
    arc.ExitY = p1.y() + r * s * u2x;
    arc.EntryAngle = std::atan2(arc.EntryY - p1.y(), arc.EntryX - p1.x());
    arc.ExitAngle = std::atan2(arc.ExitY - p1.y(), arc.ExitX - p1.x());
    return true;
}

double TSailingCourseDrawer::ArcSweep(bool turn, double aIn, double aOut)
{
    // For the worked case, turn false and a raw sweep of pi/2 go down to -3pi/2 and back up to
    // pi/2. The result always lies between -pi and pi.
    double sweep = aOut - aIn;
    if (turn) {
        while (sweep < 0)
            sweep += 2 * Pi;
        if (sweep > Pi)
            sweep -= 2 * Pi;
    } else {
        while (sweep > 0)
            sweep -= 2 * Pi;
        if (sweep < -Pi)
            sweep += 2 * Pi;
    }
    // A sweep within 0.001 of a positive half turn is made negative, so a half turn always comes
    // out as -pi.
    if (std::abs(std::abs(sweep) - Pi) < 0.001 && sweep > 0)
        sweep = -sweep;
    return sweep;
}

int TSailingCourseDrawer::ArcSegments(double sweep) const
{
    // Whole degrees are divided by Quality() using integer division. A quarter turn with the
    // default quality of 15 gives 90/15 = 6 segments. A tiny sweep still gets 2.
    return std::max(RoundHalfEven(std::abs(sweep) * 180.0 / Pi) / Quality(), 2);
}

std::vector<QPoint> TSailingCourseDrawer::ArcPoints(bool turn, double cx, double cy, double r, double aIn,
                                                    double aOut) const
{
    const double sweep = ArcSweep(turn, aIn, aOut);
    const int n = ArcSegments(sweep);
    std::vector<QPoint> pts;
    // There are n+1 points, running from aIn to aIn+sweep inclusive, so the first point is the
    // entry and the last point is the exit.
    pts.reserve(std::size_t(n + 1));
    for (int i = 0; i <= n; ++i) {
        const double a = aIn + i * sweep / n;
        pts.push_back(Rounded(cx + r * std::cos(a), cy + r * std::sin(a)));
    }
    return pts;
}

template <typename Draw> void TSailingCourseDrawer::inPasses(Draw&& draw) const
{
    // The rim pass runs only when the rim has both a colour and a positive width. It always runs
    // before the course pass, so the course pass paints over it.
    if (fOutlineColor != platform::clNone && fOutlineWidth > 0)
        draw(TPass::Outline);
    draw(TPass::Course);
}

void TSailingCourseDrawer::setPen(TCanvas& canvas, TPass pass) const
{
    const bool rim = pass == TPass::Outline;
    canvas.Pen.Color = rim ? fOutlineColor : fCColor;
    // The rim pen is wider by the rim width on each side. With pen 5 and rim 2 it is 9, so 2
    // pixels show on either side of the course.
    canvas.Pen.Width = rim ? fCPenWidth + 2 * fOutlineWidth : fCPenWidth;
    canvas.Pen.Style = Qt::SolidLine;
    canvas.Pen.Outline = platform::clNone;
}

void TSailingCourseDrawer::DrawRoundingArc(TCanvas& canvas, bool turn, double cx, double cy, double r, double aIn,
                                           double aOut) const
{
    drawArc(canvas, TPass::Course, turn, cx, cy, r, aIn, aOut);
}

void TSailingCourseDrawer::drawArc(TCanvas& canvas, TPass pass, bool turn, double cx, double cy, double r,
                                   double aIn, double aOut) const
{
    // drawArc moves to the entry point before drawing. Callers therefore bring the pen to the
    // entry first so that the path stays joined.
    setPen(canvas, pass);
    const auto pts = ArcPoints(turn, cx, cy, r, aIn, aOut);
    canvas.MoveTo(pts.front());
    for (std::size_t i = 1; i < pts.size(); ++i)
        canvas.LineTo(pts[i]);
}

void TSailingCourseDrawer::DrawArrowHead(TCanvas& canvas, double size, double tipX, double tipY, double angle)
{
    // The pen position, pen and brush are saved and put back afterwards. The next LineTo then
    // carries on from the leg's end with the course pen.
    const QPoint pos = canvas.PenPos;
    const auto pen = canvas.Pen;
    const auto brush = canvas.Brush;
    // The two rear corners lie `size` back from the tip, 0.5 radians either side of the leg's
    // direction.
    const QPoint cMinus = Rounded(tipX - size * std::cos(angle - 0.5), tipY - size * std::sin(angle - 0.5));
    const QPoint cPlus = Rounded(tipX - size * std::cos(angle + 0.5), tipY - size * std::sin(angle + 0.5));
    canvas.Brush = {platform::clWhite, Qt::SolidPattern};
    canvas.Pen = {platform::clBlack, 1, Qt::SolidLine};
    canvas.Polygon(QPolygon({Rounded(tipX, tipY), cMinus, cPlus}));
    canvas.PenPos = pos;
    canvas.Pen = pen;
    canvas.Brush = brush;
}

void TSailingCourseDrawer::DrawLegArrow(TCanvas& canvas, const QPointF& a, const QPointF& b)
{
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    // Legs of 20 pixels or less get no arrow. Longer legs get the tip 80% of the way along,
    // pointing from a to b.
    if (std::hypot(dx, dy) <= 20.0)
        return;
    DrawArrowHead(canvas, LegArrowSize, a.x() + 0.8 * dx, a.y() + 0.8 * dy, std::atan2(dy, dx));
}

void TSailingCourseDrawer::drawLegArrow(TCanvas& canvas, TPass pass, const QPointF& a, const QPointF& b)
{
    // On the rim pass no arrowheads are drawn, so the rim never covers them.
    if (pass == TPass::Course)
        DrawLegArrow(canvas, a, b);
}

void TSailingCourseDrawer::DrawCourse(TCanvas& canvas, const std::vector<QPoint>& p) const
{
    inPasses([&](TPass pass) { drawCourse(canvas, p, pass); });
}

void TSailingCourseDrawer::DrawCourseMarksOnly(TCanvas& canvas, const std::vector<QPoint>& p) const
{
    inPasses([&](TPass pass) { drawCourseMarksOnly(canvas, p, pass); });
}

void TSailingCourseDrawer::DrawLastMarkToFinish(TCanvas& canvas, const std::vector<QPoint>& p) const
{
    inPasses([&](TPass pass) { drawLastMarkToFinish(canvas, p, pass); });
}

void TSailingCourseDrawer::drawCourse(TCanvas& canvas, const std::vector<QPoint>& p, TPass pass) const
{
    const std::size_t count = p.size();
    // At least one inner point is needed. Two or fewer points draw nothing at all.
    if (count <= 2)
        return;
    setPen(canvas, pass);
    canvas.Brush.Style = Qt::NoBrush;
    // Leg to the point `to` from the pen position, with its arrowhead.
    auto leg = [&](const QPoint& to) {
        const QPoint from = canvas.PenPos;
        canvas.LineTo(to);
        drawLegArrow(canvas, pass, from, to);
    };
    canvas.MoveTo(p[0]);
    // Each inner point i is rounded using its two neighbours. The leg ends at the arc's entry, and
    // the arc leaves the pen near the exit, ready for the next leg.
    for (std::size_t i = 1; i + 1 < count; ++i) {
        RoundingArc arc;
        if (!CalcRoundingArc(p[i - 1], p[i], p[i + 1], FDrawRadius, arc)) {
            // A point on top of its neighbour has no turn to round: the path runs through it.
            leg(p[i]);
            continue;
        }
        leg(Entry(arc));
        drawArc(canvas, pass, arc.Turn, p[i].x(), p[i].y(), FDrawRadius, arc.EntryAngle, arc.ExitAngle);
    }
    // The last leg runs from the last arc, or from a point that could not be rounded, straight to
    // the final point.
    leg(p[count - 1]);
}

void TSailingCourseDrawer::drawCourseMarksOnly(TCanvas& canvas, const std::vector<QPoint>& p, TPass pass) const
{
    const std::size_t n = p.size();
    // Fewer than 2 points draw nothing.
    if (n < 2)
        return;
    setPen(canvas, pass);
    canvas.Brush.Style = Qt::NoBrush;
    // Indices wrap round, so the last point's neighbours are the one before it and point 0, and
    // the loop closes.
    auto at = [&](std::size_t i) -> const QPoint& { return p[i % n]; };
    RoundingArc arc;
    // The arc for point 0 uses the last point as its predecessor. If there is no arc there, the
    // path starts at the point itself.
    bool have = CalcRoundingArc(at(n - 1), at(0), at(1), FDrawRadius, arc);
    for (std::size_t i = 0; i < n; ++i) {
        if (have) {
            if (i > 0)
                canvas.LineTo(Entry(arc));
            drawArc(canvas, pass, arc.Turn, at(i).x(), at(i).y(), FDrawRadius, arc.EntryAngle, arc.ExitAngle);
        } else if (i == 0) {
            canvas.MoveTo(at(0));
        } else {
            canvas.LineTo(at(i));
        }
        RoundingArc next;
        // The arc for the next point is worked out here once. The leg is drawn to its entry, and
        // that arc is reused on the next turn round the loop. The final turn legs back to point
        // 0's entry, whose arc was already drawn at the start.
        have = CalcRoundingArc(at(i), at(i + 1), at(i + 2), FDrawRadius, next);
        const QPoint from = canvas.PenPos;
        const QPoint to = have ? Entry(next) : at(i + 1);
        canvas.LineTo(to);
        drawLegArrow(canvas, pass, from, to);
        if (have)
            arc = next;
    }
}

void TSailingCourseDrawer::drawLastMarkToFinish(TCanvas& canvas, const std::vector<QPoint>& p, TPass pass) const
{
    // Three points are needed: the mark before the last, the last mark and the finish.
    if (p.size() < 3)
        return;
    const std::size_t a = p.size() - 1;
    setPen(canvas, pass);
    RoundingArc arc;
    QPoint from = p[a - 1];
    // The radius here is fixed at 30, whatever FDrawRadius is. When the last mark cannot be
    // rounded, the leg starts at the mark itself.
    if (CalcRoundingArc(p[a - 2], p[a - 1], p[a], 30.0, arc))
        from = Exit(arc);
    canvas.MoveTo(from);
    canvas.LineTo(p[a]);
    drawLegArrow(canvas, pass, from, p[a]);
}
