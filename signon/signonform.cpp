#include "signon/signonform.h"

#include "platform/ui/application.h"
#include "platform/ui/buttons.h"
#include "platform/ui/htmlabel.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/rowgrid.h"
#include "platform/ui/stringgrid.h"
#include "platform/ui/touchkeyboard.h"
#include "shared/appdir.h"
#include "shared/ui/confirm.h"
#include "shared/log.h"
#include "shared/timeutils.h"
#include "signon/core/dm1.h"
#include "signon/core/dm3.h"
#include "signon/racestate.h"
#include "signon/sodialogs.h"
#include "signon/somain.h"
#include "signon/utils.h"

#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFontMetrics>
#include <QComboBox>
#include <QGridLayout>
#include <QHash>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QStyle>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRandomGenerator>
#include <QPixmap>
#include <QVBoxLayout>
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
};

const QString kCustomLayoutFile = QStringLiteral("signon-keyboard.layout");
constexpr int kRowHeight = 44;
constexpr int kTextPixels = 16;
constexpr int kRightColumnWidth = 190;
constexpr int kPanelMargin = 4;   // above and below a panel's contents; the window's margin is beside them

// The window's text, the grids' too.
QFont textFont()
{
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(kTextPixels);
    return f;
}

// A grid row holding `lines` lines of the grid's text: a finger's height, and room to read each
// further line.
int rowHeightFor(const QWidget& g, int lines)
{
    return std::max(kRowHeight + (lines - 1) * 22, lines * QFontMetrics(g.font()).lineSpacing() + 12);
}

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
        {boatcols::Class, "Class", 80, "Class", 80},
        {boatcols::SignOn, "Sign-On", 1, "Signed On", 65},
        {boatcols::SailNo, "Sail No.", 68, "Sail No.", 66},
        {boatcols::Helm, "Helm", 295, "Helm", 242},
        {boatcols::SingleHanded, "S/H", 0, "S/H", 41},
        {boatcols::Crew, "Crew", 0, "Crew", 0},
        {boatcols::Club, "Club", 1, "Club", 0},
        {boatcols::SignOnTime, "", 1, "SignOn Time", 0},
        {boatcols::Series, "Series", 64, "Series", 64},
        {boatcols::Flight, "Flight", 64, "Flight", 64},
    };
    // set on the grid itself: a desktop theme may give item views and headers smaller fonts
    g.setFont(textFont());
    g.horizontalHeader()->setFont(textFont());
    g.horizontalHeader()->setMinimumHeight(kRowHeight);   // a tap on a header sorts
    g.SetColCount(10);
    g.SetRowCount(2);
    g.SetDefaultRowHeight(rowHeightFor(g, 1));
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
    // ("Signed On", "Enterprise", "208703", "Slow Handicap"); the helm's takes the rest. Both lists
    // share the window's width: names (helm, class and the boat list's series) wrap at their spaces
    // onto a second line of their 44 px row rather than being cut, so those columns need only their
    // widest word ("Merlin Rocket" shows as two).
    // A header's own room, not the sort arrow's: the header's size hint grows every column by a
    // header's height while a sort is shown, and a tap that sorts would take that from the helm's
    // column (the arrow takes its room in the sorted column alone).
    g.setWordWrap(true);
    auto fit = [&g, race] {
        const int helm = g.ColumnByName(boatcols::Helm);
        const int cls = g.ColumnByName(boatcols::Class);
        const int series = race ? -1 : g.ColumnByName(boatcols::Series);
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
        for (int c = 0; c < 10; ++c) {
            if (c == helm || g.isColumnHidden(c))
                continue;
            auto m = std::find_if(measured.begin(), measured.end(), [c](const MeasuredColumn& x) { return x.col == c; });
            const int entries = m != measured.end() ? cellRoom(g, m->widest)
                                                    : static_cast<QAbstractItemView&>(g).sizeHintForColumn(c);
            const int design = race ? cols[c].raceWidth : cols[c].boatWidth;
            g.setColumnWidth(c, std::max({design, entries, hfm.horizontalAdvance(g.Cells(c, 0)) + headMargins + 2}));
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

void setUpRaceGrid(TStringGrid& g)
{
    g.SetFixedRows(1);
    setUpColumns(g, true);
    g.SetColumnReadOnly(TSignOn::SignOnCol(g), false);
    g.SetColumnReadOnly(TSignOn::SingleHCol(g), false);
}

platform::TToggleButton* toggle(const QString& caption, QWidget* parent, platform::TColor colour)
{
    auto* b = new platform::TToggleButton(caption, parent);
    b->setMinimumHeight(kRowHeight);
    b->SetStatusVisible(false);
    b->SetColor(colour);
    return b;
}

QLabel* heading(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("font: bold 18px; color: #000000;"));
    return l;
}
} // namespace

// ---- columns -------------------------------------------------------------------------------------

int TSignOn::BoatClassCol(const platform::TNamedColumns& g) { return g.ColumnByName(boatcols::Class); }
int TSignOn::SignOnCol(const platform::TNamedColumns& g) { return g.ColumnByName(boatcols::SignOn); }
int TSignOn::SailNumCol(const platform::TNamedColumns& g) { return g.ColumnByName(boatcols::SailNo); }
int TSignOn::HelmCol(const platform::TNamedColumns& g) { return g.ColumnByName(boatcols::Helm); }
int TSignOn::SingleHCol(const platform::TNamedColumns& g) { return g.ColumnByName(boatcols::SingleHanded); }
int TSignOn::CrewCol(const platform::TNamedColumns& g) { return g.ColumnByName(boatcols::Crew); }
int TSignOn::ClubCol(const platform::TNamedColumns& g) { return g.ColumnByName(boatcols::Club); }
int TSignOn::SignOnTimeCol(const platform::TNamedColumns& g) { return g.ColumnByName(boatcols::SignOnTime); }
int TSignOn::SeriesCol(const platform::TNamedColumns& g) { return g.ColumnByName(boatcols::Series); }
int TSignOn::FlightCol(const platform::TNamedColumns& g) { return g.ColumnByName(boatcols::Flight); }

void TSignOn::SetRaceGridCols()
{
    const TStringGrid& g = *ACGRaceList;
    fBoatCol = BoatClassCol(g);
    fSignOnCol = SignOnCol(g);
    fSailCol = SailNumCol(g);
    fHelmCol = HelmCol(g);
    fCrewCol = CrewCol(g);
    fClubCol = ClubCol(g);
    fSingleHCol = SingleHCol(g);
    fSignOnTimeCol = SignOnTimeCol(g);
    fSeriesCol = SeriesCol(g);
    fFlightCol = FlightCol(g);
}

// ---- creation ------------------------------------------------------------------------------------

TSignOn::TSignOn(TDM1& dm, const TSoMain& front, QWidget* parent)
    : TForm(parent), dm_(dm), rl_(dm.RaceList), front_(front)
{
    setObjectName(QStringLiteral("SignOn"));
    SetCaption(QStringLiteral("Sign-On Window"));
    setMinimumSize(1100, 680);
    setMaximumSize(kScreenSize);
    resize(kScreenSize);
    setFont(textFont());
    // the window's text size named for its captions and labels too: a control with a style sheet
    // of its own would otherwise show the application's smaller font
    setStyleSheet(QStringLiteral("QDialog { background: #F4F4F4; } QLabel { color: #000000; font-size: %1px; } "
                                 "QPushButton { font-size: %1px; }")
                      .arg(kTextPixels));

    const TPloverSettings& s = dm.Settings;
    ActiveColor = s.btnActiveColor == 0 ? 0x80FF80 : s.btnActiveColor;
    SignInColor = s.btnSignInColor == 0 ? 0xA0FFFF : s.btnSignInColor;
    SignOutColor = s.btnSignOutColor == 0 ? 0x6060FF : s.btnSignOutColor;
    NextPrevColor = s.btnNextPrevColor == 0 ? 0xF0A0A0 : s.btnNextPrevColor;

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setHorizontalSpacing(8);

    grid->addWidget(buildSeekPanel(), 0, 0);
    grid->addWidget(buildKeyboardPanel(), 0, 1);
    QWidget* topRight = buildEntryPanel();
    grid->addWidget(topRight, 0, 2);
    grid->addWidget(buildBoatListPanel(), 1, 0);
    grid->addWidget(buildRaceListPanel(), 1, 1);
    QWidget* lowerRight = buildRaceStatePanel();
    grid->addWidget(lowerRight, 1, 2);
    grid->setRowStretch(1, 1);
    // the race list takes the width the race state and the flights leave: they read in a
    // narrow column
    topRight->setFixedWidth(kRightColumnWidth);
    lowerRight->setFixedWidth(kRightColumnWidth);
    // the boat list's helms as roomy as the race list's, beside its wider fixed columns
    grid->setColumnStretch(0, 5);
    grid->setColumnStretch(1, 7);
    grid->setColumnStretch(2, 0);

    if (s.RowHighLightColor != 0) {
        const QString css = QStringLiteral("QTableView { selection-background-color: %1; selection-color: #000000; }")
                                .arg(platform::ColorToHtml(s.RowHighLightColor));
        boatlist->setStyleSheet(css);
        ACGRaceList->setStyleSheet(css);
    }
    SetRaceGridCols();

    LoadPictures();

    MultiSignInFrm = new TMultiSignInFrm(dm.RaceRecords, dm.RaceList, this);
    SOAddDetails = new TSOAddDetails(dm, this);
    // closed by their own buttons only: no close box
    MultiSignInFrm->SetNoCloseBox();
    SOAddDetails->SetNoCloseBox();

    connectControls();
    SetKbdType(platform::TTouchKeyboard::ktCUSTOM);
    emptyRaceList();
}

    // top left: the seek edits
