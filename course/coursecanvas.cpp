/*
 * Draws on a caller's image through a painter that lives as long as the canvas, with antialiasing
 * off. The public Pen and Brush settings are turned into a Qt pen and brush on every drawing call,
 * and PenPos carries the current point from one LineTo to the next.
 */
#include "course/coursecanvas.h"

TCanvas::TCanvas(QImage& image) : image_(image), painter_(&image)
{
    painter_.setRenderHint(QPainter::Antialiasing, false);
}

// Painting ends only here, so the image is complete only once the canvas is destroyed.
TCanvas::~TCanvas() { painter_.end(); }

void TCanvas::applyPen()
{
    QPen pen(platform::ToQColor(Pen.Color));
    pen.setWidth(Pen.Width);
    pen.setStyle(Pen.Style);
    // Wide pens join legs and arcs without gaps, as a round-tipped pen does.
    pen.setCapStyle(Pen.Width > 1 ? Qt::RoundCap : Qt::SquareCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter_.setPen(pen);
}

void TCanvas::LineTo(int x, int y)
{
    applyPen();
    // The line runs from PenPos; moving PenPos to its end lets the next LineTo continue from
    // there.
    painter_.drawLine(PenPos, QPoint(x, y));
    PenPos = {x, y};
}

void TCanvas::Polygon(const QPolygon& points)
{
    applyPen();
    painter_.setBrush(Brush.Style == Qt::NoBrush ? QBrush(Qt::NoBrush)
                                                  : QBrush(platform::ToQColor(Brush.Color), Brush.Style));
    painter_.drawPolygon(points);
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2)
{
    applyPen();
    painter_.setBrush(Brush.Style == Qt::NoBrush ? QBrush(Qt::NoBrush)
                                                  : QBrush(platform::ToQColor(Brush.Color), Brush.Style));
    // QRect built from two points includes both corners, so subtracting 1 excludes x2,y2; for
    // example, (0,0,10,10) gives a 10×10 rect.
    painter_.drawEllipse(QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1)));
}
