// The racescoring database on the private server: tables, server-filled values, the flight-start
// procedure, scoring and re-opening, new entries, and the demo race day.
#include "tests/support/testdatabase.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <mysql.h>

#include <set>

using testsupport::TestDatabase;

namespace {

// A second, plain client connection to a test database: reports error codes and rows affected the
// way the programs see them (CALL included), where TestDatabase fails the test on any error.
class RawClient {
public:
    struct Outcome {
        unsigned error = 0;
        QString message;
        long long affected = -1;
    };

    explicit RawClient(const TestDatabase& db) : conn_(mysql_init(nullptr))
    {
        const auto& s = db.server();
        if (!mysql_real_connect(conn_, s.host.toUtf8().constData(), s.user.toUtf8().constData(),
                                s.password.toUtf8().constData(), db.name().toUtf8().constData(), s.port,
                                nullptr, CLIENT_MULTI_RESULTS)) {
            ADD_FAILURE() << "cannot connect: " << mysql_error(conn_);
        }
        mysql_set_character_set(conn_, "utf8mb4");
    }
    ~RawClient() { mysql_close(conn_); }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    Outcome run(const QString& sql)
    {
        Outcome o;
        const QByteArray q = sql.toUtf8();
        if (mysql_real_query(conn_, q.constData(), q.size()) != 0)
            return fail();
        o.affected = static_cast<long long>(mysql_affected_rows(conn_));
        for (;;) {
            if (MYSQL_RES* r = mysql_store_result(conn_))
                mysql_free_result(r);
            const int next = mysql_next_result(conn_);
            if (next > 0)
                return fail();
            if (next < 0)
                break;
        }
        return o;
    }

private:
    Outcome fail()
    {
        Outcome o;
        o.error = mysql_errno(conn_);
        o.message = QString::fromUtf8(mysql_error(conn_));
        return o;
    }
    MYSQL* conn_;
};

QStringList column(const TestDatabase::Rows& rows, int c = 0)
{
    QStringList out;
    for (const auto& r : rows)
        out << r.value(c);
    return out;
}

// One event with a fleet series on flight 1 (Laser, Radial), a handicap series on flight 2 and a
// second series sharing flight 2, adopted classes with yardsticks, and race 1 on 2026-06-13.
void seedClubEvent(TestDatabase& db, const QString& raceExtras = {})
{
    db.exec(R"(
        INSERT INTO tblstartsequences (stsName) VALUES ('541Go');
        INSERT INTO tblevents (evtName, evtSignOn, evtStartSequence) VALUES ('Summer Series', 1, 1);
        INSERT INTO tblclasses (clsName, clsPYR, clsPYRSH, clsCrew) VALUES
          ('Laser', 1100, 1100, 1), ('Merlin Rocket', 980, NULL, 2), ('Enterprise', 1120, 1150, 2),
          ('Topper', 1365, 1365, 1), ('Mirror', 1390, 1450, 2);
        INSERT INTO tbladoptedclasses (aclClass, aclFull, aclJunior) SELECT clsID, 1, clsName = 'Topper' FROM tblclasses;
        INSERT INTO tblseries (serEvent, serName, serStartPosition, serHandicap) VALUES
          (1, 'Laser', 1, 0), (1, 'Handicap', 2, 1), (1, 'Junior', 2, 1);
        INSERT INTO tblseriesclasses (sclSeries, sclClass, sclPreference)
          SELECT 1, clsID, 10 FROM tblclasses WHERE clsName = 'Laser';
        INSERT INTO tblseriesclasses (sclSeries, sclClass, sclPreference)
          SELECT 2, clsID, 1 FROM tblclasses;
        INSERT INTO tblseriesclasses (sclSeries, sclClass, sclPreference)
          SELECT 3, clsID, 5 FROM tblclasses WHERE clsName = 'Topper';
    )");
    db.exec(QStringLiteral("INSERT INTO tblraces (racEvent, racDate, racNumber, racStartTime %1) "
                           "VALUES (1, '2026-06-13', 1, '14:00:00' %2)")
                .arg(raceExtras.isEmpty() ? QString() : QStringLiteral(", racAverageLapHandicap, racIsPursuit"),
                     raceExtras.isEmpty() ? QString() : QStringLiteral(", ") + raceExtras));
}

// A score-sheet row of race 1: series, flight, class, helm, single-handed, started, position, elapsed,
// Lap presses (rcsLaps).
QString sheetRow(const QString& series, int flight, const QString& cls, const QString& helm, int singleHanded,
                 int started, const QString& position, const QString& elapsed, const QString& laps = "0")
{
    auto text = [](const QString& v) { return v.isNull() ? QStringLiteral("NULL") : "'" + v + "'"; };
    return QStringLiteral("('Summer Series', '2026-06-13', 1, %1, %2, %3, %4, %5, 1, %6, %7, %8, %9)")
        .arg(text(series)).arg(flight).arg(text(cls), text(helm)).arg(singleHanded).arg(started)
        .arg(text(position), elapsed.isEmpty() ? QStringLiteral("NULL") : elapsed, laps);
}

void insertSheet(TestDatabase& db, const QStringList& rows)
{
    db.exec("INSERT INTO tblracescoresheet (rcsEventName, rcsDate, rcsRaceNumber, rcsSeries, rcsStartPosition, "
            "rcsClass, rcsHelmName, rcsSingleHanded, rcsSignedOn, rcsStarted, rcsPosition, rcsElapsed, rcsLaps) VALUES " +
            rows.join(", "));
}

// Results of one series of race 1 in order: "helm place points code".
QStringList seriesResults(TestDatabase& db, const QString& series)
{
    QStringList out;
    for (const auto& r : db.query("SELECT resHelmName, COALESCE(resPlace, '-'), COALESCE(resPoints, '-'), "
                                  "COALESCE(resCode, '') FROM tblresults WHERE resSeriesName = '" + series +
                                  "' ORDER BY resPoints IS NULL, resPoints, resHelmName"))
        out << (r[0] + " " + r[1] + " " + r[2] + " " + r[3]).trimmed();
    return out;
}

// The re-open of a scored race as the results window runs it (one transaction, four statements).
void reopenRace1(TestDatabase& db)
{
    db.exec(R"(
        START TRANSACTION;
        INSERT INTO tblracescoresheet SELECT * FROM tblracescoresheetarchive
          WHERE rsaEventName = 'Summer Series' AND rsaDate = '2026-06-13' AND rsaRaceNumber = 1;
        DELETE FROM tblresults WHERE resRace = 1;
        UPDATE tblraces SET racStatus = 'finished' WHERE racID = 1;
        UPDATE tblseriesraces SET sraStatus = 'finished' WHERE sraRace = 1;
        COMMIT;
    )");
}

} // namespace

