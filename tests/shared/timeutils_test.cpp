/*
 * Checks the shared time and text helpers: seconds since midnight against QTime and "hh:mm:ss"
 * text, blank time texts, left padding, name capitals, direction isolation of shown names, SQL
 * date texts, clamping and half-to-even rounding. Most tests loop over a table of cases and stream
 * the input into the failure message, so a failing row names itself. TodayDate is checked against
 * a FakeClock set one second before midnight.
 */
#include "tests/support/printers.h"
#include "shared/timeutils.h"
#include "tests/support/fakeclock.h"

#include <gtest/gtest.h>

// A negative count formats as midnight, so the round trip is checked only for counts of zero or
// more; -5 would come back as 0.
TEST(TimeRoutines, SecondsToTimeTexts)
{
    const struct { int secs; const char* text; } cases[] = {
        {-5, "00:00:00"}, {0, "00:00:00"}, {1, "00:00:01"}, {3725, "01:02:05"}, {86399, "23:59:59"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SecsToTimeStr(c.secs), c.text) << c.secs;
        if (c.secs >= 0) {
            // The count must survive the trip through QTime, e.g. 3725 gives 01:02:05, which gives
            // 3725 again.
            EXPECT_EQ(TimeToSecs(SecsToTime(c.secs)), c.secs);
        }
    }
    // 86400 is one past the last second of a day, 86399, so both conversions throw EConvertError
    // instead of wrapping round to midnight.
    EXPECT_THROW(SecsToTime(86400), EConvertError);   // not a time of day
    EXPECT_THROW(SecsToTimeStr(90000), EConvertError);
    // Milliseconds are dropped, not rounded: 23:59:59.999 gives 86399, not 86400.
    EXPECT_EQ(TimeToSecs(QTime(23, 59, 59, 999)), 86399);
}

TEST(TimeRoutines, TimeTextsToSeconds)
{
    // The seconds field may be left out ("1:2" is 1*3600 + 2*60 = 3720), spaces round the text are
    // ignored, and a fraction of a second is discarded.
    const struct { const char* text; int secs; } good[] = {
        {"01:02:05", 3725}, {"1:2", 3720}, {" 10:00:00 ", 36000}, {"23:59:59", 86399}, {"00:00:00", 0},
        {"10:00:00.5", 36000},
    };
    for (const auto& c : good)
        EXPECT_EQ(TimeStrToSecs(c.text), c.secs) << c.text;
    // Refused: hour 24, minutes or seconds of 60, a sign, a number with no colon, four fields, and
    // empty or blank-field texts.
    for (const char* bad : {"24:00:00", "  :  :  ", "", "abc", "12:60", "10:00:60", "-1:00", "10", "1:2:3:4"})
        EXPECT_THROW(TimeStrToSecs(bad), EConvertError) << bad;
}

