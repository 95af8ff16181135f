#pragma once
// The rows of the results grid ACGResults: a table model over the score-sheet rows of the race
// being run (one row per helm), and the proxy that filters them by sail number and sorts them.
#include "platform/ui/colors.h"
#include "results/core/resultslogic.h"

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <QTime>

#include <array>
#include <functional>
#include <vector>

namespace results {

// One grid row: the cells by column, the row's look and its state.
struct TResultRow {
    std::array<QString, ColCount> cells;
    bool buttonsReadOnly = true;                  // the Lap and Finish cells are locked
    platform::TColor color = platform::clMedGray;
    platform::TColor fontColor = platform::clBlack;
    bool modified = false;                        // changed and not yet in the score sheet
    QString remembered;                           // the number a position code replaced

    const QString& operator[](int col) const { return cells[std::size_t(col)]; }
    QString& operator[](int col) { return cells[std::size_t(col)]; }
    int Laps() const { return cells[cLapBtn].toInt(); }
};

class TResultsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TResultsModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    int RowCount() const { return int(rows_.size()); }
    const TResultRow& Row(int r) const { return rows_[std::size_t(r)]; }
    QString Cell(int col, int row) const;
    void SetCell(int col, int row, const QString& text);
    // Changes a row in place and tells the views once.
    void UpdateRow(int row, const std::function<void(TResultRow&)>& change);
    // Replaces every row (one reset: no repaint per cell).
    void SetRows(std::vector<TResultRow> rows);
    std::vector<TResultRow> TakeRows() const { return rows_; }
    void SetHeader(int col, const QString& text);

    // The grid's edit rules and the commit of an edit (set by the window).
    std::function<bool(int col, int row)> CanEdit;
    std::function<bool(int col, int row, const QString& text)> CommitEdit;
    // Rows may be dragged and dropped between other rows (the window moves them).
    bool RowMoving = false;

private:
    std::vector<TResultRow> rows_;
    std::array<QString, ColCount> headers_;
};

// The time of day each flight of the race started (the results session knows it).
class FlightStartsPort {
public:
    virtual ~FlightStartsPort() = default;
    // Flight 1..6's start time of day; no known start time when it has none.
    virtual QTime FlightStart(int flight) const = 0;
};

// Filter by sail number ("contains", any case) and the sorting rules of the grid.
class TResultsProxy : public QSortFilterProxyModel {
    Q_OBJECT
public:
    // `starts` gives the flights' start times for the lap-time sort.
    explicit TResultsProxy(const FlightStartsPort& starts, QObject* parent = nullptr);

    void SetSailFilter(const QString& text);
    QString SailFilter() const { return filter_; }
    // Class then sail number (ascending) when sorting by class.
    bool MultiColumnSort = false;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    // The time of day a flight started, in seconds (0 when not known): the lap-time sort orders
    // boats by the time of day they passed the lap point.
    int flightStartSecs(int flight) const;

    const FlightStartsPort& starts_;
    QString filter_;
};

} // namespace results
