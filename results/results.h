#pragma once
// The results window TResults: the race officer records the laps, finishes and position codes of
// every boat of the race being run (ThisRace) in the grid ACGResults, finds boats by sail number
// with the touch keypad, and leaves for race control or the main window with a result code.
#include "kestrelcore/racemodel.h"
#include "platform/ui/form.h"
#include "results/core/resultslogic.h"
#include "results/keypadpanel.h"
#include "results/resultsmodel.h"
#include "results/core/resultssession.h"

#include <QPointer>
#include <QTableView>

#include <memory>

class TDM1;
class TDM4;
class TRace;
struct TRaceRecord;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
namespace platform {
class TFixedColumns;
class TPanel;
class TSmoothButton;
}
namespace results {
class TFinishDisplayPanel;
class TFlightClocks;
class TFlightStarts;
class TPositionCodes;
class TResultsBottomBar;
}


class TResults;
class TAddNewBoat;
class TDupSails;
class TSetFlightStartTimesFrm;

// The grid: a table view over the rows, with the Lap and Finish buttons drawn in their cells.
// The class column (and the category columns not in use) stay on the left while the grid scrolls
// sideways.
class TResultsGrid : public QTableView {
    Q_OBJECT
public:
    explicit TResultsGrid(TResults& form, QWidget* parent = nullptr);
    bool IsEditing() const { return state() == QAbstractItemView::EditingState; }
    // Set up once the grid has its model and delegate.
    platform::TFixedColumns* Fixed = nullptr;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    TResults& form_;
};

// The window draws the rows of its results session (results::TResultsSession), holds the
// buttons and follows what the session tells; the questions the session asks the race officer are
// asked here.
class TResults : public platform::TForm, private results::ResultsOfficerPort {
    Q_OBJECT
public:
    // `program`: what the session asks of the rest of the program (Kestrel's wiring makes it).
    TResults(TDM1& dm, TRace& race, TDM4& dm4, std::unique_ptr<results::ResultsProgramPort> program,
             QWidget* parent = nullptr);
    ~TResults() override;

    results::TResultsSession& Session() { return session_; }
    // Where a print goes when the computer has no printer (a PDF file; the program folder's
    // "results" folder unless a test says otherwise).
    QString PdfFolder;

    // ---- the grid and its rows (ACGResults over the score sheet) ----
    results::TResultsModel* Model() { return &model_; }
    results::TResultsProxy* View() const { return proxy_; }

    // The rows read again (the session's reload; sort, search and counter follow).
    void actnLoadScoreSheetExecute();
    void SetFinishDisplayToD();
    void SetFinishDisplayElapsed();
    bool FinishDisplayIsElapsed() const { return session_.FinishDisplayIsElapsed(); }
    void ShowGridNumRecs();
    void HideGridNumRecs();

    // ---- laps, finishes, sounds ----
    void LapSelectedRow();
    void FinishSelectedRow();
    void ACGResultsButtonClick(int col, int row);

    // ---- codes, undo and edits ----
    void btn3StateClick(const QString& code);
    void actnUndoLapExecute();            // "Undo Lap" of the menus and F9: asks first
    void actnUndoLastFinishExecute();     // "Undo Last Finish" and F12
    bool ACGResultsCanEditCell(int col, int row) const;
    // A click on a cell; false when the cell may not be used (a coded row).
    bool ACGResultsClickCell(int col, int row);
    // An edited cell: checked, then taken. False (nothing changed, the message shown next to the
    // cell) when the entry is refused.
    bool ACGResultsEditCell(int col, int row, const QString& text);
    void ShowCodeButtons(const QString& position);

    // ---- life cycle and controls ----
    void Results_SetRaceType();
    // "WARNING: SignIn is NOT OPEN!" follows the race and the sign-on station's last answer.
    void FollowSignOnStation();
    void SetButtonsForRaceStatus(int status);
    void ClearAllFlightElapsedTimes();
    void SetFlightElapsedLabelHints();
    void ShowThisRaceFlightStartTimes();
    void ShowError(const QString& text);
    void HideError();
    // The text the error line shows ("" when none has been shown since it was last hidden).
    QString ErrorText() const;
    // The race-end countdown of pursuit races, shown on the Finish Race button.
    void ShowRaceEndCountdown(bool visible, const QString& caption, unsigned colour, int leftOffset);
    // The elapsed time a flight's clock shows.
    QString FlightClockText(int flight) const;
    void EnablePopUpAdvanceRaceTime() { SetAdvanceRaceTimeEnabled(true); }
    void DisablePopUpAdvanceRaceTime() { SetAdvanceRaceTimeEnabled(false); }
    void AdvanceRaceTime10Mins();
    int MyModalResult() const { return fMyModalResult; }

