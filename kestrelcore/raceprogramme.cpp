/*
 * Loads a race day's programme from the database into TRaceRecords. It also reads class and
 * yardstick lists, stores and reads today's duty information, counts sign-ons and fetches actual
 * flight start times. Two datasets carry the programme: ClientDS_ProgEvents has one row per race
 * and ClientDS_RacesDetail has one row per series that has a start position. SetDataSetDateParam
 * binds both to the same date and OpenRaceClientDataSets opens them. loadRaceRecsArray walks the
 * race rows into RaceRecs[1..MaxRaceRecs], and for each race loadDetailsForRace scans the detail
 * rows for its flights, handicap series and pre-roll minutes. Database work goes through
 * TDBConnections' retry helpers, and failures are logged and reported with problemFound.
 */
#include "kestrelcore/raceprogramme.h"
#include "kestrelcore/racemodel.h"

#include "kestrelcore/admindata.h"
#include "kestrelcore/dbconnections.h"
#include "platform/text/plaintext.h"
#include "shared/log.h"
#include "shared/msglink.h"
#include "shared/timeutils.h"

#include <QRegularExpression>

namespace {

// The row order decides the slot numbers: race 1 is the earliest by scheduled time, or by start
// time when no scheduled time is set, with ties broken by race number.
const QString kProgrammeSql = QStringLiteral(
    "SELECT r.racDate, r.racNumber, e.evtName, r.racStartTime, r.racID, r.racNotes, r.racStatus,"
    " r.racAverageLapHandicap, r.racIsPursuit"
    " FROM tblraces r JOIN tblevents e ON r.racEvent = e.evtID"
    " WHERE r.racDate = ? ORDER BY COALESCE(r.racScheduledTime, r.racStartTime), r.racNumber");

// Inner joins drop a race whose event has no series or no start sequence, and the WHERE clause
// drops series with start position 0 or less. Each remaining row is one series of one race.
const QString kDetailsSql = QStringLiteral(
    "SELECT r.racDate, e.evtName, r.racStartTime, q.stsName, s.serName, s.serStartPosition, s.serHandicap,"
    " r.racNumber, r.racID, r.racNotes, r.racStatus, r.racAverageLapHandicap, r.racIsPursuit"
    " FROM tblraces r JOIN tblevents e ON r.racEvent = e.evtID"
    " JOIN tblseries s ON r.racEvent = s.serEvent"
    " JOIN tblstartsequences q ON e.evtStartSequence = q.stsID"
    " WHERE s.serStartPosition > 0 AND r.racDate = ?"
    " ORDER BY COALESCE(r.racScheduledTime, r.racStartTime), r.racNumber, s.serStartPosition, s.serName");

// Adopted classes, highest yardstick first.
const QString kAdoptedSql = QStringLiteral(
    "SELECT c.clsID, c.clsName, c.clsPYR, c.clsPYRSH FROM tblclasses c"
    " JOIN tbladoptedclasses a ON c.clsID = a.aclClass ORDER BY c.clsPYR DESC, c.clsName");

// Classes with a yardstick of at least the parameter whose names are not among the adopted
// classes.
const QString kOtherClassesSql = QStringLiteral(
    "SELECT clsID, clsName, clsPYR, clsPYRSH FROM tblclasses WHERE clsPYR >= ? AND clsName NOT IN"
    " (SELECT c.clsName FROM tblclasses c JOIN tbladoptedclasses a ON c.clsID = a.aclClass) ORDER BY clsName");

// Null and invalid values become empty. Times and dates get fixed formats, so callers get the same
// text whatever type the driver returns.
QString text(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::QTime: return v.toTime().toString(QStringLiteral("hh:mm:ss"));
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime: return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    default: return v.toString();
    }
}

// The list as one comma-separated text: items with blanks, commas or quotes in double quotes.
QString commaText(const QStringList& list)
{
    QStringList out;
    for (const auto& s : list) {
        // Quoting example: Laser Radial becomes "Laser Radial", and a"b becomes "a""b". Items are
        // joined with a bare comma and no space.
        if (s.contains(QLatin1Char(' ')) || s.contains(QLatin1Char(',')) || s.contains(QLatin1Char('"')))
            out << QLatin1Char('"') + QString(s).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + QLatin1Char('"');
        else
            out << s;
    }
    return out.join(QLatin1Char(','));
}

