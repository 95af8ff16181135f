// Message link benchmark, on the private test server (RACEDAY_TEST_DB_*):
//  1. one message end to end: Kestrel composes and writes it, the scripted sign-on station, polling
//     every 50 ms, reads it and writes its answer; against the same done with plain Connector/C
//     statements on the same 50 ms ticks;
//  2. one idle poll of Kestrel's (nothing new in so_info) against a plain Connector/C select;
//  3. one message write against a plain Connector/C insert.
// Each figure is printed as min / median / max with its baseline from the same run and the ratio.
// Aims (exit code 1 when missed):
//   - end to end, the link adds under 10 ms to the plain statements (medians): a message waits
//     for the station's poll, not for the link (it added under 1 ms, quiet and beside eight busy
//     loops);
//   - the worst idle poll and the worst message write under 100 ms: both run on Kestrel's window
//     thread (a poll every interval, a write at a signal or a tap), and a tenth of a second is the
//     longest a tap can wait and still feel immediate. A deadline on the wall clock, as the tap's
//     wait is, which takes in the server's work as well as the link's: the worst of each measured
//     6-12 ms quiet and beside eight busy loops, as the plain statements' worst did, so it holds
//     with eight times that to spare.
//   bench_msglink [--quick]
#include "bench/benchutil.h"
#include "kestrelcore/dbconnections.h"
#include "kestrelcore/dm2.h"
#include "shared/appdir.h"
#include "shared/log.h"
#include "tests/support/dbsupport.h"
#include "tests/support/tempfolder.h"
#include "tests/support/testdatabase.h"
#include "tools/signonstandin/signonstandin.h"

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mysql.h>
#include <thread>
#include <vector>

namespace {

using bench::Clock;
using bench::ms;


// Plain Connector/C: text statements, no retries, no records.
class Plain {
public:
    explicit Plain(const testsupport::TestDatabase& db)
    {
        c_ = bench::plainConnect(db);
    }
    ~Plain() { mysql_close(c_); }
    Plain(const Plain&) = delete;
    Plain& operator=(const Plain&) = delete;

