// The results window in Kestrel's wiring on the demo day: opened by the main window's Results
// command and by race control's Go to Results, and told by the race what happens.
#include "tests/support/kestrel/wiredresultsfixture.h"
#include "tests/support/kestrel/stationanswer.h"

#include "platform/ui/buttons.h"
#include "platform/ui/widgets.h"
#include "platform/ui/keypad.h"
#include "racecontrol/helpwindow.h"
#include "racecontrol/kestrelwiring.h"
#include "kestrelcore/dm3.h"
#include "results/results.h"

#include <QCoreApplication>
#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QTime>

namespace {

class ResultsWiring : public mwtest::WiredResultsFixture {
protected:
    // The next showing of the results window: its rows are counted, then it closes with `button`.
    void resultsShown(const char* button)
    {
        dialogs.onForm([this, button](QWidget& w) {
            auto* r = qobject_cast<TResults*>(&w);
            if (!r)
                return int(platform::mrCancel);
            shownRows = r->Model()->RowCount();
            shownRace = dm1->RaceRecords.ThisRace.sEventName;
            testsupport::TResultsDriver(*r).Button(button).setVisible(true);
            testsupport::TResultsDriver(*r).Button(button).Click();
            return r->ModalResult();
        });
    }
    int shownRows = -1;
    QString shownRace;

    // The race officer's taps on the results window's keypad: the keys of `text`, then `codes`.
    static void keypad(TResults& r, const QString& text, std::initializer_list<int> codes = {})
    {
        auto press = [&r](int code) { testsupport::TResultsDriver(r).PressKey(code); };
        for (QChar c : text)
            press(c.unicode());
        for (int code : codes)
            press(code);
    }

    // The demo day's first race selected, its sign-on open and answered: START may go. Clock
    // seconds are not waited for.
    void firstRaceReadyToStart()
    {
        startUpSetup();
        tap(1, TProgrammeGrid::Col::colNextRace);
        tap(1, TProgrammeGrid::Col::colOpenSignIn);
        ASSERT_EQ(form->Day().Programme().Control(1), 2);
        dm2->SignOnPC_State = 21;
        race->Engine.WaitForClockSecond = [] {};
    }

    // The sail number and helm of a boat signed on for flight 1 of the demo day's first race.
    std::pair<QString, QString> flightOneBoat()
    {
        const QString sail = db->value("SELECT rcsSailNumber FROM tblracescoresheet WHERE rcsEventName = 'Sunday Series'"
                                       " AND rcsRaceNumber = 1 AND rcsStartPosition = 1 ORDER BY rcsSailNumber LIMIT 1");
        return {sail, db->value("SELECT rcsHelmName FROM tblracescoresheet WHERE rcsSailNumber = '" + sail + "'")};
    }
};

} // namespace

TEST_F(ResultsWiring, MainWindowAndRaceControlOpenTheResultsWindow)
{
    startUpSetup();
    const int signedOn = db->value("SELECT COUNT(*) FROM tblracescoresheet WHERE rcsEventName = 'Sunday Series'"
                                   " AND rcsRaceNumber = 1").toInt();
    ASSERT_GT(signedOn, 0);
    resultsShown("btnCloseWindow");
    form->Day().ActnHResultsExecute(&mainControls().Button("BtnHome_Results"));
    EXPECT_EQ(shownRows, signedOn);
    EXPECT_EQ(shownRace, "Sunday Series");
    EXPECT_EQ(form->Day().iNextWin, 0);

    // Race control's Go to Results (6) opens it at the next idle time; its Goto Race Control (6)
    // leads back to race control.
    dialogs.onForm([](QWidget&) { return 6; });   // race control
    form->Day().ActnHRaceCtrlExecute(form.get());
    EXPECT_EQ(form->Day().iNextWin, 3);
    shownRows = -1;
    resultsShown("btnGotoRaceCtrl");
    form->Day().ApplicationEvents1Idle();
    EXPECT_EQ(shownRows, signedOn);
    EXPECT_EQ(form->Day().iNextWin, 2);
}

