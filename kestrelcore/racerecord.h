#pragma once
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTime>
#include <array>

class TDBConnections;

// Race status numbers (position 5 of the race status string).
enum TRaceStatusNo : int {
    rsNotStarted = 0, rsSelected = 1, rsReady = 2, rsStarted = 3, rsInProgress = 4,
    rsScoring = 5, rsFinished = 6, rsAbandoned = 7, rsPostponed = 8, rsUnknown = 9,
};

// A flight's start time that is known: a typed or stored start is a start at any hour; only
// 00:00:00 (and no time at all) stands for "not started".
bool StartTimeKnown(const QTime& t);

// One race of the day. A plain value: assignment copies every field.
//
// sRacNote, the race status string kept in tblraces.racNotes, one character per position:
//   1  A / M / .   automatic or manual start ("." = selected, start type not chosen yet)
//   2  T / E       finishes recorded as time of day or as elapsed time
//   3  H / F       the race has handicap series, or fleet racing only
//   4  S / -       actual flight start times known or not
//   5  0..9        race status number
//   6  .           spare
struct TRaceRecord {
    QDateTime dDateTime;          // today plus the start time of day
    QString sEventName;
    QString sRaceName;            // "Race " + number
    int iRaceNumber = 0;
    QString sStartTime;           // "hh:mm"
    int iPreRollMins = 9;         // first digit of the start sequence's name
    // Why the race cannot be run as loaded (its start sequence name unreadable); empty when it can.
    QString sLoadProblem;
    QString sSQLDate;             // today as "YYYY-MM-DD"
    QString sEventHashStr;        // race name # event name # hh:mm
    QString sFlightHashStr;
    std::array<QString, 7> aFlights;          // series of flights 1..6 (element 0 unused)
    std::array<QTime, 7> aFlight_StartToD{};  // actual starts 1..6, 00:00:00 = not started
    int iRacID = 0;
    QString sHCapSeries;          // handicap series, ", " between names
    QString sRacNote = QStringLiteral("A..-0.");
    int sRacAverageLapHandicap = 0;
    int iRacIsPursuit = 0;

    bool IsAuto() const { return at(1) == QLatin1Char('A'); }
    void SetAuto(bool flag) { put(1, flag ? 'A' : 'M'); }
    void SetElapsedFinish(bool flag) { put(2, flag ? 'E' : 'T'); }
    bool IsHandicap() const { return at(3) == QLatin1Char('H'); }
    void SetHandicap(bool flag) { put(3, flag ? 'H' : 'F'); }
    bool HasActualStarts() const { return at(4) == QLatin1Char('S'); }
    void SetActualStarts(bool flag) { put(4, flag ? 'S' : '-'); }
    // The race status number is held once, as position 5 of the status string (a position that is
    // not a digit reads as 0); setting it writes the number's first digit there.
    void SetRaceStatus(int n);
    int GetRaceStatus() const;
    bool IsPursuit() const { return iRacIsPursuit > 0; }
    // Flight n's actual start is known (StartTimeKnown; an unset time reads as 00:00:00).
    bool FlightStartKnown(int n) const;
    // The race's clock was started from its typed starts (which makes it automatic with its starts
    // known) while it was still selected or open for sign-on: a race whose START ran is Started by
    // then. START is never offered for it, and its sign-on is closed from the results window, as
    // a manual race's is.
    bool TimedWithSignOnOpen() const
    {
        const int status = GetRaceStatus();
        return IsAuto() && HasActualStarts() && (status == rsSelected || status == rsReady);
    }

    // A stored racNotes value as the programme loads it: any length but 6 counts as empty, empty
    // becomes "......"; position 5 gives the status when it is a digit, else 0 (written back into
    // position 5); position 3 from the race's series (H with handicap series, else F).
    void LoadRacNote(const QString& stored, bool hasHandicapSeries);

private:
    QChar at(int pos) const;
    void put(int pos, char c);
};

// The day's races (rows 1..10 of the programme), the race being run and the operations of the
// data module on them. A component of TDM1.
class TRaceRecords : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxRaceRecs = 10;

    explicit TRaceRecords(TDBConnections& db, QObject* parent = nullptr);

    std::array<TRaceRecord, MaxRaceRecs + 1> RaceRecs;   // element 0 unused
    TRaceRecord ThisRace;
    int ThisRaceNum = 1;
    // A manual race is being worked on (the manual start's sequence is chosen by its pre-roll).
    bool ManualMode = false;

    // Row n becomes the default race and the current row (ThisRace).
    void CreateDefaultRaceRecord(int iRaceNum);
    // Rebuilds and returns sEventHashStr of row i.
    QString Build_RaceRec_EventHashStr(int i);
    // Stores sRacNote in tblraces.racNotes; false when the statement failed or no row matched.
    bool updateTblRaces_RacNote(const TRaceRecord& theRace);
    // Stores the average-lap flag; rows changed, -1 when the statement failed (logged at level 0 and
    // told to the race officer).
    int UpdateRaceAvLap(const TRaceRecord& race);
    // Stores a race's expected start time (its sStartTime, "hh:mm"), so that a restart shows and
    // announces the time the officer set. False when it could not be stored (said by problemFound).
    bool UpdateRaceStartTime(const TRaceRecord& race);
    // Sets the pursuit flag of the race and stores it; false when it could not be stored (logged at
    // level 0 and told; the record keeps the new value).
    bool SetPursuit(TRaceRecord& race, bool flag);
    // Status 7; then `userMsg`, when given, receives what the race officer is told.
    static bool RaceIsAbandoned(const TRaceRecord& race, QString* userMsg = nullptr);
    // Writes the description of the status string and the status numbers (level 1).
    void LogRaceStatusDescription();
    // The database status of a race (tblraces.racStatus: "scored", ...); empty when unknown.
    QString RaceTblStatus(const TRaceRecord& race);

Q_SIGNALS:
    // A race setting could not be stored, with the text the race officer reads.
    void problemFound(const QString& text);

private:
    TDBConnections& db_;
};