    // ---- finishing, scoring, re-opening, printing, entry changes ----
    // Lists the rows lacking results (the first selected); true when none lacks anything.
    bool CheckMissingResults();
    void btnFinish_RaceClick();
    void btnScoreRacesClick();
    void BtnPrintGridClick();
    // The page the grid prints as (title, every row's printed columns, date and time): HTML.
    QString PrintGridHtml() const;
    // Where the last print without a printer went ("" when none).
    QString LastPdfFile() const { return lastPdf_; }
    void btnAddNewBoatClick();
    void btnEditOrDeleteClick();
    TAddNewBoat* AddNewBoat() const { return addNewBoat_; }
    TDupSails* DupSails() const { return dupSails_; }

    // ---- manual races ----
    void ASTBtnCloseSignOnClick();
    void actnSetFleetStartTimesExecute();
    TSetFlightStartTimesFrm* SetFlightStartTimesFrm() const { return startTimesFrm_; }

    // ---- categories of entries ----
    // Columns kept on the left while the grid scrolls sideways: the class column and the four
    // category columns; the categories of the event leave this group so that they can be edited.
    static constexpr int FixedLeftColumns = 5;
    void SetCatColumns();
    void ShowCatColumns();
    void HideCatColumns();

    // ---- search, keys, selection ----
    void edSailSeekChange();
    void FilterBySail(const QString& text);
    int PickBestRow();
    void FormKeyDown(int& key, Qt::KeyboardModifiers mods) override;
    void DoResultsKey(int key);
    void KeypadKey(int code);
    void ShowDup3DigitSails();
    void SetMultiColumnSort(bool on);
    void SortByColumn(int col);
    // "Enable Drag n Drop": rows may be dragged to another place in the grid.
    void SetRowMoving(bool on);
    // Moves the row to just before the row shown at `shownPosition` (ShownRows(): after the last
    // row shown). The order shown until then is kept, and a sort chosen is given up. Only the
    // grid's order changes: the score sheet has none. False when either is out of range.
    bool MoveRowTo(int row, int shownPosition);
    // The selected row (a row of the model), -1 when none; selecting a row that is filtered out
    // does nothing.
    int SelectedRow() const;
    void SelectRow(int row);
    int ShownRows() const;
    int ShownRow(int i) const;   // the model row shown at position i


Q_SIGNALS:
    // Help on a topic is wanted (the main window shows it).
    void helpRequested(int topic);
    // The race officer pressed Abandon Race (the main window abandons the race).
    void abandonPressed();
    // The window is closing (the main window shows the race's row as it now is).
    void closing();
    // A manual race not yet started was opened (the message window shows its notes).
    void manualRaceOpened();

public Q_SLOTS:
    // ---- what the race tells the window ----
    void SetFlightStartLabel(int flight, const QString& text);
    void SetAdvanceRaceTimeEnabled(bool on);
    void ShowFinishPanels();                              // a flight has started
    void SequenceEnded();                                 // all flights started
    void SignInClosed();
    void SetShortenCourseDown(bool on);
    void EnableShortButtons(bool on);
    void ShortenLampsStep(int nSecs);                     // one flashing step, 0 = off
    void ShowFlightElapsedTime(int flight, const QString& text);
    void RaceSecond();
    void ShowWantFinishSounds(bool on);
    // Another race begins, or the race shown has ended: the notice line goes (results not yet
    // written stay on it), the finish display is the race's (time of day for an automatic race,
    // elapsed otherwise) and the flight clocks and start times are the race's.
    void AnotherRace();

protected:
    bool FormCloseQuery() override;
    void FormClose() override;
    void FormActivate() override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    friend class TResultsGrid;
    bool Confirm(const QString& question) override;
    void followSession();
    // True when a boat is selected; otherwise the error line says that `action` was not done, and why.
    bool boatSelectedFor(const QString& action);
    // The search box has the focus with its text selected.
    void searchAgain();
    const results::TResultsModel& model() const { return model_; }
    TRaceRecord& race() const;
    int raceStatus() const;
    bool isAuto() const;
    // The race's sign-on is closed from this window: a manual race, or one timed from its typed
    // starts while its sign-on was open.
    bool signOnClosedHere() const;
    QString cell(int col, int row) const { return session_.Cell(col, row); }
    void showPending(int count);
    std::vector<int> shownOrder() const;
    void showCellError(int col, int row, const QString& text);
    void PrepareForNotStarted();
    void PrepareForRacing();
    void PrepareForFinished();
    void buildControls();
    platform::TPanel* buildTopPanel();
    platform::TPanel* buildFinishDisplayPanel();
    platform::TPanel* buildKeypadPanel();
    TResultsGrid* buildGrid();
    platform::TPanel* buildButtonsPanel();
    platform::TPanel* buildBottomPanel();
    void buildMenus();
    // The helm column takes the room the grid has left, so that the finish time of day shows
    // beside it without scrolling sideways.
    void fitHelmColumn();
    // Every row in the order the grid shows them, the rows the search hides included.
    std::vector<int> rowsInShownOrder();
    // Message polling pauses while a row is dragged, so that no new entry reorders the rows
    // under it; it runs again when the row is dropped (or the drag given up).
    void rowDragStarted();
    // `moved`: the row was dropped where it now stands; otherwise the notice line says why not
    // (dropRefused's reason, or that it was let go away from the rows).
    void rowDragEnded(bool moved);
    void dropRefused(const QString& why) { dropRefusal_ = why; }
    void updateEditingIndicator();
    void rowChanged();
    void showPanelsForThisRace();
    void closeWith(int code);
    void showMissingResults(const results::TResultsSession::TMissing& missing);
    // Score && Publish is usable: a finished race while no race is active.
    bool scoreButtonEnabled() const;