TEST_F(ResultsWiring, TheRaceTellsTheWindow)
{
    // Help asked for on the window is shown by the program's help window.
    ui().Button("btnHelp").Click();
    ASSERT_NE(form->HelpWindow(), nullptr);
    EXPECT_EQ(form->HelpWindow()->Topic(), 25);

    startUpSetup();
    resultsShown("btnCloseWindow");
    form->Day().ActnHResultsExecute(&mainControls().Button("BtnHome_Results"));
    const int before = results->Model()->RowCount();

    Q_EMIT dm1->RaceClock.flightElapsedChanged(2, "00:01:05");
    EXPECT_EQ(ui().FlightClock(2).text(), "00:01:05");
    Q_EMIT race->RaceState.sequenceEnded();
    EXPECT_TRUE(ui().Button("btnGotoRaceCtrl").isHidden());
    Q_EMIT race->RaceState.shortenLampsStep(1);
    EXPECT_EQ(ui().Lamp("ResShortL1").BrushColor(), platform::clBlack);
    Q_EMIT race->RaceState.shortenLampsStep(0);
    EXPECT_EQ(ui().Lamp("ResShortL1").BrushColor(), platform::clGray);
    race->Sounds.SetWantFinishSounds(true);
    EXPECT_TRUE(ui().Button("btnWantFinishSounds").Down());
    results->Session().SetPosition(5);
    Q_EMIT race->Engine.finishesReset();
    EXPECT_EQ(results->Session().Position(), 0);

    // A helm signs on meanwhile: the refresh after the race second shows the new row.
    db->exec("INSERT INTO tblracescoresheet (rcsEventName, rcsDate, rcsRaceNumber, rcsSeries, rcsStartPosition,"
             " rcsClass, rcsSailNumber, rcsHelmName, rcsSignedOn, rcsStarted, rcsRetired)"
             " VALUES ('Sunday Series', CURDATE(), 1, 'Handicap', 3, 'Wayfarer', '999', 'Late Helm', 1, 1, 0)");
    Q_EMIT race->RaceState.resultsRefreshRequested();
    EXPECT_EQ(results->Model()->RowCount(), before);   // not during the second itself
    QCoreApplication::processEvents();
    EXPECT_EQ(results->Model()->RowCount(), before + 1);
}

