#pragma once
// The pursuit calculator without a window: in a pursuit race the classes start one after another,
// slowest first, so that on handicap every boat should reach the finish together. The race officer
// ticks the classes that race, picks the scratch class (it sails the whole race length), the race
// length and the scratch class's start time; every class then gets its start offset from the
// scratch start. TPursuitCalc holds the arithmetic, the checks and what OK decides.
#include <QString>
#include <QStringList>

#include <vector>

namespace pursuit {

// Longest race the calculator accepts, in minutes (a day's racing, not a typing slip).
constexpr int MaxRaceMinutes = 599;

// The start offset of a class from the scratch class's start, in seconds: T x (1 - py / refPY)
// with T = minutes x 60, rounded half to even in whole numbers. False (nothing computed) when the
// ratio refPY / T is below 0.001, or refPY or the minutes are not above 0.
bool StartOffset(int py, int refPY, int durationMins, int& secs);
// An offset as "hh:mm:ss"; a negative one with a minus sign and a blank in front ("- 00:12:30").
QString SecsToSignedHMS(int secs);
// The time of day `secs` after (before, when negative) the start time "hh:mm:ss", as "hh:mm:ss".
QString OffsetTimeOfDay(const QString& startTime, int secs);

// One class of the calculator.
struct TClassRow {
    QString Name;
    int PY = 0;
    bool Selected = false;
    bool Computed = false;   // Secs, StartsAt and TimeOfDay hold a calculation
    int Secs = 0;
    QString StartsAt;
    QString TimeOfDay;
    bool SingleHanded() const { return Name.contains(QStringLiteral("S/H")); }
};

// What OK tells the race officer and asks them (the calculator's window shows it).
class PursuitOfficerPort {
public:
    virtual ~PursuitOfficerPort() = default;
    virtual void Tell(const QString& text) = 0;
    // A Yes/No question; true for Yes.
    virtual bool Confirm(const QString& question) = 0;
};

// What OK decides (the window's result).
enum TCalcResult : int {
    crNone = 0,           // the window stays open
    crOK = 1,             // accepted, the sign-on is open: the pursuit start window comes next
    crQuit = 2,
    crSignOnClosed = 7,   // accepted, but the sign-on is not open
};

class TPursuitCalc {
public:
    // Class lines "name =py" (as the programme gives them); the rows are kept in descending P.Y,
    // then by name. A line without a number gets P.Y 0 (reported at CALCULATE when ticked).
    void LoadClassLines(const QStringList& lines);
    // Adds a class that the club has not adopted, ticked, before the first row whose P.Y is not
    // above its own; false when a class of that name is already there.
    bool AddClass(const QString& name, int py);
    bool RemoveClass(const QString& name);
    int FindClassRow(const QString& name) const;   // -1 when not there

    std::vector<TClassRow> Rows;
    bool IncludeSH = false;       // the single-handed rows are shown (and count)
    bool Shown(int row) const { return IncludeSH || !Rows[std::size_t(row)].SingleHanded(); }

    void SetSelected(int row, bool on);
    // The ticked classes among the shown rows, in grid order.
    QStringList TickedClasses() const;
    int NumRowsSelected() const;

    // ---- parameters; each returns the message to show, empty when accepted ----
    QString SetScratchClass(const QString& name);
    QString SetDuration(int minutes);
    QString SetStartTime(const QString& text);   // "h:m" or "h:m:s"; kept as "hh:mm:ss"
    QString ScratchClass;
    int RefPY = 0;
    int DurationMins = 0;
    QString StartTime;                           // "hh:mm:ss"
    // Start time + duration, "hh:mm:ss"; empty while either is missing.
    QString FinishTime() const;
    // What is missing of the parameters (the design's three lines), empty when complete.
    QString MissingParams() const;

    // CALCULATE: every row's offset, its "Starts At" and time of day. Returns what is wrong with
    // the input (nothing computed then), or notes the officer should read (computed), or nothing.
    struct Outcome {
        bool Computed = false;
        QString Problems;   // shown; nothing computed
        QString Notes;      // shown; computed
    };
    // `nowSecs`: the time of day now in seconds (a first start before it is refused); -1 skips that check.
    Outcome Calculate(int nowSecs);
    void ClearCalcs();
    bool HasCalculation() const;   // OK may be used
    bool UseKTL = false;           // a calculation was accepted (the main window opens the start window)

    // OK: the officer is told or asked through `officer`. `signOnState` is the sign-on station's
    // state.
    TCalcResult Done(int signOnState, PursuitOfficerPort& officer);

private:
    void sortRows();
};

} // namespace pursuit
