// Pursuit races on their windows: the calculator's OK on the confirmation form, and the race-end
// countdown. No database, no waiting: the time of day comes from a fake clock.
#include "kestrelcore/raceclock.h"
#include "kestrelcore/racemodel.h"
#include "platform/ui/buttons.h"
#include "platform/image/colors.h"
#include "results/pursuitcalc.h"
#include "results/pursuitctrl.h"
#include "results/raceendcountdown.h"
#include "shared/ui/confirm.h"
#include "shared/msglink.h"
#include "shared/timeutils.h"
#include "tests/support/fakeclock.h"
#include "tests/support/scripteddialogs.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using pursuit::TPursuitCalc;

// ---- the calculator's OK on the confirmation form ----

// OK: what it decides for each choice, and what it asks.
TEST(PursuitCalcWindow, OkFlow)
{
    testsupport::ScriptedDialogs dialogs;
    struct Case {
        const char* what;
        QStringList ticked;
        bool answerYes;
        // The sign-on state handed to Done: in these cases 23 and 29 let it return crOK, while 30
        // and 61 give crSignOnClosed.
        int signOnState;
        pursuit::TCalcResult result;
        bool useKTL;
        const char* shown;   // the confirmation form's text
    };
    // All seven classes ticked; the last case expects Done to return crOK without showing any
    // form.
    const QStringList seven = {"Mirror", "Topper", "Solo", "Laser", "Byte", "Comet", "Wayfarer"};
    const std::vector<Case> cases = {
        {"scratch not racing", {"Mirror", "Solo"}, true, 21, pursuit::crNone, false,
         "The Scratch Class does not appear to be racing - please select it in the list!"},
        {"one class", {"Laser"}, true, 21, pursuit::crNone, false, "ERROR: Only ONE class is selected. Please select some from the list"},
        {"two, No", {"Mirror", "Laser"}, false, 21, pursuit::crNone, false, "2 class(es) are selected, is this right?"},
        {"two, Yes, sign-on open", {"Mirror", "Laser"}, true, 23, pursuit::crOK, true, "2 class(es) are selected, is this right?"},
        {"sign-on closed", {"Mirror", "Laser"}, true, 61, pursuit::crSignOnClosed, true,
         "WARNING - Race SignOn is NOT open! - Please open SignOn <BR>and then come back here, and click OK again!"},
        // 30 is above 20, but the race has started: not an open sign-on.
        {"state 30", {"Mirror", "Laser"}, true, 30, pursuit::crSignOnClosed, true, "WARNING - Race SignOn is NOT open!"},
        {"seven, no question", seven, false, 29, pursuit::crOK, true, nullptr},
    };
    for (const Case& c : cases) {
        // A fresh calculator for each case, so ticks from one case never carry into the next.
        TPursuitCalc calc2;
        calc2.LoadClassLines({"Mirror =1390", "Topper =1365", "Solo =1142", "Laser =1100", "Byte =1135", "Comet =1210",
                              "Wayfarer =1102"});
        for (const QString& n : c.ticked)
            calc2.SetSelected(calc2.FindClassRow(n), true);
        // Laser is the scratch class for a 45-minute race starting at 14:00.
        calc2.SetScratchClass("Laser");
        calc2.SetDuration(45);
        calc2.SetStartTime("14:00");
        // The calculation only runs when the scratch class is ticked; the first case ticks Mirror
        // and Solo, so it skips this.
        if (c.ticked.contains("Laser")) {
            ASSERT_TRUE(calc2.Calculate(-1).Computed) << c.what;
        }
        QStringList texts;
        // Drops the previous case's handlers before new ones are registered.
        dialogs.clear();
        // The same handler is registered three times; each one keeps the text of any confirmation
        // form it is shown and answers OK when the case says Yes, Cancel otherwise.
        for (int i = 0; i < 3; ++i)
            dialogs.onForm([&texts, &c](QWidget& w) {
                if (auto* f = qobject_cast<TProConfirm*>(&w))
                    texts << f->Msg;
                return c.answerYes ? platform::mrOk : platform::mrCancel;
            });
        TConfirmFormOfficer officer;
        EXPECT_EQ(calc2.Done(c.signOnState, officer), c.result) << c.what;
        // Per the table, UseKTL is true exactly where Done returned crOK or crSignOnClosed.
        EXPECT_EQ(calc2.UseKTL, c.useKTL) << c.what;
        // A null text means no confirmation form may appear at all.
        if (c.shown)
            EXPECT_TRUE(texts.join("|").contains(QLatin1String(c.shown))) << c.what << ": " << texts.join("|").toStdString();
        else
            EXPECT_TRUE(texts.isEmpty()) << c.what;
    }
}

