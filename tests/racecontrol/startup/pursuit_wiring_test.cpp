// The pursuit windows as the program creates and wires them: the main window's Pursuit Race
// button, the race clock's pursuit target, and the results window's race-end countdown.
#include "kestrelcore/dm1.h"
#include "racecontrol/kestrelapp.h"
#include "racecontrol/mainform.h"
#include "tests/support/kestrel/mainformdriver.h"
#include "results/pursuitcalc.h"
#include "results/pursuitctrl.h"
#include "results/results.h"
#include "tests/racecontrol/startup/startupfixture.h"
#include "tests/support/kestrel/resultsdriver.h"

#include "platform/ui/buttons.h"

#include <QLineEdit>

using namespace startuptest;

namespace {

class PursuitWiringTest : public StartupFixture {
protected:
    void TearDown() override
    {
        app.reset();
        StartupFixture::TearDown();
    }
    std::unique_ptr<kestrel::TKestrelApp> app;
};

TEST_F(PursuitWiringTest, CreatedAfterTheResultsWindowAndWired)
{
    app = std::make_unique<kestrel::TKestrelApp>();
    const QStringList order(app->CreationOrder().begin(), app->CreationOrder().end());
    const int results = int(order.indexOf("Results"));
    ASSERT_GE(results, 0);
    EXPECT_EQ(order.mid(results, 3), QStringList({"Results", "PursuitWin", "PursuitCtrl"}));

    EXPECT_EQ(app->mainForm().Window(TMainForm::TModalWin::PursuitCalc), &app->pursuitWin());
    EXPECT_EQ(app->mainForm().Window(TMainForm::TModalWin::PursuitStart), &app->pursuitCtrl());
    EXPECT_FALSE(testsupport::TMainFormDriver(app->mainForm()).Button("ASTBtnPursuitInfo").isHidden());

    // The race clock's seconds go to the pursuit start once its first start has been given.
    TDM1& dm1 = app->dm1();
    TRaceModel& m = dm1.RaceModel;
    m.PursuitStart = true;
    EXPECT_EQ(dm1.RaceClock.TickTarget(), &app->race().Engine);
    m.FlightHasStarted = true;
    EXPECT_EQ(dm1.RaceClock.TickTarget(), &app->pursuitCtrl().Starter());

    // Every class started, 45 minutes sailed: the race second gives the shortened-course signal.
    m.CurActnMins = NoFurtherSignal;
    m.PursuitRaceLength = 45;
    testsupport::TResultsDriver(app->results()).FlightClock(1).setText("00:45:00");
    Q_EMIT dm1.RaceClock.raceSecond();
    EXPECT_TRUE(m.IsShortenCourse);
    EXPECT_TRUE(testsupport::TResultsDriver(app->results()).Button("btnResults_ShortenCourse").Down());
    m.PursuitStart = false;
    m.FlightHasStarted = false;
}

} // namespace
