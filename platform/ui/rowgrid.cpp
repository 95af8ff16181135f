#include "platform/ui/rowgrid.h"

#include <algorithm>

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
    names_.resize(n);
    headers_.resize(n);
    for (QStringList& r : rows_)
        r.resize(n);
    endResetModel();
}

void TRowsModel::SetColumnName(int col, const QString& name)
{
    if (col >= 0 && col < ColCount())
        names_[col] = name;
}

QString TRowsModel::ColumnName(int col) const { return col >= 0 && col < ColCount() ? names_[col] : QString(); }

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
    return rows_[size_t(row)][col];
}

QStringView TRowsModel::CellView(int col, int row) const
{
    if (row < 0 || row >= Count() || col < 0 || col >= ColCount())
        return {};
    return rows_[size_t(row)][col];
}

void TRowsModel::SetCell(int col, int row, const QString& text)
{
    if (row < 0 || row >= Count() || col < 0 || col >= ColCount())
        return;
    rows_[size_t(row)][col] = text;
    staleSearch(col);
    if (const int shown = ShownRow(row); shown >= 0) {
        const QModelIndex i = index(shown, col);
        Q_EMIT dataChanged(i, i);
    }
    Q_EMIT RowsChanged();
}

QStringList TRowsModel::blankRow() const
{
    QStringList r;
    r.resize(ColCount());
    return r;
}

void TRowsModel::SetRows(std::vector<QStringList> rows)
{
    beginResetModel();
    rows_ = std::move(rows);
    for (QStringList& r : rows_)
        r.resize(ColCount());
    filterCol_ = -1;
    filterText_.clear();
    staleSearch(-1);   // made again at the next filter
    shown_.resize(rows_.size());
    place_.resize(rows_.size());
    for (size_t i = 0; i < rows_.size(); ++i)
        shown_[i] = place_[i] = int(i);
    endResetModel();
    Q_EMIT RowsChanged();
}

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
        while (Count() < count) {
            place_.push_back(int(shown_.size()));
            shown_.push_back(Count());
            rows_.push_back(blankRow());
        }
        endInsertRows();
        Q_EMIT RowsChanged();
        return;
    }
    beginResetModel();
    rows_.resize(size_t(count));
    place_.resize(size_t(count));
    std::erase_if(shown_, [count](int r) { return r >= count; });
    for (size_t i = 0; i < shown_.size(); ++i)
        place_[size_t(shown_[i])] = int(i);
    endResetModel();
    Q_EMIT RowsChanged();
}

namespace {
// "contains, in any case" for what a helm types (letters, digits, marks: ASCII) over tens of
// thousands of cells at each key: a plain loop, as fast as the cells are long. A cell with other
// characters (a few fold into ASCII ones) and any other text are compared as Qt compares them.
class CaseBlindFinder {
public:
    explicit CaseBlindFinder(const QString& needle) : needle_(needle), lower_(needle.toLower()), upper_(needle.toUpper())
    {
        ascii_ = !needle.isEmpty() && lower_.size() == needle.size() && upper_.size() == needle.size();
        for (const QChar c : needle)
            ascii_ = ascii_ && c.unicode() < 0x80;
    }
    // The needle when it is ASCII alone, its capitals made small: found as it stands in an
    // ASCII text folded the same way. Empty for any other needle.
    QString FoldedAscii() const { return ascii_ ? lower_ : QString(); }

    bool in(QStringView hay) const
    {
        if (!ascii_)
            return hay.contains(needle_, Qt::CaseInsensitive);
        const qsizetype n = needle_.size();
        const QChar* h = hay.constData();
        const QChar* lo = lower_.constData();
        const QChar* up = upper_.constData();
        for (qsizetype i = 0; i + n <= hay.size(); ++i) {
            const char16_t c = h[i].unicode();
            if (c >= 0x80)
                return hay.contains(needle_, Qt::CaseInsensitive);
            if (c != lo[0].unicode() && c != up[0].unicode())
                continue;
            qsizetype j = 1;
            while (j < n && (h[i + j] == lo[j] || h[i + j] == up[j]))
                ++j;
            if (j == n)
                return true;
        }
        for (qsizetype i = std::max<qsizetype>(0, hay.size() - n + 1); i < hay.size(); ++i)
            if (h[i].unicode() >= 0x80)   // the tail not scanned above: a cell of other characters
                return hay.contains(needle_, Qt::CaseInsensitive);
        return false;
    }

private:
    QString needle_, lower_, upper_;
    bool ascii_ = false;
};
} // namespace

