#pragma once
// The day's race programme as the main window shows it in its grid ACGRaceInfo: one row per race,
// the race status of each row (shown as its number in the hidden "Control" cell), which clicks the grid accepts, the check boxes "Next Race" and "Open SignIn" with the
// database writes and the messages to the sign-on station they cause, the rows that may not be
// left, the status texts and colours, the sign-on station's answers, start-time editing and the
// preparation of the race-control window (SetupRaceControl).
//
// This is the model; the main window's string grid is its view (it draws the rows after every
// change and hands each click to the model).
#include "kestrelcore/racerecord.h"
#include "platform/image/colors.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTime>

#include <array>
#include <functional>
#include <vector>

class TDM1;
class TRace;
class TRaceRecords;
class RaceLinkPort;
struct TRaceListTable;
struct TRaceRecord;

// One programme row, cell by cell (check boxes as true = "Y").
struct TProgrammeRow {
    QString Date;
    QString Race;
    QString EventName;
    QString StartTime;        // "hh:mm"
    bool NextRace = false;
    QString RaceStatus;
    bool OpenSignIn = false;
    QString SignInStatus;     // "(SignOn App.)": what the sign-on station last acknowledged
    TRaceStatusNo Status = rsNotStarted;
    platform::TColor FontColor = platform::clBlack;
};

// What the race options dialog is given and answers (automatic or manual start, average lap).
struct TRaceOptionsChoice {
    int iNumFlights = 0;
    QString sSerHandicap;
    bool AvLapScoring = false;
    bool IsPursuit = false;
    // Why the race has no start sequence to run (empty when it has one): an automatic start is
    // then not offered.
    QString SequenceProblem;
    int Tag = 11;             // 11 automatic, 22 manual
};

// The sign-on status button's look for a sign-on state (ShowSignOnStatus).
struct TSignOnStatusLook {
    QString Caption;          // already prefixed with "SignOn is \n\r"
    platform::TColor Color = 0;
    int Picture = -1;         // picture to show, -1 leaves it
};

// The main window's buttons as the races' states want them (SetBtnsToRaceState).
struct TRaceButtonsState {
    bool PostponeEnabled = false, PostponeDown = false;
    bool AbandonEnabled = false, AbandonDown = false, AbandonBadge = false;
    bool SetupEnabled = true, RaceCtrlEnabled = false, CourseEnabled = false, ResultsEnabled = false;
};

class TProgrammeGrid : public QObject {
    Q_OBJECT
public:
    // Message ids carry the programme row in one digit: rows 1..9.
    static constexpr int MaxProgrammeRows = 9;

    enum Col { colDate, colRace, colEventName, colStartTime, colNextRace, colRaceStatus, colOpenSignIn,
               colSignInStatus, colControl, ColCount };
    static const QStringList& ColumnNames();     // grid column names ("rcsEventName", "Control", ...)
    static const QStringList& ColumnHeaders();   // texts of the header row

    // What the grid asks of the race officer through the main window's dialogs.
    class Questions {
    public:
        virtual ~Questions() = default;
        // The race options dialog: the choice comes back with the officer's answer in Tag.
        virtual void ShowRaceOptions(TRaceOptionsChoice& choice) = 0;
        // The start-time dialog: `t` holds the time it closed with.
        virtual void GetStartTime(QTime& t) = 0;
        // A change the officer confirms in the confirmation form: true for Yes.
        virtual bool ConfirmChange(const QString& question) = 0;
    };

    TProgrammeGrid(TDM1& dm1, TRace& race, Questions& questions, QObject* parent = nullptr);
    // Another answerer of the questions (tests answer by script).
    void SetQuestions(Questions& questions) { questions_ = &questions; }


    // ---- rows ----
    int RowCount() const { return int(rows_.size()); }   // race rows
    bool HasRaceRows() const { return !rows_.empty(); }
    TProgrammeRow& Cells(int row) { return rows_.at(std::size_t(row - 1)); }
    const TProgrammeRow& Cells(int row) const { return rows_.at(std::size_t(row - 1)); }
    bool ValidRow(int row) const { return row >= 1 && row <= RowCount(); }
    int Row() const { return row_; }             // the selected row, 0 when none
    void SetRow(int row);                        // selects without asking (the program's own moves)
    int Control(int row) const;                  // the row's race status, 0 when no such row
    void SetControl(int row, int value);
    // A race status from a "Control" text: an empty or unreadable text is "Not Started" (0).
    static TRaceStatusNo StatusOfText(const QString& text);
    // Fills the rows from the admin race list (at most MaxProgrammeRows rows); returns the number
    // of race rows of that list.
    int LoadFromRaceList(const TRaceListTable& list);
    // The reverse: the admin race list gets the rows (its "Next Event" column is "Next Race").
    void CopyToRaceList(TRaceListTable& list) const;
    // The admin race list from the race records rows 1..n of a date ("dd/MM/yy").
    static void FillRaceList(TRaceListTable& list, const TRaceRecords& races, int n, const QString& dateText);

