#include "signon/signonlists.h"

#include "platform/ui/rowgrid.h"
#include "platform/ui/stringgrid.h"
#include "signon/core/racerecord.h"

#include <QFontMetrics>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QStyle>
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace plover {

namespace {
using platform::TRowGrid;
using platform::TStringGrid;

struct GridColumn {
    const QString& name;
    const char* boatHeader;
    int boatWidth;
    const char* raceHeader;
    int raceWidth;
    // The widest an entry makes the column (0: no bound; the helm's takes the rest, and a check
    // box or a hidden carrier of data has its own width). A longer entry is cut short in its
    // cell instead of taking the helms' names' room in both lists, which share the window's width
    // with hardly a pixel to spare.
    int mostWidth;
};
// The Sail No. columns: as wide as a six-digit sail number needs, no wider.
constexpr int kSixDigits = -1;

// Widths of many short texts in one font, fast enough for a list of tens of thousands of boats:
// the sum of the characters' own advances (each measured once). Kerning and ligatures mostly
// narrow a text: the sum is its width or a few pixels more.
class TextWidths {
public:
    explicit TextWidths(const QFont& f) : fm_(f)
    {
        for (char16_t c = 0; c < latin_.size(); ++c)
            latin_[c] = fm_.horizontalAdvance(QChar(c));
    }
    // The text's width, or with `words` its widest word (the text wraps at its spaces).
    double of(QStringView text, bool words)
    {
        double widest = 0, w = 0;
        for (QChar ch : text) {
            const char16_t c = ch.unicode();
            if (words && c == u' ') {
                widest = std::max(widest, w);
                w = 0;
            } else {
                w += c < latin_.size() ? latin_[c] : other(c);
            }
        }
        return std::max(widest, w);
    }

private:
    double other(char16_t c)
    {
        auto it = others_.constFind(c);
        if (it == others_.cend())
            it = others_.insert(c, fm_.horizontalAdvance(QChar(c)));
        return *it;
    }

    QFontMetricsF fm_;
    std::array<double, 256> latin_{};
    QHash<char16_t, double> others_;
};

// A column whose entries are measured: the widest of them, or of their words where they wrap at
// their spaces.
struct MeasuredColumn {
    int col;
    bool wraps;
    double widest = 0;
    QStringView last;   // the entry above (a boat list's rows keep their texts in place)
};

// Measures the columns in one pass over every row, shown or filtered out, so that a search keeps
// the widths (a list of thousands of boats is read once, not once a column).
template <class Grid>
void measureEntries(const Grid& g, std::vector<MeasuredColumn>& cols)
{
    TextWidths widths(g.font());
    if constexpr (std::is_same_v<Grid, TRowGrid>) {
        const platform::TRowsModel& m = g.Model();
        for (int r = 0; r < m.Count(); ++r)
            for (MeasuredColumn& c : cols) {
                const QStringView text = m.CellView(c.col, r);
                if (text != c.last)   // a class repeats the row above it: not summed again
                    c.widest = std::max(c.widest, widths.of(text, c.wraps));
                c.last = text;
            }
    } else {
        for (int r = 1; r < g.RowCount(); ++r)
            for (MeasuredColumn& c : cols)
                c.widest = std::max(c.widest, widths.of(g.Cells(c.col, r), c.wraps));
    }
}

// The room a text of `width` needs in a cell: 3 px a side, the grid's line and a pixel of rounding.
int cellRoom(const QWidget& g, double width)
{
    return int(std::ceil(width)) + 2 * (g.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &g) + 1) + 2;
}

// The columns, fonts and heights both grids share.
template <class Grid>
void setUpColumns(Grid& g, bool race)
{
    static const GridColumn cols[] = {
        {boatcols::Class, "Class", 80, "Class", 80, 96},
        // the race list's header on two lines: its column is a tick box's width, not the words'
        {boatcols::SignOn, "Sign-On", 1, "Signed\nOn", 65, 0},
        {boatcols::SailNo, "Sail No.", 68, "Sail No.", 66, kSixDigits},
        {boatcols::Helm, "Helm", 295, "Helm", 242, 0},
        {boatcols::SingleHanded, "S/H", 0, "S/H", 41, 0},
        {boatcols::Crew, "Crew", 0, "Crew", 0, 0},
        {boatcols::Club, "Club", 1, "Club", 0, 0},
        {boatcols::SignOnTime, "", 1, "SignOn Time", 0, 0},
        {boatcols::Series, "Series", 64, "Series", 64, 88},
        // a flight's number: the header's own room
        {boatcols::Flight, "Flight", 48, "Flight", 48, 48},
    };
    // set on the grid itself: a desktop theme may give item views and headers smaller fonts
    g.setFont(ListFont());
    g.horizontalHeader()->setFont(ListFont());
    g.horizontalHeader()->setMinimumHeight(kRowHeight);   // a tap on a header sorts
    g.SetColCount(10);
    g.SetRowCount(2);
    g.SetDefaultRowHeight(ListRowHeight(g, 1));
    for (int c = 0; c < 10; ++c) {
        g.SetColumnName(c, cols[c].name);
        g.SetColumnHeader(c, QLatin1String(race ? cols[c].raceHeader : cols[c].boatHeader));
        // a column the design keeps 1 px wide is a hidden carrier of data
        const int w = race ? cols[c].raceWidth : cols[c].boatWidth;
        g.SetColWidth(c, w <= 1 ? 0 : w);
    }
    g.setSelectionBehavior(QAbstractItemView::SelectRows);
    g.setSelectionMode(QAbstractItemView::SingleSelection);
    g.setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);   // a finger scrolls; the bar shows how far
    g.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    g.horizontalHeader()->setStretchLastSection(false);
    g.horizontalHeader()->setSectionResizeMode(g.ColumnByName(boatcols::Helm), QHeaderView::Stretch);
    // Each column at least its design width and as wide as its header and its widest entry
    // ("Signed On", "Enterprise", "208703", "Slow Handicap") up to its bound; the helm's takes the
    // rest. Both lists share the window's width: names (helm, class and series) wrap at their
    // spaces onto a second line of their 44 px row rather than being cut, so those columns need
    // only their widest word ("Merlin Rocket" shows as two), and the helms' names keep the room to
    // stand on one line.
    // A header's own room, not the sort arrow's: the header's size hint grows every column by a
    // header's height while a sort is shown, and a tap that sorts would take that from the helm's
    // column (the arrow takes its room in the sorted column alone).
    g.setWordWrap(true);
    auto fit = [&g, race] {
        const int helm = g.ColumnByName(boatcols::Helm);
        const int cls = g.ColumnByName(boatcols::Class);
        const int series = g.ColumnByName(boatcols::Series);
        QHeaderView* head = g.horizontalHeader();
        const QFontMetrics hfm(head->font());
        const int headMargins = 2 * head->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, head) + 2;
        std::vector<MeasuredColumn> measured;
        for (int c = 0; c < 10; ++c) {
            const bool wraps = c == cls || c == series;
            // the race list's check boxes take their own room: its size hint
            if (c != helm && !g.isColumnHidden(c) && (wraps || std::is_same_v<Grid, TRowGrid>))
                measured.push_back({c, wraps});
        }
        measureEntries(g, measured);
        TextWidths digits(g.font());
        double sixDigits = 0;
        for (char d = '0'; d <= '9'; ++d)
            sixDigits = std::max(sixDigits, digits.of(QString(6, QLatin1Char(d)), false));
        for (int c = 0; c < 10; ++c) {
            if (c == helm || g.isColumnHidden(c))
                continue;
            auto m = std::find_if(measured.begin(), measured.end(), [c](const MeasuredColumn& x) { return x.col == c; });
            const int entries = m != measured.end() ? cellRoom(g, m->widest)
                                                    : static_cast<QAbstractItemView&>(g).sizeHintForColumn(c);
            const int design = race ? cols[c].raceWidth : cols[c].boatWidth;
            int header = 0;   // the widest line of the header
            for (const QString& line : g.Cells(c, 0).split(QLatin1Char('\n')))
                header = std::max(header, hfm.horizontalAdvance(line));
            const int least = std::max(design, header + headMargins + 2);
            const int most = std::max(least, cols[c].mostWidth == kSixDigits ? cellRoom(g, sixDigits) : cols[c].mostWidth);
            g.setColumnWidth(c, cols[c].mostWidth != 0 ? std::min(std::max(least, entries), most) : std::max(least, entries));
        }
    };
    // once for a whole load, when the event loop is next idle
    auto pending = std::make_shared<bool>(false);
    auto later = [&g, fit, pending] {
        if (std::exchange(*pending, true))
            return;
        QMetaObject::invokeMethod(&g, [fit, pending] { *pending = false; fit(); }, Qt::QueuedConnection);
    };
    QAbstractItemModel* m = g.model();
    if constexpr (std::is_same_v<Grid, TRowGrid>) {
        QObject::connect(&g.Model(), &platform::TRowsModel::RowsChanged, &g, later);   // not at each key of a search
    } else {
        QObject::connect(m, &QAbstractItemModel::dataChanged, &g, later);
        QObject::connect(m, &QAbstractItemModel::rowsInserted, &g, later);
        QObject::connect(m, &QAbstractItemModel::modelReset, &g, later);
    }
    QObject::connect(m, &QAbstractItemModel::headerDataChanged, &g, later);
    fit();
}

} // namespace

QFont ListFont()
{
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(kTextPixels);
    return f;
}

int ListRowHeight(const QWidget& g, int lines)
{
    return std::max(kRowHeight + (lines - 1) * 22, lines * QFontMetrics(g.font()).lineSpacing() + 12);
}

void SetUpBoatListColumns(TRowGrid& g) { setUpColumns(g, false); }

void SetUpRaceListColumns(TStringGrid& g)
{
    g.SetFixedRows(1);
    setUpColumns(g, true);
    g.SetColumnReadOnly(g.ColumnByName(boatcols::SignOn), false);
    g.SetColumnReadOnly(g.ColumnByName(boatcols::SingleHanded), false);
}

void SetListHighlight(QWidget& list, platform::TColor colour)
{
    if (colour != 0)
        list.setStyleSheet(QStringLiteral("QTableView { selection-background-color: %1; selection-color: #000000; }")
                               .arg(platform::ColorToHtml(colour)));
}

QLabel* PanelHeading(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("font: bold 18px; color: #000000;"));
    return l;
}


} // namespace plover
