#pragma once
// The sign-on window's boat list: the boats of the current event, read again for each race,
// narrowed as a helm types, with the boat chosen; it marks which boats are signed on and takes the
// boats of manual and guest entries (which stay with the event's boats from race to race). It
// tells the window which boat the helm touched.
#include "platform/image/colors.h"
#include "signon/core/racelist.h"

#include <QString>
#include <QWidget>
#include <vector>

namespace platform {
class TRowGrid;
} // namespace platform

namespace plover {

class TRaceRecords;
struct TBoatPlace;

class TBoatListPanel : public QWidget {
    Q_OBJECT
public:
    // `highlight`: the chosen boat's colour (0: the theme's).
    TBoatListPanel(TRaceRecords& races, platform::TColor highlight, QWidget* parent);
    // The list's column of that name (boatcols).
    int Column(const QString& name) const;

    // The boats of the current event with those added at the station (a list shown for the same
    // race is kept); the list's row count afterwards.
    int Load();

    // ---- the boats shown ----
    // Narrows the list to the boats whose column contains the text (ignoring case), the first of
    // them chosen; the boats left.
    int Filter(int col, const QString& text);
    void ShowAll();
    int RowCount() const;
    QString Cells(int col, int row) const;
    TEntry EntryOfRow(int row) const;
    // The first boat (of the first two whose cells start with `helm`) of the class (any class when
    // empty), chosen; -1 when none.
    int Find(const QString& cls, const QString& helm);
    // The entry's boat in the list, found or added at its end, with the entry's details and not
    // signed on, chosen; `added` when it was added. The event's later races list it too.
    int Place(const TEntry& e, bool& added);
    // A boat added by Place that was not signed on goes again.
    void RemoveAdded(int row);
    void SetHelm(int row, const QString& helm);
    void SetSeriesAndFlight(int row, const QString& series, const QString& flight);
    void MarkSignedOn(int row, bool on);
    bool IsSignedOn(int row) const;
    void MarkSingleHanded(int row, bool on);

    // ---- the chosen boat ----
    // The chosen boat's row when it is shown; -1 when none.
    int SelectedRow() const;
    void SetRow(int row);
    void ClearSelection();
    // The first boat shown chosen, and then none: the list as it stands before a search.
    void ChooseNone();
    // The next boat shown above or below the chosen one.
    void MoveSelection(bool down);

    // Where a question about a boat is shown beside.
    const QWidget* ListArea() const;

Q_SIGNALS:
    void boatTapped(int row, int col);

private:
    TRaceRecords& races_;
    platform::TRowGrid* boatlist = nullptr;   // named as its field is
};

// The boat list of the current race's event in the grid (kept while the race stays the same); the
// grid's row count afterwards.
int LoadBoatPlaces(TRaceRecords& races, platform::TRowGrid& grid);
// The boats into the grid's rows at once (one empty row when there are none).
void ShowBoatPlaces(platform::TRowGrid& grid, const std::vector<TBoatPlace>& boats);

} // namespace plover
