#pragma once
// The pursuit calculator: in a pursuit race the classes start one after another, slowest first,
// so that on handicap every boat should reach the finish together. The race officer ticks the
// classes that race, picks the scratch class (it sails the whole race length), the race length and
// the scratch class's start time; every class then gets its start offset from the scratch start.
// TPursuitCalc (results/core) is the calculator without a window; TPursuitWin ("Pursuit Race
// Calculator") shows it. The pursuit start window reads the ticked rows.
#include "platform/ui/form.h"
#include "results/core/pursuitcalculator.h"

#include <QString>
#include <QStringList>

#include <vector>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QTreeWidget;
class QVBoxLayout;
class TRaceProgramme;
namespace platform {
class TSmoothButton;
class TTouchKeyboard;
class TStringGrid;
}

// OK's messages and its question on the program's confirmation form.
class TConfirmFormOfficer final : public pursuit::PursuitOfficerPort {
public:
    void Tell(const QString& text) override;
    bool Confirm(const QString& question) override;
};

// The picker of the classes the club has not adopted: every class of the yardstick list with a
// P.Y of at least 960 that is not adopted, unticked until the officer ticks it. Its list is loaded
// once; the ticks stay between showings.
class TPursuitOtherClassFrm : public platform::TForm {
    Q_OBJECT
public:
    explicit TPursuitOtherClassFrm(QWidget* parent = nullptr);
    // Lines "name =py" of the classes on offer.
    QStringList otherClasses;
    // Fills the list when it is empty (from `programme`, or the lines already held when there is
    // none); false, with the officer told, when there are no such classes.
    bool LoadOtherClassesToList(TRaceProgramme* programme);
    int Count() const;
    QString ClassName(int i) const;
    int ClassPY(int i) const;
    bool Ticked(int i) const;
    void SetTicked(int i, bool on);

protected:
    void FormShow() override;

private:
    QCheckBox* tickBox(int i) const;
    TRaceProgramme* programme_ = nullptr;
    QTreeWidget* OtherClassesListView = nullptr;
    platform::TSmoothButton* btnOK = nullptr;
};

// The window "Pursuit Race Calculator", created at start-up and shown modally by the main
// window's Pursuit Race button; its classes and parameters stay between showings.
class TPursuitWin : public platform::TForm {
    Q_OBJECT
public:
    // `programme` gives the adopted and the other classes (nullptr: the caller loads lines).
    explicit TPursuitWin(TRaceProgramme* programme, QWidget* parent = nullptr);

    pursuit::TPursuitCalc Calc;
    // Set by the program: the sign-on station's state, and where the race length goes (DM1's
    // PursuitRaceLength).
    int* SignOnState = nullptr;
    int* PursuitRaceLength = nullptr;
    bool Use_KTL() const { return Calc.UseKTL; }
    void ClearUseKTL() { Calc.UseKTL = false; }

    // Loads the adopted classes when none are held (false, with the messages shown, when none).
    bool LoadClasses();
    void RefreshGrid();
    void RefreshClassCombo();

    // Handlers.
    void btnScratchClassOKClick();
    void BtnDurationOKClick();
    void btnStartTimeOKClick();
    void btnCalculateClick();
    void BtnDoneClick();
    void btnCancelClick();
    void btnAddOtherClassesClick();
    void cbIncludeSHclassesClick();
    // A list was edited: the calculated times are emptied and OK disabled until CALCULATE.
    void ClearCalcs();
    void btnPrintGridClick();
    void btnPrintSelectedRowsClick();
    void ASTBtnHelpClick();
    void btnLoadPYClick();
    // The classes ticked in the picker join the grid (ticked); those unticked there leave it.
    void AddOtherClasses();

    // Where a print goes when the computer has no printer (the program folder's "results"
    // folder unless a test says otherwise), and the last file written there.
    QString PdfFolder;
    QString LastPdfFile() const { return lastPdf_; }
    // The page as it was handed to the printer last ("" before any print).
    QString LastPrintedHtml() const { return lastHtml_; }
    // Grid columns.
    enum { ColClassName, ColPY, ColSelected, ColSecs, ColStart, ColStartTimeOfDay };

Q_SIGNALS:
    // The officer asked for this window's help topic.
    void helpRequested(int topic);

protected:
    void FormShow() override;
    bool FormCloseQuery() override;
    void FormClose() override;

private:
    platform::TStringGrid* buildGrid();
    QGridLayout* buildParameters();
    platform::TTouchKeyboard* buildStartTimeKeys();
    void buildSidePanel(QVBoxLayout& side);
    void connectControls();
    void colourCalculate();
    // What the three lists show: the scratch class, the race length and the start time.
    QStringList listChoices() const;
    // Prints the grid as it is shown now, after the question; restores nothing itself.
    void printShown(const QString& question, bool selectedOnly);
    void printPage(const QString& question);
    QString lastPdf_;
    QString lastHtml_;
    TRaceProgramme* programme_;
    int myModalResult_ = pursuit::crNone;
    QStringList calculatedWith_;   // what the lists showed at the last CALCULATE that computed
    bool filling_ = false;

    // ---- controls (named as the design names them; tests find them by these object names) ----
    TPursuitOtherClassFrm* PursuitOtherClassFrm = nullptr;
    platform::TStringGrid* grid1 = nullptr;
    QComboBox* classCombo = nullptr;
    QComboBox* durationCombo = nullptr;
    QComboBox* startTimeCombo = nullptr;
    platform::TTouchKeyboard* StartTimeKeys = nullptr;   // types a start time of the officer's own
    QCheckBox* cbIncludeSHclasses = nullptr;
    QLabel* lblRaceFinishTime = nullptr;
    QLabel* lblReminder = nullptr;
    platform::TSmoothButton* btnScratchClassOK = nullptr;
    platform::TSmoothButton* BtnDurationOK = nullptr;
    platform::TSmoothButton* btnStartTimeOK = nullptr;
    platform::TSmoothButton* btnAddOtherClasses = nullptr;
    platform::TSmoothButton* btnCalculate = nullptr;
    platform::TSmoothButton* btnDone = nullptr;
    platform::TSmoothButton* btnCancel = nullptr;
    platform::TSmoothButton* btnPrintGrid = nullptr;
    platform::TSmoothButton* btnPrintSelectedRows = nullptr;
    platform::TSmoothButton* ASTBtnHelp = nullptr;
    platform::TSmoothButton* btnLoadPY = nullptr;   // hidden
    QLabel* lblPYRatio = nullptr;                   // hidden
};
