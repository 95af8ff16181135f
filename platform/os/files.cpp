/*
 * Implements the file routines with POSIX calls and Qt file information, translating errno values
 * into Windows-style codes. Folder creation, time stamping, copy, rename and delete record each
 * failure through fail(), which keeps the translated code and the raw errno, and each success
 * through ok(), which clears both; the other routines leave the codes untouched. Paths are encoded
 * with QFile::encodeName before each system call.
 */
#include "platform/os/files.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <system_error>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// Per thread, so one thread's failure never overwrites the code another thread reads.
thread_local int lastError = 0;
thread_local int lastErrno = 0;

bool fail(int err, const QString& path)
{
    lastError = ErrorFromErrno(err, path);
    lastErrno = err;
    return false;
}

bool ok()
{
    lastError = 0;
    lastErrno = 0;
    return true;
}

QByteArray native(const QString& path) { return QFile::encodeName(path); }

// Closes a descriptor when it goes out of scope.
struct Fd {
    // -1 means nothing to close; reset it to -1 before a manual close so the destructor does not
    // close it again.
    int fd = -1;
    ~Fd() { if (fd >= 0) ::close(fd); }
};

} // namespace

int GetLastError() { return lastError; }
void SetLastError(int code)
{
    lastError = code;
    lastErrno = 0;
}

QString GetLastErrorText()
{
    return lastErrno == 0 ? QString() : QString::fromStdString(std::generic_category().message(lastErrno));
}

int ErrorFromErrno(int err, const QString& path)
{
    switch (err) {
    case 0:
        return ERROR_SUCCESS;
    // Example: for /data/logs/x.log with /data/logs absent the result is 3; with the folder
    // present it is 2. An empty path always gives 2.
    case ENOENT:
        // a missing folder on the way is "path not found", a missing file "file not found"
        if (!path.isEmpty() && !QFileInfo(QFileInfo(path).absolutePath()).isDir())
            return ERROR_PATH_NOT_FOUND;
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
        return ERROR_ACCESS_DENIED;
    case EROFS:
        return ERROR_WRITE_PROTECT;
    case EBUSY:
    case ETXTBSY:
        return ERROR_SHARING_VIOLATION;
    case EEXIST:
        return ERROR_FILE_EXISTS;
    case ENOSPC:
    case EDQUOT:
        return ERROR_DISK_FULL;
    case EIO:
        return ERROR_IO_DEVICE;
    default:
        return ERROR_GEN_FAILURE;
    }
}

bool FileExists(const QString& path)
{
    struct stat st {};
    // stat follows symbolic links, so a link to a regular file counts as a file.
    return !path.isEmpty() && ::stat(native(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const QString& path)
{
    struct stat st {};
    return !path.isEmpty() && ::stat(native(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ForceDirectories(const QString& path)
{
    if (DirectoryExists(path))
        return ok();
    // one folder at a time, so a failure keeps the system's own reason for it
    const QString full = QDir::cleanPath(QDir(path).absolutePath());
    QString made;
    // Example: "logs/a" run from /home/u builds /home, /home/u, /home/u/logs, /home/u/logs/a in
    // turn, skipping levels that already exist.
    for (const QString& part : full.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        made += QLatin1Char('/') + part;
        if (DirectoryExists(made))
            continue;
        if (::mkdir(native(made).constData(), 0777) != 0) {
            const int err = errno;
            if (err == EEXIST && DirectoryExists(made))
                continue;   // made by someone else meanwhile
            return fail(err == EEXIST ? ENOTDIR : err, made);   // a file where a folder should be
        }
    }
    return ok();
}

qint64 FileSize(const QString& path)
{
    struct stat st {};
    if (::stat(native(path).constData(), &st) != 0)
        return -1;
    return st.st_size;
}

QDateTime FileAge(const QString& path)
{
    const QFileInfo fi(path);
    if (!fi.exists())
        return {};
    return fi.lastModified();
}

bool SetFileAge(const QString& path, const QDateTime& when)
{
    const qint64 ms = when.toMSecsSinceEpoch();
    struct timespec times[2];
    times[0].tv_sec = 0;
    // Index 0 is the access time, left unchanged by UTIME_OMIT; index 1 is the modification time.
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = ms / 1000;
    // Example: 1500123 ms gives 1500 s and 123000000 ns.
    times[1].tv_nsec = (ms % 1000) * 1000000;
    if (::utimensat(AT_FDCWD, native(path).constData(), times, 0) != 0)
        return fail(errno, path);
    return ok();
}

QList<FileEntry> FindFiles(const QString& folder, const QString& pattern)
{
    QList<FileEntry> out;
    const QDir dir(folder);
    // Folders are excluded and dot files included; a missing folder gives an empty list, and no
    // error code is set.
    const QFileInfoList list = dir.entryInfoList(QStringList{pattern}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo& fi : list)
        out.push_back({fi.fileName(), fi.absoluteFilePath(), fi.lastModified(), fi.size()});
    return out;
}

bool CopyFile(const QString& from, const QString& to, bool overwrite)
{
    Fd in;
    in.fd = ::open(native(from).constData(), O_RDONLY | O_CLOEXEC);
    if (in.fd < 0)
        return fail(errno, from);
    struct stat st {};
    if (::fstat(in.fd, &st) != 0)
        return fail(errno, from);
    if (!S_ISREG(st.st_mode))
        return fail(EISDIR, from);

    Fd out;
    // Without overwrite, O_EXCL makes an existing target fail with EEXIST, reported as 80; mode
    // 0644, minus the umask, applies only to a new file.
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (overwrite ? O_TRUNC : O_EXCL);
    out.fd = ::open(native(to).constData(), flags, 0644);
    if (out.fd < 0)
        return fail(errno, to);

    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(in.fd, buf, sizeof buf);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(errno, from);
        }
        // write may take only part of the buffer, so it loops until all n bytes are out, retrying
        // on EINTR.
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out.fd, buf + done, size_t(n - done));
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                return fail(errno, to);
            }
            done += w;
        }
    }
    // the copy keeps the source's modification time, as the system's file copy does
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::futimens(out.fd, times);
    // EINVAL means the target cannot be synced, such as a special file, and is not a failure.
    if (::fsync(out.fd) != 0 && errno != EINVAL)
        return fail(errno, to);
    // Taken from the guard first so a failing close is reported and not repeated by the
    // destructor.
    const int fd = out.fd;
    out.fd = -1;
    if (::close(fd) != 0)
        return fail(errno, to);
    return ok();
}

bool RenameFile(const QString& from, const QString& to)
{
    if (::rename(native(from).constData(), native(to).constData()) != 0)
        return fail(errno, from);
    return ok();
}

bool DeleteFile(const QString& path)
{
    struct stat st {};
    // stat follows links, so a link to a folder is refused too, as access denied (5).
    if (::stat(native(path).constData(), &st) == 0 && S_ISDIR(st.st_mode))
        return fail(EISDIR, path);
    if (::unlink(native(path).constData()) != 0)
        return fail(errno, path);
    return ok();
}

QString ExtractFileName(const QString& path)
{
    // Only '/' separates: "a.log" comes back unchanged and "x/" gives an empty name.
    const int i = path.lastIndexOf(QLatin1Char('/'));
    return i < 0 ? path : path.mid(i + 1);
}

QString ExtractFilePath(const QString& path)
{
    const int i = path.lastIndexOf(QLatin1Char('/'));
    return i < 0 ? QString() : path.left(i + 1);
}

} // namespace platform
