#pragma once
#include <QString>

namespace platform {

// An environment variable; empty when not set.
QString GetEnvironmentVariable(const QString& name);
// The user's name: USERNAME when set, else USER.
QString UserName();
// The machine's name: COMPUTERNAME when set, else the host name.
QString ComputerName();

// Starts a program (its path, then its arguments, split as a shell would) without waiting for it;
// false when it could not be started.
bool StartProgram(const QString& commandLine);

// The design's debugger output: a line through Qt's message handler (standard error by default).
void OutputDebugString(const QString& text);

} // namespace platform
