#pragma once
#include <QObject>

class QBoxLayout;
class QWidget;
struct TRaceButtonsState;
namespace platform {
class TSmoothButton;
}

// The race day's commands down the right-hand side of the main window: Help! at the top, Setup,
// Create Course, Race Control, Results, Pursuit Race and Postpone, then Abandon well below them
// and Score && Exit at the foot. It shows which of them the races' states allow, and keeps the
// race status a postponement replaced (given back when it is cancelled); its taps go out as
// signals.
class TRaceCommands : public QObject {
    Q_OBJECT
public:
    // The buttons are made on `parent`, in `column`.
    TRaceCommands(QWidget& parent, QBoxLayout& column);

    // The buttons as the races' states want them (Race Control, Create Course and Results up).
    void ShowRaceButtons(const TRaceButtonsState& state);

    void ReleaseSetup();
    void EnableCourseDesign(bool on);
    void ReleaseCourseDesign();
    void EnableRaceControl(bool on);
    void SetRaceControlDown(bool down);
    bool IsRaceControlButton(const QObject* sender) const;
    void EnableResults(bool on);
    void ReleaseResults();
    // Back from the results window: Results up, enabled and in the colour of a race with results.
    void ShowResultsVisited();
    bool IsResultsButton(const QObject* sender) const;
    // Pursuit Race is offered once the pursuit windows exist.
    void ShowPursuit(bool shown);

    void EnablePostpone(bool on);
    bool PostponeDown() const;
    void ReleasePostpone();
    void ShowPostponed(bool postponed);
    // The race status the postponement replaced.
    void KeepStatusBeforePostponement(int status) { statusBeforePostponement_ = status; }
    int StatusBeforePostponement() const { return statusBeforePostponement_; }

    void EnableAbandon(bool on);
    bool AbandonDown() const;
    void ReleaseAbandon();
    void ShowAbandoned(bool abandoned);

    void ReleaseHelp();
    bool ShutDownDown() const;
    void PressShutDown();
    void ReleaseShutDown();

Q_SIGNALS:
    void setupTapped(QObject* sender);
    void courseDesignTapped();
    void raceControlTapped(QObject* sender);
    void resultsTapped(QObject* sender);
    void pursuitTapped();
    void postponeTapped();
    void abandonTapped();
    void helpTapped();
    void shutDownTapped();

private:
    platform::TSmoothButton* BtnHome_Setup = nullptr;
    platform::TSmoothButton* BtnHome_CourseDesign = nullptr;
    platform::TSmoothButton* BtnHome_RaceControl = nullptr;
    platform::TSmoothButton* BtnHome_Results = nullptr;
    platform::TSmoothButton* ASTBtnPursuitInfo = nullptr;
    platform::TSmoothButton* ASTbtnPostpone = nullptr;
    platform::TSmoothButton* ASTbtnAbandon = nullptr;
    platform::TSmoothButton* ASTBtnHelp = nullptr;
    platform::TSmoothButton* BtnHome_ShutDown = nullptr;
    int statusBeforePostponement_ = 0;
};
