#pragma once
#include "platform/ui/form.h"
#include "racecontrol/racedaydesk.h"
#include "shared/timeutils.h"

#include <QString>
#include <functional>
#include <map>
#include <memory>

class QLabel;
class QBoxLayout;
class QVBoxLayout;
class QWidget;
class TCoursePicture;
class TRaceCommands;
class TStationChecks;
class THelpWindow;
class TDM1;
class TDM2;
class TRace;
class TRaceCtrl;
namespace platform {
class TButton;
class THoldForMenu;
class TSmoothButton;
}

// Kestrel's main window: the hub of a race day and the application's main form.
//
// Start-up keeps its result in Tag: 0 at creation, 1 after a good database connection, plus 110
// when the control-box check passed (or the hardware is disabled), plus 10 when only a port
// opened. Tag must be 1 or more for the program to run. At shut-down the close query reuses Tag
// for its decision: 111 stay, 998 exit without scoring, 999 score then exit.
//
// The window is made first of all, before the data modules: it is the frame, its controls and
// the windows it opens, and holds no module. When the program binds it to the modules
// (BindModules) the race day's desk is made with them (TRaceDayDesk, racedaydesk.h): it runs the
// day's programme, shown in the grid ACGRaceInfo, and the commands of the buttons; until then the
// buttons do nothing and the window closes without questions. The race-control, results, pursuit
// and course windows are opened modally, one at a time; a window that wants the next one closes
// with a result code and the desk opens that one when the application is next idle. Each of those
// windows plugs in by registering itself (RegisterWindow); until then its command says that it
// does not exist.
class TMainForm : public platform::TForm {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    // The windows opened modally from here.
    enum class TModalWin { RaceCtrl, Results, PursuitCalc, PursuitStart, CourseDesigner, CatForm };
    // Registers how to reach a window (nullptr from the function: it does not exist now).
    void RegisterWindow(TModalWin which, std::function<platform::TForm*()> form);
    platform::TForm* Window(TModalWin which) const;

    // The data modules the race day's desk works on.
    struct Modules {
        TDM1& dm1;
        TDM2& dm2;
        TRace& race;
        TRaceCtrl& raceCtrl;
    };
    // Makes the race day's desk with the modules; runs once (later calls change nothing). The
    // program's wiring calls it.
    void BindModules(const Modules& modules);
    bool ModulesBound() const { return desk_ != nullptr; }
    // The race day's desk (the window must be bound).
    TRaceDayDesk& Day() const;

    // The sign-on state picture shown (0..11; -2 none yet).
    int SignOnPictureShown() const;


    // ---- the window's panels and controls, for the race day's desk ----
    TRaceCommands& Commands() const { return *commands_; }
    TStationChecks& Checks() const { return *checks_; }
    TCoursePicture& CoursePicture() const { return *coursePicture_; }
    // The programme's grid goes above the bands, taking the room left.
    void PlaceProgramme(QWidget& grid);
    // The admin buttons (Show Admin Data, Results, Open CatForm), shown from the admin menu.
    void ShowAdminButtons(bool shown);
    bool AdminButtonsShown() const;
    void SetAdminDataDown(bool down);
    // The test sounds can be tapped.
    void EnableTestSounds();

    // ---- operations other parts use ----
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
    void ASTBtnHelpClick();
    void ActnHCourseExecute();
    // The picture of a course the designer published.
    void LoadCourseMimic(const QString& file);
    // "Score && Exit": logs and closes the window (the close query sees the button down).
    void ActnHShutDownExecute();

    // The window's pauses (WaitMs until the program gives the session's window pause; tests give
    // TPause::None()).
    void SetPause(TPause pause) { pause_ = std::move(pause); }
    void Pause(int ms) const { pause_(ms); }
    // Opens a help topic (data/help/<n>.html when present).
    void ShowHelpTopic(int topic);
    // The help window once a topic has been shown (nullptr before).
    THelpWindow* HelpWindow() const;

Q_SIGNALS:
    // Steps of the close sequence that other parts carry out (not connected: the step is skipped).
    void dutyFormRequested();        // the duty form, modal, with the selected row as the current race
    void raceNotesRequested();       // the duty form, loaded, modal: the notes of the race just ended
    void scoreAllRacesRequested();   // PreparePROForRaceScoring, then DoScoreRaces
    void pleaseWaitRequested(const QString& text);   // the please-wait window; "" closes it
    void noPollingToggled(bool on);                  // "NO Polling" ticked or unticked
    // The course designer is about to be shown: it is handed the race, its flights and the web folder.
    void courseDesignerOpening();
    // Taps on the admin column's buttons.
    void testKlaxonTapped();
    void testBellTapped();
    void adminDataTapped();
    void adminResultsTapped(QObject* sender);

protected:
    bool FormCloseQuery() override;
    void FormClose() override;
    // Every activation (also when a box or a window opened over it closes) goes to the desk.
    void FormActivate() override;
    void FormReactivate() override { FormActivate(); }
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    // ---- controls (found by their object names, which are their design names) ----
    QWidget* PnlBody = nullptr;
    QWidget* PnlCommands = nullptr;
    QVBoxLayout* BodyLayout = nullptr;      // the programme (made at the binding), the bands, the lower row
    QVBoxLayout* CommandsLayout = nullptr;
    QLabel* lblErrors = nullptr;
    platform::TSmoothButton* BtnHome_TestKlaxon = nullptr;
    platform::TSmoothButton* BtnHome_TestBell = nullptr;
    platform::TSmoothButton* BtnHome_ShowAdminData = nullptr;
    platform::TSmoothButton* ASTBtnShowResults = nullptr;
    platform::TButton* btnCatAdminForm = nullptr;
    QLabel* LblBoxState = nullptr;

    void buildControls();
    void buildBands(QBoxLayout& body);
    QBoxLayout* buildAdminColumn();
    std::map<TModalWin, std::function<platform::TForm*()>> windows_;
    TRaceCommands* commands_ = nullptr;
    TStationChecks* checks_ = nullptr;
    TCoursePicture* coursePicture_ = nullptr;
    THelpWindow* helpWindow_ = nullptr;
    // A press held still on the window's background opens the admin menu, as a right-click does
    // (a touch screen has no right button).
    platform::THoldForMenu* holdForMenu_ = nullptr;
    TPause pause_;
    // Made at the binding; it goes before the window's controls.
    std::unique_ptr<TRaceDayDesk> desk_;
};

// The box-state band both windows show.
void ShowBoxStateLabel(QLabel& label, bool ok, const QString& text);
