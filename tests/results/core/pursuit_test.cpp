// Pursuit races without a window: the start offsets, the calculator's checks, and the
// class-by-class start on the race second. No database, no waiting: the race second is called by
// hand.
#include "kestrelcore/raceclock.h"
#include "kestrelcore/racemodel.h"
#include "results/core/pursuitcalculator.h"
#include "results/core/pursuitstarter.h"
#include "shared/msglink.h"
#include "shared/timeutils.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using pursuit::TPursuitCalc;

// ---- the arithmetic ----

TEST(PursuitArithmetic, IntegerRoundingHalvesGoToEven)
{
    struct Case { long long num, den, r; };
    for (const Case& c : {Case{5, 2, 2}, Case{7, 2, 4}, Case{-5, 2, -2}, Case{-7, 2, -4}, Case{1, 3, 0}, Case{2, 3, 1},
                          Case{-2, 3, -1}, Case{-1, 3, 0}, Case{10, -4, -2}, Case{0, 7, 0}})
        EXPECT_EQ(RoundHalfEven(c.num, c.den), c.r) << c.num << "/" << c.den;
}

TEST(PursuitArithmetic, OffsetsStartsAtAndTimeOfDay)
{
    struct Case { int refPY, mins, py, secs; const char* startsAt; const char* tod; };
    const Case cases[] = {
        {1000, 60, 1100, -360, "- 00:06:00", "10:54:00"},
        {1000, 60, 900, 360, "00:06:00", "11:06:00"},
        {1000, 60, 1000, 0, "00:00:00", "11:00:00"},
        // exact halves: 49.5 -> 50, 48.5 -> 48, -49.5 -> -50
        {1200, 10, 1101, 50, "00:00:50", "11:00:50"},
        {1200, 10, 1103, 48, "00:00:48", "11:00:48"},
        {1200, 10, 1299, -50, "- 00:00:50", "10:59:10"},
        {1000, 45, 1375, -1012, "- 00:16:52", "10:43:08"},   // 1012.5 -> 1012
    };
    for (const Case& c : cases) {
        int s = 99999;
        ASSERT_TRUE(pursuit::StartOffset(c.py, c.refPY, c.mins, s)) << c.py;
        EXPECT_EQ(s, c.secs) << c.py;
        EXPECT_EQ(pursuit::SecsToSignedHMS(s), QLatin1String(c.startsAt));
        EXPECT_EQ(pursuit::OffsetTimeOfDay(QStringLiteral("11:00:00"), s), QLatin1String(c.tod));
    }
    int s = 0;
    // refPY / T below 0.001 computes nothing (3 / 3600 < 0.001); 4 / 3600 still does.
    EXPECT_FALSE(pursuit::StartOffset(900, 3, 60, s));
    EXPECT_TRUE(pursuit::StartOffset(900, 4, 60, s));
    EXPECT_FALSE(pursuit::StartOffset(900, 1000, 0, s));
}

// ---- the calculator ----


class PursuitCalcTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        calc.LoadClassLines({"Mirror =1390", "Laser =1100", "Solo =1142", "Topper =1365", "Laser S/H =1110"});
    }
    void tick(const QStringList& names)
    {
        for (const QString& n : names)
            calc.SetSelected(calc.FindClassRow(n), true);
    }
    void params(const QString& scratch, int mins, const QString& start)
    {
        EXPECT_EQ(calc.SetScratchClass(scratch), QString());
        calc.SetDuration(mins);
        calc.SetStartTime(start);
    }
    TPursuitCalc calc;
};

