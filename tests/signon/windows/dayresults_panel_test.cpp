// The front window's day results as a helm reads them between races: text a step away can read,
// paging by the rows in view, and taps on the headers.
#include "tests/support/pictures.h"
#include "tests/support/plover/frontdriver.h"
#include "tests/support/plover/ploverfixture.h"

#include "platform/ui/buttons.h"

#include <QCoreApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLayout>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTableWidget>

using namespace plovertest;
using namespace plover;

namespace {

// `rows` helms of race 1 with positions, and race 2 without results yet.
TDayResults dayOf(int rows)
{
    TDayResults r;
    // The races and raceHasResult lists run in parallel: race 1 has results and race 2 has none.
    // The header-tap test depends on that split.
    r.races = {1, 2};
    r.raceHasResult = {true, false};
    for (int i = 0; i < rows; ++i) {
        TDayResultRow row;
        row.flight = 1;
        row.cls = QStringLiteral("Laser");
        // The number is zero-padded to two digits ("Helm 01" to "Helm 40"), so the names also keep
        // their numeric order when compared as text.
        row.helm = QStringLiteral("Helm %1").arg(i + 1, 2, 10, QLatin1Char('0'));
        // Only race 1 gets a cell, keyed by its race number, and it holds position i + 1. Race 2
        // has no cell in any row.
        row.cells[1] = {QString::number(i + 1), false};
        r.rows << row;
    }
    return r;
}

class DayResultsPanel : public PloverFixture {
protected:
    void SetUp() override
    {
        createApp("[Installation]\n");
        // The window is fixed at 1024 x 768 so the rows-in-view count checked later (at least 10)
        // is measured at that size.
        front().resize(1024, 768);
        front().show();
    }
    TSoMain& front() { return app->soMain(); }
    QTableWidget& grid() { return *FrontDriver(front()).ACGResults(); }
    // The panel showing `rows` results, as GenerateDayResults shows them.
    void showRows(int rows)
    {
        front().Results = dayOf(rows);
        front().ShowDayResultsOn = front().ShowDayResultsOptionsOn = true;
        front().ShowResultPanel();
        front().SortResults();
        // The layout is activated and pending events are run so the grid's viewport has its final
        // height before rowAt and ResultsVisibleRows are read.
        front().layout()->activate();
        QCoreApplication::processEvents();
    }
    void tapHeader(int column)
    {
        QHeaderView* h = grid().horizontalHeader();
        // The tap point is the section's horizontal centre and the header's vertical middle, in
        // viewport coordinates. Its global position comes from mapToGlobal.
        const QPoint at(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() / 2);
        // A press and then a release are sent straight to the header's viewport, because
        // QHeaderView reports a section click on release, not on press alone.
        for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(t, at, h->viewport()->mapToGlobal(at), Qt::LeftButton,
                          t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(h->viewport(), &e);
        }
    }
};

} // namespace

TEST_F(DayResultsPanel, RowsReadAt16PixelsAndPagesMoveByTheRowsInView)
{
    showRows(40);
    EXPECT_EQ(QFontInfo(grid().font()).pixelSize(), 16);
    EXPECT_EQ(QFontInfo(grid().horizontalHeader()->font()).pixelSize(), 16);
    EXPECT_EQ(QFontInfo(grid().horizontalHeaderItem(3)->font()).pixelSize(), 16) << "a race header with results";
    // Each row must be at least one line of the grid's font plus 8 px tall.
    EXPECT_GE(grid().rowHeight(0), QFontMetrics(grid().font()).lineSpacing() + 8);
    const int shown = front().ResultsVisibleRows();
    EXPECT_GE(shown, 10) << "rows in view at 1024 x 768";
    // The rows counted as in view must fit the viewport whole, with no half-shown last row.
    EXPECT_LE(shown * grid().rowHeight(0), grid().viewport()->height());
    // Each sort-order radio button must be wide enough for its caption plus the touch indicator
    // beside it.
    for (QRadioButton* order : {FrontDriver(front()).rbPosition(), FrontDriver(front()).rbFlight(), FrontDriver(front()).rbFlightClass()})
        EXPECT_GE(order->width(), order->fontMetrics().horizontalAdvance(order->text()) + platform::TouchIndicatorSize)
            << order->text().toStdString();
    testsupport::KeepPicture(front(), "plover-dayresults");

    // pages of the rows in view; the last page ends with the last row; back to the first
    std::vector<int> tops{0};
    for (int i = 0; i < 5; ++i) {
        FrontDriver(front()).btnNextPage()->Click();
        tops.push_back(front().ResultsTopRow());
    }
    // Pages step by the rows in view and are clamped so the last page ends on row 39. For example,
    // with 12 rows in view, last is 28 and the expected tops are 0, 12, 24, 28, 28, 28.
    const int last = 40 - shown;
    std::vector<int> expected{0};
    for (int i = 1; i <= 5; ++i)
        expected.push_back(std::min(i * shown, last));
    EXPECT_EQ(tops, expected);
    EXPECT_EQ(grid().rowAt(grid().viewport()->height() - 1), 39);
    // The top of the final page sits exactly `shown` rows above the viewport's bottom edge.
    EXPECT_EQ(grid().rowAt(grid().viewport()->height() - shown * grid().rowHeight(0)), last);
    FrontDriver(front()).btnPrevPage()->Click();
    // One step back from the clamped last page moves by a full page from there: 28 − 12 = 16 in
    // the example, not back to 12.
    EXPECT_EQ(front().ResultsTopRow(), last - shown);
    for (int i = 0; i < 5; ++i)
        FrontDriver(front()).btnPrevPage()->Click();
    EXPECT_EQ(front().ResultsTopRow(), 0);
}

TEST_F(DayResultsPanel, ATapOnARaceWithoutResultsLeavesItsHeaderPlain)
{
    showRows(3);
    QHeaderView* h = grid().horizontalHeader();
    for (int column : {4, 2}) {   // race 2 without results; Helm Name
        SCOPED_TRACE(column);
        tapHeader(column);
        // -1 means no race sort was chosen, for both the race without results and the name column.
        EXPECT_EQ(front().fRaceSortColumn, -1);
        // a header draws a section bold when its column is selected
        EXPECT_FALSE(h->highlightSections() && grid().selectionModel()->columnIntersectsSelection(column, QModelIndex()));
        EXPECT_FALSE(grid().horizontalHeaderItem(column)->font().bold());
    }
    // Race 1's header is bold before any tap. Tapping it sets fRaceSortColumn to 0, the race's
    // place in the races list, not its grid column 3.
    EXPECT_TRUE(grid().horizontalHeaderItem(3)->font().bold());
    tapHeader(3);
    EXPECT_EQ(front().fRaceSortColumn, 0);
}
