// The designer window: it follows the model, builds a course by clicks, checks the race and the
// flights step by step, and publishes the picture.
#include "course/coursecreateform.h"
#include "course/courseflightsgrid.h"
#include "course/coursekeys.h"
#include "course/coursesettingsdialogs.h"
#include "course/core/coursestorage.h"
#include "platform/ui/formkeys.h"
#include "platform/ui/noticestrip.h"
#include "tests/support/dbsupport.h"
#include "tests/support/testdatabase.h"
#include "platform/ui/touchkeyboard.h"
#include "shared/appdir.h"
#include "shared/dbsession.h"
#include "tests/course/core/coursefixture.h"
#include "tests/support/kestrel/designerdriver.h"
#include "tests/support/scripteddialogs.h"
#include "platform/ui/htmlabel.h"
#include "course/coursetourfrm.h"
#include "tests/support/legibility.h"
#include "tests/support/pictures.h"
#include "tests/support/activation.h"
#include "tests/support/tempfolder.h"

#include <QApplication>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QScrollBar>
#include <QMouseEvent>
#include <QSet>
#include <QDir>
#include <QFontInfo>
#include <functional>
#include <gtest/gtest.h>

using namespace coursetest;

namespace {

struct DesignerRig {
    testsupport::ScriptedDialogs dlg;
    TDBSession session;
    platform::Connection main{QStringLiteral("DB1")};
    TDM5 dm5{session, main};
    TCourseDesign design{dm5};
    QPoint Centre(const char* n) { return design.Model.FindMarkRecord(n)->Centre(); }
    // The gate dialog answered with two marks.
    void AnswerGate(const QString& from, const QString& to)
    {
        dlg.onForm([this, from, to](QWidget&) {
            TGateMarkForm& gate = *DesignerWidgets(design).GateMarkForm;
            const GateMarkWidgets g(gate);
            g.comboMarkFrom->setCurrentText(from);
            g.comboMarkTo->setCurrentText(to);
            g.btnOK->click();
            return gate.ModalResult();
        });
    }
    // Pixels of a gate line's colour on the drawn line between two marks.
    int GateInk(const char* a, const char* b)
    {
        const QLine seg = ShortenLine(Centre(a).x(), Centre(a).y(), Centre(b).x(), Centre(b).y());
        const QImage& img = DesignerWidgets(design).PaintBox1->Image();
        int n = 0;
        for (int i = 0; i <= 100; ++i) {
            const QPoint p(seg.x1() + (seg.x2() - seg.x1()) * i / 100, seg.y1() + (seg.y2() - seg.y1()) * i / 100);
            n += img.pixel(p) == Rgb(coursecolors::GateAqua);
        }
        return n;
    }
    int CourseInk()
    {
        const QImage& img = DesignerWidgets(design).PaintBox1->Image();
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += img.pixel(x, y) == Rgb(design.Drawing->DrawCourseColor);
        return n;
    }
    void DrawCourse(const QStringList& marks)
    {
        ReadyCourse(design.Model, marks);
        design.ActnDrawCourse();
        ASSERT_TRUE(design.Model.fCourseIsDrawn) << dlg.texts().join("|").toStdString();
    }
};

} // namespace

TEST(Designer, MarksAndListFollowTheModel)
{
    DesignerRig r;
    auto& d = r.design;
    const DesignerWidgets ui(d);
    EXPECT_EQ(ui.MarkShapes.size(), 20u);
    EXPECT_EQ(ui.MarkShapes[0]->geometry(), QRect(184 - 7, 480 - 7, 44, 44));   // room for a finger
    EXPECT_EQ(ui.MarkShapes[14]->parentWidget(), ui.pnlMarkPark);   // D1
    d.DropOnLake(14, {500, 300}, {12, 12});
    EXPECT_EQ(ui.MarkShapes[14]->parentWidget(), ui.Client);
    EXPECT_EQ(ui.MarkShapes[14]->pos(), QPoint(488 - 10, 288 - 10));
    EXPECT_EQ(ui.MarkShapes[14]->size(), QSize(44, 44));
    d.DropInPark(14, {20, 110});
    EXPECT_EQ(ui.MarkShapes[14]->parentWidget(), ui.pnlMarkPark);

    d.Model.SetListEntry(1, "E");
    EXPECT_EQ(ui.LUMk[1]->currentText(), "E");
    ui.LUMk[2]->setCurrentIndex(ui.LUMk[2]->findText("BOAT"));   // the officer picks a mark
    EXPECT_EQ(d.Model.List[2], "BOAT");
    EXPECT_EQ(d.Model.CourseMode, TCourseModeActions::CreateCourse);
    // Touch-high list entries; no "D6" among the THRU choices.
    EXPECT_GE(ui.LUMk[1]->height(), 44);
    EXPECT_EQ(ui.LUThruTo->findText("D6"), -1);
}

// What the course's drawing, model and data module tell the officer is shown by the designer while
// the step runs, each in the box of its kind.
TEST(Designer, ShowsWhatTheCoreTellsInTheBoxOfItsKind)
{
    DesignerRig r;
    auto& d = r.design;
    struct Case {
        const char* what;
        std::function<void()> step;
        const char* text;
        platform::DlgType type;
    };
    const Case cases[] = {
        {"the drawing's notice", [&] { d.ClickLake({600, 300}); }, "Drag to move Marks, else set the Start Line",
         platform::DlgType::Confirmation},
        {"the model's error", [&] { d.ActnRaceInfoOK(); }, "Race Time looks wrong, please check it!",
         platform::DlgType::Error},
        {"the data module's refusal", [&] { d.ActnLoadPreviousCourse(); },
         "Load_Course: should be ONLY if PRO_isPresent", platform::DlgType::Information},
    };
    for (const auto& c : cases) {
        r.dlg.clear();
        c.step();
        ASSERT_FALSE(r.dlg.shown().empty()) << c.what;
        EXPECT_EQ(r.dlg.shown()[0].text, c.text) << c.what;
        EXPECT_EQ(r.dlg.shown()[0].type, c.type) << c.what;
    }
}

TEST(Designer, ClickedCourseDrawnCheckedAndPublished)
{
    DesignerRig r;
    auto& d = r.design;
    const DesignerWidgets ui(d);
    testsupport::TempProgramFolder folder;
    const QString previousDir = AppDir();
    SetAppDir(folder.path());
    QDir(folder.path()).mkpath("courses");

    // Start line chosen in the gate dialog when the first mark is clicked.
    r.dlg.onForm([&](QWidget&) {
        const GateMarkWidgets g(*ui.GateMarkForm);
        g.comboMarkFrom->setCurrentText("A");
        g.comboMarkTo->setCurrentText("B");
        g.btnOK->click();
        return ui.GateMarkForm->ModalResult();
    });
    d.SetCourseMode(TCourseModeActions::CreateCourse);
    d.ClickLake(r.Centre("E"));
    EXPECT_TRUE(d.Model.StartLineValid());
    d.ClickLake(r.Centre("E"));
    d.ClickLake({600, 300});
    d.ClickLake(r.Centre("G"));
    EXPECT_EQ(ui.LUMk[1]->currentText(), "E");
    EXPECT_EQ(ui.LUMk[2]->currentText(), "G");
    EXPECT_EQ(ui.LEStartFrom->text(), "A");

    coursetest::SetGate(d.Model, TGateName::Finish, "C", "D");
    r.dlg.clear();
    d.ActnDrawCourse();
    ASSERT_TRUE(d.Model.fCourseIsDrawn) << r.dlg.texts().join("|").toStdString();
    EXPECT_EQ(r.dlg.texts().value(0),
              "Please check the Race Info, then click the \"Race Info OK\" button");
    EXPECT_FALSE(ui.btnPublishCourse->isEnabled());

    ui.edEventName->setText("Spring Series");
    ui.edRaceNumber->setText("12");
    ui.edStartTime->setText("14:30");
    ui.edLaps->setText("2");
    d.ActnRaceInfoOK();
    EXPECT_TRUE(d.Model.RaceInfoValid);
    ui.ACGFlights->item(1, 1)->setText("Laser,Topper");
    d.ToggleFlightSplit(1);
    EXPECT_EQ(ui.ACGFlights->item(1, 1)->text(), "Laser");
    EXPECT_EQ(ui.ACGFlights->item(1, 3)->text(), "Topper");
    d.ActnFlightInfoOK();
    EXPECT_TRUE(d.Model.FlightInfoValid);
    EXPECT_TRUE(ui.btnPublishCourse->isEnabled());
    EXPECT_EQ(d.HelpStep(), 8);
    ui.edRaceNumber->setText("3");
    Q_EMIT ui.edRaceNumber->textEdited("3");   // an edit after Race Info OK asks for it again
    EXPECT_FALSE(ui.btnPublishCourse->isEnabled());
    d.ActnRaceInfoOK();

    r.dlg.clear();
    d.SetPRO_isPresent(false);   // no database here: the picture alone
    d.ActnPublishCourse();
    EXPECT_TRUE(d.CourseFileName.endsWith("-spring_seriesR3.1.jpg")) << d.CourseFileName.toStdString();
    EXPECT_TRUE(QFile::exists(d.CourseFileName));
    EXPECT_TRUE(r.dlg.texts().contains("Course is published!")) << r.dlg.texts().join("|").toStdString();
    EXPECT_TRUE(r.dlg.texts().contains("Close & return to PRO Zizi Dovarev?"));   // one ampersand shown
    QImage published(d.CourseFileName);
    EXPECT_EQ(published.size(), QSize(1264, 661));
    EXPECT_TRUE(ui.btnPublishCourse->isVisibleTo(&d));   // the controls are back

    // A failed save keeps the window and says so (a file stands where the folder would be made).
    QDir(folder.file("courses")).removeRecursively();
    folder.write("courses", "not a folder");
    r.dlg.clear();
    d.ActnPublishCourse();
    ASSERT_FALSE(r.dlg.texts().isEmpty());
    EXPECT_TRUE(r.dlg.texts()[0].contains("not published")) << r.dlg.texts()[0].toStdString();
    EXPECT_FALSE(r.dlg.texts().contains("Course is published!"));
    SetAppDir(previousDir);
}

