#pragma once
// Publishing the course: the picture of the designer as a progressive JPEG in the program's
// courses folder and in the club's web folder, and the course's row in the database. The picture
// and the row agree afterwards: both are there, or neither is, or the row waits for a server
// that does not answer and is stored as soon as it does.
#include "course/core/coursestorage.h"

#include <QDate>
#include <QImage>
#include <QString>

// Quality of the published picture.
constexpr int CoursePictureQuality = 100;

// The event name as it may stand in a file name: trimmed, lower case, blanks as "_", and only
// letters a..z, digits, "_" and "-" kept, so that no name can leave the publish folder.
QString SafeEventName(const QString& eventName);
// date + "-" + event (or the caller's name) + "R" + race, e.g. 2025-03-05-spring_seriesR3.
QString CoursePictureName(const QDate& date, const QString& eventName, const QString& raceNumber);
// The numbered file the next picture goes to in `dir`: name.k.jpg for the first k that is free,
// and the older numbered files of that name (1..k-1), which go once the new one is written.
struct TCoursePictureSlot {
    QString Path;
    QStringList Older;
};
TCoursePictureSlot NextCoursePicturePath(const QString& dir, const QString& name);

struct TPublishResult {
    bool Ok = false;
    QString LocalPath;    // the picture in the courses folder
    QString WebPath;      // its copy in the web folder, empty when none was made
    QString Error;        // why publishing failed (nothing then remains of it); also logged
    QString Warning;      // published, but the officer should know (the web copy failed); also logged
    bool RowWaits = false;   // published; the database did not answer, its row is stored once it does
};

struct TPublishPlaces {
    QString CoursesDir;   // the program's "courses" folder (made when missing)
    QString WebDir;       // the club's web folder (its "courses" folder, made when missing, receives the copy); may be empty
    bool StoreRow = true; // the race officer's station stores the course
};

// The picture's path as the course's row keeps it: relative to the program folder
// ("./courses/2025-03-05-spring_seriesR3.1.jpg"), so the row holds for any installation.
QString StoredCourseFileName(const QString& localPath);

// Saves the picture (the courses folder, and the web folder's, made on first use), copies it to
// the web folder and stores the row. When the picture cannot be saved nothing is stored. When the
// server does not answer, the pictures stay (the club screen shows the course) and the row is
// stored once the server answers again (RowWaits), or, with no queue for that, the pictures just
// written are removed and the course shown before stays; so they are when the server refuses the row.
TPublishResult PublishCourse(const QImage& picture, TCourseModel& model, TDM5& dm5, const TCourseRecordSource& src,
                             const TPublishPlaces& places, const QDate& today);
