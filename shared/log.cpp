/*
 * Implements the program's log as a text file in the logs folder under the program folder. TLog
 * appends stamped lines, opening and closing the file on each write. It rotates the file once it
 * passes a size limit and reports a write failure only once per failure. It can also copy recent
 * logs to a server share and then delete old local logs whose copies are there. Each of the two
 * LogPolicy builders supplies file name, stamps, opening and closing lines and a start-up
 * catalogue. A process-wide TLog, created lazily or replaced by InstallLog, backs the free
 * functions at the end. TRepeatedLines thins out repeated lines before they reach that log.
 */
#include "shared/log.h"

#include "platform/os/clock.h"
#include "platform/os/environment.h"
#include "platform/os/files.h"
#include "shared/appdir.h"

#include <QFile>
#include <QLocale>

#include <algorithm>

namespace {

// WriteLogLine rotates once size / kBlock > kMaxBlocks, that is from 128 * 1001 = 128128 bytes
// upward; a 128127-byte file gives 1000 and is kept.
constexpr qint64 kBlock = 128;
constexpr qint64 kMaxBlocks = 1000;

// StartupText reads a start-up message by index, so each text's position is its message number: 23
// texts here, 0 to 22, and the empty ones log just the extra text.
QStringList kestrelCatalogue()
{
    return {
        QString(),                                                                      // 0
        QStringLiteral("-------- KestrelMgr Starting --------"),                        // 1
        QStringLiteral("WARNING: Cannot find file "),                                   // 2
        QStringLiteral("RaceControl database DB1 is already connected\n\rCannot apply Ini File settings"),
        QStringLiteral("INI File section `DBServerConnection` LOADED OK:"),             // 4
        QStringLiteral("DM1.LoadSettingList() - Could not load INI file section "),     // 5
        QStringLiteral("Could not Save INI section "),                                  // 6
        QStringLiteral("WARNING: Installation refreshinterval is out of range (2-100) - not enabled"),
        QStringLiteral("Startup PROBLEM in DM1.Create()- Install settings?"),           // 8
        QStringLiteral("------- KestrelMgr Startup Completed -------"),                 // 9
        QStringLiteral("StartupDB(): DBconnection Closed"),                             // 10
        QString(),                                                                      // 11
        QStringLiteral("Opening DBconnection DB1"),                                     // 12
        QStringLiteral("*** DM1.DB1 - FAILED TO CONNECT TO Database "),                 // 13
        QStringLiteral("--- Success --- "),                                             // 14
        QStringLiteral("Opening DBconnection DM2"),                                     // 15
        QStringLiteral("*** DM2.DB2 - FAILED TO CONNECT TO Database "),                 // 16
        QStringLiteral("--- Success --- "),                                             // 17
        QStringLiteral("*** NOT USED since v 8.1 "),                                    // 18
        QStringLiteral("INI File section `DBLocalConnection` LOADED OK."),              // 19
        QStringLiteral("Could not read in [Installation] JuniorClasses - using default"), // 20
        QStringLiteral("*** NOT USED since v 8.1 "),                                    // 21
        QStringLiteral("*** "),                                                         // 22
    };
}

// Same numbering scheme as Kestrel's catalogue but 32 texts, 0 to 31; the same number can mean a
// different message in the two programs.
QStringList ploverCatalogue()
{
    return {
        QString(),                                                                      // 0
        QStringLiteral("-------- SignOn App Starting --------\r"),                      // 1
        QStringLiteral("WARNING: Cannot find file "),                                   // 2
        QStringLiteral("RaceControl database DB1 is already connected\rCannot apply Ini File settings"),
        QStringLiteral("INI File section `DBServerConnection` LOADED OK:"),             // 4
        QStringLiteral("DM1.LoadSettingList() - Could not load INI file section "),     // 5
        QStringLiteral("Could not Save INI section "),                                  // 6
        QStringLiteral("WARNING: Installation refreshinterval is out of range (2-100) - not enabled"),
        QStringLiteral("Startup PROBLEM in DM1.Create()- Install settings?"),           // 8
        QStringLiteral("------- SignOn App Startup Completed -------\r"),               // 9
        QStringLiteral("StartupDB(): DBconnection Closed"),                             // 10
        QString(),                                                                      // 11
        QStringLiteral("Opening DBconnection"),                                         // 12
        QStringLiteral("*** FAILED TO CONNECT TO DB "),                                 // 13
        QStringLiteral("--- Success --- "),                                             // 14
        QStringLiteral(" ERROR: Cannot find program INI file:  "),                      // 15
        QStringLiteral("Cannot find [Installation] DATADIR: entry in IniFile"),         // 16
        QStringLiteral("[Installation] DATADIR not found "),                            // 17
        QStringLiteral("*** NO REMOTE DB FOUND *** Trying Local DB..."),                // 18
        QStringLiteral("INI File section `DBLocalConnection` LOADED OK."),              // 19
        QStringLiteral("INI File [DBLocalConnection]"),                                 // 20
        QStringLiteral("*** WARNING:"),                                                 // 21
        QString(),                                                                      // 22
        QStringLiteral("*** ERROR: INI Item not found"),                                // 23
        QStringLiteral("INI file UseTCPMessages set to: "),                             // 24
        QStringLiteral("INI file LogTCPMessages set to: "),                             // 25
        QStringLiteral("** WARNING: INI FILE JuniorClasses entry NOT FOUND, (will load from DB tblClasses later)"),
        QStringLiteral("INI File JuniorClasses set to: "),                              // 27
        QStringLiteral("INI FILE SingleHandedClasses entry NOT FOUND, (will load from DB tblClasses later)"),
        QStringLiteral("SingleHandedClasses set to: "),                                 // 29
        QStringLiteral("TCP/IP Problem: "),                                             // 30
        QStringLiteral("SignIn for ALL races in Event is: "),                           // 31
    };
}

// One slot for the whole process: Log() fills it on first use when nothing is installed, and
// InstallLog swaps in a new TLog, destroying the old one.
std::unique_ptr<TLog>& installed()
{
    static std::unique_ptr<TLog> log;
    return log;
}

// Characters that would end the line or change how the rest of it reads: line and paragraph ends,
// and the marks that embed, override or isolate a direction.
bool escapedInLog(QChar c)
{
    const char16_t u = c.unicode();
    // Other_Control covers U+0000 to U+001F and U+007F to U+009F, so tab, newline and carriage
    // return fall in it alongside the separators and direction marks tested by value.
    return c.category() == QChar::Other_Control || u == 0x2028 || u == 0x2029 || (u >= 0x202A && u <= 0x202E)
           || (u >= 0x2066 && u <= 0x2069);
}

} // namespace

