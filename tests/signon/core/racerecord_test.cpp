// Plover's race record and the races of the event, on the real database.
#include "tests/support/plover/ploverfixture.h"

#include "kestrelcore/racerecord.h"
#include "platform/ui/rowgrid.h"
#include "signon/boatlistpanel.h"
#include "shared/timeutils.h"

#include <type_traits>

using namespace plovertest;
using plover::TArrSignedIn;
using plover::gsDefaultClub;
namespace boatcols = plover::boatcols;

// Both programs' race records live side by side in one program (the link tests hold both ends).
static_assert(!std::is_same_v<::TRaceRecord, plover::TRaceRecord>);

namespace {

// Each test works on a fresh app connected to the test database server, and the test is skipped
// when no server is reachable.
class RaceRecordTest : public PloverFixture {
protected:
    void SetUp() override
    {
        REQUIRE_TEST_SERVER();
        createApp("[Installation]\nDATADIR=data\n" + goodSection());
        connectAll();
        today = TodayDate();
    }
    // These are shortcuts to the data module's race records, and to the one race that the sign-on
    // window is currently on.
    plover::TRaceRecords& races() { return app->dm1().RaceRecords; }
    plover::TRaceRecord& thisRace() { return races().ThisRace; }

    // An event with `perDay` not-started races on each of days 0..days-1 from `first`.
    void addEvent(const QString& name, int signOn, const QDate& first, int days, int perDay)
    {
        // Names and dates are pasted straight into the SQL, so test event names must not contain
        // quotes. Race numbers are d * 10 + n: for example, day 1's second race is 12.
        db->exec(QStringLiteral("INSERT INTO tblevents (evtName, evtSignOn) VALUES ('%1', %2)").arg(name).arg(signOn));
        for (int d = 0; d < days; ++d)
            for (int n = 1; n <= perDay; ++n)
                db->exec(QStringLiteral("INSERT INTO tblraces (racEvent, racDate, racNumber, racStatus) SELECT evtID, "
                                        "'%1', %2, 'not started' FROM tblevents WHERE evtName = '%3'")
                             .arg(SQLDate(first.addDays(d)))
                             .arg(d * 10 + n)
                             .arg(name));
    }
    // All four fields are set together, so that sSQLDate always matches dDateTime for the queries
    // the race records run.
    void selectRace(const QString& event, int number, const QDate& date)
    {
        thisRace().sEventName = event;
        thisRace().iRaceNumber = number;
        thisRace().dDateTime = date;
        thisRace().sSQLDate = SQLDate(date);
    }

    QDate today;
};

} // namespace

// Before race control sends anything, the record holds a single default race numbered 1, dated
// today, at 12:00. It has one "Handicap" flight and an empty race name.
TEST_F(RaceRecordTest, DefaultRaceBeforeRaceControlSpeaks)
{
    const plover::TRaceRecord& r = thisRace();
    EXPECT_EQ(r.sEventName, "Darazozoze Voze");
    EXPECT_EQ(r.dDateTime, today);
    EXPECT_EQ(r.sSQLDate, SQLDate(today));
    EXPECT_EQ(r.iRaceNumber, 1);
    EXPECT_EQ(r.sStartTime, "12:00");
    EXPECT_EQ(r.sEventHashStr, "TEST Handicap Event#Race 1#12:00");
    EXPECT_EQ(r.sFlightHashStr, "Flight1=Handicap#Flight2=#Flight3=#Flight4=#Flight5=#");
    EXPECT_EQ(r.aFlights[1], "Handicap");
    EXPECT_EQ(r.EventNumRaces, 1);
    EXPECT_EQ(r.raceNdx, 1);
    EXPECT_EQ(r.RaceNumbers[1], 1);
    EXPECT_EQ(r.RaceDates[1], today);
    EXPECT_TRUE(r.sRaceName.isEmpty());
    // Index checking accepts only 1..20. At 21 it returns false and puts the error text in a
    // dialog.
    EXPECT_TRUE(races().MultiNdxMatchesSingle());
    thisRace().raceNdx = 21;
    EXPECT_FALSE(races().MultiNdxMatchesSingle());
    EXPECT_TRUE(dialogs.texts().join("\n").contains("ERROR - Multi RaceNdx value:21 must be 1..20"));
}

