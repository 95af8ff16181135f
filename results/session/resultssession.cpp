/*
 * Runs the results window's work on the current race: loading score-sheet rows into the model,
 * recording laps, finishes and position codes, and writing each changed row back. A row is marked
 * modified before any write, and the mark is cleared when the write lands, is refused, or finds
 * the row gone. PendingRows counts what is still unstored, and markPending keeps the retry timer
 * running while that count is above zero. Writes go through the race work queue when it is active
 * (counted per row key in queued_), and directly with retries otherwise. Reload lays this race's
 * modified rows over what it reads back, and parks other races' rows in otherRacePending_.
 */
#include "results/session/resultssession.h"

#include "kestrelcore/dm1.h"
#include "platform/os/clock.h"
#include "results/core/dm4.h"
#include "shared/log.h"

#include <QCoreApplication>
#include <QPointer>

#include <memory>

namespace results {

namespace {

// Row and text colours ($BBGGRR). The text colours of rows with a result are darker than the
// classic blue and red so that they stay readable on the grey of a finished row in sunlight
// (contrast 6.5:1 and 5.4:1).
constexpr platform::TColor kRowDone = platform::clMedGray;
constexpr platform::TColor kRowLive = platform::clSkyBlue;
constexpr platform::TColor kRowUndone = 0xFFD0A0;
constexpr platform::TColor kTextNumber = 0x700000;   // dark navy
constexpr platform::TColor kTextCode = 0x000060;     // dark red

// The score-sheet columns the results window writes. The others (crew, club, sign-on flags) belong
// to the sign-on station, which may change them while the race runs.
const QStringList kResultFields = {
    QStringLiteral("rcsSeries"), QStringLiteral("rcsStartPosition"), QStringLiteral("rcsStarted"),
    QStringLiteral("rcsRetired"), QStringLiteral("rcsLap1"), QStringLiteral("rcsLap2"), QStringLiteral("rcsLap3"),
    QStringLiteral("rcsLap4"), QStringLiteral("rcsLap5"), QStringLiteral("rcsLap6"), QStringLiteral("rcsFinishTime"),
    QStringLiteral("rcsPosition"), QStringLiteral("rcsElapsed"), QStringLiteral("rcsLaps"),
};
// The race queue's name of a row's write: this prefix and the row's key.
const QString kQueuedRow = QStringLiteral("result row ");
// Result columns where an empty cell or "0" means "no value"; columns that are not text.
const QStringList kNullWhenZero = {QStringLiteral("rcsPosition"), QStringLiteral("rcsFinishTime"),
                                   QStringLiteral("rcsElapsed")};

// Turns a cell's text into the parameter bound for one result column. Blank text gives a null
// variant, and so does "0" in the position, finish-time and elapsed columns. A position of "0" is
// therefore stored as NULL, while rcsLap1 "0" stays "0". rcsSeries is the only column whose blank
// text is written as an empty string and not as NULL.
QVariant fieldValueOf(const QString& field, const QString& cellText)
{
    const QString cell = cellText.trimmed();
    if (kNullWhenZero.contains(field) && (cell.isEmpty() || cell == QLatin1String("0")))
        return {};
    if (cell.isEmpty() && field != QLatin1String("rcsSeries"))
        return {};
    return cell;
}

} // namespace

TResultsSession::TResultsSession(TDM1& dm, ResultsProgramPort& program, ResultsOfficerPort& officer, QObject* parent)
    : QObject(parent), dm_(dm), program_(program), officer_(officer), model_(this), retryTimer_(this, RetryMs, false)
{
    // Each tick retries the unwritten rows. markPending enables the timer only while PendingRows
    // is above zero.
    retryTimer_.OnTimer = [this](QObject*) { RetryPendingWrites(); };
    // Rows waiting on the race's database queue count as not saved while the server is away.
    TDBWorkQueue& queue = dm_.DBConnections.RaceWork;
    // Whether queued rows count as pending depends on the queue being stalled (see PendingRows).
    // Losing or regaining the connection therefore refreshes the count and the timer.
    connect(&queue, &TDBWorkQueue::connectionLost, this, [this] { markPending(); });
    connect(&queue, &TDBWorkQueue::connectionRestored, this, [this] { markPending(); });
    connect(&queue, &TDBWorkQueue::writeRefused, this, [this](const QString& what, const QString& error) {
        // Only refusals of this session's row writes are handled. The text after the prefix is the
        // row key that rowQueued looks up.
        if (what.startsWith(kQueuedRow))
            rowQueued(what.mid(kQueuedRow.size()), WriteResult::Failed, error);
    });
}

// =============================================================================================
// The race
// =============================================================================================

TRaceRecord& TResultsSession::Race() const { return dm_.RaceRecords.ThisRace; }
int TResultsSession::RaceStatus() const { return Race().GetRaceStatus(); }
bool TResultsSession::IsAuto() const { return Race().IsAuto(); }
bool TResultsSession::TimerRuns() const { return program_.RaceTimerRuns(); }

int TResultsSession::RowFlight(int row) const
{
    const int f = Cell(cStartPosition, row).toInt();
    // The start-position column holds the flight number. Text, a blank, or a value outside 1..6
    // gives 0, which callers take as unknown.
    return f >= 1 && f <= 6 ? f : 0;
}

QTime TResultsSession::FlightStart(int flight) const
{
    // A flight number out of range falls back to flight 1's start.
    if (flight < 1 || flight > 6)
        flight = 1;
    return Race().aFlight_StartToD[std::size_t(flight)];
}

int TResultsSession::lastPosition() const
{
    QStringList positions;
    for (int r = 0; r < model_.RowCount(); ++r)
        positions << Cell(cPosition, r);
    // Gathers every row's position text so LastPositionOf can find where numbering stands. Reload
    // and EditCell use the result to resume position_.
    return LastPositionOf(positions);
}

// =============================================================================================
// Reloading the rows
// =============================================================================================

bool TResultsSession::ofThisRace(const TResultRow& row) const
{
    // A row belongs to this race only when its event name, race number and date (as yyyy-MM-dd)
    // all match the race record.
    return row[cEventName] == Race().sEventName && row[cRaceNumber].toInt() == Race().iRaceNumber &&
           row[cDate] == Race().dDateTime.date().toString(QStringLiteral("yyyy-MM-dd"));
}

QString TResultsSession::raceKey() const
{
    // Joins the same three fields with '#', for example "Spring#3#" followed by the date, so two
    // loads can be compared as one string.
    return Race().sEventName + QLatin1Char('#') + QString::number(Race().iRaceNumber) + QLatin1Char('#')
           + Race().dDateTime.date().toString(QStringLiteral("yyyy-MM-dd"));
}

bool TResultsSession::LoadForOpening(QString& why)
{
    // Cleared first, so a failed read leaves no race marked as already loaded.
    loadedForOpening_.clear();
    // Reset before the call: if Reload returns at once because a reload is already running, this
    // stays false and opening reports failure.
    lastReloadRead_ = false;
    Reload();
    if (!lastReloadRead_) {
        why = QStringLiteral("the score sheet could not be read: ") + dm_.DBConnections.FailureText();
        LogMsg(QStringLiteral("*** Results not opened: ") + why, 0);
        return false;
    }
    // Remembers the race just read, so ReloadForOpening can skip a second read of the same race.
    loadedForOpening_ = raceKey();
    return true;
}

void TResultsSession::ReloadForOpening()
{
    // A load made for opening is used once only. The key is cleared in both cases, so any later
    // call reads again.
    const bool loaded = !loadedForOpening_.isEmpty() && loadedForOpening_ == raceKey();
    loadedForOpening_.clear();
    if (!loaded)
        Reload();
}

void TResultsSession::Reload()
{
    // Guards against re-entry, since the signals and writes made during a reload can lead back
    // into Reload.
    if (reloading_)
        return;
    reloading_ = true;
    // Whatever happens, the next reload is not refused.
    const std::unique_ptr<bool, void (*)(bool*)> reloadEnds(&reloading_, [](bool* on) { *on = false; });
    const quint32 t0 = GetTickMs();

    // Results not yet in the score sheet are written first; those that still cannot be written
    // are kept over the rows read back, so a finish is never lost by a reload.
    RetryPendingWrites();
    // Modified rows of this race are copied so they can be laid over the read. Modified rows of
    // another race move to otherRacePending_, unless a queued write already carries them.
    std::vector<TResultRow> kept;
    for (int r = 0; r < model_.RowCount(); ++r) {
        const TResultRow& row = model_.Row(r);
        if (!row.modified)
            continue;
        if (ofThisRace(row))
            kept.push_back(row);
        else if (!queued_.contains(rowKey(row)))
            otherRacePending_.push_back(row);   // still written as soon as the database answers
    }

    try {
        const int n = dm_.ScoreSheet.OpenResultTblForRace(Race());
        // Recorded for LoadForOpening, which fails the opening when this read did not succeed.
        lastReloadRead_ = dm_.ScoreSheet.LastReadOk();
        if (!dm_.ScoreSheet.cds_scoresheet.active()) {
            // The score sheet cannot be read: the rows shown stay as they are, unless they are
            // another race's.
            if (model_.RowCount() > 0 && !ofThisRace(model_.Row(0))) {
                // Rows of another race are cleared so they are not shown under this race, and
                // numbering restarts.
                model_.SetRows({});
                position_ = 0;
            }
            Q_EMIT scoreSheetUnreadable(QStringLiteral("The score sheet could not be read: the rows shown may be out of date"));
        } else if (n > 0) {
            // Finish groups are built here only while position_ is 0, so groups already in use
            // after a finish are left alone.
            if (position_ == 0)
                Cr8FinishGrpList();
            LoadRecordsToGrid();
            // Category headers are loaded before the values because PutSailorCatsInGrid matches
            // each sailor's category name against the column headers.
            if (DM4) {
                DM4->LoadCats(Race());
                LoadCatHeaders();
                Q_EMIT categoriesLoaded();
                PutSailorCatsInGrid();
            }
        } else {
            // The read worked but found no records: the grid empties and numbering restarts.
            model_.SetRows({});
            position_ = 0;
        }
        if (!kept.empty()) {
            // Each kept row replaces the freshly read row with the same key, so an unsaved finish
            // stays on screen and pending.
            for (int r = 0; r < model_.RowCount(); ++r)
                for (const TResultRow& k : kept)
                    if (rowKey(model_.Row(r)) == rowKey(k))
                        model_.UpdateRow(r, [&](TResultRow& row) { row = k; });
            position_ = std::max(position_, lastPosition());
        }
    } catch (const std::exception& e) {
        LogMsg(QStringLiteral("*** Exception loading the score sheet: ") + QString::fromUtf8(e.what()), 0);
    }
    // Reached after an exception too, so listeners and the pending count are always refreshed.
    Q_EMIT rowsReloaded();
    markPending();

    // The load time is emitted, and logged as a warning when it is over 200 ms.
    const quint32 ms = TicksSince(t0, GetTickMs());
    Q_EMIT reloadTimed(ms);
    if (ms <= 200)
        LogMsg(QStringLiteral("   (INFO: Loaded scoresheet ok, took ") + QString::number(ms) + QStringLiteral(" mSecs )"), 4);
    else
        LogMsg(QStringLiteral("### WARNING: Slow (>200) loading of scoresheet - took: ") + QString::number(ms) +
                   QStringLiteral("mSecs "),
               1);
}

bool TResultsSession::LoadRecordsToGrid()
{
    // Reset here and worked out again from the loaded positions at the end.
    position_ = 0;
    platform::ClientDataSet& cds = dm_.ScoreSheet.cds_scoresheet;
    std::vector<TResultRow> rows;
    // Which column each field of the dataset fills.
    std::vector<std::pair<QString, int>> fieldCols;
    // Only dataset fields that map to a grid column are copied; any others are ignored.
    for (const QString& f : cds.fieldNames()) {
        const int c = ColumnByName(f);
        if (c >= 0)
            fieldCols.emplace_back(f, c);
    }
    rows.reserve(std::size_t(cds.recordCount()));
    QStringList positions;
    for (cds.first(); !cds.eof(); cds.next()) {
        TResultRow row;
        for (const auto& [field, col] : fieldCols)
            row[col] = cds.asString(field);
        // With elapsedDisplay_ on, the finish column shows the elapsed seconds through SecsText,
        // and a blank elapsed stays blank. Otherwise it shows the time of day.
        if (elapsedDisplay_)
            row[cFinishDisplay] = row[cElapsed].isEmpty() ? QString() : SecsText(row[cElapsed].toInt());
        else
            row[cFinishDisplay] = row[cFinishTime];
        // The lap and finish buttons.
        const int laps = row[cLaps].toInt();
        row[cLapBtn] = QString::number(laps);
        // Shows the latest lap's seconds: with 3 laps it formats rcsLap3. A count of 0, or one
        // over 6, shows nothing.
        row[cLapTime] = laps > 0 && laps <= 6 ? SecsText(row[cLap1 + laps - 1].toInt()) : QString();
        // The finish button holds the row's finish group, worked out from its series.
        row[cFinishBtn] = QString::number(groups_.CalcFinishGroup(row[cSeries]));
        positions << row[cPosition];
        rows.push_back(std::move(row));
    }
    // Leaves the dataset cursor on its first record once all rows are copied.
    cds.first();
    model_.SetRows(std::move(rows));
    // Runs after SetRows, because SetRowState reads and updates rows that are already in the
    // model.
    for (int r = 0; r < model_.RowCount(); ++r)
        SetRowState(r);
    // The next finish continues after the positions just read.
    position_ = LastPositionOf(positions);
    Q_EMIT rowsLoaded();

    // Start times known but missing in the record: read them once.
    if (Race().HasActualStarts()) {
        // Checks flights 1 to 5. The first flight that has a name but no start time triggers one
        // fetch for the race, and the loop stops there.
        for (int f = 1; f <= 5; ++f) {
            if (!Race().aFlights[std::size_t(f)].trimmed().isEmpty() && !HasStartTime(Race().aFlight_StartToD[std::size_t(f)])) {
                dm_.RaceState.FetchFlightStartTimes(Race());
                break;
            }
        }
    }
    Q_EMIT startTimesChanged();
    return true;
}

void TResultsSession::EntriesChanged()
{
    platform::ClientDataSet& cds = dm_.ScoreSheet.cds_scoresheet;
    // Skipped while a reload runs or while the score sheet is not open.
    if (reloading_ || !cds.active())
        return;
    // Pending writes go first, so the refreshed sheet already contains them.
    if (PendingRows() > 0)
        RetryPendingWrites();
    dm_.ScoreSheet.Refresh();
    const int rows = model_.RowCount();
    // Rows count as current when none are shown, or when the last row is live-coloured and the
    // grid has at least as many rows as the dataset. With 20 rows shown and 21 records after a
    // sign-on, the grid reloads.
    const bool current = rows == 0 || (LastRowLoaded() && rows >= cds.recordCount());
    if (!current)
        Reload();
}

bool TResultsSession::RowsOutOfDate() const
{
    const platform::ClientDataSet& cds = dm_.ScoreSheet.cds_scoresheet;
    // True only when the open dataset's record count differs from the number of grid rows.
    return cds.active() && model_.RowCount() != cds.recordCount();
}

bool TResultsSession::LastRowLoaded() const
{
    // Uses the live colour that SetRowState gave the last row as its marker.
    return model_.RowCount() > 0 && model_.Row(model_.RowCount() - 1).color == kRowLive;
}

void TResultsSession::SetRowState(int row)
{
    if (row < 0 || row >= model_.RowCount())
        return;
    const QString pos = Cell(cPosition, row).trimmed();
    const int status = RaceStatus();
    const bool manual = !IsAuto();
    const bool flightStarted = dm_.RaceModel.FlightHasStarted;
    model_.UpdateRow(row, [&](TResultRow& r) {
        // A row with a position or a code is done: grey, buttons locked, and text coloured by the
        // first character.
        if (!pos.isEmpty() && pos != QLatin1String("0")) {
            r.buttonsReadOnly = true;
            r.color = kRowDone;
            r.fontColor = pos[0].isDigit() ? kTextNumber : kTextCode;
            return;
        }
        // Without a result, a row is live once a flight has started, once the status reaches
        // rsReady in manual mode, or when the race is abandoned. A live row is blue with its
        // buttons open, and any other row is grey with its buttons locked.
        const bool live = flightStarted || (manual && status >= rsReady) || status == rsAbandoned;
        r.buttonsReadOnly = !live;
        r.fontColor = platform::clBlack;
        r.color = live ? kRowLive : kRowDone;
    });
}

void TResultsSession::UpdateGridFinishDisplay()
{
    for (int r = 0; r < model_.RowCount(); ++r) {
        const QString elapsed = Cell(cElapsed, r);
        QString shown;
        // An elapsed time of 10000 s or more shows blank in both modes.
        if (elapsed.toInt() >= 10000)
            shown.clear();
        else if (!elapsedDisplay_)
            shown = Cell(cFinishTime, r);
        else if (!elapsed.isEmpty())
            shown = SecsText(elapsed.toInt());
        setCell(cFinishDisplay, r, shown);
    }
    // The header follows the display mode, so the column's title matches what its cells show.
    model_.SetHeader(cFinishDisplay, elapsedDisplay_ ? QStringLiteral("Finish Elapsed") : QStringLiteral("Finish Time"));
}

const QStringList& TResultsSession::ClassOrder()
{
    // Read only once, and only after DB1 is connected. Until then the empty list is returned and
    // the read is tried on the next call.
    if (!classOrderLoaded_ && dm_.DBConnections.DB1.isConnected()) {
        // The adopted classes in their order break the last tie; read once.
        classOrderLoaded_ = true;
        dm_.Programme.LoadClassesToList(classOrder_);
    }
    return classOrder_;
}

// =============================================================================================
// Writing to the score sheet
// =============================================================================================

namespace {

// Matches one row by its five key columns, in this order: event, date, race number, class, helm.
const QString kRowWhere = QStringLiteral(
    " WHERE rcsEventName = ? AND rcsDate = ? AND rcsRaceNumber = ? AND rcsClass = ? AND rcsHelmName = ?");
} // namespace

TResultsSession::TRowStatement TResultsSession::rowStatement(const TResultRow& r)
{
    // One statement by the row's key, of the result columns only: the row is written whole or not
    // at all, and what the sign-on station changed meanwhile (crew, club) is left as it is.
    TRowStatement st;
    // Builds "rcsSeries = ?, rcsStartPosition = ?, ..." with one parameter per field in the same
    // order.
    for (const QString& f : kResultFields) {
        st.set += (st.set.isEmpty() ? QString() : QStringLiteral(", ")) + f + QStringLiteral(" = ?");
        st.params << fieldValueOf(f, r[ColumnByName(f)]);
    }
    st.key = {r[cEventName], r[cDate], r[cRaceNumber].toInt(), r[cClass], r[cHelmName]};
    // The key values go after the SET values, so they fill the WHERE placeholders in order.
    st.params << st.key;
    return st;
}

namespace {

// The row's statement on a connection; false when the row is no longer in the score sheet.
bool updateScoreSheetRow(platform::Connection& c, const QString& set, const QVariantList& key, const QVariantList& params)
{
    // The count comes first, so a row that was signed off is seen as gone and not as a silent
    // zero-row update.
    const platform::DbRows rows = c.select(QStringLiteral("SELECT COUNT(*) FROM tblracescoresheet") + kRowWhere, key);
    const bool exists = !rows.empty() && rows.rows[0][0].toInt() > 0;
    if (exists)
        c.execute(QStringLiteral("UPDATE tblracescoresheet SET ") + set + kRowWhere, params);
    return exists;
}

} // namespace

TResultsSession::WriteResult TResultsSession::writeValues(const TResultRow& r, QString& why)
{
    const TRowStatement st = rowStatement(r);
    bool exists = false;
    platform::DbError error;
    // Failure here means the retries ran out. Its message is passed back through why.
    const bool ok = dm_.DBConnections.WithRetries(
        [&](platform::Connection& c) { exists = updateScoreSheetRow(c, st.set, st.key, st.params); }, nullptr, &error);
    if (!ok) {
        why = error.message();
        return WriteResult::Failed;
    }
    // The update ran, so a row that was missing is reported as Gone, not Failed.
    return exists ? WriteResult::Written : WriteResult::Gone;
}

QString TResultsSession::rowKey(const TResultRow& r)
{
    // Joins event, date, race number, class and helm with '|', upper-casing class and helm so case
    // differences still match. The helm is section 4, which rowQueued reads back.
    return QStringList{r[cEventName], r[cDate], r[cRaceNumber], r[cClass].toUpper(), r[cHelmName].toUpper()}.join(QLatin1Char('|'));
}

int TResultsSession::rowOfKey(const QString& key) const
{
    // Returns the first row with that key, or -1 once the row has left the grid.
    for (int r = 0; r < model_.RowCount(); ++r)
        if (rowKey(model_.Row(r)) == key)
            return r;
    return -1;
}

bool TResultsSession::queueActive() const { return dm_.DBConnections.RaceWork.Active(); }

void TResultsSession::queueRow(int row)
{
    // The row as it is now goes on the queue: a tap is never held by the server, and its values
    // (the second of the tap) are those written, in the order of the taps.
    const TResultRow& r = model_.Row(row);
    const QString key = rowKey(r);
    // The statement is built now and captured by value, so later changes to the row do not alter
    // this write.
    const TRowStatement st = rowStatement(r);
    // Counts the writes in flight for each key. The row's modified mark is cleared only when the
    // last of them answers.
    ++queued_[key];
    // If the session is destroyed before the answer arrives, the QPointer is null and the answer
    // is dropped.
    const QPointer<TResultsSession> self(this);
    dm_.DBConnections.RaceWork.Write(kQueuedRow + key, [self, key, st](platform::Connection& c, int) {
        const bool exists = updateScoreSheetRow(c, st.set, st.key, st.params);
        // Answered on the UI thread, where the session is looked for.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, key, exists] {
                if (self)
                    self->rowQueued(key, exists ? WriteResult::Written : WriteResult::Gone, QString());
            },
            Qt::QueuedConnection);
    });
}

