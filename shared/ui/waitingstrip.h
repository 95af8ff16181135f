#pragma once
// The strip at the top of the window in front that tells what the user's taps wait for: while a
// tap waits for the server, `waitingText`; a tap that was not taken is said with it while a wait
// goes on, or alone for a few seconds once no call waits (it was held, and its screen changed).
#include <QString>

namespace platform {
class ServerCallRunner;
class TNoticeStrip;
} // namespace platform

void ShowWaitsOn(platform::TNoticeStrip& strip, platform::ServerCallRunner& runner, const QString& waitingText);
