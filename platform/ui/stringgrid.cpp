/*
 * A QTableWidget addressed by (column, row) with Y/N check boxes, per-cell and per-row colours,
 * notes, sorting, CSV loading and fixed side columns. Row 0 is a header when there are fixed rows:
 * it is hidden as a row and its texts are copied to the horizontal header. Settings live as item
 * data: cells on cell items, columns on header items, rows on the hidden vertical header items.
 * GridDelegate draws from cellLook, CellNote and the check-box state. Taps go through
 * mousePressEvent, mouseReleaseEvent and ClickCell to the callbacks. TFixedColumns lays two views
 * over the table's sides that share its model and selection and pass their mouse events on to it.
 */
#include "platform/ui/stringgrid.h"

#include "platform/ui/application.h"
#include "platform/ui/buttons.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>
#include <QTextStream>

#include <algorithm>
#include <limits>
#include <numeric>

namespace platform {
namespace {

// Data kept on items, beside their text.
enum Role : int {
    // Each role lies past Qt::UserRole, so none clashes with Qt's own roles, and each is one more
    // than the one before it. The row roles sit on vertical header items, which stay hidden (the
    // constructor hides the vertical header), so they are storage only.
    CheckBoxRole = Qt::UserRole + 1,   // cell: is a check-box cell
    ReadOnlyRole,                      // cell: read-only
    CellColorRole,                     // cell: background TColor
    CellFontColorRole,                 // cell: font TColor
    ColNameRole,                       // column head: name
    ColReadOnlyRole,                   // column head: read-only
    ColCheckBoxRole,                   // column head: check-box column
    RowColorRole,                      // row head: background TColor
    RowFontColorRole,                  // row head: font TColor
    RowFontRole,                       // row head: QFont
    CellNoteRole,                      // cell: a second line shown under the text
    // SortRows writes it on the first sort and UndoSort reads it back; rows added after that sort
    // have none.
    RowOrderRole,                      // row head: place before the grid was sorted
};

// The parts between colons count as base-60 digits, left to right: "1:02:03" gives ((1)*60+2)*60+3
// = 3723 and "2:30" gives 150. A part that is not a number counts as 0, so an empty text gives 0.
int timeKey(const QString& text)
{
    const QStringList parts = text.trimmed().split(QLatin1Char(':'));
    int secs = 0;
    for (const QString& p : parts)
        secs = secs * 60 + p.trimmed().toInt();
    return secs;
}

} // namespace

// Draws cells with the grid's colours and check boxes from "Y"/"N".
class GridDelegate final : public QStyledItemDelegate {
public:
    // The grid is the delegate's Qt parent, so the grid deletes it.
    explicit GridDelegate(TStringGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        // The base call fills the text, font and palette from the item first; the grid's own look
        // then overrides them.
        QStyledItemDelegate::initStyleOption(option, index);
        const int row = index.row(), col = index.column();
        TColor bg = clNone, fc = clNone;
        QFont font = option->font;
        // cellLook writes clNone where nothing is set; in that case the style's colour stays.
        grid_->cellLook(row, col, bg, font, fc);
        if (bg != clNone)
            option->backgroundBrush = QBrush(ToQColor(bg));
        option->font = font;
        if (fc != clNone)
            option->palette.setColor(QPalette::Text, ToQColor(fc));
        // The selected row keeps its text colours on a selection colour they read on.
        SetReadableSelection(*option, fc != clNone ? fc : FromQColor(option->palette.color(QPalette::Text)));
        const QString note = grid_->CellNote(col, row);
        if (!note.isEmpty()) {
            // The note goes after a line separator, and wrapping is turned on, so it is drawn as a
            // second line under the text.
            option->text += QChar(QChar::LineSeparator) + note;
            option->features |= QStyleOptionViewItem::WrapText;
        }
        if (grid_->HasCheckBox(col, row)) {
            option->features |= QStyleOptionViewItem::HasCheckIndicator;
            option->checkState = grid_->GetCheckBoxState(col, row) ? Qt::Checked : Qt::Unchecked;
            // The "Y"/"N" text of a check-box cell is cleared, so only the box shows, in the
            // centre.
            option->text.clear();
            option->displayAlignment = Qt::AlignCenter;
        }
    }

    // A check-box cell is drawn as any cell without its text, and its box at touch size in the
    // middle (the style's own box is a dozen pixels, lost in a row a finger taps).
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (!grid_->HasCheckBox(index.column(), index.row()))
            return QStyledItemDelegate::paint(painter, option, index);
        QStyleOptionViewItem cell = option;
        // The option comes in bare, and this method draws through the style itself rather than
        // through the base paint, so it fills the option here first.
        initStyleOption(&cell, index);
        const bool checked = cell.checkState == Qt::Checked;
        // The indicator flag is dropped so the style draws only the background and the selection;
        // the box is drawn below at its own size.
        cell.features &= ~QStyleOptionViewItem::HasCheckIndicator;
        QStyle* style = cell.widget ? cell.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, cell.widget);

        QStyleOptionButton box;
        box.initFrom(grid_);
        // The box stays 2 px inside the cell on each side: a cell 80×30 gives
        // min(TouchIndicatorSize, 76, 26).
        const int side = std::min({TouchIndicatorSize, cell.rect.width() - 4, cell.rect.height() - 4});
        box.rect = QRect(0, 0, side, side);
        box.rect.moveCenter(cell.rect.center());
        // Only the enabled bit is taken from the cell's state; on or off comes from the check
        // state read before the indicator flag was cleared.
        box.state = (cell.state & QStyle::State_Enabled) | (checked ? QStyle::State_On : QStyle::State_Off);
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, cell.widget);
    }

private:
    TStringGrid* grid_;
};

