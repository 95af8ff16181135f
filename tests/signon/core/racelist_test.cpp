// The race list's rows as the sign-on window shows them, read from the real database.
#include "tests/support/plover/ploverfixture.h"

#include "shared/timeutils.h"
#include "signon/core/racelist.h"

#include <QMap>

using namespace plovertest;

namespace {

class RaceListRowsTest : public PloverFixture {
protected:
    void SetUp() override
    {
        REQUIRE_TEST_SERVER();
        createApp("[Installation]\nDATADIR=data\n" + goodSection());
        connectAll();
        plover::TRaceRecord& r = app->dm1().RaceRecords.ThisRace;
        r.sEventName = "Spring Series";
        r.iRaceNumber = 1;
        r.dDateTime = TodayDate();
        r.sSQLDate = SQLDate(r.dDateTime);
        app->dm1().RaceRecords.SetFlightsFromHashStr("Flight1=Handicap#Flight2=Junior#Flight3=Solo#");
        app->dm1().Settings.gsJuniorClasses = "TOPPER";
    }
    void enter(const QString& cls, const QString& helm, const QString& series, int start)
    {
        db->exec(QStringLiteral("INSERT INTO tblracescoresheet (rcsEventName, rcsDate, rcsRaceNumber, rcsClass, "
                                "rcsHelmName, rcsSeries, rcsStartPosition) VALUES ('Spring Series', CURDATE(), 1, "
                                "'%1', '%2', %3, %4)")
                     .arg(cls, helm, series.isEmpty() ? QStringLiteral("NULL") : "'" + series + "'")
                     .arg(start));
    }
};

} // namespace

TEST_F(RaceListRowsTest, AnEntryWithoutASeriesShowsTheOneItsClassSailsInByTheRacesFlights)
{
    struct Case {
        const char *cls, *helm, *series;
        int start;
        const char* shown;
    } cases[] = {
        {"Laser", "Own Series", "Fast", 1, "Fast"},             // an entry's own series stands
        {"Solo", "Class Flight", "", 3, "Solo"},                // a class with a flight of its own
        {"Topper", "Junior Flight", "", 2, "Junior"},           // a junior class in the junior flight
        {"Topper", "Junior In Handicap", "", 1, "Handicap"},    // ... started in the handicap flight
        {"Topper", "Junior Elsewhere", "", 3, "Junior"},        // ... in a flight that is not a handicap one
        {"Laser", "Handicap Class", "", 1, ""},                 // any other class: none is shown
    };
    for (const Case& c : cases)
        enter(c.cls, c.helm, c.series, c.start);

    QMap<QString, QString> shown;
    for (const plover::TRaceListRow& row : app->dm1().RaceList.CurrentRows())
        shown[row.Helm] = row.Series;
    ASSERT_EQ(shown.size(), std::size(cases));
    for (const Case& c : cases)
        EXPECT_EQ(shown.value(c.helm), c.shown) << c.helm;
}
