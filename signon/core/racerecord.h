#pragma once
#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

class TDBSession;
namespace platform {
class ClientDataSet;
class Connection;
} // namespace platform

namespace plover {

class TPloverSettings;

inline constexpr int MaxEventRaces = 20;
using TArrSignedIn = std::array<bool, MaxEventRaces + 1>;   // [1..20]

// Plover's race record: the race race control has announced (or the default race), with the list
// of the event's not-started races that a helm may sign on for at once. A plain value: assignment
// copies every field. Arrays are used from index 1, as the rest of the sign-on code counts.
struct TRaceRecord {
    QDate dDateTime;                  // the race's day (a whole date)
    QString sEventName;
    QString sRaceName;                // "Race 3"
    int iRaceNumber = 0;
    QString sStartTime;               // "hh:mm"
    QString sSQLDate;                 // "yyyy-mm-dd"
    int iRaceState = 0;
    QString sEventHashStr;            // race descriptor received from race control
    QString sFlightHashStr;           // flight list received from race control
    std::array<QString, 7> aFlights;  // series of flights 1..6 (0 unused)
    QString RaceDisplay;              // event + ": " + race + " " + hh:mm (sent with every answer)
    bool HasJunior = false;
    bool HasHandicap = false;
    int EventNumRaces = 0;            // valid entries of the three lists below (0..20)
    int raceNdx = 0;                  // the entry (1..20) the score-sheet writes use in event mode
    std::array<int, MaxEventRaces + 2> RaceNumbers{};   // [1..20] used (21 declared)
    std::array<QDate, MaxEventRaces + 1> RaceDates{};   // [1..20]
    TArrSignedIn RaceSignedIn{};                        // [1..20]
};

// Names of the boat-list grid's columns (found by name; the sign-on column is column 1).
namespace boatcols {
inline const QString Class = QStringLiteral("Class");
inline const QString SignOn = QStringLiteral("SignOn");
inline const QString SailNo = QStringLiteral("Sail");
inline const QString Helm = QStringLiteral("Helm");
inline const QString Crew = QStringLiteral("Crew");
inline const QString Club = QStringLiteral("Club");
inline const QString SingleHanded = QStringLiteral("SingleHanded");
inline const QString SignOnTime = QStringLiteral("SignOnTime");
inline const QString Series = QStringLiteral("Series");
inline const QString Flight = QStringLiteral("Flight");
// The grid's columns in order.
const QStringList& All();
} // namespace boatcols

inline const QString gsDefaultClub = QStringLiteral("Tarnwick S.C");

// One boat of an event's boat list; a boat without a club is the club's own (gsDefaultClub).
struct TBoatPlace {
    QString cls, sailNumber, helm, crew, club;
    bool singleHanded = false;
};
// The event whose boats the test and manual events of race control sign on from.
inline const QString kDefaultBoatListEvent = QStringLiteral("Darazozoze Voze");

// ThisRace and the operations on it and on the event's races and boats. A component of TDM1.
// Database steps run on DB1 with the session's retry rule.
class TRaceRecords : public QObject {
    Q_OBJECT
public:
    TRaceRecords(TDBSession& session, platform::Connection& db1, TPloverSettings& settings,
                 QObject* parent = nullptr);
    ~TRaceRecords() override;

    TRaceRecord ThisRace;
    // The sign-on date "yyyy-mm-dd": the day Plover started, until race control announces its
    // programme's date. The event-race queries count their days from it.
    QString StartupSQLDate;
    QString sBoatListEventName;      // the event whose boats are in the boat list

    // The default race (before race control has said anything); `today` is the day it is dated.
    void SetDefaultThisRace(const QDate& today);

    // The flight texts from the flight list race control sends ("Flight1=Handicap#Flight2=...#"):
    // every flight 1..6 named in it; the others are emptied.
    void SetFlightsFromHashStr(const QString& flightHashStr);

    int getNdxRaceNumber() const;
    QDate getNdxRaceDate() const;
    void syncRaceNdxToSingleRace();
    // The entry at raceNdx is the current race; a raceNdx outside 1..20 is reported (false).
    bool MultiNdxMatchesSingle();
    // The entry with the number and date; 0 when none.
    int FindRaceNdx(int racNum, const QDate& racDate) const;
    // Lists the event's not-started races within 5 days of the sign-on date (at most 20); when the
    // race is dated other than the sign-on date the dates move onto today's calendar. The count;
    // 0 (lists left alone) for an unknown event or one that signs on race by race.
    int SetNotStartedEventRaceNums(const QDate& today);
    // The event's races once race control has named a race: in event sign-on mode the event's
    // not-started races; otherwise, or when the event lists none, the current race alone (a list
    // left from the previous event is never signed on for). The count.
    int SetEventRaces(bool eventMode, const QDate& today);
    // Marks the listed races the helm is already signed on for; the rows seen, -1 when they could
    // not be read (no race is then marked).
    int SetEventRacesSignedIn(TRaceRecord& race, const QString& soHelm);
    // The event signs on once for all its races.
    bool GetEventSignOn();
    // The single-handed classes of the database, upper case, "," between.
    bool AllSingleClassesFromDB(QString& list);
    // Writes the crew's name into the helm's entries of the event's coming races; rows changed, -1
    // when not written.
    qint64 UpdateCrewName(const QString& soHelm, const QString& soCrew, const TRaceRecord& race);

    // The boats of the current event's boat list (the listing event's for race control's test and
    // manual races), then the boats added at the station in this event; the single-handed classes
    // are read first when not known. Empty when the list could not be read.
    std::vector<TBoatPlace> ReadBoatPlaces();
    // A boat list of `shownRows` grid rows (heading included) shown for the current race is kept.
    // Another race, of the same event too, reads the event's boats afresh: what a race's sign-on
    // marked in the list (signed on, series and flight, a club boat's helm) is not carried into
    // the next race; the boats added at the station are, as boats.
    bool BoatListKept(int shownRows) const;
    // The boat list is shown with `rows` grid rows: 5 or more keep it for the race.
    void BoatListShown(int rows);
    // A boat placed in the boat list by a manual, guest or changed entry (`added`: new to the
    // list). Boats added at the station are read with the event's boats at every race of the
    // event (signed on for none, and without a race's series or flight) until another event's
    // boats are read; a placed boat that is one of them keeps its new details.
    void StationBoatPlaced(const TBoatPlace& boat, bool added);
    // An added boat taken out of the list again (it was not signed on).
    void StationBoatRemoved(const QString& cls, const QString& helm);
    bool Boat_DSets_AreConnected();
    platform::ClientDataSet& cdsBoats() { return *cdsBoats_; }

Q_SIGNALS:
    // Something the helm is to be told (a race list index out of range).
    void problem(const QString& text);

private:
    TDBSession& session_;
    platform::Connection& db1_;
    TPloverSettings& settings_;
    platform::ClientDataSet* cdsBoats_;
    // The race whose sign-on the boat list is shown for: event, race number and date.
    QString boatListRace_;
    // The boats added at the station, and the event they were added in.
    std::vector<TBoatPlace> stationBoats_;
    QString stationBoatsEvent_;
    std::vector<TBoatPlace>::iterator stationBoat(const QString& cls, const QString& helm);
    QString raceKey() const;
};

} // namespace plover
