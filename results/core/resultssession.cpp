/*
 * Keeps the results grid's rows of one race in step with the score sheet and turns the race
 * officer's taps into written results. Reload first retries unwritten rows, then reads the score
 * sheet's records into rows, keeping over them any modified row of this race; EntriesChanged
 * refreshes cheaply and falls back to a whole Reload, or records a read as owed while the race's
 * work queue is stalled or busy. Each tap (lap, finish, code, cell edit) changes a row through
 * update or UpdateRow, then writeRow journals the row's values and either puts one UPDATE on the
 * race's work queue, answered later in rowQueued, or writes it at once with retries. Rows still
 * modified count as pending, and the retry timer is enabled only while any are. position_ is the
 * last finishing place handed out, and groups_ hold each finish group's count that chooses the
 * klaxon or bell. WriteBackJournal writes the values the journal still holds unwritten.
 */
#include "results/core/resultssession.h"

#include "kestrelcore/dbconnections.h"
#include "kestrelcore/raceclock.h"
#include "kestrelcore/racemodel.h"
#include "kestrelcore/raceprogramme.h"
#include "kestrelcore/racerecord.h"
#include "kestrelcore/racestate.h"
#include "kestrelcore/scoresheet.h"
#include "kestrelcore/settings.h"
#include "kestrelcore/sounds.h"
#include "platform/os/clock.h"
#include "results/core/dm4.h"
#include "shared/log.h"
#include "shared/timeutils.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSet>

#include <memory>
#include <optional>
#include <utility>