QWidget* TSignOn::buildSeekPanel()
{
    auto* topLeft = new QWidget(this);
    topLeft->setToolTip(QStringLiteral("Select from the Boat List"));
    auto* tl = new QVBoxLayout(topLeft);
    tl->setContentsMargins(0, kPanelMargin, 0, kPanelMargin);   // in line with the boat list
    ASTBtnSailSeek = named(toggle(QStringLiteral("Sail Number"), topLeft, ActiveColor), "ASTBtnSailSeek");
    edSailSeek = named(new QLineEdit(topLeft), "edSailSeek");
    edSailSeek->setToolTip(QStringLiteral("Enter (part of) Sail Number"));
    edSailSeek->setMinimumHeight(kRowHeight);
    ASTBtnHelmSeek = named(toggle(QStringLiteral("Helm"), topLeft, ActiveColor), "ASTBtnHelmSeek");
    edHelmSeek = named(new QLineEdit(topLeft), "edHelmSeek");
    edHelmSeek->setToolTip(QStringLiteral("Enter (part of) your name "));
    edHelmSeek->setMinimumHeight(kRowHeight);
    LblEventSignOn1 = named(new QLabel(topLeft), "LblEventSignOn1");
    LblEventSignOn2 = named(new QLabel(topLeft), "LblEventSignOn2");
    for (QWidget* w : std::initializer_list<QWidget*>{ASTBtnSailSeek, edSailSeek, ASTBtnHelmSeek, edHelmSeek,
                                                      LblEventSignOn1, LblEventSignOn2})
        tl->addWidget(w);
    tl->addStretch();
    return topLeft;
}

    // top centre: picture area with the keyboard over it
QWidget* TSignOn::buildKeyboardPanel()
{
    auto* topCentre = new QWidget(this);
    topCentre->setMinimumSize(560, 300);
    ImageSignOnL = named(new QLabel(topCentre), "ImageSignOnL");
    ImageSignOnL->setAlignment(Qt::AlignCenter);
    ImageSignOnL->setText(QStringLiteral("<span style='font-size:28px;color:#1a237e'><b>SIGN ON HERE</b></span><br>"
                                         "Tap <b>Sail Number</b> or <b>Helm</b> to search"));
    ASTKbd = named(new platform::TTouchKeyboard(topCentre), "ASTKbd");
    ASTKbd->setAutoFillBackground(true);   // the picture must not show between the keys
    ASTKbd->hide();
    ASTKbd->OnKeyClick = [this](int i) { ASTKbdKeyClick(i); };
    topCentre->installEventFilter(this);   // the keyboard follows its area's size
    return topCentre;
}

    // top right: help, guest and manual sign-on
QWidget* TSignOn::buildEntryPanel()
{
    auto* topRight = new QWidget(this);
    topRight->setToolTip(QStringLiteral("Use these buttons to sign in if they are not in the Class List on the left"));
    auto* tr = new QVBoxLayout(topRight);
    BtnHelp = named(new platform::TButton(QStringLiteral("Help"), topRight), "BtnHelp");
    BtnHelp->setMinimumHeight(kRowHeight);
    ASTbtnGuestSignIn = named(toggle(QStringLiteral("GUEST Sign In"), topRight, SignInColor), "ASTbtnGuestSignIn");
    ASTbtnTWCManualSignOn = named(toggle(QStringLiteral("Manual Sign In"), topRight, ActiveColor), "ASTbtnTWCManualSignOn");
    tr->addWidget(BtnHelp);
    tr->addWidget(ASTbtnGuestSignIn);
    tr->addWidget(ASTbtnTWCManualSignOn);
    tr->addStretch();
    return topRight;
}

    // lower left: boat list
QWidget* TSignOn::buildBoatListPanel()
{
    auto* lowerLeft = new QWidget(this);
    auto* ll = new QVBoxLayout(lowerLeft);
    ll->setContentsMargins(0, kPanelMargin, 0, kPanelMargin);   // both lists need the width
    ll->addWidget(heading(QStringLiteral("Boat List"), lowerLeft));
    boatlist = new TRowGrid(lowerLeft);
    boatlist->setObjectName(QStringLiteral("boatlist"));
    setUpColumns(*boatlist, false);
    // the two columns the seek edits narrow the list by, at every key
    boatlist->Model().SetSearchColumns({SailNumCol(*boatlist), HelmCol(*boatlist)});
    ll->addWidget(boatlist);
    return lowerLeft;
}

    // lower centre: race list
QWidget* TSignOn::buildRaceListPanel()
{
    auto* lowerCentre = new QWidget(this);
    auto* lc = new QVBoxLayout(lowerCentre);
    lc->setContentsMargins(0, kPanelMargin, 0, kPanelMargin);
    auto* head = new QHBoxLayout;
    head->addWidget(heading(QStringLiteral("Race List (Signed On)"), lowerCentre), 1);
    bbRefreshRaceList = named(new platform::TButton(QStringLiteral("Refresh"), lowerCentre), "bbRefreshRaceList");
    bbRefreshRaceList->setMinimumSize(90, kRowHeight);
    BtnPrintRaceGrid = named(new platform::TButton(QStringLiteral("Print"), lowerCentre), "BtnPrintRaceGrid");
    BtnPrintRaceGrid->setMinimumSize(90, kRowHeight);
    head->addWidget(bbRefreshRaceList);
    head->addWidget(BtnPrintRaceGrid);
    lc->addLayout(head);
    ACGRaceList = new TStringGrid(lowerCentre);
    ACGRaceList->setObjectName(QStringLiteral("ACGRaceList"));
    ACGRaceList->setToolTip(QStringLiteral("touch the checkboxes, or tap twice to change these details."));
    setUpRaceGrid(*ACGRaceList);
    lc->addWidget(ACGRaceList);
    LblFooter = named(new QLabel(lowerCentre), "LblFooter");
    LblFooter->setFixedHeight(52);
    LblFooter->setStyleSheet(QStringLiteral("font-size:12pt; background:#FFFFFF; color:#000000;"));
    lc->addWidget(LblFooter);
    return lowerCentre;
}

    // lower right: race state
QWidget* TSignOn::buildRaceStatePanel()
{
    auto* lowerRight = new QWidget(this);
    auto* lr = new QVBoxLayout(lowerRight);
    // tight: the race state, the six flights with their header and footer share the column's height
    lr->setContentsMargins(0, 4, 0, 0);
    lr->setSpacing(4);
    LblRaceState = named(new QLabel(lowerRight), "LblRaceState");
    LblRaceState->setToolTip(QStringLiteral("shows the race status when it has started"));
    LblRaceState->setWordWrap(true);   // the column is narrow: the race's name and time wrap
    FlightListBox1 = named(new QListWidget(lowerRight), "FlightListBox1");
    FlightListBox1->setToolTip(QStringLiteral("Shows fleet starts when race begins"));
    FlightListBox1->hide();
    PrepareFlightList(FlightListBox1);
    // all six flights in view at once: a helm reads every start without scrolling
    FlightListBox1->setMinimumHeight(6 * FlightItemHeight + 2 * FlightListBox1->frameWidth());
    FlightListBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    FlightListHeader = named(new QLabel(lowerRight), "FlightListHeader");
    FlightListFooter = named(new QLabel(lowerRight), "FlightListFooter");
    for (QLabel* l : {FlightListHeader, FlightListFooter}) {
        l->setMinimumHeight(kRowHeight);
        l->setWordWrap(true);
        l->hide();
    }
    ResetFlightListTexts(FlightListHeader, FlightListFooter);
    ImageSignOnP = named(new QLabel(lowerRight), "ImageSignOnP");
    ImageSignOnP->setAlignment(Qt::AlignCenter);
    lr->addWidget(LblRaceState);
    lr->addWidget(ImageSignOnP);
    lr->addWidget(FlightListHeader);
    lr->addWidget(FlightListBox1, 1);   // the column's room left: long flight names wrap onto it
    lr->addWidget(FlightListFooter);
    lr->addStretch();
    return lowerRight;
}

void TSignOn::ShowRaceState(int state, const QString& text, bool boatStart)
{
    ShowRaceStateLabel(LblRaceState, state, text, boatStart);
}

void TSignOn::HideRaceState() { LblRaceState->hide(); }

void TSignOn::ShowFlights(const QStringList& flights)
{
    LoadFlightList(FlightListBox1, flights);
    FlightListHeader->show();
    FlightListFooter->show();
    ImageSignOnP->hide();   // the flights take the picture's place
}

