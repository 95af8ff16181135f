/*
 * Turns a setting's optional text into an int inside its bounds: a number is clamped to min..max
 * or, when the bounds list steps, moved to the nearest step. A warning text is produced whenever
 * the written value is not used exactly. BoundSetting works out the value and the warning; both
 * BoundedSetting overloads log that warning at level 0 and return the value. The shorter overload
 * defaults to bounds.def.
 */
#include "shared/settingbounds.h"

#include "shared/inifuncs.h"
#include "shared/log.h"

#include <QRegularExpression>

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace {

QString boundsText(const TSettingBounds& b)
{
    // Steps take precedence over min and max: {1, 2, 5} gives "one of 1, 2, 5", and unit "s" with
    // 1..60 gives "a number of seconds from 1 to 60".
    if (!b.steps.empty()) {
        QStringList values;
        for (const int v : b.steps)
            values << QString::number(v);
        return QStringLiteral("one of ") + values.join(QStringLiteral(", "));
    }
    const QString unit = QLatin1String(b.unit);
    const QString of = unit == QLatin1String("s")    ? QStringLiteral("a number of seconds")
                       : unit == QLatin1String("ms") ? QStringLiteral("a number of milliseconds")
                                                     : QStringLiteral("a number");
    return of + QStringLiteral(" from %1 to %2").arg(b.min).arg(b.max);
}

int nearestStep(const TSettingBounds& b, int v)
{
    // Differences are taken in 64 bits, so an int extreme cannot overflow. The strict '<' keeps
    // the earlier step on a tie: steps {10, 20} and 15 give 10. Steps must not be empty;
    // BoundSetting only calls this when they are not.
    int best = b.steps.front();
    for (const int s : b.steps)
        if (std::llabs(qint64(s) - v) < std::llabs(qint64(best) - v))
            best = s;
    return best;
}

// A whole number written in decimal digits that lies beyond what an int holds: the nearest end of
// the int range, so it takes the nearest bound as any other number out of bounds does.
std::optional<int> hugeNumber(const QString& written)
{
    // Reached only after IniParseInteger refused the text: "-99999999999" gives the int minimum,
    // which then clamps to b.min.
    static const QRegularExpression digits(QStringLiteral("^([+-]?)[0-9]+$"));
    const QRegularExpressionMatch m = digits.match(written);
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1) == QLatin1String("-") ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
}

} // namespace

int BoundedSetting(const TSettingBounds& bounds, const std::optional<QString>& text, TLog& log)
{
    return BoundedSetting(bounds, text, bounds.def, log);
}

TBoundedValue BoundSetting(const TSettingBounds& b, const std::optional<QString>& text, int def)
{
    // A missing setting takes the default silently, with no warning.
    if (!text)
        return {def, {}};
    const QString written = text->trimmed();
    int v = 0;
    bool isNumber = IniParseInteger(written, v);
    if (!isNumber) {
        if (const std::optional<int> huge = hugeNumber(written)) {
            v = *huge;
            isNumber = true;
        }
    }
    int used = def;
    if (isNumber)
        used = b.steps.empty() ? std::clamp(v, b.min, b.max) : nearestStep(b, v);
    // Silent only when the number is used unchanged; since the text was trimmed, " 30 " is used as
    // 30 without a warning.
    if (isNumber && used == v)
        return {used, {}};
    const QString unit = QLatin1String(b.unit);
    // For example "*** Delay=90 is not a number of seconds from 1 to 60: 60 s is used"; the first
    // arg call fills %1..%3, and the next two fill %4 and %5.
    return {used, QStringLiteral("*** %1=%2 is not %3: %4%5 is used")
                      .arg(QLatin1String(b.key), written, boundsText(b))
                      .arg(used)
                      .arg(unit.isEmpty() ? QString() : QLatin1Char(' ') + unit)};
}

int BoundedSetting(const TSettingBounds& b, const std::optional<QString>& text, int def, TLog& log)
{
    const TBoundedValue v = BoundSetting(b, text, def);
    if (!v.warning.isEmpty())
        log.LogMsg(v.warning, 0);
    return v.value;
}
