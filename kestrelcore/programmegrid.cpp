/*
 * Keeps today's race programme as grid rows, each mirroring the race record of the same index,
 * with a numeric race state (Control) and two tick boxes, Next Race and Open SignIn. A click runs
 * CanClickCell, then ClickCell or CheckBoxClick. CheckBoxClick asks ProcessRaceCBoxClick whether
 * the state change stands, lets doNextRaceCheckBox or doSignInCheckBox choose a sign-on message
 * id, and then updates the records, the sign-on link and the start button. The grid, the race
 * engine and the race state share dm1_.RaceRecords.ThisRace, the working copy of the current race,
 * together with the current row row_. SetGridRaceStatus and SetupRaceControl both read and
 * overwrite ThisRace, so callers set ThisRace before calling them.
 */
#include "kestrelcore/programmegrid.h"

#include "platform/os/clock.h"
#include "platform/os/environment.h"
#include "kestrelcore/admindata.h"
#include "kestrelcore/dm1.h"
#include "kestrelcore/race.h"
#include "shared/log.h"
#include "shared/msglink.h"
#include "shared/timeutils.h"

#include <stdexcept>

// A race set back to "......" has lost its H or F; whether it has handicap series is a fact of
// the race, not of its state, so a race that goes on from there gets it back from its series
// (or it would be stored and started as fleet-only).
static void markHandicap(TRaceRecord& rec) { rec.SetHandicap(!rec.sHCapSeries.isEmpty()); }

using namespace platform;

namespace {

// Shown when a click is refused because a race elsewhere in the programme is selected, postponed,
// open for sign-on or running.
const QString kBusyMsg = QStringLiteral(
    "Cannot change while `Next Race` is Selected, Postponed, SignOn is Open, or a Race is in Progress");
const QString kPostponedMsg = QStringLiteral("Cannot change while this race is `Postponed`");
// Refusal for unticking Open SignIn on a race whose record reports TimedWithSignOnOpen; unticking
// would undo its typed start times.
const QString kTimedMsg = QStringLiteral(
    "This race's clock is running from its typed start times: close its SignOn from the Results window "
    "(\"Close SignOn Screen\")");

// Tick boxes are written to the race list as "Y"/"N". LoadFromRaceList reads only an exact "Y" as
// ticked, so any other text reads back as unticked.
QString yn(bool b) { return b ? QStringLiteral("Y") : QStringLiteral("N"); }

} // namespace

// Internal column names. They run in the same order as ColumnHeaders and differ only in the third
// and eighth entries.
const QStringList& TProgrammeGrid::ColumnNames()
{
    static const QStringList names{
        QStringLiteral("Date"),        QStringLiteral("Race"),        QStringLiteral("rcsEventName"),
        QStringLiteral("Start Time"),  QStringLiteral("Next Race"),   QStringLiteral("Race Status"),
        QStringLiteral("Open SignIn"), QStringLiteral("SignIn Status"), QStringLiteral("Control")};
    return names;
}

const QStringList& TProgrammeGrid::ColumnHeaders()
{
    static const QStringList headers{
        QStringLiteral("Date"),        QStringLiteral("Race"),        QStringLiteral("Event Name"),
        QStringLiteral("Start Time"),  QStringLiteral("Next Race"),   QStringLiteral("Race Status"),
        QStringLiteral("Open SignIn"), QStringLiteral("(SignOn App.)"), QStringLiteral("Control")};
    return headers;
}

// The sign-on link is taken from the race once and kept by reference. questions_ is kept as a
// pointer to the dialogs that ask the officer.
TProgrammeGrid::TProgrammeGrid(TDM1& dm1, TRace& race, Questions& questions, QObject* parent)
    : QObject(parent), dm1_(dm1), race_(race), link_(race.SignOnLink()), questions_(&questions)
{
}

void TProgrammeGrid::debugOut(const QString& text) { OutputDebugString(text); }

// Grid rows and race records share a 1-based index, so row 3 is RaceRecs[3]. Any row outside
// 1..MaxRaceRecs throws std::out_of_range rather than reaching a wrong element.
TRaceRecord& TProgrammeGrid::record(int row)
{
    if (row < 1 || row > TRaceRecords::MaxRaceRecs)
        throw std::out_of_range("programme row " + std::to_string(row) + " has no race record");
    return dm1_.RaceRecords.RaceRecs[std::size_t(row)];
}

// ---- rows ---------------------------------------------------------------------------------------

void TProgrammeGrid::SetRow(int row)
{
    // A row that does not exist makes the current row 0, meaning none.
    row_ = ValidRow(row) ? row : 0;
    Q_EMIT changed();
}

int TProgrammeGrid::Control(int row) const
{
    // Rows that do not exist read as not started, so the scans below need no bounds check of their
    // own.
    return ValidRow(row) ? Cells(row).Status : rsNotStarted;
}

void TProgrammeGrid::SetControl(int row, int value)
{
    if (ValidRow(row))
        Cells(row).Status = TRaceStatusNo(value);
}

// Blank or non-numeric control text gives rsNotStarted; " 2 " gives 2. The number is not
// range-checked.
TRaceStatusNo TProgrammeGrid::StatusOfText(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? TRaceStatusNo(v) : rsNotStarted;
}

