#pragma once
// The results of the race being run (ThisRace), without a window: the score-sheet rows in the
// rows it keeps (typed), laps and finishes, position codes and undo, the checks on edited values, the
// writes to the score sheet and their retry, manual start times, Finish Race's checks, scoring
// and re-opening, boats added and deleted. It tells what happened by signals; the results window
// shows its rows through its grid model and shows the texts.
#include "results/core/resultrow.h"
#include "results/core/resultsjournal.h"
#include "results/core/resultslogic.h"
#include "results/core/resultsports.h"
#include "platform/timer/uitimer.h"

#include <QHash>
#include <QObject>
#include <QTime>

#include <deque>
#include <vector>

class TDM4;
class TDBConnections;
class TKestrelSettings;
class TRaceClock;
class TRaceProgramme;
class TRaceRecords;
class TRaceState;
class TScoreSheet;
class TRaceModel;
class TSounds;
struct TRaceRecord;

namespace results {

// The parts of Kestrel's data module (DM1) and of the race under way (its sounds and state actions)
// the results of a race use, each owned there.
struct TSessionModules {
    TKestrelSettings& Settings;        // the duty form's settings
    TDBConnections& DBConnections;     // the window's reads and the race's write queue
    TRaceModel& RaceModel;             // whether a flight has started, a pursuit start
    TRaceClock& RaceClock;             // the flights' elapsed times and the race timer
    TSounds& Sounds;                   // finish klaxons and bells
    TRaceRecords& RaceRecords;         // the race being run and its record
    TRaceProgramme& Programme;         // the classes of the day
    TScoreSheet& ScoreSheet;           // the race's score-sheet rows
    TRaceState& RaceState;             // sign-on, the end of the race, flight start times, the message link
};

// A new boat as the Add New Boat form gives it.
struct TNewBoat {
    QString series;
    int startPosition = 0;
    QString boatClass, sailNumber, helm;
    bool singleHanded = false;
    QString crew, club;
};

class TResultsSession : public QObject, public NewBoatPort, public FlightStartsPort {
    Q_OBJECT
public:
    // Results not yet in the score sheet are tried again this often. Not more often: while the
    // server cannot be reached each try may wait for the connection's time-out.
    static constexpr int RetryMs = 15000;

    // `dm4` gives the event's categories and the helms' values, and scores and re-opens races.
    TResultsSession(const TSessionModules& modules, TDM4& dm4, ResultsProgramPort& program, ResultsOfficerPort& officer,
                    QObject* parent = nullptr);

    TResultRows& Rows() { return rows_; }
    const TResultRows& Rows() const { return rows_; }
    const TResultRow& Row(int row) const { return rows_.Row(row); }
    QString Cell(int col, int row) const { return rows_.Cell(col, row); }
    TRaceRecord& Race() const;
    int RaceStatus() const;
    bool IsAuto() const;
    bool TimerRuns() const;
    // The row's flight (1..6; 0 = unknown) and a flight's start time of day.
    int RowFlight(int row) const;
    QTime FlightStart(int flight) const override;

    // ---- the rows ----
    // Reads the race's score-sheet rows afresh. Results not yet written are written first; those
    // that still cannot be written are kept over the rows read back.
    void Reload();
    // Reads the rows before the window opens, while race control (its clock and START) stays in
    // sight; false, with the reason in `why`, when the score sheet could not be read. The window's
    // next opening shows these rows without reading them again.
    bool LoadForOpening(QString& why);
    // The opening's read: skipped once after LoadForOpening() read the rows of the same race.
    void ReloadForOpening();
    // The rows from the score sheet already read.
    bool LoadRecordsToGrid();
    // A new entry may have reached the score sheet: reloads when the rows shown are not all of it.
    void EntriesChanged();
    // A read of the score sheet that could not be done while the database was away (a reload, the
    // refresh the race asks for) is owed: it is done, without a tap, as soon as the database
    // answers again. Meanwhile each row is open for a result as the race says (a flight started).
    bool ReadOwed() const { return readOwed_; }
    // What the window says while the score sheet could not be read.
    static QString UnreadableText() { return QStringLiteral("The score sheet could not be read: the rows shown may be out of date"); }
    bool Reloading() const { return reloading_; }
    void SetReloading(bool on) { reloading_ = on; }
    // The grid shows fewer or more rows than the score sheet holds.
    bool RowsOutOfDate() const;
    // The last row has the colour of a row loaded for a running race.
    bool LastRowLoaded() const;
    void SetRowState(int row);
    bool FinishDisplayIsElapsed() const { return rows_.FinishMode() == TFinishMode::Elapsed; }
    void SetFinishDisplayElapsed(bool on) { rows_.SetFinishMode(on ? TFinishMode::Elapsed : TFinishMode::TimeOfDay); }
    // Refills the finish column in its mode: what was typed gives way to the record's finish, and
    // a finish of 10000 s elapsed or more shows nothing.
    void UpdateGridFinishDisplay();
    // The adopted classes in their order ("name=PY"), read with the race's rows: the search never
    // waits for them. Empty (the plain order) until a read of them succeeds.
    const QStringList& ClassOrder() const { return classOrder_; }

