#pragma once
// TSailingCourseDrawer: draws a course as straight legs joined by arcs that swing round each mark
// on the side the boats pass it, with an arrowhead on every longer leg.
#include "course/core/coursecanvas.h"

#include <QPoint>
#include <QPointF>
#include <vector>

// Where the path meets the circle round a mark and leaves it again.
struct RoundingArc {
    double EntryX = 0, EntryY = 0;
    double ExitX = 0, ExitY = 0;
    double EntryAngle = 0, ExitAngle = 0;   // radians, y downward
    bool Turn = false;
};

class TSailingCourseDrawer {
public:
    TSailingCourseDrawer() = default;

    double DrawRadius() const { return FDrawRadius; }
    void SetDrawRadius(double r) { FDrawRadius = r; }
    double MarkRadius() const { return fMarkRadius; }
    void SetMarkRadius(double r) { fMarkRadius = r; }
    // Degrees of turn per arc segment: read as the stored value + 5; writing v stores v mod 11 + 2.
    int Quality() const { return fQuality + 5; }
    void SetQuality(int v) { fQuality = v % 11 + 2; }
    platform::TColor DrawColor() const { return fCColor; }
    void SetDrawColor(platform::TColor c) { fCColor = c; }
    int CoursePenWidth() const { return fCPenWidth; }
    void SetCoursePenWidth(int w) { fCPenWidth = w; }
    // A rim of `width` pixels in `color` on each side of the legs and arcs, drawn under the whole
    // course before the course itself (clNone: none).
    void SetOutline(platform::TColor color, int width)
    {
        fOutlineColor = color;
        fOutlineWidth = width;
    }

    static bool PointsAreSame(const QPoint& a, const QPoint& b) { return a == b; }

    // Open course from the first to the last point; the points between are rounded.
    void DrawCourse(TCanvas& canvas, const std::vector<QPoint>& points) const;
    // Closed loop through all points, every point rounded.
    void DrawCourseMarksOnly(TCanvas& canvas, const std::vector<QPoint>& points) const;
    // Only the last leg: round the last mark (radius 30) and on to the last point.
    void DrawLastMarkToFinish(TCanvas& canvas, const std::vector<QPoint>& points) const;

    // The arc round P1 between the legs P0-P1 and P1-P2; false (and `arc` untouched) when either
    // leg has length 0.
    static bool CalcRoundingArc(const QPoint& p0, const QPoint& p1, const QPoint& p2, double r, RoundingArc& arc);
    // The sweep from a_in to a_out the shorter way round (the flag decides a sweep of exactly a
    // half turn, which is then drawn negative).
    static double ArcSweep(bool turn, double aIn, double aOut);
    // Line segments of an arc of `sweep` radians (at least 2).
    int ArcSegments(double sweep) const;
    // The points of the arc polyline.
    std::vector<QPoint> ArcPoints(bool turn, double cx, double cy, double r, double aIn, double aOut) const;

    void DrawRoundingArc(TCanvas& canvas, bool turn, double cx, double cy, double r, double aIn, double aOut) const;
    static void DrawArrowHead(TCanvas& canvas, double size, double tipX, double tipY, double angle);
    // The arrowhead on a leg: large enough to be read on the notice screen from across the room.
    static constexpr double LegArrowSize = 24;
    static void DrawLegArrow(TCanvas& canvas, const QPointF& a, const QPointF& b);

private:
    // The course is stroked twice when it has a rim: first the rim, then the course with its
    // arrowheads on top.
    enum class TPass { Outline, Course };
    template <typename Draw> void inPasses(Draw&& draw) const;
    void setPen(TCanvas& canvas, TPass pass = TPass::Course) const;
    void drawCourse(TCanvas& canvas, const std::vector<QPoint>& points, TPass pass) const;
    void drawCourseMarksOnly(TCanvas& canvas, const std::vector<QPoint>& points, TPass pass) const;
    void drawLastMarkToFinish(TCanvas& canvas, const std::vector<QPoint>& points, TPass pass) const;
    void drawArc(TCanvas& canvas, TPass pass, bool turn, double cx, double cy, double r, double aIn, double aOut) const;
    static void drawLegArrow(TCanvas& canvas, TPass pass, const QPointF& a, const QPointF& b);

    double FDrawRadius = 30.0;
    double fMarkRadius = 20.0;
    int fQuality = 10;
    platform::TColor fCColor = platform::clWhite;
    int fCPenWidth = 5;
    platform::TColor fOutlineColor = platform::clNone;
    int fOutlineWidth = 0;
};
