/*
 * Keeps the race sheet of the current race in the cached data set cds_scoresheet on the shared DB1
 * connection. Sign-ons, withdrawals and changes are written as direct statements under the
 * session's WithRetries rule, and the set is read again afterwards. The event comes from
 * races_.ThisRace; in event mode (EventSignInAllRaces) the race number and date come from the race
 * index. Before an insert, flightOf finds the start position from the eligible-classes view, or
 * from a default built from the race's flights. Class checks use the shared slRaceClasses, which
 * is loaded when it is empty. Helm messages go out through the problem signal, and NoAnswer()
 * picks between "did not answer" texts and other error texts.
 */
#include "signon/core/racelist.h"

#include "shared/dbsession.h"
#include "platform/text/plaintext.h"
#include "shared/log.h"
#include "shared/timeutils.h"
#include "signon/core/racerecord.h"
#include "signon/core/settings.h"
#include "signon/core/texts.h"

#include <QLocale>
#include <algorithm>

namespace plover {

namespace {
// Three placeholders: event name, date and race number, bound in that order from listParams_.
const QString kSelectRace = QStringLiteral(
    "SELECT rcsEventName, rcsDate, rcsRaceNumber, rcsSeries, rcsStartPosition, rcsClass, rcsSailNumber, "
    "rcsHelmName, rcsCrewName, rcsClub, rcsSingleHanded, rcsSignedOn, rcsStarted, rcsSignOnTime "
    "FROM tblracescoresheet WHERE rcsEventName = ? AND rcsDate = ? AND rcsRaceNumber = ?");

// An empty text is stored as NULL; insertRow uses it for crew and club.
QVariant textOrNull(const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); }
} // namespace

TRaceList::TRaceList(TDBSession& session, platform::Connection& db1, TPloverSettings& settings, TRaceRecords& races,
                     QStringList& raceClasses, QObject* parent)
    : QObject(parent), cds_scoresheet(&db1), slRaceClasses(raceClasses), session_(session), db1_(db1),
      settings_(settings), races_(races)
{
    cds_scoresheet.setCommandText(kSelectRace);
    cds_scoresheet.setUpdateTable(QStringLiteral("tblracescoresheet"));
    // These five columns identify a row for the set's updates. The sail number is not among them,
    // so one helm in one class can have only one row per race.
    cds_scoresheet.setKeyFields({QStringLiteral("rcsEventName"), QStringLiteral("rcsDate"),
                                 QStringLiteral("rcsRaceNumber"), QStringLiteral("rcsClass"),
                                 QStringLiteral("rcsHelmName")});
    // The sign-on time is never written back from the set.
    cds_scoresheet.setReadOnlyFields({QStringLiteral("rcsSignOnTime")});
}

TRaceRecord& TRaceList::race() const { return races_.ThisRace; }

bool TRaceList::EventMode() const { return settings_.EventSignInAllRaces; }

// Event mode takes the number from the race index; otherwise it comes from ThisRace.
int TRaceList::OpRaceNumber() const { return EventMode() ? races_.getNdxRaceNumber() : race().iRaceNumber; }

QDate TRaceList::OpRaceDate(bool keyDate) const
{
    // Callers that write or match rows pass keyDate; with TrainingSystem on they use ThisRace's
    // date even in event mode.
    if (!EventMode() || (keyDate && settings_.TrainingSystem))
        return race().dDateTime;
    return races_.getNdxRaceDate();
}

// ---- the race list ------------------------------------------------------------------------------

bool TRaceList::RaceSheetTbl_SetQueryToThisRace()
{
    // Built in the order of kSelectRace's placeholders.
    const QVariantList params{race().sEventName, SQLDate(OpRaceDate()), OpRaceNumber()};
    // With the same race already open, the set is only refreshed, not closed and reopened.
    if (cds_scoresheet.active() && params == listParams_) {
        if (DoUpdateScoreSheet())
            return true;
        // Only a refresh that failed without an answer is reported here; the rows already shown
        // stay.
        if (NoAnswer())   // the rows shown stay; the helm is told why nothing more happens
            Q_EMIT problem(kDatabaseDidNotAnswer);
        return false;
    }
    LogMsg(QStringLiteral("    DM1.RaceSheetTbl_SetQueryToThisRace( ") + race().sEventName + QStringLiteral(", ")
               + SQLDate(OpRaceDate()) + QStringLiteral(", Race ") + QString::number(OpRaceNumber()),
           0);
    // Closed first, so RaceSheetTbl_OpenDSets finds the set inactive and opens it with the new
    // parameters.
    cds_scoresheet.close();
    cds_scoresheet.setParams(params);
    // Stored before opening and cleared on failure, so the next call opens again instead of
    // refreshing a set that never opened.
    listParams_ = params;
    if (RaceSheetTbl_OpenDSets())
        return true;
    listParams_.clear();
    Q_EMIT problem(NoAnswer() ? kDatabaseDidNotAnswer : QStringLiteral("Problem changing RaceSheet to ThisRace[]"));
    LogMsg(QStringLiteral("*** PROBLEM *** opening RaceSheet for ThisRace[]"), 1);
    return false;
}

