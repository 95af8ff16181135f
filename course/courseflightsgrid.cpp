#include "course/courseflightsgrid.h"

#include "platform/ui/buttons.h"

#include <QHeaderView>

namespace {
// The screen's rows are a finger high, the start line and every flight of the race in view; the
// picture's rows are the design's smaller ones.
constexpr int TouchRowHeight = 44;
constexpr int PictureFlightRowHeight = 26;
constexpr int NumberColumnWidth = 52;   // "Start:" whole in the race info's caption letters
} // namespace

TFlightsGrid::TFlightsGrid(int classPixels, int captionPixels, QWidget* parent) : QTableWidget(7, 4, parent)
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
    const int widths[] = {NumberColumnWidth, 170, 20, 170};
    for (int c = 0; c < 4; ++c)
        setColumnWidth(c, widths[c]);
    QFont flightFont = font();
    flightFont.setBold(true);
    flightFont.setPixelSize(classPixels);
    QFont captionFont = font();   // "Start:" and the flights' numbers
    captionFont.setPixelSize(captionPixels);
    for (int r = 0; r < 7; ++r) {
        for (int c = 0; c < 4; ++c) {
            auto* cell = new QTableWidgetItem;
            cell->setFont(c > 0 ? flightFont : captionFont);
            setItem(r, c, cell);
        }
        item(r, 0)->setFlags(Qt::ItemIsEnabled);
        item(r, 2)->setFlags(Qt::ItemIsEnabled);
        item(r, 0)->setText(r == 0 ? QStringLiteral("Start:") : QString::number(r));
        if (r > 0)
            setSpan(r, 1, 1, 3);
    }
    for (int c = 1; c < 4; ++c)
        item(0, c)->setFlags(Qt::ItemIsEnabled);
    connect(this, &QTableWidget::cellClicked, this, [this](int r, int c) {
        if (c == 0 && r > 0)
            Q_EMIT splitTapped(r);
    });
    connect(this, &QTableWidget::itemChanged, this, [this](QTableWidgetItem*) {
        if (!filling_)
            Q_EMIT classesEdited();
    });
}

QSize TFlightsGrid::SizeFor(bool forPicture)
{
    const int rowHeight = forPicture ? PictureFlightRowHeight : TouchRowHeight;
    int height = 2 * frameWidth();
    for (int r = 0; r < rowCount(); ++r) {
        setRowHeight(r, rowHeight);
        setRowHidden(r, r > flightsShown_);
        height += r > flightsShown_ ? 0 : rowHeight;
    }
    int width = 2 * frameWidth();
    for (int c = 0; c < columnCount(); ++c)
        width += columnWidth(c);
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
    if (s.WantCentreMark) {
        item(0, 2)->setText(s.MarkSplit);
        setColumnWidth(1, 170);
        setColumnWidth(2, 20);
        setColumnWidth(3, 170);
    } else {
        item(0, 2)->setText(QString());
        setColumnWidth(1, 179);
        setColumnWidth(2, 2);
        setColumnWidth(3, 179);
    }
    for (int r = 0; r < rowCount(); ++r)
        item(r, 2)->setBackground(divider);
    filling_ = false;
}

void TFlightsGrid::ShowFlights(const TFlightInfoRec& f)
{
    filling_ = true;
    flightsShown_ = 0;
    for (int r = 1; r <= CourseFlightCount; ++r) {
        setSpan(r, 1, 1, 3);
        item(r, 1)->setText(f.Flight(r));
        item(r, 3)->setText(QString());
        if (!f.Flight(r).trimmed().isEmpty())
            flightsShown_ = r;
    }
    // A race without flights handed over has every row to type them in.
    if (flightsShown_ == 0)
        flightsShown_ = CourseFlightCount;
    filling_ = false;
}

void TFlightsGrid::ToggleSplit(int row)
{
    filling_ = true;
    QTableWidgetItem* left = item(row, 1);
    QTableWidgetItem* right = item(row, 3);
    if (columnSpan(row, 1) > 1) {
        setSpan(row, 1, 1, 1);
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
        setSpan(row, 1, 1, 3);
    }
    filling_ = false;
}

std::vector<TFlightGridRow> TFlightsGrid::Rows() const
{
    std::vector<TFlightGridRow> rows;
    for (int r = 1; r <= CourseFlightCount; ++r) {
        const bool split = columnSpan(r, 1) == 1;
        rows.push_back({item(r, 1)->text(), split ? item(r, 3)->text() : QString(), split});
    }
    return rows;
}
