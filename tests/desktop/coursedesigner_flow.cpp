// The race officer's course on the screen, by taps alone: on the demo day, race 1 is made the next
// race, Create Course opens the designer, marks are dragged out of the mark park onto the lake,
// the start line, the course, a THRU gate and the finish are set by taps, the course is drawn, the
// laps are set to 3 on the designer's number pad, the race and the flights are checked and the
// course is published; the picture (with its 3 laps, also in the web folder's copy and the stored
// row) shows on the main window. Opened again, the designer asks once whether to keep the course,
// and the kept course is published again under the next number.
// By the X server's own pointer: a tap on a rounding side, a long drag of the THRU panel and a tap
// on a mark each do what they do and open no menu; a press held still on the open lake opens the
// designer's menu (entries a finger high) and adds nothing to the course. A start line on one mark
// is refused, and the drawn course keeps the line before. On the officer's 1280x720 screen a THRU
// mark list opens whole beside its row, and a tap on a mark chooses it.
#include "tests/desktop/bench.h"
#include "tests/desktop/pointer.h"
#include "tests/desktop/screenarea.h"
#include "tests/support/kestrel/designerfixture.h"

#include "course/coursecreateform.h"
#include "course/coursegatemarkfrm.h"
#include "course/coursekeys.h"
#include "course/core/data5.h"
#include "platform/ui/buttons.h"
#include "platform/ui/formkeys.h"
#include "platform/ui/holdmenu.h"
#include "platform/ui/touchkeyboard.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

using namespace desktop;

namespace {

// The markers of a JPEG file up to its first scan, and the values of its quantisation tables.
struct JpegHeader {
    bool progressive = false;
    std::vector<int> quantisers;
};

JpegHeader ReadJpegHeader(const QString& path)
{
    QFile f(path);
    JpegHeader h;
    if (!f.open(QIODevice::ReadOnly))
        return h;
    const QByteArray b = f.readAll();
    auto at = [&](qsizetype i) { return i < b.size() ? int(uchar(b[i])) : 0; };
    qsizetype i = 2;   // after SOI
    while (i + 4 <= b.size() && at(i) == 0xFF && at(i + 1) != 0xDA) {
        const int marker = at(i + 1);
        const qsizetype length = (at(i + 2) << 8) | at(i + 3);
        if (marker == 0xC2)
            h.progressive = true;
        if (marker == 0xDB)
            for (qsizetype t = i + 4; t < i + 2 + length;) {
                const bool wide = at(t) >> 4;
                for (int k = 0; k < 64; ++k)
                    h.quantisers.push_back(wide ? (at(t + 1 + 2 * k) << 8) | at(t + 2 + 2 * k) : at(t + 1 + k));
                t += 1 + (wide ? 128 : 64);
            }
        i += 2 + length;
    }
    return h;
}

// How far two pictures of one size differ: the mean difference of their grey levels.
double Difference(const QImage& a, const QImage& b)
{
    const QImage ga = a.convertToFormat(QImage::Format_Grayscale8), gb = b.convertToFormat(QImage::Format_Grayscale8);
    if (ga.size() != gb.size() || ga.isNull())
        return 255;
    double sum = 0;
    for (int y = 0; y < ga.height(); ++y)
        for (int x = 0; x < ga.width(); ++x)
            sum += std::abs(int(ga.pixelColor(x, y).red()) - int(gb.pixelColor(x, y).red()));
    return sum / (ga.width() * ga.height());
}

// The hold's time passes (its timer ticked, not waited for). A menu it opens is noted with the
// heights of its entries and closed, also when it runs a loop of its own.
struct HeldMenu {
    bool opened = false;
    std::vector<int> entryHeights;
};
HeldMenu HoldTimeUp(platform::THoldForMenu& hold)
{
    HeldMenu seen;
    QTimer look;
    look.setInterval(0);
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            seen.opened = true;
            for (QAction* a : menu->actions())
                if (!a->isSeparator())
                    seen.entryHeights.push_back(menu->actionGeometry(a).height());
            menu->close();
        }
    });
    look.start();
    hold.Timer().Tick();
    WaitUntil([] { return !QApplication::activePopupWidget(); });
    return seen;
}

class DesignerOnTheScreen : public mwtest::CourseDesignerFixture {
protected:
    void SetUp() override
    {
        CourseDesignerFixture::SetUp();
        if (IsSkipped())
            return;
        platform::setDialogService(nullptr);   // real boxes
    }
    void TearDown() override
    {
        CloseModalWindows();
        if (form)
            form->hide();
        CourseDesignerFixture::TearDown();
    }

