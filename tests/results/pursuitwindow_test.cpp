// The pursuit start window's showing and buttons, driven through the scripted dialog service.
#include "kestrelcore/dm1.h"
#include "kestrelcore/race.h"
#include "racecontrol/kestrelwiring.h"
#include "platform/ui/buttons.h"
#include "platform/image/colors.h"
#include "platform/ui/stringgrid.h"
#include "platform/ui/touchkeyboard.h"
#include "results/pursuitcalc.h"
#include "results/pursuitctrl.h"
#include "tests/support/fakeclock.h"
#include "tests/support/kestrel/switchableports.h"
#include "tests/support/pictures.h"
#include "tests/support/scripteddialogs.h"
#include "shared/appdir.h"
#include "tests/support/tempfolder.h"
#include "tests/support/widgetlookup.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QStyleOptionButton>
#include <QStyleOptionViewItem>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

using testsupport::Child;   // a window's control, by its name

struct Officer final : kestrel::TDialogOfficer {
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
    TDM1 dm;
    testsupport::SwitchableBox box;     // no box
    testsupport::SwitchableLink link;   // no message link
    TRace race{dm, box, link, officer};
    pursuit::TPursuitCalc calc;
    TPursuitCtrl win{dm, race, calc};
    int signOnState = 23;
    testsupport::ScriptedDialogs dialogs;
};

TEST_F(PursuitWindowTest, SignOnOpenMakesStartReady)
{
    const int result = show([](TPursuitCtrl& w) {
        EXPECT_TRUE(Child<platform::TSmoothButton>(w, "ASTBtnPursuitStart").isEnabled());
        EXPECT_EQ(Child<platform::TSmoothButton>(w, "ASTBtnPursuitStart").StatusCaption(), "Ready");
        EXPECT_EQ(w.Starter().Rows().size(), 2u);
        EXPECT_EQ(w.Starter().Rows().front().Class, "Mirror");
        EXPECT_EQ(Child<QLabel>(w, "LedTime").text(), "-09:00");   // the race's pre-roll minutes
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
            EXPECT_FALSE(Child<platform::TSmoothButton>(w, "ASTBtnPursuitStart").isEnabled());
            EXPECT_EQ(Child<platform::TSmoothButton>(w, "ASTBtnPursuitStart").StatusCaption(), "NOT Ready");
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
        EXPECT_FALSE(Child<platform::TSmoothButton>(w, "ASTBtnPursuitStart").isEnabled());
        w.ASTBtnAbandonClick();
    });
    EXPECT_TRUE(dialogs.texts().contains("ERROR: Pursuit Race expects more than ONE class to take part"));
}

// A window with nothing to start says why, whatever the sign-on (open here); shown again after a
// start was ready, START is not ready either.
TEST_F(PursuitWindowTest, EmptyWindowSaysWhyNotTheSignOn)
{
    show([](TPursuitCtrl& w) {
        EXPECT_FALSE(Child<QLabel>(w, "LblStartMsg").isVisible());
        w.ASTBtnCloseClick();
    });
    calc.ClearCalcs();
    show([](TPursuitCtrl& w) {
        const QLabel& message = Child<QLabel>(w, "LblStartMsg");
        EXPECT_TRUE(message.isVisible());
        EXPECT_TRUE(message.text().startsWith("ERROR: the start times are not calculated")) << message.text().toStdString();
        EXPECT_FALSE(Child<platform::TSmoothButton>(w, "ASTBtnPursuitStart").isEnabled());
        EXPECT_EQ(Child<platform::TSmoothButton>(w, "ASTBtnPursuitStart").StatusCaption(), "NOT Ready");
        w.ASTBtnCloseClick();
    });
    EXPECT_TRUE(dialogs.texts().filter("SignOn").isEmpty()) << dialogs.texts().join("|").toStdString();
}

