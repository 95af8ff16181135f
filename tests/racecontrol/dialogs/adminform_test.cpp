// The admin-data window shows the tables as they are.
#include "platform/ui/stringgrid.h"
#include "racecontrol/admindataform.h"
#include "sequencefixture.h"
#include "tests/support/widgetlookup.h"

#include <QListWidget>

// The form and its grids are built before the fixture loads and the race runs, so the assertions
// show that the grids follow the tables after the form was created.
TEST_F(SequenceFixture, AdminWindowShowsTheTablesAsTheyChange)
{
    struct Groups final : FinishGroupsPort {
        QStringList FinishGroupLines() override { return {"Group 1", "Group 2"}; }
    } groups;
    TAdminDataForm form(admin, groups);
    auto& flightTimes = testsupport::Child<platform::TStringGrid>(form, "ASGFlightTimes");
    auto& flightInfo = testsupport::Child<platform::TStringGrid>(form, "ASGFlightInfo");
    ASSERT_TRUE(loadFixture());
    race({2, 5});
    EXPECT_EQ(flightTimes.RowCount(), 6);
    EXPECT_EQ(flightTimes.Cells(5, 0), "Start");
    EXPECT_EQ(flightTimes.Cells(5, 2), "8");
    // The PrepOff cell of that line is empty in the table and stays empty in the grid.
    EXPECT_EQ(flightTimes.Cells(3, 2), "");     // the empty PrepOff cell
    EXPECT_EQ(flightInfo.Rows(2).mid(0, 3), (QStringList{"5", "2", "3"}));
    admin.LoadActnsToInfoGrid(4);
    EXPECT_EQ(flightInfo.Cells(3, 1), "WarnOff");
    EXPECT_EQ(flightInfo.Cells(4, 1), "Start");

    // Activation fills ListBox1 from the stub's FinishGroupLines, which gives two entries.
    form.DoActivate();
    EXPECT_EQ(testsupport::Child<QListWidget>(form, "ListBox1").count(), 2);
}