TStringGrid::TStringGrid(QWidget* parent, int colCount, int rowCount) : QTableWidget(parent)
{
    setItemDelegate(new GridDelegate(this));
    verticalHeader()->hide();
    // New rows get this height one by one in prepareNewRows, and SetDefaultRowHeight updates both.
    verticalHeader()->setDefaultSectionSize(defaultRowHeight_);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    // Columns are made before rows, so prepareNewRows finds the header items of the check-box
    // columns.
    SetColCount(colCount);
    SetRowCount(rowCount);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int col) {
        // Row 0 is shown as the header, so a header click counts as a tap on row 0, but only while
        // there are fixed rows.
        if (fixedRows_ > 0)
            ClickCell(col, 0);
    });
    connect(this, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* it) {
        // itemChanged fires on every text change, including SetCell and loading; editing_ limits
        // OnCellEdited to changes made through an open editor.
        if (editing_ && OnCellEdited) {
            const int col = it->column(), row = it->row();
            const QString text = it->text();
            Dispatch(this, [&] { OnCellEdited(col, row, text); });
        }
    });
}

// ---------------------------------------------------------------- cells

QTableWidgetItem* TStringGrid::cellItem(int col, int row, bool create) const
{
    // Out of range gives null. Without `create`, a cell that was never set has no item and reads
    // as empty.
    if (col < 0 || row < 0 || col >= columnCount() || row >= rowCount())
        return nullptr;
    // The const_cast lets const readers create items on demand. headItem and rowItem always create
    // one, even when called from const getters.
    auto* self = const_cast<TStringGrid*>(this);
    QTableWidgetItem* it = QTableWidget::item(row, col);
    if (!it && create) {
        it = new QTableWidgetItem();
        self->setItem(row, col, it);
    }
    return it;
}

QTableWidgetItem* TStringGrid::headItem(int col) const
{
    if (col < 0 || col >= columnCount())
        return nullptr;
    auto* self = const_cast<TStringGrid*>(this);
    QTableWidgetItem* it = horizontalHeaderItem(col);
    if (!it) {
        it = new QTableWidgetItem(QString());
        self->setHorizontalHeaderItem(col, it);
    }
    return it;
}

QTableWidgetItem* TStringGrid::rowItem(int row) const
{
    if (row < 0 || row >= rowCount())
        return nullptr;
    auto* self = const_cast<TStringGrid*>(this);
    QTableWidgetItem* it = verticalHeaderItem(row);
    if (!it) {
        it = new QTableWidgetItem(QString());
        self->setVerticalHeaderItem(row, it);
    }
    return it;
}

QString TStringGrid::Cells(int col, int row) const
{
    const auto* it = cellItem(col, row, false);
    return it ? it->text() : QString();
}

void TStringGrid::SetCell(int col, int row, const QString& text)
{
    if (auto* it = cellItem(col, row, true)) {
        // When row 0 is the header, its text is also copied to the header item, because the row
        // itself is hidden.
        it->setText(text);
        if (row == 0 && fixedRows_ > 0)
            headItem(col)->setText(text);
    }
}

QStringList TStringGrid::Rows(int row) const
{
    // Returns the texts of one row, one per column.
    QStringList out;
    for (int c = 0; c < columnCount(); ++c)
        out << Cells(c, row);
    return out;
}

QStringList TStringGrid::Cols(int col) const
{
    // Returns the texts of one column, one per row, header row 0 included.
    QStringList out;
    for (int r = 0; r < rowCount(); ++r)
        out << Cells(col, r);
    return out;
}

void TStringGrid::SetColCount(int n)
{
    const int old = columnCount();
    // A negative count becomes 0. New columns get header items at once, so names and column flags
    // have a place to go.
    setColumnCount(qMax(0, n));
    for (int c = old; c < columnCount(); ++c)
        headItem(c);
    styleFixedRows();
}

void TStringGrid::SetRowCount(int n)
{
    const int old = rowCount();
    setRowCount(qMax(0, n));
    // Only the added rows are prepared; when the grid shrinks, the range from old to new is empty.
    prepareNewRows(old, rowCount());
    styleFixedRows();
}

void TStringGrid::SetFixedRows(int n)
{
    // Kept also while the grid has fewer rows: rows added later are fixed up to n.
    const int old = fixedRows_;
    fixedRows_ = qMax(0, n);
    // Going from fixed rows to none shows row 0 again, which styleFixedRows had hidden;
    // styleFixedRows itself never shows it.
    if (old > 0 && fixedRows_ == 0 && rowCount() > 0)
        setRowHidden(0, false);
    styleFixedRows();
}

void TStringGrid::prepareNewRows(int from, int to)
{
    for (int r = from; r < to; ++r) {
        setRowHeight(r, defaultRowHeight_);
        // Fixed rows never get check boxes; the other new rows get an unchecked box in each
        // check-box column.
        if (r < fixedRows_)
            continue;
        for (int c = 0; c < columnCount(); ++c)
            if (headItem(c)->data(ColCheckBoxRole).toBool())
                AddCheckBox(c, r, false);
    }
}

void TStringGrid::styleFixedRows()
{
    // Row 0 is shown as the column header (it stays in view when the grid scrolls); further
    // fixed rows are shown as rows.
    const bool header = fixedRows_ > 0 && !headerRowHidden_;
    horizontalHeader()->setVisible(header);
    if (fixedRows_ > 0 && rowCount() > 0) {
        // Row 0 is copied to the header on every call, so the header follows the cell texts after
        // a change in the column or row count.
        setRowHidden(0, true);
        for (int c = 0; c < columnCount(); ++c)
            headItem(c)->setText(Cells(c, 0));
    }
}

void TStringGrid::ClearRows(int fromRow, int count)
{
    // Stops at the last row, and a count of 0 or less does nothing. Check-box cells go back to "N"
    // and keep their box; cells without an item are already empty.
    for (int r = fromRow; r < fromRow + count && r < rowCount(); ++r)
        for (int c = 0; c < columnCount(); ++c)
            if (auto* it = cellItem(c, r, false))
                it->setText(HasCheckBox(c, r) ? QStringLiteral("N") : QString());
}

