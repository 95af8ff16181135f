// The string grid: columns by name, hidden rows, Y/N check-box cells, the click veto, sorting
// with row attributes, and CSV loading.
#include "platform/ui/application.h"
#include "platform/ui/stringgrid.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// A programme-like grid: header row 0, three races.
class Grid : public ::testing::Test {
protected:
    // Builds header row 0 and three race rows; each column gets a lookup name and a separate shown
    // header, and cells are addressed column first.
    void SetUp() override
    {
        grid.SetColCount(5);
        grid.SetRowCount(4);
        const QStringList names{"Race", "rcsEventName", "Next Race", "Open SignIn", "Control"};
        const QStringList heads{"Race", "Event Name", "Next Race", "Open SignIn", ""};
        for (int c = 0; c < names.size(); ++c) {
            grid.SetColumnName(c, names[c]);
            grid.SetColumnHeader(c, heads[c]);
        }
        for (int r = 1; r <= 3; ++r) {
            grid.SetCell(0, r, QStringLiteral("Race %1").arg(r));
            grid.SetCell(1, r, QStringLiteral("Event %1").arg(r));
        }
        // Indices are found by name, so SetUp does not depend on the column order written above.
        next = grid.ColumnByName(QStringLiteral("Next Race"));
        signIn = grid.ColumnByName(QStringLiteral("Open SignIn"));
        control = grid.ColumnByName(QStringLiteral("Control"));
        // A check-box column fills its data rows with "N", as the first check-box test expects.
        grid.AddCheckBoxColumn(next);
        grid.AddCheckBoxColumn(signIn);
        // A width of 0 makes the column count as hidden while it keeps its cells.
        grid.SetColWidth(control, 0);
    }
    TStringGrid grid;
    // Stay -1 until SetUp finds the columns by name.
    int next = -1, signIn = -1, control = -1;
};

TEST_F(Grid, ColumnsAreFoundByNameNotByHeader)
{
    EXPECT_EQ(grid.ColumnByName(QStringLiteral("rcsEventName")), 1);
    EXPECT_EQ(grid.ColumnByName(QStringLiteral("Event Name")), -1);
    // Lookup is exact and case sensitive.
    EXPECT_EQ(grid.ColumnByName(QStringLiteral("next race")), -1) << "names match exactly";
    EXPECT_EQ(control, 4);
    EXPECT_TRUE(grid.IsHiddenColumn(control));
    grid.SetCell(control, 2, QStringLiteral("1"));
    EXPECT_EQ(grid.Cells(control, 2), QStringLiteral("1")) << "a hidden column keeps its cells";
    // Row 0 holds the header text, and the view's header item shows the same text.
    EXPECT_EQ(grid.Cells(1, 0), QStringLiteral("Event Name"));
    EXPECT_EQ(grid.horizontalHeaderItem(1)->text(), QStringLiteral("Event Name"));
}

