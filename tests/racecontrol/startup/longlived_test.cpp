// Every long-lived window and data module created as the program creates them, and wired to each
// other.
#include "course/coursecreateform.h"
#include "kestrelcore/dm3.h"
#include "course/core/data5.h"
#include "racecontrol/infowindows.h"
#include "racecontrol/kestrelapp.h"
#include "racecontrol/mainform.h"
#include "racecontrol/racedialogs.h"
#include "racecontrol/racectrl.h"
#include "results/core/dm4.h"
#include "results/pursuitcalc.h"
#include "results/pursuitctrl.h"
#include "results/results.h"
#include "results/resultsdialogs.h"
#include "shared/ui/confirm.h"
#include "tests/racecontrol/startup/startupfixture.h"
#include "tests/support/widgetlookup.h"
#include "tools/controlbox/controlboxstandin.h"

#include "platform/ui/buttons.h"

#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>

using namespace startuptest;

namespace {

// The tests here never call createDM1. Each builds the whole program with TKestrelApp after
// pointing the program folder and the log at the temporary folder itself, so the fixture's own dm1
// and race stay null.
class LongLivedTest : public StartupFixture {
protected:
    void TearDown() override
    {
        // The program is destroyed first, while the fixture's folder, database and dialog script
        // it was built under still exist. Only then does the fixture reset its race and data
        // modules.
        app.reset();
        StartupFixture::TearDown();
    }
    // Null until a test constructs the program. Tests that reset it early leave TearDown's reset
    // with nothing to do.
    std::unique_ptr<kestrel::TKestrelApp> app;
};

} // namespace

TEST_F(LongLivedTest, ScoringShowsThePleaseWaitWindowAndThePasswordTakesTheConfiguredCode)
{
    // The configuration names an access code. The password form's OK button is enabled only while
    // the typed text equals it: 4821 enables it and 1234 disables it again.
    folder.write("KestrelUIconfig.ini", "[Installation]\nAccessCode=4821\n");
    folder.copyData("no-course.jpg");
    // The folder and the log file name must be set before the constructor runs, so the program
    // reads its configuration from the temporary folder and writes its log there.
    SetAppDir(folder.path());
    Log().ResetFileName();
    app = std::make_unique<kestrel::TKestrelApp>();
    TPleaseWaitFrm& pleaseWait = app->pleaseWaitFrm();
    TpasswdFrm* passwdFrm = &app->passwdFrm();

    // Scoring tells the please-wait window through the program's wiring.
    Q_EMIT app->race().RaceState.pleaseWait("Calculating Series scores...");
    // A non-empty message shows the window with that text; the empty string emitted next hides it
    // again.
    EXPECT_TRUE(pleaseWait.isVisible());
    EXPECT_EQ(pleaseWait.PlsWaitMsg, "Calculating Series scores...");
    Q_EMIT app->race().RaceState.pleaseWait(QString());
    EXPECT_FALSE(pleaseWait.isVisible());

    // Widgets are found by object name. Setting the text is enough to change the button's state,
    // with no click.
    auto& code = testsupport::Child<QLineEdit>(*passwdFrm, "Edit1");
    auto& ok = testsupport::Child<platform::TButton>(*passwdFrm, "BtnOK");
    code.setText("4821");
    EXPECT_TRUE(ok.isEnabled());
    code.setText("1234");
    EXPECT_FALSE(ok.isEnabled());
}

TEST_F(LongLivedTest, TheCourseDesignerComesAfterItsDataModuleAndOpensFromTheMainWindow)
{
    folder.copyData("no-course.jpg");
    SetAppDir(folder.path());
    Log().ResetFileName();
    app = std::make_unique<kestrel::TKestrelApp>();
    // Copied into a QStringList so indexOf and mid can be used. Taking mid from ProConfirm's
    // position checks that exactly DM5 and then CourseDesign follow it, and nothing after.
    const QStringList order(app->CreationOrder().begin(), app->CreationOrder().end());
    EXPECT_EQ(order.mid(order.indexOf("ProConfirm")), QStringList({"ProConfirm", "DM5", "CourseDesign"}));
    // A QPointer clears itself when its object is destroyed. Both being null after app.reset()
    // shows the program deletes DM5 and the designer.
    const QPointer<TDM5> dm5 = &app->dm5();
    const QPointer<TCourseDesign> design = &app->courseDesign();
    ASSERT_TRUE(dm5 && design);
    // The main window's designer slot must hold the very designer the program created, not a
    // second copy.
    EXPECT_EQ(app->mainForm().Window(TMainForm::TModalWin::CourseDesigner), design);
    app.reset();
    EXPECT_FALSE(dm5 || design);
}

