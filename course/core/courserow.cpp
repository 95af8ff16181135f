/*
 * Turns the designer's gates, course marks and flights into the texts of a courses row, and reads
 * those texts back into plain parsed structures. Reading works from the bottom up: ParseCourseRow
 * checks each gate through ParseGate and each mark entry through ParseMarkPos, which uses
 * ReadCoordinate for the numbers. The first failure stops the whole read with a message naming the
 * broken text. The parsed result changes no model, so a caller can refuse a row before it touches
 * the designer.
 */
#include "course/core/courserow.h"

namespace {

// Accepts only a non-empty run of digits whose value lies in 0..limit, so signs, blanks and values
// too large for an int (toInt then reports failure) are all refused.
bool ReadCoordinate(const QString& digits, int limit, int& v)
{
    if (digits.isEmpty())
        return false;
    for (const QChar c : digits)
        if (!c.isDigit())
            return false;
    bool ok = false;
    v = digits.toInt(&ok);
    return ok && v >= 0 && v <= limit;
}

// Gate text: two or three entries ending with "|", then the rest.
bool ParseGate(const QString& what, const QString& text, TGateName g, TParsedGate& out, QString& error)
{
    // Every call starts from an empty gate. An empty text means the gate is not there: Present
    // stays false and this is not an error.
    out = {};
    if (text.isEmpty())
        return true;
    // The trailing '|' leaves an empty last part: "A=X1Y2|B=X3Y4|" splits into three parts, the
    // third empty, and a split start line gives four, the fourth empty.
    QStringList parts = text.split('|');
    // parts: from, to, [split,] rest
    if (parts.size() < 3) {
        error = what + QStringLiteral(" is not complete (\"") + text + "\")";
        return false;
    }
    // A THRU gate taken away with "-" at both ends was once stored as "-=X..Y..|-=X..Y..|": no line.
    auto nameOf = [](const QString& entry) { return entry.section('=', 0, 0); };
    if (g == TGateName::Gate && nameOf(parts[0]) == QLatin1String("-") && nameOf(parts[1]) == QLatin1String("-"))
        return true;
    if (!ParseMarkPos(parts[0], out.From, error) || !ParseMarkPos(parts[1], out.To, error)) {
        error = what + ": " + error;
        return false;
    }
    out.Present = true;
    // A start line keeps no after-name. Its third part is the split mark when a fourth, empty part
    // follows; otherwise that third part must be empty.
    if (g == TGateName::Start) {
        if (parts.size() == 4 && parts[3].isEmpty()) {
            if (!ParseMarkPos(parts[2], out.Split, error)) {
                error = what + ": " + error;
                return false;
            }
            out.HasSplit = true;
        } else if (parts.size() != 3 || !parts[2].isEmpty()) {
            error = what + QStringLiteral(" has unexpected text (\"") + text + "\")";
            return false;
        }
        return true;
    }
    if (parts.size() != 3) {
        error = what + QStringLiteral(" has unexpected text (\"") + text + "\")";
        return false;
    }
    // Finish and THRU lines carry the after-name in the third part, and only an empty name, "-" or
    // a course mark name is accepted.
    out.After = parts[2];
    if (!out.After.isEmpty() && out.After != "-" && !IsCourseMarkName(out.After)) {
        error = what + QStringLiteral(": unknown mark \"") + out.After + "\"";
        return false;
    }
    return true;
}

} // namespace

QString MarkEntryText(const QString& name, const QPoint& p)
{
    return name + "=X" + QString::number(p.x()) + "Y" + QString::number(p.y());
}

QString GateText(const TGateMarkInfo& g)
{
    // A gate without marks has nothing to store (an after-name alone could not be read back).
    if (g.MarkFrom.isEmpty())
        return {};
    QString s = MarkEntryText(g.MarkFrom, g.FromPos) + "|" + MarkEntryText(g.MarkTo, g.ToPos) + "|";
    if (g.GateType == TGateName::Start) {
        if (g.WantCentreMark && !g.MarkSplit.isEmpty() && g.MarkSplit != "-")
            s += MarkEntryText(g.MarkSplit, g.CentrePos) + "|";
        return s;
    }
    // The finish and THRU texts end with the after-name, which may be empty; ParseGate reads it
    // from the part after the second '|'.
    return s + g.MarkAfter;
}

QString BuildFlightsText(const std::vector<TFlightGridRow>& rows)
{
    QString s;
    for (const auto& r : rows)
        s += r.Split ? r.Left + "|" + r.Right + "#" : r.Left + "#";
    return s;
}

bool ParseMarkPos(const QString& text, TParsedMark& out, QString& error)
{
    const int eq = int(text.indexOf('='));
    const QString name = eq < 0 ? text : text.left(eq);
    // eq <= 0 refuses both an entry without '=' and one whose name is empty.
    if (eq <= 0 || !IsCourseMarkName(name)) {
        error = QStringLiteral("unknown mark in \"") + text + "\"";
        return false;
    }
    // The coordinates follow the "=": a mark named X or Y must not be read as one.
    const QString rest = text.mid(eq + 1);
    // For "A=X184Y480" the name is "A" and the rest is "X184Y480", with Y at index 4, so x is read
    // from "184" and y from "480". With "XY5" the x digits are empty and the entry is refused.
    const int y = int(rest.indexOf('Y'));
    int px = 0, py = 0;
    if (!rest.startsWith('X') || y < 0 || !ReadCoordinate(rest.mid(1, y - 1), DesignerClientWidth, px) ||
        !ReadCoordinate(rest.mid(y + 1), DesignerClientHeight, py)) {
        error = QStringLiteral("bad position in \"") + text + "\"";
        return false;
    }
    out.Name = name;
    out.Pos = QPoint(px, py);
    return true;
}

bool ParseCourseRow(const TCoursesTblRec& row, TParsedCourse& out, QString& error)
{
    out = {};
    error.clear();
    // The gates are read in the order start, finish, THRU, and the || stops at the first failure,
    // leaving that gate's message in error.
    if (!ParseGate(QStringLiteral("Start line"), row.cseStartGate, TGateName::Start, out.Start, error) ||
        !ParseGate(QStringLiteral("Finish line"), row.cseFinishGate, TGateName::Finish, out.Finish, error) ||
        !ParseGate(QStringLiteral("THRU line"), row.cseTHRUGate, TGateName::Gate, out.Thru, error))
        return false;
    const QString& m = row.cseMarkInfo;
    if (!m.isEmpty()) {
        // Every mark entry ends with '#', so the whole text must too. Only the final '#' is
        // dropped before splitting, so a doubled '#' yields an empty entry, which ParseMarkPos
        // refuses.
        if (!m.endsWith('#')) {
            error = QStringLiteral("Course marks are not complete (\"") + m + "\")";
            return false;
        }
        const QStringList entries = m.left(m.size() - 1).split('#');
        for (const QString& e : entries) {
            TParsedMark pm;
            if (!ParseMarkPos(e, pm, error)) {
                error = QStringLiteral("Course marks: ") + error;
                return false;
            }
            out.Marks.push_back(pm);
        }
    }
    // Any nonzero stored value means the midpoints are included.
    out.IncludeMidPoints = row.cseIncludeMidPoints != 0;
    return true;
}