// Cells are looked up by column header, so column order in the list does not matter. Note that the
// Next Race box comes from the "Next Event" column.
int TProgrammeGrid::LoadFromRaceList(const TRaceListTable& list)
{
    const auto col = [&](const char* name) { return list.ColumnByName(QString::fromLatin1(name)); };
    rows_.clear();
    // At most MaxProgrammeRows rows are kept, but the return value is the list's full row count. A
    // list longer than the limit therefore returns more than RowCount().
    const int n = std::min(int(list.Rows.size()), MaxProgrammeRows);
    for (int r = 1; r <= n; ++r) {
        TProgrammeRow row;
        row.Date = list.Cells(col("Date"), r);
        row.Race = list.Cells(col("Race"), r);
        row.EventName = list.Cells(col("Event Name"), r);
        row.StartTime = list.Cells(col("Start Time"), r);
        row.NextRace = list.Cells(col("Next Event"), r) == QLatin1String("Y");
        row.RaceStatus = list.Cells(col("Race Status"), r);
        row.OpenSignIn = list.Cells(col("Open SignIn"), r) == QLatin1String("Y");
        row.SignInStatus = list.Cells(col("SignIn Status"), r);
        row.Status = StatusOfText(list.Cells(col("Control"), r));
        rows_.push_back(row);
    }
    // The current row survives a reload when it still exists; otherwise it becomes row 1, or 0
    // when the list is empty.
    if (!ValidRow(row_))
        row_ = rows_.empty() ? 0 : 1;
    Q_EMIT changed();
    return int(list.Rows.size());
}

// Writes the rows back in ColumnNames order. Control is written as a number, so StatusOfText reads
// the same state back.
void TProgrammeGrid::CopyToRaceList(TRaceListTable& list) const
{
    list.Rows.clear();
    for (const TProgrammeRow& r : rows_)
        list.Rows.push_back({r.Date, r.Race, r.EventName, r.StartTime, yn(r.NextRace), r.RaceStatus, yn(r.OpenSignIn),
                             r.SignInStatus, QString::number(r.Status)});
}

// Builds a fresh list from the first n race records, with n capped at MaxRaceRecs. Both boxes
// start as "N". A record's load problem replaces the "Not Started" text, so a race that cannot run
// is visible in the list.
void TProgrammeGrid::FillRaceList(TRaceListTable& list, const TRaceRecords& races, int n, const QString& dateText)
{
    list.Rows.clear();
    n = std::min(n, int(TRaceRecords::MaxRaceRecs));
    for (int r = 1; r <= n; ++r) {
        const TRaceRecord& rec = races.RaceRecs[std::size_t(r)];
        list.Rows.push_back({dateText, rec.sRaceName, rec.sEventName, rec.sStartTime, QStringLiteral("N"),
                             rec.sLoadProblem.isEmpty() ? QStringLiteral("Not Started") : rec.sLoadProblem,
                             QStringLiteral("N"), QString(),
                             QString::number(rec.GetRaceStatus())});
    }
}

// ---- predicates ---------------------------------------------------------------------------------

int TProgrammeGrid::AnyRaceActive() const
{
    // Returns the first active row, or 0 when none is active; 0 doubles as false for callers.
    for (int r = 1; r <= RowCount(); ++r)
        if (IsRaceActive(r))
            return r;
    return 0;
}

int TProgrammeGrid::NextRaceRow() const
{
    // The first row in state 1 (Selected in StatusText) is the next race; 0 means none is
    // selected.
    for (int r = 1; r <= RowCount(); ++r)
        if (Control(r) == 1)
            return r;
    return 0;
}

int TProgrammeGrid::AnyRacePostponed() const
{
    for (int r = 1; r <= RowCount(); ++r)
        if (IsRacePostponed(r))
            return r;
    return 0;
}

// ---- which clicks are accepted ------------------------------------------------------------------

bool TProgrammeGrid::CanClickCell(int row, Col col)
{
    bool allowed = false;
    bool overrideManual = false;
    // Only columns from the event name onward take clicks. The programme is free when nothing is
    // selected, active or postponed.
    if (ValidRow(row) && col >= colEventName) {
        const bool free = NextRaceRow() == 0 && AnyRaceActive() == 0 && AnyRacePostponed() == 0;
        allowed = free;
        // While the programme is not free, a postponed row refuses every click. Other columns are
        // also refused, but the reason is shown only on a finished row. The start-time, Next Race
        // and Open SignIn columns fall through to their own rules whether or not the programme is
        // free.
        if (!free && IsRacePostponed(row)) {
            allowed = false;
            Q_EMIT clickRefused(kPostponedMsg);
        } else if (!free && col != colStartTime && col != colNextRace && col != colOpenSignIn) {
            allowed = false;
            if (IsRaceFinished(row))
                Q_EMIT clickRefused(kBusyMsg);
        } else if (col == colStartTime) {
            // A start time can be changed on any row that is not itself running.
            allowed = !IsRaceActive(row);
            if (!allowed)
                Q_EMIT clickRefused(kBusyMsg);
        } else if (col == colNextRace) {
            // Next Race needs no running or postponed race anywhere, and this row must not be in
            // state 6 (Finished in StatusText).
            allowed = AnyRaceActive() == 0 && AnyRacePostponed() == 0 && Control(row) != 6;
        } else if (col == colOpenSignIn) {
            const int c = Control(row);
            // Open SignIn is clickable only on a Selected or Ready row (states 1 and 2), and only
            // while no race is postponed.
            allowed = (c == 1 || c == 2) && AnyRacePostponed() == 0;
            // Unticking would take a running race back to Selected, its typed starts with it.
            if (allowed && record(row).TimedWithSignOnOpen()) {
                allowed = false;
                Q_EMIT clickRefused(kTimedMsg);
            }
            const TRaceRecord& thisRace = dm1_.RaceRecords.ThisRace;
            // A refused Open SignIn click on the current row of a manual race in state 5 (manual
            // scoring) offers the officer a way back to sign-on.
            overrideManual = !allowed && !thisRace.IsAuto() && row == row_ && c == 5;
        }
    }
    debugOut((allowed ? QStringLiteral("CanClick IS Allowed, ") : QStringLiteral("CanClick NOT Allowed, "))
             + QStringLiteral("ACol = ") + QString::number(int(col)));

    // If the officer confirms, ThisRace, the record and the grid all go back to Selected, and the
    // box is processed as ticked with byGrid false, so no options form appears. The click itself
    // still returns false.
    if (overrideManual) {
        const TProgrammeRow& cells = Cells(row);
        if (questions_->ConfirmChange(QStringLiteral("*** KTL thinks you are currently scoring ") + cells.EventName + cells.Race
                         + QStringLiteral("***") + QStringLiteral("\n") + QStringLiteral("\r")
                         + QStringLiteral("Do you REALLY want to go back and Open Sign In?"))) {
            LogMsg(QStringLiteral("User overrides manual \"in progress\" to re-open SignIn and set RaceStatus = 2"), 2);
            dm1_.RaceRecords.ThisRace.SetRaceStatus(rsSelected);
            record(row).SetRaceStatus(rsSelected);
            SetControl(row, rsSelected);
            Cells(row).OpenSignIn = true;
            CheckBoxClick(row, colOpenSignIn, true, false);
        }
    }
    return allowed;
}