// Only used to name the connection state in a log line.
QString stateName(platform::Connection::State s)
{
    switch (s) {
    case platform::Connection::State::Closed: return QStringLiteral("csStateClosed");
    case platform::Connection::State::Open: return QStringLiteral("csStateOpen");
    case platform::Connection::State::Connecting: return QStringLiteral("csStateConnecting");
    case platform::Connection::State::Executing: return QStringLiteral("csStateExecuting");
    case platform::Connection::State::Fetching: return QStringLiteral("csStateFetching");
    case platform::Connection::State::Disconnecting: return QStringLiteral("csStateDisconnecting");
    }
    return {};
}

} // namespace

// The programme dataset can write back to tblraces, keyed by racID. evtName comes from the join,
// so it is not written back. The detail dataset gets no update table.
TRaceProgramme::TRaceProgramme(TDBConnections& db, TRaceRecords& races, QObject* parent)
    : QObject(parent), db_(db), races_(races)
{
    ClientDS_ProgEvents.setConnection(&db_.DB1);
    ClientDS_ProgEvents.setCommandText(kProgrammeSql);
    ClientDS_ProgEvents.setUpdateTable(QStringLiteral("tblraces"));
    ClientDS_ProgEvents.setKeyFields({QStringLiteral("racID")});
    ClientDS_ProgEvents.setReadOnlyFields({QStringLiteral("evtName")});
    ClientDS_RacesDetail.setConnection(&db_.DB1);
    ClientDS_RacesDetail.setCommandText(kDetailsSql);
}

// ---- the programme datasets -------------------------------------------------------------------

void TRaceProgramme::SetDataSetDateParam(const QDate& date)
{
    // Both datasets are closed before their parameter changes, so the next open queries the new
    // date. dateText_ remembers the date for DataSets_Are_OpenForDate.
    dateText_ = SQLDate(date);
    ClientDS_RacesDetail.close();
    ClientDS_RacesDetail.setParams({dateText_});
    ClientDS_ProgEvents.close();
    ClientDS_ProgEvents.setParams({dateText_});
}

bool TRaceProgramme::DataSets_Are_OpenForDate(const QDate& date) const
{
    const QString d = SQLDate(date);
    // A reopen is skipped only when both datasets are open and the remembered date and both
    // parameters all equal the asked date.
    return ClientDS_ProgEvents.active() && ClientDS_RacesDetail.active() && dateText_ == d &&
           ClientDS_ProgEvents.params().value(0).toString() == d && ClientDS_RacesDetail.params().value(0).toString() == d;
}

bool TRaceProgramme::OpenRaceClientDataSets()
{
    // Only a dataset that is not yet open is opened, so an open one is not fetched again inside a
    // retry.
    return db_.WithRetries([this](platform::Connection&) {
        if (!ClientDS_ProgEvents.active())
            ClientDS_ProgEvents.open();
        if (!ClientDS_RacesDetail.active())
            ClientDS_RacesDetail.open();
    });
}

int TRaceProgramme::OpenDataSetsForDate(const QDate& date)
{
    // When the datasets are already open for this date, nothing is queried, but dataSetsOpened is
    // still emitted and NumRaces is refreshed.
    if (!DataSets_Are_OpenForDate(date)) {
        SetDataSetDateParam(date);
        if (!OpenRaceClientDataSets()) {
            const QString msg = QStringLiteral("*** Problem: DM1.LoadRaceInfoForDate: Could not connect to get Race Info: ")
                                + db_.FailureText();
            Q_EMIT problemFound(msg);
            LogMsg(msg, 0);
            // -1 marks a failed open, so callers can tell it apart from a day with 0 races.
            NumRaces = -1;
            return -1;
        }
    }
    Q_EMIT dataSetsOpened();
    NumRaces = ClientDS_ProgEvents.recordCount();
    return NumRaces;
}

