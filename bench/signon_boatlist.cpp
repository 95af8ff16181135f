// The sign-on window's boat list read from the database: an event of 5,000 boats, read as the
// station reads it when race control selects a race, from a boats table that holds only those
// 5,000 and from one that holds 55,000 (the event's and 50,000 of ten other events); and, the
// baseline, the same rows of the big table read the way a developer would write it: a plain
// Connector/C query joining the event's boat places to their boats and classes, its rows put into
// the same list. All three are read in the same run, interleaved. Prints min/median/max of each and
// the ratios of the medians. Aims (exit code 1 when missed): every read brings the event's 5,000
// boats; the station's read of the big table costs at most 2.5x the plain read of the same rows
// (it reads two more columns, the search text and the event, through its dataset on the call
// runner's thread: about 2x; a plan that walked the boats of the table, or a client that copied or
// looked up each row more than once, goes beyond it); and at most 1.5x its own read of the small
// table. Both against peers in the same run, the plain read and the station's own read of a small
// table, so they hold from machine to machine: measured 1.5-2.2x and 0.9-1.3x, quiet and beside
// eight busy loops.
#include "bench/benchutil.h"
#include "signon/core/dm1.h"
#include "tests/support/dbsupport.h"
#include "tests/support/testdatabase.h"

#include <QCoreApplication>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using bench::Clock;
using bench::median;
using bench::ms;

constexpr int kEventBoats = 5000;

// Seven classes; boats 1..`boats`, the first 5,000 in "Club Series", each other one in one of ten
// other events.
void seed(testsupport::TestDatabase& db, int boats)
{
    db.exec(QStringLiteral(R"(
SET SESSION max_recursive_iterations = 1000000;
INSERT INTO tblclasses (clsName, clsCrew) VALUES ('GP 14', 2), ('Laser', 1), ('Topper', 1), ('Solo', 1),
  ('RS 200', 2), ('ILCA 6', 1), ('Mirror', 2);
INSERT INTO tblevents (evtName, evtSignOn) VALUES ('Club Series', 0);
INSERT INTO tblevents (evtName, evtSignOn)
  WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10) SELECT CONCAT('Other ', i), 0 FROM n;
INSERT INTO tblboats (boaClass, boaSailNumber, boaHelmName, boaCrewName, boaClub)
  WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)
  SELECT (SELECT MIN(clsID) FROM tblclasses) + i %% 7, CAST(100 + i * 7 AS CHAR), CONCAT('Helm ', i),
         CONCAT('Crew ', i), CONCAT('Club ', i %% 13) FROM n;
INSERT INTO tblboatplaces (bplBoat, bplEvent)
  SELECT b.boaID, e.evtID FROM tblboats b JOIN tblevents e
      ON e.evtName = 'Club Series' AND b.boaID - (SELECT MIN(boaID) FROM tblboats) < %2;
)")
                .arg(boats)
                .arg(kEventBoats)
                .replace(QStringLiteral("%%"), QStringLiteral("%")));
}

const char* const kEvent = "Club Series";

struct Station {
    std::unique_ptr<testsupport::TestDatabase> db;
    std::unique_ptr<plover::TDM1> dm;
    size_t read()
    {
        dm->RaceRecords.ThisRace.sEventName = QString::fromLatin1(kEvent);
        return dm->RaceRecords.ReadBoatPlaces().size();
    }
};

// The baseline: the event's boats read with Connector/C alone, into the same list.
class PlainRead {
public:
    explicit PlainRead(const testsupport::TestDatabase& db) : conn_(bench::plainConnect(db)) {}
    ~PlainRead() { mysql_close(conn_); }
    PlainRead(const PlainRead&) = delete;
    PlainRead& operator=(const PlainRead&) = delete;