TEST_F(RaceRecordTest, TwentyFiveNotStartedRacesGiveTheFirstTwenty)
{
    // With five days of five races, there are 25 not-started races from today to today + 4.
    addEvent("Big Regatta", 0, today, 5, 5);   // 25 races: today .. today + 4
    db->exec("INSERT INTO tblraces (racEvent, racDate, racNumber, racStatus) SELECT evtID, CURDATE(), 99, 'finished' "
             "FROM tblevents WHERE evtName = 'Big Regatta'");
    selectRace("Big Regatta", 3, today);
    races().StartupSQLDate = SQLDate(today);
    // The finished race 99 is left out, and the list is capped at 20. Entries 21..25, all on day
    // 4, are dropped.
    EXPECT_EQ(races().SetNotStartedEventRaceNums(today), 20);
    const plover::TRaceRecord& r = thisRace();
    EXPECT_EQ(r.EventNumRaces, 20);
    for (int i = 1; i <= 20; ++i) {
        const int day = (i - 1) / 5;
        // Entry i is race day * 10 + (i - 1) % 5 + 1 on today + day, where day = (i - 1) / 5. For
        // example, i = 7 gives day 1 and race 12.
        EXPECT_EQ(r.RaceNumbers[size_t(i)], day * 10 + (i - 1) % 5 + 1) << i;
        EXPECT_EQ(r.RaceDates[size_t(i)], today.addDays(day)) << i;
    }
    // Race 3 today is the third entry of the list, so its index is 3.
    EXPECT_EQ(r.raceNdx, 3);
    EXPECT_EQ(races().getNdxRaceNumber(), 3);
    // Race 12 on tomorrow's date is entry 7. Asked for with today's date, it is not found and 0 is
    // returned.
    EXPECT_EQ(races().FindRaceNdx(12, today.addDays(1)), 7);
    EXPECT_EQ(races().FindRaceNdx(12, today), 0);
}

TEST_F(RaceRecordTest, ListCoversFiveDaysAndMovesDatesOntoTodayWhenTheSignOnDateDiffers)
{
    // race control announced yesterday's programme (or the station ran past midnight): its race 2
    // is the current race, dated today
    const QDate signOn = today.addDays(-1);
    // Two races a day over seven days starting yesterday.
    addEvent("Week Regatta", 0, signOn, 7, 2);   // two races a day: sign-on date .. + 6
    selectRace("Week Regatta", 2, today);
    races().StartupSQLDate = SQLDate(signOn);
    // Six days from the sign-on date, at two races each, give 12 entries. The seventh day's races
    // are left out.
    EXPECT_EQ(races().SetNotStartedEventRaceNums(today), 12);   // sign-on date + 5 days, both ends in
    for (int i = 1; i <= 12; ++i) {
        const int day = (i - 1) / 2;
        EXPECT_EQ(thisRace().RaceNumbers[size_t(i)], day * 10 + (i - 1) % 2 + 1);
        // the races of the sign-on date are listed as today's, and the others move with them
        EXPECT_EQ(thisRace().RaceDates[size_t(i)], today.addDays(day));
    }
    // Race 2 on the sign-on date, now shown as today, is the second entry.
    EXPECT_EQ(thisRace().raceNdx, 2);
}

TEST_F(RaceRecordTest, EventThatSignsOnRaceByRaceLeavesTheListAlone)
{
    // An evtSignOn of 1 makes this event sign on race by race.
    addEvent("Club Night", 1, today, 2, 2);
    selectRace("Club Night", 1, today);
    races().StartupSQLDate = SQLDate(today);
    const plover::TRaceRecord before = thisRace();
    // Such an event returns 0 and leaves the earlier list untouched, compared field by field
    // against the copy.
    EXPECT_EQ(races().SetNotStartedEventRaceNums(today), 0);
    EXPECT_EQ(thisRace().EventNumRaces, before.EventNumRaces);
    EXPECT_EQ(thisRace().RaceNumbers, before.RaceNumbers);
    selectRace("No Such Event", 1, today);
    // An event name that is not in the database also gives 0.
    EXPECT_EQ(races().SetNotStartedEventRaceNums(today), 0);
}