void TSignOn::ShowFlightProgress(int state, bool boatStart, int raceSecs)
{
    ShowFlightListTexts(FlightListHeader, FlightListFooter, state, boatStart, raceSecs);
    ShowFlightEvent(FlightListBox1, state);
}

void TSignOn::SetFlightListVisible(bool on)
{
    for (QWidget* w : std::initializer_list<QWidget*>{FlightListHeader, FlightListBox1, FlightListFooter})
        w->setVisible(on);
    ImageSignOnP->setVisible(!on);
}

void TSignOn::ShowRaceInFlights(const QString& raceDisplay)
{
    ShowRaceInFlightList(FlightListHeader, FlightListFooter, raceDisplay);
    ClearFlightProgress(FlightListBox1);   // a new race: no flight has progressed
}

void TSignOn::ShowFlightRaceTime(int secs) { ShowRaceTime(FlightListHeader, secs); }

void TSignOn::connectControls()
{
    ASTBtnSailSeek->OnClick = [this](QObject*) { SeekButtonClick(true); };
    ASTBtnHelmSeek->OnClick = [this](QObject*) { SeekButtonClick(false); };
    edSailSeek->setProperty("Tag", 993);
    edHelmSeek->setProperty("Tag", 996);
    for (QLineEdit* e : {edSailSeek, edHelmSeek}) {
        e->installEventFilter(this);
        connect(e, &QLineEdit::textChanged, this, [this, e] { SeekTextChanged(e); });
    }
    BtnHelp->OnClick = [this](QObject*) {
        LogMsg(QStringLiteral(" HELP Button Clicked"), 1);
        releaseToggles();
        ShowHelp(3);
    };
    ASTbtnGuestSignIn->OnClick = [this](QObject*) { btnGuestSignInClick(); };
    ASTbtnTWCManualSignOn->OnClick = [this](QObject*) { btnTWCManualSignOnClick(); };
    bbRefreshRaceList->OnClick = [this](QObject*) { bbRefreshRaceListClick(); };
    BtnPrintRaceGrid->OnClick = [this](QObject*) { BtnPrintRaceGridClick(); };
    boatlist->OnClickCell = [this](int row, int col) { boatlistClickCell(boatlist, row, col); };
    ACGRaceList->OnCanEditCell = [this](int, int col) { return col == fSignOnCol || col == fSingleHCol; };
    ACGRaceList->OnCheckBoxClick = [this](int col, int row, bool state) { ACGRaceListCheckBoxClick(col, row, state); };
    ACGRaceList->OnClickCell = [this](int row, int col) {
        if (row == 0)
            RaceListHeaderClick(col);
        else
            EndSeekShowRaceRow();
    };
    connect(ACGRaceList, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int col) { platform::Dispatch(this, [&] { ACGRaceListDblClickCell(row, col); }); });
    connect(&rl_, &TRaceList::raceListRefreshed, this, [this] { RaceGrid_LoadFromTbl(); });
}

void TSignOn::LoadPictures()
{
    const TPloverSettings& s = dm_.Settings;
    if (s.NumPics < 1)
        return;
    int i = 1, j = 1;
    if (s.RotatePictures) {
        i = QRandomGenerator::global()->bounded(100) % s.NumPics + 1;
        j = QRandomGenerator::global()->bounded(100) % s.NumPics + 1;
    }
    const QString dir = AppDir() + QStringLiteral("/images/");
    // a missing picture leaves the area as it is
    const QPixmap left(dir + QStringLiteral("SignOnL%1.jpg").arg(i));
    if (!left.isNull()) {
        ImageSignOnL->setPixmap(left);
        ImageSignOnL->setScaledContents(true);
    }
    const QPixmap right(dir + QStringLiteral("SignOnP%1.jpg").arg(j));
    if (!right.isNull()) {
        ImageSignOnP->setPixmap(right.scaledToWidth(220, Qt::SmoothTransformation));
    }
}

TSignOn::~TSignOn() = default;

bool TSignOn::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::Resize && watched == ImageSignOnL->parentWidget())
        SizeKeyboard();
    else if (e->type() == QEvent::FocusIn && (watched == edSailSeek || watched == edHelmSeek))
        SeekEditEnter(static_cast<QLineEdit*>(watched));
    else if (e->type() == QEvent::FocusOut && (watched == edSailSeek || watched == edHelmSeek))
        LogMsg(QStringLiteral("  seek text: ") + static_cast<QLineEdit*>(watched)->text(), 3);
    return TForm::eventFilter(watched, e);
}

void TSignOn::FormShow() { fSoFormState = 0; }

void TSignOn::FormActivate()
{
    if (front_.Tag < 1)
        return;
    fSignOnCanClose = false;
    closedByRaceControl_ = false;
    ASTKbd->hide();
    BtnPrintRaceGrid->setVisible(dm_.Settings.ShowPrintSaveButtons);
    ClearSearch();
    LoadBoatPlaceListToGrid();
    RaceGrid_LoadFromTbl();
    ShowSignOnMode(LblEventSignOn1, LblEventSignOn2, dm_.RaceList.EventMode());
    LogMsg(QStringLiteral(" SignOn.FormActivate: Boatlist and Racelist grids loaded, ") + QString::number(RaceListCount())
               + QStringLiteral(" boats signed in"),
           2);
    ResetSeek();
    fSoFormState = 1;
    SOAddDetails->LoadCombosIfEmpty();
}

// ---- loading -------------------------------------------------------------------------------------

int LoadBoatPlaces(TRaceRecords& races, TRowGrid& grid)
{
    if (races.BoatListKept(grid.RowCount()))
        return grid.RowCount();
    ShowBoatPlaces(grid, races.ReadBoatPlaces());
    races.BoatListShown(grid.RowCount());
    return grid.RowCount();
}

void ShowBoatPlaces(TRowGrid& grid, const std::vector<TBoatPlace>& boats)
{
    const int cols = grid.ColCount();
    auto col = [&grid](const QString& name) { return grid.ColumnByName(name); };
    const int cls = col(boatcols::Class), signOn = col(boatcols::SignOn), sail = col(boatcols::SailNo),
              helm = col(boatcols::Helm), crew = col(boatcols::Crew), club = col(boatcols::Club),
              single = col(boatcols::SingleHanded);
    const QString yes = QStringLiteral("Y"), no = QStringLiteral("N");
    std::vector<QStringList> rows(std::max<size_t>(boats.size(), 1));
    for (size_t i = 0; i < boats.size(); ++i) {
        const TBoatPlace& b = boats[i];
        QStringList& row = rows[i];
        row.resize(cols);
        auto put = [&row, cols](int c, const QString& text) {
            if (c >= 0 && c < cols)
                row[c] = text;
        };
        put(cls, b.cls);
        put(signOn, no);
        put(sail, b.sailNumber);
        put(helm, b.helm);
        put(crew, b.crew);
        put(club, b.club);
        put(single, b.singleHanded ? yes : no);
    }
    grid.SetRows(std::move(rows));
}

int TSignOn::LoadBoatPlaceListToGrid()
{
    // a list of the current event is kept; one of another event is replaced
    if (LoadBoatPlaces(dm_.RaceRecords, *boatlist) < 3) {
        const QString text = QStringLiteral("Oops: problem loading the list of boats from DB");
        LogMsg(text, 0);
        ShowMsg(text);
        return 2;
    }
    return 0;
}

int TSignOn::RaceListCount() const
{
    const int n = ACGRaceList->RowCount() - 1;
    return (n == 1 && ACGRaceList->Cells(fBoatCol, 1).isEmpty()) ? 0 : n;
}

void TSignOn::emptyRaceList()
{
    undoSort(*ACGRaceList);
    ACGRaceList->SetRowCount(2);
    ACGRaceList->ClearRows(1, 1);
    ACGRaceList->clearSelection();
}

void TSignOn::RaceGrid_LoadFromTbl()
{
    if (dm_.RaceList.EventMode())
        dm_.RaceRecords.syncRaceNdxToSingleRace();
    rl_.RaceSheetTbl_SetQueryToThisRace();
    ShowRaceList(rl_.Rows());
}

void TSignOn::ShowRaceList(const std::vector<TRaceListRow>& rows)
{
    ACGRaceList->setUpdatesEnabled(false);
    emptyRaceList();
    for (const TRaceListRow& row : rows)
        addRaceListRow(row);
    ACGRaceList->setUpdatesEnabled(true);
    if (RaceListCount() > 0)
        ACGRaceList->SetRow(1);
    showFooter();
}

