#include "course/coursemarkshape.h"

#include "course/core/coursemodel.h"
#include "course/designercontrols.h"

#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <cmath>

using namespace platform;

using designer::TouchHeight;

TMarkShape::TMarkShape(const TCourseModel& model, int index, QWidget* parent)
    : QWidget(parent), Index(index), model_(model)
{
    setObjectName(model.Marks[std::size_t(index)].Name);
}

QMargins TMarkShape::TouchPad(const QSize& mark)
{
    const int w = std::max((TouchHeight - mark.width() + 1) / 2, 0);
    const int h = std::max((TouchHeight - mark.height() + 1) / 2, 0);
    return {w, h, w, h};
}

QFont TMarkShape::LetterFont(QFont base, const QSize& mark)
{
    base.setBold(true);
    base.setPixelSize(mark.width() >= 30 ? 17 : 14);
    return base;
}

QPainterPath TMarkShape::LetterPath(const QFont& font, const QString& text, const QSize& mark)
{
    QPainterPath letters;
    letters.addText(0, 0, font, text);
    const QRectF box = letters.boundingRect();
    // Inside the ring (its pen 3 wide): letters too wide for it are narrowed, never lowered.
    const double inner = mark.width() / 2.0 - RingWidth - 1;   // the letters' dark rim stays inside too
    const double halfHeight = box.height() / 2;
    const double room = std::sqrt(std::max(inner * inner - halfHeight * halfHeight, 1.0));
    const double narrow = std::min(1.0, room / (box.width() / 2));
    QTransform t;
    t.translate(mark.width() / 2.0, mark.height() / 2.0);
    t.scale(narrow, 1.0);
    t.translate(-box.center().x(), -box.center().y());
    return t.map(letters);
}

void TMarkShape::paintEvent(QPaintEvent*)
{
    const TMarkRecord& r = model_.Marks[std::size_t(Index)];
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The mark is drawn at its own size in the middle of its touch area.
    const QMargins pad = TouchPad(r.Size);
    p.translate(pad.left(), pad.top());
    const QRect markRect(QPoint(0, 0), r.Size);
    const QRectF box = QRectF(markRect).adjusted(RingWidth / 2.0, RingWidth / 2.0, -RingWidth / 2.0, -RingWidth / 2.0);
    if (r.HasPicture) {
        // The committee boat: a small hull with a flag.
        p.setBrush(Qt::white);
        p.setPen(QPen(Qt::black, 1));
        p.drawEllipse(box);
        p.setBrush(QColor(0x30, 0x30, 0x30));
        p.drawPolygon(QPolygonF({QPointF(5, 18), QPointF(25, 18), QPointF(21, 24), QPointF(9, 24)}));
        p.drawLine(QPointF(15, 18), QPointF(15, 6));
        p.setBrush(QColor(0xd0, 0x20, 0x20));
        p.drawPolygon(QPolygonF({QPointF(15, 6), QPointF(23, 9), QPointF(15, 12)}));
        return;
    }
    QBrush brush(Qt::NoBrush);
    if (r.FillColor != clNone)
        brush = QBrush(ToQColor(r.FillColor));
    else if (r.BrushStyle == TBrushStyle::bsVertical)
        brush = QBrush(ToQColor(r.BrushColor), Qt::VerPattern);
    p.setBrush(brush);
    p.setPen(QPen(ToQColor(r.PenColor == clNone ? clBlack : r.PenColor), RingWidth));
    p.drawEllipse(box);
    // Dark letters on a filled mark and in the (cream) park; white ones on the water, with a
    // dark rim so that they stand out on bright water and where a line crosses them.
    const QString text = r.Text == "Shore" ? QStringLiteral("Sh") : r.Text;
    const QPainterPath letters = LetterPath(LetterFont(font(), r.Size), text, r.Size);
    const bool onWater = r.FillColor == clNone && r.OnLake();
    if (onWater)
        p.strokePath(letters, QPen(Qt::black, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.fillPath(letters, onWater ? Qt::white : Qt::black);
}

void TMarkShape::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    pressPos_ = e->position().toPoint();
    pressed_ = true;
    // While a course is made a mark on the lake is a point of it; a mark in the park is still
    // dragged out onto the lake, whatever the mode, by the first drag.
    if (model_.CourseMode == TCourseModeActions::CreateCourse && model_.Marks[std::size_t(Index)].OnLake()) {
        pressed_ = false;
        Q_EMIT pressedForCourse(Index);
    }
}

void TMarkShape::mouseMoveEvent(QMouseEvent* e)
{
    if (!pressed_ || (e->position().toPoint() - pressPos_).manhattanLength() < 3)
        return;
    pressed_ = false;
    // The grab offset is taken inside the mark itself, as its place is.
    const QMargins pad = TouchPad(model_.Marks[std::size_t(Index)].Size);
    QMimeData* mime = MarkDragData({Index, pressPos_ - QPoint(pad.left(), pad.top())});
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    // A dotted 42 x 42 frame follows the mouse.
    QPixmap frame(42, 42);
    frame.fill(Qt::transparent);
    {
        QPainter p(&frame);
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        p.drawRect(0, 0, 41, 41);
    }
    drag->setPixmap(frame);
    drag->setHotSpot(pressPos_);
    drag->exec(Qt::MoveAction);
}

QMimeData* MarkDragData(const TMarkDrag& drag)
{
    auto* data = new QMimeData;
    data->setData(MarkMime, QByteArray::number(drag.Index) + " " + QByteArray::number(drag.Grab.x()) + " " +
                                QByteArray::number(drag.Grab.y()));
    return data;
}

std::optional<TMarkDrag> ReadMarkDrag(const QMimeData& data)
{
    const QList<QByteArray> parts = data.data(MarkMime).split(' ');
    if (parts.size() != 3)
        return std::nullopt;
    return TMarkDrag{parts[0].toInt(), QPoint(parts[1].toInt(), parts[2].toInt())};
}
