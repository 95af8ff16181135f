/*
 * Builds the admin-data window: three string grids that mirror the flight-times, flight-info and
 * race-list tables of TAdminData, a finish-group list, a date picker and the search buttons.
 * Refresh copies every table into its grid. It runs once at construction and again on each changed
 * signal from the data, so the grids only display and never write back. Find Races pushes the
 * picked date into the data before the search, and activation reloads the finish-group lines from
 * the port.
 */
#include "racecontrol/admindataform.h"

#include "platform/ui/application.h"
#include "platform/ui/stringgrid.h"
#include "kestrelcore/admindata.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Fills a grid from a table's cells (row 0 the header).
template <class Table>
void showTable(platform::TStringGrid& grid, const Table& table, int cols, int rows)
{
    // Sizes are set before any cell is written so every SetCell lands inside the grid; the one
    // fixed row keeps row 0 as the header, and `rows` counts that header.
    grid.SetColCount(cols);
    grid.SetRowCount(rows);
    grid.SetFixedRows(1);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            grid.SetCell(c, r, table.Cells(c, r));
}

} // namespace

TAdminDataForm::TAdminDataForm(TAdminData& data, FinishGroupsPort& groups, QWidget* parent)
    : platform::TForm(parent), data_(data), groups_(groups)
{
    setObjectName(QStringLiteral("AdminData"));
    SetCaption(QStringLiteral("Admin Data"));

    // The two rows here are only a starting size; Refresh resizes the grid from the table's own
    // row count.
    ASGFlightTimes = new platform::TStringGrid(this, SeqColumnCount, 2);
    ASGFlightTimes->setObjectName(QStringLiteral("ASGFlightTimes"));
    // The column count 7 must match the 7 that Refresh passes for this grid, or the columns would
    // differ after the first refresh.
    ASGFlightInfo = new platform::TStringGrid(this, 7, TFlightInfoTable::PackedRowCount);
    ASGFlightInfo->setObjectName(QStringLiteral("ASGFlightInfo"));
    ACGRaceList = new platform::TStringGrid(this, TRaceListTable::Header().size(), 2);
    ACGRaceList->setObjectName(QStringLiteral("ACGRaceList"));
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    RaceSchedule_DateTimePicker = new QDateEdit(this);
    RaceSchedule_DateTimePicker->setCalendarPopup(true);
    btnFindRaces = new QPushButton(QStringLiteral("Find Races"), this);
    btnGetFlightTimes = new QPushButton(QStringLiteral("GetFlightTimes"), this);
    btnSaveFlightTimes = new QPushButton(QStringLiteral("SaveFlightTimes"), this);   // no handler

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(RaceSchedule_DateTimePicker);
    buttons->addWidget(btnFindRaces);
    buttons->addWidget(btnGetFlightTimes);
    buttons->addWidget(btnSaveFlightTimes);
    buttons->addStretch();
    auto* tables = new QHBoxLayout;
    tables->addWidget(ASGFlightTimes, 3);
    tables->addWidget(ASGFlightInfo, 3);
    tables->addWidget(ListBox1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addLayout(tables, 2);
    layout->addWidget(ACGRaceList, 1);

    platform::ConnectGuarded(btnFindRaces, &QPushButton::clicked, this, [this] {
        // The date goes into the data first so the search runs for the picked day; reading it back
        // afterwards shows whatever date the data holds once the search ends.
        data_.RaceScheduleDate = RaceSchedule_DateTimePicker->date();
        data_.ActnFindRacesExecute();
        RaceSchedule_DateTimePicker->setDate(data_.RaceScheduleDate);
    });
    platform::ConnectGuarded(btnGetFlightTimes, &QPushButton::clicked, this, [this] { data_.GetFlightTimes(); });

    // Connected before the first Refresh so no change made after construction is missed.
    connect(&data_, &TAdminData::changed, this, &TAdminDataForm::Refresh);
    Refresh();
}

TAdminDataForm::~TAdminDataForm()
{
}

void TAdminDataForm::Refresh()
{
    showTable(*ASGFlightTimes, data_.ASGFlightTimes, SeqColumnCount, data_.ASGFlightTimes.RowCount());
    showTable(*ASGFlightInfo, data_.ASGFlightInfo, 7, data_.ASGFlightInfo.RowCount());
    // The race list keeps no header in Rows, so one row is added for it: 5 races give 6 grid rows,
    // with row 0 the header.
    showTable(*ACGRaceList, data_.ACGRaceList, TRaceListTable::Header().size(),
              static_cast<int>(data_.ACGRaceList.Rows.size()) + 1);
    // An invalid date is skipped, so the picker keeps what it shows instead of being cleared.
    if (data_.RaceScheduleDate.isValid())
        RaceSchedule_DateTimePicker->setDate(data_.RaceScheduleDate);
}

void TAdminDataForm::FormActivate()
{
    // Cleared first so repeated activations replace the list instead of appending the same groups
    // again.
    ListBox1->clear();
    ListBox1->addItems(groups_.FinishGroupLines());
}
