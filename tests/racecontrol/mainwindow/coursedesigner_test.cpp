// Create Course from the main window on the demo day, through the real windows: the designer is
// handed the race, marks are dragged, a course with its gates is built and published (picture on
// the main window, in the web folder and a row in `courses`), and a suggested course is loaded
// for a wind direction.
#include "tests/support/kestrel/designerfixture.h"

#include "course/coursecreateform.h"
#include "course/core/data5.h"
#include "platform/ui/buttons.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>

using namespace mwtest;

namespace {

class CourseDesignerTest : public CourseDesignerFixture {
protected:
    // A mark dragged by the finger and let go at `to` (window coordinates, below the menu bar).
    void drag(const QString& mark, const QPoint& to)
    {
        const TMarkShape* shape = nullptr;
        for (const TMarkShape* s : coursetest::DesignerWidgets(*design).MarkShapes)
            if (s->objectName() == "Mark" + mark)
                shape = s;
        ASSERT_TRUE(shape);
        QMimeData mime;
        mime.setData("application/x-course-mark", QByteArray::number(shape->Index) + " 10 10");
        const QPoint at = coursetest::DesignerWidgets(*design).Client->mapTo(design.get(), to);
        QDragEnterEvent enter(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(design.get(), &enter);
        QDropEvent drop(QPointF(at), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(design.get(), &drop);
    }
    // A tap on a mark on the lake.
    void tapMark(const QString& mark)
    {
        for (TMarkShape* s : coursetest::DesignerWidgets(*design).MarkShapes)
            if (s->objectName() == "Mark" + mark) {
                const QPointF c(s->width() / 2.0, s->height() / 2.0);
                QMouseEvent press(QEvent::MouseButtonPress, c, s->mapToGlobal(c), Qt::LeftButton, Qt::LeftButton,
                                  Qt::NoModifier);
                QApplication::sendEvent(s, &press);
                return;
            }
        ADD_FAILURE() << "no mark " << mark.toStdString();
    }
    // The gate dialog's answer: from, to and (for the finish) an after-mark.
    void answerGate(const QString& from, const QString& to)
    {
        dialogs.onForm([this, from, to](QWidget&) {
            TGateMarkForm& gate = *coursetest::DesignerWidgets(*design).GateMarkForm;
            const coursetest::GateMarkWidgets g(gate);
            g.comboMarkFrom->setCurrentText(from);
            g.comboMarkTo->setCurrentText(to);
            g.btnOK->click();
            return gate.ModalResult();
        });
    }

};

} // namespace

TEST_F(CourseDesignerTest, CreateCourseFromTheMainWindowPublishesAndLoadsASuggestedCourse)
{
    startUpSetup();
    tap(1, TProgrammeGrid::Col::colNextRace);   // the race is selected: Create Course can be used
    ASSERT_TRUE(mainControls().Button("BtnHome_CourseDesign").isEnabled());
    const TRaceRecord race = dm1->RaceRecords.ThisRace;
    ASSERT_FALSE(race.sEventHashStr.isEmpty());
    const QImage placeholder = mainControls().Label("CourseMimic").pixmap().toImage();

    TCourseDesign& d = *design;
    const coursetest::DesignerWidgets ui(d);
    QString published;
    dialogs.onForm([&](QWidget& w) {
        EXPECT_EQ(&w, &d);
        // The race being run came with it.
        EXPECT_EQ(ui.edEventName->text(), race.sEventName);
        EXPECT_EQ(ui.ACGFlights->item(1, 1)->text(), race.aFlights[1]);
        EXPECT_TRUE(d.PRO_isPresent());

        // Marks dragged on the lake and one out into the mark park.
        drag("D1", {640, 330});
        EXPECT_EQ(d.Model.FindMarkRecord("D1")->CurrentPos, QPoint(630, 320));
        EXPECT_EQ(ui.MarkShapes[14]->parentWidget(), ui.Client);

        // The course: start line A-B (asked at the first tap), E, D1, G; THRU gate F-H after E;
        // finish C-D.
        ui.btnASTCreateCourse->click();
        answerGate("A", "B");
        tapMark("E");
        tapMark("E");
        tapMark("D1");
        tapMark("G");
        EXPECT_EQ(d.Model.List[1], "E");
        EXPECT_EQ(d.Model.List[2], "D1");
        EXPECT_EQ(d.Model.List[3], "G");
        ui.LUThruFrom->setCurrentText("F");
        ui.LUThruTo->setCurrentText("H");
        d.DropThruPanel(ui.LUMk[2]->y() + 5);
        answerGate("C", "D");
        ui.Actions.SetFinishLine->trigger();
        EXPECT_EQ(ui.LEFinishFrom->text(), "C");
        ui.btnDrawListCourse->click();
        EXPECT_TRUE(d.Model.fCourseIsDrawn) << dialogs.texts().join("|").toStdString();

        ui.btnRaceInfoOK->click();
        ui.btnFlightInfoOK->click();
        EXPECT_TRUE(ui.btnPublishCourse->isEnabled()) << dialogs.texts().join("|").toStdString();
        ui.btnPublishCourse->click();
        published = d.CourseFileName;
        return d.ModalResult();
    });
    mainControls().Button("BtnHome_CourseDesign").Click();
    ASSERT_FALSE(published.isEmpty()) << dialogs.texts().join("|").toStdString();
    EXPECT_TRUE(dialogs.texts().contains("Course is published!"));

    // The picture: locally, in the web folder, on the main window; the row stored.
    const QString name = QFileInfo(published).fileName();
    EXPECT_TRUE(QFile::exists(published));
    EXPECT_TRUE(QFile::exists(folder.file("web/courses/" + name))) << name.toStdString();
    const QImage shown = mainControls().Label("CourseMimic").pixmap().toImage();
    EXPECT_EQ(shown.size(), QSize(1264, 661));
    EXPECT_NE(shown, placeholder);
    EXPECT_EQ(db->value("SELECT COUNT(*) FROM courses WHERE cseEvent = '" + race.sEventName + "'"), "1");
    EXPECT_EQ(db->value("SELECT cseTHRUGate FROM courses WHERE cseEvent = '" + race.sEventName + "'").left(2), "F=");

    // Opened again: the finished course may be kept; a suggested course for a west wind instead.
    dialogs.clear();
    dialogs.answer(platform::mrYes);   // Keep Previous Course?
    dialogs.onForm([&](QWidget&) {
        EXPECT_TRUE(d.Model.fCourseIsDrawn);
        dialogs.onForm([&](QWidget&) {
            TCompassForm& compass = *ui.CompassForm;
            const coursetest::CompassWidgets c(compass);
            c.spinDirection->setValue(90);
            EXPECT_EQ(c.LUSuggestedCourseNames->currentText(), "Course 090-1");
            c.btnLoad->click();
            return compass.ModalResult();
        });
        ui.btnSuggestCourse->click();
        return platform::mrCancel;
    });
    mainControls().Button("BtnHome_CourseDesign").Click();
    EXPECT_EQ(dialogs.texts().value(0), "Keep Previous Course?");
    EXPECT_EQ(d.Model.List[1], "E");
    EXPECT_EQ(d.Model.List[2], "G");
    EXPECT_EQ(d.Model.List[3], "X");
    EXPECT_TRUE(d.Model.fCourseIsDrawn);
    EXPECT_FALSE(mainControls().Button("BtnHome_CourseDesign").Down());
}

TEST_F(CourseDesignerTest, ACourseDatabaseThatCannotBeReachedStillOpensTheDesigner)
{
    startUpSetup();
    platform::ConnectionParams dead = dm1->DBConnections.DB1.params();
    dead.hostName = "127.0.0.1";
    dead.port = 1;   // nothing listens there
    dead.connectTimeout = 2;
    platform::Connection unreachable{QStringLiteral("DB1x")};
    unreachable.setParams(dead);
    TDM5 lost(dm1->DBConnections, unreachable);
    TCourseDesign other(lost);
    TMainForm main;
    kestrel::WireCourseDesigner(*dm1, main, lost, other);
    bool opened = false;
    dialogs.onForm([&](QWidget&) {
        opened = true;
        return platform::mrCancel;
    });
    main.ActnHCourseExecute();
    EXPECT_TRUE(opened);
    EXPECT_TRUE(dialogs.texts().contains("Cannot connect DM5 for course data, continuing..."));
}
