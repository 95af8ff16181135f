// The sign-on window's seek filter, offscreen: a boat list of 5,000 boats narrowed keystroke by
// keystroke exactly as the window does it (the grid's rows hidden and shown, the selection, the
// helm looked up in a race list of 60 entries, the sign key redrawn, the shown window painted) against a plain loop over a
// vector of the same boats that only collects the matching indexes. Each keystroke is timed; the
// min/median/max over all keystrokes of all runs are printed for both, with the ratio of the
// medians. Aim: every keystroke of the window under 10 ms.
#include "bench/benchutil.h"
#include "platform/ui/stringgrid.h"
#include "signon/core/dm1.h"
#include "signon/signonform.h"
#include "signon/somain.h"

#include <QApplication>
#include <QLineEdit>
#include <cstdio>
#include <vector>

namespace {

using bench::Clock;
using bench::median;
using bench::ms;

struct Boat {
    QString cls, sail, helm;
};

std::vector<Boat> makeBoats(int n)
{
    static const char* first[] = {"John", "Anne", "Zoë", "Pat", "Sean", "Mary", "Bob", "Liam", "Ruth", "Tom"};
    static const char* last[] = {"Smith", "Goldsmith", "O'Brien", "Jones", "Kelly", "Brown", "Taylor", "Evans"};
    static const char* classes[] = {"GP 14", "Laser", "Topper", "Solo", "RS 200", "ILCA 6", "Mirror"};
    std::vector<Boat> boats;
    for (int i = 0; i < n; ++i)
        boats.push_back({QLatin1String(classes[i % 7]), QString::number(100 + i * 7),
                         QString::fromUtf8(first[i % 10]) + QLatin1Char(' ') + QString::fromUtf8(last[(i / 10) % 8])
                             + QString::number(i)});
    return boats;
}

void stats(const char* name, const std::vector<double>& v)
{
    const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    std::printf("  %-34s min %7.3f ms  median %7.3f ms  max %7.3f ms\n", name, *lo, median(v), *hi);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int n = 5000;
    const std::vector<Boat> boats = makeBoats(n);

    plover::TDM1 dm;
    // an off-line front window: showing the sign-on window then loads nothing from a database
    plover::TSoMain front;
    plover::SoMain = &front;
    plover::TSignOn w(dm);
    w.resize(1280, 720);
    w.show();
    platform::TStringGrid& g = *w.boatlist;
    g.SetRowCount(n + 1);
    for (int i = 0; i < n; ++i) {
        g.SetCell(plover::TSignOn::BoatClassCol(g), i + 1, boats[size_t(i)].cls);
        g.SetCell(plover::TSignOn::SailNumCol(g), i + 1, boats[size_t(i)].sail);
        g.SetCell(plover::TSignOn::HelmCol(g), i + 1, boats[size_t(i)].helm);
    }
    for (int i = 0; i < 60; ++i)
        w.AddToGrid(*w.ACGRaceList, boats[size_t(i * 40)].cls, boats[size_t(i * 40)].sail, boats[size_t(i * 40)].helm,
                    {}, {}, QStringLiteral("Handicap"), QStringLiteral("1"), false);

    struct Seek {
        QLineEdit* edit;
        QStringList keys;
    };
    const std::vector<Seek> seeks = {
        {w.edHelmSeek, {"j", "jo", "joh", "john", "john ", "john s", "john sm"}},
        {w.edSailSeek, {"1", "12", "123", "1234"}},
        {w.edHelmSeek, {"z", "zo", "zoë", "zoë o'"}},
    };
    const int runs = 5;
    std::vector<double> window, plain;
    size_t lastLeft = 0;
    QApplication::processEvents();   // the window's first paint is not a keystroke
    // run 0 warms up (styles, fonts and the keyboards built once) and is not counted
    for (int run = 0; run <= runs; ++run) {
        if (run == 1) {
            window.clear();
            plain.clear();
        }
        for (const Seek& s : seeks) {
            w.SeekEditEnter(s.edit);
            for (const QString& text : s.keys) {
                const auto t0 = Clock::now();
                s.edit->setText(text);   // the edit's change event runs the window's filter
                QApplication::processEvents();   // and the grid is laid out and painted again
                window.push_back(ms(Clock::now() - t0));
                if (qEnvironmentVariableIsSet("SEEK_DETAIL"))
                    std::printf("    %-8s %7.3f ms\n", text.toUtf8().constData(), window.back());
            }
            s.edit->clear();
            for (const QString& text : s.keys) {
                const auto t0 = Clock::now();
                std::vector<int> left;
                const bool sail = s.edit == w.edSailSeek;
                for (size_t i = 0; i < boats.size(); ++i)
                    if ((sail ? boats[i].sail : boats[i].helm).contains(text, Qt::CaseInsensitive))
                        left.push_back(int(i));
                plain.push_back(ms(Clock::now() - t0));
                lastLeft = left.size();
            }
        }
    }
    std::printf("Seek filter over %d boats, %zu keystrokes (%d runs of %zu after a warm-up run):\n", n, window.size(), runs,
                window.size() / runs);
    stats("sign-on window (grid included)", window);
    stats("plain loop over a vector", plain);
    std::printf("  ratio of medians (window / plain): %.1f   (last narrowing left %zu boats)\n",
                median(window) / std::max(median(plain), 1e-6), lastLeft);
    const auto worst = *std::max_element(window.begin(), window.end());
    std::printf("  aim: every keystroke under 10 ms -> %s (worst %.3f ms)\n", worst < 10.0 ? "met" : "NOT met", worst);
    return 0;
}
