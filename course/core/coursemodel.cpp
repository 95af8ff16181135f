/*
 * Checks the race and flight details, holds the table of mark records, and turns the course list
 * and gate marks into lake positions. Marks, Gates, List, DirState and ThruTop are the shared
 * state; each change is reported through marksChanged, gatesChanged, courseListChanged or
 * modeChanged, and problems for the officer go out through told. ValidateCourseList runs the gate
 * checks first, then compacts the list, checks that each mark is on the lake and resizes the
 * panel. FillCoursePath then reads the gate centres stored by CalcGateRecPoints and the centre of
 * each listed mark.
 */
#include "course/core/coursemodel.h"

#include <QRect>

using platform::TColor;

namespace {

bool ReadWholeNumber(const QString& text, int& value)
{
    bool ok = false;
    // ok is false for empty or non-numeric text, so callers test the return and not the value.
    value = text.trimmed().toInt(&ok);
    return ok;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Race and flight information

bool TCourseModel::ValidateRaceInfo(const TRaceInfoFields& f, bool show, QString& msg)
{
    // Each check below may overwrite msg, so with several bad fields only the last one is
    // reported: laps before time before race number.
    msg.clear();
    int n = 0;
    if (f.RaceNumber.trimmed().isEmpty())
        msg = QStringLiteral("Please set the Race Number");
    else if (!ReadWholeNumber(f.RaceNumber, n) || n < 1)
        // Any positive race number can be published (a day may run ten races or more).
        msg = QStringLiteral("Race Number looks wrong, please check it is 1 or more");

    const QString t = f.StartTime.trimmed();
    int hh = -1, mm = -1;
    // The time must be exactly "HH:MM" with two digits each side: "9:30" fails on its length,
    // "09:30" reads 9 and 30.
    const bool timeRead = t.size() == 5 && t[2] == ':' && t[0].isDigit() && t[1].isDigit() && t[3].isDigit() &&
                          t[4].isDigit() && ReadWholeNumber(t.left(2), hh) && ReadWholeNumber(t.mid(3, 2), mm);
    // Hours 0 to 23 and minutes 0 to 59 pass.
    if (!timeRead || hh < 0 || hh > 23 || mm < 0 || mm >= 60)
        msg = QStringLiteral("Race Time looks wrong, please check it!");

    int laps = 0;
    if (f.Laps.trimmed().isEmpty())
        msg = QStringLiteral("Please set a number of Laps");
    else if (!ReadWholeNumber(f.Laps, laps) || laps < 1 || laps > 6)
        msg = QStringLiteral("Lap Number looks wrong, please change it");

    // show only decides whether the message is also sent to the officer; msg and the result are
    // the same either way.
    if (!msg.isEmpty() && show)
        Q_EMIT told(TCourseNotice::Error, msg);
    return msg.isEmpty();
}

bool TCourseModel::ValidateFlightInfo(const std::vector<TFlightRow>& rows, bool show, QString& msg)
{
    QString all;
    for (const auto& r : rows)
        all += (r.Left + r.Right).trimmed();
    msg = all.isEmpty() ? QStringLiteral("Please add some information to the Flight list!") : QString();
    if (!msg.isEmpty() && show)
        Q_EMIT told(TCourseNotice::Error, msg);
    return msg.isEmpty();
}

// ---------------------------------------------------------------------------------------------
// Marks

TCourseModel::TCourseModel(QObject* parent) : QObject(parent)
{
    // Gates are emptied and then tagged in the order Start, Gate, Finish.
    BuildMarkRecords();
    for (auto& g : Gates)
        g = {};
    Gates[0].GateType = TGateName::Start;
    Gates[1].GateType = TGateName::Gate;
    Gates[2].GateType = TGateName::Finish;
}

TMarkRecordArray TCourseModel::DesignedMarks()
{
    using namespace platform;
    // One row of the mark table: list text, whether it starts on the lake, its top-left, its
    // square size, colours, brush and whether it shows a picture.
    struct Def {
        const char* name;
        const char* text;
        bool lake;
        int left, top, size;
        TColor brush, pen;
        TBrushStyle style;
        bool picture;
    };
    const TColor o = coursecolors::Orange;
    // Thirteen marks start on the lake and seven in the park, twenty records in all.
    const Def defs[] = {
        {"MarkA", "A", true, 184, 480, 30, o, o, TBrushStyle::bsSolid, false},
        {"MarkB", "B", true, 305, 527, 30, o, o, TBrushStyle::bsSolid, false},
        {"MarkC", "C", true, 395, 515, 30, o, o, TBrushStyle::bsSolid, false},
        {"MarkD", "D", true, 629, 519, 30, o, o, TBrushStyle::bsSolid, false},
        {"MarkE", "E", true, 720, 379, 30, o, o, TBrushStyle::bsSolid, false},
        {"MarkF", "F", true, 797, 187, 30, o, o, TBrushStyle::bsSolid, false},
        {"MarkG", "G", true, 580, 187, 30, o, o, TBrushStyle::bsSolid, false},
        {"MarkH", "H", true, 208, 271, 30, o, o, TBrushStyle::bsSolid, false},
        {"MarkI", "I", true, 102, 366, 30, o, o, TBrushStyle::bsSolid, false},
        {"MarkM", "M", true, 198, 379, 30, o, o, TBrushStyle::bsSolid, false},
        {"MarkX", "X", true, 334, 237, 30, clWhite, clWhite, TBrushStyle::bsClear, false},
        {"MarkY", "Y", true, 441, 344, 30, clWhite, clWhite, TBrushStyle::bsClear, false},
        {"MarkZ", "Z", true, 505, 524, 30, clWhite, clWhite, TBrushStyle::bsClear, false},
        {"MarkBOAT", "", false, 6, 56, 30, clWhite, clBlack, TBrushStyle::bsSolid, true},
        {"MarkD1", "D1", false, 9, 106, 24, clWhite, clAqua, TBrushStyle::bsClear, false},
        {"MarkD2", "D2", false, 9, 156, 24, clWhite, clAqua, TBrushStyle::bsClear, false},
        {"MarkD3", "D3", false, 9, 206, 24, clWhite, o, TBrushStyle::bsClear, false},
        {"MarkD4", "D4", false, 9, 256, 24, o, clBlack, TBrushStyle::bsSolid, false},
        {"MarkD5", "D5", false, 9, 306, 24, clWhite, clBlack, TBrushStyle::bsClear, false},
        {"MarkSHORE", "Shore", false, 6, 356, 30, clWhite, o, TBrushStyle::bsVertical, false},
    };
    TMarkRecordArray out;
    for (const auto& d : defs) {
        TMarkRecord r;
        // Each record's Tag is its index in the table.
        r.Tag = int(out.size());
        r.Name = QString::fromLatin1(d.name);
        r.Text = QString::fromLatin1(d.text);
        // Design and current values start equal; ResetMarkPositions copies the design values back.
        r.DesignPos = r.CurrentPos = QPoint(d.left, d.top);
        r.DesignLocation = r.Location = d.lake ? LakeLocation : ParkLocation;
        r.BrushColor = d.brush;
        r.PenColor = d.pen;
        r.BrushStyle = d.style;
        r.HasPicture = d.picture;
        r.Size = QSize(d.size, d.size);
        // Only a solid brush gives a fill colour; the resets below use the same rule.
        r.FillColor = d.style == TBrushStyle::bsSolid ? d.brush : clNone;
        out.push_back(r);
    }
    return out;
}

void TCourseModel::BuildMarkRecords()
{
    Marks = DesignedMarks();
    Q_EMIT marksChanged();
}

int TCourseModel::findRecord(const QString& shapeName) const
{
    for (std::size_t i = 0; i < Marks.size(); ++i)
        if (Marks[i].Name.compare(shapeName, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

int TCourseModel::FindMarkShape(const QString& listName) const
{
    if (listName.isEmpty())
        return -1;
    // The shape name is "Mark" plus at most five characters of the list name: "D1" finds MarkD1,
    // "BOAT" finds MarkBOAT.
    return findRecord(QStringLiteral("Mark") + listName.left(5));
}

int TCourseModel::FindLakeMark(const QString& listName, bool& onLake, QString& error) const
{
    const int i = FindMarkShape(listName);
    // onLake is false when no record is found.
    onLake = i >= 0 && Marks[std::size_t(i)].OnLake();
    // The index is returned even for a mark in the park; the error text tells which case applies
    // and is empty only for a mark on the lake.
    if (i < 0)
        error = QStringLiteral("Error: Invalid Mark Name (") + listName + ")";
    else if (!onLake)
        error = QStringLiteral("Error: Please click \"Move Marks\", then put Mark ") + listName.left(5) +
                " on the lake!";
    else
        error.clear();
    return i;
}

const TMarkRecord* TCourseModel::FindMarkRecord(const QString& listName) const
{
    // Record names are unique without regard to case, and the list shows "BOAT" where the mark
    // table says "Boat": both must find the same record.
    const int i = listName.isEmpty() ? -1 : findRecord(QStringLiteral("Mark") + listName);
    return i < 0 ? nullptr : &Marks[std::size_t(i)];
}

bool TCourseModel::IsMarkOnLake(const QString& listName) const
{
    const TMarkRecord* r = FindMarkRecord(listName);
    return r && r->OnLake();
}

bool TCourseModel::SetMarkRecordPos(const QString& shapeName, const QString& location, const QPoint& pos)
{
    // Here names must match exactly, case included; no match returns false and emits nothing.
    for (auto& r : Marks)
        if (r.Name == shapeName) {
            r.CurrentPos = pos;
            r.Location = location;
            Q_EMIT marksChanged();
            return true;
        }
    return false;
}

void TCourseModel::ResetMarkColors(const QString& shapeName, bool all)
{
    // Nothing is done while Marks holds ten records or fewer; the designed table holds twenty.
    if (Marks.size() <= 10)
        return;
    for (auto& r : Marks) {
        if (!all && r.Name != shapeName)
            continue;
        // Marks that show a picture keep their fill.
        if (r.HasPicture)
            continue;
        r.FillColor = r.BrushStyle == TBrushStyle::bsSolid ? r.BrushColor : platform::clNone;
    }
    Q_EMIT marksChanged();
}

void TCourseModel::ResetMarkPositions(const QString& shapeName, bool all)
{
    if (Marks.size() <= 10)
        return;
    for (auto& r : Marks) {
        if (!all && r.Name != shapeName)
            continue;
        // The record follows the shape back: a gate through a mark that was put back is judged by
        // where the mark is now.
        r.CurrentPos = r.DesignPos;
        r.Location = r.DesignLocation;
        // Picture marks get their place back but keep their fill.
        if (!r.HasPicture)
            r.FillColor = r.BrushStyle == TBrushStyle::bsSolid ? r.BrushColor : platform::clNone;
    }
    Q_EMIT marksChanged();
}

bool TCourseModel::PlaceMarkOnLake(const QString& listName, const QPoint& leftTop)
{
    const int i = FindMarkShape(listName);
    if (i < 0)
        return false;
    auto& r = Marks[std::size_t(i)];
    // The given point is stored as the top-left without being held inside the lake limits.
    r.Location = LakeLocation;
    r.CurrentPos = leftTop;
    Q_EMIT marksChanged();
    return true;
}

bool TCourseModel::PlaceMarkCentreOnLake(const QString& listName, const QPoint& centre)
{
    const int i = FindMarkShape(listName);
    if (i < 0)
        return false;
    const QSize s = Marks[std::size_t(i)].Size;
    // Centre less half the size: a 30-pixel mark centred at (200, 300) gets its top-left at (185,
    // 285).
    return PlaceMarkOnLake(listName, {centre.x() - s.width() / 2, centre.y() - s.height() / 2});
}

int TCourseModel::MarkAtLakePoint(const QPoint& p) const
{
    // The first record in table order that is on the lake and holds p wins where marks overlap.
    for (std::size_t i = 0; i < Marks.size(); ++i) {
        const auto& r = Marks[i];
        if (r.OnLake() && QRect(r.CurrentPos, r.Size).contains(p))
            return int(i);
    }
    return -1;
}

bool TCourseModel::CourseUsesMark(const QString& shapeName) const
{
    // A list name uses the shape when it looks up to the record of that name.
    auto names = [&](const QString& listName) {
        const int i = FindMarkShape(listName);
        return i >= 0 && Marks[std::size_t(i)].Name.compare(shapeName, Qt::CaseInsensitive) == 0;
    };
    // List entries are read from 1; index 0 is not used.
    for (int i = 1; i <= ListEntries; ++i)
        if (names(List[std::size_t(i)]))
            return true;
    // Each gate's four mark names are checked, then both THRU ends.
    for (const auto& g : Gates)
        for (const QString* n : {&g.MarkFrom, &g.MarkTo, &g.MarkSplit, &g.MarkAfter})
            if (names(*n))
                return true;
    return names(ThruFrom) || names(ThruTo);
}

// ---------------------------------------------------------------------------------------------
// Gate lines

QString TCourseModel::CalcGateRecPoints(TGateName g)
{
    TGateMarkInfo& gate = Gate(g);
    // A missing or parked end throws, and the catch turns it into the returned text; positions
    // change only once both ends are found.
    try {
        bool onLake = false;
        QString err;
        int i = FindLakeMark(gate.MarkFrom, onLake, err);
        if (i < 0 || !onLake)
            throw EMarkInvalidLocation(err.toStdString());
        const QPoint from = Marks[std::size_t(i)].Centre();
        i = FindLakeMark(gate.MarkTo, onLake, err);
        if (i < 0 || !onLake)
            throw EMarkInvalidLocation(err.toStdString());
        gate.FromPos = from;
        gate.ToPos = Marks[std::size_t(i)].Centre();
        // Integer midpoint: from (100, 200) and to (301, 400) give (200, 300).
        gate.CentrePos = QPoint((gate.FromPos.x() + gate.ToPos.x()) / 2, (gate.FromPos.y() + gate.ToPos.y()) / 2);
        // An empty or "-" centre mark means the midpoint stays.
        if (gate.WantCentreMark && !gate.MarkSplit.isEmpty() && gate.MarkSplit != "-") {
            i = FindLakeMark(gate.MarkSplit, onLake, err);
            if (i < 0 || !onLake)
                throw EMarkInvalidLocation(("Centre mark " + gate.MarkSplit.left(5) +
                                            " not found, or not on the lake!").toStdString());
            gate.CentrePos = Marks[std::size_t(i)].Centre();
        }
    } catch (const EMarkInvalidLocation& e) {
        // On failure gatesChanged is not emitted; an empty result means the gate was stored.
        return QString::fromStdString(e.what());
    } catch (...) {
        return QStringLiteral("Unkown error in \"CalcGateRecPoints\"");
    }
    Q_EMIT gatesChanged();
    return {};
}

bool TCourseModel::StartLineValid() const
{
    const auto& g = Gate(TGateName::Start);
    // A start line with the same mark at both ends is refused.
    if (g.MarkFrom.compare(g.MarkTo, Qt::CaseInsensitive) == 0)
        return false;
    if (!IsMarkOnLake(g.MarkFrom) || !IsMarkOnLake(g.MarkTo))
        return false;
    // A named centre mark must also be on the lake.
    if (!g.MarkSplit.isEmpty() && g.MarkSplit != "-" && !IsMarkOnLake(g.MarkSplit))
        return false;
    return true;
}

bool TCourseModel::FinishLineValid() const
{
    const auto& g = Gate(TGateName::Finish);
    if (!IsMarkOnLake(g.MarkFrom) || !IsMarkOnLake(g.MarkTo))
        return false;
    // The finish's MarkAfter is optional but must be on the lake when named.
    if (!g.MarkAfter.isEmpty() && g.MarkAfter != "-" && !IsMarkOnLake(g.MarkAfter))
        return false;
    return true;
}

bool TCourseModel::CheckThruGate()
{
    auto& g = Gate(TGateName::Gate);
    if (!IsCourseMarkName(ThruFrom) && !IsCourseMarkName(ThruTo)) {
        // "-" (or nothing) at both ends is how a gate is taken away: no THRU line, so nothing of
        // an earlier gate is left to be drawn or stored.
        g = TGateMarkInfo{};
        g.GateType = TGateName::Gate;
        Q_EMIT gatesChanged();
        return true;
    }
    // The ends are stored before they are checked, so a refused gate still holds them; a THRU gate
    // never uses a centre mark.
    g.MarkFrom = ThruFrom;
    g.MarkTo = ThruTo;
    g.WantCentreMark = false;
    g.MarkSplit.clear();
    if (ThruFrom.compare(ThruTo, Qt::CaseInsensitive) == 0) {
        // A THRU line needs two marks: one mark at both ends is not a gate.
        Q_EMIT told(TCourseNotice::Message, QStringLiteral("The THRU gate needs two different Marks (") + ThruFrom + ")");
        return false;
    }
    // The first end that is unknown or in the park is reported and stops the check.
    for (const QString& end : {ThruFrom, ThruTo}) {
        bool onLake = false;
        QString err;
        FindLakeMark(end, onLake, err);
        if (!err.isEmpty()) {
            Q_EMIT told(TCourseNotice::Message, err);
            return false;
        }
    }
    const QString err = CalcGateRecPoints(TGateName::Gate);
    if (!err.isEmpty()) {
        Q_EMIT told(TCourseNotice::Message, err);
        return false;
    }
    return true;
}

QString TCourseModel::CheckGateLines()
{
    QString t;
    // Checks run start, finish, then THRU; only the first failing line is named, and CheckThruGate
    // runs only when both others pass.
    if (!StartLineValid())
        t = QStringLiteral("Start Line");
    else if (!FinishLineValid())
        t = QStringLiteral("Finish Line");
    else if (!CheckThruGate())
        t = QStringLiteral("THRU (Gate) Line");
    if (!t.isEmpty()) {
        // A failure clears fCourseIsValid; success leaves it as it was.
        fCourseIsValid = false;
        return QStringLiteral("Please Check the ") + t;
    }
    return {};
}

// ---------------------------------------------------------------------------------------------
// Course list

QString TCourseModel::ThruAfterName() const
{
    const int t = ThruSlot();
    // The entry above the THRU slot is returned; slot 1 or less, or a slot past the combos, gives
    // no name.
    if (t <= 1 || t - 1 > ListCombos)
        return {};
    return List[std::size_t(t - 1)];
}

void TCourseModel::SetListEntry(int entry, const QString& text)
{
    // Only entries 1 to ListCombos can be set.
    if (entry < 1 || entry > ListCombos)
        return;
    List[std::size_t(entry)] = text;
    Q_EMIT courseListChanged();
}

int TCourseModel::CompactCourseList()
{
    // The name above THRU is read before compacting so the THRU panel can follow that entry to its
    // new slot.
    const QString after = ThruAfterName();
    QStringList kept;
    for (int i = 1; i <= ListEntries; ++i) {
        const QString& e = List[std::size_t(i)];
        // Blanks, names that are not marks and repeats (case ignored) are dropped, keeping the
        // first: "A", "", "b", "B", "C" becomes "A", "b", "C".
        if (e.isEmpty() || !IsCourseMarkName(e) || kept.contains(e, Qt::CaseInsensitive))
            continue;
        kept << e;
    }
    // With nothing kept the list is left untouched.
    if (kept.isEmpty())
        return 0;
    for (int i = 1; i <= ListEntries; ++i)
        List[std::size_t(i)] = i <= kept.size() ? kept[i - 1] : QString();
    // Entries have moved, so every rounding indicator is cleared.
    DirState.fill(0);
    if (ThruSlot() > 1 && !after.isEmpty()) {
        const int k = int(kept.indexOf(after));
        if (k >= 0)
            ThruTop = (k + 1) * SlotHeight + FirstSlotTop;
    }
    Q_EMIT courseListChanged();
    return int(kept.size());
}

bool TCourseModel::ValidateCourseList(bool showErrors, QString& msg)
{
    msg = CheckGateLines();
    if (msg.isEmpty()) {
        MarkCount = CompactCourseList();
        for (int i = 1; i <= MarkCount && msg.isEmpty(); ++i) {
            bool onLake = false;
            // msg takes the first listed mark that is unknown or in the park, and the loop stops
            // there.
            FindLakeMark(List[std::size_t(i)], onLake, msg);
        }
    }
    if (msg.isEmpty())
        ResizeCourseList();
    else if (showErrors)
        Q_EMIT told(TCourseNotice::Message, msg);
    fCourseIsValid = msg.isEmpty();
    return fCourseIsValid;
}

int TCourseModel::FindMarkFromCourseCombo(const QString& comboName, bool showErrors) const
{
    QString err;
    int found = -1;
    if (!comboName.startsWith(QStringLiteral("LUMk"))) {
        err = QStringLiteral("ERROR: incorrect name passed in FindMarkFromCourseCombo(") + comboName + ")";
    } else {
        bool ok = false;
        // Up to two digits after "LUMk" give the entry: "LUMk7" is 7, "LUMk12" is 12.
        const int n = comboName.mid(4, 2).toInt(&ok);
        if (!ok || n < 1 || n > ListCombos)
            err = QStringLiteral("Error: combo NOT found in FindMarkFromCourseCombo(") + comboName + ")";
        else if ((found = FindMarkShape(List[std::size_t(n)])) < 0)
            err = QStringLiteral("Mark Not Found (on Lake) in FindMarkFromCourseCombo(") + comboName + ")";
    }
    if (!err.isEmpty() && showErrors)
        Q_EMIT told(TCourseNotice::Message, err);
    return found;
}

int TCourseModel::FindMarkFromCourseDir(const QString& indicatorName) const
{
    if (!indicatorName.startsWith(QStringLiteral("advDir"))) {
        Q_EMIT told(TCourseNotice::Message, QStringLiteral("ERROR: bad name passed to FindMarkFromCourseDir(") + indicatorName + ")");
        return -1;
    }
    // An indicator maps to the combo of the same entry: "advDir3" looks up "LUMk3", without
    // showing errors.
    return FindMarkFromCourseCombo(QStringLiteral("LUMk") + indicatorName.mid(6, 2), false);
}

void TCourseModel::SetDirIndicatorForEntry(int entry, const QString& side)
{
    if (entry < 1 || entry > ListCombos)
        return;
    // STARBD is stored as 1, PORT as 2 and anything else as 0.
    DirState[std::size_t(entry)] = side == QLatin1String("STARBD") ? 1 : side == QLatin1String("PORT") ? 2 : 0;
    Q_EMIT courseListChanged();
}

void TCourseModel::ResizeCourseList()
{
    // a is the last entry holding a mark name; gaps before it are allowed.
    int a = 0;
    for (int i = 1; i <= ListEntries; ++i)
        if (IsCourseMarkName(List[std::size_t(i)]))
            a = i;
    if (a > 3) {
        // With more than three entries the panel allows one empty slot below the last entry,
        // unless every entry is used.
        const int h = a == ListEntries ? a * SlotHeight : (a + 1) * SlotHeight;
        ListPanelHeight = h + 198;
        // A THRU panel below the last entry is moved up to just under it.
        if (a < ThruSlot())
            ThruTop = h + FirstSlotTop;
    } else {
        // Three entries or fewer give the fixed height 310, and a THRU panel past slot 4 goes back
        // to 176.
        ListPanelHeight = 310;
        if (ThruSlot() > 4)
            ThruTop = 176;
    }
    Q_EMIT courseListChanged();
}

// ---------------------------------------------------------------------------------------------
// The course

void TCourseModel::SetCourseMode(TCourseModeActions m)
{
    CourseMode = m;
    Q_EMIT modeChanged();
}

void TCourseModel::ClearCourseList()
{
    DirState.fill(0);
    for (auto& e : List)
        e.clear();
    ListPanelHeight = 310;
    ThruTop = ResetThruTop;
    ThruFrom.clear();
    ThruTo.clear();
    Q_EMIT courseListChanged();
}

void TCourseModel::ClearGates()
{
    for (auto& g : Gates) {
        g.MarkFrom.clear();
        g.MarkTo.clear();
        g.MarkSplit.clear();
        g.MarkAfter.clear();
    }
    Q_EMIT gatesChanged();
}

void TCourseModel::ResetCourse()
{
    HelpStep = 0;   // before the list tells it changed: whoever shows the list shows the step too
    LastPointIndex = -1;
    CoursePath.clear();
    MarkCount = 0;
    // The list and gates are cleared before the flags, and the mode change comes last.
    ClearCourseList();
    ClearGates();
    fCourseIsValid = false;
    fCourseIsDrawn = false;
    // With all set the name is not used, so every mark gets its designed fill back.
    ResetMarkColors(QStringLiteral("ALL"), true);
    SetCourseMode(TCourseModeActions::MoveMarks);
}

QString TCourseModel::FillCoursePath()
{
    // Twelve points are made room for; the list is cut to its used length below.
    CoursePath.assign(12, QPoint());
    CoursePath[0] = Gate(TGateName::Start).CentrePos;
    // An x of 0 is taken as a start centre that was never set.
    if (CoursePath[0].x() == 0) {
        fCourseIsValid = false;
        return QStringLiteral("Course is not complete.. Please set the Start Line!");
    }
    int i = 1;
    // The path stops at the first entry with no mark record, so marks after a gap are left out.
    for (; i <= ListEntries; ++i) {
        const int m = FindMarkFromCourseCombo(QStringLiteral("LUMk") + QString::number(i), false);
        if (m < 0)
            break;
        CoursePath[std::size_t(i)] = Marks[std::size_t(m)].Centre();
    }
    if (i <= 1) {
        fCourseIsValid = false;
        return QStringLiteral("Course is not complete.. Please add some Marks!");
    }
    // The finish follows the last mark: marks in entries 1 to 3 give i 4, five points and
    // LastPointIndex 4.
    CoursePath[std::size_t(i)] = Gate(TGateName::Finish).CentrePos;
    if (CoursePath[std::size_t(i)].x() == 0) {
        fCourseIsValid = false;
        return QStringLiteral("Course is not complete.. Please set the Finish Line!");
    }
    CoursePath.resize(std::size_t(i + 1));
    LastPointIndex = i;
    return {};
}
