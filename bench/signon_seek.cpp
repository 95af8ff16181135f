// The sign-on window's boat list, offscreen, against a plain QAbstractTableModel over the same
// boats shown in a plain QTableView of the same size, font and row height (what a developer
// would write instead). Both are timed in the same run, interleaved, the paint included:
//   load   the event's boat list put into the grid (5,000 and 50,000 boats)
//   seek   the list narrowed keystroke by keystroke as a helm types a sail number or a name, as
//          the window does it (the filter, the first boat selected, the helm looked up in a race
//          list of 60 entries, the sign key redrawn); the plain model scans its boats and resets
// The seek detail of each keystroke is printed with SEEK_DETAIL=1. Prints min/median/max of each
// and the ratios of the medians. Aims (exit code 1 when missed):
//   the window's keystrokes with 50,000 boats no slower than the plain model's in their median
//   and within 2x of its worst, in the processor time of the window's thread (the wall clock is
//   printed beside it: on a shared machine its worst is mostly the time other programs held the
//   processor). The worst is what a helm feels, the median what every keystroke costs; both
//   against the plain model's, which does the same narrowing and paint on the same machine in the
//   same run, as a bound in milliseconds measures the machine: the plain model's own worst
//   measured 9.5-15 ms here, against 10 ms once set for the window. The window measured
//   0.2-0.4x the plain model's median and 0.6-1.0x its worst, quiet and beside eight busy loops;
//   loading grows linearly: 50,000 boats within 13x of 5,000 (10x and a margin for the caches;
//   medians, as the load's worst is the machine's noise more than the grid's);
//   loading within 5x of the plain model (medians);
//   both loading aims in the processor time of the window's thread, as five wall-clock runs beside
//   eight busy loops measured the machine (5.3x once for a load that took 1.3-1.6x in processor
//   time);
//   every keystroke leaves the window and the plain model the same number of boats.
#include "bench/benchutil.h"
#include "tests/support/plover/signondriver.h"
#include "platform/ui/rowgrid.h"
#include "signon/core/dm1.h"
#include "signon/core/dm3.h"
#include "signon/boatlistpanel.h"
#include "signon/racelistpanel.h"
#include "signon/signonform.h"
#include "signon/somain.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <cstdio>
#include <vector>