void TProgrammeGrid::ClickCell(int row, Col col)
{
    debugOut(QStringLiteral("ClickCell Entered ") + QString::number(int(col)) + QStringLiteral(",")
             + QString::number(row));
    if (!ValidRow(row))
        return;
    // A start-time click changes the time and leaves ThisRace alone. Every other click makes the
    // row's race the current race.
    if (col == colStartTime) {
        ChangeStartTime(row);
        return;
    }
    // SetupRaceControl works from ThisRace, so the row's record is copied in first.
    dm1_.RaceRecords.ThisRace = record(row);
    SetupRaceControl();
    Q_EMIT buttonsStateChanged();
}

// ---- check boxes --------------------------------------------------------------------------------

bool TProgrammeGrid::ProcessRaceCBoxClick(int row, Col col)
{
    // The caller has already written the new box value into the row. This decides whether the
    // change stands; on false the caller restores the boxes from Control. Finished rows refuse
    // every change.
    TProgrammeRow& cells = Cells(row);
    const int c = Control(row);
    if (c == rsFinished)
        return false;
    if (col == colNextRace) {
        // Next Race cannot change while the row's sign-on box is ticked.
        if (cells.OpenSignIn)
            return false;
        if (cells.NextRace && !record(row).sLoadProblem.isEmpty()) {
            // A race whose start sequence cannot be read cannot be run: it stays listed, unselected.
            cells.NextRace = false;
            Q_EMIT clickRefused(record(row).sLoadProblem + QStringLiteral(": this race cannot be started. "
                                                                          "Correct its start sequence in the database."));
            return false;
        }
        // Ticking Next Race is refused while any race runs. Each other Selected row is put back to
        // not started and unticked, so at most one row stays Selected.
        if (cells.NextRace) {
            if (AnyRaceActive() != 0)
                return false;
            for (int r = 1; r <= RowCount(); ++r) {
                if (r == row || Control(r) != rsSelected)
                    continue;
                SetControl(r, rsNotStarted);
                Cells(r).NextRace = false;
                SetGridRaceStatus(r);
                record(r).sRacNote = dm1_.RaceRecords.ThisRace.sRacNote;
                dm1_.RaceRecords.updateTblRaces_RacNote(dm1_.RaceRecords.ThisRace);
            }
            TRaceRecord& rec = record(row);
            // The note is padded with '.' to at least six characters and its first character
            // becomes '.'. For example, "A" becomes "......" and "AH" becomes ".H....". StatusText
            // then shows a plain "Selected" until a start type is chosen.
            rec.sRacNote = rec.sRacNote.leftJustified(6, QLatin1Char('.'));
            rec.sRacNote[0] = QLatin1Char('.');
            markHandicap(rec);
            dm1_.RaceRecords.ThisRace = rec;
            SetControl(row, rsSelected);
            cells.RaceStatus = QStringLiteral("Selected");
        } else {
            SetControl(row, rsNotStarted);
            cells.RaceStatus = QStringLiteral("Not Started");
        }
    } else if (col == colOpenSignIn) {
        // Sign-on cannot change from Started through Scoring. Ticking moves Selected to Ready, and
        // only while no race runs; unticking moves Ready back to Selected.
        if (c >= rsStarted && c <= rsScoring)
            return false;
        if (cells.OpenSignIn) {
            if (c != rsSelected || AnyRaceActive() != 0)
                return false;
            SetControl(row, rsReady);
            // Ready ticks both boxes, so the grid matches the new state.
            SetGridCheckboxes(row);
        } else {
            if (c != rsReady)
                return false;
            SetControl(row, rsSelected);
        }
    } else {
        return false;
    }

    SetGridRaceStatus(row);
    Q_EMIT buttonsStateChanged();
    // Sets the start button for the new state. An automatic race is not ready when Selected and
    // ready when Ready; a manual race gets the manual look in either state. The start message
    // shows unless the race is Ready.
    const int now = Control(row);
    const bool isAuto = record(row).IsAuto();
    if (isAuto && now == rsSelected)
        race_.Engine.ShowStartBtnNOTReady();
    else if (isAuto && now == rsReady)
        race_.Engine.ShowStartBtnReady();
    else if (!isAuto && (now == rsSelected || now == rsReady))
        race_.Engine.ShowStartBtnManualRace();
    dm1_.RaceModel.LblStartMsgVisible = now != rsReady;
    dm1_.RaceModel.Changed();
    return true;
}