TEST_F(PursuitCalcTest, RowsInStartingOrderAndOtherClassesKeepIt)
{
    QStringList names;
    for (const auto& r : calc.Rows)
        names << r.Name;
    EXPECT_EQ(names, QStringList({"Mirror", "Topper", "Solo", "Laser S/H", "Laser"}));
    // Single-handed rows do not count unless included.
    tick({"Laser S/H", "Solo"});
    EXPECT_EQ(calc.TickedClasses(), QStringList({"Solo"}));
    calc.IncludeSH = true;
    EXPECT_EQ(calc.TickedClasses(), QStringList({"Solo", "Laser S/H"}));
    // A class of the same P.Y goes before the row it equals, ticked.
    ASSERT_TRUE(calc.AddClass("Byte", 1142));
    EXPECT_EQ(calc.FindClassRow("Byte"), calc.FindClassRow("Solo") - 1);
    EXPECT_TRUE(calc.Rows[std::size_t(calc.FindClassRow("Byte"))].Selected);
    EXPECT_FALSE(calc.AddClass("Byte", 1000));
}

TEST_F(PursuitCalcTest, CalculateComputesEveryRow)
{
    tick({"Mirror", "Solo", "Laser"});
    params("Laser", 60, "11:00");
    EXPECT_EQ(calc.StartTime, "11:00:00");
    EXPECT_EQ(calc.FinishTime(), "12:00:00");
    const auto out = calc.Calculate(TimeStrToSecs("10:00:00"));
    ASSERT_TRUE(out.Computed) << out.Problems.toStdString();
    EXPECT_TRUE(out.Notes.isEmpty());
    const auto& mirror = calc.Rows[std::size_t(calc.FindClassRow("Mirror"))];
    EXPECT_EQ(mirror.Secs, -949);   // 3600 x (1100 - 1390) / 1100 = -949.09
    EXPECT_EQ(mirror.StartsAt, "- 00:15:49");
    EXPECT_EQ(mirror.TimeOfDay, "10:44:11");
    // Unticked rows are computed too, so ticking one later needs no new calculation.
    EXPECT_TRUE(calc.Rows[std::size_t(calc.FindClassRow("Topper"))].Computed);
    EXPECT_TRUE(calc.HasCalculation());
    // Any change of the parameters or ticks clears the calculation.
    calc.SetSelected(calc.FindClassRow("Topper"), true);
    EXPECT_FALSE(calc.HasCalculation());
}

// Bad input: the calculator says what is wrong and computes nothing.
TEST_F(PursuitCalcTest, BadInputIsReported)
{
    struct Case {
        const char* what;
        std::function<void(TPursuitCalc&)> setup;
        const char* expected;   // part of the problem text
    };
    const std::vector<Case> cases = {
        {"no parameters", [](TPursuitCalc&) {}, "Please select a scratch class"},
        {"scratch not ticked",
         [](TPursuitCalc& c) {
             c.SetSelected(c.FindClassRow("Mirror"), true);
             c.SetSelected(c.FindClassRow("Solo"), true);
             c.SetScratchClass("Laser");
             c.SetDuration(45);
             c.SetStartTime("14:00");
         },
         "is not ticked"},
        {"yardstick 0",
         [](TPursuitCalc& c) {
             c.AddClass("Mystery", 0);
             c.SetSelected(c.FindClassRow("Laser"), true);
             c.SetScratchClass("Laser");
             c.SetDuration(45);
             c.SetStartTime("14:00");
         },
         "The P.Y of Mystery is missing or 0"},
        {"first start in the past",
         [](TPursuitCalc& c) {
             c.SetSelected(c.FindClassRow("Mirror"), true);
             c.SetSelected(c.FindClassRow("Laser"), true);
             c.SetScratchClass("Laser");
             c.SetDuration(60);
             c.SetStartTime("12:10");   // Mirror at 11:54:11, now is 12:00
         },
         "would start at 11:54:11, which has passed"},
    };
    for (const Case& c : cases) {
        TPursuitCalc calc2;
        calc2.LoadClassLines({"Mirror =1390", "Laser =1100", "Solo =1142"});
        c.setup(calc2);
        const auto out = calc2.Calculate(TimeStrToSecs("12:00:00"));
        EXPECT_FALSE(out.Computed) << c.what;
        EXPECT_TRUE(out.Problems.contains(QLatin1String(c.expected))) << c.what << ": " << out.Problems.toStdString();
        EXPECT_FALSE(calc2.HasCalculation()) << c.what;
    }
    // Lengths of 0 and 600 minutes and texts that are no time are refused when set.
    EXPECT_FALSE(calc.SetDuration(0).isEmpty());
    EXPECT_FALSE(calc.SetDuration(600).isEmpty());
    EXPECT_TRUE(calc.SetDuration(599).isEmpty());
    EXPECT_EQ(calc.SetStartTime("25:00"), "Please set a valid Race Start Time (hh:mm:ss)");
    EXPECT_EQ(calc.SetScratchClass(""), "Please set Scratch Class");
}

