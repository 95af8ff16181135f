#include "course/core/coursepublish.h"

#include "platform/db/dberror.h"
#include "platform/image/jpeg.h"
#include "shared/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString SafeEventName(const QString& eventName)
{
    const QString s = eventName.trimmed().toLower().replace(' ', '_');
    QString out;
    for (const QChar c : s)
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-')
            out += c;
    return out;
}

QString CoursePictureName(const QDate& date, const QString& eventName, const QString& raceNumber)
{
    return date.toString(QStringLiteral("yyyy-MM-dd")) + "-" + SafeEventName(eventName) + "R" +
           SafeEventName(raceNumber);
}

TCoursePictureSlot NextCoursePicturePath(const QString& dir, const QString& name)
{
    TCoursePictureSlot slot;
    for (int k = 1;; ++k) {
        const QString path = QDir(dir).filePath(name + "." + QString::number(k) + ".jpg");
        if (!QFileInfo::exists(path)) {
            slot.Path = path;
            return slot;
        }
        slot.Older << path;
    }
}

namespace {

// A folder made when it is not there yet; false when it cannot be.
bool MakeFolder(const QString& dir)
{
    return QFileInfo(dir).isDir() || QDir().mkpath(dir);
}

// What the officer is told is also kept in the log.
TPublishResult Refused(const QString& error)
{
    TPublishResult r;
    r.Error = error;
    LogMsg(QStringLiteral("Course NOT published: ") + error, 0);
    return r;
}

} // namespace

QString StoredCourseFileName(const QString& localPath)
{
    return QStringLiteral("./courses/") + QFileInfo(localPath).fileName();
}

TPublishResult PublishCourse(const QImage& picture, TCourseModel& model, TDM5& dm5, const TCourseRecordSource& src,
                             const TPublishPlaces& places, const QDate& today)
{
    TPublishResult r;
    const QString name = CoursePictureName(today, src.Race.EventName, src.Race.RaceNumber);
    // The program's courses folder is made on first use.
    if (!MakeFolder(places.CoursesDir))
        return Refused(QStringLiteral("The courses folder \"%1\" cannot be made: the course is not published").arg(places.CoursesDir));
    const TCoursePictureSlot slot = NextCoursePicturePath(places.CoursesDir, name);
    QString err;
    if (!platform::SaveJpeg(picture, slot.Path, CoursePictureQuality, true, &err))
        return Refused(err + QStringLiteral(": the course is not published"));
    r.LocalPath = slot.Path;

    // The club's web folder receives the same picture under the same name, in its own courses
    // folder (made on first use while the web folder itself is there).
    if (!places.WebDir.isEmpty()) {
        const QString webCourses = QDir(places.WebDir).filePath(QStringLiteral("courses"));
        if (!QFileInfo(places.WebDir).isDir()) {
            r.Warning = QStringLiteral("The web folder \"%1\" does not exist: the course picture was not copied there").arg(places.WebDir);
        } else if (!MakeFolder(webCourses)) {
            r.Warning = QStringLiteral("The web folder \"%1\" cannot be made: the course picture was not copied there").arg(webCourses);
        } else {
            const QString webPath = QDir(webCourses).filePath(QFileInfo(slot.Path).fileName());
            if (platform::SaveJpeg(picture, webPath, CoursePictureQuality, true, &err))
                r.WebPath = webPath;
            else
                r.Warning = QStringLiteral("The course picture was not copied to the web folder: ") + err;
        }
        if (!r.Warning.isEmpty())
            LogMsg(r.Warning, 0);
    }

    if (places.StoreRow) {
        TCourseRecordSource withFile = src;
        withFile.FileName = StoredCourseFileName(slot.Path);
        const TCoursesTblRec row = BuildCourseRecord(model, withFile);
        QString dbError;
        bool stored = false, serverAway = false;
        if (dm5.RowsWaiting() > 0) {
            // An earlier course still waits for the server: this one goes behind it, never before.
            serverAway = true;
            dbError = QStringLiteral("an earlier course is still waiting for the server");
        } else {
            try {
                stored = dm5.Store_Course(row) > 0;
                if (!stored)
                    dbError = QStringLiteral("the database stored no row");
            } catch (const platform::DbError& e) {
                dbError = QString::number(e.code()) + QStringLiteral(" ") + e.message();
                serverAway = e.isLostConnection();
            }
        }
        if (!stored && serverAway && dm5.StoreCourseWhenServerAnswers(row)) {
            // The club screen has the course now; the database gets its row once the server answers.
            LogMsg(QStringLiteral("Course published, its row waits for the server (") + dbError + ")", 0);
            r.RowWaits = true;
        } else if (!stored) {
            // Refused by the server itself: the pictures just written go, so that the screen and the
            // database do not disagree, and the course shown before stays. The server's words are
            // for the log; the officer reads what it means.
            QFile::remove(slot.Path);
            if (!r.WebPath.isEmpty())
                QFile::remove(r.WebPath);
            LogMsg(QStringLiteral("Course NOT stored: ") + dbError, 0);
            return Refused(serverAway ? QStringLiteral("The database is not answering, so the course was not published.\n"
                                                       "The course shown before stays on the club screen.\n"
                                                       "Please try Publish Course again in a minute.")
                                      : QStringLiteral("The database did not take the course, so it was not published.\n"
                                                       "The course shown before stays on the club screen.\n"
                                                       "Please tell the club's computer officer."));
        }
    }
    for (const QString& old : slot.Older)
        QFile::remove(old);
    if (!r.WebPath.isEmpty())
        for (const QString& old : slot.Older)
            QFile::remove(QDir(QFileInfo(r.WebPath).path()).filePath(QFileInfo(old).fileName()));
    LogMsg(QStringLiteral("Course published: ") + r.LocalPath, 1);
    r.Ok = true;
    return r;
}