bool TRaceList::RaceSheetTbl_OpenDSets()
{
    // a closed connection is opened by the retry rule (a lost one), once
    if (!cds_scoresheet.active())
        session_.DoRefreshCDS(cds_scoresheet, db1_);
    LogMsg(QStringLiteral("    DM1.RaceSheetTbl_OpenDSets:: cds_scoresheet is ")
               + (cds_scoresheet.active() ? QStringLiteral("Active! ") : QStringLiteral("NOT active and SHOULD BE!. ")),
           2);
    // The result is whether the set is active after the attempt; a failed open is only logged
    // here.
    return cds_scoresheet.active();
}

bool TRaceList::RaceSheetTbl_Exists(const QString& sClass, const QString& sSailNum, const QString& sHelm)
{
    bool found = false;
    // A set that cannot be opened gives false, the same as no matching row.
    if (cds_scoresheet.active() || RaceSheetTbl_OpenDSets())
        found = cds_scoresheet.locate({QStringLiteral("rcsClass"), QStringLiteral("rcsHelmName")}, {sClass, sHelm});
    LogMsg(QStringLiteral("RaceSheetTbl_Exists() is ") + (found ? QStringLiteral("TRUE") : QStringLiteral("FALSE"))
               + QStringLiteral(" for details:") + race().sEventName + QLatin1Char(',')
               + SQLDate(OpRaceDate(true)) + QLatin1Char(',') + QString::number(OpRaceNumber()) + QLatin1Char(',')
               + sClass + QLatin1Char(',') + sHelm + QLatin1Char(','),
           4);
    Q_UNUSED(sSailNum);
    return found;
}

TWriteOutcome TRaceList::RaceSheetTbl_Add(const TEntry& e)
{
    if (RaceSheetTbl_Exists(e.Class, e.SailNum, e.Helm))
        return {TWriteResult::Exists, {}, {}};
    // The list could not be read because the server gave no answer: nothing is tried.
    if (!cds_scoresheet.active() && NoAnswer())
        return {TWriteResult::NoAnswer, {}, {}};   // the helm was told when the list was read
    // RaceSheetTbl_Change checks for the row again before inserting.
    return RaceSheetTbl_Change(true, e);
}

TWriteOutcome TRaceList::failedWrite(const platform::DbError& err, const QString& text) const
{
    // Without an answer the helm gets the general "did not answer" text, whatever the caller's
    // text was; the server message stays in the second field.
    if (NoAnswer())
        return {TWriteResult::NoAnswer, err.message(), kDatabaseDidNotAnswer};
    return {TWriteResult::Failed, err.message(), text};
}

QString TRaceList::warnText(const QString& cls, int flight) const
{
    return QStringLiteral("PROBLEM! Either ") + cls + QStringLiteral(" is not able to sail in ") + QStringLiteral("\n\r")
           + race().sEventName + QStringLiteral(", Race ") + QString::number(OpRaceNumber()) + QStringLiteral("\n\r")
           + QStringLiteral(" OR the PRO has disabled flight ") + QString::number(flight) + QStringLiteral("\n\r")
           + QStringLiteral("(Please advise the PRO)");
}

TRaceList::EligibleHold::EligibleHold(TRaceList& rl, const QString& event, const QString& cls, const cesInfo& info)
    : rl_(rl)
{
    // While this object lives, flightOf reuses `info` for the held event and class instead of
    // querying for each race, and warns once.
    rl_.held_ = true;
    // Reset so each new hold warns once again.
    rl_.heldWarned_ = false;
    rl_.heldEvent_ = event;
    rl_.heldClass_ = cls;
    rl_.heldInfo_ = info;
}

TRaceList::EligibleHold::~EligibleHold()
{
    // Only the flag and the rows are cleared; heldWarned_ is reset by the next hold.
    rl_.held_ = false;
    rl_.heldInfo_.clear();
}