void TSignOn::addRaceListRow(const TRaceListRow& row)
{
    QString series = row.Series;
    const int pos = row.StartPosition;
    if (series.isEmpty()) {
        QString s;
        const int f = rl_.BoatClass_to_FlightNum(row.Class, s);
        if (s == row.Class)
            series = s;
        else if (s == QStringLiteral("Junior"))
            series = pos == f ? QStringLiteral("Junior")
                     : (pos >= 1 && pos <= 6
                        && dm_.RaceRecords.ThisRace.aFlights[size_t(pos)].contains(QStringLiteral("Handicap")))
                         ? QStringLiteral("Handicap")
                         : QStringLiteral("Junior");
    }
    const QString when = row.SignOnTime.isValid()
                             ? SQLDateTimeToDisplay(row.SignOnTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                             : QString();
    AddToGrid(*ACGRaceList, row.Class, row.SailNum, row.Helm, row.Crew, row.Club, series, QString::number(pos),
              row.SingleH, when);
}

void TSignOn::AddToGrid(TStringGrid& g, const QString& cls, const QString& sail, const QString& helm,
                        const QString& crew, const QString& club, const QString& series, const QString& flight,
                        bool singleH, const QString& signOnTime)
{
    undoSort(g);   // the newest entry goes on top of the order of signing on
    if (g.RowCount() < 2)
        g.SetRowCount(2);
    if (!g.Cells(BoatClassCol(g), 1).isEmpty())
        g.InsertRows(1, 1);
    g.SetCell(BoatClassCol(g), 1, cls);
    g.SetCell(SailNumCol(g), 1, sail);
    g.SetCell(HelmCol(g), 1, helm);
    g.SetCell(CrewCol(g), 1, crew);
    g.SetCell(ClubCol(g), 1, club);
    g.SetCell(SeriesCol(g), 1, series);
    g.SetCell(FlightCol(g), 1, flight);
    g.SetCell(SignOnTimeCol(g), 1, signOnTime);
    if (g.HasCheckBox(SignOnCol(g), 1))
        g.SetCheckBoxState(SignOnCol(g), 1, true);
    else
        g.AddCheckBox(SignOnCol(g), 1, true);
    if (g.HasCheckBox(SingleHCol(g), 1))
        g.SetCheckBoxState(SingleHCol(g), 1, singleH);
    else
        g.AddCheckBox(SingleHCol(g), 1, singleH);
    if (&g == ACGRaceList)
        ShowCrewNames();
}

void TSignOn::ShowCrewNames()
{
    TStringGrid& g = *ACGRaceList;
    const int helmCol = HelmCol(g), crewCol = CrewCol(g);
    for (int r = 1; r < g.RowCount(); ++r) {
        const QString crew = g.Cells(crewCol, r).trimmed();
        const bool shown = dm_.Settings.ShowCrew && !crew.isEmpty();
        g.SetCellNote(helmCol, r, shown ? QStringLiteral("Crew: ") + crew : QString());
        g.SetRowHeight(r, rowHeightFor(g, shown ? 2 : 1));
    }
}

void TSignOn::RaceListHeaderClick(int col)
{
    // a first tap sorts up, a second down, a third goes back to the order of signing on
    TStringGrid& g = *ACGRaceList;
    if (col != raceSortCol_) {
        raceSortCol_ = col;
        raceSortUp_ = true;
    } else if (raceSortUp_) {
        raceSortUp_ = false;
    } else {
        undoSort(g);
        showFooter();
        LogMsg(QStringLiteral("RaceList sort undone"), 3);
        return;
    }
    g.SortByColumn(col, raceSortUp_,
                   col == fFlightCol ? TStringGrid::SortKind::Numeric : TStringGrid::SortKind::NoCaseText);
    g.horizontalHeader()->setSortIndicator(col, raceSortUp_ ? Qt::AscendingOrder : Qt::DescendingOrder);
    g.horizontalHeader()->setSortIndicatorShown(true);
    showFooter();
    LogMsg(QStringLiteral("RaceList sorted by ") + g.ColumnName(col) + (raceSortUp_ ? QStringLiteral(" up") : QStringLiteral(" down")),
           3);
}

void TSignOn::undoSort(TStringGrid& g)
{
    g.UndoSort();
    if (&g == ACGRaceList) {
        raceSortCol_ = -1;
        g.horizontalHeader()->setSortIndicatorShown(false);
    }
}

void TSignOn::showFooter()
{
    const int r = ACGRaceList->Row();
    if (r < 1 || RaceListCount() == 0) {
        LblFooter->clear();
        return;
    }
    auto c = [&](int col) { return ACGRaceList->Cells(col, r).toHtmlEscaped(); };
    LblFooter->setText(QStringLiteral("<table cellspacing=0 cellpadding=1><tr><td> Helm: <b>%1</b> &nbsp; Flight <b>%2</b>"
                                      " &nbsp; Series: <b>%3</b></td></tr><tr><td style='border-top:1px solid #808080'>"
                                      " Crew: %4 &nbsp; Club: %5</td></tr></table>")
                           .arg(c(fHelmCol), c(fFlightCol), c(fSeriesCol), c(fCrewCol), c(fClubCol)));
}

// ---- search and keyboard -------------------------------------------------------------------------

void TSignOn::releaseToggles()
{
    for (auto* b : {ASTBtnSailSeek, ASTBtnHelmSeek, ASTbtnGuestSignIn, ASTbtnTWCManualSignOn})
        b->SetDown(false);
}

void TSignOn::SeekButtonClick(bool sail)
{
    EndSeek();
    if (sail)
        ACGRaceList->setFocus();
    if (dm_.Settings.MultipleSignOnPC)
        bbRefreshRaceListClick();   // other stations' entries must show
    QLineEdit* e = sail ? edSailSeek : edHelmSeek;
    e->setFocus();
    SeekEditEnter(e);
}

void TSignOn::SeekEditEnter(QLineEdit* edit)
{
    const int type = edit->property("Tag").toInt() - 990;
    seekEdit_ = edit;
    if (type != ASTKbd->KeyboardType()) {
        SetKbdType(type);
        ResetSeek();
        seekEdit_ = edit;
    }
    ASTKbd->SetTarget(edit);
    (edit == edSailSeek ? ASTBtnSailSeek : ASTBtnHelmSeek)->SetDown(true);
    ASTKbd->show();
    ASTKbd->raise();
}

int TSignOn::FilterBoatList(int col, const QString& text)
{
    const int left = boatlist->FilterRows(col, text);
    if (left > 0)
        boatlist->SetRow(boatlist->Model().RowAt(0) + 1);   // the first boat left
    else
        boatlist->clearSelection();
    return left;
}

void TSignOn::ResetBoatListFilter()
{
    showAllBoats();
    boatlist->clearSelection();
    ACGRaceList->clearSelection();
    if (boatlist->RowCount() > 1)
        boatlist->SetRow(1);
    boatlist->clearSelection();
    ShowSignKeyState(1);
}

void TSignOn::SeekTextChanged(QLineEdit* edit)
{
    const QString text = edit->text();
    if (text.isEmpty()) {
        ResetBoatListFilter();
        return;
    }
    const int left = FilterBoatList(edit == edSailSeek ? SailNumCol(*boatlist) : HelmCol(*boatlist), text);
    int raceRow = 0;
    const int state = left == 0 ? 1 : GetHelmSignOnState(raceRow);
    ShowSignKeyState(state);
    if (state == 0 && RaceListCount() > 0)
        ACGRaceList->SetRow(1);
    if (state != 2)
        ACGRaceList->clearSelection();
    showFooter();
}

int TSignOn::SelectedBoatRow() const
{
    const int r = boatlist->Row();
    return (r >= 1 && r < boatlist->RowCount() && !boatlist->IsHiddenRow(r)) ? r : -1;
}

bool TSignOn::FindHelmInRaceList(const QString& text)
{
    if (text.trimmed().isEmpty())
        return false;
    for (int r = 1; r < ACGRaceList->RowCount(); ++r)
        for (int c = 0; c < ACGRaceList->ColCount(); ++c)
            if (ACGRaceList->Cells(c, r).compare(text, Qt::CaseInsensitive) == 0) {
                ACGRaceList->SetRow(r);
                return true;
            }
    return false;
}

int TSignOn::GetHelmSignOnState(int& raceRow)
{
    raceRow = 0;
    const int b = SelectedBoatRow();
    if (b < 0)
        return 0;
    if (!FindHelmInRaceList(boatlist->Cells(HelmCol(*boatlist), b)))
        return 0;
    raceRow = ACGRaceList->Row();
    return boatlist->Cells(SailNumCol(*boatlist), b) == ACGRaceList->Cells(fSailCol, raceRow) ? 2 : 1;
}

bool TSignOn::MatchInGrid(TRowGrid& g, const QString& cls, int& row, const QString& helm)
{
    row = -1;
    int tries = 0;
    for (int r = 1; r < g.RowCount() && tries < 2; ++r) {
        bool hit = false;
        for (int c = 0; c < g.ColCount() && !hit; ++c)
            hit = !helm.isEmpty() && g.Cells(c, r).startsWith(helm, Qt::CaseInsensitive);
        if (!hit)
            continue;
        if (cls.isEmpty() || g.Cells(BoatClassCol(g), r).compare(cls, Qt::CaseInsensitive) == 0) {
            row = r;
            g.SetRow(r);
            break;
        }
        ++tries;
    }
    LogMsg(QStringLiteral("MatchInGrid(") + cls + QStringLiteral(", ") + helm + QStringLiteral(") = ") + QString::number(row), 3);
    return row >= 1;
}

int TSignOn::SignKeyIndex() const
{
    switch (ASTKbd->KeyboardType()) {
    case platform::TTouchKeyboard::ktNUMERIC: return 13;
    case platform::TTouchKeyboard::ktCUSTOM: return 31;
    case platform::TTouchKeyboard::ktCELLPHONE: return 9;
    default: return 60;
    }
}

QString TSignOn::SignKeyCaption() const { return ASTKbd->KeyAt(SignKeyIndex()).caption; }

void TSignOn::ShowSignKeyState(int state)
{
    const int i = SignKeyIndex();
    platform::TTouchKeyboard::Key k = ASTKbd->KeyAt(i);
    if (state == 0) {
        k.caption = QStringLiteral("Sign IN");
        k.color = SignInColor;
    } else if (state == 2) {
        k.caption = QStringLiteral("Sign OUT");
        k.color = SignOutColor;
    } else {
        k.caption.clear();
        k.color = platform::clSilver;
    }
    k.value = 0;
    ASTKbd->SetKey(i, k);
    if (auto* b = ASTKbd->KeyButton(i))
        b->setVisible(true);   // a grey key with no caption still covers its place
}

QString TSignOn::KeybLayoutFile() const
{
    return QDir(dm_.DataDir.isEmpty() ? AppDir() + QStringLiteral("/data") : dm_.DataDir).filePath(kCustomLayoutFile);
}

void TSignOn::SetKbdType(int type)
{
    using K = platform::TTouchKeyboard;
    if (type == ASTKbd->KeyboardType() || type < 0 || type > 6)
        return;
    ASTKbd->hide();
    ASTKbd->SetKeyboardType(type);
    const platform::TColor grey = platform::clMedGray;
    switch (type) {
    case K::ktNUMERIC:
        ASTKbd->SetKeyCaption(0, QStringLiteral("Prev"), 0, K::Special::None, NextPrevColor);
        ASTKbd->SetKeyCaption(1, QStringLiteral("Next"), 0, K::Special::None, NextPrevColor);
        ASTKbd->SetKeyCaption(5, QStringLiteral("<---"), 8, K::Special::Backspace, grey);
        ASTKbd->SetKeyCaption(12, QStringLiteral("Clear"), 0, K::Special::None, grey);
        ASTKbd->SetKeyCaption(13, QStringLiteral("Sign IN"), 0, K::Special::None, platform::clGray);
        break;
    case K::ktCUSTOM: {
        QString error;
        const QString file = KeybLayoutFile();
        if (!ASTKbd->LoadKeybdLayout(file, &error))
            LogMsg(QStringLiteral("Keyboard layout not loaded (") + error + QStringLiteral("): standard keys used"), 2);
        for (int i : {10, 20}) {
            platform::TTouchKeyboard::Key k = ASTKbd->KeyAt(i);
            k.caption = QStringLiteral("<---");
            k.shiftCaption = QStringLiteral("Backspc");
            k.value = 8;
            k.special = K::Special::Backspace;
            k.color = grey;
            ASTKbd->SetKey(i, k);
        }
        ASTKbd->SetKeyCaption(21, QStringLiteral("Next"), 0, K::Special::None, NextPrevColor);
        ASTKbd->SetKeyCaption(30, QStringLiteral("Prev."), 0, K::Special::None, NextPrevColor);
        ASTKbd->SetKeyCaption(31, QStringLiteral("Sign IN"), 0, K::Special::Application, grey);
        ASTKbd->SetKeyCaption(33, QStringLiteral("CLEAR Entry"), 0, K::Special::None, grey);
        break;
    }
    case K::ktCELLPHONE:
        ASTKbd->SetKeyCaption(9, QStringLiteral("Sign IN"), 0, K::Special::None, grey);
        break;
    default:
        ASTKbd->SetKeyCaption(58, QStringLiteral("Prev"), 0, K::Special::None, NextPrevColor);
        ASTKbd->SetKeyCaption(59, QStringLiteral("Next"), 0, K::Special::None, NextPrevColor);
        ASTKbd->SetKeyCaption(60, QStringLiteral("Sign IN"), 0, K::Special::None, grey);
        break;
    }
    SizeKeyboard();
    ASTKbd->show();
}

void TSignOn::SizeKeyboard()
{
    const QRect area = ImageSignOnL->parentWidget()->rect();
    ImageSignOnL->setGeometry(area);
    const int t = ASTKbd->KeyboardType();
    if (t == platform::TTouchKeyboard::ktNUMERIC || t == platform::TTouchKeyboard::ktCELLPHONE)
        ASTKbd->setGeometry(area.left(), area.top(), area.height(), area.height());
    else
        ASTKbd->setGeometry(area);
}

void TSignOn::ASTKbdKeyClick(int index)
{
    using K = platform::TTouchKeyboard;
    const int t = ASTKbd->KeyboardType();
    if (index == SignKeyIndex()) {
        if (boatlist->RowCount() < 2 || SelectedBoatRow() < 0)
            return;
        if (SignKeyCaption().isEmpty()) {
            boatlist->clearSelection();
            return;
        }
        const int r = SelectedBoatRow();
        LogMsg(QStringLiteral("** USER pressed the sign key: seek '") + (seekEdit_ ? seekEdit_->text() : QString())
                   + QStringLiteral("', boat ") + boatlist->Cells(BoatClassCol(*boatlist), r) + QLatin1Char(' ')
                   + boatlist->Cells(SailNumCol(*boatlist), r) + QLatin1Char(' ') + boatlist->Cells(HelmCol(*boatlist), r),
               2);
        boatlistClickCell(ASTKbd, r, HelmCol(*boatlist));
        return;
    }
    const bool up = (t == K::ktNUMERIC && index == 0) || (t == K::ktCUSTOM && index == 30)
                    || (t != K::ktNUMERIC && t != K::ktCUSTOM && t != K::ktCELLPHONE && index == 58);
    const bool down = (t == K::ktNUMERIC && index == 1) || (t == K::ktCUSTOM && index == 21)
                      || (t != K::ktNUMERIC && t != K::ktCUSTOM && t != K::ktCELLPHONE && index == 59);
    const bool clear = (t == K::ktNUMERIC && index == 12) || (t == K::ktCUSTOM && index == 33);
    if (up || down)
        MoveBoatSelection(down);
    else if (clear && ASTKbd->Target())
        ASTKbd->Target()->clear();
}

void TSignOn::MoveBoatSelection(bool down)
{
    int r = SelectedBoatRow();
    if (r < 0)
        r = 0;
    int next = r;
    for (int i = r + (down ? 1 : -1); i >= 1 && i < boatlist->RowCount(); i += down ? 1 : -1)
        if (!boatlist->IsHiddenRow(i)) {
            next = i;
            break;
        }
    if (next >= 1)
        boatlist->SetRow(next);
    int raceRow = 0;
    const int state = SelectedBoatRow() < 0 ? 1 : GetHelmSignOnState(raceRow);
    ShowSignKeyState(state);
    if (state != 2)
        ACGRaceList->clearSelection();
    showFooter();
}

void TSignOn::ClearSearch()
{
    const QSignalBlocker b1(edSailSeek), b2(edHelmSeek);
    edSailSeek->clear();
    edHelmSeek->clear();
    showAllBoats();
}

void TSignOn::showAllBoats() { boatlist->ShowAllRows(); }

void TSignOn::ResetSeek()
{
    ResetBoatListFilter();
    ClearSearch();
    releaseToggles();
}

void TSignOn::EndSeek()
{
    ResetSeek();
    ASTKbd->hide();
    seekEdit_ = nullptr;
    BtnHelp->setFocus();
    ACGRaceList->clearSelection();
}

void TSignOn::EndSeekShowRaceRow()
{
    const int r = ACGRaceList->Row();
    EndSeek();
    if (r >= 1 && r < ACGRaceList->RowCount())
        ACGRaceList->SetRow(r);
    showFooter();
}

// ---- signing on and off --------------------------------------------------------------------------

void TSignOn::boatlistClickCell(QObject* sender, int row, int col)
{
    if (row < 1 || row >= boatlist->RowCount() || col == BoatClassCol(*boatlist))
        return;
    boatlist->SetRow(row);
    const int hc = HelmCol(*boatlist);
    QString helm = boatlist->Cells(hc, row);
    const QString cls = boatlist->Cells(BoatClassCol(*boatlist), row);
    const QString sail = boatlist->Cells(SailNumCol(*boatlist), row);
    if (helm.contains(QStringLiteral("Club"))) {
        QString real;
        if (!HelmNameDlg().AskHelmName(real) || closedByRaceControl_)
            return;
        helm = real;
        boatlist->SetCell(hc, row, helm);
    }
    int raceRow = 0;
    const int state = GetHelmSignOnState(raceRow);
    ShowSignKeyState(state);
    showFooter();
    const bool eventMode = rl_.EventMode();
    dm_.SignOnRaces.PrepareForHelm(helm);
    if (state == 0) {
        if (!rl_.ClassCanRace(cls))
            return;
        MultiSignInFrm->SetSignOutMode(false);
        bool yes;
        if (sender == ASTKbd) {
            yes = true;
            if (eventMode) {
                MultiSignInFrm->SetBtnsForRaces();
                MultiSignInFrm->BtnALLClick();
            }
        } else {
            yes = ConfirmSignIn(cls, helm);
        }
        if (yes && !closedByRaceControl_) {
            LogMsg(QStringLiteral("    AddBoatToRaceList(") + cls + QLatin1Char(',') + sail + QStringLiteral(", ") + helm
                       + QLatin1Char(')'),
                   2);
            const int added = AddBoatToRaceList(row);
            if (added < 0)
                return;   // the database did not answer: what was typed and chosen stays for the next tap
            if (added > 0)
                showFooter();
            EndSeekShowRaceRow();
            return;
        }
    } else if (state == 1) {
        const QString text = QStringLiteral("<P>") + helm + QStringLiteral(" is already signed in<br> (maybe in another boat or as Crew?)</P>");
        LogMsg(QStringLiteral("    ** ") + text, 2);
        ShowMsg(text);
    } else if (ConfirmSignOut(helm) && !closedByRaceControl_) {
        LogMsg(QStringLiteral("    RemoveBoatFromRaceList(") + cls + QLatin1Char(' ') + sail + QLatin1Char(' ') + helm
                   + QLatin1Char(')'),
               2);
        RemoveBoatFromRaceList(helm);
    }
    if (!closedByRaceControl_)
        EndSeek();
}

void TSignOn::SetConfirmFrmToCancel() { ProConfirm().DoCancel = true; }

bool TSignOn::AskYesNo(const QString& question) { return ConfirmYesNoDlg(question); }
void TSignOn::SetHelmNameDlgToCancel() { HelmNameDlg().fCancel = true; }

bool TSignOn::ConfirmSignIn(const QString& cls, const QString& helm)
{
    if (closedByRaceControl_)
        return false;
    const QString msg = QStringLiteral("<b> SIGN IN </b>") + platform::PlainInHtml(cls) + QStringLiteral(": ") + platform::PlainInHtml(helm);
    bool yes;
    if (rl_.EventMode()) {
        MultiSignInFrm->SetSignOutMode(false);
        MultiSignInFrm->fMsgColor = SignInColor;
        MultiSignInFrm->fMsg = msg;
        MultiSignInFrm->SetCaption(QStringLiteral("Confirm  SIGN IN ") + cls + QStringLiteral(": ") + helm);
        MultiSignInFrm->move(PopupPosNearControl(boatlist, MultiSignInFrm, 20, 8));
        yes = MultiSignInFrm->ShowModal() == platform::mrOk;
    } else {
        Q_EMIT helmAsked();
        yes = ConfirmAtControl(boatlist, msg, 20, SignInColor, 8);
    }
    // race control closed sign-on while the helm was reading: the answer is no
    yes = yes && !closedByRaceControl_;
    LogMsg(QStringLiteral("** USER SignIN: ") + helm + QLatin1Char(',') + cls + (yes ? QStringLiteral(" YES") : QStringLiteral(" NO")), 1);
    return yes;
}

bool TSignOn::ConfirmSignOut(const QString& helm)
{
    if (closedByRaceControl_)
        return false;
    const QString msg = QStringLiteral(" <b>") + platform::PlainInHtml(helm) + QStringLiteral(":SIGN OUT </b>");
    bool yes;
    if (rl_.EventMode()) {
        MultiSignInFrm->SetSignOutMode(true);
        MultiSignInFrm->fMsgColor = SignOutColor;
        MultiSignInFrm->fMsg = msg;
        MultiSignInFrm->SetCaption(QStringLiteral("Confirm  ") + helm + QStringLiteral(":SIGN OUT "));
        MultiSignInFrm->move(PopupPosNearControl(ACGRaceList, MultiSignInFrm, 20, 8));
        yes = MultiSignInFrm->ShowModal() == platform::mrOk;
    } else {
        Q_EMIT helmAsked();
        yes = ConfirmAtControl(ACGRaceList, msg + QStringLiteral("?? </b>"), 0, SignOutColor, 10);
    }
    yes = yes && !closedByRaceControl_;
    LogMsg(QStringLiteral("** USER SignOUT: ") + helm + (yes ? QStringLiteral(" YES") : QStringLiteral(" NO")), 1);
    return yes;
}

int TSignOn::AddBoatToRaceList(int boatRow)
{
    TRowGrid& b = *boatlist;
    TEntry e;
    e.Class = b.Cells(BoatClassCol(b), boatRow);
    e.SailNum = b.Cells(SailNumCol(b), boatRow);
    e.Helm = b.Cells(HelmCol(b), boatRow);
    e.Crew = b.Cells(CrewCol(b), boatRow);
    e.Club = b.Cells(ClubCol(b), boatRow);
    e.Series = b.Cells(SeriesCol(b), boatRow);
    e.SingleH = b.Cells(SingleHCol(b), boatRow) == QStringLiteral("Y");
    const TSignOnOutcome out = dm_.SignOnRaces.SignOn(e, pickedRaces());
    if (out.result == TWriteResult::NoAnswer) {
        showTexts(out.texts);
        return -1;   // the server is not asked again now; the helm taps again
    }
    if (out.eligible) {
        b.SetCell(SeriesCol(b), boatRow, out.series);
        b.SetCell(FlightCol(b), boatRow, out.flight);
    }
    showTexts(out.texts);
    if (!out.eligible)
        return 0;
    if (out.listRead)
        ShowRaceList(out.list);
    if (!out.signedOn())
        return 0;
    int row = -1;
    for (int i = 1; i < ACGRaceList->RowCount(); ++i)
        if (ACGRaceList->Cells(fHelmCol, i).compare(e.Helm, Qt::CaseInsensitive) == 0
            && ACGRaceList->Cells(fBoatCol, i).compare(e.Class, Qt::CaseInsensitive) == 0)
            row = i;
    if (row > 0) {
        ACGRaceList->SetRow(row);
        b.SetCell(SignOnCol(b), boatRow, QStringLiteral("Y"));
    }
    return qMax(row, 0);
}

TRaceChoice TSignOn::pickedRaces() const
{
    TRaceChoice picked{};
    for (int i = 1; i <= MaxEventRaces; ++i)
        picked[size_t(i)] = MultiSignInFrm->RaceIsSelected(i);
    return picked;
}

void TSignOn::showTexts(const QStringList& texts) const
{
    for (const QString& text : texts)
        ShowMsg(text);
}

TEntry TSignOn::entryOfRaceRow(int row) const
{
    TEntry e;
    e.Class = ACGRaceList->Cells(fBoatCol, row);
    e.SailNum = ACGRaceList->Cells(fSailCol, row);
    e.Helm = ACGRaceList->Cells(fHelmCol, row);
    e.Crew = ACGRaceList->Cells(fCrewCol, row);
    e.Club = ACGRaceList->Cells(fClubCol, row);
    e.Series = ACGRaceList->Cells(fSeriesCol, row);
    e.SingleH = ACGRaceList->GetCheckBoxState(fSingleHCol, row);
    return e;
}

void TSignOn::RemoveBoatFromRaceList(const QString& helm)
{
    const int sel = ACGRaceList->Row();
    if (!(sel >= 1 && ACGRaceList->Cells(fHelmCol, sel) == helm) && !FindHelmInRaceList(helm)) {
        ShowMsg(QStringLiteral("Oops, no helm match to sign out!??"));
        LogMsg(QStringLiteral("RemoveBoatFromRaceList(") + helm + QStringLiteral(")Oops, no helm match to sign out!??"), 1);
        return;
    }
    const TEntry e = entryOfRaceRow(ACGRaceList->Row());
    const TEntryOutcome out = dm_.SignOnRaces.SignOff(e, pickedRaces());
    showTexts(out.texts);
    if (out.noAnswer) {
        // nothing was removed: the entry stays shown as signed on, and the server is not asked again now
        ACGRaceList->SetCheckBoxState(fSignOnCol, ACGRaceList->Row(), true);
        return;
    }
    LogMsg(QStringLiteral("   Deleted helm from RaceList:: ") + helm, 2);
    int boatRow = -1;
    if (MatchInGrid(*boatlist, e.Class, boatRow, e.Helm))
        boatlist->SetCell(SignOnCol(*boatlist), boatRow, QStringLiteral("N"));
    bbRefreshRaceListClick();
}

void TSignOn::ACGRaceListCheckBoxClick(int col, int row, bool state)
{
    if (row < 1)
        return;
    ACGRaceList->SetRow(row);
    const QString helm = ACGRaceList->Cells(fHelmCol, row);
    if (col == fSignOnCol && !state) {
        dm_.SignOnRaces.PrepareForHelm(helm);
        if (!ConfirmSignOut(helm)) {
            if (!closedByRaceControl_) {
                ACGRaceList->SetCheckBoxState(fSignOnCol, row, true);
                EndSeek();
            }
            return;
        }
        ACGRaceList->SetRow(row);
        RemoveBoatFromRaceList(helm);
    } else if (col == fSignOnCol) {
        ACGRaceList->SetCheckBoxState(fSignOnCol, row, true);   // signing on goes through the boat list
    } else if (col == fSingleHCol) {
        LogMsg(QStringLiteral("*** User clicked racelist S/H: Helm=") + helm + QStringLiteral(", SINGLEHANDED =")
                   + (state ? QStringLiteral("True") : QStringLiteral("False")),
               1);
        UpdateSingleHanded(state);
    }
    EndSeek();
}

void TSignOn::UpdateSingleHanded(bool state)
{
    const int row = ACGRaceList->Row();
    if (row < 1)
        return;
    const TEntry e = entryOfRaceRow(row);
    const TEntryOutcome out = dm_.SignOnRaces.SetSingleHanded(e, state);
    showTexts(out.texts);
    if (out.noAnswer) {
        ACGRaceList->SetCheckBoxState(fSingleHCol, row, !state);   // nothing changed
        return;
    }
    if (out.changed) {
        ACGRaceList->SetCell(fCrewCol, row, QString());
        ShowCrewNames();
    }
    ACGRaceList->SetRow(row);
    int boatRow = -1;
    if (MatchInGrid(*boatlist, e.Class, boatRow, e.Helm))
        boatlist->SetCell(SingleHCol(*boatlist), boatRow, state ? QStringLiteral("Y") : QStringLiteral("N"));
}

void TSignOn::ACGRaceListDblClickCell(int row, int col)
{
    if (row < 1 || row >= ACGRaceList->RowCount() || ACGRaceList->Cells(fHelmCol, row).isEmpty())
        return;
    const QString helm = ACGRaceList->Cells(fHelmCol, row);
    if (col == fSignOnCol) {
        LogMsg(QStringLiteral("   ") + helm + QStringLiteral(" is Signing out of RaceList"), 1);
        ACGRaceList->SetCheckBoxState(fSignOnCol, row, false);
        ACGRaceListCheckBoxClick(fSignOnCol, row, false);
        return;
    }
    if (col != fSailCol && col != fHelmCol && col != fCrewCol)
        return;
    const QString q = QStringLiteral("<b>") + platform::PlainInHtml(helm) + QStringLiteral(":</b> Change your details ? ");
    LogMsg(QStringLiteral("** USER: RaceList ") + helm + QStringLiteral(" CHANGE DETAILS? "), 1);
    if (!ConfirmYesNoDlg(q, &front_)) {
        LogMsg(q + QStringLiteral(" - USER CANCELLED"), 1);
        return;
    }
    fSignOnRequestType = QStringLiteral("RaceListEdit");
    ClearSearch();
    const TEntry e = entryOfRaceRow(row);
    TSOAddDetails& d = *SOAddDetails;
    d.fsoIsTWC = e.Club == gsDefaultClub;
    d.fsoSingleH = e.SingleH;
    d.fsoClass = e.Class;
    d.fsoSailNum = e.SailNum;
    d.fsoHelm = e.Helm;
    d.fsoCrew = e.Crew;
    d.fsoClub = e.Club;
    d.fsoSeries = e.Series;
    LogMsg(BoatDescription(e.Class, e.SailNum, e.Helm, e.SingleH, QString(), e.Series, e.Club, e.Crew)
               + QStringLiteral(" --> DoSignOnDetails()"),
           2);
    ACGRaceList->SetRow(row);
    dm_.SignOnRaces.PrepareForHelm(e.Helm);
    rl_.RaceSheetTbl_SetQueryToThisRace();
    DoSignOnDetails(e.Class, e.Helm);
    fSignOnRequestType.clear();
    LogMsg(QStringLiteral(" ACGRaceListDblClick():: DONE"), 2);
}

void TSignOn::bbRefreshRaceListClick()
{
    bbRefreshRaceList->setEnabled(false);
    rl_.RefreshRaceList();   // the grid reloads on raceListRefreshed
    LogMsg(QStringLiteral("   Refresh RaceListClick() Done. ") + QString::number(RaceListCount()) + QStringLiteral(" boats SignedIn"), 0);
    bbRefreshRaceList->setEnabled(true);
}

// ---- manual, guest and changed entries -----------------------------------------------------------

void TSignOn::SetUpDetailFormForSignIn()
{
    TSOAddDetails& d = *SOAddDetails;
    d.fsoClass.clear();
    d.fsoHelm.clear();
    d.fsoSailNum.clear();
    d.fsoCrew.clear();
    d.fsoClub.clear();
    d.fsoSeries.clear();
    d.fsoSingleH = false;
    // a new entry's form shows nothing of the entry before it (its class is not known yet)
    d.ClearSeriesLists();
    if (dm_.Settings.MultipleSignOnPC)
        bbRefreshRaceListClick();
    MultiSignInFrm->SetSignOutMode(false);
    if (rl_.EventMode()) {
        MultiSignInFrm->SetBtnsForRaces();
        MultiSignInFrm->BtnALLClick();
    }
    EndSeek();
}

void TSignOn::btnTWCManualSignOnClick()
{
    LogMsg(QStringLiteral("** USER: TWC Manual SignOn ButtonClick"), 1);
    SetUpDetailFormForSignIn();
    SOAddDetails->fsoIsTWC = true;
    fSignOnRequestType = QStringLiteral("ManualSignIn");
    DoSignOnDetails(QString(), QString());
    fSignOnRequestType.clear();
    LogMsg(QStringLiteral("   btnManualSignOnClick() DONE"), 2);
}

void TSignOn::btnGuestSignInClick()
{
    LogMsg(QStringLiteral("** USER: GUEST SignOn ButtonClick"), 1);
    SetUpDetailFormForSignIn();
    SOAddDetails->fsoIsTWC = false;
    fSignOnRequestType = QStringLiteral("GuestSignIn");
    DoSignOnDetails(QString(), QString());
    if (!closedByRaceControl_)
        ResetSeek();
    fSignOnRequestType.clear();
    LogMsg(QStringLiteral("** USER: GUEST SignOn DONE"), 2);
}

void TSignOn::DoSignOnDetails(const QString& oldClassIn, const QString& oldHelmIn)
{
    TSOAddDetails& d = *SOAddDetails;
    const int remembered = ACGRaceList->Row();
    const bool isNew = fSignOnRequestType != QStringLiteral("RaceListEdit");
    const QString caption = !isNew ? QStringLiteral("RaceListEdit")
                                   : (d.fsoIsTWC ? QStringLiteral("SignOnDetails(Manual)") : QStringLiteral("SignOnDetails(GUEST)"));
    d.SetCaption(caption);
    auto done = [this] {
        showFooter();
        releaseToggles();
    };
    if (d.ShowModal() != platform::mrOk || d.fMyModalResult != 1 || closedByRaceControl_) {
        LogMsg(caption + QStringLiteral("SoAddDetails exit was NOT mrOK - (User cancelled)"), 2);
        done();
        return;
    }
    const bool helmFound = FindHelmInRaceList(d.fsoHelm);
    if (helmFound && isNew) {
        ShowMsg(QStringLiteral("Helm is Signed IN already! (details NOT changed)"));
        EndSeekShowRaceRow();
        done();
        return;
    }
    if (helmFound && ACGRaceList->Row() != remembered) {
        ShowMsg(QStringLiteral("Helm seems to be in the racelist already (in another boat!)"));
        done();
        return;
    }
    if (!d.fsoCrew.isEmpty() && FindHelmInRaceList(d.fsoCrew) && ACGRaceList->Row() != remembered) {
        ShowMsg(QStringLiteral("Crew seems to be in the racelist already (in another boat!)"));
        done();
        return;
    }
    if (!rl_.ClassCanRace(d.fsoClass)) {
        done();
        return;
    }
    LogMsg(caption + QStringLiteral(" - Processing Detail Form"), 2);
    const QString oldClass = isNew ? d.fsoClass : oldClassIn;
    const QString oldHelm = isNew ? d.fsoHelm : oldHelmIn;
    if (!isNew)
        dm_.SignOnRaces.PrepareForHelm(oldHelm);
    if (remembered >= 1 && remembered < ACGRaceList->RowCount())
        ACGRaceList->SetRow(remembered);
    ApplySignOnDetails(oldClass, oldHelm);
    done();
}

void TSignOn::ApplySignOnDetails(const QString& oldClass, const QString& oldHelm)
{
    TSOAddDetails& d = *SOAddDetails;
    const bool isNew = fSignOnRequestType != QStringLiteral("RaceListEdit");
    TEntry e;
    e.Class = d.fsoClass;
    e.SailNum = d.fsoSailNum;
    e.Helm = d.fsoHelm;
    e.Crew = d.fsoCrew;
    e.Club = d.fsoIsTWC ? gsDefaultClub : d.fsoClub;
    e.Series = d.fsoSeries;
    e.SingleH = d.fsoSingleH;

    // the boat goes into the boat list (a changed entry replaces the old boat's place)
    TRowGrid& b = *boatlist;
    int oldRow = -1;
    if (!isNew && MatchInGrid(b, oldClass, oldRow, oldHelm))
        b.SetCell(SignOnCol(b), oldRow, QStringLiteral("N"));
    ClearSearch();
    int row = -1;
    const bool added = !MatchInGrid(b, e.Class, row, e.Helm);
    if (added) {
        row = b.RowCount();
        if (row == 2 && b.Cells(BoatClassCol(b), 1).isEmpty())
            row = 1;
        else
            b.SetRowCount(row + 1);
    }
    b.SetRow(row);
    b.SetCell(BoatClassCol(b), row, e.Class);
    b.SetCell(SailNumCol(b), row, e.SailNum);
    b.SetCell(HelmCol(b), row, e.Helm);
    b.SetCell(CrewCol(b), row, e.Crew);
    b.SetCell(ClubCol(b), row, e.Club);
    b.SetCell(SeriesCol(b), row, e.Series);
    b.SetCell(SingleHCol(b), row, e.SingleH ? QStringLiteral("Y") : QStringLiteral("N"));
    b.SetCell(SignOnCol(b), row, QStringLiteral("N"));

    if (isNew) {
        // the usual sign-on of a boat-list row: class check, confirmation, race picker
        boatlistClickCell(this, row, HelmCol(b));
        // A boat new to the list that was not signed on (refused, or not written) does not stay
        // in it as if it were; after no answer it stays for the helm's next tap.
        if (added && !closedByRaceControl_ && !rl_.NoAnswer() && row == b.RowCount() - 1
            && b.Cells(SignOnCol(b), row) != QStringLiteral("Y")) {
            if (row == 1)
                for (int c = 0; c < b.ColCount(); ++c)
                    b.SetCell(c, row, QString());
            else
                b.SetRowCount(row);
        }
        return;
    }
    // a change: the new entry replaces the old one in every race the old one was on, in one go
    const TEntryOutcome out = dm_.SignOnRaces.ReplaceEntry(oldClass, oldHelm, e);
    showTexts(out.texts);
    if (out.noAnswer)
        return;   // the old entry stays; the server is not asked again now
    if (out.changed)
        b.SetCell(SignOnCol(b), row, QStringLiteral("Y"));
    RaceGrid_LoadFromTbl();
    FindHelmInRaceList(out.changed ? e.Helm : oldHelm);
    showFooter();
}

// ---- printing ------------------------------------------------------------------------------------

void TSignOn::BtnPrintRaceGridClick()
{
    QString code;
    dm_.Settings.IniReadString(QStringLiteral("Installation"), QStringLiteral("PrintAccessCode"), QString(), code);
    if (code.trimmed().isEmpty()) {
        ShowMsg(QStringLiteral("Printing is not set up: the access code (PrintAccessCode) is missing from the "
                               "configuration file"));
        return;
    }
    QString typed;
    if (!platform::InputQuery(QStringLiteral("Access code"), QStringLiteral("Please enter the access code"), typed, true))
        return;
    if (typed != code.trimmed()) {
        ShowMsg(QStringLiteral("Wrong access code - nothing printed"));
        return;
    }
    bbRefreshRaceListClick();
    LogMsg(QStringLiteral("PRINT RaceGrid button clicked"), 1);
    QPrinter printer(QPrinter::HighResolution);
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        // no printer set up: the list goes to a PDF the officer can print elsewhere
        QDir dir(AppDir());
        dir.mkpath(QStringLiteral("prints"));
        LastPrintFile = dir.filePath(QStringLiteral("prints/RaceList-")
                                     + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"))
                                     + QStringLiteral(".pdf"));
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(LastPrintFile);
    } else {
        QPrintDialog dlg(&printer, this);
        if (platform::dialogs().showModal(dlg) != QDialog::Accepted)
            return;
        LastPrintFile.clear();
    }
    if (!PrintRaceList(printer))
        ShowMsg(QStringLiteral("Problem printing the race list"));
    else if (!LastPrintFile.isEmpty())
        ShowMsg(QStringLiteral("No printer found: the race list is saved as ") + LastPrintFile);
}

