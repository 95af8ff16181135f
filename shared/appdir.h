#pragma once
#include <QString>

// The program folder: logs, data files and the help pages are found relative to it.
// Start-up sets it (SetAppDirectoryVars); until then it is the current folder at its first use.
// Set it before the first log line: the log fixes its file name then. Returned without a trailing "/".
QString AppDir();
void SetAppDir(const QString& folder);
