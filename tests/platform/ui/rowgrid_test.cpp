// The row grid for long lists: rows loaded at once, narrowed by a filter while keeping their
// numbers, the current row across a filter, and taps on a narrowed list.
#include "platform/ui/rowgrid.h"

#include <QApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// A boat list: header row 0, then Class / Sail / Helm.
class RowGrid : public ::testing::Test {
protected:
    void SetUp() override
    {
        grid.SetColCount(3);
        const QStringList names{"Class", "Sail", "Helm"};
        for (int c = 0; c < 3; ++c) {
            grid.SetColumnName(c, names[c]);
            grid.SetColumnHeader(c, names[c] + QStringLiteral(" head"));
        }
        grid.SetRows({{"Laser", "112", "John Smith"},
                      {"Topper", "1234", "Bob Goldsmith"},
                      {"Solo", "77", "Zoë O'Brien"},
                      {"GP 14", "5121", "Jim Jones"}});
        grid.resize(400, 300);
    }
    // The helms of the rows not hidden, in row order.
    QStringList shownHelms() const
    {
        QStringList out;
        for (int r = 1; r < grid.RowCount(); ++r)
            if (!grid.IsHiddenRow(r))
                out << grid.Cells(helm, r);
        return out;
    }
    void tap(int viewRow, int col)
    {
        const QPoint p = grid.visualRect(grid.Model().index(viewRow, col)).center();
        QMouseEvent press(QEvent::MouseButtonPress, p, grid.viewport()->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, p, grid.viewport()->mapToGlobal(p), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(grid.viewport(), &press);
        QApplication::sendEvent(grid.viewport(), &release);
    }
    TRowGrid grid;
    const int sail = 1, helm = 2;
};

TEST_F(RowGrid, RowsAreAddressedAsTheStringGridsWithTheHeaderAsRowZero)
{
    EXPECT_EQ(grid.RowCount(), 5);
    EXPECT_EQ(grid.ColumnByName("Helm"), helm);
    EXPECT_EQ(grid.ColumnByName("Helm head"), -1) << "columns are found by name, not by header";
    EXPECT_EQ(grid.Cells(helm, 0), "Helm head");
    EXPECT_EQ(grid.Model().headerData(helm, Qt::Horizontal, Qt::DisplayRole).toString(), "Helm head");
    EXPECT_EQ(grid.Cells(helm, 3), "Zoë O'Brien");
    EXPECT_EQ(grid.Cells(helm, 9), "") << "out of range";
    // rows added at the end are empty and shown; rows dropped go from the end
    grid.SetRowCount(7);
    EXPECT_EQ(grid.RowCount(), 7);
    EXPECT_EQ(grid.Cells(helm, 6), "");
    EXPECT_FALSE(grid.IsHiddenRow(6));
    grid.SetRowCount(3);
    EXPECT_EQ(grid.Model().rowCount(), 2);
    EXPECT_EQ(grid.Cells(helm, 2), "Bob Goldsmith");
}

TEST_F(RowGrid, AFilterKeepsTheRowsContainingTheTextInAnyCaseWhateverWasTypedBefore)
{
    // each step follows the one before: narrowing, widening, another text, another column
    const struct Step {
        int col;
        QString text;
        QStringList helms;
    } steps[] = {
        {sail, "12", {"John Smith", "Bob Goldsmith", "Jim Jones"}},
        {sail, "123", {"Bob Goldsmith"}},
        {sail, "1", {"John Smith", "Bob Goldsmith", "Jim Jones"}},
        {sail, "51", {"Jim Jones"}},
        {helm, "SMITH", {"John Smith", "Bob Goldsmith"}},
        {helm, "smithx", {}},
        {helm, "s", {"John Smith", "Bob Goldsmith", "Jim Jones"}},
        {helm, "O'B", {"Zoë O'Brien"}},   // typed in ASCII, found in a name of other letters
        {helm, "h", {"John Smith", "Bob Goldsmith"}},   // two rows on end, then none to the last
        {helm, "zoë o'", {"Zoë O'Brien"}},
        {helm, "ZOË", {"Zoë O'Brien"}},
    };
    // the same with the columns kept for searching in one piece
    for (bool searchColumns : {false, true}) {
        if (searchColumns)
            grid.Model().SetSearchColumns({sail, helm});
        grid.ShowAllRows();
        for (const Step& s : steps) {
            EXPECT_EQ(grid.FilterRows(s.col, s.text), s.helms.size()) << s.text.toStdString() << searchColumns;
            EXPECT_EQ(shownHelms(), s.helms) << s.text.toStdString() << searchColumns;
            EXPECT_EQ(grid.Model().rowCount(), s.helms.size()) << "the view shows the rows left";
        }
    }
    // a cell changed, and a cell whose letters fold into those typed (the Kelvin sign into k)
    grid.ShowAllRows();
    grid.SetCell(helm, 4, "Jim Kelly");
    grid.SetCell(helm, 1, QString::fromUtf8("John \u212Aelly"));
    EXPECT_EQ(grid.FilterRows(helm, "kelly"), 2);
    EXPECT_EQ(shownHelms(), (QStringList{QString::fromUtf8("John \u212Aelly"), "Jim Kelly"}));
    EXPECT_EQ(grid.FilterRows(helm, "jones"), 0);
    // a letter outside the first plane (a pair of halves), found in the other case or beside one
    grid.ShowAllRows();
    grid.SetCell(helm, 3, QString::fromUtf8("Zo\u00eb \U00010400nne"));
    EXPECT_EQ(grid.FilterRows(helm, QString::fromUtf8("\U00010428")), 1);
    EXPECT_EQ(grid.FilterRows(helm, "NNE"), 1);
    EXPECT_EQ(grid.FilterRows(helm, QString::fromUtf8("\u00eb \U00010428n")), 1);
    grid.ShowAllRows();
    EXPECT_EQ(shownHelms().size(), 4);
    // new rows of a narrowed list: the filter is cleared
    grid.FilterRows(helm, "jim");
    grid.SetRows({{"Mirror", "9", "Ann Jim"}, {"Solo", "8", "Pat Kelly"}});
    EXPECT_EQ(shownHelms(), (QStringList{"Ann Jim", "Pat Kelly"}));
}

TEST_F(RowGrid, RowsFilledAgainHoldOnlyTheirOwnTexts)
{
    grid.Model().SetSearchColumns({sail, helm});
    grid.FilterRows(helm, "smith");
    // fewer rows, each given its helm alone: the cells of the rows before are gone
    grid.FillRows(2, [](int r, std::span<QString> cells) { cells[2] = QStringList{"Ann Smith", "Pat Kelly"}[r]; });
    EXPECT_EQ(grid.RowCount(), 3);
    EXPECT_EQ(shownHelms(), (QStringList{"Ann Smith", "Pat Kelly"}));
    EXPECT_EQ(grid.Cells(0, 1), "");
    EXPECT_EQ(grid.Cells(sail, 2), "");
    EXPECT_EQ(grid.FilterRows(helm, "kel"), 1);
    EXPECT_EQ(grid.FilterRows(sail, "1"), 0) << "the search column is made again from the new rows";
    grid.SetColCount(4);   // a column more: the cells keep their columns
    EXPECT_EQ(grid.Cells(helm, 2), "Pat Kelly");
    EXPECT_EQ(grid.Cells(3, 2), "");
}

TEST_F(RowGrid, RowsKeepTheirNumbersAndCellsWhileFilteredOut)
{
    grid.FilterRows(helm, "jones");
    EXPECT_TRUE(grid.IsHiddenRow(1));
    EXPECT_FALSE(grid.IsHiddenRow(4));
    EXPECT_EQ(grid.Cells(helm, 1), "John Smith") << "a hidden row keeps its cells";
    grid.SetCell(sail, 1, "999");    // a hidden row changes
    grid.SetCell(sail, 4, "5122");   // a shown one too, and the view shows it
    EXPECT_EQ(grid.Model().data(grid.Model().index(0, sail), Qt::DisplayRole).toString(), "5122");
    grid.ShowAllRows();
    EXPECT_EQ(grid.Cells(sail, 1), "999");
    EXPECT_EQ(grid.Model().data(grid.Model().index(0, sail), Qt::DisplayRole).toString(), "999");
}

TEST_F(RowGrid, TheCurrentRowStaysWhileShownAndAHiddenRowIsNeverCurrent)
{
    grid.SetRow(2);
    EXPECT_EQ(grid.Row(), 2);
    grid.FilterRows(helm, "gold");   // Bob Goldsmith stays, now the view's first row
    EXPECT_EQ(grid.Row(), 2) << "the same boat stays current";
    EXPECT_TRUE(grid.selectionModel()->isRowSelected(grid.Model().ShownRow(1), {}));
    grid.FilterRows(helm, "zo");
    EXPECT_EQ(grid.Row(), -1) << "its row is hidden";
    grid.ShowAllRows();
    grid.SetRow(4);
    grid.FilterRows(helm, "john");
    grid.SetRow(4);   // hidden: nothing current
    EXPECT_EQ(grid.Row(), -1);
    // current without a selection stays so
    grid.ShowAllRows();
    grid.SetRow(3);
    grid.clearSelection();
    grid.FilterRows(helm, "o'");
    EXPECT_EQ(grid.Row(), 3);
    EXPECT_FALSE(grid.selectionModel()->hasSelection());
}

TEST_F(RowGrid, ATapOnANarrowedListGivesTheTappedBoatsRow)
{
    std::vector<std::pair<int, int>> taps;
    grid.OnClickCell = [&](int row, int col) { taps.emplace_back(row, col); };
    grid.show();
    grid.FilterRows(helm, "j");   // John Smith (1) and Jim Jones (4)
    tap(1, helm);
    tap(0, sail);
    ASSERT_EQ(taps.size(), 2u);
    EXPECT_EQ(taps[0], std::make_pair(4, helm));
    EXPECT_EQ(taps[1], std::make_pair(1, sail));
    EXPECT_EQ(grid.Row(), 1);
}

} // namespace
