// The race state actions against the private database, with Kestrel's real end of the message
// link, the sign-on station alive (state 21) or off line (state 0), and a recorder of box commands.
#include "tests/support/kestrel/enginerig.h"
#include "tests/support/kestrel/switchableports.h"

#include "kestrelcore/dbconnections.h"
#include "kestrelcore/dm2.h"
#include "kestrelcore/raceprogramme.h"
#include "kestrelcore/racerecord.h"
#include "kestrelcore/scoresheet.h"
#include "kestrelcore/racestate.h"
#include "racecontrol/shortencourse.h"
#include "shared/appdir.h"
#include "shared/log.h"
#include "tests/support/scripteddialogs.h"
#include "tests/support/tempfolder.h"

#include <QListWidget>
#include <gtest/gtest.h>

#include <memory>

using namespace platform;

namespace {

// Copies the test server's host, port, user and password and the test database's name into
// connection parameters, so that both program connections reach the same private database the
// fixture seeds.
ConnectionParams paramsOf(const testsupport::TestDatabase& db)
{
    ConnectionParams p;
    p.hostName = db.server().host;
    p.port = unsigned(db.server().port);
    p.database = db.name();
    p.userName = db.server().user;
    p.password = db.server().password;
    return p;
}

// The fixture answers the race officer's questions and the link's questions about the race.
class RaceStateTest : public ::testing::Test, public kestrel::TDialogOfficer, public LinkRacePort {
protected:
    // The steps run in order: the test server check comes before any database is made, and the app
    // folder and log file name are set before anything can log. Both connections are opened before
    // TDM2 is built over them.
    void SetUp() override
    {
        REQUIRE_TEST_SERVER();
        SetAppDir(folder.path());
        Log().ResetFileName();
        db = std::make_unique<testsupport::TestDatabase>("racestate");
        // Seeds one event, race 2 of that event, and three series at start positions 1 to 3. The
        // race row is expected to get racID 1, which matches iRacID below and the racID = 1
        // queries the helpers and tests use.
        db->exec("INSERT INTO tblevents (evtName) VALUES ('Spring Series');"
                 "INSERT INTO tblraces (racEvent, racDate, racNumber, racStartTime) VALUES (1, '2026-06-13', 2, '14:30:00');"
                 "INSERT INTO tblseries (serEvent, serName, serStartPosition) VALUES"
                 " (1, 'Lasers', 1), (1, 'Toppers', 2), (1, 'Handicap', 3);");
        // Both the connections here and the race state below get TPause::None(), so no test is
        // held up by a pause.
        conns.SetPause(TPause::None());
        for (Connection* c : {&conns.DB1, &conns.DB2}) {
            c->setParams(paramsOf(*db));
            c->open();
        }
        dm2 = std::make_unique<TDM2>(conns, *this);

        // The in-memory record mirrors the seeded row's event, number, start time and id. Status 3
        // is where the first test starts every case. The record is then copied into RaceRecs[2],
        // the slot named by ThisRaceNum, so both copies hold the same values.
        TRaceRecord& r = races.ThisRace;
        r.sEventName = "Spring Series";
        r.iRaceNumber = 2;
        r.sRaceName = "Race 2";
        r.sStartTime = "14:30";
        r.sSQLDate = "2026-06-13";
        r.iRacID = 1;
        r.sEventHashStr = "Race 2#Spring Series#14:30";
        r.sRacNote = "A..-3.";
        r.SetRaceStatus(3);
        races.ThisRaceNum = 2;
        races.RaceRecs[2] = r;
        signOnLink.Plug(dm2.get());   // made once the test server is known
        state.SetPause(TPause::None());
        // What the race state reports reaches the officer as the program shows it.
        QObject::connect(&state, &TRaceState::problemFound, &kestrel::TOfficerBoxes::Show);
        QObject::connect(&programme, &TRaceProgramme::problemFound, &kestrel::TOfficerBoxes::Show);
    }

