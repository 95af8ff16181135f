// The windows on a touch screen in sunlight, checked by numbers: every target a finger hits at
// least 44 pixels high, the programme's selected row readable (4.5:1), race control's lamps and
// rows staying where they are while a race starts; and the questions that guard Abandon and
// "Reset ALL Races", the help window and the "Poll" indicator. RACEDAY_GRAB_DIR=<folder>
// writes each window checked as a PNG (to look at, never compared).
#include "tests/support/pictures.h"
#include "tests/support/widgetlookup.h"
#include "tests/support/kestrel/mwfixture.h"

#include "course/coursecreateform.h"
#include "course/core/data5.h"
#include "tests/support/kestrel/designerdriver.h"
#include "platform/ui/buttons.h"
#include "platform/image/colors.h"
#include "platform/ui/holdmenu.h"
#include "platform/ui/widgets.h"
#include "racecontrol/admindataform.h"
#include "racecontrol/controlboxform.h"
#include "racecontrol/helpwindow.h"
#include "racecontrol/lamptest.h"
#include "racecontrol/racesetup.h"
#include "racecontrol/shortencourse.h"
#include "tests/support/kestrel/controlboxfixture.h"
#include "kestrelcore/dm3.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QLayout>
#include <QListWidget>
#include <QTextBrowser>
#include <QMouseEvent>
#include <QSpinBox>
#include <QStyleOptionSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

using Col = TProgrammeGrid::Col;
using namespace platform;

namespace {

// Each window is kept as a picture under the name given; no assertion looks at the picture.
void snapshot(QWidget& w, const QString& name) { testsupport::KeepPicture(w, name); }

// Shows the window offscreen at its real size and lists what a finger can hit that is too small.
QStringList smallTargets(QWidget& w)
{
    // Shown first: isVisible is false for every child of a hidden window, so nothing would be
    // listed, and the processed events give the buttons their laid-out heights.
    w.show();
    QApplication::processEvents();
    QStringList small;
    // Only buttons and combo boxes are looked at; grid rows, menu actions, list items, line edits
    // and spin-box arrows are measured on their own below.
    for (QAbstractButton* b : w.findChildren<QAbstractButton*>())
        if (b->isVisible() && b->height() < MinTouchHeight)
            small << QStringLiteral("%1 \"%2\" %3 px").arg(b->objectName(), b->text()).arg(b->height());
    for (QComboBox* c : w.findChildren<QComboBox*>())
        if (c->isVisible() && c->height() < MinTouchHeight)
            small << QStringLiteral("%1 %2 px").arg(c->objectName()).arg(c->height());
    // An empty list passes; each entry reads like `BtnName "Caption" 30 px`, so a failure names
    // what is too small and by how much.
    return small;
}

// Adds nothing to the main-window fixture; every test here starts from its setup.
class ScreensTest : public mwtest::MainWindowFixture {};

} // namespace