int TRaceList::flightOf(const TEntry& e, bool warn)
{
    int f = 0;
    bool matched = false;
    // Held rows are used only for the same event as ThisRace and the same class ignoring case; any
    // other class is read from the database.
    const bool useHeld = held_ && heldEvent_ == race().sEventName && heldClass_.compare(e.Class, Qt::CaseInsensitive) == 0;
    cesInfo fetched;
    const TEligibleRead read =
        useHeld ? TEligibleRead::Found : getEligibleInfoForEventAndClass(race().sEventName, e.Class, fetched);
    const cesInfo& info = useHeld ? heldInfo_ : fetched;
    if (read == TEligibleRead::NoAnswer || read == TEligibleRead::Failed)
        return -1;   // told already; a flight guessed without the class's rows would be wrong
    // NotFound skips the loop, so f stays 0 and no row matched.
    if (read == TEligibleRead::Found) {
        // The first matching row wins. The rows are ordered by preference, highest first, so the
        // most preferred flight is taken.
        for (const cesRow& row : info) {
            // names compared as the server compares them: "GP 14" and "Gp 14" are one class
            if (row.value(cesSeries).compare(e.Series, Qt::CaseInsensitive) == 0
                && row.value(cesClass).compare(e.Class, Qt::CaseInsensitive) == 0) {
                f = row.value(cesStartPosition).toInt();
                matched = true;
                break;
            }
        }
    }
    // The flight must lie in 1..6 and be set in ThisRace. For example, f = 3 with aFlights[3]
    // empty is unknown and warns.
    const bool flightKnown = f >= 1 && f <= 6 && !race().aFlights[size_t(f)].isEmpty();
    if (warn && (!matched || !flightKnown)) {
        const QString text = warnText(e.Class, f);
        LogMsg(text, 1);
        if (!(useHeld && heldWarned_))   // the helm is told once, not once per race
            Q_EMIT problem(text);
        // Inside a hold the first warning sets this, so later races of the hold do not emit again.
        // Outside a hold it stays false and every call emits.
        heldWarned_ = useHeld;
    }
    // 0 or an unset flight is still returned after the warning; callers fail only on a negative
    // value.
    return f;
}

bool TRaceList::insertRow(platform::Connection& c, const TEntry& e, int raceNumber, const QDate& date, int flight)
{
    // Signed on and started are both written as 1. The start position is at least 1, so f = 0 is
    // stored as 1. Errors arrive as exceptions; the result is always true.
    c.execute(QStringLiteral("INSERT INTO tblracescoresheet (rcsEventName, rcsDate, rcsRaceNumber, rcsSeries, "
                             "rcsStartPosition, rcsClass, rcsSailNumber, rcsHelmName, rcsCrewName, rcsClub, "
                             "rcsSingleHanded, rcsSignedOn, rcsStarted) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, 1)"),
              {race().sEventName, date, raceNumber, e.Series, qMax(flight, 1), e.Class, e.SailNum, e.Helm,
               textOrNull(e.Crew), textOrNull(e.Club), e.SingleH ? 1 : 0});
    return true;
}

TWriteOutcome TRaceList::RaceSheetTbl_Change(bool lAppend, const TEntry& e)
{
    if (lAppend && RaceSheetTbl_Exists(e.Class, e.SailNum, e.Helm)) {
        LogMsg(QStringLiteral("   INFO: DM1.RaceSheetTbl_Change(Append=true) but Class/Sail/Helm exists already so Exiting"), 0);
        return {TWriteResult::Exists, {}, {}};
    }
    // With the warning on, the helm is told when no flight matches; a negative result means the
    // eligible rows could not be read.
    const int f = flightOf(e, true);
    if (f < 0)
        return {NoAnswer() ? TWriteResult::NoAnswer : TWriteResult::Failed, {}, {}};
    // Taken outside the step, so every retry writes the same key.
    const int raceNumber = OpRaceNumber();
    const QDate date = OpRaceDate(true);
    platform::DbError err;
    bool duplicateOnly = false;
    // Captured by reference, so it survives from one attempt to the next.
    bool answerLost = false;
    const bool ok = session_.WithRetries(
        [&](platform::Connection& c) {
            try {
                insertRow(c, e, raceNumber, date, f);
            } catch (const platform::DbError& x) {
                if (x.code() != kDuplicateKeyError) {
                    answerLost = answerLost || x.isLostConnection();
                    throw;
                }
                // The same key again. After an attempt whose answer was lost it is that attempt's
                // row (the server wrote it before the connection went): the entry is written once.
                // Otherwise another station wrote it; a second attempt cannot change that.
                if (!answerLost) {
                    // Only a duplicate on an attempt that followed no lost answer is a refusal.
                    // The step returns normally, so WithRetries reports ok and this flag carries
                    // the refusal. After a lost answer, for example a first attempt lost and a
                    // second attempt duplicate, the entry counts as added.
                    duplicateOnly = true;
                    err = x;
                }
            }
        },
        db1_, &err);
    if (ok && !duplicateOnly) {
        LogMsg(QStringLiteral("-- DM1.RaceSheetTbl ADDED: ") + QStringLiteral("Date ")
                   + QLocale().toString(date, QLocale::ShortFormat) + QStringLiteral(", ") + race().sEventName
                   + QStringLiteral(", Race ") + QString::number(raceNumber) + QStringLiteral(", ") + e.Helm
                   + QStringLiteral(", ") + e.SailNum + QStringLiteral(", ") + e.Class + QStringLiteral(", Series:")
                   + e.Series + QStringLiteral(", StartPos:") + QString::number(f) + QStringLiteral(", Crew:") + e.Crew
                   + QStringLiteral(", Club:") + e.Club,
               3);
        return {};
    }
    // Built for every failure; for a duplicate it is replaced below.
    TWriteOutcome out = failedWrite(err, QStringLiteral("Oops: ERROR adding to RaceList TABLE:") + err.message());
    LogMsg(QStringLiteral("Error adding to Scoresheet:") + out.error, 0);
    if (duplicateOnly)
        out = {TWriteResult::Duplicate, err.message(),
               QStringLiteral("Oops: ERROR adding to RaceList TABLE:") + QStringLiteral("<br>") + platform::PlainInHtml(e.Helm)
                   + QStringLiteral(" (") + platform::PlainInHtml(e.Class) + QStringLiteral(") is already signed on for race ")
                   + QString::number(raceNumber) + QStringLiteral(" - signed on at another station?")};
    return out;
}

