// Race control's Dev, Training and 321Go menus by the X server's own pointer: a tap on the middle
// of each button opens its menu, and a tap on an entry of it does what the entry says.
#include "tests/desktop/bench.h"
#include "tests/desktop/pointer.h"
#include "tests/support/kestrel/mwfixture.h"
#include "tests/support/kestrel/racectrldriver.h"

#include "platform/ui/dialogs.h"

#include <QAction>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

using namespace desktop;

namespace {

class RaceControlMenus : public mwtest::MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        platform::setDialogService(nullptr);   // real boxes
    }
    void TearDown() override
    {
        CloseModalWindows();
        if (raceCtrl)
            raceCtrl->hide();
        MainWindowFixture::TearDown();
    }

    // A tap on the middle of the menu button; once its menu shows, the finger lifts and taps the
    // entry with this text. False when no menu opened.
    bool choose(QToolButton& button, const QString& text)
    {
        QMenu* menu = button.menu();
        QAction* entry = nullptr;
        for (QAction* a : menu ? menu->actions() : QList<QAction*>())
            if (a->text() == text)
                entry = a;
        if (!entry) {
            ADD_FAILURE() << "no entry " << text.toStdString() << " in " << button.objectName().toStdString();
            return false;
        }
        bool opened = false;
        QTimer look;   // runs in the menu's own loop, which the press starts
        QObject::connect(&look, &QTimer::timeout, [&] {
            const QRect r = menu->actionGeometry(entry);
            if (opened || !menu->isVisible() || r.isEmpty())
                return;
            opened = true;
            finger.Up();
            finger.Tap(*menu, r.center());
        });
        look.start(10);
        finger.Down(button, button.rect().center());
        look.stop();
        if (!opened)
            finger.Up();
        EXPECT_TRUE(WaitUntil([menu] { return !menu->isVisible(); })) << "the menu stayed open\n" << OnScreen().toStdString();
        return opened;
    }

    Finger finger;
    Answers answers;
    TouchOnly touchOnly;   // the officer only taps
};

} // namespace

TEST_F(RaceControlMenus, ATapOnTheMiddleOfEachMenuButtonOpensItsMenu)
{
    ASSERT_TRUE(finger.Ready());
    startUpSetup();
    form->Day().SetupRaceControl();
    raceCtrl->Show();
    ASSERT_TRUE(WaitFor("race control active", [this] { return raceCtrl->isActiveWindow(); }));
    const testsupport::TRaceCtrlDriver controls = raceCtrlControls();

    answers.Press("Really enable test options?", "Yes");
    EXPECT_TRUE(choose(controls.MenuButton("DevPopupImg"), "Enable Test Options")) << "Dev";
    EXPECT_TRUE(answers.Done());
    EXPECT_TRUE(controls.Action("ActnShowTestLbls").isEnabled());

    EXPECT_TRUE(choose(controls.MenuButton("TrainingPopUpImg"), "Enable GoFast")) << "Training";
    EXPECT_TRUE(controls.FasterTime().isVisible());

    answers.Press("Force to \"321Go\" start sequence?", "No");
    EXPECT_TRUE(choose(controls.MenuButton("starts321GoImg"), "Force 321Go starting sequence")) << "321Go";
    EXPECT_TRUE(answers.Done());
}
