/*
 * Presents the results rows store as a Qt table model, and wraps it in a proxy that filters by
 * sail number and sorts each column by its own rule. The model keeps a reference to the store and
 * relays the store's reset, row, column and header signals as Qt model notifications, so views
 * follow the store without the model holding rows of its own. Text, colours, alignment, italics
 * and tooltips are worked out in data() on each request. Edits go to the window's CommitEdit when
 * it is set, and otherwise straight into the store. The proxy reads the source model's cells
 * directly to filter and to compare rows, and it shifts lap times by each flight's start time.
 */
#include "results/resultsmodel.h"

#include "shared/timeutils.h"

#include <QBrush>
#include <QFont>

#include <limits>

namespace results {

namespace {

constexpr platform::TColor kRowClosed = platform::clMedGray;
constexpr platform::TColor kRowLive = platform::clSkyBlue;
constexpr platform::TColor kRowUndone = 0xFFD0A0;
constexpr platform::TColor kTextNumber = 0x700000;   // dark navy
constexpr platform::TColor kTextCode = 0x000060;     // dark red

} // namespace

TResultsModel::TResultsModel(TResultRows& rows, QObject* parent) : QAbstractTableModel(parent), rows_(rows)
{
    // beginResetModel must run before the store swaps its rows, and endResetModel after. Pairing
    // the two store signals keeps that order, so a view never indexes rows that are gone.
    connect(&rows_, &TResultRows::rowsAboutToBeReset, this, [this] { beginResetModel(); });
    connect(&rows_, &TResultRows::rowsReset, this, [this] { endResetModel(); });
    connect(&rows_, &TResultRows::rowChanged, this,
            [this](int row) { Q_EMIT dataChanged(index(row, 0), index(row, ColCount - 1)); });
    // A whole column changed, so dataChanged spans every row. With no rows there is no valid index
    // to build, so nothing is emitted.
    connect(&rows_, &TResultRows::columnChanged, this, [this](int col) {
        if (RowCount() > 0)
            Q_EMIT dataChanged(index(0, col), index(RowCount() - 1, col));
    });
    connect(&rows_, &TResultRows::headerChanged, this,
            [this](int col) { Q_EMIT headerDataChanged(Qt::Horizontal, col, col); });
}

platform::TColor TResultsModel::RowColor(int row) const
{
    // The stage picks the background. Closed, and any stage not listed, falls through to the grey
    // closed colour.
    switch (Row(row).stage) {
    case TRowStage::Live: return kRowLive;
    case TRowStage::Undone: return kRowUndone;
    case TRowStage::Closed: break;
    }
    return kRowClosed;
}

platform::TColor TResultsModel::TextColor(int row) const
{
    // A position "0" counts as none.
    const QString pos = Row(row).position.trimmed();
    if (pos.isEmpty() || pos == QLatin1String("0"))
        return platform::clBlack;
    // Only the first character decides: "3" or "12" take the number colour, and a code such as
    // "DNF" takes the code colour.
    return pos[0].isDigit() ? kTextNumber : kTextCode;
}

int TResultsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : RowCount(); }

int TResultsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColCount; }

QVariant TResultsModel::data(const QModelIndex& index, int role) const
{
    // A row past the store's count, which a view can still ask for around a reset, gets an empty
    // variant.
    if (!index.isValid() || index.row() >= RowCount())
        return {};
    const TResultRow& r = rows_.Row(index.row());
    const int col = index.column();
    switch (role) {
    case Qt::DisplayRole:
        // The two button columns show labels instead of their stored text: a row with 2 laps shows
        // "Lap 2".
        if (col == cLapBtn)
            return QStringLiteral("Lap ") + QString::number(r.Laps());
        if (col == cFinishBtn)
            return QStringLiteral("Finish");
        // Names pass through ShownName only for display. EditRole below returns the stored text,
        // so an editor opens on the real value.
        if (col == cHelmName || col == cCrewName || col == cClub)
            return ShownName(rows_.Cell(col, index.row()));
        return rows_.Cell(col, index.row());
    case Qt::EditRole:
        return rows_.Cell(col, index.row());
    case Qt::BackgroundRole:
        return QBrush(platform::ToQColor(RowColor(index.row())));
    case Qt::ForegroundRole:
        return QBrush(platform::ToQColor(TextColor(index.row())));
    case Qt::TextAlignmentRole:
        if (col == cPosition)
            return int(Qt::AlignCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::FontRole:
        // Rows changed here but not yet confirmed as written are shown in italics. Other rows get
        // the view's default font.
        if (r.modified) {
            QFont f;
            f.setItalic(true);
            return f;
        }
        return {};
    case Qt::ToolTipRole:
        if (r.modified)
            return QStringLiteral("Not saved in the score sheet yet: it is written as soon as the database answers");
        return {};
    default:
        return {};
    }
}

bool TResultsModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    // When the window has set CommitEdit, its answer decides whether the view keeps the edit.
    // Without it the text goes into the store as typed, and the edit always succeeds.
    if (CommitEdit)
        return CommitEdit(index.column(), index.row(), value.toString());
    SetCell(index.column(), index.row(), value.toString());
    return true;
}