TWriteOutcome TRaceList::RaceSheetTbl_Delete(const QString& sClass, const QString& sSailNum, const QString& sHelm)
{
    if (!RaceSheetTbl_Exists(sClass, sSailNum, sHelm))
        return {!cds_scoresheet.active() && NoAnswer() ? TWriteResult::NoAnswer : TWriteResult::NotFound, {}, {}};
    LogMsg(QStringLiteral("   - RaceSheetTbl Delete: ") + sHelm + QLatin1Char(',') + sClass + QLatin1Char(' ') + sSailNum, 1);
    // the row as the list holds it: its stored key values
    const QString cls = cds_scoresheet.asString(QStringLiteral("rcsClass"));
    const QString helm = cds_scoresheet.asString(QStringLiteral("rcsHelmName"));
    qint64 n = 0;
    platform::DbError err;
    const bool ok = session_.WithRetries(
        [&](platform::Connection& c) {
            n = c.execute(QStringLiteral("DELETE FROM tblracescoresheet WHERE rcsEventName = ? AND rcsDate = ? "
                                         "AND rcsRaceNumber = ? AND rcsClass = ? AND rcsHelmName = ?"),
                          {race().sEventName, OpRaceDate(true), OpRaceNumber(), cls, helm});
        },
        db1_, &err);
    // A successful statement that deleted nothing, e.g. after another station removed the row,
    // reports NotFound.
    TWriteOutcome out{ok && n > 0 ? TWriteResult::Written : TWriteResult::NotFound, {}, {}};
    if (!ok) {
        out = failedWrite(err, QStringLiteral("DataBase Error - Cannot delete from RaceSheet Table:") + err.message());
        LogMsg(out.text, 0);
    }
    // After no answer the list is not read again; the rows shown stay.
    if (out.result != TWriteResult::NoAnswer)
        DoUpdateScoreSheet();
    return out;
}

TWriteOutcome TRaceList::RaceSheetTbl_SetSingleHanded(const QString& sClass, const QString& sSailNum,
                                                      const QString& sHelm, bool singleH, bool clearCrew, bool matchSail)
{
    qint64 n = 0;
    platform::DbError err;
    // Bound in placeholder order: the flag first, then the five WHERE keys, then the sail number
    // only when its clause is added.
    QVariantList params{singleH ? 1 : 0, race().sEventName, OpRaceDate(true), OpRaceNumber(), sClass, sHelm};
    if (matchSail)
        params << sSailNum;
    const bool ok = session_.WithRetries(
        [&](platform::Connection& c) {
            // Clearing the crew adds a literal NULL and no parameter, so the parameter list stays
            // in step.
            n = c.execute(QStringLiteral("UPDATE tblracescoresheet SET rcsSingleHanded = ?")
                              + (clearCrew ? QStringLiteral(", rcsCrewName = NULL") : QString())
                              + QStringLiteral(" WHERE rcsEventName = ? AND rcsDate = ? AND rcsRaceNumber = ? "
                                               "AND rcsClass = ? AND rcsHelmName = ?")
                              + (matchSail ? QStringLiteral(" AND rcsSailNumber = ?") : QString()),
                          params);
        },
        db1_, &err);
    TWriteOutcome out{ok && n > 0 ? TWriteResult::Written : TWriteResult::NotFound, {}, {}};
    if (!ok) {
        out = failedWrite(err, QStringLiteral("DataBase Error - Cannot change the RaceSheet Table:") + err.message());
        LogMsg(out.text, 0);
    }
    if (out.result != TWriteResult::NoAnswer)
        DoUpdateScoreSheet();
    return out;
}

