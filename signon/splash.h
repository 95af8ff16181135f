#pragma once
#include "platform/ui/form.h"
#include "shared/timeutils.h"

#include <QStringList>

class QLabel;
namespace platform {
class TButton;
class TPanel;
class TProgressBar;
class TUITimer;
} // namespace platform

namespace plover {

class TPloverSettings;
class TStartUpPort;

// The start-up window: waits NetworkConnectDelay seconds for the network, then connects with the
// [DBServerConnection] settings, asking "try again?" after a failure (four attempts at most).
// Connected, it continues by itself after 2 s (OK); otherwise only EXIT closes it (Cancel).
// Its Tag: 0 at first, -1 from the start of an attempt until the section is read, 0 while the
// attempts run, 1 once connected, -1 after a fatal result or EXIT.
class TSplash : public platform::TForm {
    Q_OBJECT
public:
    TSplash(TPloverSettings& settings, TStartUpPort& port, QWidget* parent = nullptr);
    ~TSplash() override;

    int fConnectType = 0;          // 0 not connected, 1 connected with [DBServerConnection]
    bool isOK = false;             // Continue was pressed
    int SplashTicks = 0;           // timer ticks since the wait started; -1 while attempting
    int Attempts = 0;              // connection attempts of this window
    QStringList SettingsList;      // the name=value lines of [DBServerConnection]

    platform::TUITimer* SplashTimer = nullptr;

    void SplashTimerTimer();
    void ConnectToDB();
    void BtnContinueClick();
    void BtnExitClick();

    // The pauses before Continue (tests give TPause::None()).
    TPause Pause;

protected:
    void FormFirstActivate() override;
    void FormShow() override;
    bool FormCloseQuery() override;
    void FormClose() override;

private:
    // Each control's object name is its field's name.
    QLabel* LblWelcome = nullptr;
    platform::TPanel* PnlDBConnect = nullptr;
    QLabel* LblChecking = nullptr;
    QLabel* LblDBStatus = nullptr;
    platform::TProgressBar* ProgressBarDBConnect = nullptr;
    platform::TButton* BtnContinue = nullptr;
    platform::TButton* BtnExit = nullptr;

    void pause(int ms);
    void setStatus(const QString& text, bool good);
    TPloverSettings& settings_;
    TStartUpPort& port_;
};


} // namespace plover
