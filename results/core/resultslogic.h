#pragma once
// The arithmetic of the results window that needs no window and no database: position codes and
// the next finishing position, the time-entry checks, finish times, finish groups and their
// sounds, the choice among several rows matching a sail number, and the flight box colours.
#include "platform/image/colors.h"

#include <QString>
#include <QStringList>
#include <QTime>

#include <array>
#include <map>
#include <set>
#include <vector>

namespace results {

// ---- columns of ACGResults ----------------------------------------------------------------
enum Col : int {
    cClass = 0, cCat4, cCat3, cCat2, cCat1, cSailNumber, cHelmName, cLapBtn, cLapTime, cFinishBtn,
    cPosition, cFinishDisplay, cFinishTime, cCrewName, cClub, cEventName, cRaceNumber, cSeries,
    cStartPosition, cDate, cLap1, cLap2, cLap3, cLap4, cLap5, cLap6, cLaps, cSingleHanded, cSignedOn,
    cStarted, cRetired, cElapsed,
    ColCount
};
struct TColumnDef {
    const char* name;    // the column's Name: a score-sheet field name where there is one
    const char* header;
    int width;           // normal width (Tag)
};
const std::array<TColumnDef, ColCount>& Columns();

// ---- codes and positions ------------------------------------------------------------------
// "DNS", "DNF", "OCS", "DUTY" in any case.
bool IsPositionCode(const QString& text);
// The flags a code sets: rcsStarted, rcsRetired.
void CodeFlags(const QString& code, int& started, int& retired);
// A position that is a whole number above 0 ("1", "100"); "0", "-3", "a1", "" are not.
bool IsPositiveNumber(const QString& text);
// The last finishing position handed out among the rows' positions: the largest all-digit
// position (so the 100th finisher counts, and the next finish is 101).
int LastPositionOf(const QStringList& positions);

// ---- time entries -------------------------------------------------------------------------
// A text of the time masks: "12:34:  " (seconds left blank) is read as 00:12:34; blanks become 0.
QString NormaliseTimeEntry(const QString& entry);
// A blank time: empty, the empty mask ":  :" or "00:00:00".
bool IsBlankTimeEntry(const QString& entry);
// Hours, minutes and seconds of "hh:mm:ss"; in elapsed mode 0 hours with 60 minutes or more
// become 1 hour (the text is rebuilt). Returns the error, empty when the fields are good.
QString CheckTimeFields(QString& text, bool elapsedMode);
// Seconds of "hh:mm:ss"; -1 when it is no time.
int EntrySecs(const QString& text);

struct TFinishLimits {
    int minElapsedSecs = 5 * 60;
    int maxElapsedSecs = 4 * 3600;
    int earliestToDSecs = 9 * 3600;
    int latestToDSecs = 22 * 3600 + 30 * 60;
    int futureMins = 30;
    QString FutureMessage() const;
};

// A lap time typed into the grid; `previousSecs` the lap before (0 for the first). On success
// `entry` holds "hh:mm:ss" and the error is empty.
bool ValidLapTime(QString& entry, int previousSecs, QString& error);
// An elapsed finish time (entry already checked by CheckTimeFields). `flightStart` invalid or
// before 00:01:26 (0.001 day) means the flight has no start time; `now` the time of day.
bool ValidElapsedFinishTime(const QString& value, const QTime& flightStart, const QTime& now,
                            const TFinishLimits& limits, QString& error);
// A time-of-day finish time.
bool ValidRaceFinishTime(const QString& value, const QTime& flightStart, const QTime& now,
                         const TFinishLimits& limits, QString& error);
// The whole check of a finish cell entry: length, reading, fields, then the range of the mode.
// On success `value` holds the normalised "hh:mm:ss" (or stays blank).
bool FinishDisplayTimeIsValid(QString& value, bool elapsedMode, const QTime& flightStart, const QTime& now,
                              const TFinishLimits& limits, QString& error);

// A flight start time that counts as known (StartTimeKnown: any time but 00:00:00).
bool HasStartTime(const QTime& t);
// The time of day of a finish `elapsedSecs` after the flight's start; wraps past midnight.
QTime FinishTimeOfDay(const QTime& flightStart, int elapsedSecs);
// "hh:mm:ss" of a number of seconds (empty for negative values).
QString SecsText(int secs);

// Keeping the two finish times of a row in step after an edit of the shown finish.
struct TFinishTimes {
    QString finishToD;   // rcsFinishTime ("" = blank)
    int elapsed = 0;     // rcsElapsed
};
// Time-of-day mode: the display holds the new time of day.
TFinishTimes ToDFinishFromDisplay(TFinishTimes old, const QString& newToD, const QTime& flightStart);
// Elapsed mode: the display holds the new elapsed time. `mismatch` tells that the time of day
// was put right to start + elapsed.
TFinishTimes ElapsedFinishFromDisplay(TFinishTimes old, const QString& newElapsed, const QTime& flightStart,
                                      bool& mismatch);

// ---- finish groups ------------------------------------------------------------------------
// One group per series of the race's flights, after the UNKNOWN group (index 0). The count of a
// group is the number its next finisher will have (1 = the first of its group).
class TFinishGroups {
public:
    // Rebuilds from the series texts of flights 1..6 (comma-separated names); true when any
    // flight names a series.
    bool Build(const std::array<QString, 7>& flights);
    void Clear();
    int Count() const { return int(names_.size()); }
    QString Name(int i) const;
    int GroupCount(int i) const;
    void SetGroupCount(int i, int count);
    // Index of a series' group, -1 when none (ILCA anything is "ILCA").
    int CalcFinishGroup(const QString& series) const;
    // Lines "NAME=count" as the design keeps them.
    QStringList Lines() const;

private:
    QStringList names_;
    std::vector<int> counts_;
};

enum class FinishSound { None, Klaxon, Bell };
// The sound of one finish of group `index` (below 0 = UNKNOWN); the group's count advances only
// when a sound is given.
FinishSound NextFinishSound(TFinishGroups& groups, int index, bool hadFinish, bool wantSounds, int raceStatus);

// ---- the most likely of several matching rows ---------------------------------------------
struct TRowFacts {
    int laps = 0;
    QString flight;     // rcsStartPosition text
    QString lapTime;    // LapTime text
    QString position;   // rcsPosition text
    QString boatClass;
};
// Index (0-based) into `rows` (the rows shown, in grid order, 2 or more) of the row to select.
// `classOrder` lines "name=PY" break the last tie.
int PickBestRow(const std::vector<TRowFacts>& rows, const QStringList& classOrder);

// ---- flight box colours -------------------------------------------------------------------
// The strong standard colours replaced by softer ones.
platform::TColor SoftFlightColour(platform::TColor c);
// White text on dark colours, black on light ones.
platform::TColor FlightTextColour(platform::TColor background);

// ---- finishing, boats added, duplicate sails, manual starts --------------------------------
// What one row lacks before the race may be finished ("" when nothing): the position of a row
// without a code, and the finish time a handicap race needs (or a pursuit race must not have),
// read from the elapsed seconds or the finish time of day by the display mode.
struct TMissingFacts {
    QString position, elapsed, finishTime;
};
QString MissingResultProblems(const TMissingFacts& row, bool pursuit, bool handicap, bool elapsedMode);

// ---- laps sailed ---------------------------------------------------------------------------
// A boat with a result that is no code: a finishing position, or an elapsed time without one (as
// the server scores it).
bool IsFinisher(const QString& position, int elapsedSecs);
// The laps a boat sailed: its Lap presses, and for a finisher the lap its finish ended (the server
// counts them the same way).
int LapsSailed(int lapPresses, bool finisher);
struct TLapFacts {
    int flight = 0;       // 1..6, 0 unknown
    QString position;     // rcsPosition
    int elapsed = 0;      // rcsElapsed
    int lapPresses = 0;   // rcsLaps
};
// The flights among `flights` (indexed 1..6) whose finishers sailed different numbers of laps,
// each with those numbers.
std::map<int, std::set<int>> MixedLapCounts(const std::vector<TLapFacts>& rows, const std::array<bool, 7>& flights);

// A sail number's last three characters, padded in front with blanks to three.
QString SailMatch(const QString& sail);
struct TDupSail {
    QString cls, sail, helm, match;
    int group = 0;   // 0, 1, 0, 1 ... by run of the same match
};
// The rows whose sail numbers share their last three characters with another row, grouped by
// those characters (sorted on them).
std::vector<TDupSail> DuplicateSails(std::vector<TDupSail> rows);

// The earliest known start of flights 1..6, at whatever hour; invalid when none.
QTime FirstFlightTime(const std::array<QTime, 7>& starts);
// A typed start time "hh:mm:ss" ("" or blanks = 00:00:00): empty error when it is a time of day
// not later than `now`.
QString CheckStartTimeEntry(const QString& entry, const QTime& now, QTime& value);

// ---- millisecond readings -----------------------------------------------------------------
quint32 GetTickMs();
quint32 TicksSince(quint32 first, quint32 second);

} // namespace results
