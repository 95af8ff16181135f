// Another race begins in one place: every path that selects, prepares, recovers or ends a race
// leaves nothing of the race run before it, each path checked against the same list: the pursuit
// calculation accepted, the clock's speed and time of day, the race time, the pursuit start, the
// sign-on polling and race control's "SignOn is now Closed", the results window's notice line and
// finish display, and, once another race begins, the main window's picture of the race that ended.
#include "tests/support/kestrel/wiredresultsfixture.h"
#include "tests/support/widgetlookup.h"

#include "results/core/resultssession.h"
#include "shared/timeutils.h"

#include <QLabel>

#include <functional>

namespace {

using Col = TProgrammeGrid::Col;

class AnotherRaceBegins : public mwtest::WiredResultsFixture {
protected:
    void SetUp() override
    {
        WiredResultsFixture::SetUp();
        if (IsSkipped())
            return;
        MakePursuitWindows();
        dm1->Settings.GetUserRaceInfo = false;
    }

    // The race time the race before stood at.
    static constexpr int kRaceBeforeSecs = 4321;
    const QString kNotice = "Finish NOT recorded for Harry Fletcher (sail 6544): no flight has started yet";

    // What the race before leaves when nothing clears it: a pursuit calculation accepted, "Go
    // FAST" ticked with the race's time of day ahead, its race time, a pursuit start, polling
    // stopped by the answer to sign-on closed, race control's label saying so, a notice on the
    // results window, its finish display on elapsed times, and "Race finished" on the main window.
    void leftByTheRaceBefore()
    {
        calc->Calc.UseKTL = true;
        race->Engine.ToggleGoFast();
        dm1->RaceClock.StopRaceTimer();
        dm1->RaceClock.RunAheadOfTimeOfDay(90 * 1000);
        TRaceModel& m = dm1->RaceModel;
        m.LedLblRaceTime.CountingUp = true;
        m.LedLblRaceTime.TimeSecs = kRaceBeforeSecs;
        m.LedLblRaceTime.Value = kRaceBeforeSecs;
        m.CountDownSecs = kRaceBeforeSecs;
        m.RaceTime = kRaceBeforeSecs / 86400.0;
        m.LoopCount = 17;
        m.StartSecs = 33;
        m.FlightHasStarted = true;
        m.PursuitStart = true;
        dm2->StopPolling();
        raceCtrl->SetSignOnStatusVisible(true);
        results->ShowError(kNotice);
        results->SetFinishDisplayElapsed();
        results->Session().UpdateGridFinishDisplay();
        ASSERT_EQ(results->Session().Rows().Header(results::cFinishDisplay), "Finish Elapsed");
        dm2->SignOnPC_State = 81;
        form->Day().SetMimicPicture(81);
        ASSERT_EQ(form->SignOnPictureShown(), 8);
    }

    // A programme with no race chosen, as the day starts.
    void freshDay()
    {
        db->exec("UPDATE tblraces SET racNotes = NULL, racStatus = 'not started'");
        db->exec("UPDATE tblflightstarts SET fstStartTime = NULL");
        startUpSetup();
        confirmTexts.clear();
    }
};

} // namespace

TEST_F(AnotherRaceBegins, EveryPathThatSelectsPreparesOrEndsARaceResetsTheSameList)
{
    struct Path {
        const char* name;
        std::function<void()> before;   // the race day up to the path
        std::function<void()> path;
        bool begins;                    // another race begins (not only the race run ends)
    };
    const std::vector<Path> paths = {
        {"Next Race ticked on the grid", [] {}, [this] { tap(2, Col::colNextRace); }, true},
        {"a tap on a race's row", [] {}, [this] { tap(2, Col::colEventName); }, true},
        {"race control prepared again (lamp test closed)", [this] { tap(1, Col::colNextRace); },
         [this] { Q_EMIT raceCtrl->setupRequested(); }, true},
        {"Setup at start-up", [this] { tap(1, Col::colNextRace); }, [this] { startUpSetup(); }, true},
        {"a race recovered at start-up",
         [this] { storeRaceInProgress("Sunday Series", 1, "ATHS4.", {900, 600}); },
         [this] {
             confirm(true);   // recover and continue the race
             startUpSetup();
             ASSERT_TRUE(dm1->RaceModel.isStarted) << "not recovered";
         },
         true},
        {"Finish Race",
         [this] {
             tap(1, Col::colNextRace);
             db->exec("DELETE FROM tblracescoresheet WHERE rcsEventName = 'Sunday Series' AND rcsRaceNumber = 1");
             raceOneStarted();
         },
         [this] {
             confirm(true);   // "Finish this race?"
             results::TResultsSession::TMissing missing;
             ASSERT_EQ(results->Session().FinishRace({}, missing), results::TResultsSession::FinishOutcome::Finished)
                 << missing.text.toStdString();
         },
         false},
        {"Abandon", [this] { tap(2, Col::colNextRace); },
         [this] {
             confirm(false);   // keep the helms
             form->Day().ASTbtnAbandonClick();
             ASSERT_EQ(form->Day().Programme().Control(2), rsAbandoned);
         },
         false},
    };
    for (const Path& p : paths) {
        SCOPED_TRACE(p.name);
        freshDay();
        p.before();
        ASSERT_NO_FATAL_FAILURE(leftByTheRaceBefore());
        ASSERT_NO_FATAL_FAILURE(p.path());

        // The pursuit calculation belonged to the race before.
        EXPECT_FALSE(calc->Use_KTL());
        // The clock in real time, on the time of day (a recovered race's starts lie behind it).
        EXPECT_EQ(race->Engine.GoFastTag, 0);
        EXPECT_FALSE(race->Engine.GoFastChecked);
        EXPECT_EQ(dm1->RaceClock.RaceTimer.Delay(), RaceTimerNormalMs);
        EXPECT_EQ(dm1->RaceClock.Now(), clockOfDay.now());
        // Nothing of the race time before, nor of its pursuit start.
        EXPECT_NE(dm1->RaceModel.CountDownSecs, kRaceBeforeSecs);
        EXPECT_NE(dm1->RaceModel.LedLblRaceTime.TimeSecs, kRaceBeforeSecs);
        EXPECT_NE(dm1->RaceClockText(), SecsToTimeStr(kRaceBeforeSecs));
        EXPECT_FALSE(dm1->RaceModel.PursuitStart);
        // Nor its counters, nor its flights' starts, unless the race goes on (a recovered race).
        if (!dm1->RaceModel.isStarted) {
            EXPECT_EQ(dm1->RaceModel.LoopCount, 0);
            EXPECT_EQ(dm1->RaceModel.StartSecs, 0);
            EXPECT_FALSE(dm1->RaceModel.FlightHasStarted.load());
        }
        // The sign-on station is heard; race control no longer says its sign-on closed.
        EXPECT_TRUE(dm2->Polling());
        EXPECT_TRUE(testsupport::Child<QLabel>(*raceCtrl, "LblSignOnStatus").isHidden());
        // The results window: no notice about the race before, finishes shown as the race's type wants.
        EXPECT_EQ(results->ErrorText(), "");
        EXPECT_EQ(results->FinishDisplayIsElapsed(), !dm1->RaceRecords.ThisRace.IsAuto());
        // The grid's finish column is headed by what it shows.
        EXPECT_EQ(results->Session().Rows().Header(results::cFinishDisplay),
                  results->FinishDisplayIsElapsed() ? "Finish Elapsed" : "Finish Time");
        // Another race: "Race finished" is no longer shown for it.
        if (p.begins)
            EXPECT_EQ(form->SignOnPictureShown(), 1);
        dm1->RaceClock.StopRaceTimer();
    }
}

