// The gate dialog: titles, the choices shown for each line, refusing a line without both ends.
#include "course/coursegatemarkfrm.h"
#include "tests/support/kestrel/designerdriver.h"
#include "tests/support/scripteddialogs.h"

#include <gtest/gtest.h>

TEST(GateDialog, RefusesALineWithoutBothEnds)
{
    testsupport::ScriptedDialogs dlg;
    TCourseModel m;
    TGateMarkForm form;
    // The widget handles are looked up once and stay valid for both uses of the same form.
    const coursetest::GateMarkWidgets ui(form);
    // This handler runs while the form is up. It drives the controls the way a user would and then
    // returns the form's modal result as the dialog's answer.
    dlg.onForm([&](QWidget&) {
        EXPECT_EQ(ui.LblGateMarkTitle->text(), "Create a Start line between two Marks");
        EXPECT_TRUE(ui.cboxWantCentreMark->isVisibleTo(&form));
        EXPECT_FALSE(ui.cboxWantFinishAfter->isVisibleTo(&form));
        // From starts at "-". "D6" is left out of the list while "SHORE" is offered.
        EXPECT_EQ(ui.comboMarkFrom->currentText(), "-");
        EXPECT_EQ(ui.comboMarkFrom->findText("D6"), -1);
        EXPECT_GE(ui.comboMarkFrom->findText("SHORE"), 0);
        ui.comboMarkTo->setCurrentText("B");
        ui.btnOK->click();                          // from is "-": refused, stays open
        ui.comboMarkFrom->setCurrentText("A");
        ui.cboxWantCentreMark->setChecked(true);
        EXPECT_TRUE(ui.comboMarkSplit->isVisibleTo(&form));
        ui.comboMarkSplit->setCurrentText("M");
        ui.btnOK->click();
        return form.ModalResult();
    });
    // OK with both ends set returns true and writes the choices into the model's Start gate.
    EXPECT_TRUE(OpenGateDialog(m, form, TGateName::Start));
    // The refusal shows up as its own message after the form's record, and only once, for the
    // missing From mark.
    EXPECT_EQ(dlg.texts(), (QStringList{"GateMarkForm", "Please choose a valid `From` Mark"}));
    const auto& g = m.Gate(TGateName::Start);
    EXPECT_EQ(g.MarkFrom, "A");
    EXPECT_EQ(g.MarkTo, "B");
    EXPECT_TRUE(g.WantCentreMark);
    EXPECT_EQ(g.MarkSplit, "M");
    // Accepting the gate also sets the course mode to CreateCourse.
    EXPECT_EQ(m.CourseMode, TCourseModeActions::CreateCourse);

    // Finish: the after-mark instead of the centre mark; the choices of the last use are kept.
    dlg.clear();
    dlg.onForm([&](QWidget&) {
        EXPECT_EQ(ui.LblGateMarkTitle->text(), "Create a Finish line between two Marks");
        EXPECT_FALSE(ui.cboxWantCentreMark->isVisibleTo(&form));
        EXPECT_EQ(ui.comboMarkFrom->currentText(), "A");
        ui.comboMarkFrom->setCurrentText("-");
        ui.comboMarkTo->setCurrentText("-");
        // With both ends at "-", the refusal names both marks, trailing space included. Cancel
        // then closes the form.
        ui.btnOK->click();
        ui.btnCancel->click();
        return form.ModalResult();
    });
    // A cancelled dialog returns false and leaves the Finish gate empty.
    EXPECT_FALSE(OpenGateDialog(m, form, TGateName::Finish));
    EXPECT_EQ(dlg.texts().value(1), "Please choose a valid `From` Mark, `To` Mark ");
    EXPECT_TRUE(m.Gate(TGateName::Finish).MarkFrom.isEmpty());   // cancelled: nothing changed
}