namespace results {

namespace {

// Row and text colours ($BBGGRR). The text colours of rows with a result are darker than the
// classic blue and red so that they stay readable on the grey of a finished row in sunlight
// (contrast 6.5:1 and 5.4:1).

// The race queue's name of a row's write: this prefix and the row's key.
const QString kQueuedRow = QStringLiteral("result row ");

// An absent optional becomes a null QVariant, stored as NULL; the bool overload stores a present
// flag as 1 or 0, so an unset flag stays apart from false.
QVariant valueOr(const std::optional<int>& n) { return n ? QVariant(*n) : QVariant(); }
QVariant valueOr(const std::optional<bool>& f) { return f ? QVariant(*f ? 1 : 0) : QVariant(); }
// A position or a time left empty (or none: 0) is no value.
QVariant noneWhenZero(const std::optional<int>& n) { return n && *n != 0 ? QVariant(*n) : QVariant(); }
// A trimmed position that is empty or "0" is stored as NULL, so an unplaced boat has no position
// in the score sheet; a code such as "DNF" or a number is stored as its text.
QVariant positionValue(const QString& position)
{
    const QString p = position.trimmed();
    return p.isEmpty() || p == QLatin1String("0") ? QVariant() : QVariant(p);
}
// A time of day to the second, as the score sheet keeps it.
QVariant timeValue(const QTime& t) { return t.isValid() ? QVariant(QTime(t.hour(), t.minute(), t.second())) : QVariant(); }

} // namespace

// Every connection below uses this session as its context object, so it ends with the session; the
// queue signals only recount or re-read and never change rows themselves.
TResultsSession::TResultsSession(const TSessionModules& modules, TDM4& dm4, ResultsProgramPort& program,
                                 ResultsOfficerPort& officer, QObject* parent)
    : QObject(parent), modules_(modules), dm4_(dm4), program_(program), officer_(officer), rows_(this), retryTimer_(this, RetryMs, false)
{
    // markPending enables this timer only while PendingRows is above 0, so retries stop by
    // themselves once every row is written.
    retryTimer_.OnTimer = [this](QObject*) { RetryPendingWrites(); };
    // Rows waiting on the race's database queue count as not saved while the server is away.
    TDBWorkQueue& queue = modules_.DBConnections.RaceWork;
    // Both a lost and a restored connection only recount: PendingRows counts a queued row as
    // pending only while the queue is stalled.
    connect(&queue, &TDBWorkQueue::connectionLost, this, [this] { markPending(); });
    connect(&queue, &TDBWorkQueue::connectionRestored, this, [this] { markPending(); });
    // Only writes named kQueuedRow plus a row key are the session's; the text after the prefix is
    // the key rowQueued looks the row up by, and the refused write is handed on as Failed.
    connect(&queue, &TDBWorkQueue::writeRefused, this, [this](const QString& what, const QString& error) {
        if (what.startsWith(kQueuedRow))
            rowQueued(what.mid(kQueuedRow.size()), WriteResult::Failed, error);
    });
    // The database answers again (the race's queue, or any read of a window): what could not be
    // read meanwhile is read now. Queued: never in the middle of the step that found it answering.
    connect(&queue, &TDBWorkQueue::answered, this, &TResultsSession::readIfOwed, Qt::QueuedConnection);
    // A cleared session error also settles an owed read, not only the race queue's answer.
    connect(&modules_.DBConnections, &TDBSession::errorCleared, this, &TResultsSession::readIfOwed, Qt::QueuedConnection);
}

// =============================================================================================
// The race
// =============================================================================================

TRaceRecord& TResultsSession::Race() const { return modules_.RaceRecords.ThisRace; }
// RaceStatus, IsAuto and TimerRuns read the race record and the program port at each call and
// cache nothing.
int TResultsSession::RaceStatus() const { return Race().GetRaceStatus(); }
bool TResultsSession::IsAuto() const { return Race().IsAuto(); }
bool TResultsSession::TimerRuns() const { return program_.RaceTimerRuns(); }

// A start position that is absent or outside 1..6 gives 0, which AddLap, RecordFinishTime and
// CheckSailorsInActiveFlights take as an unknown flight and fill in through FlightFromSeries.
int TResultsSession::RowFlight(int row) const
{
    const int f = Row(row).Flight();
    return f >= 1 && f <= 6 ? f : 0;
}

// A flight outside 1..6 falls back to flight 1, so the index into aFlight_StartToD stays in range;
// FlightStart(0) returns flight 1's start.
QTime TResultsSession::FlightStart(int flight) const
{
    if (flight < 1 || flight > 6)
        flight = 1;
    return Race().aFlight_StartToD[std::size_t(flight)];
}

// Reads the positions as the grid holds them now, edits and codes included; LastPositionOf counts
// only all-digit ones, so positions "1", "DNF" and "3" give 3.
int TResultsSession::lastPosition() const
{
    QStringList positions;
    for (int r = 0; r < rows_.RowCount(); ++r)
        positions << Row(r).position;
    return LastPositionOf(positions);
}

// =============================================================================================
// Reloading the rows
// =============================================================================================

bool TResultsSession::ofThisRace(const TResultRow& row) const
{
    // A row belongs to the race when its event name, race number and date all match; the time of
    // day of the race's date is ignored.
    return row.eventName == Race().sEventName && row.raceNumber == Race().iRaceNumber && row.date == Race().dDateTime.date();
}

// Event name, race number and date joined by '#'; compared to tell whether the window changed
// races, for the opening marker and the eligibility cache.
QString TResultsSession::raceKey() const
{
    return Race().sEventName + QLatin1Char('#') + QString::number(Race().iRaceNumber) + QLatin1Char('#')
           + Race().dDateTime.date().toString(QStringLiteral("yyyy-MM-dd"));
}

// The marker is cleared first so a failed load leaves none behind; lastReloadRead_ is reset
// because Reload sets it only once it reaches the read, so a Reload refused as already running
// also counts as not read.
bool TResultsSession::LoadForOpening(QString& why)
{
    loadedForOpening_.clear();
    lastReloadRead_ = false;
    Reload();
    if (!lastReloadRead_) {
        why = QStringLiteral("the score sheet could not be read: ") + modules_.DBConnections.FailureText();
        LogMsg(QStringLiteral("*** Results not opened: ") + why, 0);
        return false;
    }
    // Remembers which race was read, so the ReloadForOpening that follows does not read the same
    // rows a second time.
    loadedForOpening_ = raceKey();
    return true;
}

// Skips the read only when LoadForOpening just read this same race; the marker is cleared in both
// cases, so it saves at most one read.
void TResultsSession::ReloadForOpening()
{
    const bool loaded = !loadedForOpening_.isEmpty() && loadedForOpening_ == raceKey();
    loadedForOpening_.clear();
    if (!loaded)
        Reload();
}

void TResultsSession::Reload()
{
    // A Reload started from inside a Reload (through a signal or RetryPendingWrites) returns at
    // once instead of reading twice.
    if (reloading_)
        return;
    reloading_ = true;
    // Whatever happens, the next reload is not refused.
    const std::unique_ptr<bool, void (*)(bool*)> reloadEnds(&reloading_, [](bool* on) { *on = false; });
    const quint32 t0 = GetTickMs();

    // Results not yet in the score sheet are written first; those that still cannot be written
    // are kept over the rows read back, so a finish is never lost by a reload.
    RetryPendingWrites();
    // After the retry, rows still modified are those that failed or wait on the queue. Rows of
    // this race are kept to be laid over the rows read back; another race's rows not already
    // queued move to otherRacePending_, because the rows read now replace them.
    std::vector<TResultRow> kept;
    for (int r = 0; r < rows_.RowCount(); ++r) {
        const TResultRow& row = rows_.Row(r);
        if (!row.modified)
            continue;
        if (ofThisRace(row))
            kept.push_back(row);
        else if (!queued_.contains(rowKey(row)))
            otherRacePending_.push_back(row);   // still written as soon as the database answers
    }

    try {
        // Returns the number of records of the race; LastReadOk tells apart a read that worked
        // from one that did not.
        const int n = modules_.ScoreSheet.OpenResultTblForRace(Race());
        lastReloadRead_ = modules_.ScoreSheet.LastReadOk();
        if (lastReloadRead_)
            readClassOrder();
        // Read now, or owed again when the database did not answer (a refresh refused for unsaved
        // changes is not the database's doing, and is not tried again by itself).
        readOwed_ = !lastReloadRead_ && Race().iRaceNumber > 0 &&
                    (!modules_.ScoreSheet.cds_scoresheet.active() || modules_.DBConnections.OutageShown());
        if (!modules_.ScoreSheet.cds_scoresheet.active()) {
            // The score sheet cannot be read: the rows shown stay as they are, unless they are
            // another race's, and are read again once the database answers.
            if (rows_.RowCount() > 0 && !ofThisRace(rows_.Row(0))) {
                rows_.SetRows({});
                position_ = 0;
            }
            Q_EMIT scoreSheetUnreadable(UnreadableText());
        } else if (n > 0) {
            // Finish groups are rebuilt only while no place has been handed out, so a reload
            // during finishing does not touch the group counts that choose the sounds.
            if (position_ == 0)
                Cr8FinishGrpList();
            // Order matters: the rows are loaded before the categories, and LoadCatHeaders must
            // name the columns before PutSailorCatsInGrid, which matches sailor categories to
            // column headers.
            LoadRecordsToGrid();
            dm4_.LoadCats(Race());
            LoadCatHeaders();
            Q_EMIT categoriesLoaded();
            PutSailorCatsInGrid();
        } else {
            rows_.SetRows({});
            position_ = 0;
        }
        // Kept rows replace read rows with the same key, so an unsaved finish survives the reload;
        // position_ is raised to cover them, e.g. a kept "12" over a score sheet whose highest is
        // 11 makes the next finish 13.
        if (!kept.empty()) {
            for (int r = 0; r < rows_.RowCount(); ++r)
                for (const TResultRow& k : kept)
                    if (rowKey(rows_.Row(r)) == rowKey(k))
                        rows_.UpdateRow(r, [&](TResultRow& row) { row = k; });
            position_ = std::max(position_, lastPosition());
        }
        // Eligibility is asked only after a good read, and owed reads are recorded after the kept
        // rows are laid in.
        if (lastReloadRead_)
            readEligibility();
        if (readOwed_)
            oweRead(modules_.DBConnections.FailureText());
    } catch (const std::exception& e) {
        LogMsg(QStringLiteral("*** Exception loading the score sheet: ") + QString::fromUtf8(e.what()), 0);
    }
    Q_EMIT rowsReloaded();
    markPending();

    // TicksSince allows for the tick counter wrapping between the two readings; a load over 200 ms
    // is logged as a warning at level 1.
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
    // position_ starts from 0 and is set from the positions read at the end, so a finish given
    // before the load does not carry over.
    position_ = 0;
    platform::ClientDataSet& cds = modules_.ScoreSheet.cds_scoresheet;
    std::vector<TResultRow> rows;
    rows.reserve(std::size_t(cds.recordCount()));
    QStringList positions;
    // A NULL or invalid field becomes nullopt rather than 0, so an empty lap or elapsed time stays
    // apart from a real zero.
    const auto number = [&cds](const char* field) {
        const QVariant v = cds.fieldValue(QLatin1String(field));
        return v.isNull() || !v.isValid() ? std::optional<int>() : std::optional<int>(v.toInt());
    };
    // A flag is present only when its field holds a number, and then true for anything but 0.
    const auto flag = [&number](const char* field) {
        const std::optional<int> n = number(field);
        return n ? std::optional<bool>(*n != 0) : std::optional<bool>();
    };
    const auto text = [&cds](const char* field) { return cds.asString(QLatin1String(field)); };
    for (cds.first(); !cds.eof(); cds.next()) {
        TResultRow row;
        row.eventName = text("rcsEventName");
        row.date = cds.fieldValue(QStringLiteral("rcsDate")).toDate();
        row.raceNumber = number("rcsRaceNumber").value_or(0);
        row.series = text("rcsSeries");
        row.startPosition = number("rcsStartPosition");
        row.boatClass = text("rcsClass");
        row.sailNumber = text("rcsSailNumber");
        row.helmName = text("rcsHelmName");
        row.singleHanded = flag("rcsSingleHanded");
        row.signedOn = flag("rcsSignedOn");
        row.started = flag("rcsStarted");
        row.retired = flag("rcsRetired");
        // Fields rcsLap1..rcsLap6 fill lapSecs[0]..lapSecs[5].
        for (int lap = 1; lap <= 6; ++lap)
            row.lapSecs[std::size_t(lap - 1)] = number(QStringLiteral("rcsLap%1").arg(lap).toLatin1().constData());
        const QVariant finish = cds.fieldValue(QStringLiteral("rcsFinishTime"));
        // A NULL finish time becomes an invalid QTime, which RecordFinishTime reads as no earlier
        // finish.
        row.finishTime = finish.isNull() ? QTime() : finish.toTime();
        row.position = text("rcsPosition");
        row.elapsed = number("rcsElapsed");
        row.crewName = text("rcsCrewName");
        row.club = text("rcsClub");
        row.laps = number("rcsLaps");
        // The group comes from groups_ as they stand before this load; Cr8FinishGrpList regroups
        // every row when the groups are rebuilt.
        row.finishGroup = groups_.CalcFinishGroup(row.series);
        positions << row.position;
        rows.push_back(std::move(row));
    }
    // The loop leaves the cursor past the last record; it is put back on the first one for the
    // dataset's other users.
    cds.first();
    rows_.SetRows(std::move(rows));
    // SetRowState reads the row from rows_, so it runs after SetRows.
    for (int r = 0; r < rows_.RowCount(); ++r)
        SetRowState(r);
    position_ = LastPositionOf(positions);
    Q_EMIT rowsLoaded();

    // Start times known but missing in the record: read them once.
    if (Race().HasActualStarts()) {
        // Flights 1 to 5 that have a name but no known start time trigger one fetch of all start
        // times, then the loop stops.
        for (int f = 1; f <= 5; ++f) {
            if (!Race().aFlights[std::size_t(f)].trimmed().isEmpty() && !HasStartTime(Race().aFlight_StartToD[std::size_t(f)])) {
                modules_.RaceState.FetchFlightStartTimes(Race());
                break;
            }
        }
    }
    // Signalled whether or not a fetch was made, so the window shows the start times as the race
    // record holds them.
    Q_EMIT startTimesChanged();
    return true;
}

void TResultsSession::EntriesChanged()
{
    if (reloading_)
        return;
    // While the race's own writes wait for the server (slow, hung or gone), the read would wait on
    // the window's connection too: it is owed, and done once the database answers.
    if (databaseAway()) {
        oweRead(QStringLiteral("the database is not answering"));
        return;
    }
    // An earlier read failed: the rows are read whole.
    if (readOwed_) {
        Reload();
        return;
    }
    platform::ClientDataSet& cds = modules_.ScoreSheet.cds_scoresheet;
    if (!cds.active())
        return;
    // Unwritten rows go first so the refresh does not read back values older than the grid's.
    if (PendingRows() > 0)
        RetryPendingWrites();
    // A refused refresh owes a read only when the dataset closed or an outage is shown; otherwise
    // the grid is left as it is.
    if (!modules_.ScoreSheet.Refresh() && (!cds.active() || modules_.DBConnections.OutageShown())) {
        oweRead(modules_.DBConnections.FailureText());
        return;
    }
    const int rows = rows_.RowCount();
    // An empty grid counts as current; otherwise the last row must be Live and the grid must hold
    // at least as many rows as records, e.g. 10 rows against 11 records makes a Reload.
    const bool current = rows == 0 || (LastRowLoaded() && rows >= cds.recordCount());
    if (!current)
        Reload();
}

bool TResultsSession::databaseAway() const
{
    const TDBWorkQueue& work = modules_.DBConnections.RaceWork;
    // Away means the queue is in use and either stalled or still holding writes.
    return work.Active() && (work.Stalled() || work.Pending() > 0);
}

// Rows are reopened or closed from the race's state even though nothing was read, so taps follow a
// flight start while the server is away.
void TResultsSession::oweRead(const QString& why)
{
    readOwed_ = true;
    LogMsg(QStringLiteral("    (INFO: results grid not refreshed (") + why + QStringLiteral("): read again as soon as the database answers"),
           1);
    // Whether a row takes a result follows the race (a flight started), not the server.
    for (int r = 0; r < rows_.RowCount(); ++r)
        SetRowState(r);
}

void TResultsSession::readIfOwed()
{
    // Nothing is read while a reload runs, the queue is still away or the session has ended;
    // readOwed_ stays set so a later answer tries again.
    if (!readOwed_ || reloading_ || databaseAway() || modules_.DBConnections.SessionEnded())
        return;
    LogMsg(QStringLiteral("    (INFO: the database answers again: the results grid is read again"), 1);
    Reload();
}

// Compares counts only: a record changed in place with the count unchanged is not seen.
bool TResultsSession::RowsOutOfDate() const
{
    const platform::ClientDataSet& cds = modules_.ScoreSheet.cds_scoresheet;
    return cds.active() && rows_.RowCount() != cds.recordCount();
}

bool TResultsSession::LastRowLoaded() const
{
    // An empty grid is never counted as loaded.
    return rows_.RowCount() > 0 && rows_.Row(rows_.RowCount() - 1).stage == TRowStage::Live;
}

// Out-of-range rows are ignored. A position other than blank or "0", number or code, locks the row
// as a result; otherwise it is live, and unlocked, once a flight has started, in a manual race
// from rsReady on, or when the race is abandoned.
void TResultsSession::SetRowState(int row)
{
    if (row < 0 || row >= rows_.RowCount())
        return;
    const QString pos = Row(row).position.trimmed();
    const int status = RaceStatus();
    const bool manual = !IsAuto();
    const bool flightStarted = modules_.RaceModel.FlightHasStarted;
    rows_.UpdateRow(row, [&](TResultRow& r) {
        if (!pos.isEmpty() && pos != QLatin1String("0")) {
            r.locked = true;
            r.stage = TRowStage::Closed;
            return;
        }
        const bool live = flightStarted || (manual && status >= rsReady) || status == rsAbandoned;
        r.locked = !live;
        r.stage = live ? TRowStage::Live : TRowStage::Closed;
    });
}

// A row with 10000 elapsed seconds or more (2:46:40) shows an empty finish; the others show their
// own finish, because nullopt means no text overrides it.
void TResultsSession::UpdateGridFinishDisplay()
{
    for (int r = 0; r < rows_.RowCount(); ++r)
        update(r, [](TResultRow& row) {
            row.finishShownAs = row.elapsed.value_or(0) >= 10000 ? std::optional<QString>(QString()) : std::nullopt;
        });
}

void TResultsSession::readClassOrder()
{
    // Read once per session after it succeeds; a failure leaves classOrderRead_ false, so the next
    // good Reload asks again.
    if (classOrderRead_)
        return;
    // Only a tie-break of the search: without it the rows keep their plain order.
    classOrderRead_ = modules_.Programme.ReadClassesToList(classOrder_);
    if (!classOrderRead_)
        LogMsg(QStringLiteral("    (INFO: the order of the adopted classes could not be read (") +
                   modules_.DBConnections.FailureText() + QStringLiteral("): the search breaks no tie by class until it is"),
               1);
}

void TResultsSession::readEligibility()
{
    // The cache belongs to one race; a change of race key empties it.
    if (eligibilityRace_ != raceKey()) {
        eligibility_.clear();
        eligibilityRace_ = raceKey();
    }
    // Classes are compared upper-cased and asked once each per call; only rows without a known
    // flight need eligibility, and asking stops as soon as the server is seen not answering.
    QSet<QString> asked;
    for (int r = 0; r < rows_.RowCount() && !modules_.DBConnections.ServerNotAnswering(); ++r) {
        const QString cls = Cell(cClass, r).trimmed();
        const QString key = cls.toUpper();
        if (RowFlight(r) != 0 || cls.isEmpty() || eligibility_.contains(key) || asked.contains(key))
            continue;
        asked.insert(key);
        std::vector<QStringList> rows;
        // A class whose rows cannot be read is not cached, so the next readEligibility asks for it
        // again.
        if (program_.EligibleInfo(Race().sEventName, cls, rows))
            eligibility_.insert(key, std::move(rows));
    }
}

// =============================================================================================
// Writing to the score sheet
// =============================================================================================

namespace {

// The five key columns, in the order rowStatement builds st.key and WriteBackJournal reads the key
// back.
const QString kRowWhere = QStringLiteral(
    " WHERE rcsEventName = ? AND rcsDate = ? AND rcsRaceNumber = ? AND rcsClass = ? AND rcsHelmName = ?");
// The fourteen result columns; rowStatement's values follow exactly this order, as
// scoreSheetValues and holdsValues rely on.
const QString kRowSet = QStringLiteral(
    "rcsSeries = ?, rcsStartPosition = ?, rcsStarted = ?, rcsRetired = ?, rcsLap1 = ?, rcsLap2 = ?,"
    " rcsLap3 = ?, rcsLap4 = ?, rcsLap5 = ?, rcsLap6 = ?, rcsFinishTime = ?, rcsPosition = ?,"
    " rcsElapsed = ?, rcsLaps = ?");
// The values of a row's statement: those of kRowSet, then those of kRowWhere.
constexpr int kRowSetValues = 14;
constexpr int kRowKeyValues = 5;

// The row's result columns as the score sheet holds them, in kRowSet's order; nullopt when the
// row is no longer there.
std::optional<QVariantList> scoreSheetValues(platform::Connection& c, const QVariantList& key)
{
    // The column list is kRowSet with each " = ?" removed, so "rcsSeries = ?, rcsStartPosition =
    // ?" becomes "rcsSeries, rcsStartPosition"; only the first matching record is compared.
    const platform::DbRows rows =
        c.select(QStringLiteral("SELECT ") + QString(kRowSet).remove(QStringLiteral(" = ?")) + QStringLiteral(" FROM tblracescoresheet") + kRowWhere, key);
    if (rows.empty())
        return std::nullopt;
    return QVariantList(rows.rows[0].begin(), rows.rows[0].end());
}

// The score sheet holds these result values already (times to the second, numbers as numbers).
bool holdsValues(const QVariantList& held, const QVariantList& values)
{
    // Values are compared as text, with times as HH:mm:ss, so the number 5 and the text "5" agree;
    // NULL matches only NULL, so NULL against "" differs.
    auto text = [](const QVariant& v) {
        return v.metaType().id() == QMetaType::QTime ? v.toTime().toString(QStringLiteral("HH:mm:ss")) : v.toString();
    };
    for (int i = 0; i < kRowSetValues; ++i) {
        const QVariant& a = held.value(i);
        const QVariant& b = values.value(i);
        if (a.isNull() != b.isNull() || (!a.isNull() && text(a) != text(b)))
            return false;
    }
    return true;
}
} // namespace

TResultsSession::TRowStatement TResultsSession::rowStatement(const TResultRow& r)
{
    // One statement by the row's key, of the result columns only: the row is written whole or not
    // at all, and what the sign-on station changed meanwhile (crew, club) is left as it is.
    TRowStatement st;
    // Params hold the 14 set values then the 5 key values; the journal keeps this list whole, and
    // WriteBackJournal splits it at kRowSetValues.
    st.set = kRowSet;
    st.params << r.series << valueOr(r.startPosition) << valueOr(r.started) << valueOr(r.retired);
    for (const std::optional<int>& lap : r.lapSecs)
        st.params << valueOr(lap);
    st.params << timeValue(r.finishTime) << positionValue(r.position) << noneWhenZero(r.elapsed) << valueOr(r.laps);
    // The key keeps class and helm as they are in the row, while rowKey upper-cases them to match
    // rows.
    st.key = {r.eventName, r.date, r.raceNumber, r.boatClass, r.helmName};
    st.params << st.key;
    return st;
}

namespace {

// The row's statement on a connection; false when the row is no longer in the score sheet.
bool updateScoreSheetRow(platform::Connection& c, const QString& set, const QVariantList& key, const QVariantList& params)
{
    // Counting first tells a row that is gone from an update that changed nothing; the UPDATE runs
    // only when the key matches a record.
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
    // WithRetries runs the update on a connection; its failure is reported as Failed with the
    // database's message, otherwise the row was Written or is Gone.
    const bool ok = modules_.DBConnections.WithRetries(
        [&](platform::Connection& c) { exists = updateScoreSheetRow(c, st.set, st.key, st.params); }, nullptr, &error);
    if (!ok) {
        why = error.message();
        return WriteResult::Failed;
    }
    return exists ? WriteResult::Written : WriteResult::Gone;
}

QString TResultsSession::rowKey(const TResultRow& r)
{
    // Event, date, race number, class and helm joined by '|', class and helm upper-cased, so helm
    // "Ann" and "ANN" give the same key; rowQueued reads the helm back as the fifth field.
    return QStringList{r.eventName, r.date.toString(QStringLiteral("yyyy-MM-dd")), QString::number(r.raceNumber),
                       r.boatClass.toUpper(), r.helmName.toUpper()}
        .join(QLatin1Char('|'));
}

int TResultsSession::rowOfKey(const QString& key) const
{
    // Returns the first row with the key, or -1 when the grid no longer holds it, e.g. after a
    // reload of another race.
    for (int r = 0; r < rows_.RowCount(); ++r)
        if (rowKey(rows_.Row(r)) == key)
            return r;
    return -1;
}

// While the race's queue is in use, writes go through it rather than straight to the database.
bool TResultsSession::queueActive() const { return modules_.DBConnections.RaceWork.Active(); }

void TResultsSession::queueRow(int row, qint64 journaled)
{
    // The row as it is now goes on the queue: a tap is never held by the server, and its values
    // (the second of the tap) are those written, in the order of the taps.
    const TResultRow& r = rows_.Row(row);
    const QString key = rowKey(r);
    const TRowStatement st = rowStatement(r);
    // queued_ holds each key's journal ids in the order written; rowQueued takes them from the
    // front as the queue answers.
    queued_[key].push_back(journaled);
    // The write runs off the UI thread; the QPointer lets the answer be dropped when the session
    // was destroyed meanwhile.
    const QPointer<TResultsSession> self(this);
    modules_.DBConnections.RaceWork.Write(kQueuedRow + key, [self, key, st](platform::Connection& c, int) {
        const bool exists = updateScoreSheetRow(c, st.set, st.key, st.params);
        // Answered on the UI thread, where the session is looked for.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, key, exists] {
                // Posted to the application object so rowQueued runs on the UI thread, where rows_
                // is changed.
                if (self)
                    self->rowQueued(key, exists ? WriteResult::Written : WriteResult::Gone, QString());
            },
            Qt::QueuedConnection);
    });
}

