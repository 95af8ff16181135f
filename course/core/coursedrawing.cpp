/*
 * Draws a course onto a transparent image and keeps the course model's mark colours, rounding
 * sides and list entries in step with what is drawn. Free helpers compute on-screen bearings, the
 * side a mark is rounded on, lines pulled back from their end points, and arrowheads.
 * TCourseDrawing either takes clicked points one at a time through AddClickedPoint, drawing each
 * leg as it arrives, or draws a whole course from the model's CoursePath; Redraw and UndoLastLine
 * rebuild the image from the model. Each drawing call opens its own TCanvas in an inner scope that
 * closes before surfaceChanged is emitted, so painting is finished when listeners read the image.
 * The member PenPos carries the pen position from one call to the next.
 */
#include "course/core/coursedrawing.h"

#include "course/core/curvyarccourseutils.h"
#include "shared/timeutils.h"

#include <cmath>
#include <numbers>

using platform::TColor;

namespace {

// The designer is used on the club's touch screen in daylight, and the picture on the notice
// screen: the gate lines are a finger's width of dashes, and every line carries a dark rim so
// that it reads on the bright water, the sand and the grass alike.
constexpr TColor Rim = platform::clBlack;
// Rim widths apply to each side, so a course leg of width w gets a black stroke w + 4 pixels wide
// beneath it, and a 3-pixel gate line gets a 5-pixel rim.
constexpr int CourseRimWidth = 2;   // each side of the course's legs and arcs
constexpr int GateLineWidth = 3;
constexpr int GateRimWidth = 1;

// The pen of the course's own lines (clicked legs, added lines).
TCanvas::TPen CoursePen(TColor colour, int width) { return {colour, width, Qt::SolidLine, Rim, CourseRimWidth}; }

} // namespace

double LegAngle(const QPoint& a, const QPoint& b)
{
    // Screen y grows downward, so dy is negated to give a counterclockwise bearing from east in
    // [0, 360): straight right is 0, straight up is 90, and straight down is 270 (atan2 gives -90,
    // which is lifted by 360).
    double d = std::atan2(-double(b.y() - a.y()), double(b.x() - a.x())) * 180.0 / std::numbers::pi;
    if (d < 0)
        d += 360.0;
    return d;
}

QString RoundingSide(const QPoint& p0, const QPoint& p1, const QPoint& p2)
{
    // The turn from the incoming leg to the outgoing one, brought into [0, 360). Turning from east
    // (0) to down-screen (270) gives 270, a right turn, so STARBD. Turning to up-screen (90) gives
    // PORT. Going straight on (0) or reversing exactly (180) also gives PORT.
    double d = LegAngle(p1, p2) - LegAngle(p0, p1);
    if (d < 0)
        d += 360.0;
    if (d > 360.0)
        d -= 360.0;
    return d > 180.0 ? QStringLiteral("STARBD") : QStringLiteral("PORT");
}

// Each end moves 15 pixels toward the other.
QLine ShortenLine(int x1, int y1, int x2, int y2)
{
    if (x1 == x2) {
        const int e = y2 < y1 ? -15 : 15;
        return {x1, y1 + e, x2, y2 - e};
    }
    if (y1 == y2) {
        const int e = x2 < x1 ? -15 : 15;
        return {x1 + e, y1, x2 - e, y2};
    }
    const double len = std::hypot(double(x2 - x1), double(y2 - y1));
    // Off the axes, each end moves r = 15/len of the way toward the other and is truncated. For
    // example, (0,0)-(30,40) has len 50 and r 0.3, and becomes (9,12)-(21,28). Below 30 pixels the
    // two ends cross over.
    const double r = 15.0 / len, t = 1.0 - r;
    return {int(std::trunc(t * x1 + r * x2)), int(std::trunc(t * y1 + r * y2)), int(std::trunc(r * x1 + t * x2)),
            int(std::trunc(r * y1 + t * y2))};
}