TEST(DbSchema, LoadsEveryObjectAndReloadsWithoutLosingRows)
{
    REQUIRE_TEST_SERVER();
    TestDatabase db("dbs_objects");
    const auto names = db.query(QStringLiteral(
        "SELECT LOWER(TABLE_NAME) FROM information_schema.TABLES WHERE TABLE_SCHEMA = '%1' "
        "UNION SELECT LOWER(ROUTINE_NAME) FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = '%1'").arg(db.name()));
    std::set<QString> have;
    for (const auto& n : column(names))
        have.insert(n);
    for (const char* want : {"pro_info", "so_info", "tblstartsequences", "tblevents", "tblraces", "tblseries",
                             "tblseriesraces", "tblflightstarts", "tblclasses", "tbladoptedclasses", "tblseriesclasses",
                             "tblboats", "tblboatplaces", "tblracescoresheet", "tblracescoresheetarchive", "tblresults",
                             "tblentries", "tblcategories", "tblcategoryitems", "tblentrycategories", "duty_userinfo",
                             "courses", "train_sessions", "train_register", "train_attends",
                             "vwclasseseligibleforseriesbyname", "vwboatplacesearchnew", "vwactivetrainsessions",
                             "startrace", "updatescoresafterracewithcats", "appendnewscoresheetentries"})
        EXPECT_TRUE(have.count(want)) << want;

    // Mixed-case spellings the programs use.
    db.exec("INSERT INTO tblClasses (clsName, clsPYR) VALUES ('Laser', 1100); "
            "INSERT INTO tblAdoptedClasses (aclClass) VALUES (1)");
    db.loadFile(testsupport::sourcePath("db/schema.sql"));
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM tblAdoptedClasses JOIN tblClasses ON aclClass = clsID"), "1");
}

