#pragma once
#include "platform/ui/buttons.h"
#include "platform/ui/widgets.h"

#include <QString>

// A button of the main window: named for the tests and the help, at least a finger high.
inline platform::TSmoothButton* MainFormButton(const QString& caption, const char* name, QWidget* parent,
                                               bool toggle = false)
{
    auto* b = new platform::TSmoothButton(caption, parent, toggle);
    b->setObjectName(QString::fromLatin1(name));
    b->setMinimumHeight(platform::MinTouchHeight);
    return b;
}
