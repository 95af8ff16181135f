#pragma once
// What race control is doing, as both of Plover's windows show it: the coloured race-state label
// and, on the sign-on window, the race's flights with their start and recall marks.
#include <QString>
#include <QStringList>
#include <Qt>

class QLabel;
class QListWidget;

namespace plover {

// Caption, colour and hint of a race-state label for a message id (an empty text or state 0 or 1
// hides it; 20 leaves it alone). `boatStart` adds the second line and turns the waiting colours yellow.
void ShowRaceStateLabel(QLabel* label, int state, const QString& text, bool boatStart);
// The flights "Flight" + k + "=" + text of the flight list: items 1..5 filled, the others disabled.
void LoadFlightList(QListWidget* list, const QStringList& flights);
// Every flight item carries a progress bar, drawn under its text while shown (the item's data in
// these roles: the value 0..100 and whether the bar is shown). PrepareFlightList gives the list
// the drawing of the bars once.
// Flight items are read, not touched: lower than a finger's 44 px, so all six stay in view
// under the race state on the sign-on window.
constexpr int FlightItemHeight = 36;
// Room between a flight item's edge and its text, and under its text for the progress bar.
constexpr int FlightTextMargin = 4;
constexpr int FlightBarRoom = 8;
constexpr int FlightProgressRole = Qt::UserRole + 1;
constexpr int FlightProgressShownRole = Qt::UserRole + 2;
void PrepareFlightList(QListWidget* list);
// Value and visibility of the bars of items `from`..`to` (0-based; a negative `to`: to the last).
void SetFlightProgress(QListWidget* list, int from, int to, int value, bool shown);
void SetAllFlightProgress(QListWidget* list, int value, bool shown);
// Every bar hidden and back to 0 (a new race, or a race postponed, finished or abandoned).
void ClearFlightProgress(QListWidget* list);
// Start and recall marks for a message id: 41..49 flight k started (disabled), 51..59 recalled
// (enabled again), 21..29 and 71..99 every flight enabled with its note cleared (71..99 also clear
// the progress bars). The list shows the flight marked, or from the first flight when every flight
// changed.
void ShowFlightEvent(QListWidget* list, int state);

// The flight list's header and footer before any race is set: "Race Details" and "Race Time:  "
// over the list, "Fleet starting order" under it.
void ResetFlightListTexts(QLabel* header, QLabel* footer);
// A race set as next or opened: its description heads the list and closes it.
void ShowRaceInFlightList(QLabel* header, QLabel* footer, const QString& raceDisplay);
// Header and footer for a message id: 20 "Boat Start !!" over a boat-start race; 40 the header's
// text moves to the footer and the header shows the race time; the race and flight decades their
// progress ("Sign On is OPEN", "Flight 3 has STARTED" ...) in the footer; other ids leave both.
void ShowFlightListTexts(QLabel* header, QLabel* footer, int state, bool boatStart, int raceSecs);
// The header as "Race Time: " and the race clock, "-" in front before the first start.
void ShowRaceTime(QLabel* header, int secs);
// Whether a helm signs on for the whole event (green) or this race only (red), on both labels.
void ShowSignOnMode(QLabel* mode1, QLabel* mode2, bool allRaces);

} // namespace plover
