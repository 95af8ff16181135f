#pragma once
#include "platform/image/colors.h"
#include "platform/text/csv.h"

#include <QFont>
#include <QStyleOptionViewItem>
#include <QString>
#include <QStringList>
#include <QTableView>
#include <QTableWidget>
#include <functional>
#include <vector>

namespace platform {

class TFixedColumns;

// A grid whose columns have names: the window code finds its columns by name, whatever the grid.
class TNamedColumns {
public:
    virtual ~TNamedColumns() = default;
    virtual int ColumnByName(const QString& name) const = 0;   // -1 when no column has the name
};

// A selected cell keeps its text colour `text` and is drawn on a selection colour it reads on
// (TStringGrid::SelectionColorFor).
void SetReadableSelection(QStyleOptionViewItem& option, TColor text);

// The design's string grid: a view over text cells addressed (column, row) as in the design.
// Row 0 (and rows below FixedRows) are the fixed header rows and are part of the cells; data
// rows follow. Columns have names (found by ColumnByName) and a header text.
//
// Check-box cells hold "Y" or "N". A click on a data cell first asks OnCanClickCell (a veto:
// a refused click has no effect at all); an accepted click on a check-box cell that is not
// read-only toggles it and runs OnCheckBoxClick with the new state, then OnClickCell runs.
// Moving the selection to another row asks OnRowChanging. Every callback runs through the
// exception dispatcher.
class TStringGrid : public QTableWidget, public TNamedColumns {
    Q_OBJECT
public:
    explicit TStringGrid(QWidget* parent = nullptr, int colCount = 5, int rowCount = 5);
    using QTableWidget::edit;

    int ColCount() const { return columnCount(); }
    void SetColCount(int n);
    int RowCount() const { return rowCount(); }
    void SetRowCount(int n);
    int FixedRows() const { return fixedRows_; }
    void SetFixedRows(int n);

    QString Cells(int col, int row) const;
    void SetCell(int col, int row, const QString& text);
    // A second line shown under a cell's text (not part of Cells; moves with the cell's row).
    void SetCellNote(int col, int row, const QString& note);
    QString CellNote(int col, int row) const;
    QStringList Rows(int row) const;                  // all cells of a row
    QStringList Cols(int col) const;                  // all cells of a column
    void ClearRows(int fromRow, int count);           // empties the cells (attributes stay)
    void ClearNormalCells();                          // empties every cell below the fixed rows
    void InsertRows(int row, int count);
    void RemoveRows(int row, int count);
    void Clear();                                     // every cell and cell attribute

    // Columns by name.
    void SetColumnName(int col, const QString& name);
    QString ColumnName(int col) const;
    int ColumnByName(const QString& name) const override;   // -1 when no column has the name
    void SetColumnHeader(int col, const QString& header);   // text of row 0

    // Hidden rows and columns (indexes stay those of the cells).
    void HideRow(int row);
    void UnHideRow(int row);
    bool IsHiddenRow(int row) const;
    void HideColumn(int col);
    void UnHideColumn(int col);
    bool IsHiddenColumn(int col) const;
    int ColWidth(int col) const { return columnWidth(col); }
    void SetColWidth(int col, int w);                 // 0 hides the column
    int RowHeight(int row) const { return rowHeight(row); }
    void SetRowHeight(int row, int h) { setRowHeight(row, h); }
    void SetDefaultRowHeight(int h);
    // Columns kept in view on the left while the grid scrolls sideways; they are never edited.
    int FixedCols() const;
    void SetFixedCols(int n);
    TFixedColumns* FixedColumns() const { return fixedCols_; }

    // Check-box cells.
    void AddCheckBox(int col, int row, bool checked = false);
    void AddCheckBoxColumn(int col);                  // every data row, now and when rows are added
    bool HasCheckBox(int col, int row) const;
    bool GetCheckBoxState(int col, int row) const;    // "Y"
    void SetCheckBoxState(int col, int row, bool checked);   // writes "Y"/"N"; no event

    // Per-cell and per-column read-only flags (fixed cells are always read-only).
    void SetReadOnly(int col, int row, bool readOnly);
    bool IsReadOnly(int col, int row) const;
    void SetColumnReadOnly(int col, bool readOnly);
    bool Editable = false;                            // cells may be edited in place

    // Row colours and fonts; OnGetCellColor may change them per cell when drawn.
    void SetRowColor(int row, TColor color);          // clNone: the grid's colour
    TColor RowColor(int row) const;
    void SetRowFontColor(int row, TColor color);
    // The selection colour a selected cell with this text colour is drawn on (the text keeps its
    // colour and reads on it in sunlight).
    static TColor SelectionColorFor(TColor text);
    TColor RowFontColor(int row) const;
    void SetRowFont(int row, const QFont& font);
    void SetCellColor(int col, int row, TColor color);
    void SetCellFontColor(int col, int row, TColor color);
    TColor CellFontColor(int col, int row) const;     // the cell's, else the row's, else clNone

