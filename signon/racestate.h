#pragma once
// What race control is doing, as both of Plover's windows show it: the coloured race-state label
// and, on the sign-on window, the race's flights with their start and recall marks.
#include <QString>
#include <QStringList>

class QLabel;
class QListWidget;

namespace plover {

// Caption, colour and hint of a race-state label for a message id (an empty text or state 0 or 1
// hides it; 20 leaves it alone). `boatStart` adds the second line and turns the waiting colours yellow.
void ShowRaceStateLabel(QLabel* label, int state, const QString& text, bool boatStart);
// The flights "Flight" + k + "=" + text of the flight list: items 1..5 filled, the others disabled.
void LoadFlightList(QListWidget* list, const QStringList& flights);
// Start and recall marks for a message id: 41..49 flight k started (disabled), 51..59 recalled
// (enabled again), 21..29 and 71..99 every flight enabled with its note cleared.
void ShowFlightEvent(QListWidget* list, int state);

} // namespace plover
