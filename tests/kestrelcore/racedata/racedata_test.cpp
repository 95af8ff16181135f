// Race records, the race programme of a date and the score sheet.
#include "platform/ui/stringgrid.h"
#include "kestrelcore/raceprogramme.h"
#include "kestrelcore/racerecord.h"
#include "kestrelcore/scoresheet.h"
#include "racecontrol/racesetup.h"
#include "tests/support/kestrel/dbfixture.h"
#include "tests/support/fakeclock.h"
#include "tests/support/scripteddialogs.h"

#include <gtest/gtest.h>

using testsupport::FakeClock;
using testsupport::ScriptedDialogs;
using testsupport::TestDatabase;

namespace {

// ---- race status string ------------------------------------------------------------------------

TEST(RaceStatusString, StoredValuesLoadNormalised)
{
    // Any stored text not six characters long becomes the default. The third character is set to H
    // or F from the handicap flag. A non-digit fifth character becomes '0': "AT-SX." gives
    // "ATFS0." and status 0.
    struct Case { QString stored; bool handicap; QString note; int status; };
    const Case cases[] = {
        {"AT--", false, "..F.0.", 0},       // any length but six counts as empty
        {"", true, "..H.0.", 0},
        {QString(), false, "..F.0.", 0},
        {"A..-0.x", false, "..F.0.", 0},
        {"MEHS7.", true, "MEHS7.", 7},
        {"MEHS7.", false, "MEFS7.", 7},     // position 3 follows the series
        {"AT-SX.", false, "ATFS0.", 0},     // not a digit: status 0
        {"A..-3.", true, "A.H-3.", 3},
    };
    for (const Case& c : cases) {
        TRaceRecord r;
        r.LoadRacNote(c.stored, c.handicap);
        EXPECT_EQ(r.sRacNote, c.note) << c.stored.toStdString();
        EXPECT_EQ(r.GetRaceStatus(), c.status) << c.stored.toStdString();
    }

    TRaceRecord r;
    r.LoadRacNote("MEHS7.", true);
    // Traced from "MEHS7.": IsAuto is false, while IsHandicap and HasActualStarts are true.
    EXPECT_FALSE(r.IsAuto());
    EXPECT_TRUE(r.IsHandicap());
    EXPECT_TRUE(r.HasActualStarts());
    // From the results: SetAuto(true) writes 'A' over 'M', SetElapsedFinish(false) writes 'T' over
    // 'E', and SetActualStarts(false) writes '-' over 'S'. That turns "MEHS7." into "ATH-1." once
    // the status is written.
    r.SetAuto(true);
    r.SetElapsedFinish(false);
    r.SetActualStarts(false);
    r.SetRaceStatus(12);   // only the first digit fits, and the status is what the string holds
    EXPECT_EQ(r.sRacNote, "ATH-1.");
    EXPECT_EQ(r.GetRaceStatus(), 1);
}

TEST(RaceRecords, DefaultRecordAndEventHash)
{
    TDBConnections db;
    TRaceRecords races(db);
    struct Case { QTime now; int row; QString start; };
    // The default start time depends on the clock and the row, as these cases give it. Each call
    // also makes the new row ThisRaceNum and copies it into ThisRace with the default status
    // string.
    for (const Case& c : {Case{QTime(9, 50), 3, "12:00"}, Case{QTime(9, 50), 1, "09:30"}, Case{QTime(23, 10), 2, "00:45"}}) {
        FakeClock clock(QDateTime(QDate(2026, 6, 13), c.now));
        races.CreateDefaultRaceRecord(c.row);
        EXPECT_EQ(races.RaceRecs[std::size_t(c.row)].sStartTime, c.start);
        EXPECT_EQ(races.ThisRaceNum, c.row);
        EXPECT_EQ(races.ThisRace.sRacNote, "A..-0.");
        EXPECT_EQ(races.ThisRace.sEventName, "(Unkown)");
    }
    TRaceRecord& r = races.RaceRecs[2];
    r.sRaceName = "Race 2";
    r.sEventName = "Spring Series";
    r.sStartTime = "14:05:00";
    // Race name, event name and start time are joined by '#', with the time cut to hours and
    // minutes: "14:05:00" gives "14:05".
    EXPECT_EQ(races.Build_RaceRec_EventHashStr(2), "Race 2#Spring Series#14:05");
}

// ---- fixture on the private server -----------------------------------------------------------

class RaceDataLive : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The database is made once for the suite, and only when server parameters are present in
        // the environment; otherwise db_ stays null.
        if (testsupport::ServerParams::fromEnvironment().available())
            db_ = std::make_unique<TestDatabase>("racedata");
    }
    static void TearDownTestSuite() { db_.reset(); }
    void SetUp() override
    {
        // db() dereferences db_, so this check must come before any use of the database.
        REQUIRE_TEST_SERVER();
        // Every test starts from the same rows. Spring Series uses 541Go and Evening uses 321Go.
        // Series A and B start in flight 1 and C in flight 3, with B a handicap series. "Not
        // sailing" has start position 0, and Fleet starts in flight 2.
        db().exec("DELETE FROM tblracescoresheet; DELETE FROM tblraces; DELETE FROM tblseries; DELETE FROM tblevents;"
                  "DELETE FROM tblstartsequences; DELETE FROM duty_userinfo;"
                  "INSERT INTO tblstartsequences (stsID, stsName) VALUES (1, '541Go'), (2, '321Go');"
                  "INSERT INTO tblevents (evtID, evtName, evtStartSequence) VALUES (1, 'Spring Series', 1), (2, 'Evening', 2);"
                  "INSERT INTO tblseries (serEvent, serName, serStartPosition, serHandicap) VALUES"
                  " (1, 'B', 1, 1), (1, 'A', 1, 0), (1, 'C', 3, 0), (1, 'Not sailing', 0, 1), (2, 'Fleet', 2, 0)");
        // Today is taken from the server, so dates written with CURDATE() match it.
        today_ = QDate::fromString(db().value("SELECT CURDATE()"), Qt::ISODate);
        dbtest::ConnectBoth(c_, db());
    }
    static TestDatabase& db() { return *db_; }

    // A record naming an event and race number at 14:00 on the server's date, with the date also
    // in ISO form for SQL.
    TRaceRecord race(const QString& event, int number) const
    {
        TRaceRecord r;
        r.sEventName = event;
        r.iRaceNumber = number;
        r.dDateTime = QDateTime(today_, QTime(14, 0));
        r.sSQLDate = today_.toString(Qt::ISODate);
        return r;
    }

    static std::unique_ptr<TestDatabase> db_;
    TDBConnections c_;
    QDate today_;
};
std::unique_ptr<TestDatabase> RaceDataLive::db_;