void TResultsSession::rowQueued(const QString& key, WriteResult result, const QString& why)
{
    // The in-flight count drops by one per answer, and the key is removed when it reaches zero.
    if (auto it = queued_.find(key); it != queued_.end() && --*it <= 0)
        queued_.erase(it);
    const int row = rowOfKey(key);
    switch (result) {
    case WriteResult::Written:
        // With two taps queued, the first answer leaves a count of 1, so the row stays modified
        // until the second lands.
        if (row >= 0 && !queued_.contains(key))
            model_.UpdateRow(row, [](TResultRow& r) { r.modified = false; });
        break;
    case WriteResult::Gone:
        if (row >= 0)
            rowGone(row, true);
        break;
    case WriteResult::Failed:
    case WriteResult::Queued: {
        // Refused by the server (not a lost connection): given up, and the officer told.
        const QString helm = key.section(QLatin1Char('|'), 4);
        LogMsg(QStringLiteral("Error writing record to scoresheet: ") + why + QStringLiteral(" (Helm ") + helm + QStringLiteral(")"), 0);
        if (row >= 0 && !queued_.contains(key))
            model_.UpdateRow(row, [](TResultRow& r) { r.modified = false; });
        Q_EMIT problemFound(QStringLiteral("Error writing record to scoresheet: ") + why + QStringLiteral("\n\rThe result of ") +
                            (row >= 0 ? Cell(cHelmName, row) : helm) +
                            QStringLiteral(" was NOT stored: check it in the score sheet and enter it again."));
        break;
    }
    }
    // Every answer updates the pending count and the retry timer.
    markPending();
}