TWriteOutcome TRaceList::RaceSheetTbl_ReplaceEntry(const QString& oldClass, const QString& oldHelm, const TEntry& e,
                                                   const std::vector<TRaceKey>& raceKeys)
{
    // One start position, from ThisRace's flights, is written for every race in raceKeys.
    const int f = flightOf(e, true);
    if (f < 0)
        return {NoAnswer() ? TWriteResult::NoAnswer : TWriteResult::Failed, {}, {}};
    platform::DbError err;
    bool duplicate = false;
    const bool ok = session_.WithRetries(
        [&](platform::Connection& c) {
            // The deletes and inserts for all races commit together or not at all.
            c.execute(QStringLiteral("START TRANSACTION"));
            try {
                for (const TRaceKey& k : raceKeys) {
                    // With no old helm, rows are only inserted.
                    if (!oldHelm.isEmpty())
                        c.execute(QStringLiteral("DELETE FROM tblracescoresheet WHERE rcsEventName = ? AND rcsDate = ? "
                                                 "AND rcsRaceNumber = ? AND rcsClass = ? AND rcsHelmName = ?"),
                                  {race().sEventName, k.date, k.number, oldClass, oldHelm});
                    insertRow(c, e, k.number, k.date, f);
                }
                c.execute(QStringLiteral("COMMIT"));
            } catch (const platform::DbError& x) {
                // A duplicate key from any race rolls back the whole change, including deletes
                // already made.
                duplicate = x.code() == kDuplicateKeyError;
                try {
                    c.execute(QStringLiteral("ROLLBACK"));
                } catch (const platform::DbError&) {
                    // a lost connection rolls back by itself
                }
                if (duplicate) {
                    err = x;
                    // The step ends normally, so WithRetries reports ok; `duplicate` carries the
                    // refusal.
                    return;   // trying again gives the same refusal
                }
                // Any other error is rethrown, so WithRetries can reconnect and run the whole
                // transaction again.
                throw;
            }
        },
        db1_, &err);
    TWriteOutcome out;
    if (!ok || duplicate) {
        out = failedWrite(err, QStringLiteral("Problem Signing in new details: ") + platform::PlainInHtml(err.message())
                                   + QStringLiteral("<br>(your old entry is unchanged)"));
        if (duplicate)
            out.result = TWriteResult::Duplicate;
        LogMsg(out.text, 0);
    } else {
        LogMsg(QStringLiteral("-- DM1.RaceSheetTbl CHANGED: ") + oldClass + QLatin1Char('/') + oldHelm
                   + QStringLiteral(" -> ") + BoatDescription(e.Class, e.SailNum, e.Helm, e.SingleH, QString::number(f),
                                                              e.Series, e.Club, e.Crew)
                   + QStringLiteral(" in ") + QString::number(raceKeys.size()) + QStringLiteral(" race(s)"),
               2);
    }
    if (out.result != TWriteResult::NoAnswer)
        DoUpdateScoreSheet();
    return out;
}

bool TRaceList::DoUpdateScoreSheet()
{
    // every write above reaches the database at once; what is left is to read the list again
    return session_.DoRefreshCDS(cds_scoresheet, db1_);
}

std::vector<TRaceListRow> TRaceList::Rows()
{
    std::vector<TRaceListRow> rows;
    // Without an open set there are no rows.
    if (!cds_scoresheet.active())
        return rows;
    // Record numbers start at 1. Walking the rows moves the set's current record.
    for (int recNo = 1; recNo <= cds_scoresheet.recordCount(); ++recNo) {
        cds_scoresheet.setRecNo(recNo);
        const platform::ClientDataSet& c = cds_scoresheet;
        // A NULL sign-on time becomes an invalid QDateTime.
        const QVariant t = c.fieldValue(QStringLiteral("rcsSignOnTime"));
        rows.push_back({c.asString(QStringLiteral("rcsClass")), c.asString(QStringLiteral("rcsSailNumber")),
                        c.asString(QStringLiteral("rcsHelmName")), c.asString(QStringLiteral("rcsCrewName")),
                        c.asString(QStringLiteral("rcsClub")), c.asString(QStringLiteral("rcsSeries")),
                        int(c.asInteger(QStringLiteral("rcsStartPosition"))),
                        c.asInteger(QStringLiteral("rcsSingleHanded")) != 0,
                        t.isValid() ? t.toDateTime() : QDateTime()});
    }
    // Rows are sorted by sign-on time; stable, so equal times keep the set's order.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const TRaceListRow& a, const TRaceListRow& b) { return a.SignOnTime < b.SignOnTime; });
    // An empty series is filled in only for display, not written back.
    for (TRaceListRow& row : rows)
        if (row.Series.isEmpty())
            row.Series = shownSeries(row.Class, row.StartPosition);
    return rows;
}

