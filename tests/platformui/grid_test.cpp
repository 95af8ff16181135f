// The string grid: columns by name, hidden rows, Y/N check-box cells, the click veto, sorting
// with row attributes, and CSV loading.
#include "platform/ui/application.h"
#include "platform/ui/stringgrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// A programme-like grid: header row 0, three races.
class Grid : public ::testing::Test {
protected:
    // Names and header texts differ in columns 1 and 4, so the tests can tell a lookup by name
    // from one by header text. The check-box columns are added only after their indices are found
    // by name.
    void SetUp() override
    {
        // Five columns and four rows: row 0 holds the headers and rows 1 to 3 hold one race each.
        grid.SetColCount(5);
        grid.SetRowCount(4);
        const QStringList names{"Race", "rcsEventName", "Next Race", "Open SignIn", "Control"};
        const QStringList heads{"Race", "Event Name", "Next Race", "Open SignIn", ""};
        for (int c = 0; c < names.size(); ++c) {
            grid.SetColumnName(c, names[c]);
            // The header text also lands in row 0 of the cells and in the horizontal header item,
            // as the first test checks.
            grid.SetColumnHeader(c, heads[c]);
        }
        for (int r = 1; r <= 3; ++r) {
            grid.SetCell(0, r, QStringLiteral("Race %1").arg(r));
            grid.SetCell(1, r, QStringLiteral("Event %1").arg(r));
        }
        // If a name were missing these would be -1, which the fields also hold before SetUp runs.
        next = grid.ColumnByName(QStringLiteral("Next Race"));
        signIn = grid.ColumnByName(QStringLiteral("Open SignIn"));
        control = grid.ColumnByName(QStringLiteral("Control"));
        // Adding a check-box column fills its cells in rows 1 and up with "N" and leaves header
        // row 0 without a box.
        grid.AddCheckBoxColumn(next);
        grid.AddCheckBoxColumn(signIn);
        // A width of 0 is what IsHiddenColumn reports as hidden, yet the column's cells can still
        // be written and read.
        grid.SetColWidth(control, 0);
    }
    TStringGrid grid;
    int next = -1, signIn = -1, control = -1;
};

TEST_F(Grid, ColumnsAreFoundByNameNotByHeader)
{
    EXPECT_EQ(grid.ColumnByName(QStringLiteral("rcsEventName")), 1);
    EXPECT_EQ(grid.ColumnByName(QStringLiteral("Event Name")), -1);
    // The lookup is case-sensitive: "next race" does not find "Next Race".
    EXPECT_EQ(grid.ColumnByName(QStringLiteral("next race")), -1) << "names match exactly";
    EXPECT_EQ(control, 4);
    EXPECT_TRUE(grid.IsHiddenColumn(control));
    grid.SetCell(control, 2, QStringLiteral("1"));
    EXPECT_EQ(grid.Cells(control, 2), QStringLiteral("1")) << "a hidden column keeps its cells";
    // Header row 0 is an ordinary cell row, so reading the cell at (1, 0) returns the header text.
    EXPECT_EQ(grid.Cells(1, 0), QStringLiteral("Event Name"));
    EXPECT_EQ(grid.horizontalHeaderItem(1)->text(), QStringLiteral("Event Name"));
}

