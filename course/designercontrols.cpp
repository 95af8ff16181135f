/*
 * Builds the designer's plain controls. Each factory creates the widget as a child of `parent`,
 * sets its object name from the Latin-1 `name`, places it at the absolute rectangle `r` and
 * returns it. Panel makes a bare QWidget and passes it to DressPanel, which a caller can also
 * apply to a panel of its own kind.
 */
#include "course/designercontrols.h"

#include <QColor>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

namespace designer {

// Takes the font by value, so the caller's font is unchanged; the result keeps the family and only
// becomes bold and `ReadablePixels` high.
QFont ReadableFont(QFont f)
{
    f.setBold(true);
    f.setPixelSize(ReadablePixels);
    return f;
}

QPushButton* Button(const QString& caption, const char* name, QWidget* parent, const QRect& r)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(r);
    return b;
}

QLineEdit* Edit(const char* name, QWidget* parent, const QRect& r, bool readOnly)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setGeometry(r);
    e->setReadOnly(readOnly);
    return e;
}

void SetPanelColour(QWidget* panel, const QColor& c)
{
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, c);
    panel->setPalette(pal);
}

void DressPanel(QWidget* panel, const char* name, const QRect& r, const QColor& c)
{
    panel->setObjectName(QString::fromLatin1(name));
    panel->setGeometry(r);
    // Without auto-fill the widget does not paint its Window colour, so the colour SetPanelColour
    // sets would not show.
    panel->setAutoFillBackground(true);
    SetPanelColour(panel, c);
}

QWidget* Panel(const char* name, QWidget* parent, const QRect& r, const QColor& c)
{
    auto* p = new QWidget(parent);
    DressPanel(p, name, r, c);
    return p;
}

} // namespace designer