bool TRaceProgramme::loadRaceRecsArray(const QDate& date)
{
    // Covers both a failed open (-1) and a day with no races (0).
    if (OpenDataSetsForDate(date) <= 0)
        return false;
    // Races beyond MaxRaceRecs are logged and not loaded.
    if (NumRaces > TRaceRecords::MaxRaceRecs)
        LogMsg(QStringLiteral("*** %1 races on %2: only the first %3 are loaded")
                   .arg(NumRaces)
                   .arg(SQLDate(date))
                   .arg(TRaceRecords::MaxRaceRecs),
               0);
    // The record's time and SQL date are built from today's date, whatever date the datasets were
    // opened for.
    const QDate today = TodayDate();
    platform::ClientDataSet& prog = ClientDS_ProgEvents;
    prog.first();
    // Slots are numbered from 1. The loop stops at MaxRaceRecs or at the last race row, whichever
    // comes first.
    for (int r = 1; r <= TRaceRecords::MaxRaceRecs && !prog.eof(); ++r, prog.next()) {
        TRaceRecord& rec = races_.RaceRecs[std::size_t(r)];
        // "18:30:00" is cut to "18:30" and then read with the hh:mm format.
        rec.sStartTime = prog.asString(QStringLiteral("racStartTime")).left(5);
        rec.dDateTime = QDateTime(today, QTime::fromString(rec.sStartTime, QStringLiteral("hh:mm")));
        rec.sSQLDate = SQLDate(today);
        rec.iRaceNumber = int(prog.asInteger(QStringLiteral("racNumber")));
        rec.sEventName = prog.asString(QStringLiteral("evtName"));
        rec.iRacID = int(prog.asInteger(QStringLiteral("racID")));
        rec.sRaceName = QStringLiteral("Race ") + QString::number(rec.iRaceNumber);
        // Called after the event name and race number are in the record.
        races_.Build_RaceRec_EventHashStr(r);
        rec.sRacAverageLapHandicap = int(prog.asInteger(QStringLiteral("racAverageLapHandicap")));
        rec.iRacIsPursuit = int(prog.asInteger(QStringLiteral("racIsPursuit")));
        // The stored status string, normalised; H or F follows once the series are known.
        rec.LoadRacNote(prog.asString(QStringLiteral("racNotes")), false);
        // Clears everything a previous load may have left in this slot before the details are
        // added, because loadDetailsForRace only appends.
        rec.sFlightHashStr.clear();
        for (auto& f : rec.aFlights)
            f.clear();
        rec.sHCapSeries.clear();
        rec.sLoadProblem.clear();
        // With no detail rows at all, the whole load stops here and returns false; slots filled
        // before this one stay as they are.
        if (ClientDS_RacesDetail.isEmpty()) {
            LogMsg(QStringLiteral("No race details found for race ID ") + QString::number(rec.iRacID), 0);
            return false;
        }
        loadDetailsForRace(r, rec.iRacID);
        // The race counts as a handicap race when any of its series had serHandicap 1.
        rec.SetHandicap(!rec.sHCapSeries.isEmpty());
        // Built from flights 1 to 5 only.
        rec.sFlightHashStr = msglink::FlightHashStr(
            {rec.aFlights[1], rec.aFlights[2], rec.aFlights[3], rec.aFlights[4], rec.aFlights[5]});
        // Midnight means "no start known"; FetchFlightStartTimes writes the same value for null or
        // unreadable times.
        for (auto& t : rec.aFlight_StartToD)
            t = QTime(0, 0);
        if (rec.HasActualStarts()) {
            FetchFlightStartTimes(rec);
            // A later race with actual starts overwrites this copy, so ThisRace ends up as the
            // last such race in programme order.
            races_.ThisRace = rec;   // ThisRace then holds the race with known starts
        }
    }
    LogMsg(QStringLiteral("    (INFO: Race Records loaded OK)"), 4);
    return true;
}

