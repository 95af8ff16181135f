#pragma once
// One row of the race's results: a helm's score-sheet record as the results session keeps it
// (typed fields, written to the score sheet field by field), what the grid shows of it that the
// record does not hold (the lap time and finish as shown), and the row's state; the grid's model
// makes the row's colours from that state. The rows store holds the rows of the race being run and
// tells who shows them what changed.
#include "results/core/resultslogic.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QTime>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace results {

// Where a row stands in the race being run.
enum class TRowStage {
    Closed,   // a result, or no flight of it under way
    Live,     // open for its laps and finish (or re-opened for editing)
    Undone,   // its finish undone while the race timer runs
};

struct TResultRow {
    // The record's key and the entry (written by the sign-on station).
    QString eventName;
    QDate date;
    int raceNumber = 0;
    QString boatClass, sailNumber, helmName, crewName, club;
    std::optional<bool> singleHanded, signedOn;
    // The results (a score-sheet field left empty is an empty optional).
    QString series;
    std::optional<int> startPosition;      // the flight, 1..6
    std::optional<bool> started, retired;
    std::array<std::optional<int>, 6> lapSecs;
    std::optional<int> laps;               // laps recorded
    QTime finishTime;                      // time of day; not valid: none
    QString position;                      // a finishing position or a code ("DNF"), or empty
    std::optional<int> elapsed;            // seconds from the flight's start
    // The event's category values, by category column (cCat4..cCat1).
    std::array<QString, 4> cats;
    // What the grid shows besides the record: the last lap's time and the finish in the mode shown.
    QString lapTime;
    QString finishShown;
    int finishGroup = 0;                   // index of the row's finish group (0 = UNKNOWN)

    // The row's state.
    TRowStage stage = TRowStage::Closed;
    bool locked = true;                           // takes no lap and no finish (Lap and Finish cells)
    bool modified = false;                        // changed and not yet in the score sheet
    QString remembered;                           // the number a position code replaced

    int Laps() const { return laps.value_or(0); }
    int LapSecs(int lap) const { return lap >= 1 && lap <= 6 ? lapSecs[std::size_t(lap - 1)].value_or(0) : 0; }
    int Flight() const { return startPosition.value_or(0); }
    QString& Cat(int col) { return cats[std::size_t(col - cCat4)]; }
    const QString& Cat(int col) const { return cats[std::size_t(col - cCat4)]; }
};

// The text of a row's field in a column of the grid (the record's own text where it has one).
QString ColumnText(const TResultRow& row, int col);
// A column's field set from a text (as typed or as the record holds it); a number that is no
// number leaves the field empty.
void SetColumnText(TResultRow& row, int col, const QString& text);

// The rows of the race being run, in the order read, and the grid's column headers.
class TResultRows : public QObject {
    Q_OBJECT
public:
    explicit TResultRows(QObject* parent = nullptr);

    int RowCount() const { return int(rows_.size()); }
    const TResultRow& Row(int r) const { return rows_[std::size_t(r)]; }
    QString Cell(int col, int row) const;
    void SetCell(int col, int row, const QString& text);
    // Changes a row in place and tells once.
    void UpdateRow(int row, const std::function<void(TResultRow&)>& change);
    // Replaces every row (one reset).
    void SetRows(std::vector<TResultRow> rows);
    std::vector<TResultRow> TakeRows() const { return rows_; }
    QString Header(int col) const;
    void SetHeader(int col, const QString& text);

Q_SIGNALS:
    void rowsAboutToBeReset();
    void rowsReset();
    void rowChanged(int row);
    void headerChanged(int col);

private:
    std::vector<TResultRow> rows_;
    std::array<QString, ColCount> headers_;
};

} // namespace results