void TProgrammeGrid::CheckBoxClick(int row, Col col, bool state, bool byGrid)
{
    debugOut(QStringLiteral("CheckBoxClick Enter, ARow=") + QString::number(row) + QStringLiteral(" and ACol=")
             + QString::number(int(col)));
    if (!ValidRow(row))
        return;
    // The clicked value goes into the row before the check, because ProcessRaceCBoxClick reads it
    // from there.
    if (col == colNextRace)
        Cells(row).NextRace = state;
    else if (col == colOpenSignIn)
        Cells(row).OpenSignIn = state;

    if (!ProcessRaceCBoxClick(row, col)) {
        // A refused change leaves the boxes as the row's state has them.
        SetGridCheckboxes(row);
        Q_EMIT changed();
        return;
    }

    // Races at Selected or below get the placeholder course.
    if (Control(row) <= rsSelected)
        Q_EMIT coursePlaceholderRequested();

    TRaceRecord& rec = record(row);
    // Any accepted change stops the race clock and clears the flight flag, so nothing timed for
    // the old state carries on.
    rec.SetRaceStatus(Control(row));
    dm1_.RaceClock.StopRaceTimer();
    dm1_.RaceModel.FlightHasStarted = false;

    // The chosen box decides the sign-on message id. The id also tells the steps below what to do.
    const int id = col == colNextRace ? doNextRaceCheckBox(row, state, byGrid) : doSignInCheckBox(row, state, byGrid);

    TRaceRecords& races = dm1_.RaceRecords;
    // Every id except miStatusRequest makes this row the current race. The grid's start time is
    // copied into the record, recorded actual starts are cleared, and ThisRace is refreshed.
    if (id != miStatusRequest) {
        races.ThisRaceNum = row;
        TRaceRecord& r = record(row);
        r.sStartTime = Cells(row).StartTime;
        r.SetActualStarts(false);
        races.ThisRace = r;
        LogRaceSelectionMsg(id);
        // Ids 21 to 29 open sign-on: the start type is applied and the race details go to the
        // sign-on station. Any other id goes out as a plain message.
        if (id >= 21 && id <= 29) {
            if (r.IsAuto())
                doSetStartTypeAuto();
            else
                doSetStartTypeManual();
            race_.RaceState.SendRaceDetails(row);
        } else {
            link_.SetTxMsgRec(id, QString());
        }
        // Only warns; the current row is set to this row further down.
        if (row_ != row)
            Q_EMIT problemFound(QStringLiteral("Warning Grid Row <> ARow"));
        Q_EMIT buttonsStateChanged();
        dm1_.RaceClock.ResetALLFlightElapsed(dm1_.AdminTables);
        link_.StartPolling();
    }

    SetGridRaceStatus(row);
    race_.RaceState.SetDBRaceStatus(QStringLiteral("not started"));
    // The follow-up steps are chosen by ThisRace's status. SetGridRaceStatus has just made
    // ThisRace this row's record.
    const int status = races.ThisRace.GetRaceStatus();
    if (status == rsSelected || status == rsFinished)
        SetupRaceControl();
    row_ = row;
    if (status == rsSelected || status == rsReady)
        race_.Engine.ShowStartBtnStatus();
    if (status == rsReady) {
        // While the race is Ready, the start message stays visible until the sign-on station has
        // answered "SignOn OPEN".
        dm1_.RaceModel.LblStartMsgVisible = Cells(row).SignInStatus != QLatin1String("SignOn OPEN");
        dm1_.RaceModel.Changed();
    }
    Q_EMIT changed();
}

int TProgrammeGrid::doNextRaceCheckBox(int row, bool state, bool byGrid)
{
    LogMsg(QStringLiteral(">>> do \"NextRaceCheckBox"), 0);
    TRaceRecords& races = dm1_.RaceRecords;
    int id;
    if (state) {
        TRaceOptionsChoice choice;
        // Only a click in the grid shows the options form. The form's choice is filled from
        // ThisRace, which SetupRaceControl also resets for this race.
        if (byGrid) {
            LogMsg(QStringLiteral("  SHOW Race Options Form (Auto/Manual)"), 0);
            races.ThisRace = record(row);
            choice.iNumFlights = SetupRaceControl();
            choice.sSerHandicap = races.ThisRace.sHCapSeries;
            choice.AvLapScoring = races.ThisRace.sRacAverageLapHandicap == 1;
            choice.IsPursuit = races.ThisRace.IsPursuit();
            if (!dm1_.AdminTables.SequenceIsValid()) {
                choice.SequenceProblem = dm1_.AdminTables.SequenceProblem();
                if (choice.SequenceProblem.isEmpty())
                    choice.SequenceProblem = QStringLiteral("no start sequence is loaded");
            }
            if (choice.IsPursuit)
                Q_EMIT pursuitRaceChosen(QStringLiteral("NOTE: KTL thinks this race is a Pursuit race:<br>Open SignIn, then "
                                                        "click the `Pursuit Race` button to setup and start the Pursuit race."));
            const bool storedAvLap = choice.AvLapScoring;
            questions_->ShowRaceOptions(choice);
            // Only a changed average-lap choice is written to the database and back into the
            // record.
            if (choice.AvLapScoring != storedAvLap) {
                races.ThisRace.sRacAverageLapHandicap = choice.AvLapScoring ? 1 : 0;
                races.UpdateRaceAvLap(races.ThisRace);
                record(row).sRacAverageLapHandicap = races.ThisRace.sRacAverageLapHandicap;
            }
        }
        TRaceRecord& rec = record(row);
        // Choice tag 11 makes the race automatic; any other tag makes it manual with elapsed
        // finishes. Without the form, the choice keeps its constructed values.
        const bool automatic = choice.Tag == 11;
        rec.SetAuto(automatic);
        rec.SetElapsedFinish(!automatic);
        // Ticking returns the row's next-race id; unticking sets the record to not started and
        // returns miRaceDeselected.
        id = row + miNextRace;
        if (byGrid)
            Q_EMIT nextRaceChosen(QStringLiteral("Click \"Open SignIn\" when ready..."));
    } else {
        record(row).SetRaceStatus(rsNotStarted);
        id = miRaceDeselected;
    }
    SetAsNextRace(row, record(row).GetRaceStatus());
    return id;
}

