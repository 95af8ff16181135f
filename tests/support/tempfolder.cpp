/*
 * The constructor makes a fresh temporary directory the process's current folder, and the
 * destructor switches back to the folder that was current before. The helpers write, read and copy
 * files by paths relative to that directory.
 */
#include "tests/support/tempfolder.h"
#include "tests/support/testdatabase.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace testsupport {

TempProgramFolder::TempProgramFolder() : previous_(QDir::currentPath())
{
    // A failure is recorded here, but construction goes on.
    EXPECT_TRUE(dir_.isValid());
    QDir::setCurrent(dir_.path());
}

TempProgramFolder::~TempProgramFolder() { QDir::setCurrent(previous_); }

void TempProgramFolder::write(const QString& relative, const QString& text) const
{
    const QString p = file(relative);
    QDir().mkpath(QFileInfo(p).absolutePath());
    QFile f(p);
    // If the open fails, the assertion returns from write with nothing written.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << p.toStdString();
    f.write(text.toUtf8());
}

QString TempProgramFolder::read(const QString& relative) const
{
    QFile f(file(relative));
    // A missing or unreadable file reads as an empty string.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

void TempProgramFolder::copyData(const QString& name) const
{
    QDir().mkpath(file("data"));
    const QString dest = file("data/" + name);
    // QFile::copy does not overwrite an existing file, so any file already there is removed first.
    // The copy is then made writable by its owner.
    QFile::remove(dest);
    ASSERT_TRUE(QFile::copy(sourcePath("data/" + name), dest)) << name.toStdString();
    QFile(dest).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
}

void TempProgramFolder::setModified(const QString& path, const QDateTime& when)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite)) << path.toStdString();
    ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
}

} // namespace testsupport