// ---- race programme ----------------------------------------------------------------------------

TEST_F(RaceDataLive, ProgrammeOfADate)
{
    db().exec("INSERT INTO tblraces (racEvent, racDate, racNumber, racStartTime, racNotes) VALUES"
              " (1, '2026-06-13', 2, '14:00:00', 'MEHS7.'), (1, '2026-06-13', 1, '14:00:00', NULL),"
              " (2, '2026-06-13', 1, '10:30:00', 'AT--'), (2, '2026-06-14', 9, '10:00:00', NULL)");
    // Flight 1 of Spring Series race 2 started at 14:04:30; the records are dated by the clock.
    db().exec("INSERT INTO tblflightstarts (fstRace, fstFlight, fstStartTime, fstStatus)"
              " SELECT racID, 1, '14:04:30', 'started' FROM tblraces WHERE racEvent = 1 AND racNumber = 2"
              " ON DUPLICATE KEY UPDATE fstStartTime = '14:04:30', fstStatus = 'started'");
    // The race on the 14th is left out by date. The clock is pinned to the 13th.
    testsupport::FakeClock clock(QDateTime(QDate(2026, 6, 13), QTime(9, 0)));
    TRaceRecords races(c_);
    TRaceProgramme prog(c_, races);
    int fetched = 0;
    // Counts the queries that read known flight starts, to show one such read per load.
    c_.DB1.setTraceHook([&](const QString& sql) { fetched += sql.contains("sraStartTime") ? 1 : 0; });

    for (int load = 1; load <= 2; ++load) {
        if (load == 2)
            prog.SetDataSetDateParam(QDate(2026, 6, 13));   // read afresh
        ASSERT_TRUE(prog.loadRaceRecsArray(QDate(2026, 6, 13)));
        EXPECT_EQ(prog.NumRaces, 3);
        // Rows are numbered from 1 in start-time order, so the 10:30 Evening race is row 1. Its
        // pre-roll of 3 is the first digit of 321Go, and its stored "AT--" is normalised to
        // "..F.0.".
        const TRaceRecord& evening = races.RaceRecs[1];
        EXPECT_EQ(evening.sEventName, "Evening");
        EXPECT_EQ(evening.sStartTime, "10:30");
        EXPECT_EQ(evening.iPreRollMins, 3);
        EXPECT_EQ(evening.sRacNote, "..F.0.");
        EXPECT_EQ(evening.aFlights[2], "Fleet");

        const TRaceRecord& spring1 = races.RaceRecs[2];
        EXPECT_EQ(spring1.sRaceName, "Race 1");
        EXPECT_EQ(spring1.iPreRollMins, 5);
        // Series A and B share flight 1 and are joined in name order. "Not sailing", with start
        // position 0, appears in no flight.
        EXPECT_EQ(spring1.aFlights[1], "A, B");
        EXPECT_EQ(spring1.aFlights[3], "C");
        for (int f : {2, 4, 5, 6})
            EXPECT_TRUE(spring1.aFlights[std::size_t(f)].isEmpty()) << f;
        EXPECT_EQ(spring1.sHCapSeries, "B");
        // A NULL racNotes gives the default, with H because the handicap series B sails in this
        // race.
        EXPECT_EQ(spring1.sRacNote, "..H.0.");
        EXPECT_EQ(spring1.sEventHashStr, "Race 1#Spring Series#14:00");
        // Flights 1 to 5 are listed, the empty ones included.
        EXPECT_EQ(spring1.sFlightHashStr, "[Flight1=A, B#Flight2=#Flight3=C#Flight4=#Flight5=#]");

        const TRaceRecord& spring2 = races.RaceRecs[3];
        EXPECT_EQ(spring2.iRaceNumber, 2);
        EXPECT_EQ(spring2.GetRaceStatus(), 7);
        EXPECT_EQ(spring2.aFlight_StartToD[1], QTime(14, 4, 30));   // known starts were read
        EXPECT_EQ(fetched, load);
        EXPECT_EQ(races.ThisRace.sEventHashStr, spring2.sEventHashStr);   // ThisRace holds the race with known starts
    }
    c_.DB1.setTraceHook({});

    platform::TStringGrid grid(nullptr, 9, 1);
    // One header row plus one row per race; the return value is the number of races written.
    EXPECT_EQ(TRaceSetupDlg::setGridRaceInfo(grid, races, prog.NumRaces, QDate(2026, 6, 13)), 3);
    EXPECT_EQ(grid.RowCount(), 4);
    EXPECT_EQ(grid.Rows(2).mid(0, 4), (QStringList{"13/06/26", "Race 1", "Spring Series", "14:00"}));
    EXPECT_EQ(grid.Cells(5, 3), "Not Started");
    // Cells takes the column first: column 5 of row 3 shows the status text, and column 8 shows
    // the status number from "MEHS7.".
    EXPECT_EQ(grid.Cells(8, 3), "7");

    // A date without races leaves the records as they are.
    EXPECT_FALSE(prog.loadRaceRecsArray(QDate(2026, 6, 20)));
    EXPECT_EQ(races.RaceRecs[1].sEventName, "Evening");
    // The records keep the earlier races while NumRaces drops to 0.
    EXPECT_EQ(prog.NumRaces, 0);

    // A date whose races have no sailing series: the first row is filled, its status string from its
    // own racNotes (not the row's earlier race), and the load fails.
    db().exec("INSERT INTO tblevents (evtID, evtName, evtStartSequence) VALUES (3, 'No series', 1);"
              "INSERT INTO tblraces (racEvent, racDate, racNumber, racStartTime, racNotes) VALUES"
              " (3, '2026-06-21', 1, '11:00:00', 'A..-8.')");
    // Set to 6 first, so the 8 can only come from the new race's own racNotes: "A..-8." with no
    // handicap series gives "A.F-8.".
    races.RaceRecs[1].SetRaceStatus(6);
    EXPECT_FALSE(prog.loadRaceRecsArray(QDate(2026, 6, 21)));
    EXPECT_EQ(races.RaceRecs[1].sEventName, "No series");
    EXPECT_EQ(races.RaceRecs[1].sRacNote, "A.F-8.");
    EXPECT_EQ(races.RaceRecs[1].GetRaceStatus(), 8);
}

