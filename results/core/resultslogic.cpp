/*
 * Holds the free functions behind a results-entry grid: column definitions, position codes, checks
 * on typed "hh:mm:ss" entries, conversion between elapsed and time-of-day finishes, finish groups
 * and their sounds, choosing the likely row, flight text colours, tick arithmetic, missing-result
 * checks, lap counts, duplicate sails and start-time entry. Typed times arrive as masked text in
 * which '_' or ' ' marks an unfilled place; they are normalised, then checked by EntrySecs and
 * CheckTimeFields, then checked against TFinishLimits. The functions keep no shared state, except
 * that NextFinishSound updates the counts held in the TFinishGroups passed to it.
 */
#include "results/core/resultslogic.h"

#include "kestrelcore/raceengine.h"
#include "kestrelcore/racerecord.h"

#include "platform/os/clock.h"
#include "shared/timeutils.h"

#include <algorithm>

namespace results {

namespace {

// The codes accepted in a Position cell instead of a number. They are compared after trimming and
// upper-casing.
const QStringList kCodes = {QStringLiteral("DNS"), QStringLiteral("DNF"), QStringLiteral("OCS"), QStringLiteral("DUTY")};

constexpr int kDaySecs = 24 * 3600;
constexpr int kMismatchSecs = 86;

// An invalid time counts as 0 seconds, and milliseconds are dropped.
int secsOf(const QTime& t) { return t.isValid() ? t.msecsSinceStartOfDay() / 1000 : 0; }

bool isBlankChar(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('_'); }

// An empty string is rejected, so "" never counts as a number. No sign or space is allowed.
bool allDigits(const QString& s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

QString notATime(const QString& value) { return QLatin1Char('\'') + value + QStringLiteral("' is not a valid time"); }

} // namespace

const std::array<TColumnDef, ColCount>& Columns()
{
    static const std::array<TColumnDef, ColCount> cols = {{
        {"rcsClass", "Class", 82},
        {"Cat4", "Cat2", 50},
        {"Cat3", "Cat2", 50},
        {"Cat2", "Cat2", 50},
        {"Cat1", "Cat1", 50},
        {"rcsSailNumber", "Sail No.", 70},
        {"rcsHelmName", "Helm", 230},
        {"LapBtn", "  Lap  No.", 82},
        {"LapTime", "Lap time", 74},
        {"FinishBtn", "Flight", 82},
        {"rcsPosition", "Position (1..n) ", 66},
        {"FinishDisplay", "Finish Time", 90},
        {"rcsFinishTime", "Finish ToD", 89},
        {"rcsCrewName", "Crew Name", 70},
        {"rcsClub", "Club", 80},
        {"rcsEventName", "Event Name", 40},
        {"rcsRaceNumber", "Race Number", 55},
        {"rcsSeries", "Series", 30},
        {"rcsStartPosition", "Flight", 30},
        {"rcsDate", "Date", 30},
        {"rcsLap1", "Lap 1", 30},
        {"rcsLap2", "Lap 2", 30},
        {"rcsLap3", "Lap 3", 30},
        {"rcsLap4", "Lap 4", 30},
        {"rcsLap5", "Lap 5", 42},
        {"rcsLap6", "Lap 6", 45},
        {"rcsLaps", "Laps", 45},
        {"rcsSingleHanded", "Single Handed", 50},
        {"rcsSignedOn", "Signed On", 48},
        {"rcsStarted", "Started", 60},
        {"rcsRetired", "Retired", 70},
        {"rcsElapsed", "Elapsed Finish secs", 70},
    }};
    return cols;
}

// ---- codes and positions --------------------------------------------------------------------

bool IsPositionCode(const QString& text) { return kCodes.contains(text.trimmed().toUpper()); }

// Only DNS clears started and only DNF sets retired. OCS, DUTY or any other text gives started = 1
// and retired = 0.
void CodeFlags(const QString& code, int& started, int& retired)
{
    const QString c = code.trimmed().toUpper();
    started = c == QLatin1String("DNS") ? 0 : 1;
    retired = c == QLatin1String("DNF") ? 1 : 0;
}

// Leading zeros are allowed: "007" gives true, while "0", "+5" or a value too large for int give
// false.
bool IsPositiveNumber(const QString& text)
{
    const QString t = text.trimmed();
    if (!allDigits(t))
        return false;
    bool ok = false;
    const int n = t.toInt(&ok);
    return ok && n > 0;
}

// Codes, blanks and non-numeric cells are skipped. The result is 0 when no cell holds a number.
int LastPositionOf(const QStringList& positions)
{
    int last = 0;
    for (const QString& p : positions) {
        const QString t = p.trimmed();
        if (!allDigits(t))
            continue;
        bool ok = false;
        const int n = t.toInt(&ok);
        if (ok)
            last = std::max(last, n);
    }
    return last;
}

// ---- time entries -----------------------------------------------------------------------------

QString NormaliseTimeEntry(const QString& entry)
{
    // "12:34:__" trims to six characters with blank places 6 and 7, so it becomes "00:12:34".
    // Remaining blanks then become zeros, so "1_:05:3_" becomes "10:05:30".
    QString e = entry;
    e.replace(QLatin1Char('_'), QLatin1Char(' '));
    // "12:34:  ": minutes and seconds typed, the seconds field left blank.
    if (e.trimmed().length() == 6 && (e.length() < 8 || (isBlankChar(e[6]) && isBlankChar(e[7]))))
        e = QStringLiteral("00:") + e.left(5);
    e.replace(QLatin1Char(' '), QLatin1Char('0'));
    return e;
}

bool IsBlankTimeEntry(const QString& entry)
{
    QString e = entry;
    e.replace(QLatin1Char('_'), QLatin1Char(' '));
    const QString t = e.trimmed();
    // A cleared mask, bare colons or all zeros each count as no entry.
    return t.isEmpty() || t == QLatin1String(":  :") || t == QLatin1String("::") || t == QLatin1String("00:00:00");
}

int EntrySecs(const QString& text)
{
    // Accepts only the exact "hh:mm:ss" shape, with hours up to 99 and no range checks. "01:02:03"
    // gives 3723, and any other shape gives -1.
    if (text.length() != 8 || text[2] != QLatin1Char(':') || text[5] != QLatin1Char(':'))
        return -1;
    const QString h = text.mid(0, 2), m = text.mid(3, 2), s = text.mid(6, 2);
    if (!allDigits(h) || !allDigits(m) || !allDigits(s))
        return -1;
    return h.toInt() * 3600 + m.toInt() * 60 + s.toInt();
}

// In elapsed mode, minutes of 60 or more with zero hours carry into the hour and text is
// rewritten: "00:75:10" becomes "01:15:10". Later checks overwrite earlier messages, so a bad
// seconds field is reported over a bad minutes field. An empty result means the fields are valid.
QString CheckTimeFields(QString& text, bool elapsedMode)
{
    if (EntrySecs(text) < 0)
        return notATime(text);
    int h = text.mid(0, 2).toInt();
    int m = text.mid(3, 2).toInt();
    const int s = text.mid(6, 2).toInt();
    if (elapsedMode && h == 0 && m >= 60) {
        h = 1;
        m -= 60;
        text = QStringLiteral("%1:%2:%3").arg(h, 2, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0'))
                   .arg(s, 2, 10, QLatin1Char('0'));
    }
    QString error;
    if (h > 23)
        error = QStringLiteral("Hours must be 00-23");
    if (m >= 60)
        error = QStringLiteral("Minutes value must be 00-59");
    if (s >= 60)
        error = QStringLiteral("Seconds value must be 00-59");
    return error;
}

QString TFinishLimits::FutureMessage() const
{
    return QStringLiteral("Time should not be MORE than ") + QString::number(futureMins) +
           QStringLiteral(" minutes in the future!");
}

// The lap must fall from previousSecs to previousSecs + 3600 inclusive. With previous 600,
// "00:25:00" (1500) passes while "01:20:00" (4800) fails. entry is replaced by its normalised text
// only on success.
bool ValidLapTime(QString& entry, int previousSecs, QString& error)
{
    error.clear();
    const QString e = NormaliseTimeEntry(entry);
    const int secs = EntrySecs(e);
    QString fields = e;
    if (secs < 0 || !CheckTimeFields(fields, false).isEmpty()) {
        error = notATime(entry.trimmed());
        return false;
    }
    if (secs < previousSecs || secs > previousSecs + 3600) {
        error = QStringLiteral("LapTime should be > previous laptime (") + SecsText(previousSecs) + QStringLiteral(")");
        return false;
    }
    entry = e;
    return true;
}

bool HasStartTime(const QTime& t) { return StartTimeKnown(t); }

bool ValidElapsedFinishTime(const QString& value, const QTime& flightStart, const QTime& now,
                            const TFinishLimits& limits, QString& error)
{
    // A message already set by CheckTimeFields in the caller makes this fail without further
    // checks.
    if (!error.isEmpty())
        return false;
    if (IsBlankTimeEntry(value))
        return true;
    const int t = EntrySecs(value);
    if (t < 0) {
        error = notATime(value);
        return false;
    }
    if (t <= limits.minElapsedSecs)
        error = QStringLiteral("Elapsed Time should be more than 5 minutes!");
    else if (t >= limits.maxElapsedSecs)
        error = QStringLiteral("Elapsed Time should be less than 4 hours!");
    // Start plus elapsed is compared with now plus the allowed minutes. For a start of 10:00:00
    // and elapsed 3600, the finish is 39600; at 10:50:00 with 5 minutes allowed, the limit is
    // 39300, so this fails. The message replaces any range message set above.
    if (HasStartTime(flightStart) && t + secsOf(flightStart) > secsOf(now) + limits.futureMins * 60)
        error = limits.FutureMessage();
    return error.isEmpty();
}

bool ValidRaceFinishTime(const QString& value, const QTime& flightStart, const QTime& now,
                         const TFinishLimits& limits, QString& error)
{
    if (!error.isEmpty())
        return false;
    if (IsBlankTimeEntry(value))
        return true;
    const int t = EntrySecs(value);
    if (t < 0) {
        error = notATime(value);
        return false;
    }
    // The range check comes first. The future and before-start checks run only when the time is in
    // range and the flight start is known.
    if (t < limits.earliestToDSecs || t > limits.latestToDSecs) {
        error = QStringLiteral("Time should be between ") + SecsText(limits.earliestToDSecs) + QStringLiteral(" and ") +
                SecsText(limits.latestToDSecs);
    } else if (HasStartTime(flightStart)) {
        const int start = secsOf(flightStart);
        if (t >= start && t > secsOf(now) + limits.futureMins * 60)
            error = limits.FutureMessage();
        else if (t < start)
            error = QStringLiteral("Time should be after the flight start time");
    }
    return error.isEmpty();
}

// Length is checked before normalising, so a full 8-character mask is required. value takes the
// normalised text, including any elapsed-mode minute carry, only when every check passes.
bool FinishDisplayTimeIsValid(QString& value, bool elapsedMode, const QTime& flightStart, const QTime& now,
                              const TFinishLimits& limits, QString& error)
{
    error.clear();
    if (IsBlankTimeEntry(value))
        return true;
    if (value.length() != 8) {
        error = QStringLiteral("Length is wrong, should be hh:mm:ss");
        return false;
    }
    QString text = NormaliseTimeEntry(value);
    error = CheckTimeFields(text, elapsedMode);
    const bool ok = elapsedMode ? ValidElapsedFinishTime(text, flightStart, now, limits, error)
                                : ValidRaceFinishTime(text, flightStart, now, limits, error);
    if (ok)
        value = text;
    return ok;
}

// Wraps across midnight in both directions: a start of 23:30:00 with 3600 elapsed gives 00:30:00.
QTime FinishTimeOfDay(const QTime& flightStart, int elapsedSecs)
{
    const int s = ((secsOf(flightStart) + elapsedSecs) % kDaySecs + kDaySecs) % kDaySecs;
    return QTime::fromMSecsSinceStartOfDay(s * 1000);
}

// Hours are not wrapped, so 90000 gives "25:00:00". A negative input gives an empty string, which
// IsBlankTimeEntry treats as blank.
QString SecsText(int secs)
{
    if (secs < 0)
        return {};
    return QStringLiteral("%1:%2:%3").arg(secs / 3600, 2, 10, QLatin1Char('0')).arg(secs / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(secs % 60, 2, 10, QLatin1Char('0'));
}

// Elapsed moves by the same amount as the time of day. Old 10:40:00 with elapsed 2400 and new
// 10:45:30 gives elapsed 2730. A blank old finish starts from the flight start with elapsed 0, and
// unreadable new text returns old unchanged.
TFinishTimes ToDFinishFromDisplay(TFinishTimes old, const QString& newToD, const QTime& flightStart)
{
    if (IsBlankTimeEntry(old.finishToD)) {
        old.finishToD = flightStart.isValid() ? flightStart.toString(QStringLiteral("HH:mm:ss")) : QStringLiteral("00:00:00");
        old.elapsed = 0;
    }
    const int oldSecs = std::max(0, EntrySecs(old.finishToD));
    const int newSecs = EntrySecs(newToD);
    if (newSecs < 0)
        return old;
    old.elapsed += newSecs - oldSecs;
    old.finishToD = newToD;
    return old;
}

// The new time of day is the old one moved by the change in elapsed, or the flight start moved by
// it when the old finish was blank or the new elapsed is 0. With a start of 10:00:00, old elapsed
// 1800 at 10:30:00 and new "00:32:00", the delta is 120, giving 10:32:00, which matches start +
// 1920. When a known start disagrees by more than kMismatchSecs, start + elapsed wins and mismatch
// is set.
TFinishTimes ElapsedFinishFromDisplay(TFinishTimes old, const QString& newElapsed, const QTime& flightStart,
                                      bool& mismatch)
{
    mismatch = false;
    const int n = EntrySecs(newElapsed);
    if (n < 0)
        return old;
    const int delta = n - old.elapsed;
    const bool wasBlank = IsBlankTimeEntry(old.finishToD) || EntrySecs(old.finishToD) < 0;
    TFinishTimes t;
    t.elapsed = n;
    const int base = (n == 0 || wasBlank) ? secsOf(flightStart) : EntrySecs(old.finishToD);
    t.finishToD = SecsText(((base + delta) % kDaySecs + kDaySecs) % kDaySecs);
    if (HasStartTime(flightStart)) {
        const int expected = (secsOf(flightStart) + n) % kDaySecs;
        if (std::abs(EntrySecs(t.finishToD) - expected) > kMismatchSecs) {
            mismatch = true;
            t.finishToD = SecsText(expected);
        }
    }
    return t;
}

// ---- finish groups ----------------------------------------------------------------------------

void TFinishGroups::Clear()
{
    names_.clear();
    counts_.clear();
}

// Index 0 is always "UNKNOWN" and flights[0] is never read. Each flight's text may list several
// comma-separated names, and each group's count starts at 1. Duplicate names are kept, and
// CalcFinishGroup finds the first. Returns true when any named group was added.
bool TFinishGroups::Build(const std::array<QString, 7>& flights)
{
    Clear();
    names_ << QStringLiteral("UNKNOWN");
    counts_.push_back(1);
    for (int f = 1; f <= 6; ++f) {
        const QString text = flights[std::size_t(f)].trimmed();
        if (text.isEmpty())
            continue;
        for (const QString& piece : text.split(QLatin1Char(','))) {
            const QString name = piece.trimmed();
            if (name.isEmpty())
                continue;
            names_ << name;
            counts_.push_back(1);
        }
    }
    return names_.size() > 1;
}

QString TFinishGroups::Name(int i) const { return i >= 0 && i < Count() ? names_[i] : QString(); }

// An index out of range reads as 1 and SetGroupCount ignores it, so such an index always reads as
// a first finisher.
int TFinishGroups::GroupCount(int i) const { return i >= 0 && i < Count() ? counts_[std::size_t(i)] : 1; }

void TFinishGroups::SetGroupCount(int i, int count)
{
    if (i >= 0 && i < Count())
        counts_[std::size_t(i)] = count;
}

// Any series containing "ILCA" matches the group named ILCA. Empty or unmatched text gives -1,
// which NextFinishSound maps to group 0.
int TFinishGroups::CalcFinishGroup(const QString& series) const
{
    QString s = series.trimmed().toUpper();
    if (s.contains(QLatin1String("ILCA")))
        s = QStringLiteral("ILCA");
    if (s.isEmpty())
        return -1;
    for (int i = 0; i < names_.size(); ++i)
        if (names_[i].compare(s, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QStringList TFinishGroups::Lines() const
{
    QStringList out;
    for (int i = 0; i < names_.size(); ++i)
        out << names_[i] + QLatin1Char('=') + QString::number(counts_[std::size_t(i)]);
    return out;
}

// The first sounded finisher of a group gets the klaxon and later ones the bell. The count rises
// only when a sound is chosen, so suppressed finishes do not use up the klaxon.
FinishSound NextFinishSound(TFinishGroups& groups, int index, bool hadFinish, bool wantSounds, int raceStatus)
{
    if (index < 0)
        index = 0;
    if (hadFinish || !wantSounds || raceStatus >= 7)
        return FinishSound::None;
    const int count = groups.GroupCount(index);
    groups.SetGroupCount(index, count + 1);
    return count == 1 ? FinishSound::Klaxon : FinishSound::Bell;
}

// ---- the most likely row ----------------------------------------------------------------------

namespace {

// Entries are read as "name=..." and only the part before '=' is compared, ignoring case.
int classIndex(const QStringList& classOrder, const QString& boatClass)
{
    for (int i = 0; i < classOrder.size(); ++i)
        if (classOrder[i].section(QLatin1Char('='), 0, 0).compare(boatClass, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Fewer laps wins, then the lower flight, then the smaller lap time compared as text, which orders
// zero-padded "hh:mm:ss" by time. On a full tie with a lap time, or with no class order, a wins.
// Otherwise b wins only when its class comes later in the order, and an unlisted class counts as
// -1.
int pickEarlier(const std::vector<TRowFacts>& rows, int a, int b, const QStringList& classOrder)
{
    const TRowFacts& ra = rows[std::size_t(a)];
    const TRowFacts& rb = rows[std::size_t(b)];
    if (ra.laps != rb.laps)
        return ra.laps < rb.laps ? a : b;
    if (ra.flight != rb.flight)
        return ra.flight < rb.flight ? a : b;
    if (ra.lapTime != rb.lapTime)
        return ra.lapTime < rb.lapTime ? a : b;
    if (!ra.lapTime.isEmpty() || classOrder.isEmpty())
        return a;
    return classIndex(classOrder, rb.boatClass) > classIndex(classOrder, ra.boatClass) ? b : a;
}

int pickAmong(const std::vector<TRowFacts>& rows, const std::vector<int>& idx, const QStringList& classOrder)
{
    int best = idx.front();
    for (std::size_t i = 1; i < idx.size(); ++i)
        best = pickEarlier(rows, best, idx[i], classOrder);
    return best;
}

} // namespace

// A row is open when its position is not a positive number. If every row or no row is positioned,
// all rows are compared. A single open row is returned at once. Otherwise only the first and last
// open rows are compared.
int PickBestRow(const std::vector<TRowFacts>& rows, const QStringList& classOrder)
{
    if (rows.empty())
        return -1;
    std::vector<int> all, open;
    for (int i = 0; i < int(rows.size()); ++i) {
        all.push_back(i);
        if (!IsPositiveNumber(rows[std::size_t(i)].position))
            open.push_back(i);
    }
    const int n = int(rows.size());
    const int positioned = n - int(open.size());
    if (open.empty())
        return pickAmong(rows, all, classOrder);
    if (open.size() == 1)
        return open.front();
    if (positioned == 0)
        return pickAmong(rows, all, classOrder);
    return pickEarlier(rows, open.front(), open.back(), classOrder);
}

// ---- flight box colours -----------------------------------------------------------------------

platform::TColor SoftFlightColour(platform::TColor c) { return TRaceEngine::PressedColour(c); }

// The weighted sum is rounded half-even; 152 or below gets white text, and anything brighter gets
// black.
platform::TColor FlightTextColour(platform::TColor background)
{
    const double lum = 0.31 * platform::GetRValue(background) + 0.59 * platform::GetGValue(background) +
                       0.11 * platform::GetBValue(background);
    return RoundHalfEven(lum) <= 152 ? platform::clWhite : platform::clBlack;
}

// ---- millisecond readings ---------------------------------------------------------------------

quint32 GetTickMs() { return quint32(platform::clock().tickMs() & 0xFFFFFFFFu); }

// A second reading below the first is treated as a wrap of the 32-bit counter: first 4294967290
// and second 5 give 5 + 5 = 10.
quint32 TicksSince(quint32 first, quint32 second)
{
    if (second >= first)
        return second - first;
    return (4294967295u - first) + second;
}

// ---- finishing, boats added, duplicate sails, manual starts ----------------------------------

QString MissingResultProblems(const TMissingFacts& row, bool pursuit, bool handicap, bool elapsedMode)
{
    // A position code skips every check. Pursuit races need the finish left blank, and handicap
    // races need it filled. The elapsed or time-of-day field is checked depending on mode, and
    // problems are joined with ", ".
    const QString pos = row.position.trimmed();
    if (IsPositionCode(pos))
        return {};
    QString problems;
    if (pos.isEmpty() || pos == QLatin1String("0"))
        problems = QStringLiteral("  Position is zero");
    const QString el = row.elapsed.trimmed();
    const bool elapsedSet = !el.isEmpty() && el != QLatin1String("0");
    const QString tod = row.finishTime.trimmed();
    QString finish;
    if (pursuit) {
        if (elapsedMode && elapsedSet)
            finish = QStringLiteral("  Elapsed FinishTime MUST BE blank");
        else if (!elapsedMode && !tod.isEmpty() && elapsedSet)
            finish = QStringLiteral(" FinishTime(of Day) MUST BE blank");
    } else if (handicap) {
        if (elapsedMode && !elapsedSet)
            finish = QStringLiteral("  Elapsed FinishTime is blank");
        else if (!elapsedMode && tod.isEmpty())
            finish = QStringLiteral(" FinishTime(of Day) is blank");
    }
    if (!finish.isEmpty())
        problems = problems.isEmpty() ? finish : problems + QStringLiteral(", ") + finish;
    return problems;
}

// A code is never a finisher. A blank or "0" position counts only when elapsed time is positive.
bool IsFinisher(const QString& position, int elapsedSecs)
{
    const QString pos = position.trimmed();
    if (IsPositiveNumber(pos))
        return true;
    return (pos.isEmpty() || pos == QLatin1String("0")) && elapsedSecs > 0;
}

// Finishing adds the last lap, and negative presses count as 0.
int LapsSailed(int lapPresses, bool finisher) { return std::max(lapPresses, 0) + (finisher ? 1 : 0); }

// Only finishers in selected flights 1 to 6 are counted. Flights whose finishers all sailed the
// same number of laps are dropped, so finishers with 3 and 4 laps in flight 2 give {2: {3, 4}}.
std::map<int, std::set<int>> MixedLapCounts(const std::vector<TLapFacts>& rows, const std::array<bool, 7>& flights)
{
    std::map<int, std::set<int>> laps;
    for (const TLapFacts& r : rows)
        if (r.flight >= 1 && r.flight <= 6 && flights[std::size_t(r.flight)] && IsFinisher(r.position, r.elapsed))
            laps[r.flight].insert(LapsSailed(r.lapPresses, true));
    std::erase_if(laps, [](const auto& flight) { return flight.second.size() < 2; });
    return laps;
}

QString SailMatch(const QString& sail)
{
    // Sails match on their last three characters, left-padded: "12" gives " 12" and "12345" gives
    // "345".
    const QString padded = sail.rightJustified(3, QLatin1Char(' '));
    return padded.right(3);
}

// A stable sort keeps rows with equal matches in their input order. Only rows sharing a match with
// a neighbour are kept. group alternates 0 and 1 between successive sets: "1234" and "234" both
// match "234" and get 0, and the next set gets 1.
std::vector<TDupSail> DuplicateSails(std::vector<TDupSail> rows)
{
    for (TDupSail& r : rows)
        r.match = SailMatch(r.sail);
    std::stable_sort(rows.begin(), rows.end(), [](const TDupSail& a, const TDupSail& b) { return a.match < b.match; });
    std::vector<TDupSail> out;
    int group = -1;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const bool shared = (i > 0 && rows[i - 1].match == rows[i].match) ||
                            (i + 1 < rows.size() && rows[i + 1].match == rows[i].match);
        if (!shared)
            continue;
        if (out.empty() || out.back().match != rows[i].match)
            ++group;
        rows[i].group = group % 2;
        out.push_back(rows[i]);
    }
    return out;
}

QTime FirstFlightTime(const std::array<QTime, 7>& starts)
{
    // Flights 1 to 6 only. The result is invalid when no start is known.
    QTime first;
    for (int f = 1; f <= 6; ++f) {
        const QTime& t = starts[std::size_t(f)];
        if (HasStartTime(t) && (!first.isValid() || t < first))
            first = t;
    }
    return first;
}

// A blank mask, or only colons and underscores, sets 00:00:00 with no error. The hour may have one
// or two digits, while minutes and seconds need exactly two, so "9:05:00" is accepted. value is
// already set when the future-time error is returned.
QString CheckStartTimeEntry(const QString& entry, const QTime& now, QTime& value)
{
    if (IsBlankTimeEntry(entry) || entry.trimmed().remove(QLatin1Char(':')).remove(QLatin1Char('_')).trimmed().isEmpty()) {
        value = QTime(0, 0);
        return {};
    }
    const QStringList parts = entry.trimmed().split(QLatin1Char(':'));
    bool ok = parts.size() == 3;
    int f[3] = {0, 0, 0};
    for (int i = 0; ok && i < 3; ++i) {
        const QString p = parts[i].trimmed();
        f[i] = p.toInt(&ok);
        ok = ok && (p.size() == 2 || (i == 0 && p.size() == 1));
    }
    if (!ok || f[0] > 23 || f[1] > 59 || f[2] > 59)
        return QStringLiteral("Invalid Time. (You may enter \"blank\" or \"00:00:00\" to leave current flight start time "
                              "unchanged)");
    value = QTime(f[0], f[1], f[2]);
    if (value >= now)
        return QStringLiteral("Time should not be in the future!");
    return {};
}

} // namespace results
