// The session's second half: Finish Race, scoring and re-opening, boats added and deleted, and
// the start times and clock of a manual race.
#include "results/core/resultssession.h"

#include "kestrelcore/dbconnections.h"
#include "kestrelcore/raceclock.h"
#include "kestrelcore/racemodel.h"
#include "kestrelcore/raceprogramme.h"
#include "kestrelcore/racerecord.h"
#include "kestrelcore/racestate.h"
#include "kestrelcore/scoresheet.h"
#include "kestrelcore/settings.h"
#include "kestrelcore/sounds.h"
#include "platform/text/plaintext.h"
#include "results/core/dm4.h"
#include "shared/log.h"
#include "shared/msglink.h"
#include "shared/timeutils.h"

#include <QSet>

namespace results {

namespace {

// Shown by MayAddBoat and DeleteBoat when the race's status is rsNotStarted; lines are separated
// by \r as in the other messages.
const QString kNeverRun = QStringLiteral(
    "It appears the selected race has NEVER been run, and is not the current race.\rSo you cannot edit helms at this time!");

} // namespace

// Copies the working record into its slot of RaceRecs. Slots are used by race number from 1 to
// MaxRaceRecs, so slot 0 is never written and a number outside that range leaves the array as it
// was.
void TResultsSession::keepThisRace()
{
    TRaceRecords& races = modules_.RaceRecords;
    if (races.ThisRaceNum >= 1 && races.ThisRaceNum <= TRaceRecords::MaxRaceRecs)
        races.RaceRecs[std::size_t(races.ThisRaceNum)] = races.ThisRace;
}

// The status goes into the working record always and into its RaceRecs slot only when the race
// number is in range, so the two stay the same for any valid race.
void TResultsSession::setRaceStatus(int status)
{
    TRaceRecords& races = modules_.RaceRecords;
    races.ThisRace.SetRaceStatus(status);
    if (races.ThisRaceNum >= 1 && races.ThisRaceNum <= TRaceRecords::MaxRaceRecs)
        races.RaceRecs[std::size_t(races.ThisRaceNum)].SetRaceStatus(status);
}

// =============================================================================================
// Finish Race
// =============================================================================================

TResultsSession::TMissing TResultsSession::MissingResults(const std::vector<int>& shownOrder) const
{
    TMissing missing;
    // With no rows nothing can be missing: an empty TMissing is returned and nothing is logged.
    if (rows_.RowCount() == 0)
        return missing;
    const bool pursuit = Race().IsPursuit();
    const bool handicap = !Race().sHCapSeries.trimmed().isEmpty();
    // The rows in the order shown, then the rows hidden by the search.
    std::vector<int> order = shownOrder;
    // Builds the checking order: the rows in shownOrder first, as given, then every row the search
    // hides, in ascending order. With five rows and shownOrder {3, 1} the order is 3, 1, 0, 2, 4.
    std::vector<bool> shown(std::size_t(rows_.RowCount()), false);
    for (int r : shownOrder)
        if (r >= 0 && r < rows_.RowCount())
            shown[std::size_t(r)] = true;
    for (int r = 0; r < rows_.RowCount(); ++r)
        if (!shown[std::size_t(r)])
            order.push_back(r);
    QString lines;
    for (int r : order) {
        // MissingResultProblems judges the row's position, elapsed and finish-time texts for this
        // kind of race and finish mode; an empty result means nothing is missing.
        const QString problems = MissingResultProblems({Cell(cPosition, r), Cell(cElapsed, r), Cell(cFinishTime, r)},
                                                       pursuit, handicap, FinishDisplayIsElapsed());
        if (problems.isEmpty())
            continue;
        // The text is in the labels' HTML dialect: the boat's own texts are escaped into it.
        lines += QStringLiteral("- ") + platform::PlainInHtml(Cell(cClass, r)) + QLatin1Char(' ') +
                 platform::PlainInHtml(shownCell(cSailNumber, r)) + QStringLiteral(", ") +
                 platform::PlainInHtml(shownCell(cHelmName, r)) + QLatin1Char(':') + problems + QLatin1Char('\r');
        // Only a row the search shows can become firstRow, so hidden rows are listed in the text
        // but never chosen; if every problem row is hidden firstRow keeps its starting value.
        if (missing.firstRow < 0 && shown[std::size_t(r)])
            missing.firstRow = r;
    }
    if (lines.isEmpty())
        return missing;
    // The heading and the help note go round the lines only when at least one boat has problems,
    // and the whole message is logged at level 3.
    missing.text = QStringLiteral("<U><I>These boats have missing information!</I></U>\r\r") + lines +
                   QStringLiteral("\r\r") + QStringLiteral("<I>(You can edit cells directly by clicking twice.") +
                   QStringLiteral("\r") + QStringLiteral(" Note: if you made a mistake, Press \"Help\" for more info.)</I>");
    LogMsg(missing.text, 3);
    return missing;
}

TResultsSession::FinishOutcome TResultsSession::FinishRace(const std::vector<int>& shownOrder, TMissing& missing)
{
    // Refuses before asking the officer when any boat is missing information; the caller gets the
    // list through `missing` and the outcome says why nothing happened.
    missing = MissingResults(shownOrder);
    if (!missing.text.isEmpty()) {
        LogMsg(QStringLiteral(">>>  FinishButton clicked, but some boats not finished!"), 1);
        return FinishOutcome::MissingResults;
    }
    if (!officer_.Confirm(QStringLiteral("Finish this race?")))
        return FinishOutcome::NotConfirmed;
    TRaceRecords& races = modules_.RaceRecords;
    // The order matters: the status is stored finished before the race is stopped, the signal
    // carries the race number, and the sign-on message id is miFinished offset by that race
    // number.
    setRaceStatus(rsFinished);
    modules_.RaceState.StopRace();
    Q_EMIT raceFinished(races.ThisRaceNum);
    modules_.RaceState.Link().SetTxMsgRec(miFinished + races.ThisRaceNum,
                                     Race().sEventName + QLatin1Char(' ') + Race().sRaceName + QStringLiteral(" has Finished"));
    // Stored finished and the station told: what else the race leaves goes back in one place.
    modules_.RaceState.EndRace();
    // Asks for duty notes only after the race is wholly finished.
    DoUserRaceNotes();
    return FinishOutcome::Finished;
}

void TResultsSession::DoUserRaceNotes()
{
    // Does nothing unless user race info is enabled; after requesting the notes it clears
    // GetDutyNames.
    if (!modules_.Settings.GetUserRaceInfo)
        return;
    Q_EMIT dutyNotesRequested();
    modules_.Settings.GetDutyNames = false;
}

// =============================================================================================
// Score & Publish, re-opening
// =============================================================================================

TResultsSession::ScoreOutcome TResultsSession::ScoreRace()
{
    // Three checks run before the database is read: the race must be finished or abandoned, and no
    // race of the programme may be active.
    const int status = RaceStatus();
    if (status != rsFinished && status != rsAbandoned) {
        Q_EMIT problemFound(QStringLiteral("Race must be \"Finished/Abandoned\" to score it"));
        return ScoreOutcome::Refused;
    }
    if (program_.ActiveRaces() > 0) {
        Q_EMIT problemFound(QStringLiteral("Cannot score because a race is currently \"active\""));
        return ScoreOutcome::Refused;
    }
    QString dbStatus, why;
    // A failed read of the race's status leaves it unscored and tells the officer why, rather than
    // guessing from the local status.
    if (!dm4_.RaceTblStatus(Race(), dbStatus, why)) {
        LogMsg(QStringLiteral("*** Score & Publish: the race's status could not be read: ") + why, 0);
        Q_EMIT problemFound(QStringLiteral("*** The race was NOT scored: its status could not be read from the database (") +
                            why + QStringLiteral("). Try Score & Publish again."));
        return ScoreOutcome::NotScored;
    }
    // A finished race is scored, but when boats sailed different lap counts the officer must
    // confirm first; declining leaves it unscored.
    if (dbStatus == QLatin1String("finished")) {
        LogMsg(QStringLiteral(">>> Results: Score & Publish ") + Race().sEventName + QLatin1Char(' ') + Race().sRaceName, 2);
        const QString laps = MixedLapsQuestion();
        if (!laps.isEmpty() && !officer_.Confirm(laps)) {
            LogMsg(QStringLiteral(">>> Results: not scored - boats sailed different numbers of laps"), 2);
            return ScoreOutcome::NotScored;
        }
        if (dm4_.scoreTheRace(modules_.RaceState))
            return ScoreOutcome::Scored;
        // The server's procedure rolled everything back; the race stays finished.
        Q_EMIT problemFound(QStringLiteral("*** Scoring FAILED on the server - nothing was changed, the race is "
                                           "still \"finished\". Try Score & Publish again."));
        return ScoreOutcome::NotScored;
    }
    if (dbStatus == QLatin1String("scored")) {
        // The score-sheet dataset is closed before the race is reset to finished, so that its rows
        // are read again from the re-opened race.
        modules_.ScoreSheet.cds_scoresheet.close();
        const bool reopened = dm4_.ResetRaceToFinished(Race());
        const int n = modules_.ScoreSheet.OpenResultTblForRace(Race());
        Reload();
        // The grid is reloaded either way; the warning is given only when the reset worked and
        // fewer than two entries came back. Reopened is returned even if the reset failed.
        if (reopened && n < 2) {
            Q_EMIT problemFound(QStringLiteral("ERROR - cannot reload scoresheet (or less than 2 entries)"));
            LogMsg(QStringLiteral("*** WARNING, less that 2 entries found for ") + Race().sEventName + Race().sRaceName, 0);
        }
        return ScoreOutcome::Reopened;
    }
    // Any other status leaves the race untouched and is only logged.
    LogMsg(QStringLiteral("Score & Publish: race status is \"") + dbStatus + QStringLiteral("\" - nothing done"), 2);
    return ScoreOutcome::NotScored;
}

QString TResultsSession::MixedLapsQuestion() const
{
    // Where boats are placed on their times (a flight sailing a handicap series, not a pursuit
    // race) and not on a lap's time, a boat on fewer laps gains.
    if (Race().IsPursuit() || Race().sRacAverageLapHandicap == 1)
        return {};
    // Splits a comma list into trimmed, upper-cased names, so " laser, LASER" gives one name and
    // comparisons ignore case.
    const auto names = [](const QString& list) {
        QSet<QString> set;
        for (const QString& s : list.split(QLatin1Char(','), Qt::SkipEmptyParts))
            if (!s.trimmed().isEmpty())
                set.insert(s.trimmed().toUpper());
        return set;
    };
    const QSet<QString> handicap = names(Race().sHCapSeries);
    // Indexed by flight 1 to 6, with slot 0 left false; a flight counts as timed when any name in
    // its list is also in the handicap series list.
    std::array<bool, 7> timed{};
    for (int f = 1; f <= 6; ++f)
        timed[std::size_t(f)] = names(Race().aFlights[std::size_t(f)]).intersects(handicap);
    std::vector<TLapFacts> rows;
    rows.reserve(std::size_t(rows_.RowCount()));
    for (int r = 0; r < rows_.RowCount(); ++r)
        rows.push_back({RowFlight(r), Row(r).position, Row(r).elapsed.value_or(0), Row(r).Laps()});
    const auto mixed = MixedLapCounts(rows, timed);
    if (mixed.empty())
        return {};
    QString text = QStringLiteral("Boats sailed different numbers of laps, but this race is not scored by average lap:\n\r");
    // Each flight with mixed counts gets one line, such as "  Flight 2: 3, 4 laps", listing its
    // counts in the order MixedLapCounts gives them.
    for (const auto& [flight, laps] : mixed) {
        QStringList counts;
        for (int n : laps)
            counts << QString::number(n);
        text += QStringLiteral("  Flight ") + QString::number(flight) + QStringLiteral(": ") + counts.join(QStringLiteral(", ")) +
                QStringLiteral(" laps\n\r");
    }
    return text + QStringLiteral("Boats on fewer laps will be placed on their shorter times.\n\rScore the race anyway?");
}

// =============================================================================================
// Adding and deleting boats
// =============================================================================================

bool TResultsSession::MayAddBoat()
{
    const int status = RaceStatus();
    if (status == rsNotStarted) {
        Q_EMIT problemFound(kNeverRun);
        return false;
    }
    // A closed sign-in (a finish position already given) or a race in progress or being scored
    // needs the officer's confirmation before a boat can be added.
    if ((position_ > 0 || status == rsInProgress || status == rsScoring)
        && !officer_.Confirm(QStringLiteral(
            "Race SignIn is closed and/or Race Scoring is in progress! \n\r(NOTE: to change the Lap or Finish "
            "position/times, edit directly in the grid)\n\r If you are SURE you must add a new boat at this time, click "
            "YES, else click NO to cancel")))
        return false;
    LogMsg(QStringLiteral(">>> User clicked Results \"AddNewBoat\""), 3);
    // When no finish has been given yet the finish-group list is built now, so the added boat can
    // get a finish group.
    if (position_ == 0)
        Cr8FinishGrpList();
    modules_.Programme.LoadRaceClasses();
    return true;
}

bool TResultsSession::HelmExistsInResultsGrid(const QString& helm) const
{
    // Names are compared trimmed and ignoring case, so "Smith " matches "smith".
    for (int r = 0; r < rows_.RowCount(); ++r)
        if (Cell(cHelmName, r).trimmed().compare(helm.trimmed(), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool TResultsSession::AddBoat(const TNewBoat& boat)
{
    if (HelmExistsInResultsGrid(boat.helm)) {
        Q_EMIT problemFound(QStringLiteral("This Helm is already in the race - so NOT added"));
        return false;
    }
    // These eleven values fill the eleven placeholders in order. Empty crew and club are bound as
    // NULL, and the single-handed flag as 1 or 0.
    const QVariantList values = {
        Race().sEventName, Race().dDateTime.date(), Race().iRaceNumber, boat.series, boat.startPosition,
        boat.boatClass, boat.sailNumber, boat.helm, boat.singleHanded ? 1 : 0,
        boat.crew.isEmpty() ? QVariant() : QVariant(boat.crew), boat.club.isEmpty() ? QVariant() : QVariant(boat.club)};
    platform::DbError err;
    const bool ok = modules_.DBConnections.WithRetries(
        [&](platform::Connection& c) {
            c.execute(QStringLiteral(
                          "INSERT INTO tblracescoresheet (rcsEventName, rcsDate, rcsRaceNumber, rcsSeries, rcsStartPosition,"
                          " rcsClass, rcsSailNumber, rcsHelmName, rcsSingleHanded, rcsSignedOn, rcsStarted, rcsRetired,"
                          " rcsLap1, rcsLap2, rcsLap3, rcsLap4, rcsLap5, rcsLap6, rcsFinishTime, rcsPosition, rcsElapsed,"
                          " rcsCrewName, rcsClub, rcsLaps)"
                          " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 1, 1, 0, 0, 0, 0, 0, 0, 0, NULL, NULL, NULL, ?, ?, 0)"),
                      values);
        },
        nullptr, &err);
    if (!ok) {
        // A row with the same key is already there: 1062.
        Q_EMIT problemFound(err.code() == 1062 ? QStringLiteral("Cannot add new record, because it already exists!")
                                               : QStringLiteral("Cannot add new record: ") + err.message());
        return false;
    }
    // Reloading makes the new row appear in the grid; proUpdatedDB_ records that the database was
    // changed.
    Reload();
    proUpdatedDB_ = true;
    LogMsg(QStringLiteral(" *** NEW BOAT ADDED to: ") + Race().sEventName + QStringLiteral(",Race ") +
               QString::number(Race().iRaceNumber) + QStringLiteral(" Series=") + boat.series +
               QStringLiteral(", class=") + boat.boatClass + QStringLiteral(", SailNo.=") + boat.sailNumber +
               QStringLiteral(", Helm=") + boat.helm,
           0);
    return true;
}

QStringList TResultsSession::HelmNames()
{
    QStringList names;
    names.reserve(300);
    platform::DbRows rows;
    platform::DbError err;
    // Grouped rather than DISTINCT: the list is ordered by another column of the view.
    if (modules_.DBConnections.WithRetries(
            [&](platform::Connection& c) {
                rows = c.select(QStringLiteral("SELECT bpsHelmName FROM vwboatplacesearchnew"
                                               " GROUP BY bpsHelmName ORDER BY MIN(bpsSearch)"));
            },
            nullptr, &err)) {
        for (const auto& r : rows.rows)
            names << r[0].toString();
    } else {
        LogMsg(QStringLiteral("Load of boats for AddNewBoatForm failed: ") + err.message(), 0);
    }
    return names;
}

bool TResultsSession::ClassCanRace(const QString& cls) { return modules_.Programme.ClassCanRace(cls); }

bool TResultsSession::ClassHasYardstick(const QString& cls)
{
    platform::DbRows rows;
    // True only when the query succeeds and returns the class with a positive yardstick; a failed
    // query counts the same as no yardstick.
    return modules_.DBConnections.SelectWithRetries(QStringLiteral("SELECT clsName FROM tblclasses WHERE clsName = ? AND clsPYR > 0"),
                                                    {cls.trimmed()}, rows)
           && !rows.rows.empty();
}

bool TResultsSession::EligibleInfo(const QString& cls, std::vector<QStringList>& rows)
{
    return program_.EligibleInfo(Race().sEventName, cls, rows);
}

bool TResultsSession::DeleteHelm(int row)
{
    const QString sail = Cell(cSailNumber, row);
    // A row with no sail number or no helm name counts as deleted without touching the database,
    // so DeleteALLHelms passes over such rows.
    if (sail.trimmed().isEmpty() || Cell(cHelmName, row).trimmed().isEmpty())
        return true;
    // FindScoreTblRecord must find the row's record before the sail number is compared; a missing
    // record means failure.
    if (!FindScoreTblRecord(row))
        return false;
    // Only the boat the grid shows: a row whose sail number was changed meanwhile is left alone.
    if (modules_.ScoreSheet.cds_scoresheet.asString(QStringLiteral("rcsSailNumber")) != sail)
        return false;
    return modules_.ScoreSheet.DeleteScoreRecord();
}

bool TResultsSession::DeleteALLHelms()
{
    QString text = QStringLiteral("*** ALL helms for Event ") + Race().sEventName + QStringLiteral(", Race ") +
                   QString::number(Race().iRaceNumber);
    int failedAt = 0;
    // Deletes from the last row up and stops at the first failure. failedAt is 1-based, so a
    // failure on row index 4 is reported as row 5, and 0 means none failed.
    for (int r = rows_.RowCount() - 1; r >= 0; --r) {
        if (!DeleteHelm(r)) {
            failedAt = r + 1;
            break;
        }
    }
    if (failedAt == 0)
        text = QStringLiteral("*** ") + text + QStringLiteral("have been DELETED!");
    else
        text = QStringLiteral("*** ERROR DELETING ") + text + QStringLiteral(" problem at row ") + QString::number(failedAt);
    LogMsg(text, 1);
    Q_EMIT problemFound(text);
    // The grid is reloaded after success or failure, so it shows whatever was actually deleted.
    Reload();
    return failedAt == 0;
}

void TResultsSession::DeleteBoat(int row)
{
    // The checks run in order: a never-run race, an empty grid, then no selected row, each with
    // its own message.
    if (RaceStatus() == rsNotStarted) {
        Q_EMIT problemFound(kNeverRun);
        return;
    }
    if (rows_.RowCount() == 0) {
        Q_EMIT problemFound(QStringLiteral("No-one signed in, must add at least one helm first!"));
        return;
    }
    LogMsg(QStringLiteral(">>> User clicked Results \"Delete\" btn"), 3);
    if (row < 0) {
        Q_EMIT problemFound(QStringLiteral("Select the boat to delete first"));
        return;
    }
    const QString name = QStringLiteral("Helm ") + shownCell(cHelmName, row) + QStringLiteral(" with Sail ") +
                         shownCell(cSailNumber, row) + QLatin1Char(' ');
    const QString problem = QStringLiteral("Problem Updating details for ") + name + QStringLiteral("\n\r") +
                            QStringLiteral(": Cannot find matching data record ") + QStringLiteral("\n\r") +
                            QStringLiteral("(No action taken)");
    // The record is looked for before the officer is asked, so no question is asked about a boat
    // whose record cannot be found.
    if (!FindScoreTblRecord(row)) {
        Q_EMIT problemFound(problem);
        return;
    }
    if (officer_.Confirm(QStringLiteral("Delete ") + name + QStringLiteral(" from this race?"))) {
        if (DeleteHelm(row)) {
            const QString done = name + QStringLiteral("has been removed from this race");
            LogMsg(done, 3);
            Q_EMIT problemFound(done);
            proUpdatedDB_ = true;
        } else {
            LogMsg(problem, 1);
            Q_EMIT problemFound(problem);
        }
    }
    // Reloads whether the officer confirmed, declined or the deletion failed.
    Reload();
}

// =============================================================================================
// Manual races
// =============================================================================================

void TResultsSession::CloseSignOn()
{
    // Closes sign-in, tells the station with the message id miSignOnClosed offset by the race
    // number and no text, then ends the start sequence.
    modules_.RaceState.CloseSignIn();
    modules_.RaceState.Link().SetTxMsgRec(miSignOnClosed + modules_.RaceRecords.ThisRaceNum, QString());
    modules_.RaceState.DoRaceStartSeqEnded();
}

void TResultsSession::EnableShortButtons() { modules_.RaceState.EnableShortBtns(true); }

bool TResultsSession::TakeManualStartTimes(const QTime& firstFlight)
{
    // The timer is stopped before the flight start times are re-read, so the finish times of day
    // are recomputed from the new starts and the grid's finish display refreshed.
    modules_.RaceClock.StopRaceTimer();
    modules_.RaceState.UpdateFlightStartTimes();
    RecalcToDFinishTimes();
    Q_EMIT startTimesChanged();
    UpdateGridFinishDisplay();
    TRaceRecords& races = modules_.RaceRecords;
    // The race is marked as having actual starts, its note written to the races table, and the
    // working record copied into its slot.
    if (!races.ThisRace.HasActualStarts())
        races.ThisRace.SetActualStarts(true);
    races.updateTblRaces_RacNote(races.ThisRace);
    keepThisRace();
    // The timer is offered only to a race not yet finished; true is returned only when the officer
    // accepts and the timers are started.
    if (RaceStatus() < rsFinished && officer_.Confirm(QStringLiteral("Start Race Timer?"))) {
        StartTimersForManualRace(firstFlight);
        return true;
    }
    return false;
}

void TResultsSession::StartTimersForManualRace(const QTime& firstFlight)
{
    TRaceRecords& races = modules_.RaceRecords;
    TRaceModel& m = modules_.RaceModel;
    const QTime nowT = modules_.RaceClock.TimeOfDay();
    const int nowSecs = nowT.msecsSinceStartOfDay() / 1000;
    // Only flights 1 to 5 are set here; each flight with a start time gets the seconds from its
    // start to now as its elapsed time.
    for (int f = 1; f <= 5; ++f) {
        const QTime t = Race().aFlight_StartToD[std::size_t(f)];
        if (HasStartTime(t)) {
            modules_.RaceClock.SetFlightElapsed(f, nowSecs - t.msecsSinceStartOfDay() / 1000);
            m.CurActnMins = NoFurtherSignal;
        }
    }
    // The flights' elapsed times above are already set when a missing or future first-flight time
    // stops the rest.
    if (!firstFlight.isValid() || nowT < firstFlight) {
        Q_EMIT problemFound(QStringLiteral("first flight time is later than current time!\r(should be less than now!)"));
        return;
    }
    // Seconds since the first flight: at 10:15:30 with a first flight at 10:00:00, diff is 930.
    const int diff = nowSecs - firstFlight.msecsSinceStartOfDay() / 1000;
    // The race clock counts up from the seconds since the first flight's start: race control's
    // LED, the race time and what the sign-on station is sent all follow it from the next tick.
    TLedClock& led = m.LedLblRaceTime;
    led.CountingUp = true;
    led.TimeSecs = diff;
    led.Value = diff;
    led.Enabled = true;
    led.Visible = true;
    Q_EMIT manualRaceClockStarted(diff);
    // From diff 930, StartSecs is (930 + 10) % 60 = 40 and LoopCount starts there; RaceTime is
    // diff as a fraction of a day, 930 / 86400.
    m.StartSecs = (diff + 10) % 60;
    m.LoopCount = m.StartSecs;
    m.CountDownSecs = diff;
    m.RaceTime = diff / 86400.0;
    m.isStarted = true;
    m.CurActnMins = NoFurtherSignal;
    LogMsg(QStringLiteral("Results.actnFinishOnly_StartTimerExecute: setting All flight start times into DB"), 2);
    // The starts are known: the flights have started, so recording them takes effect.
    m.FlightHasStarted = true;
    bool stored = true;
    for (int f = 1; f <= 5; ++f) {
        if (!HasStartTime(Race().aFlight_StartToD[std::size_t(f)]))
            continue;
        // Race control's button of the flight takes part in the race from now on.
        m.BtnFlight[std::size_t(f)].Tag = f;
        TFlightRec& rec = modules_.RaceClock.FlightElapsed[std::size_t(f)];
        // Each flight with a start time has its elapsed time moved on by one second before its
        // start is stored.
        modules_.RaceClock.SetFlightElapsed(f, rec.fSecs + 1);
        // The store is called before `&& stored` is evaluated, so every flight is tried even after
        // one fails, and a single failure makes the warning below appear.
        stored = modules_.RaceState.SetStartFlightTime(Race().dDateTime.date().toString(QStringLiteral("yyyy-MM-dd")),
                                                  Race().sEventName, Race().iRaceNumber, f) && stored;
    }
    if (!stored)
        Q_EMIT problemFound(QStringLiteral("*** The flight start times could NOT all be recorded in the database (see "
                                           "the log). Note them down: the results need them."));
    m.NoTimings = false;
    // The timer starts only after the models and flights are set, and the race is then marked
    // automatic with actual starts and written back.
    modules_.RaceClock.StartRaceTimer();
    races.ThisRace.SetAuto(true);
    races.ThisRace.SetActualStarts(true);
    races.updateTblRaces_RacNote(races.ThisRace);
    keepThisRace();
    modules_.Sounds.SetWantFinishSounds(true);
    m.Changed();
    // Sign-on was closed before the clock ran: the station was sent no race time then, and counts
    // the time since the first start from now on.
    const int status = RaceStatus();
    if (status == rsInProgress || status == rsScoring)
        modules_.RaceState.TellSignOnRaceInProgress();
}

void TResultsSession::RecalcToDFinishTimes()
{
    // Rows with no elapsed time, or zero, keep their finish time.
    for (int r = 0; r < rows_.RowCount(); ++r) {
        const int elapsed = Row(r).elapsed.value_or(0);
        if (elapsed <= 0)
            continue;
        const int f = RowFlight(r);
        // A row with no flight, or a flight with an invalid start, is counted from midnight, so
        // its finish time of day is built from the elapsed seconds alone.
        const QTime start = f > 0 ? Race().aFlight_StartToD[std::size_t(f)] : QTime(0, 0);
        const QTime finish = FinishTimeOfDay(start.isValid() ? start : QTime(0, 0), elapsed);
        update(r, [&](TResultRow& row) { row.finishTime = finish; });
        // The new time is stored in the row first, then UpdateFinishTime handles that row.
        UpdateFinishTime(r);
    }
}

} // namespace results
