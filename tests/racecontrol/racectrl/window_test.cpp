// The race-control window offscreen on the engine rig, the lamp test and the shorten-course window.
#include "tests/support/kestrel/racectrldriver.h"
#include "tests/support/kestrel/enginerig.h"

#include "platform/ui/application.h"
#include "platform/ui/buttons.h"
#include "platform/ui/widgets.h"
#include "racecontrol/lamptest.h"
#include "racecontrol/racectrl.h"
#include "racecontrol/shortencourse.h"
#include "tests/support/scripteddialogs.h"
#include "tests/support/widgetlookup.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>
#include <QApplication>
#include <QFontInfo>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

using namespace platform;
using rig::Rig;

namespace {

struct WindowRig : Rig {
    TRaceCtrl win{engine, settings};
    testsupport::TRaceCtrlDriver controls{win};
    // One race second as the race clock gives it: to the engine, then the window draws.
    void postedSecond()
    {
        ++rec.tick;
        clockOfDay.advanceSecs(1);
        engine.RaceSecond();
        QCoreApplication::processEvents();
        for (int i = 0; i < 4; ++i)
            sounds.NoiseTimerTimer();
    }
};

} // namespace

TEST(RaceCtrlWindow, StartAndTheFirstSignalOnTheControls)
{
    WindowRig w;
    w.win.DoActivate();
    EXPECT_EQ(w.controls.Flight(1).Caption(), "Lasers");
    EXPECT_TRUE(w.controls.Flight(3).Down());
    EXPECT_FALSE(w.controls.FlightPanel(6).isVisibleTo(&w.win));
    EXPECT_EQ(w.controls.Led("LedLblRaceTime").Text(), "-03:00");
    w.controls.Button("ASTBtnStart").Click();
    EXPECT_TRUE(w.model.isStarted);
    for (int t = 1; t <= 11; ++t)
        w.postedSecond();
    w.win.Render();
    EXPECT_EQ(w.controls.Button("ASTBtnStart").StatusCaption(), "Running");
    EXPECT_EQ(w.controls.Led("LedLblRaceTime").Text(), "-02:59");
    EXPECT_EQ(w.win.findChild<TLampShape*>("B1")->BrushColor(), w.day.FlightColour(1));
    EXPECT_EQ(w.controls.Led("LedLblTimeOfDay").Text(), "14:00:11");
    // While the race runs, a flight button cannot be released.
    w.controls.Flight(2).Click();
    EXPECT_TRUE(w.controls.Flight(2).Down());
}

TEST(RaceCtrlWindow, ExitsAndTheirResults)
{
    testsupport::ScriptedDialogs dlg;
    struct Case {
        const char* button;
        int result;
    };
    for (const Case& c : {Case{"ASTBtnDone", 1}, Case{"ASTBtnGoToResults", 6}, Case{"btnRaceCtrl_Abandon", 3}}) {
        WindowRig w;
        bool abandoned = false;
        QObject::connect(&w.win, &TRaceCtrl::abandonRequested, [&] { abandoned = true; });
        w.win.DoActivate();
        w.win.findChild<TButton*>(c.button)->Click();
        EXPECT_EQ(w.win.ModalResult(), c.result) << c.button;
        EXPECT_EQ(abandoned, c.result == 3) << c.button;
    }
    // START declined because the sign-on station is not alive.
    WindowRig w;
    w.link.state = 0;
    dlg.answer(mrNo);
    w.win.DoActivate();
    w.controls.Button("ASTBtnStart").Click();
    EXPECT_EQ(w.win.ModalResult(), 7);
    EXPECT_FALSE(w.model.isStarted);
}

