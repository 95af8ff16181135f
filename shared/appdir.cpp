/*
 * Holds the program folder in one static string, taken from the current folder on first read
 * unless SetAppDir set it first.
 */
#include "shared/appdir.h"

#include <QDir>

namespace {
QString& appDir()
{
    static QString dir;
    return dir;
}
} // namespace

QString AppDir()
{
    if (appDir().isEmpty())
        appDir() = QDir::currentPath();
    return appDir();
}

void SetAppDir(const QString& folder)
{
    QString d = QDir(folder).absolutePath();
    // Stopping at one character keeps a root "/" whole.
    while (d.size() > 1 && d.endsWith(QLatin1Char('/')))
        d.chop(1);
    appDir() = d;
}