    // Records the flights offered, then answers either from the real shorten-course window, which
    // ScriptedDialogs drives, or from shortenConfirmed. The shorten tests choose between the two
    // with realShortenWindow.
    bool ConfirmShortenCourse(const QStringList& flights) override
    {
        offeredFlights = flights;
        return realShortenWindow ? ShowShortenCourseWin(flights) : shortenConfirmed;
    }
    QStringList offeredFlights;
    // Built from races.ThisRace on each call, so a change a test makes to that record shows in the
    // messages the link writes.
    msglink::TProMsgRace ThisRace() override { return TDM2::ProMsgRaceOf(races.ThisRace); }
    // Fixed clock text and klaxon state keep the link's answers the same from run to run.
    QString RaceClockText() override { return QStringLiteral("00:08:56"); }
    bool KlaxonIsOn() override { return false; }

    // Returns the pro_info rows written so far, each as "uiMsgID|uiBigStuff", in uiID order. The
    // list is empty when no database was made.
    QStringList proRows()
    {
        QStringList out;
        if (db)
            for (const auto& row : db->query("SELECT uiMsgID, uiBigStuff FROM pro_info ORDER BY uiID"))
                out << row.join("|");
        return out;
    }
    // Both helpers read the seeded race's row directly, so the tests check what reached the
    // database and not the in-memory record.
    QString racStatus() { return db->value("SELECT racStatus FROM tblraces WHERE racID = 1"); }
    QString racNotes() { return db->value("SELECT racNotes FROM tblraces WHERE racID = 1"); }

    testsupport::TempProgramFolder folder;
    testsupport::FakeClock clockOfDay;
    std::unique_ptr<testsupport::TestDatabase> db;
    TDBConnections conns;
    std::unique_ptr<TDM2> dm2;
    // The box and the sounder share this one recorder, so box commands and sound commands land in
    // the same list that rec.all() returns.
    rig::Recorder rec;
    rig::BoxRecorder box{rec};
    TRaceModel model;
    rig::StillTimeSource still;
    TRaceClock clock{model, &still};
    // Points at a path that does not exist, so no installation file on the machine running the
    // tests is read.
    TKestrelSettings settings{QStringLiteral("/nonexistent/KestrelUIconfig.ini")};
    rig::BoxRecorder sounder{rec};   // the sounds' commands, recorded as the box's are
    TSounds sounds{model, settings, sounder};
    TAdminData admin{model, {}, testsupport::sourcePath("data")};
    TRaceRecords races{conns};
    TRaceProgramme programme{conns, races};
    TScoreSheet scoreSheet{conns};
    testsupport::SwitchableLink signOnLink;
    // Declared after every part it is handed by reference, so each of them is already constructed
    // when the race state is built. The fixture itself fills the last argument.
    TRaceState state{model, clock, sounds, box, signOnLink, admin, races, programme, scoreSheet, conns, settings, *this};
    bool shortenConfirmed = true;
    bool realShortenWindow = false;
};

} // namespace