QString LogLineText(const QString& text)
{
    // Scans for the first character needing an escape; text without one, including an empty text,
    // is returned as it is and nothing is built.
    qsizetype i = 0;
    while (i < text.size() && !escapedInLog(text[i]))
        ++i;
    if (i == text.size())
        return text;
    // The untouched prefix is copied once, then only the rest is walked character by character.
    // For example "ab\tc" keeps "ab" and becomes "ab\\tc".
    QString r = text.left(i);
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!escapedInLog(c))
            r += c;
        else if (c == QLatin1Char('\n'))
            r += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r'))
            r += QStringLiteral("\\r");
        else if (c == QLatin1Char('\t'))
            r += QStringLiteral("\\t");
        else if (c.unicode() < 0x100)
            r += QStringLiteral("\\x%1").arg(uint(c.unicode()), 2, 16, QLatin1Char('0'));
        else
            r += QStringLiteral("\\u%1").arg(uint(c.unicode()), 4, 16, QLatin1Char('0'));
    }
    return r;
}

bool TRepeatedLines::LogMsg(const QString& text, int level)
{
    // Texts are matched exactly and searched linearly; an entry stays in seen_ after being
    // written, so the list grows by distinct text until End clears it.
    const qint64 now = platform::clock().tickMs();
    auto it = std::find_if(seen_.begin(), seen_.end(), [&](const auto& s) { return s.first == text; });
    // Within the interval since the last write the line is only counted; a text never seen before
    // always falls through and is written.
    if (it != seen_.end() && now - it->second.writtenAtMs < intervalMs_) {
        ++it->second.leftOut;
        return false;
    }
    QString line = text;
    // The count of suppressed repeats is added to the first line written after the interval. With
    // 3 left out, written at 0 ms and now 10400 ms, it reads "(and 3 more like it in the last 10
    // s)" because (10400 + 500) / 1000 = 10.
    if (it != seen_.end() && it->second.leftOut > 0)
        line += QStringLiteral(" (and %1 more like it in the last %2 s)")
                    .arg(it->second.leftOut)
                    .arg((now - it->second.writtenAtMs + 500) / 1000);
    if (it == seen_.end())
        it = seen_.insert(seen_.end(), {text, Seen{}});
    // Restarts the interval at this write and zeroes the count, for new and known texts alike.
    it->second = {now, 0};
    ::LogMsg(line, level);
    return true;
}

