/*
 * Builds the courses row from the model's list, gates and midpoint choice, and stores it; it also
 * loads a stored or suggested course back into the model and the drawing. Loading parses the whole
 * row with ParseCourseRow before anything is reset, so a refused row leaves the designer as it
 * was. Only after that are the marks reset, the list and drawing cleared, the parsed gates and
 * marks applied and the course drawn. ApplyParsedCourse must fill the list before PlaceThruPanel
 * runs, because PlaceThruPanel looks for the after-name among the list entries.
 */
#include "course/core/coursestorage.h"

#include "platform/db/dberror.h"
#include "shared/log.h"

QString BuildGateText(TCourseModel& model, TGateName g)
{
    // The THRU gate's after-name is taken from the THRU panel's place each time, so building this
    // text also writes MarkAfter into the model's gate.
    if (g == TGateName::Gate)
        model.Gate(g).MarkAfter = model.ThruAfterName();
    return GateText(model.Gate(g));
}

void BuildMarksText(TCourseModel& model, TCoursesTblRec& row)
{
    row.cseMarkInfo.clear();
    // Entries 1..MarkCount+1 are read but never beyond entry 12: with MarkCount 3, entries 1 to 4
    // are read.
    const int last = std::min(model.MarkCount + 1, int(TCourseModel::ListCombos));
    for (int i = 1; i <= last; ++i) {
        const QString& name = model.List[std::size_t(i)];
        // Entries that are not mark names, or whose mark cannot be found, are left out, so the
        // text holds only marks that can be read back. The lookup's error texts are told, because
        // showErrors is true.
        if (!IsCourseMarkName(name))
            continue;
        const int m = model.FindMarkFromCourseCombo(QStringLiteral("LUMk") + QString::number(i), true);
        if (m < 0)
            continue;
        // The stored position is the mark's CurrentPos, which ApplyParsedCourse later hands to
        // PlaceMarkOnLake as the mark's left/top.
        row.cseMarkInfo += MarkEntryText(name, model.Marks[std::size_t(m)].CurrentPos) + "#";
    }
    row.cseStartGate = BuildGateText(model, TGateName::Start);
    row.cseFinishGate = BuildGateText(model, TGateName::Finish);
    row.cseTHRUGate = BuildGateText(model, TGateName::Gate);
}

TCoursesTblRec BuildCourseRecord(TCourseModel& model, const TCourseRecordSource& src)
{
    TCoursesTblRec r;
    r.cseID = 0;
    r.cseDate = TodayAsYMD();
    r.cseEvent = src.Race.EventName;
    r.cseRaceNumber = src.Race.RaceNumber;
    r.cseStart = src.Race.StartTime;
    r.cseLaps = src.Race.Laps;
    // Backslashes become '/', so the stored file name uses a single kind of separator.
    r.cseFileName = QString(src.FileName).replace('\\', '/');
    r.cseFlights = BuildFlightsText(src.Flights);
    BuildMarksText(model, r);
    r.cseIncludeMidPoints = model.IncludeMidPoints ? 1 : 0;
    return r;
}

bool SaveCourseToDB(TDM5& dm5, TCourseModel& model, const TCourseRecordSource& src)
{
    // Nothing here catches what Store_Course throws, and a result of 0 or less counts as not
    // stored.
    return dm5.Store_Course(BuildCourseRecord(model, src)) > 0;
}

namespace {

void ApplyGate(TCourseModel& model, TGateName g, const TParsedGate& pg)
{
    TGateMarkInfo& gate = model.Gate(g);
    // The gate is emptied first, so a gate that is missing from the row leaves no line behind.
    gate = TGateMarkInfo{};
    gate.GateType = g;
    if (!pg.Present)
        return;
    gate.MarkFrom = pg.From.Name;
    gate.FromPos = pg.From.Pos;
    gate.MarkTo = pg.To.Name;
    gate.ToPos = pg.To.Pos;
    // Without a split mark the centre is the midpoint, rounded down by integer division: a line
    // from (100,40) to (201,60) gives (150,50).
    gate.CentrePos = QPoint((gate.FromPos.x() + gate.ToPos.x()) / 2, (gate.FromPos.y() + gate.ToPos.y()) / 2);
    if (pg.HasSplit) {
        gate.WantCentreMark = true;
        gate.MarkSplit = pg.Split.Name;
        gate.CentrePos = pg.Split.Pos;
    }
    gate.MarkAfter = pg.After;
    // Only a finish line that has an after-name asks for the finish to come after a mark.
    gate.WantFinishAfter = g == TGateName::Finish && !pg.After.isEmpty();
    // The gate's marks go where the line was drawn (their centres on its end points).
    model.PlaceMarkCentreOnLake(gate.MarkFrom, gate.FromPos);
    model.PlaceMarkCentreOnLake(gate.MarkTo, gate.ToPos);
    if (gate.WantCentreMark)
        model.PlaceMarkCentreOnLake(gate.MarkSplit, gate.CentrePos);
}

} // namespace

void PlaceThruPanel(TCourseModel& model, const QString& thruGateText)
{
    const int bar = int(thruGateText.lastIndexOf('|'));
    const QString after = bar < 0 ? QString() : thruGateText.mid(bar + 1);
    // The first of entries 1..9 that equals the after-name, with case ignored, puts the panel top
    // at i*SlotHeight+FirstSlotTop. Entry 3 gives 148, which ThruSlot reads as slot 4, just below
    // that entry. When nothing matches, ThruTop stays as it was; an empty after-name matches the
    // first empty entry.
    for (int i = 1; i <= 9; ++i)
        if (model.List[std::size_t(i)].compare(after, Qt::CaseInsensitive) == 0) {
            model.ThruTop = i * TCourseModel::SlotHeight + TCourseModel::FirstSlotTop;
            break;
        }
    Q_EMIT model.courseListChanged();
}