void TStringGrid::ClearNormalCells() { ClearRows(fixedRows_, rowCount() - fixedRows_); }

void TStringGrid::InsertRows(int row, int count)
{
    // Inserting again and again at the same index puts the new rows at row to row+count-1, and all
    // of them get the new-row setup.
    for (int i = 0; i < count; ++i)
        insertRow(row);
    prepareNewRows(row, row + count);
}

void TStringGrid::RemoveRows(int row, int count)
{
    // Each removal shifts the next row into `row`; the loop ends early when `row` runs past the
    // last row.
    for (int i = 0; i < count && row < rowCount(); ++i)
        removeRow(row);
}

void TStringGrid::Clear()
{
    // Every cell item and row header item is deleted, which drops texts, boxes, colours, notes,
    // fonts and sort places. The row and column counts stay, and the other rows are shown again.
    for (int r = 0; r < rowCount(); ++r) {
        for (int c = 0; c < columnCount(); ++c)
            delete takeItem(r, c);
        delete takeVerticalHeaderItem(r);
        if (r >= fixedRows_)
            setRowHidden(r, false);
    }
    // Column names and column flags stay on the header items; only the header texts are emptied.
    for (int c = 0; c < columnCount(); ++c)
        headItem(c)->setText(QString());
}

// ---------------------------------------------------------------- columns by name

void TStringGrid::SetColumnName(int col, const QString& name)
{
    if (auto* h = headItem(col))
        h->setData(ColNameRole, name);
}

QString TStringGrid::ColumnName(int col) const
{
    const auto* h = headItem(col);
    return h ? h->data(ColNameRole).toString() : QString();
}

int TStringGrid::ColumnByName(const QString& name) const
{
    // The first column with the name wins.
    for (int c = 0; c < columnCount(); ++c)
        if (ColumnName(c) == name)
            return c;
    return -1;
}

void TStringGrid::SetColumnHeader(int col, const QString& header) { SetCell(col, 0, header); }

// ---------------------------------------------------------------- hidden rows and columns

void TStringGrid::HideRow(int row)
{
    // With fixed rows, row 0 is already hidden as a row, so hiding it hides the header and a flag
    // records that.
    if (row == 0 && fixedRows_ > 0) {
        headerRowHidden_ = true;
        styleFixedRows();
    } else if (row >= 0 && row < rowCount()) {
        setRowHidden(row, true);
    }
}

void TStringGrid::UnHideRow(int row)
{
    if (row == 0 && fixedRows_ > 0) {
        headerRowHidden_ = false;
        styleFixedRows();
    } else if (row >= 0 && row < rowCount()) {
        setRowHidden(row, false);
    }
}

bool TStringGrid::IsHiddenRow(int row) const
{
    if (row == 0 && fixedRows_ > 0)
        return headerRowHidden_;
    return row >= 0 && row < rowCount() && isRowHidden(row);
}

void TStringGrid::HideColumn(int col) { setColumnHidden(col, true); }
void TStringGrid::UnHideColumn(int col) { setColumnHidden(col, false); }
bool TStringGrid::IsHiddenColumn(int col) const { return isColumnHidden(col); }

void TStringGrid::SetColWidth(int col, int w)
{
    // A width of 0 or less hides the column. A positive width shows it again at that width.
    if (w <= 0) {
        setColumnHidden(col, true);
    } else {
        setColumnHidden(col, false);
        setColumnWidth(col, w);
    }
}

void TStringGrid::SetDefaultRowHeight(int h)
{
    defaultRowHeight_ = h;
    verticalHeader()->setDefaultSectionSize(h);
    // Rows that already exist have explicit heights from prepareNewRows, so each of them is set
    // again.
    for (int r = 0; r < rowCount(); ++r)
        setRowHeight(r, h);
}

int TStringGrid::FixedCols() const { return fixedCols_ ? fixedCols_->Left() : 0; }

void TStringGrid::SetFixedCols(int n)
{
    // The helper is made only on the first request with n > 0; after that SetLeft(0) keeps it and
    // just lays it out with no columns.
    if (!fixedCols_ && n <= 0)
        return;
    if (!fixedCols_)
        fixedCols_ = new TFixedColumns(*this);
    fixedCols_->SetLeft(n);
}

void TStringGrid::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    // The offset is read before the base scroll, so the fixed columns can put it back or adjust
    // it.
    const int offset = horizontalScrollBar()->value();
    QTableWidget::scrollTo(index, hint);
    if (fixedCols_)
        fixedCols_->AfterScrollTo(index, offset);
}

void TStringGrid::SetCellNote(int col, int row, const QString& note)
{
    // An empty note makes no item. On an existing item, an empty note removes the role. An
    // unchanged note writes nothing, so no change is signalled.
    QTableWidgetItem* it = cellItem(col, row, !note.isEmpty());
    if (it && it->data(CellNoteRole).toString() != note)
        it->setData(CellNoteRole, note.isEmpty() ? QVariant() : QVariant(note));
}

QString TStringGrid::CellNote(int col, int row) const
{
    const QTableWidgetItem* it = cellItem(col, row, false);
    return it ? it->data(CellNoteRole).toString() : QString();
}

// ---------------------------------------------------------------- check boxes, read-only

void TStringGrid::AddCheckBox(int col, int row, bool checked)
{
    if (auto* it = cellItem(col, row, true)) {
        // The box state is the cell text: "Y" reads as checked, and any other text, after
        // trimming, reads as unchecked.
        it->setData(CheckBoxRole, true);
        it->setText(checked ? QStringLiteral("Y") : QStringLiteral("N"));
    }
}