TEST(DbSchema, ServerFillsItsOwnValues)
{
    REQUIRE_TEST_SERVER();
    TestDatabase db("dbs_filled");
    RawClient raw(db);
    // Writers leave the key and time stamps out, or send NULL / 0 for them.
    for (const QString& table : {QStringLiteral("pro_info"), QStringLiteral("so_info")}) {
        db.exec("INSERT INTO " + table + " (uiMsgID, uiMsgInfo, uiBigStuff) VALUES (1, 'a', '')");
        db.exec("INSERT INTO " + table + " (uiID, uiMsgID, uiMsgInfo, uiBigStuff, uiLastUpdated) VALUES (0, 2, 'b', NULL, NULL)");
        db.exec("INSERT INTO " + table + " (uiMsgID, uiMsgInfo, uiBigStuff, uiLastUpdated) VALUES (3, 'c', '', '2020-01-01 10:00:00')");
        EXPECT_EQ(column(db.query("SELECT uiID FROM " + table + " ORDER BY uiID")), (QStringList{"1", "2", "3"})) << table.toStdString();
        EXPECT_EQ(db.value("SELECT COUNT(*) FROM " + table + " WHERE uiLastUpdated > NOW() - INTERVAL 1 HOUR"), "2");
        EXPECT_EQ(db.value("SELECT uiLastUpdated FROM " + table + " WHERE uiMsgID = 3"), "2020-01-01 10:00:00");
        EXPECT_EQ(db.value("SELECT uiBigStuff FROM " + table + " WHERE uiMsgID = 2"), "");
    }
    const QString row = "('Ev', '2026-06-13', 1, 'Laser', 'Fred Bloggs', %1)";
    db.exec("INSERT INTO tblracescoresheet (rcsEventName, rcsDate, rcsRaceNumber, rcsClass, rcsHelmName, rcsSignOnTime) VALUES " +
            row.arg("NULL"));
    EXPECT_EQ(db.value("SELECT rcsSignOnTime > NOW() - INTERVAL 1 HOUR FROM tblracescoresheet"), "1");
    // The entry key refuses a second row for the same helm and class (letter case ignored).
    const auto dup = raw.run("INSERT INTO tblracescoresheet (rcsEventName, rcsDate, rcsRaceNumber, rcsClass, rcsHelmName) "
                             "VALUES ('Ev', '2026-06-13', 1, 'LASER', 'fred bloggs')");
    EXPECT_EQ(dup.error, 1062u) << dup.message.toStdString();
    // A day's duty row is replaced, never doubled.
    db.exec("REPLACE INTO duty_userinfo (duiID, duiDate, duiPRO_name) VALUES (0, CURDATE(), 'Ann')");
    db.exec("REPLACE INTO duty_userinfo (duiID, duiDate, duiPRO_name) VALUES (0, CURDATE(), 'Bob')");
    EXPECT_EQ(column(db.query("SELECT duiPRO_name FROM duty_userinfo")), QStringList{"Bob"});
}

TEST(DbSchema, StartRaceAffectsTwoRowsAndTheTimeReadsBackPerSeries)
{
    REQUIRE_TEST_SERVER();
    TestDatabase db("dbs_start");
    seedClubEvent(db);
    RawClient raw(db);
    const QString readBack = "SELECT DISTINCT sraStartTime, serStartPosition FROM tblseriesraces "
                             "JOIN tblraces ON sraRace = racID JOIN tblseries ON sraSeries = serID "
                             "JOIN tblevents ON racEvent = evtID WHERE racDate = '2026-06-13' AND evtName = 'Summer Series' "
                             "AND racNumber = 1 AND serStartPosition > 0 ORDER BY serStartPosition";
    struct Case {
        const char* what;
        int flight;
        const char* time;
    };
    const Case cases[] = {
        {"first start of flight 1 (one series)", 1, "14:05:00"},
        {"flight 2 (two series share it)", 2, "14:10:00"},
        {"flight 1 recorded again, same time", 1, "14:05:00"},
        {"flight 1 corrected", 1, "14:05:30"},
        {"flight 4 (no series)", 4, "14:20:00"},
    };
    for (const auto& c : cases) {
        const auto o = raw.run(QStringLiteral("CALL StartRace('2026-06-13', 'Summer Series', 1, %1, '%2')").arg(c.flight).arg(c.time));
        EXPECT_EQ(o.error, 0u) << c.what << ": " << o.message.toStdString();
        EXPECT_EQ(o.affected, 2) << c.what;
    }
    const auto rows = db.query(readBack);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (QStringList{"14:05:30", "1"}));
    EXPECT_EQ(rows[1], (QStringList{"14:10:00", "2"}));
    EXPECT_EQ(column(db.query("SELECT sraStatus FROM tblseriesraces WHERE sraRace = 1 ORDER BY sraSeries")),
              (QStringList{"started", "started", "started"}));

    // A race whose flight row went missing still reports two rows.
    db.exec("DELETE FROM tblflightstarts WHERE fstRace = 1 AND fstFlight = 3");
    EXPECT_EQ(raw.run("CALL StartRace('2026-06-13', 'Summer Series', 1, 3, '14:15:00')").affected, 2);

    // The end-of-sequence store writes the series rows directly.
    db.exec("UPDATE tblseriesraces JOIN tblraces ON sraRace = racID JOIN tblseries ON sraSeries = serID "
            "JOIN tblevents ON racEvent = evtID SET sraStartTime = '14:11:00', sraStatus = 'started' "
            "WHERE racDate = '2026-06-13' AND evtName = 'Summer Series' AND racNumber = 1 AND serStartPosition = 2");
    EXPECT_EQ(db.query(readBack)[1], (QStringList{"14:11:00", "2"}));

    // Failures are errors, never a success with another count.
    for (const char* bad : {"CALL StartRace('2026-06-13', 'Summer Series', 2, 1, '14:05:00')",
                            "CALL StartRace('2026-06-14', 'Summer Series', 1, 1, '14:05:00')",
                            "CALL StartRace('2026-06-13', 'No Such Event', 1, 1, '14:05:00')",
                            "CALL StartRace('2026-06-13', 'Summer Series', 1, 0, '14:05:00')",
                            "CALL StartRace('2026-06-13', 'Summer Series', 1, 7, '14:05:00')",
                            "CALL StartRace('2026-06-13', 'Summer Series', 1, 1, NULL)"}) {
        const auto o = raw.run(bad);
        EXPECT_NE(o.error, 0u) << bad;
    }
    EXPECT_EQ(db.value("SELECT racStartsRecorded FROM tblraces WHERE racID = 1"), "6");
}

