#pragma once
#include "kestrelcore/programmegrid.h"
#include "racecontrol/programmepanel.h"
#include "racecontrol/admindataform.h"
#include "racecontrol/adminmenu.h"

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QTime;
class TDM1;
class TDM2;
class TRace;
enum class TRaceTurn;
class TDM3;
class TMainForm;
class TRaceCtrl;
class TRaceEngine;
class TRaceOptions;
class TGetTimeDlg;
class TGetValueDialog;
class TMessageWin;
class TGetDutyForm;
class TPleaseWaitFrm;
namespace platform {
class TForm;
}

// The race day's side of the main window: the day's programme (its panel, the model and its grid)
// and the commands the race officer runs on it (Setup, Race Control, Results, the pursuit windows,
// Postpone and Abandon, the checks of the sign-on station and the control box, the admin menu),
// the activation's welcome and the close sequence. It is made with the data modules it works on,
// by reference, when the program binds the main window to them; the main window, made before
// them, is its frame: the desk shows what happened on the frame's panels and by its named
// operations, hears their taps, and opens the modal windows registered there.
class TRaceDayDesk : public QObject, public TProgrammeGrid::Questions, public TAdminMenu::Questions,
                     public FinishGroupsPort {
    Q_OBJECT
public:
    TRaceDayDesk(TMainForm& frame, TDM1& dm1, TDM2& dm2, TRace& race, TRaceCtrl& raceCtrl);
    ~TRaceDayDesk() override;
    TRaceDayDesk(const TRaceDayDesk&) = delete;
    TRaceDayDesk& operator=(const TRaceDayDesk&) = delete;

    // The window to open when the application is next idle.
    enum TNextWin : int { nwNone = 0, nwRaceCtrl = 2, nwResults = 3 };
    int iNextWin = nwNone;

    // The control box the desk checks and switches off at the shut-down; without one (a test that
    // makes none) the check and the switching off are left out.
    void SetControlBox(TDM3& box) { box_ = &box; }
    void ForgetControlBox() { box_ = nullptr; }

    // The dialogs the desk asks through; each may be missing (its question is then left out).
    struct Helpers {
        TRaceOptions* raceOptions = nullptr;
        TGetTimeDlg* getTime = nullptr;
        TGetValueDialog* getValue = nullptr;
        TMessageWin* messageWin = nullptr;
        TGetDutyForm* dutyForm = nullptr;
        TPleaseWaitFrm* pleaseWait = nullptr;
    };
    void SetHelpers(const Helpers& helpers) { helpers_ = helpers; }
    const Helpers& helpers() const { return helpers_; }

    // The day's programme, drawn on the main window's grid.
    TProgrammeGrid& Programme() { return programme_; }
    TProgrammePanel& ProgrammePanel() { return programmePanel_; }

    // ---- operations other parts use ----
    void SetGridRaceStatus(int iRow);
    // The selected programme row's status shown again.
    void RefreshSelectedRaceStatus() { SetGridRaceStatus(programme_.Row()); }
    void SetThisRaceStatus(int iStatus);
    void SetGridPLOVERACKStatus(int id);
    void ShowSignOnStatus(int i);
    void SetMimicPicture(int iStatus);
    int AnyRaceActive() const;
    void setNextRaceState(int iRow, bool bChecked);
    void setSignInState(int iRow, bool bChecked);
    int SetupRaceControl();
    void doSetThisRaceStartTime(int iRow, const QTime& theTime);
    void SetBtnsToRaceState();
    // Another race begins, or the race run has ended (the race tells it): the main window's part
    // of a race goes back (the sign-on picture of a race that ended).
    void AnotherRace(TRaceTurn turn);

    // ---- commands ----
    // Setup: the start-up form (sender the main window) or the dialog form (any other sender).
    void ActnHSetupExecute(QObject* sender);
    // False when the dialog could not read the races (it said why): nothing is changed then.
    bool RunRaceSetupDialog();
    // The recovery of an automatic race that was in progress when Kestrel stopped (start-up form
    // of Setup). True when the race was recovered.
    bool RecoverRaceInProgress();
    void ActnHRaceCtrlExecute(QObject* sender);
    void ActnHResultsExecute(QObject* sender);
    void ASTBtnPursuitInfoClick();
    void OpenPursuitControl();
    void ApplicationEvents1Idle();
    void ASTbtnAbandonClick();
    // The duty notes after a race (the duty form, when GetUserRaceInfo is on), through the
    // results window when it is there.
    void DoUserRaceNotes();
    void doRaceAbandoned();
    void ASTbtnPostponeClick();
    void ActnTestSignOnExecute();
    void ActnHTestLBXExecute(QObject* sender);
    void BtnHome_TestKlaxonClick();
    void BtnHome_TestBellClick();
    void ActnHAdminData();
    // The placeholder course picture, and the published pictures deleted.
    void ShowNoCourse();
    // Deletes the published course pictures ("20*.*" in courses/ under the program folder and
    // under the server web folder); errors are logged, never raised.
    void CleanupCourseFiles();

    // The first activation loads the day; every later one refreshes the sign-on station's state
    // and asks nothing.
    void Activate();
    // What the officer must read once the start-up's own windows and boxes have gone (the results
    // written back from the journal): shown after them, on top; at once when the start-up is over.
    void TellAfterStartUp(const QString& text);
    // The admin menu at a press's place on the window.
    void OpenAdminMenu(const QPoint& globalPos);

    // The programme's questions, answered by the race options and start-time dialogs.
    void ShowRaceOptions(TRaceOptionsChoice& choice) override;
    void GetStartTime(QTime& t) override;
    bool ConfirmChange(const QString& question) override;
    // The admin menu's questions.
    int SignOnState() override;
    bool AdminButtonsVisible() override;
    bool AskValue(TAdminMenu::TValueRequest& req) override;
    // The results window's finish groups for the admin-data window (none without the window).
    QStringList FinishGroupLines() override;

    // What the results window does for the main window.
    class ResultsCommands {
    public:
        virtual ~ResultsCommands() = default;
        // Deletes every helm of the abandoned race.
        virtual void DeleteALLHelms() = 0;
        // Re-opens a scored race for corrections; true when it worked.
        virtual bool ResetRaceToFinished() = 0;
        // The duty notes offered after a race.
        virtual void DoUserRaceNotes() = 0;
        // The finish groups of the race being run, one line each.
        virtual QStringList FinishGroupLines() = 0;
    };
    // The results window's commands (nullptr: the window does not exist; each command says so).
    void SetResultsCommands(ResultsCommands* commands) { resultsCommands_ = commands; }
    // What the pursuit calculator tells the main window: whether a calculation was accepted (the
    // race-control command then offers the pursuit start window), and forgetting it when another
    // race is prepared.
    class PursuitCommands {
    public:
        virtual ~PursuitCommands() = default;
        virtual bool UseKTL() const = 0;
        virtual void ClearUseKTL() = 0;
    };
    // nullptr: no pursuit calculator; only a race marked as pursuit offers the pursuit window.
    void SetPursuitCommands(PursuitCommands* commands) { pursuitCommands_ = commands; }
    // The template date kept from the last use of the race setup dialog (invalid: none yet).
    QDate SetupTemplateDate;

    // The close query's decision (steps up to the Tag; no message is sent): asks the questions and
    // returns the new Tag (111, 998 or 999).
    int DecideClose();
    // The close query: false when the officer stays.
    bool CloseQuery();
    // The leaving part of the close query: messages 9 and 0 to the sign-on station, polling
    // stopped, course pictures removed. `quiet`: no box is shown (a note is only logged).
    void TellSignOnAndStop(bool quiet = false);
    // The program's one shut-down after the decision to leave (the close query's or a stop asked
    // by the system): the race timers stop, the sign-on station is told, the database closes for
    // good, the logs go to the server, the control box is switched off and its port closed.
    // `quiet`: without the boxes and reminders (nobody may be there to answer them).
    void ShutDown(bool quiet);
    // The window closes: the shut-down, unless the system's stop ran it already.
    void Closed();
    // A stop asked by the system (SIGTERM, SIGINT): the shut-down without its questions, as an
    // exit without scoring. The caller ends the event loop afterwards.
    void ShutDownWithoutQuestions(const QString& why);
    bool StoppedBySystem() const { return stoppedBySystem_; }

private:
    TMainForm& f_;
    TDM1& dm1_;
    TDM2& dm2_;
    TRace& race_;
    TRaceCtrl& raceCtrl_;
    TProgrammePanel programmePanel_;
    TProgrammeGrid& programme_ = programmePanel_.Model();
    TAdminMenu adminMenu_;

    void bindButtons();
    void bindProgrammePorts();
    void bindAdminMenu();
    TRaceEngine& raceEngine() const;
    bool hardwareDisabled() const;
    // Makes the selected programme row the race being run; false when the window cannot be
    // opened for it now (already showing, or no row selected).
    bool TakeSelectedRace(const platform::TForm& w);

    // The programme day the sign-on station was last told by message 20 (invalid: none, today).
    QDate signOnDay_;
    bool firstActivationDone_ = false;
    bool startUpShown_ = false;        // the first activation's windows and boxes have gone
    QStringList afterStartUp_;
    // Owned by the window it opened over (the main window, or race control); deleted with the desk.
    QPointer<TAdminDataForm> adminDataForm_;
    TDM3* box_ = nullptr;
    Helpers helpers_;
    ResultsCommands* resultsCommands_ = nullptr;
    PursuitCommands* pursuitCommands_ = nullptr;
    bool stoppedBySystem_ = false;   // the shut-down without questions has run
};