    size_t read()
    {
        std::vector<plover::TBoatPlace> boats;
        const std::string event(kEvent);
        std::string escaped(event.size() * 2 + 1, '\0');
        escaped.resize(mysql_real_escape_string(conn_, escaped.data(), event.c_str(), event.size()));
        const std::string sql =
            "SELECT c.clsName, b.boaHelmName, b.boaSailNumber, b.boaCrewName, b.boaClub FROM tblevents e "
            "JOIN tblboatplaces p ON p.bplEvent = e.evtID JOIN tblboats b ON b.boaID = p.bplBoat "
            "JOIN tblclasses c ON c.clsID = b.boaClass WHERE e.evtName = '" + escaped + "' ORDER BY c.clsName, b.boaHelmName";
        if (mysql_real_query(conn_, sql.c_str(), sql.size()) != 0) {
            std::fprintf(stderr, "plain read failed: %s\n", mysql_error(conn_));
            return 0;
        }
        MYSQL_RES* res = mysql_store_result(conn_);
        if (!res)
            return 0;
        auto text = [](const char* v) { return v ? QString::fromUtf8(v) : QString(); };
        while (MYSQL_ROW row = mysql_fetch_row(res)) {
            plover::TBoatPlace b;
            b.cls = text(row[0]);
            b.helm = text(row[1]);
            b.sailNumber = text(row[2]);
            b.crew = text(row[3]);
            b.club = text(row[4]);
            boats.push_back(b);
        }
        mysql_free_result(res);
        return boats.size();
    }

private:
    MYSQL* conn_;
};

Station station(const char* tag, int boats)
{
    Station s;
    s.db = std::make_unique<testsupport::TestDatabase>(QString::fromLatin1(tag));
    seed(*s.db, boats);
    s.dm = std::make_unique<plover::TDM1>();
    s.dm->DB1.setParams(testsupport::ConnectionParamsFor(*s.db));
    s.dm->DB1.open();
    return s;
}

void print(const char* name, std::vector<double> v)
{
    const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    std::printf("  %-40s min %8.3f ms  median %8.3f ms  max %8.3f ms\n", name, *lo, median(v), *hi);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (!testsupport::ServerParams::fromEnvironment().available()) {
        std::fprintf(stderr, "bench_signon_boatlist: no private server (RACEDAY_TEST_DB_*)\n");
        return 1;
    }
    Station small = station("bench_boats_small", kEventBoats);
    Station big = station("bench_boats_big", 55000);
    PlainRead plain(*big.db);

    const int runs = bench::quickRun(argc, argv) ? 3 : 15;   // after a warm-up run of each
    std::vector<double> smallMs, bigMs, plainMs;
    size_t smallRead = 0, bigRead = 0, plainRead = 0;
    for (int run = 0; run <= runs; ++run) {
        const auto t0 = Clock::now();
        smallRead = small.read();
        const auto t1 = Clock::now();
        bigRead = big.read();
        const auto t2 = Clock::now();
        plainRead = plain.read();
        const auto t3 = Clock::now();
        if (run > 0) {
            smallMs.push_back(ms(t1 - t0));
            bigMs.push_back(ms(t2 - t1));
            plainMs.push_back(ms(t3 - t2));
        }
    }
    std::printf("The boat list of an event of %d boats (%d runs after a warm-up run):\n", kEventBoats, runs);
    print("plain Connector/C read, 55,000 (baseline)", plainMs);
    print("station, from a table of 55,000 boats", bigMs);
    print("station, from a table of 5,000 boats", smallMs);
    const double toPlain = median(bigMs) / std::max(median(plainMs), 1e-6);
    const double growth = median(bigMs) / std::max(median(smallMs), 1e-6);
    std::printf("  ratios of medians: station / plain read (55,000) %.2f; station 55,000 / 5,000 %.2f\n", toPlain, growth);
    bench::Aims aim;
    aim("every read brought the event's " + std::to_string(kEventBoats) + " boats (" + std::to_string(smallRead) + ", "
            + std::to_string(bigRead) + ", " + std::to_string(plainRead) + ")",
        smallRead == size_t(kEventBoats) && bigRead == size_t(kEventBoats) && plainRead == size_t(kEventBoats));
    aim("the station's read costs at most 2.5x the plain read of the same rows", toPlain <= 2.5);
    aim("55,000 boats in the table cost the station at most 1.5x of 5,000", growth <= 1.5);
    return aim.exitCode();
}