Qt::ItemFlags TResultsModel::flags(const QModelIndex& index) const
{
    // A dragged row is dropped between rows, never onto one.
    if (!index.isValid())
        return RowMoving ? Qt::ItemIsDropEnabled : Qt::NoItemFlags;
    // Every valid cell is enabled and selectable. Dragging is added only while RowMoving is on,
    // and editing only when CanEdit is set and allows this column and row.
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (RowMoving)
        f |= Qt::ItemIsDragEnabled;
    if (CanEdit && CanEdit(index.column(), index.row()))
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant TResultsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Header text comes from the store, but only for sections inside the column range.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < ColCount)
        return rows_.Header(section);
    if (orientation == Qt::Horizontal && role == Qt::ToolTipRole) {
        if (section == cLapTime)
            return QStringLiteral("Sorts by the time that boats passed the lap point");
        // Columns left of the lap-time column get the sort hint. The lap-time column has its own
        // tip, and the columns after it have none.
        if (section < cLapTime)
            return QStringLiteral("Click to Sort (Up/Down)");
        return {};
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

// ---- filter and sort ------------------------------------------------------------------------

TResultsProxy::TResultsProxy(const FlightStartsPort& starts, QObject* parent)
    : QSortFilterProxyModel(parent), starts_(starts)
{
    // Sorting and filtering run again only when asked for (a sort request, or invalidateRowsFilter
    // in SetSailFilter). Rows keep their place as their cells change until the next sort.
    setDynamicSortFilter(false);
}

int TResultsProxy::flightStartSecs(int flight) const
{
    const QTime t = starts_.FlightStart(flight);
    // Gives seconds since midnight of the flight's start. A start that is not set counts as 0, so
    // such boats sort by their lap time alone.
    return HasStartTime(t) ? t.msecsSinceStartOfDay() / 1000 : 0;
}

void TResultsProxy::SetSailFilter(const QString& text)
{
    filter_ = text;
    // The filter is not dynamic, so a new text needs an explicit re-filter.
    invalidateRowsFilter();
}

bool TResultsProxy::filterAcceptsRow(int sourceRow, const QModelIndex&) const
{
    // An empty filter shows every row.
    if (filter_.isEmpty())
        return true;
    auto* m = static_cast<TResultsModel*>(sourceModel());
    // Matches anywhere in the sail number, ignoring case: the filter "12" keeps the sails "120"
    // and "A12".
    return m->Cell(cSailNumber, sourceRow).contains(filter_, Qt::CaseInsensitive);
}

namespace {

// Numbers first in their order; codes and blanks after them.
qint64 numericKey(const QString& text)
{
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    // Text that is not a whole number gets the largest key, so it sorts after every number: "3"
    // before "12" before "DNF". Blanks tie with codes.
    return ok ? n : std::numeric_limits<qint64>::max();
}

} // namespace

bool TResultsProxy::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    auto* m = static_cast<TResultsModel*>(sourceModel());
    const int col = left.column();
    const int a = left.row(), b = right.row();
    const QString x = m->Cell(col, a), y = m->Cell(col, b);
    // With MultiColumnSort on, classes compare ignoring case, and boats of the same class fall
    // back to their sail numbers.
    if (MultiColumnSort && col == cClass) {
        const int c = QString::compare(x, y, Qt::CaseInsensitive);
        if (c != 0)
            return c < 0;
        // The sail numbers go up whichever way the classes go.
        const qint64 sa = numericKey(m->Cell(cSailNumber, a)), sb = numericKey(m->Cell(cSailNumber, b));
        // The proxy reverses lessThan for a descending sort. Flipping the comparison here cancels
        // that reversal for the tie-break.
        return sortOrder() == Qt::AscendingOrder ? sa < sb : sa > sb;
    }
    switch (col) {
    case cSailNumber:
    case cPosition:
        // Numeric order through numericKey, so "9" comes before "10" and codes come last.
        return numericKey(x) < numericKey(y);
    case cLapBtn:
        // The lap button column sorts by the row's lap count, not by its label.
        return m->Row(a).Laps() < m->Row(b).Laps();
    case cFinishBtn:
        // This column holds the finish group number. Text that is not a number counts as 0.
        return x.toInt() < y.toInt();
    case cLapTime: {
        auto key = [&](int row) {
            // The key is lap seconds (a negative value counts as 0) plus the flight's start in
            // seconds of the day. A 600 s lap in a flight started at 36000 s gives 36600, which
            // sorts before a 400 s lap in a flight started at 36300 s (36700).
            const int lap = std::max(0, EntrySecs(m->Cell(cLapTime, row)));
            const int flight = m->Cell(cStartPosition, row).toInt();
            return lap + flightStartSecs(flight);
        };
        return key(a) < key(b);
    }
    default:
        // Any other column sorts as text, ignoring case.
        return QString::compare(x, y, Qt::CaseInsensitive) < 0;
    }
}

} // namespace results