// The sequence list before the start: Yes loads the sequence and both clocks show its time to the
// first start; No (or a race already under way) puts the list back to the race's own sequence.
TEST_F(PursuitWindowTest, StartSequenceListAsksThenLoadsOrGoesBack)
{
    testsupport::TempProgramFolder folder;
    SetAppDir(folder.path());
    folder.copyData("flight_times_541Go.csv");
    struct Case {
        int status;
        bool yes;
        const char* item;
        const char* led;
    };
    for (const Case& c : {Case{rsReady, false, "963Go", "-09:00"}, Case{rsStarted, true, "963Go", "-09:00"},
                          Case{rsReady, true, "541Go", "-05:00"}}) {
        SCOPED_TRACE(std::to_string(c.status) + (c.yes ? " yes" : " no"));
        dm.RaceRecords.ThisRace.SetRaceStatus(c.status);
        show([&](TPursuitCtrl& w) {
            ASSERT_EQ(Child<QComboBox>(w, "cbStartSeq").currentText(), "963Go");
            const int questions = int(dialogs.shown().size());
            dialogs.onForm([&](QWidget&) { return c.yes ? platform::mrOk : platform::mrCancel; });
            Child<QComboBox>(w, "cbStartSeq").setCurrentIndex(1);
            w.cbStartSeqSelect(1);
            EXPECT_EQ(int(dialogs.shown().size()) - questions, c.status == rsReady ? 1 : 0);
            EXPECT_EQ(Child<QComboBox>(w, "cbStartSeq").currentText(), c.item);
            EXPECT_EQ(Child<QLabel>(w, "LedTime").text(), c.led);
            if (c.yes && c.status == rsReady) {
                EXPECT_EQ(dm.RaceModel.LedLblRaceTime.Text(), "-05:00");
            }
            w.ASTBtnCloseClick();
        });
        dialogs.clear();
    }
}

// The hidden test box runs the race clock at 100 ms; a clock that was stopped stays stopped (started
// by the box, it would make START refuse to start the race).
TEST_F(PursuitWindowTest, TestBoxSetsTheClockPeriodWithoutStartingIt)
{
    show([this](TPursuitCtrl& w) {
        EXPECT_FALSE(Child<QCheckBox>(w, "CheckBox1").isVisible());
        QAction* showTest = w.findChild<QAction*>("ShowTestControls1");
        ASSERT_NE(showTest, nullptr);
        EXPECT_EQ(showTest->text(), "Show Test Controls");
        showTest->trigger();
        EXPECT_TRUE(Child<QCheckBox>(w, "CheckBox1").isVisible());
        platform::PeriodicTimer& timer = dm.RaceClock.RaceTimer;
        Child<QCheckBox>(w, "CheckBox1").click();
        EXPECT_EQ(timer.Delay(), 100);
        EXPECT_FALSE(timer.Enabled());
        dm.RaceClock.StartRaceTimer();
        Child<QCheckBox>(w, "CheckBox1").click();
        EXPECT_EQ(timer.Delay(), 1000);
        EXPECT_TRUE(timer.Enabled());
        dm.RaceClock.StopRaceTimer();
        w.ASTBtnCloseClick();
    });
}

// The test speed ends with the start it was ticked for: abandoned from the window, or the window
// shown again for a start to be made, the box is unticked and the clock back at the race second.
TEST_F(PursuitWindowTest, TestSpeedEndsWithItsStart)
{
    platform::PeriodicTimer& timer = dm.RaceClock.RaceTimer;
    auto tickTestBox = [](TPursuitCtrl& w) {
        w.findChild<QAction*>("ShowTestControls1")->trigger();
        Child<QCheckBox>(w, "CheckBox1").click();
    };
    show([&](TPursuitCtrl& w) {
        tickTestBox(w);
        ASSERT_EQ(timer.Delay(), 100);
        w.ASTBtnAbandonClick();
    });
    EXPECT_EQ(timer.Delay(), 1000) << "abandoned";
    show([&](TPursuitCtrl& w) {
        EXPECT_FALSE(Child<QCheckBox>(w, "CheckBox1").isChecked());
        tickTestBox(w);
        w.ASTBtnCloseClick();
    });
    ASSERT_EQ(timer.Delay(), 100);
    show([&](TPursuitCtrl& w) {
        EXPECT_EQ(timer.Delay(), 1000) << "shown again for a new start";
        EXPECT_FALSE(Child<QCheckBox>(w, "CheckBox1").isChecked());
        w.ASTBtnCloseClick();
    });
}

