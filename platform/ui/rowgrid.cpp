/*
 * Holds a table of strings and shows a filtered subset of its rows in a single-selection table
 * view. TRowsModel keeps all cells in one row-major vector; shown_ lists the stored rows the view
 * displays, in order, and place_ maps each stored row back to its position in shown_, or -1 when
 * hidden. Columns registered with SetSearchColumns get a lazily built case-folded copy that any
 * change to their cells marks stale, and Filter can search that copy in one pass. TRowGrid numbers
 * rows from 1, with row 0 as the header, and keeps the current row across filtering.
 */
#include "platform/ui/rowgrid.h"

#include <algorithm>
#include <utility>

#include "platform/os/dispatch.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QStyledItemDelegate>

namespace platform {

// ---------------------------------------------------------------- the model

void TRowsModel::SetColCount(int n)
{
    n = qMax(0, n);
    beginResetModel();
    if (n != ColCount()) {
        // Cells move to the new row stride, cut off or padded on the right. Example: 2 rows going
        // from 3 to 2 columns move row 1, column 1 from index 4 to index 3 and drop column 2.
        // cells_ is replaced only after the move.
        std::vector<QString> cells(size_t(count_) * size_t(n));
        const int kept = qMin(n, ColCount());
        for (int r = 0; r < count_; ++r)
            for (int c = 0; c < kept; ++c)
                cells[size_t(r) * size_t(n) + size_t(c)] = std::move(cell(c, r));
        cells_ = std::move(cells);
    }
    names_.resize(n);
    headers_.resize(n);
    // Every search column is rebuilt at its next use.
    staleSearch(-1);
    endResetModel();
}

void TRowsModel::SetColumnName(int col, const QString& name)
{
    if (col >= 0 && col < ColCount())
        names_[col] = name;
}

QString TRowsModel::ColumnName(int col) const { return col >= 0 && col < ColCount() ? names_[col] : QString(); }

// indexOf gives -1 for an unknown name.
int TRowsModel::ColumnByName(const QString& name) const { return int(names_.indexOf(name)); }

void TRowsModel::SetHeader(int col, const QString& text)
{
    if (col < 0 || col >= ColCount())
        return;
    headers_[col] = text;
    Q_EMIT headerDataChanged(Qt::Horizontal, col, col);
}

QString TRowsModel::Header(int col) const { return col >= 0 && col < ColCount() ? headers_[col] : QString(); }

QString TRowsModel::Cell(int col, int row) const
{
    if (row < 0 || row >= Count() || col < 0 || col >= ColCount())
        return {};
    return cell(col, row);
}

QStringView TRowsModel::CellView(int col, int row) const
{
    if (row < 0 || row >= Count() || col < 0 || col >= ColCount())
        return {};
    return cell(col, row);
}

void TRowsModel::SetCell(int col, int row, const QString& text)
{
    if (row < 0 || row >= Count() || col < 0 || col >= ColCount())
        return;
    cell(col, row) = text;
    staleSearch(col);
    // Only a shown row is in the view, so a hidden row's change signals nothing to it; RowsChanged
    // fires either way.
    if (const int shown = ShownRow(row); shown >= 0) {
        const QModelIndex i = index(shown, col);
        Q_EMIT dataChanged(i, i);
    }
    Q_EMIT RowsChanged();
}

// Replaces every row. fill receives row r's cells, one per column and already emptied. Afterwards
// the filter is cleared and every row is shown in stored order, so the next Filter starts from all
// rows instead of narrowing.
void TRowsModel::FillRows(int count, const std::function<void(int row, std::span<QString> cells)>& fill)
{
    count = qMax(0, count);
    const size_t cols = size_t(ColCount());
    beginResetModel();
    // the cells of the rows before are emptied in place: their memory is used again
    cells_.resize(size_t(count) * cols);
    count_ = count;
    for (int r = 0; r < count; ++r) {
        const std::span<QString> row(cells_.data() + size_t(r) * cols, cols);
        for (QString& c : row)
            c = QString();
        fill(r, row);
    }
    filterCol_ = -1;
    filterText_.clear();
    staleSearch(-1);   // made again at the next filter
    shown_.resize(size_t(count));
    place_.resize(size_t(count));
    for (int i = 0; i < count; ++i)
        shown_[size_t(i)] = place_[size_t(i)] = i;
    endResetModel();
    Q_EMIT RowsChanged();
}

void TRowsModel::SetRows(const std::vector<QStringList>& rows)
{
    // Texts beyond the column count are ignored, and missing texts leave their cells empty.
    FillRows(int(rows.size()), [&rows](int r, std::span<QString> cells) {
        const QStringList& texts = rows[size_t(r)];
        for (size_t c = 0; c < cells.size() && c < size_t(texts.size()); ++c)
            cells[c] = texts[qsizetype(c)];
    });
}

// Growing appends the new rows to the end of the view, even while a filter is on, using an insert
// signal so the view keeps its selection; shrinking resets the model. Example: 5 rows with 3
// shown, resized to 7, inserts view rows 3 and 4, and shown_ gains 5 and 6 with place_[5]=3 and
// place_[6]=4.
void TRowsModel::Resize(int count)
{
    count = qMax(0, count);
    staleSearch(-1);
    if (count >= Count()) {
        // new rows are shown, after the rows shown now
        if (count == Count())
            return;
        const int first = int(shown_.size());
        beginInsertRows({}, first, first + count - Count() - 1);
        cells_.resize(size_t(count) * size_t(ColCount()));
        for (int r = Count(); r < count; ++r) {
            place_.push_back(int(shown_.size()));
            shown_.push_back(r);
        }
        count_ = count;
        endInsertRows();
        Q_EMIT RowsChanged();
        return;
    }
    beginResetModel();
    cells_.resize(size_t(count) * size_t(ColCount()));
    count_ = count;
    place_.resize(size_t(count));
    std::erase_if(shown_, [count](int r) { return r >= count; });
    for (size_t i = 0; i < shown_.size(); ++i)
        place_[size_t(shown_[i])] = int(i);
    endResetModel();
    Q_EMIT RowsChanged();
}

namespace {
// A character as a comparison in any case sees it, folded on its own. A half of a pair stays as
// it is: a text without one matches no part of a pair in any case, and a text with one is
// compared as Qt compares it.
QChar foldedChar(QChar ch)
{
    const char16_t c = ch.unicode();
    if (c < 0x80)
        return c >= u'A' && c <= u'Z' ? QChar(char16_t(c + (u'a' - u'A'))) : ch;
    return ch.toCaseFolded();
}

// A text folded character by character: a text contains another in any case exactly where its
// folded text contains the other's as it stands. Empty for a text with a character that does not
// fold on its own (a half of a pair) or a 0 (the end of a row's text in a search column).
QString foldedText(const QString& text)
{
    QString folded = text;
    for (QChar& ch : folded) {
        if (ch.unicode() == 0 || ch.isSurrogate())
            return {};
        ch = foldedChar(ch);
    }
    return folded;
}
} // namespace

// Each listed column starts stale and is built at its first filter. A column that is not listed is
// filtered row by row.
void TRowsModel::SetSearchColumns(const QList<int>& cols)
{
    search_.clear();
    for (int c : cols)
        search_.push_back({c, true, {}, {}});
}

void TRowsModel::staleSearch(int col)
{
    for (SearchText& st : search_)
        if (col < 0 || st.col == col)
            st.stale = true;
}

// When stale, builds the column's folded copy: each row's characters folded one for one, followed
// by a 0. Example: rows "Ab" and "C" give "ab\0c\0" with start {0, 3, 5}. Because foldedText
// rejects a 0, a match never spans two rows.
TRowsModel::SearchText* TRowsModel::searchText(int col)
{
    for (SearchText& st : search_) {
        if (st.col != col)
            continue;
        if (st.stale && col >= 0 && col < ColCount()) {
            qsizetype size = 0;
            for (int r = 0; r < count_; ++r)
                size += cell(col, r).size() + 1;
            st.folded.resize(size);
            st.start.resize(size_t(count_) + 1);
            // each character folded where it stands, so every row keeps its offsets
            QChar* f = st.folded.data();
            qsizetype at = 0;
            for (int r = 0; r < count_; ++r) {
                st.start[size_t(r)] = at;
                for (const QChar ch : cell(col, r))
                    f[at++] = foldedChar(ch);
                f[at++] = QChar(0);
            }
            st.start[size_t(count_)] = at;
            st.stale = false;
        }
        return st.stale ? nullptr : &st;
    }
    return nullptr;
}

int TRowsModel::Filter(int col, const QString& text)
{
    // An invalid column changes nothing and returns the number of rows shown.
    if (col < 0 || col >= ColCount())
        return int(shown_.size());
    // A text that extends the last one on the same column, such as "ab" after "a", can only match
    // rows already shown, so only shown_ is searched.
    const bool narrowing = col == filterCol_ && text.startsWith(filterText_, Qt::CaseInsensitive);
    const SearchText* flat = searchText(col);
    // the text as the search column keeps its rows; empty: each row compared as Qt compares it
    const QString folded = flat && !text.isEmpty() ? foldedText(text) : QString();
    // asKept is false for an empty text, a column without a folded copy, or a text with a
    // character that does not fold on its own; each of these falls back to Qt's case-insensitive
    // contains.
    const bool asKept = !folded.isEmpty();
    auto hit = [&](int r) {
        return asKept ? flat->row(r).contains(folded) : QStringView(cell(col, r)).contains(text, Qt::CaseInsensitive);
    };
    std::vector<int> shown;
    if (narrowing) {
        for (int r : shown_)
            if (hit(r))
                shown.push_back(r);
    } else if (asKept) {
        // The whole column in one pass: the text is looked for in the folded column from row to
        // row with hits.
        const QStringView all(flat->folded);
        int r = 0;
        // After a hit in row r the search resumes at the start of row r+1, so each row is added
        // once and in order. Example: with rows "ab", "cab" and "b" and the text "b", hits at 1, 5
        // and 7 give rows 0, 1 and 2, and the search from start[3] finds nothing.
        for (qsizetype at = all.indexOf(folded); at >= 0; at = all.indexOf(folded, flat->start[size_t(r)])) {
            while (flat->start[size_t(r) + 1] <= at)   // the row the hit is in
                ++r;
            shown.push_back(r++);
        }
    } else {
        for (int r = 0; r < Count(); ++r)
            if (hit(r))
                shown.push_back(r);
    }
    filterCol_ = col;
    filterText_ = text;
    showRows(std::move(shown));
    return int(shown_.size());
}

void TRowsModel::ClearFilter()
{
    filterCol_ = -1;
    filterText_.clear();
    // shown_ never lists a row twice, so as many entries as rows means every row is already shown
    // and no reset is needed.
    if (int(shown_.size()) == Count())
        return;
    std::vector<int> all(static_cast<size_t>(Count()));
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = int(i);
    showRows(std::move(all));
}

void TRowsModel::showRows(std::vector<int> shown)
{
    if (shown == shown_)
        return;   // the same rows: the view keeps its selection and position
    beginResetModel();
    // Old positions are cleared to -1 first, so rows dropped from the view read as hidden.
    for (int r : shown_)
        place_[size_t(r)] = -1;
    shown_ = std::move(shown);
    for (size_t i = 0; i < shown_.size(); ++i)
        place_[size_t(shown_[i])] = int(i);
    endResetModel();
}

bool TRowsModel::IsShown(int row) const { return ShownRow(row) >= 0; }

int TRowsModel::ShownRow(int row) const { return row >= 0 && row < Count() ? place_[size_t(row)] : -1; }

int TRowsModel::RowAt(int shownRow) const
{
    return shownRow >= 0 && shownRow < int(shown_.size()) ? shown_[size_t(shownRow)] : -1;
}

int TRowsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(shown_.size()); }

int TRowsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColCount(); }

QVariant TRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    // The view's row is mapped to the stored row. shownText_ alters only the displayed text of its
    // columns; the edit role returns the stored text.
    const QString text = Cell(index.column(), RowAt(index.row()));
    if (role == Qt::DisplayRole && shownText_ && shownCols_.contains(index.column()))
        return shownText_(text);
    return text;
}

void TRowsModel::SetShownText(const QList<int>& cols, std::function<QString(const QString&)> shown)
{
    beginResetModel();
    shownCols_ = cols;
    shownText_ = std::move(shown);
    endResetModel();
}

QVariant TRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return Header(section);
    return {};
}

// ---------------------------------------------------------------- the view

namespace {

// The selected row keeps its text colour on a selection colour it reads on.
class RowGridDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        SetReadableSelection(*option, FromQColor(option->palette.color(QPalette::Text)));
    }
};

} // namespace

TRowGrid::TRowGrid(QWidget* parent) : QTableView(parent), model_(this)
{
    setModel(&model_);
    setItemDelegate(new RowGridDelegate(this));
    verticalHeader()->hide();
    horizontalHeader()->setHighlightSections(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
}

void TRowGrid::SetColWidth(int col, int w)
{
    // A width of 0 or less hides the column instead of sizing it.
    setColumnHidden(col, w <= 0);
    if (w > 0)
        setColumnWidth(col, w);
}

QString TRowGrid::Cells(int col, int row) const
{
    // Grid row 0 is the header, and grid row n is stored row n-1.
    return row == 0 ? model_.Header(col) : model_.Cell(col, row - 1);
}

void TRowGrid::SetCell(int col, int row, const QString& text)
{
    if (row == 0)
        model_.SetHeader(col, text);
    else
        model_.SetCell(col, row - 1, text);
}

// Runs change, which may reset the model and drop the current index, then makes the same stored
// row current again at its new view position. The row is selected again only if it was selected
// before, and a row that change hid stays without a current index. Example: stored row 7 (grid row
// 8), at view row 2 before a filter and view row 0 after it, becomes current at index(0, col).
template <class F>
void TRowGrid::keepingCurrent(F&& change)
{
    const int current = Row();
    const bool selected = current >= 1 && selectionModel()->isRowSelected(currentIndex().row(), {});
    const int col = qMax(0, currentIndex().column());
    change();
    const int shown = model_.ShownRow(current - 1);
    if (current < 1 || shown < 0)
        return;
    const QModelIndex i = model_.index(shown, col);
    selectionModel()->setCurrentIndex(i, selected ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows
                                                  : QItemSelectionModel::NoUpdate);
}

int TRowGrid::FilterRows(int col, const QString& text)
{
    int left = 0;
    keepingCurrent([&] { left = model_.Filter(col, text); });
    return left;
}

void TRowGrid::ShowAllRows()
{
    keepingCurrent([&] { model_.ClearFilter(); });
}

int TRowGrid::Row() const
{
    const QModelIndex i = currentIndex();
    // Grid numbering: the stored row plus 1, or -1 when no cell is current.
    const int row = i.isValid() ? model_.RowAt(i.row()) : -1;
    return row >= 0 ? row + 1 : -1;
}

void TRowGrid::SetRow(int row)
{
    const int shown = row >= 1 ? model_.ShownRow(row - 1) : -1;
    if (shown < 0) {
        // A hidden row clears the current cell. Row 0, or a row outside the range, leaves the
        // current cell alone.
        if (row >= 1 && row < RowCount())
            setCurrentIndex({});   // a hidden row: nothing shown is current
        return;
    }
    const QModelIndex i = model_.index(shown, qMax(0, currentIndex().column()));
    setCurrentIndex(i);
    scrollTo(i);
}

void TRowGrid::ClickCell(int col, int row)
{
    // row uses grid numbering, so 0 is the header. The handler receives row first, then col.
    if (col < 0 || col >= ColCount() || row < 0 || row >= RowCount())
        return;
    if (OnClickCell)
        Dispatch(this, [&] { OnClickCell(row, col); });
    viewport()->update();
}

void TRowGrid::mousePressEvent(QMouseEvent* e)
{
    const QModelIndex index = indexAt(e->position().toPoint());
    pressedRow_ = index.isValid() ? index.row() : -1;
    pressedCol_ = index.isValid() ? index.column() : -1;
    QTableView::mousePressEvent(e);
}

void TRowGrid::mouseReleaseEvent(QMouseEvent* e)
{
    QTableView::mouseReleaseEvent(e);
    const QModelIndex index = indexAt(e->position().toPoint());
    // A click needs a left-button release on the same cell that was pressed, and it is passed on
    // in grid numbering.
    if (e->button() == Qt::LeftButton && index.isValid() && index.row() == pressedRow_ && index.column() == pressedCol_)
        ClickCell(index.column(), model_.RowAt(index.row()) + 1);
    pressedRow_ = pressedCol_ = -1;
}

} // namespace platform