bool TSignOn::PrintRaceList(QPrinter& printer)
{
    QPainter p;
    if (!p.begin(&printer))
        return false;
    const TRaceRecord& r = dm_.RaceRecords.ThisRace;
    const QString title = r.RaceDisplay.isEmpty() ? r.sEventName + QStringLiteral(": ") + r.sRaceName + QLatin1Char(' ') + r.sStartTime
                                                  : r.RaceDisplay;
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    const QRect area(0, 0, page.width(), page.height());
    QFont f(QStringLiteral("Arial"), 10);
    p.setFont(f);
    const int lh = p.fontMetrics().height() * 3 / 2;
    const int colsIdx[] = {fBoatCol, fSignOnCol, fSailCol, fHelmCol, fSingleHCol, fCrewCol, fSeriesCol, fFlightCol};
    const double widths[] = {0.13, 0.08, 0.1, 0.25, 0.06, 0.2, 0.12, 0.06};
    int pageNo = 1;
    auto frame = [&] {
        QFont tf = f;
        tf.setBold(true);
        tf.setPointSize(13);
        p.setFont(tf);
        p.drawText(QRect(0, 0, area.width(), lh * 2), Qt::AlignHCenter | Qt::AlignVCenter, title);
        p.setFont(f);
        const QRect foot(0, area.height() - lh, area.width(), lh);
        p.drawText(foot, Qt::AlignLeft, QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
        p.drawText(foot, Qt::AlignRight, QTime::currentTime().toString(QStringLiteral("hh:mm:ss")));
        p.drawText(foot, Qt::AlignHCenter, title + QStringLiteral("   Page ") + QString::number(pageNo));
    };
    frame();
    int y = lh * 2;
    for (int row = 0; row < ACGRaceList->RowCount(); ++row) {
        if (row >= 1 && RaceListCount() == 0)
            break;
        if (y + lh > area.height() - lh * 2) {
            printer.newPage();
            ++pageNo;
            frame();
            y = lh * 2;
        }
        int x = 0;
        for (int i = 0; i < 8; ++i) {
            const int w = int(widths[i] * area.width());
            const QRect cell(x, y, w, lh);
            const int c = colsIdx[i];
            if (row >= 1 && ACGRaceList->HasCheckBox(c, row)) {
                const int s = lh * 2 / 3;
                const QRect box(x + 4, y + (lh - s) / 2, s, s);
                p.drawRect(box);
                if (ACGRaceList->GetCheckBoxState(c, row)) {
                    p.drawLine(box.left() + 2, box.center().y(), box.center().x(), box.bottom() - 2);
                    p.drawLine(box.center().x(), box.bottom() - 2, box.right() - 2, box.top() + 2);
                }
            } else {
                QFont cf = f;
                cf.setBold(row == 0);
                p.setFont(cf);
                p.drawText(cell.adjusted(4, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft, ACGRaceList->Cells(c, row));
                p.setFont(f);
            }
            x += w;
        }
        p.drawLine(0, y + lh, area.width(), y + lh);
        y += lh;
    }
    return p.end();
}

// ---- closing -------------------------------------------------------------------------------------

bool TSignOn::FormCloseQuery()
{
    if (!fSignOnCanClose) {
        if (!ConfirmYesNoDlg(QStringLiteral(" This window will be closed <u>remotely</u> by the OD!<br /> Are you "
                                            "<b>SURE</b> you wish to close it ?? <br />(CANCEL to leave as is)"),
                             &front_)) {
            raise();
            activateWindow();
            return false;
        }
    }
    CloseOpenBoxes();
    ClearSearch();
    emptyRaceList();
    return true;
}

void TSignOn::FormClose() { LogMsg(QStringLiteral("SignOn Form has CLOSED"), 3); }

void TSignOn::CloseOpenBoxes()
{
    if (MultiSignInFrm->IsModal())
        MultiSignInFrm->SetModalResult(platform::mrCancel);
    if (HelmNameDlg().IsModal()) {
        HelmNameDlg().fCancel = true;
        HelmNameDlg().SetModalResult(platform::mrCancel);
    }
    if (ProConfirm().IsModal()) {
        ProConfirm().DoCancel = true;
        ProConfirm().SetModalResult(platform::mrCancel);
    }
    if (SOAddDetails->IsModal())
        SOAddDetails->CloseByProgram();
    if (SoShowMsg().IsModal())
        SoShowMsg().SetModalResult(platform::mrOk);
}

void TSignOn::Cmd_CloseSoDetailsForm()
{
    if (SOAddDetails->IsModal())
        SOAddDetails->CloseByProgram();
}

void TSignOn::Cmd_CloseSignOnForm()
{
    fSignOnCanClose = true;
    closedByRaceControl_ = true;
    Cmd_CloseSoDetailsForm();
    if (ProConfirm().IsModal())
        SetConfirmFrmToCancel();
    if (HelmNameDlg().IsModal())
        SetHelmNameDlgToCancel();
    Close();
    if (!isVisible())
        FormCloseQuery();   // a hidden window still lets go of its dialogs and its list
}

void TSignOn::SignIn_Reset()
{
    emptyRaceList();
    if (isVisible())
        Cmd_CloseSignOnForm();
    ProConfirm().DoCancel = false;
    HelmNameDlg().fCancel = false;
}

} // namespace plover
