#pragma once
#include "platform/db/clientdataset.h"
#include "platform/db/connection.h"
#include "kestrelcore/dbworkqueue.h"
#include "shared/dbsession.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>

struct TCaughtException;

// Kestrel's two database connections on the program's session: DB1 (race data) and DB2 (the
// message link, used by TDM2), their settings, the scratch statement with retries, and the
// application's exception handler. A component of TDM1.
class TDBConnections : public TDBSession {
    Q_OBJECT
public:
    explicit TDBConnections(QObject* parent = nullptr);
    ~TDBConnections() override;

Q_SIGNALS:
    // Settings that cannot connect, or an entry the officer must correct, with the text the race
    // officer reads.
    void problemFound(const QString& text);

public:

    platform::Connection DB1{QStringLiteral("DB1")};
    platform::Connection DB2{QStringLiteral("DB2")};
    // The database work of the race second, on a thread and connection of its own (started with
    // DB1's parameters once the program runs; while it is not started, that work runs directly).
    TDBWorkQueue RaceWork;
    void StartRaceWork() { RaceWork.Start(DB1.params()); }
    // While a lost server is shown, the queue asks the server this often whether it answers again,
    // so the line goes without a tap even when the race sends and polls nothing (sign-on closed).
    static constexpr int OutageProbeMs = 2000;
    platform::TUITimer OutageProbe{nullptr, OutageProbeMs, false};
    void OutageProbeTimer();
    // The shut-down's end of the database: the race writes and messages still queued go out
    // (waiting at most ShutDownWriteWaitMs), the queue stops, the session ends (nothing is
    // reconnected from here on) and DB1 closes (DB2 closes with the module).
    static constexpr int ShutDownWriteWaitMs = 5000;
    void CloseForShutDown();
    // A race write of one statement: queued while RaceWork runs (Queued: it will be written, in
    // order, however long the server is away, and the queue logs when it is), else run at once
    // with retries.
    enum class TRaceWrite { Written, Queued, Failed };
    TRaceWrite WriteRace(const QString& what, const QString& sql, const QVariantList& params);

    // Settings of [DBServerConnection] / [DBLocalConnection], as name=value lines.
    bool DB1KeepConnection = true;
    bool DB2KeepConnection = true;
    bool AutoClone = true;
    QString gsServerSharePath;   // club server folder for log copies; empty when not configured
    QString gsServerWebPath;     // server web folder for published course pictures

    // Copies the connection settings into DB1 and checks them; false (with the message shown)
    // when a required parameter is empty.
    bool ApplyDBSettings(const QStringList& settings);
    // Opens DB1, then DB2 with DB1's parameters; true when DB2 is open.
    bool StartUpDB(const QStringList& settings, QString& sResultMsg);

    // The connection is neither closed nor open (nullptr = DB1).
    bool DBIsBusy(const platform::Connection* conn = nullptr) const;

    // Runs one statement on DB1 with retries. count = rows returned for a SELECT, else rows
    // affected. False when every attempt failed (then count is -1), so a failure is never read as
    // "0 rows".
    bool RunTmpQry(const QString& sql, const QVariantList& params, qint64& count);
    bool RunTmpQry(const QString& sql, qint64& count) { return RunTmpQry(sql, {}, count); }
    // The same for callers that want the number itself: rows affected, -1 on failure.
    qint64 MySQL_Run_QryTmp(const QString& sql, const QVariantList& params = {});
    // A SELECT on DB1 with retries; false when every attempt failed.
    bool SelectWithRetries(const QString& sql, const QVariantList& params, platform::DbRows& rows);

    // The session's retry rule with DB1 as the default connection.
    using TDBSession::DoRefreshCDS;
    using TDBSession::DoUpdateCDS;
    using TDBSession::WithRetries;
    bool WithRetries(const std::function<void(platform::Connection&)>& step, platform::Connection* conn = nullptr,
                     platform::DbError* lastError = nullptr)
    {
        return TDBSession::WithRetries(step, conn ? *conn : DB1, lastError);
    }
    bool DoRefreshCDS(platform::ClientDataSet& cds, platform::Connection* conn = nullptr)
    {
        return TDBSession::DoRefreshCDS(cds, conn ? *conn : DB1);
    }
    bool DoUpdateCDS(platform::ClientDataSet& cds, platform::Connection* conn = nullptr)
    {
        return TDBSession::DoUpdateCDS(cds, conn ? *conn : DB1);
    }

    // Deletes the rows of pro_info older than `before`; false on failure.
    bool DELETE_ProMsgs(const QDateTime& before);

    // The application's exception handler: a database error reopens both connections, an entry
    // edit's refusal is told to the officer with how to cancel, anything else is logged.
    void Data1_HandleException(const std::exception& e);
    void Data1_HandleException(const std::exception& e, const TCaughtException& caught);
};

// What the program's exception handler knows of an exception beyond the core's view: whether an
// entry edit of a window refused its value (the edits are the windows'), and the class name the
// log shows (empty: the core names it).
struct TCaughtException {
    bool entryRefused = false;
    QString className;
};