TEST(DbSchema, ScoringRanksHandicapAndFleetSeriesAndMovesTheRows)
{
    REQUIRE_TEST_SERVER();
    TestDatabase db("dbs_score");
    seedClubEvent(db);
    // Race 2 is still being sailed: its rows and status must not be touched.
    db.exec("INSERT INTO tblraces (racEvent, racDate, racNumber, racStartTime, racStatus) VALUES (1, '2026-06-13', 2, '15:00:00', 'started')");
    insertSheet(db, {
        // Fleet: finishing order decides, elapsed times do not.
        sheetRow("Laser", 1, "Laser", "Amy", 1, 1, "3", "1500"),
        sheetRow("Laser", 1, "Laser", "Ben", 1, 1, "1", "1560"),
        sheetRow("Laser", 1, "Laser", "Cat", 1, 1, "OCS", ""),
        sheetRow("Laser", 1, "Laser", "Dan", 1, 0, "DNS", ""),
        sheetRow("", 1, "Laser", "Eve", 1, 1, "5", "1600"),  // no series text: placed by flight and class
        // Handicap: corrected = elapsed x 1000 / yardstick; single-handed uses clsPYRSH.
        sheetRow("Handicap", 2, "Merlin Rocket", "Fay", 0, 1, "2", "2000"),   // 2040.8 -> 2041
        sheetRow("Handicap", 2, "Enterprise", "Gus", 0, 1, "4", "2240"),      // 2000
        sheetRow("Handicap", 2, "Enterprise", "Hal", 1, 1, "6", "2300"),      // 2000 (S/H 1150): tie with Gus
        sheetRow("Handicap", 2, "Mirror", "Ivy", 0, 1, "DNF", ""),
        sheetRow("Handicap", 2, "Topper", "Jon", 0, 0, "DUTY", ""),
        sheetRow("Handicap", 2, "Mirror", "Kim", 0, 1, "", ""),              // nothing recorded: DNF
        sheetRow("Junior", 2, "Topper", "Lia", 1, 1, "7", "2000"),
    });
    db.exec("INSERT INTO tblracescoresheet (rcsEventName, rcsDate, rcsRaceNumber, rcsSeries, rcsStartPosition, rcsClass, rcsHelmName) "
            "VALUES ('Summer Series', '2026-06-13', 2, 'Laser', 1, 'Laser', 'Amy')");
    db.exec("UPDATE tblraces SET racStatus = 'finished' WHERE racNumber = 1");

    RawClient raw(db);
    const auto o = raw.run("CALL UpdateScoresAfterRaceWithCats()");
    ASSERT_EQ(o.error, 0u) << o.message.toStdString();

    EXPECT_EQ(seriesResults(db, "Laser"), (QStringList{"Ben 1 1.0", "Amy 2 2.0", "Eve 3 3.0", "Cat - 6.0 OCS", "Dan - 6.0 DNS"}));
    EXPECT_EQ(seriesResults(db, "Handicap"),
              (QStringList{"Gus 1 1.5", "Hal 1 1.5", "Fay 3 3.0", "Ivy - 6.0 DNF", "Kim - 6.0 DNF", "Jon - - DUTY"}));
    EXPECT_EQ(seriesResults(db, "Junior"), QStringList{"Lia 1 1.0"});
    EXPECT_EQ(column(db.query("SELECT resCorrected FROM tblresults WHERE resHelmName IN ('Fay', 'Hal') ORDER BY resHelmName")),
              (QStringList{"2041.0", "2000.0"}));

    EXPECT_EQ(db.value("SELECT COUNT(*) FROM tblracescoresheetarchive WHERE rsaRaceNumber = 1"), "12");
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM tblracescoresheet WHERE rcsRaceNumber = 1"), "0");
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM tblracescoresheet WHERE rcsRaceNumber = 2"), "1");
    EXPECT_EQ(column(db.query("SELECT racStatus FROM tblraces ORDER BY racNumber")), (QStringList{"scored", "started"}));
    EXPECT_EQ(db.value("SELECT GROUP_CONCAT(DISTINCT sraStatus) FROM tblseriesraces WHERE sraRace = 1"), "scored");

    // Nothing finished: a second run changes nothing.
    ASSERT_EQ(raw.run("CALL UpdateScoresAfterRaceWithCats()").error, 0u);
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM tblresults"), "12");
}

