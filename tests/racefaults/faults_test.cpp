// The race under faults of its database, against the private server: a server that hangs across
// the signals, a server gone and back at the end of the sequence, a row held by another session.
// The race's database work runs on its queue (as in the program); the race seconds are given by
// hand. This suite stops the shared test server for moments, so it runs alone (RUN_SERIAL).
#include "tests/support/kestrel/enginerig.h"
#include "tests/support/kestrel/stationanswer.h"
#include "tests/support/kestrel/switchableports.h"

#include "kestrelcore/dbconnections.h"
#include "kestrelcore/dm2.h"
#include "kestrelcore/raceprogramme.h"
#include "kestrelcore/racerecord.h"
#include "kestrelcore/racestate.h"
#include "kestrelcore/scoresheet.h"
#include "shared/appdir.h"
#include "shared/log.h"
#include "tests/support/dbsupport.h"
#include "tests/support/pump.h"
#include "tests/support/scripteddialogs.h"
#include "tests/support/tempfolder.h"

#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace platform;

namespace {

// Handles posted events until `done` holds (the queue's signals come as posted events); false
// after `limitMs`.
bool pumpUntil(const std::function<bool()>& done) { return testsupport::PumpUntil(done, 10000); }

// One race day: the race state actions, Kestrel's end of the message link and the engine on a test
// database, with recorders for the box and the sounds, and the database queue running.
class RaceDay : public kestrel::TDialogOfficer, public LinkRacePort {
public:
    explicit RaceDay(const QString& tag)
    {
        db = std::make_unique<testsupport::TestDatabase>(tag);
        db->exec("INSERT INTO tblevents (evtName) VALUES ('Spring Series');"
                 "INSERT INTO tblraces (racEvent, racDate, racNumber, racStartTime) VALUES (1, '2026-06-13', 2, '14:00:00');"
                 "INSERT INTO tblseries (serEvent, serName, serStartPosition) VALUES (1, 'Lasers', 1), (1, 'Toppers', 2);");
        ConnectionParams p = testsupport::ConnectionParamsFor(*db);
        // A hung server must let go within a second or two.
        p.readTimeout = 1;
        p.writeTimeout = 1;
        p.connectTimeout = 1;
        conns.SetPause(TPause::None());
        for (Connection* c : {&conns.DB1, &conns.DB2}) {
            c->setParams(p);
            c->open();
            // The UI thread's own connections: nothing of the race second may run on them.
            c->setTraceHook([this](const QString& sql) { uiStatements << sql; });
        }
        conns.RaceWork.SetRetryMs(50);
        conns.StartRaceWork();
        dm2 = std::make_unique<TDM2>(conns, *this);
        dm2->SignOnPC_State = 21;

        TRaceRecord& r = races.ThisRace;
        r.sEventName = "Spring Series";
        r.iRaceNumber = 2;
        r.sRaceName = "Race 2";
        r.sStartTime = "14:00";
        r.sSQLDate = "2026-06-13";
        r.iRacID = 1;
        r.sEventHashStr = "Race 2#Spring Series#14:00";
        r.sRacNote = "A..-2.";
        r.SetRaceStatus(2);
        races.ThisRaceNum = 2;
        races.RaceRecs[2] = r;
        signOnLink.Plug(dm2.get());   // made once the test server is known
        state.SetPause(TPause::None());
        // What the race state reports reaches the officer as the program shows it.
        QObject::connect(&state, &TRaceState::problemFound, &kestrel::TOfficerBoxes::Show);
        QObject::connect(&programme, &TRaceProgramme::problemFound, &kestrel::TOfficerBoxes::Show);
        engine.WaitForClockSecond = [] {};
        admin.LoadStartSequence("321Go");
        engine.StoreFlightBtn(1, "Lasers");
        engine.StoreFlightBtn(2, "Toppers");
    }
    ~RaceDay() override
    {
        conns.RaceWork.Stop();
        for (Connection* c : {&conns.DB1, &conns.DB2})
            c->setTraceHook({});
    }

    bool ConfirmShortenCourse(const QStringList&) override { return false; }
    msglink::TProMsgRace ThisRace() override { return TDM2::ProMsgRaceOf(races.ThisRace); }
    QString RaceClockText() override { return QStringLiteral("00:00:00"); }
    bool KlaxonIsOn() override { return false; }

