#pragma once
// The finish panel at the top right of the results window (PnlTopFinishOnly), shown once a flight
// has started or for a manual race: Close SignOn Screen of a manual race, with the sign-on's state
// on it; the finish display chosen (time of day or elapsed); Set Times for the flights' start
// times; and the sign that a cell is being edited. A choice goes to the window by a signal.
#include "platform/ui/widgets.h"

class QLabel;
class QRadioButton;
namespace platform {
class TSmoothButton;
}

namespace results {

class TFinishDisplayPanel : public platform::TPanel {
    Q_OBJECT
public:
    explicit TFinishDisplayPanel(QWidget* parent);

    // ---- Close SignOn Screen ----
    // Its state by the race's type and status: hidden for an automatic race; for a manual race
    // the sign-on's state on it, pressed once sign-on is closed.
    void ShowSignOnFor(bool automatic, int status);
    // Sign-on was closed here: the race is in progress.
    bool SignOnClosedHere() const;
    void ShowRaceInProgress();
    void SetSignOnDown();
    void HideSignOn();

    // ---- the finish display ----
    void ShowElapsedChosen(bool elapsed);
    // The choice (and Set Times) may be used.
    void EnableChoice();
    void ShowChoice();
    void SetSetTimesEnabled(bool on);
    void ShowEditing(bool editing);

Q_SIGNALS:
    void closeSignOnPressed();
    void elapsedClicked();
    void timeOfDayClicked();
    void setTimesPressed();

private:
    platform::TSmoothButton* btnCloseSignIn = nullptr;
    platform::TPanel* PnlFinishDisplay = nullptr;
    QRadioButton* rbDisplayToD = nullptr;
    QRadioButton* rbDisplayElapsed = nullptr;
    platform::TSmoothButton* btnSetTimes = nullptr;
    QLabel* bbGridIsEditing = nullptr;
};

} // namespace results