void TRepeatedLines::End(int level)
{
    // Only texts with suppressed repeats get a closing line; the clear that follows makes every
    // text count as new, so its next occurrence is written immediately.
    for (const auto& [text, seen] : seen_)
        if (seen.leftOut > 0)
            ::LogMsg(text + QStringLiteral(" (and %1 more like it not written)").arg(seen.leftOut), level);
    seen_.clear();
}

QString KestrelTimeStamp(const QDateTime& t)
{
    // Milliseconds are appended without padding, so 250 ms gives ".250" and 7 ms gives ".7".
    return t.toString(QStringLiteral("dd/MM/yy hh:mm:ss")) + QLatin1Char('.') + QString::number(t.time().msec());
}

LogPolicy KestrelLogPolicy()
{
    LogPolicy p;
    p.fileName = QStringLiteral("PRO-RaceControl.log");
    p.timeStamp = KestrelTimeStamp;
    // The level argument is ignored here: the opening lines are a line holding one space and the
    // stamped "Log Opened".
    p.openingLines = [](const QString& stamp, int) {
        return QStringList{QStringLiteral(" "), stamp + QStringLiteral(": Log Opened")};
    };
    p.closingLines = [](const QString& stamp) {
        return QStringList{stamp + QStringLiteral(": Log Closed"), stamp + QStringLiteral(": ==========")};
    };
    p.catalogue = kestrelCatalogue();
    // The message number is put in front through PadLeft at width 3, followed by ": ", the
    // catalogue text and the extra text.
    p.startupLine = [](int n, const QString& text, const QString& extra) {
        return PadLeft(QString::number(n), 3) + QStringLiteral(": ") + text + extra;
    };
    return p;
}

QString PloverTimeStamp(const QDateTime& t)
{
    // The result follows the machine's locale and time settings, so two machines can stamp the
    // same moment differently.
    return QLocale::system().toString(t.date(), QLocale::ShortFormat) + QLatin1Char(' ') + MachineTimeText(t.time());
}

LogPolicy PloverLogPolicy()
{
    LogPolicy p;
    p.fileName = QStringLiteral("SignOn-RaceControl.log");
    p.timeStamp = PloverTimeStamp;
    p.openingLines = [](const QString& stamp, int level) {
        // The leading "\n\r\n\r" is written raw, because appendLines does not pass opening and
        // closing lines through LogLineText; only WriteLogLine escapes.
        return QStringList{QStringLiteral("\n\r\n\r") + stamp + QStringLiteral(": Log Opened - LogLevel = ")
                           + QString::number(level)};
    };
    p.closingLines = [](const QString& stamp) {
        return QStringList{stamp + QStringLiteral(": Log Closed"),
                           stamp + QStringLiteral(": ==========") + QStringLiteral("\n\r\n\r")};
    };
    p.catalogue = ploverCatalogue();
    // The message number is dropped; an empty extra still leaves the joining space at the end of
    // the line.
    p.startupLine = [](int, const QString& text, const QString& extra) { return text + QLatin1Char(' ') + extra; };
    p.debugEchoPrefix = QStringLiteral("LogMsg:");
    p.copyFailedHead = QStringLiteral("\n\r") + QStringLiteral("CopyLogsToServer ERROR: FAILED with errMsg");
    p.copyDetailLines = true;
    return p;
}

