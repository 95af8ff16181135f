#include "platform/ui/rowgrid.h"

#include "platform/ui/application.h"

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

void TRowsModel::SetCell(int col, int row, const QString& text)
{
    if (row < 0 || row >= Count() || col < 0 || col >= ColCount())
        return;
    rows_[size_t(row)][col] = text;
    if (const int shown = ShownRow(row); shown >= 0) {
        const QModelIndex i = index(shown, col);
        Q_EMIT dataChanged(i, i);
    }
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
    shown_.resize(rows_.size());
    place_.resize(rows_.size());
    for (size_t i = 0; i < rows_.size(); ++i)
        shown_[i] = place_[i] = int(i);
    endResetModel();
}

void TRowsModel::Resize(int count)
{
    count = qMax(0, count);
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
        return;
    }
    beginResetModel();
    rows_.resize(size_t(count));
    place_.resize(size_t(count));
    std::erase_if(shown_, [count](int r) { return r >= count; });
    for (size_t i = 0; i < shown_.size(); ++i)
        place_[size_t(shown_[i])] = int(i);
    endResetModel();
}

int TRowsModel::Filter(int col, const QString& text)
{
    if (col < 0 || col >= ColCount())
        return int(shown_.size());
    const bool narrowing = col == filterCol_ && text.startsWith(filterText_, Qt::CaseInsensitive);
    std::vector<int> shown;
    auto keep = [&](int r) {
        if (rows_[size_t(r)][col].contains(text, Qt::CaseInsensitive))
            shown.push_back(r);
    };
    if (narrowing) {
        for (int r : shown_)
            keep(r);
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