void ApplyParsedCourse(TCourseModel& model, const TParsedCourse& course)
{
    ApplyGate(model, TGateName::Start, course.Start);
    ApplyGate(model, TGateName::Finish, course.Finish);
    ApplyGate(model, TGateName::Gate, course.Thru);
    model.ThruFrom = course.Thru.Present ? course.Thru.From.Name : QString();
    model.ThruTo = course.Thru.Present ? course.Thru.To.Name : QString();
    // All twelve entries are cleared before the list is refilled, and any marks beyond the twelfth
    // are dropped.
    for (int i = 1; i <= TCourseModel::ListCombos; ++i)
        model.List[std::size_t(i)].clear();
    for (std::size_t k = 0; k < course.Marks.size() && k < std::size_t(TCourseModel::ListCombos); ++k) {
        model.List[k + 1] = course.Marks[k].Name;
        model.PlaceMarkOnLake(course.Marks[k].Name, course.Marks[k].Pos);
    }
    QString thruText;
    // thruText copies the shape of the stored THRU text so that PlaceThruPanel finds the
    // after-name after its '|'. With no THRU gate the text stays empty.
    if (course.Thru.Present)
        thruText = QStringLiteral("|") + course.Thru.After;
    PlaceThruPanel(model, thruText);
    model.IncludeMidPoints = course.IncludeMidPoints;
    Q_EMIT model.gatesChanged();
    Q_EMIT model.marksChanged();
}

namespace {

// Draws a course just put into the model.
void DrawLoadedCourse(TCourseModel& model, TCourseDrawing& drawing)
{
    model.SetCourseMode(TCourseModeActions::CreateCourse);
    model.HelpStep = 5;
    drawing.BuildCoursePath();
}

} // namespace

bool ShowPreviousCourse(TCourseModel& model, TDM5& dm5, TCourseDrawing& drawing)
{
    TCoursesTblRec row;
    // cseID 0 stands for "no course". A false return or any std::exception from the loader also
    // ends there, so every failure gets the same notice.
    row.cseID = 0;
    try {
        if (!dm5.loadPreviousCourse(row))
            row.cseID = 0;
    } catch (const std::exception& e) {
        LogMsg(QStringLiteral("Load Previous Course refused: ") + QString::fromUtf8(e.what()), 0);
        row.cseID = 0;
    }
    if (row.cseID <= 0) {
        LogMsg(QStringLiteral("Load Previous Course: no stored course"), 0);
        Q_EMIT model.told(TCourseNotice::Notice, QStringLiteral("Previous course not available"));
        return false;
    }
    TParsedCourse course;
    QString error;
    // The row is parsed before the model is touched, so a broken row changes nothing.
    if (!ParseCourseRow(row, course, error)) {
        LogMsg(QStringLiteral("Load Previous Course: course ") + QString::number(row.cseID) + " refused: " + error, 0);
        Q_EMIT model.told(TCourseNotice::Message, QStringLiteral("The stored course cannot be loaded: ") + error);
        return false;
    }
    model.ResetMarkPositions(QStringLiteral("ALL"), true);
    model.ClearCourseList();
    drawing.ClearDrawing();
    ApplyParsedCourse(model, course);
    // After this load, the race and flight checks count as not passed until they are run again.
    model.RaceInfoValid = false;
    model.FlightInfoValid = false;
    DrawLoadedCourse(model, drawing);
    return true;
}

bool DisplaySuggestedCourse(TCourseModel& model, TDM5& dm5, TCourseDrawing& drawing, const QString& name)
{
    TCoursesTblRec row;
    try {
        // Only a platform::DbError is caught here, and it is told to the officer as an error
        // message.
        row = dm5.LoadSuggestedCourse(name);
    } catch (const platform::DbError& e) {
        LogMsg(QStringLiteral("Suggested course \"") + name + "\" not loaded: " + e.message(), 0);
        Q_EMIT model.told(TCourseNotice::Message, QStringLiteral("ERROR: could not load course \"") + name + "\": " + e.message());
        return false;
    }
    // A cseID of -1 marks a name with no stored course. This case is only logged; nothing is told
    // to the officer.
    if (row.cseID == -1) {
        LogMsg(QStringLiteral("Suggested course \"") + name + "\" not loaded: no such course", 0);
        return false;
    }
    TParsedCourse course;
    QString error;
    if (!ParseCourseRow(row, course, error)) {
        LogMsg(QStringLiteral("Suggested course \"") + name + "\" refused: " + error, 0);
        Q_EMIT model.told(TCourseNotice::Message, QStringLiteral("The suggested course \"") + name + "\" cannot be loaded: " + error);
        return false;
    }
    model.ResetMarkPositions(QStringLiteral("ALL"), true);
    // Unlike ShowPreviousCourse, this uses ResetCourse rather than ClearCourseList, and it leaves
    // the race and flight checks as they were.
    model.ResetCourse();
    drawing.ClearDrawing();
    ApplyParsedCourse(model, course);
    DrawLoadedCourse(model, drawing);
    return true;
}
