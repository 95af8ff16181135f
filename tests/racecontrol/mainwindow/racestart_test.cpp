// START through the main window's programme and the real race-control window on the demo day:
// the race status string from loading to START, and the START decision with signed-on helms in
// the flights.
#include "tests/support/kestrel/mwfixture.h"

#include "kestrelcore/dm3.h"
#include "platform/ui/buttons.h"
#include "platform/ui/htmlabel.h"

#include <QTextDocument>

using Col = TProgrammeGrid::Col;
using platform::mrNo;
using platform::mrOk;
using platform::mrYes;

namespace {

const QString kStartAnyway = QStringLiteral("Start anyway? (not recommended!)");
const QString kProblem = QStringLiteral("PROBLEM: This flight should NOT be disabled because helms are Signed IN:");
const QString kNotAlive = QStringLiteral("SignOn app is NOT Alive... do you still want to start the race ?");

class RaceStartTest : public mwtest::MainWindowFixture {
protected:
    void SetUp() override
    {
        mwtest::MainWindowFixture::SetUp();
        if (!dm1)
            return;   // no test server
        race->Engine.WaitForClockSecond = [] {};
    }

    // The race of a programme row taken through "Next Race" and "Open SignIn" and race control
    // prepared for it, as the race officer does before START.
    void readyRow(int row)
    {
        tap(row, Col::colNextRace);
        tap(row, Col::colOpenSignIn);
        ASSERT_EQ(form->Day().Programme().Control(row), 2);
        form->Day().SetupRaceControl();
    }

    // The engine back to a race not yet started, for the next case.
    void stopRace()
    {
        dm1->RaceClock.StopRaceTimer();
        race->Sounds.NoiseTimer.SetEnabled(false);
        race->Engine.ClearDownRaceCtrl();
        TRaceRecords& races = dm1->RaceRecords;
        races.ThisRace.SetRaceStatus(2);
        races.RaceRecs[std::size_t(races.ThisRaceNum)] = races.ThisRace;
    }
};

} // namespace

// The status string keeps position 3 (H: the race has handicap series, F: fleet racing only) from
// loading through selection and sign-on to START.
TEST_F(RaceStartTest, StatusStringFromLoadingToStart)
{
    // The Frostbite Trophy raced as fleets only today.
    db->exec("UPDATE tblseries s JOIN tblevents e ON e.evtID = s.serEvent SET s.serHandicap = 0"
             " WHERE e.evtName = 'Frostbite Trophy'");
    startUpSetup();

    struct Case {
        int row;
        QString event;
        QString selected, ready, started;
    };
    const Case cases[] = {
        {1, "Sunday Series", "ATH-1.", "ATH-2.", "ATH-3."},
        {3, "Frostbite Trophy", "ATF-1.", "ATF-2.", "ATF-3."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event.toStdString());
        tap(c.row, Col::colNextRace);
        EXPECT_EQ(racNotes(c.event, 1), c.selected);
        tap(c.row, Col::colOpenSignIn);
        EXPECT_EQ(racNotes(c.event, 1), c.ready);
        form->Day().SetupRaceControl();
        dm2->SignOnPC_State = 20 + c.row;
        dialogs.clear();
        EXPECT_EQ(testsupport::StartWithStationAnswering(race->Engine, *dm2), 1) << dialogs.texts().join(" | ").toStdString();
        EXPECT_EQ(racNotes(c.event, 1), c.started);
        EXPECT_EQ(dm1->RaceRecords.ThisRace.sRacNote, c.started);
        // Abandoned, so that the next row may be selected.
        race->RaceState.AbandonRace();
        form->Day().doRaceAbandoned();
        EXPECT_EQ(racNotes(c.event, 1), c.started.left(4) + "7.");
    }
}