TEST_F(RaceRecordTest, RacesTheHelmAlreadySignedOnForAreMarked)
{
    // The six races are indexed as 1:race 1, 2:race 2, 3:race 11, 4:race 12, 5:race 21 and 6:race
    // 22.
    addEvent("Big Regatta", 0, today, 3, 2);   // 1, 2 today; 11, 12 tomorrow; 21, 22 the day after
    selectRace("Big Regatta", 1, today);
    races().StartupSQLDate = SQLDate(today);
    ASSERT_EQ(races().SetNotStartedEventRaceNums(today), 6);
    db->exec(QStringLiteral("INSERT INTO tblracescoresheet (rcsEventName, rcsDate, rcsRaceNumber, rcsClass, rcsHelmName) "
                            "VALUES ('Big Regatta', '%1', 2, 'Solo', 'Ann Lee'), ('Big Regatta', '%2', 12, 'Solo', 'Ann Lee'), "
                            "('Big Regatta', '%1', 1, 'Solo', 'Bo Day')")
                 .arg(SQLDate(today), SQLDate(today.addDays(1))));
    // Ann Lee's entries for race 2 today and race 12 tomorrow mark indexes 2 and 4. Bo Day's entry
    // does not count for her.
    EXPECT_EQ(races().SetEventRacesSignedIn(thisRace(), "Ann Lee"), 2);
    const TArrSignedIn& s = thisRace().RaceSignedIn;
    EXPECT_EQ((std::vector<bool>{s[1], s[2], s[3], s[4], s[5], s[6]}),
              (std::vector<bool>{false, true, false, true, false, false}));
    // A helm with no entries gives 0, and the earlier marks are cleared rather than kept.
    EXPECT_EQ(races().SetEventRacesSignedIn(thisRace(), "Cy Nobody"), 0);
    EXPECT_FALSE(thisRace().RaceSignedIn[2]);
}

TEST_F(RaceRecordTest, SignOnceForTheEvent)
{
    addEvent("Once Event", 0, today, 1, 1);
    addEvent("Each Event", 1, today, 1, 1);
    db->exec("INSERT INTO tblevents (evtName, evtSignOn) VALUES ('No Races', 1)");
    // Each case sets both settings and the event name, then checks whether one sign-on covers the
    // whole event.
    struct Case {
        const char* event;
        bool allRaces;
        bool fromDb;
        bool expected;
    };
    // The settings alone decide for "Once Event" until EventSignInGetFromDb is set. "Each Event",
    // with evtSignOn 1, gives false even with EventSignInAllRaces on. An empty name gives false
    // either way.
    const Case cases[] = {
        {"Once Event", false, false, false}, {"Once Event", true, false, true},  {"Once Event", false, true, true},
        {"Each Event", true, true, false},   {"No Races", false, true, true},    {" Once Event ", false, true, true},
        {"", true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.event);
        app->dm1().Settings.EventSignInAllRaces = c.allRaces;
        app->dm1().Settings.EventSignInGetFromDb = c.fromDb;
        thisRace().sEventName = c.event;
        EXPECT_EQ(races().GetEventSignOn(), c.expected);
    }
}

