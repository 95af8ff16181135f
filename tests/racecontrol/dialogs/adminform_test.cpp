// The admin-data window shows the tables as they are.
#include "platform/ui/stringgrid.h"
#include "racecontrol/admindataform.h"
#include "sequencefixture.h"

#include <QListWidget>

TEST_F(SequenceFixture, AdminWindowShowsTheTablesAsTheyChange)
{
    struct Groups final : FinishGroupsPort {
        QStringList FinishGroupLines() override { return {"Group 1", "Group 2"}; }
    } groups;
    TAdminDataForm form(admin, groups);
    ASSERT_TRUE(loadFixture());
    race({2, 5});
    EXPECT_EQ(form.ASGFlightTimes->RowCount(), 6);
    EXPECT_EQ(form.ASGFlightTimes->Cells(5, 0), "Start");
    EXPECT_EQ(form.ASGFlightTimes->Cells(5, 2), "8");
    EXPECT_EQ(form.ASGFlightTimes->Cells(3, 2), "");     // the empty PrepOff cell
    EXPECT_EQ(form.ASGFlightInfo->Rows(2).mid(0, 3), (QStringList{"5", "2", "3"}));
    admin.LoadActnsToInfoGrid(4);
    EXPECT_EQ(form.ASGFlightInfo->Cells(3, 1), "WarnOff");
    EXPECT_EQ(form.ASGFlightInfo->Cells(4, 1), "Start");

    form.DoActivate();
    EXPECT_EQ(form.ListBox1->count(), 2);
}