TEST(DbSchema, ScoringByAverageLapPursuitAndDutyAverage)
{
    REQUIRE_TEST_SERVER();
    struct Case {
        const char* what;
        const char* raceFlags;  // racAverageLapHandicap, racIsPursuit
        QStringList rows;
        QStringList handicapOrder;
    };
    const Case cases[] = {
        // Long sails 3 laps (2 Lap presses, the finish ends the third), Short 2.
        {"average lap: time per lap decides", "1, 0",
         {sheetRow("Handicap", 2, "Enterprise", "Long", 0, 1, "1", "3360", "2"),   // 1120 s/lap -> 1000.0
          sheetRow("Handicap", 2, "Enterprise", "Short", 0, 1, "2", "2352", "1")}, // 1176 s/lap -> 1050.0
         {"Long 1 1.0", "Short 2 2.0"}},
        {"without average lap the shorter race wins", "0, 0",
         {sheetRow("Handicap", 2, "Enterprise", "Long", 0, 1, "1", "3360", "2"),
          sheetRow("Handicap", 2, "Enterprise", "Short", 0, 1, "2", "2352", "1")},
         {"Short 1 1.0", "Long 2 2.0"}},
        {"pursuit: finishing order, no times", "0, 1",
         {sheetRow("Handicap", 1, "Merlin Rocket", "First", 0, 1, "1", ""),
          sheetRow("Handicap", 1, "Topper", "Second", 0, 1, "2", "")},
         {"First 1 1.0", "Second 2 2.0"}},
        {"unknown yardstick follows the corrected times", "0, 0",
         {sheetRow("Handicap", 2, "Wayfarer", "NoPY", 0, 1, "1", "1000"),
          sheetRow("Handicap", 2, "Mirror", "Slow", 0, 1, "2", "3000")},
         {"Slow 1 1.0", "NoPY 2 2.0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestDatabase db("dbs_variants");
        seedClubEvent(db, c.raceFlags);
        insertSheet(db, c.rows);
        db.exec("UPDATE tblraces SET racStatus = 'finished'");
        db.exec("CALL UpdateScoresAfterRaceWithCats()");
        EXPECT_EQ(seriesResults(db, "Handicap"), c.handicapOrder);
    }

    // DUTY: the average of the helm's other results in the series, filled in as races are scored.
    TestDatabase db("dbs_duty");
    seedClubEvent(db);
    insertSheet(db, {sheetRow("Handicap", 2, "Topper", "Jon", 0, 0, "DUTY", ""),
                     sheetRow("Handicap", 2, "Mirror", "Kim", 0, 1, "1", "1000")});
    db.exec("UPDATE tblraces SET racStatus = 'finished'; CALL UpdateScoresAfterRaceWithCats()");
    EXPECT_EQ(db.value("SELECT COALESCE(resPoints, 'none') FROM tblresults WHERE resHelmName = 'Jon'"), "none");
    db.exec("INSERT INTO tblraces (racEvent, racDate, racNumber, racStartTime) VALUES (1, '2026-06-13', 2, '15:00:00')");
    db.exec("INSERT INTO tblracescoresheet (rcsEventName, rcsDate, rcsRaceNumber, rcsSeries, rcsStartPosition, rcsClass, "
            "rcsHelmName, rcsStarted, rcsPosition, rcsElapsed) VALUES "
            "('Summer Series', '2026-06-13', 2, 'Handicap', 2, 'Mirror', 'Kim', 1, '1', 1000), "
            "('Summer Series', '2026-06-13', 2, 'Handicap', 2, 'Topper', 'Jon', 1, '2', 1100), "
            "('Summer Series', '2026-06-13', 2, 'Handicap', 2, 'Mirror', 'Max', 1, 'DNF', NULL)");
    db.exec("UPDATE tblraces SET racStatus = 'finished' WHERE racNumber = 2; CALL UpdateScoresAfterRaceWithCats()");
    EXPECT_EQ(db.value("SELECT resPoints FROM tblresults WHERE resHelmName = 'Jon' AND resCode = 'DUTY'"), "2.0");
}

TEST(DbSchema, AverageLapCountsTheFinishingLapAndPublishesOverTheLeadersLaps)
{
    REQUIRE_TEST_SERVER();
    // A finish ends the boat's last lap: laps sailed = Lap presses + 1, and a boat that did not
    // finish sailed its presses. Boats are placed on one lap; the published time is that of one
    // lap times the most laps sailed in the boat's flight.
    struct Boat {
        const char* series;
        int flight;
        const char* cls;
        const char* helm;
        const char* presses;
        const char* position;
        const char* elapsed;
        QStringList laps_place_corrected;
    };
    const Boat boats[] = {
        // Handicap, flight 2: Enterprise 1120, three laps the most.
        {"Handicap", 2, "Enterprise", "NoPress", "0", "1", "1000", {"1", "3", "2678.7"}},      // 892.9 a lap
        {"Handicap", 2, "Enterprise", "OnePress", "1", "2", "1900", {"2", "2", "2544.6"}},     // 848.2 a lap
        {"Handicap", 2, "Enterprise", "TwoPresses", "2", "3", "2700", {"3", "1", "2410.8"}},  // 803.6 a lap
        {"Handicap", 2, "Enterprise", "Retired", "1", "DNF", "", {"1", "-", "-"}},
        // Fleet, flight 1: seconds a lap, two laps the most.
        {"Laser", 1, "Laser", "LaserNoPress", "0", "1", "1500", {"1", "2", "3000.0"}},
        {"Laser", 1, "Laser", "LaserOnePress", "1", "2", "2800", {"2", "1", "2800.0"}},
    };
    TestDatabase db("dbs_laps");
    seedClubEvent(db, "1, 0");
    QStringList rows;
    for (const Boat& b : boats)
        rows << sheetRow(b.series, b.flight, b.cls, b.helm, 0, 1, b.position, b.elapsed, b.presses);
    insertSheet(db, rows);
    db.exec("UPDATE tblraces SET racStatus = 'finished'; CALL UpdateScoresAfterRaceWithCats()");
    for (const Boat& b : boats) {
        SCOPED_TRACE(b.helm);
        EXPECT_EQ(db.query(QStringLiteral("SELECT resLaps, COALESCE(resPlace, '-'), COALESCE(resCorrected, '-') "
                                          "FROM tblresults WHERE resHelmName = '%1'").arg(b.helm)),
                  TestDatabase::Rows{b.laps_place_corrected});
    }
    // The presses stay as recorded: a re-opened race shows the grid as it was.
    EXPECT_EQ(db.value("SELECT rcsLaps FROM tblracescoresheetarchive WHERE rcsHelmName = 'TwoPresses'"), "2");
}

TEST(DbSchema, ReopenAndRescoreLeavesNoDuplicateArchiveRows)
{
    REQUIRE_TEST_SERVER();
    TestDatabase db("dbs_reopen");
    seedClubEvent(db);
    insertSheet(db, {sheetRow("Laser", 1, "Laser", "Amy", 1, 1, "1", "1500"),
                     sheetRow("Laser", 1, "Laser", "Ben", 1, 1, "2", "1560"),
                     sheetRow("Laser", 1, "Laser", "Cat", 1, 1, "3", "1590")});
    db.exec("UPDATE tblraces SET racStatus = 'finished'; CALL UpdateScoresAfterRaceWithCats()");
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM tblracescoresheetarchive"), "3");

    // Re-opening while the rows are still on the score sheet fails on the key and changes nothing.
    db.exec("INSERT INTO tblracescoresheet SELECT * FROM tblracescoresheetarchive WHERE rcsHelmName = 'Amy'");
    RawClient raw(db);
    ASSERT_EQ(raw.run("START TRANSACTION").error, 0u);
    EXPECT_EQ(raw.run("INSERT INTO tblracescoresheet SELECT * FROM tblracescoresheetarchive "
                      "WHERE rsaEventName = 'Summer Series' AND rsaDate = '2026-06-13' AND rsaRaceNumber = 1").error, 1062u);
    ASSERT_EQ(raw.run("ROLLBACK").error, 0u);
    db.exec("DELETE FROM tblracescoresheet");
    EXPECT_EQ(db.value("SELECT racStatus FROM tblraces"), "scored");

    reopenRace1(db);
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM tblracescoresheet"), "3");
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM tblresults"), "0");
    EXPECT_EQ(db.value("SELECT racStatus FROM tblraces"), "finished");
    EXPECT_EQ(db.value("SELECT GROUP_CONCAT(DISTINCT sraStatus) FROM tblseriesraces WHERE sraRace = 1"), "finished");
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM tblracescoresheet WHERE rcsSignOnTime IS NULL"), "0");

    // The PRO swaps two places and deletes a boat, then scores again.
    db.exec("UPDATE tblracescoresheet SET rcsPosition = IF(rcsHelmName = 'Amy', '2', '1') WHERE rcsHelmName IN ('Amy', 'Ben');"
            "DELETE FROM tblracescoresheet WHERE rcsHelmName = 'Cat'");
    ASSERT_EQ(raw.run("CALL UpdateScoresAfterRaceWithCats()").error, 0u);
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM tblracescoresheetarchive"), "2");
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM tblracescoresheet"), "0");
    EXPECT_EQ(seriesResults(db, "Laser"), (QStringList{"Ben 1 1.0", "Amy 2 2.0"}));

    // A scored race marked finished again with its rows only in the archive is scored from the
    // archive: nothing is lost and nothing doubled.
    db.exec("UPDATE tblraces SET racStatus = 'finished'; CALL UpdateScoresAfterRaceWithCats()");
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM tblracescoresheetarchive"), "2");
    EXPECT_EQ(seriesResults(db, "Laser"), (QStringList{"Ben 1 1.0", "Amy 2 2.0"}));
    EXPECT_EQ(db.value("SELECT racStatus FROM tblraces"), "scored");
}

TEST(DbSchema, NewScoreSheetSailorsBecomeEntriesOnce)
{
    REQUIRE_TEST_SERVER();
    TestDatabase db("dbs_entries");
    seedClubEvent(db);
    db.exec(R"(
        INSERT INTO tblcategories (ecnEvent, ecnName, ecnOrder) VALUES (1, 'Age', 1), (1, 'Crew', 2);
        INSERT INTO tblcategoryitems (eciCategory, eciValue) VALUES (1, 'Youth'), (1, 'Veteran'), (2, 'Mixed');
        INSERT INTO tblentries (entEvent, entHelmName, entSeries, entClass) VALUES (1, 'Amy', 'Laser', 'Laser');
        INSERT INTO tblentrycategories (ecyEntry, ecyItem) VALUES (1, 1), (1, 3);
    )");
    insertSheet(db, {sheetRow("Laser", 1, "Laser", "Amy", 1, 1, "", ""),
                     sheetRow("Handicap", 2, "Enterprise", "Amy", 0, 1, "", ""),
                     sheetRow("Handicap", 2, "Mirror", "Ben", 0, 1, "", "")});
    db.exec("CALL AppendNewScoreSheetEntries()");
    db.exec("CALL AppendNewScoreSheetEntries()");
    EXPECT_EQ(column(db.query("SELECT CONCAT(entHelmName, '/', entSeries, '/', entClass) FROM tblentries ORDER BY entID")),
              (QStringList{"Amy/Laser/Laser", "Amy/Handicap/Enterprise", "Ben/Handicap/Mirror"}));
    // Amy's second entry carries her categories; Ben has none.
    EXPECT_EQ(column(db.query("SELECT CONCAT(ecyEntry, ':', ecyItem) FROM tblentrycategories ORDER BY ecyEntry, ecyItem")),
              (QStringList{"1:1", "1:3", "2:1", "2:3"}));
}

TEST(DbSchema, DemoDayLoadsOnTopOfTheSchemaDatedToday)
{
    REQUIRE_TEST_SERVER();
    TestDatabase db("dbs_demo", {testsupport::sourcePath("db/demo.sql")});
    auto counts = [&db] {
        return db.query("SELECT (SELECT COUNT(*) FROM tblraces WHERE racDate = CURDATE()), "
                        "(SELECT COUNT(*) FROM tblevents), (SELECT COUNT(*) FROM tblboats), "
                        "(SELECT COUNT(DISTINCT boaHelmName) FROM tblboats), (SELECT COUNT(*) FROM tblracescoresheet), "
                        "(SELECT COUNT(*) FROM tblboatplaces)")[0];
    };
    const QStringList first = counts();
    // today's five races; the sign-on station's events (two with races in the coming days, and
    // the one it lists before race control chooses a race); 48 + 312 boats, each with its own helm,
    // and four club boats entered under the boat's name
    EXPECT_EQ(first.mid(0, 4), (QStringList{"5", "7", "364", "364"}));
    // the club boats can be tried on the day: the sign-on station asks who sails them
    EXPECT_EQ(column(db.query("SELECT DISTINCT bpsHelmName FROM vwboatplacesearchnew WHERE bpsEventName = 'Sunday Series' "
                              "AND bpsHelmName LIKE 'Club%' ORDER BY bpsHelmName")),
              (QStringList{"Club Laser Pico", "Club RS Feva", "Club Topper", "Club Wayfarer"}));
    // The evening race is a pursuit race open to every adopted class.
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM tblraces JOIN tblevents ON racEvent = evtID "
                       "WHERE racIsPursuit = 1 AND racDate = CURDATE() AND evtName = 'Evening Pursuit'"), "1");
    EXPECT_EQ(db.value("SELECT COUNT(DISTINCT cesClass) FROM vwclasseseligibleforseriesbyname WHERE cesEvent = 'Evening Pursuit'"),
              "17");
    // ... and can be tried at once: nine helms of nine classes have signed on for it, each in a
    // class the pursuit calculator lists (an adopted one).
    EXPECT_EQ(db.value("SELECT CONCAT(COUNT(*), '/', COUNT(DISTINCT rcsClass), '/', SUM(a.aclClass IS NOT NULL)) "
                       "FROM tblracescoresheet JOIN tblclasses c ON c.clsName = rcsClass "
                       "LEFT JOIN tbladoptedclasses a ON a.aclClass = c.clsID "
                       "WHERE rcsEventName = 'Evening Pursuit' AND rcsDate = CURDATE() AND rcsRaceNumber = 1 "
                       "AND rcsSignedOn = 1 AND rcsStartPosition = 1"),
              "9/9/9");
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM tblraces WHERE racDate > CURDATE()"), "16");
    EXPECT_GT(first[4].toInt(), 20);

    EXPECT_EQ(column(db.query("SELECT stsName FROM tblstartsequences ORDER BY stsName")),
              (QStringList{"321Go", "541Go", "642Go", "842Go", "963Go"}));
    EXPECT_EQ(db.value("SELECT COUNT(DISTINCT serStartPosition) FROM tblseries JOIN tblevents ON serEvent = evtID "
                       "WHERE evtName = 'Sunday Series'"), "4");
    EXPECT_EQ(db.value("SELECT COUNT(*) > 0 FROM tblseries WHERE serHandicap = 1"), "1");
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM tbladoptedclasses JOIN tblclasses ON aclClass = clsID "
                       "WHERE clsPYR IS NULL OR clsPYR <= 0"), "0");
    // Two-person boats carry a crew, every boat a sail number, and the sign-on view lists them.
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM tblboats JOIN tblclasses ON boaClass = clsID "
                       "WHERE boaSailNumber = '' OR (clsCrew > 1 AND boaCrewName IS NULL)"), "0");
    EXPECT_EQ(db.value("SELECT COUNT(DISTINCT bpsHelmName) FROM vwboatplacesearchnew WHERE bpsEventName = 'Sunday Series'"), "292");
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM vwboatplacesearchnew WHERE bpsEventName = 'Darazozoze Voze'"), "364");
    EXPECT_EQ(column(db.query("SELECT CONCAT(cesSeries, '@', cesStartPosition) FROM vwclasseseligibleforseriesbyname "
                              "WHERE cesEvent = 'Sunday Series' AND cesClass = 'ILCA 4' "
                              "ORDER BY cesClass, cesPreference DESC, cesSeries, cesStartPosition")),
              (QStringList{"ILCA@1", "Junior@4", "Handicap@3"}));

    // Loading it again adds nothing on the same day.
    db.loadFile(testsupport::sourcePath("db/demo.sql"));
    EXPECT_EQ(counts(), first);

    // The day can be run: a start is recorded and the signed-on race scores into its series.
    const QString sundayEntries = db.value("SELECT COUNT(*) FROM tblracescoresheet WHERE rcsEventName = 'Sunday Series'");
    RawClient raw(db);
    EXPECT_EQ(raw.run("CALL StartRace(CURDATE(), 'Sunday Series', 1, 3, '10:39:00')").affected, 2);
    db.exec("UPDATE tblracescoresheet SET rcsPosition = '1', rcsElapsed = 2400 WHERE rcsSeries = 'Handicap' LIMIT 1");
    db.exec("UPDATE tblraces SET racStatus = 'finished' WHERE racNumber = 1 AND racEvent = "
            "(SELECT evtID FROM tblevents WHERE evtName = 'Sunday Series')");
    db.exec("CALL UpdateScoresAfterRaceWithCats()");
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM tblresults WHERE resSeries IS NOT NULL"), sundayEntries);
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM tblresults WHERE resPlace = 1 AND resSeriesName = 'Handicap'"), "1");
}