    // ---- writing ----
    // Positions the score-sheet dataset on the row's record (by its key, the rows read afresh);
    // false (logged, the dataset reopened) when it is no longer there.
    bool FindScoreTblRecord(int row);
    bool WriteRowToScoreSheet(int row);
    bool UpdateLapTime(int n, int row);
    bool UpdateFinishTime(int row);
    int PendingRows() const;
    void RetryPendingWrites();
    // Writes what is left before the window closes.
    void WriteBeforeClosing();
    // Every write is kept in the journal beside the log until the score sheet has it. At start-up
    // what a run that ended before it was written left there is written now, in order, and what
    // was written back, or what could not be and why (those stay for the next start), is told by
    // journalWrittenBack().
    void WriteBackJournal();
    TResultsJournal& Journal() { return journal_; }

    // ---- laps, finishes, groups, sounds ----
    int FlightFromSeries(int row);
    void AddLap(int row);
    void RecordFinishTime(int row);
    // A row of a finished race opened again for editing.
    void OpenRowForEditing(int row);
    bool CheckSailorsInActiveFlights();
    bool Cr8FinishGrpList();
    void CreateFinishGrps();
    void SoundKlaxon(int n);
    void SoundBell(int n);
    int Position() const { return position_; }
    void SetPosition(int n) { position_ = n; }
    // START: no finish given yet.
    void ResetFinishes();
    const TFinishGroups& FinishGroups() const { return groups_; }
    TFinishGroups& FinishGroups() { return groups_; }

    // ---- codes, undo, edits ----
    // The code button pressed for the row: sets the code, or clears it when the row has it.
    void ToggleCode(int row, const QString& code);
    void SetPositionCode(int row, const QString& code);
    void ClearPositionCode(int row);
    void UndoLap(int row);
    void UndoLastFinish(int row);
    bool CanEditCell(int col, int row) const;
    // A click on a cell; false when the cell may not be used (a coded row).
    bool ClickCell(int col, int row);
    // An edited cell: checked, then taken. A refused entry changes nothing and gives the message
    // shown beside the cell.
    struct TEditOutcome {
        bool taken = true;
        QString cellError;
    };
    TEditOutcome EditCell(int col, int row, const QString& text);
    TFinishLimits Limits;

    // ---- Finish Race, scoring ----
    // The rows lacking what the race needs, in the order given (the rows as the grid shows them;
    // the others follow): the text for the officer, empty when nothing is missing, and the first
    // such row shown.
    struct TMissing {
        QString text;
        int firstRow = -1;
    };
    TMissing MissingResults(const std::vector<int>& shownOrder) const;
    enum class FinishOutcome { MissingResults, NotConfirmed, Finished };
    // Finish Race: the rows read afresh and checked, the officer asked, the race finished.
    FinishOutcome FinishRace(const std::vector<int>& shownOrder, TMissing& missing);
    // The duty form after a race, when the settings ask for it.
    void DoUserRaceNotes();
    enum class ScoreOutcome { Refused, NotScored, Scored, Reopened };
    // Score && Publish of a finished race; a scored race is opened again. When boats of a timed
    // flight sailed different numbers of laps in a race not scored by average lap, the officer
    // decides whether it is scored.
    ScoreOutcome ScoreRace();
    // That question, empty when every timed flight's finishers sailed the same number of laps.
    QString MixedLapsQuestion() const;

    // ---- boats added and deleted ----
    // Whether a boat may be added now (the officer asked when scoring is under way).
    bool MayAddBoat();
    bool HelmExistsInResultsGrid(const QString& helm) const;
    // Adds the boat to the race; false (the officer told) when it was not added.
    bool AddBoat(const TNewBoat& boat);
    // The helm names of the boat-and-place search, in its order.
    QStringList HelmNames() override;
    bool ClassCanRace(const QString& cls) override;
    bool ClassHasYardstick(const QString& cls) override;
    bool EligibleInfo(const QString& cls, std::vector<QStringList>& rows) override;
    bool DeleteHelm(int row);
    bool DeleteALLHelms();
    // Delete Boat of the selected row (-1 when none): checked, asked and done.
    void DeleteBoat(int row);
    bool PROUpdatedDB() const { return proUpdatedDB_; }

    // ---- manual races ----
    // Sign-on closed by hand: the race is under way.
    void CloseSignOn();
    void EnableShortButtons();
    // The flight start times given by hand are taken; the officer may start the race timer
    // (`firstFlight` the earliest start given). True when the timer was started.
    bool TakeManualStartTimes(const QTime& firstFlight);
    void StartTimersForManualRace(const QTime& firstFlight);
    void RecalcToDFinishTimes();