// An empty folder function is replaced by AppDir, so folder_ can always be called.
TLog::TLog(LogPolicy policy, std::function<QString()> folder)
    : policy_(std::move(policy)), folder_(folder ? std::move(folder) : std::function<QString()>(AppDir))
{
}

bool TLog::SetLogLevel(int level)
{
    // Only 0 to 4 are accepted; for example 5 or -1 returns false and keeps the current level.
    if (level < 0 || level > 4)
        return false;
    level_ = level;
    return true;
}

// folder_ is asked again on every call, so a changed program folder takes effect at the next
// OpenLog after ResetFileName.
QString TLog::logFolder() const { return folder_() + QStringLiteral("/logs"); }

QString TLog::PlannedFileName() const
{
    // Builds the same path that OpenLog would assign, without setting fileName_.
    return fileName_.isEmpty() ? logFolder() + QLatin1Char('/') + policy_.fileName : fileName_;
}

void TLog::ResetFileName()
{
    // Locks because WriteLogLine reads fileName_ under the same mutex.
    std::lock_guard lock(mutex_);
    fileName_.clear();
}

QString TLog::stamp() const { return policy_.timeStamp(platform::Now()); }

bool TLog::appendLines(const QStringList& lines, QString* reason)
{
    // Opened in append mode for every batch and closed at the end, so no handle stays open between
    // lines; an empty fileName_ makes the open fail.
    QFile f(fileName_);
    auto failed = [&] {
        if (reason)
            *reason = f.errorString();   // the system's words: no space, read-only, ...
        return false;
    };
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return failed();
    QByteArray bytes;
    for (const QString& l : lines)
        bytes += l.toUtf8() + '\n';
    if (f.write(bytes) != bytes.size())
        return failed();
    // Checked after close as well, since data still buffered is flushed there and that flush can
    // fail even when write reported every byte.
    f.close();
    if (f.error() != QFileDevice::NoError)
        return failed();
    return true;
}

void TLog::notify(const LogNotice& notice) const
{
    // With no sink installed the notice is simply dropped.
    if (sink_)
        sink_(notice);
}

void TLog::reportFailure(const QString& text)
{
    // failing_ limits reporting to once per failure episode; a later successful write in OpenLog
    // or WriteLogLine clears it, and failure_ keeps the first text of the episode.
    if (failing_)
        return;
    failing_ = true;
    failure_ = text;
    platform::OutputDebugString(text);
    // This static is shared by every TLog in the process, including one installed later, so the
    // sink hears of a write failure at most once per run, while debug output gets one message per
    // episode.
    static bool told = false;   // once per run: a failing disk must not keep a race officer busy
    if (told)
        return;
    told = true;
    notify({text, true, true});
}

bool TLog::OpenLog()
{
    std::lock_guard lock(mutex_);
    // An existing file name is kept, so reopening after ResetFileName is the only way to move the
    // log.
    if (fileName_.isEmpty())
        fileName_ = logFolder() + QLatin1Char('/') + policy_.fileName;
    const QString folder = platform::ExtractFilePath(fileName_);
    QString error;
    if (!platform::ForceDirectories(folder)) {
        error = QStringLiteral("cannot create ") + folder + QStringLiteral(" (") + platform::GetLastErrorText()
                + QLatin1Char(')');
    } else {
        QString reason;
        // Success clears a running failure. On failure the system's reason from appendLines is
        // added to the message.
        if (appendLines(policy_.openingLines(stamp(), level_), &reason)) {
            failing_ = false;
            return true;
        }
        error = QStringLiteral("cannot write ") + fileName_ + QStringLiteral(" (") + reason + QLatin1Char(')');
    }
    reportFailure(QStringLiteral("Could not create Log directory (or log file): ") + error);
    return false;
}