int TProgrammeGrid::doSignInCheckBox(int row, bool state, bool byGrid)
{
    if (byGrid)
        LogMsg(QStringLiteral(">>> doSignInCheckBox"), 0);
    dm1_.RaceRecords.ThisRace = record(row);
    // Ticking Open SignIn returns the row's sign-on-open id. Unticking returns the row's next-race
    // id, since the race falls back to a plain selection.
    return state ? row + miSignOnOpen : row + miNextRace;
}

void TProgrammeGrid::SetAsNextRace(int row, int status)
{
    // The start type and sounds are set only when the race ends up Selected. Finish sounds are
    // wanted only for automatic races, and manual races carry no timings.
    if (status == rsSelected) {
        const bool automatic = record(row).IsAuto();
        race_.Sounds.SetWantFinishSounds(automatic);
        dm1_.RaceModel.NoTimings = !automatic;
        dm1_.RaceRecords.ThisRace = record(row);
        if (automatic)
            doSetStartTypeAuto();
        else
            doSetStartTypeManual();
    }
    SetGridRaceStatus(row);
}

void TProgrammeGrid::LogRaceSelectionMsg(int id)
{
    const TRaceRecord& r = dm1_.RaceRecords.ThisRace;
    QString text;
    // Ids 11 to 19 are logged as a race selection and 21 to 29 as sign-on opening; any other id
    // except a deselection logs nothing.
    if (id == miRaceDeselected)
        text = QStringLiteral("RACE DE-SELECTED:");
    else if (id >= 11 && id <= 19)
        text = QStringLiteral(">>> (Next) Race selected is: ")
               + (r.IsAuto() ? QStringLiteral("(AUTO), ") : QStringLiteral("(MANUAL), "));
    else if (id >= 21 && id <= 29)
        text = QStringLiteral(">>> SignOn OPEN cmd for: ");
    else
        return;
    LogMsg(text + r.sEventName + QStringLiteral(" ") + r.sRaceName, 0);
}

// ---- rows that may not be left ------------------------------------------------------------------

bool TProgrammeGrid::RowChanging(int oldRow, int newRow)
{
    // A row that does not exist cannot be moved to. The row being left cannot be left while its
    // state is Ready through In Progress.
    if (!ValidRow(newRow))
        return false;
    if (ValidRow(oldRow)) {
        const int c = Control(oldRow);
        if (c >= rsReady && c <= rsInProgress)
            return false;
        const int status = dm1_.RaceRecords.ThisRace.GetRaceStatus();
        // Leaving a row while ThisRace is between Ready and Scoring clears that row's sign-on
        // text.
        if (status >= rsReady && status <= rsScoring)
            Cells(oldRow).SignInStatus.clear();
    }
    row_ = newRow;
    Q_EMIT changed();
    return true;
}

// ---- status -------------------------------------------------------------------------------------

QString TProgrammeGrid::StatusText(int control, const QString& racNote, bool scored)
{
    // The note's first character gives the start type: 'A' means automatic, anything else means
    // manual. For example, state 2 with note ".H...." gives "Ready (MANUAL)". In state 1, an empty
    // note or a leading '.' means no start type has been chosen yet.
    const bool isAuto = !racNote.isEmpty() && racNote.at(0) == QLatin1Char('A');
    switch (control) {
    case 0: return QStringLiteral("Not Started");
    case 1:
        if (racNote.isEmpty() || racNote.at(0) == QLatin1Char('.'))
            return QStringLiteral("Selected");
        return isAuto ? QStringLiteral("Selected (AUTO)") : QStringLiteral("Selected (MANUAL)");
    case 2: return isAuto ? QStringLiteral("Ready (AUTO)") : QStringLiteral("Ready (MANUAL)");
    case 3: return QStringLiteral("Started");
    case 4: return QStringLiteral("In Progress");
    case 5: return QStringLiteral("(Manual) Scoring");
    case 6: return scored ? QStringLiteral("Scored") : QStringLiteral("Finished");
    case 7: return QStringLiteral("Abandoned");
    case 8: return QStringLiteral("Postponed");
    default: return QStringLiteral("Unknown");
    }
}

