// A second kestrel ends at once with exit code 0 while the first holds the lock (real processes),
// also when it runs in another session (another XDG_RUNTIME_DIR): the lock is machine-wide.
#include "racecontrol/kestrelapp.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(SingleInstance, SecondCopyEndsWithZeroAndLeavesTheFirstRunning)
{
    const QString exe = QCoreApplication::applicationDirPath() + "/kestrel";
    if (!QFile::exists(exe))
        GTEST_SKIP() << "kestrel is not built";
    QTemporaryDir runtime, otherRuntime, lockFolder, firstFolder, secondFolder;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    // The machine's lock folder, private to this test so parallel suites do not meet in /tmp.
    env.insert("RACEDAY_LOCK_DIR", lockFolder.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("RACEDAY_NONINTERACTIVE", "1");

    // The first copy has no configuration file: it stays at its fatal start-up message.
    QProcess first;
    first.setProcessEnvironment(env);
    first.setWorkingDirectory(firstFolder.path());
    first.start(exe, {});
    ASSERT_TRUE(first.waitForStarted());
    // It holds the lock once it has written its first log line.
    const QString firstLog = firstFolder.filePath("logs/PRO-RaceControl.log");
    for (int i = 0; i < 300 && !QFile::exists(firstLog) && first.state() == QProcess::Running; ++i)
        first.waitForFinished(100);
    ASSERT_TRUE(QFile::exists(firstLog));
    ASSERT_EQ(first.state(), QProcess::Running);

    QProcess second;
    env.insert("XDG_RUNTIME_DIR", otherRuntime.path());   // another user's or session's runtime folder
    second.setProcessEnvironment(env);
    second.setWorkingDirectory(secondFolder.path());
    second.start(exe, {});
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(QString::fromLocal8Bit(second.readAllStandardError()).contains(kestrel::kAlreadyRunning));
    EXPECT_FALSE(QFile::exists(secondFolder.filePath("logs")));   // it did nothing else

    EXPECT_EQ(first.state(), QProcess::Running);
    first.kill();
    first.waitForFinished(10000);
}