    // START, then `seconds` race seconds; box commands and sounds recorded by their second.
    void start()
    {
        ASSERT_EQ(testsupport::StartWithStationAnswering(engine, *dm2), 1);
        uiStatements.clear();   // START's own questions (who signed on) are asked before any signal
    }
    void runSeconds(int seconds)
    {
        for (int i = 0; i < seconds; ++i) {
            rec.tick = ++tick;
            clockOfDay.advanceSecs(1);
            engine.RaceSecond();
            if (!sounds.NoiseQueue.isEmpty()) {
                rec.add("sound " + sounds.NoiseQueue.join(""));
                sounds.NoiseQueue.clear();
            }
        }
    }

    // The race's messages to the sign-on station, oldest first (its status requests, which ask
    // whether it is there, left out).
    QStringList proIds()
    {
        QStringList out;
        for (const auto& row : db->query("SELECT uiMsgID FROM pro_info WHERE uiMsgID <> 10 ORDER BY uiID"))
            out << row[0];
        return out;
    }
    QString value(const QString& sql) { return db->value(sql); }

    testsupport::FakeClock clockOfDay{QDateTime(QDate(2026, 6, 13), QTime(14, 0, 0))};
    std::unique_ptr<testsupport::TestDatabase> db;
    TDBConnections conns;
    std::unique_ptr<TDM2> dm2;
    QStringList uiStatements;
    int tick = 0;
    rig::Recorder rec;
    rig::BoxRecorder box{rec};
    TRaceModel model;
    rig::StillTimeSource still;
    TRaceClock clock{model, &still};
    TKestrelSettings settings{QStringLiteral("/nonexistent/KestrelUIconfig.ini")};
    testsupport::SwitchableBox noSounder;   // nothing plugged in: the sounds go nowhere
    TSounds sounds{model, settings, noSounder};
    TAdminData admin{model, {}, testsupport::sourcePath("data")};
    TRaceRecords races{conns};
    TRaceProgramme programme{conns, races};
    TScoreSheet scoreSheet{conns};
    testsupport::SwitchableLink signOnLink;
    TRaceState state{model, clock, sounds, box, signOnLink, admin, races, programme, scoreSheet, conns, settings, *this};
    TRaceEngine engine{model, admin, clock, box, sounds, state.Link(), state, *this};
    kestrel::TOfficerBoxes boxes{engine};
};

class RaceFaultsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_TEST_SERVER();
        SetAppDir(folder.path());
        Log().ResetFileName();
    }
    testsupport::TempProgramFolder folder;
    testsupport::ScriptedDialogs dialogs;
};

// Two flights of 321Go: START, the pre-roll, flight 1's start at 3:10, flight 2's at 6:10, the end
// of the sequence at 6:40.
constexpr int kSequenceSeconds = 6 * 60 + 40;

} // namespace

TEST_F(RaceFaultsTest, SignalsKeepTheirSecondsWhileTheServerHangsAndEverythingIsWrittenAfterIt)
{
    // The same race with a healthy server and with the server hung across every signal: the
    // lamps, horns and sounds of each second are the same, nothing of the race second runs on the
    // window's connections, and once the server answers again every write is there, once, in order.
    std::map<int, QString> healthy;
    {
        RaceDay day("faults_ok");
        day.start();
        day.runSeconds(kSequenceSeconds);
        healthy = day.rec.byTick();
        ASSERT_TRUE(day.conns.RaceWork.WaitIdle(10000));
        EXPECT_TRUE(day.uiStatements.isEmpty()) << day.uiStatements.join("\n").toStdString();
    }
    RaceDay day("faults_hung");
    day.start();
    {
        testsupport::HungServer hung;
        ASSERT_TRUE(hung.hung());
        day.runSeconds(kSequenceSeconds);
        EXPECT_TRUE(day.uiStatements.isEmpty()) << day.uiStatements.join("\n").toStdString();
        EXPECT_GT(day.conns.RaceWork.Pending(), 0) << "the writes wait for the server";
    }
    EXPECT_EQ(day.rec.byTick(), healthy);
    EXPECT_NE(healthy.count(3 * 60 + 10), 0u) << "flight 1's start signal";

    ASSERT_TRUE(day.conns.RaceWork.WaitIdle(15000));
    EXPECT_EQ(day.value("SELECT racStatus FROM tblraces WHERE racID = 1"), "started");
    EXPECT_EQ(day.value("SELECT racNotes FROM tblraces WHERE racID = 1"), "AT.S4.");
    EXPECT_EQ(day.value("SELECT GROUP_CONCAT(fstFlight, '=', fstStartTime ORDER BY fstFlight) FROM tblflightstarts "
                        "WHERE fstRace = 1 AND fstStartTime IS NOT NULL"),
              "1=14:03:10,2=14:06:10");
    // START (32), the sequence's messages (40 to 42) and sign-in closed (62): each once, in order.
    EXPECT_EQ(day.proIds(), (QStringList{"32", "40", "41", "42", "62"}));
}