void TResultsSession::rowGone(int row, bool showErrors)
{
    // Signed off at the sign-on station meanwhile: there is nothing left to write to.
    LogMsg(QStringLiteral("FindScoreTblRecords, NOT FOUND, close/open..."), 0);
    platform::ClientDataSet& cds = dm_.ScoreSheet.cds_scoresheet;
    // The dataset is reopened only when it has no unsent changes and is not busy, so local dataset
    // edits are not thrown away.
    if (cds.changeCount() == 0 && !cds.busy()) {
        cds.close();
        dm_.DBConnections.DoRefreshCDS(cds);
    }
    // Nothing is left to write to, so the row is no longer pending or retried.
    model_.UpdateRow(row, [](TResultRow& r) { r.modified = false; });
    Q_EMIT entriesOutOfDate();
    if (showErrors)
        Q_EMIT problemFound(QStringLiteral("Error writing record to scoresheet: ") + Cell(cHelmName, row) + QStringLiteral(" (sail ") +
                            Cell(cSailNumber, row) +
                            QStringLiteral(") is no longer in the score sheet (signed off at the sign-on station?). "
                                           "Press Refresh to see the entries as they are now."));
}

TResultsSession::WriteResult TResultsSession::writeRow(int row, bool showErrors)
{
    if (row < 0 || row >= model_.RowCount())
        return WriteResult::Failed;
    // Marked before writing, so a failed or queued write leaves the row counted as pending.
    model_.UpdateRow(row, [](TResultRow& r) { r.modified = true; });
    // With the queue active the call returns at once, and rowQueued gets the answer later.
    if (queueActive()) {
        queueRow(row);
        markPending();
        return WriteResult::Queued;
    }
    const QString failText = QStringLiteral("Error writing record to scoresheet: ");
    const QString helm = Cell(cHelmName, row);
    const QString who = helm + QStringLiteral(" (sail ") + Cell(cSailNumber, row) + QStringLiteral(")");
    // While the database is away the race officer is told once; the error line counts the rest.
    const bool firstFailure = PendingRows() <= 1;
    QString why;
    const WriteResult result = writeValues(model_.Row(row), why);
    switch (result) {
    case WriteResult::Written:
        model_.UpdateRow(row, [](TResultRow& r) { r.modified = false; });
        break;
    case WriteResult::Gone:
        rowGone(row, showErrors);
        break;
    case WriteResult::Failed:
        LogMsg(failText + why + QStringLiteral(" (Helm ") + helm + QStringLiteral(")"), 1);
        if (showErrors && firstFailure)
            Q_EMIT problemFound(failText + why + QStringLiteral("\n\rThe result of ") + who +
                                QStringLiteral(" is kept in this window and written as soon as the database answers."));
        break;
    case WriteResult::Queued: break;
    }
    markPending();
    return result;
}

