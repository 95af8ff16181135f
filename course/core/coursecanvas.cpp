#include "course/core/coursecanvas.h"

TCanvas::TCanvas(QImage& image) : image_(image), painter_(&image)
{
    painter_.setRenderHint(QPainter::Antialiasing, false);
}

TCanvas::~TCanvas() { painter_.end(); }

void TCanvas::applyPen(bool outline)
{
    const int width = outline ? Pen.Width + 2 * Pen.OutlineWidth : Pen.Width;
    QPen pen(platform::ToQColor(outline ? Pen.Outline : Pen.Color));
    pen.setWidth(width);
    pen.setStyle(Pen.Style);
    if (Pen.Style != Qt::SolidLine) {
        // The rim's dashes run OutlineWidth past each end of the pen's own (a dash line's dashes
        // are 4 and its gaps 2 pen widths; Qt measures them in the pen's width), so every dash
        // is framed; flat ends keep the dashes apart.
        if (outline && Pen.Style == Qt::DashLine) {
            const double w = Pen.Width, o = Pen.OutlineWidth;
            pen.setDashPattern({(4 * w + 2 * o) / width, (2 * w - 2 * o) / width});
            pen.setDashOffset(o / width);
        }
        pen.setCapStyle(Qt::FlatCap);
    } else {
        // Wide pens join legs and arcs without gaps, as a round-tipped pen does.
        pen.setCapStyle(width > 1 ? Qt::RoundCap : Qt::SquareCap);
    }
    pen.setJoinStyle(Qt::RoundJoin);
    painter_.setPen(pen);
}

void TCanvas::LineTo(int x, int y)
{
    if (hasOutline()) {
        applyPen(true);
        QLineF rim(PenPos, QPoint(x, y));
        if (Pen.Style != Qt::SolidLine && rim.length() > 0) {
            // Flat ends: the rim reaches OutlineWidth past both ends of the line and starts its
            // first dash there.
            QPen pen = painter_.pen();
            pen.setDashOffset(0);
            painter_.setPen(pen);
            const QPointF step = (rim.p2() - rim.p1()) * (Pen.OutlineWidth / rim.length());
            rim = QLineF(rim.p1() - step, rim.p2() + step);
        }
        painter_.drawLine(rim);
    }
    applyPen();
    painter_.drawLine(PenPos, QPoint(x, y));
    PenPos = {x, y};
}

void TCanvas::Polygon(const QPolygon& points)
{
    if (hasOutline()) {
        applyPen(true);
        painter_.setBrush(Qt::NoBrush);
        painter_.drawPolygon(points);
    }
    applyPen();
    painter_.setBrush(Brush.Style == Qt::NoBrush ? QBrush(Qt::NoBrush)
                                                  : QBrush(platform::ToQColor(Brush.Color), Brush.Style));
    painter_.drawPolygon(points);
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2)
{
    const QRect r(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1));
    if (hasOutline()) {
        applyPen(true);
        painter_.setBrush(Qt::NoBrush);
        painter_.drawEllipse(r);
    }
    applyPen();
    painter_.setBrush(Brush.Style == Qt::NoBrush ? QBrush(Qt::NoBrush)
                                                  : QBrush(platform::ToQColor(Brush.Color), Brush.Style));
    painter_.drawEllipse(r);
}
