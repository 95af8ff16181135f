#pragma once
// The rows of the results grid ACGResults: a table model over the results session's rows of the
// race being run (one row per helm; each field in its column as the rows store makes its text, the
// finish in the store's mode; its colours made from the row's stage and result), and the proxy that
// filters them by sail number and sorts them.
#include "platform/image/colors.h"
#include "results/core/resultrow.h"
#include "results/core/resultsports.h"

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <QTime>

#include <array>
#include <functional>
#include <vector>

namespace results {

class TResultsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TResultsModel(TResultRows& rows, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    int RowCount() const { return rows_.RowCount(); }
    const TResultRow& Row(int r) const { return rows_.Row(r); }
    QString Cell(int col, int row) const { return rows_.Cell(col, row); }
    void SetCell(int col, int row, const QString& text) { rows_.SetCell(col, row, text); }
    // A row's colours: its background by its stage, its text by its result (a position or a code).
    platform::TColor RowColor(int row) const;
    platform::TColor TextColor(int row) const;
    // The row's Lap and Finish buttons take no taps.
    bool ButtonsLocked(int row) const { return Row(row).locked; }

    // The grid's edit rules and the commit of an edit (set by the window).
    std::function<bool(int col, int row)> CanEdit;
    std::function<bool(int col, int row, const QString& text)> CommitEdit;
    // Rows may be dragged and dropped between other rows (the window moves them).
    bool RowMoving = false;

private:
    TResultRows& rows_;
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
