// Plover's reads after the server hung: the day results and the race picker's read of the races a
// helm is on. Each is told as not read while the server does not answer, and the first tap after
// it answers again reopens the connection and reads. The station reaches the server through a
// relay of the test's own that hangs on demand, every wait of it a second.
#include "tests/support/plover/frontdriver.h"
#include "tests/support/plover/relayfixture.h"
#include "tests/support/plover/signondriver.h"

#include "platform/ui/rowgrid.h"
#include "shared/timeutils.h"
#include "signon/core/racelist.h"
#include "signon/signonform.h"
#include "signon/somain.h"

#include <QCoreApplication>
#include <QLabel>

#include <functional>
#include <memory>

using namespace plovertest;
using plover::TSignOn;

namespace {

constexpr int kTimeout = 1;

// An event that signs on once for its two races of today, its handicap series and two boats; the
// finishes of the two helms in another event's race of today.
QString seedSql(const QDate& today)
{
    return QStringLiteral(R"(
INSERT INTO tblevents (evtName, evtSignOn) VALUES ('Sunday Series', 0);
INSERT INTO tblraces (racEvent, racDate, racNumber) SELECT evtID, '%1', 1 FROM tblevents;
INSERT INTO tblraces (racEvent, racDate, racNumber) SELECT evtID, '%1', 2 FROM tblevents;
INSERT INTO tblseries (serEvent, serName, serStartPosition) SELECT evtID, 'Handicap', 1 FROM tblevents;
INSERT INTO tblclasses (clsName, clsCrew) VALUES ('Enterprise', 2), ('Solo', 1);
INSERT INTO tbladoptedclasses (aclClass, aclJunior) SELECT clsID, 0 FROM tblclasses;
INSERT INTO tblseriesclasses (sclSeries, sclClass, sclPreference) SELECT serID, clsID, 1 FROM tblseries, tblclasses;
INSERT INTO tblboats (boaClass, boaSailNumber, boaHelmName) SELECT clsID, '20001', 'Ann Other' FROM tblclasses;
INSERT INTO tblboats (boaClass, boaSailNumber, boaHelmName) SELECT clsID, '22222', 'Nora Quill' FROM tblclasses;
INSERT INTO tblboatplaces (bplBoat, bplEvent) SELECT boaID, evtID FROM tblboats, tblevents;
INSERT INTO tblracescoresheet (rcsEventName, rcsDate, rcsRaceNumber, rcsSeries, rcsStartPosition, rcsClass,
  rcsSailNumber, rcsHelmName, rcsPosition)
VALUES ('Frostbite Trophy', '%1', 1, 'Handicap', 1, 'Enterprise', '20001', 'Ann Other', '1'),
       ('Frostbite Trophy', '%1', 1, 'Handicap', 1, 'Enterprise', '22222', 'Nora Quill', '2');
)")
        .arg(SQLDate(today));
}

class RelayHangTest : public PloverRelayFixture {
protected:
    void SetUp() override
    {
        REQUIRE_TEST_SERVER();
        ASSERT_NO_FATAL_FAILURE(createAppThroughRelay(kTimeout));
        today = TodayDate();
        db->exec(seedSql(today));
        connectAll();
        app->soMain().Tag = 1;   // started and connected
    }
    plover::TSoMain& front() { return app->soMain(); }
    QLabel& band() { return *FrontDriver(front()).LblLinkError(); }
    // Race 1 of the event with its sign-on open, the sign-on window loaded.
    void openSignOn()
    {
        auto& r = app->dm1().RaceRecords;
        app->dm1().Settings.EventSignInAllRaces = true;
        r.ThisRace.sEventName = "Sunday Series";
        r.ThisRace.iRaceNumber = 1;
        r.ThisRace.dDateTime = today;
        r.ThisRace.sSQLDate = SQLDate(today);
        r.SetFlightsFromHashStr("Flight1=Handicap#");
        r.StartupSQLDate = SQLDate(today);
        ASSERT_EQ(r.SetNotStartedEventRaceNums(today), 2);
        app->dm1().SignOnRaces.SetSignOnOpen(true);
        app->signOn().DoActivate();
    }
    // The helm's tap on the boat; every window asked answers OK.
    void tap(const QString& helm)
    {
        platform::TRowGrid& boats = *SignOnDriver(app->signOn()).boatlist();
        for (int r = 1; r < boats.RowCount(); ++r)
            if (boats.Cells(TSignOn::HelmCol(boats), r) == helm) {
                dialogs.onForm([](QWidget&) { return platform::mrOk; });
                app->signOn().boatlistClickCell(&boats, r, TSignOn::HelmCol(boats));
                return;
            }
        ADD_FAILURE() << helm.toStdString() << " is not in the boat list";
    }
    QString racesOf(const QString& helm)
    {
        return db->value("SELECT GROUP_CONCAT(rcsRaceNumber ORDER BY rcsRaceNumber) FROM tblracescoresheet "
                         "WHERE rcsHelmName = '" + helm + "' AND rcsEventName = 'Sunday Series'");
    }