// Draws only the head at (x2, y2), not the line: a black-filled triangle outlined with the
// canvas's current pen, skipped for lines under 50 pixels.
void DrawArrowLine(TCanvas& canvas, int x1, int y1, int x2, int y2)
{
    if (x1 == x2 && y1 == y2)
        return;
    const double len = std::hypot(double(x2 - x1), double(y2 - y1));
    if (len < 50.0)
        return;
    const double ux = (x2 - x1) / len, uy = (y2 - y1) / len;
    // The base sits 15 pixels back along the line and the sides 7 pixels either side of it. For
    // (0,0)-(100,0) the triangle is (100,0), (85,-7), (85,7).
    const QPoint base(x2 - RoundHalfEven(15.0 * ux), y2 - RoundHalfEven(15.0 * uy));
    const QPoint side(RoundHalfEven(7.0 * uy), RoundHalfEven(7.0 * -ux));
    // Brush, pen and pen position are saved and restored, so the caller's canvas comes out of the
    // call as it went in.
    const auto brush = canvas.Brush;
    const auto pen = canvas.Pen;
    const QPoint pos = canvas.PenPos;
    canvas.Brush = {platform::clBlack, Qt::SolidPattern};
    canvas.Polygon(QPolygon({QPoint(x2, y2), base + side, base - side}));
    canvas.Brush = brush;
    canvas.Pen = pen;
    canvas.PenPos = pos;
}

// ---------------------------------------------------------------------------------------------

TCourseDrawing::TCourseDrawing(TCourseModel& model, QImage& surface, QObject* parent)
    : QObject(parent), model_(model), surface_(surface)
{
}

// Resets every mark's colour as well as emptying the surface, so rounding colours from an earlier
// drawing are cleared too.
void TCourseDrawing::ClearDrawing()
{
    model_.ResetMarkColors(QStringLiteral("ALL"), true);
    surface_.fill(Qt::transparent);
    Q_EMIT surfaceChanged();
}

void TCourseDrawing::SetMarkRoundingColour(int markIndex, const QString& side)
{
    // Negative indices (a point on no mark) and indices past the end are ignored, as are marks
    // shown with a picture. Otherwise both colours become green for STARBD and red for any other
    // side.
    if (markIndex < 0 || markIndex >= int(model_.Marks.size()))
        return;
    auto& m = model_.Marks[std::size_t(markIndex)];
    if (m.HasPicture)
        return;
    const TColor c = side == QLatin1String("STARBD") ? coursecolors::StarboardGreen : coursecolors::PortRed;
    m.FillColor = c;
    m.CourseColor = c;
    Q_EMIT model_.marksChanged();
}

void TCourseDrawing::DrawGateLine(TGateName g)
{
    TGateMarkInfo& gate = model_.Gate(g);
    if (gate.MarkFrom.isEmpty())
        return;
    // An x of 0 is taken to mean the gate's points are not yet calculated. A calculation error is
    // passed on as a message and nothing is drawn.
    if (gate.FromPos.x() == 0) {
        const QString err = model_.CalcGateRecPoints(g);
        if (!err.isEmpty()) {
            Q_EMIT model_.told(TCourseNotice::Message, err);
            return;
        }
    }
    {
        TCanvas canvas(surface_);
        canvas.PenPos = PenPos;
        canvas.Brush = {coursecolors::GateFill, Qt::SolidPattern};
        canvas.Pen = {coursecolors::GateAqua, GateLineWidth, Qt::DashLine, Rim, GateRimWidth};
        // The line splits at the centre only when a centre mark is wanted and named, where "-"
        // means none. Each piece is shortened at both ends, which leaves a gap around the centre
        // as well.
        const bool split = gate.WantCentreMark && !gate.MarkSplit.isEmpty() && gate.MarkSplit != "-";
        std::vector<std::pair<QPoint, QPoint>> segs;
        if (split)
            segs = {{gate.FromPos, gate.CentrePos}, {gate.CentrePos, gate.ToPos}};
        else
            segs = {{gate.FromPos, gate.ToPos}};
        for (const auto& [a, b] : segs) {
            const QLine l = ShortenLine(a.x(), a.y(), b.x(), b.y());
            canvas.MoveTo(l.p1());
            canvas.LineTo(l.p2());
        }
        // The 10-pixel centre circle is drawn whenever a centre mark is wanted and MarkSplit is
        // not "-", including when MarkSplit is empty and the line was not split.
        if (gate.WantCentreMark && gate.MarkSplit != "-") {
            const QPoint c = gate.CentrePos;
            canvas.Ellipse(c.x() - 5, c.y() - 5, c.x() + 5, c.y() + 5);
        }
        // The caller's pen position stays where it was.
    }
    Q_EMIT surfaceChanged();
}

void TCourseDrawing::DrawStartLine()
{
    if (model_.StartLineValid()) {
        // The start's points are calculated here on every call, whereas DrawGateLine recalculates
        // only when FromPos.x is 0.
        model_.CalcGateRecPoints(TGateName::Start);
        DrawGateLine(TGateName::Start);
    } else {
        Q_EMIT model_.told(TCourseNotice::Notice, QStringLiteral("To begin a course, set valid Start Marks"));
    }
}

