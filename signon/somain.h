#pragma once
#include "platform/ui/form.h"

#include <functional>

class QLabel;
namespace platform {
class TButton;
}

namespace plover {

class TDM3;

// Plover's front window: both stations' on-line states, the race state and race time, the race
// it signs on for. Its Tag holds the start-up result (1 or more: on line).
class TSoMain : public platform::TForm {
    Q_OBJECT
public:
    explicit TSoMain(QWidget* parent = nullptr);

    // The program's exit code: 15000 when race control closed the station (message 9), else 0.
    int ExitCode = 0;
    bool fCanShutDown = false;
    TDM3* Link = nullptr;   // the message link (given by the composition root)
    QLabel* LblTitle = nullptr;
    QLabel* LblRace = nullptr;
    QLabel* LblStatus = nullptr;
    QLabel* LblPROStatus = nullptr;
    QLabel* LblRaceState = nullptr;
    QLabel* LblFrontRaceTime = nullptr;
    QLabel* LblLinkError = nullptr;
    platform::TButton* BtnExit = nullptr;
    // Opens the sign-on window by hand (before race control opens sign-on, or without it).
    platform::TButton* BtnSignOn = nullptr;
    void SetRaceText(const QString& text);

    // Both stations' states: this one by Tag, race control by the link's PRO_State.
    void SetFrontPageStatus();
    // An answer was written: this station is "Online".
    void ShowAnswered();
    // The race-state label for a message id (an empty text hides it).
    void ShowRaceState(int state, const QString& text);
    void ShowRaceTime(int secs);
    void SetRaceTimeVisible(bool visible);
    void ShowLinkError(const QString& text);
    // Race control ordered the shut-down (message 9): closes without a question, exit code 15000.
    void ShutDownByRaceControl();
    // The first activation starts the link: announcement, replay, polling.
    void StartLink();
    // The user's close asks first (race control's does not); the close sends 9 and 0.
    bool FormCloseQuery() override;
    void FormClose() override;
    void FormFirstActivate() override { StartLink(); }
    // The close's question (tests replace it).
    std::function<bool()> ConfirmClose;

Q_SIGNALS:
    void signOnRequested();

private:
    bool closed_ = false;
};

extern TSoMain* SoMain;

} // namespace plover