QString TRaceList::shownSeries(const QString& cls, int startPosition)
{
    QString series;
    // `series` starts empty, so BoatClass_to_FlightNum may choose the junior flight.
    const int flight = BoatClass_to_FlightNum(cls, series);
    // The class has a flight of its own, and its series is the class name.
    if (series == cls)
        return series;
    // A handicap fallback, or the first flight's name, is shown as an empty series.
    if (series != QStringLiteral("Junior"))
        return QString();
    // a junior class started in a handicap flight sails the handicap series
    const bool handicapFlight = startPosition != flight && startPosition >= 1 && startPosition <= 6
                                && race().aFlights[size_t(startPosition)].contains(QStringLiteral("Handicap"));
    return handicapFlight ? QStringLiteral("Handicap") : QStringLiteral("Junior");
}

std::vector<TRaceListRow> TRaceList::CurrentRows()
{
    // In event mode the race index is aligned to the single race before the query parameters are
    // built.
    if (EventMode())
        races_.syncRaceNdxToSingleRace();
    // The result is not checked; Rows returns whatever set is active, or nothing.
    RaceSheetTbl_SetQueryToThisRace();
    return Rows();
}

std::vector<TRaceListRow> TRaceList::RefreshRaceList()
{
    if (!cds_scoresheet.active())
        RaceSheetTbl_OpenDSets();
    else if (!DoUpdateScoreSheet())
        LogMsg(QStringLiteral("*** PROBLEM Refreshing Racelist, ") + db1_.lastError().message(), 1);
    return CurrentRows();
}

// ---- flights, series and classes ----------------------------------------------------------------

int TRaceList::BoatClass_to_FlightNum(const QString& sClassIn, QString& sSeries) const
{
    QString sClass = sClassIn;
    QString c = sClass.toUpper();
    // Any class whose name contains ILCA, ignoring case, is matched as plain "ILCA".
    if (c.contains(QStringLiteral("ILCA"))) {
        sClass = QStringLiteral("ILCA");
        c = sClass;
    }
    // h, j and k keep the last flight, from 1 to 6, whose text names a handicap flight, a junior
    // flight and the class.
    int h = 0, j = 0, k = 0;
    const auto& flights = race().aFlights;
    for (int f = 1; f <= 6; ++f) {
        const QString t = flights[size_t(f)].toUpper();
        if (t.isEmpty())
            continue;
        if (t.contains(QStringLiteral("HANDICAP")))
            h = f;
        if (t.contains(QStringLiteral("JUNIOR")))
            j = f;
        // A substring test on upper-cased text: class "Solo" matches flight text "SOLO,FINN".
        if (!c.isEmpty() && t.contains(c))
            k = f;
    }
    int result;
    // The class's own flight comes first. The junior flight is next, only for a junior class when
    // the caller's series is empty or "Junior". Otherwise the handicap flight is used.
    if (k > 0) {
        sSeries = sClass;
        result = k;
    } else if (j > 0 && const_cast<TRaceList*>(this)->IsJuniorClass(sClass)
               && (sSeries.isEmpty() || sSeries == QStringLiteral("Junior"))) {
        sSeries = QStringLiteral("Junior");
        result = j;
    } else {
        sSeries = QStringLiteral("Handicap");
        result = h;
    }
    // No flight was found, not even a handicap one. The first set flight is used, with series as
    // the text before its first comma. For example, flights[2] = "Solo,Finn" gives 2 and "Solo".
    // With no flights set at all, the result is 1 and an empty series.
    if (result == 0) {
        for (int f = 1; f <= 6; ++f) {
            const QString& t = flights[size_t(f)];
            if (!t.isEmpty()) {
                sSeries = t.section(QLatin1Char(','), 0, 0);
                return f;
            }
        }
        sSeries.clear();
        return 1;
    }
    return result;
}

bool TRaceList::Is_ILCA_Class(const QString& a, const QString& b)
{
    // True only when both names contain ILCA, ignoring case.
    return a.toUpper().contains(QStringLiteral("ILCA")) && b.toUpper().contains(QStringLiteral("ILCA"));
}

