// Client dataset benchmark, on the private test server (RACEDAY_TEST_DB_*): one round is a refresh
// of a 300-row score sheet plus one edited row written back by key, what the results window does
// for an officer's edit on a large open meeting. The same round done with plain Connector/C
// prepared statements (rows read into memory as text, the row updated by its key) is timed in the
// same run, interleaved, each first in every other round (neither always meets the server just
// after the other's write), 1,000 rounds. Printed: min / median / max of each, their tenth
// percentiles and the ratios of the medians and of the tenth percentiles.
// Aims (exit code 1 when missed):
//   - the worst round under 100 ms: the officer's edit is on the screen and stored within a tenth
//     of a second, which feels immediate (measured 15-45 ms at worst beside eight busy loops, most
//     of it the time other programs held the processor; 7-18 ms quiet);
//   - the layer adds under 2 ms to the plain statements' round, judged on the tenth percentile of
//     each (the rounds other programs left alone): an eighth of a 60 Hz frame, which no officer
//     sees on a tap that also waits for the server, and which its bookkeeping (field types, the
//     edit buffer, the key lookup: 0.1-0.4 ms here) stays far inside on a slower machine. Not a
//     ratio: the plain statements' round is mostly the server's work, which one machine does
//     faster against the client's than another, so the ratio of the two moved from 1.3 to 1.66
//     between machines with the same layer while its cost stayed a fraction of a millisecond.
//     Each side talks to the server on a connection of its own, served by a thread of its own; on
//     a shared machine other work delays one of those threads more than the other for seconds at
//     a time, which moves the medians by a fifth from run to run, while the undisturbed rounds
//     stay within a few hundredths of a millisecond.
//   bench_db_dataset [rounds] [--quick]
#include "bench/benchutil.h"
#include "platform/db/clientdataset.h"
#include "tests/support/dbsupport.h"
#include "tests/support/testdatabase.h"

#include <QCoreApplication>
#include <QDate>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mysql.h>
#include <string>
#include <vector>

namespace {

using bench::Clock;
using bench::ms;

const char* const kSelect =
    "SELECT rcsEventName, rcsDate, rcsRaceNumber, rcsSeries, rcsStartPosition, rcsClass, rcsSailNumber,"
    " rcsHelmName, rcsSingleHanded, rcsSignedOn, rcsStarted, rcsRetired, rcsLap1, rcsLap2, rcsLap3, rcsLap4,"
    " rcsLap5, rcsLap6, rcsFinishTime, rcsPosition, rcsElapsed, rcsCrewName, rcsClub, rcsLaps, rcsSignOnTime"
    " FROM tblracescoresheet WHERE rcsEventName = ? AND rcsDate = ? AND rcsRaceNumber = ?"
    " ORDER BY rcsEventName, rcsDate, rcsRaceNumber, rcsClass, rcsHelmName";

const char* const kUpdate =
    "UPDATE tblracescoresheet SET rcsElapsed = ? WHERE rcsEventName = ? AND rcsDate = ? AND rcsRaceNumber = ?"
    " AND rcsClass = ? AND rcsHelmName = ?";

void bindText(MYSQL_BIND& b, const std::string& s, unsigned long& len)
{
    std::memset(&b, 0, sizeof b);
    len = static_cast<unsigned long>(s.size());
    b.buffer_type = MYSQL_TYPE_STRING;
    b.buffer = const_cast<char*>(s.data());
    b.buffer_length = len;
    b.length = &len;
}

void bindInt(MYSQL_BIND& b, long long& v)
{
    std::memset(&b, 0, sizeof b);
    b.buffer_type = MYSQL_TYPE_LONGLONG;
    b.buffer = &v;
}

// The same round with plain Connector/C prepared statements.
class Plain {
public:
    explicit Plain(const testsupport::TestDatabase& db, const std::string& date) : date_(date)
    {
        c_ = bench::plainConnect(db);
        select_ = mysql_stmt_init(c_);
        mysql_stmt_prepare(select_, kSelect, std::strlen(kSelect));
        my_bool yes = 1;
        mysql_stmt_attr_set(select_, STMT_ATTR_UPDATE_MAX_LENGTH, &yes);
        update_ = mysql_stmt_init(c_);
        mysql_stmt_prepare(update_, kUpdate, std::strlen(kUpdate));
    }
    ~Plain()
    {
        mysql_stmt_close(select_);
        mysql_stmt_close(update_);
        mysql_close(c_);
    }
    Plain(const Plain&) = delete;
    Plain& operator=(const Plain&) = delete;

