#pragma once
// The day's results of an event as the front window shows them between races: one row per helm
// and class, one column per race of the event, the on-the-water position of each finish. Read
// from the score sheet race control fills; nothing here writes.
#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace platform {
class Connection;
}

namespace plover {

struct TDayResultCell {
    QString text;       // the position, or the code (DNF ...) of a finish without one
    bool code = false;  // shown in red
};

struct TDayResultRow {
    int flight = 0;     // the entry's start position
    QString cls, helm;
    QMap<int, TDayResultCell> cells;   // by race number
};

struct TDayResults {
    QList<int> races;                  // the event's race numbers, ascending
    QList<bool> raceHasResult;         // per race column: at least one position or code
    QList<TDayResultRow> rows;
    QStringList notFound;              // results whose helm and class have no row
    // The race column used for sorting: the right-most with results, -1 when none.
    int DefaultSortColumn() const;
};

enum class TResultsOrder { Position, Flight, FlightClass };

// The events with score-sheet rows on the date, by name. Throws platform::DbError.
QStringList DayResultEvents(platform::Connection& db, const QDate& date);
// The day's results of the event (race columns of any date, helms and results of the date).
// Throws platform::DbError.
TDayResults LoadDayResults(platform::Connection& db, const QString& event, const QDate& date);
// The row of a helm and class: the first row of the helm whose class starts with the class (or
// both are ILCA classes), else the first whose class equals it; -1 when none. Names are compared
// whole and literally.
int FindHelmClassRow(const QList<TDayResultRow>& rows, const QString& cls, const QString& helm);
// Sorts the rows for the race column `sortColumn` (an index into races): by position (numbers
// first, ascending; codes and empty cells after), or by flight (and class) and then position.
void SortDayResults(TDayResults& r, TResultsOrder order, int sortColumn);

} // namespace plover