bool TResultsSession::FindScoreTblRecord(int row)
{
    if (row < 0 || row >= model_.RowCount())
        return false;
    TScoreSheet& sheet = dm_.ScoreSheet;
    platform::ClientDataSet& cds = sheet.cds_scoresheet;
    const QVariantList key = {Cell(cEventName, row), Cell(cDate, row), Cell(cRaceNumber, row).toInt(), Cell(cClass, row),
                              Cell(cHelmName, row)};
    try {
        // Unsent dataset changes are posted first, and a failure there ends the search.
        if (cds.changeCount() > 0 && !sheet.DoUpdateScoreSheet())
            return false;
        if (!dm_.DBConnections.DoRefreshCDS(cds))
            return false;
        // Locates by TScoreSheet::KeyFields with the same five values, race number as an integer.
        if (cds.locate(TScoreSheet::KeyFields, key))
            return true;
        LogMsg(QStringLiteral("FindScoreTblRecords, NOT FOUND, close/open..."), 0);
        // Not found: the dataset is closed and read again so it matches the sheet.
        cds.close();
        dm_.DBConnections.DoRefreshCDS(cds);
        return false;
    } catch (const std::exception&) {
        LogMsg(QStringLiteral("FindScoreTblRecord Exception, params = ") + key[0].toString() + QLatin1Char(',') +
                   key[1].toString() + QLatin1Char(',') + key[2].toString() + QLatin1Char(',') + key[3].toString() +
                   QLatin1Char(',') + key[4].toString(),
               0);
        // Logged with its key values, then passed on to the caller.
        throw;
    }
}

bool TResultsSession::WriteRowToScoreSheet(int row)
{
    const WriteResult w = writeRow(row, true);
    // Queued counts as success, since the write is on its way.
    const bool ok = w == WriteResult::Written || w == WriteResult::Queued;
    LogMsg(QStringLiteral("    Grid update for Helm:") + Cell(cHelmName, row) + QStringLiteral(" (Position: ") +
               Cell(cPosition, row) + QStringLiteral(") #Laps:") + Cell(cLaps, row) + QStringLiteral(", FinishElapsed:") +
               Cell(cElapsed, row) + QStringLiteral(", FinishTime:") + Cell(cFinishTime, row),
           2);
    // Emitted whatever the write's outcome.
    Q_EMIT rowWritten(row);
    return ok;
}

