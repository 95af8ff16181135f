#pragma once
// The designer's drawing of the course over the lake: the dashed gate lines, the course from the
// model's point list, the rounding side of every mark (its colour and the indicator beside its
// list entry), and the legs drawn while the officer clicks marks. The drawing goes onto an image
// that the designer's paint box shows, so it survives repaints. What the officer must be told goes
// out through the model's `told`.
#include "course/core/coursecanvas.h"
#include "course/core/coursemodel.h"

#include <QImage>
#include <QLine>
#include <QObject>

// Direction of the leg A->B in degrees: 0 rightward, 90 upward on the screen, range [0, 360).
double LegAngle(const QPoint& a, const QPoint& b);
// "STARBD" for a right turn at P1 on the screen, else "PORT" (straight on and a half turn too).
QString RoundingSide(const QPoint& p0, const QPoint& p1, const QPoint& p2);
// The segment with each end moved 15 pixels toward the other.
QLine ShortenLine(int x1, int y1, int x2, int y2);
// A filled black arrowhead at (x2, y2) for a line of 50 pixels or more.
void DrawArrowLine(TCanvas& canvas, int x1, int y1, int x2, int y2);

class TCourseDrawing : public QObject {
    Q_OBJECT
public:
    TCourseDrawing(TCourseModel& model, QImage& surface, QObject* parent = nullptr);

    platform::TColor DrawCourseColor = platform::clYellow;
    int DrawCourseWidth = 3;
    QPoint PenPos;   // the drawing surface's pen position between drawings

    QImage& Surface() { return surface_; }
    // Empties the surface and gives every mark its designed fill back.
    void ClearDrawing();
    // Checks the course, builds the point list and draws it; fCourseIsDrawn tells the outcome.
    void BuildCoursePath();
    void DrawDesignedCourse();
    void DrawGateLine(TGateName g);
    void DrawStartLine();
    void DrawClickedLeg(int pathIndex);
    void SetMarkRoundingColour(int markIndex, const QString& side);

    // Building the course by clicking the lake (a press on a lake mark comes at its centre).
    enum class TClickResult { Ignored, Notice, NeedStartLine, Added };
    TClickResult AddClickedPoint(const QPoint& p);
    void AddPathPoint(const QPoint& p);
    // The Add Line tool: the last leg from the last mark to the finish, drawn yellow and 3 wide over
    // the course path (false when the path has no last leg); and a free line with its arrowhead in
    // the course's own colour and width.
    bool DrawLineToFinish();
    void DrawAddedLine(const QPoint& from, const QPoint& to);
    // Takes back the last clicked leg; back at the start the whole course is reset.
    void UndoLastLine();
    void RedrawClickedLegs();
    // The surface drawn again after a gate line changed: a drawn course is checked and built
    // again; otherwise the gate lines that are set and the legs clicked so far are drawn afresh,
    // so no earlier line stays behind.
    void Redraw();
    // The drawing emptied and the model's course reset.
    void ResetCourse();

Q_SIGNALS:
    // The surface changed and wants repainting.
    void surfaceChanged();

private:
    TCourseModel& model_;
    QImage& surface_;
};