void TCourseDrawing::DrawDesignedCourse()
{
    const auto& path = model_.CoursePath;
    const int n = int(path.size());
    // At least two points must lie between the path's first and last points.
    if (n < 4) {
        Q_EMIT model_.told(TCourseNotice::Message, QStringLiteral("Not enough course marks!"));
        return;
    }
    if (model_.HelpStep < 5)
        model_.HelpStep = 5;
    model_.fCourseIsDrawn = false;
    // Finish and start lines go down first so the course paints over them; the middle gate line,
    // when its marks are set, goes on top afterwards.
    DrawGateLine(TGateName::Finish);
    DrawStartLine();

    TSailingCourseDrawer drawer;
    drawer.SetMarkRadius(15.0);
    drawer.SetDrawRadius(25.0);
    drawer.SetDrawColor(DrawCourseColor);
    drawer.SetCoursePenWidth(DrawCourseWidth);
    drawer.SetOutline(Rim, CourseRimWidth);
    {
        TCanvas canvas(surface_);
        canvas.PenPos = PenPos;
        // Without mid-points only the path's inner points are passed, drawn as marks alone.
        if (model_.IncludeMidPoints)
            drawer.DrawCourse(canvas, path);
        else
            drawer.DrawCourseMarksOnly(canvas, std::vector<QPoint>(path.begin() + 1, path.end() - 1));
    }
    if (!model_.Gate(TGateName::Gate).MarkFrom.isEmpty())
        DrawGateLine(TGateName::Gate);
    PenPos = path.front();

    if (!model_.IncludeMidPoints) {
        const int l = n - 2;
        // Without mid-points the l = n - 2 inner points form a closed loop, with j wrapped into
        // 1..l. With n = 6, mark(-1) is path[4] and mark(4) is path[1], so the first mark's side
        // is judged from the last mark.
        auto mark = [&](int j) { return path[std::size_t((j % l + l) % l + 1)]; };
        for (int j = 0; j < l; ++j) {
            const QString side = RoundingSide(mark(j - 1), mark(j), mark(j + 1));
            SetMarkRoundingColour(model_.MarkAtLakePoint(mark(j)), side);
            model_.SetDirIndicatorForEntry(j + 1, side);
        }
    } else {
        // With mid-points each inner point is judged from its actual neighbours, points on no mark
        // are skipped, and the list entry used is the path index a.
        for (int a = 1; a <= n - 2; ++a) {
            const int m = model_.MarkAtLakePoint(path[std::size_t(a)]);
            if (m < 0)
                continue;
            const QString side = RoundingSide(path[std::size_t(a - 1)], path[std::size_t(a)], path[std::size_t(a + 1)]);
            SetMarkRoundingColour(m, side);
            model_.SetDirIndicatorForEntry(a, side);
        }
    }
    model_.fCourseIsDrawn = true;
    Q_EMIT surfaceChanged();
}

void TCourseDrawing::BuildCoursePath()
{
    // Set to false before any early return below; only a completed DrawDesignedCourse sets it back
    // to true.
    model_.fCourseIsDrawn = false;
    if (model_.CourseMode != TCourseModeActions::CreateCourse)
        return;
    QString msg;
    if (!model_.ValidateCourseList(true, msg))
        return;
    // The finish is calculated only if the start succeeded, so err holds the first failure.
    // CheckThruGate runs either way.
    QString err = model_.CalcGateRecPoints(TGateName::Start);
    if (err.isEmpty())
        err = model_.CalcGateRecPoints(TGateName::Finish);
    model_.CheckThruGate();
    if (!err.isEmpty()) {
        model_.fCourseIsValid = false;
        Q_EMIT model_.told(TCourseNotice::Message, err);
        return;
    }
    // A notice from FillCoursePath ends the build with the surface empty and the marks uncoloured.
    ClearDrawing();
    const QString notice = model_.FillCoursePath();
    if (!notice.isEmpty()) {
        Q_EMIT model_.told(TCourseNotice::Notice, notice);
        return;
    }
    DrawDesignedCourse();
}

void TCourseDrawing::DrawClickedLeg(int i)
{
    const auto& path = model_.CoursePath;
    // Leg i runs from point i - 1 to point i and is drawn only in course-creation mode.
    if (model_.CourseMode != TCourseModeActions::CreateCourse || i < 1 || i >= int(path.size()))
        return;
    const QPoint a = path[std::size_t(i - 1)], b = path[std::size_t(i)];
    {
        TCanvas canvas(surface_);
        canvas.Pen = CoursePen(DrawCourseColor, DrawCourseWidth);
        canvas.MoveTo(a);
        canvas.LineTo(b);
        // The arrow tip sits 80% of the way along the leg, so (0,0)-(100,0) gets its tip at
        // (80,0). Legs under about 63 pixels therefore get no arrow.
        DrawArrowLine(canvas, a.x(), a.y(), a.x() + RoundHalfEven(0.8 * (b.x() - a.x())),
                      a.y() + RoundHalfEven(0.8 * (b.y() - a.y())));
        PenPos = canvas.PenPos;
    }
    Q_EMIT surfaceChanged();
}

