#pragma once
// What Kestrel installs on the application for its windows: the switch of the hints (tool tips)
// and the exception handler, which tells the data module when one of the windows' entry edits
// refused its value.
#include <exception>

class QObject;
class TDBConnections;

namespace kestrel {

// The application shows hints exactly when `show`: while they are off, a filter on the
// application swallows every hint event.
void ApplyShowHint(bool show);

// The program's exception handler: what reached the guarded dispatcher from `sender` goes to the
// connections' handler, told whether an entry edit (a masked edit, or its refusal) raised it.
void HandleProgramException(TDBConnections& db, QObject* sender, const std::exception& e);

} // namespace kestrel
