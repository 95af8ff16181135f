/*
 * Small helpers for sign-on texts, times and dates: what a helm is told when a database step
 * fails, initials, ordinals, a boat's log description, comma and tag clean-up, signed time texts
 * in seconds and back, and SQL date texts for display. The routines share no state and can be
 * called in any order. Only the time parsing can fail, and it throws EConvertError through
 * strictInt.
 */
#include "signon/core/texts.h"

#include "shared/log.h"
#include "shared/timeutils.h"
#include "platform/db/dberror.h"
#include "platform/os/clock.h"

namespace plover {

QString HelmFailureText(const platform::DbError& e)
{
    // a lost connection, or a step not even tried (no server error code): nothing came back
    if (e.isLostConnection() || e.code() == 0)
        return QStringLiteral("the database is not answering");
    return QStringLiteral("the database refused it - please tell the race officer");
}

namespace {

// Only ASCII letters, ASCII digits, "'" and "-" keep a name part going, so "o'neill-smith" stays
// one part; any other code below 256, such as a space, comma or dot, splits it.
bool isNameSeparator(QChar c)
{
    const ushort u = c.unicode();
    if (u >= 256)
        return false;
    if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9'))
        return false;
    return u != '\'' && u != '-';
}

// The part is trimmed first, so " 5" is read as 5. The error quotes the whole text the caller
// gave, not just the bad part.
int strictInt(const QString& text, const QString& whole)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid time").arg(whole).toStdString());
    return v;
}

} // namespace

// Trace "Ann Lee": len 7, the space at 4 adds 'A' and sets start to 5; after the loop 7 > 5 adds
// 'L', giving "AL".
QString MakeInitials(const QString& name)
{
    QString result;
    const int len = int(name.size());
    if (len < 2)
        return result;
    // positions counted from 1 as in the rest of the sign-on code
    auto at = [&name](int i) { return name.at(i - 1); };
    int start = 1;
    for (int i = 1; i <= len - 1; ++i) {
        if (!isNameSeparator(at(i)))
            continue;
        if (i > start)
            result += at(start);
        // a separator right after another (or at the very start) begins no part: skipping it
        // keeps blanks out of the initials
        start = i + 1;
    }
    // The last part's initial is taken only here, because no separator follows it.
    if (len > start)
        result += at(start);
    return result.toUpper();
}

// Only 11 to 13 in the last two digits keep "th": 112 gives "112th", 122 gives "122nd". A negative
// n skips the branch and always ends in "th".
QString OrdinalText(int n)
{
    QString suffix = QStringLiteral("th");
    if (n >= 0) {
        const int lastTwo = n % 100;
        if (lastTwo < 11 || lastTwo > 13) {
            switch (n % 10) {
            case 1: suffix = QStringLiteral("st"); break;
            case 2: suffix = QStringLiteral("nd"); break;
            case 3: suffix = QStringLiteral("rd"); break;
            default: break;
            }
        }
    }
    return QString::number(n) + suffix;
}

QString BoatDescription(const QString& cls, const QString& sailNumber, const QString& helm, bool singleHanded,
                        const QString& flight, const QString& series, const QString& club, const QString& crew)
{
    // Crew and club come after the S/H flag, in that order, and each only when it is not empty.
    QString s = cls + QLatin1Char(',') + sailNumber + QLatin1Char(',') + helm + QStringLiteral(" Series:") + series
                + QStringLiteral(", Flight:") + flight + QStringLiteral(", S/H:")
                + (singleHanded ? QStringLiteral("Y") : QStringLiteral("N"));
    if (!crew.isEmpty())
        s += QStringLiteral(", Crew:") + crew;
    if (!club.isEmpty())
        s += QStringLiteral(", Club:") + club;
    return s;
}

QString CommasToSemicolons(const QString& text)
{
    // "a,b,c" has two commas and is returned unchanged; "a,b,c,d" becomes "a; b; c; d".
    if (text.count(QLatin1Char(',')) < 3)
        return text;
    QString t = text;
    return t.replace(QLatin1Char(','), QStringLiteral("; "));
}

// Characters count only at depth 0 or below, so "a<b<c>d>e" gives "ae".
QString StripTags(const QString& text)
{
    QString out;
    int depth = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char('<'))
            ++depth;
        else if (c == QLatin1Char('>'))
            --depth;
        else if (depth <= 0)
            out += c;
    }
    return out;
}

QString SecsToTimeStr(int secs)
{
    // The magnitude is converted and the sign is put back in front, so -90 gives "-" followed by
    // the time text of 90 seconds.
    const QString t = MachineTimeText(SecsToTime(secs, SecsToTimeRule::Magnitude));
    return secs < 0 ? QLatin1Char('-') + t : t;
}

// "-1:02:03" is negative with parts 1, 2 and 3, giving (1*60+2)*60+3 = 3723, so -3723. "5:" gives
// 5, and four or more parts throw.
int SignedTimeStrToSecs(const QString& text)
{
    QString t = text.trimmed();
    const bool negative = t.startsWith(QLatin1Char('-'));
    if (negative)
        t.remove(0, 1);
    int total = 0;
    if (!t.contains(QLatin1Char(':'))) {
        total = strictInt(t, text);
    } else {
        const QStringList parts = t.split(QLatin1Char(':'));
        if (parts.size() > 3)
            throw EConvertError(QStringLiteral("'%1' is not a valid time").arg(text).toStdString());
        total = strictInt(parts[0], text);
        for (int i = 1; i < parts.size(); ++i) {
            // "m:" counts as its minutes' number alone, as nothing follows the colon
            if (i == parts.size() - 1 && parts[i].trimmed().isEmpty())
                break;
            total = total * 60 + strictInt(parts[i], text);
        }
    }
    return negative ? -total : total;
}

QString SQLDateTimeToDisplay(const QString& text)
{
    const QString t = text.trimmed();
    if (t.size() < 10)
        return {};
    // Day, month and year are taken by fixed position: characters 8-9, then 5-6, then 0-3.
    QString r = t.mid(8, 2) + QLatin1Char('/') + t.mid(5, 2) + QLatin1Char('/') + t.mid(0, 4);
    if (t.size() == 10)
        r += QStringLiteral(" 00:00:00");
    else
        r += t.mid(10, 9);
    if (r.size() == 16)
        r += QStringLiteral(":00");
    return r;
}

QDate SQLDateToDate(const QString& text, const QDate& today)
{
    // Only a text of exactly ten characters is parsed, and one that does not parse as a valid date
    // also falls back to today.
    if (text.size() != 10)
        return today;
    const QString uk = text.mid(8, 2) + QLatin1Char('/') + text.mid(5, 2) + QLatin1Char('/') + text.mid(0, 4);
    const QDate d = QDate::fromString(uk, QStringLiteral("dd/MM/yyyy"));
    return d.isValid() ? d : today;
}

QDate SQLDateToDate(const QString& text) { return SQLDateToDate(text, TodayDate()); }

QString RaceDateCaption(const QDate& d)
{
    static const char* const days[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (!d.isValid())
        return {};
    // Qt numbers the days of the week from 1 for Monday, hence the -1. An invalid date has already
    // returned empty, so the tables are never indexed with it.
    return QLatin1String(days[d.dayOfWeek() - 1]) + QLatin1Char('.') + QLatin1String(months[d.month() - 1])
           + QLatin1Char('.') + QString::number(d.day());
}

} // namespace plover
