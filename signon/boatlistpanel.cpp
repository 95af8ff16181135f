/*
 * A panel with a heading over a row grid of boats, loaded from the race records and kept in step
 * with them. Place and RemoveAdded write or drop rows and tell the records, while filters hide
 * rows and MoveSelection steps only over rows still shown. Row 0 is not a boat, so boats start at
 * row 1. ShowBoatPlaces fills at least one row, and RemoveAdded blanks row 1 instead of dropping
 * it. Columns are looked up by name at each use, and sign-on and single-handed marks are held as
 * the texts "Y" and "N".
 */
#include "signon/boatlistpanel.h"

#include "platform/ui/rowgrid.h"
#include "shared/log.h"
#include "shared/timeutils.h"
#include "signon/core/racerecord.h"
#include "signon/signonlists.h"

#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

namespace plover {

using platform::TRowGrid;

namespace {
const QString kYes = QStringLiteral("Y");
const QString kNo = QStringLiteral("N");
} // namespace

TBoatListPanel::TBoatListPanel(TRaceRecords& races, platform::TColor highlight, QWidget* parent)
    : QWidget(parent), races_(races)
{
    auto* ll = new QVBoxLayout(this);
    ll->setContentsMargins(0, kPanelMargin, 0, kPanelMargin);   // both lists need the width
    ll->addWidget(PanelHeading(QStringLiteral("Boat List"), this));
    boatlist = new TRowGrid(this);
    boatlist->setObjectName(QStringLiteral("boatlist"));
    SetUpBoatListColumns(*boatlist);
    SetListHighlight(*boatlist, highlight);
    // the two columns the seek edits narrow the list by, at every key
    boatlist->Model().SetSearchColumns({Column(boatcols::SailNo), Column(boatcols::Helm)});
    // What helms typed is shown isolated: a name that turns the direction of text cannot reorder
    // the rest of its row. The cells keep it as typed, for the sign-on.
    boatlist->Model().SetShownText({Column(boatcols::SailNo), Column(boatcols::Helm), Column(boatcols::Crew),
                                    Column(boatcols::Club)},
                                   ShownName);
    ll->addWidget(boatlist);
    // A tap on a cell is passed on as boatTapped with its row and column.
    boatlist->OnClickCell = [this](int row, int c) { Q_EMIT boatTapped(row, c); };
}

int TBoatListPanel::Column(const QString& name) const { return boatlist->ColumnByName(name); }

int TBoatListPanel::Load() { return LoadBoatPlaces(races_, *boatlist); }

// ---- the boats shown -----------------------------------------------------------------------------

int TBoatListPanel::Filter(int column, const QString& text)
{
    // When rows are left, the first of those still shown is chosen; when none are left, nothing
    // stays chosen.
    const int left = boatlist->FilterRows(column, text);
    if (left > 0)
        boatlist->SetRow(boatlist->Model().RowAt(0) + 1);   // the first boat left
    else
        boatlist->clearSelection();
    return left;
}

void TBoatListPanel::ShowAll() { boatlist->ShowAllRows(); }

int TBoatListPanel::RowCount() const { return boatlist->RowCount(); }

QString TBoatListPanel::Cells(int column, int row) const { return boatlist->Cells(column, row); }

TEntry TBoatListPanel::EntryOfRow(int row) const
{
    TEntry e;
    e.Class = Cells(Column(boatcols::Class), row);
    e.SailNum = Cells(Column(boatcols::SailNo), row);
    e.Helm = Cells(Column(boatcols::Helm), row);
    e.Crew = Cells(Column(boatcols::Crew), row);
    e.Club = Cells(Column(boatcols::Club), row);
    e.Series = Cells(Column(boatcols::Series), row);
    // Single-handed is true only for the exact text "Y".
    e.SingleH = Cells(Column(boatcols::SingleHanded), row) == kYes;
    return e;
}

int TBoatListPanel::Find(const QString& cls, const QString& helm)
{
    TRowGrid& g = *boatlist;
    int row = -1;
    int tries = 0;
    // Rows are tried from the first boat onward; the search gives up after two rows whose helm
    // matched but whose class did not.
    for (int r = 1; r < g.RowCount() && tries < 2; ++r) {
        bool hit = false;
        for (int c = 0; c < g.ColCount() && !hit; ++c)
            hit = !helm.isEmpty() && g.Cells(c, r).startsWith(helm, Qt::CaseInsensitive);
        if (!hit)
            continue;
        // An empty class takes the first helm match; otherwise the class must be equal apart from
        // case. The row found becomes the chosen row.
        if (cls.isEmpty() || g.Cells(Column(boatcols::Class), r).compare(cls, Qt::CaseInsensitive) == 0) {
            row = r;
            g.SetRow(r);
            break;
        }
        ++tries;
    }
    LogMsg(QStringLiteral("MatchInGrid(") + cls + QStringLiteral(", ") + helm + QStringLiteral(") = ") + QString::number(row), 3);
    return row;
}

int TBoatListPanel::Place(const TEntry& e, bool& added)
{
    TRowGrid& b = *boatlist;
    int row = Find(e.Class, e.Helm);
    // Find gives -1 when nothing matches, so a new row is made.
    added = row < 1;
    if (added) {
        row = b.RowCount();
        // When the grid holds only one boat row and its class is empty, that empty row is filled
        // instead of adding another.
        if (row == 2 && b.Cells(Column(boatcols::Class), 1).isEmpty())
            row = 1;
        else
            b.SetRowCount(row + 1);
    }
    b.SetRow(row);
    b.SetCell(Column(boatcols::Class), row, e.Class);
    b.SetCell(Column(boatcols::SailNo), row, e.SailNum);
    b.SetCell(Column(boatcols::Helm), row, e.Helm);
    b.SetCell(Column(boatcols::Crew), row, e.Crew);
    b.SetCell(Column(boatcols::Club), row, e.Club);
    b.SetCell(Column(boatcols::Series), row, e.Series);
    b.SetCell(Column(boatcols::SingleHanded), row, e.SingleH ? kYes : kNo);
    // A placed boat, whether new or found, is marked not signed on.
    b.SetCell(Column(boatcols::SignOn), row, kNo);
    races_.StationBoatPlaced({e.Class, e.SailNum, e.Helm, e.Crew, e.Club, e.SingleH}, added);
    return row;
}

void TBoatListPanel::RemoveAdded(int row)
{
    TRowGrid& b = *boatlist;
    // Only the last row can be taken back, and only while it is not signed on.
    if (row != b.RowCount() - 1 || IsSignedOn(row))
        return;
    races_.StationBoatRemoved(Cells(Column(boatcols::Class), row), Cells(Column(boatcols::Helm), row));
    // Row 1 is blanked instead of removed, so the grid keeps one boat row.
    if (row == 1)
        for (int c = 0; c < b.ColCount(); ++c)
            b.SetCell(c, row, QString());
    else
        b.SetRowCount(row);
}

void TBoatListPanel::SetHelm(int row, const QString& helm) { boatlist->SetCell(Column(boatcols::Helm), row, helm); }

void TBoatListPanel::SetSeriesAndFlight(int row, const QString& series, const QString& flight)
{
    boatlist->SetCell(Column(boatcols::Series), row, series);
    boatlist->SetCell(Column(boatcols::Flight), row, flight);
}

void TBoatListPanel::MarkSignedOn(int row, bool on) { boatlist->SetCell(Column(boatcols::SignOn), row, on ? kYes : kNo); }

bool TBoatListPanel::IsSignedOn(int row) const { return Cells(Column(boatcols::SignOn), row) == kYes; }

void TBoatListPanel::MarkSingleHanded(int row, bool on)
{
    boatlist->SetCell(Column(boatcols::SingleHanded), row, on ? kYes : kNo);
}

// ---- the chosen boat -----------------------------------------------------------------------------

int TBoatListPanel::SelectedRow() const
{
    const int r = boatlist->Row();
    // Gives -1 for row 0, for a row past the end and for a row hidden by a filter.
    return (r >= 1 && r < boatlist->RowCount() && !boatlist->IsHiddenRow(r)) ? r : -1;
}

void TBoatListPanel::SetRow(int row) { boatlist->SetRow(row); }

void TBoatListPanel::ClearSelection() { boatlist->clearSelection(); }

void TBoatListPanel::ChooseNone()
{
    ShowAll();
    boatlist->clearSelection();
    // The current row moves to the first boat if there is one, and the selection is cleared
    // afterwards, so no boat shows as chosen.
    if (boatlist->RowCount() > 1)
        boatlist->SetRow(1);
    boatlist->clearSelection();
}

void TBoatListPanel::MoveSelection(bool down)
{
    // With no boat chosen, the search starts from row 0: moving down reaches the first row shown,
    // and moving up finds nothing.
    const int r = std::max(SelectedRow(), 0);
    int next = r;
    // Hidden rows are stepped over; if no row is shown in that direction, the choice stays where
    // it is.
    for (int i = r + (down ? 1 : -1); i >= 1 && i < boatlist->RowCount(); i += down ? 1 : -1)
        if (!boatlist->IsHiddenRow(i)) {
            next = i;
            break;
        }
    if (next >= 1)
        boatlist->SetRow(next);
}

const QWidget* TBoatListPanel::ListArea() const { return boatlist; }

// ---- loading -------------------------------------------------------------------------------------

int LoadBoatPlaces(TRaceRecords& races, TRowGrid& grid)
{
    // When the records report that the rows shown can be kept, nothing is read again and the
    // current count is returned.
    if (races.BoatListKept(grid.RowCount()))
        return grid.RowCount();
    ShowBoatPlaces(grid, races.ReadBoatPlaces());
    // The records are told the new row count once the rows are filled.
    races.BoatListShown(grid.RowCount());
    return grid.RowCount();
}

void ShowBoatPlaces(TRowGrid& grid, const std::vector<TBoatPlace>& boats)
{
    auto col = [&grid](const QString& name) { return grid.ColumnByName(name); };
    const int cls = col(boatcols::Class), signOn = col(boatcols::SignOn), sail = col(boatcols::SailNo),
              helm = col(boatcols::Helm), crew = col(boatcols::Crew), club = col(boatcols::Club),
              single = col(boatcols::SingleHanded);
    // Rows past the list of boats are left as FillRows gives them.
    const int count = int(std::max<size_t>(boats.size(), 1));   // one empty row when there are none
    grid.FillRows(count, [&](int r, std::span<QString> row) {
        if (size_t(r) >= boats.size())
            return;
        const TBoatPlace& b = boats[size_t(r)];
        auto put = [&row](int c, const QString& text) {
            // A column the grid lacks, or one outside the row, is skipped instead of written.
            if (c >= 0 && size_t(c) < row.size())
                row[size_t(c)] = text;
        };
        put(cls, b.cls);
        // Every boat read starts as not signed on; series and flight are not filled here.
        put(signOn, kNo);
        put(sail, b.sailNumber);
        put(helm, b.helm);
        put(crew, b.crew);
        put(club, b.club);
        put(single, b.singleHanded ? kYes : kNo);
    });
}

} // namespace plover
