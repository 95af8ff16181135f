#pragma once
#include "platform/ui/form.h"
#include "shared/timeutils.h"

#include <QStringList>
#include <functional>

class QLabel;
class TDM1;
namespace platform {
class TButton;
class TProgressBar;
class TUITimer;
} // namespace platform

// The start-up window: waits a moment for the network, then connects to the database with the
// [DBServerConnection] settings and, when those were read but the connection failed, once more
// with [DBLocalConnection]. Its Tag: 1 connected, 0 while an attempt runs, -1 after a failure or
// EXIT. It closes by itself with OK once connected; after a fatal failure only EXIT closes it
// (with Cancel).
class TSplash : public platform::TForm {
    Q_OBJECT
public:
    explicit TSplash(TDM1& dm1, QWidget* parent = nullptr);
    ~TSplash() override;

    bool isOK() const { return isOK_; }   // both connections are open
    int ConnectType = 0;                  // 0 not connected, 1 connected with a settings section
    int ConnectAttempt = 0;               // 0 [DBServerConnection], 1 [DBLocalConnection], 2 give up
    int SplashTicks = 0;                  // timer ticks since the wait (re)started
    QStringList SettingsList;             // name=value lines of the section in use

    platform::TUITimer* SplashTimer = nullptr;   // the wait's ticks

    void SplashTimerTimer();
    void ConnectToDB();
    void BtnExitClick();
    void BtnContinueClick() {}

    // The pause of the network wait and between attempts: the session's window pause, during
    // which the window's events go on and a tap is held (tests give TPause::None()).
    TPause Pause;

protected:
    void FormFirstActivate() override;
    bool FormCloseQuery() override;
    void FormClose() override;

private:
    void pause(int ms);
    void setStatus(const QString& text, bool good);
    // Reads a connection section into SettingsList; a file that cannot be read is shown.
    void loadSettingList(const QString& section);
    TDM1& dm1_;
    QLabel* LblWelcome = nullptr;
    QLabel* LblChecking = nullptr;
    QLabel* LblDBStatus = nullptr;
    platform::TProgressBar* ProgressBarDBConnect = nullptr;
    platform::TButton* BtnExit = nullptr;
    bool isOK_ = false;
};
