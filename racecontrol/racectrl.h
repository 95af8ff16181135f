#pragma once
// The race-control window: one button and two lamps per flight, START with its countdown, the LED
// race clock and time-of-day clock, the "Next Start in" labels, the recall buttons, the test Bell
// and Klaxon buttons and the exits. It draws the race engine's model and hands every click to the
// engine (Engine), which holds the window's logic.
#include "platform/ui/form.h"
#include "kestrelcore/raceengine.h"
#include "results/core/resultsports.h"

#include <QPointer>
#include <QString>

#include <array>
#include <functional>
#include <memory>

class QAction;
class QBoxLayout;
class QGridLayout;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QStatusBar;
class TTestLampsFrm;
class TKestrelSettings;
namespace platform {
class TButton;
class TLEDLabel;
class TMenuButton;
class TLampShape;
class TPanel;
class TSmoothButton;
class TToggleButton;
} // namespace platform

class TRaceCtrl final : public platform::TForm {
    Q_OBJECT
public:
    // The window on the start-sequence engine; the settings say whether the box is in use.
    TRaceCtrl(TRaceEngine& engine, const TKestrelSettings& settings, QWidget* parent = nullptr);
    ~TRaceCtrl() override;

    TRaceEngine& Engine() { return engine_; }
    TRaceModel& Model() { return model_; }

    int fRaceModalResult = rwClosed;

    // ---- handlers ----
    void ASTBtnStartClick();
    // What START's result asks of the window (it may come after the tap: the sign-on station asked).
    void startTapDone(int result);
    void FlightBtnPressExecute(int n);
    void ASTBtnGenRecallMouseDown();
    void ASTBtnGenRecallMouseUp();
    void ASTBtnIndivRecallMouseDown();
    void ASTBtnIndivRecallMouseUp();
    void ASTBtnDoneClick();
    void ASTBtnGoToResultsClick();
    // Go to Results asks it before the window closes (see ResultsOpeningPort); none: the results
    // window reads its rows itself once it opens.
    void SetResultsOpening(results::ResultsOpeningPort* port) { resultsOpening_ = port; }
    void btnRaceCtrl_AbandonClick();
    void ASTBtnBellClick();
    void ASTBtnKlaxonClick();
    void ASTbtnHelpClick();
    void CBFasterTimeClick();
    // The developer's menu's first entry: asks whether the test options are wanted.
    void DevPopupImgClick();
    void setTestLabelState();
    void ActnTestLampsExecute();
    void ActnShowTestLblsExecute();
    void ActnEnableGoFastExecute();
    void ActnShow6FlightsExecute();

    // ---- operations other windows use ----
    bool IsFlightBtnActive(int n);
    QString GetFlightBtnCaption(int n);
    void ShowError(const QString& text);
    void ClearErrorMsg();
    // The control box's state band (see TMainForm::ShowBoxState).
    void ShowBoxState(bool ok, const QString& text);
    void SetSignOnStatusVisible(bool visible);   // LblSignOnStatus ("SignOn is now Closed")
    void HideStartMsg();                         // LblStartMsg
    // The "Poll" indicator follows the message polling: green "Poll ON" or grey "Poll OFF".
    void ShowPollingStatus(bool pollingOn);
    // The "Poll" indicator shown or hidden (the admin menu's "Show SignON Poll Status").
    void SetPollStatusShown(bool shown);

    // Draws the model on the controls (queued after a change; tests may call it).
    void Render();
    // The lamp test window while it is open.
    TTestLampsFrm* LampTest() const;

