#pragma once
#include <QString>

namespace platform {

// An environment variable; empty when not set.
QString GetEnvironmentVariable(const QString& name);
// The user's name: USERNAME when set, else USER.
QString UserName();
// The machine's name: COMPUTERNAME when set, else the host name.
QString ComputerName();

// The design's debugger output: a line on standard error.
void OutputDebugString(const QString& text);

} // namespace platform
