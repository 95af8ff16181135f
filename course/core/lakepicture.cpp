#include "course/core/lakepicture.h"

#include "course/core/coursetypes.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace {

QPainterPath Shoreline()
{
    // The water's edge, clockwise from the north-west bay; wide enough for every buoy of the
    // mark table (x 100..830, y 180..560) with room for the dragged Dan marks.
    QPainterPath p;
    p.moveTo(70, 330);
    p.cubicTo(60, 240, 140, 170, 260, 160);
    p.cubicTo(380, 150, 430, 120, 560, 135);
    p.cubicTo(700, 150, 790, 120, 880, 160);
    p.cubicTo(960, 195, 1000, 300, 975, 400);
    p.cubicTo(955, 480, 900, 560, 800, 600);
    p.cubicTo(700, 640, 560, 625, 430, 620);
    p.cubicTo(300, 615, 200, 640, 130, 600);
    p.cubicTo(70, 565, 80, 420, 70, 330);
    p.closeSubpath();
    return p;
}

void Tree(QPainter& g, int x, int y, int r)
{
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(0x2f, 0x5d, 0x2a));
    g.drawEllipse(QPoint(x, y), r, r);
    g.setBrush(QColor(0x3f, 0x7a, 0x37));
    g.drawEllipse(QPoint(x - r / 3, y - r / 3), r * 2 / 3, r * 2 / 3);
}

} // namespace

QImage MakeLakePicture()
{
    QImage img(DesignerClientWidth, DesignerClientHeight, QImage::Format_RGB32);
    QPainter g(&img);
    g.setRenderHint(QPainter::Antialiasing);

    // Fields and meadows round the lake.
    QLinearGradient land(0, 0, 0, img.height());
    land.setColorAt(0, QColor(0x6b, 0x8e, 0x4e));
    land.setColorAt(1, QColor(0x7d, 0x9c, 0x55));
    g.fillRect(img.rect(), land);
    g.setPen(QPen(QColor(0x5e, 0x7f, 0x43), 1));
    for (int y = 12; y < img.height(); y += 24)
        g.drawLine(0, y, img.width(), y + 40);

    const QPainterPath shore = Shoreline();
    // A sandy beach and a reed fringe at the water's edge.
    g.setPen(QPen(QColor(0xd8, 0xc8, 0x8e), 18, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    g.setBrush(Qt::NoBrush);
    g.drawPath(shore);
    g.setPen(QPen(QColor(0x8a, 0x9a, 0x5b), 6, Qt::DotLine, Qt::RoundCap));
    g.drawPath(shore);

    // Water, deeper towards the middle.
    QRadialGradient water(QPointF(520, 380), 520);
    water.setColorAt(0, QColor(0x1d, 0x4f, 0x86));
    water.setColorAt(0.7, QColor(0x2a, 0x66, 0xa3));
    water.setColorAt(1, QColor(0x4a, 0x86, 0xbb));
    g.setPen(Qt::NoPen);
    g.setBrush(water);
    g.drawPath(shore);

    // Ripples.
    g.setPen(QPen(QColor(255, 255, 255, 40), 2, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 40; ++i) {
        const int x = 140 + (i * 97) % 780, y = 200 + (i * 61) % 380;
        if (shore.contains(QPointF(x, y)) && shore.contains(QPointF(x + 24, y)))
            g.drawArc(QRect(x, y, 24, 8), 20 * 16, 140 * 16);
    }

    // An island in the north-east.
    g.setPen(QPen(QColor(0xd8, 0xc8, 0x8e), 4));
    g.setBrush(QColor(0x5b, 0x85, 0x45));
    g.drawEllipse(QRect(860, 300, 70, 44));
    Tree(g, 885, 318, 12);
    Tree(g, 905, 326, 10);

    // The club: house, dinghy park and slipway on the south-west shore (top left of the picture).
    g.setPen(QPen(QColor(0x55, 0x55, 0x55), 2));
    g.setBrush(QColor(0xb0, 0xa8, 0x98));
    g.drawRect(QRect(150, 70, 170, 60));           // dinghy park
    g.setBrush(QColor(0xe8, 0xe0, 0xd0));
    g.drawRect(QRect(340, 58, 120, 70));            // club house
    g.setBrush(QColor(0x9c, 0x3b, 0x2e));
    g.drawPolygon(QPolygon({QPoint(332, 60), QPoint(400, 22), QPoint(468, 60)}));   // roof
    g.setBrush(QColor(0x8d, 0x7b, 0x63));
    g.drawRect(QRect(240, 130, 36, 40));            // slipway into the water
    g.setPen(QPen(QColor(0x6e, 0x5a, 0x40), 5));
    g.drawLine(470, 120, 520, 160);                 // jetty
    // Dinghies on the park.
    g.setPen(QPen(QColor(0x30, 0x30, 0x30), 1));
    for (int i = 0; i < 7; ++i) {
        g.setBrush(i % 2 ? QColor(0xf0, 0xf0, 0xf0) : QColor(0xd0, 0x40, 0x40));
        g.drawEllipse(QRect(160 + i * 22, 82, 12, 36));
    }
    g.setPen(QColor(0x20, 0x20, 0x20));
    QFont f = g.font();
    f.setPointSize(10);
    f.setBold(true);
    g.setFont(f);
    g.drawText(QRect(340, 92, 120, 30), Qt::AlignCenter, QStringLiteral("Club"));

    // Trees along the northern shore and round the club.
    const QPoint trees[] = {{60, 120}, {95, 90},  {500, 40},  {560, 60},  {620, 45},  {700, 70},  {760, 50},
                            {980, 180}, {1010, 240}, {40, 450}, {30, 520}, {60, 640}, {300, 650}, {520, 652},
                            {720, 650}, {900, 610}, {980, 520}, {1020, 450}};
    for (const auto& t : trees)
        Tree(g, t.x(), t.y(), 14);
    g.end();
    return img;
}
