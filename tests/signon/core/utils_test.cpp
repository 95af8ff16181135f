// Plover's text, time and date routines and the placing of its pop-up windows.
#include "tests/support/printers.h"
#include "shared/timeutils.h"
#include "signon/utils.h"

#include <gtest/gtest.h>

using namespace plover;

TEST(PloverText, OrdinalsOneToOneHundredAndThirteen)
{
    // The rule is computed independently here: last two digits 11..13 take "th", and otherwise the
    // last digit picks st, nd or rd.
    auto expected = [](int n) {
        const int lastTwo = n % 100;
        if (lastTwo >= 11 && lastTwo <= 13)
            return QStringLiteral("th");
        switch (n % 10) {
        case 1: return QStringLiteral("st");
        case 2: return QStringLiteral("nd");
        case 3: return QStringLiteral("rd");
        default: return QStringLiteral("th");
        }
    };
    // All of 1..113 are covered, so 11–13 and 111–113 meet the teens rule.
    for (int n = 1; n <= 113; ++n)
        EXPECT_EQ(OrdinalText(n), QString::number(n) + expected(n)) << n;
    // the cases that matter, written out
    const std::pair<int, const char*> cases[] = {{0, "0th"},     {1, "1st"},     {2, "2nd"},     {3, "3rd"},
                                                 {11, "11th"},   {12, "12th"},   {13, "13th"},   {21, "21st"},
                                                 {22, "22nd"},   {101, "101st"}, {111, "111th"}, {112, "112th"},
                                                 {113, "113th"}, {-1, "-1th"}};
    for (const auto& [n, text] : cases)
        EXPECT_EQ(OrdinalText(n), text);
}

TEST(PloverText, InitialsOfOddNames)
{
    // Only dots and spaces split a name: hyphens and apostrophes do not, so "o'neill-smith" gives
    // just "O". A one-letter word is dropped, which is why "John B" gives "J" and "A" gives
    // nothing.
    const std::pair<const char*, const char*> cases[] = {
        {"john o'neill-smith", "JO"}, {"Anne", "A"},       {"A", ""},           {"", ""},
        {"mary jane watson", "MJW"},  {"  Ann  Lee", "AL"}, {"John B", "J"},     {"Ann.Lee", "AL"},
        {"Zoë Ball", "ZB"},           {"O'Brien", "O"},    {"jo  bo", "JB"},    {"Ann Lee ", "AL"},
    };
    for (const auto& [name, initials] : cases)
        EXPECT_EQ(MakeInitials(QString::fromUtf8(name)), initials) << name;
}

TEST(PloverText, TagsCommasAndBoatDescription)
{
    EXPECT_EQ(StripTags("<b>Sign on</b>"), "Sign on");
    // Each "<" hides text up to a ">", so "a<<b>>c<i>d" keeps a, c and d.
    EXPECT_EQ(StripTags("a<<b>>c<i>d"), "acd");
    EXPECT_EQ(StripTags("x>y<z"), "xyz");   // an unmatched ">" never hides text
    EXPECT_EQ(CommasToSemicolons("a,b,c"), "a,b,c");
    // A list of three stays as it is, while four entries are joined with "; ".
    EXPECT_EQ(CommasToSemicolons("a,b,c,d"), "a; b; c; d");
    // Crew and club are appended only when they are not empty. The single-handed flag is shown as
    // Y or N.
    EXPECT_EQ(BoatDescription("Solo", "4412", "Ann Lee", true, "2", "Solo", "", ""),
              "Solo,4412,Ann Lee Series:Solo, Flight:2, S/H:Y");
    EXPECT_EQ(BoatDescription("GP14", "1402", "Bo Day", false, "3", "Handicap", "Home SC", "Cy Day"),
              "GP14,1402,Bo Day Series:Handicap, Flight:3, S/H:N, Crew:Cy Day, Club:Home SC");
}

TEST(PloverTime, SecondsToTimeAroundZeroAndMidnight)
{
    struct Case {
        int secs;
        QTime time;
        bool negative;
    };
    // Times are taken modulo a day on the magnitude, with the sign kept apart. For example,
    // INT_MIN gives 2147483648 mod 86400 = 11648 s, which is 3:14:08.
    const Case cases[] = {
        {0, QTime(0, 0, 0), false},          {1, QTime(0, 0, 1), false},
        {-1, QTime(0, 0, 1), true},          {-3723, QTime(1, 2, 3), true},
        {86399, QTime(23, 59, 59), false},   {86400, QTime(0, 0, 0), false},
        {86401, QTime(0, 0, 1), false},      {90000, QTime(1, 0, 0), false},
        {-86400, QTime(0, 0, 0), true},      {std::numeric_limits<int>::min(), QTime(3, 14, 8), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.secs);
        EXPECT_EQ(SecsToTime(c.secs, SecsToTimeRule::Magnitude), c.time);
        EXPECT_EQ(plover::SecsToTimeStr(c.secs), (c.negative ? "-" : "") + MachineTimeText(c.time));
    }
    // Kestrel's rule is unchanged: nothing below zero, an error from a whole day on
    EXPECT_EQ(SecsToTime(-5), QTime(0, 0, 0));
    // The plain SecsToTime throws from 86400 upwards, while the Magnitude rule wraps that value to
    // 0:00:00.
    EXPECT_THROW(SecsToTime(86400), EConvertError);
}