    TDM1& dm_;
    TRace& race_;
    TDM4& dm4_;
    std::unique_ptr<results::ResultsProgramPort> program_;
    results::TResultsSession session_;
    QString searchRace_;   // the race whose search the sail-number box holds
    results::TResultsModel model_;   // the session's rows in the grid's columns
    results::TResultsProxy* proxy_ = nullptr;
    TAddNewBoat* addNewBoat_ = nullptr;
    TSetFlightStartTimesFrm* startTimesFrm_ = nullptr;
    TDupSails* dupSails_ = nullptr;
    QString lastPdf_;
    bool pollingPaused_ = false;   // polling stopped for a row being dragged
    QString dropRefusal_;          // why the row being dragged was not taken where it was dropped

    // ---- state (design names) ----
    int fMyModalResult = rwDone;
    bool fMultiColumnSort = false;
    QSize fCellBtnDims{80, 46};

    // ---- controls and panels (named as the design names them; tests find them by these object names) ----
    TResultsGrid* ACGResults = nullptr;
    QLabel* lblRaceName = nullptr;
    QLineEdit* edSailSeek = nullptr;
    platform::TPanel* PnlTop = nullptr;
    results::TFlightClocks* PnlFlights = nullptr;
    results::TFinishDisplayPanel* PnlTopFinishOnly = nullptr;
    results::TFlightStarts* PnlFStartTimes = nullptr;
    results::TKeypadPanel* PnlLeft = nullptr;
    results::TPositionCodes* PnlSailorStates = nullptr;
    platform::TPanel* PnlBtns = nullptr;
    QLabel* lblRaceTypePrompt = nullptr;
    QLabel* lblRaceType = nullptr;
    platform::TSmoothButton* btnWantFinishSounds = nullptr;
    platform::TSmoothButton* btnResultKlaxon = nullptr;
    platform::TSmoothButton* BtnResultBell = nullptr;
    platform::TPanel* PnlChanges = nullptr;
    platform::TSmoothButton* btnAddBoat = nullptr;
    platform::TSmoothButton* btnDeleteBoat = nullptr;
    platform::TSmoothButton* btnPrint = nullptr;
    results::TResultsBottomBar* PnlBottom = nullptr;
    QMenu* Results_popUpMenu = nullptr;
    QMenu* Users_popUpMenu = nullptr;
    QAction* actnUndoLap = nullptr;
    QAction* actnUndoLastFinish = nullptr;
    QAction* actnMultiColumnSort = nullptr;
    QAction* actnShowFinishGrp = nullptr;
    QAction* actnShowPollStatus = nullptr;
    QAction* actnAdvanceRaceTime = nullptr;
    QAction* actnShowScoreResults = nullptr;
    QAction* actnDragDrop = nullptr;
};