bool TRaceList::IsJuniorClass(const QString& sClass)
{
    // Loaded once, when the junior list is still empty.
    if (settings_.gsJuniorClasses.isEmpty())
        SetAdoptedAndJuniorClassesFromDB();
    // A substring test on the comma-joined list, ignoring case: "ILCA" counts if any listed junior
    // name contains it.
    return !sClass.isEmpty() && settings_.gsJuniorClasses.toUpper().contains(sClass.toUpper());
}

bool TRaceList::SetAdoptedAndJuniorClassesFromDB()
{
    // Both lists already loaded: nothing is read.
    if (!gsAdoptedClasses.isEmpty() && !settings_.gsJuniorClasses.isEmpty())
        return true;
    platform::DbRows rows;
    // An empty result counts as failure, as does an error.
    if (!session_.WithRetries(
            [&](platform::Connection& c) {
                rows = c.select(QStringLiteral("SELECT c.clsName, a.aclFull, a.aclJunior FROM tbladoptedclasses a "
                                               "JOIN tblclasses c ON a.aclClass = c.clsID ORDER BY c.clsName"));
            },
            db1_)
        || rows.empty()) {
        LogMsg(QStringLiteral("*** ERROR *** Could not load Adopted Classes from DB"), 0);
        return false;
    }
    QStringList adopted, junior;
    for (const platform::DbRow& r : rows.rows) {
        const QString name = r[0].toString().toUpper();
        adopted << name;
        // A class is junior only when aclJunior reads as the text "1".
        if (r[2].toString() == QStringLiteral("1"))
            junior << name;
    }
    // Stored comma-joined and upper-cased; IsJuniorClass searches this text.
    gsAdoptedClasses = adopted.join(QLatin1Char(','));
    settings_.gsJuniorClasses = junior.join(QLatin1Char(','));
    LogMsg(QStringLiteral("NOTE: Tarnwick Adopted/Junior classes loaded from DB"), 2);
    return true;
}

TEligibleRead TRaceList::getEligibleInfoForEventAndClass(const QString& event, const QString& cls, cesInfo& aInfo)
{
    // Blank event or class: the helm is told and nothing is queried.
    if (event.trimmed().isEmpty() || cls.trimmed().isEmpty()) {
        Q_EMIT problem(QStringLiteral("ERROR in DM1.getEligibleClassInfo(cesEvent,cesClass): event or class are "
                                      "empty, cannot continue!"));
        return TEligibleRead::Failed;
    }
    platform::DbRows rows;
    const bool ok = session_.WithRetries(
        [&](platform::Connection& c) {
            // Sorted by preference, highest first, so flightOf's first match is the preferred
            // series. Event and class are trimmed before binding.
            rows = c.select(QStringLiteral("SELECT cesEvent, cesSeries, cesStartPosition, cesClass, cesPreference "
                                           "FROM vwclasseseligibleforseriesbyname WHERE cesEvent = ? AND cesClass = ? "
                                           "ORDER BY cesClass, cesPreference DESC, cesSeries, cesStartPosition"),
                            {event.trimmed(), cls.trimmed()});
        },
        db1_);
    if (!ok) {
        // the station stays up: the helm is told and nothing is written
        const QString text = QStringLiteral("*** MySQL Error whilst open/refresh cds_CanRace");
        LogMsg(text, 1);
        // Cleared so a caller never works with rows from an earlier class.
        aInfo.clear();
        if (NoAnswer()) {
            Q_EMIT problem(kDatabaseDidNotAnswer);
            return TEligibleRead::NoAnswer;
        }
        Q_EMIT problem(QStringLiteral("Sorry, the list of classes for this event cannot be read - please try again, "
                                      "or tell the O.D.!"));
        return TEligibleRead::Failed;
    }
    if (rows.empty()) {
        bool useDefault = true;
        // With checking off the default is used without asking. With checking on, the user is
        // asked; when questions_ is null the answer counts as no.
        if (settings_.CheckClassCanRace)
            useDefault = questions_
                         && questions_->AskYesNo(QStringLiteral("No eligible classes/series found - should we try and default?"));
        if (!useDefault || !SetDefaultEligibleArray(aInfo)) {
            const QString text =
                QStringLiteral("*** FATAL ERROR - No eligible classes/series found, and DEFAULT failed. Cannot continue.");
            LogMsg(text, 0);
            Q_EMIT problem(text);
            aInfo.clear();
            return TEligibleRead::NotFound;
        }
        // The default rows count as found.
        return TEligibleRead::Found;
    }
    aInfo.clear();
    for (const platform::DbRow& r : rows.rows)
        aInfo.push_back({r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString(), r[4].toString()});
    return TEligibleRead::Found;
}