namespace {

using bench::Clock;
using bench::median;
using bench::ms;
using plover::TBoatPlace;

std::vector<TBoatPlace> makeBoats(int n)
{
    static const char* first[] = {"John", "Anne", "Zoë", "Pat", "Sean", "Mary", "Bob", "Liam", "Ruth", "Tom"};
    static const char* last[] = {"Smith", "Goldsmith", "O'Brien", "Jones", "Kelly", "Brown", "Taylor", "Evans"};
    static const char* classes[] = {"GP 14", "Laser", "Topper", "Solo", "RS 200", "ILCA 6", "Mirror"};
    std::vector<TBoatPlace> boats;
    boats.reserve(size_t(n));
    for (int i = 0; i < n; ++i)
        boats.push_back({QLatin1String(classes[i % 7]), QString::number(100 + i * 7),
                         QString::fromUtf8(first[i % 10]) + QLatin1Char(' ') + QString::fromUtf8(last[(i / 10) % 8])
                             + QString::number(i),
                         QStringLiteral("Crew %1").arg(i), QStringLiteral("Club %1").arg(i % 13), i % 5 == 0});
    return boats;
}

// The baseline: the boats as they come, the rows shown by index, a filter that scans and resets.
class PlainBoats final : public QAbstractTableModel {
public:
    void load(const std::vector<TBoatPlace>& boats)
    {
        beginResetModel();
        boats_ = boats;
        shown_.resize(boats_.size());
        for (size_t i = 0; i < shown_.size(); ++i)
            shown_[i] = int(i);
        endResetModel();
    }
    size_t filter(bool sail, const QString& text)
    {
        beginResetModel();
        shown_.clear();
        for (size_t i = 0; i < boats_.size(); ++i)
            if ((sail ? boats_[i].sailNumber : boats_[i].helm).contains(text, Qt::CaseInsensitive))
                shown_.push_back(int(i));
        endResetModel();
        return shown_.size();
    }
    int rowCount(const QModelIndex& = {}) const override { return int(shown_.size()); }
    int columnCount(const QModelIndex& = {}) const override { return 10; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        const TBoatPlace& b = boats_[size_t(shown_[size_t(index.row())])];
        switch (index.column()) {
        case 0: return b.cls;
        case 1: return QStringLiteral("N");
        case 2: return b.sailNumber;
        case 3: return b.helm;
        case 4: return b.singleHanded ? QStringLiteral("Y") : QStringLiteral("N");
        case 5: return b.crew;
        case 6: return b.club;
        default: return QString();
        }
    }

private:
    std::vector<TBoatPlace> boats_;
    std::vector<int> shown_;
};

// One keystroke of the helm on the window: the edit's change runs the window's filter, then the
// grid is laid out and painted again. Its own function, so a profiler can count it alone
// (valgrind --tool=callgrind --toggle-collect='*windowKeystroke*' bench_signon_seek).
[[gnu::noinline]] void windowKeystroke(QLineEdit& edit, const QString& text, Clock::time_point& filtered)
{
    edit.setText(text);
    filtered = Clock::now();
    QApplication::processEvents();
}

struct Stats {
    double min, median, max;
};

Stats stats(const std::vector<double>& v)
{
    const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    return {*lo, median(v), *hi};
}

void print(const char* name, const Stats& s)
{
    std::printf("  %-34s min %8.3f ms  median %8.3f ms  max %8.3f ms\n", name, s.min, s.median, s.max);
}

bool aim(const char* what, bool met)
{
    std::printf("  aim: %s -> %s\n", what, met ? "met" : "NOT met");
    return met;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    plover::TDM1 dm;
    // an off-line front window: showing the sign-on window then loads nothing from a database
    plover::TDM3 link(dm.Settings.ProMsgPollInterval);
    plover::TSoMain front(link, dm.Session, dm.DB1, dm.Settings);
    plover::TSignOn w(dm, front);
    w.resize(1280, 720);
    w.show();
    platform::TRowGrid& g = *plovertest::SignOnDriver(w).boatlist();

    // the plain view: the boat list's size, font and row height, so both paint as many rows
    PlainBoats plainModel;
    QTableView plainView;
    plainView.setModel(&plainModel);
    plainView.setFont(g.font());
    plainView.verticalHeader()->hide();
    plainView.verticalHeader()->setDefaultSectionSize(g.RowHeight(1));
    plainView.setSelectionBehavior(QAbstractItemView::SelectRows);
    plainView.resize(g.size());
    plainView.show();
    QApplication::processEvents();   // the first paints are not timed

    const int runs = 5;   // counted runs, after the warm-up ones
    bool met = true;

    // ---- load ----
    std::printf("Boat list load (%d runs after two warm-up runs, the paint included):\n", runs);
    double loadMedian[2] = {0, 0};
    const int sizes[2] = {5000, 50000};
    for (int s = 0; s < 2; ++s) {
        const std::vector<TBoatPlace> boats = makeBoats(sizes[s]);
        std::vector<double> grid, plain, gridCpu, plainCpu;
        // two warm-up runs: the first loads of a size also grow the heap to it
        for (int run = -1; run <= runs; ++run) {
            const double c0 = bench::threadCpuMs();
            auto t0 = Clock::now();
            plover::ShowBoatPlaces(g, boats);
            QApplication::processEvents();
            auto t1 = Clock::now();
            const double c1 = bench::threadCpuMs();
            plainModel.load(boats);
            QApplication::processEvents();
            auto t2 = Clock::now();
            const double c2 = bench::threadCpuMs();
            if (g.RowCount() != sizes[s] + 1)
                std::fprintf(stderr, "the grid has %d rows for %d boats\n", g.RowCount(), sizes[s]);
            if (qEnvironmentVariableIsSet("SEEK_DETAIL"))
                std::printf("    load %d: %8.3f ms  plain %8.3f ms\n", sizes[s], ms(t1 - t0), ms(t2 - t1));
            if (run > 0) {
                grid.push_back(ms(t1 - t0));
                plain.push_back(ms(t2 - t1));
                gridCpu.push_back(c1 - c0);
                plainCpu.push_back(c2 - c1);
            }
        }
        const Stats gs = stats(grid), ps = stats(plain), gc = stats(gridCpu), pc = stats(plainCpu);
        std::printf(" %d boats:\n", sizes[s]);
        print("sign-on boat list, wall clock", gs);
        print("plain model, wall clock", ps);
        print("sign-on boat list, processor time", gc);
        print("plain model, processor time", pc);
        const double ratio = gc.median / std::max(pc.median, 1e-6);
        std::printf("  ratio of medians (boat list / plain): wall %.2f, processor time %.2f\n",
                    gs.median / std::max(ps.median, 1e-6), ratio);
        met &= aim("boat list within 5x of the plain model (processor time)", ratio <= 5.0);
        loadMedian[s] = gc.median;
    }
    const double growth = loadMedian[1] / std::max(loadMedian[0], 1e-6);
    std::printf("  growth 5,000 -> 50,000 boats: %.2fx\n", growth);
    met &= aim("linear: 50,000 boats within 13x of 5,000", growth <= 13.0);

    // ---- seek ----
    const int n = 50000;
    const std::vector<TBoatPlace> boats = makeBoats(n);
    plover::ShowBoatPlaces(g, boats);
    plainModel.load(boats);
    for (int i = 0; i < 60; ++i)
        w.RaceListPanel().AddToGrid(boats[size_t(i * 40)].cls, boats[size_t(i * 40)].sailNumber,
                    boats[size_t(i * 40)].helm, {}, {}, QStringLiteral("Handicap"), QStringLiteral("1"), false);
    struct Seek {
        QLineEdit* edit;
        QStringList keys;
    };
    const std::vector<Seek> seeks = {
        {plovertest::SignOnDriver(w).edHelmSeek(), {"j", "jo", "joh", "john", "john ", "john s", "john sm"}},
        {plovertest::SignOnDriver(w).edSailSeek(), {"1", "12", "123", "1234"}},
        {plovertest::SignOnDriver(w).edHelmSeek(), {"z", "zo", "zoë", "zoë o'"}},
    };
    // wall clock and the thread's processor time of each keystroke
    std::vector<double> window, plain, windowCpu, plainCpu;
    size_t windowLeft = 0, plainLeft = 0, differ = 0;
    QApplication::processEvents();
    for (int run = 0; run <= runs; ++run) {
        if (run == 1) {
            for (auto* v : {&window, &plain, &windowCpu, &plainCpu})
                v->clear();
        }
        for (const Seek& s : seeks) {
            w.SeekEditEnter(s.edit);
            QApplication::processEvents();   // the helm's tap on the seek button is not a keystroke
            const bool sail = s.edit == plovertest::SignOnDriver(w).edSailSeek();
            for (const QString& text : s.keys) {
                const double c0 = bench::threadCpuMs();
                auto t0 = Clock::now();
                Clock::time_point filtered;
                windowKeystroke(*s.edit, text, filtered);
                auto t1 = Clock::now();
                const double c1 = bench::threadCpuMs();
                plainLeft = plainModel.filter(sail, text);
                plainView.selectRow(0);
                QApplication::processEvents();
                auto t2 = Clock::now();
                const double c2 = bench::threadCpuMs();
                window.push_back(ms(t1 - t0));
                plain.push_back(ms(t2 - t1));
                windowCpu.push_back(c1 - c0);
                plainCpu.push_back(c2 - c1);
                windowLeft = size_t(g.Model().rowCount());
                differ += windowLeft != plainLeft;
                if (qEnvironmentVariableIsSet("SEEK_DETAIL"))
                    std::printf("    %-8s %7.3f ms (filter %7.3f, paint %7.3f, processor %7.3f)  plain %7.3f ms\n",
                                text.toUtf8().constData(), window.back(), ms(filtered - t0), ms(t1 - filtered),
                                windowCpu.back(), plain.back());
            }
            s.edit->clear();
            plainModel.filter(sail, {});
            QApplication::processEvents();
        }
    }
    std::printf("Seek over %d boats, %zu keystrokes (%d runs of %zu after a warm-up run, the paint included):\n", n,
                window.size(), runs, window.size() / runs);
    const Stats ws = stats(window), ps = stats(plain), wc = stats(windowCpu), pc = stats(plainCpu);
    print("sign-on window, wall clock", ws);
    print("plain model, wall clock", ps);
    print("sign-on window, processor time", wc);
    print("plain model, processor time", pc);
    std::printf("  ratio of medians (window / plain): %.2f, of the worst: %.2f (processor time: %.2f, %.2f)\n",
                ws.median / std::max(ps.median, 1e-6), ws.max / std::max(ps.max, 1e-6),
                wc.median / std::max(pc.median, 1e-6), wc.max / std::max(pc.max, 1e-6));
    std::printf("  last narrowing left %zu boats (plain %zu)\n", windowLeft, plainLeft);
    met &= aim("every keystroke leaves both the same number of boats", differ == 0);
    // the wall clock's worst on a shared machine is mostly the other programs' (the plain
    // model's worst shows how much): the aim is judged on the window's own processor time
    met &= aim("the window's keystrokes no slower than the plain model's (medians), in processor time",
               wc.median <= pc.median);
    met &= aim("the window's worst keystroke within 2x the plain model's worst, in processor time",
               wc.max <= 2.0 * pc.max);
    return met ? 0 : 1;
}