// Pushes the row's state into its record and makes that record ThisRace, even when the row is not
// the current one. Not started resets the note to "......"; any other state restores the handicap
// mark.
void TProgrammeGrid::SetGridRaceStatus(int row)
{
    if (!ValidRow(row))
        return;
    const int c = Control(row);
    TRaceRecord& rec = record(row);
    rec.SetRaceStatus(c);
    if (c == rsNotStarted)
        rec.sRacNote = QStringLiteral("......");
    else
        markHandicap(rec);
    TRaceRecords& races = dm1_.RaceRecords;
    races.ThisRace = rec;
    TProgrammeRow& cells = Cells(row);
    const bool wasFinished = cells.RaceStatus == QLatin1String("Finished");
    // A not-started race with a load problem shows the problem instead of a status. Finished and
    // abandoned rows are greyed.
    cells.RaceStatus = (c == rsNotStarted && !rec.sLoadProblem.isEmpty()) ? rec.sLoadProblem
                                                                          : StatusText(c, rec.sRacNote, raceScored(row));
    cells.FontColor = (c == rsFinished || c == rsAbandoned) ? clMedGray : clBlack;
    // When a row turns from Finished to Scored, every other finished row asks the database again,
    // because one scoring run may have scored them too.
    if (wasFinished && cells.RaceStatus == QLatin1String("Scored")) {
        // The server scores the finished races together: each other finished row reads its own
        // race again, so a race finished after that scoring still reads "Finished".
        for (int other = 1; other <= RowCount(); ++other)
            if (other != row && Control(other) == rsFinished)
                Cells(other).RaceStatus = StatusText(rsFinished, record(other).sRacNote, raceScored(other));
    }
    if (c == rsSelected || c == rsReady)
        refreshStartButton();
    Q_EMIT changed();
}

// Only finished rows query the races table. The match with "scored" ignores case.
bool TProgrammeGrid::raceScored(int row)
{
    return Control(row) == rsFinished
           && dm1_.RaceRecords.RaceTblStatus(record(row)).compare(QLatin1String("scored"), Qt::CaseInsensitive) == 0;
}

void TProgrammeGrid::refreshStartButton() { race_.Engine.ShowStartBtnStatus(); }

// ThisRace is written into the current row's record before the new state is set, so changes made
// through ThisRace are kept. The sign-on box shows ticked for Ready and Started.
void TProgrammeGrid::SetThisRaceStatus(int status)
{
    const int row = row_;
    if (!ValidRow(row))
        return;
    record(row) = dm1_.RaceRecords.ThisRace;
    SetControl(row, status);
    SetGridRaceStatus(row);
    setSignInState(row, status == rsReady || status == rsStarted);
    Q_EMIT courseDesignStatus(status);
    // Races at Selected or below, finished races and abandoned races go back to the placeholder
    // course.
    if (status <= rsSelected || status == rsFinished || status == rsAbandoned)
        Q_EMIT coursePlaceholderRequested();
    Q_EMIT changed();
}

// Rebuilds the boxes from Control. Next Race stays ticked in every state except not started,
// finished and abandoned, so it also stays ticked when postponed or scoring. Open SignIn is ticked
// only for Ready and Started.
void TProgrammeGrid::SetGridCheckboxes(int row)
{
    if (!ValidRow(row))
        return;
    const int c = Control(row);
    Cells(row).NextRace = c != rsNotStarted && c != rsFinished && c != rsAbandoned;
    Cells(row).OpenSignIn = c == rsReady || c == rsStarted;
}

void TProgrammeGrid::setNextRaceState(int row, bool checked)
{
    if (ValidRow(row)) {
        Cells(row).NextRace = checked;
        Q_EMIT changed();
    }
}

void TProgrammeGrid::setSignInState(int row, bool checked)
{
    if (ValidRow(row)) {
        Cells(row).OpenSignIn = checked;
        Q_EMIT changed();
    }
}

void TProgrammeGrid::ClearBothCheckBoxesForRow(int row)
{
    if (ValidRow(row)) {
        Cells(row).NextRace = false;
        Cells(row).OpenSignIn = false;
        Q_EMIT changed();
    }
}

// With no races every button keeps its default. Postpone is offered while any row is Selected,
// Ready or Postponed, unless Abandon is held down; Abandon is offered while any row is between
// Selected and In Progress.
TRaceButtonsState TProgrammeGrid::ButtonsState(bool abandonDown)
{
    TRaceButtonsState s;
    if (!HasRaceRows())
        return s;
    bool postponable = false, abandonable = false;
    for (int r = 1; r <= RowCount(); ++r) {
        const int c = Control(r);
        postponable = postponable || c == rsSelected || c == rsReady || c == rsPostponed;
        abandonable = abandonable || (c >= rsSelected && c <= rsInProgress);
    }
    s.PostponeEnabled = postponable && !abandonDown;
    s.PostponeDown = !postponable;
    s.AbandonEnabled = abandonable;
    s.AbandonDown = !abandonable;
    // An invalid current row is reset to row 1 here, so this query can change row_.
    if (!ValidRow(row_))
        row_ = 1;
    // The remaining buttons follow the current row only. Setup is locked from Ready to Scoring,
    // and Results needs any state above not started.
    const int b = Control(row_);
    s.PostponeDown = b == rsPostponed;
    s.AbandonBadge = b == rsAbandoned;
    s.SetupEnabled = !(b >= rsReady && b <= rsScoring);
    s.RaceCtrlEnabled = b >= rsSelected && b <= rsScoring;
    s.CourseEnabled = b >= rsSelected && b <= rsStarted;
    s.ResultsEnabled = b > 0;
    return s;
}

// ---- the sign-on station's answers --------------------------------------------------------------