    static constexpr int LampSize = 56;          // the lamps keep this size whatever shows
    // The least size of every text on the window, read from arm's length on the touch screen;
    // controls with larger type of their own (START, the clocks, the status strips) keep theirs.
    static constexpr int MinTextPx = 16;
    // The database's and the control box's bands (the main window's box band too): one line of
    // their text, their room kept while they are hidden so that nothing moves when one shows.
    static constexpr int BandHeight = 46;
    // The least height at which every row has its room (nothing overlaps), and the most: with the
    // window manager's title bar the whole frame fits a 720-pixel screen.
    static constexpr int MinHeight = 686;
    static constexpr int MaxHeight = 720 - platform::TForm::TitleBarRoom;
    static constexpr int MinWidth = 940;
    static constexpr int MaxWidth = 1229;

Q_SIGNALS:
    // What the window asks of the main window.
    void abandonRequested();        // Abandon: the main window's abandonment
    void setupRequested();          // prepare this window for the current race again
    void helpRequested(int topic);
    void adminDataRequested();      // "Show Admin Data"

protected:
    // START's state is wrapped to the button's width: it is wrapped again when that changes.
    bool eventFilter(QObject* watched, QEvent* e) override;
    // Every activation, also after a dialog opened over the window closes: it shows the start
    // time and test state again and asks nothing.
    void FormActivate() override;
    void FormReactivate() override { FormActivate(); }
    void FormClose() override;

private:
    // ---- controls (found by their object names, which are their design names) ----
    std::array<platform::TToggleButton*, MaxFlightBtns + 1> BtnFlight{};   // [1..6]
    std::array<QLabel*, MaxFlightBtns + 1> LblFlightTime{};
    // Each flight's status in large type under its button ("Started", "Recalled" with the new
    // start time); its space is kept when empty.
    std::array<QLabel*, MaxFlightBtns + 1> LblFlightStatus{};
    std::array<platform::TPanel*, MaxFlightBtns + 1> PnlFlight{};
    std::array<platform::TLampShape*, 2 * MaxFlightBtns> LampShapes{};    // B1,B2,...,C6 (object names)
    platform::TPanel* PnlLamps = nullptr;
    platform::TPanel* PnlIndicators = nullptr;
    platform::TPanel* PnlIndBuzzer = nullptr;
    platform::TPanel* PnlIndKlaxon = nullptr;
    platform::TSmoothButton* ASTBtnStart = nullptr;
    platform::TSmoothButton* ASTBtnIndivRecall = nullptr;
    platform::TSmoothButton* ASTBtnGenRecall = nullptr;
    platform::TSmoothButton* ASTBtnDone = nullptr;
    platform::TSmoothButton* ASTBtnGoToResults = nullptr;
    platform::TButton* btnRaceCtrl_Abandon = nullptr;
    platform::TSmoothButton* ASTBtnBell = nullptr;
    platform::TSmoothButton* ASTBtnKlaxon = nullptr;
    platform::TSmoothButton* ASTbtnHelp = nullptr;
    platform::TLEDLabel* LedLblRaceTime = nullptr;
    platform::TLEDLabel* LedLblTimeOfDay = nullptr;
    QLabel* LblStartMsg = nullptr;
    QLabel* LblSignOnStatus = nullptr;
    QLabel* LblALLStarted = nullptr;
    QLabel* lblErrors = nullptr;
    QLabel* lblNextFlight = nullptr;
    QLabel* LblNextFlightToStartPrompt = nullptr;
    QLineEdit* edNextFlightTime = nullptr;
    QLabel* lblFollowedBy = nullptr;
    QLabel* LblFollowedByPrompt = nullptr;
    QLineEdit* edFollowedByTime = nullptr;
    QCheckBox* CBFasterTime = nullptr;
    QLabel* sbPollStatus = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    std::array<QLabel*, 4> StatusPanels{};
    platform::TMenuButton* DevPopupImg = nullptr;
    platform::TMenuButton* TrainingPopUpImg = nullptr;
    platform::TMenuButton* starts321GoImg = nullptr;
    QAction* ActnEnableTestOptions = nullptr;
    QAction* ActnShowTestLbls = nullptr;
    QAction* ActnEnableGoFast = nullptr;
    QAction* Actn20secsTestStart = nullptr;
    QAction* ActnSet321GoStartSeq = nullptr;
    QAction* ActnShowStatus = nullptr;
    QAction* actnShow_Test_Bell_Klaxon = nullptr;
    QAction* ActnShowPollStatus = nullptr;
    QAction* ActnTestLamps = nullptr;
    QAction* ActnShow6Flights = nullptr;
    QAction* ShowAdminData1 = nullptr;

    QLabel* LblBoxState = nullptr;

    void build();
    void buildFlightPanels(QBoxLayout& root);
    void buildIndicators(QBoxLayout& root);
    QGridLayout* buildCommands();
    QBoxLayout* buildMenus();
    void buildStatusBar(QBoxLayout& root);
    void connectControls();
    void FormCreate();
    void scheduleRender();

    TRaceEngine& engine_;
    const TKestrelSettings& settings_;
    TRaceModel& model_;
    TRaceClock& clock_;
    TSounds& sounds_;
    RaceBoxPort& box_;
    RaceLinkPort& link_;
    results::ResultsOpeningPort* resultsOpening_ = nullptr;
    bool renderQueued_ = false;
    bool testOptionsEnabled_ = false;
    QPointer<TTestLampsFrm> lampTest_;
};