bool TCourseDrawing::DrawLineToFinish()
{
    if (model_.CoursePath.size() < 3)
        return false;
    TSailingCourseDrawer drawer;
    drawer.SetDrawColor(platform::clYellow);
    drawer.SetCoursePenWidth(3);
    drawer.SetOutline(Rim, CourseRimWidth);
    {
        TCanvas canvas(surface_);
        canvas.PenPos = PenPos;
        drawer.DrawLastMarkToFinish(canvas, model_.CoursePath);
        PenPos = canvas.PenPos;
    }
    Q_EMIT surfaceChanged();
    return true;
}

void TCourseDrawing::DrawAddedLine(const QPoint& from, const QPoint& to)
{
    {
        TCanvas canvas(surface_);
        canvas.Pen = CoursePen(DrawCourseColor, DrawCourseWidth);
        canvas.MoveTo(from);
        canvas.LineTo(to);
        // The head sits at the line's own end, unlike on a clicked leg.
        DrawArrowLine(canvas, from.x(), from.y(), to.x(), to.y());
        PenPos = canvas.PenPos;
    }
    Q_EMIT surfaceChanged();
}

void TCourseDrawing::ResetCourse()
{
    model_.ResetCourse();
    ClearDrawing();
}

void TCourseDrawing::AddPathPoint(const QPoint& p)
{
    auto& path = model_.CoursePath;
    model_.LastPointIndex += 1;
    // The path is resized to exactly LastPointIndex + 1 points, dropping any points beyond it
    // before p is stored.
    path.resize(std::size_t(model_.LastPointIndex + 1));
    path[std::size_t(model_.LastPointIndex)] = p;
    // The first point has no leg to draw; it only places the pen.
    if (model_.LastPointIndex == 0)
        PenPos = p;
    else
        DrawClickedLeg(model_.LastPointIndex);
}

TCourseDrawing::TClickResult TCourseDrawing::AddClickedPoint(const QPoint& p)
{
    if (model_.CourseMode == TCourseModeActions::MoveMarks) {
        Q_EMIT model_.told(TCourseNotice::Notice, model_.StartLineValid()
                          ? QStringLiteral("Drag to move a Mark, or click \"Course List\" to create the course\"")
                          : QStringLiteral("Drag to move Marks, else set the Start Line"));
        return TClickResult::Notice;
    }
    // Clicks do nothing once the course is drawn, until UndoLastLine clears fCourseIsDrawn.
    if (model_.fCourseIsDrawn)
        return TClickResult::Ignored;
    auto& path = model_.CoursePath;
    if (model_.LastPointIndex < 0) {
        // A new course restarts MarkCount. Without a valid start line the click is refused and
        // HelpStep returns to 1.
        model_.MarkCount = 0;
        if (!model_.StartLineValid()) {
            model_.HelpStep = 1;
            Q_EMIT model_.told(TCourseNotice::Notice, QStringLiteral("To begin creating the Course please set a Start Line"));
            return TClickResult::NeedStartLine;
        }
        // The course begins at the start line's centre; the click is its first leg.
        model_.CalcGateRecPoints(TGateName::Start);
        path.assign(1, model_.Gate(TGateName::Start).CentrePos);
        model_.LastPointIndex = 0;
        DrawStartLine();
    }
    const int onMark = model_.MarkAtLakePoint(p);
    // Only clicks on a mark count against ListEntries; a click in open water is still added when
    // the list is full.
    if (onMark >= 0 && model_.MarkCount >= TCourseModel::ListEntries) {
        Q_EMIT model_.told(TCourseNotice::Error, QStringLiteral("The course list is full: a course can have at most %1 marks.\n"
                                    "Tap \"more\", then \"Undo Line\" or \"Reset Course\" to change it.")
                         .arg(TCourseModel::ListEntries));
        return TClickResult::Ignored;
    }
    model_.HelpStep = 2;
    AddPathPoint(p);
    const int idx = model_.LastPointIndex;
    // A mark's side is known only once the leg after it exists. MarkCount has not yet counted the
    // new point, so it still indexes the previous mark's list entry.
    if (idx > 1) {
        const int prev = model_.MarkAtLakePoint(path[std::size_t(idx - 1)]);
        if (prev >= 0) {
            const QString side = RoundingSide(path[std::size_t(idx - 2)], path[std::size_t(idx - 1)], p);
            SetMarkRoundingColour(prev, side);
            model_.SetDirIndicatorForEntry(model_.MarkCount, side);
        }
    }
    if (onMark >= 0) {
        model_.MarkCount += 1;
        // Entries start at index 1 and hold the mark's name without its first four characters, in
        // upper case.
        model_.List[std::size_t(model_.MarkCount)] = model_.Marks[std::size_t(onMark)].Name.mid(4).toUpper();
        if (model_.MarkCount > 3)
            model_.ResizeCourseList();
        Q_EMIT model_.courseListChanged();
    }
    return TClickResult::Added;
}