    TMarkShape& mark(const QString& name)
    {
        for (TMarkShape* s : coursetest::DesignerWidgets(*design).MarkShapes)
            if (s->objectName() == "Mark" + name)
                return *s;
        ADD_FAILURE() << "no mark " << name.toStdString();
        return *coursetest::DesignerWidgets(*design).MarkShapes.front();
    }
    QWidget& child(const char* name)
    {
        QWidget* w = design->findChild<QWidget*>(QString::fromLatin1(name));
        EXPECT_TRUE(w) << name;
        return w ? *w : *design;
    }
    // The gate dialog for `title` answered with these marks.
    void gate(const QString& title, const QString& from, const QString& to)
    {
        answers.Then(title, [from, to](QWidget& w) {
            const coursetest::GateMarkWidgets g(static_cast<TGateMarkForm&>(w));
            Choose(*g.comboMarkFrom, from);
            Choose(*g.comboMarkTo, to);
            Tap(*g.btnOK);
        });
    }
    // After a box closed over the designer: the window manager gives the designer the focus back.
    void backOnTheDesigner()
    {
        EXPECT_TRUE(WaitFor("the designer active again", [this] { return design->isActiveWindow(); }));
    }
    // Start A-B and finish C-D set in their panels, then the marks E, F and G tapped into the list.
    void startFinishAndThreeMarks()
    {
        gate("Create a Start line", "A", "B");
        Tap(child("pnlCourseStart"), {20, 25});
        answers.Done();
        gate("Create a Finish line", "C", "D");
        Tap(child("pnlCourseFinish"), {20, 25});
        answers.Done();
        backOnTheDesigner();
        for (const char* m : {"E", "F", "G"})
            Tap(mark(m));
        ASSERT_EQ(design->Model.List[3], "G");
    }
    // Race Info OK, Flight Info OK and Publish Course, with the boxes each one shows.
    void checkAndPublish()
    {
        answers.Press("Please check the Flight Info", "OK");
        Tap(*coursetest::DesignerWidgets(*design).btnRaceInfoOK);
        answers.Done();
        backOnTheDesigner();
        EXPECT_TRUE(design->Model.RaceInfoValid) << "the box closing must not undo the check";

        answers.Press("All looks good!", "OK");
        Tap(*coursetest::DesignerWidgets(*design).btnFlightInfoOK);
        answers.Done();
        backOnTheDesigner();
        EXPECT_TRUE(design->Model.RaceInfoValid);
        EXPECT_TRUE(design->Model.FlightInfoValid);
        ASSERT_TRUE(coursetest::DesignerWidgets(*design).btnPublishCourse->isEnabled()) << OnScreen().toStdString();

        answers.Press("Course is published!", "OK");
        answers.Press("return to PRO", "Yes");
        Tap(*coursetest::DesignerWidgets(*design).btnPublishCourse);
        answers.Done();
    }
    // Create Course on the main window, with `flow` run in the designer once it is on the screen.
    void createCourse(const std::function<void()>& flow)
    {
        answers.Then("Race Course Designer", [flow](QWidget&) { flow(); });
        Tap(mainControls().Button("BtnHome_CourseDesign"));
        answers.Done();
        EXPECT_FALSE(design->isVisible());
    }

    // The laps field set by taps: the field, then its number pad (End, back over what stands
    // there, the new number), then Done.
    void lapsOnThePad(const QString& laps)
    {
        TCourseDesign& d = *design;
        const coursetest::DesignerWidgets ui(d);
        const coursetest::CourseKeysWidgets tray(*ui.CourseKeys);
        Tap(*ui.edLaps);
        ASSERT_TRUE(WaitFor("the designer's keys shown", [&] { return ui.CourseKeys->isVisible(); }));
        ASSERT_EQ(tray.Keys->Showing(), platform::TFormKeys::Kind::Digits);
        platform::TTouchKeyboard& pad = *tray.Keys->Keys();
        Tap(*pad.KeyButton(platform::TFormKeys::PadEnd));
        for (int i = 0; i < pad.KeyCount(); ++i)
            if (pad.KeyAt(i).special == platform::TTouchKeyboard::Special::Backspace)
                for (int n = int(ui.edLaps->text().size()); n > 0; --n)
                    Tap(*pad.KeyButton(i));
        TypeOn(pad, laps);
        Tap(*tray.btnDone);
        EXPECT_EQ(ui.edLaps->text(), laps);
        EXPECT_FALSE(ui.CourseKeys->isVisible());
    }

