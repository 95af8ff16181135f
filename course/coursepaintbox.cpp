#include "course/coursepaintbox.h"

#include "course/core/coursetypes.h"

#include <QPaintEvent>
#include <QPainter>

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