TEST_F(RaceDataLive, AChangedStartTimeKeepsEachRaceInItsRowAtTheNextLoad)
{
    // The day as programmed: Evening 1 at 10:30, Spring Series 1 and 2 at 14:00 and 15:00. The
    // officer changes start times (the first race to after the others, the last to before them);
    // read again (a restart) every race keeps its row, with its new time.
    db().exec("INSERT INTO tblraces (racEvent, racDate, racNumber, racStartTime) VALUES"
              " (2, CURDATE(), 1, '10:30:00'), (1, CURDATE(), 1, '14:00:00'), (1, CURDATE(), 2, '15:00:00')");
    TRaceRecords races(c_);
    TRaceProgramme prog(c_, races);
    ASSERT_TRUE(prog.loadRaceRecsArray(today_));
    // One line per row, made of event, race name and start time, for rows 1 to NumRaces.
    const auto rowsOfTheDay = [&] {
        QStringList rows;
        for (int r = 1; r <= prog.NumRaces; ++r)
            rows << races.RaceRecs[std::size_t(r)].sEventName + " " + races.RaceRecs[std::size_t(r)].sRaceName + " " +
                        races.RaceRecs[std::size_t(r)].sStartTime;
        return rows;
    };
    ASSERT_EQ(rowsOfTheDay(), (QStringList{"Evening Race 1 10:30", "Spring Series Race 1 14:00", "Spring Series Race 2 15:00"}));
    // Applied in order, so row 1 is changed twice and its last time, 20:15, is the one stored.
    const struct { int row; const char* time; } changes[] = {{1, "19:00"}, {3, "09:00"}, {1, "20:15"}};
    for (const auto& c : changes) {
        TRaceRecord& r = races.RaceRecs[std::size_t(c.row)];
        r.sStartTime = c.time;
        ASSERT_TRUE(races.UpdateRaceStartTime(r));
    }
    prog.SetDataSetDateParam(today_);   // read afresh, as at a restart
    ASSERT_TRUE(prog.loadRaceRecsArray(today_));
    // The rows are not reordered by their new times: Evening stays row 1 at 20:15, and Spring
    // Series race 2 stays row 3 at 09:00.
    EXPECT_EQ(rowsOfTheDay(), (QStringList{"Evening Race 1 20:15", "Spring Series Race 1 14:00", "Spring Series Race 2 09:00"}));
    EXPECT_EQ(races.RaceRecs[3].aFlights[1], "A, B");   // each row's details are its own race's
    EXPECT_EQ(races.RaceRecs[1].aFlights[2], "Fleet");
}