void TStringGrid::AddCheckBoxColumn(int col)
{
    if (auto* h = headItem(col)) {
        h->setData(ColCheckBoxRole, true);
        // Existing data rows get boxes: a cell holding "Y" (after trimming) starts checked, and
        // any other text is replaced by "N".
        for (int r = fixedRows_; r < rowCount(); ++r)
            if (!HasCheckBox(col, r))
                AddCheckBox(col, r, Cells(col, r).trimmed() == QLatin1String("Y"));
    }
}

bool TStringGrid::HasCheckBox(int col, int row) const
{
    // A fixed row never has a check box, whatever its item holds.
    if (row < fixedRows_)
        return false;
    const auto* it = cellItem(col, row, false);
    return it && it->data(CheckBoxRole).toBool();
}

bool TStringGrid::GetCheckBoxState(int col, int row) const { return Cells(col, row).trimmed() == QLatin1String("Y"); }

void TStringGrid::SetCheckBoxState(int col, int row, bool checked)
{
    SetCell(col, row, checked ? QStringLiteral("Y") : QStringLiteral("N"));
}

void TStringGrid::SetReadOnly(int col, int row, bool readOnly)
{
    if (auto* it = cellItem(col, row, true))
        it->setData(ReadOnlyRole, readOnly);
}

bool TStringGrid::IsReadOnly(int col, int row) const
{
    // Fixed rows are always read-only. A cell's own setting overrides its column's; with neither
    // set, the cell is editable.
    if (row < fixedRows_)
        return true;
    const auto* it = cellItem(col, row, false);
    if (it && it->data(ReadOnlyRole).isValid())
        return it->data(ReadOnlyRole).toBool();
    const auto* h = headItem(col);
    return h && h->data(ColReadOnlyRole).toBool();
}

void TStringGrid::SetColumnReadOnly(int col, bool readOnly)
{
    if (auto* h = headItem(col))
        h->setData(ColReadOnlyRole, readOnly);
}

// ---------------------------------------------------------------- colours and fonts

void TStringGrid::SetRowColor(int row, TColor color)
{
    if (auto* it = rowItem(row))
        it->setData(RowColorRole, color);
    // Row settings sit on header items, not on cells, so the viewport is repainted directly.
    viewport()->update();
}

TColor TStringGrid::RowColor(int row) const
{
    const auto* it = rowItem(row);
    // Without a stored colour the row reads clNone, which the delegate treats as the style's own
    // colour.
    return it && it->data(RowColorRole).isValid() ? it->data(RowColorRole).toInt() : clNone;
}

void TStringGrid::SetRowFontColor(int row, TColor color)
{
    if (auto* it = rowItem(row))
        it->setData(RowFontColorRole, color);
    viewport()->update();
}

TColor TStringGrid::RowFontColor(int row) const
{
    const auto* it = rowItem(row);
    return it && it->data(RowFontColorRole).isValid() ? it->data(RowFontColorRole).toInt() : clNone;
}

void TStringGrid::SetRowFont(int row, const QFont& font)
{
    if (auto* it = rowItem(row))
        it->setData(RowFontRole, font);
    viewport()->update();
}

void TStringGrid::SetCellColor(int col, int row, TColor color)
{
    if (auto* it = cellItem(col, row, true))
        it->setData(CellColorRole, color);
}

void TStringGrid::SetCellFontColor(int col, int row, TColor color)
{
    if (auto* it = cellItem(col, row, true))
        it->setData(CellFontColorRole, color);
}

TColor TStringGrid::CellFontColor(int col, int row) const
{
    const auto* it = cellItem(col, row, false);
    if (it && it->data(CellFontColorRole).isValid())
        return it->data(CellFontColorRole).toInt();
    // A cell without its own font colour takes its row's.
    return RowFontColor(row);
}

// Note the order of arguments: row before column, unlike most of this class.
void TStringGrid::cellLook(int row, int col, TColor& background, QFont& font, TColor& fontColor) const
{
    // Layers, each overriding the one before: row settings, then cell settings, then a button-face
    // background for fixed rows that have none, then OnGetCellColor, which may change all three.
    background = RowColor(row);
    fontColor = RowFontColor(row);
    if (const auto* r = rowItem(row); r && r->data(RowFontRole).isValid())
        font = r->data(RowFontRole).value<QFont>();
    if (const auto* it = cellItem(col, row, false)) {
        if (it->data(CellColorRole).isValid())
            background = it->data(CellColorRole).toInt();
        if (it->data(CellFontColorRole).isValid())
            fontColor = it->data(CellFontColorRole).toInt();
    }
    if (row < fixedRows_ && background == clNone)
        background = clBtnFace;
    if (OnGetCellColor) {
        auto* self = const_cast<TStringGrid*>(this);
        // The cast lets Dispatch take the grid from this const method.
        Dispatch(self, [&] { OnGetCellColor(row, col, background, font, fontColor); });
    }
}

// ---------------------------------------------------------------- selection and clicks

TColor TStringGrid::SelectionColorFor(TColor text)
{
    // A very dark navy for grey, red and light text, a pale yellow for dark text: each at least
    // 4.5:1 against the colours the grids use.
    constexpr TColor dark = RGB(0x0A, 0x0A, 0x28);
    constexpr TColor light = RGB(0xFF, 0xE6, 0x80);
    // Whichever of the two contrasts more with the text wins; on a tie the dark one wins.
    return ContrastRatio(text, dark) >= ContrastRatio(text, light) ? dark : light;
}

void SetReadableSelection(QStyleOptionViewItem& option, TColor text)
{
    option.palette.setColor(QPalette::Highlight, ToQColor(TStringGrid::SelectionColorFor(text)));
    // Selected text keeps its normal colour, so a selected row changes only its background.
    option.palette.setColor(QPalette::HighlightedText, ToQColor(text));
}

int TStringGrid::Row() const
{
    const int r = currentRow();
    return r >= 0 ? r : -1;
}