TEST_F(Grid, CheckBoxCellsHoldYAndNAndAClickTogglesThem)
{
    EXPECT_EQ(grid.Cells(next, 1), QStringLiteral("N"));
    EXPECT_TRUE(grid.HasCheckBox(next, 3));
    EXPECT_FALSE(grid.HasCheckBox(next, 0)) << "the header row has no check box";
    EXPECT_FALSE(grid.HasCheckBox(0, 1));

    // Each toggle adds one (col, row, state) to boxes, and each click adds one (row, col) to
    // clicks, because the two handlers take their arguments in opposite order.
    std::vector<std::tuple<int, int, bool>> boxes;
    std::vector<std::pair<int, int>> clicks;
    grid.OnCheckBoxClick = [&](int col, int row, bool state) {
        EXPECT_EQ(grid.Cells(col, row), state ? QStringLiteral("Y") : QStringLiteral("N"))
            << "the cell holds the new state when the handler runs";
        boxes.emplace_back(col, row, state);
    };
    grid.OnClickCell = [&](int row, int col) { clicks.emplace_back(row, col); };

    // Two clicks on the same box go N to Y and then Y to N. The text-cell click adds only to
    // clicks, so clicks ends with three entries and boxes with two.
    grid.ClickCell(next, 2);
    grid.ClickCell(next, 2);
    grid.ClickCell(1, 2);   // a text cell: a click, no box
    EXPECT_EQ(boxes, (std::vector<std::tuple<int, int, bool>>{{next, 2, true}, {next, 2, false}}));
    EXPECT_EQ(clicks, (std::vector<std::pair<int, int>>{{2, next}, {2, next}, {2, 1}}));

    // A state set by the program raises no OnCheckBoxClick, so boxes still holds two entries.
    grid.SetCheckBoxState(signIn, 3, true);   // set by the program: no event
    EXPECT_EQ(grid.Cells(signIn, 3), QStringLiteral("Y"));
    EXPECT_TRUE(grid.GetCheckBoxState(signIn, 3));
    EXPECT_EQ(boxes.size(), 2u);

    // A read-only box does not toggle; its click still arrives.
    grid.SetReadOnly(next, 1, true);
    // On a read-only box the click still reaches OnClickCell (clicks goes from 3 to 4), but the
    // cell stays "N" and no toggle event fires.
    grid.ClickCell(next, 1);
    EXPECT_EQ(grid.Cells(next, 1), QStringLiteral("N"));
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_EQ(clicks.size(), 4u);
}

TEST_F(Grid, ARefusedClickHasNoEffectAtAll)
{
    int boxEvents = 0, clickEvents = 0;
    std::vector<std::pair<int, int>> asked;
    // The veto receives (row, col) before anything else happens. Returning false for row 2
    // suppresses both the toggle and both events.
    grid.OnCanClickCell = [&](int row, int col) {
        asked.emplace_back(row, col);
        return row != 2;   // row 2 refuses
    };
    grid.OnCheckBoxClick = [&](int, int, bool) { ++boxEvents; };
    grid.OnClickCell = [&](int, int) { ++clickEvents; };

    grid.ClickCell(next, 2);
    EXPECT_EQ(grid.Cells(next, 2), QStringLiteral("N"));
    EXPECT_EQ(boxEvents + clickEvents, 0);
    grid.ClickCell(next, 3);
    EXPECT_EQ(grid.Cells(next, 3), QStringLiteral("Y"));
    // The refused click is recorded too, so the veto is asked on every click, whatever it answers.
    EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{2, next}, {3, next}}));

    // A veto that throws refuses too, and the exception goes to the handler.
    int handled = 0;
    // The handler is installed globally and cleared again before any assertion, so later tests do
    // not count into it.
    SetExceptionHandler([&](QObject*, const std::exception&) { ++handled; });
    grid.OnCanClickCell = [](int, int) -> bool { throw std::runtime_error("veto failed"); };
    grid.ClickCell(next, 1);
    SetExceptionHandler({});
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(grid.Cells(next, 1), QStringLiteral("N"));
}