bool TResultsSession::UpdateLapTime(int n, int row)
{
    // Recording a lap means the boat started and has not retired.
    setCell(cStarted, row, QStringLiteral("1"));
    setCell(cRetired, row, QStringLiteral("0"));
    setCell(cLaps, row, QString::number(n));
    const WriteResult w = writeRow(row, true);
    const bool ok = w == WriteResult::Written || w == WriteResult::Queued;
    if (!ok) {
        LogMsg(QStringLiteral("ERROR: UpdateTblLapTime Could not find ScoreTbl record for row ") + QString::number(row + 1) +
                   QStringLiteral("Helm ") + Cell(cHelmName, row),
               0);
        return false;
    }
    if (n > 0)
        LogMsg(QStringLiteral("  Updated LapTime for Helm: ") + Cell(cHelmName, row) + QStringLiteral(", Sail:") +
                   Cell(cSailNumber, row) + QStringLiteral(", to Lap ") + QString::number(n) + QStringLiteral("Time : ") +
                   Cell(cLapTime, row) + QStringLiteral(", (Secs):") + Cell(cLap1 + std::min(n, 6) - 1, row),
               3);
    else
        LogMsg(QStringLiteral("   LAP ZERO - Updated Lap NUMBER for Helm: ") + Cell(cHelmName, row) + QStringLiteral(", Sail:") +
                   Cell(cSailNumber, row),
               3);
    return true;
}

bool TResultsSession::UpdateFinishTime(int row)
{
    setCell(cStarted, row, QStringLiteral("1"));
    setCell(cRetired, row, QStringLiteral("0"));
    const WriteResult w = writeRow(row, true);
    const bool ok = w == WriteResult::Written || w == WriteResult::Queued;
    if (!ok) {
        LogMsg(QStringLiteral("ERROR: UpdateTblFinishTime Could not find ScoreTbl record for row ") + QString::number(row + 1) +
                   QStringLiteral("Helm ") + Cell(cHelmName, row),
               0);
        return false;
    }
    const QString tod = Cell(cFinishTime, row);
    const QString el = Cell(cElapsed, row);
    LogMsg(QStringLiteral("Updated FinishTime & Elapsed for Helm: ") + Cell(cHelmName, row) + QStringLiteral(", Sail:") +
               Cell(cSailNumber, row) + QStringLiteral(", to ") + (tod.isEmpty() ? QStringLiteral("NULL ") : tod) +
               (el.isEmpty() || el == QLatin1String("0") ? QStringLiteral(", Elapsed = NULL ")
                                                         : QStringLiteral(", Elapsed (Secs):") + el),
           3);
    return true;
}

int TResultsSession::PendingRows() const
{
    // A row on the queue is on its way while the server answers.
    const bool away = dm_.DBConnections.RaceWork.Stalled();
    // Rows of another race always count, since no queued write covers them.
    int n = int(otherRacePending_.size());
    for (int r = 0; r < model_.RowCount(); ++r) {
        const TResultRow& row = model_.Row(r);
        // A modified row counts unless a queued write covers it and the queue is not stalled.
        // While the queue is stalled, queued rows count as well.
        n += row.modified && (away || !queued_.contains(rowKey(row))) ? 1 : 0;
    }
    return n;
}

void TResultsSession::RetryPendingWrites()
{
    bool away = false;
    // Stops at the first Failed write, taken as the database still being away. Rows already queued
    // are skipped, and showErrors false keeps the officer from being told again.
    for (int r = 0; r < model_.RowCount() && !away; ++r)
        if (model_.Row(r).modified && !queued_.contains(rowKey(model_.Row(r))) && writeRow(r, false) == WriteResult::Failed)
            away = true;   // the database is still away: try again later
    // Results of a race the window no longer shows.
    for (auto it = otherRacePending_.begin(); it != otherRacePending_.end() && !away;) {
        QString why;
        // Written and Gone rows leave the list. A Failed row stays, and the loop ends.
        const WriteResult w = writeValues(*it, why);
        if (w == WriteResult::Failed) {
            away = true;
            break;
        }
        if (w == WriteResult::Gone)
            LogMsg(QStringLiteral("*** Result of ") + (*it)[cHelmName] + QStringLiteral(" not written: no longer in the score sheet"), 0);
        it = otherRacePending_.erase(it);
    }
    markPending();
}

void TResultsSession::WriteBeforeClosing()
{
    try {
        // Rows and dataset changes are sent only while the score sheet is open.
        if (dm_.ScoreSheet.cds_scoresheet.active()) {
            RetryPendingWrites();
            dm_.ScoreSheet.DoUpdateScoreSheet();
        }
    } catch (const std::exception&) {
        LogMsg(QStringLiteral("Exception in Results.FormCloseQuery - skipped update of scoresheet on close"), 1);
    }
    if (const int n = PendingRows(); n > 0)
        Q_EMIT problemFound(QString::number(n) +
                            QStringLiteral(" result(s) could not be written to the score sheet (the database does not "
                                           "answer). They are kept and written as soon as it answers again: "
                                           "do not record them again."));
}

void TResultsSession::markPending()
{
    const int n = PendingRows();
    // The timer runs only while something is pending, and stops once everything is stored.
    retryTimer_.SetEnabled(n > 0);
    Q_EMIT pendingWritesChanged(n);
}

// =============================================================================================
// Laps and finishes
// =============================================================================================

int TResultsSession::FlightFromSeries(int row)
{
    const QString cls = Cell(cClass, row);
    std::vector<QStringList> rows;
    // The first eligibility row for the class (compared ignoring case) with a non-zero start
    // position sets the series, start position and finish group, and its flight is returned.
    if (program_.EligibleInfo(Race().sEventName, cls, rows)) {
        for (const QStringList& r : rows) {
            // cesEvent, cesSeries, cesStartPosition, cesClass, cesPreference
            if (r.size() >= 4 && r[3].compare(cls, Qt::CaseInsensitive) == 0 && r[2].trimmed() != QLatin1String("0")
                && !r[2].trimmed().isEmpty()) {
                setCell(cSeries, row, r[1]);
                setCell(cStartPosition, row, r[2].trimmed());
                setCell(cFinishBtn, row, QString::number(groups_.CalcFinishGroup(r[1])));
                return r[2].trimmed().toInt();
            }
        }
    }
    // Without a match, the first flight whose clock has run is used, and flight 1 when none has.
    for (int f = 1; f <= 6; ++f)
        if (dm_.RaceClock.FlightElapsed[std::size_t(f)].fSecs > 0)
            return f;
    return 1;
}