TEST(PloverTime, SignedTimeTextsToSeconds)
{
    // Fields are read as h:m:s from the right. "1:02:03" is 3723, "5:" is 5 s, and hours may pass
    // 24.
    const std::pair<const char*, int> good[] = {{"90", 90},     {"-0:10", -10},      {"1:30", 90},  {"-1:30", -90},
                                                {"1:02:03", 3723}, {"-1:02:03", -3723}, {"0", 0},   {"5:", 5},
                                                {" 2:00 ", 120},  {"25:00:00", 90000}};
    for (const auto& [text, secs] : good)
        EXPECT_EQ(SignedTimeStrToSecs(text), secs) << text;
    // An empty text, a lone "-", a missing first field, a fourth field or a decimal point are all
    // rejected.
    for (const char* bad : {"", "abc", "1:x", ":30", "1:2:3:4", "-", "1.5"})
        EXPECT_THROW(SignedTimeStrToSecs(bad), EConvertError) << bad;
}

TEST(PloverDates, SqlDateTextsBothWays)
{
    const QDate today(2026, 6, 13);
    // An impossible date, a one-digit day, or a time after the date falls back to the date passed
    // in.
    const std::pair<const char*, QDate> toDate[] = {
        {"2024-05-01", QDate(2024, 5, 1)}, {"2024-02-29", QDate(2024, 2, 29)}, {"2023-02-29", today},
        {"2024-13-01", today},             {"2024-05-1", today},               {"", today},
        {"2024-05-01 10:00", today},       {"abcd-ef-gh", today},
    };
    for (const auto& [text, date] : toDate)
        EXPECT_EQ(SQLDateToDate(text, today), date) << text;

    // Display accepts an optional time and surrounding spaces, and gives an empty text for
    // anything shorter than a full date.
    const std::pair<const char*, const char*> display[] = {
        {"2024-05-01", "01/05/2024 00:00:00"}, {"2024-05-01 10:30", "01/05/2024 10:30:00"},
        {"2024-05-01 10:30:15", "01/05/2024 10:30:15"}, {" 2024-05-01 ", "01/05/2024 00:00:00"},
        {"2024-05", ""}, {"", ""},
    };
    for (const auto& [text, shown] : display)
        EXPECT_EQ(SQLDateTimeToDisplay(text), shown) << text;

    EXPECT_EQ(SQLDate(SQLDateToDate("2026-01-06", today)), "2026-01-06");
    // The caption is weekday.month.day with no leading zero. 6 January 2024 is a Saturday.
    EXPECT_EQ(RaceDateCaption(QDate(2024, 1, 6)), "Sat.Jan.6");
    EXPECT_EQ(RaceDateCaption(QDate(2026, 12, 14)), "Mon.Dec.14");
}

TEST(PloverPopups, PlacedNextToTheControlAndKeptOnScreen)
{
    const QSize screen(1024, 768);
    const QSize window(300, 200);
    struct Case {
        const char* name;
        QPoint control;
        bool grid;
        int selectedRow;
        int topRow;
        int offset;
        QPoint expected;
    };
    // Below a control the y is control y + 10. When the window does not fit, it goes above: 700 +
    // 10 + 200 is more than 768, so 505. Near the right edge it is held 5 px inside: 1024 - 300 -
    // 5 = 719.
    const Case cases[] = {
        {"below a button", {100, 100}, false, 0, 0, 0, {100, 110}},
        {"moved right by the offset", {100, 100}, false, 0, 0, 40, {140, 110}},
        {"button near the bottom: above", {100, 700}, false, 0, 0, 0, {100, 505}},
        {"button near the right edge", {900, 100}, false, 0, 0, 0, {719, 110}},
        {"below the selected grid row", {50, 100}, true, 3, 1, 0, {50, 100 + 3 * 30 + 10}},
        {"last visible row near the bottom: above the row", {50, 400}, true, 10, 0, 0, {50, 400 + 11 * 30 + 10 - 200 - 30 - 20}},
        {"off the top: kept on screen", {-50, -300}, false, 0, 0, 0, {5, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A row is 30 px high. The row counts from the top visible row are what the case's
        // expected positions rest on.
        GridRowPlace row{30, c.selectedRow, c.topRow};
        EXPECT_EQ(PopupPos(c.control, true, c.grid ? &row : nullptr, window, screen, c.offset, 10), c.expected);
    }
}
