#pragma once
// The lamp test: lights every warning and preparatory lamp of flights 1 to 5 in turn, on screen
// and on the control box, so the race officer can check lamps and cabling before racing.
#include "platform/ui/form.h"
#include "platform/ui/uitimer.h"

#include <QString>

#include <array>
#include <functional>

class TRaceEngine;
class TRaceClock;
class RaceBoxPort;
class QLabel;
class QButtonGroup;
namespace platform { class TButton; }

class TTestLampsFrm final : public platform::TForm {
    Q_OBJECT
public:
    static constexpr int MaxLampIndex = 9;   // lamps 0..9: flights 1..5, upper and lower

    // `fromRaceCtrl`: opened from the race-control window (not the main window's admin menu).
    TTestLampsFrm(TRaceEngine& engine, TRaceClock& clock, RaceBoxPort& box, bool fromRaceCtrl,
                  QWidget* owner = nullptr);
    ~TTestLampsFrm() override;

    int k = MaxLampIndex;   // the lamp lit last
    QString sLampName;
    std::array<QString, 4> TestStatusBar;
    platform::TUITimer TestTimer;
    platform::TButton* btnStartTest = nullptr;
    platform::TButton* btnStopTest = nullptr;
    platform::TButton* btnClose = nullptr;
    QButtonGroup* Speed = nullptr;   // "1 sec", "2 secs", "5 secs"

    void ResetLampTest();
    void btnStartTestClick();
    void btnStopTestClick();
    void SpeedClick(int index);
    void TestTimerTimer();

    // The main window prepares the race-control window again (SetupRaceControl) when a test opened
    // there closes while sign-on is closed; the sign-on state decides.
    std::function<int()> SignOnState;
    std::function<void()> SetupRaceControl;
    // The 100 ms pause before each lamp goes on (tests make it a no-op).
    std::function<void(int)> WaitMs;

protected:
    bool FormCloseQuery() override;
    void FormActivate() override;

private:
    void showStatus();
    void restoreFlightButtons();

    TRaceEngine& engine_;
    TRaceClock& clock_;
    RaceBoxPort& box_;
    bool fromRaceCtrl_;
    bool endedByStart_ = false;   // closed because START was pressed
    QLabel* statusLabel_ = nullptr;
};
