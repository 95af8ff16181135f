#pragma once
#include "platform/db/clientdataset.h"
#include "kestrelcore/racerecord.h"

#include <QDate>
#include <QObject>
#include <QStringList>
#include <functional>
#include <vector>

class TDBConnections;
namespace platform {
class TStringGrid;
}

// One row of vwclasseseligibleforseriesbyname as text (cesEvent, cesSeries, cesStartPosition,
// cesClass, cesPreference), and the rows handed to callers.
using TCesRow = QStringList;
using TCesInfo = std::vector<TCesRow>;

// A field of the duty information and the most characters its column (duty_userinfo's "dui" +
// name) holds.
struct TDutyField {
    QString name;
    int maxChars = 0;
};

// Why the duty information was not stored: the field concerned (empty when none is to blame)
// and the reason.
struct TDutyStoreProblem {
    QString field;
    QString reason;
};

// The race programme of a date: the programme and race-details datasets, the race records built
// from them, class lists, duty information and the count of signed-on boats. A component of TDM1.
class TRaceProgramme : public QObject {
    Q_OBJECT
public:
    TRaceProgramme(TDBConnections& db, TRaceRecords& races, QObject* parent = nullptr);

    platform::ClientDataSet ClientDS_ProgEvents;    // one row per race of the date
    platform::ClientDataSet ClientDS_RacesDetail;   // one row per race and sailing series (read only)
    int NumRaces = 0;                               // races of the loaded date, -1 after a failure
    QStringList slRaceClasses;                      // classes eligible in ThisRace's event


    void SetDataSetDateParam(const QDate& date);
    // The date of the loaded programme as "YYYY-MM-DD" (empty before the first load).
    QString ProgrammeSQLDate() const;
    // Reads a race's actual flight start times from tblseriesraces into its record; false (the
    // problem told) when the query failed.
    bool FetchFlightStartTimes(TRaceRecord& race);
    bool DataSets_Are_OpenForDate(const QDate& date) const;
    // Opens both programme datasets with retries (Part of the retry rule: reconnect after a lost
    // connection).
    bool OpenRaceClientDataSets();
    // Number of races of the date, -1 on failure (the problem is told).
    int OpenDataSetsForDate(const QDate& date);
    // Fills RaceRecs rows 1..n (at most ten) from the programme; false when the date has no races
    // or the details are missing.
    bool loadRaceRecsArray(const QDate& date);
    void loadDetailsForRace(int r, int racID);
    // Every race of the date: racNotes NULL, racStatus "not started". False on failure.
    bool SetRacesNotStarted(const QDate& date);

    void LoadRaceClasses();
    bool ClassCanRace(const QString& sClass);
    bool getEligibleInfoForEventAndClass(const QString& event, const QString& sClass, TCesInfo& info);

    bool connectToPYData();
    int LoadClassesToList(QStringList& list);
    // The same lines, read without telling the officer when the read fails (false then, `list`
    // unchanged): for a caller that goes on without them.
    bool ReadClassesToList(QStringList& list);
    int loadALLPYRClassesToList(QStringList& list, int minPY);

    // Today's duty information (duty_userinfo), lines "name=value"; names are the column names
    // without "dui" (PRO_name, ARO_name, Other_Info, Race1..Race9).
    // Every field is checked against its column first; nothing is written when one is too long.
    // False when nothing was stored; `problem` (when given) then says which field and why.
    bool StoreDutyInfo(const QStringList& list, TDutyStoreProblem* problem = nullptr);
    // The fields in their stored order, with the sizes of their columns in db/schema.sql.
    static const std::vector<TDutyField>& DutyFields();
    // The field's size (0 for a name that is not a field; names compared without case).
    static int DutyFieldMaxChars(const QString& name);
    bool ReadDutyInfo(QStringList& list);

    // Score-sheet rows of the server's date (for an event and race number when given); -1 when
    // they could not be counted.
    int CheckSignOnCountForRace(const QString& event, int n);

Q_SIGNALS:
    // The programme datasets were opened for a date (the admin-data window shows them).
    void dataSetsOpened();
    // A read or a check failed, with the text the race officer reads.
    void problemFound(const QString& text);

private:
    static int addClassLines(const platform::DbRows& rows, QStringList& list);

    TDBConnections& db_;
    TRaceRecords& races_;
    QString dateText_;
    platform::DbRows pyData_;
};