    // The main window on the screen with race 1 made the next race.
    void raceOneNext()
    {
        form->Show();
        ASSERT_TRUE(WaitFor("the main window active with its programme", [this] { return form->isActiveWindow() && form->ModulesBound(); }));
        platform::TStringGrid& grid = mainControls().Grid();
        const QModelIndex cell = grid.model()->index(1, int(TProgrammeGrid::Col::colNextRace));
        answers.Press("Click \"Open SignIn\" when ready", "OK");
        Tap(*grid.viewport(), grid.visualRect(cell).center());
        answers.Done();
        ASSERT_TRUE(WaitFor("the Course Design button enabled", [this] { return mainControls().Button("BtnHome_CourseDesign").isEnabled(); }));
    }

    Answers answers;
    TouchOnly touchOnly;   // the officer only taps
};

} // namespace

TEST_F(DesignerOnTheScreen, APublishedCourseShowsOnTheMainWindowAndIsKeptForTheNextShowing)
{
    const QImage placeholder = mainControls().Label("CourseMimic").pixmap().toImage();
    raceOneNext();   // race 1 becomes the next race
    const TRaceRecord race = dm1->RaceRecords.ThisRace;

    TCourseDesign& d = *design;
    const coursetest::DesignerWidgets ui(d);
    createCourse([&] {
        // A designer without a finished course offers its tour first.
        answers.Press("Would you like to take a Tour", "No");
        answers.Done();
        EXPECT_EQ(ui.edEventName->text(), race.sEventName);

        // Two marks out of the mark park onto the lake.
        for (const auto& [name, to] : {std::pair{"D1", QPoint(640, 330)}, std::pair{"D2", QPoint(760, 420)}}) {
            TMarkShape& m = mark(name);
            ASSERT_EQ(m.parentWidget(), ui.pnlMarkPark) << name;
            Drag(m, m.rect().center(), *ui.PaintBox1, to);
            EXPECT_EQ(m.parentWidget(), ui.Client) << name << "\n" << OnScreen().toStdString();
            EXPECT_LE((d.Model.FindMarkRecord(name)->Centre() - to).manhattanLength(), 10) << name;
        }

        // Start A-B, the course E, D1, D2 by taps on the marks, THRU F-H, finish C-D.
        gate("Create a Start line", "A", "B");
        Tap(child("pnlCourseStart"), {20, 25});
        answers.Done();
        EXPECT_EQ(ui.LEStartFrom->text(), "A");
        for (const char* m : {"E", "D1", "D2"})
            Tap(mark(m));
        EXPECT_EQ(d.Model.List[1], "E");
        EXPECT_EQ(d.Model.List[2], "D1");
        EXPECT_EQ(d.Model.List[3], "D2");
        Choose(*ui.LUThruFrom, "F");
        Choose(*ui.LUThruTo, "H");
        gate("Create a Finish line", "C", "D");
        Tap(child("pnlCourseFinish"), {20, 25});
        answers.Done();
        EXPECT_EQ(ui.LEFinishTo->text(), "D");

        answers.Press("Please check the Race Info", "OK");
        Tap(*ui.btnDrawListCourse);
        answers.Done();
        ASSERT_TRUE(d.Model.fCourseIsDrawn) << OnScreen().toStdString();
        backOnTheDesigner();
        lapsOnThePad("3");
        checkAndPublish();
    });

    // The picture: a progressive JPEG of quality 100 at the designer's size, named for the race,
    // also in the web folder, stored with the course, and shown on the main window.
    const QString first = d.CourseFileName;
    const QString name = QDate::currentDate().toString("yyyy-MM-dd") + "-"
                         + race.sEventName.trimmed().toLower().replace(' ', '_') + "R1";
    EXPECT_EQ(QFileInfo(first).fileName(), name + ".1.jpg");
    EXPECT_EQ(QImage(first).size(), QSize(1264, 661));
    const JpegHeader header = ReadJpegHeader(first);
    EXPECT_TRUE(header.progressive);
    ASSERT_FALSE(header.quantisers.empty());
    EXPECT_TRUE(std::all_of(header.quantisers.begin(), header.quantisers.end(), [](int q) { return q == 1; }))
        << "quality 100";
    EXPECT_TRUE(QFile::exists(folder.file("web/courses/" + name + ".1.jpg")));
    EXPECT_EQ(db->value("SELECT COUNT(*) FROM courses WHERE cseEvent = '" + race.sEventName + "'"), "1");
    // The 3 laps set on the keys: in the stored row, in the picture's laps field (closer to the
    // field showing 3 than to it showing 1), and in the web copy, the same picture.
    EXPECT_EQ(db->value("SELECT cseLaps FROM courses WHERE cseEvent = '" + race.sEventName + "'"), "3");
    {
        const QRect field(ui.edLaps->mapTo(ui.Client, QPoint(0, 0)), ui.edLaps->size());
        const QImage inPicture = QImage(first).copy(field);
        auto showing = [&](const QString& laps) {
            const QString was = ui.edLaps->text();
            ui.edLaps->setText(laps);
            const QImage shown = ui.edLaps->grab().toImage();
            ui.edLaps->setText(was);
            return shown;
        };
        const double to3 = Difference(inPicture, showing("3")), to1 = Difference(inPicture, showing("1"));
        EXPECT_LT(to3, to1) << "the picture's laps field reads 3: " << to3 << " against " << to1;
        QFile local(first), web(folder.file("web/courses/" + name + ".1.jpg"));
        ASSERT_TRUE(local.open(QIODevice::ReadOnly) && web.open(QIODevice::ReadOnly));
        EXPECT_EQ(local.readAll(), web.readAll());
    }
    const QString thru = db->value("SELECT cseTHRUGate FROM courses WHERE cseEvent = '" + race.sEventName + "'");
    EXPECT_TRUE(thru.startsWith("F=") && thru.contains("|H=")) << thru.toStdString();
    const QImage shown = mainControls().Label("CourseMimic").pixmap().toImage();
    EXPECT_EQ(shown.size(), QSize(1264, 661));
    EXPECT_NE(shown, placeholder);

    // Opened again: the question comes once, before the window; Yes keeps the course and draws it.
    answers.Press("Keep Previous Course?", "Yes");
    createCourse([&] {
        EXPECT_TRUE(d.Model.fCourseIsDrawn);
        EXPECT_EQ(d.Model.List[2], "D1");
        EXPECT_FALSE(d.Model.RaceInfoValid) << "a new showing checks the race again";
        checkAndPublish();
    });
    EXPECT_EQ(QFileInfo(d.CourseFileName).fileName(), name + ".2.jpg");
    EXPECT_TRUE(QFile::exists(d.CourseFileName));
    EXPECT_FALSE(QFile::exists(first)) << "the next number replaces the first picture";
}