TEST_F(Grid, CheckBoxCellsHoldYAndNAndAClickTogglesThem)
{
    EXPECT_EQ(grid.Cells(next, 1), QStringLiteral("N"));
    EXPECT_TRUE(grid.HasCheckBox(next, 3));
    EXPECT_FALSE(grid.HasCheckBox(next, 0)) << "the header row has no check box";
    EXPECT_FALSE(grid.HasCheckBox(0, 1));

    std::vector<std::tuple<int, int, bool>> boxes;
    std::vector<std::pair<int, int>> clicks;
    // OnCheckBoxClick gets (col, row, state), and by the time it runs the cell already holds "Y"
    // or "N".
    grid.OnCheckBoxClick = [&](int col, int row, bool state) {
        EXPECT_EQ(grid.Cells(col, row), state ? QStringLiteral("Y") : QStringLiteral("N"))
            << "the cell holds the new state when the handler runs";
        boxes.emplace_back(col, row, state);
    };
    // OnClickCell gets (row, col), the reverse of the column-first order of ClickCell and SetCell.
    grid.OnClickCell = [&](int row, int col) { clicks.emplace_back(row, col); };

    // Two clicks on the same box toggle it N to Y to N; each click also reaches OnClickCell.
    grid.ClickCell(next, 2);
    grid.ClickCell(next, 2);
    grid.ClickCell(1, 2);   // a text cell: a click, no box
    EXPECT_EQ(boxes, (std::vector<std::tuple<int, int, bool>>{{next, 2, true}, {next, 2, false}}));
    EXPECT_EQ(clicks, (std::vector<std::pair<int, int>>{{2, next}, {2, next}, {2, 1}}));

    grid.SetCheckBoxState(signIn, 3, true);   // set by the program: no event
    EXPECT_EQ(grid.Cells(signIn, 3), QStringLiteral("Y"));
    EXPECT_TRUE(grid.GetCheckBoxState(signIn, 3));
    EXPECT_EQ(boxes.size(), 2u);

    // A read-only box does not toggle; its click still arrives.
    grid.SetReadOnly(next, 1, true);
    grid.ClickCell(next, 1);
    EXPECT_EQ(grid.Cells(next, 1), QStringLiteral("N"));
    EXPECT_EQ(boxes.size(), 2u);
    // Four clicks, counting the one on the read-only box.
    EXPECT_EQ(clicks.size(), 4u);
}

TEST_F(Grid, ARefusedClickHasNoEffectAtAll)
{
    int boxEvents = 0, clickEvents = 0;
    std::vector<std::pair<int, int>> asked;
    // The veto is asked with (row, col) before anything else happens; false drops the whole click.
    grid.OnCanClickCell = [&](int row, int col) {
        asked.emplace_back(row, col);
        return row != 2;   // row 2 refuses
    };
    grid.OnCheckBoxClick = [&](int, int, bool) { ++boxEvents; };
    grid.OnClickCell = [&](int, int) { ++clickEvents; };

    // Row 2 is refused: the box stays "N" and neither event handler runs.
    grid.ClickCell(next, 2);
    EXPECT_EQ(grid.Cells(next, 2), QStringLiteral("N"));
    EXPECT_EQ(boxEvents + clickEvents, 0);
    grid.ClickCell(next, 3);
    EXPECT_EQ(grid.Cells(next, 3), QStringLiteral("Y"));
    EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{2, next}, {3, next}}));

    // A veto that throws refuses too, and the exception goes to the handler.
    int handled = 0;
    SetExceptionHandler([&](QObject*, const std::exception&) { ++handled; });
    // The veto throws rather than returning, so the dispatcher reports it and the click is treated
    // as refused.
    grid.OnCanClickCell = [](int, int) -> bool { throw std::runtime_error("veto failed"); };
    grid.ClickCell(next, 1);
    SetExceptionHandler({});
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(grid.Cells(next, 1), QStringLiteral("N"));
}

