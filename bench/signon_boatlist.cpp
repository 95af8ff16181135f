// The sign-on window's boat list read from the database: an event of 5,000 boats, read as the
// station reads it when race control selects a race, from a boats table that holds only those
// 5,000 (the baseline) and from one that holds 55,000 (the event's and 50,000 of ten other events).
// Both are read in the same run, interleaved. Prints min/median/max of each and the ratio of the
// medians. Aim (exit code 1 when missed): the big table costs at most 1.5x the small one (a read
// that walked every boat of the table would cost several times more).
#include "bench/benchutil.h"
#include "signon/core/dm1.h"
#include "tests/support/dbsupport.h"
#include "tests/support/testdatabase.h"

#include <QCoreApplication>
#include <cstdio>
#include <memory>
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

struct Station {
    std::unique_ptr<testsupport::TestDatabase> db;
    std::unique_ptr<plover::TDM1> dm;
    size_t read()
    {
        dm->RaceRecords.ThisRace.sEventName = QStringLiteral("Club Series");
        return dm->RaceRecords.ReadBoatPlaces().size();
    }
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

    const int runs = 9;   // after a warm-up run of each
    std::vector<double> smallMs, bigMs;
    size_t smallRead = 0, bigRead = 0;
    for (int run = 0; run <= runs; ++run) {
        const auto t0 = Clock::now();
        smallRead = small.read();
        const auto t1 = Clock::now();
        bigRead = big.read();
        const auto t2 = Clock::now();
        if (run > 0) {
            smallMs.push_back(ms(t1 - t0));
            bigMs.push_back(ms(t2 - t1));
        }
    }
    std::printf("The boat list of an event of %d boats (%d runs after a warm-up run):\n", kEventBoats, runs);
    print("from a table of 5,000 boats (baseline)", smallMs);
    print("from a table of 55,000 boats", bigMs);
    const double ratio = median(bigMs) / std::max(median(smallMs), 1e-6);
    std::printf("  ratio of medians (55,000 / 5,000): %.2f\n", ratio);
    bool met = true;
    const bool same = smallRead == size_t(kEventBoats) && bigRead == size_t(kEventBoats);
    std::printf("  aim: both read the event's %d boats (%zu, %zu) -> %s\n", kEventBoats, smallRead, bigRead,
                same ? "met" : "NOT met");
    met &= same;
    std::printf("  aim: 55,000 boats in the table cost at most 1.5x of 5,000 -> %s\n", ratio <= 1.5 ? "met" : "NOT met");
    met &= ratio <= 1.5;
    return met ? 0 : 1;
}