void TResultsSession::rowQueued(const QString& key, WriteResult result, const QString& why)
{
    // The queue answers a row's writes in the order they were made; each is done with in the
    // journal (a refused one was said, and cannot be written later either).
    if (auto it = queued_.find(key); it != queued_.end()) {
        journal_.Done(it->front());
        it->pop_front();
        if (it->empty())
            queued_.erase(it);
    }
    const int row = rowOfKey(key);
    switch (result) {
    case WriteResult::Written:
        // The row stays modified while a later write of the same key is still queued; e.g. with
        // two taps queued, the first answer leaves it pending until the second.
        if (row >= 0 && !queued_.contains(key))
            rows_.UpdateRow(row, [](TResultRow& r) { r.modified = false; });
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
        // A refused write is given up: the row is no longer counted as pending, and the officer is
        // told to enter the result again.
        if (row >= 0 && !queued_.contains(key))
            rows_.UpdateRow(row, [](TResultRow& r) { r.modified = false; });
        Q_EMIT problemFound(QStringLiteral("Error writing record to scoresheet: ") + why + QStringLiteral("\n\rThe result of ") +
                            ShownName(row >= 0 ? Cell(cHelmName, row) : helm) +
                            QStringLiteral(" was NOT stored: check it in the score sheet and enter it again."));
        break;
    }
    }
    markPending();
}

