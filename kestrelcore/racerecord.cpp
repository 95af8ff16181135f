/*
 * Implements the race record's status-string accessors and the database writes for the day's
 * races. TRaceRecord keeps its flags and status number as characters of sRacNote: at reads a
 * 1-based position and put writes one, padding the string first. TRaceRecords owns rows 1..10,
 * builds default rows and event hash strings, and writes single tblraces columns through db_. Each
 * write logs its outcome, and the failures the officer must know about are also sent out as
 * problemFound.
 */
#include "kestrelcore/racerecord.h"

#include "platform/os/clock.h"
#include "kestrelcore/dbconnections.h"
#include "platform/text/plaintext.h"
#include "shared/log.h"
#include "shared/msglink.h"
#include "shared/timeutils.h"

// ---- TRaceRecord ------------------------------------------------------------------------------

QChar TRaceRecord::at(int pos) const { return pos >= 1 && pos <= sRacNote.size() ? sRacNote.at(pos - 1) : QChar(); }

// Padding to six dots first means any position 1..6 can be written into a short or empty note:
// "A." becomes "A....." and put(5,'3') then gives "A...3.".
void TRaceRecord::put(int pos, char c)
{
    if (sRacNote.size() < 6)
        sRacNote = sRacNote.leftJustified(6, QLatin1Char('.'));
    sRacNote[pos - 1] = QLatin1Char(c);
}

void TRaceRecord::SetRaceStatus(int n)
{
    // Only the first character of the number is kept: 12 writes '1', and a negative number writes
    // '-', which GetRaceStatus reads back as 0.
    const QString digits = QString::number(n);
    put(5, digits.at(0).toLatin1());
}

int TRaceRecord::GetRaceStatus() const
{
    const QChar c = at(5);
    // A note shorter than five characters, or a non-digit at position 5, reads as status 0.
    return c >= QLatin1Char('0') && c <= QLatin1Char('9') ? c.digitValue() : 0;
}

bool StartTimeKnown(const QTime& t) { return t.isValid() && t.msecsSinceStartOfDay() > 0; }

bool TRaceRecord::FlightStartKnown(int n) const
{
    // Only flights 1..6 count; element 0 and any n past the array's end answer false.
    return n >= 1 && n < int(aFlight_StartToD.size()) && StartTimeKnown(aFlight_StartToD[std::size_t(n)]);
}

void TRaceRecord::LoadRacNote(const QString& stored, bool hasHandicapSeries)
{
    // Index 4 is position 5. Writing the status back through SetRaceStatus turns a non-digit into
    // '0', so "AT.-x." becomes "AT.-0." before position 3 is set to H or F.
    sRacNote = stored.size() == 6 ? stored : QStringLiteral("......");
    const QChar c = sRacNote.at(4);
    SetRaceStatus(c >= QLatin1Char('0') && c <= QLatin1Char('9') ? c.digitValue() : 0);
    SetHandicap(hasHandicapSeries);
}

// ---- TRaceRecords -----------------------------------------------------------------------------

TRaceRecords::TRaceRecords(TDBConnections& db, QObject* parent) : QObject(parent), db_(db) {}

void TRaceRecords::CreateDefaultRaceRecord(int iRaceNum)
{
    // A row outside 1..MaxRaceRecs leaves both the rows and ThisRaceNum unchanged.
    if (iRaceNum < 1 || iRaceNum > MaxRaceRecs)
        return;
    ThisRaceNum = iRaceNum;
    TRaceRecord& r = RaceRecs[std::size_t(iRaceNum)];
    const QDateTime now = platform::Now();
    r.dDateTime = QDateTime(now.date(), QTime(0, 0));
    r.iRaceNumber = iRaceNum;
    r.sEventName = QStringLiteral("(Unkown)");
    r.iPreRollMins = 9;
    // Half past the current hour for row 1, then 75 minutes apart; the hour wraps round the day.
    const int mins = now.time().hour() * 60 + 30 + 75 * (iRaceNum - 1);
    r.sStartTime = QTime((mins / 60) % 24, mins % 60).toString(QStringLiteral("hh:mm:ss")).left(5);
    r.sRacNote = QStringLiteral("A..-0.");
    for (auto& f : r.aFlights)
        f.clear();
    for (auto& t : r.aFlight_StartToD)
        t = QTime(0, 0);
    // ThisRace is a copy, so later changes to RaceRecs[iRaceNum] do not reach it, and the reverse
    // holds too.
    ThisRace = r;
}