TEST(LampTest, CyclesFromB1AndLeavesNothingBehind)
{
    testsupport::ScriptedDialogs dlg;
    WindowRig w;
    w.link.state = 0;
    w.engine.StoreFlightBtn(3, "");   // a race with two flights
    bool setupAgain = false;
    QObject::connect(&w.win, &TRaceCtrl::setupRequested, [&] { setupAgain = true; });
    w.controls.Action("ActnTestLamps").trigger();
    TTestLampsFrm* t = w.win.LampTest();
    ASSERT_NE(t, nullptr);
    t->SetPause(TPause::None());
    t->DoActivate();
    TRaceEngine& e = w.win.Engine();
    for (int n = 1; n <= 5; ++n)
        EXPECT_TRUE(e.Model().BtnFlight[n].Down) << n;
    w.rec.clear();
    t->btnStartTestClick();
    QStringList lit;
    for (int i = 0; i < 11; ++i) {
        t->TestTimerTimer();
        lit << t->sLampName;
    }
    EXPECT_EQ(lit.join(","), "B1,B2,B3,B4,B5,B6,C1,C2,C3,C4,B1");
    EXPECT_EQ(w.rec.all().mid(0, 4), (QStringList{"B1 ON", "B1 OFF", "B2 ON", "B2 OFF"}));
    EXPECT_EQ(t->TestStatusBar[0], "Flight 1");
    EXPECT_EQ(t->TestStatusBar[1], "Upper");

    w.rec.clear();
    t->Close();
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.rec.all().contains("ALL-OFF")) << "closing switches every lamp off";
    EXPECT_TRUE(setupAgain) << "opened from race control with sign-on closed";
    EXPECT_TRUE(e.Model().BtnFlight[1].Down);
    EXPECT_FALSE(e.Model().BtnFlight[3].Down) << "flight buttons as before the test";
    EXPECT_EQ(e.Model().BtnFlight[4].Tag, 0);
    EXPECT_FALSE(e.Model().Lamp("C1")->Visible);
}

TEST(LampTest, SpeedStartsTheTestAndStartEndsIt)
{
    testsupport::ScriptedDialogs dlg;
    WindowRig w;
    w.link.state = 0;
    w.controls.Action("ActnTestLamps").trigger();
    TTestLampsFrm* t = w.win.LampTest();
    ASSERT_NE(t, nullptr);
    t->SpeedClick(2);
    EXPECT_TRUE(t->TestTimer.Enabled());
    EXPECT_EQ(t->TestTimer.Interval(), 5000);
    dlg.answer(mrYes);   // "SignOn app is NOT Alive..." : start anyway
    w.controls.Button("ASTBtnStart").Click();
    QCoreApplication::processEvents();
    EXPECT_EQ(w.win.LampTest(), nullptr) << "START ended the lamp test";
    EXPECT_TRUE(w.model.isStarted);
    dlg.clear();
    w.controls.Action("ActnTestLamps").trigger();
    EXPECT_EQ(w.win.LampTest(), nullptr);
    EXPECT_EQ(dlg.texts().value(0), "Test lamps - only if Race NOT running AND SignIn is closed");
}