TEST_F(ScreensTest, TouchTargetsOfTheWindowsAreAtLeast44PixelsHigh)
{
    startUpSetup();
    form->DoActivate();
    EXPECT_EQ(smallTargets(*form), QStringList());
    // Grid rows are drawn cells rather than child buttons, so smallTargets cannot see them and row
    // 1's height is checked directly.
    EXPECT_GE(mainControls().Grid().RowHeight(1), MinTouchHeight);
    snapshot(*form, "mainwindow");

    raceCtrl->DoActivate();
    EXPECT_EQ(smallTargets(*raceCtrl), QStringList());
    snapshot(*raceCtrl, "racecontrol");
    // Menu entries are actions, not child widgets, so their height comes from actionGeometry;
    // ensurePolished applies the style first, or the geometry may not be the one drawn.
    for (QToolButton* t : {&raceCtrlControls().MenuButton("DevPopupImg"), &raceCtrlControls().MenuButton("TrainingPopUpImg")}) {
        QMenu* m = t->menu();
        m->ensurePolished();
        for (QAction* a : m->actions())
            EXPECT_GE(m->actionGeometry(a).height(), MinTouchHeight) << a->text().toStdString();
    }

    // The three names become the window's list items, and each item's drawn rectangle must be a
    // finger high too.
    TShortenCourseWin shorten({"ILCA", "Solo", "Handicap"});
    shorten.DoActivate();
    EXPECT_EQ(smallTargets(shorten), QStringList());
    const auto& list = testsupport::Child<QListWidget>(shorten, "ShortenListBox");
    for (int i = 0; i < list.count(); ++i)
        EXPECT_GE(list.visualItemRect(list.item(i)).height(), MinTouchHeight);
    snapshot(shorten, "shortencourse");

    TTestLampsFrm lamps(race->Engine, true, raceCtrl.get());
    lamps.DoActivate();
    EXPECT_EQ(smallTargets(lamps), QStringList());
    snapshot(lamps, "lamptest");

    TDM3 dm3(nullptr, cbtest::commandFile());
    // The box form is given a source that yields no list, no pause and an action that does
    // nothing, so it opens without any hardware answering.
    TControlBoxForm box(dm3, {[] { return std::optional<QStringList>(); }, TPause::None(), [] {}});
    box.DoActivate();
    // The failure panel is shown by hand so its buttons are visible and counted; smallTargets
    // skips hidden ones.
    testsupport::Child<platform::TPanel>(box, "PnlCommsFAIL").show();
    EXPECT_EQ(smallTargets(box), QStringList());
    snapshot(box, "controlbox");

    // The admin menu exists only once the modules are bound, so the lookup below would fail
    // without this.
    ASSERT_TRUE(form->ModulesBound());   // the admin menu comes with the binding
    QMenu* admin = &testsupport::Child<QMenu>(*form, "Home_PopupMenu1");
    ASSERT_NE(admin, nullptr);
    admin->ensurePolished();
    for (QAction* a : admin->actions()) {
        // Separators are lines, not targets, and are left out of the height check.
        if (!a->isSeparator()) {
            EXPECT_GE(admin->actionGeometry(a).height(), MinTouchHeight) << a->text().toStdString();
        }
    }

    dialogs.clear();
    // Topic 8 opens the help window, which is then measured like the others.
    form->ShowHelpTopic(8);
    THelpWindow* help = form->HelpWindow();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(smallTargets(*help), QStringList());
    snapshot(*help, "help");

    // The course designer: its buttons, lists, fields and the flights grid's rows, and what it
    // asks in its dialogs. The designer's layout still fits its design surface.
    TDM5 dm5(dm1->DBConnections, dm1->DBConnections.DB1);
    TCourseDesign design(dm5);
    const coursetest::DesignerWidgets ui(design);
    // 1280 by 720 is the size every designer check below is made at; the flights-grid placement
    // assertions hold only for that size.
    design.resize(1280, 720);
    // Without this click the design buttons stay hidden and smallTargets would skip them.
    ui.BitBtnMore->click();   // the design buttons shown too
    EXPECT_EQ(smallTargets(design), QStringList());
    for (QLineEdit* e : design.findChildren<QLineEdit*>()) {
        if (e->isVisible()) {
            EXPECT_GE(e->height(), MinTouchHeight) << e->objectName().toStdString();
        }
    }
    for (int r = 0; r < ui.ACGFlights->rowCount(); ++r)
        EXPECT_GE(ui.ACGFlights->rowHeight(r), MinTouchHeight) << "flight row " << r;
    // The flights grid is placed through its parent, so the parent's rectangle must lie inside the
    // design surface and overlap neither the OK button, the mark-park panel nor the race-info
    // panel.
    const QRect flights = ui.ACGFlights->parentWidget()->geometry();
    EXPECT_TRUE(ui.Client->rect().contains(flights));
    for (QWidget* below : {static_cast<QWidget*>(ui.btnFlightInfoOK), ui.pnlMarkPark})
        EXPECT_FALSE(flights.intersects(below->geometry())) << below->objectName().toStdString();
    EXPECT_FALSE(flights.intersects(ui.pnlRaceInfo->geometry()));
    snapshot(design, "coursedesigner");
    // The designer is hidden before its dialogs are shown and measured one at a time.
    design.hide();
    for (TForm* dialog : std::initializer_list<TForm*>{ui.GateMarkForm, ui.CompassForm}) {
        EXPECT_EQ(smallTargets(*dialog), QStringList()) << dialog->objectName().toStdString();
        snapshot(*dialog, dialog->objectName());
    }
    // The wind direction is turned only by the spin box's arrows: each a finger's size.
    QSpinBox* spin = coursetest::CompassWidgets(*ui.CompassForm).spinDirection;
    // The option is filled as the spin box would fill it to draw itself, both arrows enabled, so
    // the style returns the arrow rectangles actually drawn.
    QStyleOptionSpinBox opt;
    opt.initFrom(spin);
    opt.frame = true;
    opt.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown | QStyle::SC_SpinBoxFrame | QStyle::SC_SpinBoxEditField;
    opt.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
    for (auto arrow : {QStyle::SC_SpinBoxUp, QStyle::SC_SpinBoxDown}) {
        const QRect r = spin->style()->subControlRect(QStyle::CC_SpinBox, &opt, arrow, spin);
        // Four pixels are allowed because the arrows sit inside the box's frame.
        EXPECT_GE(r.height(), MinTouchHeight - 4) << int(arrow);   // inside the box's frame
        EXPECT_GE(r.width(), MinTouchHeight - 4) << int(arrow);
        // The value is read again for each arrow: a value of 90 goes to 105 on Up, then from 105
        // back to 90 on Down.
        const int before = spin->value();
        const QPoint p = r.center();
        QMouseEvent press(QEvent::MouseButtonPress, p, spin->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, p, spin->mapToGlobal(p), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        // A press and a release at the arrow's centre is one tap; the spin box steps by 15 per
        // tap.
        QApplication::sendEvent(spin, &press);
        QApplication::sendEvent(spin, &release);
        EXPECT_EQ(spin->value(), before + (arrow == QStyle::SC_SpinBoxUp ? 15 : -15));
    }
    // The dialogs were shown by smallTargets and are hidden again here.
    for (TForm* dialog : std::initializer_list<TForm*>{ui.GateMarkForm, ui.CompassForm})
        dialog->hide();
}

TEST_F(ScreensTest, SelectedProgrammeRowReadsInSunlight)
{
    // The programme's text colours: grey, red (scored), medium grey (finished, abandoned), black.
    for (TColor text : {clGray, clRed, clMedGray, clBlack, clWindowText}) {
        // Each programme text colour is paired with the selection colour the grid picks for it,
        // and every pair must reach the 4.5:1 contrast ratio.
        const TColor selection = TStringGrid::SelectionColorFor(text);
        EXPECT_GE(ContrastRatio(text, selection), 4.5) << ColorToString(text).toStdString();
    }
    startUpSetup();
    tap(1, Col::colNextRace);
    form->DoActivate();
    form->show();
    QApplication::processEvents();
    snapshot(mainControls().Grid(), "programme-selected");
    // The selected row as drawn: its background against its text colour.
    const int row = mainControls().Grid().Row();
    ASSERT_EQ(row, 1);
    const QRect cell = mainControls().Grid().visualRect(mainControls().Grid().model()->index(row, 2));
    const QImage img = mainControls().Grid().viewport()->grab(cell).toImage();
    // Pixel (2,2) lies inside the cell's padding, before any text, so it is taken as the
    // background the selection drew.
    const TColor drawnBackground = FromQColor(img.pixelColor(2, 2));
    const TColor text = form->Day().Programme().CellFontColor(row, Col(2));
    EXPECT_GE(ContrastRatio(text, drawnBackground), 4.5) << ColorToString(drawnBackground).toStdString();
    // The rows not selected, on the grid's white.
    for (int r = 1; r < mainControls().Grid().RowCount(); ++r)
        for (Col c : {Col::colEventName, Col::colRaceStatus})
            EXPECT_GE(ContrastRatio(form->Day().Programme().CellFontColor(r, c), clWhite), 4.5) << "row " << r;
}

TEST_F(ScreensTest, ProgrammeTickBoxesAreDrawnAtTouchSize)
{
    startUpSetup();
    tap(1, Col::colNextRace);
    tap(1, Col::colOpenSignIn);
    form->show();
    QApplication::processEvents();
    TStringGrid& g = mainControls().Grid();
    snapshot(g, "programme-tickboxes");
    for (const char* column : {"Next Race", "Open SignIn"}) {
        // Row 1 has both boxes ticked by the taps above and row 2 neither, so a ticked and an
        // unticked box are both measured.
        for (int row : {1, 2}) {   // ticked, unticked
            SCOPED_TRACE(QString("%1 row %2").arg(column).arg(row).toStdString());
            const QRect cell = g.visualRect(g.model()->index(row, g.ColumnByName(column)));
            ASSERT_GE(g.RowHeight(row), MinTouchHeight);
            // The box as drawn: the extent of what differs from the cell's own background.
            const QImage img = g.viewport()->grab(cell).toImage();
            const QColor bg = img.pixelColor(2, 2);
            int left = img.width(), right = -1, top = img.height(), bottom = -1;
            // A two-pixel margin is left out on each side so the cell's grid lines are not counted
            // as part of the box.
            for (int y = 2; y < img.height() - 2; ++y)
                for (int x = 2; x < img.width() - 2; ++x) {
                    const QColor c = img.pixelColor(x, y);
                    // A pixel counts as the box when its red, green and blue differ from the
                    // background by more than 60 in all: on white, grey (200,200,200) differs by
                    // 165 and counts, (240,240,240) differs by 45 and does not.
                    if (std::abs(c.red() - bg.red()) + std::abs(c.green() - bg.green()) + std::abs(c.blue() - bg.blue()) > 60) {
                        left = std::min(left, x);
                        right = std::max(right, x);
                        top = std::min(top, y);
                        bottom = std::max(bottom, y);
                    }
                }
            // right stays -1 when no pixel differed, that is, when nothing was drawn in the cell.
            ASSERT_GE(right, 0) << "no box drawn";
            // One pixel less than the indicator size is allowed for anti-aliased edges.
            EXPECT_GE(right - left + 1, TouchIndicatorSize - 1);
            EXPECT_GE(bottom - top + 1, TouchIndicatorSize - 1);
            // In the middle of the cell.
            EXPECT_LE(std::abs((left + right) / 2 - img.width() / 2), 2);
            EXPECT_LE(std::abs((top + bottom) / 2 - img.height() / 2), 2);
        }
    }
}

TEST_F(ScreensTest, RaceControlKeepsItsLayoutWhileTheRaceStarts)
{
    startUpSetup();
    tap(1, Col::colNextRace);
    tap(1, Col::colOpenSignIn);
    form->Day().SetupRaceControl();
    race->Engine.ShowStartBtnStatus();   // as the main window does when it opens race control
    // With the wait for the clock's second made empty, START returns at once instead of waiting on
    // the real clock.
    race->Engine.WaitForClockSecond = [] {};
    // At the window's least size, the layout's own minimum must still fit, or rows would overlap.
    raceCtrl->resize(TRaceCtrl::MinWidth, TRaceCtrl::MinHeight);
    raceCtrl->show();
    raceCtrl->DoActivate();
    QApplication::processEvents();
    // Every row has its room at the window's least size: nothing is squeezed over another.
    EXPECT_LE(raceCtrl->layout()->minimumSize().height(), TRaceCtrl::MinHeight);
    EXPECT_LE(raceCtrl->layout()->minimumSize().width(), TRaceCtrl::MinWidth);
    EXPECT_EQ(raceCtrlControls().Flight(1).Caption(), "ILCA");
    // The flight's clock under its lamps is there in full.
    EXPECT_TRUE(raceCtrlControls().FlightTime(1).isVisible());
    EXPECT_GE(raceCtrlControls().FlightTime(1).height(), raceCtrlControls().FlightTime(1).sizeHint().height());
    // The clock must end inside its flight panel's contents, not clipped at the panel's bottom
    // edge.
    EXPECT_LE(raceCtrlControls().FlightTime(1).geometry().bottom(), raceCtrlControls().FlightPanel(1).contentsRect().bottom())
        << raceCtrlControls().FlightTime(1).geometry().bottom() << " " << raceCtrlControls().FlightTime(1).text().toStdString();
    EXPECT_GE(ContrastRatio(raceCtrlControls().Flight(1).FontColor(), raceCtrlControls().Flight(1).ColorDown()), 4.5);
    // START reads "Ready" on its own green.
    EXPECT_EQ(raceCtrlControls().Button("ASTBtnStart").Caption(), "START\nReady") << raceCtrlControls().Button("ASTBtnStart").Caption().toStdString();
    EXPECT_EQ(raceCtrlControls().Button("ASTBtnStart").Color(), raceCtrl->Model().ASTBtnStart.StatusColor);
    EXPECT_GE(ContrastRatio(raceCtrlControls().Button("ASTBtnStart").FontColor(), raceCtrlControls().Button("ASTBtnStart").Color()), 4.5);
    snapshot(*raceCtrl, "racecontrol-ready");
    // Positions are mapped into race-control coordinates, so a parent that moves shows as a change
    // too; the order is fixed so two lists compare entry by entry.
    auto geometryOf = [&] {
        QList<QRect> g;
        for (QWidget* w : std::initializer_list<QWidget*>{&raceCtrlControls().Button("ASTBtnStart"), &raceCtrlControls().Button("ASTBtnGenRecall"),
                                                           &raceCtrlControls().Button("ASTBtnDone"), &raceCtrlControls().Abandon(),
                                                           &raceCtrlControls().FlightStatus(1), &raceCtrlControls().Led("LedLblRaceTime")})
            g << QRect(w->mapTo(raceCtrl.get(), QPoint(0, 0)), w->size());
        for (TLampShape* l : raceCtrlControls().Lamps())
            g << QRect(l->mapTo(raceCtrl.get(), QPoint(0, 0)), l->size());
        return g;
    };
    const QList<QRect> before = geometryOf();
    for (TLampShape* l : raceCtrlControls().Lamps())
        EXPECT_EQ(l->size(), QSize(TRaceCtrl::LampSize, TRaceCtrl::LampSize));

    // With the sign-on state at 21, START asks no question and returns 1, as in the race-start
    // cases.
    dm2->SignOnPC_State = 21;
    dialogs.clear();
    ASSERT_EQ(testsupport::StartWithStationAnswering(race->Engine, *dm2), 1);
    raceCtrl->Render();
    QApplication::processEvents();
    // The caption changes from Ready to the count shown under START once the sequence runs.
    EXPECT_EQ(raceCtrlControls().Button("ASTBtnStart").Caption(), "START\n10");
    snapshot(*raceCtrl, "racecontrol-countdown");
    // The first start and the next-start rows showing move nothing.
    dm1->RaceModel.NextFlight.Visible = true;
    dm1->RaceModel.NextFlight.FlightCaption = "Solo";
    dm1->RaceModel.NextFlight.TimeText = "00:03:00";
    race->Engine.ShowFlightStarted(1);
    raceCtrl->Render();
    QApplication::processEvents();
    EXPECT_EQ(raceCtrlControls().FlightStatus(1).text(), "Started");
    EXPECT_EQ(geometryOf(), before);
    snapshot(*raceCtrl, "racecontrol-started");
    // The race timer and the noise timer are stopped, so nothing keeps running after the test.
    dm1->RaceClock.StopRaceTimer();
    race->Sounds.NoiseTimer.SetEnabled(false);
}

TEST_F(ScreensTest, AbandonAndResetAskFirst)
{
    startUpSetup();
    tap(1, Col::colNextRace);
    tap(1, Col::colOpenSignIn);
    form->Day().SetupRaceControl();

    // Race control: No keeps the window and the race.
    bool abandonAsked = false;
    // The signal tells whether race control passed the abandon on; with No it must not.
    QObject::connect(raceCtrl.get(), &TRaceCtrl::abandonRequested, [&] { abandonAsked = true; });
    raceCtrl->DoActivate();
    dialogs.clear();
    dialogs.answer(mrNo);
    raceCtrlControls().Abandon().Click();
    EXPECT_TRUE(dialogs.texts().value(0).startsWith("Abandon this race?"));
    EXPECT_FALSE(abandonAsked);
    // mrNone means race control was not closed by the refused abandon.
    EXPECT_EQ(raceCtrl->ModalResult(), mrNone);

    // The main window: No leaves the race as it is; Yes abandons it.
    mainControls().Button("ASTbtnAbandon").setEnabled(true);
    dialogs.clear();
    dialogs.answer(mrNo);
    mainControls().Button("ASTbtnAbandon").Click();
    EXPECT_EQ(dialogs.texts(), QStringList{"Abandon this race?\n\rAll lamps go off, three klaxons sound and the "
                                           "sign-on station is told."});
    EXPECT_NE(racStatus("Sunday Series", 1), "abandoned");
    // After No the button must not stay down, or it would read as abandoned.
    EXPECT_FALSE(mainControls().Button("ASTbtnAbandon").Down());
    dialogs.clear();
    dialogs.answer(mrYes);
    // The second question, about deleting helms, is answered No ahead of the click.
    confirm(false);   // "Delete all Helms?": No
    mainControls().Button("ASTbtnAbandon").Click();
    EXPECT_EQ(racStatus("Sunday Series", 1), "abandoned");

    // "Reset ALL Races": No resets nothing.
    db->exec("UPDATE tblraces SET racStatus = 'abandoned' WHERE racDate = CURDATE()");
    TRaceSetupDlg setup(*dm1);
    dialogs.clear();
    dialogs.answer(mrNo);
    testsupport::Child<platform::TButton>(setup, "btnResetALLRaceStatus").Click();
    EXPECT_TRUE(dialogs.texts().value(0).startsWith("Reset ALL races of "));
    EXPECT_EQ(db->value("SELECT COUNT(*) FROM tblraces WHERE racDate = CURDATE() AND racStatus <> 'abandoned'"), "0");
    dialogs.clear();
    dialogs.answer(mrYes);
    testsupport::Child<platform::TButton>(setup, "btnResetALLRaceStatus").Click();
    EXPECT_EQ(db->value("SELECT COUNT(*) FROM tblraces WHERE racDate = CURDATE() AND racStatus <> 'not started'"), "0");
}

TEST_F(ScreensTest, HelpPollIndicatorAndPressAndHold)
{
    // Every help topic Kestrel's windows ask for has a page of its own.
    QDir().mkpath(folder.file("data/help"));
    for (int topic : {1, 3, 6, 8})
        folder.copyData("help/" + QString::number(topic) + ".html");
    for (int topic : {1, 3, 6, 8}) {
        form->ShowHelpTopic(topic);
        ASSERT_NE(form->HelpWindow(), nullptr);
        EXPECT_TRUE(form->HelpWindow()->isVisible());
        EXPECT_FALSE(testsupport::Child<QTextBrowser>(*form->HelpWindow(), "HelpPage").toPlainText().contains("No help page")) << topic;
    }
    snapshot(*form->HelpWindow(), "help-racecontrol");
    form->ShowHelpTopic(99);
    EXPECT_TRUE(testsupport::Child<QTextBrowser>(*form->HelpWindow(), "HelpPage").toPlainText().contains("No help page"));

    // The "Poll" indicator follows the polling.
    dm2->StopPolling();
    dm2->StartPolling();
    EXPECT_EQ(raceCtrlControls().Label("sbPollStatus").text(), "Poll ON");
    dm2->StopPolling();
    EXPECT_EQ(raceCtrlControls().Label("sbPollStatus").text(), "Poll OFF");

    // A press held on the main window opens the admin menu as a right-click does: it asks for
    // the password.
    dialogs.clear();
    // The password prompt the menu raises is answered with Cancel, so only that a dialog appeared
    // is checked.
    dialogs.cancelInput();
    {
        const QPointF at(4, 4);
        QMouseEvent press(QEvent::MouseButtonPress, at, form->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form.get(), &press);
        auto* hold = form->findChild<platform::THoldForMenu*>("holdForAdminMenu");
        ASSERT_TRUE(hold && hold->Holding());
        // The hold's timer is ticked directly instead of waiting out its time.
        hold->Timer().Tick();   // the hold's time is up
        QMouseEvent release(QEvent::MouseButtonRelease, at, form->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(form.get(), &release);
    }
    EXPECT_FALSE(dialogs.shown().empty());
}

TEST_F(ScreensTest, ATapHeldThroughAWaitAndNotTakenIsSaidOnTheWindowInFront)
{
    // A tap held while the server was waited for, meant for a window a box has covered since: the
    // officer reads that it was not taken, and taps again.
    startUpSetup();
    form->show();
    QApplication::processEvents();
    // The signal is emitted as the call runner would after refusing a tap, and the notice must
    // appear with the window's events processed.
    Q_EMIT dm1->DBConnections.CallRunner.inputRefused();
    QApplication::processEvents();
    QLabel* strip = nullptr;
    // The notice strip is a top-level widget, found by its name among the visible ones.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "noticeStrip" && w->isVisible())
            strip = qobject_cast<QLabel*>(w);
    ASSERT_NE(strip, nullptr) << "the tap not taken is not said";
    EXPECT_EQ(strip->text(), TDBSession::TapNotTakenText());
}

TEST_F(ScreensTest, AWaitForTheDatabaseIsSaidBesideTheDialogInFrontAndMovesNothing)
{
    startUpSetup();
    form->show();
    // A modal dialog at a known place stands in front, so where the notice goes relative to it can
    // be checked.
    QDialog dialog(form.get());
    dialog.setModal(true);
    dialog.setGeometry(300, 120, 600, 400);
    dialog.show();
    QApplication::processEvents();
    auto placeOf = [&](QWidget* w) { return QRect(w->mapTo(form.get(), QPoint(0, 0)), w->size()); };
    // The button's place is kept to show that the notice does not push the window's contents.
    const QRect check = placeOf(&mainControls().Button("BtnHome_TestComms"));

    Q_EMIT dm1->DBConnections.CallRunner.slowServer(true);
    QApplication::processEvents();
    QLabel* strip = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "noticeStrip" && w->isVisible())
            strip = qobject_cast<QLabel*>(w);
    ASSERT_NE(strip, nullptr) << "the wait is not said";
    EXPECT_TRUE(strip->text().startsWith(TDBSession::WaitingText())) << strip->text().toStdString();
    // beside the dialog in front, never over its text: just above it, as wide as it is
    EXPECT_FALSE(strip->geometry().intersects(dialog.frameGeometry())) << "the notice covers the dialog";
    // A QRect's bottom is its top plus height minus one, so bottom + 1 equal to the dialog's top
    // means the strip touches it from above.
    EXPECT_EQ(strip->geometry().bottom() + 1, dialog.frameGeometry().top()) << "not just above the dialog in front";
    EXPECT_EQ(strip->width(), dialog.width());
    EXPECT_GE(strip->height(), MinTouchHeight);
    {
        // The text against its background, as drawn: the pixel furthest from the corner's colour.
        const QImage img = strip->grab().toImage();
        // The corner pixel is taken as the strip's background, and the pixel differing most from
        // it as the text colour.
        const QColor bg = img.pixelColor(1, 1);
        QColor fg = bg;
        int best = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                const int d = std::abs(c.red() - bg.red()) + std::abs(c.green() - bg.green()) + std::abs(c.blue() - bg.blue());
                if (d > best) {
                    best = d;
                    fg = c;
                }
            }
        EXPECT_GE(ContrastRatio(RGB(fg.red(), fg.green(), fg.blue()), RGB(bg.red(), bg.green(), bg.blue())), 4.5);
    }
    EXPECT_EQ(placeOf(&mainControls().Button("BtnHome_TestComms")), check) << "the error line moved the window's buttons";

    // When the slow-server state ends the strip hides, and the button must still be where it was.
    Q_EMIT dm1->DBConnections.CallRunner.slowServer(false);
    QApplication::processEvents();
    EXPECT_FALSE(strip->isVisible());
    EXPECT_EQ(placeOf(&mainControls().Button("BtnHome_TestComms")), check);
}