TEST_F(ResultsWiring, AfterStartTheRaceOfficerFindsABoatAndRecordsItsLapAndFinish)
{
    firstRaceReadyToStart();
    if (HasFatalFailure())
        return;
    // An ILCA boat sails in flight 1, the first to start.
    const auto [sail, helm] = flightOneBoat();

    // Race control: START, the first flight's start and a minute more, then Go to Results.
    dialogs.onForm([&](QWidget& w) {
        auto* rc = qobject_cast<TRaceCtrl*>(&w);
        if (!rc)
            return int(platform::mrCancel);
        EXPECT_EQ(testsupport::StartWithStationAnswering(race->Engine, *dm2), 1);
        for (int t = 1; t <= 11 * 60; ++t) {
            clockOfDay.advanceSecs(1);
            race->Engine.RaceSecond();
        }
        rc->ASTBtnGoToResultsClick();
        return rc->ModalResult();
    });
    form->Day().ActnHRaceCtrlExecute(&mainControls().Button("BtnHome_RaceControl"));
    ASSERT_TRUE(dm1->RaceModel.FlightHasStarted);
    ASSERT_GT(dm1->RaceClock.FlightElapsed[1].fSecs, 60);
    ASSERT_EQ(form->Day().iNextWin, 3);

    // The results window: the sail number typed on the keypad, Lap, then Finish.
    timerRuns = true;   // the race clock's seconds were given by hand above
    race->Sounds.NoiseQueue.clear();
    int selected = -1;
    dialogs.onForm([&](QWidget& w) {
        auto* r = qobject_cast<TResults*>(&w);
        if (!r)
            return int(platform::mrCancel);
        const testsupport::TResultsDriver ui(*r);
        // Flight 1's clock runs in its box.
        EXPECT_FALSE(ui.FlightClock(1).parentWidget()->isHidden());
        EXPECT_EQ(ui.FlightClock(1).text(), dm1->RaceClock.FlightElapsed[1].fTimeStr);
        ui.SailSeek().clear();
        keypad(*r, sail);
        selected = r->SelectedRow();
        EXPECT_EQ(r->Model()->Cell(results::cSailNumber, selected), sail);
        keypad(*r, {}, {vk::Lap, vk::Finish});
        ui.Button("btnCloseWindow").Click();
        return r->ModalResult();
    });
    form->Day().ApplicationEvents1Idle();
    ASSERT_GE(selected, 0);
    const QString where = " FROM tblracescoresheet WHERE rcsHelmName = '" + helm + "' AND rcsRaceNumber = 1";
    EXPECT_EQ(db->value("SELECT rcsLaps" + where), "1");
    EXPECT_EQ(db->value("SELECT rcsPosition" + where), "1");
    EXPECT_GT(db->value("SELECT rcsElapsed" + where).toInt(), 60);
    EXPECT_FALSE(db->value("SELECT rcsFinishTime" + where).isEmpty());
    // The first finisher of the race: the klaxon (START switched the finish sounds on).
    EXPECT_TRUE(race->Sounds.WantFinishSounds());
    EXPECT_EQ(race->Sounds.NoiseQueue, QStringList{"KNE"});
}

TEST_F(ResultsWiring, WithGoFastAFinishLiesWhereTheRaceClockStands)
{
    // Training with "Go FAST": the race clock gives the seconds between the signals twenty times
    // faster, and keeps doing so once the flights have started. A boat finishing then finishes at
    // the time of day the race's clock shows, its elapsed time is its flight's clock, and its
    // flight started at the finish less that time: no finish lies minutes in the future.
    firstRaceReadyToStart();
    if (HasFatalFailure())
        return;
    const auto [sail, helm] = flightOneBoat();
    QString flightOneStart;
    QObject::connect(&race->Engine, &TRaceEngine::startLabelChanged, [&](int flight, const QString& text) {
        if (flight == 1)
            flightOneStart = text;
    });

    // Race control: START, "Enable GoFast", the Go FAST box ticked whenever it may be, through
    // flight 1's start (minute 9 of the sequence) and on, then Go to Results.
    long timerMs = 0;
    int fastSeconds = 0;
    dialogs.onForm([&](QWidget& w) {
        auto* rc = qobject_cast<TRaceCtrl*>(&w);
        if (!rc)
            return int(platform::mrCancel);
        QCheckBox& goFast = testsupport::TRaceCtrlDriver(*rc).FasterTime();
        EXPECT_EQ(testsupport::StartWithStationAnswering(race->Engine, *dm2), 1);
        testsupport::TRaceCtrlDriver(*rc).Action("ActnEnableGoFast").trigger();
        for (int t = 1; t <= 15 * 60; ++t) {
            rc->Render();
            if (goFast.isEnabled() && !goFast.isChecked())
                goFast.click();
            // One second of the race clock, one period (its speed) after the last.
            const int period = dm1->RaceClock.RaceTimer.Delay();
            fastSeconds += period == RaceTimerFastMs ? 1 : 0;
            clockOfDay.advanceMs(period);
            timerMs += period;
            raceTime.advanceToMs(timerMs);
            QCoreApplication::sendPostedEvents();
        }
        rc->ASTBtnGoToResultsClick();
        return rc->ModalResult();
    });
    form->Day().ActnHRaceCtrlExecute(&mainControls().Button("BtnHome_RaceControl"));
    ASSERT_TRUE(dm1->RaceModel.FlightHasStarted);
    ASSERT_GT(fastSeconds, 300) << "most seconds came fast";
    ASSERT_GT(dm1->RaceClock.FlightElapsed[1].fSecs, 60);
    ASSERT_FALSE(flightOneStart.isEmpty());

    // The results window: the boat's sail number on the keypad, then Finish.
    timerRuns = true;
    QString raceClockAtFinish;
    int flightClockAtFinish = 0;
    dialogs.onForm([&](QWidget& w) {
        auto* r = qobject_cast<TResults*>(&w);
        if (!r)
            return int(platform::mrCancel);
        testsupport::TResultsDriver(*r).SailSeek().clear();
        keypad(*r, sail, {vk::Finish});
        raceClockAtFinish = dm1->RaceModel.LedLblTimeOfDay;
        flightClockAtFinish = dm1->RaceClock.FlightElapsed[1].fSecs;
        testsupport::TResultsDriver(*r).Button("btnCloseWindow").Click();
        return r->ModalResult();
    });
    form->Day().ApplicationEvents1Idle();
    const QString where = " FROM tblracescoresheet WHERE rcsHelmName = '" + helm + "' AND rcsRaceNumber = 1";
    EXPECT_EQ(db->value("SELECT rcsPosition" + where), "1");
    EXPECT_EQ(db->value("SELECT rcsElapsed" + where).toInt(), flightClockAtFinish);
    EXPECT_EQ(db->value("SELECT rcsFinishTime" + where).toStdString(), raceClockAtFinish.toStdString());
    EXPECT_EQ(QTime::fromString(flightOneStart, "hh:mm:ss").addSecs(flightClockAtFinish).toString("hh:mm:ss").toStdString(),
              raceClockAtFinish.toStdString());
}