void TResultsSession::AddLap(int row)
{
    if (row < 0 || row >= model_.RowCount())
        return;
    const bool automatic = IsAuto();
    // In automatic mode, a locked row that already has a position or finish shown needs the
    // officer's confirmation before another lap.
    if (automatic && model_.Row(row).buttonsReadOnly
        && (IsPositiveNumber(Cell(cPosition, row)) || !Cell(cFinishDisplay, row).isEmpty())) {
        if (!officer_.Confirm(QStringLiteral("This boat has Finished.. SURE you want to add a new Lap?")))
            return;
        Q_EMIT problemFound(QStringLiteral("Lap Added, you may need to UPDATE the Lap Time"));
    }
    int flight = RowFlight(row);
    if (flight == 0)
        flight = FlightFromSeries(row);
    // Clamped so the flight clock array is indexed within 1..6.
    flight = std::clamp(flight, 1, 6);
    const TFlightRec& clock = dm_.RaceClock.FlightElapsed[std::size_t(flight)];
    // In automatic mode, a lap is ignored until the flight clock has started.
    if (automatic && clock.fSecs == 0)
        return;
    // The lap count stops at 6: a seventh tap keeps 6 and overwrites rcsLap6 with the new time.
    const int laps = std::min(model_.Row(row).Laps() + 1, 6);
    setCell(cLapBtn, row, QString::number(laps));
    if (automatic && clock.fSecs > 0) {
        setCell(cStarted, row, QStringLiteral("1"));
        // Stores the flight clock's elapsed seconds as this lap's time.
        setCell(cLap1 + laps - 1, row, QString::number(clock.fSecs));
        setCell(cLapTime, row, clock.fTimeStr.isEmpty() ? SecsText(clock.fSecs) : clock.fTimeStr);
    } else if ((dm_.RaceRecords.ManualMode || !automatic || !TimerRuns()) && clock.fSecs < 0) {
        const QString stored = Cell(cLap1 + laps - 1, row);
        setCell(cLapTime, row, stored.isEmpty() ? QString() : SecsText(stored.toInt()));
    }
    // The lap count is set last, then UpdateLapTime writes the whole row.
    setCell(cLaps, row, QString::number(laps));
    Q_EMIT rowRecorded(row);
    UpdateLapTime(laps, row);
}

void TResultsSession::RecordFinishTime(int row)
{
    if (row < 0 || row >= model_.RowCount())
        return;
    const QString prefix = QStringLiteral("# RecordFinishTime and Position for Helm:") + Cell(cHelmName, row) +
                           QStringLiteral(" Sail:") + Cell(cSailNumber, row);
    // A locked row has already finished, so the tap is ignored.
    if (model_.Row(row).buttonsReadOnly) {
        LogMsg(prefix + QStringLiteral(" EXIT - row is readonly"), 2);
        return;
    }
    // Read before anything changes, so the sound choice knows whether this is a repeat finish.
    const bool hadFinish = !Cell(cFinishTime, row).isEmpty();
    const QString pos = Cell(cPosition, row).trimmed();
    // A position is given only when the row has none: with position_ at 4, the row gets 5.
    if (pos.isEmpty() || pos == QLatin1String("0")) {
        ++position_;
        setCell(cPosition, row, QString::number(position_));
    }
    try {
        int flight = RowFlight(row);
        if (flight == 0)
            flight = FlightFromSeries(row);
        flight = std::clamp(flight, 1, 6);
        const TFlightRec& clock = dm_.RaceClock.FlightElapsed[std::size_t(flight)];
        if (TimerRuns()) {
            // The flight has not started, so the position just given is taken back.
            if (clock.fSecs < 1) {
                setCell(cPosition, row, QString());
                --position_;
                LogMsg(QStringLiteral("RecordFinishTime: Flight has NOT yet started - clear it"), 3);
                return;
            }
            // In pursuit or manual mode the times are cleared, and only the position is stored.
            if (Race().IsPursuit() || !IsAuto()) {
                setCell(cFinishTime, row, QString());
                setCell(cFinishDisplay, row, QString());
                setCell(cElapsed, row, QStringLiteral("0"));
                const QString line = prefix + QStringLiteral("(Position ") + QString::number(position_) +
                                     QStringLiteral(", (Manual/Pursuit Mode, so time cleared)");
                LogMsg(line, 3);
            } else {
                // The time of day is the flight's start plus the flight clock's elapsed seconds.
                const QString tod = FinishTimeOfDay(FlightStart(flight), clock.fSecs).toString(QStringLiteral("HH:mm:ss"));
                setCell(cElapsed, row, QString::number(clock.fSecs));
                setCell(cFinishTime, row, tod);
                setCell(cFinishDisplay, row, elapsedDisplay_ ? SecsText(clock.fSecs) : tod);
                LogMsg(prefix + QStringLiteral("(Position:") + QString::number(position_) + QStringLiteral("), ElapsedTime:") +
                           SecsText(clock.fSecs) + QStringLiteral(", at FinishTime:") + tod,
                       1);
            }
        }
        setCell(cStarted, row, QStringLiteral("1"));
        UpdateFinishTime(row);
        Q_EMIT rowRecorded(row);
    } catch (const std::exception& e) {
        // On an exception elapsed becomes "0". The row state and sound steps below still run.
        setCell(cElapsed, row, QStringLiteral("0"));
        WriteLogLine(QStringLiteral("###  RecordFinishTime Exception: ") + QString::fromUtf8(e.what()));
    }
    // A missing or negative finish group is taken as group 0.
    const int group = std::max(0, Cell(cFinishBtn, row).toInt());
    SetRowState(row);
    switch (NextFinishSound(groups_, group, hadFinish, dm_.Sounds.WantFinishSounds(), RaceStatus())) {
    case FinishSound::Klaxon:
        SoundKlaxon(1);
        LogMsg(QStringLiteral("    (INFO: Sound KLAXON for 1st)"), 2);
        break;
    case FinishSound::Bell:
        SoundBell(1);
        LogMsg(QStringLiteral("    (INFO: Sound BELL)"), 2);
        break;
    case FinishSound::None: break;
    }
    Q_EMIT finishRecorded(row);
}

void TResultsSession::OpenRowForEditing(int row)
{
    model_.UpdateRow(row, [](TResultRow& r) {
        r.buttonsReadOnly = false;
        r.color = kRowLive;
    });
}

bool TResultsSession::CheckSailorsInActiveFlights()
{
    QString problems;
    for (int r = 0; r < model_.RowCount(); ++r) {
        int flight = RowFlight(r);
        // A row without a flight gets one from its series, and is written back before the check.
        if (flight == 0) {
            Q_EMIT rowRecorded(r);
            flight = FlightFromSeries(r);
            LogMsg(QStringLiteral("PROBLEM CORRECTED: Set to Flight ") + QString::number(flight) +
                       QStringLiteral(", and Series:") + Cell(cSeries, r) + QStringLiteral("\r"),
                   1);
            WriteRowToScoreSheet(r);
        }
        // The helm is listed as a problem when its flight is not active.
        if (!program_.IsFlightActive(flight))
            problems += Cell(cHelmName, r) + QStringLiteral(": Sailing ") + Cell(cClass, r) + QStringLiteral(" ") +
                        Cell(cSailNumber, r) + QStringLiteral(": Flight ") + QString::number(flight) +
                        QStringLiteral(", and Series:") + Cell(cSeries, r) + QStringLiteral("\r");
    }
    if (problems.isEmpty())
        return true;
    const QString text = QStringLiteral("PROBLEM: This flight should NOT be disabled because helms are Signed IN:\r") + problems +
                         QStringLiteral("( Ask them to Sign Out from this race before proceeding)");
    LogMsg(text, 0);
    Q_EMIT inactiveFlightProblem(text);
    return false;
}