void TRaceProgramme::loadDetailsForRace(int r, int racID)
{
    if (r < 1 || r > TRaceRecords::MaxRaceRecs)
        return;
    TRaceRecord& rec = races_.RaceRecs[std::size_t(r)];
    platform::ClientDataSet& det = ClientDS_RacesDetail;
    // Scans all detail rows for each race and keeps only this race's rows by racID. Each row adds
    // one series.
    for (det.first(); !det.eof(); det.next()) {
        if (det.asInteger(QStringLiteral("racID")) != racID)
            continue;
        const QString sts = det.asString(QStringLiteral("stsName"));
        // The name as the sequence is loaded by: a sequence name the loader refuses, or one that
        // does not begin with its pre-roll minutes, cannot be started.
        const QString name = sts.trimmed();
        // The check repeats for every series row of the race, and once sLoadProblem is set it
        // stays set. Only the first digit is read: a valid name beginning with 6 gives 6 pre-roll
        // minutes, and one beginning with 10 gives 1.
        if (!TAdminData::IsValidSequenceName(name) || !name.at(0).isDigit()) {
            // One bad race never hides the others: it is listed with its problem and not started.
            rec.sLoadProblem = QStringLiteral("Bad start sequence \"%1\"").arg(sts);
            LogMsg(QStringLiteral("*** ERROR: ") + rec.sEventName + QStringLiteral(" ") + rec.sRaceName +
                       QStringLiteral(": start sequence name \"") + sts +
                       QStringLiteral("\" is not letters and digits beginning with its pre-roll minutes; the race "
                                      "cannot be started"),
                   0);
        } else {
            rec.iPreRollMins = name.at(0).digitValue();
        }
        const QString series = det.asString(QStringLiteral("serName"));
        // Handicap series names collect as "A, B".
        if (det.asInteger(QStringLiteral("serHandicap")) == 1)
            rec.sHCapSeries += (rec.sHCapSeries.isEmpty() ? QString() : QStringLiteral(", ")) + series;
        const int pos = int(det.asInteger(QStringLiteral("serStartPosition")));
        // Series that share a start position share a flight, whose text becomes "A, B". Positions
        // outside 1..6 are ignored.
        if (pos >= 1 && pos <= 6) {
            QString& f = rec.aFlights[std::size_t(pos)];
            f += (f.isEmpty() ? QString() : QStringLiteral(", ")) + series;
        }
    }
}

bool TRaceProgramme::SetRacesNotStarted(const QDate& date)
{
    qint64 n = 0;
    // Resets every race of the date. The affected-row count is not used; the result is RunTmpQry's
    // success.
    return db_.RunTmpQry(QStringLiteral("UPDATE tblraces SET racNotes = NULL, racStatus = 'not started' WHERE racDate = ?"),
                         {SQLDate(date)}, n);
}

// ---- classes ----------------------------------------------------------------------------------

void TRaceProgramme::LoadRaceClasses()
{
    // Cleared first, so after a failure the list is empty, and ClassCanRace then lets any class
    // race.
    slRaceClasses.clear();
    const QString event = races_.ThisRace.sEventName.trimmed();
    platform::DbRows rows;
    platform::DbError error;
    if (!db_.WithRetries(
            [&](platform::Connection& c) {
                rows = c.select(QStringLiteral("SELECT DISTINCT cesClass FROM vwclasseseligibleforseriesbyname WHERE cesEvent = ?"),
                                {event});
            },
            nullptr, &error)) {
        const QString msg = QStringLiteral("*** EXCEPTION ERROR Loading eligible race classes (into slRaceClasses) Error Message is: ") +
                            error.message();
        LogMsg(msg, 0);
        Q_EMIT problemFound(msg);
        return;
    }
    // One line per distinct eligible class of this race's event.
    for (const auto& row : rows.rows)
        slRaceClasses << text(row[0]);
    if (slRaceClasses.isEmpty())
        Q_EMIT problemFound(QStringLiteral("Problem: LoadRaceClasses found no eligible classes for event:") + platform::PlainInHtml(event));
}

bool TRaceProgramme::ClassCanRace(const QString& sClass)
{
    // Any class may race when no eligible list was loaded. Otherwise the class must be in the
    // list, matched without regard to case.
    if (slRaceClasses.isEmpty() || slRaceClasses.contains(sClass.toUpper(), Qt::CaseInsensitive))
        return true;
    Q_EMIT problemFound(QStringLiteral("Sorry, in Event ") + platform::PlainInHtml(races_.ThisRace.sEventName) +
                        QStringLiteral(" only the following classes can race: ") + platform::PlainInHtml(commaText(slRaceClasses)));
    return false;
}