TEST_F(Grid, AMouseClickGoesThroughTheVetoAndTheRowChange)
{
    // Sized, shown and laid out so that visualRect gives real on-screen cell positions.
    grid.resize(600, 300);
    grid.show();
    QApplication::processEvents();
    int refused = 0;
    grid.OnCanClickCell = [&](int row, int) {
        if (row == 1)
            ++refused;
        return row != 1;
    };
    // OnRowChanging(oldRow, newRow) decides whether the current row may be left.
    grid.OnRowChanging = [&](int oldRow, int) { return oldRow != 3; };   // row 3 may not be left
    auto tap = [&](int col, int row) {
        // Press and release go to the viewport at the cell's centre, as a real mouse click would.
        const QPoint p = grid.visualRect(grid.model()->index(row, col)).center();
        QMouseEvent press(QEvent::MouseButtonPress, p, grid.viewport()->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, p, grid.viewport()->mapToGlobal(p), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(grid.viewport(), &press);
        QApplication::sendEvent(grid.viewport(), &release);
    };
    tap(next, 1);
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(grid.Cells(next, 1), QStringLiteral("N"));
    tap(next, 3);
    EXPECT_EQ(grid.Cells(next, 3), QStringLiteral("Y"));
    EXPECT_EQ(grid.Row(), 3);
    tap(next, 2);   // leaving row 3 is refused: the selection stays, the click still goes to its veto
    EXPECT_EQ(grid.Row(), 3);
    // Row 2's box toggled even though the selection stayed on row 3.
    EXPECT_EQ(grid.Cells(next, 2), QStringLiteral("Y"));
    tap(next, 1);   // refused by its veto as well: nothing at all
    EXPECT_EQ(refused, 2);
    EXPECT_EQ(grid.Row(), 3);
    EXPECT_EQ(grid.Cells(next, 1), QStringLiteral("N"));
    // SetRow goes through the same row-change veto, so the grid stays on row 3.
    grid.SetRow(2);
    EXPECT_EQ(grid.Row(), 3);
    grid.hide();
}

TEST_F(Grid, HiddenRowsKeepTheirCellsAndSortingKeepsRowAttributes)
{
    grid.HideRow(2);
    EXPECT_TRUE(grid.IsHiddenRow(2));
    EXPECT_FALSE(grid.IsHiddenRow(0));
    EXPECT_EQ(grid.Cells(0, 2), QStringLiteral("Race 2"));
    // Colour, check state and read-only are set on specific rows to see whether they follow their
    // rows through the sort.
    grid.SetRowFontColor(3, 0xA4A0A0);
    grid.SetCheckBoxState(next, 3, true);
    grid.SetReadOnly(1, 1, true);

    // Descending puts Race 3 in row 1 and Race 1 in row 3; row 3's colour and check move to row 1,
    // row 1's read-only cell moves to row 3, and hidden Race 2 stays in row 2.
    grid.SortByColumn(0, false);   // Race 3, Race 2, Race 1
    EXPECT_EQ(grid.Cols(0), (QStringList{"Race", "Race 3", "Race 2", "Race 1"}));
    EXPECT_TRUE(grid.IsHiddenRow(2)) << "Race 2 stays hidden";
    EXPECT_FALSE(grid.IsHiddenRow(1));
    EXPECT_EQ(grid.RowFontColor(1), 0xA4A0A0) << "the colour moves with its row";
    EXPECT_TRUE(grid.GetCheckBoxState(next, 1));
    EXPECT_TRUE(grid.HasCheckBox(next, 2));
    EXPECT_TRUE(grid.IsReadOnly(1, 3));
    EXPECT_FALSE(grid.IsReadOnly(1, 1));

    // undone: the order before the first sort, with the attributes; a row added meanwhile last
    grid.SortByColumn(0, true);
    grid.InsertRows(1, 1);
    grid.SetCell(0, 1, "Race 4");
    EXPECT_TRUE(grid.IsSorted());
    grid.UndoSort();
    EXPECT_FALSE(grid.IsSorted());
    EXPECT_EQ(grid.Cols(0), (QStringList{"Race", "Race 1", "Race 2", "Race 3", "Race 4"}));
    EXPECT_EQ(grid.RowFontColor(3), 0xA4A0A0);
    EXPECT_TRUE(grid.IsHiddenRow(2));

    grid.UnHideRow(2);
    EXPECT_FALSE(grid.IsHiddenRow(2));
}

TEST_F(Grid, SortKindsOrderNumbersAndTimesByValue)
{
    // Lap times as text: by value "9:59:59" comes before "10:00:05" although a text comparison
    // would put it after, and the empty cell sorts first.
    const QStringList laps{"10:00:05", "9:59:59", "", "00:00:07"};
    grid.SetRowCount(5);
    for (int r = 1; r <= 4; ++r)
        grid.SetCell(1, r, laps[r - 1]);
    grid.SortByColumn(1, true, TStringGrid::SortKind::Time);
    EXPECT_EQ(grid.Cols(1).mid(1), (QStringList{"", "00:00:07", "9:59:59", "10:00:05"}));
    // Numeric sorting puts "99" before "100", unlike text order.
    const QStringList sails{"1234", "99", "100", "7"};
    for (int r = 1; r <= 4; ++r)
        grid.SetCell(0, r, sails[r - 1]);
    grid.SortByColumn(0, true, TStringGrid::SortKind::Numeric);
    EXPECT_EQ(grid.Cols(0).mid(1), (QStringList{"7", "99", "100", "1234"}));
}

TEST(GridCsv, LoadsEveryLineWithTheHeaderIntoRowZero)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("flight_times_321Go.csv"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // CRLF line ends, quoted fields, a dash, an empty field and a quoted field holding a
        // comma.
        f.write("Flight,WarnOn,PrepOn,PrepOff,WarnOff,Start\r\n"
                "1,3,2,1,0,0\r\n"
                "\"2\",\"4\",-,,\"1, late\",1\r\n");
    }
    // The grid starts 2 by 2; loading resizes it to the file's 3 rows and 6 columns.
    TStringGrid grid(nullptr, 2, 2);
    ASSERT_TRUE(grid.LoadFromCSV(file));
    EXPECT_EQ(grid.RowCount(), 3);
    EXPECT_EQ(grid.ColCount(), 6);
    EXPECT_EQ(grid.Rows(0), (QStringList{"Flight", "WarnOn", "PrepOn", "PrepOff", "WarnOff", "Start"}));
    EXPECT_EQ(grid.Rows(2), (QStringList{"2", "4", "-", "", "1, late", "1"}));
    EXPECT_FALSE(grid.LoadFromCSV(dir.filePath(QStringLiteral("missing.csv"))));
    // Cell (5, 1) is the last "0" of the line "1,3,2,1,0,0", still there after the failed load.
    EXPECT_EQ(grid.Cells(5, 1), QStringLiteral("0")) << "a failed load leaves the grid as it was";
}