TEST_F(DesignerOnTheScreen, ATapOrDragThatActsOpensNoMenuAndAHoldOnTheLakeDoes)
{
    Finger finger;
    ASSERT_TRUE(finger.Ready());
    raceOneNext();
    TCourseDesign& d = *design;
    const coursetest::DesignerWidgets ui(d);
    auto* hold = d.findChild<platform::THoldForMenu*>();
    ASSERT_TRUE(hold);
    createCourse([&] {
        answers.Press("Would you like to take a Tour", "No");
        answers.Done();
        // Start A-B, then E and F by taps on the lake: E is rounded to one side.
        gate("Create a Start line", "A", "B");
        Tap(child("pnlCourseStart"), {20, 25});
        answers.Done();
        for (const char* m : {"E", "F"})
            Tap(mark(m));
        ASSERT_EQ(d.Model.List[2], "F");
        const auto list = d.Model.List;
        const auto path = d.Model.CoursePath;

        // A tap on E's rounding side turns it, and that is all.
        QWidget& side = child("advDir1");
        const int sideBefore = d.Model.DirState[1];
        finger.Tap(side, side.rect().center());
        EXPECT_NE(d.Model.DirState[1], sideBefore);
        EXPECT_FALSE(hold->Holding()) << "the tap became a hold";
        EXPECT_FALSE(HoldTimeUp(*hold).opened) << "a tap on a rounding side opened the menu";
        EXPECT_EQ(d.Model.List, list);

        // The THRU panel dragged up two slots, the finger down longer than a hold: it takes the
        // slot it is let go in, and no menu comes.
        QWidget& thru = child("pnlCourseGate");
        auto shownSlot = [&] { return (thru.y() - child("LUMk1").y()) / thru.height() + 1; };
        const int slotBefore = shownSlot();
        ASSERT_GE(slotBefore, 3);
        const QPoint grab(20, thru.height() / 2);
        finger.Down(thru, grab);
        finger.Slide(thru, grab - QPoint(0, thru.height() / 2));
        const HeldMenu duringDrag = HoldTimeUp(*hold);
        finger.Slide(thru, grab - QPoint(0, 2 * thru.height()));
        finger.Up();
        EXPECT_FALSE(duringDrag.opened) << "the drag opened the menu";
        EXPECT_EQ(d.Model.ThruSlot(), slotBefore - 2);
        EXPECT_EQ(shownSlot(), slotBefore - 2);
        EXPECT_EQ((thru.y() - child("LUMk1").y()) % thru.height(), 0) << "the panel is between two slots";
        EXPECT_EQ(d.Model.List, list);
        EXPECT_EQ(d.Model.CoursePath, path);

        // A tap on mark G adds it to the course, and opens no menu.
        finger.Tap(mark("G"), mark("G").rect().center());
        EXPECT_EQ(d.Model.List[3], "G");
        EXPECT_FALSE(hold->Holding());
        EXPECT_FALSE(HoldTimeUp(*hold).opened) << "a tap on a mark opened the menu";
        const auto withG = d.Model.CoursePath;

        // Held still on the open lake: the designer's menu, finger-high entries, no turning point.
        finger.Down(*ui.PaintBox1, {600, 300});
        EXPECT_TRUE(hold->Holding());
        const HeldMenu onLake = HoldTimeUp(*hold);
        finger.Up();
        EXPECT_TRUE(onLake.opened) << "a hold on the lake opened no menu";
        EXPECT_FALSE(onLake.entryHeights.empty());
        for (int h : onLake.entryHeights)
            EXPECT_GE(h, 44);
        EXPECT_EQ(d.Model.CoursePath, withG) << "the hold added a turning point";

        // A tap on the open lake still adds one.
        finger.Tap(*ui.PaintBox1, {600, 300});
        EXPECT_EQ(d.Model.CoursePath.size(), withG.size() + 1);
        answers.Press("return to PRO", "Yes");
        d.Close();
        answers.Done();
    });
}