    void exec(const char* sql)
    {
        if (mysql_query(c_, sql) != 0)
            std::fprintf(stderr, "plain statement failed: %s\n", mysql_error(c_));
    }
    // Returns the rows' first column.
    std::vector<long> select(const char* sql)
    {
        std::vector<long> ids;
        if (mysql_query(c_, sql) != 0)
            return ids;
        if (MYSQL_RES* r = mysql_store_result(c_)) {
            while (MYSQL_ROW row = mysql_fetch_row(r))
                ids.push_back(std::atol(row[0]));
            mysql_free_result(r);
        }
        return ids;
    }

private:
    MYSQL* c_;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});   // the modules' debug lines
    if (!testsupport::ServerParams::fromEnvironment().available()) {
        std::fprintf(stderr, "no private database server (RACEDAY_TEST_DB_*): nothing measured\n");
        return 1;
    }
    const bool quick = bench::quickRun(argc, argv);
    testsupport::TempProgramFolder folder;
    SetAppDir(folder.path());
    SetLogLevel(1);
    testsupport::TestDatabase db("benchmsglink");

    TDBConnections conns;
    conns.DB2.setParams(testsupport::ConnectionParamsFor(db));
    conns.DB2.open();
    struct Race final : LinkRacePort {
        msglink::TProMsgRace race;
        msglink::TProMsgRace ThisRace() override { return race; }
        QString RaceClockText() override { return QStringLiteral("00:00:00"); }
        bool KlaxonIsOn() override { return false; }
    } thisRace;
    TDM2 dm2(conns, thisRace);
    msglink::TProMsgRace& race = thisRace.race;
    race.sRaceName = "Race 2";
    race.sEventName = "Spring Series";
    race.sStartTime = "14:30";
    race.sEventHashStr = msglink::EventHashStr(race.sRaceName, race.sEventName, race.sStartTime);
    race.sRacNote = "A..-1.";
    platform::Connection soDb("SignOn");
    soDb.setParams(testsupport::ConnectionParamsFor(db));
    soDb.open();
    SignOnStandIn station(soDb);
    station.Announce();
    dm2.MsgPollTimerTimer();   // baseline

    Plain kestrel(db), signOn(db);
    constexpr int kPollMs = 50;
    const int kMessages = quick ? 5 : 30;

    // 1. end to end
    std::vector<double> link, plain;
    const auto origin = Clock::now();
    long seen = 0;
    for (int i = 0; i < kMessages; ++i) {
        // start at varying phases of the poll period; the reader handles rows only on its ticks
        bench::waitForTick(origin, 7);
        auto t0 = Clock::now();
        dm2.SetTxMsgRec(12, QString());
        do
            bench::waitForTick(origin, kPollMs);
        while (station.Tick() == 0);
        link.push_back(ms(Clock::now() - t0));

        seen = station.ProLastID;
        bench::waitForTick(origin, 7);
        t0 = Clock::now();
        kestrel.exec("INSERT INTO pro_info (uiMsgID, uiMsgInfo, uiBigStuff) VALUES "
                     "(12, 'Race 2#Spring Series#14:30', 'Next Event: Race 2 Spring Series 14:30')");
        for (;;) {
            bench::waitForTick(origin, kPollMs);
            const std::string q = "SELECT uiID, uiMsgID, uiMsgInfo, uiBigStuff, uiLastUpdated FROM pro_info WHERE uiID > " +
                                  std::to_string(seen) + " ORDER BY uiID LIMIT 50";
            const auto ids = signOn.select(q.c_str());
            if (!ids.empty()) {
                seen = ids.back();
                signOn.exec("INSERT INTO so_info (uiMsgID, uiMsgInfo, uiBigStuff) VALUES "
                            "(12, 'Race 2 Set as next', 'Spring Series: Race 2 14:30')");
                break;
            }
        }
        plain.push_back(ms(Clock::now() - t0));
        station.ProLastID = int(seen);   // the plain row is not the station's to answer
    }
    dm2.MsgPollTimerTimer();   // take every answer, so the idle polls below find nothing new

    // 2. idle poll
    const int kPolls = quick ? 30 : 300;
    std::vector<double> idle, idlePlain;
    const std::string idleSql = "SELECT uiID, uiMsgID, uiMsgInfo, uiBigStuff, uiLastUpdated FROM so_info WHERE uiID > " +
                                std::to_string(dm2.SoLastID) + " ORDER BY uiID LIMIT 50";
    for (int i = 0; i < kPolls; ++i) {
        auto t0 = Clock::now();
        dm2.MsgPollTimerTimer();
        idle.push_back(ms(Clock::now() - t0));
        t0 = Clock::now();
        kestrel.select(idleSql.c_str());
        idlePlain.push_back(ms(Clock::now() - t0));
    }

    // 3. one message written
    const int kWrites = quick ? 20 : 200;
    std::vector<double> write, writePlain;
    for (int i = 0; i < kWrites; ++i) {
        auto t0 = Clock::now();
        dm2.SetTxMsgRec(22, QString());
        write.push_back(ms(Clock::now() - t0));
        t0 = Clock::now();
        kestrel.exec("INSERT INTO pro_info (uiMsgID, uiMsgInfo, uiBigStuff) VALUES (22, 'Race 2#Spring Series#14:30', '')");
        writePlain.push_back(ms(Clock::now() - t0));
    }

    std::printf("message link, poll interval %d ms (%d messages, %d idle polls, %d writes)\n", kPollMs, kMessages,
                kPolls, kWrites);
    auto report = [](const char* what, const std::vector<double>& ours, const std::vector<double>& base) {
        const bench::Stats a = bench::summary(ours), b = bench::summary(base);
        std::printf(" %s\n", what);
        bench::print("message link", a);
        bench::print("plain Connector/C (baseline)", b);
        std::printf("  ratio link / plain (medians): %.2f\n", bench::ratio(a.median, b.median));
        return std::pair{a, b};
    };
    const auto [e2e, e2ePlain] = report("compose -> sign-on station handled (end to end)", link, plain);
    const auto [poll, pollPlain] = report("one idle poll of so_info", idle, idlePlain);
    const auto [written, writtenPlain] = report("one message written to pro_info", write, writePlain);
    bench::Aims aim;
    aim("end to end, the link adds under 10 ms to the plain statements", e2e.median - e2ePlain.median < 10.0);
    aim("the worst idle poll under 100 ms", poll.max < 100.0);
    aim("the worst message write under 100 ms", written.max < 100.0);
    return aim.exitCode();
}
