/*
 * Stateless helpers: a busy-cursor wait that sleeps the thread in slices, half-to-even rounding of
 * doubles and of whole-number fractions, small integer helpers, name casing and direction
 * isolation, and conversions between seconds, QTime values and time texts. SecsToTime and
 * TimeStrToSecs raise EConvertError on values they cannot take, while TimeToSecs gives 0 for an
 * invalid time. SecsToTimeStr uses SecsToTime's strict rule, and WaitMs relies on IntMax and
 * IntMin.
 */
#include "shared/timeutils.h"

#include "platform/os/clock.h"

#include <QCoreApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLocale>
#include <QThread>

#include <algorithm>
#include <cmath>

#ifndef RACEDAY_VERSION
// Without a version given at build time, GetProductVersion returns an empty text.
#define RACEDAY_VERSION ""
#endif

QDate TodayDate() { return platform::Date(); }

QString GetProductVersion() { return QStringLiteral(RACEDAY_VERSION); }

void WaitMs(int ms)
{
    // qobject_cast gives null both when there is no application object and for a console-only
    // application; the cursor is then left alone.
    auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (gui)
        QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
    QElapsedTimer t;
    t.start();
    // Sleeping in fifths keeps each sleep short, so the wait ends close to its deadline. For 100
    // ms the slices are 20 ms, and the last one is cut to what is left. Under 5 ms it sleeps 1 ms
    // at a time, and at 0 or less the loop never runs.
    const int step = IntMax(1, ms / 5);
    for (qint64 left = ms - t.elapsed(); left > 0; left = ms - t.elapsed())
        QThread::msleep(ulong(IntMin(step, int(left))));
    if (gui)
        QGuiApplication::restoreOverrideCursor();
}

int RoundHalfEven(double v)
{
    // Not left to the floating-point rounding mode: a half always goes to the even neighbour.
    const double floor = std::floor(v);
    // Examples: 2.5 has floor 2 and diff 0.5, and 2 is even, so it gives 2. For -2.5 the floor is
    // -3 and fmod gives -1, so it gives -2. A diff above half, as in 2.7, gives 3.
    const double diff = v - floor;
    double r = diff < 0.5 ? floor : diff > 0.5 ? floor + 1 : (std::fmod(floor, 2.0) == 0 ? floor : floor + 1);
    return static_cast<int>(r);
}

long long RoundHalfEven(long long num, long long den)
{
    // A negative den is moved onto num so that den is positive for the remainder test: (5, -2)
    // becomes (-5, 2).
    if (den < 0) {
        num = -num;
        den = -den;
    }
    // Floor division, then the remainder decides: below half down, above half up, a half to even.
    long long q = num / den;
    long long r = num % den;
    // C++ division truncates toward zero; this step turns it into floor division with r in
    // 0..den-1. For -7/2, q -3 and r -1 become q -4 and r 1; twice r equals den and -4 is even, so
    // the result is -4.
    if (r < 0) {
        --q;
        r += den;
    }
    // Doubling r compares the remainder with half of den without dividing. For 7/2, q is 3 and r
    // is 1; twice r is 2, which equals den, and 3 is odd, so the result is 4.
    const long long twice = 2 * r;
    if (twice > den || (twice == den && q % 2 != 0))
        ++q;
    return q;
}

int IntMin(int a, int b) { return a < b ? a : b; }
int IntMax(int a, int b) { return a > b ? a : b; }
int IntClamp(int value, int low, int high) { return IntMin(IntMax(value, low), high); }

QString PadLeft(const QString& text, int width)
{
    // PadLeft("ab", 5) gives "   ab", PadLeft("abcdefg", 3) gives "abc", and a width of 0 or less
    // gives an empty text.
    if (width <= 0)
        return {};
    if (text.size() >= width)
        return text.left(width);
    return QString(width - text.size(), QLatin1Char(' ')) + text;
}

namespace {
bool isAsciiLower(QChar c) { return c >= QLatin1Char('a') && c <= QLatin1Char('z'); }
} // namespace

QString ProperName(const QString& s)
{
    // lower case (a..z only), trimmed, no double blanks
    QString r = s;
    // Only A..Z are lowered; other letters, such as accented ones, keep their case and below count
    // as non-letters.
    for (QChar& c : r)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + 32);
    r = r.trimmed();
    while (r.contains(QLatin1String("  ")))
        r.replace(QLatin1String("  "), QLatin1String(" "));
    if (r.isEmpty())
        return r;
    auto upper = [&r](int i) {
        if (isAsciiLower(r[i]))
            r[i] = QChar(r[i].unicode() - 32);
    };
    upper(0);
    // positions 2 .. length-1 counted from 1: a non-letter lifts the letter after it
    int i = 1;
    // After lifting the letter at i+1, i skips past it, because a just-lifted capital is not a..z
    // and would otherwise lift the letter after it too. The bound keeps i+1 inside the text. Trace
    // for "mary-jane o'neil": the '-' at 4 lifts 5, the blank at 9 lifts 10 and the quote at 11
    // lifts 12.
    while (i <= r.size() - 2) {
        if (!isAsciiLower(r[i])) {
            upper(i + 1);
            i += 2;
        } else {
            ++i;
        }
    }
    return r;
}