// By touch: in Create Course mode the first drag of a Dan mark, and of the committee boat, out of
// the mark park puts it on the lake. Draw Course stays where it is when a fourth mark is chosen: a
// tap where it was draws the course, and opens no finish dialog.
TEST_F(DesignerOnTheScreen, TheFirstDragOutOfTheParkPlacesAndDrawCourseStaysPut)
{
    raceOneNext();
    TCourseDesign& d = *design;
    const coursetest::DesignerWidgets ui(d);
    createCourse([&] {
        answers.Press("Would you like to take a Tour", "No");
        answers.Done();
        // Create Course mode by a tap on the course list.
        Finger finger;
        ASSERT_TRUE(finger.Ready());
        finger.Tap(child("pnlCourseList"), {200, 60});
        ASSERT_EQ(d.Model.CourseMode, TCourseModeActions::CreateCourse);
        for (const auto& [name, to] : {std::pair{"D3", QPoint(640, 330)}, std::pair{"BOAT", QPoint(560, 420)}}) {
            TMarkShape& m = mark(name);
            ASSERT_EQ(m.parentWidget(), ui.pnlMarkPark) << name;
            finger.Slide(m, m.rect().center());   // the finger comes over the mark, then takes it
            Drag(m, m.rect().center(), *ui.PaintBox1, to);
            EXPECT_EQ(m.parentWidget(), ui.Client) << name << " stayed in the park\n" << OnScreen().toStdString();
            EXPECT_LE((d.Model.FindMarkRecord(name)->Centre() - to).manhattanLength(), 10) << name;
        }

        ASSERT_NO_FATAL_FAILURE(startFinishAndThreeMarks());
        const QRect draw(ui.btnDrawListCourse->mapTo(&d, QPoint(0, 0)), ui.btnDrawListCourse->size());
        // The fourth mark: the list grows, Draw Course stays.
        Tap(mark("H"));
        ASSERT_EQ(d.Model.List[4], "H");
        EXPECT_EQ(QRect(ui.btnDrawListCourse->mapTo(&d, QPoint(0, 0)), ui.btnDrawListCourse->size()), draw);
        answers.Press("Please check the Race Info", "OK");
        Tap(d, draw.center());
        answers.Done();
        EXPECT_TRUE(d.Model.fCourseIsDrawn) << "the tap where Draw Course was did not draw\n" << OnScreen().toStdString();
        backOnTheDesigner();
        answers.Press("return to PRO", "Yes");
        d.Close();
        answers.Done();
    });
}

