#pragma once
// The race list: the sign-on station's copy of one race's score-sheet rows, and every write the
// station makes to the score sheet (sign on, sign off, single-handed, changed entries), with the
// flight and series of a class, the event's eligibility rows and the junior and adopted classes.
#include "platform/db/clientdataset.h"
#include "platform/db/connection.h"
#include "platform/db/dberror.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <vector>

class TDBSession;

namespace plover {

class TPloverSettings;
class TRaceRecords;
struct TRaceRecord;

// One eligibility row as texts: event, series, start position, class, preference.
using cesRow = QStringList;
using cesInfo = std::vector<cesRow>;
enum cesField { cesEvent = 0, cesSeries = 1, cesStartPosition = 2, cesClass = 3, cesPreference = 4 };

// MariaDB's error code for a second row with the same key.
inline constexpr unsigned kDuplicateKeyError = 1062;

// An entry of the score sheet as the sign-on station writes it.
struct TEntry {
    QString Class, SailNum, Helm, Crew, Club, Series;
    bool SingleH = false;
};

// The score sheet's text columns (class, sail number, helm, crew, club, series) hold this many
// characters (db/schema.sql): a field the helm types for one of them takes no more.
inline constexpr int kScoreSheetTextWidth = 150;
inline const QString kTextTooLong = QStringLiteral("That is as much as fits here: at most 150 characters");
// A sail number is short ("208703", "GBR 5123"): a longer one is a slip of the finger. (The
// lists' Sail No. columns show six digits whole and cut a longer number short in its cell.)
inline constexpr int kSailNumberMaxLength = 8;
inline const QString kSailNumberTooLong =
    QStringLiteral("A sail number has at most %1 characters - please check it").arg(kSailNumberMaxLength);

// What the helm is told when the database did not answer a step of theirs (nothing else is said
// about that step: the reason is not known, only that the server did not answer in time).
inline const QString kDatabaseDidNotAnswer = QStringLiteral("Sorry, the database did not answer - please try again");

// How a write to the score sheet ended.
enum class TWriteResult {
    Written,     // the row is in the database (or, for a change or delete, the row was changed)
    Exists,      // the race list already holds the entry: nothing written
    NotFound,    // a change or delete found no such entry: nothing changed
    Duplicate,   // the server refused it: another station wrote the same entry meanwhile
    Failed,      // a database error (or no eligibility to write with)
    NoAnswer,    // the database did not answer (and did not come back): the helm tries again
};

// How reading a class's eligibility ended.
enum class TEligibleRead {
    Found,       // rows of the event (or the default rows)
    NotFound,    // the class has none and no default was taken (the helm was told)
    Failed,      // the read failed (the helm was told)
    NoAnswer,    // the database did not answer: nothing is known about the class
};

// A write's result, with the database's error and what the helm is to be told (empty: nothing).
struct TWriteOutcome {
    TWriteResult result = TWriteResult::Written;
    QString error;
    QString text;
    bool written() const { return result == TWriteResult::Written; }
};

// The questions the race list asks the helm while it works; the sign-on window answers them.
class TRaceListQuestions {
public:
    virtual ~TRaceListQuestions() = default;
    // A yes/no question; true for yes.
    virtual bool AskYesNo(const QString& question) = 0;
};

// One entry of the race list as the sign-on window shows it.
struct TRaceListRow {
    // `Series`: the entry's own, or for an entry without one the series its class sails in by the
    // race's flights.
    QString Class, SailNum, Helm, Crew, Club, Series;
    int StartPosition = 0;
    bool SingleH = false;
    QDateTime SignOnTime;   // invalid when the server gave none
};

// A race of the event by number and date.
struct TRaceKey {
    int number = 0;
    QDate date;
};

class TRaceList : public QObject {
    Q_OBJECT
public:
    TRaceList(TDBSession& session, platform::Connection& db1, TPloverSettings& settings, TRaceRecords& races,
              QStringList& raceClasses, QObject* parent = nullptr);

    // The race list (cds_scoresheet): the rows of the race an operation addresses.
    platform::ClientDataSet cds_scoresheet;

    // ---- the race of an operation ----
    // With event sign-on the race at raceNdx, else the current race. `keyDate`: the date used to
    // find and write entries (the current race's day when the training system is on).
    int OpRaceNumber() const;
    QDate OpRaceDate(bool keyDate = false) const;
    // Event sign-on mode as it stands (the setting, or the event's own flag).
    bool EventMode() const;

