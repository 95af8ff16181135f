#pragma once
// One row of the race's results: a helm's score-sheet record as the results session keeps it
// (typed fields, written to the score sheet field by field), the texts the officer typed that the
// record does not keep as typed, and the row's state; the grid's model makes the row's colours from
// that state. The rows store holds the rows of the race being run and the mode their finishes are
// shown in, makes the shown texts, and tells who shows them what changed.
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

// How the finish column shows a finish: as the time of day, or as the time sailed since the flight's start.
enum class TFinishMode { TimeOfDay, Elapsed };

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
    // The lap time and the finish are shown as the record gives them (the last lap's seconds; the
    // finish in the column's mode), unless the row keeps a text of its own: the officer's entry as
    // typed, or what a change left standing (a lap counted without a time keeps the text shown
    // before; a finish cleared, or one of 10000 s or more when the column is refilled, shows nothing).
    std::optional<QString> lapTimeShownAs;
    std::optional<QString> finishShownAs;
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

// The last lap's time as shown.
QString LapTimeText(const TResultRow& row);
// The finish as shown in a mode.
QString FinishText(const TResultRow& row, TFinishMode mode);
// The text of a row's field in a column of the grid (the record's own text where it has one), its
// finish shown in `mode`.
QString ColumnText(const TResultRow& row, int col, TFinishMode mode);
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
    TFinishMode FinishMode() const { return finishMode_; }
    // Every row's finish is shown in this mode from now on.
    void SetFinishMode(TFinishMode mode);

Q_SIGNALS:
    void rowsAboutToBeReset();
    void rowsReset();
    void rowChanged(int row);
    void headerChanged(int col);
    // The texts of a column changed in every row.
    void columnChanged(int col);

private:
    std::vector<TResultRow> rows_;
    std::array<QString, ColCount> headers_;
    TFinishMode finishMode_ = TFinishMode::TimeOfDay;
};

} // namespace results