// The klaxon indicator follows the klaxon, the buzzer indicator the buzzer command alone: a
// klaxon sends no buzzer command and leaves the buzzer indicator as it was.
TEST_F(PursuitWindowTest, BuzzerIndicatorFollowsTheBuzzerCommandOnly)
{
    show([this](TPursuitCtrl& w) {
        auto red = [](QLabel* l) { return l->styleSheet().contains("background:" + platform::ColorToHtml(platform::clRed) + ";"); };
        TSounds& sounds = race.Sounds;
        struct Step {
            const char* what;
            std::function<void()> act;
            bool klaxon, buzzer;
        };
        const Step steps[] = {
            {"klaxon on", [&] { sounds.Klaxon(true); }, true, false},
            {"klaxon off", [&] { sounds.Klaxon(false); }, false, false},
            {"buzzer on", [&] { sounds.Beeper(true, false); }, false, true},
            {"buzzer off", [&] { sounds.Beeper(false, false); }, false, false},
            {"long buzzer", [&] { sounds.Beeper(true, true); }, false, true},
            {"klaxon ends the buzzer", [&] { sounds.Klaxon(true); }, true, false},
        };
        for (const Step& s : steps) {
            s.act();
            EXPECT_EQ(red(&Child<QLabel>(w, "PnlIndKlaxon")), s.klaxon) << s.what;
            EXPECT_EQ(red(&Child<QLabel>(w, "PnlIndBuzzer")), s.buzzer) << s.what;
        }
        sounds.Klaxon(false);
        w.ASTBtnCloseClick();
    });
}

} // namespace