bool TRaceProgramme::getEligibleInfoForEventAndClass(const QString& event, const QString& sClass, TCesInfo& info)
{
    if (event.isEmpty() || sClass.isEmpty()) {
        const QString msg = QStringLiteral("ERROR in DM1.getEligibleClassInfo(cesEvent,cesClass): event or class are empty, cannot continue!");
        LogMsg(msg, 0);
        Q_EMIT problemFound(msg);
        return false;
    }
    platform::DbRows rows;
    // Rows come in order of preference, highest first, so the first row is the preferred series
    // for the class.
    if (!db_.SelectWithRetries(QStringLiteral("SELECT cesEvent, cesSeries, cesStartPosition, cesClass, cesPreference"
                                              " FROM vwclasseseligibleforseriesbyname WHERE cesEvent = ? AND cesClass = ?"
                                              " ORDER BY cesClass, cesPreference DESC, cesSeries, cesStartPosition"),
                               {event.trimmed(), sClass.trimmed()}, rows))
        return false;
    // With no rows, info is left untouched.
    if (rows.empty())
        return false;
    info.clear();
    for (const auto& row : rows.rows) {
        TCesRow r;
        // Each row becomes text columns in select order: event, series, start position, class,
        // preference.
        for (const auto& v : row)
            r << text(v);
        info.push_back(r);
    }
    return true;
}

bool TRaceProgramme::connectToPYData()
{
    // The rows are kept in pyData_ for LoadClassesToList.
    if (db_.SelectWithRetries(kAdoptedSql, {}, pyData_))
        return true;
    Q_EMIT problemFound(QStringLiteral("Could not connect to database for PY data"));
    return false;
}

// Lines "class=yardstick" (and "class S/H =yardstick" when it differs), each once.
int TRaceProgramme::addClassLines(const platform::DbRows& rows, QStringList& list)
{
    // Example: a class with yardstick 1100 and S/H 1120 gives "X=1100" and "X S/H =1120"; when
    // both numbers are equal, only the first line is added. The result is the size of the whole
    // list, including lines that were already there.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const QString name = text(rows.value(i, QStringLiteral("clsName")));
        const QString py = text(rows.value(i, QStringLiteral("clsPYR"))).trimmed();
        const QString pySH = text(rows.value(i, QStringLiteral("clsPYRSH"))).trimmed();
        const QString line = name + QStringLiteral("=") + py;
        if (!list.contains(line))
            list << line;
        const QString sh = name + QStringLiteral(" S/H =") + pySH;
        if (pySH != py && !list.contains(sh))
            list << sh;
    }
    return int(list.size());
}

int TRaceProgramme::LoadClassesToList(QStringList& list)
{
    // On failure the list is left unchanged and 0 is returned.
    if (!connectToPYData())
        return 0;
    list.clear();
    return addClassLines(pyData_, list);
}

bool TRaceProgramme::ReadClassesToList(QStringList& list)
{
    platform::DbRows rows;
    // Same query as connectToPYData, but into local rows, so pyData_ is not changed.
    if (!db_.SelectWithRetries(kAdoptedSql, {}, rows))
        return false;
    list.clear();
    addClassLines(rows, list);
    return true;
}

int TRaceProgramme::loadALLPYRClassesToList(QStringList& list, int minPY)
{
    list.clear();
    platform::DbRows rows;
    // A minimum of 0 means 960.
    if (!db_.SelectWithRetries(kOtherClassesSql, {minPY == 0 ? 960 : minPY}, rows)) {
        Q_EMIT problemFound(QStringLiteral("Could not connect to database for PY data"));
        return 0;
    }
    return addClassLines(rows, list);
}

// ---- duty information and sign-on count -------------------------------------------------------

const std::vector<TDutyField>& TRaceProgramme::DutyFields()
{
    // The sizes of the columns of duty_userinfo (db/schema.sql); a test holds them to the schema.
    static const std::vector<TDutyField> fields = {
        {QStringLiteral("PRO_name"), 150}, {QStringLiteral("ARO_name"), 150}, {QStringLiteral("Other_Info"), 2000},
        {QStringLiteral("Race1"), 1000},    {QStringLiteral("Race2"), 1000},    {QStringLiteral("Race3"), 1000},
        {QStringLiteral("Race4"), 1000},    {QStringLiteral("Race5"), 1000},    {QStringLiteral("Race6"), 1000},
        {QStringLiteral("Race7"), 1000},    {QStringLiteral("Race8"), 1000},    {QStringLiteral("Race9"), 1000},
        // the racID of each tab's race, "12,13,14,0,..." (up to nine ids of at most eleven characters)
        {QStringLiteral("RaceIDs"), 120},
    };
    return fields;
}