TEST(GridCsv, ParseCsvLineTable)
{
    const struct {
        const char* line;
        QStringList fields;
    } cases[] = {
        {"a,b,c", {"a", "b", "c"}},
        {"", {""}},
        {"a,,", {"a", "", ""}},
        {"\"x,y\",z", {"x,y", "z"}},
        {"\"say \"\"hi\"\"\",2", {"say \"hi\"", "2"}},
        {" 3 ,-", {" 3 ", "-"}},
    };
    // An empty line yields one empty field, trailing commas yield empty fields, a doubled quote
    // inside quotes is one quote, and surrounding spaces are kept.
    for (const auto& c : cases)
        EXPECT_EQ(ParseCsvLine(QString::fromUtf8(c.line)), c.fields) << c.line;
}

} // namespace

namespace {

// A grid wider and taller than its window: eight columns of 100, thirty rows.
class FixedColumnsGrid : public ::testing::Test {
protected:
    // Eight columns of 100 (800 wide) and thirty rows of 30 (900 tall) in a 450 by 300 window, so
    // the grid scrolls both ways.
    void SetUp() override
    {
        grid.SetColCount(8);
        grid.SetRowCount(31);
        grid.SetDefaultRowHeight(30);
        for (int c = 0; c < 8; ++c) {
            grid.SetColumnHeader(c, QStringLiteral("Col %1").arg(c));
            grid.SetColWidth(c, 100);
            for (int r = 1; r < 31; ++r)
                grid.SetCell(c, r, QStringLiteral("%1/%2").arg(c).arg(r));
        }
        // Editable so the edit checks can tell fixed columns from scrollable ones.
        grid.Editable = true;
        grid.SetFixedCols(1);
        fixed = grid.FixedColumns();
        // Column 0 stays fixed on the left and one column, the last, on the right.
        fixed->SetRight(1);
        grid.resize(450, 300);
        grid.show();
        QApplication::processEvents();
    }
    void TearDown() override { grid.hide(); }

