#pragma once
#include "platform/db/clientdataset.h"
#include "platform/db/connection.h"
#include "platform/ui/uitimer.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>

// Two attempts per database step, with a reconnect between them after a lost connection.
inline constexpr int MaxTries = 2;

// Kestrel's two database connections: DB1 (race data) and DB2 (the message link, used by TDM2),
// their settings, the scratch statement with retries, reconnecting, the keep-alive query and the
// application's exception handler. A component of TDM1.
class TDBConnections : public QObject {
    Q_OBJECT
public:
    explicit TDBConnections(QObject* parent = nullptr);
    ~TDBConnections() override;

    platform::Connection DB1{QStringLiteral("DB1")};
    platform::Connection DB2{QStringLiteral("DB2")};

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

    // The retry loop every database step uses: up to MaxTries attempts of `step` on `conn`
    // (nullptr = DB1); after a lost connection the connection is reopened before the next attempt.
    // False when every attempt failed; `lastError` then holds the last error.
    bool WithRetries(const std::function<void(platform::Connection&)>& step, platform::Connection* conn = nullptr,
                     platform::DbError* lastError = nullptr);

    // Opens (if closed) and refreshes a client dataset; after an error the dataset is closed and
    // opened again on the next attempt (or the connection reopened when it was lost).
    bool DoRefreshCDS(platform::ClientDataSet& cds, platform::Connection* conn = nullptr);
    // Opens (if closed) and applies the pending changes; true only when no row failed. After an
    // error the connection is reopened before the next attempt.
    bool DoUpdateCDS(platform::ClientDataSet& cds, platform::Connection* conn = nullptr);

    // True when the error means a lost connection; then also shows "Lost connection to Database".
    bool IsMySQLErr(const platform::DbError& e);
    void ShowMySQLError(const QString& text);
    void ClearErrorMessage();

    // Closes and reopens a connection (DB2: message polling pauses meanwhile).
    bool DoReconnect(platform::Connection& conn);

    // Deletes the rows of pro_info older than `before`; false on failure.
    bool DELETE_ProMsgs(const QDateTime& before);

    // Keep-alive: every 120 s while enabled (switched on when DB2 opens). A failure of the query is
    // not caught here: it reaches the application's exception handler, which reconnects.
    platform::TUITimer HeartbeatTimer{nullptr, 120000, false};
    void HeartbeatTimerTimer();

    // The application's exception handler.
    void Data1_HandleException(QObject* sender, const std::exception& e);

    // Hooks to the rest of the program (all optional).
    struct Hooks {
        // Shows / hides the error text on the first visible window (results, race control, main).
        std::function<void(const QString&)> showError;
        std::function<void()> clearError;
        // Message polling over DB2: whether it runs, and switching it (paused while DB2 reopens).
        std::function<bool()> isPolling;
        std::function<void(bool)> setPolling;
        // A message row is being written to pro_info (the keep-alive query waits for it).
        std::function<bool()> isPostingMsg;
        // Blocking pause of the UI thread (the design's WaitMs); tests make it a no-op.
        std::function<void(int)> waitMs;
    };
    void setHooks(Hooks hooks);
    const Hooks& hooks() const { return hooks_; }

private:
    void pause(int ms);
    Hooks hooks_;
};
