#pragma once
// The lamp test: lights every warning and preparatory lamp of flights 1 to 5 in turn, on screen
// and on the control box, so the race officer can check lamps and cabling before racing.
#include "platform/ui/form.h"
#include "shared/timeutils.h"
#include "platform/timer/uitimer.h"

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
    TTestLampsFrm(TRaceEngine& engine, bool fromRaceCtrl, QWidget* owner = nullptr);
    ~TTestLampsFrm() override;

    int k = MaxLampIndex;   // the lamp lit last
    QString sLampName;
    std::array<QString, 4> TestStatusBar;
    platform::TUITimer TestTimer;

    void ResetLampTest();
    void btnStartTestClick();
    void btnStopTestClick();
    void SpeedClick(int index);
    void TestTimerTimer();

    // The 100 ms pause before each lamp goes on (tests give TPause::None()).
    void SetPause(TPause pause) { pause_ = std::move(pause); }

Q_SIGNALS:
    // A test opened from race control closed while sign-on is closed: the main window prepares
    // the race-control window again.
    void setupRaceControlRequested();

protected:
    bool FormCloseQuery() override;
    void FormActivate() override;

private:
    void showStatus();
    void restoreFlightButtons();

    TRaceEngine& engine_;
    TRaceClock& clock_;
    RaceBoxPort& box_;
    TPause pause_;
    bool fromRaceCtrl_;
    bool endedByStart_ = false;   // closed because START was pressed
    platform::TButton* btnStartTest = nullptr;
    platform::TButton* btnStopTest = nullptr;
    platform::TButton* btnClose = nullptr;
    QButtonGroup* Speed = nullptr;   // "1 sec", "2 secs", "5 secs"
    QLabel* statusLabel_ = nullptr;
};