QString TRaceRecords::Build_RaceRec_EventHashStr(int i)
{
    // Row 0, the unused element, is accepted here as well.
    if (i < 0 || i > MaxRaceRecs)
        return {};
    TRaceRecord& r = RaceRecs[std::size_t(i)];
    r.sEventHashStr = msglink::EventHashStr(r.sRaceName, r.sEventName, r.sStartTime);
    return r.sEventHashStr;
}

bool TRaceRecords::updateTblRaces_RacNote(const TRaceRecord& theRace)
{
    qint64 n = 0;
    const QString sql = QStringLiteral("UPDATE tblraces SET racNotes = ? WHERE racID = ?");
    // On the queued path the result is true before any row is written, so the zero-rows check
    // further down applies only to the direct statement.
    if (db_.RaceWork.Active()) {
        // The race second never waits for the server: the note is written in order by the queue.
        db_.RaceWork.Write(QStringLiteral("race status string ") + theRace.sRacNote,
                           [sql, params = QVariantList{theRace.sRacNote, theRace.iRacID}](platform::Connection& c, int) {
                               c.execute(sql, params);
                           });
        return true;
    }
    const bool ok = db_.RunTmpQry(sql, {theRace.sRacNote, theRace.iRacID}, n);
    // A statement that ran but matched no racID is only noted at level 3, yet the method still
    // returns false.
    if (ok && n == 0)
        LogMsg(QStringLiteral("NOTE: update tblRaces.RacNotes  returned 0 rows affected"), 3);
    if (!ok)
        LogMsg(QStringLiteral("*** ERROR - racNotes of ") + theRace.sRaceName + QStringLiteral(" (racID ") +
                   QString::number(theRace.iRacID) + QStringLiteral(") were NOT updated"),
               0);
    else
        LogMsg(QStringLiteral(" *** Updated DB racNotes for ") + theRace.sRaceName + QStringLiteral(" ") + theRace.sEventName +
                   QStringLiteral(" racID=") + QString::number(theRace.iRacID) + QStringLiteral(" to ") + theRace.sRacNote,
               3);
    return ok && n > 0;
}

int TRaceRecords::UpdateRaceAvLap(const TRaceRecord& race)
{
    const QString sql = QStringLiteral("UPDATE tblraces SET racAverageLapHandicap = ? WHERE racID = ? LIMIT 1");
    qint64 n = 0;
    // On failure the answer is -1. On success it is the count of changed rows, which may be 0.
    if (!db_.RunTmpQry(sql, {race.sRacAverageLapHandicap, race.iRacID}, n)) {
        const QString text = QStringLiteral("   Av Laps ") + QStringLiteral("NOT CHANGED:") + QStringLiteral(" for ") +
                             race.sRaceName + QStringLiteral(" to ") + QString::number(race.sRacAverageLapHandicap);
        LogMsg(text, 0);
        Q_EMIT problemFound(QStringLiteral("*** The average-lap setting of ") + platform::PlainInHtml(race.sRaceName) +
                            QStringLiteral(" could NOT be stored in the database (see the log)."));
        return -1;
    }
    LogMsg(QStringLiteral("   Av Laps ") + (n > 0 ? QStringLiteral("CHANGED: ") : QStringLiteral("NOT CHANGED:")) +
               QStringLiteral(" for ") + race.sRaceName + QStringLiteral(" to ") + QString::number(race.sRacAverageLapHandicap),
           3);
    return int(n);
}