    std::size_t round(long long elapsed)
    {
        // refresh: every row into memory as text
        MYSQL_BIND p[3];
        unsigned long l0, l1;
        long long race = 1;
        bindText(p[0], event_, l0);
        bindText(p[1], date_, l1);
        bindInt(p[2], race);
        mysql_stmt_bind_param(select_, p);
        if (mysql_stmt_execute(select_) || mysql_stmt_store_result(select_))
            std::fprintf(stderr, "plain select failed: %s\n", mysql_stmt_error(select_));
        MYSQL_RES* meta = mysql_stmt_result_metadata(select_);
        const unsigned n = mysql_num_fields(meta);
        MYSQL_FIELD* fields = mysql_fetch_fields(meta);
        std::vector<MYSQL_BIND> rb(n);
        std::vector<std::vector<char>> buf(n);
        std::vector<unsigned long> len(n);
        std::vector<my_bool> nul(n);
        for (unsigned i = 0; i < n; ++i) {
            buf[i].resize(fields[i].max_length + 1 > 32 ? fields[i].max_length + 1 : 32);
            std::memset(&rb[i], 0, sizeof rb[i]);
            rb[i].buffer_type = MYSQL_TYPE_STRING;
            rb[i].buffer = buf[i].data();
            rb[i].buffer_length = static_cast<unsigned long>(buf[i].size());
            rb[i].length = &len[i];
            rb[i].is_null = &nul[i];
        }
        mysql_free_result(meta);
        mysql_stmt_bind_result(select_, rb.data());
        rows_.clear();
        while (mysql_stmt_fetch(select_) == 0) {
            std::vector<std::string> row(n);
            for (unsigned i = 0; i < n; ++i)
                if (!nul[i])
                    row[i].assign(buf[i].data(), len[i]);
            rows_.push_back(std::move(row));
        }
        mysql_stmt_free_result(select_);

        // apply: one row by its key (row 150: class in column 5, helm in column 7)
        const auto& r = rows_[150];
        MYSQL_BIND u[6];
        unsigned long ul[6];
        bindInt(u[0], elapsed);
        bindText(u[1], event_, ul[1]);
        bindText(u[2], date_, ul[2]);
        bindInt(u[3], race);
        bindText(u[4], r[5], ul[4]);
        bindText(u[5], r[7], ul[5]);
        mysql_stmt_bind_param(update_, u);
        if (mysql_stmt_execute(update_) || mysql_stmt_affected_rows(update_) != 1)
            std::fprintf(stderr, "plain update failed: %s\n", mysql_stmt_error(update_));
        return rows_.size();
    }

private:
    MYSQL* c_ = nullptr;
    MYSQL_STMT* select_ = nullptr;
    MYSQL_STMT* update_ = nullptr;
    std::string event_ = "Spring Series";
    std::string date_;
    std::vector<std::vector<std::string>> rows_;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const auto server = testsupport::ServerParams::fromEnvironment();
    if (!server.available()) {
        std::fprintf(stderr, "no private database server (source the RACEDAY_TEST_DB_* settings)\n");
        return 1;
    }
    testsupport::TestDatabase db("benchds");
    db.exec("INSERT INTO tblracescoresheet (rcsEventName, rcsDate, rcsRaceNumber, rcsSeries, rcsStartPosition,"
            " rcsClass, rcsSailNumber, rcsHelmName, rcsSignedOn, rcsStarted, rcsCrewName, rcsClub)"
            " SELECT 'Spring Series', '2026-06-13', 1, 'Handicap', 1 + seq % 3, CONCAT('CLASS', seq % 7),"
            " CONCAT('GBR ', 1000 + seq), CONCAT('Helm number ', seq), 1, 1, CONCAT('Crew ', seq), 'Club'"
            " FROM seq_1_to_300");

    platform::Connection conn("bench");
    conn.setParams(testsupport::ConnectionParamsFor(db));
    conn.open();
    platform::ClientDataSet cds(&conn);
    cds.setCommandText(QString::fromLatin1(kSelect));
    cds.setParams({QStringLiteral("Spring Series"), QDate(2026, 6, 13), 1});
    cds.setUpdateTable(QStringLiteral("tblracescoresheet"));
    cds.setKeyFields({"rcsEventName", "rcsDate", "rcsRaceNumber", "rcsClass", "rcsHelmName"});
    cds.setReadOnlyFields({"rcsSignOnTime"});
    cds.open();

    Plain plain(db, "2026-06-13");
    std::vector<double> layer, baseline;
    bool wrong = false;   // a round that read or stored less than it should
    const int rounds = bench::quickRun(argc, argv) ? 10 : argc > 1 ? std::max(10, std::atoi(argv[1])) : 1000;
    for (int i = -10; i < rounds; ++i) {   // ten warm-up rounds
        int failed = 0;
        auto layerRound = [&] {
            cds.refresh();
            cds.setRecNo(151);
            cds.edit();
            cds.setFieldValue(QStringLiteral("rcsElapsed"), 1000 + i * 2);
            cds.post();
            failed = cds.applyUpdates();
        };
        std::size_t n = 0;
        auto plainRound = [&] { n = plain.round(1001 + i * 2); };
        double layerMs = 0, plainMs = 0;
        auto t0 = Clock::now();
        if (i % 2 == 0) {
            layerRound();
            auto t1 = Clock::now();
            plainRound();
            layerMs = ms(t1 - t0);
            plainMs = ms(Clock::now() - t1);
        } else {
            plainRound();
            auto t1 = Clock::now();
            layerRound();
            plainMs = ms(t1 - t0);
            layerMs = ms(Clock::now() - t1);
        }
        if (failed != 0 || cds.recordCount() != 300 || n != 300) {
            std::fprintf(stderr, "round %d: failed=%d rows=%d/%zu\n", i, failed, cds.recordCount(), n);
            wrong = true;
        }
        if (i >= 0) {
            layer.push_back(layerMs);
            baseline.push_back(plainMs);
        }
    }
    const bench::Stats l = bench::summary(layer), b = bench::summary(baseline);
    auto tenth = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 10];
    };
    const double lt = tenth(layer), bt = tenth(baseline);
    std::printf("client dataset: refresh of 300 score-sheet rows + apply of one edited row, %d rounds\n", rounds);
    bench::print("client dataset", l);
    bench::print("plain Connector/C prepared statements", b);
    std::printf("  tenth percentiles: client dataset %.3f ms, plain %.3f ms\n", lt, bt);
    std::printf("  ratio client dataset / plain: medians %.2f, tenth percentiles %.2f; the layer adds %.3f ms (tenth percentiles)\n",
                bench::ratio(l.median, b.median), bench::ratio(lt, bt), lt - bt);
    bench::Aims aim;
    aim("every round read the 300 rows and stored its edit", !wrong);
    aim("the worst round under 100 ms", l.max < 100.0);
    aim("the client dataset adds under 2 ms to the plain statements' round (tenth percentiles)", lt - bt < 2.0);
    return aim.exitCode();
}
