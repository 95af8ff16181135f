#pragma once
// What the race setup dialog asks of the race day (DM1 answers): a date's races read and loaded
// into the race records, the day's race count, resetting a date's races to "not started", why the
// database failed, and leaving manual mode.
#include <QDate>
#include <QString>

class TRaceRecords;

class RaceSetupPort {
public:
    virtual ~RaceSetupPort() = default;
    // The races of `date` read afresh; their number, or less than 0 when the database failed.
    virtual int ReadRacesOfDate(const QDate& date) = 0;
    // The races read loaded into the race records (1..n); false when the load stopped partway.
    virtual bool LoadRacesOfDate(const QDate& date) = 0;
    virtual const TRaceRecords& LoadedRaces() const = 0;
    // The races of the day's programme.
    virtual int NumRaces() const = 0;
    virtual void SetNumRaces(int n) = 0;
    // Races of a date whose database status is "finished" or "scored"; -1 when unknown.
    virtual int FinishedOrScoredCount(const QDate& date) = 0;
    // The loaded races of `date` back to "not started", their notes cleared, in the records and the
    // database; `finishedToo` false keeps the finished and scored ones as they are. False when the
    // database refused.
    virtual bool ResetRacesOfDate(const QDate& date, bool finishedToo) = 0;
    // Why the last database call failed.
    virtual QString DatabaseFailureText() const = 0;
    virtual void LeaveManualMode() = 0;
};