    // Selection.
    int Row() const;                                  // selected row, -1 when none
    void SetRow(int row);                             // asks OnRowChanging
    int Col() const { return currentColumn(); }

    // Sorting of the data rows (fixed rows stay on top); rows keep their attributes.
    enum class SortKind { Text, NoCaseText, Numeric, Time };
    void SortByColumn(int col, bool ascending = true, SortKind kind = SortKind::Text);
    // Custom order: `less` compares two rows.
    void SortRows(const std::function<bool(int rowA, int rowB)>& less);
    // Puts the data rows back in their order before the first sort since the last undo (rows
    // added meanwhile go last); nothing when the grid is not sorted.
    void UndoSort();
    bool IsSorted() const { return sorted_; }

    // Search in a column from a row down: first row whose cell contains (or equals) the text.
    int FindInColumn(int col, const QString& text, int fromRow = 1, bool wholeCell = false) const;

    // CSV loading: every line of the file into the grid from row `startRow` (default 0: the
    // header line becomes row 0); the grid gets as many rows and columns as needed. False
    // (grid unchanged) when the file cannot be read.
    bool LoadFromCSV(const QString& fileName, QChar delimiter = QLatin1Char(','), int startRow = 0);

    // Copies all cells (not attributes) of `source`, keeping this grid's columns.
    void CopyCellsFrom(const TStringGrid& source);

    // Callbacks (design order: row, then column).
    std::function<bool(int row, int col)> OnCanClickCell;           // false refuses the click
    std::function<void(int row, int col)> OnClickCell;
    std::function<void(int col, int row, bool state)> OnCheckBoxClick;
    std::function<bool(int oldRow, int newRow)> OnRowChanging;      // false refuses the move
    std::function<void(int row, int col, TColor& background, QFont& font, TColor& fontColor)> OnGetCellColor;
    std::function<bool(int row, int col)> OnCanEditCell;
    std::function<void(int col, int row, const QString& value)> OnCellEdited;

    int Tag = 0;

    // Runs a click on cell (col,row) as a user's tap would (veto, toggle, events).
    void ClickCell(int col, int row);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

private:
    friend class GridDelegate;
    QTableWidgetItem* cellItem(int col, int row, bool create) const;
    QTableWidgetItem* headItem(int col) const;      // holds the column's name and flags
    QTableWidgetItem* rowItem(int row) const;       // holds the row's colours and font
    void styleFixedRows();
    void prepareNewRows(int from, int to);
    bool canEdit(int col, int row) const;
    bool rowChangeAllowed(int newRow);
    void moveRows(const std::vector<int>& order);
    void cellLook(int row, int col, TColor& background, QFont& font, TColor& fontColor) const;

    int fixedRows_ = 1;
    bool headerRowHidden_ = false;
    int defaultRowHeight_ = 24;
    bool inClick_ = false;
    bool editing_ = false;
    bool sorted_ = false;
    int pressedRow_ = -1, pressedCol_ = -1;
    TFixedColumns* fixedCols_ = nullptr;

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
};

// Columns that stay in view while a table scrolls sideways: the first `Left()` and the last
// `Right()` columns are drawn by two narrow views laid over the table's edges. They show the
// table's model through its delegate and selection, and follow its vertical scrolling, row
// heights, column widths, hidden columns, header height and sort indicator. A tap, a double tap
// or a header click on a fixed column is handed to the table itself, so the table's own click
// and sorting code runs for it (the table keeps its sideways scroll position). Set up after the
// table has its model; the table calls AfterScrollTo from its scrollTo so that a cell it scrolls
// to is not left under a fixed column.
class TFixedColumns : public QObject {
    Q_OBJECT
public:
    explicit TFixedColumns(QTableView& table);
    void SetLeft(int n);
    int Left() const { return left_; }
    void SetRight(int n);
    int Right() const { return right_; }
    bool IsFixed(int col) const;
    QTableView* LeftView() const { return views_[0]; }
    QTableView* RightView() const { return views_[1]; }
    // The width the fixed columns of a side cover (0 when none is shown).
    int LeftWidth() const { return sideWidth(0); }
    int RightWidth() const { return sideWidth(1); }
    // After the table scrolled to `index` (its sideways position before was `previousOffset`): a
    // fixed column never moves the table sideways; another column is moved clear of the fixed ones.
    void AfterScrollTo(const QModelIndex& index, int previousOffset);
    // Lays the fixed views out again.
    void Relayout();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QTableView* makeView();
    void syncColumns();
    void syncRows();
    int sideWidth(int side) const;
    bool mapToTable(QTableView* view, const QPoint& pos, QPoint& at) const;
    bool forwardMouse(QMouseEvent* e, QTableView* view);

    QTableView& table_;
    QTableView* views_[2]{};
    int left_ = 0, right_ = 0;
};

// The design's grid routines: copies all cells of `source` into `target` (keeping the target's
// columns) and fits the target's height; height := 4 + the heights of its first min(9, rows) rows.
void CopyGridContents(const TStringGrid& source, TStringGrid& target);
void FitGridHeight(TStringGrid& grid);

} // namespace platform
