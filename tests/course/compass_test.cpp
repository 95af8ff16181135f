// The wind compass: snapped headings, headings from course names, the three controls kept in step,
// and closing.
#include "course/coursecompassfrm.h"
#include "tests/support/kestrel/designerdriver.h"
#include "tests/support/scripteddialogs.h"

#include <gtest/gtest.h>

TEST(Compass, SnapHeading)
{
    // The cases pin how SnapHeading behaves: 194 gives 180, not the nearer 195, and 7 and 14 both
    // give 0. A negative heading wraps (-20 and -15 both give 345), 375 gives 15, and 360 stays
    // 360 rather than becoming 0.
    const std::pair<int, int> cases[] = {{-20, 345}, {375, 15}, {360, 360}, {7, 0}, {0, 0}, {-15, 345}, {14, 0}, {194, 180}};
    for (auto [in, out] : cases)
        EXPECT_EQ(SnapHeading(in), out) << in;
}

TEST(Compass, HeadingFromCourseName)
{
    // "90-2" gives 0, so the heading needs three digits. "400-1" gives 40, not 0. A name without
    // digits and an empty name also give 0.
    const std::pair<const char*, int> cases[] = {
        {"Course 090-2", 90}, {"Course 90-2", 0}, {"Course ABC-1", 0}, {"Course 400-1", 40}, {"Course 360-1", 360}, {"", 0}};
    for (auto [name, h] : cases)
        EXPECT_EQ(HeadingFromCourseName(name), h) << name;
}

TEST(Compass, ControlsKeepInStep)
{
    testsupport::ScriptedDialogs dlg;
    TCompassForm f(nullptr);
    const coursetest::CompassWidgets ui(f);
    // Activating starts the form at heading 180, with the first variant of that course selected.
    f.DoActivate();
    EXPECT_EQ(f.Heading(), 180);
    EXPECT_EQ(ui.LUSuggestedCourseNames->currentText(), "Course 180-1");

    // Each step of the spin box adds 15 here (180, then 195, then 210), and a heading without a
    // course leaves the name list with no selection.
    ui.spinDirection->stepUp();   // 195: no course for it
    EXPECT_EQ(f.Heading(), 195);
    EXPECT_EQ(ui.LUSuggestedCourseNames->currentIndex(), -1);
    ui.spinDirection->stepUp();   // 210
    EXPECT_EQ(ui.LUSuggestedCourseNames->currentText(), "Course 210-1");

    ui.LUSuggestedCourseNames->setCurrentText("Course 180-2");
    f.NameChosen("Course 180-2");
    EXPECT_EQ(f.Heading(), 180);
    EXPECT_EQ(ui.spinDirection->value(), 180);
    f.SyncNameToHeading(180);   // the chosen variant for 180 stays
    EXPECT_EQ(ui.LUSuggestedCourseNames->currentText(), "Course 180-2");

    f.NameChosen("Course 000-1");
    // Clicking the rose at -15 while the heading is 0 wraps the heading round to 345.
    f.RoseClicked(-15);          // left half at heading 0
    EXPECT_EQ(f.Heading(), 345);
    EXPECT_EQ(ui.spinDirection->value(), 345);
    // A value past 360 is wrapped on the form and written back to the spin box, so both read 15.
    ui.spinDirection->setValue(375);   // past the top of the dial
    EXPECT_EQ(f.Heading(), 15);
    EXPECT_EQ(ui.spinDirection->value(), 15);
    f.SyncNameToHeading(360);
    EXPECT_EQ(ui.LUSuggestedCourseNames->currentText(), "Course 000-1");
}

TEST(Compass, CancelAlwaysClosesLoadNeedsACourse)
{
    testsupport::ScriptedDialogs dlg;
    TCompassForm f(nullptr);
    const coursetest::CompassWidgets ui(f);
    // With no names to pick, Load shows its message once and leaves the form open; only Cancel
    // closes it.
    ui.LUSuggestedCourseNames->clear();   // no suggested courses at all
    dlg.onForm([&](QWidget&) {
        ui.btnLoad->click();
        EXPECT_TRUE(f.isVisible() || f.ModalResult() == platform::mrNone);
        ui.btnCancel->click();
        return f.ModalResult();
    });
    f.show();
    EXPECT_EQ(f.ShowModal(), platform::mrCancel);
    EXPECT_EQ(dlg.texts().count("Please select a course!"), 1);

    ui.LUSuggestedCourseNames->addItems(TCompassForm::BuiltInCourseNames());
    ui.LUSuggestedCourseNames->setCurrentText("Course 090-2");
    f.NameChosen("Course 090-2");   // showing again keeps a name that fits the heading
    dlg.onForm([&](QWidget&) {
        ui.btnLoad->click();
        return f.ModalResult();
    });
    // This time Load closes the form with OK, and the name chosen before showing is still
    // selected.
    EXPECT_EQ(f.ShowModal(), platform::mrOk);
    EXPECT_EQ(f.SuggestedCourseName(), "Course 090-2");
}
