/*
 * Keeps the list names of the course marks and the lookups over them: a name's index ignoring
 * case, whether a name is a real mark, the upper-cased items of the course-list combos, and
 * today's date as "YYYY-MM-DD".
 */
#include "course/core/coursetypes.h"

#include "shared/timeutils.h"

const std::array<QString, 21> CourseMarkNames = {
    QStringLiteral("-"),  QStringLiteral("A"),  QStringLiteral("B"),  QStringLiteral("C"),    QStringLiteral("D"),
    QStringLiteral("E"),  QStringLiteral("F"),  QStringLiteral("G"),  QStringLiteral("H"),    QStringLiteral("I"),
    QStringLiteral("M"),  QStringLiteral("X"),  QStringLiteral("Y"),  QStringLiteral("Z"),    QStringLiteral("Boat"),
    QStringLiteral("D1"), QStringLiteral("D2"), QStringLiteral("D3"), QStringLiteral("D4"),   QStringLiteral("D5"),
    QStringLiteral("Shore"),
};

int CourseMarkIndex(const QString& name)
{
    for (std::size_t i = 0; i < CourseMarkNames.size(); ++i)
        if (CourseMarkNames[i].compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// CourseMarkIndex gives -1 for an unknown name and 0 for "-", so the test "> 0" turns both away.
bool IsCourseMarkName(const QString& name) { return !name.isEmpty() && CourseMarkIndex(name) > 0; }

QStringList CourseListItems()
{
    QStringList items;
    for (const auto& n : CourseMarkNames)
        items << n.toUpper();
    return items;
}

QString TodayAsYMD() { return SQLDate(TodayDate()); }