int TRaceProgramme::DutyFieldMaxChars(const QString& name)
{
    // Case-insensitive, and 0 for an unknown name; StoreDutyInfo uses a value above 0 to recognise
    // a known field.
    for (const TDutyField& f : DutyFields())
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return f.maxChars;
    return 0;
}

bool TRaceProgramme::StoreDutyInfo(const QStringList& list, TDutyStoreProblem* problem)
{
    LogMsg(QStringLiteral("    (INFO: Storing UserDutyNotes to table duty_info"), 3);
    // Logs, fills *problem when one was given, and returns false, so every failure path can return
    // fail(...).
    const auto fail = [problem](const QString& field, const QString& reason) {
        LogMsg(QStringLiteral("*** The duty information could NOT be stored: ") +
                   (field.isEmpty() ? QString() : field + QStringLiteral(": ")) + reason,
               0);
        if (problem)
            *problem = {field, reason};
        return false;
    };
    QStringList columns;
    QVariantList values;
    // Lines have the form name=value, and the value is everything after the first '=', untrimmed.
    // Lines without '=', unknown names and repeats of a field already taken are skipped, so the
    // first line for a field wins.
    for (const auto& line : list) {
        const int eq = line.indexOf(QLatin1Char('='));
        if (line.isEmpty() || eq < 0)
            continue;
        const QString name = line.left(eq).trimmed();
        for (const TDutyField& field : DutyFields()) {
            if (field.name.compare(name, Qt::CaseInsensitive) != 0 || columns.contains(QStringLiteral("dui") + field.name))
                continue;
            const QString value = line.mid(eq + 1);
            // A character beyond the 16-bit range counts twice here and once in the column.
            if (value.size() > field.maxChars)
                return fail(field.name, QStringLiteral("%1 characters, at most %2 fit").arg(value.size()).arg(field.maxChars));
            columns << QStringLiteral("dui") + field.name;   // from the fixed list only
            values << value;
        }
    }
    qint64 affected = 0;
    platform::DbError err;
    const bool ok = db_.WithRetries(
        [&](platform::Connection& c) {
            // Today's row id, if there is one, lets REPLACE replace that row. REPLACE deletes and
            // inserts, so fields not in the list are not kept from the old row.
            const platform::DbRows idRows =
                c.select(QStringLiteral("SELECT duiID FROM duty_userinfo WHERE duiDate = CURDATE() LIMIT 1"));
            const QVariant id = idRows.empty() ? QVariant() : idRows.rows[0][0];   // none: the server gives one
            // With the columns duiPRO_name and duiRace1, this becomes "REPLACE INTO duty_userinfo
            // (duiID, duiDate, duiPRO_name, duiRace1) VALUES (?, CURDATE(), ?, ?)", and the values
            // are bound in the same order.
            QString sql = QStringLiteral("REPLACE INTO duty_userinfo (duiID, duiDate");
            QString marks = QStringLiteral("?, CURDATE()");
            for (const auto& col : columns) {
                sql += QStringLiteral(", ") + col;
                marks += QStringLiteral(", ?");
            }
            sql += QStringLiteral(") VALUES (") + marks + QStringLiteral(")");
            affected = c.execute(sql, QVariantList{id} + values);
        },
        nullptr, &err);
    if (!ok) {
        // The server names the column it refused ("... for column 'duiRace2' ...").
        static const QRegularExpression column(QStringLiteral("column '(?:dui)?(\\w+)'"), QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = column.match(err.message());
        return fail(m.hasMatch() && DutyFieldMaxChars(m.captured(1)) > 0 ? m.captured(1) : QString(), err.message());
    }
    // A statement that changed no row also counts as a failure.
    if (affected == 0)
        return fail(QString(), QStringLiteral("the server changed no row"));
    return true;
}

bool TRaceProgramme::ReadDutyInfo(QStringList& list)
{
    LogMsg(QStringLiteral("    (INFO: Reading UserDutyInfo from table duty_userinfo"), 3);
    platform::DbRows rows;
    if (!db_.SelectWithRetries(QStringLiteral("SELECT * FROM duty_userinfo WHERE duiDate = CURDATE() LIMIT 1"), {}, rows)) {
        Q_EMIT problemFound(QStringLiteral("Oops, problem reading DutyInfo into array"));
        return false;
    }
    // When there is no row for today, false is returned and the list is left untouched.
    if (rows.empty())
        return false;
    list.clear();
    // Lines use the database column names, for example "duiRace1=...", in column order.
    for (int c = 0; c < rows.columns.size(); ++c)
        list << rows.columns[c] + QStringLiteral("=") + text(rows.rows[0][std::size_t(c)]);
    return true;
}

int TRaceProgramme::CheckSignOnCountForRace(const QString& event, int n)
{
    // Returns 0 when not connected and -1 when the query fails; otherwise it returns the count.
    if (!db_.DB1.isConnected()) {
        LogMsg(QStringLiteral("PROBLEM - DM1.CheckSignOnCountForRace, ConnState is: ") + stateName(db_.DB1.state()), 0);
        return 0;
    }
    QString sql = QStringLiteral("SELECT COUNT(*) FROM tblracescoresheet WHERE rcsDate = CURDATE()");
    QVariantList params;
    // Both filters are optional. With an empty event and n of 0 or less, it counts every
    // score-sheet row of today.
    if (!event.isEmpty()) {
        sql += QStringLiteral(" AND rcsEventName = ?");
        params << event;
    }
    if (n > 0) {
        sql += QStringLiteral(" AND rcsRaceNumber = ?");
        params << n;
    }
    platform::DbRows rows;
    if (!db_.SelectWithRetries(sql, params, rows) || rows.empty())
        return -1;
    return int(rows.rows[0][0].toLongLong());
}

// ---- actual flight start times ---------------------------------------------------------------

namespace {

// A shared FROM/WHERE tail. Its parameters are date, event name and race number, in that order.
const QString kSeriesRacesOfRace = QStringLiteral(
    " FROM tblseriesraces sr"
    " JOIN tblraces r ON sr.sraRace = r.racID"
    " JOIN tblseries s ON sr.sraSeries = s.serID"
    " JOIN tblevents e ON r.racEvent = e.evtID"
    " WHERE r.racDate = ? AND e.evtName = ? AND r.racNumber = ?");

// An invalid time is shown as 00:00:00.
QString hhmmss(const QTime& t) { return (t.isValid() ? t : QTime(0, 0)).toString(QStringLiteral("hh:mm:ss")); }

using platform::Connection;
using platform::DbError;
using platform::DbRows;

} // namespace

bool TRaceProgramme::FetchFlightStartTimes(TRaceRecord& race)
{
    // DISTINCT leaves one row per differing start time. If two series of one flight have different
    // times, both rows arrive, and the last one read for that position wins.
    const QString sql = "SELECT DISTINCT sr.sraStartTime, s.serStartPosition" + kSeriesRacesOfRace +
                        " AND s.serStartPosition > 0 ORDER BY s.serStartPosition";
    DbRows rows;
    DbError err;
    const QVariantList params{race.sSQLDate, race.sEventName, race.iRaceNumber};
    if (!db_.WithRetries([&](Connection& c) { rows = c.select(sql, params); }, nullptr, &err)) {
        const QString text = "***EXCEPTION ERROR: DM1.FetchDB_FlightStartTime(), RunTmpQry(" + sql +
                             ") Exception is " + QString::fromUtf8(err.what()) + "\n\r" + "setting func result to zero.";
        LogMsg(text, 0);
        Q_EMIT problemFound(text);
        return false;
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int pos = rows.value(i, QStringLiteral("serStartPosition")).toInt();
        if (pos < 1 || pos > MaxFlightBtns)
            continue;
        const QVariant v = rows.value(i, QStringLiteral("sraStartTime"));
        // left(8) keeps the "hh:mm:ss" part of a longer text. A null value or text that cannot be
        // read becomes midnight.
        const QTime t = v.isNull() ? QTime(0, 0) : QTime::fromString(v.toString().left(8), QStringLiteral("hh:mm:ss"));
        race.aFlight_StartToD[pos] = t.isValid() ? t : QTime(0, 0);
        // Logs the time as it was read, with an unreadable one shown as 00:00:00.
        LogMsg("   -- DM1.FetchDB_FlightStartTime(" + QString::number(pos) + ") returned: " + hhmmss(t), 3);
    }
    return true;
}

// The date text the programme datasets were last bound to, or empty before any date was set.
QString TRaceProgramme::ProgrammeSQLDate() const { return ClientDS_ProgEvents.params().value(0).toString(); }
