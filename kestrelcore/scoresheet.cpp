/*
 * Keeps one dataset on tblracescoresheet holding a single race's rows, chosen by event name, date
 * and race number. SetScoresheetToRace sets the query. OpenResultTblForRace reuses that query
 * while the race stays the same, refreshes it and reports the row count. Changes go back through
 * the dataset keyed on event, date, race, class and helm; when a write fails, the pending change
 * is dropped so the dataset matches the database. Two methods act on the table directly by SQL
 * instead of through the dataset.
 */
#include "kestrelcore/scoresheet.h"

#include "kestrelcore/dbconnections.h"
#include "shared/log.h"

namespace {

const QString kSelectRace = QStringLiteral(
    "SELECT rcsEventName, rcsDate, rcsRaceNumber, rcsSeries, rcsStartPosition, rcsClass, rcsSailNumber,"
    " rcsHelmName, rcsSingleHanded, rcsSignedOn, rcsStarted, rcsRetired, rcsLap1, rcsLap2, rcsLap3, rcsLap4,"
    " rcsLap5, rcsLap6, rcsFinishTime, rcsPosition, rcsElapsed, rcsCrewName, rcsClub, rcsLaps, rcsSignOnTime"
    " FROM tblracescoresheet WHERE rcsEventName = ? AND rcsDate = ? AND rcsRaceNumber = ?"
    " ORDER BY rcsEventName, rcsDate, rcsRaceNumber, rcsClass, rcsHelmName");

// Filled by the server; the dataset reads it but never writes it back.
const QString kServerFilled = QStringLiteral("rcsSignOnTime");

} // namespace

// Event, date, race, class and helm together name a row, and updates and deletes are keyed on
// them.
const QStringList TScoreSheet::KeyFields = {QStringLiteral("rcsEventName"), QStringLiteral("rcsDate"),
                                            QStringLiteral("rcsRaceNumber"), QStringLiteral("rcsClass"),
                                            QStringLiteral("rcsHelmName")};

TScoreSheet::TScoreSheet(TDBConnections& db, QObject* parent) : QObject(parent), db_(db)
{
    cds_scoresheet.setConnection(&db_.DB1);
    cds_scoresheet.setUpdateTable(QStringLiteral("tblracescoresheet"));
    cds_scoresheet.setKeyFields(KeyFields);
    cds_scoresheet.setReadOnlyFields({kServerFilled});
}

bool TScoreSheet::SetScoresheetToRace(const TRaceRecord& race)
{
    // A race number of 0 or less is refused and the dataset is left as it was.
    if (race.iRaceNumber <= 0) {
        LogMsg(QStringLiteral("Should not be zero, (ThisRace.iRaceNumber is ") + QString::number(race.iRaceNumber) +
                   QStringLiteral(")"),
               0);
        return false;
    }
    // The dataset is closed before the query changes; the remembered key lets OpenResultTblForRace
    // recognise the same race later.
    cds_scoresheet.close();
    eventName_ = race.sEventName;
    date_ = race.dDateTime.date();
    raceNumber_ = race.iRaceNumber;
    cds_scoresheet.setCommandText(kSelectRace);
    cds_scoresheet.setParams({eventName_, date_, raceNumber_});
    return true;
}

int TScoreSheet::OpenResultTblForRace(const TRaceRecord& race)
{
    // lastReadOk_ stays false until a refresh succeeds, including when the race is refused.
    lastReadOk_ = false;
    if (race.iRaceNumber <= 0) {
        LogMsg(QStringLiteral("Should not be zero, (ThisRace.iRaceNumber is ") + QString::number(race.iRaceNumber) +
                   QStringLiteral(")"),
               0);
        return 0;
    }
    // Whole values are compared: race 1 is not race 12.
    const bool same = cds_scoresheet.commandText() == kSelectRace && eventName_ == race.sEventName &&
                      raceNumber_ == race.iRaceNumber && date_ == race.dDateTime.date();
    // Only a different race or query sets the dataset up again; the same race is just refreshed.
    if (!same && !SetScoresheetToRace(race))
        return 0;
    lastReadOk_ = Refresh();
    // An inactive dataset gives 0, the same as a race with no rows; lastReadOk_ tells the two
    // apart.
    if (!cds_scoresheet.active())
        return 0;
    // The dataset is put on its first row before the count is returned.
    cds_scoresheet.first();
    return cds_scoresheet.recordCount();
}

