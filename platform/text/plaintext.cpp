/*
 * Escapes the three characters the dialect reads as markup and copies every other character
 * unchanged, so the text displays literally.
 */
#include "platform/text/plaintext.h"

namespace platform {

QString PlainInHtml(const QString& plain)
{
    QString t;
    t.reserve(plain.size() + 16);
    for (const QChar c : plain) {
        if (c == QLatin1Char('&'))
            t += QStringLiteral("&amp;");
        else if (c == QLatin1Char('<'))
            t += QStringLiteral("&lt;");
        else if (c == QLatin1Char('>'))
            t += QStringLiteral("&gt;");
        else
            t += c;
    }
    return t;
}

} // namespace platform