bool TRaceRecords::UpdateRaceStartTime(const TRaceRecord& race)
{
    const QTime t = QTime::fromString(race.sStartTime, QStringLiteral("hh:mm"));
    qint64 n = 0;
    // Text that does not parse as two-digit "hh:mm", such as "9:05", is reported like a failed
    // statement. A valid time is stored with ":00" seconds.
    if (!t.isValid()
        // The programme keeps the order the race first had (the time it was scheduled for), so the
        // race keeps its row and what is sent and noted for it after a restart.
        || !db_.RunTmpQry(QStringLiteral("UPDATE tblraces SET racScheduledTime = COALESCE(racScheduledTime, racStartTime),"
                                         " racStartTime = ? WHERE racID = ? LIMIT 1"),
                          {t.toString(QStringLiteral("hh:mm:ss")), race.iRacID}, n)) {
        LogMsg(QStringLiteral("*** Start time of ") + race.sEventName + QStringLiteral(" ") + race.sRaceName +
                   QStringLiteral(" NOT stored: ") + race.sStartTime,
               0);
        Q_EMIT problemFound(QStringLiteral("*** The new start time of ") + platform::PlainInHtml(race.sRaceName) +
                            QStringLiteral(" could NOT be stored in the database (see the log): after a restart the "
                                           "old time would be shown."));
        return false;
    }
    LogMsg(QStringLiteral("   Start time of ") + race.sEventName + QStringLiteral(" ") + race.sRaceName +
               QStringLiteral(" stored: ") + race.sStartTime,
           2);
    return true;
}

bool TRaceRecords::SetPursuit(TRaceRecord& race, bool flag)
{
    race.iRacIsPursuit = flag ? 1 : 0;
    const QString sql = QStringLiteral("UPDATE tblraces SET racIsPursuit = ? WHERE racID = ?");
    qint64 n = 0;
    // A statement that succeeds but changes no row is treated as a failure, and is logged and
    // reported as one.
    if (db_.RunTmpQry(sql, {race.iRacIsPursuit, race.iRacID}, n) && n > 0) {
        LogMsg(QStringLiteral("Updated OK: ") + QStringLiteral("race pursuit state ") + QString::number(race.iRacID) +
                   QStringLiteral(" Query = ") + sql,
               3);
        return true;
    }
    LogMsg(QStringLiteral("*** ERROR - Race Pursuit state was NOT updated. Query = ") + sql, 0);
    Q_EMIT problemFound(QStringLiteral("*** The pursuit setting of ") + platform::PlainInHtml(race.sRaceName) +
                        QStringLiteral(" could NOT be stored in the database (see the log)."));
    return false;
}

bool TRaceRecords::RaceIsAbandoned(const TRaceRecord& race, QString* userMsg)
{
    // Reads only the status string, so it needs no database and can be called statically.
    const bool abandoned = race.GetRaceStatus() == rsAbandoned;
    if (abandoned && userMsg)
        *userMsg = QStringLiteral("This race is ABANDONED - No results are expected. (Restart the race if necessary)");
    return abandoned;
}

void TRaceRecords::LogRaceStatusDescription()
{
    static const char* const lines[] = {
        "    Race status string (tblraces.racNotes), one character per position:",
        "      1: A = automatic start, M = manual start, . = start type not chosen",
        "      2: T = finishes as time of day, E = finishes as elapsed time",
        "      3: H = handicap series, F = fleet racing only",
        "      4: S = actual flight start times known, - = not known",
        "      5: race status number 0..9",
        "      6: spare (.)",
        "    Race status numbers: 0 Not Started, 1 Selected, 2 Ready (sign-on open), 3 Started,",
        "      4 In Progress, 5 (Manual) Scoring, 6 Finished, 7 Abandoned, 8 Postponed, 9 Unknown",
    };
    for (const char* l : lines)
        LogMsg(QString::fromLatin1(l), 1);
}

QString TRaceRecords::RaceTblStatus(const TRaceRecord& race)
{
    platform::DbRows rows;
    // A failed query and a race with no row both give an empty string, so the caller cannot tell
    // them apart.
    if (!db_.SelectWithRetries(QStringLiteral("SELECT racStatus FROM tblraces WHERE racID = ?"), {race.iRacID}, rows)
        || rows.empty())
        return QString();
    return rows.rows[0][0].toString();
}
