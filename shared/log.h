#pragma once
#include "shared/timeutils.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

// The program's log file: one text file in AppDir()/logs, one time-stamped line per call, opened
// and closed for every line so that other programs can read it at any time and nothing is lost
// when the program stops abruptly. Levels 0 (always written) to 4 (most detail).
//
// Both programs use the one class TLog; what differs between them is its LogPolicy. The program
// installs its log once at start-up (InstallLog); until then the routines below use Kestrel's.
//
// A line that cannot be written never stops the caller's work: the failure is reported once (on
// standard error and to the program's notice sink) and the program goes on; the next line that is
// written again ends the failure.
//
// The log writes and never shows: what the user must read goes out as a LogNotice to the sink the
// program installs at start-up (SetLogNoticeSink); without one it is only written.

// What the log has for the user.
struct LogNotice {
    QString text;
    bool warning = false;        // a warning rather than information
    bool writeFailure = false;   // the log could not be written: reported from inside the caller's work
};
using LogNoticeSink = std::function<void(const LogNotice&)>;

struct LogPolicy {
    QString fileName;                                        // "PRO-RaceControl.log"
    std::function<QString(const QDateTime&)> timeStamp;      // the stamp in front of every line
    // Lines written when the log is opened and closed, given the stamp and the log level.
    std::function<QStringList(const QString& stamp, int level)> openingLines;
    std::function<QStringList(const QString& stamp)> closingLines;
    // Start-up message catalogue: text of number n (index); empty entries are empty texts.
    QStringList catalogue;
    QString unknownMessage = QStringLiteral("*** Unknown Message *** # ");
    // The logged line of start-up message n, given its catalogue text and the extra text.
    std::function<QString(int n, const QString& text, const QString& extra)> startupLine;
    // Every LogMsg call (whatever its level) also goes to the debugger output with this prefix
    // when it is not empty.
    QString debugEchoPrefix;
    // CopyLogsToServer: the head of the result line after a failed copy, and whether the copy
    // also logs its folders (level 3), each file passed over (level 3) and an empty log folder.
    QString copyFailedHead = QStringLiteral("*** CopyLogsToServer ERROR: FAILED!\n\r");
    bool copyDetailLines = false;
};

// What a line of the log holds of a text: every character that would end the line or change how
// the rest of it reads (a control character, a line or paragraph end, a direction mark that embeds,
// overrides or isolates) is written as an escape: \n, \r, \t, \xHH or \uHHHH. So one call is one
// line, whatever a name or a message read from elsewhere holds.
QString LogLineText(const QString& text);

// Kestrel's policy: "PRO-RaceControl.log", stamps "dd/MM/yy hh:mm:ss.z", its 23 start-up texts.
LogPolicy KestrelLogPolicy();
// "dd/MM/yy hh:mm:ss.z": milliseconds without leading zeros (13/12/25 14:05:09.7).
QString KestrelTimeStamp(const QDateTime& t);

// Plover's policy: "SignOn-RaceControl.log", stamps in the machine's own date and time formats,
// the log level on the opening line, every line echoed to the debugger output, its 32 start-up
// texts (never shown in a box, logged at the level the caller gives).
LogPolicy PloverLogPolicy();
// The machine's short date and long time (without a time-zone name).
QString PloverTimeStamp(const QDateTime& t);

class TLog {
public:
    // `folder` gives the program folder (AppDir by default); the log lives in its "logs" folder.
    explicit TLog(LogPolicy policy, std::function<QString()> folder = {});
    TLog(const TLog&) = delete;
    TLog& operator=(const TLog&) = delete;

    const LogPolicy& policy() const { return policy_; }

    // 0..4; other values leave the level unchanged (false).
    bool SetLogLevel(int level);
    int LogLevel() const { return level_; }

    // Writes a line when `level` is within the log level.
    void LogMsg(const QString& text, int level);
    // Writes a line whatever the level; false when it could not be written (already reported).
    bool WriteLogLine(const QString& text);
    // Sets the file name (creating the folder) and writes the opening lines.
    bool OpenLog();
    // Writes the closing lines when the log has a file name.
    void CloseLog();
    // Renames the full file to its name with the date and time inserted before ".log" and starts
    // an empty file under the old name.
    bool RotateLog();

    // The full file name; empty until the log is opened.
    QString FileName() const { return fileName_; }
    // Forgets the file name, so the next line opens the log afresh (e.g. after a change of AppDir).
    void ResetFileName();
    // The file name the log uses or will use.
    QString PlannedFileName() const;