TEST_F(RaceDataLive, OneRaceWithAnUnreadableSequenceNameLeavesTheRestOfTheDay)
{
    // The Evening event's sequence name does not begin with its pre-roll minutes, or is one the
    // sequence loader refuses (not letters and digits): its race is listed with its problem and
    // cannot be chosen; the Spring Series races load as usual.
    db().exec("INSERT INTO tblraces (racEvent, racDate, racNumber, racStartTime) VALUES"
              " (1, '2026-06-13', 1, '14:00:00'), (2, '2026-06-13', 1, '10:30:00'), (1, '2026-06-13', 2, '15:00:00')");
    testsupport::FakeClock clock(QDateTime(QDate(2026, 6, 13), QTime(9, 0)));
    // Each name fails differently. "Fast3" does not begin with a digit, "9-bad" has a hyphen,
    // "5../../x" has dots and slashes, and "3 Go" has a space.
    for (const QString name : {"Fast3", "9-bad", "5../../x", "3 Go"}) {
        SCOPED_TRACE(name.toStdString());
        db().exec("UPDATE tblstartsequences SET stsName = '" + name + "' WHERE stsID = 2");
        TRaceRecords races(c_);
        TRaceProgramme prog(c_, races);
        ASSERT_TRUE(prog.loadRaceRecsArray(QDate(2026, 6, 13)));
        EXPECT_EQ(prog.NumRaces, 3);
        EXPECT_EQ(races.RaceRecs[1].sEventName, "Evening");
        // The Evening race keeps its row but carries the problem text.
        EXPECT_EQ(races.RaceRecs[1].sLoadProblem, "Bad start sequence \"" + name + "\"");
        for (int r : {2, 3}) {
            EXPECT_EQ(races.RaceRecs[std::size_t(r)].sEventName, "Spring Series") << r;
            EXPECT_TRUE(races.RaceRecs[std::size_t(r)].sLoadProblem.isEmpty()) << r;
            EXPECT_EQ(races.RaceRecs[std::size_t(r)].iPreRollMins, 5) << r;
            EXPECT_EQ(races.RaceRecs[std::size_t(r)].aFlights[1], "A, B") << r;
        }
        platform::TStringGrid grid(nullptr, 9, 1);
        TRaceSetupDlg::setGridRaceInfo(grid, races, prog.NumRaces, QDate(2026, 6, 13));
        // The problem is shown in column 5 of the race's row, where the other races show their
        // status.
        EXPECT_EQ(grid.Cells(5, 1), "Bad start sequence \"" + name + "\"");
        EXPECT_EQ(grid.Cells(5, 2), "Not Started");
    }
}