// Each case resets the database rows, the recorder, the noise queue and the in-memory status, sets
// the sign-on state, runs one action and compares four outputs. Wherever an action with state 21
// writes a pro_info message, its off-line copy with state 0 or 9 writes none, yet the race row
// status, box commands and noises come out the same.
TEST_F(RaceStateTest, ActionsWithTheSignOnStationAliveAndOffLine)
{
    struct Case {
        const char* name;
        // Put into dm2->SignOnPC_State before the action runs: 21 for alive, 0 or 9 for off line.
        int signOnState;
        std::function<void(TRaceState&)> act;
        QStringList proInfo;   // "id|BigStuff" rows written
        QString racStatus;
        QStringList box;
        QString noises;
    };
    const std::vector<Case> cases = {
        {"close sign-in", 21, [](TRaceState& s) { s.CloseSignIn(); }, {"62| IN PROGRESS: Race 2 Spring Series"}, "started", {}, ""},
        {"postpone", 21, [](TRaceState& s) { s.PostponeRace(); }, {"72|Race 2 Spring Series  is POSTPONED"}, "not started", {}, "KNNNEK"},
        {"postpone off line", 0, [](TRaceState& s) { s.PostponeRace(); }, {}, "not started", {}, "KNNNEK"},
        {"cancel postponement", 21, [](TRaceState& s) { s.Cancel_PostponeRace(); },
         {"70|POSTPONE CANCELLED. Restore RaceState 3"}, "not started", {}, ""},
        {"cancel postponement off line", 9, [](TRaceState& s) { s.Cancel_PostponeRace(); }, {}, "not started", {}, ""},
        {"abandon", 21, [](TRaceState& s) { s.AbandonRace(); }, {"92|ABANDONED: Race 2 Spring Series"}, "abandoned",
         {"ALL-OFF"}, "KNNNEKNNNEK"},
        {"abandon off line", 0, [](TRaceState& s) { s.AbandonRace(); }, {}, "abandoned", {"ALL-OFF"}, "KNNNEKNNNEK"},
        {"stop", 21, [](TRaceState& s) { s.StopRace(); }, {}, "finished", {"ALL-OFF"}, ""},
        {"end of sequence", 21, [](TRaceState& s) { s.DoRaceStartSeqEnded(); }, {}, "not started", {"ALL-OFF"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Earlier cases change pro_info and the race row, so both are reset for each case.
        // racNotes is cleared as well, though only the status is compared.
        db->exec("DELETE FROM pro_info; UPDATE tblraces SET racStatus = 'not started', racNotes = NULL");
        rec.clear();
        sounds.NoiseQueue.clear();
        // Every case starts from status 3. The check after the loop sees only what the last case,
        // the end of sequence, leaves in memory.
        races.ThisRace.SetRaceStatus(3);
        dm2->SignOnPC_State = c.signOnState;
        c.act(state);
        EXPECT_EQ(proRows(), c.proInfo);
        EXPECT_EQ(racStatus(), c.racStatus);
        EXPECT_EQ(rec.all(), c.box);
        EXPECT_EQ(sounds.NoiseQueue.join(""), c.noises);
    }
    EXPECT_EQ(races.ThisRace.GetRaceStatus(), 3);
}

// The race's counters go back when another race begins (TRace::AnotherRace, checked with every
// path in the wiring's tests), not here.
TEST_F(RaceStateTest, AbandonStoresTheStatusStringAndStopsTheRace)
{
    dm2->SignOnPC_State = 21;
    // The timer is enabled first, so the check that AbandonRace turns it off cannot pass by
    // default.
    clock.RaceTimer.SetEnabled(true);
    state.AbandonRace();
    EXPECT_EQ(races.ThisRace.GetRaceStatus(), 7);
    // The note is compared with sRacNote as the record holds it after the abandon, so the row gets
    // the record's updated status string. Status 7 reaches both ThisRace and RaceRecs[2].
    EXPECT_EQ(racNotes(), races.ThisRace.sRacNote);
    EXPECT_EQ(races.RaceRecs[2].GetRaceStatus(), 7);
    EXPECT_FALSE(clock.RaceTimer.Enabled());
}

TEST_F(RaceStateTest, StatusGoesToTheRaceOfTheLoadedProgrammeDate)
{
    // The race record carries today's date; the programme may have been loaded for a set-up date.
    struct Case {
        const char* programmeDate;   // empty: no programme date known
        const char* recordDate;
        const char* racStatus;       // of the race on 2026-06-13
    };
    // The programme date decides which race row is updated, and the record's date is used only
    // when no programme date is set. In the first case the seeded race is found through the
    // programme though the record names another day. In the third case it is missed though the
    // record's date matches it.
    for (const Case& c : {Case{"2026-06-13", "2026-06-20", "finished"}, Case{"", "2026-06-13", "finished"},
                          Case{"2026-06-20", "2026-06-13", "not started"}}) {
        SCOPED_TRACE(c.programmeDate);
        db->exec("UPDATE tblraces SET racStatus = 'not started'");
        races.ThisRace.sSQLDate = c.recordDate;
        programme.ClientDS_ProgEvents.setParams({QString(c.programmeDate)});
        state.SetDBRaceStatus("Finished");
        EXPECT_EQ(racStatus(), c.racStatus);
    }
}

TEST_F(RaceStateTest, ShortenedCourseOnAndOffSwitchesOffWhatWasFlashed)
{
    state.ShortenCourse(false);   // already off: nothing
    EXPECT_TRUE(rec.all().isEmpty());

    shortenConfirmed = false;
    state.ShortenCourse(true);
    EXPECT_FALSE(model.IsShortenCourse) << "cancelled: the course stays normal";
    EXPECT_TRUE(rec.all().isEmpty());
    EXPECT_TRUE(sounds.NoiseQueue.isEmpty());

    shortenConfirmed = true;
    state.ShortenCourse(true);
    EXPECT_TRUE(model.IsShortenCourse);
    // Turning the course on sends one box command and queues the noises. A second request while
    // the course is already shortened sends nothing more.
    EXPECT_EQ(rec.all(), QStringList{"ShortA ON"});
    EXPECT_EQ(sounds.NoiseQueue.join(""), "KSSSKS");
    state.ShortenCourse(true);   // same state: nothing
    EXPECT_EQ(rec.all().size(), 1);

    rec.clear();
    // Each lamp number given produces one Toggle command. After lamps 4 and 5, switching off sends
    // ShortA, ShortB, B4 and C2 OFF in that order.
    state.DoShortenCourseLamps(4);
    state.DoShortenCourseLamps(5);
    EXPECT_EQ(rec.all(), (QStringList{"Toggle 4", "Toggle 5"}));

    rec.clear();
    state.ShortenCourse(false);
    EXPECT_FALSE(model.IsShortenCourse);
    EXPECT_EQ(rec.all(), (QStringList{"ShortA OFF", "ShortB OFF", "B4 OFF", "C2 OFF"}));
}

TEST_F(RaceStateTest, ShortenCourseDialogCancelledByDefault)
{
    realShortenWindow = true;   // the real window, answered by script
    // The window offers the flights that take part, by name.
    for (int n : {1, 2}) {
        // Only flights 1 and 2 get a Tag. Flight 3 has a caption but no Tag and is not offered, so
        // a flight is offered only when its Tag is set.
        model.BtnFlight[n].Tag = n;
        model.BtnFlight[n].Caption = n == 1 ? "Lasers" : "Toppers";
    }
    model.BtnFlight[3].Caption = "Handicap";   // not taking part
    testsupport::ScriptedDialogs dlg;                  // no handler: the window returns Cancel
    state.ShortenCourse(true);
    EXPECT_FALSE(model.IsShortenCourse);
    EXPECT_EQ(offeredFlights, (QStringList{"Lasers", "Toppers"}));
    QStringList items;
    // The second attempt answers the form with mrOk and reads the list the window shows: an ALL
    // entry first, then the offered flights.
    dlg.onForm([&items](QWidget& w) {
        auto* list = w.findChild<QListWidget*>();
        for (int i = 0; list && i < list->count(); ++i)
            items << list->item(i)->text();
        return int(mrOk);
    });
    state.ShortenCourse(true);
    EXPECT_TRUE(model.IsShortenCourse);
    EXPECT_EQ(items, (QStringList{"ALL", "Lasers", "Toppers"}));
}

TEST_F(RaceStateTest, FlightStartTimesStoredAndReadBack)
{
    races.ThisRace.aFlight_StartToD[1] = QTime(14, 33, 10);
    races.ThisRace.aFlight_StartToD[2] = QTime(14, 36, 10);
    races.ThisRace.aFlight_StartToD[3] = QTime(14, 39, 10);
    // The three in-memory times reach tblseriesraces, one for each seeded series in series order,
    // and each row is marked 'started'.
    EXPECT_TRUE(state.UpdateFlightStartTimes(races.ThisRace));
    EXPECT_EQ(db->value("SELECT GROUP_CONCAT(sraStartTime ORDER BY sraSeries) FROM tblseriesraces WHERE sraRace = 1"),
              "14:33:10,14:36:10,14:39:10");
    EXPECT_EQ(db->value("SELECT COUNT(*) FROM tblseriesraces WHERE sraRace = 1 AND sraStatus = 'started'"), "3");

    TRaceRecord copy = races.ThisRace;
    // Cleared so the read-back cannot pass by keeping the earlier values.
    copy.aFlight_StartToD = {};
    state.FetchFlightStartTimes(copy);
    EXPECT_EQ(copy.aFlight_StartToD[2], QTime(14, 36, 10));
    EXPECT_EQ(copy.aFlight_StartToD[4], QTime());   // no series sails in flight 4
}

TEST_F(RaceStateTest, FlightStartTimeReadThatFailsGivesZeroAndTheError)
{
    testsupport::ScriptedDialogs dlg;
    races.ThisRace.aFlight_StartToD[1] = QTime(14, 33, 10);
    // Dropping the view makes the next query fail with a missing-table error. The read then
    // returns QTime(0, 0), and one dialog names the function, the query and the server's error.
    db->exec("DROP VIEW tblseriesraces");
    EXPECT_EQ(state.FetchDB_FlightStartTime(1), QTime(0, 0)) << "not the time held before";
    const QString box = dlg.texts().value(0);
    EXPECT_TRUE(box.startsWith("***EXCEPTION ERROR: DM1.FetchDB_FlightStartTime(), RunTmpQry(SELECT")) << box.toStdString();
    EXPECT_TRUE(box.contains("tblseriesraces' doesn't exist\n\rsetting func result to zero.")) << box.toStdString();
}

TEST_F(RaceStateTest, SetStartFlightTimeThroughTheProcedure)
{
    races.ThisRace.aFlight_StartToD[1] = QTime(14, 33, 10);
    // All three calls return true. A time is stored only once model.FlightHasStarted is set, and
    // only for flight 1. That time matches aFlight_StartToD[1].
    EXPECT_TRUE(state.SetStartFlightTime("2026-06-13", "Spring Series", 2, 1)) << "nothing before a start";
    EXPECT_EQ(db->value("SELECT COUNT(*) FROM tblflightstarts WHERE fstStartTime IS NOT NULL"), "0");
    model.FlightHasStarted = true;
    EXPECT_TRUE(state.SetStartFlightTime("2026-06-13", "Spring Series", 2, 7)) << "flight 7: nothing";
    EXPECT_TRUE(state.SetStartFlightTime("2026-06-13", "Spring Series", 2, 1));
    EXPECT_EQ(db->value("SELECT fstStartTime FROM tblflightstarts WHERE fstRace = 1 AND fstFlight = 1"), "14:33:10");
}

TEST_F(RaceStateTest, SendRaceDetailsCarriesTheFlightButtons)
{
    model.BtnFlight[1].Caption = "Lasers";
    model.BtnFlight[2].Caption = "Toppers";
    // Writes one pro_info row with message id 22. It also builds the record's flight string with
    // six Flight slots, where the slots without a caption stay empty.
    state.SendRaceDetails(2);
    const QStringList rows = proRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows[0].startsWith("22|"));
    EXPECT_EQ(races.RaceRecs[2].sFlightHashStr,
              "[Flight1=Lasers#Flight2=Toppers#Flight3=#Flight4=#Flight5=#Flight6=#]");
}

TEST_F(RaceStateTest, SequenceEndThroughTheEngine)
{
    // The engine on this race state: at the end the race is In Progress in memory and in tblraces,
    // the flights' start times are stored and 62 goes to the sign-on station.
    dm2->SignOnPC_State = 21;
    // The engine gets its own recording link with state 21, while dm2 is also set to 21, so both
    // the engine's link and the race state see the station alive.
    rig::LinkRecorder link(rec);
    link.state = 21;
    TRaceEngine engine(model, admin, clock, box, sounds, link, state, *this);
    kestrel::TOfficerBoxes boxes(engine);
    // Replaced with a lambda that does nothing, so the loop below does not wait for a real clock
    // second.
    engine.WaitForClockSecond = [] {};
    admin.LoadStartSequence("321Go");
    engine.StoreFlightBtn(1, "Lasers");
    // Status 2 before the start button. The click returning 1 and the changed note show that the
    // start was taken.
    races.ThisRace.SetRaceStatus(2);
    ASSERT_EQ(engine.ASTBtnStartClick(), 1);
    EXPECT_EQ(db->value("SELECT racNotes FROM tblraces WHERE racID = 1"), "AT.-3.");
    // Each pass moves the fake time of day on by one second and runs one race second: 3 * 60 + 30
    // = 210 passes. After that the status is 4, the note and the flight start time are stored, and
    // message 62 has been written.
    for (int t = 1; t <= 3 * 60 + 30; ++t) {
        clockOfDay.advanceSecs(1);
        engine.RaceSecond();
    }
    EXPECT_EQ(races.ThisRace.GetRaceStatus(), 4);
    EXPECT_EQ(racStatus(), "started");
    EXPECT_EQ(racNotes(), "AT.S4.");
    EXPECT_EQ(db->value("SELECT fstStartTime FROM tblflightstarts WHERE fstRace = 1 AND fstFlight = 1"), "14:03:10");
    EXPECT_TRUE(proRows().join(",").contains("62|"));
    EXPECT_TRUE(rec.all().contains("ALL-OFF"));
}

TEST_F(RaceStateTest, ScoringPreparationAndScoring)
{
    std::vector<QString> wait;
    // Collects each please-wait text and records an empty text as "closed", so the order of
    // opening and closing can be compared.
    QObject::connect(&state, &TRaceState::pleaseWait,
                     [&](const QString& t) { wait.push_back(t.isEmpty() ? QString("closed") : t); });
    // Preparation switches everything off on the box and stops both the message polling and the
    // race timer.
    state.PreparePROForRaceScoring();
    EXPECT_EQ(rec.all(), QStringList{"ALL-OFF"});
    EXPECT_FALSE(dm2->MsgPollOn());
    EXPECT_FALSE(clock.RaceTimer.Enabled());
    EXPECT_TRUE(state.DoScoreRaces());
    EXPECT_EQ(wait, (std::vector<QString>{"Calculating Series scores...", "closed"}));

    // A failing call is shown, and the please-wait window still closes.
    testsupport::ScriptedDialogs dlg;
    wait.clear();
    // Without the procedure DoScoreRaces returns false, and the dialog shows the failed CALL.
    db->exec("DROP PROCEDURE UpdateScoresAfterRaceWithCats");
    EXPECT_FALSE(state.DoScoreRaces());
    EXPECT_TRUE(dlg.texts().value(0).startsWith(
        "Problem running server stored proc: \"CALL UpdateScoresAfterRaceWithCats\" error is:"));
    EXPECT_EQ(wait.back(), "closed");
}

TEST_F(RaceStateTest, AStartStoredOnceWhateverTheRetries)
{
    // The first attempt is stored but its answer is lost with the connection: the next attempt
    // finds it and counts nothing again. A new start of the flight (after a general recall) has
    // another time and is counted.
    struct Step {
        const char* start;
        int attempt;
        const char* recorded;
    };
    // Attempts 1 to 3 at the same start all leave fstRecorded at 1. A later time for the same
    // flight raises it to 2, and that time's retry keeps it at 2. Every call returns 2.
    for (const Step s : {Step{"14:33:10", 1, "1"}, Step{"14:33:10", 2, "1"}, Step{"14:33:10", 3, "1"},
                         Step{"14:38:10", 1, "2"}, Step{"14:38:10", 2, "2"}}) {
        SCOPED_TRACE(std::string(s.start) + " attempt " + std::to_string(s.attempt));
        // Called without an object, on conns.DB1, with the date, event, race number, flight 1 and
        // start time. The last argument is the attempt number.
        EXPECT_EQ(TRaceState::StoreFlightStart(conns.DB1, {"2026-06-13", "Spring Series", 2, 1, s.start}, s.attempt), 2);
        EXPECT_EQ(db->value("SELECT CONCAT(fstStartTime, ' ', fstRecorded) FROM tblflightstarts WHERE fstRace = 1 AND fstFlight = 1"),
                  QString(s.start) + " " + s.recorded);
    }
}