    // The line of start-up message n with the extra text (Kestrel: PadLeft(n, 3) + ": " + text + extra).
    QString StartupText(int n, const QString& extra) const;
    // Logs the catalogue line at level 0; hands it to the notice sink when `showBox`.
    void StartupMessage(int n, bool showBox, const QString& extra);
    // Logs the catalogue line at `level`, never in a box.
    void StartupMessageAt(int n, int level, const QString& extra);

    // The folder on the club server that receives copies of the logs (from the connection
    // settings). Until set, no share is known.
    void SetServerSharePathSource(std::function<QString()> source) { sharePath_ = std::move(source); }
    const std::function<QString()>& ServerSharePathSource() const { return sharePath_; }
    QString ServerSharePath() const { return sharePath_ ? sharePath_() : QString(); }

    // Copies the log files of the last `days` days (0: today's only) to the server share, then
    // deletes the older local logs that are present there. True when no copy failed. The result
    // goes to the notice sink when `showBox`.
    bool CopyLogsToServer(int days, bool showBox);
    // Deletes the "*.log" files of `folder` older than the start of today minus `days` days,
    // but only those present, with the same size, in `copiedTo` (a log that never reached the
    // share is kept). True when no deletion failed.
    bool DeleteOldLogs(const QString& folder, int days, const QString& copiedTo);

    // Where what the user must read goes (none: it is only written).
    void SetNoticeSink(LogNoticeSink sink) { sink_ = std::move(sink); }
    const LogNoticeSink& NoticeSink() const { return sink_; }

    // True while the latest line could not be written.
    bool WriteFailing() const { return failing_; }
    // What was reported when the current failure began, with the system's reason.
    QString FailureText() const { return failing_ ? failure_ : QString(); }

private:
    QString logFolder() const;
    QString stamp() const;
    // False with the system's reason when the lines could not be written.
    bool appendLines(const QStringList& lines, QString* reason = nullptr);
    void reportFailure(const QString& text);
    void notify(const LogNotice& notice) const;

    LogPolicy policy_;
    std::function<QString()> folder_;
    std::function<QString()> sharePath_;
    LogNoticeSink sink_;
    QString fileName_;
    int level_ = 0;
    bool failing_ = false;
    QString failure_;
    std::recursive_mutex mutex_;
};

// Lines that repeat while a fault lasts (a server that stays away, tried again at every poll):
// each text is written the first time, then at most once a `intervalMs` with the number of the
// same lines left out since; once the fault is over (End) the next one is written at once again.
// The log then says what happened without a line for every try.
class TRepeatedLines {
public:
    static constexpr qint64 DefaultIntervalMs = 10000;
    explicit TRepeatedLines(qint64 intervalMs = DefaultIntervalMs) : intervalMs_(intervalMs) {}

    // Writes the line (through the program's log, at `level`) unless the same text was written
    // within the interval. True when it was written.
    bool LogMsg(const QString& text, int level);
    // The fault is over: the lines left out since each was last written are told, and every text
    // is written at once the next time.
    void End(int level);

private:
    struct Seen {
        qint64 writtenAtMs = 0;
        int leftOut = 0;
    };
    qint64 intervalMs_;
    std::vector<std::pair<QString, Seen>> seen_;
};

// The program's log.
TLog& Log();
// Installs the program's log (once, at start-up); replaces Kestrel's default.
void InstallLog(LogPolicy policy);

// The design's routines on the program's log.
void LogMsg(const QString& text, int level);
bool WriteLogLine(const QString& text);
bool OpenLog();
void CloseLog();
bool RotateLog();
void SetLogLevel(int level);
int LogLevel();
void StartupMessage(int n, bool showBox, const QString& extra = {});
void StartupMessageAt(int n, int level, const QString& extra = {});
bool CopyLogsToServer(int days, bool showBox);
bool DeleteOldLogs(const QString& folder, int days, const QString& copiedTo);
// Where the program's log hands what the user must read (kept when another log is installed).
void SetLogNoticeSink(LogNoticeSink sink);
// Where the program's log copies go: set from the connection settings.
void SetServerSharePathSource(std::function<QString()> source);

// Text for the last error of a file copy (platform::GetLastError): codes 2, 3 and 5 by name.
QString CopyErrorText();
QString CopyErrorText(int code);