TEST_F(ScreensTest, ATapOnTheCoursePictureOnlyEnlargesItAndItGoesBackIntoItsPlace)
{
    startUpSetup();
    form->show();
    QApplication::processEvents();
    auto placeOf = [&](QWidget* w) { return QRect(w->mapTo(form.get(), QPoint(0, 0)), w->size()); };
    // The course panel's place before any tap, to which the second tap must return it exactly.
    const QRect small = placeOf(&mainControls().Panel("PnlCourse"));
    // A press and a release on the course picture: the same press reaches the main window, which
    // would otherwise start the hold that opens the admin menu.
    auto tapPicture = [&] {
        const QPointF at(20, 20);
        for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(t, at, mainControls().Label("CourseMimic").mapToGlobal(at), Qt::LeftButton,
                          t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(&mainControls().Label("CourseMimic"), &e);
        }
        QApplication::processEvents();
        // The press reached the window, yet no press-and-hold is left running to ask for the admin password.
        auto* hold = form->findChild<platform::THoldForMenu*>("holdForAdminMenu");
        ASSERT_TRUE(hold);
        EXPECT_FALSE(hold->Holding());
    };
    tapPicture();
    EXPECT_GT(mainControls().Panel("PnlCourse").width(), small.width());
    tapPicture();
    EXPECT_EQ(placeOf(&mainControls().Panel("PnlCourse")), small);
    // Back in place, the panel shares its parent with the results button again instead of staying
    // in the enlarged one.
    EXPECT_EQ(mainControls().Panel("PnlCourse").parentWidget(), mainControls().Button("ASTBtnShowResults").parentWidget());
    // No visible button may lie under the picture's small place.
    for (QAbstractButton* b : form->findChildren<QAbstractButton*>())
        if (b->isVisible())
            EXPECT_FALSE(placeOf(b).intersects(small)) << b->objectName().toStdString() << " under the picture";
}

