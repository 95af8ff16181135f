#pragma once
#include "platform/ui/form.h"

#include <QString>
#include <functional>

class QVBoxLayout;
class QWidget;
namespace platform {
class TSmoothButton;
}

// Kestrel's main window: the hub of a race day and the application's main form.
//
// Start-up keeps its result in Tag: 0 at creation, 1 after a good database connection, plus 110
// when the control-box check passed (or the hardware is disabled), plus 10 when only a port
// opened. Tag must be 1 or more for the program to run. At shut-down the close query reuses Tag
// for its decision: 111 stay, 998 exit without scoring, 999 score then exit.
//
// The programme grid and the window's commands plug into `PnlBody` (the window's working area)
// and `PnlCommands` (the command buttons beside it).
class TMainForm : public platform::TForm {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    // The window to open when the application is next idle: 0 none, 2 race control, 3 results.
    int iNextWin = 0;

    // Working areas for the grid and the commands.
    QWidget* PnlBody = nullptr;
    QWidget* PnlCommands = nullptr;
    QVBoxLayout* CommandsLayout = nullptr;

    // "Score && Exit": logs and closes the window (the close query sees the button down).
    platform::TSmoothButton* BtnHome_ShutDown = nullptr;
    void ActnHShutDownExecute();

    // Deletes the published course pictures ("20*.*" in courses/ under the program folder and
    // under the server web folder); errors are logged, never raised.
    void CleanupCourseFiles();

    // What the close sequence needs from parts that are wired by the program entry (each may be
    // left empty: then that step is skipped).
    struct CloseHooks {
        // The duty-information form, shown modally with the selected row as the current race.
        std::function<void()> showDutyForm;
        // PreparePROForRaceScoring, then DoScoreRaces.
        std::function<void()> scoreAllRaces;
        // The please-wait window with a text; an empty text closes it.
        std::function<void(const QString&)> pleaseWait;
    };
    CloseHooks Hooks;

    // Blocking pause of the UI thread (WaitMs by default; tests make it a no-op).
    std::function<void(int ms)> Pause;

    // The close query's decision (steps up to the Tag; no message is sent): asks the questions and
    // returns the new Tag (111, 998 or 999).
    int DecideClose();
    // The leaving part of the close query: messages 9 and 0 to the sign-on station, polling
    // stopped, course pictures removed.
    void TellSignOnAndStop();

protected:
    bool FormCloseQuery() override;
    void FormClose() override;

private:
    void pause(int ms);
};

// The design's global instance; created first among the program's windows, nullptr before and after.
extern TMainForm* MainForm;
