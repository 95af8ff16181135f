#pragma once
// Typing on an on-screen keyboard as a finger would: the key that types each character is
// pressed (letters ignoring case, a blank on the key that types one).
#include "platform/ui/touchkeyboard.h"

#include <QString>
#include <gtest/gtest.h>

namespace testsupport {

// The index of the key that types `c`; -1 when no key does.
inline int KeyTyping(const platform::TTouchKeyboard& keys, QChar c)
{
    for (int i = 0; i < keys.KeyCount(); ++i) {
        const auto& k = keys.KeyAt(i);
        if (k.value != 0 && (k.value == c.unicode() || k.caption.compare(QString(c), Qt::CaseInsensitive) == 0))
            return i;
    }
    return -1;
}

inline void TypeOnKeys(platform::TTouchKeyboard& keys, const QString& text)
{
    for (const QChar c : text) {
        const int key = KeyTyping(keys, c);
        ASSERT_GE(key, 0) << "no key types '" << QString(c).toStdString() << "'";
        keys.PressKey(key);
    }
}

} // namespace testsupport
