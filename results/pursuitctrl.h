#pragma once
// The start of a pursuit race. The race-control engine runs the normal start sequence up to the
// first start, which is the slowest class's; from then on the race clock hands its seconds to the
// pursuit starter (TPursuitStarter, a RaceSecondPort), which sounds one klaxon for each following
// class at its offset, tells the sign-on station the race time, records the scratch class's start
// as flight 1's start and, once every class has started, ends the start. TPursuitCtrl ("Pursuit
// Race Control") is its window.
#include "platform/ui/form.h"
#include "results/core/pursuitstarter.h"
#include "results/core/resultsports.h"

#include <QObject>
#include <QString>
#include <QTime>

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class TDM1;
class TRace;
namespace platform {
class TLampShape;
class TSmoothButton;
class TStringGrid;
}
namespace pursuit {
class TPursuitCalc;
}

// The window "Pursuit Race Control", created at start-up and shown modally by the main window.
class TPursuitCtrl : public platform::TForm {
    Q_OBJECT
public:
    TPursuitCtrl(TDM1& dm, TRace& race, pursuit::TPursuitCalc& calc, QWidget* parent = nullptr);
    ~TPursuitCtrl() override;

    TPursuitStarter& Starter() { return *starter_; }
    // Set by the program: the sign-on station's state.
    int* SignOnState = nullptr;

    void ASTBtnPursuitStartClick();
    void ASTBtnAbandonClick();
    void ASTBtnCloseClick();
    void ASTBtnGoToResultsClick();
    // Go to Results asks it before the window closes (see ResultsOpeningPort); none: the results
    // window reads its rows itself once it opens.
    void SetResultsOpening(results::ResultsOpeningPort* port) { resultsOpening_ = port; }
    // Abandon Race asks it before the race is abandoned; No leaves the window and the race as they
    // were. None: Abandon asks nothing.
    void SetAbandonQuestion(std::unique_ptr<results::AbandonQuestionPort> port) { abandonQuestion_ = std::move(port); }
    void ASTBtnHelpClick();
    void ShowTestControls1Click();
    void cbStartSeqSelect(int index);
    void SelectStartSeqItem();
    void CheckBox1Click();
    bool LoadPursuitGrid();
    void ResetPursuitStart();
    void Render();
    int MyModalResult() const { return fMyModalResult; }

Q_SIGNALS:
    // The officer asked for this window's help topic.
    void helpRequested(int topic);

protected:
    void FormShow() override;
    bool FormCloseQuery() override;
    void FormClose() override;

private:
    // The test box unticked and the race clock back at the race second, when it ran at the box's speed.
    void endTestSpeed();
    platform::TStringGrid* buildGrid();
    QGridLayout* buildStartPanel();
    QHBoxLayout* buildButtons();
    void connectControls();
    void allStartedNotice();
    // While the pursuit start runs, what race control shows: its lamps B1/C1, its START look,
    // its LED before the first class starts, and the klaxon and buzzer indicators.
    void mirrorRaceControl();
    QString ledText() const;
    // START with its state in large type on the state's colour (race control's look).
    void showStart(const QString& status, platform::TColor colour);
    TDM1& dm_;
    TRace& race_;
    pursuit::TPursuitCalc& calc_;
    TPursuitRaceParts port_;
    TPursuitStarter* starter_ = nullptr;
    results::ResultsOpeningPort* resultsOpening_ = nullptr;
    std::unique_ptr<results::AbandonQuestionPort> abandonQuestion_;
    int fMyModalResult = 0;

    // ---- controls (named as the design names them; tests find them by these object names) ----
    platform::TStringGrid* PursuitGrid = nullptr;
    QLabel* LedTime = nullptr;
    QLabel* LblNextStart = nullptr;
    QLabel* LblSecsToGo = nullptr;
    QLabel* LblStartMsg = nullptr;
    QComboBox* cbStartSeq = nullptr;
    platform::TLampShape* B1 = nullptr;
    platform::TLampShape* B2 = nullptr;
    platform::TSmoothButton* ASTBtnPursuitStart = nullptr;
    platform::TSmoothButton* ASTBtnGoToResults = nullptr;
    platform::TSmoothButton* ASTBtnClose = nullptr;
    platform::TSmoothButton* ASTBtnAbandon = nullptr;
    platform::TSmoothButton* ASTBtnHelp = nullptr;
    QLabel* PnlIndKlaxon = nullptr;   // red while the klaxon sounds
    QLabel* PnlIndBuzzer = nullptr;   // red while the buzzer command is on
    QCheckBox* CheckBox1 = nullptr;   // the race clock at 100 ms (hidden until "Show Test Controls")
};
