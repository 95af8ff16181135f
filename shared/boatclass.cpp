/*
 * Matches a typed boat class to a club's list, trying the trimmed text before its tidied spelling,
 * so the list's own spelling is returned.
 */
#include "shared/boatclass.h"

QString TidyBoatClass(const QString& typed)
{
    const QString t = typed.trimmed();
    if (t.compare(QLatin1String("GP14"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("GP 14");
    if (t.compare(QLatin1String("RS200"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("RS 200");
    return t;
}

QString ListedBoatClass(const QString& typed, const QStringList& listed)
{
    // The trimmed text is checked against the whole list first, so a list with both "GP14" and "GP
    // 14" returns "GP14" for "gp14".
    for (const QString& spelling : {typed.trimmed(), TidyBoatClass(typed)})
        for (const QString& entry : listed)
            if (!spelling.isEmpty() && entry.compare(spelling, Qt::CaseInsensitive) == 0)
                return entry;
    return {};
}
