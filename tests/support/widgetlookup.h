#pragma once
// A window's widgets are its own: a test reaches one by the object name the window gives it, the
// name under which the officer or the helm knows the control. A missing or mistyped name fails the
// test where it is asked for instead of crashing it later.
#include <QObject>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include <stdexcept>

namespace testsupport {

// The child of `window` named `name`, of type W (found at any depth). Throws, and so fails the
// running test with the name, when there is none.
template <class W>
W& Child(const QObject& window, const char* name)
{
    W* found = window.findChild<W*>(QString::fromLatin1(name));
    if (!found) {
        const QString what = QStringLiteral("%1 has no %2 named \"%3\"")
                                 .arg(window.objectName().isEmpty() ? QString::fromLatin1(window.metaObject()->className())
                                                                    : window.objectName(),
                                      QString::fromLatin1(W::staticMetaObject.className()), QString::fromLatin1(name));
        ADD_FAILURE() << what.toStdString();
        throw std::runtime_error(what.toStdString());
    }
    return *found;
}

// True when `window` has a child named `name` of type W.
template <class W>
bool HasChild(const QObject& window, const char* name)
{
    return window.findChild<W*>(QString::fromLatin1(name)) != nullptr;
}

} // namespace testsupport
