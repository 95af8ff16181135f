#pragma once
// The pursuit calculator: in a pursuit race the classes start one after another, slowest first,
// so that on handicap every boat should reach the finish together. The race officer ticks the
// classes that race, picks the scratch class (it sails the whole race length), the race length and
// the scratch class's start time; every class then gets its start offset from the scratch start.
// TPursuitCalc is the calculator without a window (the arithmetic, the checks, what OK decides);
// TPursuitWin ("Pursuit Race Calculator") shows it. The pursuit start window reads the ticked rows.
#include "platform/ui/form.h"

#include <QString>
#include <QStringList>

#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QTreeWidget;
class TRaceProgramme;
namespace platform {
class TSmoothButton;
class TTouchKeyboard;
class TStringGrid;
}

namespace pursuit {

// Longest race the calculator accepts, in minutes (a day's racing, not a typing slip).
constexpr int MaxRaceMinutes = 599;

// The start offset of a class from the scratch class's start, in seconds: T x (1 - py / refPY)
// with T = minutes x 60, rounded half to even in whole numbers. False (nothing computed) when the
// ratio refPY / T is below 0.001, or refPY or the minutes are not above 0.
bool StartOffset(int py, int refPY, int durationMins, int& secs);
// An offset as "hh:mm:ss"; a negative one with a minus sign and a blank in front ("- 00:12:30").
QString SecsToSignedHMS(int secs);
// The time of day `secs` after (before, when negative) the start time "hh:mm:ss", as "hh:mm:ss".
QString OffsetTimeOfDay(const QString& startTime, int secs);

// One class of the calculator.
struct TClassRow {
    QString Name;
    int PY = 0;
    bool Selected = false;
    bool Computed = false;   // Secs, StartsAt and TimeOfDay hold a calculation
    int Secs = 0;
    QString StartsAt;
    QString TimeOfDay;
    bool SingleHanded() const { return Name.contains(QStringLiteral("S/H")); }
};

// What OK decides (the window's result).
enum TCalcResult : int {
    crNone = 0,           // the window stays open
    crOK = 1,             // accepted, the sign-on is open: the pursuit start window comes next
    crQuit = 2,
    crSignOnClosed = 7,   // accepted, but the sign-on is not open
};

class TPursuitCalc {
public:
    // Class lines "name =py" (as the programme gives them); the rows are kept in descending P.Y,
    // then by name. A line without a number gets P.Y 0 (reported at CALCULATE when ticked).
    void LoadClassLines(const QStringList& lines);
    // Adds a class that the club has not adopted, ticked, before the first row whose P.Y is not
    // above its own; false when a class of that name is already there.
    bool AddClass(const QString& name, int py);
    bool RemoveClass(const QString& name);
    int FindClassRow(const QString& name) const;   // -1 when not there

    std::vector<TClassRow> Rows;
    bool IncludeSH = false;       // the single-handed rows are shown (and count)
    bool Shown(int row) const { return IncludeSH || !Rows[std::size_t(row)].SingleHanded(); }

    void SetSelected(int row, bool on);
    // The ticked classes among the shown rows, in grid order.
    QStringList TickedClasses() const;
    int NumRowsSelected() const;

    // ---- parameters; each returns the message to show, empty when accepted ----
    QString SetScratchClass(const QString& name);
    QString SetDuration(int minutes);
    QString SetStartTime(const QString& text);   // "h:m" or "h:m:s"; kept as "hh:mm:ss"
    QString ScratchClass;
    int RefPY = 0;
    int DurationMins = 0;
    QString StartTime;                           // "hh:mm:ss"
    // Start time + duration, "hh:mm:ss"; empty while either is missing.
    QString FinishTime() const;
    // What is missing of the parameters (the design's three lines), empty when complete.
    QString MissingParams() const;

    // CALCULATE: every row's offset, its "Starts At" and time of day. Returns what is wrong with
    // the input (nothing computed then), or notes the officer should read (computed), or nothing.
    struct Outcome {
        bool Computed = false;
        QString Problems;   // shown; nothing computed
        QString Notes;      // shown; computed
    };
    // `nowSecs`: the time of day now in seconds (a first start before it is refused); -1 skips that check.
    Outcome Calculate(int nowSecs);
    void ClearCalcs();
    bool HasCalculation() const;   // OK may be used
    bool UseKTL = false;           // a calculation was accepted (the main window opens the start window)

    // OK: the questions go through the dialog service. `signOnState` is the sign-on station's state.
    TCalcResult Done(int signOnState);

private:
    void sortRows();
};

} // namespace pursuit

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

    QTreeWidget* OtherClassesListView = nullptr;
    platform::TSmoothButton* btnOK = nullptr;

protected:
    void FormShow() override;

private:
    QCheckBox* tickBox(int i) const;
    TRaceProgramme* programme_ = nullptr;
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
    void colourCalculate();
    // Prints the grid as it is shown now, after the question; restores nothing itself.
    void printShown(const QString& question, bool selectedOnly);
    void printPage(const QString& question);
    QString lastPdf_;
    QString lastHtml_;
    TRaceProgramme* programme_;
    int myModalResult_ = pursuit::crNone;
    bool filling_ = false;
};

extern TPursuitWin* PursuitWin;
