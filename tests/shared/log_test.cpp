/*
 * Tests TLog under the Kestrel policy. Each log lives as "logs/PRO-RaceControl.log" in a temporary
 * program folder, supplied to the log by a lambda. A FakeClock fixes the time, so every expected
 * stamp can be written out in full. The tests cover the opening and closing lines, rotation of
 * large files, level filtering, escaping of control and direction characters, numbered startup
 * messages, and failure reports, whose dialogs are caught by ScriptedDialogs. They also cover
 * CopyLogsToServer, which copies recent logs to a share folder and deletes old local logs only
 * when a copy of the same size is already there.
 */
#include "tests/support/printers.h"
#include "platform/os/files.h"
#include "shared/log.h"
#include "tests/support/fakeclock.h"
#include "shared/ui/lognotices.h"
#include "tests/support/scripteddialogs.h"
#include "tests/support/tempfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// Returns an empty string when the file cannot be opened, so a missing log compares equal to "".
QString readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// Creates any missing parent folders, then replaces the file with size bytes of 'a'. An ASSERT
// failing here returns only from this helper, but gtest still marks the test failed.
void writeBytes(const QString& path, qint64 size)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(QByteArray(size, 'a')), size);
}

QStringList logNames(const QString& folder)
{
    // Only "*.log" files, sorted by name, so list comparisons do not depend on the order files
    // were made.
    return QDir(folder).entryList(QStringList{"*.log"}, QDir::Files, QDir::Name);
}

// A Kestrel log in its own temporary program folder, with a fixed clock.
struct LogFixture : ::testing::Test {
    TempProgramFolder folder;
    // The 7 ms in this time gives the ".7" ending seen in every expected stamp below.
    FakeClock clock{QDateTime(QDate(2025, 12, 13), QTime(14, 5, 9, 7))};
    ScriptedDialogs dialogs;
    TLog log{KestrelLogPolicy(), [this] { return folder.path(); }};
    QString logFile() const { return folder.file("logs/PRO-RaceControl.log"); }
    // Failure notices go through ShowLogNotice, so they reach the scripted dialogs.
    void SetUp() override { log.SetNoticeSink(ShowLogNotice); }
};

} // namespace

