#pragma once
#include <QDir>
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

// A temporary program folder that is the current folder for its lifetime (the programs read their
// INI file and write logs relative to it). Restores the previous current folder when it goes.
class TempProgramFolder {
public:
    TempProgramFolder();
    ~TempProgramFolder();
    TempProgramFolder(const TempProgramFolder&) = delete;
    TempProgramFolder& operator=(const TempProgramFolder&) = delete;

    QString path() const { return dir_.path(); }
    QString file(const QString& relative) const { return dir_.filePath(relative); }
    // Writes a file (folders created as needed).
    void write(const QString& relative, const QString& text) const;
    QString read(const QString& relative) const;
    // Copies a file from the source tree's data/ folder into this folder's data/ folder.
    void copyData(const QString& name) const;
    // Sets a file's modification time.
    static void setModified(const QString& path, const QDateTime& when);

private:
    QTemporaryDir dir_;
    QString previous_;
};

} // namespace testsupport