void TCourseDrawing::RedrawClickedLegs()
{
    // Gate lines are not redrawn here, and each DrawClickedLeg also emits surfaceChanged.
    surface_.fill(Qt::transparent);
    for (int i = 1; i <= model_.LastPointIndex; ++i)
        DrawClickedLeg(i);
    Q_EMIT surfaceChanged();
}

void TCourseDrawing::Redraw()
{
    if (model_.fCourseIsDrawn) {
        // A drawn course is rebuilt in full, which clears the surface and every mark's colour.
        BuildCoursePath();
        return;
    }
    surface_.fill(Qt::transparent);
    auto usable = [this](TGateName g) {
        const TGateMarkInfo& gate = model_.Gate(g);
        return IsCourseMarkName(gate.MarkFrom) && IsCourseMarkName(gate.MarkTo) &&
               model_.CalcGateRecPoints(g).isEmpty();
    };
    for (TGateName g : {TGateName::Start, TGateName::Gate, TGateName::Finish})
        if (usable(g))
            DrawGateLine(g);
    const auto& path = model_.CoursePath;
    // The loop stops at LastPointIndex or the path's end, whichever comes first.
    for (int i = 1; i <= model_.LastPointIndex && i < int(path.size()); ++i)
        DrawClickedLeg(i);
    if (model_.LastPointIndex >= 0 && model_.LastPointIndex < int(path.size()))
        PenPos = path[std::size_t(model_.LastPointIndex)];
    Q_EMIT surfaceChanged();
}

void TCourseDrawing::UndoLastLine()
{
    model_.fCourseIsDrawn = false;
    // With only the start point left there is no leg to undo, so the whole course is reset.
    if (model_.LastPointIndex <= 0) {
        ResetCourse();
        return;
    }
    auto& path = model_.CoursePath;
    auto clearEntryOf = [&](int mark) {
        model_.ResetMarkColors(model_.Marks[std::size_t(mark)].Name, false);
        const QString name = model_.Marks[std::size_t(mark)].Name.mid(4);
        // Only the first matching entry is cleared, even if the mark appears in the list more than
        // once.
        for (int i = 1; i <= TCourseModel::ListCombos; ++i)
            if (model_.List[std::size_t(i)].compare(name, Qt::CaseInsensitive) == 0) {
                model_.List[std::size_t(i)].clear();
                model_.DirState[std::size_t(i)] = 0;
                break;
            }
    };
    if (path.size() > 1) {
        const int last = int(path.size()) - 1;
        const int m = model_.MarkAtLakePoint(path[std::size_t(last)]);
        if (m >= 0) {
            clearEntryOf(m);
            model_.MarkCount = std::max(model_.MarkCount - 1, 0);
        }
        if (last > 2) {
            // The mark before loses its rounding side: it is the end of the course again.
            const int before = model_.MarkAtLakePoint(path[std::size_t(last - 1)]);
            if (before >= 0) {
                model_.ResetMarkColors(model_.Marks[std::size_t(before)].Name, false);
                // MarkCount, already lowered if the removed point was a mark, now indexes this
                // earlier mark's entry.
                if (model_.MarkCount >= 1)
                    model_.DirState[std::size_t(model_.MarkCount)] = 0;
            }
        }
        if (model_.MarkCount >= 4 && model_.MarkCount <= 10)
            model_.ResizeCourseList();
    }
    model_.LastPointIndex -= 1;
    path.resize(std::size_t(std::max(model_.LastPointIndex + 1, 0)));
    Q_EMIT model_.courseListChanged();
    if (model_.LastPointIndex <= 0)
        ResetCourse();
    else
        RedrawClickedLegs();
    // Both branches above empty the surface, so the start line is drawn back here, or a notice is
    // shown when the start line is not valid.
    DrawStartLine();
}