TEST(LogStamp, MillisecondsWithoutLeadingZeros)
{
    // Milliseconds are written as a plain number: 7 gives ".7", 70 gives ".70", 0 gives ".0" and
    // 123 gives ".123".
    const struct { int ms; const char* stamp; } cases[] = {
        {7, "13/12/25 14:05:09.7"}, {70, "13/12/25 14:05:09.70"}, {0, "13/12/25 14:05:09.0"},
        {123, "13/12/25 14:05:09.123"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KestrelTimeStamp(QDateTime(QDate(2025, 12, 13), QTime(14, 5, 9, c.ms))), c.stamp) << c.ms;
}

TEST_F(LogFixture, EveryStartOpensTheLogBeforeItsFirstLine)
{
    // The first write opens the log by itself, and that adds the " " line and the "Log Opened"
    // line ahead of "first".
    EXPECT_TRUE(log.WriteLogLine("first"));
    EXPECT_TRUE(log.WriteLogLine("second"));
    log.CloseLog();
    TLog again(KestrelLogPolicy(), [this] { return folder.path(); });   // the next program start
    again.WriteLogLine("third");
    const QString s = "13/12/25 14:05:09.7";
    // CloseLog adds "Log Closed" and a "==========" line. The second TLog appends to the same file
    // rather than replacing it, and starts again with " " and "Log Opened".
    EXPECT_EQ(readFile(logFile()),
              " \n" + s + ": Log Opened\n" + s + ": first\n" + s + ": second\n" + s + ": Log Closed\n" + s
                  + ": ==========\n" + " \n" + s + ": Log Opened\n" + s + ": third\n");
}

TEST_F(LogFixture, RotatesOnlyAFileOfMoreThan1000Blocks)
{
    // The boundary lies between 128127 bytes, which stay in place, and 128128 bytes, which are
    // moved aside.
    const struct { qint64 size; bool rotated; } cases[] = {{128000, false}, {128127, false}, {128128, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        for (const QString& n : logNames(folder.file("logs")))
            QFile::remove(folder.file("logs/" + n));
        // The log is opened before writeBytes replaces the file, so the next write finds the file
        // at the chosen size.
        log.OpenLog();
        writeBytes(logFile(), c.size);
        ASSERT_TRUE(log.WriteLogLine("next"));
        // The rotated name is the base name followed by the clock's date and time, here 2025-12-13
        // and 140509.
        const QString rotated = folder.file("logs/PRO-RaceControl2025-12-13140509.log");
        EXPECT_EQ(QFileInfo::exists(rotated), c.rotated);
        if (c.rotated) {
            EXPECT_EQ(QFileInfo(rotated).size(), c.size);
            EXPECT_EQ(readFile(logFile()), "13/12/25 14:05:09.7: next\n");   // a fresh file, no opening lines
        } else {
            // 26 is the length of "13/12/25 14:05:09.7: next\n", the one line appended in place.
            EXPECT_EQ(QFileInfo(logFile()).size(), c.size + 26);
            EXPECT_EQ(logNames(folder.file("logs")), QStringList{"PRO-RaceControl.log"});
        }
    }
}

TEST(LogRotation, KeepsEarlierRotatedLogsAndTheFolderOfItsPath)
{
    TempProgramFolder folder;
    FakeClock clock{QDateTime(QDate(2025, 12, 13), QTime(14, 5, 9))};
    const QString programFolder = folder.file("club.logs.d");   // ".log" in a folder name stays untouched
    TLog log(KestrelLogPolicy(), [&] { return programFolder; });
    log.OpenLog();
    const QString logs = programFolder + "/logs/";
    // A rotated file of this name already exists, so the new one must get the "-2" suffix, and the
    // old one keeps its 10 bytes.
    writeBytes(logs + "PRO-RaceControl2025-12-13140509.log", 10);
    writeBytes(logs + "PRO-RaceControl.log", 128128);
    ASSERT_TRUE(log.WriteLogLine("after"));
    EXPECT_EQ(logNames(logs), (QStringList{"PRO-RaceControl.log", "PRO-RaceControl2025-12-13140509-2.log",
                                           "PRO-RaceControl2025-12-13140509.log"}));
    EXPECT_EQ(QFileInfo(logs + "PRO-RaceControl2025-12-13140509.log").size(), 10);
    EXPECT_EQ(QFileInfo(logs + "PRO-RaceControl2025-12-13140509-2.log").size(), 128128);
}

TEST_F(LogFixture, LevelFiltering)
{
    // A line is written when its level is at most the configured level. Level 0 is written even at
    // the highest setting.
    const struct { int configured; int level; bool written; } cases[] = {
        {0, 0, true}, {0, 1, false}, {2, 2, true}, {2, 3, false}, {4, 4, true}, {4, 0, true},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(log.SetLogLevel(c.configured));
        const QString text = QString("line %1/%2").arg(c.configured).arg(c.level);
        log.LogMsg(text, c.level);
        EXPECT_EQ(readFile(logFile()).contains(text), c.written) << text.toStdString();
    }
    // 7 and -1 are turned down, and the level stays at 4 from the last case.
    EXPECT_FALSE(log.SetLogLevel(7));
    EXPECT_FALSE(log.SetLogLevel(-1));
    EXPECT_EQ(log.LogLevel(), 4);
}

// Whatever a text holds (a helm's name read from the boat list included), one call writes one
// line: what would end the line or turn the rest of it round is written as an escape.
TEST_F(LogFixture, OneCallIsOneLineWhateverTheTextHolds)
{
    const struct { QString given; QString written; } cases[] = {
        {"Harry Fletcher", "Harry Fletcher"},
        {"Harry\n13/12/25 14:05:09.7: *** Race FINISHED", "Harry\\n13/12/25 14:05:09.7: *** Race FINISHED"},
        {"Ann\r\nLee", "Ann\\r\\nLee"},
        {"Bo\tTan\a", "Bo\\tTan\\x07"},
        {QString("Esc") + QChar(0x1b) + "[2J" + QChar(0x7f) + QChar(0x85), "Esc\\x1b[2J\\x7f\\x85"},
        {QString("Cy") + QChar(0x2028) + "Dee" + QChar(0x2029), "Cy\\u2028Dee\\u2029"},
        {QString("Liam ") + QChar(0x202E) + "nosnhoJ" + QChar(0x2066) + QChar(0x2069), "Liam \\u202enosnhoJ\\u2066\\u2069"},
        // text of other scripts and a path's back slashes are written as they stand
        {QString::fromUtf8("Zoë Ω ג C:\\logs"), QString::fromUtf8("Zoë Ω ג C:\\logs")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written.toStdString());
        // Removing the file makes each case start a new log, so the line count below is exact.
        QFile::remove(logFile());
        log.LogMsg(c.given, 0);
        const QStringList lines = readFile(logFile()).split('\n', Qt::SkipEmptyParts);
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines.last(), "13/12/25 14:05:09.7: " + c.written);
        // Skipping empty parts keeps the " " line, so the three lines are " ", "Log Opened" and
        // the message.
        EXPECT_EQ(lines.size(), 3);   // the opening lines, then the one line written
    }
}

TEST_F(LogFixture, StartupMessagePrefixAndUnknownNumbers)
{
    // The number is right-aligned to width three and cut to three characters, so 1234 gives "123".
    // An unknown number appears in full after "# ", and 22 adds only "*** " ahead of its empty
    // text.
    const struct { int n; const char* line; } cases[] = {
        {1, "  1: -------- KestrelMgr Starting --------+x"},
        {11, " 11: +x"},
        {22, " 22: *** +x"},
        {99, " 99: *** Unknown Message *** # 99+x"},
        {23, " 23: *** Unknown Message *** # 23+x"},
        {1234, "123: *** Unknown Message *** # 1234+x"},
        {-1, " -1: *** Unknown Message *** # -1+x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(log.StartupText(c.n, "+x"), c.line);
        log.StartupMessage(c.n, false, "+x");   // level 0: written whatever the log level
        EXPECT_TRUE(readFile(logFile()).contains(QString("14:05:09.7: ") + c.line + "\n")) << c.n;
    }
    EXPECT_TRUE(dialogs.shown().empty());
    // With the show flag set, the text goes to a dialog at once, without waiting for the event
    // loop.
    log.StartupMessage(20, true, QString());
    EXPECT_EQ(dialogs.texts(), QStringList{" 20: Could not read in [Installation] JuniorClasses - using default"});
}

// A log line that cannot be written never stops the caller: it is reported once and the program goes on.
TEST(LogFailure, ReportedOnceAndTheCallerGoesOn)
{
    TempProgramFolder folder;
    ScriptedDialogs dialogs;
    writeBytes(folder.file("logs"), 1);   // a file where the log folder should be
    TLog log(KestrelLogPolicy(), [&] { return folder.path(); });
    log.SetNoticeSink(ShowLogNotice);
    for (int i = 0; i < 3; ++i) {
        // The write answers false and throws nothing. LogMsg below fails the same way without
        // stopping the loop.
        EXPECT_NO_THROW(EXPECT_FALSE(log.WriteLogLine("signal")));
        log.LogMsg("finish", 0);
    }
    // WriteFailing stays true until a write succeeds.
    EXPECT_TRUE(log.WriteFailing());
    EXPECT_TRUE(dialogs.shown().empty());   // never inside the caller's work
    QCoreApplication::processEvents();
    // Six failed calls still give one dialog, shown only once the event loop runs.
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_TRUE(dialogs.texts().front().startsWith("Could not create Log directory (or log file): "));

    // once the folder can be made, the log goes on by itself
    QFile::remove(folder.file("logs"));
    // The next write tries again to create the folder, so removing the blocking file is enough to
    // recover.
    EXPECT_TRUE(log.WriteLogLine("recovered"));
    EXPECT_FALSE(log.WriteFailing());
    EXPECT_TRUE(readFile(folder.file("logs/PRO-RaceControl.log")).contains(": recovered\n"));
}

// A log that cannot be written says why, in the system's words.
TEST(LogFailure, NamesTheRealReason)
{
    // Each case builds its own broken folder through prepare, then checks the start and the end of
    // FailureText.
    struct Case {
        const char* what;
        void (*prepare)(TempProgramFolder&);
        const char* report;   // the report begins with this (after the program folder) ...
        const char* reason;   // ... and names this reason
    } cases[] = {
        {"a file where the log folder should be", [](TempProgramFolder& f) { writeBytes(f.file("logs"), 1); },
         "Could not create Log directory (or log file): cannot create ", "(Not a directory)"},
        {"a full disk",
         [](TempProgramFolder& f) {
             QDir().mkpath(f.file("logs"));
             // Writes to /dev/full fail with ENOSPC, so a link to it makes the log file unwritable
             // on a full-disk error.
             ASSERT_TRUE(QFile::link("/dev/full", f.file("logs/PRO-RaceControl.log")));
         },
         "Could not create Log directory (or log file): cannot write ", "(No space left on device)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempProgramFolder folder;
        ScriptedDialogs dialogs;
        c.prepare(folder);
        TLog log(KestrelLogPolicy(), [&] { return folder.path(); });
        log.SetNoticeSink(ShowLogNotice);
        EXPECT_FALSE(log.WriteLogLine("signal"));
        const QString report = log.FailureText();
        // The report's fixed text is followed by the program folder path.
        EXPECT_TRUE(report.startsWith(QString(c.report) + folder.path())) << report.toStdString();
        EXPECT_TRUE(report.endsWith(c.reason)) << report.toStdString();
        QCoreApplication::processEvents();   // the box, when this run has not shown it yet
    }
}

TEST(CopyErrorText, WindowsCodesByName)
{
    // Codes 5, 2 and 3 are named. Any other code, such as 112, gets the general wording with
    // "ErrorCode is:".
    EXPECT_EQ(CopyErrorText(5), "Copy file failed with an ACCESS-DENIED error: ErrorCode = 5");
    EXPECT_EQ(CopyErrorText(2), "Copy file failed with a FILE_NOT_FOUND error: ErrorCode = 2");
    EXPECT_EQ(CopyErrorText(3), "Copy file failed with a PATH_NOT_FOUND error: ErrorCode = 3");
    EXPECT_EQ(CopyErrorText(112), "Copy file failed with an error: ErrorCode is: 112");

    TempProgramFolder folder;
    // platform::CopyFile sets GetLastError: 2 for a missing source, 3 for a missing destination
    // folder, and 5 when the destination is a folder.
    EXPECT_FALSE(platform::CopyFile(folder.file("missing.log"), folder.file("x.log")));
    EXPECT_EQ(platform::GetLastError(), 2);
    writeBytes(folder.file("a.log"), 3);
    EXPECT_FALSE(platform::CopyFile(folder.file("a.log"), folder.file("nofolder/a.log")));
    EXPECT_EQ(platform::GetLastError(), 3);
    QDir().mkpath(folder.file("dir.log"));
    EXPECT_FALSE(platform::CopyFile(folder.file("a.log"), folder.file("dir.log")));
    EXPECT_EQ(platform::GetLastError(), 5);
    // With no argument, CopyErrorText uses the last error, here 5 from the copy onto a folder.
    EXPECT_EQ(CopyErrorText(), "Copy file failed with an ACCESS-DENIED error: ErrorCode = 5");
}

namespace {

// Logs of today, yesterday and nine days ago in a program folder, and a share folder.
struct CopyFixture : ::testing::Test {
    TempProgramFolder program;
    TempProgramFolder shareRoot;
    // the log's own file is written with the real time, so the fake day is the real one
    FakeClock clock{QDateTime(QDate::currentDate(), QTime(12, 0))};
    ScriptedDialogs dialogs;
    TLog log{KestrelLogPolicy(), [this] { return program.path(); }};
    QString share;

    void SetUp() override
    {
        share = shareRoot.file("share");
        QDir().mkpath(share);
        // The lambda reads share when it is called, so tests that later clear or change share
        // change where the copy goes.
        log.SetServerSharePathSource([this] { return share; });
        log.SetNoticeSink(ShowLogNotice);
        const QDate today = QDate::currentDate();
        // The times sit just inside today and at the very end of yesterday, so the day boundary
        // decides the case.
        addLog("today.log", QDateTime(today, QTime(0, 0, 1)), 100);
        addLog("yesterday.log", QDateTime(today.addDays(-1), QTime(23, 59)), 200);
        addLog("nine.log", QDateTime(today.addDays(-9), QTime(12, 0)), 300);
        // The write creates PRO-RaceControl.log itself, which is always among the recent logs that
        // get copied.
        log.WriteLogLine("started");
    }
    void addLog(const QString& name, const QDateTime& when, int size)
    {
        writeBytes(program.file("logs/" + name), size);
        // Sets the file's modification time, which decides which day a log belongs to.
        ASSERT_TRUE(platform::SetFileAge(program.file("logs/" + name), when));
    }
    QStringList local() const { return logNames(program.file("logs")); }
    QStringList onShare() const { return logNames(share); }
};

} // namespace

TEST_F(CopyFixture, CopiesRecentLogsAndDeletesOnlyOldLogsPresentOnTheShare)
{
    const struct {
        int days;
        QStringList alreadyOnShare;   // name=size of copies made before
        QStringList copied;
        QStringList keptLocally;
    } cases[] = {
        // 0 days: today's logs only; the older ones never reached the share and stay
        {0, {}, {"PRO-RaceControl.log", "today.log"}, {"PRO-RaceControl.log", "nine.log", "today.log", "yesterday.log"}},
        // yesterday's log copied before goes; a copy of another size does not count
        {0, {"yesterday.log=200", "nine.log=1"}, {"PRO-RaceControl.log", "today.log"},
         {"PRO-RaceControl.log", "nine.log", "today.log"}},
        // 8 days: today's and yesterday's are copied (and kept); the nine-day-old one stays unless copied before
        {8, {}, {"PRO-RaceControl.log", "today.log", "yesterday.log"},
         {"PRO-RaceControl.log", "nine.log", "today.log", "yesterday.log"}},
        {8, {"nine.log=300"}, {"PRO-RaceControl.log", "today.log", "yesterday.log"},
         {"PRO-RaceControl.log", "today.log", "yesterday.log"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.days);
        // Each case clears the share and the extra local logs, then calls SetUp again to rebuild
        // the three dated logs.
        QDir(share).removeRecursively();
        QDir().mkpath(share);
        for (const QString& l : local())
            if (l != "PRO-RaceControl.log")
                QFile::remove(program.file("logs/" + l));
        SetUp();
        for (const QString& s : c.alreadyOnShare)
            writeBytes(share + "/" + s.section('=', 0, 0), s.section('=', 1).toInt());
        // Five seconds back from now: the copy must be older than this, proving it kept the
        // source's time and not the time of copying.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-5);

        // Logs no older than days are copied. Older ones are deleted locally only when the share
        // holds a file of the same name and size.
        EXPECT_TRUE(log.CopyLogsToServer(c.days, false));
        EXPECT_EQ(local(), c.keptLocally);
        QStringList copied;
        // Names placed on the share beforehand are left out, so only the files this call copied
        // remain.
        for (const QString& s : onShare())
            if (!c.alreadyOnShare.join(',').contains(s))
                copied << s;
        EXPECT_EQ(copied, c.copied);
        // the copy keeps the file's time
        EXPECT_EQ(platform::FileAge(share + "/today.log"), platform::FileAge(program.file("logs/today.log")));
        EXPECT_LT(platform::FileAge(share + "/today.log"), before);
        // the clean-up's line is written before the copy's result
        const QString written = readFile(program.file("logs/PRO-RaceControl.log"));
        const qsizetype copyLine =
            written.lastIndexOf(QString("CopyLogsToServer: ( %1 Log files copied ok )").arg(c.copied.size()));
        EXPECT_GE(copyLine, 0);
        // The clean-up line must fall after "started" and before the copy line, which carries the
        // number of files copied.
        EXPECT_LT(written.lastIndexOf(" ) local log files ok"), copyLine) << qPrintable(written);
        EXPECT_GT(written.lastIndexOf(" ) local log files ok"), written.lastIndexOf("started"));
    }
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(CopyFixture, NoShareOrAMissingFolderCopiesAndDeletesNothing)
{
    const QStringList before = local();
    share.clear();
    // With show set, an empty share path gives one dialog and returns false before anything is
    // touched.
    EXPECT_FALSE(log.CopyLogsToServer(0, true));
    EXPECT_EQ(dialogs.texts(), QStringList{"*** CopyLogsToServer aborted - no ServerSharePath specified in INI file"});

    share = shareRoot.file("gone");
    dialogs.clear();
    EXPECT_FALSE(log.CopyLogsToServer(0, true));
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_EQ(dialogs.texts().front(),
              "CopyLogsToServer ERROR: destination directory " + share + "/does not exist. \n\r");
    EXPECT_EQ(local(), before);

    // a copy that fails stops the loop and deletes nothing
    share = shareRoot.file("share");
    // A folder named today.log on the share makes the copy of today.log fail with code 5.
    ASSERT_TRUE(QDir().mkpath(share + "/today.log"));
    // A same-size nine.log on the share would allow the local one to be deleted, but the failed
    // copy stops the loop first.
    writeBytes(share + "/nine.log", 300);
    dialogs.clear();
    EXPECT_FALSE(log.CopyLogsToServer(10, true));
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts().front().startsWith("*** CopyLogsToServer ERROR: FAILED!\n\r"));
    EXPECT_TRUE(dialogs.texts().front().endsWith("ACCESS-DENIED error: ErrorCode = 5"));
    EXPECT_EQ(local(), before);
}