bool TLog::WriteLogLine(const QString& text)
{
    std::lock_guard lock(mutex_);
    // Reopens when nothing is open yet or the file has vanished. Because mutex_ is recursive,
    // OpenLog and RotateLog can lock again from here.
    if (fileName_.isEmpty() || !platform::FileExists(fileName_))
        OpenLog();
    const qint64 size = platform::FileSize(fileName_);
    // A negative size from FileSize is taken as unknown and never triggers rotation; rotating
    // before the append puts this line at the top of the fresh file.
    if (size >= 0 && size / kBlock > kMaxBlocks)
        RotateLog();
    QString reason;
    // If OpenLog has just failed, failing_ is already set, so the reportFailure below returns at
    // once and only the open error is reported.
    if (appendLines({stamp() + QStringLiteral(": ") + LogLineText(text)}, &reason)) {
        failing_ = false;
        return true;
    }
    reportFailure(QStringLiteral("Could not write to the log file ") + fileName_ + QStringLiteral(" (") + reason
                  + QStringLiteral(") - the program goes on without its log lines."));
    return false;
}

void TLog::LogMsg(const QString& text, int level)
{
    // The echo happens before the level test, so lines filtered out of the file still reach the
    // debugger output.
    if (!policy_.debugEchoPrefix.isEmpty())
        platform::OutputDebugString(policy_.debugEchoPrefix + text);
    // Level 0 is always written; a level-3 line needs the log level set to 3 or 4.
    if (level <= level_)
        WriteLogLine(text);
}

void TLog::CloseLog()
{
    std::lock_guard lock(mutex_);
    if (fileName_.isEmpty())
        return;
    // A failed closing write goes to the sink as a plain warning, without the system's reason and
    // without touching failing_; fileName_ is kept.
    if (!appendLines(policy_.closingLines(stamp())))
        notify({QStringLiteral("File access error"), true});
}

bool TLog::RotateLog()
{
    std::lock_guard lock(mutex_);
    if (fileName_.isEmpty() || !platform::FileExists(fileName_))
        return false;
    const QDateTime now = platform::Now();
    // Removing '/', ':' and ' ' leaves the dashes of the date, so the inserted text reads
    // yyyy-MM-ddhhmmss.
    QString when = now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    when.remove(QLatin1Char('/')).remove(QLatin1Char(':')).remove(QLatin1Char(' '));

    // the date goes into the file's name only, never into a folder of its path
    const QString folder = platform::ExtractFilePath(fileName_);
    const QString name = platform::ExtractFileName(fileName_);
    // The name is split at the first ".log", so "PRO-RaceControl.log" becomes the date and time
    // between "PRO-RaceControl" and ".log"; a name without ".log" just gets them appended.
    const int at = name.indexOf(QLatin1String(".log"));
    const QString head = at < 0 ? name : name.left(at);
    const QString tail = at < 0 ? QString() : name.mid(at);
    QString target = folder + head + when + tail;
    // an earlier rotated log is never overwritten
    for (int n = 2; platform::FileExists(target); ++n)
        target = folder + head + when + QLatin1Char('-') + QString::number(n) + tail;
    // CopyErrorText reads the platform's last error right after the failed rename.
    if (!platform::RenameFile(fileName_, target)) {
        reportFailure(QStringLiteral("Could not rename the full log file ") + fileName_ + QStringLiteral(": ")
                      + CopyErrorText());
        return false;
    }
    QFile f(fileName_);
    // Recreates the old name as an empty file so the next FileExists check in WriteLogLine does
    // not reopen and rewrite the opening lines; a failure here returns false without a report.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return true;
}

QString TLog::StartupText(int n, const QString& extra) const
{
    // Numbers outside the catalogue become unknownMessage followed by the number, e.g. 40 gives
    // "*** Unknown Message *** # 40", and still pass through startupLine.
    const QString text = (n >= 0 && n < policy_.catalogue.size())
                             ? policy_.catalogue.at(n)
                             : policy_.unknownMessage + QString::number(n);
    return policy_.startupLine(n, text, extra);
}