TEST_F(ResultsWiring, MainWindowAbandonDeletesEveryHelmThroughTheResultsWindow)
{
    startUpSetup();
    auto& races = dm1->RaceRecords;
    races.ThisRaceNum = 1;
    races.ThisRace = races.RaceRecs[1];
    const QString rows = "SELECT COUNT(*) FROM tblracescoresheet WHERE rcsEventName = 'Sunday Series' AND rcsRaceNumber = 1";
    ASSERT_GT(db->value(rows).toInt(), 0);
    dm1->Settings.DeleteNullRowsOnAbandonRace = true;
    dm1->Settings.GetUserRaceInfo = false;
    confirm(true);   // delete all helms
    form->Day().ASTbtnAbandonClick();
    EXPECT_EQ(db->value(rows).toInt(), 0);
    EXPECT_TRUE(dialogs.texts().join("|").contains("*** *** ALL helms for Event Sunday Series, Race 1have been DELETED!"))
        << dialogs.texts().join("|").toStdString();
}

TEST_F(ResultsWiring, AControlBoxThatStopsAnsweringIsShownOnTheResultsWindowUntilItAnswers)
{
    TDM3 box(nullptr, testsupport::sourcePath("data/hardware_cmds.ini"));
    TResults shown(*dm1, *race, *dm4, kestrel::MakeResultsProgram(*dm1, *form, *raceCtrl));
    kestrel::WireResults(*dm1, *dm2, *race, *form, *raceCtrl, shown, *dm4);
    kestrel::WireBoxOnResults(shown, box);
    Q_EMIT box.boxStateChanged(false, TDM3::BoxNotAnsweringText());
    QLabel& errors = testsupport::TResultsDriver(shown).Label("lblErrors");
    EXPECT_EQ(errors.text(), TDM3::BoxNotAnsweringText());
    EXPECT_FALSE(errors.isHidden());
    Q_EMIT box.boxStateChanged(true, QStringLiteral("Control box OK"));
    EXPECT_TRUE(errors.isHidden());
}