// START with the demo's signed-on helms (flights 1 to 4 of Sunday Series race 1): a flight that
// holds signed-on helms and does not take part asks "Start anyway?" before the sign-on state is
// looked at.
TEST_F(RaceStartTest, DecisionTableWithSignedOnFlights)
{
    startUpSetup();
    readyRow(1);
    struct Case {
        const char* name;
        int releasedFlight;          // a flight button released before START (0: all take part)
        int signOnState;
        std::vector<int> answers;    // to the boxes, in turn (the problem box is answered OK)
        int result;
        QStringList questions;       // the boxes shown, each by its first line
    };
    const std::vector<Case> cases = {
        {"all flights, sign-on open", 0, 21, {}, 1, {}},
        {"all flights, sign-on off line, start anyway", 0, 0, {mrYes}, 1, {kNotAlive}},
        {"helms left out, No", 2, 21, {mrOk, mrNo}, 0, {kProblem, kStartAnyway}},
        {"helms left out, Yes, sign-on open", 2, 21, {mrOk, mrYes}, 1, {kProblem, kStartAnyway}},
        {"helms left out, Yes, sign-on off line, No", 3, 0, {mrOk, mrYes, mrNo}, 7, {kProblem, kStartAnyway, kNotAlive}},
        {"helms left out, Yes, race already started there", 1, 35, {mrOk, mrYes}, 0,
         {kProblem, kStartAnyway, "SignOn App thinks this race has already started"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stopRace();
        form->Day().SetupRaceControl();
        if (c.releasedFlight)
            race->Engine.DeselectFlightBtn(c.releasedFlight);
        dm2->SignOnPC_State = c.signOnState;
        dialogs.clear();
        for (int a : c.answers)
            dialogs.answer(a);
        EXPECT_EQ(testsupport::StartWithStationAnswering(race->Engine, *dm2), c.result);
        QStringList firstLines;
        for (const QString& t : dialogs.texts())
            firstLines << t.section(QLatin1Char('\r'), 0, 0).section(QLatin1Char('\n'), 0, 0);
        EXPECT_EQ(firstLines, c.questions);
        EXPECT_EQ(dm1->RaceModel.isStarted, c.result == 1);
        if (c.releasedFlight) {
            // The problem names a helm of the flight left out.
            const QString problem = dialogs.texts().value(0);
            EXPECT_TRUE(problem.contains(": Flight " + QString::number(c.releasedFlight) + ", and Series:"))
                << problem.toStdString();
        }
    }
    stopRace();
}

// The sign-on station stopped (nothing has answered): Open SignIn, with the grid's own click that
// follows the tick, leaves START ready; START asks whether to start without it, and Yes starts.
TEST_F(RaceStartTest, SignOnStationStoppedTheReadyRaceStartsAfterTheQuestion)
{
    startUpSetup();
    ASSERT_EQ(dm2->SignOnPC_State, 0);
    tap(1, Col::colNextRace);
    tap(1, Col::colOpenSignIn);
    ASSERT_EQ(form->Day().Programme().Control(1), 2);
    raceCtrl->Render();
    EXPECT_EQ(dm1->RaceModel.ASTBtnStart.StatusText, "Ready");
    ASSERT_TRUE(raceCtrlControls().Button("ASTBtnStart").isEnabled());

    dialogs.clear();
    dialogs.answer(mrYes);
    raceCtrlControls().Button("ASTBtnStart").Click();
    EXPECT_EQ(dialogs.texts(), QStringList{kNotAlive});
    EXPECT_TRUE(dm1->RaceModel.isStarted);
    stopRace();
}

// A signed-on row without a flight gets it from the eligibility of its class, is written back to
// the score sheet, and counts in the flight check; releasing a flight with helms in it is refused.
TEST_F(RaceStartTest, RowsWithoutAFlightAndReleasingAFlightWithHelms)
{
    db->exec("UPDATE tblracescoresheet SET rcsStartPosition = 0, rcsSeries = ''"
             " WHERE rcsEventName = 'Sunday Series' AND rcsClass = 'Solo' AND rcsDate = CURDATE()");
    startUpSetup();
    readyRow(1);
    dialogs.clear();
    EXPECT_TRUE(race->RaceState.CheckSignedOnFlights({1, 2, 3, 4}));
    EXPECT_EQ(db->value("SELECT COUNT(*) FROM tblracescoresheet WHERE rcsEventName = 'Sunday Series'"
                        " AND rcsDate = CURDATE() AND rcsClass = 'Solo' AND (rcsStartPosition <> 2 OR rcsSeries <> 'Solo')"),
              "0");

    // Releasing the Solo flight is refused: its helms are signed on, and named as they stand.
    db->exec("UPDATE tblracescoresheet SET rcsHelmName = '<b>BIG</b> & Co' WHERE rcsEventName = 'Sunday Series'"
             " AND rcsClass = 'Solo' AND rcsDate = CURDATE() LIMIT 1");
    dialogs.clear();
    raceCtrl->Render();   // as it is drawn when it shows
    ASSERT_TRUE(raceCtrlControls().Flight(2).Down());
    raceCtrlControls().Flight(2).Click();
    EXPECT_TRUE(raceCtrlControls().Flight(2).Down()) << dialogs.texts().join(" | ").toStdString();
    EXPECT_TRUE(dm1->RaceModel.BtnFlight[2].Down);
    EXPECT_TRUE(dialogs.texts().value(0).startsWith(kProblem)) << dialogs.texts().join(" | ").toStdString();
    QTextDocument shown;
    shown.setHtml(platform::HtmlToQt(dialogs.texts().value(0)));
    EXPECT_TRUE(shown.toPlainText().contains("<b>BIG</b> & Co: Sailing Solo")) << shown.toPlainText().toStdString();
}

// After an abandonment the duty notes are offered (GetUserRaceInfo on; the duty names are then
// not asked again), and a Yes to deleting the helms that cannot be carried out yet is said.
TEST_F(RaceStartTest, AbandonOffersTheDutyNotesAndSaysWhenHelmsAreNotDeleted)
{
    startUpSetup();
    readyRow(1);
    dm1->Settings.GetUserRaceInfo = true;
    dm1->Settings.GetDutyNames = true;
    dm1->Settings.DeleteNullRowsOnAbandonRace = true;
    int notesOffered = 0;
    QObject::connect(form.get(), &TMainForm::raceNotesRequested, [&] { ++notesOffered; });
    dialogs.clear();
    confirm(true);   // "Race Abandoned - Delete all Helms?": Yes
    form->Day().ASTbtnAbandonClick();
    EXPECT_EQ(notesOffered, 1);
    EXPECT_FALSE(dm1->Settings.GetDutyNames);
    EXPECT_TRUE(dialogs.texts().contains(
        "*** Helms of the abandoned race NOT deleted: the results window does not exist"));
    EXPECT_EQ(racStatus("Sunday Series", 1), "abandoned");
}

// "Check Hardware" closes and reopens the box's port: refused while a start sequence or the race
// clock runs, as the lamp test is; allowed again once the race is over.
TEST_F(RaceStartTest, CheckHardwareRefusedWhileARaceRuns)
{
    TDM3 dm3(nullptr, testsupport::sourcePath("data/hardware_cmds.ini"));
    form->Day().SetControlBox(dm3);
    startUpSetup();
    struct Case {
        const char* name;
        bool sequence;
        bool clock;
        bool refused;
    };
    const Case cases[] = {
        {"start sequence running", true, false, true},
        {"race clock running", false, true, true},
        {"no race running", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dm1->RaceModel.isStarted = c.sequence;
        if (c.clock)
            dm1->RaceClock.StartRaceTimer();
        dialogs.clear();
        bool checkShown = false;
        dialogs.onForm([&checkShown](QWidget& w) {
            checkShown = w.objectName() == QLatin1String("ControlBoxForm");
            return int(platform::mrCancel);
        });
        form->Day().ActnHTestLBXExecute(&mainControls().Button("BtnHome_TestComms"));
        EXPECT_EQ(dialogs.texts().contains("Cannot test whilst a race is running!"), c.refused);
        EXPECT_EQ(checkShown, !c.refused);
        dm1->RaceClock.StopRaceTimer();
        dm1->RaceModel.isStarted = false;
    }
    form->Day().ForgetControlBox();
}