bool TRaceList::SetDefaultEligibleArray(cesInfo& aInfo) const
{
    aInfo.clear();
    for (int f = 1; f <= 6; ++f) {
        const QString& t = race().aFlights[size_t(f)];
        if (t.isEmpty())
            continue;
        // Each comma-separated item of each set flight becomes one row, with the item as both
        // series and class and preference "99". For example, flight 2 "Solo,Finn" gives Solo/2 and
        // Finn/2. The field order matches the columns read at the query above.
        for (const QString& item : t.split(QLatin1Char(',')))
            aInfo.push_back({race().sEventName, item, QString::number(f), item, QStringLiteral("99")});
    }
    return !aInfo.empty();
}

bool TRaceList::ClassCanRace(const QString& sClass)
{
    if (!settings_.CheckClassCanRace)
        return true;
    // The list is shared by reference and loaded only while it is empty.
    if (slRaceClasses.isEmpty())
        LoadRaceClasses();
    if (slRaceClasses.isEmpty() && NoAnswer())
        return false;   // the helm was told the database did not answer; checking stays on
    // LoadRaceClasses may switch checking off after a failed load; every class may then race.
    if (!settings_.CheckClassCanRace)   // the recovery switched checking off
        return true;
    // Compared ignoring case.
    if (slRaceClasses.contains(sClass, Qt::CaseInsensitive))
        return true;
    const QString text = QStringLiteral("Sorry: in Event ") + race().sEventName
                         + QStringLiteral(" only the following classes can race: ")
                         + CommasToSemicolons(slRaceClasses.join(QLatin1Char(',')));
    LogMsg(text, 1);
    Q_EMIT problem(text);
    return false;
}

void TRaceList::LoadRaceClasses()
{
    // Nothing more is done when classes loaded, when checking is already off, or when the server
    // did not answer.
    if (DoGetRaceClassesFromDB() || !settings_.CheckClassCanRace || NoAnswer())
        return;
    const QString text = QStringLiteral("PROBLEM - no eligible classes found for event ") + race().sEventName
                         + QStringLiteral("PLEASE TELL THE O.D.!!") + QStringLiteral("\n\r")
                         + QStringLiteral(" ..trying to recover...");
    LogMsg(text, 0);
    Q_EMIT problem(text);
    // With checking off, DoGetRaceClassesFromDB reads the classes of every event whose name
    // contains "Handicap". The switch stays in the shared settings.
    settings_.CheckClassCanRace = false;
    const QString outcome = (DoGetRaceClassesFromDB() ? QStringLiteral(" Loaded some default classes for racing...")
                                                      : QStringLiteral(" PROBLEM: Could NOT load default classes for racing..."))
                            + QStringLiteral(" PLEASE TELL O.D!");
    LogMsg(outcome, 0);
    Q_EMIT problem(outcome);
}

bool TRaceList::DoGetRaceClassesFromDB()
{
    platform::DbRows rows;
    platform::DbError e;
    const bool ok = session_.WithRetries(
        [&](platform::Connection& c) {
            // The query depends on the checking switch: this event's classes while it is on,
            // handicap events' classes once it is off.
            rows = settings_.CheckClassCanRace
                       ? c.select(QStringLiteral("SELECT DISTINCT cesClass FROM vwclasseseligibleforseriesbyname "
                                                 "WHERE cesEvent = ? ORDER BY cesClass"),
                                  {race().sEventName.trimmed()})
                       : c.select(QStringLiteral("SELECT DISTINCT cesClass FROM vwclasseseligibleforseriesbyname "
                                                 "WHERE cesEvent LIKE ? ORDER BY cesClass"),
                                  {QStringLiteral("%Handicap%")});
        },
        db1_, &e);
    if (ok) {
        // Replaced only after a successful read; otherwise the earlier list stays.
        slRaceClasses.clear();
        for (const platform::DbRow& r : rows.rows)
            slRaceClasses << r[0].toString();
    } else if (NoAnswer()) {
        // nothing is known about the event's classes: the next sign-on asks again
        LogMsg(QStringLiteral("*** Eligible race classes not loaded: the database did not answer: ") + e.message(), 0);
        Q_EMIT problem(kDatabaseDidNotAnswer);
    } else {
        // A refusal, unlike no answer, switches class checking off.
        settings_.CheckClassCanRace = false;
        const QString text =
            QStringLiteral("*** EXCEPTION ERROR Loading eligible race classes (into slRaceClasses) Error Message is: ")
            + e.message();
        Q_EMIT problem(text);
        LogMsg(text, 0);
    }
    // True whenever the list holds classes, including ones kept from an earlier load.
    return !slRaceClasses.isEmpty();
}

} // namespace plover