TEST_F(LongLivedTest, CreatedInTheDesignOrderReachedByTheirNamesAndDestroyedInReverse)
{
    folder.copyData("no-course.jpg");
    SetAppDir(folder.path());
    Log().ResetFileName();
    app = std::make_unique<kestrel::TKestrelApp>();

    // Each module as the program hands it to those that use it, in the design's order.
    const std::pair<QString, QObject*> modules[] = {
        {"MainForm", &app->mainForm()},
        {"DM1", &app->dm1()},
        {"DM3", &app->dm3()},
        {"DM2", &app->dm2()},
        {"RaceCtrl", &app->raceCtrl()},
        {"DM4", &app->dm4()},
        {"Results", &app->results()},
        {"PursuitWin", &app->pursuitWin()},
        {"PursuitCtrl", &app->pursuitCtrl()},
        {"CategoryData", &app->categoryData()},
        {"MessageWin", &app->messageWin()},
        {"GetTimeDlg", &app->getTimeDlg()},
        {"PleaseWaitFrm", &app->pleaseWaitFrm()},
        {"RaceOptions", &app->raceOptions()},
        {"passwdFrm", &app->passwdFrm()},
        {"GetValueDialog", &app->getValueDialog()},
        {"GetDutyForm", &app->getDutyForm()},
        {"ProConfirm", &ProConfirm()},
        {"DM5", &app->dm5()},
        {"CourseDesign", &app->courseDesign()},
    };
    // design keeps the array's order for comparison with CreationOrder. destroyed gathers names as
    // each object emits QObject::destroyed.
    std::vector<QString> design;
    QStringList destroyed;
    for (const auto& [name, module] : modules) {
        design.push_back(name);
        ASSERT_NE(module, nullptr) << name.toStdString();
        // The name is captured by value. destroyed is captured by reference, which holds because
        // app.reset() runs while this scope is still alive.
        QObject::connect(module, &QObject::destroyed, [&destroyed, name] { destroyed << name; });
    }
    EXPECT_EQ(app->CreationOrder(), design);
    EXPECT_EQ(&ProConfirm(), &app->proConfirm());   // the shared routines ask through the program's form

    app.reset();
    QStringList reverse;
    for (auto it = design.rbegin(); it != design.rend(); ++it)
        reverse << *it;
    // Destruction must be the exact reverse of creation: CourseDesign goes first and MainForm
    // last.
    EXPECT_EQ(destroyed, reverse);
}

// The lamps go off at every exit: when the program ends before the main window's shut-down ran
// (a start-up that stopped early), the control box's module switches them off as it goes.
TEST_F(LongLivedTest, TheLampsGoOffWhenTheProgramEndsWithoutItsShutDown)
{
    folder.copyData("no-course.jpg");
    folder.copyData("hardware_cmds.ini");
    SetAppDir(folder.path());
    Log().ResetFileName();
    QTemporaryDir dir;
    const QString record = dir.filePath("box.record");
    controlbox::ControlBoxStandIn box;
    ASSERT_TRUE(box.isValid()) << box.errorString().toStdString();
    ASSERT_TRUE(box.setRecordFile(record));
    box.start();

    app = std::make_unique<kestrel::TKestrelApp>();
    // HardwareDisabled is cleared after construction, so the box commands below run with the
    // hardware enabled.
    app->dm1().Settings.HardwareDisabled = false;
    TDM3& dm3 = app->dm3();
    dm3.setPause(TPause::None());
    ASSERT_TRUE(dm3.InitSerialPort(QStringList{"PortNum=1", "COM1=" + box.devicePath()}));
    ASSERT_TRUE(dm3.VaComm1.open()) << dm3.VaComm1.errorString().toStdString();
    // Both are set by hand, as if the box had already answered, so the lamp command is sent
    // without a handshake.
    dm3.BoxCommsOK = true;
    dm3.QueuedWrites = true;
    dm3.SendLBXLampCmd("B1", true);   // a lamp of the race is on
    // HWResetCmd comes from the copied hardware_cmds.ini. It is trimmed so that line endings
    // cannot spoil the endsWith check.
    const QByteArray allOff = dm3.HWResetCmd.toLatin1().trimmed();
    ASSERT_FALSE(allOff.isEmpty());

    // The program is destroyed without the main window's shut-down. The box is stopped only
    // afterwards, so it has received everything sent to it.
    app.reset();
    box.stop();
    QFile file(record);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().trimmed().split('\n');
    ASSERT_GE(lines.size(), 2) << "the lamp and the all-off reach the box: " << lines.join("|").toStdString();
    // The all-off must be the last thing the box received: no command may follow it.
    EXPECT_TRUE(lines.last().endsWith(allOff)) << lines.last().toStdString();
}