TEST_F(RaceDataLive, ClassesAndDutyInformation)
{
    // LASER and WAYFARER are adopted; MIRROR and TOPPER are not. Only series A restricts its
    // classes, to LASER.
    db().exec("DELETE FROM tblseriesclasses; DELETE FROM tbladoptedclasses; DELETE FROM tblclasses;"
              "INSERT INTO tblclasses (clsID, clsName, clsPYR, clsPYRSH) VALUES (1, 'LASER', 1100, 1100),"
              " (2, 'WAYFARER', 1102, 1070), (3, 'MIRROR', 1380, 1380), (4, 'TOPPER', 900, 900);"
              "INSERT INTO tbladoptedclasses (aclClass) VALUES (1), (2);"
              "INSERT INTO tblseriesclasses (sclSeries, sclClass) SELECT serID, 1 FROM tblseries WHERE serName = 'A'");
    ScriptedDialogs dialogs;
    TRaceRecords races(c_);
    TRaceProgramme prog(c_, races);
    QStringList told;
    QObject::connect(&prog, &TRaceProgramme::problemFound, [&told](const QString& text) { told << text; });
    // The trailing space is kept, and it shows as a double space in the message.
    races.ThisRace.sEventName = "Spring Series ";

    // Before LoadRaceClasses the list is empty, so any class can race.
    EXPECT_TRUE(prog.ClassCanRace("Mirror"));   // no list: every class
    prog.LoadRaceClasses();
    EXPECT_EQ(prog.slRaceClasses, QStringList{"LASER"});
    // The class name is matched without regard to case.
    EXPECT_TRUE(prog.ClassCanRace("laser"));
    EXPECT_FALSE(prog.ClassCanRace("Mirror"));
    EXPECT_EQ(told.value(told.size() - 1), "Sorry, in Event Spring Series  only the following classes can race: LASER");
    // Markup in the event name is escaped before it goes into the message.
    races.ThisRace.sEventName = "<i>Spring</i> & Summer";   // shown as it stands in the officer's box
    EXPECT_FALSE(prog.ClassCanRace("Mirror"));
    EXPECT_EQ(told.value(told.size() - 1),
              "Sorry, in Event &lt;i&gt;Spring&lt;/i&gt; &amp; Summer only the following classes can race: LASER");

    QStringList list;
    // WAYFARER is listed twice because its short-handed number differs (1102 and 1070). LASER,
    // whose two numbers are equal, is listed once.
    EXPECT_EQ(prog.LoadClassesToList(list), 3);
    EXPECT_EQ(list, (QStringList{"WAYFARER=1102", "WAYFARER S/H =1070", "LASER=1100"}));
    // The list is replaced rather than added to, and of the two classes not adopted only MIRROR is
    // returned.
    EXPECT_EQ(prog.loadALLPYRClassesToList(list, 0), 1);
    EXPECT_EQ(list, QStringList{"MIRROR=1380"});

    // Duty information: one row a day, fields outside the form's set are not written.
    ASSERT_TRUE(prog.StoreDutyInfo({"PRO_name=Jo O'Neil", "Race1=Light winds", "duiID=99", "", "Bogus=x"}));
    // Updates the day's one row, blanking fields not given: Race1 is empty afterwards.
    ASSERT_TRUE(prog.StoreDutyInfo({"PRO_name=Sam", "ARO_name=Kim"}));
    EXPECT_EQ(db().value("SELECT COUNT(*) FROM duty_userinfo"), "1");
    QStringList duty;
    ASSERT_TRUE(prog.ReadDutyInfo(duty));
    // ReadDutyInfo returns each field with its "dui" column prefix.
    EXPECT_TRUE(duty.contains("duiPRO_name=Sam"));
    EXPECT_TRUE(duty.contains("duiARO_name=Kim"));
    EXPECT_TRUE(duty.contains("duiRace1="));
}

