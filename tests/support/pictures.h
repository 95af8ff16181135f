#pragma once
// Pictures of the windows a test checks, to look at: with RACEDAY_GRAB_DIR=<folder> in the
// environment a test saves them there as <name>.png; without it nothing is saved.
#include <QDir>
#include <QImage>
#include <QString>
#include <QWidget>

namespace testsupport {

inline void KeepPicture(const QImage& picture, const QString& name)
{
    const QString folder = qEnvironmentVariable("RACEDAY_GRAB_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    picture.save(folder + "/" + name + ".png");
}

inline void KeepPicture(QWidget& window, const QString& name) { KeepPicture(window.grab().toImage(), name); }

} // namespace testsupport
