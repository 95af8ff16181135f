// The day results panel from a seeded score sheet.
#include "tests/support/plover/frontdriver.h"
#include "tests/support/plover/ploverfixture.h"

#include "platform/ui/buttons.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QRadioButton>
#include <QTableWidget>
#include <QWidget>

using namespace plovertest;
using namespace plover;

namespace {

class DayResultsTest : public PloverFixture {
protected:
    void SetUp() override
    {
        REQUIRE_TEST_SERVER();
        createApp("[Installation]\nDATADIR=data\n" + goodSection());
        connectAll();
        today = QDate::currentDate();
    }
    // one score-sheet row; an empty position is an entry not finished yet
    void entry(const QString& event, const QDate& d, int race, int flight, const QString& cls, const QString& helm,
               const QString& pos)
    {
        app->dm1().DB1.execute("INSERT INTO tblracescoresheet (rcsEventName, rcsDate, rcsRaceNumber, rcsStartPosition, "
                               "rcsClass, rcsHelmName, rcsPosition) VALUES (?, ?, ?, ?, ?, ?, ?)",
                               {event, d, race, flight, cls, helm, pos.isEmpty() ? QVariant() : QVariant(pos)});
    }
    QString cell(int row, int col)
    {
        auto* item = FrontDriver(app->soMain()).ACGResults()->item(row, col);
        return item ? item->text() : QString();
    }
    QDate today;
};

} // namespace

TEST_F(DayResultsTest, PositionsCodesAndRacesInOrder)
{
    const QString ev = "Autumn Series";
    // race 10 inserted before race 9: the columns still go 2, 9, 10
    entry(ev, today, 10, 1, "ILCA 7", "Ann Lee", "");
    entry(ev, today, 10, 2, "Topper", "Bob Ray", "");
    entry(ev, today, 9, 1, "ILCA 7", "Ann Lee", "2");
    entry(ev, today, 9, 2, "Topper", "Bob Ray", "DNF");
    entry(ev, today, 9, 2, "Mirror", "Ann Lee", "1");   // the same name in another class
    entry(ev, today.addDays(-7), 2, 1, "ILCA 7", "Ann Lee", "1");
    entry("Other Event", today, 1, 1, "Topper", "Cy Fox", "1");

    EXPECT_EQ(DayResultEvents(app->dm1().DB1, today), (QStringList{"Autumn Series", "Other Event"}));
    TDayResults r = LoadDayResults(app->dm1().DB1, ev, today);
    EXPECT_EQ(r.races, (QList<int>{2, 9, 10}));
    EXPECT_EQ(r.raceHasResult, (QList<bool>{false, true, false}));   // race 10 has entries but no position
    ASSERT_EQ(r.rows.size(), 3);
    EXPECT_TRUE(r.notFound.isEmpty());
    const int ann = FindHelmClassRow(r.rows, "ILCA 7", "Ann Lee");
    const int annMirror = FindHelmClassRow(r.rows, "Mirror", "Ann Lee");
    const int bob = FindHelmClassRow(r.rows, "Topper", "Bob Ray");
    EXPECT_EQ(r.rows[ann].cells[9].text, "2");
    EXPECT_EQ(r.rows[annMirror].cells[9].text, "1");
    EXPECT_EQ(r.rows[bob].cells[9].text, "DNF");
    EXPECT_TRUE(r.rows[bob].cells[9].code);
    EXPECT_EQ(FindHelmClassRow(r.rows, "Topper", "Bob%"), -1);   // names are matched literally

    // shown on the front window, by position of the right-most race with results
    TSoMain& front = app->soMain();
    front.ShowDayResultsOn = true;
    front.CurrentEvent = ev;
    front.ShowDayResults(true);
    EXPECT_FALSE(FrontDriver(front).PnlResults()->isHidden());
    EXPECT_EQ(FrontDriver(front).cbEvents()->currentText(), ev);
    EXPECT_EQ(FrontDriver(front).ACGResults()->horizontalHeaderItem(4)->text(), "Race 9");
    EXPECT_TRUE(FrontDriver(front).ACGResults()->horizontalHeaderItem(4)->font().bold());
    EXPECT_FALSE(FrontDriver(front).ACGResults()->horizontalHeaderItem(5)->font().bold());
    EXPECT_EQ((QStringList{cell(0, 2) + ":" + cell(0, 1), cell(1, 2) + ":" + cell(1, 1), cell(2, 2) + ":" + cell(2, 1)}),
              (QStringList{"Ann Lee:Mirror", "Ann Lee:ILCA 7", "Bob Ray:Topper"}));
    EXPECT_EQ(cell(2, 4), "DNF");
    EXPECT_EQ(FrontDriver(front).ACGResults()->item(2, 4)->foreground().color(), QColor(0xC0, 0, 0));
    // by flight: flight 1 first
    FrontDriver(front).rbFlight()->setChecked(true);
    front.SortResults();
    EXPECT_EQ(cell(0, 0), "1");
    EXPECT_EQ(cell(0, 1), "ILCA 7");

    // a tap on a race header sorts by that race; the fixed columns and a race without results do not
    entry(ev, today, 2, 1, "Topper", "Bob Ray", "1");
    entry(ev, today, 2, 1, "ILCA 7", "Ann Lee", "3");
    FrontDriver(front).rbPosition()->setChecked(true);
    front.ShowDayResults(true);
    FrontDriver(front).ACGResults()->horizontalHeader()->sectionClicked(3);   // race 2
    EXPECT_EQ(front.fRaceSortColumn, 0);
    EXPECT_EQ(cell(0, 2) + ":" + cell(0, 3), "Bob Ray:1");
    for (int column : {1, 5}) {   // Class; race 10 without results
        front.ACGResultsClickSort(column);
        EXPECT_EQ(front.fRaceSortColumn, 0) << column;
    }
    front.ACGResultsClickSort(4);   // race 9
    EXPECT_EQ(cell(0, 2) + ":" + cell(0, 4), "Ann Lee:1");

    // the setting off: the panel stays hidden
    front.HideResultPanel();
    front.ShowDayResultsOn = false;
    front.ShowDayResults(true);
    EXPECT_TRUE(FrontDriver(front).PnlResults()->isHidden());
}