bool TResultsSession::Cr8FinishGrpList()
{
    // Builds the groups from the flight names, then works out each row's finish button again.
    const bool any = groups_.Build(Race().aFlights);
    for (int r = 0; r < model_.RowCount(); ++r)
        setCell(cFinishBtn, r, QString::number(groups_.CalcFinishGroup(Cell(cSeries, r))));
    return any;
}

void TResultsSession::CreateFinishGrps()
{
    if (!Cr8FinishGrpList())
        Q_EMIT problemFound(QStringLiteral("*** WARNING - No finish groups from either Flight names or rcsPosition column in "
                                           "tblScoreSheet\n\rThis may affect the automatic finishing klaxon/bell sounds!"));
}

void TResultsSession::SoundKlaxon(int n)
{
    // Queues one klaxon noise for each count of n.
    for (int i = 0; i < n; ++i)
        dm_.Sounds.AddNoises(QStringLiteral("KNE"));
}

void TResultsSession::SoundBell(int n)
{
    for (int i = 0; i < n; ++i)
        dm_.Sounds.AddNoises(QStringLiteral("BNE"));
}

void TResultsSession::ResetFinishes()
{
    position_ = 0;
    groups_.Clear();
}

// =============================================================================================
// Codes, undo, edits
// =============================================================================================

void TResultsSession::ToggleCode(int row, const QString& code)
{
    if (row < 0)
        return;
    // Compared in upper case: pressing the code a row already has clears it.
    if (Cell(cPosition, row).trimmed().toUpper() == code) {
        LogMsg(QStringLiteral(">>> User UNSET btn ") + code, 3);
        ClearPositionCode(row);
    } else {
        LogMsg(QStringLiteral(">>> User SET btn ") + code, 3);
        SetPositionCode(row, code);
    }
}

void TResultsSession::SetPositionCode(int row, const QString& code)
{
    const QString pos = Cell(cPosition, row).trimmed();
    const QString c = code.trimmed().toUpper();
    int started = 1, retired = 0;
    // Starts from started 1 and retired 0, which CodeFlags adjusts for the code.
    CodeFlags(c, started, retired);
    model_.UpdateRow(row, [&](TResultRow& r) {
        // A numeric position is remembered so clearing the code restores it: 7, then DNF, then
        // clear gives 7 again.
        r.remembered = IsPositiveNumber(pos) ? pos : QString();
        r[cPosition] = c;
        r[cStarted] = QString::number(started);
        r[cRetired] = QString::number(retired);
    });
    LogMsg(QStringLiteral(">>>  USER buttonPress: Setting Helm:") + Cell(cHelmName, row) + QStringLiteral(" FinishState to ") + c, 3);
    SetRowState(row);
    WriteRowToScoreSheet(row);
}

void TResultsSession::ClearPositionCode(int row)
{
    LogMsg(QStringLiteral(">>> User clears DNS/DNF/OCS/DUTY setting:"), 2);
    model_.UpdateRow(row, [&](TResultRow& r) {
        // Restores the remembered position, which is empty if the row had none.
        r[cPosition] = r.remembered;
        r.remembered.clear();
        r[cStarted] = QStringLiteral("1");
        r[cRetired] = QStringLiteral("0");
        r.buttonsReadOnly = false;
    });
    SetRowState(row);
    WriteRowToScoreSheet(row);
}

void TResultsSession::UndoLap(int row)
{
    if (row < 0 || row >= model_.RowCount())
        return;
    const int n = model_.Row(row).Laps();
    if (n <= 0)
        return;
    // The last lap's seconds become "0", and the lap time shows the lap before: with 3 laps,
    // rcsLap3 is zeroed and rcsLap2 is shown.
    setCell(cLap1 + n - 1, row, QStringLiteral("0"));
    setCell(cLapBtn, row, QString::number(n - 1));
    setCell(cLapTime, row, n - 1 > 0 ? SecsText(Cell(cLap1 + n - 2, row).toInt()) : QString());
    LogMsg(QStringLiteral(">>> USER Undo Lap"), 3);
    UpdateLapTime(n - 1, row);
}

void TResultsSession::UndoLastFinish(int row)
{
    if (row < 0 || row >= model_.RowCount() || !model_.Row(row).buttonsReadOnly)
        return;
    const QString pos = Cell(cPosition, row).trimmed();
    // A position not starting with 1 to 9 is a code, which is cleared the same way as its button.
    if (!pos.isEmpty() && !(pos[0] >= QLatin1Char('1') && pos[0] <= QLatin1Char('9'))) {
        ClearPositionCode(row);
        return;
    }
    if (position_ == 0)
        return;
    bool ok = false;
    const int n = pos.toInt(&ok);
    if (!ok)
        return;
    // In automatic mode, before an abandon, only the latest position given can be undone.
    if (IsAuto() && RaceStatus() < rsAbandoned && n != position_) {
        Q_EMIT problemFound(QStringLiteral("Can only undo the last one!"));
        return;
    }
    if (!officer_.Confirm(QStringLiteral("Undo Finish for : ") + Cell(cSailNumber, row) + QStringLiteral(" : ") +
                          Cell(cHelmName, row) + QStringLiteral(" ?")))
        return;
    model_.UpdateRow(row, [](TResultRow& r) {
        r[cPosition].clear();
        r[cFinishTime].clear();
        r[cFinishDisplay].clear();
        r[cElapsed] = QStringLiteral("0");
    });
    LogMsg(QStringLiteral(">>>  USER: Undo Finish"), 3);
    WriteRowToScoreSheet(row);
    SetRowState(row);
    // Only undoing the last position steps numbering back. Undoing an earlier one leaves a gap.
    if (n == position_)
        --position_;
    if (RaceStatus() != rsAbandoned) {
        const int group = std::max(0, Cell(cFinishBtn, row).toInt());
        // The group's count drops by one, but not below 1.
        groups_.SetGroupCount(group, std::max(1, groups_.GroupCount(group) - 1));
        if (TimerRuns())
            model_.UpdateRow(row, [](TResultRow& r) {
                r.color = kRowUndone;
                r.fontColor = platform::clBlack;
            });
    }
}

bool TResultsSession::CanEditCell(int col, int row) const
{
    switch (col) {
    case cFinishDisplay:
    case cLapTime:
    case cCat1:
    case cCat2:
    case cCat3:
    case cCat4: return true;
    // A position is editable only while it holds no code, since codes go through their buttons.
    case cPosition: return !IsPositionCode(Cell(cPosition, row));
    default: return false;
    }
}

bool TResultsSession::ClickCell(int col, int row)
{
    if (row < 0 || row >= model_.RowCount())
        return false;
    const QString pos = Cell(cPosition, row).trimmed();
    // A row with a code blocks edits to its lap, position and finish cells until the code is
    // removed.
    if (IsPositionCode(pos) && (col == cLapBtn || col == cLapTime || col == cPosition || col == cFinishDisplay)) {
        Q_EMIT problemFound(QStringLiteral("Please use the buttons to remove ") + pos.toUpper() +
                            QStringLiteral(" before editing!"));
        return false;
    }
    return true;
}