// A row no longer in the score sheet is not written again: modified is cleared and
// entriesOutOfDate asks the window to refresh.
void TResultsSession::rowGone(int row, bool showErrors)
{
    // Signed off at the sign-on station meanwhile: there is nothing left to write to.
    LogMsg(QStringLiteral("FindScoreTblRecords, NOT FOUND, close/open..."), 0);
    platform::ClientDataSet& cds = modules_.ScoreSheet.cds_scoresheet;
    // The dataset is closed and reopened only when it holds no unsaved changes and is not busy, so
    // no other edit is thrown away.
    if (cds.changeCount() == 0 && !cds.busy()) {
        cds.close();
        modules_.DBConnections.DoRefreshCDS(cds);
    }
    rows_.UpdateRow(row, [](TResultRow& r) { r.modified = false; });
    Q_EMIT entriesOutOfDate();
    if (showErrors)
        Q_EMIT problemFound(QStringLiteral("Error writing record to scoresheet: ") + shownCell(cHelmName, row) +
                            QStringLiteral(" (sail ") + shownCell(cSailNumber, row) +
                            QStringLiteral(") is no longer in the score sheet (signed off at the sign-on station?). "
                                           "Press Refresh to see the entries as they are now."));
}

TResultsSession::WriteResult TResultsSession::writeRow(int row, bool showErrors)
{
    if (row < 0 || row >= rows_.RowCount())
        return WriteResult::Failed;
    // Not yet in the score sheet (a change made for this write may have said so already).
    if (!rows_.Row(row).modified)
        rows_.UpdateRow(row, [](TResultRow& r) { r.modified = true; });
    // On disk before the tap is shown as kept: a program that dies now loses nothing.
    const qint64 journaled = journal_.Keep(rowKey(rows_.Row(row)), rowStatement(rows_.Row(row)).params);
    if (journaled == 0 && !std::exchange(journalFailureTold_, true))
        Q_EMIT problemFound(QStringLiteral("The results journal ") + journal_.Path() +
                            QStringLiteral(" could not be written: results are kept only in this window until the database "
                                           "has them, and would be lost if the program stopped now."));
    else if (journaled != 0)
        journalFailureTold_ = false;
    // A queued write is left to rowQueued: the journal entry and the modified flag are settled
    // when the queue answers.
    if (queueActive()) {
        queueRow(row, journaled);
        markPending();
        return WriteResult::Queued;
    }
    const QString failText = QStringLiteral("Error writing record to scoresheet: ");
    const QString helm = Cell(cHelmName, row);
    const QString who = shownCell(cHelmName, row) + QStringLiteral(" (sail ") + shownCell(cSailNumber, row) + QStringLiteral(")");
    // While the database is away the race officer is told once; the error line counts the rest.
    const bool firstFailure = PendingRows() <= 1;
    QString why;
    const WriteResult result = writeValues(rows_.Row(row), why);
    switch (result) {
    case WriteResult::Written:
        // A row written or gone settles its journal entry; a failed one keeps it, so the result
        // survives the program stopping.
        journal_.Done(journaled);
        rows_.UpdateRow(row, [](TResultRow& r) { r.modified = false; });
        break;
    case WriteResult::Gone:
        journal_.Done(journaled);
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

// Unsaved dataset changes are written first and the dataset refreshed, then the cursor is placed
// on the row's record by its key; a record not found closes and reopens the dataset and gives
// false.
bool TResultsSession::FindScoreTblRecord(int row)
{
    if (row < 0 || row >= rows_.RowCount())
        return false;
    TScoreSheet& sheet = modules_.ScoreSheet;
    platform::ClientDataSet& cds = sheet.cds_scoresheet;
    const TResultRow& r = Row(row);
    const QVariantList key = {r.eventName, r.date, r.raceNumber, r.boatClass, r.helmName};
    try {
        if (cds.changeCount() > 0 && !sheet.DoUpdateScoreSheet())
            return false;
        if (!modules_.DBConnections.DoRefreshCDS(cds))
            return false;
        if (cds.locate(TScoreSheet::KeyFields, key))
            return true;
        LogMsg(QStringLiteral("FindScoreTblRecords, NOT FOUND, close/open..."), 0);
        cds.close();
        modules_.DBConnections.DoRefreshCDS(cds);
        return false;
    } catch (const std::exception&) {
        // The key's five values are logged and the exception thrown on to the caller.
        LogMsg(QStringLiteral("FindScoreTblRecord Exception, params = ") + key[0].toString() + QLatin1Char(',') +
                   key[1].toString() + QLatin1Char(',') + key[2].toString() + QLatin1Char(',') + key[3].toString() +
                   QLatin1Char(',') + key[4].toString(),
               0);
        throw;
    }
}

bool TResultsSession::WriteRowToScoreSheet(int row)
{
    const WriteResult w = writeRow(row, true);
    // A queued write counts as success; Failed and Gone give false, while the log line and
    // rowWritten follow in every case.
    const bool ok = w == WriteResult::Written || w == WriteResult::Queued;
    LogMsg(QStringLiteral("    Grid update for Helm:") + Cell(cHelmName, row) + QStringLiteral(" (Position: ") +
               Cell(cPosition, row) + QStringLiteral(") #Laps:") + Cell(cLaps, row) + QStringLiteral(", FinishElapsed:") +
               Cell(cElapsed, row) + QStringLiteral(", FinishTime:") + Cell(cFinishTime, row),
           2);
    Q_EMIT rowWritten(row);
    return ok;
}

bool TResultsSession::UpdateLapTime(int n, int row)
{
    // A lap change marks the boat started and not retired and sets its lap count n before the
    // write.
    update(row, [n](TResultRow& r) {
        r.started = true;
        r.retired = false;
        r.laps = n;
    });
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
    // A finish written this way marks the boat started and not retired; position and times are as
    // the row already holds them.
    update(row, [](TResultRow& r) {
        r.started = true;
        r.retired = false;
    });
    return writeFinish(row);
}

bool TResultsSession::writeFinish(int row)
{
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
    // An empty finish time logs as NULL, and so does an empty or "0" elapsed time.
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
    const bool away = modules_.DBConnections.RaceWork.Stalled();
    // Another race's unwritten rows all count; a modified row counts unless its write is on the
    // queue, and a queued one counts too while the queue is stalled, e.g. 2 modified rows with 1
    // queued on an answering queue give 1.
    int n = int(otherRacePending_.size());
    for (int r = 0; r < rows_.RowCount(); ++r) {
        const TResultRow& row = rows_.Row(r);
        n += row.modified && (away || !queued_.contains(rowKey(row))) ? 1 : 0;
    }
    return n;
}

void TResultsSession::RetryPendingWrites()
{
    bool away = false;
    // Rows already queued are left to the queue; the first write that fails stops all further
    // tries, since the database is taken as away.
    for (int r = 0; r < rows_.RowCount() && !away; ++r)
        if (rows_.Row(r).modified && !queued_.contains(rowKey(rows_.Row(r))) && writeRow(r, false) == WriteResult::Failed)
            away = true;   // the database is still away: try again later
    // Results of a race the window no longer shows.
    for (auto it = otherRacePending_.begin(); it != otherRacePending_.end() && !away;) {
        QString why;
        const WriteResult w = writeValues(*it, why);
        if (w == WriteResult::Failed) {
            away = true;
            break;
        }
        if (w == WriteResult::Gone)
            LogMsg(QStringLiteral("*** Result of ") + it->helmName + QStringLiteral(" not written: no longer in the score sheet"), 0);
        // A row written or gone settles the newest journal entry of its key and leaves the list; a
        // failed one stays for the next try.
        journal_.Done(journal_.Newest(rowKey(*it)));
        it = otherRacePending_.erase(it);
    }
    markPending();
}

void TResultsSession::WriteBeforeClosing()
{
    try {
        if (modules_.ScoreSheet.cds_scoresheet.active()) {
            RetryPendingWrites();
            // Dataset changes are written too, after the pending rows; an exception skips both and
            // is only logged.
            modules_.ScoreSheet.DoUpdateScoreSheet();
        }
    } catch (const std::exception&) {
        LogMsg(QStringLiteral("Exception in Results.FormCloseQuery - skipped update of scoresheet on close"), 1);
    }
    // The officer is told how many results remain unwritten, and that they must not be recorded
    // again.
    if (const int n = PendingRows(); n > 0)
        Q_EMIT problemFound(QString::number(n) +
                            QStringLiteral(" result(s) could not be written to the score sheet (the database does not "
                                           "answer). They are kept and written as soon as it answers again: "
                                           "do not record them again."));
}

void TResultsSession::WriteBackJournal()
{
    // Nothing unwritten restarts the journal empty.
    const std::vector<TResultsJournal::Entry> open = journal_.Unwritten();
    if (open.empty()) {
        journal_.Restart({});
        return;
    }
    // Key values: event, date, race number, class, helm.
    auto who = [](const QVariantList& key) {
        return ShownName(key.value(4).toString()) + QStringLiteral(" (") + key.value(3).toString() + QStringLiteral(", ") +
               key.value(0).toString() + QStringLiteral(" race ") + key.value(2).toString() + QStringLiteral(")");
    };
    std::vector<TResultsJournal::Entry> keep;
    QStringList written, gone, notWritten;
    QString why;
    for (const TResultsJournal::Entry& e : open) {
        // An entry without exactly 19 values cannot be split into set values and key: it is
        // logged, the journal is flagged unusable, and the entry is dropped.
        if (e.values.size() != kRowSetValues + kRowKeyValues) {
            LogMsg(QStringLiteral("*** Results journal: a line of ") + e.key + QStringLiteral(" could not be read, skipped"), 0);
            journal_.Unusable();
            continue;
        }
        // mid(14) leaves the five key values, in kRowWhere's order.
        const QVariantList key = e.values.mid(kRowSetValues);
        // Once one could not be written, the later ones wait with it: they stay in order.
        if (!keep.empty()) {
            keep.push_back(e);
            notWritten << who(key);
            continue;
        }
        // A write that reached the score sheet before the program ended is not written or told again.
        enum class Back { Written, Held, Gone } back = Back::Gone;
        platform::DbError error;
        if (!modules_.DBConnections.WithRetries(
                [&](platform::Connection& c) {
                    const std::optional<QVariantList> held = scoreSheetValues(c, key);
                    if (!held)
                        back = Back::Gone;
                    else if (holdsValues(*held, e.values))
                        back = Back::Held;
                    else if (updateScoreSheetRow(c, kRowSet, key, e.values))
                        back = Back::Written;
                },
                nullptr, &error)) {
            // Only the message of the last failure is kept for the officer's text.
            why = error.message();
            keep.push_back(e);
            notWritten << who(key);
            continue;
        }
        if (back == Back::Written)
            written << who(key);
        else if (back == Back::Gone)
            gone << who(key);
        else
            LogMsg(QStringLiteral("    (INFO: Results journal: already in the score sheet: ") + who(key), 2);
    }
    // The journal is rewritten holding only the entries kept, in their order.
    journal_.Restart(keep);

    const QString lines = QStringLiteral("\n\r    ");
    QString text;
    // Each list opens its own paragraph; with nothing written, gone or kept (only entries already
    // held) nothing is signalled.
    if (!written.isEmpty())
        text += QStringLiteral("Results kept when Kestrel stopped last time were written to the score sheet now (") +
                QString::number(written.size()) + QStringLiteral("):") + lines + written.join(lines);
    if (!gone.isEmpty())
        text += (text.isEmpty() ? QString() : QStringLiteral("\n\r\n\r")) +
                QStringLiteral("Results kept when Kestrel stopped last time NOT written - the entry is no longer in the "
                               "score sheet (signed off?):") +
                lines + gone.join(lines);
    if (!notWritten.isEmpty())
        text += (text.isEmpty() ? QString() : QStringLiteral("\n\r\n\r")) +
                QStringLiteral("Results kept when Kestrel stopped last time could NOT be written now (") + why +
                QStringLiteral("); they stay kept and are written at the next start:") + lines + notWritten.join(lines);
    if (text.isEmpty())
        return;
    LogMsg(QStringLiteral("*** Results journal: ") + text, 0);
    Q_EMIT journalWrittenBack(text);
}

void TResultsSession::markPending()
{
    // Keeps the retry timer and the window's pending count in step with PendingRows after every
    // change.
    const int n = PendingRows();
    retryTimer_.SetEnabled(n > 0);
    Q_EMIT pendingWritesChanged(n);
}

// =============================================================================================
// Laps and finishes
// =============================================================================================

int TResultsSession::FlightFromSeries(int row)
{
    // What was read with the rows: a tap never waits for the server here.
    const QString cls = Cell(cClass, row).trimmed();
    // Eligibility comes from the cache readEligibility filled, and only when it is this race's.
    // The first entry naming the class with a start position other than 0 or blank sets the row's
    // series, flight and finish group.
    const auto read = eligibility_.constFind(cls.toUpper());
    if (eligibilityRace_ == raceKey() && read != eligibility_.cend()) {
        for (const QStringList& r : *read) {
            // cesEvent, cesSeries, cesStartPosition, cesClass, cesPreference
            if (r.size() >= 4 && r[3].compare(cls, Qt::CaseInsensitive) == 0 && r[2].trimmed() != QLatin1String("0")
                && !r[2].trimmed().isEmpty()) {
                const int flight = r[2].trimmed().toInt();
                update(row, [&](TResultRow& boat) {
                    boat.series = r[1];
                    boat.startPosition = flight;
                    boat.finishGroup = groups_.CalcFinishGroup(r[1]);
                });
                return flight;
            }
        }
    }
    // Without eligibility, the first flight whose clock shows more than 0 seconds is taken, else
    // flight 1; e.g. flight 1 not started and flight 2 running gives 2.
    for (int f = 1; f <= 6; ++f)
        if (modules_.RaceClock.FlightElapsed[std::size_t(f)].fSecs > 0)
            return f;
    return 1;
}

int TResultsSession::secondsSinceTap() const
{
    // HeldInputAgeMs is taken as how long the tap waited before it was handled; 0 when there is
    // none or the race timer is stopped.
    const qint64 age = modules_.DBConnections.CallRunner.HeldInputAgeMs();
    if (age <= 0 || !TimerRuns())
        return 0;
    // The race's seconds fall on the seconds of its time of day: those begun since the tap.
    const qint64 now = modules_.RaceClock.Now().toMSecsSinceEpoch();
    // Counts the whole-second boundaries passed since the tap, e.g. now at 10.2 s and a tap 500 ms
    // old gives 10 - 9 = 1 second.
    return int(now / 1000 - (now - age) / 1000);
}

void TResultsSession::AddLap(int row)
{
    if (row < 0 || row >= rows_.RowCount())
        return;
    const bool automatic = IsAuto();
    // In an automatic race, a lap on a finished boat (locked, with a numeric place or a finish
    // shown) needs the officer's Yes.
    if (automatic && rows_.Row(row).locked
        && (IsPositiveNumber(Cell(cPosition, row)) || !Cell(cFinishDisplay, row).isEmpty())) {
        if (!officer_.Confirm(QStringLiteral("This boat has Finished.. SURE you want to add a new Lap?")))
            return;
        Q_EMIT problemFound(QStringLiteral("Lap Added, you may need to UPDATE the Lap Time"));
    }
    int flight = RowFlight(row);
    if (flight == 0)
        flight = FlightFromSeries(row);
    flight = std::clamp(flight, 1, 6);
    // The flight's clock as it stood when the officer tapped.
    const int secs = modules_.RaceClock.FlightElapsed[std::size_t(flight)].fSecs - secondsSinceTap();
    // An automatic race records nothing when the clock reads exactly 0.
    if (automatic && secs == 0)
        return;
    // The count stops at 6: a seventh tap overwrites lap 6's time.
    const int laps = std::min(rows_.Row(row).Laps() + 1, 6);
    const bool manualTimes = modules_.RaceRecords.ManualMode || !automatic || !TimerRuns();
    const QString shownBefore = Cell(cLapTime, row);
    update(row, [&](TResultRow& r) {
        r.laps = laps;
        std::optional<int>& lapSecs = r.lapSecs[std::size_t(laps - 1)];
        // Automatic with time: the lap's seconds are set and the display follows them. Manual
        // times with a negative reading show the lap's own stored time, or nothing. Otherwise the
        // count rises and the text shown stays.
        if (automatic && secs > 0) {
            r.started = true;
            lapSecs = secs;
            r.lapTimeShownAs.reset();
        } else if (manualTimes && secs < 0) {
            // The lap's own time, nothing when it has none.
            r.lapTimeShownAs = lapSecs ? std::nullopt : std::optional<QString>(QString());
        } else {
            r.lapTimeShownAs = shownBefore;   // the count rises; the time shown stays
        }
    });
    // The window shows the tap before the write, which may wait on the database.
    Q_EMIT rowRecorded(row);
    UpdateLapTime(laps, row);
}

void TResultsSession::RecordFinishTime(int row)
{
    if (row < 0 || row >= rows_.RowCount())
        return;
    const QString prefix = QStringLiteral("# RecordFinishTime and Position for Helm:") + Cell(cHelmName, row) +
                           QStringLiteral(" Sail:") + Cell(cSailNumber, row);
    // A locked row, with a result already or before any start, is refused with the reason
    // finishRefusedBecause gives.
    if (rows_.Row(row).locked) {
        LogMsg(prefix + QStringLiteral(" EXIT - row is readonly"), 2);
        Q_EMIT tapRefused(QStringLiteral("Finish NOT recorded for ") + shownCell(cHelmName, row) + QStringLiteral(" (sail ") +
                          shownCell(cSailNumber, row) + QStringLiteral("): ") + finishRefusedBecause(row));
        return;
    }
    // Whether the row had a finish before this tap decides, in NextFinishSound, whether the sound
    // plays.
    const bool hadFinish = Row(row).finishTime.isValid();
    const QString pos = Row(row).position.trimmed();
    // The next place, unless the row has one.
    QString place = pos.isEmpty() || pos == QLatin1String("0") ? QString::number(++position_) : QString();
    try {
        int flight = RowFlight(row);
        if (flight == 0)
            flight = FlightFromSeries(row);
        flight = std::clamp(flight, 1, 6);
        // The flight's clock as it stood when the officer tapped.
        const int secs = modules_.RaceClock.FlightElapsed[std::size_t(flight)].fSecs - secondsSinceTap();
        const bool timed = TimerRuns();
        // With the timer running, a clock under 1 second means the flight has not started: the
        // place handed out is taken back.
        if (timed && secs < 1) {
            update(row, [](TResultRow& r) { r.position.clear(); });
            --position_;
            LogMsg(QStringLiteral("RecordFinishTime: Flight has NOT yet started - clear it"), 3);
            Q_EMIT tapRefused(QStringLiteral("Finish NOT recorded for ") + shownCell(cHelmName, row) + QStringLiteral(" (sail ") +
                              shownCell(cSailNumber, row) + QStringLiteral("): flight ") + QString::number(flight) +
                              QStringLiteral(" has not started yet."));
            return;
        }
        // A pursuit or manual race takes the order of finishing only; otherwise the flight's clock
        // gives the time. Without the race timer only the place is given.
        const bool timeCleared = timed && (Race().IsPursuit() || !IsAuto());
        const bool clocked = timed && !timeCleared;
        // FinishTimeOfDay adds the seconds to the flight's start and wraps past midnight, e.g.
        // 14:00:00 plus 3725 s gives 15:02:05.
        const QTime finish = clocked ? FinishTimeOfDay(FlightStart(flight), secs) : QTime();
        // The finish changes the row once: its place, its time, started, closed as a result, and
        // not yet in the score sheet.
        update(row, [&](TResultRow& r) {
            if (!place.isEmpty())
                r.position = place;
            if (timeCleared) {
                r.finishTime = QTime();
                r.finishShownAs = QString();
                r.elapsed = 0;
            } else if (clocked) {
                r.elapsed = secs;
                r.finishTime = finish;
                r.finishShownAs.reset();
            }
            r.started = true;
            r.retired = false;
            r.locked = true;
            r.stage = TRowStage::Closed;
            r.modified = true;
        });
        // The place was given to the row, so the catch below must not give it again.
        place.clear();
        if (timeCleared)
            LogMsg(prefix + QStringLiteral("(Position ") + QString::number(position_) +
                       QStringLiteral(", (Manual/Pursuit Mode, so time cleared)"),
                   3);
        else if (clocked)
            LogMsg(prefix + QStringLiteral("(Position:") + QString::number(position_) + QStringLiteral("), ElapsedTime:") +
                       SecsText(secs) + QStringLiteral(", at FinishTime:") + finish.toString(QStringLiteral("HH:mm:ss")),
                   1);
        writeFinish(row);
        Q_EMIT rowRecorded(row);
    } catch (const std::exception& e) {
        const QString shown = Cell(cFinishDisplay, row);
        update(row, [&](TResultRow& r) {
            if (!place.isEmpty())
                r.position = place;
            r.elapsed = 0;
            r.finishShownAs = shown;   // the finish shown stays
        });
        WriteLogLine(QStringLiteral("###  RecordFinishTime Exception: ") + QString::fromUtf8(e.what()));
        SetRowState(row);
    }
    // A row with no group (below 0) sounds as the UNKNOWN group 0; the group's count advances only
    // when a sound is returned.
    const int group = std::max(0, Row(row).finishGroup);
    switch (NextFinishSound(groups_, group, hadFinish, modules_.Sounds.WantFinishSounds(), RaceStatus())) {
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
    // Signalled after every tap that got this far, including one whose update threw.
    Q_EMIT finishRecorded(row);
}

QString TResultsSession::shownCell(int col, int row) const
{
    // What a helm typed may turn the direction of text: isolated, it cannot reorder the notice.
    return ShownName(Cell(col, row));
}

QString TResultsSession::finishRefusedBecause(int row) const
{
    // The reasons are tried in order: a result already there, no flight started in an automatic
    // race, otherwise a manual race not yet under way.
    const QString pos = Row(row).position.trimmed();
    if (!pos.isEmpty() && pos != QLatin1String("0"))
        return QStringLiteral("it has a result already (") + pos + QStringLiteral(")");
    if (IsAuto())
        return QStringLiteral("no flight has started yet");
    return QStringLiteral("the race is not under way yet");
}

// Unlocks without writing; the next SetRowState locks the row again if it has a position.
void TResultsSession::OpenRowForEditing(int row)
{
    rows_.UpdateRow(row, [](TResultRow& r) {
        r.locked = false;
        r.stage = TRowStage::Live;
    });
}

bool TResultsSession::CheckSailorsInActiveFlights()
{
    QString problems;
    for (int r = 0; r < rows_.RowCount(); ++r) {
        // A row with no flight gets one from its series and is written at once, then checked like
        // the others.
        int flight = RowFlight(r);
        if (flight == 0) {
            Q_EMIT rowRecorded(r);
            flight = FlightFromSeries(r);
            LogMsg(QStringLiteral("PROBLEM CORRECTED: Set to Flight ") + QString::number(flight) +
                       QStringLiteral(", and Series:") + Cell(cSeries, r) + QStringLiteral("\r"),
                   1);
            WriteRowToScoreSheet(r);
        }
        // Every row whose flight race control has not made active is listed; any listed row
        // refuses disabling the flight.
        if (!program_.IsFlightActive(flight))
            problems += shownCell(cHelmName, r) + QStringLiteral(": Sailing ") + Cell(cClass, r) + QStringLiteral(" ") +
                        shownCell(cSailNumber, r) + QStringLiteral(": Flight ") + QString::number(flight) +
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
    // Returns Build's answer, whether any flight names a series, and regroups every row with the
    // new groups.
    const bool any = groups_.Build(Race().aFlights);
    for (int r = 0; r < rows_.RowCount(); ++r)
        update(r, [this](TResultRow& row) { row.finishGroup = groups_.CalcFinishGroup(row.series); });
    return any;
}

void TResultsSession::CreateFinishGrps()
{
    // Without groups every finish falls in the UNKNOWN group, which the warning says may change
    // the sounds.
    if (!Cr8FinishGrpList())
        Q_EMIT problemFound(QStringLiteral("*** WARNING - No finish groups from either Flight names or rcsPosition column in "
                                           "tblScoreSheet\n\rThis may affect the automatic finishing klaxon/bell sounds!"));
}

void TResultsSession::SoundKlaxon(int n)
{
    // Queues n klaxon noises one after another.
    for (int i = 0; i < n; ++i)
        modules_.Sounds.AddNoises(QStringLiteral("KNE"));
}

void TResultsSession::SoundBell(int n)
{
    // Queues n bell noises one after another.
    for (int i = 0; i < n; ++i)
        modules_.Sounds.AddNoises(QStringLiteral("BNE"));
}

void TResultsSession::ResetFinishes()
{
    // The next finish is place 1, and the groups are rebuilt at the next Reload, since that
    // happens while position_ is 0.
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
    // The position is upper-cased before comparing, so a code given in upper case matches in any
    // case; tapping the code a row holds clears it.
    if (Row(row).position.trimmed().toUpper() == code) {
        LogMsg(QStringLiteral(">>> User UNSET btn ") + code, 3);
        ClearPositionCode(row);
    } else {
        LogMsg(QStringLiteral(">>> User SET btn ") + code, 3);
        SetPositionCode(row, code);
    }
}

void TResultsSession::SetPositionCode(int row, const QString& code)
{
    const QString pos = Row(row).position.trimmed();
    const QString c = code.trimmed().toUpper();
    // A boat counts as started and not retired unless CodeFlags says otherwise for the code.
    int started = 1, retired = 0;
    CodeFlags(c, started, retired);
    rows_.UpdateRow(row, [&](TResultRow& r) {
        // A numeric place is remembered so ClearPositionCode can give it back; anything else is
        // forgotten.
        r.remembered = IsPositiveNumber(pos) ? pos : QString();
        r.position = c;
        r.started = started != 0;
        r.retired = retired != 0;
    });
    LogMsg(QStringLiteral(">>>  USER buttonPress: Setting Helm:") + Cell(cHelmName, row) + QStringLiteral(" FinishState to ") + c, 3);
    SetRowState(row);
    WriteRowToScoreSheet(row);
}

void TResultsSession::ClearPositionCode(int row)
{
    LogMsg(QStringLiteral(">>> User clears DNS/DNF/OCS/DUTY setting:"), 2);
    rows_.UpdateRow(row, [&](TResultRow& r) {
        // Gives back the remembered place, or blank, and reopens the row; SetRowState locks it
        // again when a place came back.
        r.position = r.remembered;
        r.remembered.clear();
        r.started = true;
        r.retired = false;
        r.locked = false;
    });
    SetRowState(row);
    WriteRowToScoreSheet(row);
}

void TResultsSession::UndoLap(int row)
{
    if (row < 0 || row >= rows_.RowCount())
        return;
    const int n = rows_.Row(row).Laps();
    // A boat with no laps is left alone.
    if (n <= 0)
        return;
    update(row, [n](TResultRow& r) {
        // The lap's seconds become 0 rather than empty, and the display follows the stored times
        // again.
        r.lapSecs[std::size_t(n - 1)] = 0;
        r.laps = n - 1;
        r.lapTimeShownAs.reset();
    });
    LogMsg(QStringLiteral(">>> USER Undo Lap"), 3);
    UpdateLapTime(n - 1, row);
}

void TResultsSession::UndoLastFinish(int row)
{
    // Only a locked row, one with a result, can be undone.
    if (row < 0 || row >= rows_.RowCount() || !rows_.Row(row).locked)
        return;
    const QString pos = Row(row).position.trimmed();
    // A position not starting with 1..9, such as a code, is cleared as a code instead of undoing a
    // finish.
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
    // In an automatic race that is not abandoned only the last place handed out can be undone,
    // e.g. places 1..7 given: only 7.
    if (IsAuto() && RaceStatus() < rsAbandoned && n != position_) {
        Q_EMIT problemFound(QStringLiteral("Can only undo the last one!"));
        return;
    }
    if (!officer_.Confirm(QStringLiteral("Undo Finish for : ") + shownCell(cSailNumber, row) + QStringLiteral(" : ") +
                          shownCell(cHelmName, row) + QStringLiteral(" ?")))
        return;
    rows_.UpdateRow(row, [](TResultRow& r) {
        r.position.clear();
        r.finishTime = QTime();
        r.finishShownAs = QString();
        r.elapsed = 0;
    });
    LogMsg(QStringLiteral(">>>  USER: Undo Finish"), 3);
    WriteRowToScoreSheet(row);
    SetRowState(row);
    // position_ steps back only when the undone place was the last, so a gap left in the middle is
    // not refilled.
    if (n == position_)
        --position_;
    if (RaceStatus() != rsAbandoned) {
        const int group = std::max(0, Row(row).finishGroup);
        // The group's count steps back but not below 1, the number of its first finisher.
        groups_.SetGroupCount(group, std::max(1, groups_.GroupCount(group) - 1));
        // With the clock running the row is marked Undone instead of taking the stage SetRowState
        // gave it.
        if (TimerRuns())
            rows_.UpdateRow(row, [](TResultRow& r) { r.stage = TRowStage::Undone; });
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
    // A position is editable only while the row holds no code; codes are changed with their
    // buttons.
    case cPosition: return row >= 0 && row < rows_.RowCount() && !IsPositionCode(Row(row).position);
    default: return false;
    }
}

bool TResultsSession::ClickCell(int col, int row)
{
    if (row < 0 || row >= rows_.RowCount())
        return false;
    const QString pos = Row(row).position.trimmed();
    // A row with a code refuses clicks on its lap, lap time, position and finish cells until the
    // code is removed.
    if (IsPositionCode(pos) && (col == cLapBtn || col == cLapTime || col == cPosition || col == cFinishDisplay)) {
        Q_EMIT problemFound(QStringLiteral("Please use the buttons to remove ") + pos.toUpper() +
                            QStringLiteral(" before editing!"));
        return false;
    }
    return true;
}

TResultsSession::TEditOutcome TResultsSession::EditCell(int col, int row, const QString& text)
{
    if (row < 0 || row >= rows_.RowCount())
        return {false, QString()};
    // A typed code is set as if its button were pressed.
    if (col == cPosition) {
        QString v = text.trimmed();
        if (IsPositionCode(v)) {
            SetPositionCode(row, v.toUpper());
            return {};
        }
        // A wrong place such as "a1" or "-3" is stored as blank rather than refused.
        if (!v.isEmpty() && !IsPositiveNumber(v))
            v.clear();   // a wrong entry is cleared, not refused
        update(row, [&v](TResultRow& r) { r.position = v; });
        // The next finish continues after the highest position given, edited or not.
        position_ = lastPosition();
        // Unlocked first so SetRowState decides the lock from the new position.
        rows_.UpdateRow(row, [](TResultRow& r) { r.locked = false; });
        SetRowState(row);
        WriteRowToScoreSheet(row);
        return {};
    }
    if (col == cLapTime) {
        const int laps = rows_.Row(row).Laps();
        QString value = text;
        // With no laps any entry is dropped; a blank entry is taken as no time.
        if (laps == 0 || IsBlankTimeEntry(text)) {
            if (laps == 0)
                Q_EMIT problemFound(QStringLiteral("Lap Count =0 Add a lap first!"));
            value.clear();
        } else {
            // A lap time is checked against the lap before, and the first lap against 0.
            const int previous = laps == 1 ? 0 : Row(row).LapSecs(laps - 1);
            QString error;
            if (!ValidLapTime(value, previous, error))
                return {false, QStringLiteral("LapTime error: ") + error};
        }
        // Blanking the time of a boat with laps removes its last lap altogether through UndoLap.
        if (Row(row).Laps() > 0 && value.isEmpty()) {
            UndoLap(row);
            return {};
        }
        update(row, [&](TResultRow& r) {
            r.lapTimeShownAs = value;   // as typed
            if (r.Laps() > 0)
                r.lapSecs[std::size_t(std::min(laps, 6) - 1)] = EntrySecs(value);
        });
        WriteRowToScoreSheet(row);
        return {};
    }
    if (col == cFinishDisplay) {
        QString value = text;
        QString error;
        // A row with no flight is checked against flight 1's start.
        const QTime start = FlightStart(std::max(1, RowFlight(row)));
        if (!FinishDisplayTimeIsValid(value, FinishDisplayIsElapsed(), start, modules_.RaceClock.TimeOfDay(), Limits, error)) {
            LogMsg(QStringLiteral("*** WARNING: FinishDisplayTimeIsValid() is FALSE. Error is ") + error +
                       QStringLiteral(" for - (grid row HelmName=") + Cell(cHelmName, row) + QStringLiteral(")"),
                   3);
            return {false, QStringLiteral("Error: ") + text + QStringLiteral(", ") + error};
        }
        // A blank finish clears the time of day, the elapsed time and the shown text; a handicap
        // race that is not a pursuit gets a warning, but the blank is still stored.
        if (IsBlankTimeEntry(value)) {
            update(row, [](TResultRow& r) {
                r.finishTime = QTime();
                r.finishShownAs.reset();
                r.elapsed.reset();
            });
            if (!Race().sHCapSeries.trimmed().isEmpty() && !Race().IsPursuit())
                Q_EMIT problemFound(QStringLiteral("Time must not be blank for handicap race!"));
        } else {
            update(row, [&value](TResultRow& r) { r.finishShownAs = value; });   // as typed
            // The row's times before the edit; the conversion keeps them in step with the new
            // display value.
            const TFinishTimes old{Cell(cFinishTime, row), Row(row).elapsed.value_or(0)};
            const auto take = [this, row](const TFinishTimes& t) {
                update(row, [&t](TResultRow& r) {
                    r.elapsed = t.elapsed;
                    r.finishTime = QTime::fromString(t.finishToD.trimmed(), QStringLiteral("HH:mm:ss"));
                });
            };
            if (FinishDisplayIsElapsed()) {
                bool mismatch = false;
                const TFinishTimes t = ElapsedFinishFromDisplay(old, value, start, mismatch);
                if (mismatch)
                    LogMsg(QStringLiteral("*** WARNING - \"Elapsed Finish\" and \"ToD Finish\" times do NOT agree: Updating "
                                          "ToD to match new Elapsed Dsiplay Time"),
                           3);
                take(t);
            } else if (start.isValid() && start.msecsSinceStartOfDay() > 6 * 3600 * 1000) {
                const TFinishTimes t = ToDFinishFromDisplay(old, value, start);
                // A first time-of-day finish on a row locks it.
                if (IsBlankTimeEntry(old.finishToD))
                    rows_.UpdateRow(row, [](TResultRow& r) { r.locked = true; });
                take(t);
            } else {
                Q_EMIT problemFound(QStringLiteral("Cannot update TimeOfDay Finish, as no Flight START time!"));
            }
            // In a pursuit race a typed time is kept but warned about.
            if (Race().IsPursuit())
                Q_EMIT problemFound(QStringLiteral("Time should be blank for Pursuit Race"));
        }
        WriteRowToScoreSheet(row);
        SetRowState(row);
        return {};
    }
    // A category value: only one of the category's values (or none) is taken and stored.
    if (col >= cCat4 && col <= cCat1) {
        const QString category = rows_.Header(col);
        // Only one of the category's values is taken, and it is passed on to dm4_ under the
        // column's header name.
        if (!CatValues(col).contains(text))
            return {false, QStringLiteral("\"") + text + QStringLiteral("\" is not a value of ") + category};
        update(row, [&](TResultRow& r) { r.Cat(col) = text; });
        dm4_.UpdateTheCatForSailor(Row(row).helmName, Row(row).boatClass, category, text);
        return {};
    }
    // Any other column is set in the grid only; nothing is written.
    rows_.SetCell(col, row, text);
    return {};
}

// =============================================================================================
// Categories of entries
// =============================================================================================

QStringList TResultsSession::CatValues(int col) const
{
    if (col < cCat4 || col > cCat1)
        return {};
    // Grid column k (1..4) is cCat4 + k - 1.
    const int k = col - cCat4 + 1;
    for (const catRecord& c : dm4_.catRecords)
        if (c.catColumn == k && !c.ecnName.isEmpty())
            return c.eciValues;
    return {};
}

void TResultsSession::LoadCatHeaders()
{
    // Nothing is done for an event without categories.
    if (!dm4_.EventHasCats() || dm4_.NumCats() == 0)
        return;
    // Categories loaded for another event, or not loaded at all, are loaded again for this race's
    // event.
    if (dm4_.CatsEventName() != Race().sEventName || !dm4_.CatsLoaded())
        dm4_.LoadEventCats(Race().sEventName);
    for (const catRecord& c : dm4_.catRecords)
        if (c.catColumn >= 1 && c.catColumn <= 4 && !c.ecnName.isEmpty())
            rows_.SetHeader(cCat4 + c.catColumn - 1, c.ecnName);
}

void TResultsSession::PutSailorCatsInGrid()
{
    if (!dm4_.EventHasCats())
        return;
    // Every category cell is cleared first, so a sailor without a category shows none.
    for (int r = 0; r < rows_.RowCount(); ++r)
        for (int c = cCat4; c <= cCat1; ++c)
            update(r, [c](TResultRow& row) { row.Cat(c).clear(); });
    // Each sailor category goes to the first row with the same helm name, compared case for case,
    // in the column whose header names the category and which has values.
    for (const TSailorCat& s : dm4_.ClientDS_SailorCats) {
        if (s.entID <= 0 || s.ecnName.isEmpty())
            continue;
        for (int r = 0; r < rows_.RowCount(); ++r) {
            if (Row(r).helmName != s.rcsHelmName)
                continue;
            for (int c = cCat4; c <= cCat1; ++c)
                if (rows_.Header(c) == s.ecnName && !CatValues(c).isEmpty())
                    update(r, [&](TResultRow& row) { row.Cat(c) = s.eciValue; });
            break;
        }
    }
}

} // namespace results