TEST_F(RaceFaultsTest, EndOfSequenceWritesLostWithTheServerAreWrittenAfterTheReconnectInOrderOnce)
{
    RaceDay day("faults_gone");
    QStringList shown;
    QObject::connect(&day.conns.RaceWork, &TDBWorkQueue::connectionLost, [&](const QString& t) { shown << t; });
    QObject::connect(&day.conns.RaceWork, &TDBWorkQueue::connectionRestored, [&] { shown << "back"; });
    day.start();
    day.runSeconds(kSequenceSeconds - 31);   // both flights started, the recall window of the last open
    ASSERT_TRUE(day.conns.RaceWork.WaitIdle(10000));
    {
        testsupport::HungServer gone;
        day.runSeconds(31);                  // the end of the sequence: status, start times, message 62
        // The first write times out and the connection is given up: the outage is told.
        ASSERT_TRUE(pumpUntil([&] { return !shown.isEmpty(); })) << "no outage reported";
        EXPECT_TRUE(day.conns.RaceWork.Stalled());
    }
    ASSERT_TRUE(day.conns.RaceWork.WaitIdle(15000));
    ASSERT_TRUE(pumpUntil([&] { return shown.contains("back"); }));
    EXPECT_EQ(day.value("SELECT racStatus FROM tblraces WHERE racID = 1"), "started");
    EXPECT_EQ(day.value("SELECT racNotes FROM tblraces WHERE racID = 1"), "AT.S4.");
    EXPECT_EQ(day.value("SELECT GROUP_CONCAT(fstFlight, '=', fstStartTime ORDER BY fstFlight) FROM tblflightstarts "
                        "WHERE fstRace = 1 AND fstStartTime IS NOT NULL"),
              "1=14:03:10,2=14:06:10");
    EXPECT_EQ(day.proIds(), (QStringList{"32", "40", "41", "42", "62"}));
}

TEST_F(RaceFaultsTest, EachFlightStartIsStoredWhenItHappens)
{
    // Kestrel ending between the first start and the end of the sequence keeps what it started:
    // the start and a status string that offers the race for recovery at the next start-up.
    RaceDay day("faults_first");
    day.start();
    day.runSeconds(3 * 60 + 11);
    ASSERT_TRUE(day.conns.RaceWork.WaitIdle(10000));
    EXPECT_EQ(day.value("SELECT fstStartTime FROM tblflightstarts WHERE fstRace = 1 AND fstFlight = 1"), "14:03:10");
    EXPECT_EQ(day.value("SELECT COUNT(*) FROM tblflightstarts WHERE fstRace = 1 AND fstFlight = 2 AND fstStartTime IS NOT NULL"),
              "0");
    const QString notes = day.value("SELECT racNotes FROM tblraces WHERE racID = 1");
    TRaceRecord stored;
    stored.LoadRacNote(notes, false);
    EXPECT_TRUE(stored.HasActualStarts()) << notes.toStdString();
    EXPECT_EQ(stored.GetRaceStatus(), 3);
}

TEST_F(RaceFaultsTest, AStatementOnAHungServerEndsWithALostConnection)
{
    // Without read and write time-outs this statement would wait for as long as the server hangs.
    testsupport::TestDatabase db("faults_read");
    Connection c;
    ConnectionParams p = testsupport::ConnectionParamsFor(db);
    p.readTimeout = 1;
    p.writeTimeout = 1;
    c.setParams(p);
    c.open();
    testsupport::HungServer hung;
    try {
        c.select("SELECT COUNT(*) FROM tblraces");
        ADD_FAILURE() << "the statement came back from a stopped server";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.isLostConnection()) << e.what();
    }
}

TEST_F(RaceFaultsTest, AWriteHeldByALockedRowWaitsAndTheWritesBehindItKeepTheirOrder)
{
    RaceDay day("faults_lock");
    struct LevelBack {
        int level = LogLevel();
        ~LevelBack() { SetLogLevel(level); }
    } levelBack;
    SetLogLevel(3);
    const auto logText = [this] { return folder.read("logs/PRO-RaceControl.log"); };
    {
        testsupport::RowLock lock(*day.db, "tblraces", "racID = 1");
        ASSERT_TRUE(lock.held());
        day.state.SetDBRaceStatus("abandoned");
        day.dm2->SetTxMsgRec(92, "has been *** ABANDONED ***");
        // The status write times out on the lock and is tried again; the message waits behind it.
        ASSERT_TRUE(pumpUntil([&] { return day.conns.RaceWork.Stalled(); }));
        EXPECT_TRUE(day.proIds().isEmpty());
        // The log says the write waits, not that it was done.
        EXPECT_TRUE(logText().contains("to (abandoned), `RacNote` detailed status to " + day.races.ThisRace.sRacNote +
                                       " - queued for tblraces"))
            << logText().toStdString();
        EXPECT_FALSE(logText().contains("UPDATED tblraces ok"));
        EXPECT_FALSE(logText().contains("written: race status abandoned"));
    }
    ASSERT_TRUE(day.conns.RaceWork.WaitIdle(15000));
    EXPECT_EQ(day.value("SELECT racStatus FROM tblraces WHERE racID = 1"), "abandoned");
    EXPECT_EQ(day.proIds(), QStringList{"92"});
    EXPECT_TRUE(logText().contains("written: race status abandoned (after waiting for the server)")) << logText().toStdString();
}

