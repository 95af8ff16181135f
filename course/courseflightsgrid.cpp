#include "course/courseflightsgrid.h"

#include "platform/ui/buttons.h"

#include <QHeaderView>

namespace {
// The screen's rows are a finger high, the start line and every flight of the race in view; the
// picture's rows are the design's smaller ones.
constexpr int TouchRowHeight = platform::MinTouchHeight;
constexpr int PictureFlightRowHeight = 26;
// Flights 1..3 lie in the first block of columns (number, left part, divider, right part),
// 4..6 in the second beside it, each on rows 1..3 under the start line: up to six flights in
// the room above the mark park.
constexpr int FlightRows = 3;
constexpr int Parts = 4;
constexpr int NumberColumnWidth = 52;   // "Start:" whole in the race info's caption letters
constexpr int SecondNumberWidth = 30;   // only the numbers 4..6
constexpr int GridWidth = 412;
constexpr int CentreWidth = 20, LineWidth = 2;   // the divider of a split start line, of a whole one
} // namespace

int TFlightsGrid::RowOf(int flight) { return (flight - 1) % FlightRows + 1; }
int TFlightsGrid::ColumnOf(int flight, int part) { return (flight - 1) / FlightRows * Parts + part; }

TFlightsGrid::TFlightsGrid(int classPixels, int captionPixels, QWidget* parent)
    : QTableWidget(FlightRows + 1, 2 * Parts, parent)
{
    setObjectName(QStringLiteral("ACGFlights"));
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setMinimumSectionSize(1);   // the divider of a whole start line is 2 wide
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setToolTip(QStringLiteral("click \"Flight\" cell to split/unsplit start line"));
    // A tap on a class opens it for typing on the keys (no double tap, no key needed).
    setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked |
                    QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    QFont flightFont = font();
    flightFont.setBold(true);
    flightFont.setPixelSize(classPixels);
    QFont captionFont = font();   // "Start:" and the flights' numbers
    captionFont.setPixelSize(captionPixels);
    for (int r = 0; r < rowCount(); ++r)
        for (int c = 0; c < columnCount(); ++c) {
            auto* cell = new QTableWidgetItem;
            cell->setFont(c % Parts > 0 ? flightFont : captionFont);
            if (r == 0 || c % Parts == 0 || c % Parts == 2)
                cell->setFlags(Qt::ItemIsEnabled);   // the start line, the numbers, the dividers
            setItem(r, c, cell);
        }
    item(0, 0)->setText(QStringLiteral("Start:"));
    setSpan(0, Parts, 1, Parts);   // the start line is shown once
    for (int f = 1; f <= CourseFlightCount; ++f) {
        item(RowOf(f), ColumnOf(f, 0))->setText(QString::number(f));
        setSpan(RowOf(f), ColumnOf(f, 1), 1, 3);
    }
    layOutColumns();
    connect(this, &QTableWidget::cellClicked, this, [this](int r, int c) {
        if (r > 0 && c % Parts == 0)
            Q_EMIT splitTapped((c / Parts) * FlightRows + r);
    });
    connect(this, &QTableWidget::itemChanged, this, [this](QTableWidgetItem*) {
        if (!filling_)
            Q_EMIT classesEdited();
    });
}

void TFlightsGrid::layOutColumns()
{
    // One block over the whole width while the race has three flights or fewer, else two.
    const bool two = flightsShown_ > FlightRows;
    const int divider = centre_ ? CentreWidth : LineWidth;
    const int blockA = two ? (GridWidth - SecondNumberWidth) / 2 + NumberColumnWidth / 2 : GridWidth;
    const int sideA = (blockA - NumberColumnWidth - divider) / 2;
    const int sideB = (GridWidth - blockA - SecondNumberWidth - divider) / 2;
    const int widths[] = {NumberColumnWidth, sideA, divider, sideA, SecondNumberWidth, sideB, divider, sideB};
    for (int c = 0; c < columnCount(); ++c) {
        setColumnWidth(c, widths[c]);
        setColumnHidden(c, !two && c >= Parts);
    }
}

QSize TFlightsGrid::SizeFor(bool forPicture)
{
    const int rowHeight = forPicture ? PictureFlightRowHeight : TouchRowHeight;
    layOutColumns();
    int height = 2 * frameWidth();
    const int rowsShown = std::min(flightsShown_, FlightRows);
    for (int r = 0; r < rowCount(); ++r) {
        setRowHeight(r, rowHeight);
        setRowHidden(r, r > rowsShown);
        height += r > rowsShown ? 0 : rowHeight;
    }
    int width = 2 * frameWidth();
    for (int c = 0; c < columnCount(); ++c)
        width += isColumnHidden(c) ? 0 : columnWidth(c);
    setGeometry(2, 2, width, height);
    scrollToTop();
    return size();
}

void TFlightsGrid::ShowStart(const TGateMarkInfo& s, const QColor& divider)
{
    filling_ = true;
    item(0, 1)->setText(s.MarkFrom);
    item(0, 3)->setText(s.MarkTo);
    // A split line shows its centre mark between the halves; a whole line only a thin divider.
    // The flight rows' dividers follow.
    centre_ = s.WantCentreMark;
    item(0, 2)->setText(centre_ ? s.MarkSplit : QString());
    layOutColumns();
    for (int r = 0; r < rowCount(); ++r)
        for (int c = 2; c < columnCount(); c += Parts)
            item(r, c)->setBackground(divider);
    filling_ = false;
}

void TFlightsGrid::ShowFlights(const TFlightInfoRec& f)
{
    filling_ = true;
    flightsShown_ = 0;
    for (int k = 1; k <= CourseFlightCount; ++k) {
        setSpan(RowOf(k), ColumnOf(k, 1), 1, 3);
        item(RowOf(k), ColumnOf(k, 1))->setText(f.Flight(k));
        item(RowOf(k), ColumnOf(k, 3))->setText(QString());
        if (!f.Flight(k).trimmed().isEmpty())
            flightsShown_ = k;
    }
    // A race without flights handed over has every flight to type them in.
    if (flightsShown_ == 0)
        flightsShown_ = CourseFlightCount;
    filling_ = false;
}

void TFlightsGrid::ToggleSplit(int flight)
{
    filling_ = true;
    const int row = RowOf(flight);
    QTableWidgetItem* left = item(row, ColumnOf(flight, 1));
    QTableWidgetItem* right = item(row, ColumnOf(flight, 3));
    if (columnSpan(row, ColumnOf(flight, 1)) > 1) {
        setSpan(row, ColumnOf(flight, 1), 1, 1);
        const QString t = left->text();
        const int comma = int(t.indexOf(','));
        if (comma >= 0) {
            left->setText(t.left(comma));
            right->setText(t.mid(comma + 1));
        }
    } else {
        if (!right->text().trimmed().isEmpty())
            left->setText(left->text() + "," + right->text());
        right->setText(QString());
        setSpan(row, ColumnOf(flight, 1), 1, 3);
    }
    filling_ = false;
}

std::vector<TFlightGridRow> TFlightsGrid::Rows() const
{
    std::vector<TFlightGridRow> rows;
    for (int k = 1; k <= CourseFlightCount; ++k) {
        const int row = RowOf(k);
        const bool split = columnSpan(row, ColumnOf(k, 1)) == 1;
        rows.push_back({item(row, ColumnOf(k, 1))->text(), split ? item(row, ColumnOf(k, 3))->text() : QString(), split});
    }
    return rows;
}