TEST_F(RaceDataLive, StoredFlagsAndTheirFailures)
{
    db().exec("INSERT INTO tblraces (racID, racEvent, racDate, racNumber) VALUES (5, 1, CURDATE(), 1)");
    dbtest::LogCapture log;
    // Level 0 makes the failure lines below appear in the captured log.
    SetLogLevel(0);
    ScriptedDialogs dialogs;
    TRaceRecords races(c_);
    // problemFound is routed to ShowMessage, so ScriptedDialogs records the texts the program
    // would show.
    QObject::connect(&races, &TRaceRecords::problemFound, &platform::ShowMessage);   // as the program shows it
    TRaceRecord r = race("Spring Series", 1);
    r.sRaceName = "Race 1";
    r.iRacID = 5;
    EXPECT_TRUE(races.SetPursuit(r, true));
    r.sRacAverageLapHandicap = 1;
    EXPECT_EQ(races.UpdateRaceAvLap(r), 1);
    r.sRacNote = "MEHS4.";
    EXPECT_TRUE(races.updateTblRaces_RacNote(r));
    // All three stores reached row 5.
    EXPECT_EQ(db().query("SELECT racIsPursuit, racAverageLapHandicap, racNotes FROM tblraces WHERE racID = 5")[0],
              (QStringList{"1", "1", "MEHS4."}));
    EXPECT_TRUE(dialogs.texts().isEmpty());

    // The server cannot be reached: both stores fail, are logged at level 0 and shown.
    platform::ConnectionParams dead = c_.DB1.params();
    dead.hostName = "127.0.0.1";
    dead.port = 1;
    // Port 1 on the loopback address, after closing, so the next store cannot connect.
    c_.DB1.setParams(dead);
    c_.DB1.close();
    EXPECT_FALSE(races.SetPursuit(r, false));
    EXPECT_EQ(r.iRacIsPursuit, 0);   // the record keeps the new value
    // -1 marks the failed average-lap store, where success returned 1.
    EXPECT_EQ(races.UpdateRaceAvLap(r), -1);
    EXPECT_EQ(dialogs.texts().size(), 2);
    EXPECT_TRUE(dialogs.texts().value(0).contains("pursuit"));
    EXPECT_TRUE(dialogs.texts().value(1).contains("average-lap"));
    EXPECT_TRUE(log.text().contains("*** ERROR - Race Pursuit state was NOT updated."));
    EXPECT_TRUE(log.text().contains("   Av Laps NOT CHANGED: for Race 1 to 1"));
}

// ---- score sheet -------------------------------------------------------------------------------

class ScoreSheetLive : public RaceDataLive {
protected:
    void SetUp() override
    {
        RaceDataLive::SetUp();
        // With no server the base SetUp has skipped the test, and db() must not be touched.
        if (IsSkipped())
            return;
        // Race 1 is finished; races 2 and 12 are not started. Only Cat has a position; Ann, Dan
        // and Zed have none.
        db().exec("INSERT INTO tblraces (racEvent, racDate, racNumber, racStatus) VALUES"
                  " (1, CURDATE(), 1, 'finished'), (1, CURDATE(), 2, 'not started'), (1, CURDATE(), 12, 'not started');"
                  "INSERT INTO tblracescoresheet (rcsEventName, rcsDate, rcsRaceNumber, rcsClass, rcsHelmName,"
                  " rcsStartPosition, rcsPosition) VALUES"
                  " ('Spring Series', CURDATE(), 1, 'LASER', 'Ann', 2, NULL),"
                  " ('Spring Series', CURDATE(), 1, 'LASER', 'Cat', 3, '1'),"
                  " ('Spring Series', CURDATE(), 2, 'LASER', 'Dan', 1, NULL),"
                  " ('Spring Series', CURDATE(), 12, 'LASER', 'Zed', 1, NULL)");
    }
};

TEST_F(ScoreSheetLive, PointingAtARaceComparesWholeNumbers)
{
    TScoreSheet sheet(c_);
    // Race 12 finds only Zed, and race 1 does not match 12: the race numbers are compared as
    // numbers. The current row is the first row found.
    EXPECT_EQ(sheet.OpenResultTblForRace(race("Spring Series", 12)), 1);
    EXPECT_EQ(sheet.cds_scoresheet.asString("rcsHelmName"), "Zed");
    EXPECT_EQ(sheet.OpenResultTblForRace(race("Spring Series", 1)), 2);
    EXPECT_EQ(sheet.cds_scoresheet.asString("rcsHelmName"), "Ann");
    // No race 0 exists, so no rows are found.
    EXPECT_EQ(sheet.OpenResultTblForRace(race("Spring Series", 0)), 0);
}

