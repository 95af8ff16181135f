#pragma once
// The race setup dialog ("Set Race Details"): which day's programme Kestrel runs - today's, or
// another day's used as a template when nothing is scheduled for today. It loads the chosen day's
// races into the race records and its own grid, and can reset the races of that day to
// "not started". A finished or scored race is never reset without the race officer's say.
#include "platform/ui/form.h"

#include <QDate>
#include <functional>

class QCheckBox;
class QDateEdit;
class QLabel;
class RaceSetupPort;
struct TRaceListTable;
class TRaceRecords;
namespace platform {
class TButton;
class TStringGrid;
}

class TRaceSetupDlg : public platform::TForm {
    Q_OBJECT
public:
    // `races`: the day's races (manual mode is left when the race count is taken).
    explicit TRaceSetupDlg(RaceSetupPort& races, QWidget* parent = nullptr);

    // Fills the grid with the race records 1..n of a date; the number of rows filled.
    static int setGridRaceInfo(platform::TStringGrid& grid, const TRaceRecords& races, int numRaces, const QDate& date);
    QDate Date() const;
    void SetDate(const QDate& d);
    void SetMinDate(const QDate& d);
    int NumProgrammeRows = 0;   // rows of the main window's programme (told by the main window)

    void LoadInfo();
    // The date's races could not be read at the last load (the database failed): the dialog then
    // says why and leaves the programme as it was.
    bool LoadFailed() const { return loadFailed_; }
    QString FailedLoadText() const;
    void ShowRaceCountMsg();
    bool CheckRaceOKState();
    void btnResetALLRaceStatusClick();
    // Resets the races of the picker's date to "not started". When some of them are finished or
    // scored the race officer is asked whether those are reset too (No keeps them). Returns
    // 2 when every race was reset, 1 when the finished or scored ones were kept, 0 on failure.
    int ResetRaces();
    // The listed races into the race list (which it replaces), each with its Control cell "0".
    void CopyRacesTo(TRaceListTable& list) const;

protected:
    // The list follows the chosen date at every activation; nothing there asks a question.
    void FormActivate() override;
    void FormReactivate() override { FormActivate(); }
    bool FormCloseQuery() override;

private:
    platform::TStringGrid* ACGSetup1 = nullptr;
    QDateEdit* TemplateDatePicker = nullptr;
    QLabel* lblNumRaces = nullptr;
    QLabel* LblSchedDate = nullptr;
    QLabel* LblUserOKMsg = nullptr;
    QLabel* LblUserWarnMsg = nullptr;
    platform::TButton* btnResetALLRaceStatus = nullptr;
    QCheckBox* cbOKState = nullptr;
    platform::TButton* bbOK = nullptr;
    platform::TButton* bbCancel = nullptr;

    RaceSetupPort& races_;
    bool loadFailed_ = false;
    QDate loadedDate_;   // the date whose races the list holds
};