TEST_F(ScreensTest, AdminDataAskedForFromRaceControlOpensAboveIt)
{
    startUpSetup();
    form->show();
    // Race control is made application-modal, as when it is open, so a window outside it would
    // take no taps.
    raceCtrl->setWindowModality(Qt::ApplicationModal);
    raceCtrl->show();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeModalWidget(), raceCtrl.get());
    raceCtrlControls().Action("ShowAdminData1").trigger();
    QApplication::processEvents();
    // A window of the modal race control's own stands above it and takes taps.
    auto* admin = raceCtrl->findChild<TAdminDataForm*>();
    ASSERT_NE(admin, nullptr) << "the admin data opened behind race control";
    EXPECT_TRUE(admin->isVisible());
    EXPECT_TRUE(admin->isWindow());
    raceCtrl->hide();
}

TEST_F(ScreensTest, TheSignOnButtonTheStartRefusalNamesIsAtTheLeft)
{
    startUpSetup();
    form->show();
    QApplication::processEvents();
    // START's refusal sends the officer to the sign-on connection button at the left.
    ASSERT_TRUE(mainControls().Button("BtnHome_SOStatus").isVisible());
    // The button's centre must be in the left half of the main window.
    EXPECT_LT(mainControls().Button("BtnHome_SOStatus").mapTo(form.get(), mainControls().Button("BtnHome_SOStatus").rect().center()).x(), form->width() / 2);
}