TEST_F(Grid, AMouseClickGoesThroughTheVetoAndTheRowChange)
{
    // The grid must be shown and laid out so that visualRect gives real pixel positions for the
    // synthetic mouse events.
    grid.resize(600, 300);
    grid.show();
    QApplication::processEvents();
    int refused = 0;
    grid.OnCanClickCell = [&](int row, int) {
        if (row == 1)
            ++refused;
        return row != 1;
    };
    // OnRowChanging gets the current row first, and returning false keeps the selection where it
    // is.
    grid.OnRowChanging = [&](int oldRow, int) { return oldRow != 3; };   // row 3 may not be left
    // Press and release go to the viewport at the cell's centre, the same path a real mouse click
    // takes.
    auto tap = [&](int col, int row) {
        const QPoint p = grid.visualRect(grid.model()->index(row, col)).center();
        QMouseEvent press(QEvent::MouseButtonPress, p, grid.viewport()->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, p, grid.viewport()->mapToGlobal(p), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(grid.viewport(), &press);
        QApplication::sendEvent(grid.viewport(), &release);
    };
    // Row 1 is refused by the veto once, so the cell does not toggle.
    tap(next, 1);
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(grid.Cells(next, 1), QStringLiteral("N"));
    // Row 3 is allowed: the box toggles to "Y" and row 3 becomes the current row.
    tap(next, 3);
    EXPECT_EQ(grid.Cells(next, 3), QStringLiteral("Y"));
    EXPECT_EQ(grid.Row(), 3);
    tap(next, 2);   // leaving row 3 is refused: no selection change, no toggle
    EXPECT_EQ(grid.Row(), 3);
    EXPECT_EQ(grid.Cells(next, 2), QStringLiteral("N"));
    // SetRow is held by the same OnRowChanging rule as a mouse click, so the grid stays on row 3.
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
    // The attributes are set on rows 3 and 1 so the descending sort below moves them: old row 3
    // becomes row 1 and old row 1 becomes row 3.
    grid.SetRowFontColor(3, 0xA4A0A0);
    grid.SetCheckBoxState(next, 3, true);
    grid.SetReadOnly(1, 1, true);

    // Header row 0 stays in place, and only rows 1 to 3 are reordered. Race 2 stays at row 2, so
    // its hidden flag and check box can be checked there.
    grid.SortByColumn(0, false);   // Race 3, Race 2, Race 1
    EXPECT_EQ(grid.Cols(0), (QStringList{"Race", "Race 3", "Race 2", "Race 1"}));
    EXPECT_TRUE(grid.IsHiddenRow(2)) << "Race 2 stays hidden";
    EXPECT_FALSE(grid.IsHiddenRow(1));
    EXPECT_EQ(grid.RowFontColor(1), 0xA4A0A0) << "the colour moves with its row";
    EXPECT_TRUE(grid.GetCheckBoxState(next, 1));
    EXPECT_TRUE(grid.HasCheckBox(next, 2));
    // The read-only flag set at (1, 1) on "Race 1" now sits at (1, 3).
    EXPECT_TRUE(grid.IsReadOnly(1, 3));
    EXPECT_FALSE(grid.IsReadOnly(1, 1));

    grid.UnHideRow(2);
    EXPECT_FALSE(grid.IsHiddenRow(2));
}

TEST_F(Grid, SortKindsOrderNumbersAndTimesByValue)
{
    // Hours of one and two digits plus an empty cell: a text sort would put "10:00:05" before
    // "9:59:59". The Time sort orders by value and puts the empty cell first.
    const QStringList laps{"10:00:05", "9:59:59", "", "00:00:07"};
    // The grid grows to five rows so that four values fit under the header.
    grid.SetRowCount(5);
    for (int r = 1; r <= 4; ++r)
        grid.SetCell(1, r, laps[r - 1]);
    grid.SortByColumn(1, true, TStringGrid::SortKind::Time);
    EXPECT_EQ(grid.Cols(1).mid(1), (QStringList{"", "00:00:07", "9:59:59", "10:00:05"}));
    // By text these would sort as "100", "1234", "7", "99". Numeric sorting gives 7, 99, 100,
    // 1234.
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
        // CRLF line ends, quoted fields, an empty field and a quoted comma all go through the
        // parser in one file.
        f.write("Flight,WarnOn,PrepOn,PrepOff,WarnOff,Start\r\n"
                "1,3,2,1,0,0\r\n"
                "\"2\",\"4\",-,,\"1, late\",1\r\n");
    }
    // The grid starts at 2×2, so the load has to resize it to the file's 3 lines by 6 fields.
    TStringGrid grid(nullptr, 2, 2);
    ASSERT_TRUE(grid.LoadFromCSV(file));
    EXPECT_EQ(grid.RowCount(), 3);
    EXPECT_EQ(grid.ColCount(), 6);
    EXPECT_EQ(grid.Rows(0), (QStringList{"Flight", "WarnOn", "PrepOn", "PrepOff", "WarnOff", "Start"}));
    EXPECT_EQ(grid.Rows(2), (QStringList{"2", "4", "-", "", "1, late", "1"}));
    // The missing file returns false without clearing the grid: cell (5, 1) still holds the last
    // "0" of line "1,3,2,1,0,0".
    EXPECT_FALSE(grid.LoadFromCSV(dir.filePath(QStringLiteral("missing.csv"))));
    EXPECT_EQ(grid.Cells(5, 1), QStringLiteral("0")) << "a failed load leaves the grid as it was";
}

TEST(GridCsv, ParseCsvLineTable)
{
    // Edge cases: an empty line gives one empty field, trailing commas give empty fields, doubled
    // quotes inside a quoted field give one quote, and spaces around an unquoted field are kept.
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
    // The input line is streamed into the failure message, so a failing case names itself.
    for (const auto& c : cases)
        EXPECT_EQ(ParseCsvLine(QString::fromUtf8(c.line)), c.fields) << c.line;
}

} // namespace
