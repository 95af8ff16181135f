// Results grid benchmark, on the private test server (RACEDAY_TEST_DB_*), with a race of 30, 300
// and 3,000 entries. Timed in the same run, interleaved:
//   fill     the results window's grid filled from the score sheet already read (the session's LoadRecordsToGrid)
//   plain    a plain QAbstractTableModel (every field of every row as text, one reset, a view on
//            it) filled from the same rows: the baseline
//   reload   the window's whole reload: the score sheet read again, the grid filled, sort and
//            search applied (what the race officer waits for)
// Prints min/median/max of each and the ratio fill/plain, and of the reload its processor time
// (this process's, all its threads: the score sheet is read on the database call runner's thread).
// Aims (exit code 1 when missed): every round shows all the entries; the reload of 300 entries (a
// large open meeting) under 20 ms of processor time in its median: the officer's finish or code
// tap is back on the grid in about one screen frame; and under 50 ms in its worst round, which is
// what the officer feels: an officer entering a close finish never sees a tap wait (a twentieth of
// a second is below what a finger notices). Processor time, which holds from machine to machine
// and beside other programs, where the wall clock's worst is the time they held the processor and
// the server's threads: measured median 3-6 ms and worst 6-10 ms, quiet and beside eight busy
// loops (the wall clock's worst went past 50 ms there), three and five times inside the bounds for
// a slower club PC. They are bounds on what the officer feels, and catch a reload that grows
// several times over on this side (tried: 16 ms more processor work in each reload, a
// median of 21 ms: the median's bound failed). They do not catch a reload that reads the
// sheet twice (tried: the reload's processor time went 4.9 to 5.1 ms in its median, its wall
// clock 5.8 to 6.6 ms): the read costs this side little, and the server's own work, the same for
// any client, is left to bench_db_dataset.
//   bench_results_reload [rounds] [--quick]
#include "bench/benchutil.h"
#include "kestrelcore/dm1.h"
#include "kestrelcore/race.h"
#include "results/core/dm4.h"
#include "results/results.h"
#include "shared/timeutils.h"
#include "tests/support/dbsupport.h"
#include "tests/support/kestrel/switchableports.h"
#include "tests/support/testdatabase.h"

#include <QApplication>
#include <QAbstractTableModel>
#include <QTableView>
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
    bool ConfirmAbandon() override { return false; }
};

// The baseline: every field of every row as text, put into the model in one reset.
class PlainRows final : public QAbstractTableModel {
public:
    int fill(platform::ClientDataSet& cds)
    {
        const QStringList fields = cds.fieldNames();
        std::vector<QStringList> rows;
        rows.reserve(size_t(cds.recordCount()));
        for (cds.first(); !cds.eof(); cds.next()) {
            QStringList row;
            row.reserve(fields.size());
            for (const QString& f : fields)
                row << cds.asString(f);
            rows.push_back(std::move(row));
        }
        cds.first();
        beginResetModel();
        cols_ = int(fields.size());
        rows_ = std::move(rows);
        endResetModel();
        return int(rows_.size());
    }
    int rowCount(const QModelIndex& = {}) const override { return int(rows_.size()); }
    int columnCount(const QModelIndex& = {}) const override { return cols_; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        return role == Qt::DisplayRole ? QVariant(rows_[size_t(index.row())][index.column()]) : QVariant();
    }

private:
    std::vector<QStringList> rows_;
    int cols_ = 0;
};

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
    // the race's entries: `n` helms, a third of them with a position
    auto enter = [&db](int n) {
        db.exec("DELETE FROM tblracescoresheet");
        db.exec(QStringLiteral(
                    "INSERT INTO tblracescoresheet (rcsEventName, rcsDate, rcsRaceNumber, rcsSeries, rcsStartPosition,"
                    " rcsClass, rcsSailNumber, rcsHelmName, rcsSignedOn, rcsStarted, rcsCrewName, rcsClub, rcsLaps, rcsPosition)"
                    " SELECT 'Spring Series', '2026-06-13', 1, IF(seq % 2, 'A', 'B'), 1 + seq % 2, CONCAT('CLASS', seq % 7),"
                    " CONCAT(1000 + seq), CONCAT('Helm number ', seq), 1, 1, CONCAT('Crew ', seq), 'Club', seq % 3,"
                    " IF(seq <= %2, CAST(seq AS CHAR), NULL) FROM seq_1_to_%1")
                    .arg(n)
                    .arg(n / 3));
    };

    Officer officer;
    TDM1 dm1;
    testsupport::SwitchableBox noBox;
    testsupport::SwitchableLink noLink;
    TRace raceUnderWay(dm1, noBox, noLink, officer);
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

    TDM4 dm4(dm1.DBConnections);
    TResults win(dm1, raceUnderWay, dm4, std::make_unique<Program>());
    platform::ClientDataSet& cds = dm1.ScoreSheet.cds_scoresheet;
    PlainRows plain;
    QTableView plainView;   // the model has a view, as the window's has
    plainView.setModel(&plain);

    const int rounds = bench::quickRun(argc, argv) ? 10 : argc > 1 ? std::max(10, std::atoi(argv[1])) : 100;
    bench::Aims aim;
    bool allShown = true;
    for (const int n : {30, 300, 3000}) {
        enter(n);
        win.actnLoadScoreSheetExecute();
        if (win.Model()->RowCount() != n) {
            std::fprintf(stderr, "expected %d rows, got %d\n", n, win.Model()->RowCount());
            return 1;
        }
        std::vector<double> fill, baseline, reload, reloadCpu;
        const int count = n >= 3000 ? std::max(10, rounds / 5) : rounds;
        for (int i = -5; i < count; ++i) {   // five warm-up rounds
            auto t0 = Clock::now();
            win.Session().LoadRecordsToGrid();
            auto t1 = Clock::now();
            const int rows = plain.fill(cds);
            auto t2 = Clock::now();
            const double c2 = bench::processCpuMs();
            win.actnLoadScoreSheetExecute();
            const double c3 = bench::processCpuMs();
            auto t3 = Clock::now();
            if (rows != n || win.Model()->RowCount() != n) {
                std::fprintf(stderr, "round %d: rows %d/%d\n", i, rows, win.Model()->RowCount());
                allShown = false;
            }
            if (i >= 0) {
                fill.push_back(ms(t1 - t0));
                baseline.push_back(ms(t2 - t1));
                reload.push_back(ms(t3 - t2));
                reloadCpu.push_back(c3 - c2);
            }
        }
        const bench::Stats f = bench::summary(fill), b = bench::summary(baseline), r = bench::summary(reload),
                           rc = bench::summary(reloadCpu);
        std::printf("results grid with %d entries (%d rounds)\n", n, count);
        bench::print("fill", f);
        bench::print("plain model fill (baseline)", b);
        bench::print("reload", r);
        bench::print("reload, processor time", rc);
        std::printf("  ratio fill / plain (medians): %.2f\n", bench::ratio(f.median, b.median));
        if (n == 300) {
            aim("the reload of 300 entries under 20 ms of processor time (median)", rc.median < 20.0);
            aim("the reload of 300 entries under 50 ms of processor time in its worst round", rc.max < 50.0);
        }
    }
    aim("every round showed all the entries", allShown);
    return aim.exitCode();
}