bool TStringGrid::rowChangeAllowed(int newRow)
{
    const int old = currentRow();
    // A move to the same row, or a grid without a handler, is always allowed.
    if (newRow == old || !OnRowChanging)
        return true;
    // Starts as refused, so if the handler does not finish, the move is refused.
    bool allow = false;
    Dispatch(this, [&] { allow = OnRowChanging(old, newRow); });
    return allow;
}

void TStringGrid::SetRow(int row)
{
    // Out of range or refused rows are ignored. The current column is kept, or column 0 when there
    // is none.
    if (row < 0 || row >= rowCount() || !rowChangeAllowed(row))
        return;
    const int col = qMax(0, currentColumn());
    setCurrentCell(row, col);
}

void TStringGrid::ClickCell(int col, int row)
{
    // inClick_ makes a ClickCell called from inside a click's own callbacks do nothing.
    if (inClick_ || col < 0 || row < 0 || col >= columnCount() || row >= rowCount())
        return;
    inClick_ = true;
    bool allow = true;
    if (OnCanClickCell)
        Dispatch(this, [&] { allow = OnCanClickCell(row, col); }) || (allow = false);
    if (allow) {
        // Only editable check-box cells toggle; OnCheckBoxClick gets the new state after it is
        // stored. OnClickCell runs for every allowed click, box or not.
        if (HasCheckBox(col, row) && !IsReadOnly(col, row)) {
            const bool state = !GetCheckBoxState(col, row);
            SetCheckBoxState(col, row, state);
            if (OnCheckBoxClick)
                Dispatch(this, [&] { OnCheckBoxClick(col, row, state); });
        }
        if (OnClickCell)
            Dispatch(this, [&] { OnClickCell(row, col); });
        viewport()->update();
    }
    inClick_ = false;
}

void TStringGrid::mousePressEvent(QMouseEvent* e)
{
    const QModelIndex index = indexAt(e->position().toPoint());
    // Each press starts a new possible tap; a press outside any cell records nothing and gets the
    // base handling.
    pressedRow_ = pressedCol_ = -1;
    if (!index.isValid())
        return QTableWidget::mousePressEvent(e);
    // A refused row change skips the base press, so the current row and selection do not move.
    if (!rowChangeAllowed(index.row())) {
        // The selection stays where it is; the tap is still a click, which its own veto decides
        // (and which may say why it is refused).
        e->accept();
        pressedRow_ = index.row();
        pressedCol_ = index.column();
        return;
    }
    pressedRow_ = index.row();
    pressedCol_ = index.column();
    QTableWidget::mousePressEvent(e);
}

void TStringGrid::mouseReleaseEvent(QMouseEvent* e)
{
    // A tap is a left-button release on the same cell as the press: pressing and releasing on
    // (2,5) gives ClickCell(2,5), but dragging to (2,6) first gives none.
    QTableWidget::mouseReleaseEvent(e);
    const QModelIndex index = indexAt(e->position().toPoint());
    if (e->button() == Qt::LeftButton && index.isValid() && index.row() == pressedRow_ && index.column() == pressedCol_)
        ClickCell(index.column(), index.row());
    pressedRow_ = pressedCol_ = -1;
}

QModelIndex TStringGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex next = QTableWidget::moveCursor(cursorAction, modifiers);
    // Keyboard moves that change the row ask the same veto; a refused move stays on the current
    // index.
    if (next.isValid() && next.row() != currentRow() && !rowChangeAllowed(next.row()))
        return currentIndex();
    return next;
}

bool TStringGrid::canEdit(int col, int row) const
{
    // Checks in order: the grid is editable, the cell is not read-only and not a check box, its
    // column is not fixed, and OnCanEditCell allows it.
    if (!Editable || IsReadOnly(col, row) || HasCheckBox(col, row))
        return false;
    if (fixedCols_ && fixedCols_->IsFixed(col))
        return false;
    bool allow = true;
    if (OnCanEditCell) {
        auto* self = const_cast<TStringGrid*>(this);
        Dispatch(self, [&] { allow = OnCanEditCell(row, col); }) || (allow = false);
    }
    return allow;
}

bool TStringGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    if (!index.isValid() || !canEdit(index.column(), index.row()))
        return false;
    if (!QTableWidget::edit(index, trigger, event))
        return false;
    // The flag is set only once the base class has opened an editor.
    editing_ = true;
    return true;
}

void TStringGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    QTableWidget::closeEditor(editor, hint);
    // The flag drops after the base class has closed the editor.
    editing_ = false;
}

// ---------------------------------------------------------------- sorting and search

void TStringGrid::moveRows(const std::vector<int>& order)
{
    // `order` lists current row numbers of the data rows in their new order; rows from fixedRows_
    // on receive them.
    const int cols = columnCount();
    const int current = currentRow();
    struct Taken {
        std::vector<QTableWidgetItem*> cells;
        QTableWidgetItem* head;
        bool hidden;
        int height;
    };
    std::vector<Taken> taken;
    taken.reserve(order.size());
    // Every row is taken out before any is put back, so a row placed early never overwrites one
    // not yet taken.
    for (int r : order) {
        Taken t{{}, takeVerticalHeaderItem(r), isRowHidden(r), rowHeight(r)};
        for (int c = 0; c < cols; ++c)
            t.cells.push_back(takeItem(r, c));
        taken.push_back(std::move(t));
    }
    int newCurrent = current;
    for (size_t i = 0; i < taken.size(); ++i) {
        const int r = fixedRows_ + static_cast<int>(i);
        for (int c = 0; c < cols; ++c)
            setItem(r, c, taken[i].cells[static_cast<size_t>(c)]);
        setVerticalHeaderItem(r, taken[i].head);
        setRowHidden(r, taken[i].hidden);
        setRowHeight(r, taken[i].height);
        // The current row is followed to its new place, keeping the current column.
        if (order[i] == current)
            newCurrent = r;
    }
    if (newCurrent >= 0 && newCurrent != current)
        setCurrentCell(newCurrent, qMax(0, currentColumn()));
}

