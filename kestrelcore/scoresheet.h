#pragma once
#include "platform/db/clientdataset.h"
#include "kestrelcore/racerecord.h"

#include <QObject>
#include <QString>
#include <functional>

class TDBConnections;

// Kestrel's access to the score sheet (tblracescoresheet) of one race through the client dataset
// cds_scoresheet: pointing it at a race, refreshing, writing results-grid rows by key, and the bulk
// updates of pursuit races and scoring. A component of TDM1.
class TScoreSheet : public QObject {
    Q_OBJECT
public:
    TScoreSheet(TDBConnections& db, QObject* parent = nullptr);

    platform::ClientDataSet cds_scoresheet;

    // The key of a score-sheet row.
    static const QStringList KeyFields;

    // Points the dataset at the rows of the race; false (logged) for a race number of 0 or less.
    bool SetScoresheetToRace(const TRaceRecord& race);
    // Points (when needed) and refreshes; number of rows, positioned on the first; 0 when the
    // dataset cannot be opened.
    int OpenResultTblForRace(const TRaceRecord& race);
    // The last OpenResultTblForRace() read the rows afresh (false: they are as read before, or none).
    bool LastReadOk() const { return lastReadOk_; }
    // Applies every pending change; true only when every row was written.
    bool DoUpdateScoreSheet();
    // Deletes the current score-sheet row (the caller positions it) and writes the deletion at
    // once; false (shown) when it could not be written.
    bool DeleteScoreRecord();

    // Refreshes cds_scoresheet with retries (logged before and after); false when it failed.
    bool Refresh();

    // Every entry of the race sails in flight 1. Runs once; a DbError goes to the caller.
    void SetAllSailorsToFlight1(const TRaceRecord& race);
    // Deletes today's rows without position, elapsed and finish time of the races about to be
    // scored (racStatus "finished"); rows deleted, -1 on failure.
    int DeleteNullScoreRows();

Q_SIGNALS:
    // A score-sheet write failed (the rows keep what the database holds), with the text the race
    // officer reads.
    void problemFound(const QString& text);

private:
    bool applyNow(const QString& what);

    TDBConnections& db_;
    QString eventName_;
    QDate date_;
    int raceNumber_ = 0;
    bool lastReadOk_ = false;
};
