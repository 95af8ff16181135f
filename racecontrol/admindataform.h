#pragma once
#include "platform/ui/form.h"

#include <QStringList>

class QDateEdit;
class QListWidget;
class QPushButton;
class TAdminData;
namespace platform { class TStringGrid; }

// The finish groups of the race being run, one line each (the results window keeps them).
class FinishGroupsPort {
public:
    virtual ~FinishGroupsPort() = default;
    virtual QStringList FinishGroupLines() = 0;
};

// The admin-data window: shows the start-sequence table, the flight-state table and the race
// list of TAdminData for inspection (modeless; "Show Admin Data" in the race-control window's
// pop-up). The grids are views: they are redrawn from the tables whenever these change.
class TAdminDataForm : public platform::TForm {
    Q_OBJECT
public:
    // `groups` gives the finish-group list of the results window, shown in ListBox1 on activation.
    TAdminDataForm(TAdminData& data, FinishGroupsPort& groups, QWidget* parent = nullptr);
    ~TAdminDataForm() override;

    // Copies the tables into the grids.
    void Refresh();

protected:
    // A window left open beside the others: each time the officer comes back to it, the finish
    // groups are shown as they are now (nothing is asked).
    void FormActivate() override;
    void FormReactivate() override { FormActivate(); }

private:
    platform::TStringGrid* ASGFlightTimes = nullptr;
    platform::TStringGrid* ASGFlightInfo = nullptr;
    platform::TStringGrid* ACGRaceList = nullptr;
    QListWidget* ListBox1 = nullptr;
    QDateEdit* RaceSchedule_DateTimePicker = nullptr;
    QPushButton* btnFindRaces = nullptr;
    QPushButton* btnGetFlightTimes = nullptr;
    QPushButton* btnSaveFlightTimes = nullptr;

    TAdminData& data_;
    FinishGroupsPort& groups_;
};
