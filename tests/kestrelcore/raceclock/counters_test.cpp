// The six flight elapsed counters of the race clock.
#include "kestrelcore/raceclock.h"
#include "kestrelcore/racerecord.h"
#include "sequencefixture.h"

#include <map>

namespace {

// Drives a TRaceClock over the loaded sequence. The latest text signalled for each button goes
// into shown, and shows counts every signal.
class CountersFixture : public SequenceFixture {
protected:
    CountersFixture() : clock(model)
    {
        QObject::connect(&clock, &TRaceClock::flightElapsedChanged, [this](int b, const QString& text) {
            shown[b] = text;
            ++shows;
        });
        EXPECT_TRUE(loadFixture());
        race({1, 3});   // button 1 starts at minute 4, button 3 at minute 8
    }
    // Each call to IncFlightsElapsed advances every counter by one second.
    void seconds(int n)
    {
        for (int i = 0; i < n; ++i)
            clock.IncFlightsElapsed();
    }

    TRaceClock clock;
    std::map<int, QString> shown;
    int shows = 0;
};

} // namespace

TEST_F(CountersFixture, EachFlightReachesZeroAtItsOwnStartSignal)
{
    clock.InitFlightElapsedRecs();
    clock.SetActiveFlightStartSecs(admin);
    EXPECT_EQ(clock.FlightElapsed[1].fSecs, -250);   // START, 10 s before the first signal
    // Button 3 starts 240 s after button 1: -250 - 240 = -490.
    EXPECT_EQ(clock.FlightElapsed[3].fSecs, -490);
    seconds(249);
    EXPECT_EQ(clock.FlightElapsed[1].fSecs, -1);
    // While a counter is negative, its text stays empty.
    EXPECT_EQ(clock.FlightElapsed[1].fTimeStr, "");
    seconds(1);
    EXPECT_EQ(clock.FlightElapsed[1].fSecs, 0);
    EXPECT_EQ(clock.FlightElapsed[1].fTimeStr, "00:00:00");
    EXPECT_EQ(shown[1], "00:00:00");
    // Button 3 is still 240 s behind: -490 + 250 = -240.
    EXPECT_EQ(clock.FlightElapsed[3].fSecs, -240);
    EXPECT_EQ(clock.FlightElapsed[3].fTimeStr, "");
    // 3725 s from zero is 1 h 2 min 5 s.
    seconds(3725);
    EXPECT_EQ(clock.FlightElapsed[1].fTimeStr, "01:02:05");
}

TEST_F(CountersFixture, FlightsNotInUseStayUnusedHoweverLongTheRace)
{
    clock.InitFlightElapsedRecs();
    clock.SetActiveFlightStartSecs(admin);
    seconds(10250);   // past 9999 s: an unused record counted up would show a time by now
    // race({1, 3}) uses only buttons 1 and 3, so the other four have no flight.
    for (int b : {2, 4, 5, 6}) {
        EXPECT_EQ(clock.FlightElapsed[b].fSecs, TFlightRec::NotInUse) << b;
        EXPECT_EQ(clock.FlightElapsed[b].fTimeStr, "") << b;
        EXPECT_EQ(shown[b], "") << b;
    }
    // -250 + 10250 = 10000.
    EXPECT_EQ(clock.FlightElapsed[1].fSecs, 10000);
}

TEST_F(CountersFixture, NoTimingsCountsWithoutShowing)
{
    clock.SetActiveFlightStartSecs(admin);
    // NoTimings is set after the start seconds, so counting continues: -250 + 300 = 50.
    model.NoTimings = true;
    seconds(300);
    EXPECT_EQ(shows, 0);
    // The text is kept up to date even though nothing is signalled.
    EXPECT_EQ(clock.FlightElapsed[1].fTimeStr, "00:00:50");
}

TEST_F(CountersFixture, SetAndResetOneFlight)
{
    // When set directly, a negative value shows 00:00:00, unlike while counting.
    const std::pair<int, const char*> cases[] = {{-5, "00:00:00"}, {0, "00:00:00"}, {3725, "01:02:05"}};
    for (const auto& [secs, text] : cases) {
        clock.SetFlightElapsed(2, secs);
        EXPECT_EQ(clock.FlightElapsed[2].fSecs, secs);
        EXPECT_EQ(clock.FlightElapsed[2].fTimeStr, text);
        EXPECT_EQ(shown[2], text);
    }
    clock.ResetALLFlightElapsed(admin);   // CountDownSecs -240 from the loaded sequence
    EXPECT_EQ(clock.FlightElapsed[1].fSecs, -240);
    EXPECT_EQ(clock.FlightElapsed[3].fSecs, -480);
    // Button 2, set above, goes back to unused and signals an empty text.
    EXPECT_EQ(clock.FlightElapsed[2].fSecs, TFlightRec::NotInUse);
    EXPECT_EQ(clock.FlightElapsed[2].fTimeStr, "");
    EXPECT_EQ(shown[2], "");
}

// HasFlightTimes is true only when an element from 1 to 6 differs from midnight.
TEST(RaceClockFlightTimes, AnyStartTimeOfDayCounts)
{
    TRaceRecord race;
    EXPECT_FALSE(TRaceClock::HasFlightTimes(race));
    race.aFlight_StartToD.fill(QTime(0, 0));
    EXPECT_FALSE(TRaceClock::HasFlightTimes(race));
    race.aFlight_StartToD[6] = QTime(14, 5, 0);   // only the last flight started
    EXPECT_TRUE(TRaceClock::HasFlightTimes(race));
    race.aFlight_StartToD[6] = QTime(0, 0);
    race.aFlight_StartToD[0] = QTime(14, 5, 0);   // element 0 carries nothing
    EXPECT_FALSE(TRaceClock::HasFlightTimes(race));
}
