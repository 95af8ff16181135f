#pragma once
// A grid for long lists of text rows (thousands of boats): the rows sit in one table model, are
// loaded in one go and narrowed by a filter, so loading grows with the number of rows and a
// keystroke of a search costs one pass over them.
#include "platform/ui/stringgrid.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QStringList>
#include <QTableView>

#include <functional>
#include <span>
#include <vector>

namespace platform {

// Rows of text cells under named columns. A filter keeps in the model only the rows whose cell
// in one column contains a text (any case); the rows keep their numbers (from 0) while they are
// filtered out.
class TRowsModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // ---- columns ----
    int ColCount() const { return int(names_.size()); }
    void SetColCount(int n);
    void SetColumnName(int col, const QString& name);
    QString ColumnName(int col) const;
    int ColumnByName(const QString& name) const;   // -1 when no column has the name
    void SetHeader(int col, const QString& text);
    QString Header(int col) const;

    // ---- rows (all of them, shown or not) ----
    int Count() const { return count_; }
    QString Cell(int col, int row) const;          // empty when out of range
    // The cell's text where it is kept, for a pass over every row (valid until the cell changes).
    QStringView CellView(int col, int row) const;
    void SetCell(int col, int row, const QString& text);
    // Every row replaced in one reset: `count` rows, each row's cells (ColCount of them, empty)
    // written by `fill(row, cells)`; the filter is cleared. The cells keep their memory from one
    // load to the next, so a list loaded again takes no new memory.
    void FillRows(int count, const std::function<void(int row, std::span<QString> cells)>& fill);
    // The same from rows of texts (each row's first ColCount texts).
    void SetRows(const std::vector<QStringList>& rows);
    // Rows added (empty, shown) or dropped at the end.
    void Resize(int count);

    // ---- the filter ----
    // Keeps the rows whose cell in `col` contains `text` (any case, as Qt compares texts); the
    // rows left. A text that only adds to the last one in the same column looks at the rows still
    // shown alone.
    int Filter(int col, const QString& text);
    // Columns filtered at every key of a seek: their texts are kept in one piece of memory as well,
    // already folded to one case, so a filter over tens of thousands of rows reads memory in order
    // and compares characters as they stand (made at a column's first filter after a change of its
    // cells).
    void SetSearchColumns(const QList<int>& cols);
    void ClearFilter();
    bool IsFiltered() const { return filterCol_ >= 0; }
    bool IsShown(int row) const;
    int ShownRow(int row) const;                   // the model row showing `row`, -1 when none
    int RowAt(int shownRow) const;                 // the row a model row shows, -1 when none

    // ---- what is shown ----
    // The cells of these columns are shown through `shown`; what is read, searched and edited is
    // the cell as it is kept.
    void SetShownText(const QList<int>& cols, std::function<QString(const QString&)> shown);

    // ---- QAbstractTableModel ----
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

Q_SIGNALS:
    // The rows' texts changed: set, added, dropped or a cell changed (shown or filtered out). A
    // filter changes which rows show, not their texts, and does not signal it.
    void RowsChanged();

private:
    void showRows(std::vector<int> shown);
    QString& cell(int col, int row) { return cells_[size_t(row) * size_t(ColCount()) + size_t(col)]; }
    const QString& cell(int col, int row) const { return cells_[size_t(row) * size_t(ColCount()) + size_t(col)]; }

    QStringList names_, headers_;
    int count_ = 0;
    std::vector<QString> cells_;   // the rows' cells, row after row, ColCount to a row
    std::vector<int> shown_;   // the rows in the model, in order
    std::vector<int> place_;   // per row: its model row, -1 while filtered out
    int filterCol_ = -1;
    QString filterText_;
    QList<int> shownCols_;
    std::function<QString(const QString&)> shownText_;
    // A search column's texts one after another, each ended by a 0 and folded to one case
    // character by character, as a comparison in any case folds them; start[r] is where row r's
    // is (start[Count] its end): a search of the whole column runs through it in one pass.
    struct SearchText {
        int col = -1;
        bool stale = true;
        QString folded;
        std::vector<qsizetype> start;
        QStringView row(int r) const
        {
            return QStringView(folded).sliced(start[size_t(r)], start[size_t(r) + 1] - start[size_t(r)] - 1);
        }
    };
    std::vector<SearchText> search_;
    SearchText* searchText(int col);
    void staleSearch(int col);
};

// A read-only view of a TRowsModel, addressed as the string grid is: row 0 is the header (its
// cells the column headers), data rows follow from 1 and keep their numbers while filtered out
// (hidden). One row is selected at a time; a tap on a cell (pressed and released on it) runs
// OnClickCell through the exception dispatcher.
class TRowGrid : public QTableView, public TNamedColumns {
    Q_OBJECT
public:
    explicit TRowGrid(QWidget* parent = nullptr);

    TRowsModel& Model() { return model_; }
    const TRowsModel& Model() const { return model_; }

    // ---- columns ----
    int ColCount() const { return model_.ColCount(); }
    void SetColCount(int n) { model_.SetColCount(n); }
    void SetColumnName(int col, const QString& name) { model_.SetColumnName(col, name); }
    QString ColumnName(int col) const { return model_.ColumnName(col); }
    int ColumnByName(const QString& name) const override { return model_.ColumnByName(name); }
    void SetColumnHeader(int col, const QString& header) { model_.SetHeader(col, header); }
    void SetColWidth(int col, int w);              // 0 hides the column
    bool IsHiddenColumn(int col) const { return isColumnHidden(col); }

    // ---- rows ----
    int RowCount() const { return 1 + model_.Count(); }   // the header row included
    void SetRowCount(int n) { model_.Resize(n - 1); }
    QString Cells(int col, int row) const;
    void SetCell(int col, int row, const QString& text);
    // The data rows replaced at once (row 1 is rows[0]).
    void SetRows(const std::vector<QStringList>& rows) { model_.SetRows(rows); }
    // The data rows replaced at once, `count` of them, each written by `fill` (row 1 is fill's 0).
    void FillRows(int count, const std::function<void(int row, std::span<QString> cells)>& fill)
    {
        model_.FillRows(count, fill);
    }
    int RowHeight(int) const { return verticalHeader()->defaultSectionSize(); }
    void SetDefaultRowHeight(int h) { verticalHeader()->setDefaultSectionSize(h); }

    // ---- filter: rows whose cell in `col` contains `text` (any case) stay; the rows left ----
    int FilterRows(int col, const QString& text);
    void ShowAllRows();
    bool IsHiddenRow(int row) const { return row >= 1 && !model_.IsShown(row - 1); }

    // ---- selection ----
    int Row() const;                               // the current data row, -1 when none
    void SetRow(int row);                          // selects a shown row and scrolls to it
    int Col() const { return currentIndex().column(); }

    std::function<void(int row, int col)> OnClickCell;
    // Runs a tap on cell (col,row) as a user's would.
    void ClickCell(int col, int row);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    // Runs `change` of the shown rows keeping the current row (and its selection) where it stays shown.
    template <class F>
    void keepingCurrent(F&& change);

    TRowsModel model_;
    int pressedRow_ = -1, pressedCol_ = -1;
};

} // namespace platform