// ---- the race-end countdown ----

struct RecordingEnd final : RaceEndPort {
    // The race time FlightOneTime returns, set by at() before each check.
    QString time;
    QDateTime start;
    // Every SetShortenCourse call, in order, so tests can see both a repeat and the order of on
    // and off.
    std::vector<bool> shorten;
    int flashes = 0;
    bool visible = false;
    QString caption;
    unsigned colour = 0;
    int offset = 0;
    QString FlightOneTime() override { return time; }
    QDateTime RaceStart() override { return start; }
    QDateTime Now() override { return platform::Now(); }   // the test's clock
    // What RaceOver answers; AFinishedRaceStopsTheAutomation sets it partway through.
    bool over = false;
    bool RaceOver() override { return over; }
    void SetShortenCourse(bool on) override { shorten.push_back(on); }
    void FlashShortenLamps() override { ++flashes; }
    // Hiding leaves caption, colour and offset as they were, so after the 45:00 step they still
    // hold the 00:30 red badge.
    void ShowBadge(bool v, const QString& c, unsigned col, int off) override
    {
        visible = v;
        if (v) {
            caption = c;
            colour = col;
            offset = off;
        }
    }
};

class RaceEndTest : public ::testing::Test {
protected:
    // A started pursuit of 45 minutes with no further signal pending. The start is used when
    // FlightOneTime is empty: at 14:44:30 the race time is 44:30, leaving 30 seconds.
    void SetUp() override
    {
        model.PursuitStart = true;
        model.FlightHasStarted = true;
        model.CurActnMins = NoFurtherSignal;
        model.PursuitRaceLength = 45;
        end.start = QDateTime(QDate(2026, 6, 13), QTime(14, 0, 0));
    }
    // One timer tick at the given race time.
    void at(const char* raceTime)
    {
        end.time = QLatin1String(raceTime);
        countdown.CheckPursuitEnd();
    }
    TRaceModel model;
    RecordingEnd end;
    // Members are built in declaration order, so model and end must stay declared above countdown,
    // which takes both.
    TRaceEndCountdown countdown{model, end};
    // Catches message forms, such as the warning about an unreadable time.
    testsupport::ScriptedDialogs dialogs;
};

TEST_F(RaceEndTest, CountdownSignalFlashAndOff)
{
    struct Step {
        const char* time;
        bool visible;
        const char* caption;
        unsigned colour;
        std::vector<bool> shorten;   // all shortened-course switches so far
        int flashes;
    };
    // The steps run in order on one countdown, so each depends on the ones before. With 45
    // minutes, 00:42:00 leaves 3:00 (blue), 00:43:30 leaves 1:30 (fuchsia) and 00:44:30 leaves
    // 0:30 (red).
    const std::vector<Step> steps = {
        {"00:41:59", false, "", 0, {}, 0},   // more than three minutes: no badge yet
        {"00:42:00", true, "03:00 until Pursuit Ends", platform::clBlue, {}, 0},
        {"00:43:30", true, "01:30 until Pursuit Ends", platform::clFuchsia, {}, 0},
        {"00:44:30", true, "00:30 until Pursuit Ends", platform::clRed, {}, 0},
        {"00:45:00", false, "00:30 until Pursuit Ends", platform::clRed, {true}, 0},
        {"00:45:01", false, "", 0, {true}, 1},   // the signal only once
        {"00:47:00", false, "", 0, {true}, 2},
        {"00:49:00", false, "", 0, {true}, 3},
        {"00:49:01", false, "", 0, {true, false}, 3},   // four minutes after: off
        {"00:49:02", false, "", 0, {true, false}, 3},   // once
        {"00:55:00", false, "", 0, {true, false}, 3},
    };
    for (const Step& s : steps) {
        at(s.time);
        EXPECT_EQ(end.visible, s.visible) << s.time;
        if (s.visible) {
            EXPECT_EQ(end.caption, QLatin1String(s.caption)) << s.time;
            EXPECT_EQ(end.colour, s.colour) << s.time;
        }
        // The whole history is compared, so an extra or repeated switch fails the step.
        EXPECT_EQ(end.shorten, s.shorten) << s.time;
        EXPECT_EQ(end.flashes, s.flashes) << s.time;
    }
}

