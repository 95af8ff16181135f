#pragma once
// A drawing surface with a pen position, as the course drawing routines expect: MoveTo/LineTo,
// polygons and circles with a pen and a brush given as $00BBGGRR colours. It paints with QPainter
// on an image (antialiasing off, so every pixel the routines put is the pen's colour).
#include "platform/image/colors.h"

#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QPolygon>

class TCanvas {
public:
    explicit TCanvas(QImage& image);
    ~TCanvas();
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    struct TPen {
        platform::TColor Color = platform::clBlack;
        int Width = 1;
        Qt::PenStyle Style = Qt::SolidLine;
        // A contrasting rim of OutlineWidth pixels on each side of every stroke (none with
        // clNone), so that a line reads on light and dark parts of the picture alike.
        platform::TColor Outline = platform::clNone;
        int OutlineWidth = 0;
    } Pen;
    struct TBrush {
        platform::TColor Color = platform::clWhite;
        Qt::BrushStyle Style = Qt::SolidPattern;
    } Brush;
    QPoint PenPos;

    void MoveTo(int x, int y) { PenPos = {x, y}; }
    void MoveTo(const QPoint& p) { PenPos = p; }
    void LineTo(int x, int y);
    void LineTo(const QPoint& p) { LineTo(p.x(), p.y()); }
    // Filled with the brush, outlined with the pen.
    void Polygon(const QPolygon& points);
    // The circle or ellipse inside the rectangle (x1, y1)-(x2, y2).
    void Ellipse(int x1, int y1, int x2, int y2);

    QImage& Image() { return image_; }

private:
    // The pen itself, or (outline) its rim: wider, in the outline colour, with the same dashes.
    void applyPen(bool outline = false);
    bool hasOutline() const { return Pen.Outline != platform::clNone && Pen.OutlineWidth > 0; }
    QImage& image_;
    QPainter painter_;
};