    QDate today;
};

} // namespace

TEST_F(RelayHangTest, DayResultsAreReadAtTheFirstRefreshAfterAHangAndTheBandGoesWithIt)
{
    plover::TSoMain& f = front();
    f.ShowDayResultsOn = f.ShowDayResultsOptionsOn = true;
    f.CurrentEvent = "Frostbite Trophy";
    f.ShowDayResults(true);
    ASSERT_EQ(f.Results.rows.size(), 2);
    ASSERT_TRUE(band().isHidden());

    // Refresh while the server hangs: the band says the results were not read (not "no sailors"),
    // in the helm's words, not the server's
    dialogs.clear();
    proxy->hang();
    f.btnRefreshClick();
    EXPECT_FALSE(band().isHidden());
    EXPECT_EQ(band().text(), "Day results not read: the database is not answering");
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(" | ").toStdString();

    // the server answers again: the first Refresh reopens the connection, reads, and the band goes
    proxy->resume();
    turnTheEventLoop();
    db->exec("UPDATE tblracescoresheet SET rcsPosition = 'DNF' WHERE rcsHelmName = 'Nora Quill'");
    f.btnRefreshClick();
    EXPECT_TRUE(band().isHidden()) << band().text().toStdString();
    ASSERT_EQ(f.Results.rows.size(), 2);
    EXPECT_EQ(f.Results.rows[1].cells[1].text, "DNF");
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(" | ").toStdString();
}

TEST_F(RelayHangTest, TheRacePickerIsNotShownWhileTheRacesTheHelmIsOnCannotBeRead)
{
    // Nora is on race 2 already. Had the picker opened without her ticks, its OK would take her off.
    openSignOn();
    db->exec("INSERT INTO tblracescoresheet (rcsEventName, rcsDate, rcsRaceNumber, rcsSeries, rcsStartPosition, "
             "rcsClass, rcsSailNumber, rcsHelmName) VALUES ('Sunday Series', CURDATE(), 2, 'Handicap', 1, "
             "'Enterprise', '22222', 'Nora Quill')");
    dialogs.clear();
    proxy->hang();
    tap("Nora Quill");
    EXPECT_EQ(dialogs.texts(), QStringList{plover::kDatabaseDidNotAnswer});
    proxy->resume();
    EXPECT_EQ(racesOf("Nora Quill"), "2");

    // the next tap reads her races: the picker shows race 2 ticked, and OK signs her on for both
    turnTheEventLoop();
    dialogs.clear();
    tap("Nora Quill");
    EXPECT_EQ(dialogs.texts(), QStringList{"MultiSignInFrm"});
    EXPECT_EQ(racesOf("Nora Quill"), "1,2");
}

TEST_F(RelayHangTest, EveryReadOfTheStationIsMadeAgainAtTheFirstTapAfterAHang)
{
    // Each read fails while the server hangs (and leaves its connection closed); the first command
    // after the server answers again reopens the connection and reads.
    openSignOn();
    plover::TDM1& dm = app->dm1();
    plover::TRaceRecords& r = dm.RaceRecords;
    const struct {
        const char* what;
        std::function<bool()> read;
    } reads[] = {
        {"the event's races", [&] { return r.SetNotStartedEventRaceNums(today) == 2; }},
        {"the races a helm is on", [&] { return r.SetEventRacesSignedIn(r.ThisRace, "Nora Quill") >= 0; }},
        {"the single-handed classes",
         [&] {
             QString list;
             return r.AllSingleClassesFromDB(list) && list == "SOLO";
         }},
        {"the adopted classes",
         [&] {
             dm.RaceList.gsAdoptedClasses.clear();
             return dm.RaceList.SetAdoptedAndJuniorClassesFromDB();
         }},
        {"a crew written into the coming races", [&] { return r.UpdateCrewName("Nora Quill", "Ann Crew", r.ThisRace) >= 0; }},
        {"the boat list", [&] { return r.Boat_DSets_AreConnected(); }},
    };
    for (const auto& c : reads) {
        SCOPED_TRACE(c.what);
        turnTheEventLoop();
        proxy->hang();
        EXPECT_FALSE(c.read());
        proxy->resume();
        turnTheEventLoop();
        EXPECT_TRUE(c.read());
    }
}
