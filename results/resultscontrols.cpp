/*
 * Makes the results window's controls with the object name given. Buttons also get a 44-pixel
 * minimum height and no focus, so that a press leaves the focus in the search box.
 */
#include "results/resultscontrols.h"

#include "platform/ui/buttons.h"
#include "platform/ui/widgets.h"

#include <QLabel>

namespace results {

platform::TSmoothButton* TouchButton(const QString& caption, const char* name, QWidget* parent, bool toggle)
{
    auto* b = new platform::TSmoothButton(caption, parent, toggle);
    // The name is read as Latin-1, so it must be plain ASCII text.
    b->setObjectName(QLatin1String(name));
    b->setMinimumHeight(44);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

platform::TPanel* NamedPanel(const char* name, QWidget* parent)
{
    auto* p = new platform::TPanel(parent);
    p->setObjectName(QLatin1String(name));
    return p;
}

QLabel* NamedLabel(const QString& text, const char* name, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

} // namespace results
