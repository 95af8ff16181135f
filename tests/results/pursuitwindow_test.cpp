// The pursuit start window's showing and buttons, driven through the scripted dialog service.
#include "kestrelcore/dm1.h"
#include "platform/ui/buttons.h"
#include "platform/ui/stringgrid.h"
#include "results/pursuitcalc.h"
#include "results/pursuitctrl.h"
#include "tests/support/fakeclock.h"
#include "tests/support/scripteddialogs.h"

#include <QComboBox>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

struct Officer final : RaceOfficerPort {
    bool ConfirmShortenCourse(const QStringList&) override { return true; }
};

class PursuitWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        calc.LoadClassLines({"Mirror =1390", "Laser =1100", "Solo =1142"});
        for (const char* n : {"Mirror", "Laser"})
            calc.SetSelected(calc.FindClassRow(n), true);
        calc.SetScratchClass("Laser");
        calc.SetDuration(45);
        calc.SetStartTime("17:00");
        ASSERT_TRUE(calc.Calculate(-1).Computed);
        win.SignOnState = &signOnState;
    }
    // Shows the window; `inside` looks at it and presses a button.
    int show(std::function<void(TPursuitCtrl&)> inside)
    {
        dialogs.onForm([this, inside](QWidget&) {
            win.show();   // the showing runs as on screen (the scripted service shows nothing)
            inside(win);
            win.hide();
            return win.MyModalResult();
        });
        return win.ShowModal();
    }
    Officer officer;
    TDM1 dm{officer};
    pursuit::TPursuitCalc calc;
    TPursuitCtrl win{dm, calc};
    int signOnState = 23;
    testsupport::ScriptedDialogs dialogs;
};

TEST_F(PursuitWindowTest, SignOnOpenMakesStartReady)
{
    const int result = show([](TPursuitCtrl& w) {
        EXPECT_TRUE(w.ASTBtnPursuitStart->isEnabled());
        EXPECT_EQ(w.ASTBtnPursuitStart->StatusCaption(), "Ready");
        EXPECT_EQ(w.Starter().Rows().size(), 2u);
        EXPECT_EQ(w.Starter().Rows().front().Class, "Mirror");
        EXPECT_EQ(w.LedTime->text(), "-09:00");   // the race's pre-roll minutes
        w.ASTBtnGoToResultsClick();
    });
    EXPECT_EQ(result, rwOpenNext);
    EXPECT_TRUE(dialogs.texts().filter("SignOn").isEmpty());
}

TEST_F(PursuitWindowTest, SignOnNotOpenIsToldAndStartStaysOff)
{
    for (int state : {0, 11, 20, 61}) {
        signOnState = state;
        dialogs.clear();
        const int result = show([](TPursuitCtrl& w) {
            EXPECT_FALSE(w.ASTBtnPursuitStart->isEnabled());
            EXPECT_EQ(w.ASTBtnPursuitStart->StatusCaption(), "NOT Ready");
            w.ASTBtnCloseClick();
        });
        EXPECT_EQ(result, 10) << state;
        EXPECT_EQ(dialogs.texts().contains("You should open the Race SignOn before starting!"), state <= 20) << state;
    }
}

TEST_F(PursuitWindowTest, OneClassIsRefused)
{
    calc.SetSelected(calc.FindClassRow("Mirror"), false);
    show([](TPursuitCtrl& w) {
        EXPECT_FALSE(w.ASTBtnPursuitStart->isEnabled());
        w.ASTBtnAbandonClick();
    });
    EXPECT_TRUE(dialogs.texts().contains("ERROR: Pursuit Race expects more than ONE class to take part"));
}

} // namespace

namespace {

// The calculator window: the officer's choices through its controls, and what it closes with.
TEST(PursuitCalcWindow, ChoicesCalculateAndOk)
{
    testsupport::ScriptedDialogs dialogs;
    testsupport::FakeClock clock(QDateTime(QDate(2026, 6, 13), QTime(12, 0)));   // the starts lie ahead
    TPursuitWin win(nullptr);
    int signOn = 22;
    int raceLength = 0;
    win.SignOnState = &signOn;
    win.PursuitRaceLength = &raceLength;
    win.Calc.LoadClassLines({"Mirror =1390", "Laser =1100", "Solo =1142"});
    dialogs.onForm([&](QWidget&) {
        win.show();
        win.RefreshGrid();
        // The scratch list holds only ticked classes.
        win.grid1->SetCheckBoxState(TPursuitWin::ColSelected, 1, true);
        win.grid1->OnCheckBoxClick(TPursuitWin::ColSelected, 1, true);   // Mirror
        win.grid1->OnCheckBoxClick(TPursuitWin::ColSelected, 3, true);   // Laser
        EXPECT_EQ(win.classCombo->count(), 2);
        win.classCombo->setCurrentText("Laser");
        win.btnScratchClassOKClick();
        win.durationCombo->setCurrentText("45");
        win.BtnDurationOKClick();
        win.startTimeCombo->setCurrentText("23:30");
        win.btnStartTimeOKClick();
        EXPECT_EQ(win.lblRaceFinishTime->text(), "00:15:00");
        EXPECT_FALSE(win.btnDone->isEnabled());
        win.btnCalculateClick();
        EXPECT_TRUE(win.btnDone->isEnabled());
        EXPECT_EQ(win.grid1->Cells(TPursuitWin::ColStart, 1), "- 00:11:52");
        EXPECT_EQ(win.grid1->Cells(TPursuitWin::ColStartTimeOfDay, 1), "23:18:08");
        // The close box decides nothing: the window stays.
        EXPECT_FALSE(win.Close());
        dialogs.onForm([](QWidget&) { return platform::mrOk; });   // "2 class(es) are selected, is this right?"
        win.BtnDoneClick();
        win.hide();
        return win.ModalResult();
    });
    EXPECT_EQ(win.ShowModal(), pursuit::crOK);
    EXPECT_TRUE(win.Use_KTL());
    EXPECT_EQ(raceLength, 45);
}

} // namespace