TEST_F(DayResultsTest, OneEntryOnlyRefreshSaysNoSailorsFound)
{
    entry("Solo", today, 1, 1, "Topper", "Cy Fox", "");
    TSoMain& front = app->soMain();
    front.ShowDayResultsOn = true;
    front.AddEventToResultsCombo("Solo");
    front.btnRefreshClick();
    EXPECT_EQ(front.Results.rows.size(), 1);
    EXPECT_TRUE(dialogs.texts().contains("No sailors found - likely the race has been scored & results published!"));
}

TEST_F(DayResultsTest, TheResultsOfAnotherRaceOpenAtTheirFirstRow)
{
    for (const QString& ev : {QStringLiteral("Autumn Series"), QStringLiteral("Winter Series")})
        for (int i = 1; i <= 40; ++i)
            entry(ev, today, 1, 1, "Laser", QStringLiteral("Helm %1").arg(i, 2, 10, QLatin1Char('0')), QString::number(i));
    TSoMain& front = app->soMain();
    front.resize(1024, 768);
    front.show();
    front.ShowDayResultsOn = front.ShowDayResultsOptionsOn = true;
    front.CurrentEvent = "Autumn Series";
    front.ShowDayResults(true);
    QCoreApplication::processEvents();   // laid out: the rows in view are known
    FrontDriver(front).btnNextPage()->Click();
    ASSERT_GT(front.ResultsTopRow(), 0);

    // race control finishes a race of the other event: its results open at the top
    front.CurrentEvent = "Winter Series";
    front.ShowDayResults(true);
    EXPECT_EQ(FrontDriver(front).cbEvents()->currentText(), "Winter Series");
    EXPECT_EQ(front.ResultsTopRow(), 0);
}
