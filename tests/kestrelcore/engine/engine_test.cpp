// The race engine: lamp state machine, counters, recalls, START, and the faults it mends.
#include "tests/support/kestrel/enginerig.h"
#include "tests/support/scripteddialogs.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

using namespace platform;
using rig::Rig;

namespace {

// Looks up the commands the recorder filed under one tick, as byTick joins them. It gives an empty
// string when nothing was filed there, so a test can expect "" for a quiet second; count() comes
// before at() because at() throws on a missing key.
QString eventsAt(const Rig& r, int tick)
{
    const auto m = r.rec.byTick();
    return m.count(tick) ? m.at(tick) : QString();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Lamp state machine
// ---------------------------------------------------------------------------------------------

TEST(LampStateMachine, EveryStateOnUpperAndLowerLamp)
{
    const TColor fc = 0x0000FF + 2;   // the rig's colour of flight 2
    // Each row gives, for one fleet status, the command, brush colour and tag expected on the
    // upper (warn) lamp and the command and colour expected on the lower (standby) lamp; an empty
    // command means nothing is sent.
    struct Case {
        TFleetStatus state;
        TColor upperColour;
        const char* upperCmd;
        int upperTag;   // 5 = left as it was
        TColor lowerColour;
        const char* lowerCmd;
    };
    // Ten states: the upper tag goes to 0 for flOFF and flStarted and to 1 for flWarn and flON,
    // and stays at the preset 5 for the rest; flDisabled leaves both lamps black and sends
    // nothing.
    const Case cases[] = {
        {flOFF, LampGrey, "B3 OFF", 0, LampGrey, "B4 OFF"},
        {flDisabled, clBlack, "", 5, clBlack, ""},
        {flInActive, LampGrey, "B3 OFF", 5, LampGrey, "B4 OFF"},
        {flActive, fc, "B3 ON", 5, clWhite, "B4 ON"},
        {flWarn, fc, "B3 ON", 1, clWhite, "B4 ON"},
        {flStandby, LampGrey, "", 5, clWhite, "B4 ON"},
        {flStarted, LampGrey, "", 0, LampGrey, ""},
        {flRecallEnabled, LampGrey, "", 5, LampGrey, ""},
        {flRecalled, fc, "B3 ON", 5, clWhite, "B4 ON"},
        {flON, fc, "B3 ON", 1, clWhite, "B4 ON"},
    };
    for (const Case& c : cases) {
        // A fresh rig per state keeps one state's lamp colour or tag from leaking into the next
        // row.
        Rig r;
        // Both tags are preset to 5 so a row can tell "left as it was" apart from a reset to 0 or
        // a set to 1.
        r.model.Lamp("B3")->Tag = 5;
        r.model.Lamp("B4")->Tag = 5;
        // Recording starts empty, so only the commands of this one setWarnLamp call are compared.
        r.rec.clear();
        // Flight 2 drives lamps B3 (upper) and B4 (lower), as LampNames checks.
        r.engine.setWarnLamp(2, c.state);
        EXPECT_EQ(r.rec.all().join(";"), c.upperCmd) << c.state;
        EXPECT_EQ(r.model.Lamp("B3")->BrushColor, c.upperColour) << c.state;
        EXPECT_EQ(r.model.Lamp("B3")->Tag, c.upperTag) << c.state;
        // Clearing between the two calls keeps the upper lamp's commands out of the lower lamp's
        // comparison.
        r.rec.clear();
        r.engine.setStandbyLamp(2, c.state);
        EXPECT_EQ(r.rec.all().join(";"), c.lowerCmd) << c.state;
        EXPECT_EQ(r.model.Lamp("B4")->BrushColor, c.lowerColour) << c.state;
        EXPECT_EQ(r.model.Lamp("B4")->Tag, 5) << "the lower lamp's tag never changes " << c.state;
    }
}

TEST(LampStateMachine, LampNames)
{
    // Flights 1 to 3 map to the B lamps in pairs and 4 to 6 to the C lamps; 11 gives the same pair
    // as 1, while 0, 10 and -3 give no name.
    const std::vector<std::tuple<int, QString, QString>> cases = {
        {1, "B1", "B2"}, {2, "B3", "B4"}, {3, "B5", "B6"}, {4, "C1", "C2"}, {5, "C3", "C4"},
        {6, "C5", "C6"}, {11, "B1", "B2"}, {0, "", ""}, {10, "", ""}, {-3, "", ""},
    };
    // The second argument selects the upper lamp when true and the lower one when false.
    for (const auto& [n, upper, lower] : cases) {
        EXPECT_EQ(calcLampName(n, true), upper) << n;
        EXPECT_EQ(calcLampName(n, false), lower) << n;
    }
    // A lamp with no name sends nothing and changes no shape.
    Rig r;
    // The rig's own construction may record commands, so the log is emptied before the lamp call
    // under test.
    r.rec.clear();
    r.engine.setWarnLamp(0, flON);
    EXPECT_TRUE(r.rec.all().isEmpty());
}

// ---------------------------------------------------------------------------------------------
// Counters, LED and labels
// ---------------------------------------------------------------------------------------------

TEST(Counters, CountdownLedAndElapsedTimes)
{
    // The default rig starts at 14:00:00 with a ten-second pre-roll before the first signal, so
    // flight 1 starts 190 s after START and flight 3 at 9*60+10; flight 4 is not in use.
    Rig r;
    // start() returns 1 when the race has been started.
    ASSERT_EQ(r.start(), 1);
    EXPECT_EQ(r.model.ASTBtnStart.StatusText, "10");
    EXPECT_EQ(r.clock.FlightElapsed[1].fSecs, -190);
    EXPECT_EQ(r.clock.FlightElapsed[3].fSecs, -(9 * 60 + 10));
    EXPECT_EQ(r.clock.FlightElapsed[4].fSecs, TFlightRec::NotInUse);
    // Ticks 1 to 9 count START's status down from 10, e.g. tick 3 shows "7", while the race LED
    // stays at its start value.
    for (int t = 1; t <= 9; ++t) {
        r.second();
        EXPECT_EQ(r.model.ASTBtnStart.StatusText, QString::number(10 - t)) << t;
        EXPECT_EQ(r.model.LedLblRaceTime.Text(), "-03:00") << "frozen until the first signal, tick " << t;
    }
    r.second();   // tick 10: the first signal
    EXPECT_EQ(r.model.ASTBtnStart.StatusText, "Running");
    EXPECT_EQ(r.model.LedLblRaceTime.Text(), "-03:00");
    // From the first signal, CountDownSecs equals the tick less 190: tick 11 gives -179, shown as
    // -02:59.
    r.second();
    EXPECT_EQ(r.model.LedLblRaceTime.Text(), "-02:59");
    EXPECT_EQ(r.model.CountDownSecs, -179);

    // At tick 189 flight 1's clock reads -1, one second before its start.
    r.runTo(189);
    EXPECT_EQ(r.clock.FlightElapsed[1].fSecs, -1);
    r.second();   // tick 190: flight 1's start signal
    EXPECT_EQ(r.clock.FlightElapsed[1].fSecs, 0);
    EXPECT_EQ(r.model.CountDownSecs, 0);
    EXPECT_EQ(r.model.LedLblRaceTime.Text(), "000:00");
    EXPECT_TRUE(r.model.FlightHasStarted.load());
    // The recorded start of day is 14:00:00 plus 190 s.
    EXPECT_EQ(r.day.startToD[1], QTime(14, 3, 10));
    EXPECT_EQ(r.model.BtnFlight[1].StatusText, "Started");
    // Flight 2 starts 180 s after flight 1, at tick 370, when flight 1's clock reads 180.
    r.runTo(370);
    EXPECT_EQ(r.clock.FlightElapsed[2].fSecs, 0);
    EXPECT_EQ(r.clock.FlightElapsed[1].fSecs, 180);
}

TEST(Counters, NextStartLabelsFollowThePreparatorySignals)
{
    Rig r;
    r.start();
    // At tick 70 flight 1 is 120 s from its start at 190, shown as 02:00.
    r.runTo(70);   // minute 1: flight 1's preparatory signal
    EXPECT_TRUE(r.model.NextFlight.Visible);
    EXPECT_EQ(r.model.NextFlight.Tag, 1);
    EXPECT_EQ(r.model.NextFlight.FlightCaption, "Lasers");
    EXPECT_EQ(r.model.NextFlight.TimeText, "02:00");
    r.second();
    EXPECT_EQ(r.model.NextFlight.TimeText, "01:59");
    // After flight 1 starts the label moves to flight 2, 370 - 190 = 180 s away, shown as 03:00.
    r.runTo(190);   // flight 1 starts; flight 2 is warned, so it is the next to start
    EXPECT_EQ(r.model.NextFlight.Tag, 2);
    EXPECT_EQ(r.model.NextFlight.TimeText, "03:00");
}

TEST(Counters, ARaceNotStartedOnlyRunsTheClocks)
{
    Rig r;
    // Without START the LED shows BeginLEDTime, StartSecs stays 0, only the time of day moves on
    // and no command goes out.
    r.model.BeginLEDTime = "00:05:00";
    r.second();
    EXPECT_EQ(r.model.LedLblRaceTime.Text(), "-05:00");
    EXPECT_EQ(r.model.StartSecs, 0);
    EXPECT_EQ(r.model.LedLblTimeOfDay, "14:00:01");
    EXPECT_TRUE(r.rec.all().isEmpty());
}

// ---------------------------------------------------------------------------------------------
// Recalls
// ---------------------------------------------------------------------------------------------

TEST(Recalls, GeneralRecallOfAMiddleFlightReslotsItBehindTheOthers)
{
    // With flight 2 recalled five seconds after its start at 370, it is moved into slot 4 behind
    // flights 1 and 3 and starts at 730.
    Rig r;
    r.start();
    r.runTo(372);   // flight 2 started at 370; recall buttons enabled at second 12
    ASSERT_TRUE(r.model.ASTBtnGenRecall.Enabled);
    r.runTo(375);
    // The recall's commands are filed under tick 375, so eventsAt can find them alongside those of
    // runTo.
    r.rec.tick = 375;
    r.rec.clear();
    r.engine.GeneralRecall();
    EXPECT_EQ(r.rec.all().join("; "), "B3 OFF; msg 52") << "the individual recall reset first";
    EXPECT_TRUE(r.sounds.NoiseQueue.contains("KNNNEK"));
    EXPECT_EQ(r.model.BtnFlight[2].StatusText, "Recalled");
    // Slot 4 is the one behind the rig's three flights.
    EXPECT_EQ(r.admin.ASGFlightInfo.Row(2).Slot, 4);
    EXPECT_EQ(r.model.ASTBtnGenRecall.Tag, 2);
    // The new start is 730 and the recall comes at 375, so the clock reads 375 - 730 = -355,
    // written here as -(12 - 6) * 60 + 5.
    EXPECT_EQ(r.clock.FlightElapsed[2].fSecs, -(12 - 6) * 60 + 5);
    // The officer sees when the recalled flight starts again: second 730 of the sequence.
    EXPECT_EQ(r.model.BtnFlight[2].StatusDetail, "new start 14:12:10");
    EXPECT_FALSE(r.model.ASTBtnIndivRecall.Enabled);

    r.runTo(378);   // the recalled flight's upper lamp flashes every second
    EXPECT_EQ(eventsAt(r, 376), "B3 OFF");
    EXPECT_EQ(eventsAt(r, 377), "B3 ON");
    r.runTo(420);
    EXPECT_EQ(eventsAt(r, 416), "B3 OFF; B4 OFF") << "restored to the new slot's state at second 56";
    EXPECT_EQ(r.model.ASTBtnGenRecall.Tag, 0);
    EXPECT_EQ(eventsAt(r, 417), "");

    // Running to tick 780 covers flight 3's start at 550, flight 2's new start at 730, the
    // messages 4 s later at 734 and the end of the sequence 20 s after the last start, at 750.
    r.runTo(13 * 60);
    EXPECT_EQ(eventsAt(r, 550), "Klaxon ON; B3 ON; B5 OFF") << "flight 2 warned with flight 3's start";
    EXPECT_EQ(eventsAt(r, 570), "B5 OFF") << "not the end: flight 2 is still to start";
    EXPECT_EQ(eventsAt(r, 730), "Klaxon ON; B3 OFF");
    EXPECT_EQ(eventsAt(r, 734), "msg 42; poll on");
    EXPECT_EQ(eventsAt(r, 750), "B3 OFF; status 4; store starts; close sign-in; seq ended");
    EXPECT_EQ(r.model.BtnFlight[2].StatusText, "Started");
    EXPECT_TRUE(r.model.BtnFlight[2].StatusDetail.isEmpty());
    // At tick 780, flight 2's clock reads 780 - 730 = 50 s.
    EXPECT_EQ(r.clock.FlightElapsed[2].fSecs, 13 * 60 - 730);
}

TEST(Recalls, GeneralRecallOfTheLastFlightMovesTheEnd)
{
    // Recalling flight 3, the last flight, 15 s after its start at 550 moves it to 730, and the
    // end moves from 570 to 750.
    Rig r;
    r.start();
    r.runTo(565);   // flight 3 started at 550; the design ended the sequence at 570
    r.rec.tick = 565;
    r.engine.GeneralRecall();
    r.runTo(14 * 60);
    const auto m = r.rec.byTick();
    EXPECT_EQ(eventsAt(r, 565), "B5 OFF; msg 53");
    // No tick before 750 may carry the end markers "status 4" or "close sign-in", so the end the
    // sequence first had at 570 must not fire.
    for (const auto& [t, e] : m) {
        if (t < 750) {
            EXPECT_FALSE(e.contains("close sign-in") || e.contains("status 4")) << t << ": " << qPrintable(e);
        }
    }
    EXPECT_EQ(eventsAt(r, 596), "B5 ON; B6 OFF") << "slot 4 warned at minute 9, before the recall";
    EXPECT_EQ(eventsAt(r, 610), "Klaxon ON; B6 ON");
    EXPECT_EQ(eventsAt(r, 730), "Klaxon ON; B5 OFF");
    EXPECT_EQ(eventsAt(r, 734), "msg 43; poll on");
    EXPECT_EQ(eventsAt(r, 750), "B5 OFF; status 4; store starts; close sign-in; seq ended");
    EXPECT_EQ(r.day.status, 4);
}

TEST(Recalls, TwoFlightsStartingInTheSameMinute)
{
    testsupport::TempProgramFolder folder;
    // Flights 1 and 2 share the same minutes and start together at minute 3; flight 3 follows
    // three minutes later.
    folder.write("data/flight_times_Pair.csv", "Flight,WarnOn,PrepOn,PrepOff,WarnOff,Start\n"
                                               "1,0,1,2,3,3\n2,0,1,2,3,3\n3,3,4,5,6,6\n");
    // The rig loads the "Pair" sequence with two flights from the temporary data folder.
    Rig r("Pair", 2, folder.path() + "/data");
    r.start();
    r.runTo(190);
    // Both flights start at tick 190 with a single klaxon.
    EXPECT_EQ(eventsAt(r, 190), "Klaxon ON; B1 OFF; race start 14:03:10; B3 OFF");
    EXPECT_EQ(r.model.BtnFlight[1].StatusText, "Started");
    EXPECT_EQ(r.model.BtnFlight[2].StatusText, "Started");
    // The individual recall button is tagged with flight 2 after the shared start.
    EXPECT_EQ(r.model.ASTBtnIndivRecall.Tag, 2);
    EXPECT_TRUE(r.model.RecallIsOK);
    r.runTo(194);
    // Both flights' start messages go out together, 4 s after the start.
    EXPECT_EQ(eventsAt(r, 194), "msg 41; msg 42; poll on");
    r.runTo(210);
    // The sequence ends 20 s after the shared start.
    EXPECT_EQ(eventsAt(r, 210), "B3 OFF; status 4; store starts; close sign-in; seq ended");
}

TEST(Recalls, IndividualRecallSoundsTheKlaxonAndCancelsOnlyWhenQuiet)
{
    // The recall is clicked at tick 195, five seconds after flight 1's start at 190.
    Rig r;
    r.start();
    r.runTo(195);
    ASSERT_TRUE(r.model.ASTBtnIndivRecall.Enabled);
    r.rec.clear();
    ASSERT_TRUE(r.engine.IndivRecallMayClick());
    r.engine.IndivRecallClick();
    // The click sounds the klaxon and lights flight 1's upper lamp B1.
    EXPECT_EQ(r.rec.all().join("; "), "Klaxon ON; B1 ON");
    EXPECT_EQ(r.model.ASTBtnIndivRecall.Caption, "CANCEL Recall");
    EXPECT_EQ(r.model.ASTBtnIndivRecall.BevelColor, clRed);
    EXPECT_FALSE(r.model.ASTBtnGenRecall.Enabled);
    // A second click is refused while the klaxon still sounds; two seconds later it is allowed and
    // cancels the recall.
    EXPECT_FALSE(r.engine.IndivRecallMayClick()) << "the klaxon still sounds";
    r.second();
    r.second();
    ASSERT_TRUE(r.engine.IndivRecallMayClick());
    r.rec.clear();
    r.engine.IndivRecallClick();
    EXPECT_EQ(r.rec.all().join("; "), "B1 OFF");
    EXPECT_EQ(r.model.ASTBtnIndivRecall.Caption, "Individual RECALL");

    // Lit again, the lamp goes off when the recall window closes at second 30.
    r.engine.IndivRecallClick();
    // Relit at tick 195, the lamp goes off at tick 210, which the recall-window comment above
    // calls second 30.
    r.runTo(209);
    r.rec.clear();
    r.second();
    EXPECT_EQ(eventsAt(r, 210), "B1 OFF");
    EXPECT_FALSE(r.model.ASTBtnIndivRecall.Enabled);
}

TEST(Recalls, IndividualRecallWithTagZeroStillSoundsTheKlaxon)
{
    Rig r;
    r.start();
    r.runTo(195);
    // With the tag cleared, the click still recalls flight 1 and writes its number back into the
    // tag.
    r.model.ASTBtnIndivRecall.Tag = 0;
    r.rec.clear();
    r.engine.IndivRecallClick();
    EXPECT_EQ(r.rec.all().join("; "), "Klaxon ON; B1 ON");
    EXPECT_EQ(r.model.ASTBtnIndivRecall.Tag, 1);
}

// ---------------------------------------------------------------------------------------------
// START
// ---------------------------------------------------------------------------------------------

TEST(StartButton, DecisionBySignOnState)
{
    // Three of the refusal boxes end with this text.
    const QString appendix = "\n\r\n\rPlease close this window, then click the \"SignOn Connection\" button at the "
                             "left of the Main Window and try again. (If you STILL see this message, please restart "
                             "the SignOn PC and try again)";
    struct Case {
        int state;
        // A nonzero answer is queued on the scripted dialogs before START is pressed.
        int answer;   // to a Yes/No question, 0 when none is asked
        // 1 means the race started, 0 a refusal with a box and 7 a No to the question.
        int result;
        QString box;  // the first box shown
    };
    // States 0 and 9 ask whether to start anyway; 15 says sign-on is not open; 21 and 29 start
    // without any box; 35 and 62 refuse with their own texts; 5, 20 and 101 refuse as an unknown
    // race.
    const Case cases[] = {
        {0, mrYes, 1, "SignOn app is NOT Alive... do you still want to start the race ?"},
        {0, mrNo, 7, "SignOn app is NOT Alive... do you still want to start the race ?"},
        {9, mrNo, 7, "SignOn app is NOT Alive... do you still want to start the race ?"},
        {15, 0, 0, "SignOn App. is ready, BUT the current race is NOT opened for Signing on.\n\rPlease go to the "
                   "Main Window and tick the \"Open SignOn\" checkbox for this race!"},
        {20, 0, 0, "SignOn App says it is online, but does not know about the current race" + appendix},
        {21, 0, 1, ""},
        {29, 0, 1, ""},
        {35, 0, 0, "SignOn App thinks this race has already started" + appendix},
        {62, 0, 0, "SignOn App says it is online, but thinks race state is Postponed/Abandoned/Finished" + appendix},
        {5, 0, 0, "SignOn App says it is online, but does not know about the current race" + appendix},
        {101, 0, 0, "SignOn App says it is online, but does not know about the current race" + appendix},
    };
    for (const Case& c : cases) {
        // The dialogs are set up before the rig so they catch every box shown while it is built
        // and started.
        testsupport::ScriptedDialogs dlg;
        if (c.answer)
            dlg.answer(c.answer);
        Rig r;
        r.link.state = c.state;
        EXPECT_EQ(r.start(), c.result) << c.state;
        // value(0) gives an empty string when no box was shown, which matches the states that
        // start without one.
        EXPECT_EQ(dlg.texts().value(0), c.box) << c.state;
        EXPECT_EQ(r.model.isStarted, c.result == 1) << c.state;
        // The "msg 32" command goes out only when the race really starts.
        EXPECT_EQ(r.rec.all().contains("msg 32"), c.result == 1) << c.state;
    }
}

TEST(StartButton, SignedOnBoatsOutsideTheFlightsAskFirst)
{
    for (int answer : {mrNo, mrYes}) {
        testsupport::ScriptedDialogs dlg;
        dlg.answer(answer);
        Rig r;
        // A signed-on boat outside the flights makes START ask; No gives 0 and Yes starts the
        // race.
        r.day.signedOnOK = false;
        EXPECT_EQ(r.start(), answer == mrYes ? 1 : 0);
        EXPECT_EQ(dlg.texts().value(0), "Start anyway? (not recommended!)");
    }
}

TEST(StartButton, RefusedWithoutAValidSequence)
{
    testsupport::ScriptedDialogs dlg;
    // An unknown sequence name leaves START refusing with 0; the scripted dialogs take the boxes.
    Rig r("NoSuchSequence");
    EXPECT_EQ(r.start(), 0);
    EXPECT_FALSE(r.model.isStarted);
}

TEST(StartButton, DrawnAsWhatItWillDo)
{
    // Sign-on open makes START ready only when a start sequence is there to run.
    struct Case {
        const char* sequence;
        const char* status;
        bool ready;
    };
    const Case cases[] = {{"321Go", "Ready", true}, {"NoSuchSequence", "NO Start Sequence", false}};
    testsupport::ScriptedDialogs dlg;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        Rig r(c.sequence);
        // The not-ready colour is read first so the ready drawing can be compared with it.
        r.engine.ShowStartBtnNOTReady();
        const TColor notReady = r.model.ASTBtnStart.StatusColor;
        r.engine.ShowStartBtnReady();
        EXPECT_EQ(r.model.ASTBtnStart.StatusText, c.status);
        // Only the sequence that can run turns the status colour away from the not-ready one; "NO
        // Start Sequence" keeps it.
        EXPECT_EQ(r.model.ASTBtnStart.StatusColor != notReady, c.ready) << "green only when it will start";
        EXPECT_TRUE(r.model.ASTBtnStart.Enabled) << "a tap says why it cannot start";
    }
}

TEST(StartButton, AfterGoFastTheClockAndTheSignalTimerStillRun)
{
    // Go FAST ticked before START already runs the clock; START must still switch the signal
    // timer on, or the first klaxon would sound for ever.
    Rig r;
    // Go FAST can only be toggled while it is visible.
    r.engine.GoFastVisible = true;
    r.engine.ToggleGoFast();
    // Ticking Go FAST before START runs the race clock but not the noise timer.
    ASSERT_TRUE(r.clock.RaceTimer.Enabled());
    ASSERT_FALSE(r.sounds.NoiseTimer.Enabled());
    EXPECT_EQ(r.start(), 1);
    EXPECT_TRUE(r.clock.RaceTimer.Enabled());
    EXPECT_TRUE(r.sounds.NoiseTimer.Enabled());
    EXPECT_FALSE(r.model.NoTimings);
    // Eleven ticks take the rig through the first signal at tick 10.
    r.runTo(11);
    const QStringList events = r.rec.all();
    EXPECT_TRUE(events.contains("Klaxon ON"));
    // If no "Klaxon OFF" is recorded, lastIndexOf gives -1 and the check fails.
    EXPECT_EQ(events.lastIndexOf("Klaxon OFF") > events.lastIndexOf("Klaxon ON"), true) << "the klaxon ends";
}

TEST(StartButton, TheRaceClockStartsOnTheNextSecondOfTheDayAndNothingWaits)
{
    // START returns at once (nothing runs the event loop meanwhile); the race clock starts when
    // the time of day reaches its next second, so the race seconds fall on the seconds of the day.
    Rig r;
    r.engine.WaitForClockSecond = nullptr;   // as the program runs
    r.clockOfDay.advanceMs(400);             // 14:00:00.400
    EXPECT_EQ(r.start(), 1);
    EXPECT_TRUE(r.sounds.NoiseTimer.Enabled());
    EXPECT_FALSE(r.clock.RaceTimer.Enabled());
    ASSERT_TRUE(r.clock.RaceTimerStartPending());
    // At 14:00:00.400 the next second of the day is 1000 - 400 = 600 ms away.
    EXPECT_EQ(r.clock.NextSecondTimer.Interval(), 600);

    // The clock now reads .990, so the start is re-armed for the 10 ms still missing rather than
    // taken early.
    r.clockOfDay.advanceMs(590);             // the timer comes 10 ms early: the clock waits on
    r.clock.NextSecondTimer.Tick();
    EXPECT_FALSE(r.clock.RaceTimer.Enabled());
    EXPECT_EQ(r.clock.NextSecondTimer.Interval(), 10);

    r.clockOfDay.advanceMs(10);              // 14:00:01.000
    r.clock.NextSecondTimer.Tick();
    // At exactly .000 the race timer starts and nothing is pending any longer.
    EXPECT_TRUE(r.clock.RaceTimer.Enabled());
    EXPECT_FALSE(r.clock.RaceTimerStartPending());
}

TEST(GoFast, EveryClockAndLabelCountsTheRaceClocksSeconds)
{
    // Training with "Go FAST" ticked whenever the officer may tick it: the seconds between the
    // signals come twenty times faster. Every time the officer reads counts the same seconds: the
    // time-of-day clock, the flights' start times and clocks, "Next Start in" and a recalled
    // flight's new start. Flight 1 is recalled after its start and starts again after flight 3.
    Rig r;
    r.engine.GoFastVisible = true;
    std::map<int, std::vector<std::pair<int, QTime>>> starts;   // flight: (tick, start time shown)
    // Every non-empty start label is kept with the tick it appeared at and the time it shows.
    QObject::connect(&r.engine, &TRaceEngine::startLabelChanged, [&](int flight, const QString& text) {
        if (!text.isEmpty())
            starts[flight].emplace_back(r.rec.tick, QTime::fromString(text, "hh:mm:ss"));
    });
    // Reads the time of day from its LED label, so the checks use what the officer sees.
    auto timeOfDay = [&] { return QTime::fromString(r.model.LedLblTimeOfDay, "hh:mm:ss"); };
    // One sample of "Next Start in": its tick, the flight, the time of day then and the text
    // shown.
    struct NextStart {
        int tick, flight;
        QTime at;
        QString shows;
    };
    std::vector<NextStart> nextStarts;
    std::map<int, QString> countdownBeforeStart;   // signal minute: START's countdown and "Next Start in"
    QString newStart;
    // Counts the seconds that ran with the fast race-timer delay.
    int fastSeconds = 0;

    ASSERT_EQ(r.start(), 1);
    const QTime started = timeOfDay();
    // The loop runs until the tick reaches Rig::at(12, 40).
    while (r.rec.tick < Rig::at(12, 40)) {
        // Go FAST is ticked again whenever it is enabled and its tag reads 0, so it is on as soon
        // as it may be.
        if (r.engine.GoFastEnabled && r.engine.GoFastTag == 0)
            r.engine.ToggleGoFast();
        // The delay is read before clockSecond, so each second is counted by the delay it runs
        // with.
        fastSeconds += r.clock.RaceTimer.Delay() == RaceTimerFastMs ? 1 : 0;
        r.clockSecond();
        if (r.model.NextFlight.Visible && r.model.NextFlight.Tag > 0)
            nextStarts.push_back({r.rec.tick, r.model.NextFlight.Tag, timeOfDay(), r.model.NextFlight.TimeText});
        // At second 6 of a signal minute there are 4 s left before the start, so both START and
        // the label should read 4.
        if (r.model.StartSecs == 6)
            countdownBeforeStart[r.model.LoopCount] = r.model.ASTBtnStart.StatusText + " " + r.model.NextFlight.TimeText;
        // Flight 1 is recalled three seconds after its first start, and its new start text is
        // taken at once.
        if (r.rec.tick == Rig::at(3, 13)) {
            r.engine.GeneralRecall();
            newStart = r.model.BtnFlight[1].StatusDetail;
        }
    }
    // More than 300 fast seconds show that Go FAST was really on for most of the run.
    ASSERT_GT(fastSeconds, 300) << "most seconds came fast";

    // The starts lie the sequence's minutes apart, from START on.
    ASSERT_EQ(starts[1].size(), 2u);
    ASSERT_EQ(starts[2].size(), 1u);
    ASSERT_EQ(starts[3].size(), 1u);
    EXPECT_EQ(started.secsTo(starts[1][0].second), Rig::at(3, 10));
    EXPECT_EQ(started.secsTo(starts[2][0].second), Rig::at(6, 10));
    EXPECT_EQ(started.secsTo(starts[3][0].second), Rig::at(9, 10));
    EXPECT_EQ(started.secsTo(starts[1][1].second), Rig::at(12, 10));
    // The start of day kept for flight 1 is its second start.
    EXPECT_EQ(r.day.startToD[1], starts[1][1].second);
    EXPECT_EQ(newStart, "new start " + starts[1][1].second.toString("hh:mm:ss"));

    // Each flight's clock is the time of day less its start.
    for (int f = 1; f <= 3; ++f)
        EXPECT_EQ(r.clock.FlightElapsed[f].fSecs, r.day.startToD[f].secsTo(timeOfDay())) << "flight " << f;

    // "Next Start in" counts down to the start that came, and reads what START counts before it.
    ASSERT_FALSE(nextStarts.empty());
    // Each sample must point at the first start of its flight at or after that tick.
    for (const NextStart& n : nextStarts) {
        SCOPED_TRACE(testing::Message() << "tick " << n.tick << " flight " << n.flight);
        const auto& s = starts[n.flight];
        // Samples taken before the recall point at flight 1's first start, later ones at its new
        // start.
        const auto next = std::find_if(s.begin(), s.end(), [&](const auto& e) { return e.first >= n.tick; });
        ASSERT_NE(next, s.end());
        const QTime shows = QTime::fromString(n.shows, "mm:ss");
        ASSERT_TRUE(shows.isValid()) << n.shows.toStdString();
        // E.g. at 14:02:10 a label of "01:00" must point at a start at 14:03:10.
        EXPECT_EQ(n.at.addSecs(shows.minute() * 60 + shows.second()), next->second);
    }
    // In each of the three signal minutes START reads "4" and the label "00:04", so both count the
    // same seconds.
    for (int minute : {3, 6, 9})
        EXPECT_EQ(countdownBeforeStart[minute], "4 00:04") << "minute " << minute;
}

TEST(GoFast, EndsWithItsRaceAndTheNextRaceRunsInRealTime)
{
    // Race one runs with "Go FAST"; it ends (finished or abandoned: the clock is stopped first, then
    // race control is cleared down) or race control is cleared down for another race while its
    // clock still runs. The next race's clock gives one second a second and its time of day is
    // the time of day.
    for (const bool stoppedFirst : {true, false}) {
        SCOPED_TRACE(stoppedFirst ? "race ended" : "another race while the clock runs");
        Rig r;
        r.engine.GoFastVisible = true;
        ASSERT_EQ(r.start(), 1);
        r.engine.ToggleGoFast();
        // Thirty seconds with Go FAST ticked leave the race timer on its fast delay before the
        // clear-down.
        for (int s = 0; s < 30; ++s)
            r.clockSecond();
        ASSERT_EQ(r.clock.RaceTimer.Delay(), RaceTimerFastMs);
        // The first pass stops the clock before the clear-down, as when a race ends; the second
        // clears down while it still runs.
        if (stoppedFirst)
            r.clock.StopRaceTimer();
        r.engine.ClearDownRaceCtrl();
        EXPECT_EQ(r.engine.GoFastTag, 0);
        EXPECT_FALSE(r.engine.GoFastChecked) << "the box is drawn unticked";
        // After the clear-down the timer is back to its normal delay and the race clock agrees
        // with the time of day.
        EXPECT_EQ(r.clock.RaceTimer.Delay(), RaceTimerNormalMs);
        EXPECT_EQ(r.clock.Now(), r.clockOfDay.now());

        // The next race starts from a stopped clock.
        r.clock.StopRaceTimer();
        ASSERT_EQ(r.start(), 1);
        const QDateTime begun = r.clock.Now();
        for (int s = 1; s <= 20; ++s) {
            r.clockSecond();
            // Each tick of the next race adds exactly one second, so after 20 ticks it is 20 s on
            // from where it began.
            ASSERT_EQ(r.clock.Now(), begun.addSecs(s)) << "second " << s;
        }
        EXPECT_EQ(r.clock.Now(), r.clockOfDay.now());
    }
}

TEST(TrainingEntries, TwentySecondCountdownRefusedWithoutAValidSequence)
{
    testsupport::ScriptedDialogs dlg;
    Rig r("NoSuchSequence");
    // Boxes shown while the rig was built are dropped, so value(0) is the refusal box.
    dlg.clear();
    r.engine.Actn20secsTestStart();
    EXPECT_EQ(dlg.texts().value(0), "No valid start sequence is loaded, so the race cannot start.");
    EXPECT_FALSE(r.model.isStarted);
    EXPECT_FALSE(r.clock.RaceTimer.Enabled());
    EXPECT_TRUE(r.rec.all().isEmpty());
}

TEST(StartButton, StartResetsTheFirstStartOfAnEarlierRace)
{
    Rig r;
    // The flag left set by an earlier race must be cleared by START.
    r.model.FlightHasStarted = true;   // left over from the race before
    r.start();
    EXPECT_FALSE(r.model.FlightHasStarted.load());
    r.runTo(190);
    // Flight 1's start at 190 lights B3 for flight 2's warning.
    EXPECT_EQ(eventsAt(r, 190), "Klaxon ON; B1 OFF; race start 14:03:10; B3 ON");
}

// ---------------------------------------------------------------------------------------------
// Faults mended
// ---------------------------------------------------------------------------------------------

TEST(TickOrder, ASecondArrivingDuringASecondRunsAfterItAndBoxesWait)
{
    testsupport::ScriptedDialogs dlg;
    Rig r;
    bool nested = false;
    int secsWhenNested = -1;
    // Set to 99 so the check fails if the hook never runs.
    size_t boxesDuringSignal = 99;
    // While the first signal's lamp command goes out, the next second is dispatched (as under a
    // box of another part processing events) and a box is asked for.
    r.box.onCommand = [&](const QString& cmd) {
        if (cmd != "B1 ON" || nested)
            return;
        nested = true;
        // A second dispatched in the middle of a second; the checks below expect it to run only
        // after the signal.
        r.engine.RaceSecond();
        // Flight 9 does not exist, so this asks for an error box.
        r.engine.SetFlightLbl(9, "x");
        // StartSecs still 10 shows the nested second has not run yet.
        secsWhenNested = r.model.StartSecs;
        boxesDuringSignal = dlg.shown().size();
    };
    r.start();
    r.runTo(10);
    EXPECT_EQ(secsWhenNested, 10) << "the early second waited for the signal to finish";
    EXPECT_EQ(boxesDuringSignal, 0u) << "no box inside a signal";
    // After runTo(10) the deferred second has run as well, bringing StartSecs to 11.
    EXPECT_EQ(r.model.StartSecs, 11);
    EXPECT_EQ(r.model.LoopCount, 1);
    // The box asked for during the signal is shown once the signal has finished.
    EXPECT_EQ(dlg.texts().value(0), "Problem:GetFlightLbl: Flight 9 does not exist ");
    r.runTo(120);
    int klaxons = 0;
    for (const QString& e : r.rec.all())
        klaxons += e == "Klaxon ON";
    // Up to tick 120 the klaxon sounds once at minute 0 and once at minute 1, so the nested second
    // added none.
    EXPECT_EQ(klaxons, 2) << "minute 0 and minute 1, each once";
}

TEST(TrainingEntries, Force321GoTakesLedValueAndPreRollFromTheForcedSequence)
{
    testsupport::ScriptedDialogs dlg;
    dlg.answer(mrYes);
    // "963Go" with a pre-roll of 9 is forced to "321Go"; the Yes answer is queued for its
    // question.
    Rig r("963Go");
    r.day.preRoll = 9;
    r.engine.ActnSet321GoStartSeq();
    EXPECT_EQ(dlg.texts().value(0), "Force to \"321Go\" start sequence?");
    // Forcing takes the pre-roll of 3 and the LED value -03:00 from the forced sequence.
    EXPECT_EQ(r.day.preRoll, 3);
    EXPECT_EQ(r.model.LedLblRaceTime.Text(), "-03:00");
    r.start();
    r.runTo(190);
    // With the forced pre-roll the countdown reaches 0 exactly at tick 190.
    EXPECT_EQ(r.model.CountDownSecs, 0) << "0 exactly at the first start";
    EXPECT_EQ(r.model.LedLblRaceTime.Text(), "000:00");
}

TEST(TrainingEntries, TwentySecondCountdownStartsTheFirstFlightTwentySecondsLater)
{
    Rig r;
    // The twenty-second test start lights B1 in flight 1's colour and B2 white.
    r.engine.Actn20secsTestStart();
    EXPECT_EQ(r.model.Lamp("B1")->BrushColor, r.day.FlightColour(1));
    EXPECT_EQ(r.model.Lamp("B2")->BrushColor, clWhite);
    // Flight 1 is not started at tick 19 and is at tick 20.
    r.runTo(19);
    EXPECT_NE(r.model.BtnFlight[1].StatusText, "Started");
    r.second();
    EXPECT_EQ(r.model.BtnFlight[1].StatusText, "Started");
    EXPECT_EQ(r.model.CountDownSecs, 0);
}

TEST(TrainingEntries, TestLampsRefusedWhileASequenceRuns)
{
    testsupport::ScriptedDialogs dlg;
    Rig r;
    // With state 0 START asks whether to start anyway, and the Yes queued below answers it.
    r.link.state = 0;
    EXPECT_TRUE(r.engine.TestLampsAllowed());
    bool stopped = false;
    QObject::connect(&r.engine, &TRaceEngine::lampTestStopRequested, [&] { stopped = true; });
    dlg.answer(mrYes);
    r.start();
    // A lamp test still open is asked to stop when START runs.
    EXPECT_TRUE(stopped) << "START ends a lamp test left open";
    EXPECT_FALSE(r.engine.TestLampsAllowed());
    // The refusal box is the last one shown.
    EXPECT_EQ(dlg.texts().last(), "Test lamps - only if Race NOT running AND SignIn is closed");
}

TEST(ClearDown, BackToIdle)
{
    Rig r;
    r.start();
    // Cleared down at tick 200, after flight 1's start.
    r.runTo(200);
    r.rec.clear();
    r.engine.ClearDownRaceCtrl();
    // The clear-down sends "ALL-OFF" and leaves START not ready and disabled.
    EXPECT_TRUE(r.rec.all().contains("ALL-OFF"));
    EXPECT_FALSE(r.model.isStarted);
    EXPECT_EQ(r.model.ASTBtnStart.StatusText, "NOT Ready");
    EXPECT_FALSE(r.model.ASTBtnStart.Enabled);
    // All six flight buttons are untagged and up, every lamp is silver and flight 1's clock and
    // info row are empty.
    for (int n = 1; n <= 6; ++n) {
        EXPECT_EQ(r.model.BtnFlight[n].Tag, 0);
        EXPECT_FALSE(r.model.BtnFlight[n].Down);
    }
    for (const auto& l : r.model.Lamps)
        EXPECT_EQ(l.BrushColor, clSilver);
    EXPECT_EQ(r.clock.FlightElapsed[1].fSecs, TFlightRec::NotInUse);
    EXPECT_TRUE(r.admin.ASGFlightInfo.Row(1).IsEmpty());
}

TEST(FlightButtons, ReleasingAndPressingBeforeStart)
{
    testsupport::ScriptedDialogs dlg;
    Rig r("321Go", 1);
    // Sets the button's Down state as a click would, then runs the press handler for it.
    auto press = [&](int n, bool down) {
        r.model.BtnFlight[n].Down = down;
        r.engine.FlightBtnPressExecute(n);
    };
    // Releasing the only selected flight is refused with a box and the button goes down again.
    press(1, false);   // the only flight
    EXPECT_EQ(dlg.texts().value(0), "Please select a flight - there should be at least ONE flight selected!");
    EXPECT_TRUE(r.model.BtnFlight[1].Down);
    // Pressing button 4 gives it its caption, tag and lamp C1, and with sign-on open the race
    // details are sent again.
    press(4, true);
    EXPECT_EQ(r.model.BtnFlight[4].Caption, "Flight 4");
    EXPECT_EQ(r.model.BtnFlight[4].Tag, 4);
    EXPECT_TRUE(r.model.Lamp("C1")->Visible);
    EXPECT_EQ(r.admin.ASGFlightInfo.Row(1).BtnNum, 4);
    EXPECT_TRUE(r.rec.all().contains("race details")) << "sign-on open: the details are sent again";
    // With flight 4 selected, flight 1 can now be released and is shown as disabled, while START
    // stays enabled.
    press(1, false);
    EXPECT_EQ(r.model.BtnFlight[1].StatusText, "(Disabled)");
    EXPECT_EQ(r.admin.ASGFlightInfo.Row(1).BtnNum, 4);
    EXPECT_TRUE(r.model.ASTBtnStart.Enabled);
    // A signed-on boat in flight 4 keeps it in the race.
    r.day.signedOnOK = false;
    press(4, false);
    EXPECT_TRUE(r.model.BtnFlight[4].Down);
    EXPECT_EQ(r.model.BtnFlight[4].Tag, 4);
}

TEST(Recalls, GeneralRecallWithoutAFlightJustStartedOnlyReports)
{
    testsupport::ScriptedDialogs dlg;
    Rig r;
    r.start();
    // At tick 100 no flight has started, so there is no flight to recall.
    r.runTo(100);   // minute 1: no flight has started
    r.rec.clear();
    r.engine.GeneralRecall();
    EXPECT_TRUE(dlg.texts().join("\n").contains("Cannot find flight with start minutes of 1"));
    EXPECT_EQ(r.model.ASTBtnGenRecall.Tag, 0);
    // "msg 5" also matches "msg 52" and "msg 53", so no recall message at all went out.
    EXPECT_FALSE(r.rec.all().join(";").contains("msg 5"));
    // The sequence goes on after the refused recall and starts flight 1 at 190.
    r.runTo(190);
    EXPECT_EQ(r.model.BtnFlight[1].StatusText, "Started") << "the sequence goes on";
}