    // ---- categories of entries ----
    // The drop-down values of a category column (empty: the column has no category).
    QStringList CatValues(int col) const;
    // The headers of the event's category columns.
    void LoadCatHeaders();
    void PutSailorCatsInGrid();

Q_SIGNALS:
    // The rows were filled from the score sheet.
    void rowsLoaded();
    // The score sheet could not be read: the rows shown stay.
    void scoreSheetUnreadable(const QString& text);
    // The rows were read again (sort, search and counter follow).
    void rowsReloaded();
    // The reload took `ms` milliseconds.
    void reloadTimed(quint32 ms);
    // The event's categories were read: the category columns follow.
    void categoriesLoaded();
    // The flight start times of the race changed or were read.
    void startTimesChanged();
    // A row was recorded (lap, finish, a flight found for it): the grid selects it.
    void rowRecorded(int row);
    // A finish was recorded for the row.
    void finishRecorded(int row);
    // A row was written (or kept for writing): its code buttons follow.
    void rowWritten(int row);
    // Rows changed and not yet in the score sheet: `count` (0 when all are written).
    void pendingWritesChanged(int count);
    // An entry is no longer in the score sheet: the rows shown are out of date.
    void entriesOutOfDate();
    // Something the race officer must be told.
    void problemFound(const QString& text);
    // What the start-up wrote back from the journal, for the officer to read once the start-up's
    // own windows have gone.
    void journalWrittenBack(const QString& text);
    // A tap that could not act, and why (shown where the officer looks, no box to answer).
    void tapRefused(const QString& text);
    // Helms are signed on in a flight that is not active.
    void inactiveFlightProblem(const QString& text);
    // The race was finished.
    void raceFinished(int raceNum);
    // The duty form is wanted after a race.
    void dutyNotesRequested();
    // A manual race's clock started `diffSecs` after its first flight's start.
    void manualRaceClockStarted(int diffSecs);

private:
    // Queued: on the race's database queue, which keeps it, in order, until the server has it.
    enum class WriteResult { Written, Queued, Gone, Failed };
    WriteResult writeRow(int row, bool showErrors);
    WriteResult writeValues(const TResultRow& r, QString& why);
    struct TRowStatement {
        QString set;
        QVariantList params, key;
    };
    static TRowStatement rowStatement(const TResultRow& r);
    // The row's write put on the queue; its outcome comes back to rowQueued().
    void queueRow(int row, qint64 journaled);
    void rowQueued(const QString& key, WriteResult result, const QString& why);
    void rowGone(int row, bool showErrors);
    // The row's finish written (and logged); false when it could not be.
    bool writeFinish(int row);
    static QString rowKey(const TResultRow& r);
    int rowOfKey(const QString& key) const;
    bool queueActive() const;
    bool ofThisRace(const TResultRow& row) const;
    void markPending();
    bool databaseAway() const;
    void oweRead(const QString& why);
    void readIfOwed();
    // A cell typed by a helm (a name, a sail number) as a notice shows it among other text.
    QString shownCell(int col, int row) const;
    // Why the row takes no Finish now (empty: it does).
    QString finishRefusedBecause(int row) const;
    void update(int row, const std::function<void(TResultRow&)>& change) { rows_.UpdateRow(row, change); }
    int lastPosition() const;
    void setRaceStatus(int status);
    void keepThisRace();

    TSessionModules modules_;
    TDM4& dm4_;
    ResultsProgramPort& program_;
    ResultsOfficerPort& officer_;
    TResultRows rows_;
    TFinishGroups groups_;
    platform::TUITimer retryTimer_;
    std::vector<TResultRow> otherRacePending_;
    // Rows with writes on the queue not yet answered, by row key: their journal numbers, oldest first.
    QHash<QString, std::deque<qint64>> queued_;
    TResultsJournal journal_;
    bool journalFailureTold_ = false;   // told once until the journal takes a write again
    // Read with the next good read of the rows until it succeeds once.
    void readClassOrder();
    QStringList classOrder_;
    bool classOrderRead_ = false;
    // The eligible series and flights of the classes of rows without a flight, read with the rows
    // so that a Lap or Finish never waits for them: by class (upper case), for the race in
    // eligibilityRace_. A class whose read failed, or that had no answer, is asked again with the
    // next good read.
    void readEligibility();
    QHash<QString, std::vector<QStringList>> eligibility_;
    QString eligibilityRace_;
    // Race seconds counted since the officer's tap that is being handled: a tap held while another
    // call waited for the server is handled late, but timed when it was made.
    int secondsSinceTap() const;
    int position_ = 0;
    bool reloading_ = false;
    bool lastReloadRead_ = false;   // the last Reload() read the score sheet afresh
    bool readOwed_ = false;
    QString loadedForOpening_;      // the race whose rows LoadForOpening() read (empty: none)
    QString raceKey() const;
    bool proUpdatedDB_ = false;
};

} // namespace results