QString TProgrammeGrid::AckText(int id)
{
    if (id == 0)
        return QStringLiteral("Plover is Offline");
    if (id == 1 || id == 2 || id == 10)
        return QStringLiteral("Plover is Online");
    if (id == 9)
        return QStringLiteral("Plover is ShutDown");
    if (id >= 11 && id <= 19)
        return QStringLiteral("SignOn CLOSED");
    if (id >= 20 && id <= 29)
        return QStringLiteral("SignOn OPEN");
    if ((id >= 31 && id <= 39) || id == 40)
        return QStringLiteral("Race Started");
    if (id >= 41 && id <= 49)
        return QStringLiteral("Flight ") + QString::number(id - 40) + QStringLiteral(" Started");
    if (id >= 51 && id <= 59)
        return QStringLiteral("Flight ") + QString::number(id - 50) + QStringLiteral(" Recalled");
    if (id >= 61 && id <= 69)
        return QStringLiteral("SignOn Closed");
    if (id >= 71 && id <= 79)
        return QStringLiteral("Showing Postponed");
    if (id >= 81 && id <= 89)
        return QStringLiteral("Showing Finished");
    if (id >= 91 && id <= 99)
        return QStringLiteral("Showing Abandoned");
    return {};
}

// Maps a station message id to a picture number. Boat starts use the second picture of each pair.
// 30 to 59 give -1 and ids in no band give -2; both are kept apart from real pictures.
int TProgrammeGrid::MimicPicture(int id, bool boatStart, bool openSignInTicked)
{
    if (id == 0 || id == 9)
        return 0;
    if (id == 1 || id == 2 || id == 10)
        return 1;
    if (id >= 6 && id <= 8)
        return id;
    if (id >= 11 && id <= 19)
        return boatStart ? 3 : 2;
    if (id >= 20 && id <= 29)
        return boatStart ? 5 : 4;
    if (id >= 30 && id <= 59)
        return -1;
    if (id >= 61 && id <= 69)
        return 6;
    // A postponed race whose sign-on box is ticked gets picture 11 instead of 7.
    if (id >= 71 && id <= 79)
        return openSignInTicked ? 11 : 7;
    if (id >= 81 && id <= 89)
        return 8;
    if (id >= 91 && id <= 99)
        return 9;
    return -2;
}

bool TProgrammeGrid::SelectedOpenSignIn() const { return ValidRow(row_) && Cells(row_).OpenSignIn; }

bool TProgrammeGrid::BoatStart() const
{
    return link_.LastTxMsgInfo().contains(msglink::BoatStartText);
}

void TProgrammeGrid::SetGridPLOVERACKStatus(int id)
{
    if (!HasRaceRows() || !ValidRow(row_))
        return;
    // Ids up to 10 describe the station rather than the race, so they clear the row's sign-on
    // text.
    Cells(row_).SignInStatus = id <= 10 ? QString() : AckText(id);
    Q_EMIT changed();
}

TSignOnStatusLook TProgrammeGrid::SignOnStatusLook(int state, bool boatStart, bool openSignInTicked)
{
    TSignOnStatusLook look;
    QString caption;
    // States 1 to 8 show their own picture number. States 0, 9, 10, values outside 0 to 99 and
    // tens bands without a rule keep the default picture.
    if (state == 0) {
        caption = QStringLiteral("Offline");
        look.Color = 0xC0AAFF;
        look.Picture = 0;
    } else if (state >= 1 && state <= 8) {
        caption = QStringLiteral("OK");
        look.Color = 0xC0FFB7;
        look.Picture = state;
    } else if (state == 9) {
        caption = QStringLiteral("ShutDown");
        look.Color = 0xC0AAFF;
    } else if (state == 10) {
        caption = QStringLiteral("OnLine\n\rReady");
        look.Color = 0xA0FF97;
    } else if (state >= 11 && state <= 99) {
        caption = QStringLiteral("OnLine and OK");
        look.Color = 0xA0FF97;
        // For 11 to 99 the tens digit picks the picture. For example, 34 with a boat start uses
        // MimicPicture(21) and gives 5. In the 70s a ticked box gives the selection picture (2 or
        // 3); otherwise it gives 7.
        const int tens = state / 10;
        if (tens >= 2 && tens <= 5)
            look.Picture = MimicPicture(21, boatStart, openSignInTicked);
        else if (tens == 7)
            look.Picture = openSignInTicked ? MimicPicture(11, boatStart, openSignInTicked)
                                            : MimicPicture(7, boatStart, openSignInTicked);
    } else {
        look.Color = 0xC0AAFF;
    }
    look.Caption = QStringLiteral("SignOn is \n\r") + caption;
    return look;
}

// ---- start times and start type -----------------------------------------------------------------

void TProgrammeGrid::ChangeStartTime(int row)
{
    // Finished races keep their time. The suggested time is the cell's "hh:mm" value, or 15
    // minutes from now when the cell is empty or does not parse.
    if (!ValidRow(row) || IsRaceFinished(row))
        return;
    if (questions_->ConfirmChange(QStringLiteral("Change Race Start Time?"))) {
        const QString cell = Cells(row).StartTime.trimmed();
        QTime t = cell.isEmpty() ? Now().time().addSecs(15 * 60) : QTime::fromString(cell, QStringLiteral("hh:mm"));
        if (!t.isValid())
            t = Now().time().addSecs(15 * 60);
        questions_->GetStartTime(t);
        doSetThisRaceStartTime(row, t);
        dm1_.RaceRecords.UpdateRaceStartTime(record(row));
    }
    // Whether or not the time changed, the current row and ThisRace return to the race held in
    // ThisRaceNum.
    TRaceRecords& races = dm1_.RaceRecords;
    if (races.ThisRaceNum > 0 && ValidRow(races.ThisRaceNum)) {
        row_ = races.ThisRaceNum;
        races.ThisRace = record(races.ThisRaceNum);
    }
    // When the station's state is between 11 and 19, that state is sent again, so the sign-on
    // station picks up the new time.
    const int state = link_.SignOnStationState();
    if (state >= 11 && state <= 19)
        link_.SetTxMsgRec(state, QString());
    Q_EMIT changed();
}