void TStringGrid::SortRows(const std::function<bool(int rowA, int rowB)>& less)
{
    if (!sorted_) {
        // each row remembers its place, so the sort can be undone
        for (int r = fixedRows_; r < rowCount(); ++r)
            rowItem(r)->setData(RowOrderRole, r);
        sorted_ = true;
    }
    // With 1 fixed row and 4 rows, `order` is {1,2,3}. The sort is stable, so rows that compare
    // equal keep their order.
    std::vector<int> order(static_cast<size_t>(qMax(0, rowCount() - fixedRows_)));
    std::iota(order.begin(), order.end(), fixedRows_);
    std::stable_sort(order.begin(), order.end(), less);
    moveRows(order);
}

void TStringGrid::UndoSort()
{
    if (!sorted_)
        return;
    auto place = [this](int row) {
        const QVariant v = rowItem(row)->data(RowOrderRole);
        return v.isValid() ? v.toInt() : std::numeric_limits<int>::max();   // added since: last
    };
    // SortRows runs while sorted_ is still true, so it records no new places; clearing the flag
    // afterwards lets the next sort record fresh ones.
    SortRows([&](int a, int b) { return place(a) < place(b); });
    sorted_ = false;
}

void TStringGrid::SortByColumn(int col, bool ascending, SortKind kind)
{
    // Keys are computed again at every comparison. Text that is not a number sorts as 0, and
    // NoCaseText compares lower-cased texts.
    auto key = [&](int row) -> QVariant {
        const QString t = Cells(col, row);
        switch (kind) {
        case SortKind::Numeric: return t.trimmed().toDouble();
        case SortKind::Time: return timeKey(t);
        case SortKind::NoCaseText: return t.toLower();
        case SortKind::Text: break;
        }
        return t;
    };
    SortRows([&](int a, int b) {
        const QVariant ka = key(a), kb = key(b);
        const auto cmp = QVariant::compare(ka, kb);
        // Descending asks for Greater, not for the opposite of Less, so equal keys stay in order.
        // Keys that cannot be compared are kept apart neither way.
        return ascending ? cmp == QPartialOrdering::Less : cmp == QPartialOrdering::Greater;
    });
}

int TStringGrid::FindInColumn(int col, const QString& text, int fromRow, bool wholeCell) const
{
    // A negative start becomes 0, so row 0 (the header) is searched too. The search is
    // case-sensitive and returns the first match, or -1.
    for (int r = qMax(0, fromRow); r < rowCount(); ++r) {
        const QString cell = Cells(col, r);
        if (wholeCell ? cell == text : cell.contains(text))
            return r;
    }
    return -1;
}

// ---------------------------------------------------------------- loading and copying

bool TStringGrid::LoadFromCSV(const QString& fileName, QChar delimiter, int startRow)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream in(&f);
    std::vector<QStringList> lines;
    int width = 0;
    // Every line is parsed before the grid is touched, so a read error leaves the grid unchanged.
    while (!in.atEnd()) {
        QString line = in.readLine();
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // A last line that is empty is dropped; empty lines elsewhere are kept as rows.
        if (line.isEmpty() && in.atEnd())
            break;
        lines.push_back(ParseCsvLine(line, delimiter));
        width = qMax(width, static_cast<int>(lines.back().size()));
    }
    if (f.error() != QFileDevice::NoError)
        return false;
    // The grid only grows. Three lines at startRow 1 in a 2-row grid need 4 rows.
    if (width > columnCount())
        SetColCount(width);
    const int needed = startRow + static_cast<int>(lines.size());
    if (needed > rowCount())
        SetRowCount(needed);
    for (size_t i = 0; i < lines.size(); ++i)
        for (int c = 0; c < columnCount(); ++c)
            SetCell(c, startRow + static_cast<int>(i), lines[i].value(c));
    return true;
}

void TStringGrid::CopyCellsFrom(const TStringGrid& source)
{
    // The row count follows the source, but the columns do not: extra target columns are emptied
    // and extra source columns are dropped. Only texts are copied.
    SetRowCount(source.RowCount());
    for (int r = 0; r < source.RowCount(); ++r)
        for (int c = 0; c < columnCount(); ++c)
            SetCell(c, r, c < source.ColCount() ? source.Cells(c, r) : QString());
}

void CopyGridContents(const TStringGrid& source, TStringGrid& target)
{
    target.CopyCellsFrom(source);
    FitGridHeight(target);
}

void FitGridHeight(TStringGrid& grid)
{
    int h = 4;
    const int rows = qMin(9, grid.RowCount());
    for (int r = 0; r < rows; ++r)
        h += (r == 0 && grid.FixedRows() > 0) ? grid.horizontalHeader()->height() : grid.RowHeight(r);
    grid.setFixedHeight(h);
}

} // namespace platform

// ================================================================ fixed columns