    // ---- the race list ----
    // Points the race list at the race of the operation and reads it; false (reported) when it
    // could not be opened.
    bool RaceSheetTbl_SetQueryToThisRace();
    bool RaceSheetTbl_OpenDSets();
    // The entry (class and helm ignoring case, as the server's key does) is in the race list;
    // the list's cursor then stands on it.
    bool RaceSheetTbl_Exists(const QString& sClass, const QString& sSailNum, const QString& sHelm);
    // Writes the entry unless it exists; written only when the row reached the database. The list
    // is not read again after the write: the caller reads it once when it has written all it writes.
    TWriteOutcome RaceSheetTbl_Add(const TEntry& e);
    // The worker of RaceSheetTbl_Add.
    TWriteOutcome RaceSheetTbl_Change(bool lAppend, const TEntry& e);
    // Deletes the entry when it exists; written when it was found and deleted.
    TWriteOutcome RaceSheetTbl_Delete(const QString& sClass, const QString& sSailNum, const QString& sHelm);
    // Sets the single-handed flag of the entry (and empties its crew when `clearCrew`); written when
    // a row was changed. The entry is found by its key, and also by its sail number when `matchSail`.
    TWriteOutcome RaceSheetTbl_SetSingleHanded(const QString& sClass, const QString& sSailNum, const QString& sHelm,
                                               bool singleH, bool clearCrew, bool matchSail);
    // Replaces the entry (old class, old helm) by `e` in each of `races`, in one transaction: the
    // old rows are removed and the new ones written together, or nothing changes at all.
    TWriteOutcome RaceSheetTbl_ReplaceEntry(const QString& oldClass, const QString& oldHelm, const TEntry& e,
                                            const std::vector<TRaceKey>& races);
    // The rows of the race list as last read, in the order of signing on (moves the list's cursor).
    std::vector<TRaceListRow> Rows();
    // The current race's list read and its rows (in event mode the event's race that is the
    // current one); a read that fails is told and leaves the rows last read.
    std::vector<TRaceListRow> CurrentRows();
    // Re-reads the race list (nothing is held unsaved: every write goes to the database at once).
    bool DoUpdateScoreSheet();
    // Re-reads the race list, then the current race's: the rows the sign-on window shows.
    std::vector<TRaceListRow> RefreshRaceList();

    // The last step failed because the database did not answer: the connection was lost and could
    // not be opened again.
    bool NoAnswer() const { return !db1_.isConnected(); }

    // Who answers the race list's questions (none: every question is answered no).
    void SetQuestions(TRaceListQuestions* questions) { questions_ = questions; }

    // ---- flights, series and classes ----
    // Flight (1..6) of a class from the race's flight texts; `sSeries` in: the series asked for,
    // out: the series the class sails in.
    int BoatClass_to_FlightNum(const QString& sClass, QString& sSeries) const;
    static bool Is_ILCA_Class(const QString& a, const QString& b);
    bool IsJuniorClass(const QString& sClass);
    bool SetAdoptedAndJuniorClassesFromDB();
    QString gsAdoptedClasses;   // upper case, "," between
    // The event's eligibility rows for the class, or the default rows. A read the database did not
    // answer is told apart from a class without rows: the helm is told which it was.
    TEligibleRead getEligibleInfoForEventAndClass(const QString& event, const QString& cls, cesInfo& aInfo);
    bool SetDefaultEligibleArray(cesInfo& aInfo) const;
    // The class may race in the event (always, when checking is off); reports why not (the
    // database not answering included: checking then stays on for the next try).
    bool ClassCanRace(const QString& sClass);
    void LoadRaceClasses();
    bool DoGetRaceClassesFromDB();
    QStringList& slRaceClasses;

    // While one lives, writes for `cls` in `event` take their flight from `info` (fetched once for
    // a sign-on that writes several races), and a warning about the flight is reported only once.
    class EligibleHold {
    public:
        EligibleHold(TRaceList& rl, const QString& event, const QString& cls, const cesInfo& info);
        ~EligibleHold();
        EligibleHold(const EligibleHold&) = delete;
        EligibleHold& operator=(const EligibleHold&) = delete;

    private:
        TRaceList& rl_;
    };

Q_SIGNALS:
    // Something the helm is to be told (a class that may not race, eligibility that cannot be
    // read, a flight that is not sailed ...).
    void problem(const QString& text);

private:
    TRaceRecord& race() const;
    // The series an entry without one shows: the one its class sails in by the race's flights.
    QString shownSeries(const QString& cls, int startPosition);
    bool insertRow(platform::Connection& c, const TEntry& e, int raceNumber, const QDate& date, int flight);
    // The entry's flight from its class's eligibility; -1 when that could not be read (nothing may
    // be written then).
    int flightOf(const TEntry& e, bool warn);
    // The outcome of a write that failed: the database not answering, or the error in `text`.
    TWriteOutcome failedWrite(const platform::DbError& err, const QString& text) const;
    QString warnText(const QString& cls, int flight) const;

    TDBSession& session_;
    platform::Connection& db1_;
    TPloverSettings& settings_;
    TRaceRecords& races_;
    QVariantList listParams_;
    bool held_ = false;
    bool heldWarned_ = false;
    QString heldEvent_, heldClass_;
    cesInfo heldInfo_;
    TRaceListQuestions* questions_ = nullptr;
};

} // namespace plover