void TLog::StartupMessageAt(int n, int level, const QString& extra) { LogMsg(StartupText(n, extra), level); }

void TLog::StartupMessage(int n, bool showBox, const QString& extra)
{
    const QString line = StartupText(n, extra);
    // Level 0 means the line is always written, before the box notice as information rather than a
    // warning.
    LogMsg(line, 0);
    if (showBox)
        notify({line, false});
}

bool TLog::CopyLogsToServer(int days, bool showBox)
{
    const QString share = ServerSharePath();
    if (share.isEmpty()) {
        const QString t = QStringLiteral("*** CopyLogsToServer aborted - no ServerSharePath specified in INI file");
        LogMsg(t, 0);
        if (showBox)
            notify({t, true});
        return false;
    }
    const QString source = logFolder() + QLatin1Char('/');
    QString dest = share;
    // The share gets one trailing separator so file names can be appended directly.
    if (!dest.endsWith(QLatin1Char('/')) && !dest.endsWith(QLatin1Char('\\')))
        dest += QLatin1Char('/');

    QString errors;
    // Both folders are checked before returning, so a single message can name both missing
    // folders.
    if (!platform::DirectoryExists(source))
        errors += QStringLiteral("CopyLogsToServer ERROR: source directory ") + source
                  + QStringLiteral(" does not exist. ") + QStringLiteral("\n\r");
    if (!platform::DirectoryExists(dest))
        errors += QStringLiteral("CopyLogsToServer ERROR: destination directory ") + dest
                  + QStringLiteral("does not exist. ") + QStringLiteral("\n\r");
    if (!errors.isEmpty()) {
        LogMsg(errors, 0);
        if (showBox)
            notify({errors, true});
        return false;
    }
    if (policy_.copyDetailLines) {
        LogMsg(QStringLiteral("CopyLog: srcPath= ") + source, 3);
        LogMsg(QStringLiteral("CopyLog: destPath= ") + dest, 3);
    }

    // Midnight of today minus `days`: with 0 only files changed since midnight today qualify, with
    // 2 those since midnight two days back.
    const QDateTime cutoff(TodayDate().addDays(-days), QTime(0, 0));
    int count = 0;
    const QList<platform::FileEntry> files = platform::FindFiles(source, QStringLiteral("*.log"));
    // An empty list can mean no logs or a failed search; the line is logged in either case, and
    // only under copyDetailLines.
    if (files.isEmpty() && policy_.copyDetailLines)
        LogMsg(QStringLiteral("FindFirst returned error, so no files copied"), 0);
    for (const platform::FileEntry& f : files) {
        if (!(f.modified > cutoff)) {
            if (policy_.copyDetailLines)
                LogMsg(QStringLiteral(" ( Not copied ) "), 3);
            continue;   // too old: passed over
        }
        // The first failed copy stops the loop; files already copied stay on the share, and old
        // logs are then not deleted.
        if (!platform::CopyFile(f.path, dest + f.name, true)) {
            errors += QStringLiteral("\n\r") + CopyErrorText();
            break;
        }
        ++count;
    }
    QString result;
    if (!errors.isEmpty()) {
        result = policy_.copyFailedHead + errors;
    } else {
        result = QStringLiteral("    CopyLogsToServer: ( ") + QString::number(count)
                 + QStringLiteral(" Log files copied ok )");
        // Deletion runs only after every copy succeeded; files older than the cutoff were not
        // copied in this run, so they are deleted only if an earlier copy is on the share.
        DeleteOldLogs(source, days, dest);
    }
    // the clean-up's own line comes first, then the copy's result
    LogMsg(result, 0);
    if (showBox)
        notify({result, !errors.isEmpty()});
    return errors.isEmpty();
}