// The control box's band has a room of its own on both windows: showing it, red or green, moves
// nothing the officer is about to touch.
TEST_F(ScreensTest, TheControlBoxBandMovesNothingWhenItShows)
{
    startUpSetup();
    form->show();
    form->DoActivate();
    raceCtrl->show();
    raceCtrl->DoActivate();
    QApplication::processEvents();
    auto placeOf = [](QWidget& w, QWidget& window) { return QRect(w.mapTo(&window, QPoint(0, 0)), w.size()); };
    auto mainPlaces = [&] {
        QList<QRect> g;
        for (QWidget* w : std::initializer_list<QWidget*>{&mainControls().Button("BtnHome_SOStatus"),
                                                           &mainControls().Button("BtnHome_TestComms"),
                                                           &mainControls().Grid()})
            g << placeOf(*w, *form);
        return g;
    };
    auto raceCtrlPlaces = [&] {
        QList<QRect> g;
        for (QWidget* w : std::initializer_list<QWidget*>{&raceCtrlControls().Button("ASTBtnStart"),
                                                           &raceCtrlControls().Button("ASTBtnDone"),
                                                           &raceCtrlControls().Abandon()})
            g << placeOf(*w, *raceCtrl);
        return g;
    };
    const QList<QRect> mainBefore = mainPlaces();
    const QList<QRect> raceCtrlBefore = raceCtrlPlaces();
    // Red then green: both states are shown on both windows, and every watched place must equal
    // the one taken before either showed.
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "green" : "red");
        const QString text = ok ? QStringLiteral("Control box answering again") : TDM3::BoxNotAnsweringText();
        form->ShowBoxState(ok, text);
        raceCtrl->ShowBoxState(ok, text);
        QApplication::processEvents();
        EXPECT_TRUE(testsupport::Child<QLabel>(*form, "LblBoxState").isVisible());
        EXPECT_EQ(mainPlaces(), mainBefore);
        EXPECT_EQ(raceCtrlPlaces(), raceCtrlBefore);
    }
}