QString ShownName(const QString& name)
{
    const auto turns = [](QChar c) {
        const char16_t u = c.unicode();
        // The marks looked for are the left-to-right, right-to-left and Arabic letter marks, the
        // embeddings, pop and overrides U+202A..U+202E, and the isolates U+2066..U+2069.
        return u == 0x200E || u == 0x200F || u == 0x061C || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
    };
    if (!std::any_of(name.begin(), name.end(), turns))
        return name;
    // First strong isolate ... pop directional isolate; the pop also ends any embedding or
    // override the name left open.
    return QChar(0x2068) + name + QChar(0x2069);
}

QTime SecsToTime(int secs, SecsToTimeRule rule)
{
    if (rule == SecsToTimeRule::Magnitude) {
        // INT_MIN has no positive counterpart: work in 64 bits
        const qint64 s = (secs < 0 ? -qint64(secs) : qint64(secs)) % 86400;
        // Example: -90000 has a size of 90000, which is 3600 past midnight, so it gives 01:00:00.
        return QTime(int(s / 3600), int(s / 60 % 60), int(s % 60));
    }
    if (secs <= 0)
        return QTime(0, 0, 0);
    // Strict example: 3725 gives 1 hour, 62 - 60 = 2 minutes and 5 seconds, while 86400 reaches 24
    // hours and is refused.
    const int hours = secs / 3600;
    const int minutes = secs / 60 - hours * 60;
    const int seconds = secs % 60;
    if (hours >= 24)
        throw EConvertError(QStringLiteral("%1 seconds is not a time of day").arg(secs).toStdString());
    return QTime(hours, minutes, seconds);
}

int TimeToSecs(const QTime& t)
{
    // An invalid time counts as midnight.
    if (!t.isValid())
        return 0;
    return t.hour() * 3600 + t.minute() * 60 + t.second();
}

QString SecsToTimeStr(int secs) { return SecsToTime(secs).toString(QStringLiteral("hh:mm:ss")); }

int TimeStrToSecs(const QString& text)
{
    const QString t = text.trimmed();
    // Each part is trimmed on its own, so "7 : 05" reads as 7:05, which is 25500 seconds.
    const QStringList parts = t.split(QLatin1Char(':'));
    auto bad = [&text]() {
        return EConvertError(QStringLiteral("'%1' is not a valid time").arg(text).toStdString());
    };
    if (parts.size() < 2 || parts.size() > 3)
        throw bad();
    int v[3] = {0, 0, 0};
    for (int i = 0; i < parts.size(); ++i) {
        QString p = parts[i].trimmed();
        if (i == 2) {
            // seconds may carry milliseconds, which are dropped
            const int dot = p.indexOf(QLatin1Char('.'));
            if (dot >= 0) {
                bool okMs = false;
                // The part after the dot must be a number even though its value is dropped:
                // "12:30:15.250" gives 45015, while "12:30:15." is refused.
                p.mid(dot + 1).toInt(&okMs);
                if (!okMs)
                    throw bad();
                p = p.left(dot);
            }
        }
        bool ok = false;
        v[i] = p.toInt(&ok);
        // Each part must hold one or two characters and must not be negative, so "-1" and "123"
        // are refused.
        if (!ok || p.isEmpty() || p.size() > 2 || v[i] < 0)
            throw bad();
    }
    // Hours must be 0..23 and minutes and seconds 0..59, so "24:00" is refused.
    if (v[0] > 23 || v[1] > 59 || v[2] > 59)
        throw bad();
    return v[0] * 3600 + v[1] * 60 + v[2];
}

bool IsBlankTime(const QString& text)
{
    const QString t = text.trimmed();
    return t == QLatin1String(":  :") || t.isEmpty() || text == QLatin1String("00:00:00");
}

QString SQLDate(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

QString SQLDateTime(const QDateTime& dt) { return dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")); }

QString MachineTimeText(const QTime& t)
{
    QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    // some machines' long format names the time zone: a clock time has none
    format.remove(QLatin1Char('t'));
    // Removing the zone letter can leave a blank at an end, as in "HH:mm:ss t", and trimming drops
    // it.
    return t.toString(format.trimmed());
}
