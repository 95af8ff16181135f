#pragma once
// The dialogs of the results window: adding a boat that did not sign on (TAddNewBoat), the
// boats whose sail numbers share their last three characters (TDupSails), the actual start
// times of a manual race's flights (TSetFlightStartTimesFrm) and the category admin window
// (TCategoryData).
#include "kestrelcore/racerecord.h"
#include "platform/ui/form.h"
#include "results/core/resultslogic.h"
#include "results/resultsmodel.h"
#include "results/core/resultsports.h"

#include <QPointer>

#include <QStringList>

#include <array>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTableWidget;
class QVBoxLayout;
class TDM4;
class TRaceClock;
namespace results {
struct TNewBoat;
}
namespace platform {
class TFormKeys;
class TMaskEdit;
class TSmoothButton;
}

class TAddNewBoat : public platform::TForm {
    Q_OBJECT
public:
    // `race` answers what the form asks about classes, series and helms.
    explicit TAddNewBoat(results::NewBoatPort& race, QWidget* parent = nullptr);

    // What the dialog needs to know (set by the results window before each showing).
    QString EventName;
    int RaceNumber = 0;
    QStringList RaceClasses;                                  // classes eligible in the event

    // The boat as the form holds it (the form closed with OK).
    results::TNewBoat Boat() const;
    bool Override() const { return override_; }

    // A class typed or picked (taken as the class list has it, its eligible series shown).
    void ClassEntered();
    void SeriesChosen(int index);
    // The checks of OK: the problems, one per line; empty when the boat may be added.
    QString CheckEntries();

protected:
    void FormActivate() override;
    bool FormCloseQuery() override;

private:
    void buildFields(QVBoxLayout& v);
    void buildButtons(QVBoxLayout& v);
    // What the buttons do, the checks made as the officer moves from field to field, and the
    // names tidied.
    void connectFieldChecks();
    void showEligibleSeries(const QString& cls);
    // The class list's entry the class field names (ListedBoatClass); empty when none.
    QString listedClass() const;
    results::NewBoatPort& race_;
    bool override_ = false;
    bool classChecking_ = false;   // the class is being checked on the officer leaving it
    QString shownEvent_;

    QLabel* lblEventName = nullptr;
    QLabel* lblRaceNum = nullptr;
    QComboBox* boatClass = nullptr;
    QLineEdit* edrcsSailNumber = nullptr;
    QComboBox* cbHelmNames = nullptr;
    QComboBox* cbClub = nullptr;
    QLineEdit* edrcsCrewName = nullptr;
    QCheckBox* cbSingleHanded = nullptr;
    QLineEdit* edPrefSeriesName = nullptr;
    QComboBox* cbSeries = nullptr;
    QComboBox* cbStartPos = nullptr;
    QLineEdit* edrcsStartPosition = nullptr;
    platform::TSmoothButton* btnOK = nullptr;
    platform::TSmoothButton* btnCancel = nullptr;
    platform::TFormKeys* Keys = nullptr;   // type into the focused field
};

class TDupSails : public platform::TForm {
    Q_OBJECT
public:
    explicit TDupSails(QWidget* parent = nullptr);
    // The results grid's class, sail number and helm of every row (set by the results window
    // before each showing; the duplicates among them are listed on activation).
    std::vector<results::TDupSail> GridRows;

protected:
    void FormActivate() override;

private:
    QTableWidget* AdvSGridDups = nullptr;
};

class TSetFlightStartTimesFrm : public platform::TForm {
    Q_OBJECT
public:
    // `race` is the race being run: its flights' series and start times are shown and, on OK,
    // its start times 1..5 and its actual-starts mark are set; no time may lie after the race
    // clock's time of day.
    TSetFlightStartTimesFrm(TRaceRecord& race, const TRaceClock& clock, QWidget* parent = nullptr);
    QTime GetFirstFlightTime() const { return fFirstFlightTime; }
    // The OK checks: true (times taken into the race) when every shown flight has a time not
    // later than now; otherwise the message is shown and false.
    bool ValidateFlightTimes();

Q_SIGNALS:
    void helpRequested(int topic);

protected:
    void FormActivate() override;
    bool FormCloseQuery() override;

private:
    // The check made when a time is left for another field: a future time or one that is no time
    // is said and the cursor goes back to it.
    void FlightTimeLeft(platform::TMaskEdit& edit);

    TRaceRecord& race_;
    const TRaceClock& clock_;
    bool sendingBack_ = false;   // a time's check is sending the cursor back to it
    QTime fFirstFlightTime;
    std::array<platform::TMaskEdit*, 6> mEditF{};   // [1..5]
    std::array<QLabel*, 6> LblF{};
    platform::TFormKeys* Keys = nullptr;   // a number pad typing into the focused time
};

class TCategoryData : public platform::TForm {
    Q_OBJECT
public:
    TCategoryData(TDM4& dm4, TRaceRecord& race, QWidget* parent = nullptr);
    ~TCategoryData() override;
    // The rows of the results grid whose fifth column (the category column next to the sail
    // number) Search looks through.
    void SearchRows(results::TResultRows& rows) { rows_ = &rows; }
    void ConnectClick();
    void ConnectEntriesClick();
    void AddNewSailorsClick();
    void SearchClick();

private:
    void fillGrids();
    TDM4& dm4_;
    TRaceRecord& race_;
    QPointer<results::TResultRows> rows_;
    QLineEdit* edHelmName = nullptr;
    QLabel* LblEventName = nullptr;
    QLabel* LblEventHasCats = nullptr;
    QLabel* LblResult = nullptr;
    QTableWidget* GridCats = nullptr;
    QTableWidget* GridSailorCats = nullptr;
};