namespace {

// The two print buttons: the columns the race officer does not need are left off the page, the
// unticked classes too for the second; the question decides; the grid is shown as before after.
TEST(PursuitCalcWindow, PrintsVisibleOrSelectedRowsAndRestoresTheGrid)
{
    testsupport::ScriptedDialogs dialogs;
    testsupport::TempProgramFolder folder;
    testsupport::FakeClock clock(QDateTime(QDate(2026, 6, 13), QTime(12, 0)));   // every print in one second
    TPursuitWin win(nullptr);
    platform::TStringGrid& grid1 = Child<platform::TStringGrid>(win, "grid1");
    win.PdfFolder = folder.file("printed");
    win.Calc.LoadClassLines({"Mirror =1390", "Mirror S/H =1450", "Laser =1100", "Solo =1142"});
    for (const char* n : {"Mirror", "Laser"})
        win.Calc.SetSelected(win.Calc.FindClassRow(n), true);
    win.Calc.SetScratchClass("Laser");
    win.Calc.SetDuration(45);
    win.Calc.SetStartTime("17:00");
    ASSERT_TRUE(win.Calc.Calculate(-1).Computed);
    win.RefreshGrid();
    const int shRow = win.Calc.FindClassRow("Mirror S/H") + 1;
    const int soloRow = win.Calc.FindClassRow("Solo") + 1;
    ASSERT_TRUE(grid1.IsHiddenRow(shRow));

    struct Case {
        bool selectedOnly;
        bool yes;
        const char* question;
    };
    QStringList files;   // printed within the same second, none overwrites another
    for (const Case& c : {Case{false, true, " Print Visible Rows?"}, Case{true, true, " Print Selected Rows?"},
                          Case{true, false, " Print Selected Rows?"}}) {
        SCOPED_TRACE(c.question + std::string(c.yes ? " yes" : " no"));
        dialogs.clear();
        QString pageWhenAsked;
        bool soloHiddenWhenAsked = false;
        dialogs.onForm([&](QWidget&) {
            soloHiddenWhenAsked = grid1.IsHiddenRow(soloRow);
            EXPECT_TRUE(grid1.IsHiddenColumn(TPursuitWin::ColPY));
            EXPECT_TRUE(grid1.IsHiddenColumn(TPursuitWin::ColSelected));
            return c.yes ? platform::mrOk : platform::mrCancel;
        });
        const QString before = win.LastPdfFile();
        if (c.selectedOnly)
            win.btnPrintSelectedRowsClick();
        else
            win.btnPrintGridClick();
        EXPECT_EQ(soloHiddenWhenAsked, c.selectedOnly);
        if (c.yes) {
            ASSERT_NE(win.LastPdfFile(), before) << dialogs.texts().join("|").toStdString();
            EXPECT_GT(QFileInfo(win.LastPdfFile()).size(), 1000);
            files << win.LastPdfFile();
            EXPECT_TRUE(dialogs.texts().join("|").contains("the pursuit start times were saved as"));
            const QString page = win.LastPrintedHtml();
            EXPECT_TRUE(page.contains(">Mirror<") && page.contains(">- 00:11:52<") && page.contains(">16:48:08<")) << page.toStdString();
            EXPECT_TRUE(page.contains(">Laser<"));
            EXPECT_EQ(page.contains(">Solo<"), !c.selectedOnly);
            EXPECT_FALSE(page.contains("Mirror S/H") || page.contains(">1390<") || page.contains(">P.Y<")
                         || page.contains(">Secs<") || page.contains(">-712<"));
        } else {
            EXPECT_EQ(win.LastPdfFile(), before);
        }
        // As before: P.Y and Selected shown, the offset in seconds and the single-handed row not.
        EXPECT_FALSE(grid1.IsHiddenColumn(TPursuitWin::ColPY));
        EXPECT_FALSE(grid1.IsHiddenColumn(TPursuitWin::ColSelected));
        EXPECT_TRUE(grid1.IsHiddenColumn(TPursuitWin::ColSecs));
        EXPECT_FALSE(grid1.IsHiddenRow(soloRow));
        EXPECT_TRUE(grid1.IsHiddenRow(shRow));
    }
    ASSERT_EQ(files.size(), 2);
    EXPECT_TRUE(QFileInfo::exists(files[0]) && QFileInfo::exists(files[1]));
}

// What a finger hits in the calculator is touch-sized: the tick boxes of the class list (drawn in
// their cells and the one beside the list), the items of the three lists when they open, and the
// rows of the picker of other classes.
TEST(PursuitCalcWindow, TickBoxesAndListItemsAreTouchSized)
{
    testsupport::ScriptedDialogs dialogs;
    TPursuitWin win(nullptr);
    platform::TStringGrid& grid1 = Child<platform::TStringGrid>(win, "grid1");
    QCheckBox& cbIncludeSHclasses = Child<QCheckBox>(win, "cbIncludeSHclasses");
    QComboBox& classCombo = Child<QComboBox>(win, "classCombo");
    QComboBox& durationCombo = Child<QComboBox>(win, "durationCombo");
    QComboBox& startTimeCombo = Child<QComboBox>(win, "startTimeCombo");
    win.Calc.LoadClassLines({"Mirror =1390", "Laser =1100", "Solo =1142"});
    win.Calc.SetSelected(win.Calc.FindClassRow("Mirror"), true);
    win.show();
    QApplication::processEvents();
    win.RefreshGrid();
    win.RefreshClassCombo();
    constexpr int Touch = 44, Box = 28;
    auto tickBox = [](QCheckBox* b) {
        QStyleOptionButton o;
        o.initFrom(b);
        return b->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &o, b).size();
    };

    QStyleOptionViewItem cell;
    cell.initFrom(grid1.viewport());
    cell.rect = grid1.visualRect(grid1.model()->index(1, TPursuitWin::ColSelected));
    cell.features = QStyleOptionViewItem::HasCheckIndicator;
    const QRect tick = grid1.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &cell, &grid1);
    EXPECT_GE(tick.width(), Box);
    EXPECT_GE(tick.height(), Box);

    EXPECT_GE(tickBox(&cbIncludeSHclasses).height(), Box);

    for (QComboBox* c : {&classCombo, &durationCombo, &startTimeCombo}) {
        ASSERT_GT(c->count(), 0);
        EXPECT_GE(c->view()->sizeHintForRow(0), Touch) << c->itemText(0).toStdString();
    }
    win.hide();

    TPursuitOtherClassFrm& picker = Child<TPursuitOtherClassFrm>(win, "PursuitOtherClassFrm");
    QTreeWidget& list = Child<QTreeWidget>(picker, "OtherClassesListView");
    picker.otherClasses = QStringList{"Albacore =1040", "Wayfarer =1102"};
    ASSERT_TRUE(picker.LoadOtherClassesToList(nullptr));
    picker.show();
    QApplication::processEvents();
    for (int i = 0; i < picker.Count(); ++i) {
        QTreeWidgetItem* item = list.topLevelItem(i);
        EXPECT_GE(list.visualItemRect(item).height(), Touch);
        auto* tick = qobject_cast<QCheckBox*>(list.itemWidget(item, 0));
        ASSERT_NE(tick, nullptr);
        EXPECT_GE(tickBox(tick).height(), Box);
    }
    picker.hide();
}