// Rows above MaxRaceRecs throw. The stored text is "hh:mm", so 14:05:30 becomes "14:05", while the
// record's date-time keeps the seconds and today's date.
void TProgrammeGrid::doSetThisRaceStartTime(int row, const QTime& theTime)
{
    if (row > TRaceRecords::MaxRaceRecs)
        throw std::out_of_range("programme row " + std::to_string(row) + " is out of range");
    const QString text = theTime.toString(QStringLiteral("hh:mm:ss")).left(5);
    if (ValidRow(row))
        Cells(row).StartTime = text;
    if (row >= 1) {
        TRaceRecord& rec = record(row);
        rec.sStartTime = text;
        rec.dDateTime = QDateTime(TodayDate(), theTime);
        // The record's event hash string is rebuilt after its time changes. ThisRace is refreshed
        // only when the row is the current row.
        dm1_.RaceRecords.Build_RaceRec_EventHashStr(row);
        if (row == row_)
            dm1_.RaceRecords.ThisRace = rec;
    }
    Q_EMIT changed();
}

void TProgrammeGrid::doSetStartTypeAuto()
{
    // The buttons are refreshed only while the race timer is stopped, so a running race is not
    // disturbed.
    dm1_.RaceRecords.ManualMode = false;
    if (!dm1_.RaceClock.RaceTimer.Enabled())
        Q_EMIT buttonsStateChanged();
}

void TProgrammeGrid::doSetStartTypeManual()
{
    // A manual race also loses the shorten-course buttons and is marked as already flying, since
    // its start is not timed here.
    dm1_.RaceRecords.ManualMode = true;
    if (!dm1_.RaceClock.RaceTimer.Enabled())
        Q_EMIT buttonsStateChanged();
    race_.RaceState.EnableShortBtns(false);
    race_.RaceState.ShortenCourse(false);
    dm1_.RaceModel.FlightHasStarted = true;
}

// ---- race control -------------------------------------------------------------------------------

int TProgrammeGrid::SetupRaceControl()
{
    TRaceEngine& e = race_.Engine;
    // Nothing of the race run before reaches this one.
    race_.AnotherRace(TRaceTurn::Prepared);
    // The grid is copied into the admin race list, and the event's flight times are loaded before
    // the flight labels and order are built from them.
    CopyToRaceList(dm1_.AdminTables.ACGRaceList);
    const TRaceRecord& race = dm1_.RaceRecords.ThisRace;
    Q_EMIT raceCtrlPrepared(race.sEventName + QStringLiteral(": ") + race.sRaceName);
    dm1_.AdminTables.LoadFlightTimescsv(race.sEventName);
    TRaceModel& m = dm1_.RaceModel;
    const int preRoll = dm1_.RaceRecords.ThisRace.iPreRollMins;
    m.LedLblRaceTime.CountingUp = false;
    m.LedLblRaceTime.TimeSecs = preRoll * 60;
    m.LedLblRaceTime.Value = -preRoll * 60;
    m.LblStartMsgVisible = dm1_.RaceRecords.ThisRace.GetRaceStatus() == rsSelected;
    e.SetFlightLblClasses();
    if (!dm1_.RaceRecords.ThisRace.IsAuto())
        e.ShowStartBtnManualRace();
    const int flights = e.SetRaceFlightOrder();
    // The clear-down above left START "NOT Ready": a race whose sign-on is open stays ready
    // whether or not the sign-on station has answered (START asks when it is off line).
    e.ShowStartBtnStatus();
    m.Changed();
    return flights;
}

// ---- looks --------------------------------------------------------------------------------------

TColor TProgrammeGrid::CellFontColor(int row, Col col) const
{
    // A grey and a red dark enough to read on the white grid in sunlight (at least 4.5:1).
    constexpr TColor kGrey = RGB(0x59, 0x59, 0x59);
    constexpr TColor kRed = RGB(0xB0, 0x00, 0x00);
    if (ValidRow(row) && col == colRaceStatus && Cells(row).Status == rsFinished
        && Cells(row).RaceStatus == QLatin1String("Scored"))
        return kRed;
    return kGrey;
}

QString TProgrammeGrid::Hint(int row, Col col) const
{
    // Row 0 is the header, and its hint describes the whole grid.
    if (row == 0)
        return QStringLiteral("Race Programme for today");
    if (!ValidRow(row))
        return {};
    const int c = Control(row);
    const TProgrammeRow& cells = Cells(row);
    switch (col) {
    case colStartTime:
        // Start times can be changed only in states 0 and 1, matching what the station shows.
        if (c == 0 || c == 1)
            return QStringLiteral("Click to change expected Start Time.\n\r (This time is displayed on the SignOn PC)");
        return {};
    case colNextRace:
        // In states 1 to 3 the hint depends on the Next Race box; 0, 5 and 6 invite a selection.
        // Other states get no hint.
        if (c == 0 || c == 5 || c == 6)
            return QStringLiteral("Click to select as the Current Race");
        if (c >= 1 && c <= 3)
            return cells.NextRace ? QStringLiteral("This is the Current Race")
                                  : QStringLiteral("Click to select as the Current Race");
        return {};
    case colOpenSignIn:
        // Opening sign-on is offered on Selected rows; closing it only on Ready rows that are also
        // ticked as Next Race.
        if (c == 1)
            return QStringLiteral("click to OPEN SignIn");
        if (c == 2 && cells.NextRace)
            return QStringLiteral("click to CLOSE SignIn");
        return {};
    default: return {};
    }
}
