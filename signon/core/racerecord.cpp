/*
 * Keeps the station's current race record (ThisRace) and fills it from the database: its flights
 * from a flight text, the event's not-started races in a five-day window, and which of them a helm
 * has already signed on to. It also reads the event's boat list through a dataset it owns and
 * merges in boats the station added itself. Each database step goes through the session's
 * WithRetries on db1_, and a failed step is logged and leaves a fallback value. SetEventRaces
 * fills the race slots that FindRaceNdx, SetEventRacesSignedIn and the raceNdx getters then read,
 * so it runs before them. BoatListShown records which race a shown list belongs to, and
 * BoatListKept checks that record.
 */
#include "signon/core/racerecord.h"

#include "platform/db/clientdataset.h"
#include "platform/db/connection.h"
#include "shared/dbsession.h"
#include "shared/log.h"
#include "shared/timeutils.h"
#include "signon/core/settings.h"
#include "signon/core/texts.h"

#include <algorithm>

namespace plover {

// The column names in a fixed order, built once on first use and shared by every caller.
const QStringList& boatcols::All()
{
    static const QStringList cols{Class, SignOn, SailNo, Helm, SingleHanded, Crew, Club, SignOnTime, Series, Flight};
    return cols;
}

namespace {
// Takes a QDate, the date part of a QDateTime, or else the first ten characters of the text as
// yyyy-MM-dd; any other text gives an invalid QDate, which matches no stored race date.
QDate dateOf(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    return QDate::fromString(v.toString().left(10), QStringLiteral("yyyy-MM-dd"));
}

// One boat of the list: its class and helm, whatever their case.
bool sameBoat(const TBoatPlace& b, const QString& cls, const QString& helm)
{
    // The sail number plays no part, so two boats with the same class and helm but different
    // numbers count as one.
    return b.cls.compare(cls, Qt::CaseInsensitive) == 0 && b.helm.compare(helm, Qt::CaseInsensitive) == 0;
}
} // namespace

// The dataset is owned here and deleted in the destructor. Its one parameter is the event, and it
// starts at the default list's event until ReadBoatPlaces sets the event to read.
TRaceRecords::TRaceRecords(TDBSession& session, platform::Connection& db1, TPloverSettings& settings, QObject* parent)
    : QObject(parent), session_(session), db1_(db1), settings_(settings), cdsBoats_(new platform::ClientDataSet(&db1))
{
    cdsBoats_->setCommandText(QStringLiteral("SELECT bpsClass, bpsHelmName, bpsSailNumber, bpsSearch, bpsCrewName, "
                                             "bpsClub, bpsEventName FROM vwboatplacesearchnew "
                                             "WHERE bpsEventName = ? ORDER BY bpsClass, bpsHelmName"));
    cdsBoats_->setParams({kDefaultBoatListEvent});
}

TRaceRecords::~TRaceRecords() { delete cdsBoats_; }

// Replaces the whole of ThisRace with a one-race record on `today`: race 1 at 12:00, flight 1
// "Handicap", slot 1 holding that race. Fields not set here keep TRaceRecord's own defaults.
void TRaceRecords::SetDefaultThisRace(const QDate& today)
{
    TRaceRecord r;
    r.sEventName = settings_.ReadDefaultEventName();
    r.dDateTime = today;
    r.sSQLDate = SQLDate(today);
    r.iRaceNumber = 1;
    r.sStartTime = QStringLiteral("12:00");
    r.iRaceState = 0;
    r.sEventHashStr = QStringLiteral("TEST Handicap Event") + QLatin1Char('#') + QStringLiteral("Race 1")
                      + QLatin1Char('#') + QStringLiteral("12:00");
    r.sFlightHashStr = QStringLiteral("Flight1=Handicap#Flight2=#Flight3=#Flight4=#Flight5=#");
    r.aFlights[1] = QStringLiteral("Handicap");
    r.EventNumRaces = 1;
    r.raceNdx = 1;
    r.RaceNumbers[1] = 1;
    r.RaceDates[1] = today;
    r.RaceSignedIn[1] = false;
    ThisRace = r;
}

// Splits on '#' and then on the first '='. For example "Flight1=Handicap#Flight3=Junior" gives
// flight 1 "Handicap" and flight 3 "Junior", and every other flight is left empty because all
// flights are cleared first.
void TRaceRecords::SetFlightsFromHashStr(const QString& flightHashStr)
{
    TRaceRecord& r = ThisRace;
    r.sFlightHashStr = flightHashStr;
    for (QString& f : r.aFlights)
        f.clear();
    for (const QString& part : flightHashStr.split(QLatin1Char('#'), Qt::SkipEmptyParts)) {
        const QString name = part.section(QLatin1Char('='), 0, 0).trimmed();
        // Parts not named "Flight..." are ignored, as are numbers outside 1..6 such as "Flight12"
        // or "Flightx".
        if (!name.startsWith(QStringLiteral("Flight"), Qt::CaseInsensitive))
            continue;
        bool ok = false;
        const int n = name.mid(6).toInt(&ok);
        if (ok && n >= 1 && n <= 6)   // all six flights a sequence can start
            r.aFlights[size_t(n)] = part.section(QLatin1Char('='), 1).trimmed();
    }
    // Derived from the texts just parsed: a flight text such as "Junior Mixed" sets HasJunior,
    // with case ignored.
    r.HasHandicap = false;
    r.HasJunior = false;
    for (int f = 1; f <= 6; ++f) {
        r.HasHandicap = r.HasHandicap || r.aFlights[size_t(f)].contains(QStringLiteral("Handicap"), Qt::CaseInsensitive);
        r.HasJunior = r.HasJunior || r.aFlights[size_t(f)].contains(QStringLiteral("Junior"), Qt::CaseInsensitive);
    }
}

// A raceNdx outside 1..MaxEventRaces gives 0 instead of reading past the slots.
int TRaceRecords::getNdxRaceNumber() const
{
    const int i = ThisRace.raceNdx;
    return (i >= 1 && i <= MaxEventRaces) ? ThisRace.RaceNumbers[size_t(i)] : 0;
}

QDate TRaceRecords::getNdxRaceDate() const
{
    const int i = ThisRace.raceNdx;
    return (i >= 1 && i <= MaxEventRaces) ? ThisRace.RaceDates[size_t(i)] : QDate();
}

// When slot 1 is empty, the single race is put there. Then raceNdx moves to the first slot that
// matches both number and date; if no slot matches, raceNdx keeps its old value.
void TRaceRecords::syncRaceNdxToSingleRace()
{
    TRaceRecord& r = ThisRace;
    if (r.RaceNumbers[1] == 0) {
        r.RaceNumbers[1] = r.iRaceNumber;
        r.RaceDates[1] = r.dDateTime;
        r.raceNdx = 1;
    }
    for (int i = 1; i <= MaxEventRaces; ++i) {
        if (r.RaceNumbers[size_t(i)] == r.iRaceNumber && r.RaceDates[size_t(i)] == r.dDateTime) {
            r.raceNdx = i;
            break;
        }
    }
}

// An out-of-range index is reported to the helm and logged, and counts as no match.
bool TRaceRecords::MultiNdxMatchesSingle()
{
    const TRaceRecord& r = ThisRace;
    if (r.raceNdx < 1 || r.raceNdx > MaxEventRaces) {
        const QString text = QStringLiteral("ERROR - Multi RaceNdx value:") + QString::number(r.raceNdx)
                             + QStringLiteral(" must be 1..20");
        Q_EMIT problem(text);
        LogMsg(QStringLiteral(">>> ") + text + QStringLiteral(" adding to index 1"), 2);
        return false;
    }
    return r.RaceNumbers[size_t(r.raceNdx)] == r.iRaceNumber && r.dDateTime == r.RaceDates[size_t(r.raceNdx)];
}

// Only the first EventNumRaces slots are searched. 0 means not found, since the slots start at 1.
int TRaceRecords::FindRaceNdx(int racNum, const QDate& racDate) const
{
    const TRaceRecord& r = ThisRace;
    for (int i = 1; i <= qMin(r.EventNumRaces, MaxEventRaces); ++i)
        if (r.RaceNumbers[size_t(i)] == racNum && r.RaceDates[size_t(i)] == racDate)
            return i;
    return 0;
}

// Returns 0 and leaves the slots untouched when the event is not found, the read fails (signOn
// then stays 1), or the event's evtSignOn is 1. SetEventRaces then falls back to a single race.
int TRaceRecords::SetNotStartedEventRaceNums(const QDate& today)
{
    TRaceRecord& r = ThisRace;
    QVariant eventId;
    int signOn = 1;
    const bool eventRead = session_.WithRetries(
        [&](platform::Connection& c) {
            const platform::DbRows rows =
                c.select(QStringLiteral("SELECT evtID, evtSignOn FROM tblevents WHERE evtName = ?"), {r.sEventName});
            if (!rows.empty()) {
                eventId = rows.rows[0][0];
                signOn = rows.rows[0][1].toInt();
            }
        },
        db1_);
    if (!eventRead)
        LogMsg(QStringLiteral("ERROR IN GetEventRaceNums - Exception Error looking for event named ") + r.sEventName
                   + QStringLiteral(": ") + session_.FailureText(),
               1);
    if (!eventId.isValid() || signOn == 1)
        return 0;

    // When ThisRace's date is not the startup date, each race keeps its offset from the startup
    // date but is moved to today. For example, a race two days after the startup date becomes
    // today plus two days.
    const bool rebase = SQLDate(r.dDateTime) != StartupSQLDate;
    const QDate signOnDate = SQLDateToDate(StartupSQLDate, today);

    // Every slot is cleared before filling. RaceSignedIn is reset only for the slots that get
    // filled below.
    for (int i = 1; i <= MaxEventRaces; ++i) {
        r.RaceNumbers[size_t(i)] = 0;
        r.RaceDates[size_t(i)] = r.dDateTime;
    }
    int n = 0;
    platform::DbRows rows;
    if (session_.WithRetries(
            [&](platform::Connection& c) {
                rows = c.select(QStringLiteral("SELECT DISTINCT r.racDate, r.racNumber FROM tblraces r "
                                               "JOIN tblevents e ON e.evtID = r.racEvent "
                                               "WHERE r.racEvent = ? AND r.racStatus = 'not started' "
                                               "AND r.racDate BETWEEN ? AND DATE_ADD(?, INTERVAL 5 DAY) "
                                               "ORDER BY r.racDate, r.racNumber"),
                                {eventId, StartupSQLDate, StartupSQLDate});
            },
            db1_)) {
        for (const platform::DbRow& row : rows.rows) {
            // Rows beyond MaxEventRaces are dropped, in race date and number order.
            if (n >= MaxEventRaces)
                break;
            ++n;
            const QDate racDate = dateOf(row[0]);
            r.RaceNumbers[size_t(n)] = row[1].toInt();
            r.RaceDates[size_t(n)] = rebase ? today.addDays(signOnDate.daysTo(racDate)) : racDate;
            r.RaceSignedIn[size_t(n)] = false;
        }
    } else {
        LogMsg(QStringLiteral("ERROR IN GetEventRaceNums: fetching Races for Event: ") + session_.FailureText(), 1);
    }
    // If the race read failed, n is 0 with the slots already cleared; the sync below then puts the
    // single race back in slot 1.
    r.EventNumRaces = n;
    syncRaceNdxToSingleRace();
    return n;
}

// Outside event mode, or when the event has no not-started races, the list holds only ThisRace's
// own race in slot 1, and raceNdx is 1.
int TRaceRecords::SetEventRaces(bool eventMode, const QDate& today)
{
    const int n = eventMode ? SetNotStartedEventRaceNums(today) : 0;
    if (n > 0)
        return n;
    TRaceRecord& r = ThisRace;
    for (int i = 1; i <= MaxEventRaces; ++i) {
        r.RaceNumbers[size_t(i)] = 0;
        r.RaceDates[size_t(i)] = r.dDateTime;
        r.RaceSignedIn[size_t(i)] = false;
    }
    r.RaceNumbers[1] = r.iRaceNumber;
    r.EventNumRaces = 1;
    r.raceNdx = 1;
    return 1;
}

int TRaceRecords::SetEventRacesSignedIn(TRaceRecord& race, const QString& soHelm)
{
    // d equals StartupSQLDate in either branch, so the window always starts at the startup date.
    const QString d = race.sSQLDate != StartupSQLDate ? StartupSQLDate : race.sSQLDate;
    for (int i = 1; i <= qMin(race.EventNumRaces, MaxEventRaces); ++i)
        race.RaceSignedIn[size_t(i)] = false;
    platform::DbRows rows;
    if (!session_.WithRetries(
            [&](platform::Connection& c) {
                rows = c.select(QStringLiteral("SELECT s.rcsEventName, s.rcsDate, s.rcsRaceNumber FROM tblracescoresheet s "
                                               "WHERE s.rcsEventName = ? AND s.rcsHelmName = ? "
                                               "AND s.rcsDate BETWEEN ? AND DATE_ADD(?, INTERVAL 5 DAY) "
                                               "AND s.rcsRaceNumber IN (SELECT r.racNumber FROM tblraces r "
                                               "JOIN tblevents e ON e.evtID = r.racEvent WHERE e.evtName = ? "
                                               "AND r.racDate BETWEEN ? AND DATE_ADD(?, INTERVAL 5 DAY) "
                                               "AND r.racStatus = 'not started') "
                                               "ORDER BY s.rcsEventName, s.rcsDate, s.rcsRaceNumber"),
                                {race.sEventName, soHelm, d, d, race.sEventName, d, d});
            },
            db1_)) {
        LogMsg(QStringLiteral("ERROR IN GetEventRaceNums: fetching Races for Event: ") + session_.FailureText(), 1);
        return -1;   // not known: no race shows as signed on, nor as not
    }
    // A row that matches no slot by number and date still counts in `seen`. Counting stops at
    // EventNumRaces rows.
    int seen = 0;
    for (const platform::DbRow& row : rows.rows) {
        if (seen >= race.EventNumRaces)
            break;
        ++seen;
        // the index is looked up in the race's own list
        for (int i = 1; i <= qMin(race.EventNumRaces, MaxEventRaces); ++i) {
            if (race.RaceNumbers[size_t(i)] == row[2].toInt() && race.RaceDates[size_t(i)] == dateOf(row[1])) {
                race.RaceSignedIn[size_t(i)] = true;
                break;
            }
        }
    }
    return seen;
}

// False for an event with no name. Otherwise the setting decides, unless it is to be taken from
// the database.
bool TRaceRecords::GetEventSignOn()
{
    const QString event = ThisRace.sEventName.trimmed();
    if (ThisRace.sEventName.isEmpty())
        return false;
    bool result = settings_.EventSignInAllRaces;
    if (!settings_.EventSignInGetFromDb)
        return result;
    platform::DbRows rows;
    const bool ok = session_.WithRetries(
        [&](platform::Connection& c) {
            rows = c.select(QStringLiteral("SELECT e.evtSignOn FROM tblevents e WHERE e.evtID = "
                                           "(SELECT r.racEvent FROM tblraces r JOIN tblevents x ON x.evtID = r.racEvent "
                                           "WHERE x.evtName = ? ORDER BY r.racID LIMIT 1)"),
                            {event});
        },
        db1_);
    // Only a successful read overrides the setting. A failed read keeps EventSignInAllRaces.
    if (ok)
        result = rows.empty() || rows.rows[0][0].toInt() == 0;   // no race of the event reads as 0
    return result;
}

// Builds a comma-joined list of upper-case class names such as "A,B" from classes whose crew is
// '1'. Returns false both when the read fails and when no class is found, and the list is then
// empty.
bool TRaceRecords::AllSingleClassesFromDB(QString& list)
{
    list.clear();
    platform::DbRows rows;
    if (!session_.WithRetries(
            [&](platform::Connection& c) {
                rows = c.select(QStringLiteral("SELECT clsName FROM tblclasses WHERE clsCrew = '1' ORDER BY clsName"));
            },
            db1_)) {
        LogMsg(QStringLiteral("Exception Error loading AllSingleClassesFromDB: ") + session_.FailureText(), 0);
        return false;
    }
    QStringList names;
    for (const platform::DbRow& row : rows.rows)
        names << row[0].toString().toUpper();
    list = names.join(QLatin1Char(','));
    if (list.isEmpty())
        LogMsg(QStringLiteral("*** ERROR *** No RYA SingleHanded classes found (from DB)"), 0);
    else
        LogMsg(QStringLiteral("NOTE: RYA SingleHanded classes loaded from DB"), 3);
    return !list.isEmpty();
}

// Sets the crew on every row of this helm in the event's not-started races, from the race's SQL
// date through five days after its date. Returns the number of rows changed, or -1 when the write
// failed.
qint64 TRaceRecords::UpdateCrewName(const QString& soHelm, const QString& soCrew, const TRaceRecord& race)
{
    qint64 changed = -1;
    // the same values written twice change nothing more: a retry after a lost answer is safe
    if (!session_.WithRetries(
            [&](platform::Connection& c) {
                changed = c.execute(
                    QStringLiteral("UPDATE tblracescoresheet s SET s.rcsCrewName = ? "
                                   "WHERE s.rcsHelmName = ? AND s.rcsEventName = ? "
                                   "AND s.rcsDate BETWEEN ? AND DATE_ADD(?, INTERVAL 5 DAY) "
                                   "AND EXISTS (SELECT 1 FROM tblraces r JOIN tblevents e ON e.evtID = r.racEvent "
                                   "WHERE e.evtName = s.rcsEventName AND r.racDate = s.rcsDate "
                                   "AND r.racNumber = s.rcsRaceNumber AND r.racStatus = 'not started')"),
                    {soCrew, soHelm, race.sEventName, race.sSQLDate, SQLDate(race.dDateTime)});
            },
            db1_)) {
        LogMsg(QStringLiteral("*** The crew of ") + soHelm + QStringLiteral(" was not written: ") + session_.FailureText(), 0);
        return -1;
    }
    return changed;
}

bool TRaceRecords::Boat_DSets_AreConnected()
{
    // the session's rule: a connection lost meanwhile is opened again before the read
    const bool ok = session_.DoRefreshCDS(*cdsBoats_, db1_) && db1_.isConnected() && cdsBoats_->active();
    if (!ok)
        LogMsg(QStringLiteral("Problem opening boatlist datasets...\n\r"), 0);
    return ok;
}

std::vector<TBoatPlace> TRaceRecords::ReadBoatPlaces()
{
    // The event name is read once here, so the stations' boat list below is matched against this
    // same name.
    const QString event = ThisRace.sEventName;
    cdsBoats_->close();
    // Events whose names contain these markers read the default event's boat list in place of
    // their own.
    const bool standIn = event.contains(QStringLiteral("TEST Event"), Qt::CaseInsensitive)
                         || event.contains(QStringLiteral("PRO Manual"), Qt::CaseInsensitive);
    cdsBoats_->setParams({standIn ? kDefaultBoatListEvent : event});
    // The single-handed classes are loaded only while the setting is empty; a failed load leaves
    // it empty, so the next read tries again.
    if (settings_.gsSingleHandedClasses.isEmpty())
        AllSingleClassesFromDB(settings_.gsSingleHandedClasses);
    std::vector<TBoatPlace> boats;
    try {
        if (!Boat_DSets_AreConnected()) {
            LogMsg(QStringLiteral("ERROR: LoadBoatsForEvent - Dataset Query could not connect!"), 0);
            return boats;
        }
        const QString singles = settings_.gsSingleHandedClasses.toUpper();
        platform::ClientDataSet& cds = *cdsBoats_;
        cds.first();
        // An empty dataset or its end stops the loop. The dataset's cursor is left at the end.
        while (!cds.eof() && !cds.isEmpty()) {
            TBoatPlace b;
            b.cls = cds.asString(QStringLiteral("bpsClass"));
            b.sailNumber = cds.asString(QStringLiteral("bpsSailNumber"));
            b.helm = cds.asString(QStringLiteral("bpsHelmName"));
            b.crew = cds.asString(QStringLiteral("bpsCrewName"));
            const QString club = cds.asString(QStringLiteral("bpsClub"));
            b.club = club.isEmpty() ? gsDefaultClub : club;
            // Matched against the comma-joined class text in upper case; a boat with no class is
            // never single-handed.
            b.singleHanded = !b.cls.isEmpty() && singles.contains(b.cls.toUpper());
            boats.push_back(b);
            cds.next();
        }
    } catch (const std::exception&) {
        LogMsg(QStringLiteral("*** ERROR: EXCEPTION error in LoadBoatsForEvent"), 0);
        return boats;
    }
    // the boats added here go on with the event: after its own boats, unless it has them now
    if (stationBoatsEvent_ != event)
        stationBoats_.clear();
    for (const TBoatPlace& added : stationBoats_) {
        const bool listed = std::any_of(boats.begin(), boats.end(), 
                                           [&added](const TBoatPlace& b) { return sameBoat(b, added.cls, added.helm); });
        if (!listed)
            boats.push_back(added);
    }
    return boats;
}

// The first station boat with this class and helm, ignoring case, or end() when there is none.
std::vector<TBoatPlace>::iterator TRaceRecords::stationBoat(const QString& cls, const QString& helm)
{
    return std::find_if(stationBoats_.begin(), stationBoats_.end(), [&](const TBoatPlace& b) { return sameBoat(b, cls, helm); });
}

// The station's boats belong to one event, and placing a boat for a new event empties the list
// first. A boat already kept is replaced even when `added` is false; a new boat is kept only when
// `added`.
void TRaceRecords::StationBoatPlaced(const TBoatPlace& boat, bool added)
{
    if (stationBoatsEvent_ != ThisRace.sEventName) {
        stationBoats_.clear();
        stationBoatsEvent_ = ThisRace.sEventName;
    }
    if (const auto kept = stationBoat(boat.cls, boat.helm); kept != stationBoats_.end())
        *kept = boat;
    else if (added)
        stationBoats_.push_back(boat);
}

// No event check is made: a boat is removed from whatever list is kept.
void TRaceRecords::StationBoatRemoved(const QString& cls, const QString& helm)
{
    if (const auto kept = stationBoat(cls, helm); kept != stationBoats_.end())
        stationBoats_.erase(kept);
}

// For example "Spring#3#" followed by the race's SQL date; a change of race number or date gives a
// new key.
QString TRaceRecords::raceKey() const
{
    return ThisRace.sEventName + QLatin1Char('#') + QString::number(ThisRace.iRaceNumber) + QLatin1Char('#')
           + ThisRace.sSQLDate;
}

// Kept only when the event and race key match those recorded by BoatListShown and more than five
// rows are shown.
bool TRaceRecords::BoatListKept(int shownRows) const
{
    return ThisRace.sEventName == sBoatListEventName && raceKey() == boatListRace_ && shownRows > 5;
}

void TRaceRecords::BoatListShown(int rows)
{
    const QString event = ThisRace.sEventName;
    QString problem;
    // The record is cleared first, so a list of fewer than five rows leaves no race recorded and
    // BoatListKept stays false.
    boatListRace_.clear();
    // At least five rows records the event and the race key.
    if (rows >= 5) {
        sBoatListEventName = event;
        boatListRace_ = raceKey();
    } else {
        problem = QStringLiteral("*** PROBLEM?: Boatlist for event ") + event + QStringLiteral(" has only ")
                  + QString::number(rows) + QStringLiteral(" Records");
    }
    const QString line = QStringLiteral("    BoatList for Event ") + event + QStringLiteral(" Loaded ok");
    // The load line is always logged; with a short list it is logged at level 0, together with the
    // problem line.
    if (problem.isEmpty())
        LogMsg(line, 1);
    else
        LogMsg(line + QStringLiteral("\n\r") + problem, 0);
}

} // namespace plover