    // Sends a left click to whichever viewport is given, the grid's or an overlay's.
    static void tap(QWidget* viewport, const QPoint& p)
    {
        QMouseEvent press(QEvent::MouseButtonPress, p, viewport->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, p, viewport->mapToGlobal(p), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &press);
        QApplication::sendEvent(viewport, &release);
    }
    QModelIndex at(int row, int col) const { return grid.model()->index(row, col); }

    TStringGrid grid;
    TFixedColumns* fixed = nullptr;
};

} // namespace

TEST_F(FixedColumnsGrid, StayInViewAndInStepWhileTheGridScrolls)
{
    ASSERT_NE(fixed, nullptr);
    QTableView* left = fixed->LeftView();
    QTableView* right = fixed->RightView();
    EXPECT_TRUE(left->isVisible());
    EXPECT_TRUE(right->isVisible());
    EXPECT_EQ(fixed->LeftWidth(), 100);
    EXPECT_EQ(fixed->RightWidth(), 100);
    for (int c = 0; c < 8; ++c) {
        // The left overlay shows only column 0 and the right one only column 7.
        EXPECT_EQ(left->isColumnHidden(c), c != 0) << c;
        EXPECT_EQ(right->isColumnHidden(c), c != 7) << c;
    }
    // Scrolled right and down: the fixed columns are where they were and show the rows the grid shows.
    grid.horizontalScrollBar()->setValue(grid.horizontalScrollBar()->maximum());
    grid.verticalScrollBar()->setValue(10);
    QApplication::processEvents();
    EXPECT_GT(grid.horizontalScrollBar()->value(), 0);
    // The left overlay keeps its left edge at the grid viewport's left edge after scrolling right.
    const QPoint leftOrigin = left->viewport()->mapTo(&grid, QPoint(0, 0));
    EXPECT_EQ(leftOrigin.x(), grid.viewport()->mapTo(&grid, QPoint(0, 0)).x());
    // The right overlay's right edge lines up with the grid viewport's right edge.
    const int rightEdge = right->viewport()->mapTo(&grid, QPoint(right->viewport()->width(), 0)).x();
    EXPECT_EQ(rightEdge, grid.viewport()->mapTo(&grid, QPoint(grid.viewport()->width(), 0)).x());
    for (QTableView* v : {left, right}) {
        EXPECT_EQ(v->verticalScrollBar()->value(), grid.verticalScrollBar()->value());
        // Row 15 in each overlay sits at the same height as row 15 of a scrolled middle column.
        EXPECT_EQ(v->visualRect(at(15, v == left ? 0 : 7)).top(), grid.visualRect(at(15, 3)).top());
    }
    // Widths, heights and hidden columns follow the grid; a hidden column takes no room.
    grid.SetColWidth(0, 120);
    grid.SetRowHeight(15, 50);
    grid.SetFixedCols(2);
    grid.HideColumn(1);
    EXPECT_EQ(left->columnWidth(0), 120);
    EXPECT_EQ(left->rowHeight(15), 50);
    EXPECT_TRUE(left->isColumnHidden(1));
    // Column 0 is now 120 and hidden column 1 adds nothing; unhidden it adds its 100, giving 220.
    EXPECT_EQ(fixed->LeftWidth(), 120);
    grid.UnHideColumn(1);
    EXPECT_FALSE(left->isColumnHidden(1));
    EXPECT_EQ(fixed->LeftWidth(), 220);
    // No fixed columns: nothing laid over the grid.
    grid.SetFixedCols(0);
    fixed->SetRight(0);
    EXPECT_FALSE(left->isVisible());
    EXPECT_FALSE(right->isVisible());
}

