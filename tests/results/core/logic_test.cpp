// The results window's arithmetic: positions, time entries, finish times, finish groups and their
// sounds, the most likely row, flight box colours.
#include "results/core/resultslogic.h"

#include <gtest/gtest.h>

using namespace results;

// Only entries that are whole numbers above zero after trimming count, and the result is the
// largest of them. "0", signed values, codes, blanks and mixed text are ignored, so an empty list
// gives 0.
TEST(ResultsLogic, LastPositionCountsEveryAllDigitPosition)
{
    struct Case { QStringList positions; int last; };
    const Case cases[] = {
        {{"1", "12", "DNF", "100", "0", ""}, 100},   // the 100th finisher counts: the next is 101
        {{"1", "12", "DNF"}, 12},
        {{"DNS", "DUTY", "", "0"}, 0},
        {{" 7 ", "-3", "a1", "3b"}, 7},
        {{}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LastPositionOf(c.positions), c.last) << c.positions.join(',').toStdString();
}

// IsPositionCode ignores case ("dnf", "Duty") and rejects DSQ and plain numbers.
TEST(ResultsLogic, CodesAndTheirFlags)
{
    struct Case { const char* code; bool isCode; int started; int retired; };
    const Case cases[] = {{"DNS", true, 0, 0}, {"dnf", true, 1, 1}, {"OCS", true, 1, 0}, {"Duty", true, 1, 0},
                          {"DSQ", false, 1, 0}, {"4", false, 1, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(IsPositionCode(c.code), c.isCode) << c.code;
        if (!c.isCode)
            continue;
        // Both flags start at -1 so the checks prove that CodeFlags writes each of them; for
        // example, DNS gives started 0, retired 0, and DNF gives 1, 1.
        int s = -1, r = -1;
        CodeFlags(c.code, s, r);
        EXPECT_EQ(s, c.started) << c.code;
        EXPECT_EQ(r, c.retired) << c.code;
    }
    EXPECT_TRUE(IsPositiveNumber("12"));
    for (const char* bad : {"0", "-3", "a1", "", "1.5"})
        EXPECT_FALSE(IsPositiveNumber(bad)) << bad;
}

// previous is in seconds: 660 is 00:11:00, as the error text shows, and an entry equal to or
// before it is refused.
TEST(ResultsLogic, LapTimeChecks)
{
    struct Case { const char* entry; int previous; bool ok; const char* stored; const char* error; };
    const Case cases[] = {
        {"00:12:00", 660, true, "00:12:00", ""},
        {"01:12:00", 660, false, "", "LapTime should be > previous laptime (00:11:00)"},   // more than an hour later
        {"00:10:00", 660, false, "", "LapTime should be > previous laptime (00:11:00)"},
        {"12:34:  ", 0, true, "00:12:34", ""},   // seconds left blank: minutes and seconds
        {"ab:cd:ef", 0, false, "", "'ab:cd:ef' is not a valid time"},
    };
    for (const Case& c : cases) {
        QString entry = c.entry, error;
        EXPECT_EQ(ValidLapTime(entry, c.previous, error), c.ok) << c.entry;
        EXPECT_EQ(error, QString(c.error)) << c.entry;
        if (c.ok) {
            EXPECT_EQ(entry, QString(c.stored)) << c.entry;
        }
    }
}

// Elapsed entries are checked against the flight start and the clock, and time-of-day entries
// against a daily window; all cases use a default TFinishLimits and a clock at 15:00.
TEST(ResultsLogic, FinishEntryChecksWithTheClockAndTheFlightStart)
{
    const TFinishLimits limits;
    const QTime now(15, 0, 0);
    const QTime start(14, 0, 0);
    const QTime noStart;
    struct Case { const char* value; bool elapsed; QTime start; bool ok; const char* result; const char* error; };
    const Case cases[] = {
        {"00:75:10", true, noStart, true, "01:15:10", ""},
        {"01:75:10", true, noStart, false, "", "Minutes value must be 00-59"},
        {"00:75:10", false, noStart, false, "", "Minutes value must be 00-59"},
        {"25:00:00", false, noStart, false, "", "Hours must be 00-23"},
        {"10:00:75", false, noStart, false, "", "Seconds value must be 00-59"},
        {"ab:cd:ef", true, noStart, false, "", "'ab:cd:ef' is not a valid time"},
        {"1:00", true, noStart, false, "", "Length is wrong, should be hh:mm:ss"},
        {"12:34:  ", true, noStart, true, "00:12:34", ""},
        {"00:00:00", true, start, true, "00:00:00", ""},   // blank
        // elapsed range
        {"00:04:59", true, noStart, false, "", "Elapsed Time should be more than 5 minutes!"},
        {"00:05:00", true, noStart, false, "", "Elapsed Time should be more than 5 minutes!"},
        {"04:00:00", true, noStart, false, "", "Elapsed Time should be less than 4 hours!"},
        {"03:59:59", true, noStart, true, "03:59:59", ""},
        // with a start time, not more than 30 minutes after now
        {"01:30:00", true, start, true, "01:30:00", ""},
        {"01:30:01", true, start, false, "", "Time should not be MORE than 30 minutes in the future!"},
        // time-of-day range
        {"08:59:59", false, noStart, false, "", "Time should be between 09:00:00 and 22:30:00"},
        {"22:30:01", false, noStart, false, "", "Time should be between 09:00:00 and 22:30:00"},
        {"22:30:00", false, noStart, true, "22:30:00", ""},
        {"15:30:00", false, start, true, "15:30:00", ""},
        {"15:30:01", false, start, false, "", "Time should not be MORE than 30 minutes in the future!"},
        {"13:59:59", false, start, false, "", "Time should be after the flight start time"},
    };
    for (const Case& c : cases) {
        QString value = c.value, error;
        EXPECT_EQ(FinishDisplayTimeIsValid(value, c.elapsed, c.start, now, limits, error), c.ok) << c.value;
        EXPECT_EQ(error, QString(c.error)) << c.value;
        if (c.ok) {
            EXPECT_EQ(value, QString(c.result)) << c.value;
        }
    }
}

TEST(ResultsLogic, FinishTimesOfDayAndTheTwoTimesKeptInStep)
{
    // 3725 seconds is 1:02:05, so 14:00:00 gives 15:02:05; the next case wraps past midnight.
    EXPECT_EQ(FinishTimeOfDay(QTime(14, 0, 0), 3725), QTime(15, 2, 5));
    EXPECT_EQ(FinishTimeOfDay(QTime(23, 30, 0), 3600), QTime(0, 30, 0));
    EXPECT_EQ(SecsText(3725), "01:02:05");

    bool mismatch = true;
    // Elapsed 00:45:00 -> 00:44:30, finish 14:45:00, start 14:00:00.
    TFinishTimes t = ElapsedFinishFromDisplay({"14:45:00", 2700}, "00:44:30", QTime(14, 0, 0), mismatch);
    // 00:44:30 is 2670 seconds, and the finish time becomes start + elapsed, 14:44:30.
    EXPECT_EQ(t.elapsed, 2670);
    EXPECT_EQ(t.finishToD, "14:44:30");
    // The old pair agreed (14:00:00 + 2700 s = 14:45:00), so mismatch is cleared.
    EXPECT_FALSE(mismatch);
    // A time of day that did not agree is put right to start + elapsed.
    t = ElapsedFinishFromDisplay({"16:00:00", 2700}, "00:44:30", QTime(14, 0, 0), mismatch);
    EXPECT_TRUE(mismatch);
    EXPECT_EQ(t.finishToD, "14:44:30");
    // No finish yet: from the flight start.
    t = ElapsedFinishFromDisplay({"", 0}, "00:50:00", QTime(14, 0, 0), mismatch);
    EXPECT_EQ(t.finishToD, "14:50:00");
    EXPECT_EQ(t.elapsed, 3000);

    // Time of day 14:45:00 -> 14:46:00 with elapsed 2700.
    t = ToDFinishFromDisplay({"14:45:00", 2700}, "14:46:00", QTime(14, 0, 0));
    // The elapsed time is the new time of day minus the flight start: 14:46:00 - 14:00:00 = 2760
    // seconds.
    EXPECT_EQ(t.elapsed, 2760);
    EXPECT_EQ(t.finishToD, "14:46:00");
    t = ToDFinishFromDisplay({"", 0}, "14:30:00", QTime(14, 0, 0));
    EXPECT_EQ(t.elapsed, 1800);
}

TEST(ResultsLogic, FinishGroupsAndTheirSounds)
{
    TFinishGroups g;
    std::array<QString, 7> flights;
    flights[1] = " A, B ";
    flights[2] = "ILCA";
    EXPECT_TRUE(g.Build(flights));
    // Lines always start with UNKNOWN; each comma-separated name is trimmed and follows in flight
    // order, so group numbers are indexes into this list.
    EXPECT_EQ(g.Lines(), QStringList({"UNKNOWN=1", "A=1", "B=1", "ILCA=1"}));
    EXPECT_EQ(g.CalcFinishGroup("a"), 1);
    // "ILCA 6" falls in group 3, the ILCA group; empty text and an unlisted series give -1.
    EXPECT_EQ(g.CalcFinishGroup("ILCA 6"), 3);
    EXPECT_EQ(g.CalcFinishGroup(""), -1);
    EXPECT_EQ(g.CalcFinishGroup("Solo"), -1);

    // Series A, A, B: klaxon, bell, klaxon.
    const int seq[] = {1, 1, 2};
    const FinishSound want[] = {FinishSound::Klaxon, FinishSound::Bell, FinishSound::Klaxon};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(NextFinishSound(g, seq[i], false, true, 4), want[i]) << i;
    // Sounds off keep the counts; abandoned races and repeated finishes are silent.
    EXPECT_EQ(NextFinishSound(g, 3, false, false, 4), FinishSound::None);
    EXPECT_EQ(NextFinishSound(g, 3, false, false, 4), FinishSound::None);
    // Group 3's first sounded finish is still the klaxon, so the two silent calls before it were
    // not counted.
    EXPECT_EQ(NextFinishSound(g, 3, false, true, 4), FinishSound::Klaxon);
    EXPECT_EQ(NextFinishSound(g, 3, false, true, 7), FinishSound::None);
    EXPECT_EQ(NextFinishSound(g, 3, true, true, 4), FinishSound::None);

    // A flight text naming ILCA 7 leaves rows of ILCA series in the UNKNOWN group.
    flights = {};
    flights[1] = "ILCA 6, ILCA 7";
    EXPECT_TRUE(g.Build(flights));
    // "ILCA 6" now gives -1, where the first build gave 3.
    EXPECT_EQ(g.CalcFinishGroup("ILCA 6"), -1);
    // No series at all: the first finisher of the race gets the klaxon, later ones the bell.
    EXPECT_FALSE(g.Build({}));
    EXPECT_EQ(NextFinishSound(g, -1, false, true, 4), FinishSound::Klaxon);
    EXPECT_EQ(NextFinishSound(g, -1, false, true, 4), FinishSound::Bell);
}

// Each case varies one field of two or three rows and gives the index that PickBestRow must
// return; ties beyond the listed rules keep the first row.
TEST(ResultsLogic, MostLikelyRowAmongSeveralMatches)
{
    struct Case { const char* what; std::vector<TRowFacts> rows; QStringList classOrder; int pick; };
    const Case cases[] = {
        {"the one without a position", {{0, "1", "", "1", "Solo"}, {0, "1", "", "", "Solo"}}, {}, 1},
        {"fewer laps", {{3, "1", "", "", "Solo"}, {2, "1", "", "", "Solo"}}, {}, 1},
        {"smaller flight", {{2, "2", "", "", "Solo"}, {2, "1", "", "", "Solo"}}, {}, 1},
        {"earlier lap time", {{2, "1", "00:40:00", "", "Solo"}, {2, "1", "00:35:00", "", "Solo"}}, {}, 1},
        {"two of three have positions", {{0, "1", "", "2", "A"}, {0, "1", "", "", "A"}, {0, "1", "", "3", "A"}}, {}, 1},
        {"all finished: the earliest", {{2, "1", "", "2", "A"}, {1, "1", "", "3", "A"}}, {}, 1},
        {"class later in the class order", {{0, "1", "", "", "Solo"}, {0, "1", "", "", "Topper"}},
         {"Solo=1140", "Topper=1365"}, 1},
        {"class not later: the first", {{0, "1", "", "", "Topper"}, {0, "1", "", "", "Solo"}},
         {"Solo=1140", "Topper=1365"}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PickBestRow(c.rows, c.classOrder), c.pick) << c.what;
}

TEST(ResultsLogic, FlightBoxColoursAndTheirText)
{
    // Some strong colours are mapped to softer ones (0x800000 to 0xEE3333, 0x00FF00 to 0x339933),
    // while white and an unlisted colour pass through unchanged.
    EXPECT_EQ(SoftFlightColour(0x800000), 0xEE3333);   // navy
    // Text is white on the softened dark colour and black on white.
    EXPECT_EQ(FlightTextColour(0xEE3333), platform::clWhite);
    EXPECT_EQ(SoftFlightColour(0xFFFFFF), 0xFFFFFF);
    EXPECT_EQ(FlightTextColour(0xFFFFFF), platform::clBlack);
    EXPECT_EQ(SoftFlightColour(0x00FF00), 0x339933);
    EXPECT_EQ(SoftFlightColour(0x123456), 0x123456);
    EXPECT_EQ(TicksSince(10, 25), 15u);
    // When the later count is smaller, the counter is taken to have wrapped: 4294967290 to
    // 4294967295 is 5, plus 5 more gives 10.
    EXPECT_EQ(TicksSince(4294967290u, 5), 10u);
}