TEST(DbSchema, TrainingSessionIsActiveFromHalfAnHourBeforeItsStart)
{
    REQUIRE_TEST_SERVER();
    TestDatabase db("dbs_training");
    // Offsets of start and end from now, in minutes.
    db.exec(R"(
        INSERT INTO train_sessions (traSessionName, traSessionDate, traSessionStartTime, traSessionEndTime) VALUES
          ('starts in 20 min', CURDATE(), ADDTIME(CURTIME(), '00:20:00'), ADDTIME(CURTIME(), '02:00:00')),
          ('starts in 40 min', CURDATE(), ADDTIME(CURTIME(), '00:40:00'), ADDTIME(CURTIME(), '02:00:00')),
          ('ended 10 min ago', CURDATE(), SUBTIME(CURTIME(), '02:00:00'), SUBTIME(CURTIME(), '00:10:00')),
          ('yesterday', CURDATE() - INTERVAL 1 DAY, SUBTIME(CURTIME(), '00:10:00'), ADDTIME(CURTIME(), '01:00:00'));
    )");
    EXPECT_EQ(column(db.query("SELECT traSessionName FROM vwactivetrainsessions"), 0), QStringList{"starts in 20 min"});
    EXPECT_EQ(db.query("SELECT * FROM vwactivetrainsessions LIMIT 1")[0].size(), 5);
}
