#pragma once
#include "platform/ui/form.h"
#include "shared/timeutils.h"

#include <QStringList>

#include <functional>
#include <optional>

class TDBSession;
class TDM3;
class TKestrelSettings;
class QLabel;
namespace platform {
class TButton;
class THTMLabel;
class TPanel;
class TProgressBar;
class TUITimer;
} // namespace platform

// What the control-box check needs from its surroundings; tests replace them.
struct TControlBoxCheckHooks {
    // The [CommPort] lines of the configuration file, comments cut; nullopt when the file has no
    // such section (or it cannot be read).
    std::function<std::optional<QStringList>()> ReadCommPort;
    // Waits this long while the program's events go on (the box's reply is such an event).
    TPause Pause;
    // Handles the events that are waiting.
    std::function<void()> ProcessMessages;

    // The program's own: [CommPort] of the program's configuration file (`settings`; none: the
    // file at its usual place), and the session's window pauses, which hold a tap made meanwhile.
    static TControlBoxCheckHooks Defaults(TKestrelSettings* settings, TDBSession& session);
    // The [CommPort] lines of `settings` (none: the file at its usual place); nullopt without the
    // section.
    static std::optional<QStringList> CommPortLines(TKestrelSettings* settings);
};

// The check at start-up (and from "Check Hardware") that the lamp-and-sound control box answers:
// it opens the configured serial port, then COM1 to COM4, and sends the probe up to three times on
// each port that opens. Its Tag when it closes: 110 the box answered (or the hardware is
// disabled), 10 a port opened but the box did not answer and the officer runs without lamps and
// sounds, 0 no port opened and the officer runs without, -1 Quit.
//
// BoxCommsOK is set here and only when the box answered; a caller never sets it from the Tag
// (with the hardware disabled the Tag is 110 while no port is open).
class TControlBoxForm : public platform::TForm {
    Q_OBJECT
public:
    explicit TControlBoxForm(TDM3& dm3, TControlBoxCheckHooks hooks,
                             QWidget* parent = nullptr);
    ~TControlBoxForm() override;

    int RetryCount = 0;
    bool CommPortINISectionExists = false;
    bool CommPortIniSectionLoadedOK = false;
    bool CommSettingsOK = true;
    bool CommPortOpenOK = false;
    QStringList CommPortSettings;      // the [CommPort] lines while the window exists

    platform::TUITimer* Timer1 = nullptr;   // closes the window a second after the box answered

    void ResetCommChecks();
    void RunCommChecks();
    bool ScanCommPorts();
    bool TryOpenPort();
    void BoxHandshake();
    void PortIsActive();
    void ShowCommsResult(bool ok);
    void WaitForReply();
    void ClosePort();

    void BtnTryAgainClick();
    void btnNoCommsClick();
    void btnQuitClick();
    void OKBtnClick();
    void Timer1Timer();

protected:
    // Each showing checks once; the check's own message boxes re-activate the window when they
    // close, and a second check there would ask again.
    void FormActivate() override;

private:
    platform::TPanel* PnlLBXConnect = nullptr;
    QLabel* LblCheckConn = nullptr;
    platform::THTMLabel* LblBoxCommsOK = nullptr;
    platform::THTMLabel* LblCommPortProblem = nullptr;
    platform::TProgressBar* ProgressBarLBXConnect = nullptr;
    platform::TButton* OKBtn = nullptr;
    platform::TPanel* PnlCommsFAIL = nullptr;
    QLabel* LblWarnNoBoxComms = nullptr;
    QLabel* LblHardwareNotConnected = nullptr;
    platform::TButton* btnTryAgain = nullptr;
    platform::TButton* btnNoComms = nullptr;
    platform::TButton* btnQuit = nullptr;

    void pause(int ms);
    void processMessages();

    TDM3& dm3_;
    TControlBoxCheckHooks hooks_;
};

// The program entry's use: shows the check modally and releases it; returns its Tag. BoxCommsOK is
// true afterwards exactly when the box answered.
int ShowControlBoxCheck(TDM3& dm3, TControlBoxCheckHooks hooks);

// The main window's "Check Hardware": its Tag becomes Tag mod 10, plus 110 when the box answered.
// An error during the check shows "Problem checking LBX box" and clears BoxCommsOK. Returns the
// new Tag; BoxCommsOK tells whether the box answered.
int CheckHardware(TDM3& dm3, int mainTag, TControlBoxCheckHooks hooks);
