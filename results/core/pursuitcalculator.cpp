/*
 * Holds the pursuit calculator's class rows and parameters and turns them into start offsets and
 * times of day. Rows come in through LoadClassLines or AddClass and are kept in descending P.Y, so
 * the slowest class comes first. Every change to the rows, ticks or parameters calls ClearCalcs,
 * so no calculation outlives its input. Calculate either refuses with a list of problems or fills
 * each row's Secs, StartsAt and TimeOfDay from StartOffset. Done accepts only when every shown
 * ticked row has that calculation, and it talks to the officer through PursuitOfficerPort.
 */
#include "results/core/pursuitcalculator.h"

#include "shared/log.h"
#include "shared/msglink.h"
#include "shared/timeutils.h"

#include <algorithm>
#include <cstdlib>

namespace pursuit {

bool StartOffset(int py, int refPY, int durationMins, int& secs)
{
    // For example, 60 minutes gives t = 3600. With refPY 1000, a class of P.Y 1200 gets 3600 x
    // (1000 - 1200) / 1000 = -720, so it starts 12 minutes before scratch, and P.Y 900 gets +360.
    const long long t = static_cast<long long>(durationMins) * 60;
    // PYRatio = refPY / T below 0.001 computes nothing; compared in whole numbers.
    if (refPY <= 0 || t <= 0 || static_cast<long long>(refPY) * 1000 < t)
        return false;
    // T - PY / (refPY / T) = T x (refPY - PY) / refPY, rounded only once.
    secs = int(RoundHalfEven(t * (static_cast<long long>(refPY) - py), refPY));
    return true;
}

// Hours are not wrapped at 24. -720 gives "- 00:12:00" and 360 gives "00:06:00".
QString SecsToSignedHMS(int secs)
{
    const int n = std::abs(secs);
    const QString hms = QStringLiteral("%1:%2:%3")
                            .arg(n / 3600, 2, 10, QLatin1Char('0'))
                            .arg((n % 3600) / 60, 2, 10, QLatin1Char('0'))
                            .arg(n % 60, 2, 10, QLatin1Char('0'));
    return secs < 0 ? QStringLiteral("- ") + hms : hms;
}

QString OffsetTimeOfDay(const QString& startTime, int secs)
{
    int t = TimeStrToSecs(startTime) + secs;
    // C++ % keeps the sign of a negative dividend, so a day is added and the remainder taken
    // again. Start 00:05:00 with -720 gives -420, then 85980, which is 23:53:00.
    t = ((t % 86400) + 86400) % 86400;
    return QStringLiteral("%1:%2:%3")
        .arg(t / 3600, 2, 10, QLatin1Char('0'))
        .arg((t % 3600) / 60, 2, 10, QLatin1Char('0'))
        .arg(t % 60, 2, 10, QLatin1Char('0'));
}

void TPursuitCalc::sortRows()
{
    // The sort is stable, so rows with equal P.Y and name keep their loaded order.
    std::stable_sort(Rows.begin(), Rows.end(), [](const TClassRow& a, const TClassRow& b) {
        if (a.PY != b.PY)
            return a.PY > b.PY;
        return a.Name < b.Name;
    });
}

void TPursuitCalc::LoadClassLines(const QStringList& lines)
{
    Rows.clear();
    for (const QString& line : lines) {
        // The last '=' splits name from number. "Laser =1100" gives Laser with 1100, and a line
        // without '=' keeps the whole line as its name.
        const int eq = line.lastIndexOf(QLatin1Char('='));
        TClassRow row;
        row.Name = (eq < 0 ? line : line.left(eq)).trimmed();
        // Blank names are dropped. Duplicate names are not rejected here, and FindClassRow returns
        // only the first of them.
        if (row.Name.isEmpty())
            continue;
        bool ok = false;
        row.PY = eq < 0 ? 0 : line.mid(eq + 1).trimmed().toInt(&ok);
        if (!ok)
            row.PY = 0;
        Rows.push_back(row);
    }
    sortRows();
}

int TPursuitCalc::FindClassRow(const QString& name) const
{
    for (std::size_t i = 0; i < Rows.size(); ++i)
        if (Rows[i].Name == name)
            return int(i);
    return -1;
}

bool TPursuitCalc::AddClass(const QString& name, int py)
{
    if (FindClassRow(name) >= 0)
        return false;
    TClassRow row;
    row.Name = name;
    row.PY = py;
    row.Selected = true;
    // The new row goes in front of any rows of equal P.Y, not by name. With 1200, 1100, 1000,
    // adding 1100 inserts it at index 1.
    auto at = std::find_if(Rows.begin(), Rows.end(), [py](const TClassRow& r) { return r.PY <= py; });
    Rows.insert(at, row);
    ClearCalcs();
    return true;
}

bool TPursuitCalc::RemoveClass(const QString& name)
{
    const int r = FindClassRow(name);
    if (r < 0)
        return false;
    Rows.erase(Rows.begin() + r);
    // Without a scratch class MissingParams reports it again, so Calculate refuses until one is
    // set.
    if (name == ScratchClass) {
        ScratchClass.clear();
        RefPY = 0;
    }
    ClearCalcs();
    return true;
}

void TPursuitCalc::SetSelected(int row, bool on)
{
    // row must index Rows. Any tick change drops every calculation, so Done asks for CALCULATE
    // again.
    Rows[std::size_t(row)].Selected = on;
    ClearCalcs();
}

QStringList TPursuitCalc::TickedClasses() const
{
    QStringList list;
    // Hidden single-handed rows are left out even when ticked, so they never count toward the
    // numbers OK checks.
    for (std::size_t i = 0; i < Rows.size(); ++i)
        if (Shown(int(i)) && Rows[i].Selected)
            list << Rows[i].Name;
    return list;
}

int TPursuitCalc::NumRowsSelected() const { return int(TickedClasses().size()); }

QString TPursuitCalc::SetScratchClass(const QString& name)
{
    const int r = FindClassRow(name);
    // A refused name leaves ScratchClass and RefPY as they were.
    if (name.isEmpty() || r < 0)
        return QStringLiteral("Please set Scratch Class");
    ScratchClass = name;
    RefPY = Rows[std::size_t(r)].PY;
    LogMsg(QStringLiteral(">>> Pursuit Setup, USER SET Scratch Class:") + name, 3);
    ClearCalcs();
    return {};
}

QString TPursuitCalc::SetDuration(int minutes)
{
    if (minutes < 1 || minutes > MaxRaceMinutes)
        return QStringLiteral("Please set Race Duration (1 to %1 minutes)").arg(MaxRaceMinutes);
    DurationMins = minutes;
    LogMsg(QStringLiteral(">>> Pursuit Setup, User SET Duration:") + QString::number(minutes), 3);
    ClearCalcs();
    return {};
}

QString TPursuitCalc::SetStartTime(const QString& text)
{
    int secs = 0;
    try {
        // Text TimeStrToSecs cannot read throws EConvertError; the message is returned and
        // StartTime is left unchanged.
        secs = TimeStrToSecs(text.trimmed());
    } catch (const EConvertError&) {
        return QStringLiteral("Please set a valid Race Start Time (hh:mm:ss)");
    }
    // Offsetting from midnight stores the "hh:mm:ss" form and wraps a value of a day or more.
    StartTime = OffsetTimeOfDay(QStringLiteral("00:00:00"), secs);
    LogMsg(QStringLiteral(">>> Pursuit Setup, User SET StartTime:") + StartTime, 3);
    ClearCalcs();
    return {};
}

QString TPursuitCalc::FinishTime() const
{
    if (DurationMins <= 0 || StartTime.isEmpty())
        return {};
    // This wraps past midnight, so 23:30:00 plus 60 minutes gives 00:30:00.
    return OffsetTimeOfDay(StartTime, DurationMins * 60);
}

QString TPursuitCalc::MissingParams() const
{
    QString text;
    if (ScratchClass.isEmpty())
        text += QStringLiteral("Please select a scratch class\n\r");
    if (DurationMins <= 0)
        text += QStringLiteral("Please select Race duration for the scratch class") + QStringLiteral("\n\r");
    if (StartTime.isEmpty())
        text += QStringLiteral("Please set the Race start time");
    return text;
}

void TPursuitCalc::ClearCalcs()
{
    for (TClassRow& r : Rows) {
        r.Computed = false;
        r.Secs = 0;
        r.StartsAt.clear();
        r.TimeOfDay.clear();
    }
}

bool TPursuitCalc::HasCalculation() const
{
    // Only shown ticked rows are checked. A single ticked class never counts as a calculation.
    int computed = 0;
    for (std::size_t i = 0; i < Rows.size(); ++i)
        if (Shown(int(i)) && Rows[i].Selected) {
            if (!Rows[i].Computed)
                return false;
            ++computed;
        }
    return computed >= 2;
}

TPursuitCalc::Outcome TPursuitCalc::Calculate(int nowSecs)
{
    LogMsg(QStringLiteral(">>> Pursuit Setup, User clicked CALCULATE..."), 3);
    Outcome out;
    ClearCalcs();
    const QString missing = MissingParams();
    if (!missing.isEmpty()) {
        LogMsg(QStringLiteral(" >>> But Race Parameters NOT set, exiting..."), 3);
        out.Problems = missing;
        return out;
    }
    // What the officer must put right before anything is computed.
    QStringList problems;
    const QStringList ticked = TickedClasses();
    if (ticked.isEmpty())
        problems << QStringLiteral("No class is ticked: tick the classes that race.");
    const int scratchRow = FindClassRow(ScratchClass);
    // When the scratch row is present, ticked and shown, RefPY is read from it again, so an edited
    // P.Y is used.
    if (scratchRow < 0 || !Rows[std::size_t(scratchRow)].Selected || !Shown(scratchRow))
        problems << QStringLiteral("The Scratch Class (") + ScratchClass + QStringLiteral(") is not ticked.");
    else
        RefPY = Rows[std::size_t(scratchRow)].PY;
    if (RefPY <= 0)
        problems << QStringLiteral("The Scratch Class has no P.Y number.");
    for (std::size_t i = 0; i < Rows.size(); ++i)
        if (Shown(int(i)) && Rows[i].Selected && Rows[i].PY <= 0)
            problems << QStringLiteral("The P.Y of ") + Rows[i].Name + QStringLiteral(" is missing or 0: untick it.");
    // With P.Y equal to RefPY the offset is 0, so this call only tests the limits. At 599 minutes
    // (t = 35940), a RefPY of 35 fails and 36 passes.
    int dummy = 0;
    if (problems.isEmpty() && !StartOffset(RefPY, RefPY, DurationMins, dummy))
        problems << QStringLiteral("The Scratch Class's P.Y is too small for a race of %1 minutes.").arg(DurationMins);
    if (problems.isEmpty()) {
        // The first (slowest) start must still lie ahead.
        int first = 0;
        // first starts at the scratch class's own 0 and takes the most negative offset. For start
        // 14:00:00 with -720, the first start is 49680 s (13:48:00), refused when nowSecs is
        // 49800.
        for (std::size_t i = 0; i < Rows.size(); ++i) {
            int s = 0;
            if (Shown(int(i)) && Rows[i].Selected && StartOffset(Rows[i].PY, RefPY, DurationMins, s))
                first = std::min(first, s);
        }
        const int firstStart = TimeStrToSecs(StartTime) + first;
        if (nowSecs >= 0 && firstStart < nowSecs)
            problems << QStringLiteral("The first class would start at ") + OffsetTimeOfDay(StartTime, first)
                            + QStringLiteral(", which has passed: set a later Race Start Time.");
    }
    if (!problems.isEmpty()) {
        out.Problems = problems.join(QStringLiteral("\n"));
        LogMsg(QStringLiteral(" >>> Pursuit Setup, CALCULATE refused: ") + problems.join(QStringLiteral(" ")), 3);
        return out;
    }
    // Every row, hidden and unticked ones too, so a class ticked later shows its time at once.
    for (TClassRow& r : Rows) {
        // A row with P.Y 0 or less keeps Computed false and empty times.
        if (r.PY <= 0 || !StartOffset(r.PY, RefPY, DurationMins, r.Secs))
            continue;
        r.Computed = true;
        r.StartsAt = SecsToSignedHMS(r.Secs);
        r.TimeOfDay = OffsetTimeOfDay(StartTime, r.Secs);
    }
    out.Computed = true;
    // Classes of the same yardstick start together: worth a word, not an error.
    QStringList same;
    // Every pair is compared, so three classes of one P.Y give three pairs.
    for (std::size_t i = 0; i + 1 < Rows.size(); ++i)
        for (std::size_t j = i + 1; j < Rows.size(); ++j)
            if (Shown(int(i)) && Shown(int(j)) && Rows[i].Selected && Rows[j].Selected && Rows[i].PY == Rows[j].PY)
                same << Rows[i].Name + QStringLiteral(" and ") + Rows[j].Name;
    if (!same.isEmpty())
        out.Notes = QStringLiteral("Same P.Y, these classes start together: ") + same.join(QStringLiteral(", "));
    return out;
}

TCalcResult TPursuitCalc::Done(int signOnState, PursuitOfficerPort& officer)
{
    // This check needs the scratch class present and ticked, but does not test whether it is
    // shown.
    const int scratchRow = FindClassRow(ScratchClass);
    if (scratchRow < 0 || !Rows[std::size_t(scratchRow)].Selected) {
        officer.Tell(QStringLiteral("The Scratch Class does not appear to be racing - please select it in the list!"));
        return crNone;
    }
    const int n = NumRowsSelected();
    QString text;
    if (n < 2) {
        text = (n == 0 ? QStringLiteral("ERROR: NO Classes are selected.") : QStringLiteral("ERROR: Only ONE class is selected."))
               + QStringLiteral(" Please select some from the list");
        LogMsg(QStringLiteral(">>> PURSUIT SETUP: ") + text, 3);
        officer.Tell(text);
        return crNone;
    }
    // The start window needs every ticked class's start: a tick changed after CALCULATE clears it.
    if (!HasCalculation()) {
        officer.Tell(QStringLiteral("Please CALCULATE the pursuit timings first."));
        return crNone;
    }
    // Up to six classes the officer must confirm the count; with more, the count is only logged.
    if (n <= 6) {
        text = QString::number(n) + QStringLiteral(" class(es) are selected, is this right?");
        LogMsg(QStringLiteral(">>> PURSUIT SETUP: ") + text, 3);
        if (!officer.Confirm(text))
            return crNone;
    } else {
        LogMsg(QStringLiteral(">>> PURSUIT SETUP: ") + QString::number(n) + QStringLiteral(" classes are selected"), 3);
    }
    // UseKTL is set before the sign-on test, so a crSignOnClosed result also marks the calculation
    // as accepted.
    UseKTL = true;
    // The sign-on is open when the station acknowledged the opening of a race (21..29).
    if (msglink::InGroup(signOnState, miSignOnOpen)) {
        LogMsg(QStringLiteral(">>> Pursuit Setup, DONE was clicked, SignOn IS Open"), 2);
        return crOK;
    }
    officer.Tell(QStringLiteral("WARNING - Race SignOn is NOT open! - Please open SignOn <BR>and then come back here, and click OK again!"));
    LogMsg(QStringLiteral(">>> Pursuit Setup, USER WARNED that SignOn is NOT open"), 2);
    return crSignOnClosed;
}

} // namespace pursuit
