#pragma once
// The sign-on window's race list: the current race's entries, newest on top or sorted by a tapped
// column, the chosen entry written out under them, and its Refresh and Print buttons. It reads the
// list from the core itself (one call each time) and tells the window what the helm touched.
#include "signon/core/racelist.h"

#include <QString>
#include <QWidget>
#include <vector>

class QLabel;
class QPrinter;

namespace platform {
class TButton;
class TStringGrid;
} // namespace platform

namespace plover {

class TPloverSettings;

class TRaceListPanel : public QWidget {
    Q_OBJECT
public:
    TRaceListPanel(TRaceList& raceList, const TPloverSettings& settings, QWidget* parent);

    // The list's columns (found by name).
    int fBoatCol = 0, fSignOnCol = 1, fSailCol = 2, fHelmCol = 3, fSingleHCol = 4, fCrewCol = 5, fClubCol = 6,
        fSignOnTimeCol = 7, fSeriesCol = 8, fFlightCol = 9;

    // ---- the entries ----
    // The current race's list read and shown.
    void Load();
    // The list read again (other stations' entries too) and shown; the Refresh button's work.
    void Refresh();
    // The rows in the list, newest on top; the first chosen.
    void Show(const std::vector<TRaceListRow>& rows);
    // An entry on top of the order of signing on, signed on.
    void AddToGrid(const QString& cls, const QString& sail, const QString& helm, const QString& crew, const QString& club,
                   const QString& series, const QString& flight, bool singleH, const QString& signOnTime = {});
    // With the setting ShowCrew each entry with a crew shows "Crew: " and the name under its helm
    // (the row grows to two lines); without it the rows are one line again.
    void ShowCrewNames();
    // No entry: one blank row, the order of signing on.
    void Empty();
    int Count() const;   // entries shown (0 for the one blank row)
    int RowCount() const;
    QString Cells(int col, int row) const;
    TEntry EntryOfRow(int row) const;
    // The last row of the entry (class and helm ignoring case); 0 when none.
    int RowOf(const QString& cls, const QString& helm) const;

    // ---- the chosen entry ----
    int Row() const;
    void SetRow(int row);
    void ClearSelection();
    // Chooses the first entry with a cell equal to `text` (ignoring case); false when none.
    bool FindHelm(const QString& text);
    // The chosen entry in full under the list (nothing when none is chosen).
    void ShowFooter();
    // The entry's check boxes as the database has them after a step was not taken.
    void ShowSignedOn(int row, bool on);
    void ShowSingleHanded(int row, bool on);
    // The entry sails single-handed: its crew goes.
    void ClearCrew(int row);

    // ---- printing ----
    void ShowPrintButton(bool on);
    // Paints the list onto `printer` under `title` (date, time, page numbers); false when nothing
    // could be printed.
    bool Print(QPrinter& printer, const QString& title) const;

    // Where a question about an entry is shown beside.
    const QWidget* ListArea() const;

Q_SIGNALS:
    void printTapped();
    // A tap on an entry's check box (sign-on or single-handed), its new state.
    void checkBoxTapped(int col, int row, bool state);
    // A tap on an entry (not a header).
    void entryTapped();
    void entryDoubleTapped(int row, int col);

private:
    void addRow(const TRaceListRow& row);
    // A tap on a column header: sorts by that column, up, then down, then back to the order of
    // signing on.
    void headerTapped(int col);
    void undoSort();

    TRaceList& rl_;
    const TPloverSettings& settings_;
    // Each control's object name is its field's name.
    platform::TButton* bbRefreshRaceList = nullptr;
    platform::TButton* BtnPrintRaceGrid = nullptr;
    platform::TStringGrid* ACGRaceList = nullptr;
    QLabel* LblFooter = nullptr;
    int sortCol_ = -1;   // -1: the order of signing on
    bool sortUp_ = true;
};

} // namespace plover
