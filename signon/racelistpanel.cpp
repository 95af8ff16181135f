/*
 * Shows the race list's signed-on entries in a grid, with a header row, Refresh and Print buttons,
 * and a footer that describes the chosen entry. Rows come from the TRaceList given at
 * construction, through Load or Refresh. Show rebuilds the grid from them, and AddToGrid puts each
 * entry at row 1, so the newest sits on top of the sign-on order. Column positions are looked up
 * by name once and kept in fields that every other method uses. Header taps cycle a sort that
 * AddToGrid and Empty undo. Taps on entries and checkboxes are passed on as signals.
 */
#include "signon/racelistpanel.h"

#include "platform/ui/buttons.h"
#include "platform/ui/stringgrid.h"
#include "shared/log.h"
#include "shared/timeutils.h"
#include "signon/core/racerecord.h"
#include "signon/core/settings.h"
#include "signon/signonlists.h"
#include "signon/utils.h"

#include <QDate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QTime>
#include <QVBoxLayout>

namespace plover {

using platform::TStringGrid;

namespace {
// The footer breaks a word at this many characters (a footer holds more than that on a line).
constexpr int kFooterWordBreak = 24;
} // namespace

TRaceListPanel::TRaceListPanel(TRaceList& raceList, const TPloverSettings& settings, QWidget* parent)
    : QWidget(parent), rl_(raceList), settings_(settings)
{
    auto* lc = new QVBoxLayout(this);
    lc->setContentsMargins(0, kPanelMargin, 0, kPanelMargin);
    auto* head = new QHBoxLayout;
    head->addWidget(PanelHeading(QStringLiteral("Race List (Signed On)"), this), 1);
    bbRefreshRaceList = named(new platform::TButton(QStringLiteral("Refresh"), this), "bbRefreshRaceList");
    bbRefreshRaceList->setMinimumSize(90, kRowHeight);
    BtnPrintRaceGrid = named(new platform::TButton(QStringLiteral("Print"), this), "BtnPrintRaceGrid");
    BtnPrintRaceGrid->setMinimumSize(90, kRowHeight);
    head->addWidget(bbRefreshRaceList);
    head->addWidget(BtnPrintRaceGrid);
    lc->addLayout(head);
    ACGRaceList = named(new TStringGrid(this), "ACGRaceList");
    ACGRaceList->setToolTip(QStringLiteral("touch the checkboxes, or tap twice to change these details."));
    SetUpRaceListColumns(*ACGRaceList);
    lc->addWidget(ACGRaceList);
    LblFooter = named(new QLabel(this), "LblFooter");
    // The entry written out whole: a long club or crew wraps onto further lines of the footer,
    // which grows for them; it never widens the list's column (and so never squeezes the boat list).
    LblFooter->setWordWrap(true);
    LblFooter->setMinimumHeight(52);
    QSizePolicy footer = LblFooter->sizePolicy();
    footer.setHorizontalPolicy(QSizePolicy::Ignored);
    footer.setVerticalPolicy(QSizePolicy::Minimum);
    // Height-for-width makes the layout ask the label how tall its wrapped text is at the width it
    // gets, which is how the footer grows.
    footer.setHeightForWidth(true);
    LblFooter->setSizePolicy(footer);
    LblFooter->setStyleSheet(QStringLiteral("font-size:12pt; background:#FFFFFF; color:#000000;"));
    lc->addWidget(LblFooter);
    // Focus given to the panel goes to the grid.
    setFocusProxy(ACGRaceList);

    SetListHighlight(*ACGRaceList, settings.RowHighLightColor);

    const TStringGrid& g = *ACGRaceList;
    // Column indexes are found by name once; later methods use only these fields, so the grid's
    // column order can change without touching them.
    auto col = [&g](const QString& name) { return g.ColumnByName(name); };
    fBoatCol = col(boatcols::Class);
    fSignOnCol = col(boatcols::SignOn);
    fSailCol = col(boatcols::SailNo);
    fHelmCol = col(boatcols::Helm);
    fCrewCol = col(boatcols::Crew);
    fClubCol = col(boatcols::Club);
    fSingleHCol = col(boatcols::SingleHanded);
    fSignOnTimeCol = col(boatcols::SignOnTime);
    fSeriesCol = col(boatcols::Series);
    fFlightCol = col(boatcols::Flight);

    bbRefreshRaceList->OnClick = [this](QObject*) { Refresh(); };
    BtnPrintRaceGrid->OnClick = [this](QObject*) { Q_EMIT printTapped(); };
    // Only the two checkbox columns, sign-on and single-handed, accept edits.
    ACGRaceList->OnCanEditCell = [this](int, int col) { return col == fSignOnCol || col == fSingleHCol; };
    ACGRaceList->OnCheckBoxClick = [this](int col, int row, bool state) { Q_EMIT checkBoxTapped(col, row, state); };
    // Row 0 is the header row: a tap there sorts, and a tap on any other row reports the entry.
    ACGRaceList->OnClickCell = [this](int row, int col) {
        if (row == 0)
            headerTapped(col);
        else
            Q_EMIT entryTapped();
    };
    connect(ACGRaceList, &QTableWidget::cellDoubleClicked, this, &TRaceListPanel::entryDoubleTapped);
    // Starts with the header and one blank row, which Count treats as no entries.
    Empty();
}

// ---- the entries ---------------------------------------------------------------------------------

void TRaceListPanel::Load() { Show(rl_.CurrentRows()); }

void TRaceListPanel::Refresh()
{
    // The button is greyed while the list is read again and shown.
    bbRefreshRaceList->setEnabled(false);
    Show(rl_.RefreshRaceList());
    LogMsg(QStringLiteral("   Refresh RaceListClick() Done. ") + QString::number(Count()) + QStringLiteral(" boats SignedIn"), 0);
    bbRefreshRaceList->setEnabled(true);
}

int TRaceListPanel::Count() const
{
    // Rows minus the header row. A lone data row with a blank class is the placeholder left by
    // Empty, so two such rows give 0, while four rows give 3.
    const int n = ACGRaceList->RowCount() - 1;
    return (n == 1 && ACGRaceList->Cells(fBoatCol, 1).isEmpty()) ? 0 : n;
}

int TRaceListPanel::RowCount() const { return ACGRaceList->RowCount(); }

QString TRaceListPanel::Cells(int col, int row) const { return ACGRaceList->Cells(col, row); }

void TRaceListPanel::Empty()
{
    // The sort is undone first, so the cleared grid is back in sign-on order with no sort
    // indicator.
    undoSort();
    // Two rows stay: the header and one cleared row, which AddToGrid fills before it inserts any
    // more.
    ACGRaceList->SetRowCount(2);
    ACGRaceList->ClearRows(1, 1);
    ACGRaceList->clearSelection();
}

void TRaceListPanel::Show(const std::vector<TRaceListRow>& rows)
{
    // Repaints are held off while the grid is rebuilt row by row.
    ACGRaceList->setUpdatesEnabled(false);
    Empty();
    // Each row goes in at the top, so rows A, B, C end up with C at row 1, then B, then A.
    for (const TRaceListRow& row : rows)
        addRow(row);
    ACGRaceList->setUpdatesEnabled(true);
    // With entries, the top row is chosen so the footer has something to describe.
    if (Count() > 0)
        ACGRaceList->SetRow(1);
    ShowFooter();
}

void TRaceListPanel::addRow(const TRaceListRow& row)
{
    // An invalid sign-on time leaves the cell blank; a valid one goes through its SQL text form to
    // the display format.
    const QString when = row.SignOnTime.isValid()
                             ? SQLDateTimeToDisplay(row.SignOnTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                             : QString();
    // The start position fills the flight column as a number.
    AddToGrid(row.Class, row.SailNum, row.Helm, row.Crew, row.Club, row.Series, QString::number(row.StartPosition),
              row.SingleH, when);
}

void TRaceListPanel::AddToGrid(const QString& cls, const QString& sail, const QString& helm, const QString& crew,
                               const QString& club, const QString& series, const QString& flight, bool singleH,
                               const QString& signOnTime)
{
    TStringGrid& g = *ACGRaceList;
    undoSort();   // the newest entry goes on top of the order of signing on
    if (g.RowCount() < 2)
        g.SetRowCount(2);
    // Row 1 with a blank class is the placeholder and is filled in place; otherwise a new row is
    // inserted above the existing entries.
    if (!g.Cells(fBoatCol, 1).isEmpty())
        g.InsertRows(1, 1);
    g.SetCell(fBoatCol, 1, cls);
    g.SetCell(fSailCol, 1, sail);
    g.SetCell(fHelmCol, 1, helm);
    g.SetCell(fCrewCol, 1, crew);
    g.SetCell(fClubCol, 1, club);
    g.SetCell(fSeriesCol, 1, series);
    g.SetCell(fFlightCol, 1, flight);
    g.SetCell(fSignOnTimeCol, 1, signOnTime);
    // A reused row may already carry checkboxes, so they are set rather than added twice; a new
    // entry always shows as signed on.
    if (g.HasCheckBox(fSignOnCol, 1))
        g.SetCheckBoxState(fSignOnCol, 1, true);
    else
        g.AddCheckBox(fSignOnCol, 1, true);
    if (g.HasCheckBox(fSingleHCol, 1))
        g.SetCheckBoxState(fSingleHCol, 1, singleH);
    else
        g.AddCheckBox(fSingleHCol, 1, singleH);
    // Crew notes and row heights are redone for every row after each addition.
    ShowCrewNames();
}

void TRaceListPanel::ShowCrewNames()
{
    TStringGrid& g = *ACGRaceList;
    for (int r = 1; r < g.RowCount(); ++r) {
        const QString crew = g.Cells(fCrewCol, r).trimmed();
        // The crew shows as a note under the helm only when ShowCrew is on and the crew cell holds
        // more than blanks; the row is then two lines high, else one.
        const bool shown = settings_.ShowCrew && !crew.isEmpty();
        g.SetCellNote(fHelmCol, r, shown ? QStringLiteral("Crew: ") + crew : QString());
        g.SetRowHeight(r, ListRowHeight(g, shown ? 2 : 1));
    }
}

TEntry TRaceListPanel::EntryOfRow(int row) const
{
    // The entry is rebuilt from what the row shows: sign-on time and flight are not read, and
    // single-handed comes from its checkbox.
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

int TRaceListPanel::RowOf(const QString& cls, const QString& helm) const
{
    // The loop runs to the end, so with duplicates the last matching row wins; 0, the header row,
    // means no match.
    int row = 0;
    for (int i = 1; i < ACGRaceList->RowCount(); ++i)
        if (ACGRaceList->Cells(fHelmCol, i).compare(helm, Qt::CaseInsensitive) == 0
            && ACGRaceList->Cells(fBoatCol, i).compare(cls, Qt::CaseInsensitive) == 0)
            row = i;
    return row;
}

void TRaceListPanel::headerTapped(int col)
{
    // a first tap sorts up, a second down, a third goes back to the order of signing on
    TStringGrid& g = *ACGRaceList;
    // A new column starts ascending; the same column tapped while ascending turns descending, and
    // tapped while descending drops the sort.
    if (col != sortCol_) {
        sortCol_ = col;
        sortUp_ = true;
    } else if (sortUp_) {
        sortUp_ = false;
    } else {
        undoSort();
        ShowFooter();
        LogMsg(QStringLiteral("RaceList sort undone"), 3);
        return;
    }
    // Flight sorts numerically, so 9 comes before 10; other columns sort as text ignoring case.
    g.SortByColumn(col, sortUp_, col == fFlightCol ? TStringGrid::SortKind::Numeric : TStringGrid::SortKind::NoCaseText);
    g.horizontalHeader()->setSortIndicator(col, sortUp_ ? Qt::AscendingOrder : Qt::DescendingOrder);
    g.horizontalHeader()->setSortIndicatorShown(true);
    ShowFooter();
    LogMsg(QStringLiteral("RaceList sorted by ") + g.ColumnName(col) + (sortUp_ ? QStringLiteral(" up") : QStringLiteral(" down")),
           3);
}

void TRaceListPanel::undoSort()
{
    ACGRaceList->UndoSort();
    // -1 matches no column, so the next tap on any header sorts ascending.
    sortCol_ = -1;
    ACGRaceList->horizontalHeader()->setSortIndicatorShown(false);
}

// ---- the chosen entry ----------------------------------------------------------------------------

int TRaceListPanel::Row() const { return ACGRaceList->Row(); }

void TRaceListPanel::SetRow(int row) { ACGRaceList->SetRow(row); }

void TRaceListPanel::ClearSelection() { ACGRaceList->clearSelection(); }

bool TRaceListPanel::FindHelm(const QString& text)
{
    // Blank text finds nothing rather than matching an empty cell.
    if (text.trimmed().isEmpty())
        return false;
    // Each cell of every entry row is compared whole and without case; the first match in row
    // order is chosen.
    for (int r = 1; r < ACGRaceList->RowCount(); ++r)
        for (int c = 0; c < ACGRaceList->ColCount(); ++c)
            if (ACGRaceList->Cells(c, r).compare(text, Qt::CaseInsensitive) == 0) {
                ACGRaceList->SetRow(r);
                return true;
            }
    return false;
}

void TRaceListPanel::ShowFooter()
{
    const int r = ACGRaceList->Row();
    // No chosen entry, the header row, or only the placeholder row leaves the footer empty.
    if (r < 1 || Count() == 0) {
        LblFooter->clear();
        return;
    }
    // A name that turns the direction of text is isolated, so the words around it read as they
    // stand; a word longer than the footer (a club typed without blanks) may break anywhere.
    auto c = [&](int col) {
        QString text = ShownName(ACGRaceList->Cells(col, r));
        // run counts non-space characters in a row; at the 24th a break point goes after it and
        // the count restarts, so a 30-letter club gets one break. i is moved past the inserted
        // character.
        for (int i = 0, run = 0; i < text.size(); ++i) {
            run = text[i].isSpace() ? 0 : run + 1;
            if (run == kFooterWordBreak) {
                text.insert(++i, QChar(0x200B));   // a zero-width space: a place to break
                run = 0;
            }
        }
        // Escaped after the break points are added, since the footer is rich text.
        return text.toHtmlEscaped();
    };
    // One multi-argument arg fills %1 to %5 in a single pass, so a name holding a percent sign is
    // not substituted again.
    LblFooter->setText(QStringLiteral("<table cellspacing=0 cellpadding=1><tr><td> Helm: <b>%1</b> &nbsp; Flight <b>%2</b>"
                                      " &nbsp; Series: <b>%3</b></td></tr><tr><td style='border-top:1px solid #808080'>"
                                      " Crew: %4 &nbsp; Club: %5</td></tr></table>")
                           .arg(c(fHelmCol), c(fFlightCol), c(fSeriesCol), c(fCrewCol), c(fClubCol)));
}

void TRaceListPanel::ShowSignedOn(int row, bool on) { ACGRaceList->SetCheckBoxState(fSignOnCol, row, on); }

void TRaceListPanel::ShowSingleHanded(int row, bool on) { ACGRaceList->SetCheckBoxState(fSingleHCol, row, on); }

void TRaceListPanel::ClearCrew(int row)
{
    // ShowCrewNames then drops the helm's crew note and the row's extra height.
    ACGRaceList->SetCell(fCrewCol, row, QString());
    ShowCrewNames();
}

const QWidget* TRaceListPanel::ListArea() const { return ACGRaceList; }

// ---- printing ------------------------------------------------------------------------------------

void TRaceListPanel::ShowPrintButton(bool on) { BtnPrintRaceGrid->setVisible(on); }

bool TRaceListPanel::Print(QPrinter& printer, const QString& title) const
{
    QPainter p;
    // If the painter cannot start on the printer, nothing is printed and false is returned.
    if (!p.begin(&printer))
        return false;
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    const QRect area(0, 0, page.width(), page.height());
    QFont f(QStringLiteral("Arial"), 10);
    p.setFont(f);
    // Each printed line is one and a half times the font height.
    const int lh = p.fontMetrics().height() * 3 / 2;
    // Eight printed columns, with club and sign-on time left out; the width fractions add up to
    // the whole page width.
    const int colsIdx[] = {fBoatCol, fSignOnCol, fSailCol, fHelmCol, fSingleHCol, fCrewCol, fSeriesCol, fFlightCol};
    const double widths[] = {0.13, 0.08, 0.1, 0.25, 0.06, 0.2, 0.12, 0.06};
    int pageNo = 1;
    // Draws the two-line title band at the top, and a bottom line with the date, the title with
    // page number, and the time.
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
        // With no entries, only the header row is printed, not the blank placeholder.
        if (row >= 1 && Count() == 0)
            break;
        // A row that would reach into the bottom two lines' space starts a new page with its
        // frame.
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
            // Checkbox cells print as a square two thirds of a line high, with a two-stroke tick
            // when checked; row 0 always prints as text.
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
    // Ending the painter reports whether the print job finished.
    return p.end();
}

} // namespace plover
