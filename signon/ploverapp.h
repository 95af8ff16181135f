#pragma once
#include "shared/timeutils.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace platform {
class StopSignals;
class TNoticeStrip;
}

namespace plover {

class TDM1;
class TDM3;
class TDM4;
class TSoMain;
class TSOConfirm;
class TSignOn;
class TSplash;
class TRegister;
class TStartUpPort;

inline const QString kMutexName = QStringLiteral("Vudu Zu Davodid");
inline const QString kAlreadyRunning = QStringLiteral("Vudu Zu Davodid (PlvMgr) is already running!");
// The exit code of a close ordered by race control (message 9); the shell sees its low 8 bits.
inline constexpr int kRaceControlExitCode = 15000;

// Plover's composition root: creates every long-lived data module and window once, in the
// design's order, wires them together, runs the start-up window, and destroys them in reverse
// order. Each module and window is handed the modules it uses at its construction.
class TPloverApp : public QObject {
    Q_OBJECT
public:
    TPloverApp();
    ~TPloverApp() override;

    // The names of the long-lived modules in creation order.
    const std::vector<QString>& CreationOrder() const { return order_; }

    TDM1& dm1() const { return *dm1_; }
    TDM3& dm3() const { return *dm3_; }
    TDM4& dm4() const { return *dm4_; }
    TSoMain& soMain() const { return *soMain_; }
    TSignOn& signOn() const { return *signOn_; }
    // Said over the window in front while a call waits for the server longer than a moment.
    platform::TNoticeStrip& waitingStrip() const { return *waitingStrip_; }

    // The start-up window's pauses before Continue: the session's window pause (tests give
    // TPause::None()).
    TPause StartUpPause;

    // Steps 4 to 7 of the program entry: the start-up window (created here, released after use)
    // and the front window's Tag and caption. Returns the Tag (1 or more: the program runs).
    int StartUp();
    // The same with another start-up port (tests).
    int StartUp(TStartUpPort& port);
    // Both keyboards' layout files checked once: every file that is there but cannot be used is
    // shown, with its line, in one message (the keyboards then use their standard keys). The
    // problems shown.
    QStringList ReportLayoutProblems() const;

private:
    // The message link's signals to the windows and modules they drive: the front window, the
    // sign-on window, and the data modules (in that order).
    void WireLink();
    void wireFrontWindow();
    void wireSignOnWindow();
    void wireModules();
    std::vector<QString> order_;
    std::unique_ptr<TDM1> dm1_;
    std::unique_ptr<platform::TNoticeStrip> waitingStrip_;
    std::unique_ptr<TDM3> dm3_;
    std::unique_ptr<TDM4> dm4_;
    std::unique_ptr<TSoMain> soMain_;
    std::unique_ptr<TSOConfirm> soConfirm_;
    std::unique_ptr<TSignOn> signOn_;
    std::unique_ptr<TRegister> register_;
public:
    // The training button: the register window for the session active now (one created first
    // when AllowUnknownSessions is set), else the message that none is active.
    void OpenRegister();
    TRegister* registerWindow() const { return register_.get(); }
};

// The front window's Tag after the start-up window closed with `modalResult`: Cancel takes the
// start-up window's Tag (the race data connection is closed); OK gives 1 when connected, else the
// Tag stays as it was.
int FrontTagAfterStartUp(int modalResult, int splashTag, int frontTag, TStartUpPort& port);

// After the message loop: 15000 when race control closed the station, and then the program named
// by `runOnExit` (if any) is started by Plover itself. Returns the exit code.
int FinishRun(int exitCode, const QString& runOnExit);

// A stop asked by the system (SIGTERM at a system shut-down, SIGINT from Ctrl+C) closes the front
// window as race control's shut-down does, without questions (9 and 0 sent, the logs copied), then
// `quit` (which ends the event loops); the modules then close the log as at any end.
void StopOnSignals(platform::StopSignals& signals, TSoMain& front, std::function<void()> quit);

// The whole program; returns the exit code.
int RunPlover(int argc, char** argv);

} // namespace plover
