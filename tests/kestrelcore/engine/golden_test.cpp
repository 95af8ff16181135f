// The start sequence second by second: a three-flight race on the shipped 321Go sequence from
// START until a minute after the sequence has ended, against a table keyed by tick number
// (tick t = t seconds after START; the signal of minute m falls on tick 60m + 10).
#include "tests/support/kestrel/enginerig.h"

#include <gtest/gtest.h>

using rig::Rig;

namespace {

// Box commands (lamps and sounders), messages, polling and the race's state, per tick.
const std::map<int, QString> Golden = {
        {0, "msg 32; status 3; poll off"},
        {1, "Buzzer ON"},
        {3, "Buzzer OFF"},
        {5, "Buzzer ON"},
        {9, "Buzzer OFF"},
        {10, "Klaxon ON; B1 ON"},
        {11, "Klaxon OFF"},
        {14, "msg 40; poll on"},
        {60, "poll off"},
        {61, "Buzzer ON"},
        {63, "Buzzer OFF"},
        {65, "Buzzer ON"},
        {69, "Buzzer OFF"},
        {70, "Klaxon ON; B2 ON"},
        {71, "Klaxon OFF"},
        {74, "poll on"},
        {120, "poll off"},
        {121, "Buzzer ON"},
        {123, "Buzzer OFF"},
        {125, "Buzzer ON"},
        {129, "Buzzer OFF"},
        {130, "Klaxon ON; B2 OFF"},
        {131, "Klaxon OFF"},
        {134, "poll on"},
        {180, "poll off"},
        {181, "Buzzer ON"},
        {183, "Buzzer OFF"},
        {185, "Buzzer ON"},
        {189, "Buzzer OFF"},
        {190, "Klaxon ON; B1 OFF; race start 14:03:10; B3 ON"},
        {191, "Klaxon OFF"},
        {194, "msg 41; poll on"},
        {210, "B1 OFF"},
        {240, "poll off"},
        {241, "Buzzer ON"},
        {243, "Buzzer OFF"},
        {245, "Buzzer ON"},
        {249, "Buzzer OFF"},
        {250, "Klaxon ON; B4 ON"},
        {251, "Klaxon OFF"},
        {254, "poll on"},
        {300, "poll off"},
        {301, "Buzzer ON"},
        {303, "Buzzer OFF"},
        {305, "Buzzer ON"},
        {309, "Buzzer OFF"},
        {310, "Klaxon ON; B4 OFF"},
        {311, "Klaxon OFF"},
        {314, "poll on"},
        {360, "poll off"},
        {361, "Buzzer ON"},
        {363, "Buzzer OFF"},
        {365, "Buzzer ON"},
        {369, "Buzzer OFF"},
        {370, "Klaxon ON; B3 OFF; B5 ON"},
        {371, "Klaxon OFF"},
        {374, "msg 42; poll on"},
        {390, "B3 OFF"},
        {420, "poll off"},
        {421, "Buzzer ON"},
        {423, "Buzzer OFF"},
        {425, "Buzzer ON"},
        {429, "Buzzer OFF"},
        {430, "Klaxon ON; B6 ON"},
        {431, "Klaxon OFF"},
        {434, "poll on"},
        {480, "poll off"},
        {481, "Buzzer ON"},
        {483, "Buzzer OFF"},
        {485, "Buzzer ON"},
        {489, "Buzzer OFF"},
        {490, "Klaxon ON; B6 OFF"},
        {491, "Klaxon OFF"},
        {494, "poll on"},
        {540, "poll off"},
        {541, "Buzzer ON"},
        {543, "Buzzer OFF"},
        {545, "Buzzer ON"},
        {549, "Buzzer OFF"},
        {550, "Klaxon ON; B5 OFF"},
        {551, "Klaxon OFF"},
        {554, "msg 43; poll on"},
        {570, "B5 OFF; status 4; store starts; close sign-in; seq ended"},
};

} // namespace

TEST(GoldenTimeline, ThreeFlightsFromStartToOneMinuteAfterTheEnd)
{
    Rig r;
    ASSERT_EQ(r.start(), 1);
    r.runTo(11 * 60);
    const auto actual = r.rec.byTick();
    // Each golden tick must match what was recorded there exactly; a tick with no output is shown
    // as "(nothing)", so the failure names the tick where an expected command went missing.
    for (const auto& [t, e] : Golden)
        EXPECT_EQ(actual.count(t) ? actual.at(t) : QString("(nothing)"), e) << "tick " << t;
    // The reverse check fails on any recorded tick the table lacks, so together the two loops
    // require the same keys and the same text, reported tick by tick.
    for (const auto& [t, e] : actual)
        EXPECT_TRUE(Golden.count(t)) << "unexpected at tick " << t << ": " << qPrintable(e);

    // The sequence is over: only the clocks move.
    EXPECT_EQ(r.model.CurActnMins, NoFurtherSignal);
    // The first start falls on tick 190 (minute 3: 60 × 3 + 10), so at tick 660 the clock reads
    // 660 − 190 = 470 seconds.
    EXPECT_EQ(r.model.CountDownSecs, 11 * 60 - 10 - 3 * 60);
    // 470 seconds shown as minutes and seconds: 7 × 60 + 50 = 470, hence "007:50".
    EXPECT_EQ(r.model.LedLblRaceTime.Text(), "007:50");
    // The third flight started on the minute 9 signal, tick 550, so its elapsed time at tick 660
    // is 110 seconds.
    EXPECT_EQ(r.clock.FlightElapsed[3].fSecs, 11 * 60 - 550);
    // A three-flight race leaves the fourth flight slot unused, and its elapsed time stays at
    // NotInUse.
    EXPECT_EQ(r.clock.FlightElapsed[4].fSecs, TFlightRec::NotInUse);
    // With the sequence over, the test requires the general recall button to be disabled.
    EXPECT_FALSE(r.model.ASTBtnGenRecall.Enabled);
    // The individual recall button must be disabled as well.
    EXPECT_FALSE(r.model.ASTBtnIndivRecall.Enabled);
    // Every one of the three flights must show "Started"; the stream message carries the flight
    // number, so a failure names the flight.
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(r.model.BtnFlight[n].StatusText, "Started") << n;
}