// The calculator window: the officer's choices through its controls, and what it closes with.
TEST(PursuitCalcWindow, ChoicesCalculateAndOk)
{
    testsupport::ScriptedDialogs dialogs;
    testsupport::FakeClock clock(QDateTime(QDate(2026, 6, 13), QTime(12, 0)));   // the starts lie ahead
    TPursuitWin win(nullptr);
    platform::TStringGrid& grid1 = Child<platform::TStringGrid>(win, "grid1");
    QComboBox& classCombo = Child<QComboBox>(win, "classCombo");
    QComboBox& durationCombo = Child<QComboBox>(win, "durationCombo");
    QComboBox& startTimeCombo = Child<QComboBox>(win, "startTimeCombo");
    QLabel& lblRaceFinishTime = Child<QLabel>(win, "lblRaceFinishTime");
    platform::TSmoothButton& btnDone = Child<platform::TSmoothButton>(win, "btnDone");
    int signOn = 22;
    int raceLength = 0;
    win.SignOnState = &signOn;
    win.PursuitRaceLength = &raceLength;
    win.Calc.LoadClassLines({"Mirror =1390", "Laser =1100", "Solo =1142"});
    dialogs.onForm([&](QWidget&) {
        win.show();
        win.RefreshGrid();
        // The scratch list holds only ticked classes.
        grid1.SetCheckBoxState(TPursuitWin::ColSelected, 1, true);
        grid1.OnCheckBoxClick(TPursuitWin::ColSelected, 1, true);   // Mirror
        grid1.OnCheckBoxClick(TPursuitWin::ColSelected, 3, true);   // Laser
        EXPECT_EQ(classCombo.count(), 2);
        classCombo.setCurrentText("Laser");
        win.btnScratchClassOKClick();
        durationCombo.setCurrentText("45");
        win.BtnDurationOKClick();
        startTimeCombo.setCurrentText("23:30");
        win.btnStartTimeOKClick();
        EXPECT_EQ(lblRaceFinishTime.text(), "00:15:00");
        EXPECT_FALSE(btnDone.isEnabled());
        win.btnCalculateClick();
        EXPECT_TRUE(btnDone.isEnabled());
        EXPECT_EQ(grid1.Cells(TPursuitWin::ColStart, 1), "- 00:11:52");
        EXPECT_EQ(grid1.Cells(TPursuitWin::ColStartTimeOfDay, 1), "23:18:08");
        // A choice changed in a list empties the times until CALCULATE again.
        durationCombo.setCurrentIndex(0);
        Q_EMIT durationCombo.activated(0);
        EXPECT_FALSE(btnDone.isEnabled());
        EXPECT_EQ(grid1.Cells(TPursuitWin::ColStart, 1), "");
        win.btnCalculateClick();
        EXPECT_TRUE(btnDone.isEnabled());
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

// A start time not in the list is typed on the window's own keys, colon included, and taken by
// its "Set"; the window still fits the screen with them.
TEST(PursuitCalcWindow, StartTimeTypedOnTheWindowsKeys)
{
    testsupport::ScriptedDialogs dialogs;
    TPursuitWin win(nullptr);
    QComboBox& startTimeCombo = Child<QComboBox>(win, "startTimeCombo");
    win.show();
    QApplication::setActiveWindow(&win);
    startTimeCombo.setFocus();
    QApplication::processEvents();
    platform::TTouchKeyboard& keys = Child<platform::TTouchKeyboard>(win, "StartTimeKeys");
    ASSERT_EQ(keys.Target(), startTimeCombo.lineEdit());
    for (const QChar c : QStringLiteral("19:47<5")) {
        int key = -1;
        for (int i = 0; i < keys.KeyCount(); ++i)
            if (keys.KeyAt(i).caption == QString(c) || (c == '<' && keys.KeyAt(i).value == 8))
                key = i;
        ASSERT_GE(key, 0) << QString(c).toStdString();
        keys.PressKey(key);
    }
    EXPECT_EQ(startTimeCombo.currentText(), "19:45");
    testsupport::KeepPicture(win, "results-pursuit-start-time-keys");
    win.btnStartTimeOKClick();
    EXPECT_EQ(win.Calc.StartTime, "19:45:00");
    EXPECT_FALSE(dialogs.texts().join("|").contains("Race Start Time"));
    EXPECT_LE(win.minimumSizeHint().height(), 768 - 30);
    EXPECT_LE(win.minimumSizeHint().width(), 1024);
    EXPECT_LE(win.width(), 1024);
}

// OK hands on what the last CALCULATE showed. A start time typed on the keys that is one of the
// list's items is taken as that item when the box loses the focus, as it does to OK's question:
// the times stay for the start window.
TEST(PursuitCalcWindow, OkKeepsTheTimesOfTheLastCalculate)
{
    testsupport::ScriptedDialogs dialogs;
    testsupport::FakeClock clock(QDateTime(QDate(2026, 6, 13), QTime(19, 0)));
    TPursuitWin win(nullptr);
    platform::TStringGrid& grid1 = Child<platform::TStringGrid>(win, "grid1");
    QComboBox& startTimeCombo = Child<QComboBox>(win, "startTimeCombo");
    int signOn = 22;
    win.SignOnState = &signOn;
    win.Calc.LoadClassLines({"Mirror =1390", "Laser =1100"});
    for (const char* n : {"Mirror", "Laser"})
        win.Calc.SetSelected(win.Calc.FindClassRow(n), true);
    win.Calc.SetScratchClass("Laser");
    win.Calc.SetDuration(45);
    win.show();
    QApplication::setActiveWindow(&win);
    win.RefreshGrid();
    win.RefreshClassCombo();
    // The first time chosen has passed: CALCULATE refuses it.
    startTimeCombo.setCurrentIndex(startTimeCombo.findText("19:00:00"));
    win.btnStartTimeOKClick();
    win.btnCalculateClick();
    ASSERT_FALSE(win.Calc.HasCalculation());
    // A later one typed on the window's keys, taken by its Set and calculated.
    startTimeCombo.setFocus();
    QApplication::processEvents();
    platform::TTouchKeyboard& keys = Child<platform::TTouchKeyboard>(win, "StartTimeKeys");
    startTimeCombo.lineEdit()->selectAll();
    for (const QChar c : QStringLiteral("20:00:00"))
        for (int i = 0; i < keys.KeyCount(); ++i)
            if (keys.KeyAt(i).caption == QString(c))
                keys.PressKey(i);
    ASSERT_EQ(startTimeCombo.currentText(), "20:00:00");
    win.btnStartTimeOKClick();
    win.btnCalculateClick();
    ASSERT_TRUE(win.Calc.HasCalculation()) << dialogs.texts().join("|").toStdString();
    const QString mirrorStarts = grid1.Cells(TPursuitWin::ColStartTimeOfDay, 1);
    ASSERT_EQ(mirrorStarts, "19:48:08");

    dialogs.onForm([&](QWidget&) {
        startTimeCombo.lineEdit()->clearFocus();   // the question takes the focus from the box
        return platform::mrOk;                     // "2 class(es) are selected, is this right?"
    });
    win.BtnDoneClick();
    EXPECT_EQ(win.ModalResult(), pursuit::crOK);
    EXPECT_TRUE(win.Calc.HasCalculation());
    EXPECT_EQ(grid1.Cells(TPursuitWin::ColStartTimeOfDay, 1), mirrorStarts);
}
