#pragma once
#include <QDateTime>
#include <QList>
#include <QString>

namespace platform {

// Files and folders. Every routine that can fail records the reason as a Windows-style error code
// (2 file not found, 3 path not found, 5 access denied, ...) readable through GetLastError(), so
// messages that name those codes keep their meaning.

// Codes set by the routines below.
enum OsError : int {
    ERROR_SUCCESS = 0,
    ERROR_FILE_NOT_FOUND = 2,
    ERROR_PATH_NOT_FOUND = 3,
    ERROR_ACCESS_DENIED = 5,
    ERROR_WRITE_PROTECT = 19,
    ERROR_GEN_FAILURE = 31,
    ERROR_SHARING_VIOLATION = 32,
    ERROR_FILE_EXISTS = 80,
    ERROR_DISK_FULL = 112,
    ERROR_IO_DEVICE = 1117,
};

// The code of the last failed file routine of this thread (0 after a success).
int GetLastError();
void SetLastError(int code);
// The system's own words for the reason of the last failed file routine of this thread ("No
// space left on device", "Read-only file system", ...); empty after a success.
QString GetLastErrorText();
// The code for a C errno value; `path` (when given) tells a missing file from a missing folder.
int ErrorFromErrno(int err, const QString& path = {});

bool FileExists(const QString& path);          // a file (not a folder)
bool DirectoryExists(const QString& path);
bool ForceDirectories(const QString& path);    // creates the folder and its parents
qint64 FileSize(const QString& path);          // -1 when missing
QDateTime FileAge(const QString& path);        // modification time; invalid when missing
bool SetFileAge(const QString& path, const QDateTime& when);

struct FileEntry {
    QString name;       // file name without folder
    QString path;       // full path
    QDateTime modified;
    qint64 size = 0;
};
// Plain files of a folder matching a wildcard pattern ("*.log"), sorted by name.
QList<FileEntry> FindFiles(const QString& folder, const QString& pattern);

// Copies a file over `to` (overwriting when `overwrite`), keeping its modification time.
bool CopyFile(const QString& from, const QString& to, bool overwrite = true);
bool RenameFile(const QString& from, const QString& to);
bool DeleteFile(const QString& path);

// Name and extension parts as the design's routines give them ("x/y/a.log" -> "a.log").
QString ExtractFileName(const QString& path);
QString ExtractFilePath(const QString& path);  // with the trailing "/"

} // namespace platform
