/*
 * A transparent image the size of the designer's client area is what the course drawing paints on;
 * paintEvent copies only the area that needs repainting. A left press records its point and still
 * passes the event to the window. The matching release then sends tapped at the press point,
 * unless the press was dropped before the release came.
 */
#include "course/coursepaintbox.h"

#include "course/core/coursetypes.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <utility>

TCoursePaintBox::TCoursePaintBox(QWidget* parent)
    : QWidget(parent), image_(DesignerClientWidth, DesignerClientHeight, QImage::Format_ARGB32_Premultiplied)
{
    setObjectName(QStringLiteral("PaintBox1"));
    setAttribute(Qt::WA_TranslucentBackground);
    image_.fill(Qt::transparent);
    resize(image_.size());
}

void TCoursePaintBox::Clear()
{
    image_.fill(Qt::transparent);
    update();
}

void TCoursePaintBox::paintEvent(QPaintEvent* e)
{
    QPainter p(this);
    p.drawImage(e->rect(), image_, e->rect());
}

void TCoursePaintBox::mousePressEvent(QMouseEvent* e)
{
    // Clearing first means any press that is not a left press cancels a tap already under way.
    pressedAt_.reset();
    if (e->button() == Qt::LeftButton)
        pressedAt_ = e->position().toPoint();
    e->ignore();   // the window sees the press: held still, it opens its menu
}

// Treating a double click as a press means the second tap of a quick pair still sends tapped.
void TCoursePaintBox::mouseDoubleClickEvent(QMouseEvent* e) { mousePressEvent(e); }

void TCoursePaintBox::mouseReleaseEvent(QMouseEvent* e)
{
    // Without a recorded press (another button, or ForgetPress), the release goes on to the
    // window.
    if (!pressedAt_) {
        e->ignore();
        return;
    }
    e->accept();
    // The press is cleared as it is read, so one press sends at most one tap.
    Q_EMIT tapped(*std::exchange(pressedAt_, std::nullopt));
}