// The countdown on the Finish Race button: large type at 4.5:1 at least on each of its colours;
// hidden, the button's own caption, colours and type come back.
TEST(RaceEndCountdownButton, LargeReadableTextOnEachColour)
{
    platform::TSmoothButton b(QStringLiteral("Finish Race"));
    // Kept to check that hiding the countdown puts the button's own type back.
    const QFont before = b.font();
    for (unsigned colour : {unsigned(platform::clRed), unsigned(platform::clFuchsia), unsigned(platform::clBlue)}) {
        ShowCountdownOn(b, true, QStringLiteral("02:59 until Pursuit Ends"), colour, 10);
        // The countdown text follows the button's caption on a new line.
        EXPECT_EQ(b.Caption(), "Finish Race\n 02:59 until Pursuit Ends");
        EXPECT_EQ(b.Color(), platform::TColor(colour));
        EXPECT_GE(platform::ContrastRatio(b.Color(), b.FontColor()), 4.5) << colour;
        EXPECT_GE(b.font().pixelSize(), 24);
        EXPECT_TRUE(b.font().bold());
    }
    // Hiding passes the plain button face colour and no text.
    ShowCountdownOn(b, false, QString(), platform::clBtnFace, 0);
    EXPECT_EQ(b.Caption(), "Finish Race");
    EXPECT_EQ(b.Color(), platform::clBtnFace);
    EXPECT_EQ(b.font(), before);
}

TEST_F(RaceEndTest, BadgeStepsSideways)
{
    std::vector<int> offsets;
    // One tick per second from the three-minute mark.
    for (const char* t : {"00:42:00", "00:42:01", "00:42:02", "00:42:03", "00:42:04", "00:42:05"}) {
        at(t);
        offsets.push_back(end.offset);
    }
    // The badge moves 10 pixels a tick and returns to 0 on the sixth tick.
    EXPECT_EQ(offsets, (std::vector<int>{0, 10, 20, 30, 40, 0}));
}

TEST_F(RaceEndTest, MissedEndSecondStillSignals)
{
    // Half a second of margin is not needed: a tick at 44:59 shows the badge.
    at("00:44:59");
    EXPECT_TRUE(end.visible);
    // A tick that skips 45:00 still switches the shortened course on once, hides the badge and
    // flashes the lamps.
    at("00:45:02");   // no tick at 45:00
    EXPECT_EQ(end.shorten, std::vector<bool>{true});
    EXPECT_FALSE(end.visible);
    EXPECT_EQ(end.flashes, 1);
}

TEST_F(RaceEndTest, RaceTimeFromTheStartWhenFlightOneShowsNone)
{
    // The fake clock sets the time the Now override reads, 44:30 after the 14:00 start.
    testsupport::FakeClock clock(QDateTime(QDate(2026, 6, 13), QTime(14, 44, 30)));
    at("");
    EXPECT_EQ(countdown.LastSecondsLeft(), 30);
    EXPECT_EQ(end.caption, "00:30 until Pursuit Ends");
}

TEST_F(RaceEndTest, UnreadableTimeStopsTheAutomation)
{
    // An unreadable race time clears PursuitStart and shows a message.
    at("not a time");
    EXPECT_FALSE(model.PursuitStart.load());
    ASSERT_FALSE(dialogs.texts().isEmpty());
    EXPECT_TRUE(dialogs.texts().last().startsWith("Sorry, cannot calculate time of Pursuit Race END."));
    // After that a tick at the end time switches nothing on.
    at("00:45:00");
    EXPECT_TRUE(end.shorten.empty());
}

TEST_F(RaceEndTest, AFinishedRaceStopsTheAutomation)
{
    // The badge is up at 0:30 left before the race is marked over.
    at("00:44:30");
    EXPECT_TRUE(end.visible);
    end.over = true;
    // Once RaceOver is true, the tick clears PursuitStart and hides the badge without shortening
    // the course.
    at("00:45:00");
    EXPECT_FALSE(model.PursuitStart.load());
    EXPECT_FALSE(end.visible);
    EXPECT_TRUE(end.shorten.empty());
}

TEST_F(RaceEndTest, NothingBeforeEveryClassHasStarted)
{
    // A pending signal: the tick at 45:00 must do nothing.
    model.CurActnMins = 1;
    at("00:45:00");
    model.CurActnMins = NoFurtherSignal;
    // No further signal but a race length of 0: the tick must still do nothing.
    model.PursuitRaceLength = 0;
    at("00:45:00");
    EXPECT_TRUE(end.shorten.empty());
    EXPECT_FALSE(end.visible);
}

} // namespace
