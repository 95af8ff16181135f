// Plover's log: the shared log with Plover's policy.
#include "tests/support/printers.h"
#include "platform/os/files.h"
#include "shared/log.h"
#include "tests/support/fakeclock.h"
#include "tests/support/scripteddialogs.h"
#include "tests/support/tempfolder.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

struct PloverLogFixture : ::testing::Test {
    TempProgramFolder folder;
    // The clock is fixed at 14:05:09 on a single day, so every line of the log carries the same
    // stamp and the expected text can be built from stamp() alone.
    FakeClock clock{QDateTime(QDate(2026, 6, 13), QTime(14, 5, 9))};
    ScriptedDialogs dialogs;
    // The log gets its folder through a callback that returns the temporary program folder, so the
    // log file lands under that folder in logs/.
    TLog log{PloverLogPolicy(), [this] { return folder.path(); }};
    QString logFile() const { return folder.file("logs/SignOn-RaceControl.log"); }
    QString stamp() const { return PloverTimeStamp(clock.now()); }
};

} // namespace

TEST_F(PloverLogFixture, LinesOpeningAndClosing)
{
    // A stamp is the system locale's short date, one space, then MachineTimeText of the time of
    // day.
    EXPECT_EQ(stamp(), QLocale::system().toString(QDate(2026, 6, 13), QLocale::ShortFormat) + " "
                           + MachineTimeText(QTime(14, 5, 9)));
    // At level 2, messages of level 2 or lower are written and level 3 is dropped, as "too
    // detailed" shows.
    log.SetLogLevel(2);
    log.LogMsg("written", 2);
    log.LogMsg("too detailed", 3);
    // Start-up message 29 is written with its own wording ("SingleHandedClasses set to:  " plus
    // the text), but only when its level, 2 here, is within the log level.
    log.StartupMessageAt(29, 2, "LASER,TOPPER");
    // Level 3 exceeds the log level 2, so this message never reaches the file.
    log.StartupMessageAt(1, 3, "not written");
    // A number with no wording of its own is written as "*** Unknown Message *** # 99" followed by
    // its text.
    log.StartupMessageAt(99, 0, "x");
    log.CloseLog();
    const QString text = folder.read("logs/SignOn-RaceControl.log");
    // The file begins with "\n\r\n\r" before the opening line. Closing adds "Log Closed", a
    // "==========" line and a trailing "\n\r\n\r\n".
    const QString expected = "\n\r\n\r" + stamp() + ": Log Opened - LogLevel = 2\n" + stamp() + ": written\n" + stamp()
                             + ": SingleHandedClasses set to:  LASER,TOPPER\n" + stamp()
                             + ": *** Unknown Message *** # 99 x\n" + stamp() + ": Log Closed\n" + stamp()
                             + ": ==========\n\r\n\r\n";
    EXPECT_EQ(text, expected);
    EXPECT_TRUE(dialogs.shown().empty());   // start-up messages never open a box
}

TEST_F(PloverLogFixture, CopyWithZeroDaysCopiesTodaysLogsAndDeletesOnlyWhatReachedTheShare)
{
    const QString share = folder.file("share");
    QDir().mkpath(share);
    // The share folder comes from a callback; without one, copying aborts, as the last test shows.
    log.SetServerSharePathSource([share] { return share; });
    log.SetLogLevel(3);
    log.LogMsg("today", 0);
    const QString old = folder.file("logs/SignOn-RaceControl20260601.log");
    const QString oldCopied = folder.file("logs/SignOn-RaceControl20260602.log");
    for (const QString& f : {old, oldCopied}) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old lines\n");
    }
    // Both old logs are dated more than ten days before the fake today, so zero days of history
    // leaves only today's log to copy.
    TempProgramFolder::setModified(old, QDateTime(QDate(2026, 6, 1), QTime(12, 0)));
    TempProgramFolder::setModified(oldCopied, QDateTime(QDate(2026, 6, 2), QTime(12, 0)));
    // an earlier copy of one old log is on the share already
    ASSERT_TRUE(platform::CopyFile(oldCopied, share + "/SignOn-RaceControl20260602.log"));

    // Exactly one file is copied, today's SignOn-RaceControl.log. The 0601 log is neither copied
    // nor deleted, and the local 0602 log goes because its copy already sits on the share.
    EXPECT_TRUE(log.CopyLogsToServer(0, true));
    EXPECT_TRUE(platform::FileExists(share + "/SignOn-RaceControl.log"));
    EXPECT_FALSE(platform::FileExists(share + "/SignOn-RaceControl20260601.log"));
    // the old log that never reached the share stays; the copied one goes
    EXPECT_TRUE(platform::FileExists(old));
    EXPECT_FALSE(platform::FileExists(oldCopied));
    const QString text = folder.read("logs/SignOn-RaceControl.log");
    // Every copy attempt is written to the log, including the skipped ones marked " ( Not copied )
    // ".
    EXPECT_TRUE(text.contains("CopyLog: srcPath= "));
    EXPECT_TRUE(text.contains(" ( Not copied ) "));
    EXPECT_TRUE(text.contains("    CopyLogsToServer: ( 1 Log files copied ok )"));
}

TEST_F(PloverLogFixture, CopyFailuresAreLoggedNeverShown)
{
    // At level 0 the copy errors are still written, so they are logged at level 0.
    log.SetLogLevel(0);
    log.LogMsg("a line", 0);
    // With no share-path callback set, the call returns false before touching any file.
    EXPECT_FALSE(log.CopyLogsToServer(7, false));   // no share known
    log.SetServerSharePathSource([this] { return folder.file("no-such-share"); });
    // A share callback whose folder does not exist also gives false, and an ERROR line names the
    // destination directory.
    EXPECT_FALSE(log.CopyLogsToServer(7, false));
    const QString text = folder.read("logs/SignOn-RaceControl.log");
    EXPECT_TRUE(text.contains("*** CopyLogsToServer aborted - no ServerSharePath specified in INI file"));
    EXPECT_TRUE(text.contains("CopyLogsToServer ERROR: destination directory "));
    EXPECT_TRUE(dialogs.shown().empty());
}
