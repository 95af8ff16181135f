// A pursuit race on the screen, by taps only: the demo day's evening pursuit is made the next race
// and its sign-on opened; the calculator takes two classes, the scratch class, the race length and
// a start time typed over the one its list showed (a tap on the time box selects it, so the digits
// replace it), and its OK hands the calculated times to the pursuit start window, whose START runs
// the sequence. Abandon Race there asks "Abandon this race?" first: No leaves the race running,
// Yes abandons it.
#include "tests/desktop/boxfixture.h"
#include "tests/desktop/station.h"

#include "platform/ui/buttons.h"
#include "platform/ui/stringgrid.h"
#include "platform/ui/touchkeyboard.h"
#include "shared/msglink.h"

#include <QComboBox>
#include <QLineEdit>

using namespace desktop;

namespace {

class PursuitOnTheScreen : public BoxOnTheScreenFixture {
protected:
    void SetUp() override
    {
        BoxOnTheScreenFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        dm1->Settings.GetUserRaceInfo = false;
        MakePursuitWindows();
        station = std::make_unique<TickingStation>(*db);
    }
    void TearDown() override
    {
        station.reset();
        BoxOnTheScreenFixture::TearDown();
    }
    std::unique_ptr<TickingStation> station;
    TouchOnly touchOnly;
};

} // namespace

TEST_F(PursuitOnTheScreen, TimesTypedOverTheListsAreStartedAndAbandonAsksFirst)
{
    form->Show();
    ASSERT_TRUE(WaitFor("the main window active with its programme", [this] { return form->isActiveWindow() && form->ModulesBound(); }));
    dm2->StartPolling();
    ASSERT_TRUE(WaitFor("the sign-on station heard", [this] { return dm2->SoLastID > 0; }));
    const int row = programmeRow("Evening Pursuit");
    ASSERT_GT(row, 0);
    answers.Press("KTL thinks this race is a Pursuit race", "OK");
    answers.Press("Click \"Open SignIn\" when ready", "OK");
    tapCell(row, TProgrammeGrid::Col::colNextRace);
    ASSERT_TRUE(answers.Done()) << OnScreen().toStdString();
    tapCell(row, TProgrammeGrid::Col::colOpenSignIn);
    ASSERT_TRUE(WaitFor("the sign-on open at the station", [this] { return msglink::InGroup(dm2->SignOnPC_State, miSignOnOpen); }));

    QStringList classes;
    int startRows = -1;
    bool runningAfterNo = false;
    auto inStartWindow = [&](QWidget& w) {
        auto& ctrl = static_cast<TPursuitCtrl&>(w);
        startRows = int(ctrl.Starter().Rows().size());
        auto& start = testsupport::Child<platform::TSmoothButton>(ctrl, "ASTBtnPursuitStart");
        ASSERT_TRUE(start.isEnabled()) << OnScreen().toStdString();
        Tap(start);
        ASSERT_TRUE(WaitFor("the start sequence running", [this] { return dm1->RaceClock.RaceTimer.Enabled() && dm1->RaceModel.PursuitStart.load(); }));
        auto& abandon = testsupport::Child<platform::TSmoothButton>(ctrl, "ASTBtnAbandon");
        answers.Press("Abandon this race?", "No");
        Tap(abandon);
        ASSERT_TRUE(answers.Done()) << OnScreen().toStdString();
        runningAfterNo = ctrl.isVisible() && dm1->RaceClock.RaceTimer.Enabled()
                         && form->Day().Programme().Control(row) != rsAbandoned;
        answers.Press("Abandon this race?", "Yes");
        answers.Press("Race Abandoned - Delete all Helms?", "No");
        Tap(abandon);
    };
    auto inCalculator = [&](QWidget& w) {
        auto& calc = static_cast<TPursuitWin&>(w);
        auto& grid = testsupport::Child<platform::TStringGrid>(calc, "grid1");
        // The first two classes shown are ticked; the second is the scratch class.
        for (std::size_t i = 0; i < calc.Calc.Rows.size() && classes.size() < 2; ++i)
            if (calc.Calc.Shown(int(i))) {
                Tap(*grid.viewport(), grid.visualRect(grid.model()->index(int(i) + 1, TPursuitWin::ColSelected)).center());
                classes << calc.Calc.Rows[i].Name;
            }
        ASSERT_EQ(classes.size(), 2);
        ASSERT_EQ(calc.Calc.TickedClasses().join(",").toStdString(), classes.join(",").toStdString());
        Choose(testsupport::Child<QComboBox>(calc, "classCombo"), classes[1]);
        Tap(testsupport::Child<platform::TSmoothButton>(calc, "btnScratchClassOK"));
        Choose(testsupport::Child<QComboBox>(calc, "durationCombo"), "45");
        Tap(testsupport::Child<platform::TSmoothButton>(calc, "BtnDurationOK"));
        // The list's time first, then the officer's own typed over it after a tap on the box.
        auto& startTime = testsupport::Child<QComboBox>(calc, "startTimeCombo");
        Choose(startTime, "10:00:00");
        ASSERT_TRUE(TapToType(*startTime.lineEdit()));
        TypeOn(testsupport::Child<platform::TTouchKeyboard>(calc, "StartTimeKeys"), "20:00:00");
        ASSERT_EQ(startTime.currentText().toStdString(), "20:00:00");
        Tap(testsupport::Child<platform::TSmoothButton>(calc, "btnStartTimeOK"));
        Tap(testsupport::Child<platform::TSmoothButton>(calc, "btnCalculate"));
        ASSERT_TRUE(WaitFor("OK usable once the times are calculated",
                            [&] { return testsupport::Child<platform::TSmoothButton>(calc, "btnDone").isEnabled(); }));
        answers.Press("2 class(es) are selected, is this right?", "Yes");
        answers.Then("Pursuit Race Control", inStartWindow);
        Tap(testsupport::Child<platform::TSmoothButton>(calc, "btnDone"));
    };
    answers.Then("Pursuit Race Calculator", inCalculator);
    Tap(mainControls().Button("ASTBtnPursuitInfo"));
    ASSERT_TRUE(answers.Done(2 * Bound)) << OnScreen().toStdString();

    EXPECT_EQ(calc->Calc.StartTime.toStdString(), "20:00:00");
    EXPECT_EQ(startRows, 2) << "the start window did not get the calculated times";
    EXPECT_TRUE(runningAfterNo) << "No to \"Abandon this race?\" ended the race";
    ASSERT_TRUE(WaitFor("the race abandoned", [&] { return form->Day().Programme().Control(row) == rsAbandoned; }));
    EXPECT_FALSE(ctrl->isVisible());
    EXPECT_FALSE(dm1->RaceClock.RaceTimer.Enabled());
    EXPECT_EQ(racStatus("Evening Pursuit", 1).toStdString(), "abandoned");
}