namespace platform {

TFixedColumns::TFixedColumns(QTableView& table) : QObject(&table), table_(table)
{
    // Pixel steps sideways: a column slides under the fixed ones instead of jumping.
    table_.setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The left view is made first: makeView names a view by whether views_[0] is set yet.
    views_[0] = makeView();
    views_[1] = makeView();
    table_.installEventFilter(this);
    table_.viewport()->installEventFilter(this);
    QHeaderView* head = table_.horizontalHeader();
    // Width changes in the table are copied to the side views; header geometry changes move them.
    connect(head, &QHeaderView::sectionResized, this, [this] { syncColumns(); });
    connect(head, &QHeaderView::geometriesChanged, this, [this] { Relayout(); });
    connect(head, &QHeaderView::sortIndicatorChanged, this, [this](int col, Qt::SortOrder order) {
        for (QTableView* v : views_) {
            v->horizontalHeader()->setSortIndicatorShown(table_.horizontalHeader()->isSortIndicatorShown());
            v->horizontalHeader()->setSortIndicator(col, order);
        }
    });
    connect(table_.verticalHeader(), &QHeaderView::sectionResized, this, [this](int row, int, int size) {
        for (QTableView* v : views_) {
            // A row hidden in the table has its section resized to 0, so a size of 0 hides the row
            // in both views.
            v->setRowHidden(row, size == 0);
            if (size > 0)
                v->setRowHeight(row, size);
        }
    });
    // The views have no scroll bars shown; they scroll with the table.
    connect(table_.verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        for (QTableView* v : views_)
            v->verticalScrollBar()->setValue(value);
    });
    connect(table_.verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { Relayout(); });
    // Only the model present at construction is watched.
    if (QAbstractItemModel* m = table_.model()) {
        connect(m, &QAbstractItemModel::modelReset, this, [this] { syncRows(); });
        connect(m, &QAbstractItemModel::layoutChanged, this, [this] { syncRows(); });
        connect(m, &QAbstractItemModel::rowsInserted, this, [this] { syncRows(); });
        connect(m, &QAbstractItemModel::columnsInserted, this, [this] { syncColumns(); });
    }
    syncRows();
    syncColumns();
}

QTableView* TFixedColumns::makeView()
{
    auto* v = new QTableView(&table_);
    v->setObjectName(table_.objectName() + (views_[0] ? QStringLiteral("FixedRight") : QStringLiteral("FixedLeft")));
    v->setModel(table_.model());
    // A shared selection model makes selection and current cell show the same in the views as in
    // the table.
    v->setSelectionModel(table_.selectionModel());
    // The table's delegate draws the fixed cells too; its editors belong to the table alone.
    v->setItemDelegate(table_.itemDelegate());
    // Dropping the delegate's links to this view keeps commit and close-editor signals going to
    // the table alone.
    disconnect(table_.itemDelegate(), nullptr, v, nullptr);
    v->setSelectionBehavior(table_.selectionBehavior());
    v->setSelectionMode(table_.selectionMode());
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);   // editing happens in the table
    v->setFocusPolicy(Qt::NoFocus);
    v->setWordWrap(table_.wordWrap());
    v->setShowGrid(table_.showGrid());
    v->setVerticalScrollMode(table_.verticalScrollMode());
    v->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    v->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    v->verticalHeader()->hide();
    v->verticalHeader()->setDefaultSectionSize(table_.verticalHeader()->defaultSectionSize());
    v->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    v->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    v->horizontalHeader()->setSectionsClickable(table_.horizontalHeader()->sectionsClickable());
    v->horizontalHeader()->setHighlightSections(table_.horizontalHeader()->highlightSections());
    v->horizontalHeader()->setMinimumSectionSize(0);
    v->setFrameStyle(QFrame::NoFrame);
    // A dark line where the scrolling columns slide under the fixed ones.
    v->setStyleSheet(views_[0] ? QStringLiteral("QTableView { border-left: 2px solid #404040; }")
                               : QStringLiteral("QTableView { border-right: 2px solid #404040; }"));
    v->viewport()->installEventFilter(this);
    v->hide();
    // A header click on a fixed column is the table's header click.
    connect(v->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int col) { Q_EMIT table_.horizontalHeader()->sectionClicked(col); });
    // Wheel or swipe over a fixed column scrolls the table.
    connect(v->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // The check stops the table and the view from setting each other's value back and forth.
        if (table_.verticalScrollBar()->value() != value)
            table_.verticalScrollBar()->setValue(value);
    });
    // Rows changed: the view takes the table's position again once its own range is known.
    connect(v->verticalScrollBar(), &QScrollBar::rangeChanged, this,
            [this, v] { v->verticalScrollBar()->setValue(table_.verticalScrollBar()->value()); });
    return v;
}

bool TFixedColumns::IsFixed(int col) const
{
    const int cols = table_.model() ? table_.model()->columnCount() : 0;
    // With 10 columns, left 2 and right 1, columns 0, 1 and 9 are fixed.
    return col >= 0 && col < cols && (col < left_ || col >= cols - right_);
}

void TFixedColumns::SetLeft(int n)
{
    left_ = std::max(0, n);
    syncColumns();
}

void TFixedColumns::SetRight(int n)
{
    right_ = std::max(0, n);
    syncColumns();
}

int TFixedColumns::sideWidth(int side) const
{
    const int cols = table_.model() ? table_.model()->columnCount() : 0;
    const int from = side == 0 ? 0 : std::max(0, cols - right_);
    // Side 0 spans columns 0 up to left_, side 1 the last right_ columns; hidden columns add
    // nothing.
    const int to = side == 0 ? std::min(left_, cols) : cols;
    int w = 0;
    for (int c = from; c < to; ++c)
        if (!table_.isColumnHidden(c))
            w += table_.columnWidth(c);
    return w;
}

void TFixedColumns::syncColumns()
{
    const int cols = table_.model() ? table_.model()->columnCount() : 0;
    for (int side = 0; side < 2; ++side) {
        QTableView* v = views_[side];
        for (int c = 0; c < cols; ++c) {
            // Each view hides every column that is not on its side, and every column that is
            // hidden or 0 wide in the table.
            const bool mine = side == 0 ? c < left_ : c >= cols - right_;
            const bool shown = mine && !table_.isColumnHidden(c) && table_.columnWidth(c) > 0;
            v->setColumnHidden(c, !shown);
            if (shown)
                v->setColumnWidth(c, table_.columnWidth(c));
        }
    }
    Relayout();
}