TEST_F(PursuitCalcTest, SameYardstickIsComputedWithANote)
{
    calc.AddClass("Byte", 1142);
    tick({"Solo", "Laser"});
    params("Laser", 45, "14:00");
    const auto out = calc.Calculate(-1);
    ASSERT_TRUE(out.Computed);
    EXPECT_EQ(out.Notes, "Same P.Y, these classes start together: Byte and Solo");
}

// ---- the start, second by second ----

// Records what the start does, with the second it happened in.
struct RecordingRace final : PursuitRacePort {
    int now = 0;
    std::vector<int> klaxons, firstStarted, scratchStarted, allStarted, startsEnded, queueSent;
    std::vector<std::pair<int, int>> queued;
    std::vector<std::pair<int, QString>> sent;
    void Klaxon() override { klaxons.push_back(now); }
    void SendToSignOn(int id, const QString& text) override { sent.emplace_back(now, QString::number(id) + " " + text); }
    void QueueToSignOn(int id) override { queued.emplace_back(now, id); }
    void SendSignOnQueue() override { queueSent.push_back(now); }
    void FirstClassStarted(const QTime&) override { firstStarted.push_back(now); }
    void ScratchClassStarted() override { scratchStarted.push_back(now); }
    void AllClassesStarted() override { allStarted.push_back(now); }
    void StartsEnded() override { startsEnded.push_back(now); }
};

class PursuitStartTest : public ::testing::Test {
protected:
    // Classes in starting order with their offsets; the sequence gives the first start at
    // second 0, then the race clock hands seconds 1..`until` to the starter.
    void run(const std::vector<int>& offsets, int until)
    {
        std::vector<TPursuitStartRow> rows;
        for (std::size_t i = 0; i < offsets.size(); ++i)
            rows.push_back({QString("Class%1").arg(i + 1), offsets[i], pursuit::SecsToSignedHMS(offsets[i])});
        QString error;
        ASSERT_TRUE(starter.LoadRows(rows, error)) << error.toStdString();
        starter.PrepareStart();
        clock.FlightElapsed[1].fSecs = 0;   // the sequence's start of flight 1
        model.FlightHasStarted = true;
        for (int t = 1; t <= until; ++t) {
            race.now = t;
            clock.SetTickTargets(nullptr, &starter);
            ASSERT_EQ(clock.TickTarget(), &starter);
            starter.RaceSecond();
            // The results window's race-end tick runs from the last start on.
            if (model.CurActnMins == NoFurtherSignal)
                resultsTicks.push_back(t);
        }
    }
    TRaceModel model;
    TRaceClock clock{model};
    RecordingRace race;
    TPursuitStarter starter{model, clock, race};
    std::vector<int> resultsTicks;
};