TEST(ShortenCourseWindow, AllAndSingleItemsExcludeEachOther)
{
    // Ticks as a finger gives them: the box that changes decides, whichever row is current.
    struct Case {
        const char* name;
        std::vector<int> ticks;     // rows ticked in turn (0 is "ALL")
        int currentRow;             // the row the list holds as current meanwhile
        QString checked;            // rows ticked afterwards, as "0 1 2" flags
    };
    const Case cases[] = {
        {"ALL alone", {0}, 0, "100"},
        {"a flight after ALL unticks ALL", {0, 1}, 0, "010"},
        {"ALL after a flight unticks the flight", {1, 0}, 1, "100"},
        {"two flights stay together", {1, 2}, 0, "011"},
        {"ALL after two flights", {1, 2, 0}, 2, "100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TShortenCourseWin win({"Lasers", "Toppers"});
        QListWidget* list = &testsupport::Child<QListWidget>(win, "ShortenListBox");
        ASSERT_EQ(list->count(), 3);
        EXPECT_EQ(list->item(1)->text(), "Lasers");
        EXPECT_EQ(list->item(2)->text(), "Toppers");
        list->setCurrentRow(c.currentRow);
        // A tap on the row (anywhere on it) ticks it.
        for (int row : c.ticks)
            Q_EMIT list->itemClicked(list->item(row));
        QString checked;
        for (int i = 0; i < list->count(); ++i)
            checked += list->item(i)->checkState() == Qt::Checked ? '1' : '0';
        EXPECT_EQ(checked, c.checked);
        EXPECT_EQ(win.Caption(), "Shorten Course");
    }
}

TEST(LampTest, RefusedWhileTheRaceClockRuns)
{
    // "Start Test" and choosing a speed both start the test.
    for (const auto& startIt : std::vector<std::function<void(TTestLampsFrm&)>>{
             [](TTestLampsFrm& t) { t.btnStartTestClick(); }, [](TTestLampsFrm& t) { t.SpeedClick(1); }}) {
        testsupport::ScriptedDialogs dlg;
        WindowRig w;
        TTestLampsFrm t(w.win.Engine(), false);
        w.clock.StartRaceTimer();
        startIt(t);
        EXPECT_EQ(dlg.texts().value(0), "Cannot test whilst a race is running!");
        EXPECT_FALSE(t.TestTimer.Enabled());
        w.clock.StopRaceTimer();
        startIt(t);
        EXPECT_TRUE(t.TestTimer.Enabled());
    }
}

TEST(RaceCtrlWindow, HidingGoFastWhileItRunsReturnsToRealTime)
{
    // Either entry that hides the "Go FAST" box ends a running Go FAST: a hidden box no longer
    // brings the clock back to real time before the next signal.
    for (const char* entry : {"ActnShowTestLbls", "ActnEnableGoFast"}) {
        WindowRig w;
        QAction* a = &w.controls.Action(entry);
        a->setEnabled(true);
        a->trigger();   // ticked: the box is shown
        ASSERT_TRUE(w.win.Engine().GoFastVisible) << a->text().toStdString();
        w.controls.FasterTime().click();
        EXPECT_EQ(w.clock.RaceTimer.Delay(), RaceTimerFastMs) << a->text().toStdString();
        a->trigger();   // unticked: the box is hidden
        EXPECT_EQ(w.clock.RaceTimer.Delay(), RaceTimerNormalMs) << a->text().toStdString();
        EXPECT_EQ(w.win.Engine().GoFastTag, 0) << a->text().toStdString();
        EXPECT_TRUE(w.clock.RaceTimer.Enabled()) << "the clock runs on in real time";
    }
}

namespace {

// A finger's press and release at `at` on `w`, as the window system hands them.
void Tap(QWidget& w, QPoint at)
{
    QPointer<QWidget> target(&w);
    for (const auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        if (!target)
            return;
        const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
        QMouseEvent e(type, at, w.mapToGlobal(at), Qt::LeftButton, held, {});
        QApplication::sendEvent(&w, &e);
    }
}

// A tap at `at` on `button`; the menu that opens (none: null) has the entry with `entry`'s text
// tapped, or is closed when there is no such entry.
QMenu* TapAndChoose(QToolButton& button, QPoint at, const QString& entry = {})
{
    QPointer<QMenu> opened;
    QTimer look;
    look.setInterval(0);
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || opened)
            return;
        opened = menu;
        for (QAction* a : menu->actions())
            if (a->text() == entry) {
                Tap(*menu, menu->actionGeometry(a).center());
                return;
            }
        menu->close();
    });
    look.start();
    Tap(button, at);
    QCoreApplication::processEvents();
    look.stop();
    if (opened && opened->isVisible())
        opened->close();
    return opened;
}

} // namespace

TEST(RaceCtrlWindow, ATapAnywhereOnAMenuButtonOpensItsMenu)
{
    // Dev, Training and 321Go each open their own menu from a tap on the middle of the button or
    // near either end of it, not only from the arrow at its side.
    WindowRig w;
    w.win.DoActivate();
    w.win.show();
    QCoreApplication::processEvents();
    for (const char* name : {"DevPopupImg", "TrainingPopUpImg", "starts321GoImg"}) {
        QToolButton& b = w.controls.MenuButton(name);
        EXPECT_GE(std::min(b.width(), b.height()), MinTouchHeight) << name;
        EXPECT_GE(QFontInfo(b.font()).pixelSize(), MinTouchMenuTextPx) << name;
        for (const QPoint at : {b.rect().center(), QPoint(4, b.height() / 2), QPoint(b.width() - 4, b.height() / 2)})
            EXPECT_EQ(TapAndChoose(b, at), b.menu()) << name << " at " << at.x();
    }
}

