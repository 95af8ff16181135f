#pragma once
// The designer's side of course storage: the `courses` row built from the designed course, and a
// stored or suggested course put back into the designer. A stored row is checked whole before the
// designer changes; a broken one is refused with a message.
#include "course/core/coursedrawing.h"
#include "course/core/coursemodel.h"
#include "course/core/courserow.h"
#include "course/core/data5.h"

#include <vector>

// What the designer's window holds beside the model: the race-information fields, the flights
// grid and the published picture's path.
struct TCourseRecordSource {
    TRaceInfoFields Race;
    std::vector<TFlightGridRow> Flights;
    QString FileName;
};

QString BuildGateText(TCourseModel& model, TGateName g);
// cseMarkInfo and the three gate texts.
void BuildMarksText(TCourseModel& model, TCoursesTblRec& row);
TCoursesTblRec BuildCourseRecord(TCourseModel& model, const TCourseRecordSource& src);
// Stores the course; true when the database gave the row an id. A database failure is thrown.
bool SaveCourseToDB(TDM5& dm5, TCourseModel& model, const TCourseRecordSource& src);

// Puts a checked row into the model: gates (their marks moved onto the lake), the list entries
// with their marks, the THRU place.
void ApplyParsedCourse(TCourseModel& model, const TParsedCourse& course);
// Where the THRU gate sits: below the first entry named by the text after the last "|" of the
// THRU text (an empty name matches the first empty entry).
void PlaceThruPanel(TCourseModel& model, const QString& thruGateText);

// Load Previous Course: the newest stored course, drawn. False when there is none or it could not
// be read (with a notice or message; the designer then stays as it was).
bool ShowPreviousCourse(TCourseModel& model, TDM5& dm5, TCourseDrawing& drawing);
// A suggested course by name, drawn; false when none was loaded.
bool DisplaySuggestedCourse(TCourseModel& model, TDM5& dm5, TCourseDrawing& drawing, const QString& name);