// By touch: a start line on one mark is refused with its reason, and the drawn course keeps the
// line before, in the START panel, the flights' header and the drawing.
TEST_F(DesignerOnTheScreen, AStartLineOnOneMarkIsRefusedAndTheDrawingKeepsTheLineBefore)
{
    raceOneNext();
    TCourseDesign& d = *design;
    const coursetest::DesignerWidgets ui(d);
    createCourse([&] {
        answers.Press("Would you like to take a Tour", "No");
        answers.Done();
        // Start A-B, finish C-D, the course E, F, G by taps on the marks, drawn.
        ASSERT_NO_FATAL_FAILURE(startFinishAndThreeMarks());
        answers.Press("Please check the Race Info", "OK");
        Tap(*ui.btnDrawListCourse);
        answers.Done();
        ASSERT_TRUE(d.Model.fCourseIsDrawn) << OnScreen().toStdString();
        backOnTheDesigner();
        const QImage drawn = ui.PaintBox1->Image().copy();

        // The start line on C alone: refused, with the reason.
        gate("Create a Start line", "C", "C");
        answers.Press("To begin a course, set valid Start Marks", "OK");
        Tap(child("pnlCourseStart"), {20, 25});
        answers.Done();
        backOnTheDesigner();
        EXPECT_EQ(ui.LEStartFrom->text(), "A");
        EXPECT_EQ(ui.LEStartTo->text(), "B");
        EXPECT_EQ(ui.ACGFlights->item(0, 1)->text(), "A");
        EXPECT_EQ(ui.ACGFlights->item(0, 3)->text(), "B");
        EXPECT_EQ(d.Model.Gate(TGateName::Start).MarkTo, "B");
        EXPECT_TRUE(d.Model.fCourseIsDrawn) << "the course is no longer drawn";
        EXPECT_TRUE(ui.PaintBox1->Image() == drawn) << "the drawing changed";

        answers.Press("return to PRO", "Yes");
        d.Close();
        answers.Done();
    });
}

// On the officer's 1280x720 screen, each THRU mark list opens inside the screen, right beside the
// THRU row, with every row it shows shown whole; a tap on a mark chooses that mark.
TEST_F(DesignerOnTheScreen, AThruMarkListOpensWholeOnTheScreenAndATapChoosesTheMarkTapped)
{
    Finger finger;
    ASSERT_TRUE(finger.Ready());
    OfficerScreen screen;
    ASSERT_TRUE(screen.Ready()) << screen.WhyNot().toStdString();
    raceOneNext();
    TCourseDesign& d = *design;
    const coursetest::DesignerWidgets ui(d);
    createCourse([&] {
        answers.Press("Would you like to take a Tour", "No");
        answers.Done();
        for (const auto& [list, mark] : {std::pair{ui.LUThruFrom, QStringLiteral("G")}, std::pair{ui.LUThruTo, QStringLiteral("H")}}) {
            const std::string name = list->objectName().toStdString();
            finger.Tap(*list, list->rect().center());
            QAbstractItemView* view = list->view();
            ASSERT_TRUE(WaitFor(QString::fromStdString("the list of " + name), [&] { return view->isVisible(); }));
            const QRect popup = view->window()->frameGeometry();
            const QRect row(list->mapToGlobal(QPoint(0, 0)), list->size());
            const auto where = [](const QRect& r) {
                return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
            };
            EXPECT_TRUE(OfficerScreen::Area.contains(popup)) << name << " list at " << where(popup);
            EXPECT_TRUE(popup.top() == row.bottom() + 1 || popup.bottom() == row.top() - 1)
                << name << " list at " << where(popup) << ", its row at " << where(row);
            const QRect shown = view->viewport()->rect();
            for (int i = 0; i < list->count(); ++i) {
                const QRect r = view->visualRect(list->model()->index(i, list->modelColumn()));
                if (r.intersects(shown))
                    EXPECT_TRUE(shown.contains(r)) << name << ": " << list->itemText(i).toStdString() << " is cut, at "
                                                   << where(r) << " in " << where(shown);
            }
            const QModelIndex item = list->model()->index(list->findText(mark), list->modelColumn());
            view->scrollTo(item);
            finger.Tap(*view->viewport(), view->visualRect(item).center());
            EXPECT_TRUE(WaitUntil([&] { return !view->isVisible(); })) << name << " stayed open";
            EXPECT_EQ(list->currentText(), mark) << name;
        }
        EXPECT_EQ(d.Model.ThruFrom, "G");
        EXPECT_EQ(d.Model.ThruTo, "H");
        answers.Press("return to PRO", "Yes");
        d.Close();
        answers.Done();
    });
}