TEST_F(FixedColumnsGrid, ATapOnAFixedColumnIsTheGridsOwnAndTheGridStaysWhereItWas)
{
    std::vector<std::pair<int, int>> clicks;
    grid.OnClickCell = [&](int row, int col) { clicks.emplace_back(row, col); };
    grid.horizontalScrollBar()->setValue(grid.horizontalScrollBar()->maximum());
    const int offset = grid.horizontalScrollBar()->value();
    QTableView* left = fixed->LeftView();
    // A tap on the left overlay at row 5 is reported as the grid's own click (5, 0) and selects
    // row 5.
    tap(left->viewport(), left->visualRect(at(5, 0)).center());
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0], std::make_pair(5, 0));
    EXPECT_EQ(grid.Row(), 5);
    EXPECT_EQ(grid.horizontalScrollBar()->value(), offset) << "the tap does not scroll the grid back";
    // A long press or right click there opens the grid's menu where the finger is.
    grid.setContextMenuPolicy(Qt::CustomContextMenu);
    // (-1, -1) marks that no menu request has arrived yet.
    QPoint menuAt(-1, -1);
    QObject::connect(&grid, &QWidget::customContextMenuRequested, &grid, [&](const QPoint& p) { menuAt = p; });
    const QPoint finger = left->visualRect(at(6, 0)).center();
    QContextMenuEvent menu(QContextMenuEvent::Mouse, finger, left->viewport()->mapToGlobal(finger));
    QApplication::sendEvent(left->viewport(), &menu);
    // The grid reports the position in its own viewport coordinates, so both points are compared
    // in global coordinates.
    EXPECT_EQ(grid.viewport()->mapToGlobal(menuAt), left->viewport()->mapToGlobal(finger));
    // A header tap on a fixed column is the grid's header tap (it sorts where the grid sorts).
    Q_EMIT left->horizontalHeader()->sectionClicked(0);
    ASSERT_EQ(clicks.size(), 2u);
    // A header tap is reported as a click on row 0.
    EXPECT_EQ(clicks[1], std::make_pair(0, 0));
    // A fixed column is never edited; the others are.
    for (int col : {0, 7, 3}) {
        grid.edit(at(5, col));
        bool editorOpen = false;
        // An open editor shows up as a visible, focused child of the grid's viewport.
        for (QWidget* w : grid.viewport()->findChildren<QWidget*>())
            editorOpen = editorOpen || (w->isVisible() && w->hasFocus());
        EXPECT_EQ(editorOpen, col == 3) << col;
        grid.setCurrentCell(5, 4);   // leaves the cell (an open editor closes)
    }
}

TEST_F(FixedColumnsGrid, ACellScrolledToIsNotLeftUnderAFixedColumn)
{
    struct Case {
        int from;   // where the grid stood: 0 left, 1 right
        int col;
    };
    // From the right end, columns 1 and 2 would fall under the left overlay; from the left end,
    // columns 5 and 6 would fall under the right one.
    for (const Case c : {Case{1, 1}, Case{1, 2}, Case{0, 6}, Case{0, 5}}) {
        QScrollBar* bar = grid.horizontalScrollBar();
        bar->setValue(c.from == 0 ? 0 : bar->maximum());
        grid.setCurrentCell(5, c.col);
        const QRect r = grid.visualRect(at(5, c.col));
        // The cell must lie between the overlays: at or right of LeftWidth and no further than the
        // viewport width less RightWidth.
        EXPECT_GE(r.left(), fixed->LeftWidth()) << c.col;
        EXPECT_LE(r.right(), grid.viewport()->width() - fixed->RightWidth()) << c.col;
    }
    // Moving to a fixed column leaves the grid where it was.
    grid.horizontalScrollBar()->setValue(150);
    grid.setCurrentCell(6, 0);
    EXPECT_EQ(grid.horizontalScrollBar()->value(), 150);
}
