// Every long-lived window and data module created as the program creates them, and wired to each
// other.
#include "course/coursecreateform.h"
#include "course/data5.h"
#include "racecontrol/infowindows.h"
#include "racecontrol/kestrelapp.h"
#include "racecontrol/mainform.h"
#include "racecontrol/racedialogs.h"
#include "tests/racecontrol/startup/startupfixture.h"

#include "platform/ui/buttons.h"

#include <QLineEdit>

using namespace startuptest;

namespace {

class LongLivedTest : public StartupFixture {
protected:
    void TearDown() override
    {
        kestrel::DestroyLongLived();
        StartupFixture::TearDown();
    }
};

} // namespace

TEST_F(LongLivedTest, ScoringShowsThePleaseWaitWindowAndThePasswordTakesTheConfiguredCode)
{
    folder.write("KestrelUIconfig.ini", "[Installation]\nAccessCode=4821\n");
    folder.copyData("no-course.jpg");
    SetAppDir(folder.path());
    Log().ResetFileName();
    kestrel::CreateLongLived();
    ASSERT_TRUE(DM1 && PleaseWaitFrm && passwdFrm);

    // Scoring tells the please-wait window through the program's wiring.
    Q_EMIT DM1->RaceState.pleaseWait("Calculating Series scores...");
    EXPECT_TRUE(PleaseWaitFrm->isVisible());
    EXPECT_EQ(PleaseWaitFrm->PlsWaitMsg, "Calculating Series scores...");
    Q_EMIT DM1->RaceState.pleaseWait(QString());
    EXPECT_FALSE(PleaseWaitFrm->isVisible());

    passwdFrm->Edit1->setText("4821");
    EXPECT_TRUE(passwdFrm->BtnOK->isEnabled());
    passwdFrm->Edit1->setText("1234");
    EXPECT_FALSE(passwdFrm->BtnOK->isEnabled());
}

TEST_F(LongLivedTest, TheCourseDesignerComesAfterItsDataModuleAndOpensFromTheMainWindow)
{
    folder.copyData("no-course.jpg");
    SetAppDir(folder.path());
    Log().ResetFileName();
    QStringList order;
    for (const auto& m : kestrel::LongLivedModules())
        order << m.name;
    EXPECT_EQ(order.mid(order.indexOf("ProConfirm")), QStringList({"ProConfirm", "DM5", "CourseDesign"}));
    kestrel::CreateLongLived();
    ASSERT_TRUE(DM5 && CourseDesign);
    EXPECT_EQ(MainForm->Window(TMainForm::TModalWin::CourseDesigner), CourseDesign);
    kestrel::DestroyLongLived();
    EXPECT_FALSE(DM5 || CourseDesign);
}