bool TScoreSheet::Refresh()
{
    LogMsg(QStringLiteral("DS_scoresheetBeforeRefresh event"), 3);
    if (!db_.DoRefreshCDS(cds_scoresheet))
        return false;
    LogMsg(QStringLiteral("DS_scoresheetAfterRefresh event"), 3);
    return true;
}

bool TScoreSheet::DoUpdateScoreSheet()
{
    if (db_.DoUpdateCDS(cds_scoresheet))
        return true;
    const auto& errors = cds_scoresheet.lastApplyErrors();
    // The first apply error is logged when there is one, otherwise the connection's last error.
    LogMsg(QStringLiteral("*** Problem in DOUpdateScoresheet: ") +
               (errors.empty() ? db_.DB1.lastError().message() : errors.front().message()),
           1);
    return false;
}

// Writes the pending change at once; on failure shows it and drops the change from the dataset
// (which then holds what the database holds).
bool TScoreSheet::applyNow(const QString& what)
{
    if (DoUpdateScoreSheet())
        return true;
    const auto& errors = cds_scoresheet.lastApplyErrors();
    const QString message = errors.empty() ? db_.DB1.lastError().message() : errors.front().message();
    cds_scoresheet.cancelUpdates();
    Q_EMIT problemFound(what + message);
    return false;
}

bool TScoreSheet::DeleteScoreRecord()
{
    // There is nothing to delete on a closed or empty dataset; otherwise the current row is
    // deleted and written at once.
    if (!cds_scoresheet.active() || cds_scoresheet.isEmpty())
        return false;
    cds_scoresheet.deleteRecord();
    return applyNow(QStringLiteral("Error deleting record from scoresheet: "));
}

void TScoreSheet::SetAllSailorsToFlight1(const TRaceRecord& race)
{
    // Runs on DB1 directly, outside the dataset and without retries.
    db_.DB1.execute(QStringLiteral("UPDATE tblracescoresheet SET rcsStartPosition = 1"
                                   " WHERE rcsEventName = ? AND rcsDate = ? AND rcsRaceNumber = ?"),
                    {race.sEventName, race.sSQLDate, race.iRaceNumber});
}

int TScoreSheet::DeleteNullScoreRows()
{
    LogMsg(QStringLiteral("deleting NULL result rows"), 2);
    qint64 n = 0;
    platform::DbError error;
    const bool ok = db_.WithRetries(
        [&](platform::Connection& c) {
            // Deletes only today's rows of races whose tblraces status is finished, with no
            // position, elapsed time or finish time. n is the number removed; -1 is returned on
            // failure.
            n = c.execute(QStringLiteral(
                "DELETE s FROM tblracescoresheet s"
                " JOIN tblevents e ON e.evtName = s.rcsEventName"
                " JOIN tblraces r ON r.racEvent = e.evtID AND r.racDate = s.rcsDate AND r.racNumber = s.rcsRaceNumber"
                " WHERE s.rcsDate = CURDATE() AND r.racStatus = 'finished'"
                " AND s.rcsPosition IS NULL AND s.rcsElapsed IS NULL AND s.rcsFinishTime IS NULL"));
        },
        nullptr, &error);
    if (!ok) {
        LogMsg(QStringLiteral("EXCEPTION: in DeleteNullScoreRows, error is ") + error.message(), 1);
        return -1;
    }
    LogMsg(QStringLiteral("**** DM1.DeleteNullScoreRows returned ok n= ") + QString::number(n), 2);
    return int(n);
}
