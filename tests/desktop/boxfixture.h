#pragma once
// The race day's windows wired together on the screen with a real control box: the stand-in answers
// on its pseudo-terminal, opened as the box's port (queued writes, as at race time) before the
// program's parts are wired to it; real message boxes; the wait for the next second of the day
// before the clock starts moves the fake day on to it.
#include "tests/desktop/bench.h"
#include "tests/support/kestrel/wiredresultsfixture.h"
#include "tools/controlbox/controlboxstandin.h"

#include "kestrelcore/dm3.h"

#include <QString>
#include <functional>
#include <memory>

namespace desktop {

class BoxOnTheScreenFixture : public mwtest::WiredResultsFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(box.isValid()) << box.errorString().toStdString();
        if (!boxRecordFile.isEmpty()) {
            ASSERT_TRUE(box.setRecordFile(boxRecordFile));
        }
        box.start();
        dm3 = std::make_unique<TDM3>(nullptr, testsupport::sourcePath("data/hardware_cmds.ini"));
        ASSERT_TRUE(dm3->InitSerialPort(QStringList{QStringLiteral("PortNum=1"), QStringLiteral("COM1=") + box.devicePath()}));
        ASSERT_TRUE(dm3->VaComm1.open()) << dm3->VaComm1.errorString().toStdString();
        dm3->BoxCommsOK = true;
        dm3->QueuedWrites = true;

        WiredResultsFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        kestrel::WireControlBox(*dm1, *form, *raceCtrl, *dm3);
        kestrel::WireBoxOnResults(*results, *dm3);
        platform::setDialogService(nullptr);   // real boxes
        raceBox.Plug(dm3.get());
        race->Engine.WaitForClockSecond = [this] { clockOfDay.advanceMs(1000 - clockOfDay.now().time().msec()); };
    }
    void TearDown() override
    {
        CloseModalWindows();
        if (dm1)
            dm1->RaceClock.StopRaceTimer();
        if (form)
            form->hide();
        WiredResultsFixture::TearDown();
        dm3.reset();
        box.stop();
    }

    // The main window shown, the message link polling (with `stationHeard`, once the sign-on station
    // is heard), and race 1 made the next race with its sign-on opened, by taps.
    void openSignOnOfRace1(bool stationHeard)
    {
        form->Show();
        ASSERT_TRUE(WaitFor("the main window active with its programme", [this] { return form->isActiveWindow() && form->ModulesBound(); }));
        dm2->StartPolling();
        if (stationHeard)
            ASSERT_TRUE(WaitFor("the sign-on station heard", [this] { return dm2->SoLastID > 0; }));
        answers.Press("Click \"Open SignIn\" when ready", "OK");
        tapCell(1, TProgrammeGrid::Col::colNextRace);
        ASSERT_TRUE(answers.Done()) << OnScreen().toStdString();
        tapCell(1, TProgrammeGrid::Col::colOpenSignIn);
        ASSERT_TRUE(WaitFor("race 1's sign-on open", [this] { return form->Day().Programme().Control(1) == rsReady; }));
    }

    // A tap on a cell of the programme grid.
    void tapCell(int row, TProgrammeGrid::Col col)
    {
        platform::TStringGrid& grid = mainControls().Grid();
        Tap(*grid.viewport(), grid.visualRect(grid.model()->index(row, int(col))).center());
    }

    // Race control opened from the main window, where `inRaceControl` runs first; START, with the
    // sign-on station not alive, asks whether to start anyway; Yes runs the sequence, and Done goes
    // back to the main window.
    void startAnywayFromRaceControl(const std::function<void(TRaceCtrl&)>& inRaceControl = {})
    {
        const testsupport::TRaceCtrlDriver controls(*raceCtrl);
        answers.Then("GoTo Results", [&](QWidget&) {
            if (inRaceControl)
                inRaceControl(*raceCtrl);
            answers.Press("SignOn app is NOT Alive... do you still want to start the race ?", "Yes");
            Tap(controls.Button("ASTBtnStart"));
            ASSERT_TRUE(answers.Done()) << OnScreen().toStdString();
            EXPECT_TRUE(dm1->RaceModel.isStarted);
            Tap(controls.Button("ASTBtnDone"));
        });
        Tap(mainControls().Button("BtnHome_RaceControl"));
        ASSERT_TRUE(answers.Done()) << OnScreen().toStdString();
        EXPECT_TRUE(dm1->RaceModel.isStarted);
    }

    // Where the stand-in records what it gets (set before SetUp); empty records nothing.
    QString boxRecordFile;
    controlbox::ControlBoxStandIn box;
    std::unique_ptr<TDM3> dm3;
    Answers answers;
};

} // namespace desktop