TEST(Designer, KeepPreviousCourseAskedOnActivation)
{
    DesignerRig r;
    auto& d = r.design;
    const DesignerWidgets ui(d);
    ReadyCourse(d.Model, {"E", "F"});
    d.ActnDrawCourse();
    ASSERT_TRUE(d.Model.fCourseIsDrawn);
    r.dlg.clear();
    r.dlg.answer(platform::mrNo);
    d.DoActivate();
    EXPECT_EQ(r.dlg.texts().value(0), "Keep Previous Course?");
    EXPECT_FALSE(d.Model.fCourseIsDrawn);
    EXPECT_TRUE(d.Model.List[1].isEmpty());
    EXPECT_TRUE(ui.LEStartFrom->text().isEmpty());
}

// The step bar shows where the course is: a course reset by Undo, or by "No" to keeping the
// previous one, is back at the first step.
TEST(Designer, StepBarFollowsACourseResetToTheFirstStep)
{
    const struct {
        const char* name;
        std::function<void(DesignerRig&)> reset;
    } cases[] = {
        {"Undo after one mark", [](DesignerRig& r) {
             r.AnswerGate("A", "B");
             r.design.ActnSetStartLine();
             r.design.ClickLake(r.Centre("E"));
             ASSERT_EQ(r.design.Model.List[1], "E");
             DesignerWidgets(r.design).btnUndoLastLine->click();   // back at the start: reset
         }},
        {"No to Keep Previous Course?", [](DesignerRig& r) {
             ReadyCourse(r.design.Model, {"E", "F"});
             r.design.ActnDrawCourse();
             ASSERT_TRUE(r.design.Model.fCourseIsDrawn);
             r.dlg.clear();
             r.dlg.answer(platform::mrNo);
             r.design.DoActivate();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DesignerRig r;
        const DesignerWidgets ui(r.design);
        c.reset(r);
        ASSERT_TRUE(r.design.Model.List[1].isEmpty());
        EXPECT_EQ(r.design.HelpStep(), 0);
        EXPECT_TRUE(ui.StepButtons[0]->isChecked());
        EXPECT_EQ(ui.StepButtons[0]->text(), "Move Marks (optional)");
        for (std::size_t i = 1; i < ui.StepButtons.size(); ++i)
            EXPECT_FALSE(ui.StepButtons[i]->isChecked()) << i;
    }
}

// The advanced buttons of "more", open, lie over no place a mark can have on the lake, and none
// of the designer's buttons covers another.
TEST(Designer, MoreButtonsCoverNoMarkAndNoButton)
{
    DesignerRig r;
    auto& d = r.design;
    const DesignerWidgets ui(d);
    d.show();
    ui.BitBtnMore->click();
    QApplication::processEvents();
    ASSERT_TRUE(ui.pnlAdvanceDesignButtons->isVisible());
    const QRect open = ui.pnlAdvanceDesignButtons->geometry();
    const QRect markRoom(QPoint(LakeMarkLeftMin, LakeMarkTopMin),
                         QPoint(LakeMarkLeftMax + LargestMarkSize, LakeMarkTopMax + LargestMarkSize));
    EXPECT_FALSE(open.intersects(markRoom));
    for (const auto& m : d.Model.Marks) {
        if (m.OnLake())
            EXPECT_FALSE(open.intersects(QRect(m.CurrentPos, m.Size))) << m.Name.toStdString();
    }
    for (QWidget* w : {static_cast<QWidget*>(ui.pnlCourseList), ui.AdvSteps, static_cast<QWidget*>(ui.BitBtnMore),
                       static_cast<QWidget*>(ui.btnPublishCourse), static_cast<QWidget*>(ui.btnRaceInfoOK)})
        EXPECT_FALSE(open.intersects(w->geometry())) << w->objectName().toStdString();
    for (QPushButton* b : ui.pnlAdvanceDesignButtons->findChildren<QPushButton*>())
        EXPECT_GE(b->height(), 44) << b->objectName().toStdString();
    d.hide();
}

// The published picture's captions of the course list and the flights read as large as the
// race information beside them.
TEST(Designer, PictureCaptionsAsLargeAsTheRaceInfo)
{
    DesignerRig r;
    auto& d = r.design;
    const DesignerWidgets ui(d);
    const int raceInfoCaptions = QFontInfo(d.findChild<QLabel*>("lblEvent")->font()).pixelSize();
    const int raceInfoValues = QFontInfo(ui.edEventName->font()).pixelSize();
    for (const char* caption : {"START", "Course:", "  THRU", "FINISH"}) {
        QLabel* found = nullptr;
        for (QLabel* l : ui.pnlCourseList->findChildren<QLabel*>())
            if (l->text() == QLatin1String(caption))
                found = l;
        ASSERT_TRUE(found) << caption;
        EXPECT_GE(QFontInfo(found->font()).pixelSize(), raceInfoValues) << caption;
    }
    // The flights' "Start:" and numbers, in the narrow first column: as the race info's captions.
    for (int flight = 0; flight <= CourseFlightCount; ++flight) {
        const int row = flight ? TFlightsGrid::RowOf(flight) : 0, col = flight ? TFlightsGrid::ColumnOf(flight, 0) : 0;
        const QTableWidgetItem* number = ui.ACGFlights->item(row, col);
        EXPECT_GE(QFontInfo(number->font()).pixelSize(), raceInfoCaptions) << flight;
        EXPECT_LE(QFontMetrics(number->font()).horizontalAdvance(number->text()) + 8, ui.ACGFlights->columnWidth(col))
            << number->text().toStdString() << " cut";
    }
}

TEST(Designer, BoxesClosingOverTheDesignerKeepItsChecksAndAskNothing)
{
    DesignerRig r;
    auto& d = r.design;
    const DesignerWidgets ui(d);
    ReadyCourse(d.Model, {"E", "F"});
    // Under a window manager each box of the checks re-activates the designer when it closes.
    r.dlg.onForm([&](QWidget& w) {
        w.show();
        d.ActnDrawCourse();
        testsupport::BoxClosedOver(w);
        ui.edEventName->setText("Spring Series");
        ui.edRaceNumber->setText("3");
        ui.edStartTime->setText("14:30");
        d.ActnRaceInfoOK();
        testsupport::BoxClosedOver(w);
        ui.ACGFlights->item(1, 1)->setText("Laser");
        d.ActnFlightInfoOK();
        testsupport::BoxClosedOver(w);
        EXPECT_TRUE(d.Model.RaceInfoValid);
        EXPECT_TRUE(d.Model.FlightInfoValid);
        EXPECT_TRUE(ui.btnPublishCourse->isEnabled()) << r.dlg.texts().join("|").toStdString();
        w.hide();
        return platform::mrCancel;
    });
    d.ShowModal();
    EXPECT_FALSE(r.dlg.texts().contains("Keep Previous Course?")) << r.dlg.texts().join("|").toStdString();

    // The next showing asks once, also when its own answer re-activates the window.
    r.dlg.clear();
    r.dlg.answer(platform::mrYes);
    r.dlg.onForm([&](QWidget& w) {
        w.show();
        testsupport::BoxClosedOver(w);
        w.hide();
        return platform::mrCancel;
    });
    d.ShowModal();
    EXPECT_EQ(r.dlg.texts().count("Keep Previous Course?"), 1) << r.dlg.texts().join("|").toStdString();
    EXPECT_TRUE(d.Model.fCourseIsDrawn);
    EXPECT_FALSE(d.Model.RaceInfoValid) << "a new showing checks the race again";
}

TEST(Designer, CourseWidthAskedUntilTwoToSix)
{
    DesignerRig r;
    // Typed on the number pad below the field (no letter keys), then OK.
    std::vector<platform::TFormKeys::Kind> keys;
    auto typed = [&r, &keys](const QString& width) {
        r.dlg.onForm([&keys, width](QWidget& form) {
            auto& pad = static_cast<TNumberPadForm&>(form);
            form.show();
            pad.Field()->setFocus();
            QApplication::processEvents();
            keys.push_back(form.findChild<platform::TFormKeys*>()->Showing());
            pad.Field()->setText(width);
            pad.OKButton()->click();
            form.hide();
            return pad.result();
        });
    };
    typed("7");
    typed("26");
    typed("4");
    EXPECT_TRUE(r.design.ActnCourseWidth());
    EXPECT_EQ(r.design.Drawing->DrawCourseWidth, 4);
    EXPECT_EQ(r.dlg.texts().count("NumberPadForm"), 3);
    EXPECT_EQ(keys, std::vector<platform::TFormKeys::Kind>(3, platform::TFormKeys::Kind::Digits));
    r.dlg.onForm([](QWidget&) { return int(QDialog::Rejected); });
    EXPECT_FALSE(r.design.ActnCourseWidth());
    EXPECT_EQ(r.design.Drawing->DrawCourseWidth, 4);
}

TEST(Designer, ThruPanelTakesTheSlotItIsLetGoIn)
{
    DesignerRig r;
    auto& d = r.design;
    const DesignerWidgets ui(d);
    SetList(d.Model, {"A", "B", "C", "D", "E", "F"});
    d.Model.ResizeCourseList();
    const int slotHeight = ui.LUMk[2]->y() - ui.LUMk[1]->y();
    d.DropThruPanel(ui.LUMk[3]->y() + 5);   // let go over entry 3: the gate follows entry 2
    EXPECT_EQ(d.Model.ThruSlot(), 3);
    EXPECT_EQ(d.Model.Gate(TGateName::Gate).MarkAfter, "B");
    EXPECT_EQ(ui.pnlCourseGate->y(), ui.LUMk[2]->y() + slotHeight);
    EXPECT_EQ(ui.LUMk[3]->y(), ui.pnlCourseGate->y() + slotHeight);   // entries below move down a slot
}

TEST(Designer, BannerMessages)
{
    DesignerRig r;
    auto& d = r.design;
    const DesignerWidgets ui(d);
    // The first "Add a Message" shows the banner with its own message.
    ui.btnAddMessage->click();
    ASSERT_TRUE(ui.pnlBannerMsg->isVisibleTo(&d));
    EXPECT_EQ(ui.btnAddMessage->text(), "Hide Message");
    EXPECT_TRUE(ui.pnlBannerMsg->text().contains("Course is Updated")) << ui.pnlBannerMsg->text().toStdString();
    EXPECT_TRUE(d.BannerHTML().contains("Course is Updated"));
    ui.btnAddMessage->click();
    EXPECT_FALSE(ui.pnlBannerMsg->isVisibleTo(&d));

    r.dlg.answerInput("Race postponed 15 minutes");
    d.ActnAddBannerMessage();
    ASSERT_TRUE(ui.pnlBannerMsg->isVisibleTo(&d));
    const QString html = d.BannerHTML();
    EXPECT_TRUE(html.contains(" !! ALERT !! "));
    EXPECT_TRUE(html.contains("size=\"16\""));   // 20 characters or more: the smaller size
    EXPECT_TRUE(html.contains("Race postponed 15 minutes"));
    EXPECT_TRUE(html.contains("<b>at "));
    EXPECT_EQ(ui.pnlBannerMsg->height(), 120);
    EXPECT_EQ(ui.pnlBannerMsg->y(), ui.pnlRaceInfo->geometry().bottom() + 2);
    EXPECT_EQ(ui.btnAddMessage->text(), "Hide Message");
    d.ToggleBanner();
    EXPECT_FALSE(ui.pnlBannerMsg->isVisibleTo(&d));
    EXPECT_EQ(ui.btnAddMessage->text(), "Add a Message");

    r.dlg.cancelInput();
    d.ActnAddBannerMessage();
    EXPECT_EQ(ui.pnlBannerMsg->height(), 50);
    EXPECT_TRUE(d.BannerHTML().contains("Course is Updated"));
    d.ActnHideBannerMessage();
    EXPECT_FALSE(ui.pnlBannerMsg->isVisibleTo(&d));
}

// A banner left shown from the race before stands below the average-lap notice of the race the
// designer opens for, and moves up again when the next race has none.
TEST(Designer, TheBannerStandsBelowTheAverageLapNotice)
{
    DesignerRig r;
    auto& d = r.design;
    const DesignerWidgets ui(d);
    auto openFor = [&](const char* race, int avLap) {
        d.HandOver({}, QString::fromLatin1(race), avLap, "[Flight1=Laser#");
        d.DoActivate();
    };
    openFor("Race 1#Spring Series#14:00", 0);
    ui.btnAddMessage->click();
    ASSERT_TRUE(ui.pnlBannerMsg->isVisibleTo(&d));
    openFor("Race 2#Handicap Series#15:00", 1);
    ASSERT_TRUE(ui.pnlAverageLaps->isVisibleTo(&d));
    EXPECT_TRUE(ui.pnlBannerMsg->isVisibleTo(&d));
    EXPECT_FALSE(ui.pnlBannerMsg->geometry().intersects(ui.pnlAverageLaps->geometry()))
        << "the banner covers the average-lap notice";
    EXPECT_EQ(ui.pnlBannerMsg->y(), ui.pnlAverageLaps->geometry().bottom() + 2);
    openFor("Race 3#Spring Series#16:00", 0);
    EXPECT_FALSE(ui.pnlAverageLaps->isVisibleTo(&d));
    EXPECT_EQ(ui.pnlBannerMsg->y(), ui.pnlRaceInfo->geometry().bottom() + 2);
}

TEST(Designer, CourseColourOnlyWhenConfirmed)
{
    DesignerRig r;
    EXPECT_FALSE(r.design.ActnCourseColour());   // cancelled
    EXPECT_EQ(r.design.Drawing->DrawCourseColor, platform::clYellow);
    // Swatches a finger can hit; a tap on one chooses it.
    r.dlg.onForm([](QWidget& form) {
        auto& colours = static_cast<TCourseColourForm&>(form);
        form.show();
        QApplication::processEvents();
        for (QPushButton* s : colours.Swatches())
            EXPECT_GE(std::min(s->width(), s->height()), 44) << s->objectName().toStdString();
        EXPECT_GE(colours.CancelButton()->height(), 44);
        const auto& offered = TCourseColourForm::Colours();
        const auto blue = std::find(offered.begin(), offered.end(), platform::clBlue);
        EXPECT_NE(blue, offered.end());
        colours.Swatches()[std::size_t(blue - offered.begin())]->click();
        form.hide();
        return colours.result();
    });
    EXPECT_TRUE(r.design.ActnCourseColour());
    EXPECT_EQ(r.design.Drawing->DrawCourseColor, platform::clBlue);
}

TEST(Designer, MainMenuCommandsSetModeAndStep)
{
    DesignerRig r;
    auto& d = r.design;
    const DesignerWidgets ui(d);
    QStringList titles;
    for (QAction* a : ui.MainMenu->actions())
        titles << a->text();
    EXPECT_EQ(titles, QStringList({"Create Course", "Event Info", "Flight Info", "Publish", "Settings", "EXIT", "Help"}));
    EXPECT_GE(ui.MainMenu->sizeHint().height(), 44);   // a finger's height
    EXPECT_FALSE(ui.Actions.ShowLake->isEnabled());
    EXPECT_FALSE(ui.Actions.BackgroundColour->isEnabled());

    struct Case {
        QAction* action;
        int step;
        TCourseModeActions mode;
    };
    using M = TCourseModeActions;
    const Case cases[] = {
        {ui.Actions.AddCourseMarks, 2, M::CreateCourse}, {ui.Actions.MoveMarks, 0, M::MoveMarks},
        {ui.Actions.SetThruGate, 3, M::CreateCourse},    {ui.Actions.SetRaceNo, 6, M::CreateCourse},
        {ui.Actions.MoveMarks, 0, M::MoveMarks},         {ui.Actions.SetEventName, 6, M::CreateCourse},
        {ui.Actions.EditFlights, 7, M::CreateCourse},
    };
    for (const Case& c : cases) {
        c.action->trigger();
        EXPECT_EQ(d.HelpStep(), c.step) << c.action->text().toStdString();
        EXPECT_EQ(d.Model.CourseMode, c.mode) << c.action->text().toStdString();
    }
    EXPECT_EQ(ui.ACGFlights->currentRow(), 1);
    EXPECT_EQ(ui.ACGFlights->currentColumn(), 1);

    // The updated-message banner's check mark follows the banner.
    ui.Actions.ShowUpdatedMessage->trigger();
    EXPECT_TRUE(ui.pnlBannerMsg->isVisibleTo(ui.Client));
    EXPECT_TRUE(ui.Actions.ShowUpdatedMessage->isChecked());
    ui.Actions.HideBanner->trigger();
    EXPECT_FALSE(ui.Actions.ShowUpdatedMessage->isChecked());

    // EXIT asks first; No keeps the window.
    d.show();
    r.dlg.clear();
    r.dlg.answer(platform::mrNo);
    ui.Actions.Exit->trigger();
    EXPECT_EQ(r.dlg.texts(), QStringList({"Close & return to PRO Zizi Dovarev?"}));
    EXPECT_TRUE(d.isVisible());
}

TEST(Designer, FlightsHeaderShowsTheStartLineAndItsCentreMark)
{
    DesignerRig r;
    auto& d = r.design;
    const DesignerWidgets ui(d);
    d.DropInPark(8, {20, 110});   // I taken off the lake
    r.dm5.setCourseFlightInfoRec("[Flight1=Laser#Flight2=Topper#Flight3=Solo#");   // one block of flights
    d.ShowFlightInfo();
    struct Case {
        QString split;
        QColor divider;
        int centreWidth, sideWidth;
    };
    const Case cases[] = {
        {"E", platform::ToQColor(coursecolors::Orange), 20, 170},   // on the lake: its own colour
        {"X", Qt::white, 20, 170},                        // a ring mark: its brush colour
        {"I", Qt::gray, 20, 170},                         // in the park: grey
        {"", Qt::gray, 2, 179},                           // a whole line: a thin grey divider
    };
    for (const Case& c : cases) {
        SetGate(d.Model, TGateName::Start, "A", "B", c.split);
        Q_EMIT d.Model.gatesChanged();
        EXPECT_EQ(ui.ACGFlights->item(0, 1)->text(), "A");
        EXPECT_EQ(ui.ACGFlights->item(0, 2)->text(), c.split);
        EXPECT_EQ(ui.ACGFlights->item(0, 3)->text(), "B");
        EXPECT_EQ(ui.ACGFlights->columnWidth(2), c.centreWidth) << c.split.toStdString();
        EXPECT_EQ(ui.ACGFlights->columnWidth(1), c.sideWidth);
        for (int flight = 1; flight <= CourseFlightCount; ++flight) {
            const int row = TFlightsGrid::RowOf(flight), col = TFlightsGrid::ColumnOf(flight, 2);
            EXPECT_EQ(ui.ACGFlights->item(row, col)->background().color(), c.divider) << c.split.toStdString() << flight;
        }
        EXPECT_EQ(ui.ACGFlights->item(0, 2)->background().color(), c.divider) << c.split.toStdString();
    }
}

// A tap on open water adds a turning point as the finger lets go; a second quick tap (which
// comes as a double click) adds one too.
TEST(Designer, TwoQuickTapsOnTheLakeAddTwoTurningPoints)
{
    DesignerRig r;
    auto& d = r.design;
    const DesignerWidgets ui(d);
    r.AnswerGate("A", "B");
    d.ActnSetStartLine();
    ASSERT_TRUE(d.Model.StartLineValid());
    const std::size_t before = d.Model.CoursePath.size();
    auto send = [&](QEvent::Type type, QPoint at) {
        QMouseEvent e(type, QPointF(at), QPointF(ui.PaintBox1->mapToGlobal(at)), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(ui.PaintBox1, &e);
    };
    send(QEvent::MouseButtonPress, {600, 300});
    EXPECT_EQ(d.Model.CoursePath.size(), before) << "nothing before the finger lets go";
    send(QEvent::MouseButtonRelease, {600, 300});
    send(QEvent::MouseButtonDblClick, {620, 320});
    send(QEvent::MouseButtonRelease, {620, 320});
    ASSERT_EQ(d.Model.CoursePath.size(), before + 2);
    EXPECT_EQ(d.Model.CoursePath.back(), QPoint(620, 320));
}

TEST(Designer, AddLineToolDrawsToTheFinishOrAFreeLine)
{
    DesignerRig r;
    auto& d = r.design;
    const DesignerWidgets ui(d);
    ReadyCourse(d.Model, {"E", "F"});
    d.ActnDrawCourse();
    ASSERT_TRUE(d.Model.fCourseIsDrawn);
    EXPECT_TRUE(ui.btnAddLine->isEnabled());
    // A tap on the lake: it acts as the finger lets go.
    auto press = [&](const QPoint& p) {
        for (const auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, QPointF(p), QPointF(ui.PaintBox1->mapToGlobal(p)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(ui.PaintBox1, &e);
        }
    };

    // Yes: the last leg on to the finish, and the tool lets go.
    QImage before = ui.PaintBox1->Image().copy();
    r.dlg.clear();
    r.dlg.answer(platform::mrYes);
    ui.btnAddLine->click();
    EXPECT_EQ(r.dlg.texts(), QStringList({"Add a line to Finish?"}));
    EXPECT_NE(ui.PaintBox1->Image(), before);
    EXPECT_FALSE(ui.btnAddLine->isChecked());

    // No: two taps draw a free line in the course's colour with its arrowhead.
    d.Drawing->DrawCourseColor = platform::clRed;
    r.dlg.clear();
    r.dlg.answer(platform::mrNo);
    ui.btnAddLine->click();
    EXPECT_EQ(r.dlg.texts(), QStringList({"Add a line to Finish?", "Click to set the line start point"}));
    ASSERT_TRUE(ui.btnAddLine->isChecked());
    const std::size_t pathPoints = d.Model.CoursePath.size();
    press({300, 120});
    EXPECT_EQ(d.AddLineStart, QPoint(300, 120));
    EXPECT_EQ(ui.PaintBox1->cursor().shape(), Qt::CrossCursor);
    press({400, 120});
    EXPECT_EQ(QColor(ui.PaintBox1->Image().pixel(330, 120)), QColor(Qt::red));
    EXPECT_FALSE(d.AddLineStart.has_value());
    EXPECT_FALSE(ui.btnAddLine->isChecked());
    EXPECT_EQ(d.Model.CoursePath.size(), pathPoints);   // the course itself is untouched

    // A start point is forgotten when the window is activated again.
    r.dlg.answer(platform::mrNo);
    ui.btnAddLine->click();
    press({300, 140});
    ASSERT_TRUE(d.AddLineStart.has_value());
    r.dlg.answer(platform::mrYes);   // Keep Previous Course?
    d.DoActivate();
    EXPECT_FALSE(d.AddLineStart.has_value());

    // With the midpoints in the course there is no last leg to offer.
    ui.btnAddLine->setChecked(false);
    d.Model.IncludeMidPoints = true;
    r.dlg.clear();
    ui.btnAddLine->click();
    EXPECT_EQ(r.dlg.texts(), QStringList({"Click to set the line start point"}));
}

TEST(Designer, PublishedPictureShowsTheCourseListFlat)
{
    DesignerRig r;
    auto& d = r.design;
    const DesignerWidgets ui(d);
    ReadyCourse(d.Model, {"E", "F"});
    d.ActnDrawCourse();
    // The drop-down button's strip at the right of entry 1: one plain colour in the picture, the
    // button back on the screen afterwards.
    auto strip = [&](const QImage& img, const QPoint& topLeft) {
        QSet<QRgb> colours;
        const QRect combo = ui.LUMk[1]->geometry();
        for (int x = combo.width() - 18; x < combo.width() - 2; ++x)
            for (int y = 4; y < combo.height() - 4; ++y)
                colours.insert(img.pixel(topLeft.x() + x, topLeft.y() + y));
        return colours.size();
    };
    const QImage picture = d.CapturePicture();
    EXPECT_EQ(strip(picture, ui.LUMk[1]->mapTo(ui.Client, QPoint(0, 0))), 1);
    EXPECT_GT(strip(ui.LUMk[1]->grab().toImage(), {0, 0}), 1);
    EXPECT_TRUE(ui.LUMk[1]->styleSheet().isEmpty());
}

TEST(Designer, FlightRowsAreFingerHighOnTheScreenAndAllShownInThePicture)
{
    DesignerRig r;
    auto& d = r.design;
    const DesignerWidgets ui(d);
    QTableWidget* g = ui.ACGFlights;
    auto flightsInView = [&] {
        int n = 0;
        for (int k = 1; k <= CourseFlightCount; ++k) {
            const QModelIndex cell = g->model()->index(TFlightsGrid::RowOf(k), TFlightsGrid::ColumnOf(k, 1));
            n += !g->isRowHidden(cell.row()) && !g->isColumnHidden(cell.column()) &&
                 g->viewport()->rect().contains(g->visualRect(cell)) && !g->item(cell.row(), cell.column())->text().isEmpty();
        }
        return n;
    };
    // The start line and every flight of the race, up to six, in view without scrolling, each row
    // finger high, the grid clear of the mark park and the lake's marks; the button below it.
    const struct {
        const char* flights;
        int shown;
    } races[] = {
        {"[Flight1=Laser#Flight2=Topper#Flight3=Solo#Flight4=Handicap#", 4},
        {"[Flight1=Laser#Flight2=Topper#Flight3=Solo#Flight4=Handicap#Flight5=Mirror#Flight6=Cadet#", 6},
    };
    for (const auto& race : races) {
        SCOPED_TRACE(race.flights);
        r.dm5.setCourseFlightInfoRec(QString::fromLatin1(race.flights));
        d.ShowFlightInfo();
        d.show();
        QApplication::processEvents();
        EXPECT_EQ(flightsInView(), race.shown);
        EXPECT_EQ(g->verticalScrollBar()->maximum(), 0) << "nothing to scroll to";
        for (int row = 0; row < g->rowCount(); ++row)
            if (!g->isRowHidden(row))
                EXPECT_GE(g->rowHeight(row), 44) << row;
        const QRect panel = g->parentWidget()->geometry();
        EXPECT_FALSE(panel.intersects(ui.pnlMarkPark->geometry()));
        for (const auto& m : d.Model.Marks) {
            if (m.OnLake())
                EXPECT_FALSE(panel.intersects(QRect(m.CurrentPos, m.Size))) << m.Name.toStdString();
        }
        EXPECT_GT(ui.btnFlightInfoOK->y(), panel.bottom());
        EXPECT_FALSE(ui.btnFlightInfoOK->geometry().intersects(ui.pnlMarkPark->geometry()));
        // In the picture every flight is shown, in the panel's room on the screen.
        const QRect screenPanel = panel;
        d.HideDesignerControls();
        EXPECT_EQ(flightsInView(), race.shown);
        EXPECT_LE(g->parentWidget()->height(), screenPanel.height() + 10);
        testsupport::KeepPicture(*ui.Client, "coursedesigner-picture");
        d.ShowDesignerControls();
        EXPECT_EQ(g->parentWidget()->geometry(), screenPanel);
        d.hide();
    }
}


// "-" in both THRU boxes takes the gate away: its line goes from the drawing, the course stays
// drawn, and the stored course has no THRU gate and loads again.
TEST(Designer, ThruGateTakenAwayWithDashes)
{
    DesignerRig r;
    auto& d = r.design;
    const DesignerWidgets ui(d);
    r.DrawCourse({"E", "F", "G"});
    auto choose = [&](const char* from, const char* to) {
        ui.LUThruFrom->setCurrentIndex(ui.LUThruFrom->findText(from));
        ui.LUThruTo->setCurrentIndex(ui.LUThruTo->findText(to));
    };
    choose("X", "Y");
    EXPECT_GT(r.GateInk("X", "Y"), 5);
    choose("-", "-");
    EXPECT_EQ(r.GateInk("X", "Y"), 0);
    EXPECT_TRUE(d.Model.fCourseIsDrawn);
    EXPECT_TRUE(d.Model.fCourseIsValid);
    EXPECT_GT(r.CourseInk(), 500);
    d.ActnDrawCourse();   // drawn again by the officer: still no THRU line
    EXPECT_EQ(r.GateInk("X", "Y"), 0);

    const TCoursesTblRec row = BuildCourseRecord(d.Model, {});
    EXPECT_TRUE(row.cseTHRUGate.isEmpty()) << row.cseTHRUGate.toStdString();
    TParsedCourse parsed;
    QString error;
    EXPECT_TRUE(ParseCourseRow(row, parsed, error)) << error.toStdString();
    EXPECT_FALSE(parsed.Thru.Present);
}

// A THRU gate with a mark at one end and "-" at the other is told as its second end is chosen, not
// first at Draw Course; the first end alone says nothing yet.
TEST(Designer, AHalfThruGateIsToldAsItsSecondEndIsChosen)
{
    for (const auto& [first, second] : {std::pair{"X", "-"}, std::pair{"-", "X"}}) {
        SCOPED_TRACE(std::string(first) + " " + second);
        DesignerRig r;
        auto& d = r.design;
        const DesignerWidgets ui(d);
        r.DrawCourse({"E", "F", "G"});
        d.SetRaceInfoValid(true);
        d.SetFlightInfoValid(true);
        ASSERT_TRUE(ui.btnPublishCourse->isEnabled());
        r.dlg.clear();
        ui.LUThruFrom->setCurrentIndex(ui.LUThruFrom->findText(first));
        EXPECT_TRUE(r.dlg.texts().isEmpty()) << r.dlg.texts().join("|").toStdString();
        ui.LUThruTo->setCurrentIndex(ui.LUThruTo->findText(second));
        EXPECT_EQ(r.dlg.texts(), QStringList({"Error: Invalid Mark Name (-)"}));
        EXPECT_FALSE(d.Model.fCourseIsValid);
        EXPECT_FALSE(ui.btnPublishCourse->isEnabled());
    }
}

// A new start or finish line on a drawn course draws the course again, to the new line and
// without the old one.
TEST(Designer, NewStartOrFinishLineRedrawsTheCourse)
{
    struct Case {
        const char* what;
        const char *from, *to;       // the new line
        const char *oldFrom, *oldTo; // the line it replaces
        bool start;
    };
    const Case cases[] = {
        {"start", "A", "C", "A", "B", true},
        {"finish", "M", "I", "C", "D", false},
    };
    for (const Case& c : cases) {
        DesignerRig r;
        auto& d = r.design;
        r.DrawCourse({"E", "F", "G"});
        ASSERT_GT(r.GateInk(c.oldFrom, c.oldTo), 5);
        r.dlg.clear();
        r.AnswerGate(c.from, c.to);
        if (c.start)
            d.ActnSetStartLine();
        else
            d.ActnSetFinishLine();
        EXPECT_TRUE(d.Model.fCourseIsDrawn) << c.what << ": " << r.dlg.texts().join("|").toStdString();
        EXPECT_GT(r.CourseInk(), 500) << c.what;
        EXPECT_GT(r.GateInk(c.from, c.to), 5) << c.what;
        EXPECT_EQ(r.GateInk(c.oldFrom, c.oldTo), 0) << c.what;
        const TGateName g = c.start ? TGateName::Start : TGateName::Finish;
        EXPECT_EQ(d.Model.CoursePath[c.start ? 0 : d.Model.CoursePath.size() - 1], d.Model.Gate(g).CentrePos) << c.what;
    }
}

// Outdoors: the letters on the marks are bold and large, the ones on the water have a dark rim,
// and the course list that the picture shows reads in large bold letters.
TEST(Designer, MarksAndListReadOutdoors)
{
    DesignerRig r;
    auto& d = r.design;
    const DesignerWidgets ui(d);
    auto readable = [](const QFont& f) { return f.bold() && QFontInfo(f).pixelSize() >= 14; };
    for (const TMarkShape* s : ui.MarkShapes) {
        const TMarkRecord& m = d.Model.Marks[std::size_t(s->Index)];
        EXPECT_TRUE(readable(TMarkShape::LetterFont(s->font(), m.Size))) << m.Name.toStdString();
    }
    // A ring mark on the water (X) and a Dan mark dragged there: dark pixels round the letters.
    d.DropOnLake(14, {700, 250}, {0, 0});
    d.show();
    QApplication::processEvents();
    const QImage screen = ui.Client->grab().toImage();
    for (const char* name : {"X", "D1"}) {
        const TMarkRecord& m = *d.Model.FindMarkRecord(name);
        int dark = 0;
        for (int y = m.CurrentPos.y(); y < m.CurrentPos.y() + m.Size.height(); ++y)
            for (int x = m.CurrentPos.x(); x < m.CurrentPos.x() + m.Size.width(); ++x) {
                const QColor c = screen.pixelColor(x, y);
                dark += c.red() < 40 && c.green() < 40 && c.blue() < 40;
            }
        EXPECT_GT(dark, 10) << name;
    }
    d.hide();
    std::vector<const QWidget*> list = {ui.LUThruFrom, ui.LUThruTo, ui.LEStartFrom, ui.LEStartMid, ui.LEStartTo,
                                        ui.LEFinishFrom, ui.LEFinishTo, ui.LEFinishAfter};
    for (int i = 1; i <= TCourseModel::ListEntries; ++i) {
        list.push_back(ui.LUMk[std::size_t(i)]);
        list.push_back(ui.advDir[std::size_t(i)]);
    }
    for (const QWidget* w : list)
        EXPECT_TRUE(readable(w->font())) << w->objectName().toStdString();
}

// The published picture read on the notice screen: the race information's values and the
// flights in bold of at least 16 px under captions of at least 14 px, every mark's letters inside
// its ring, and a THRU row only for a course with a THRU gate (the list closes up without one).
TEST(Designer, PublishedPictureReadsOnTheNoticeScreen)
{
    DesignerRig r;
    auto& d = r.design;
    const DesignerWidgets ui(d);
    auto pixels = [](const QFont& f) { return QFontInfo(f).pixelSize(); };
    d.HideDesignerControls();
    for (QLineEdit* e : {ui.edEventName, ui.edRaceNumber, ui.edStartTime, ui.edLaps}) {
        EXPECT_TRUE(e->font().bold()) << e->objectName().toStdString();
        EXPECT_GE(pixels(e->font()), 16) << e->objectName().toStdString();
    }
    for (const char* caption : {"lblEvent", "lblRace", "lblStart", "lblLaps"}) {
        const QLabel* l = ui.pnlRaceInfo->findChild<QLabel*>(caption);
        ASSERT_TRUE(l) << caption;
        EXPECT_GE(pixels(l->font()), 14) << caption;
        EXPECT_LE(l->sizeHint().height(), l->height()) << caption;
        EXPECT_LE(l->geometry().bottom(), ui.edEventName->y()) << caption;
    }
    for (int row = 0; row < ui.ACGFlights->rowCount(); ++row)
        for (int col : {1, 3}) {
            const QFont f = ui.ACGFlights->item(row, col)->font();
            EXPECT_TRUE(f.bold() && pixels(f) >= 16) << row << "," << col;
        }
    // No THRU gate: no THRU row, and the finish follows the last entry's slot.
    EXPECT_FALSE(ui.pnlCourseGate->isVisibleTo(ui.pnlCourseList));
    const int bottomWithout = d.findChild<QWidget*>("pnlCourseBottom")->y();
    d.ShowDesignerControls();
    EXPECT_TRUE(ui.pnlCourseGate->isVisibleTo(ui.pnlCourseList)) << "the officer sets the gate on the screen";

    r.DrawCourse({"E", "F", "G"});
    ui.LUThruFrom->setCurrentIndex(ui.LUThruFrom->findText("X"));
    ui.LUThruTo->setCurrentIndex(ui.LUThruTo->findText("Y"));
    d.HideDesignerControls();
    EXPECT_TRUE(ui.pnlCourseGate->isVisibleTo(ui.pnlCourseList));
    EXPECT_GT(d.findChild<QWidget*>("pnlCourseBottom")->y(), bottomWithout);
    d.ShowDesignerControls();

    // Every mark's letters lie inside the ring's inner edge.
    for (const TMarkShape* s : ui.MarkShapes) {
        const TMarkRecord& m = d.Model.Marks[std::size_t(s->Index)];
        if (m.Text.isEmpty())
            continue;
        const QString text = m.Text == "Shore" ? QStringLiteral("Sh") : m.Text;
        const QRectF box = TMarkShape::LetterPath(TMarkShape::LetterFont(s->font(), m.Size), text, m.Size).boundingRect();
        const QPointF centre(m.Size.width() / 2.0, m.Size.height() / 2.0);
        const double inner = m.Size.width() / 2.0 - TMarkShape::RingWidth;
        for (const QPointF corner : {box.topLeft(), box.topRight(), box.bottomLeft(), box.bottomRight()})
            EXPECT_LE(QLineF(centre, corner).length(), inner) << m.Name.toStdString();
        EXPECT_GE(box.height(), 9) << m.Name.toStdString() << ": narrowed, never lowered";
    }
}

// The race information and the flights' classes typed on the keys alone: Set Laps and its
// siblings give the field its keys (a number pad for numbers and the time, letters for names), a
// tap on a class opens it for typing, Done puts the keys away; the keys are no part of the picture.
TEST(Designer, RaceInfoAndFlightsTypedOnTheKeys)
{
    DesignerRig r;
    auto& d = r.design;
    const DesignerWidgets ui(d);
    d.show();
    QApplication::setActiveWindow(&d);
    TCourseKeys& tray = *ui.CourseKeys;
    const CourseKeysWidgets trayKeys(tray);
    platform::TTouchKeyboard& keys = *trayKeys.Keys->Keys();
    auto tapKey = [&](const QString& caption) {
        for (int i = 0; i < keys.KeyCount(); ++i)
            if (keys.KeyAt(i).caption.compare(caption, Qt::CaseInsensitive) == 0 && keys.KeyAt(i).value != 0) {
                keys.PressKey(i);   // as the key button does when tapped
                return;
            }
        ADD_FAILURE() << "no key " << caption.toStdString();
    };
    EXPECT_FALSE(tray.isVisible());

    struct Case {
        QAction* action;
        QLineEdit* field;
        platform::TFormKeys::Kind kind;
        QString typed, shown;
    };
    using K = platform::TFormKeys::Kind;
    const Case cases[] = {
        {ui.Actions.SetLaps, ui.edLaps, K::Digits, "3", "3"},
        {ui.Actions.SetRaceNo, ui.edRaceNumber, K::Digits, "4", "4"},
        {ui.Actions.SetStartTime, ui.edStartTime, K::Digits, "1545", "15:45"},
        {ui.Actions.SetLaps, ui.edLaps, K::Digits, "3", "3"},   // the pad again, and what stood there replaced
        {ui.Actions.SetEventName, ui.edEventName, K::Letters, "SUMMER", "SUMMER"},
    };
    for (const Case& c : cases) {
        c.action->trigger();
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), c.field) << c.action->text().toStdString();
        EXPECT_TRUE(tray.isVisible()) << c.action->text().toStdString();
        EXPECT_EQ(trayKeys.Keys->Showing(), c.kind) << c.action->text().toStdString();
        for (const QChar ch : c.typed)
            tapKey(QString(ch));
        EXPECT_EQ(c.field->text(), c.shown) << c.action->text().toStdString();
        EXPECT_FALSE(d.Model.RaceInfoValid);
        if (c.field == ui.edStartTime)
            testsupport::KeepPicture(d, "coursedesigner-numberpad");
    }
    EXPECT_EQ(d.RaceFields().Laps, "3");
    // The keys lie over the lake, clear of the race information and the flights, and off the
    // design surface that is published.
    EXPECT_FALSE(ui.Client->isAncestorOf(&tray));
    EXPECT_FALSE(tray.geometry().intersects(QRect(ui.pnlRaceInfo->mapTo(&d, QPoint(0, 0)), ui.pnlRaceInfo->size())));
    EXPECT_FALSE(tray.geometry().intersects(QRect(ui.pnlFlights->mapTo(&d, QPoint(0, 0)), ui.pnlFlights->size())));
    EXPECT_TRUE(d.rect().contains(tray.geometry()));
    EXPECT_GE(trayKeys.btnDone->height(), 44);
    testsupport::KeepPicture(d, "coursedesigner-letterkeys");
    trayKeys.btnDone->click();
    EXPECT_FALSE(tray.isVisible());

    // A tap on flight 2's class opens it on the letter keys; Done keeps what was typed.
    QTableWidget& g = *ui.ACGFlights;
    const QRect cell = g.visualRect(g.model()->index(2, 1));
    QMouseEvent press(QEvent::MouseButtonPress, cell.center(), g.viewport()->mapToGlobal(cell.center()), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, cell.center(), g.viewport()->mapToGlobal(cell.center()),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(g.viewport(), &press);
    QApplication::sendEvent(g.viewport(), &release);
    QApplication::processEvents();
    ASSERT_TRUE(tray.isVisible()) << "no keys for the class";
    EXPECT_EQ(trayKeys.Keys->Showing(), K::Letters);
    for (const QChar ch : QString("RS"))
        tapKey(QString(ch));
    trayKeys.btnDone->click();
    QApplication::processEvents();
    EXPECT_EQ(g.item(2, 1)->text(), "RS");
    EXPECT_FALSE(tray.isVisible());
    d.hide();
}

// The race's start time takes a tap as every time box does: the whole time is selected wherever
// the finger lands, so the digits typed replace it instead of joining it.
TEST(Designer, ATappedStartTimeIsReplacedByTheDigitsTyped)
{
    DesignerRig r;
    auto& d = r.design;
    const DesignerWidgets ui(d);
    d.show();
    QApplication::setActiveWindow(&d);
    QLineEdit& time = *ui.edStartTime;
    for (double at : {0.9, 0.2}) {
        time.setText(QStringLiteral("14:30"));
        QTest::mouseClick(&time, Qt::LeftButton, {}, QPoint(int(time.width() * at), time.height() / 2));
        EXPECT_EQ(time.selectedText().toStdString(), "14:30") << "tapped at " << at;
        QTest::keyClicks(&time, QStringLiteral("1545"));
        EXPECT_EQ(time.text().toStdString(), "15:45") << "tapped at " << at;
    }
}

// A mark of a drawn course (on its list or one of its lines) moved afterwards: the drawing is no
// longer the course on the lake, so it must be drawn again before it can be published.
TEST(Designer, MovingAMarkOfTheDrawnCourseAsksForItToBeDrawnAgain)
{
    for (const char* moved : {"E", "C"}) {   // a course mark, a finish mark
        DesignerRig r;
        auto& d = r.design;
        const DesignerWidgets ui(d);
        r.DrawCourse({"E", "F", "G"});
        d.SetRaceInfoValid(true);
        d.SetFlightInfoValid(true);
        ASSERT_TRUE(ui.btnPublishCourse->isEnabled());
        d.DropOnLake(d.Model.FindMarkShape("I"), {600, 450}, {0, 0});   // not in the course
        EXPECT_TRUE(d.Model.fCourseIsDrawn) << moved;
        EXPECT_TRUE(ui.btnPublishCourse->isEnabled()) << moved;
        d.DropOnLake(d.Model.FindMarkShape(moved), {650, 460}, {0, 0});
        EXPECT_FALSE(d.Model.fCourseIsDrawn) << moved;
        EXPECT_FALSE(ui.btnPublishCourse->isEnabled()) << moved;
        d.ActnDrawCourse();
        EXPECT_TRUE(d.Model.fCourseIsDrawn) << moved;
    }
}

// The designer on the touch screens it meets, 1024 x 768 and 1280 x 720: each is a run of this
// test program of its own on a screen of that size (DesignerOnThisScreen), which must pass.
TEST(DesignerOnScreens, LegibleAndInReachAt1024x768And1280x720)
{
    if (qEnvironmentVariableIsSet("DESIGNER_SCREEN"))
        GTEST_SKIP() << "the run on one screen";
    for (const QSize screen : {QSize(1024, 768), QSize(1280, 720)}) {
        SCOPED_TRACE(QStringLiteral("%1 x %2").arg(screen.width()).arg(screen.height()).toStdString());
        QTemporaryDir dir;
        QFile config(dir.filePath("screen.json"));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write(QStringLiteral("{ \"screens\": [ { \"name\": \"Touch\", \"x\": 0, \"y\": 0, \"width\": %1, "
                                    "\"height\": %2, \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1 } ] }")
                         .arg(screen.width())
                         .arg(screen.height())
                         .toUtf8());
        config.close();
        QProcess run;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen:configfile=" + config.fileName());
        env.insert("DESIGNER_SCREEN", "1");
        run.setProcessEnvironment(env);
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=DesignerOnThisScreen.*"});
        ASSERT_TRUE(run.waitForFinished(300000)) << "the run on the screen did not end";
        const QString said = QString::fromUtf8(run.readAll());
        EXPECT_EQ(run.exitCode(), 0) << said.toStdString();
        EXPECT_TRUE(said.contains("[  PASSED  ] 1 test")) << said.toStdString();
    }
}

TEST(DesignerOnThisScreen, EveryTextWholeEveryTargetAFingerWideWithListsOpenAtTheirLastItem)
{
    if (!qEnvironmentVariableIsSet("DESIGNER_SCREEN"))
        GTEST_SKIP() << "run by DesignerOnScreens on a screen of its size";
    DesignerRig r;
    auto& d = r.design;
    const DesignerWidgets ui(d);
    SetList(d.Model, {"A", "B", "C", "D", "E", "F", "G", "H", "I", "M"});
    d.Model.ResizeCourseList();
    r.dm5.setCourseFlightInfoRec(
        "[Flight1=Laser#Flight2=Topper#Flight3=Solo#Flight4=Handicap#Flight5=Mirror#Flight6=Cadet#");
    d.ShowFlightInfo();
    d.show();
    QApplication::processEvents();
    const QRect screen = d.screen()->availableGeometry();
    const QString size = QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height());
    EXPECT_LE(d.frameGeometry().height(), screen.height()) << "the window is taller than the screen";
    testsupport::KeepPicture(d, "legible-coursedesigner-" + size);
    EXPECT_EQ(testsupport::UnreadableTextsAndSmallTargets(d).join("\n").toStdString(), "");

    // Every list opened with its last item chosen: on the screen, its items whole and a finger
    // high, and its first item ("-") in reach.
    std::vector<QComboBox*> lists;
    for (int i = 1; i <= TCourseModel::ListEntries; ++i)
        if (ui.LUMk[i]->isVisible())
            lists.push_back(ui.LUMk[i]);
    lists.push_back(ui.LUThruFrom);
    lists.push_back(ui.LUThruTo);
    ASSERT_GE(lists.size(), 12u);
    for (QComboBox* list : lists) {
        SCOPED_TRACE(list->objectName().toStdString());
        list->setCurrentIndex(list->count() - 1);
        list->showPopup();
        QApplication::processEvents();
        QAbstractItemView* view = list->view();
        EXPECT_TRUE(screen.contains(view->window()->geometry())) << "the list goes off the screen";
        EXPECT_GE(view->viewport()->width(), view->sizeHintForColumn(0)) << "its items are cut off";
        for (int i = 0; i < list->count(); ++i)
            EXPECT_GE(view->sizeHintForRow(i), 44) << i;
        const QRect first = view->visualRect(list->model()->index(0, 0));
        if (!view->viewport()->rect().contains(first)) {
            QScrollBar* bar = view->verticalScrollBar();
            EXPECT_TRUE(bar->isVisible());
            EXPECT_GE(bar->width(), 44);
        }
        testsupport::KeepPicture(*view->window(), "legible-coursedesigner-" + size + "-" + list->objectName());
        list->hidePopup();
    }
    d.hide();
}

// The designer and its dialogs as the officer meets them: every visible text whole by the font's
// metrics and every tap target at least 44 px, with the keys shown and with the tour's balloon.
TEST(Designer, WindowsShowTheirTextsWholeAndTargetsAFingerWide)
{
    DesignerRig r;
    auto& d = r.design;
    const DesignerWidgets ui(d);
    auto measured = [](QWidget& w, const QString& name) {
        w.show();
        QApplication::processEvents();
        testsupport::KeepPicture(w, "legible-" + name);
        return testsupport::UnreadableTextsAndSmallTargets(w).join("\n").toStdString();
    };
    EXPECT_EQ(measured(d, "coursedesigner"), "");
    QApplication::setActiveWindow(&d);
    ui.Actions.SetEventName->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(ui.CourseKeys->isVisible());
    EXPECT_EQ(measured(d, "coursedesigner-keys"), "");
    ui.CourseKeys->Done();
    d.hide();
    EXPECT_EQ(measured(*ui.GateMarkForm, "gatemark"), "");
    ui.GateMarkForm->hide();
    EXPECT_EQ(measured(*ui.CompassForm, "compass"), "");
    ui.CompassForm->hide();
    TFormTour balloon;
    balloon.SetUpTourStep(nullptr, {}, TourSteps().back().Text);
    EXPECT_EQ(measured(balloon, "tour"), "");
}

// Marks chosen one by one down the list: Draw Course and the finish line stay where they are, so a
// finger going for Draw Course never meets what took its place.
TEST(Designer, DrawCourseStaysPutAsTheListGrows)
{
    DesignerRig r;
    auto& d = r.design;
    const DesignerWidgets ui(d);
    d.SetCourseMode(TCourseModeActions::CreateCourse);
    auto placeOf = [&](QWidget* w) { return QRect(w->mapTo(&d, QPoint(0, 0)), w->size()); };
    const QRect draw = placeOf(ui.btnDrawListCourse), finish = placeOf(ui.LEFinishTo);
    const QStringList marks = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "M"};
    for (int entry = 1; entry <= TCourseModel::ListEntries; ++entry) {
        ui.LUMk[std::size_t(entry)]->setCurrentText(marks[entry - 1]);
        ASSERT_EQ(d.Model.List[std::size_t(entry)], marks[entry - 1]);
        EXPECT_EQ(placeOf(ui.btnDrawListCourse), draw) << "Draw Course moved at entry " << entry;
        EXPECT_EQ(placeOf(ui.LEFinishTo), finish) << "the finish moved at entry " << entry;
        // Every chosen entry, and Draw Course below them all, inside the list panel.
        EXPECT_TRUE(ui.LUMk[std::size_t(entry)]->isVisibleTo(&d)) << entry;
        EXPECT_LT(placeOf(ui.LUMk[std::size_t(entry)]).bottom(), draw.top()) << entry;
    }
    EXPECT_LE(placeOf(ui.btnDrawListCourse).bottom(), placeOf(ui.Client).bottom());
}

// A line that cannot be used (one of its marks is in the mark park, or a start line has one mark
// at both ends) is refused with its reason, and the line before stays everywhere it shows: the
// model, the START or FINISH panel, the flights' header and the drawn course.
TEST(Designer, ARefusedLineKeepsTheLineBefore)
{
    const struct {
        const char* what;
        TGateName gate;
        const char *from, *to;
        const char* told;
    } cases[] = {
        {"start, a mark in the park", TGateName::Start, "A", "I", "put Mark I on the lake"},
        {"start on one mark", TGateName::Start, "C", "C", "To begin a course, set valid Start Marks"},
        {"finish, a mark in the park", TGateName::Finish, "A", "I", "put Mark I on the lake"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DesignerRig r;
        auto& d = r.design;
        const DesignerWidgets ui(d);
        d.DropInPark(8, {20, 110});   // I taken off the lake
        r.DrawCourse({"E", "F", "G"});   // start A-B, finish C-D
        const TGateMarkInfo before = d.Model.Gate(c.gate);
        const QImage drawn = ui.PaintBox1->Image().copy();
        r.dlg.clear();
        r.AnswerGate(c.from, c.to);
        if (c.gate == TGateName::Start)
            d.ActnSetStartLine();
        else
            d.ActnSetFinishLine();
        EXPECT_TRUE(r.dlg.texts().join("|").contains(c.told)) << "not told why: " << r.dlg.texts().join("|").toStdString();
        EXPECT_EQ(d.Model.Gate(c.gate).MarkFrom, before.MarkFrom);
        EXPECT_EQ(d.Model.Gate(c.gate).MarkTo, before.MarkTo);
        EXPECT_EQ(d.Model.Gate(c.gate).CentrePos, before.CentrePos);
        QLineEdit* from = c.gate == TGateName::Start ? ui.LEStartFrom : ui.LEFinishFrom;
        QLineEdit* to = c.gate == TGateName::Start ? ui.LEStartTo : ui.LEFinishTo;
        EXPECT_EQ(from->text(), before.MarkFrom);
        EXPECT_EQ(to->text(), before.MarkTo);
        EXPECT_EQ(ui.ACGFlights->item(0, 1)->text(), "A");
        EXPECT_EQ(ui.ACGFlights->item(0, 3)->text(), "B");
        EXPECT_TRUE(d.Model.fCourseIsDrawn);
        EXPECT_TRUE(ui.PaintBox1->Image() == drawn) << "the drawing changed";
    }
}

// A course loaded from the database is drawn and the designer goes on to the step that is left,
// the race info, with its hint. It hands its start line's marks to the gate dialog: the officer
// opening the start line sees them, not the choices of an earlier line.
TEST(Designer, ALoadedCourseGoesOnToTheRaceInfoAndGivesTheGateDialogItsStartMarks)
{
    REQUIRE_TEST_SERVER();
    testsupport::TestDatabase db("designerload");
    DesignerRig r;
    auto& d = r.design;
    const DesignerWidgets ui(d);
    r.main.setParams(testsupport::ConnectionParamsFor(db));
    d.SetPRO_isPresent(true);
    {
        TCourseModel stored;
        ReadyCourse(stored, {"E", "F"});
        SetGate(stored, TGateName::Start, "C", "D");
        ASSERT_TRUE(stored.CalcGateRecPoints(TGateName::Start).isEmpty());
        ASSERT_TRUE(stored.CalcGateRecPoints(TGateName::Finish).isEmpty());
        QString msg;
        ASSERT_TRUE(stored.ValidateCourseList(false, msg)) << msg.toStdString();   // both marks counted
        TCourseRecordSource src;
        src.Race = {"Spring Series", "3", "14:30", "2"};
        src.Flights = {{"Laser", "", false}};
        ASSERT_TRUE(SaveCourseToDB(r.dm5, stored, src));
    }
    r.AnswerGate("A", "B");   // an earlier start line chosen in the dialog
    d.ActnSetStartLine();
    r.dlg.clear();
    ASSERT_TRUE(d.ActnLoadPreviousCourse()) << r.dlg.texts().join("|").toStdString();
    ASSERT_EQ(d.Model.Gate(TGateName::Start).MarkFrom, "C");
    EXPECT_TRUE(d.Model.fCourseIsDrawn);
    EXPECT_EQ(r.dlg.texts(), QStringList({"Please check the Race Info, then click the \"Race Info OK\" button"}));
    EXPECT_EQ(d.HelpStep(), 6);
    EXPECT_TRUE(ui.StepButtons[6]->isChecked());
    EXPECT_EQ(ui.StepButtons[6]->text(), "Race Info check/set it");
    EXPECT_FALSE(ui.StepButtons[5]->isChecked());
    QString from, to;
    r.dlg.onForm([&](QWidget&) {
        const GateMarkWidgets g(*ui.GateMarkForm);
        from = g.comboMarkFrom->currentText();
        to = g.comboMarkTo->currentText();
        g.btnCancel->click();
        return ui.GateMarkForm->ModalResult();
    });
    d.ActnSetStartLine();
    EXPECT_EQ(from, "C");
    EXPECT_EQ(to, "D");
}

// The designer fills the screen and is shown modally, but it is no box: a wait for the database
// is said over its top, as over any window in front, where a box would push it aside.
TEST(Designer, TheWaitingNoticeStandsOverTheDesigner)
{
    DesignerRig r;
    auto& d = r.design;
    d.setWindowModality(Qt::ApplicationModal);
    d.show();
    QApplication::setActiveWindow(&d);
    QCoreApplication::processEvents();
    platform::TNoticeStrip strip;
    strip.Show(TDBSession::WaitingText());
    QCoreApplication::processEvents();
    EXPECT_TRUE(strip.Showing()) << "the wait is not said over the designer";
    QWidget* label = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "noticeStrip")
            label = w;
    ASSERT_TRUE(label);
    EXPECT_EQ(label->geometry().top(), d.geometry().top());
    strip.Hide();
    d.hide();
}
