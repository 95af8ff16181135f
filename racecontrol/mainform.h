#pragma once
#include "platform/ui/form.h"
#include "kestrelcore/programmegrid.h"
#include "racecontrol/admindataform.h"
#include "racecontrol/adminmenu.h"
#include "shared/timeutils.h"

#include <QDate>
#include <QPoint>
#include <QPointer>
#include <QList>
#include <QPixmap>
#include <QString>
#include <functional>
#include <map>
#include <memory>

class QCheckBox;
class QLabel;
class QMenu;
class QBoxLayout;
class QVBoxLayout;
class QWidget;
class TAdminDataForm;
class THelpWindow;
class QTimer;
class TRaceEngine;
class TDM1;
class TDM2;
class TRace;
class TDM3;
class TRaceCtrl;
class TRaceOptions;
class TGetTimeDlg;
class TGetValueDialog;
class TMessageWin;
class TGetDutyForm;
class TPleaseWaitFrm;
namespace platform {
class TButton;
class THoldForMenu;
class TPanel;
class TSmoothButton;
class TStringGrid;
}

// Kestrel's main window: the hub of a race day and the application's main form.
//
// Start-up keeps its result in Tag: 0 at creation, 1 after a good database connection, plus 110
// when the control-box check passed (or the hardware is disabled), plus 10 when only a port
// opened. Tag must be 1 or more for the program to run. At shut-down the close query reuses Tag
// for its decision: 111 stay, 998 exit without scoring, 999 score then exit.
//
// The day's programme is the grid ACGRaceInfo, the view of the programme model `Programme`
// (kestrelcore/programmegrid.h). The race-control, results, pursuit and course windows are opened
// modally, one at a time; a window that wants the next one closes with a result code and the main
// window opens that one when the application is next idle (iNextWin). Each of those windows plugs
// in by registering itself (RegisterWindow); until then its command says that it does not exist.
class TMainForm : public platform::TForm, public TProgrammeGrid::Questions, public TAdminMenu::Questions,
                  public FinishGroupsPort {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    // The window to open when the application is next idle.
    enum TNextWin : int { nwNone = 0, nwRaceCtrl = 2, nwResults = 3 };
    int iNextWin = nwNone;

    // The windows opened modally from here.
    enum class TModalWin { RaceCtrl, Results, PursuitCalc, PursuitStart, CourseDesigner, CatForm };
    // Registers how to reach a window (nullptr from the function: it does not exist now).
    void RegisterWindow(TModalWin which, std::function<platform::TForm*()> form);
    platform::TForm* Window(TModalWin which) const;

    // The data modules the main window works on. The main window is made first of all, so they
    // are handed over once they exist.
    struct Modules {
        TDM1& dm1;
        TDM2& dm2;
        TRace& race;
        TRaceCtrl* raceCtrl = nullptr;   // none: its captions and test buttons are left alone
    };
    // Creates the programme model on DM1 and binds the main window's own controls to it (grid,
    // admin menu, sequence tables). Runs once (later calls change nothing); the program's wiring
    // calls it. Until then the window shows only itself.
    void BindModules(const Modules& modules);
    bool ModulesBound() const { return Programme != nullptr; }

    // The control box and the dialogs the main window asks through; each may be missing (its
    // check or question is then left out).
    struct Helpers {
        TDM3* box = nullptr;
        TRaceOptions* raceOptions = nullptr;
        TGetTimeDlg* getTime = nullptr;
        TGetValueDialog* getValue = nullptr;
        TMessageWin* messageWin = nullptr;
        TGetDutyForm* dutyForm = nullptr;
        TPleaseWaitFrm* pleaseWait = nullptr;
    };
    void SetHelpers(const Helpers& helpers) { helpers_ = helpers; }
    const Helpers& helpers() const { return helpers_; }

    // The programme model (exists once the modules are bound).
    std::unique_ptr<TProgrammeGrid> Programme;

    // The sign-on state pictures (Mimic_List, indexes 0..11).
    QList<QPixmap> Mimic_List;
    int MimicIndex = -2;   // the picture shown, -2 none
    std::unique_ptr<TAdminMenu> AdminMenu;

    // Grid columns found by name.
    int fDateCol = -1, fRaceCol = -1, fEventNameCol = -1, fStartTimeCol = -1, fNextRaceCol = -1,
        fRaceStatusCol = -1, fOpenSignInCol = -1, fSignInStatusCol = -1, fControlCol = -1;
    void FindGridColumns();
    // Draws the programme model on the grid.
    void RenderGrid();

    // ---- operations other parts use ----
    void SetGridRaceStatus(int iRow);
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
    void ShowError(const QString& Msg);
    void ShowError();
    // The control box's state (DM3::boxStateChanged): a red or green band with its words, and the
    // hardware button's colour.
    void ShowBoxState(bool ok, const QString& text);
    // Abandon offered or not (the race state says when the short buttons may be used).
    void EnableAbandon(bool enabled);
    // The "Polling SignOn" button follows the message polling.
    void ShowPollingStatus(bool pollingOn);
    // "NO Polling" ticked: the message link is not to poll.
    bool NoPollingChecked() const;

    // ---- commands ----
    // Setup: the start-up form (sender this) or the dialog form (any other sender).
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
    void ASTBtnHelpClick();
    void BtnHome_TestKlaxonClick();
    void BtnHome_TestBellClick();
    void ActnHAdminData();
    void ActnHCourseExecute();
    void LoadCourseMimic(const QString& file);
    void CourseMimicClick();
    // The placeholder course picture, and the published pictures deleted.
    void ShowNoCourse();

    // "Score && Exit": logs and closes the window (the close query sees the button down).
    void ActnHShutDownExecute();

    // Deletes the published course pictures ("20*.*" in courses/ under the program folder and
    // under the server web folder); errors are logged, never raised.
    void CleanupCourseFiles();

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

    // Blocking pause of the UI thread (WaitMs; tests give TPause::None()).
    void SetPause(TPause pause) { pause_ = std::move(pause); }
    // Opens a help topic (data/help/<n>.html when present).
    void ShowHelpTopic(int topic);
    // The help window once a topic has been shown (nullptr before).
    THelpWindow* HelpWindow() const;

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
    // The leaving part of the close query: messages 9 and 0 to the sign-on station, polling
    // stopped, course pictures removed. `quiet`: no box is shown (a note is only logged).
    void TellSignOnAndStop(bool quiet = false);
    // The program's one shut-down after the decision to leave (the close query's or a stop asked
    // by the system): the race timers stop, the sign-on station is told, the database closes for
    // good, the logs go to the server, the control box is switched off and its port closed.
    // `quiet`: without the boxes and reminders (nobody may be there to answer them).
    void ShutDown(bool quiet);
    // A stop asked by the system (SIGTERM, SIGINT): the shut-down without its questions, as an
    // exit without scoring. The caller ends the event loop afterwards.
    void ShutDownWithoutQuestions(const QString& why);
    bool StoppedBySystem() const { return stoppedBySystem_; }

Q_SIGNALS:
    // Steps of the close sequence that other parts carry out (not connected: the step is skipped).
    void dutyFormRequested();        // the duty form, modal, with the selected row as the current race
    void raceNotesRequested();       // the duty form, loaded, modal: the notes of the race just ended
    void scoreAllRacesRequested();   // PreparePROForRaceScoring, then DoScoreRaces
    void pleaseWaitRequested(const QString& text);   // the please-wait window; "" closes it
    void noPollingToggled(bool on);                  // "NO Polling" ticked or unticked
    // The course designer is about to be shown: it is handed the race, its flights and the web folder.
    void courseDesignerOpening();

protected:
    bool FormCloseQuery() override;
    void FormClose() override;
    // The first activation loads the day; every later one (also when a box or a window opened
    // over it closes) refreshes the sign-on station's state and asks nothing.
    void FormActivate() override;
    void FormReactivate() override { FormActivate(); }
    void contextMenuEvent(QContextMenuEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // The programme day the sign-on station was last told by message 20 (invalid: none, today).
    QDate signOnDay_;
    // ---- controls (found by their object names, which are their design names) ----
    QWidget* PnlBody = nullptr;
    QWidget* PnlCommands = nullptr;
    QVBoxLayout* CommandsLayout = nullptr;
    platform::TStringGrid* ACGRaceInfo = nullptr;
    QLabel* lblErrors = nullptr;
    QLabel* SoMimicPict = nullptr;
    platform::TPanel* PnlCourse = nullptr;
    QLabel* CourseMimic = nullptr;
    QCheckBox* cbNOPolling = nullptr;
    platform::TSmoothButton* BtnHome_Setup = nullptr;
    platform::TSmoothButton* BtnHome_CourseDesign = nullptr;
    platform::TSmoothButton* BtnHome_RaceControl = nullptr;
    platform::TSmoothButton* BtnHome_Results = nullptr;
    platform::TSmoothButton* BtnHome_ShutDown = nullptr;
    platform::TSmoothButton* ASTBtnHelp = nullptr;
    platform::TSmoothButton* ASTBtnPursuitInfo = nullptr;
    platform::TSmoothButton* BtnHome_TestComms = nullptr;
    platform::TSmoothButton* ASTbtnPostpone = nullptr;
    platform::TSmoothButton* ASTbtnAbandon = nullptr;
    platform::TSmoothButton* BtnHome_SOStatus = nullptr;
    platform::TSmoothButton* BtnHome_TestKlaxon = nullptr;
    platform::TSmoothButton* BtnHome_TestBell = nullptr;
    platform::TSmoothButton* BtnHome_ShowAdminData = nullptr;
    platform::TSmoothButton* ASTBtnShowResults = nullptr;
    platform::TSmoothButton* ASTBtnPollStatus = nullptr;
    platform::TButton* btnCatAdminForm = nullptr;
    QLabel* LblBoxState = nullptr;

    void buildControls();
    void buildGrid(QBoxLayout& body);
    QBoxLayout* buildStatusColumn();
    QBoxLayout* buildAdminColumn();
    void buildCoursePicture(QBoxLayout& lower);
    void buildCommands();
    void buildMimicPictures();
    TRaceEngine* raceEngine() const;
    bool hardwareDisabled() const;
    void bindProgrammePorts();
    void applySignOnLook(int state);
    // Makes the selected programme row the race being run; false when the window cannot be
    // opened for it now (already showing, or no row selected).
    bool TakeSelectedRace(const platform::TForm& w);
    std::map<TModalWin, std::function<platform::TForm*()>> windows_;
    bool rendering_ = false;
    bool firstActivationDone_ = false;
    bool coursePictureLarge_ = false;
    QBoxLayout* courseHome_ = nullptr;   // the row the small course picture sits in
    // Owned by the window it opened over (this one, or race control); deleted with this one.
    QPointer<TAdminDataForm> adminDataForm_;
    THelpWindow* helpWindow_ = nullptr;
    // A press held still on the window's background opens the admin menu, as a right-click does
    // (a touch screen has no right button).
    platform::THoldForMenu* holdForMenu_ = nullptr;

    TDM1* dm1_ = nullptr;             // the bound modules (none before BindModules)
    TDM2* dm2_ = nullptr;
    TRace* race_ = nullptr;
    TRaceCtrl* raceCtrl_ = nullptr;
    Helpers helpers_;
    ResultsCommands* resultsCommands_ = nullptr;
    PursuitCommands* pursuitCommands_ = nullptr;
    TPause pause_;
    bool stoppedBySystem_ = false;   // the shut-down without questions has run
};

// The box-state band both windows show.
void ShowBoxStateLabel(QLabel& label, bool ok, const QString& text);
