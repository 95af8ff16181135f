/*
 * The lamp-test window steps through ten lamps, the upper and lower lamp of flights 1 to 5,
 * through the race engine. Start Test enables a timer. On each tick the timer turns off the lamp
 * lit last, lights the next one and shows which it is on a status line. The speed buttons set the
 * tick to 1, 2 or 5 seconds and start the test. Activating the window presses flights 1 to 5 with
 * both of their lamps visible. Closing stops the timer, switches the lamps and box off unless a
 * race has started, and rebuilds the flight buttons from their captions. A START from the engine
 * stops and closes the window.
 */
#include "racecontrol/lamptest.h"

#include "platform/ui/application.h"
#include "platform/ui/buttons.h"
#include "platform/ui/dialogs.h"
#include "kestrelcore/raceclock.h"
#include "kestrelcore/raceengine.h"
#include "shared/timeutils.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace platform;

TTestLampsFrm::TTestLampsFrm(TRaceEngine& engine, bool fromRaceCtrl, QWidget* owner)
    : TForm(owner), TestTimer(this, 1000, false), engine_(engine), clock_(engine.Clock()), box_(engine.Box()),
      fromRaceCtrl_(fromRaceCtrl)
{
    setObjectName(QStringLiteral("TestLampsFrm"));
    SetCaption(QStringLiteral("TEST LAMPS"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("This test cycles through all Lamp commands. Sequence is "), this));
    layout->addWidget(new QLabel(
        QStringLiteral("Flight 1 Upper/Lower; Flight 2 Upper/Lower etc. at 1/2/5 second intervals"), this));
    auto* speedBox = new QGroupBox(QStringLiteral("Speed"), this);
    auto* speedLayout = new QHBoxLayout(speedBox);
    Speed = new QButtonGroup(this);
    const char* items[] = {"1 sec", "2 secs", "5 secs"};
    for (int i = 0; i < 3; ++i) {
        auto* rb = new QRadioButton(QString::fromLatin1(items[i]), speedBox);
        Speed->addButton(rb, i);
        speedLayout->addWidget(rb);
    }
    // The default speed matches the timer's 1000 ms interval given in the constructor.
    Speed->button(0)->setChecked(true);
    layout->addWidget(speedBox);
    auto* buttons = new QHBoxLayout;
    btnStartTest = new TButton(QStringLiteral("Start Test"), this);
    btnStartTest->setObjectName(QStringLiteral("btnStartTest"));
    btnStopTest = new TButton(QStringLiteral("Stop Test"), this);
    btnStopTest->setObjectName(QStringLiteral("btnStopTest"));
    btnClose = new TButton(QStringLiteral("Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    buttons->addWidget(btnStartTest);
    buttons->addWidget(btnStopTest);
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);
    statusLabel_ = new QLabel(this);
    layout->addWidget(statusLabel_);

    btnStartTest->OnClick = [this](QObject*) { btnStartTestClick(); };
    btnStopTest->OnClick = [this](QObject*) { btnStopTestClick(); };
    btnClose->OnClick = [this](QObject*) { Close(); };
    // The clicked id is not used; the checked button's id goes to SpeedClick.
    ConnectGuarded(Speed, &QButtonGroup::idClicked, this, [this] { SpeedClick(Speed->checkedId()); });
    TestTimer.OnTimer = [this](QObject*) { TestTimerTimer(); };

    // START ends a test left open (from either window), before the sequence takes the lamps.
    connect(&engine_, &TRaceEngine::lampTestStopRequested, this, [this] {
        // This stops the timer and switches the lamps off. The flag is set before Close because
        // FormCloseQuery reads it to decide whether to emit setupRaceControlRequested.
        btnStopTestClick();
        endedByStart_ = true;   // the race about to start keeps the window as the officer set it
        Close();
    });
}

TTestLampsFrm::~TTestLampsFrm()
{
    TestTimer.SetEnabled(false);
}

void TTestLampsFrm::FormActivate() { ResetLampTest(); }

void TTestLampsFrm::ResetLampTest()
{
    // Starting at the last index makes the first tick wrap to 0, which is flight 1 upper. The
    // cleared name means that tick has no lamp to turn off.
    k = MaxLampIndex;
    sLampName.clear();
    TestStatusBar[3].clear();
    TRaceModel& m = engine_.Model();
    m.StatusBar1[3].clear();
    // Flight n owns lamps 2(n-1) and 2(n-1)+1; for example, flight 3 owns lamps 4 and 5.
    for (int n = 1; n <= 5; ++n) {
        auto& b = m.BtnFlight[n];
        b.Down = true;
        b.Tag = n;
        m.Lamps[2 * (n - 1)].Visible = true;
        m.Lamps[2 * (n - 1) + 1].Visible = true;
    }
    m.Changed();
    showStatus();
}

void TTestLampsFrm::btnStartTestClick()
{
    // The test is refused while the race timer runs.
    if (clock_.RaceTimer.Enabled()) {
        ShowMessage(QStringLiteral("Cannot test whilst a race is running!"));
        return;
    }
    TestTimer.SetEnabled(true);
}

void TTestLampsFrm::btnStopTestClick()
{
    // The index k is kept, so a later Start resumes from the lamp after the one lit last.
    engine_.ResetAllLamps();
    box_.Lbx_ALLOFF();
    TestTimer.SetEnabled(false);
}

void TTestLampsFrm::SpeedClick(int index)
{
    TestTimer.SetEnabled(false);
    TestTimer.SetInterval(1000);
    // Index 1 gives 2000 ms, index 2 gives 5000 ms, and any other index gives 1000 ms.
    TestTimer.SetInterval(index == 1 ? 2000 : index == 2 ? 5000 : 1000);
    btnStartTestClick();   // refused, like "Start Test", while the race clock runs
}

void TTestLampsFrm::TestTimerTimer()
{
    // An empty name means nothing has been lit since the reset. Otherwise lamp k goes off: odd k
    // is the lower (standby) lamp and even k the upper (warning) lamp.
    if (!sLampName.isEmpty()) {
        const int flight = k / 2 + 1;
        if (flight >= 1 && flight <= 5) {
            if (k % 2 != 0)
                engine_.setStandbyLamp(flight, flOFF);
            else
                engine_.setWarnLamp(flight, flOFF);
        }
    }
    // For example, k=3 (flight 2 lower) becomes 4 (flight 3 upper), and 9 wraps to 0.
    k = k >= MaxLampIndex ? 0 : k + 1;
    // The pause comes between the previous lamp going off and the next one going on.
    pause_(100);
    const int flight = k / 2 + 1;
    const bool lower = k % 2 != 0;
    if (lower)
        engine_.setStandbyLamp(flight, flON);
    else
        engine_.setWarnLamp(flight, flON);
    sLampName = calcLampName(flight, !lower);
    TestStatusBar[0] = "Flight " + QString::number(flight);
    TestStatusBar[1] = lower ? QStringLiteral("Lower") : QStringLiteral("Upper");
    TestStatusBar[2] = sLampName;
    // Only the last six characters of the model's fourth status field are shown.
    TestStatusBar[3] = engine_.Model().StatusBar1[3].right(6);
    showStatus();
}

void TTestLampsFrm::showStatus()
{
    if (statusLabel_)
        statusLabel_->setText(TestStatusBar[0] + "  " + TestStatusBar[1] + "  " + TestStatusBar[2] + "  " +
                              TestStatusBar[3]);
}

void TTestLampsFrm::restoreFlightButtons()
{
    // The test pressed flights 1 to 5; a flight takes part exactly when its button has a caption
    // (releasing a flight clears it). Read from the buttons as they are now, so a race prepared
    // while the test was open keeps its own flights.
    TRaceModel& m = engine_.Model();
    for (int n = 1; n <= MaxFlightBtns; ++n) {
        auto& b = m.BtnFlight[n];
        const bool takesPart = !b.Caption.isEmpty();
        b.Tag = takesPart ? n : 0;
        b.Down = takesPart;
        m.Lamps[2 * (n - 1)].Visible = takesPart;
        m.Lamps[2 * (n - 1) + 1].Visible = takesPart;
    }
    m.Changed();
}

bool TTestLampsFrm::FormCloseQuery()
{
    // Order: stop the timer, then reset the test state, then switch the lamps off if no race has
    // started, then rebuild the flights from their captions, which undoes the reset's pressing of
    // flights 1 to 5. Closing is never refused.
    TestTimer.SetEnabled(false);
    ResetLampTest();
    // The test leaves nothing behind: the lamps it lit go off and the flight buttons are as before.
    if (!engine_.Model().isStarted) {
        engine_.ResetAllLamps();
        box_.Lbx_ALLOFF();
    }
    restoreFlightButtons();
    // The signal goes out only for a test opened from race control that START did not end, and
    // only while the sign-on station's state is below 20.
    if (fromRaceCtrl_ && !endedByStart_ && engine_.Link().SignOnStationState() < 20)
        Q_EMIT setupRaceControlRequested();
    return true;
}