void TFixedColumns::syncRows()
{
    const int rows = table_.model() ? table_.model()->rowCount() : 0;
    for (QTableView* v : views_) {
        v->verticalHeader()->setDefaultSectionSize(table_.verticalHeader()->defaultSectionSize());
        for (int r = 0; r < rows; ++r) {
            v->setRowHidden(r, table_.isRowHidden(r));
            // Only a positive table height is copied; a hidden row keeps its old height in the
            // views.
            if (v->rowHeight(r) != table_.rowHeight(r) && table_.rowHeight(r) > 0)
                v->setRowHeight(r, table_.rowHeight(r));
        }
    }
    Relayout();
}

void TFixedColumns::Relayout()
{
    const int frame = table_.frameWidth();
    const int headerH = table_.horizontalHeader()->isVisible() ? table_.horizontalHeader()->height() : 0;
    const int left = frame + (table_.verticalHeader()->isVisible() ? table_.verticalHeader()->width() : 0);
    const int viewW = table_.viewport()->width();
    const int h = headerH + table_.viewport()->height();
    const int border = 2;
    for (int side = 0; side < 2; ++side) {
        QTableView* v = views_[side];
        // Capped at the viewport's width. The extra border pixels leave room for the dark line.
        const int w = std::min(sideWidth(side), viewW);
        if (w <= 0) {
            v->hide();
            continue;
        }
        v->horizontalHeader()->setVisible(headerH > 0);
        v->horizontalHeader()->setFixedHeight(std::max(headerH, 1));
        v->horizontalHeader()->setSortIndicatorShown(table_.horizontalHeader()->isSortIndicatorShown());
        v->horizontalHeader()->setSortIndicator(table_.horizontalHeader()->sortIndicatorSection(),
                                                table_.horizontalHeader()->sortIndicatorOrder());
        if (side == 0)
            v->setGeometry(left, frame, w + border, h);
        else
            v->setGeometry(left + viewW - w - border, frame, w + border, h);
        // Range comes before value, so the value is not clipped by an old range.
        v->verticalScrollBar()->setRange(table_.verticalScrollBar()->minimum(), table_.verticalScrollBar()->maximum());
        v->verticalScrollBar()->setValue(table_.verticalScrollBar()->value());
        if (side == 1) {
            // The right view shows its columns from their start, whatever lies left of them.
            v->horizontalScrollBar()->setValue(v->horizontalScrollBar()->maximum());
        }
        v->show();
        // Raised each time, so the view stays above the table's viewport.
        v->raise();
    }
}

void TFixedColumns::AfterScrollTo(const QModelIndex& index, int previousOffset)
{
    if (!index.isValid())
        return;
    QScrollBar* bar = table_.horizontalScrollBar();
    if (IsFixed(index.column())) {
        // A fixed column is always in view, so the sideways scroll the base class made is undone.
        bar->setValue(previousOffset);
        return;
    }
    const QRect r = table_.visualRect(index);
    const int leftW = LeftWidth(), rightW = RightWidth();
    const int viewW = table_.viewport()->width();
    // A cell under the left view is scrolled right by the overlap: with leftW 120 and the cell at
    // x 90, the value drops by 30. A cell under the right view is moved only if it fits between
    // the two views.
    if (r.left() < leftW)
        bar->setValue(bar->value() - (leftW - r.left()));
    else if (r.right() >= viewW - rightW && r.width() <= viewW - leftW - rightW)
        bar->setValue(bar->value() + (r.right() + 1 - (viewW - rightW)));
}

bool TFixedColumns::mapToTable(QTableView* view, const QPoint& pos, QPoint& at) const
{
    // A point outside any cell is not mapped, and the caller then lets the view handle it.
    const QModelIndex index = view->indexAt(pos);
    if (!index.isValid())
        return false;
    // The same point of the same cell in the table (it may lie outside the table's viewport
    // while the table is scrolled: the table still finds the cell there).
    at = table_.visualRect(index).topLeft() + (pos - view->visualRect(index).topLeft());
    return true;
}

bool TFixedColumns::forwardMouse(QMouseEvent* e, QTableView* view)
{
    QPoint at;
    if (!mapToTable(view, e->position().toPoint(), at))
        return false;
    QMouseEvent copy(e->type(), at, table_.viewport()->mapToGlobal(at), e->button(), e->buttons(), e->modifiers());
    const int offset = table_.horizontalScrollBar()->value();
    // The table handles the event as its own press or release, so selection, veto and ClickCell
    // all apply.
    QApplication::sendEvent(table_.viewport(), &copy);
    // Any sideways scroll the table makes while handling the press is put back, so a tap on a
    // fixed cell never scrolls the table.
    table_.horizontalScrollBar()->setValue(offset);
    return true;
}

bool TFixedColumns::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == &table_ || watched == table_.viewport()) {
        if (e->type() == QEvent::Resize || e->type() == QEvent::Show || e->type() == QEvent::LayoutRequest)
            Relayout();
        // Events of the table itself are only watched, never consumed.
        return false;
    }
    for (QTableView* v : views_) {
        if (watched != v->viewport())
            continue;
        switch (e->type()) {
        case QEvent::MouseMove:
            // Hover moves stay in the view; only drags go to the table.
            if (static_cast<QMouseEvent*>(e)->buttons() == Qt::NoButton)
                return false;
            [[fallthrough]];
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            return forwardMouse(static_cast<QMouseEvent*>(e), v);
        case QEvent::ContextMenu: {
            // The table's menu, where the finger is (the press before it chose the row).
            auto* c = static_cast<QContextMenuEvent*>(e);
            // Mapped through the global position, so the menu opens over the same spot in the
            // table.
            const QPoint at = table_.viewport()->mapFromGlobal(c->globalPos());
            QContextMenuEvent copy(c->reason(), at, c->globalPos(), c->modifiers());
            QApplication::sendEvent(table_.viewport(), &copy);
            return true;
        }
        default: return false;
        }
    }
    return false;
}

} // namespace platform