TEST(TimeRoutines, BlankTimes)
{
    // "00:00:00" is blank only exactly as written; with a leading space it is not, while texts
    // made only of spaces and colons, or empty, are blank.
    const struct { const char* text; bool blank; } cases[] = {
        {"00:00:00", true}, {" 00:00:00", false}, {"  :  :  ", true}, {":  :", true}, {"", true},
        {"   ", true}, {"00:00:01", false}, {"  :05:  ", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsBlankTime(c.text), c.blank) << '"' << c.text << '"';
}

TEST(TextRoutines, PadLeftAndProperNames)
{
    // Short texts are padded with spaces on the left, but a longer text is cut to its first
    // characters: "12345" at width 3 gives "123".
    EXPECT_EQ(PadLeft("7", 3), "  7");
    EXPECT_EQ(PadLeft("12345", 3), "123");
    EXPECT_EQ(PadLeft("abc", 3), "abc");
    EXPECT_EQ(PadLeft("", 2), "  ");

    // Ends are trimmed and runs of spaces become one; a letter after a hyphen or a single
    // apostrophe starts with a capital, while one after two apostrophes or a digit stays small.
    const struct { const char* in; const char* out; } names[] = {
        {"mary-jane o'neil", "Mary-Jane O'Neil"},
        {"  JOHN   SMITH ", "John Smith"},
        {"van der berg", "Van Der Berg"},
        {"o''neil", "O''neil"},          // after two non-letters the next letter stays small
        {"x-y-z", "X-Y-Z"},
        {"a", "A"},
        {"", ""},
        {"   ", ""},
        {"ÉLISE dupont", "Élise Dupont"},  // only a..z count as letters
        {"2nd boat", "2nd Boat"},
    };
    for (const auto& c : names)
        EXPECT_EQ(ProperName(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

// A name that turns the direction of text is shown isolated, so it cannot turn round what is shown
// after it; any other name is shown as it stands.
TEST(TextRoutines, ANameThatTurnsTheTextIsShownIsolated)
{
    // These are the Unicode first strong isolate and pop directional isolate marks; the name is
    // wrapped in them only when it holds a direction control (an override, embedding, isolate or
    // mark), not for right-to-left letters alone.
    const QChar fsi(0x2068), pdi(0x2069);
    const struct { QString name; QString shown; } cases[] = {
        {"Harry Fletcher", "Harry Fletcher"},
        {QString::fromUtf8("Zoë Ω"), QString::fromUtf8("Zoë Ω")},
        {QString::fromUtf8("דוד כהן"), QString::fromUtf8("דוד כהן")},   // right to left by its letters alone
        {"", ""},
        {QString("Liam ") + QChar(0x202E) + "nosnhoJ", fsi + QString("Liam ") + QChar(0x202E) + "nosnhoJ" + pdi},
        {QString(QChar(0x202B)) + "Ann", fsi + QString(QChar(0x202B)) + "Ann" + pdi},
        {QString("Bo") + QChar(0x2067) + "Tan", fsi + QString("Bo") + QChar(0x2067) + "Tan" + pdi},
        {QString("Cy") + QChar(0x200F), fsi + QString("Cy") + QChar(0x200F) + pdi},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShownName(c.name), c.shown) << c.name.toStdString();
}

TEST(TextRoutines, SqlDatesAndSmallHelpers)
{
    // Fields are zero padded, and SQLDateTime drops the milliseconds (789) without rounding up the
    // seconds.
    EXPECT_EQ(SQLDate(QDate(2026, 6, 3)), "2026-06-03");
    EXPECT_EQ(SQLDateTime(QDateTime(QDate(2026, 6, 3), QTime(4, 5, 6, 789))), "2026-06-03 04:05:06");
    EXPECT_EQ(SQLDateTime(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59))), "2026-12-31 23:59:59");

    // TodayDate follows the faked clock; one second before midnight still gives that day.
    testsupport::FakeClock clock(QDateTime(QDate(2026, 6, 13), QTime(23, 59, 59)));
    EXPECT_EQ(TodayDate(), QDate(2026, 6, 13));

    // A value below lo gives lo and one above hi gives hi; the last row uses a range wholly below
    // zero.
    const struct { int v, lo, hi, clamped; } clamps[] = {{5, 1, 10, 5}, {0, 1, 10, 1}, {11, 1, 10, 10}, {-3, -5, -1, -3}};
    for (const auto& c : clamps)
        EXPECT_EQ(IntClamp(c.v, c.lo, c.hi), c.clamped);
    EXPECT_EQ(IntMin(2, -2), -2);
    EXPECT_EQ(IntMax(2, -2), 2);
    EXPECT_FALSE(GetProductVersion().isEmpty());
}

TEST(TimeUtils, RoundHalfEvenTakesTheEvenNeighbourOfAHalf)
{
    // Exact halves go to the even neighbour on both sides of zero (2.5 to 2, 3.5 to 4, -2.5 to
    // -2); any other value goes to the nearest whole number, and 1e6 + 0.5 still rounds to the
    // even 1000000.
    const struct { double v; int r; } cases[] = {{0.5, 0},  {1.5, 2},  {2.5, 2},   {3.5, 4},   {-0.5, 0}, {-1.5, -2},
                                                 {-2.5, -2}, {2.49, 2}, {2.51, 3}, {-2.51, -3}, {7.0, 7},  {1e6 + 0.5, 1000000}};
    for (const auto& c : cases)
        EXPECT_EQ(RoundHalfEven(c.v), c.r) << c.v;
}