TEST(RaceCtrlWindow, TheDevMenuAsksForTheTestOptions)
{
    // Its first entry asks; Yes makes the training entries available, No takes them away.
    testsupport::ScriptedDialogs dlg;
    WindowRig w;
    w.win.DoActivate();
    w.win.show();
    QCoreApplication::processEvents();
    QToolButton& dev = w.controls.MenuButton("DevPopupImg");
    for (const int answer : {mrYes, mrNo}) {
        dlg.clear();
        dlg.answer(answer);
        EXPECT_EQ(TapAndChoose(dev, dev.rect().center(), "Enable Test Options"), dev.menu());
        EXPECT_EQ(dlg.texts(), QStringList{"Really enable test options?"});
        for (const char* entry : {"ActnShowTestLbls", "Actn20secsTestStart"})
            EXPECT_EQ(w.controls.Action(entry).isEnabled(), answer == mrYes) << entry;
    }
}

TEST(LampTest, EndedByStartKeepsTheFlightsTheOfficerChose)
{
    // START with the sign-on station off line ends an open lamp test; the window is not prepared
    // again, so a flight released before START stays out of the race.
    testsupport::ScriptedDialogs dlg;
    WindowRig w;
    w.link.state = 0;
    bool setupAgain = false;
    QObject::connect(&w.win, &TRaceCtrl::setupRequested, [&] { setupAgain = true; });
    w.controls.Flight(3).Click();   // Handicap leaves the race
    ASSERT_EQ(w.model.BtnFlight[3].Tag, 0);
    w.controls.Action("ActnTestLamps").trigger();
    ASSERT_NE(w.win.LampTest(), nullptr);
    w.win.LampTest()->DoActivate();
    dlg.answer(mrYes);   // "SignOn app is NOT Alive..." : start anyway
    w.controls.Button("ASTBtnStart").Click();
    QCoreApplication::processEvents();
    EXPECT_EQ(w.win.LampTest(), nullptr);
    EXPECT_FALSE(setupAgain);
    EXPECT_EQ(w.win.Engine().ActiveFlightButtons(), (std::vector<int>{1, 2}));
}

TEST(LampTest, ARacePreparedWhileTheTestIsOpenKeepsItsFlights)
{
    // Opened from the main window (no re-preparation on close): the race prepared meanwhile has
    // only flights 1 and 2; closing the test must not bring back the earlier race's flight 3.
    testsupport::ScriptedDialogs dlg;
    WindowRig w;
    TRaceEngine& e = w.win.Engine();
    auto* t = new TTestLampsFrm(e, false);
    t->setAttribute(Qt::WA_DeleteOnClose);
    t->DoActivate();
    e.ClearDownRaceCtrl();
    e.StoreFlightBtn(1, "Lasers");
    e.StoreFlightBtn(2, "Toppers");
    t->Close();
    QCoreApplication::processEvents();
    EXPECT_EQ(e.ActiveFlightButtons(), (std::vector<int>{1, 2}));
    EXPECT_FALSE(e.Model().BtnFlight[3].Down);
    EXPECT_FALSE(e.Model().Lamp("B5")->Visible);
    EXPECT_TRUE(e.Model().Lamp("B3")->Visible);
}

TEST(RaceCtrlWindow, ControlBoxStateBand)
{
    // Red with the officer's words while the box does not answer, green when it answers again;
    // large enough to read and to see from the start line.
    WindowRig w;
    w.win.DoActivate();
    w.win.show();
    EXPECT_FALSE(w.controls.Label("LblBoxState").isVisible());
    const QString lost = QString::fromUtf8("Control box not answering \u2014 lamps and horns may not be working");
    w.win.ShowBoxState(false, lost);
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.controls.Label("LblBoxState").isVisible());
    EXPECT_EQ(w.controls.Label("LblBoxState").text(), lost);
    EXPECT_GE(w.controls.Label("LblBoxState").height(), 44);
    EXPECT_TRUE(w.controls.Label("LblBoxState").styleSheet().contains("#B00000"));
    w.win.ShowBoxState(true, "Control box OK");
    EXPECT_TRUE(w.controls.Label("LblBoxState").styleSheet().contains("#006400"));
    EXPECT_EQ(w.controls.Label("LblBoxState").text(), "Control box OK");
}

// Places in failures as "x,y wxh".
inline void PrintTo(const QRect& r, std::ostream* os)
{
    *os << r.x() << ',' << r.y() << ' ' << r.width() << 'x' << r.height();
}