TEST_F(RaceRecordTest, BoatListSingleHandersAndCrewUpdate)
{
    // These tests need the demo data set: its events, classes, boats and score sheet.
    db->loadFile(testsupport::sourcePath("db/demo.sql"));
    platform::TRowGrid grid;
    // The grid's columns are named after boatcols::All(), so cells are found by name rather than
    // by position.
    grid.SetColCount(boatcols::All().size());
    for (int c = 0; c < boatcols::All().size(); ++c)
        grid.SetColumnName(c, boatcols::All()[c]);
    grid.SetRowCount(2);

    // a manual race of race control lists the boats of the listing event
    thisRace().sEventName = "PRO Manual race 2";
    // The count includes a header in row 0, so it is one more than the boats listed. This manual
    // race lists the boats of the default event.
    const int rows = plover::LoadBoatPlaces(races(), grid);
    // Lookups in the test database's view fix the expected row count, so the test follows whatever
    // the demo data holds.
    EXPECT_EQ(rows, 1 + db->value("SELECT COUNT(*) FROM vwboatplacesearchnew WHERE bpsEventName = 'Darazozoze Voze'").toInt());
    // The race's own event name is recorded as the list's event, even though the boats come from
    // another event.
    EXPECT_EQ(races().sBoatListEventName, "PRO Manual race 2");
    // Loading also sets the single-handed classes from every class with a crew of 1. They come
    // upper-cased, sorted by name and joined with commas.
    EXPECT_EQ(app->dm1().Settings.gsSingleHandedClasses,
              db->value("SELECT GROUP_CONCAT(UPPER(clsName) ORDER BY clsName) FROM tblclasses WHERE clsCrew = 1"));
    int solo = -1;
    for (int r = 1; r < grid.RowCount() && solo < 0; ++r)
        if (grid.Cells(grid.ColumnByName(boatcols::Class), r) == "Solo")
            solo = r;
    ASSERT_GT(solo, 0);
    EXPECT_EQ(grid.Cells(grid.ColumnByName(boatcols::SingleHanded), solo), "Y");
    EXPECT_EQ(grid.Cells(grid.ColumnByName(boatcols::SignOn), solo), "N");
    // a boat without a club shows the club's own name
    int noClub = 0;
    for (int r = 1; r < grid.RowCount(); ++r)
        noClub += grid.Cells(grid.ColumnByName(boatcols::Club), r) == gsDefaultClub;
    EXPECT_EQ(noClub, db->value("SELECT COUNT(*) FROM vwboatplacesearchnew WHERE bpsEventName = 'Darazozoze Voze' "
                                "AND (bpsClub IS NULL OR bpsClub = '')").toInt());
    // the same event again keeps the list
    EXPECT_EQ(plover::LoadBoatPlaces(races(), grid), rows);

    // single-handed by substring: LASER RADIAL makes a Laser single-handed
    app->dm1().Settings.gsSingleHandedClasses = "LASER RADIAL,TOPPER";
    // A class is single-handed when any listed name contains it. "LASER RADIAL" contains "LASER",
    // so the new Laser is marked "Y".
    db->exec("INSERT INTO tblclasses (clsName, clsCrew) VALUES ('Laser', 1)");
    db->exec("INSERT INTO tblboats (boaClass, boaSailNumber, boaHelmName) SELECT clsID, '1', 'Ann Laser' FROM tblclasses "
             "WHERE clsName = 'Laser'");
    db->exec("INSERT INTO tblboatplaces (bplBoat, bplEvent) SELECT boaID, evtID FROM tblboats, tblevents "
             "WHERE boaHelmName = 'Ann Laser' AND evtName = 'Evening Points'");
    thisRace().sEventName = "Evening Points";
    plover::LoadBoatPlaces(races(), grid);
    int laserRow = -1;
    for (int r = 1; r < grid.RowCount(); ++r)
        if (grid.Cells(grid.ColumnByName(boatcols::Helm), r) == "Ann Laser")
            laserRow = r;
    ASSERT_GT(laserRow, 0);
    EXPECT_EQ(grid.Cells(grid.ColumnByName(boatcols::SingleHanded), laserRow), "Y");

    // the crew's name goes into the helm's entries of the coming races only
    const QString helm = db->value("SELECT rcsHelmName FROM tblracescoresheet WHERE rcsEventName = 'Easter Regatta' LIMIT 1");
    // This copies the helm's Easter Regatta entries into race 4, two days ahead, and race 4 is
    // then marked finished.
    db->exec("INSERT INTO tblracescoresheet (rcsEventName, rcsDate, rcsRaceNumber, rcsClass, rcsHelmName) SELECT "
             "'Easter Regatta', DATE_ADD(CURDATE(), INTERVAL 2 DAY), 4, rcsClass, rcsHelmName FROM tblracescoresheet "
             "WHERE rcsHelmName = '" + helm + "' AND rcsEventName = 'Easter Regatta'");
    db->exec("UPDATE tblraces SET racStatus = 'finished' WHERE racNumber = 4 AND racEvent = "
             "(SELECT evtID FROM tblevents WHERE evtName = 'Easter Regatta')");
    selectRace("Easter Regatta", 1, today);
    // Only one entry takes the crew name, since finished race 4 is skipped. The check reads just
    // the first race's entry.
    EXPECT_EQ(races().UpdateCrewName(helm, "New Crew", thisRace()), 1);
    EXPECT_EQ(db->value("SELECT GROUP_CONCAT(CONCAT(rcsRaceNumber, ':', IFNULL(rcsCrewName, '')) ORDER BY rcsRaceNumber) "
                        "FROM tblracescoresheet WHERE rcsHelmName = '" + helm + "' AND rcsEventName = 'Easter Regatta'")
                  .section(',', 0, 0),
              "1:New Crew");
}