TEST_F(RaceFaultsTest, ATapThatReadsTheHungServerHoldsNeitherTheSignalsNorTheWindow)
{
    // The officer asks for something that reads on the window's connection while the server hangs:
    // the race seconds (given by a window-thread timer, as the clock posts them) keep coming during
    // the wait with the same lamps, horns and sounds as with a healthy server, and the window tells
    // the officer within a moment that the database is not answering.
    std::map<int, QString> healthy;
    {
        RaceDay day("faults_tapok");
        day.start();
        day.runSeconds(kSequenceSeconds);
        healthy = day.rec.byTick();
    }
    RaceDay day("faults_tap");
    QStringList shown;
    QObject::connect(&day.conns, &TDBSession::errorRaised, [&](const QString& t) { shown << t; });
    day.start();
    day.runSeconds(3 * 60);   // ten seconds before flight 1's start
    ASSERT_TRUE(day.conns.RaceWork.WaitIdle(10000));
    QTimer seconds;
    seconds.setInterval(10);
    QObject::connect(&seconds, &QTimer::timeout, [&] {
        if (day.tick < kSequenceSeconds)
            day.runSeconds(1);
    });
    {
        testsupport::HungServer hung;
        ASSERT_TRUE(hung.hung());
        seconds.start();
        platform::DbRows rows;
        EXPECT_FALSE(day.conns.SelectWithRetries("SELECT COUNT(*) FROM tblraces", {}, rows));
        seconds.stop();
    }
    EXPECT_GT(day.tick, 3 * 60 + 10) << "flight 1's start second did not come while the tap waited";
    std::map<int, QString> hungSoFar = day.rec.byTick();
    std::map<int, QString> healthySoFar(healthy.begin(), healthy.upper_bound(day.tick));
    EXPECT_EQ(hungSoFar, healthySoFar);
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.front(), TDBSession::WaitingText());
    ASSERT_TRUE(day.conns.RaceWork.WaitIdle(15000));
}

TEST_F(RaceFaultsTest, ATapWaitsForAHungServerOnceAndTheNextTapReconnectsBeforeItReads)
{
    testsupport::TestDatabase db("faults_once");
    TDBConnections conns;
    conns.SetPause(TPause::None());
    ConnectionParams p = testsupport::ConnectionParamsFor(db);
    p.readTimeout = 1;
    p.writeTimeout = 1;
    p.connectTimeout = 1;
    conns.DB1.setParams(p);
    conns.DB1.open();
    int sent = 0;
    conns.DB1.setTraceHook([&](const QString&) { ++sent; });
    platform::DbRows rows;
    int sentInTheTap = 0;
    {
        testsupport::HungServer hung;
        ASSERT_TRUE(hung.hung());
        EXPECT_FALSE(conns.SelectWithRetries("SELECT COUNT(*) FROM tblraces", {}, rows));
        EXPECT_TRUE(conns.ServerNotAnswering());
        EXPECT_TRUE(conns.FailureText().startsWith(TDBSession::NotAnsweringText())) << conns.FailureText().toStdString();
        // The rest of the same tap asks the server nothing more (and so waits for nothing).
        sentInTheTap = sent;
        qint64 count = 0;
        EXPECT_FALSE(conns.RunTmpQry("SELECT 1", count));
        EXPECT_FALSE(conns.DoReconnect(conns.DB1));
        EXPECT_EQ(sent, sentInTheTap);
    }
    // The next tap, once the server answers again: the lost connection is replaced, then the read
    // runs once.
    QCoreApplication::processEvents();
    EXPECT_FALSE(conns.ServerNotAnswering());
    ASSERT_TRUE(conns.SelectWithRetries("SELECT COUNT(*) FROM tblraces", {}, rows));
    EXPECT_EQ(sent, sentInTheTap + 1);
    EXPECT_TRUE(conns.DB1.isConnected());
    conns.DB1.setTraceHook({});
}