void TRowsModel::SetSearchColumns(const QList<int>& cols)
{
    search_.clear();
    for (int c : cols)
        search_.push_back({c, true, {}, {}, {}, {}});
}

void TRowsModel::staleSearch(int col)
{
    for (SearchText& st : search_)
        if (col < 0 || st.col == col)
            st.stale = true;
}

TRowsModel::SearchText* TRowsModel::searchText(int col)
{
    for (SearchText& st : search_) {
        if (st.col != col)
            continue;
        if (st.stale && col >= 0 && col < ColCount()) {
            qsizetype size = 0;
            for (const QStringList& r : rows_)
                size += r[col].size() + 1;
            st.text.clear();
            st.text.reserve(size);
            st.start.clear();
            st.start.reserve(rows_.size() + 1);
            for (const QStringList& r : rows_) {
                st.start.push_back(st.text.size());
                st.text += r[col];
                st.text += QChar(0);
            }
            st.start.push_back(st.text.size());
            // the capitals of ASCII alone are made small, so every row keeps its offsets
            st.folded = st.text;
            st.ascii.assign(rows_.size(), 1);
            QChar* f = st.folded.data();
            for (size_t r = 0; r < rows_.size(); ++r)
                for (qsizetype i = st.start[r]; i < st.start[r + 1]; ++i) {
                    const char16_t c = f[i].unicode();
                    if (c >= u'A' && c <= u'Z')
                        f[i] = QChar(char16_t(c + (u'a' - u'A')));
                    else if (c >= 0x80)
                        st.ascii[r] = 0;
                }
            st.stale = false;
        }
        return st.stale ? nullptr : &st;
    }
    return nullptr;
}

int TRowsModel::Filter(int col, const QString& text)
{
    if (col < 0 || col >= ColCount())
        return int(shown_.size());
    const bool narrowing = col == filterCol_ && text.startsWith(filterText_, Qt::CaseInsensitive);
    std::vector<int> shown;
    const CaseBlindFinder finder(text);
    const SearchText* flat = searchText(col);
    auto keep = [&](int r) {
        const bool hit = flat ? finder.in(QStringView(flat->text).sliced(flat->start[size_t(r)],
                                                                          flat->start[size_t(r) + 1] - flat->start[size_t(r)] - 1))
                              : finder.in(rows_[size_t(r)][col]);
        if (hit)
            shown.push_back(r);
    };
    const QString folded = finder.FoldedAscii();
    if (narrowing) {
        for (int r : shown_)
            keep(r);
    } else if (flat && !folded.isEmpty()) {
        // The whole column in one pass: the needle is looked for in the folded text from row to
        // row with hits; a row of other characters is compared as Qt compares it.
        const QStringView all(flat->folded);
        qsizetype hit = all.indexOf(folded);
        for (int r = 0; r < Count(); ++r) {
            const qsizetype end = flat->start[size_t(r) + 1];
            if (!flat->ascii[size_t(r)]) {
                keep(r);
            } else if (hit >= 0 && hit < end) {
                shown.push_back(r);
            }
            if (hit >= 0 && hit < end)
                hit = all.indexOf(folded, end);
        }
    } else {
        for (int r = 0; r < Count(); ++r)
            keep(r);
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
    if (int(shown_.size()) == Count())
        return;
    std::vector<int> all(rows_.size());
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = int(i);
    showRows(std::move(all));
}

void TRowsModel::showRows(std::vector<int> shown)
{
    if (shown == shown_)
        return;   // the same rows: the view keeps its selection and position
    beginResetModel();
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
    return Cell(index.column(), RowAt(index.row()));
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
    setColumnHidden(col, w <= 0);
    if (w > 0)
        setColumnWidth(col, w);
}

QString TRowGrid::Cells(int col, int row) const
{
    return row == 0 ? model_.Header(col) : model_.Cell(col, row - 1);
}

void TRowGrid::SetCell(int col, int row, const QString& text)
{
    if (row == 0)
        model_.SetHeader(col, text);
    else
        model_.SetCell(col, row - 1, text);
}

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
    const int row = i.isValid() ? model_.RowAt(i.row()) : -1;
    return row >= 0 ? row + 1 : -1;
}

void TRowGrid::SetRow(int row)
{
    const int shown = row >= 1 ? model_.ShownRow(row - 1) : -1;
    if (shown < 0) {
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
    if (e->button() == Qt::LeftButton && index.isValid() && index.row() == pressedRow_ && index.column() == pressedCol_)
        ClickCell(index.column(), model_.RowAt(index.row()) + 1);
    pressedRow_ = pressedCol_ = -1;
}

} // namespace platform