TResultsSession::TEditOutcome TResultsSession::EditCell(int col, int row, const QString& text)
{
    if (row < 0 || row >= model_.RowCount())
        return {false, QString()};
    if (col == cPosition) {
        QString v = text.trimmed();
        if (IsPositionCode(v)) {
            SetPositionCode(row, v.toUpper());
            return {};
        }
        // An entry that is neither a code nor a positive number leaves the position blank.
        if (!v.isEmpty() && !IsPositiveNumber(v))
            v.clear();   // a wrong entry is cleared, not refused
        setCell(cPosition, row, v);
        // The next finish continues after the highest position given, edited or not.
        position_ = lastPosition();
        model_.UpdateRow(row, [](TResultRow& r) { r.buttonsReadOnly = false; });
        SetRowState(row);
        WriteRowToScoreSheet(row);
        return {};
    }
    if (col == cLapTime) {
        const int laps = model_.Row(row).Laps();
        QString value = text;
        // With no laps, or a blank entry, the value is cleared. A blank entry on a row with laps
        // undoes the last lap below.
        if (laps == 0 || IsBlankTimeEntry(text)) {
            if (laps == 0)
                Q_EMIT problemFound(QStringLiteral("Lap Count =0 Add a lap first!"));
            value.clear();
        } else {
            // The new lap is checked against the previous lap's seconds. The first lap is checked
            // against 0.
            const int previous = laps == 1 ? 0 : Cell(cLap1 + laps - 2, row).toInt();
            QString error;
            if (!ValidLapTime(value, previous, error))
                return {false, QStringLiteral("LapTime error: ") + error};
        }
        if (Cell(cLaps, row).toInt() > 0 && value.isEmpty()) {
            UndoLap(row);
            return {};
        }
        setCell(cLapTime, row, value);
        if (Cell(cLaps, row).toInt() > 0)
            setCell(cLap1 + std::min(laps, 6) - 1, row, QString::number(EntrySecs(value)));
        WriteRowToScoreSheet(row);
        return {};
    }
    if (col == cFinishDisplay) {
        QString value = text;
        QString error;
        const QTime start = FlightStart(std::max(1, RowFlight(row)));
        // Checked against the flight start, the clock's time of day and Limits, and refused with
        // the error text.
        if (!FinishDisplayTimeIsValid(value, elapsedDisplay_, start, dm_.RaceClock.TimeOfDay(), Limits, error)) {
            LogMsg(QStringLiteral("*** WARNING: FinishDisplayTimeIsValid() is FALSE. Error is ") + error +
                       QStringLiteral(" for - (grid row HelmName=") + Cell(cHelmName, row) + QStringLiteral(")"),
                   3);
            return {false, QStringLiteral("Error: ") + text + QStringLiteral(", ") + error};
        }
        if (IsBlankTimeEntry(value)) {
            setCell(cFinishTime, row, QString());
            setCell(cFinishDisplay, row, QString());
            setCell(cElapsed, row, QString());
            if (!Race().sHCapSeries.trimmed().isEmpty() && !Race().IsPursuit())
                Q_EMIT problemFound(QStringLiteral("Time must not be blank for handicap race!"));
        } else {
            setCell(cFinishDisplay, row, value);
            const TFinishTimes old{Cell(cFinishTime, row), Cell(cElapsed, row).toInt()};
            if (elapsedDisplay_) {
                bool mismatch = false;
                const TFinishTimes t = ElapsedFinishFromDisplay(old, value, start, mismatch);
                if (mismatch)
                    LogMsg(QStringLiteral("*** WARNING - \"Elapsed Finish\" and \"ToD Finish\" times do NOT agree: Updating "
                                          "ToD to match new Elapsed Dsiplay Time"),
                           3);
                setCell(cElapsed, row, QString::number(t.elapsed));
                setCell(cFinishTime, row, t.finishToD);
            } else if (start.isValid() && start.msecsSinceStartOfDay() > 6 * 3600 * 1000) {
                const TFinishTimes t = ToDFinishFromDisplay(old, value, start);
                // A finish given where none was before locks the row's buttons.
                if (IsBlankTimeEntry(old.finishToD))
                    model_.UpdateRow(row, [](TResultRow& r) { r.buttonsReadOnly = true; });
                setCell(cElapsed, row, QString::number(t.elapsed));
                setCell(cFinishTime, row, t.finishToD);
            } else {
                Q_EMIT problemFound(QStringLiteral("Cannot update TimeOfDay Finish, as no Flight START time!"));
            }
            if (Race().IsPursuit())
                Q_EMIT problemFound(QStringLiteral("Time should be blank for Pursuit Race"));
        }
        WriteRowToScoreSheet(row);
        SetRowState(row);
        return {};
    }
    // A category value: only one of the category's values (or none) is taken and stored.
    if (col >= cCat4 && col <= cCat1) {
        const QString category = model_.headerData(col, Qt::Horizontal, Qt::DisplayRole).toString();
        // Only a value listed for that category is taken.
        if (!CatValues(col).contains(text))
            return {false, QStringLiteral("\"") + text + QStringLiteral("\" is not a value of ") + category};
        setCell(col, row, text);
        if (DM4)
            DM4->UpdateTheCatForSailor(Cell(cHelmName, row), Cell(cClass, row), category, text);
        return {};
    }
    setCell(col, row, text);
    return {};
}

// =============================================================================================
// Categories of entries
// =============================================================================================

QStringList TResultsSession::CatValues(int col) const
{
    if (!DM4 || col < cCat4 || col > cCat1)
        return {};
    // Grid column k (1..4) is cCat4 + k - 1.
    const int k = col - cCat4 + 1;
    // Uses the first record assigned to that column that has a name.
    for (const catRecord& c : DM4->catRecords)
        if (c.catColumn == k && !c.ecnName.isEmpty())
            return c.eciValues;
    return {};
}

void TResultsSession::LoadCatHeaders()
{
    if (!DM4 || !DM4->EventHasCats() || DM4->NumCats() == 0)
        return;
    // Event categories are loaded again when they belong to another event or are not loaded yet.
    if (DM4->CatsEventName() != Race().sEventName || !DM4->CatsLoaded())
        DM4->LoadEventCats(Race().sEventName);
    for (const catRecord& c : DM4->catRecords)
        if (c.catColumn >= 1 && c.catColumn <= 4 && !c.ecnName.isEmpty())
            model_.SetHeader(cCat4 + c.catColumn - 1, c.ecnName);
}

void TResultsSession::PutSailorCatsInGrid()
{
    if (!DM4 || !DM4->EventHasCats())
        return;
    // Every category cell is blanked first, so values from an earlier load do not remain.
    for (int r = 0; r < model_.RowCount(); ++r)
        for (int c = cCat4; c <= cCat1; ++c)
            setCell(c, r, QString());
    for (const TSailorCat& s : DM4->ClientDS_SailorCats) {
        if (s.entID <= 0 || s.ecnName.isEmpty())
            continue;
        for (int r = 0; r < model_.RowCount(); ++r) {
            // Only the first row with the same helm name takes the values.
            if (Cell(cHelmName, r) != s.rcsHelmName)
                continue;
            for (int c = cCat4; c <= cCat1; ++c)
                if (model_.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() == s.ecnName && !CatValues(c).isEmpty())
                    setCell(c, r, s.eciValue);
            break;
        }
    }
}

} // namespace results