    // ---- row predicates ----
    bool IsRaceActive(int row) const { const int c = Control(row); return c >= 2 && c <= 5; }
    bool IsRacePostponed(int row) const { return Control(row) == 8; }
    bool IsRaceFinished(int row) const { return Control(row) == 6; }
    int AnyRaceActive() const;
    int NextRaceRow() const;
    int AnyRacePostponed() const;

    // ---- the grid's events ----
    // Which clicks are accepted (a refusal is told by clickRefused); a refused click has no effect
    // at all.
    bool CanClickCell(int row, Col col);
    // An accepted click (after the check-box handling for a check-box cell).
    void ClickCell(int row, Col col);
    // A check box was ticked (state true) or unticked; `byGrid` false when the program made it.
    void CheckBoxClick(int row, Col col, bool state, bool byGrid = true);
    // The selection moves from oldRow to newRow; false refuses.
    bool RowChanging(int oldRow, int newRow);

    // ---- status ----
    static QString StatusText(int control, const QString& racNote, bool scored);
    void SetGridRaceStatus(int row);
    void SetThisRaceStatus(int status);
    void SetGridCheckboxes(int row);
    void setNextRaceState(int row, bool checked);
    void setSignInState(int row, bool checked);
    void ClearBothCheckBoxesForRow(int row);
    // What SetBtnsToRaceState shows; `abandonDown` is the Abandon button's state on entry.
    TRaceButtonsState ButtonsState(bool abandonDown);

    // ---- the sign-on station's answers ----
    static QString AckText(int id);
    // The picture for a state (SetMimicPicture): -1 leaves it, -2 shows none.
    static int MimicPicture(int id, bool boatStart, bool openSignInTicked);
    // Writes the acknowledgement text into the selected row.
    void SetGridPLOVERACKStatus(int id);
    static TSignOnStatusLook SignOnStatusLook(int state, bool boatStart, bool openSignInTicked);
    bool SelectedOpenSignIn() const;
    bool BoatStart() const;

    // ---- start times and start type ----
    // A click on "Start Time" (step after an accepted click).
    void ChangeStartTime(int row);
    void doSetThisRaceStartTime(int row, const QTime& theTime);
    void doSetStartTypeAuto();
    void doSetStartTypeManual();

    // Prepares the race-control window for ThisRace; the number of flights.
    int SetupRaceControl();

    // ---- looks ----
    // The font colour of a cell as drawn (red for "Scored", grey otherwise).
    platform::TColor CellFontColor(int row, Col col) const;
    QString Hint(int row, Col col) const;

    // Logs the choice made (ids 2, 11..19, 21..29).
    void LogRaceSelectionMsg(int id);

Q_SIGNALS:
    void changed();

Q_SIGNALS:
    // The main window's buttons follow the races' states.
    void buttonsStateChanged();
    // The course picture goes back to the placeholder (and the published pictures are deleted).
    void coursePlaceholderRequested();
    // Race control is prepared for a race: its caption, and the Race Control and sign-on buttons
    // of the main window enabled.
    void raceCtrlPrepared(const QString& caption);
    // The course designer may be used for a race of this status (1..3) or not.
    void courseDesignStatus(int status);
    // A click on the grid was refused, with the reason the officer reads.
    void clickRefused(const QString& text);
    // The grid found itself out of step, with the text the officer reads.
    void problemFound(const QString& text);
    // A race was chosen as the next race on the grid: what the officer does next.
    void nextRaceChosen(const QString& note);
    // A pursuit race is being chosen as the next race: the officer reads the note (OK form).
    void pursuitRaceChosen(const QString& note);

private:
    bool ProcessRaceCBoxClick(int row, Col col);
    int doNextRaceCheckBox(int row, bool state, bool byGrid);
    int doSignInCheckBox(int row, bool state, bool byGrid);
    void SetAsNextRace(int row, int status);
    void refreshStartButton();
    // The row's race is finished and the server has scored it (its own racStatus says so).
    bool raceScored(int row);
    void debugOut(const QString& text);
    TRaceRecord& record(int row);

    TDM1& dm1_;
    TRace& race_;
    RaceLinkPort& link_;   // the race's message link
    Questions* questions_;
    std::vector<TProgrammeRow> rows_;
    int row_ = 0;
};