namespace {

// Where each control the officer taps or reads sits in the window.
std::map<std::string, QRect> controlPlaces(TRaceCtrl& win)
{
    const testsupport::TRaceCtrlDriver c(win);
    std::vector<std::pair<std::string, QWidget*>> controls{
        {"START", &c.Button("ASTBtnStart")},
        {"General RECALL", &c.Button("ASTBtnGenRecall")},
        {"Individual RECALL", &c.Button("ASTBtnIndivRecall")},
        {"GoTo Results", &c.Button("ASTBtnGoToResults")},
        {"Bell", &c.Button("ASTBtnBell")},
        {"Klaxon", &c.Button("ASTBtnKlaxon")},
        {"Close Window", &c.Button("ASTBtnDone")},
        {"Help", &c.Button("ASTbtnHelp")},
        {"Abandon", &c.Abandon()},
        {"race time", &c.Led("LedLblRaceTime")},
        {"time of day", &c.Led("LedLblTimeOfDay")},
        {"Next Start in", &c.Edit("edNextFlightTime")},
        {"Followed by", &c.Edit("edFollowedByTime")},
        {"Go FAST", &c.FasterTime()},
        {"database band", &c.Label("lblErrors")},
        {"control box band", &c.Label("LblBoxState")},
        {"training menu", &c.MenuButton("TrainingPopUpImg")},
    };
    for (int n = 1; n <= 5; ++n) {
        controls.emplace_back("flight " + std::to_string(n), &c.Flight(n));
        controls.emplace_back("flight time " + std::to_string(n), &c.FlightTime(n));
    }
    std::map<std::string, QRect> places;
    for (const auto& [name, w] : controls)
        places[name] = QRect(w->mapTo(&win, QPoint(0, 0)), w->size());
    return places;
}

} // namespace

TEST(RaceCtrlWindow, NothingMovesDuringARace)
{
    // Through START and the starts, while the control box's band comes and turns green, and while
    // the database band shows and goes, every control keeps its place; the bands' texts are read
    // whole.
    WindowRig w;
    // A club's flight names, as long as they come.
    const QStringList names{"", "Fast Handicap", "Slow Handicap", "Junior Handicap"};
    for (int n = 1; n <= 3; ++n)
        w.engine.StoreFlightBtn(n, names[n]);
    w.win.DoActivate();
    w.win.show();
    QCoreApplication::processEvents();
    const auto before = controlPlaces(w.win);
    const QString lost = QString::fromUtf8("Control box not answering \u2014 lamps and horns may not be working");
    const QString dbLost = "Lost connection to Database - race data is kept and written when it is back";
    struct Step {
        const char* what;
        std::function<void()> act;
    };
    const Step steps[] = {
        {"START", [&] { w.controls.Button("ASTBtnStart").Click(); }},
        {"the first start", [&] { while (w.rec.tick < Rig::at(3, 12)) w.postedSecond(); }},
        {"a general recall", [&] {
             w.win.ASTBtnGenRecallMouseDown();
             w.win.ASTBtnGenRecallMouseUp();
         }},
        {"the control box band", [&] { w.win.ShowBoxState(false, lost); }},
        {"the database band", [&] { w.win.ShowError(dbLost); }},
        {"every flight started", [&] {
             while (w.rec.tick < Rig::at(12, 31)) w.postedSecond();
             w.engine.ShowFinishCtrls(true);
         }},
        {"the box answers", [&] { w.win.ShowBoxState(true, "Control box OK"); }},
        {"the database is back", [&] { w.win.ClearErrorMsg(); }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        w.win.Render();
        QCoreApplication::processEvents();
        const auto after = controlPlaces(w.win);
        for (const auto& [name, place] : before)
            EXPECT_EQ(after.at(name), place) << name;
        for (QLabel* band : {&w.controls.Label("lblErrors"), &w.controls.Label("LblBoxState")}) {
            if (!band->isVisible())
                continue;
            if (band->wordWrap())
                EXPECT_LE(band->heightForWidth(band->width()), band->height()) << band->text().toStdString();
            else
                EXPECT_LE(band->sizeHint().width(), band->width()) << band->text().toStdString();
        }
    }
}
