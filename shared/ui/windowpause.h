#pragma once
#include "shared/timeutils.h"

// A pause for a window that waits on something its own events bring (a control box's reply, a
// network wait): the program's events go on meanwhile, the user's input does not, and the
// windows repaint. The cores pause only with TPause's plain wait.
void WaitMsWithEvents(int ms);
inline TPause WindowPause() { return TPause(WaitMsWithEvents); }