bool TLog::DeleteOldLogs(const QString& folder, int days, const QString& copiedTo)
{
    // Uses the same cutoff as CopyLogsToServer but needs modified strictly before it, so a file
    // stamped exactly at midnight is neither copied nor deleted.
    const QDateTime cutoff(TodayDate().addDays(-days), QTime(0, 0));
    QString dest = copiedTo;
    if (!dest.isEmpty() && !dest.endsWith(QLatin1Char('/')) && !dest.endsWith(QLatin1Char('\\')))
        dest += QLatin1Char('/');
    QString errors;
    int count = 0;
    for (const platform::FileEntry& f : platform::FindFiles(folder, QStringLiteral("*.log"))) {
        if (!(f.modified < cutoff))
            continue;
        // only a log whose whole copy is on the share may go
        if (dest.isEmpty() || platform::FileSize(dest + f.name) != f.size)
            continue;
        // The first failed deletion stops the loop, and the reason comes from the platform's last
        // error.
        if (!platform::DeleteFile(f.path)) {
            errors += QStringLiteral("\n\r") + CopyErrorText();
            break;
        }
        ++count;
    }
    if (!errors.isEmpty())
        LogMsg(QStringLiteral("*** Delete OLD local logs files ERROR: FAILED!\n\r") + errors, 0);
    else
        LogMsg(QStringLiteral("    Deleted  ( ") + QString::number(count) + QStringLiteral(" ) local log files ok"), 0);
    return errors.isEmpty();
}

QString CopyErrorText(int e)
{
    // The code is always appended to the text, so the three named cases, 5, 2 and 3, only add a
    // name.
    switch (e) {
    case platform::ERROR_ACCESS_DENIED:
        return QStringLiteral("Copy file failed with an ACCESS-DENIED error: ErrorCode = ") + QString::number(e);
    case platform::ERROR_FILE_NOT_FOUND:
        return QStringLiteral("Copy file failed with a FILE_NOT_FOUND error: ErrorCode = ") + QString::number(e);
    case platform::ERROR_PATH_NOT_FOUND:
        return QStringLiteral("Copy file failed with a PATH_NOT_FOUND error: ErrorCode = ") + QString::number(e);
    default:
        return QStringLiteral("Copy file failed with an error: ErrorCode is: ") + QString::number(e);
    }
}

// Reads the platform's last error when called, so it describes whatever call failed most recently.
QString CopyErrorText() { return CopyErrorText(platform::GetLastError()); }

TLog& Log()
{
    auto& log = installed();
    // Nothing installed yet means Kestrel's policy with AppDir as the folder.
    if (!log)
        log = std::make_unique<TLog>(KestrelLogPolicy());
    return *log;
}

void InstallLog(LogPolicy policy)
{
    auto& log = installed();
    auto next = std::make_unique<TLog>(std::move(policy));
    // Level, share path source and notice sink carry over to the new log. File name and failure
    // state do not, and the old log is replaced without CloseLog.
    if (log) {
        next->SetLogLevel(log->LogLevel());
        next->SetServerSharePathSource(log->ServerSharePathSource());
        next->SetNoticeSink(log->NoticeSink());
    }
    log = std::move(next);
}

// Each wrapper asks Log() on every call, so it always reaches the log installed at that moment.
void LogMsg(const QString& text, int level) { Log().LogMsg(text, level); }
bool WriteLogLine(const QString& text) { return Log().WriteLogLine(text); }
bool OpenLog() { return Log().OpenLog(); }
void CloseLog() { Log().CloseLog(); }
bool RotateLog() { return Log().RotateLog(); }
void SetLogLevel(int level) { Log().SetLogLevel(level); }
int LogLevel() { return Log().LogLevel(); }
void StartupMessage(int n, bool showBox, const QString& extra) { Log().StartupMessage(n, showBox, extra); }
void StartupMessageAt(int n, int level, const QString& extra) { Log().StartupMessageAt(n, level, extra); }
bool CopyLogsToServer(int days, bool showBox) { return Log().CopyLogsToServer(days, showBox); }
bool DeleteOldLogs(const QString& folder, int days, const QString& copiedTo)
{
    return Log().DeleteOldLogs(folder, days, copiedTo);
}
void SetServerSharePathSource(std::function<QString()> source) { Log().SetServerSharePathSource(std::move(source)); }
void SetLogNoticeSink(LogNoticeSink sink) { Log().SetNoticeSink(std::move(sink)); }