TEST_F(ScoreSheetLive, RefusedWritesAreReportedAndNotKept)
{
    ScriptedDialogs dialogs;
    TScoreSheet sheet(c_);
    QObject::connect(&sheet, &TScoreSheet::problemFound, &platform::ShowMessage);   // as the program shows it
    ASSERT_EQ(sheet.OpenResultTblForRace(race("Spring Series", 1)), 2);

    // A second row with Ann's key is refused by the server.
    platform::ClientDataSet& cds = sheet.cds_scoresheet;
    cds.insert();
    for (const auto& [field, value] : std::initializer_list<std::pair<QString, QVariant>>{
             {"rcsEventName", "Spring Series"}, {"rcsDate", today_}, {"rcsRaceNumber", 1}, {"rcsClass", "LASER"},
             {"rcsHelmName", "Ann"}})
        cds.setFieldValue(field, value);
    cds.post();
    EXPECT_FALSE(sheet.DoUpdateScoreSheet());
    EXPECT_EQ(db().value("SELECT COUNT(*) FROM tblracescoresheet WHERE rcsHelmName = 'Ann'"), "1");
    // Drops the refused insert still held in the data set.
    cds.cancelUpdates();

    // Deleting a row that is already gone is reported, not taken as done.
    ASSERT_TRUE(cds.locate({"rcsHelmName"}, {"Ann"}));
    db().exec("DELETE FROM tblracescoresheet WHERE rcsHelmName = 'Ann'");
    dialogs.clear();
    EXPECT_FALSE(sheet.DeleteScoreRecord());
    // The located row was deleted on the server first, so the delete finds nothing and shows this
    // text.
    EXPECT_EQ(dialogs.texts().value(0), "Error deleting record from scoresheet: Record not found or changed by another user");
}

TEST_F(ScoreSheetLive, BulkUpdatesTouchOnlyTheirRaces)
{
    TScoreSheet sheet(c_);
    sheet.SetAllSailorsToFlight1(race("Spring Series", 1));
    // Only race 1's rows change: Ann from 2 and Cat from 3 both become 1, while Dan and Zed keep
    // 1.
    EXPECT_EQ(db().value("SELECT GROUP_CONCAT(rcsStartPosition ORDER BY rcsHelmName) FROM tblracescoresheet"
                         " WHERE rcsRaceNumber = 1"),
              "1,1");

    // Only the finished race (about to be scored) loses its rows without results.
    EXPECT_EQ(sheet.DeleteNullScoreRows(), 1);
    EXPECT_EQ(db().value("SELECT GROUP_CONCAT(rcsHelmName ORDER BY rcsHelmName) FROM tblracescoresheet"), "Cat,Dan,Zed");
}

TEST_F(RaceDataLive, SignOnCount)
{
    db().exec("INSERT INTO tblracescoresheet (rcsEventName, rcsDate, rcsRaceNumber, rcsClass, rcsHelmName) VALUES"
              " ('Spring Series', CURDATE(), 1, 'LASER', 'Ann'), ('Spring Series', CURDATE(), 2, 'LASER', 'Ann'),"
              " ('Evening', CURDATE(), 1, 'LASER', 'Bob'), ('Evening', CURDATE() - INTERVAL 1 DAY, 1, 'LASER', 'Bob')");
    TRaceRecords races(c_);
    TRaceProgramme prog(c_, races);
    // Only today's rows count: Spring Series race 1 has Ann, and race 0 counts all of that event's
    // races today.
    EXPECT_EQ(prog.CheckSignOnCountForRace("Spring Series", 1), 1);
    EXPECT_EQ(prog.CheckSignOnCountForRace("Spring Series", 0), 2);
    // An empty event with race 0 counts every sign-on today; yesterday's Bob is left out.
    EXPECT_EQ(prog.CheckSignOnCountForRace("", 0), 3);
    c_.DB1.close();
    // With the connection closed the count is 0.
    EXPECT_EQ(prog.CheckSignOnCountForRace("", 0), 0);
}

} // namespace