TEST_F(PursuitStartTest, ClassesStartOneByOne)
{
    run({-600, -600, 0, 300}, 1000);
    // The sequence sounded the first start (second 0); the starter sounds the later ones.
    EXPECT_EQ(race.klaxons, (std::vector<int>{600, 900}));
    EXPECT_EQ(race.firstStarted, std::vector<int>{1});
    EXPECT_EQ(race.scratchStarted, std::vector<int>{600});
    EXPECT_EQ(race.queued, (std::vector<std::pair<int, int>>{{600, miFlightStarted + 1}}));
    const std::vector<std::pair<int, QString>> sent = {
        {1, "400 RaceTime:-00:10:01"}, {595, "400 RaceTime:-00:00:06"}, {895, "400 RaceTime:00:04:56"}};
    EXPECT_EQ(race.sent, sent);
    EXPECT_EQ(race.allStarted, std::vector<int>{900});
    EXPECT_EQ(race.startsEnded, std::vector<int>{902});   // once, two seconds after the last start
    ASSERT_FALSE(resultsTicks.empty());
    EXPECT_EQ(resultsTicks.front(), 900);
    EXPECT_EQ(int(resultsTicks.size()), 101);   // every second from then on
    // Flight 1's elapsed time runs from the scratch start.
    EXPECT_EQ(clock.FlightElapsed[1].fSecs, 400);
    EXPECT_EQ(starter.LedText(), "006:40");
    EXPECT_EQ(model.CountDownSecs, 400);
    for (const auto& r : starter.Rows())
        EXPECT_TRUE(r.Started) << r.Class.toStdString();
}

TEST_F(PursuitStartTest, EqualOffsetsEndTheStartsInTheFirstSecond)
{
    run({-300, -300}, 10);
    EXPECT_TRUE(race.klaxons.empty());
    EXPECT_EQ(race.allStarted, std::vector<int>{1});
    EXPECT_EQ(race.startsEnded, std::vector<int>{2});
    EXPECT_EQ(resultsTicks.front(), 1);
    EXPECT_EQ(model.CurActnMins, NoFurtherSignal);
}

TEST_F(PursuitStartTest, ScratchClassFirstCountsUpFromTheStart)
{
    run({0, 120, 240}, 250);
    EXPECT_TRUE(race.scratchStarted.empty());   // its start was the sequence's
    // The sign-on station hears of flight 1's start in the first second, not at the next start.
    EXPECT_EQ(race.queued, (std::vector<std::pair<int, int>>{{1, miFlightStarted + 1}}));
    EXPECT_EQ(race.queueSent.front(), 1);
    EXPECT_EQ(race.klaxons, (std::vector<int>{120, 240}));
    EXPECT_TRUE(race.sent.front().second.startsWith("400 RaceTime:0"));
    EXPECT_EQ(clock.FlightElapsed[1].fSecs, 250);
    EXPECT_EQ(starter.LedText(), "004:10");
}

TEST_F(PursuitStartTest, TooFewClassesOrNoTimesAreRefused)
{
    QString error;
    EXPECT_FALSE(starter.LoadRows(std::vector<TPursuitStartRow>{{"Solo", 0, "00:00:00"}}, error));
    EXPECT_EQ(error, "ERROR: Pursuit Race expects more than ONE class to take part");
    EXPECT_FALSE(starter.LoadRows(std::vector<TPursuitStartRow>{{"Solo", 0, ""}, {"Laser", 10, ""}}, error));
    EXPECT_TRUE(error.contains("CALCULATE"));
    // Without PursuitStart or before the first start the seconds are not the starter's.
    EXPECT_TRUE(starter.LoadRows(std::vector<TPursuitStartRow>{{"Solo", 0, "00:00:00"}, {"Laser", 10, "00:00:10"}}, error));
    starter.RaceSecond();
    EXPECT_TRUE(race.firstStarted.empty());
    // A refused load leaves no start data of the calculation before it (another race's, perhaps).
    EXPECT_FALSE(starter.LoadRows(std::vector<TPursuitStartRow>{{"Topper", 0, ""}, {"Mirror", 30, ""}}, error));
    EXPECT_TRUE(starter.Rows().empty());
}

} // namespace
