// Results grid benchmark, on the private test server (RACEDAY_TEST_DB_*), with a race of 300
// entries. Timed in the same run, interleaved:
//   fill     the results window's grid filled from the score sheet already read (the session's LoadRecordsToGrid)
//   bare     a bare QStandardItemModel filled with the same rows and columns (the baseline)
//   reload   the window's whole reload: the score sheet read again, the grid filled, sort and
//            search applied (what the race officer waits for; aim under 20 ms, warned at 200 ms)
// Prints min/median/max of each and the ratio fill/bare.
#include "bench/benchutil.h"
#include "kestrelcore/dm1.h"
#include "results/results.h"
#include "shared/timeutils.h"
#include "tests/support/dbsupport.h"
#include "tests/support/testdatabase.h"

#include <QApplication>
#include <QStandardItemModel>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using bench::Clock;
using bench::ms;

struct Officer final : RaceOfficerPort {
    bool ConfirmYesNo(const QString&) override { return false; }
    bool ConfirmShortenCourse(const QStringList&) override { return false; }
};

// The race clock runs; nothing else is asked while the grid reloads.
struct Program final : results::ResultsProgramPort {
    bool RaceTimerRuns() override { return true; }
    bool EligibleInfo(const QString&, const QString&, std::vector<QStringList>&) override { return false; }
    bool IsFlightActive(int) override { return true; }
    QString FlightCaption(int) override { return {}; }
    int ActiveRaces() override { return 0; }
};

struct Stats {
    double min, median, max;
};
Stats stats(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2], v.back()};
}

void print(const char* name, const Stats& s)
{
    std::printf("  %-7s min %7.3f  median %7.3f  max %7.3f ms\n", name, s.min, s.median, s.max);
}

// The baseline: every field of every row into a bare item model.
int fillBare(platform::ClientDataSet& cds, QStandardItemModel& model)
{
    const QStringList fields = cds.fieldNames();
    model.clear();
    model.setColumnCount(int(fields.size()));
    int r = 0;
    for (cds.first(); !cds.eof(); cds.next(), ++r) {
        QList<QStandardItem*> items;
        items.reserve(fields.size());
        for (const QString& f : fields)
            items << new QStandardItem(cds.asString(f));
        model.appendRow(items);
    }
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const auto server = testsupport::ServerParams::fromEnvironment();
    if (!server.available()) {
        std::fprintf(stderr, "no private database server (source the RACEDAY_TEST_DB_* settings)\n");
        return 1;
    }
    testsupport::TestDatabase db("benchres");
    const QDate day(2026, 6, 13);
    db.exec("INSERT INTO tblracescoresheet (rcsEventName, rcsDate, rcsRaceNumber, rcsSeries, rcsStartPosition,"
            " rcsClass, rcsSailNumber, rcsHelmName, rcsSignedOn, rcsStarted, rcsCrewName, rcsClub, rcsLaps, rcsPosition)"
            " SELECT 'Spring Series', '2026-06-13', 1, IF(seq % 2, 'A', 'B'), 1 + seq % 2, CONCAT('CLASS', seq % 7),"
            " CONCAT(1000 + seq), CONCAT('Helm number ', seq), 1, 1, CONCAT('Crew ', seq), 'Club', seq % 3,"
            " IF(seq <= 100, CAST(seq AS CHAR), NULL) FROM seq_1_to_300");

    Officer officer;
    TDM1 dm1(officer);
    DM1 = &dm1;
    dm1.DBConnections.SetPause(TPause::None());
    dm1.DBConnections.DB1.setParams(testsupport::ConnectionParamsFor(db));
    dm1.DBConnections.DB1.open();
    TRaceRecord race;
    race.sEventName = "Spring Series";
    race.iRaceNumber = 1;
    race.dDateTime = QDateTime(day, QTime(14, 0));
    race.sSQLDate = "2026-06-13";
    race.aFlights[1] = "A";
    race.aFlights[2] = "B";
    race.SetRaceStatus(rsInProgress);
    dm1.RaceRecords.ThisRace = race;
    dm1.RaceRecords.RaceRecs[1] = race;
    dm1.RaceRecords.ThisRaceNum = 1;
    dm1.RaceModel.FlightHasStarted = true;

    TResults win(dm1, std::make_unique<Program>());
    win.actnLoadScoreSheetExecute();
    if (win.Model()->RowCount() != 300) {
        std::fprintf(stderr, "expected 300 rows, got %d\n", win.Model()->RowCount());
        return 1;
    }
    platform::ClientDataSet& cds = dm1.ScoreSheet.cds_scoresheet;
    QStandardItemModel bare;

    std::vector<double> fill, baseline, reload;
    const int rounds = argc > 1 ? std::max(10, std::atoi(argv[1])) : 100;
    for (int i = -5; i < rounds; ++i) {   // five warm-up rounds
        auto t0 = Clock::now();
        win.Session().LoadRecordsToGrid();
        auto t1 = Clock::now();
        const int n = fillBare(cds, bare);
        auto t2 = Clock::now();
        win.actnLoadScoreSheetExecute();
        auto t3 = Clock::now();
        if (n != 300 || win.Model()->RowCount() != 300)
            std::fprintf(stderr, "round %d: rows %d/%d\n", i, n, win.Model()->RowCount());
        if (i >= 0) {
            fill.push_back(ms(t1 - t0));
            baseline.push_back(ms(t2 - t1));
            reload.push_back(ms(t3 - t2));
        }
    }
    const Stats f = stats(fill), b = stats(baseline), r = stats(reload);
    std::printf("results grid with 300 entries (%d rounds)\n", rounds);
    print("fill", f);
    print("bare", b);
    print("reload", r);
    std::printf("  ratio    fill/bare %.2fx (median)\n", b.median > 0 ? f.median / b.median : 0.0);
    std::printf("  reload   median %.3f ms (aim: under 20 ms; warned above 200 ms)\n", r.median);
    DM1 = nullptr;
    return 0;
}
