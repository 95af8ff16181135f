#pragma once
#include <QString>
#include <functional>
#include <vector>

class TDM2;

// Kestrel's program entry and the life of its long-lived windows and data modules.
namespace kestrel {

// The mutex name of the single-instance rule (the lock file is named after it).
inline const QString kMutexName = QStringLiteral("Race Kestrel");
inline const QString kAlreadyRunning = QStringLiteral("Zizi Dovarev (Kestrel) is already running!");

// One long-lived window or data module: created once at start-up in the order of the list,
// destroyed in the reverse order when the program ends.
struct TLongLived {
    const char* name;
    std::function<void()> create;
    std::function<void()> destroy;
};
// The fixed creation order.
const std::vector<TLongLived>& LongLivedModules();
void CreateLongLived();
void DestroyLongLived();

// After a good connection: the control-box check (its result: -1 Quit, else added to the main
// window's Tag), then messages 1 and 10 to the sign-on station whatever the check said. When
// start-up does not go on (Tag 0 or less) after 1 and 10 went out, message 0 tells the sign-on
// station that Kestrel is off line again. Returns the new Tag.
int HandOverToBoxCheck(int mainTag, const std::function<int()>& boxCheck, TDM2& dm2);

// Start-up after the modules exist: the start-up window, caption, control-box check and messages.
// Returns the main window's Tag (greater than 0: the program runs).
int StartUp();

// The whole program; returns the exit code.
int RunKestrel(int argc, char** argv);

} // namespace kestrel