// A pursuit race's calculation, accepted, never reaches the next race: race control opens for the
// handicap race chosen after it on the grid, without the pursuit question, and its race stays a
// standard race.
TEST_F(AnotherRaceBegins, AHandicapRaceChosenAfterAPursuitRaceIsNotAskedAboutThePursuitWindow)
{
    freshDay();
    calc->Calc.UseKTL = true;   // the pursuit race before was calculated and started from it
    tap(2, Col::colNextRace);
    tap(2, Col::colOpenSignIn);
    QString opened;
    dialogs.onForm([&](QWidget& w) {
        opened = w.objectName();
        return int(platform::mrCancel);
    });
    form->Day().ActnHRaceCtrlExecute(form.get());
    EXPECT_TRUE(confirmTexts.isEmpty()) << confirmTexts.join("\n").toStdString();
    EXPECT_EQ(opened, raceCtrl->objectName());
    EXPECT_FALSE(dm1->RaceRecords.ThisRace.IsPursuit());
}

// Each path turns once, and a race that ends turns only once its end is stored: the windows reset
// for another race when the race is stored finished and the sign-on station told so, or stored
// abandoned.
TEST_F(AnotherRaceBegins, EachPathTurnsOnceAfterTheEndOfTheRaceBeforeIsStored)
{
    struct Turn {
        QString racStatus;   // the race's stored status when the windows are told
        int lastSent = 0;    // the last message written to the sign-on station by then
    };
    std::vector<Turn> turns;
    QObject::connect(race.get(), &TRace::raceTurned, race.get(), [&] {
        turns.push_back({racStatus("Sunday Series", 1),
                         db->value("SELECT COALESCE((SELECT uiMsgID FROM pro_info ORDER BY uiID DESC LIMIT 1), 0)").toInt()});
    });
    struct Path {
        const char* name;
        std::function<void()> path;
        QString racStatus;   // empty: not checked
        int lastSent;        // 0: not checked
    };
    const std::vector<Path> paths = {
        {"Setup at start-up with a race chosen", [this] { startUpSetup(); }, "", 0},
        {"Finish Race",
         [this] {
             db->exec("DELETE FROM tblracescoresheet WHERE rcsEventName = 'Sunday Series' AND rcsRaceNumber = 1");
             raceOneStarted();
             confirm(true);   // "Finish this race?"
             results::TResultsSession::TMissing missing;
             ASSERT_EQ(results->Session().FinishRace({}, missing), results::TResultsSession::FinishOutcome::Finished)
                 << missing.text.toStdString();
         },
         "finished", miFinished + 1},
        {"Abandon",
         [this] {
             confirm(false);   // keep the helms
             form->Day().ASTbtnAbandonClick();
             ASSERT_EQ(form->Day().Programme().Control(1), rsAbandoned);
         },
         "abandoned", miAbandoned + 1},
    };
    for (const Path& p : paths) {
        SCOPED_TRACE(p.name);
        freshDay();
        tap(1, Col::colNextRace);
        dm2->SignOnPC_State = miSignOnOpen + 1;   // the station is there and told
        turns.clear();
        ASSERT_NO_FATAL_FAILURE(p.path());
        EXPECT_EQ(turns.size(), 1u);
        if (turns.empty())
            continue;
        if (!p.racStatus.isEmpty())
            EXPECT_EQ(turns[0].racStatus, p.racStatus);
        if (p.lastSent != 0)
            EXPECT_EQ(turns[0].lastSent, p.lastSent);
        dm1->RaceClock.StopRaceTimer();
    }
}
