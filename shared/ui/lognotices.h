#pragma once
#include "shared/log.h"

// Shows what the log has for the user in a box with OK, through the dialog service (so a window
// that holds boxes back while it is busy holds these too). A failure to write the log is shown
// after the current event, so a signal or a finish being handled now is never held up.
void ShowLogNotice(const LogNotice& notice);
