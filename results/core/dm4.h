#pragma once
// TDM4: the event categories of entries (up to four per event, each with its list of values) and
// the helms' values for the race shown in the results window; on its own connection DB4 it also
// reads a race's racStatus, has a race scored and re-opens a scored race in one transaction. What
// the race officer must be told goes out as problemFound; the program shows it.
#include "kestrelcore/racerecord.h"
#include "platform/db/connection.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <array>

class TDBConnections;
class TRaceState;

struct catRecord {
    QString ecnName;
    int ecnOrder = 0;
    int ecnID = 0;
    QStringList eciValues;   // allowed values, an empty entry first
    bool catShow = false;
    int catColumn = 0;       // grid column 1..4 that shows it
    int catColWidth = 0;
};

// One row of the helms' values: a helm of the race, its entry (0 = none) and one of its values.
struct TSailorCat {
    QString rcsHelmName;
    QString rcsClass;
    int entID = 0;
    QString ecnName;
    int ecnOrder = 0;
    int ecyItem = 0;
    QString eciValue;
};

// One row of an event's category values.
struct TCatValue {
    QString ecnName;
    int ecnID = 0;
    QString eciValue;
    int eciID = 0;
};

// DM4 in Kestrel: the results' category module (above). (Plover's DM4 is its training register.)
class TDM4 : public QObject {
    Q_OBJECT
public:
    // `session` gives the retry rule and DB1's parameters, which DB4 copies before every connect.
    explicit TDM4(TDBConnections& session, QObject* parent = nullptr);
    ~TDM4() override;

    platform::Connection DB4{QStringLiteral("DB4")};
    std::array<catRecord, 4> catRecords{};
    std::vector<TCatValue> ClientDS_Cats;
    std::vector<TSailorCat> ClientDS_SailorCats;

    bool EventHasCats() const { return fEventHasCats; }
    QString CatsEventName() const { return fCatsEventName; }
    int NumCats() const { return fNumCats; }
    int NumSailorCats() const { return int(ClientDS_SailorCats.size()); }
    bool CatsLoaded() const { return fCatsLoaded; }

    bool EnsureDB4();
    bool ConnectDB4();
    // "OK", or " EXCEPTION ERROR is: " + message (shown and logged).
    QString RunCatQuery(const QString& sql, const QVariantList& params = {});

    void LoadCats(const TRaceRecord& race);
    void LoadEventCats(const QString& event);
    void LoadSailorCats(const QString& event, const QDate& date, int raceNumber);
    void AddNewSailorsToEntryTable();
    bool HasEmptySailorIDs();
    void UpdateTheCatForSailor(const QString& helm, const QString& cls, const QString& category, const QString& newValue);
    void ClearCats();
    void NumberCatColumns();

    // The race's racStatus; false, with the reason in `why`, when it could not be read (a failed
    // read is never taken for an empty status).
    bool RaceTblStatus(const TRaceRecord& race, QString& status, QString& why);
    // Scores every finished race on the server (the server's procedure runs as one transaction
    // and leaves everything as it was when it fails); true when it worked.
    bool scoreTheRace(TRaceState& state);
    // Re-opens a scored race: its archived rows back into the score sheet, its results deleted,
    // the race and its series "finished" again; all or nothing.
    bool ResetRaceToFinished(const TRaceRecord& race);

Q_SIGNALS:
    // A failed connect, query or re-opening, or an event with too many categories: the text for
    // the race officer (already logged).
    void problemFound(const QString& text);

private:
    TDBConnections& session_;
    bool fEventHasCats = false;
    QString fCatsEventName;
    int fNumCats = 0;
    bool fCatsLoaded = false;
    QString sailorsEvent_;
    QDate sailorsDate_;
    int sailorsRace_ = 0;
};
