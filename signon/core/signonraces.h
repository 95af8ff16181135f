#pragma once
// Signing a helm on and off: for the current race, or for the races of the event ticked in the race
// picker when the event signs on once for all its races. The sign-on window asks; this writes the
// race list of each race, keeps the race record's marks in step and reports what the helm is to be
// told.
#include "signon/core/racelist.h"
#include "signon/core/racerecord.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace plover {

// The races (1..20) of the event's list that the helm ticked in the race picker.
using TRaceChoice = TArrSignedIn;

// How a sign-on ended.
struct TSignOnOutcome {
    // Of the current race: Written or Exists sign on; NoAnswer when the database did not answer
    // (the helm was told to try again).
    TWriteResult result = TWriteResult::Failed;
    bool eligible = false;   // the class's eligibility was found (series and flight are set)
    QString series, flight;  // the series the entry sails in and its flight (start position)
    QStringList texts;       // what the helm is to be told, in order
    // The current race's list, read once after the writes (when the class was eligible and the
    // database answered), for the window to show without reading it again.
    std::vector<TRaceListRow> list;
    bool listRead = false;
    bool signedOn() const { return result == TWriteResult::Written || result == TWriteResult::Exists; }
};

// What a sign-off, a change of the single-handed flag or a changed entry leaves to be told.
struct TEntryOutcome {
    bool changed = false;    // the current race's row was changed (removed, flagged, replaced)
    bool noAnswer = false;   // the database did not answer (the helm was told): the rest was not tried
    QStringList texts;       // what the helm is to be told, in order
};

// What the helm is told when the races the helm is signed on for could not be read for another
// reason than a database that did not answer.
inline const QString kSignedOnRacesNotRead =
    QStringLiteral("Sorry, the races you are signed on for could not be read - please try again");

// What the helm is told when a write is asked while no race's sign-on is open.
inline const QString kSignOnNotOpen =
    QStringLiteral("Sign-on is not open - race control has not opened sign-on for a race, nothing was written");

class TSignOnRaces {
public:
    TSignOnRaces(TRaceList& raceList, TRaceRecords& races);

    // Race control has opened sign-on for the current race (and not closed it since). While it is
    // not open, every write below is refused with kSignOnNotOpen and nothing reaches the database.
    void SetSignOnOpen(bool open) { open_ = open; }
    bool SignOnOpen() const { return open_; }

    // Before the helm is asked about an entry: in event mode, which of the event's races the helm is
    // signed on for, and the current race's place in the list. False when that could not be read:
    // the race picker must not be shown then (its OK would take every unticked race off the helm's
    // entries), and `told` holds what the helm is to be told.
    bool PrepareForHelm(const QString& helm, QString& told);
    // Signs the entry on: its series (the first eligible one when it has none, or one the class does
    // not sail in this event) and flight from the class's eligibility, then the current race and, in
    // event mode, every other race ticked in `choice` (a race not ticked loses an entry it had). A
    // failure in the current race writes nothing more. The current race's list is read once after
    // the writes and returned with the outcome.
    TSignOnOutcome SignOn(TEntry e, const TRaceChoice& choice);
    // Signs the entry off: in event mode from every race it is signed on for that is not ticked in
    // `kept`; else from the current race.
    TEntryOutcome SignOff(const TEntry& e, const TRaceChoice& kept);
    // Sets the single-handed flag in the current race (the crew goes when set) and, in event mode,
    // in the event's other races (their crew stays). `changed`: the current race's crew went.
    TEntryOutcome SetSingleHanded(const TEntry& e, bool singleHanded);
    // Replaces the entry (old class, old helm) by `e` in every race the old one is on, in one go;
    // an entry without a series takes the class's first eligible one.
    TEntryOutcome ReplaceEntry(const QString& oldClass, const QString& oldHelm, TEntry e);

private:
    TRaceRecord& race() const;
    // The current race's list read after the writes into the outcome.
    void readList(TSignOnOutcome& out);
    TRaceList& rl_;
    TRaceRecords& races_;
    bool open_ = false;
};

} // namespace plover
