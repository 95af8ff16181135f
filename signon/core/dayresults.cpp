/*
 * Reads an event's day results from the score sheet into TDayResults and puts them in order.
 * LoadDayResults first builds the race columns, then one row per distinct class, helm and start
 * position, and then places each result in its row through FindHelmClassRow, marking each column
 * that gets one. DefaultSortColumn picks the column that SortDayResults orders by. Nothing here
 * writes to the database; SortDayResults only rearranges rows in memory.
 */
#include "signon/core/dayresults.h"

#include "platform/db/connection.h"
#include "signon/core/racelist.h"

#include <algorithm>

namespace plover {

int TDayResults::DefaultSortColumn() const
{
    // Scans from the right so the latest race with results wins: with raceHasResult [true, false,
    // true, false] the answer is column 2.
    for (int c = raceHasResult.size() - 1; c >= 0; --c)
        if (raceHasResult[c])
            return c;
    return -1;
}

QStringList DayResultEvents(platform::Connection& db, const QDate& date)
{
    QStringList out;
    const auto rows = db.select(QStringLiteral("SELECT DISTINCT rcsEventName FROM tblracescoresheet WHERE rcsDate = ? "
                                               "ORDER BY rcsEventName"),
                                {date});
    for (const auto& r : rows.rows)
        out << r[0].toString();
    return out;
}

int FindHelmClassRow(const QList<TDayResultRow>& rows, const QString& cls, const QString& helm)
{
    // Only the helm's first row may match by prefix or as an ILCA class; a later row of the same
    // helm must equal the class exactly. With rows (Mirror, Ann) and (Topper, Ann), class Topper
    // fails the first row's prefix test and, unless the ILCA test matches, is found at row 1.
    int first = -1;
    for (int i = 0; i < rows.size(); ++i) {
        if (rows[i].helm != helm)
            continue;
        if (first < 0) {
            first = i;
            if (rows[i].cls.startsWith(cls, Qt::CaseInsensitive) || TRaceList::Is_ILCA_Class(rows[i].cls, cls))
                return i;
            continue;
        }
        if (rows[i].cls == cls)
            return i;
    }
    return -1;
}

TDayResults LoadDayResults(platform::Connection& db, const QString& event, const QDate& date)
{
    TDayResults r;
    // race columns of the event in their order
    const auto races = db.select(QStringLiteral("SELECT DISTINCT rcsRaceNumber FROM tblracescoresheet "
                                                "WHERE rcsEventName = ? ORDER BY rcsRaceNumber"),
                                 {event});
    for (const auto& row : races.rows)
        r.races << row[0].toInt();
    // One flag per race column, set below when a result lands in that column.
    r.raceHasResult = QList<bool>(r.races.size(), false);
    // The start position is part of the DISTINCT, so a helm with two start positions that day gets
    // two rows.
    const auto helms = db.select(
        QStringLiteral("SELECT DISTINCT rcsClass, rcsHelmName, rcsStartPosition FROM tblracescoresheet "
                       "WHERE rcsEventName = ? AND rcsDate = ? "
                       "ORDER BY rcsStartPosition, LEFT(rcsClass, 7), rcsHelmName"),
        {event, date});
    for (const auto& row : helms.rows) {
        TDayResultRow h;
        h.cls = row[0].toString();
        h.helm = row[1].toString();
        h.flight = row[2].toInt();
        r.rows << h;
    }
    const auto results = db.select(
        QStringLiteral("SELECT rcsClass, rcsHelmName, rcsPosition, rcsStartPosition, rcsRaceNumber "
                       "FROM tblracescoresheet WHERE rcsEventName = ? AND rcsDate = ? "
                       "ORDER BY rcsRaceNumber, rcsStartPosition, LEFT(rcsClass, 7)"),
        {event, date});
    for (const auto& row : results.rows) {
        const QString cls = row[0].toString(), helm = row[1].toString();
        const QString pos = row[2].toString().trimmed();
        const int start = row[3].toInt(), race = row[4].toInt();
        const int at = FindHelmClassRow(r.rows, cls, helm);
        if (at < 0) {
            r.notFound << "Results: Helm " + helm + " + Class " + cls + " not found in grid";
            continue;
        }
        // The result's start position replaces the row's flight before any check below, so a
        // result without a position still updates it.
        r.rows[at].flight = start;
        const int c = r.races.indexOf(race);
        // an entry without a position (not finished yet) shows nothing and leaves the race unmarked
        if (c < 0 || race < 1 || start < 1 || pos.isEmpty())
            continue;
        bool num = false;
        const int finishPos = pos.toInt(&num);
        TDayResultCell cell;
        // A position that is not a positive number is kept as a code: "DNF" stays as text with
        // code set, "03" becomes "3", and "0" counts as a code.
        cell.code = !(num && finishPos > 0);
        cell.text = cell.code ? pos : QString::number(finishPos);
        // Cells are keyed by race number but the flag by column index; a later result for the same
        // row and race overwrites the earlier one.
        r.rows[at].cells[race] = cell;
        r.raceHasResult[c] = true;
    }
    return r;
}

void SortDayResults(TDayResults& r, TResultsOrder order, int sortColumn)
{
    // With races [1, 3, 4] and sortColumn 1 the race is 3; an out-of-range column gives -1, which
    // no cell has, so every row keys as empty and only flight and class order them.
    const int race = sortColumn >= 0 && sortColumn < r.races.size() ? r.races[sortColumn] : -1;
    // a position sorts before a code, a code before an empty cell
    auto key = [race](const TDayResultRow& row) {
        const auto it = row.cells.find(race);
        if (it == row.cells.end())
            return std::pair<int, int>(2, 0);
        return it->code ? std::pair<int, int>(1, 0) : std::pair<int, int>(0, it->text.toInt());
    };
    // stable_sort keeps the load order (start position, class, helm) among rows whose keys are
    // equal.
    std::stable_sort(r.rows.begin(), r.rows.end(), [&](const TDayResultRow& a, const TDayResultRow& b) {
        if (order != TResultsOrder::Position && a.flight != b.flight)
            return a.flight < b.flight;
        if (order == TResultsOrder::FlightClass && a.cls != b.cls)
            return a.cls < b.cls;
        return key(a) < key(b);
    });
}

} // namespace plover
