#include "kestrelcore/dbconnections.h"

#include "platform/ui/dialogs.h"
#include "platform/ui/maskedit.h"
#include "shared/log.h"
#include "shared/msgtable.h"
#include "shared/timeutils.h"

#include <cxxabi.h>
#include <memory>
#include <typeinfo>

namespace {

const QString kCannotConnect = QStringLiteral("Cannot connect to MySQL.\n\r(Check INI file & DLLs exist)");
// What the log shows in place of the password.
const QString kPasswordMask = QStringLiteral("********");

// Looks a name up in a name=value list, ignoring case; nullopt when absent.
std::optional<QString> settingValue(const QStringList& settings, const QString& name)
{
    for (const auto& line : settings) {
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        if (line.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1).trimmed();
    }
    return std::nullopt;
}

bool flagValue(const QStringList& settings, const QString& name, bool def)
{
    const auto v = settingValue(settings, name);
    if (!v)
        return def;
    bool ok = false;
    const int n = v->toInt(&ok);
    return ok ? n != 0 : def;
}

QString className(const std::exception& e)
{
    if (dynamic_cast<const platform::DbError*>(&e))
        return QStringLiteral("EDatabaseError");
    if (dynamic_cast<const platform::EDBEditError*>(&e))
        return QStringLiteral("EDBEditError");
    int status = 0;
    const char* raw = typeid(e).name();
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(raw, nullptr, nullptr, &status), std::free);
    return QString::fromLatin1(status == 0 && demangled ? demangled.get() : raw);
}

} // namespace

TDBConnections::TDBConnections(QObject* parent) : QObject(parent)
{
    platform::ConnectionParams p;
    p.database = QStringLiteral("racescoring");
    p.connectTimeout = 60;
    DB1.setParams(p);
    DB1.setAfterDisconnect([] { LogMsg(QStringLiteral("    (INFO: DB1 AfterDisconnect event"), 2); });
    HeartbeatTimer.OnTimer = [this](QObject*) { HeartbeatTimerTimer(); };
}

TDBConnections::~TDBConnections()
{
    HeartbeatTimer.SetEnabled(false);
    DB2.close();
    DB1.setAfterDisconnect({});
    DB1.close();
}

void TDBConnections::setHooks(Hooks hooks) { hooks_ = std::move(hooks); }

void TDBConnections::pause(int ms)
{
    if (hooks_.waitMs)
        hooks_.waitMs(ms);
    else
        WaitMs(ms);
}

// ---- settings and start-up --------------------------------------------------------------------

bool TDBConnections::ApplyDBSettings(const QStringList& settings)
{
    DB1.close();
    platform::ConnectionParams p = DB1.params();
    bool portOk = true;
    if (const auto v = settingValue(settings, QStringLiteral("DataBase")))
        p.database = *v;
    if (const auto v = settingValue(settings, QStringLiteral("HostName")))
        p.hostName = *v;
    if (const auto v = settingValue(settings, QStringLiteral("User_Name")))
        p.userName = *v;
    if (const auto v = settingValue(settings, QStringLiteral("Password")))
        p.password = *v;
    if (const auto v = settingValue(settings, QStringLiteral("ConnectTimeout"))) {
        bool ok = false;
        const int t = v->toInt(&ok);
        if (ok && t >= 0)
            p.connectTimeout = t;
    }
    // Private servers listen on their own port; a club server on the standard one.
    p.port = 3306;
    if (const auto v = settingValue(settings, QStringLiteral("Port")); v && !v->isEmpty()) {
        bool ok = false;
        const uint port = v->toUInt(&ok);
        portOk = ok && port > 0 && port <= 65535;
        if (portOk)
            p.port = port;
    }
    DB1.setParams(p);

    StartupMessage(11, false,
                   QStringLiteral("ApplyDBSettings():: HostName:") + p.hostName + QStringLiteral(", User_Name:") + p.userName +
                       QStringLiteral(", Password:") + kPasswordMask + QStringLiteral(", ConnectTimeout:") +
                       QString::number(p.connectTimeout));

    QString missing;
    if (p.database.isEmpty())
        missing += QStringLiteral("Database is empty ");
    if (p.hostName.isEmpty())
        missing += QStringLiteral("HostName is empty ");
    if (p.userName.isEmpty())
        missing += QStringLiteral("User_Name is empty ");
    if (p.password.isEmpty())
        missing += QStringLiteral("Password is empty ");
    if (!portOk)
        missing += QStringLiteral("Port is not a port number ");
    const bool result = missing.isEmpty();
    if (!result) {
        const QString text = QStringLiteral("ERROR: Cannot connect to Database if \n\r") + missing +
                             QStringLiteral(" : Please correct and try again!") + QStringLiteral("\n\r");
        LogMsg(text, 0);
        platform::ShowMessage(text);
    }

    DB1KeepConnection = flagValue(settings, QStringLiteral("DB1KeepConnection"), true);
    DB2KeepConnection = flagValue(settings, QStringLiteral("DB2KeepConnection"), true);

    if (const auto v = settingValue(settings, QStringLiteral("ServerSharePath"))) {
        gsServerSharePath = *v;
        LogMsg(QStringLiteral("Server share path loaded: ") + gsServerSharePath, 1);
    } else {
        gsServerSharePath.clear();
        LogMsg(QStringLiteral("INI FILE: ServerSharePath NOT FOUND. Log copies to server will be disabled"), 1);
    }
    if (const auto v = settingValue(settings, QStringLiteral("ServerWebPath"))) {
        gsServerWebPath = *v;
        LogMsg(QStringLiteral("Server Web path loaded: ") + gsServerWebPath, 1);
    } else {
        gsServerWebPath.clear();
        LogMsg(QStringLiteral("INI FILE: ServerWebPath NOT FOUND. Setting relative to ServerSharePath"), 1);
    }
    if (gsServerWebPath.isEmpty() && !gsServerSharePath.isEmpty())
        gsServerWebPath = QString(gsServerSharePath).replace(QStringLiteral("share"), QStringLiteral("web-app"), Qt::CaseSensitive);
    LogMsg(QStringLiteral("gsServerWebPath is set from INI file as: ") + gsServerWebPath, 1);
    return result;
}

bool TDBConnections::StartUpDB(const QStringList& settings, QString& sResultMsg)
{
    DB1.close();
    AutoClone = flagValue(settings, QStringLiteral("AutoClone"), true);
    sResultMsg = QStringLiteral("SQLConnection DB1: ") + kCannotConnect;
    if (!ApplyDBSettings(settings)) {
        sResultMsg = QStringLiteral("FATAL ERROR: invalid INI DB params: \n\r") + sResultMsg;
        return false;
    }

    const platform::ConnectionParams& p = DB1.params();
    const bool db1Open = DB1.tryOpen();
    pause(100);
    if (!db1Open) {
        StartupMessage(13, true, sResultMsg);
        LogMsg(QStringLiteral("DB1 failed to connect to ") + p.hostName + QStringLiteral(" and database ") + p.database, 0);
        LogMsg(QStringLiteral("    DB1 error %1: %2").arg(DB1.lastError().code()).arg(DB1.lastError().message()), 0);
        return false;
    }
    sResultMsg = QStringLiteral("SQLConnection DB1: ") + QStringLiteral("Connected OK") + QStringLiteral(" to ") + p.hostName +
                 QStringLiteral(" and database ") + p.database;
    StartupMessage(14, false, sResultMsg);

    DB2.close();
    DB2.setParams(DB1.params());
    if (DB2.tryOpen()) {
        sResultMsg = QStringLiteral("SQLConnection DB2: ") + QStringLiteral("Connected OK");
        HeartbeatTimer.SetEnabled(true);
        LogMsg(QStringLiteral("   -  DB Heartbeat.enabled = ") + QStringLiteral("True"), 2);
        return true;
    }
    sResultMsg = QStringLiteral("SQLConnection DB2: ") + kCannotConnect;
    StartupMessage(16, true, sResultMsg);
    return false;
}

bool TDBConnections::DBIsBusy(const platform::Connection* conn) const { return (conn ? conn : &DB1)->isBusy(); }

// ---- statements with retries ------------------------------------------------------------------

bool TDBConnections::WithRetries(const std::function<void(platform::Connection&)>& step, platform::Connection* conn,
                                 platform::DbError* lastError)
{
    platform::Connection& c = conn ? *conn : DB1;
    for (int attempt = 1; attempt <= MaxTries; ++attempt) {
        try {
            step(c);
            return true;
        } catch (const platform::DbError& e) {
            LogMsg(QStringLiteral("*** Database %1 error %2 (attempt %3 of %4): %5")
                       .arg(c.name())
                       .arg(e.code())
                       .arg(attempt)
                       .arg(MaxTries)
                       .arg(e.message()),
                   1);
            if (lastError)
                *lastError = e;
            if (IsMySQLErr(e))
                DoReconnect(c);
        }
    }
    return false;
}

bool TDBConnections::RunTmpQry(const QString& sql, const QVariantList& params, qint64& count)
{
    if (DBIsBusy())
        pause(200);
    count = MySQL_Run_QryTmp(sql, params);
    return count >= 0;
}

qint64 TDBConnections::MySQL_Run_QryTmp(const QString& sql, const QVariantList& params)
{
    qint64 n = -1;
    // A SELECT reports the rows it returned, any other statement the rows it affected.
    if (!WithRetries([&](platform::Connection& c) { n = c.execute(sql, params); }))
        return -1;
    return n;
}

bool TDBConnections::SelectWithRetries(const QString& sql, const QVariantList& params, platform::DbRows& rows)
{
    return WithRetries([&](platform::Connection& c) { rows = c.select(sql, params); });
}

bool TDBConnections::DoRefreshCDS(platform::ClientDataSet& cds, platform::Connection* conn)
{
    platform::Connection& c = conn ? *conn : DB1;
    if (!cds.connection())
        cds.setConnection(&c);
    if (cds.changeCount() > 0 || cds.isEditing()) {
        // Reopening would drop changes that were never written.
        LogMsg(QStringLiteral("*** DoRefreshCDS(): %1 unsaved change(s) kept, dataset not refreshed").arg(cds.changeCount()), 0);
        return false;
    }
    for (int attempt = 1; attempt <= MaxTries; ++attempt) {
        try {
            if (!cds.active())
                cds.open();
            else
                cds.refresh();
            return true;
        } catch (const platform::DbError& e) {
            LogMsg(QStringLiteral("*** DoRefreshCDS() error %1 (attempt %2 of %3): %4").arg(e.code()).arg(attempt).arg(MaxTries).arg(e.message()), 1);
            if (IsMySQLErr(e))
                DoReconnect(c);
            else
                cds.close();   // switched off; the next attempt opens it afresh
        }
    }
    return false;
}

bool TDBConnections::DoUpdateCDS(platform::ClientDataSet& cds, platform::Connection* conn)
{
    platform::Connection& c = conn ? *conn : DB1;
    if (!cds.connection())
        cds.setConnection(&c);
    for (int attempt = 1; attempt <= MaxTries; ++attempt) {
        try {
            if (!cds.active())
                cds.open();
            const int failed = cds.applyUpdates();
            if (failed == 0)
                return true;
            for (const auto& e : cds.lastApplyErrors())
                LogMsg(QStringLiteral("*** DoUpdateCDS(): a row was not written (attempt %1 of %2): %3 %4")
                           .arg(attempt)
                           .arg(MaxTries)
                           .arg(e.code())
                           .arg(e.message()),
                       0);
            if (!cds.lastApplyErrors().empty())
                IsMySQLErr(cds.lastApplyErrors().front());
        } catch (const platform::DbError& e) {
            LogMsg(QStringLiteral("*** DoUpdateCDS() error %1 (attempt %2 of %3): %4").arg(e.code()).arg(attempt).arg(MaxTries).arg(e.message()), 0);
            IsMySQLErr(e);
        }
        if (attempt < MaxTries)
            DoReconnect(c);
    }
    return false;
}

// ---- lost connections -------------------------------------------------------------------------

bool TDBConnections::IsMySQLErr(const platform::DbError& e)
{
    if (!e.isLostConnection())
        return false;
    ShowMySQLError(QStringLiteral("Lost connection to Database"));
    return true;
}

void TDBConnections::ShowMySQLError(const QString& text)
{
    if (hooks_.showError)
        hooks_.showError(text);
}

void TDBConnections::ClearErrorMessage()
{
    if (hooks_.clearError)
        hooks_.clearError();
}

bool TDBConnections::DoReconnect(platform::Connection& conn)
{
    if (conn.isBusy())
        pause(200);
    conn.close();
    bool wasPolling = false;
    if (&conn == &DB2 && hooks_.isPolling) {
        wasPolling = hooks_.isPolling();
        if (wasPolling && hooks_.setPolling)
            hooks_.setPolling(false);
    }
    pause(300);
    for (int attempt = 1; attempt <= MaxTries && !conn.isConnected(); ++attempt) {
        if (!conn.tryOpen())
            ShowMySQLError(QStringLiteral("Lost connection to MySQL Database!"));
        if (conn.isConnected()) {
            LogMsg(QStringLiteral("*** After DoReconnect(), Database ") + conn.name() + QStringLiteral(" reconnected OK."), 1);
            ClearErrorMessage();
        } else {
            LogMsg(QStringLiteral("*** After DoReconnect(), Database ") + conn.name() + QStringLiteral(" COULD NOT RECONNECT"), 1);
        }
    }
    if (wasPolling && hooks_.setPolling)
        hooks_.setPolling(true);
    return conn.isConnected();
}

bool TDBConnections::DELETE_ProMsgs(const QDateTime& before)
{
    if (DBIsBusy())
        pause(200);
    // The moment to whole seconds, as "YYYY-MM-DD HH:NN:SS".
    const QTime t = before.time();
    const QDateTime cutOff(before.date(), QTime(t.hour(), t.minute(), t.second()));
    return WithRetries([&](platform::Connection& c) { msgtable::DeleteRowsBefore(c, msgtable::MsgTable::ProInfo, cutOff); });
}

void TDBConnections::HeartbeatTimerTimer()
{
    if (hooks_.isPostingMsg && hooks_.isPostingMsg())
        return;
    DB1.select(QStringLiteral("SELECT CURDATE();"));   // a failure goes to the exception handler
}

void TDBConnections::Data1_HandleException(QObject* sender, const std::exception& e)
{
    const QString message = QString::fromUtf8(e.what());
    LogMsg(QStringLiteral("*** HANDLE EXCEPTION: ERROR: Data1_HandleException() called class:") + className(e) +
               QStringLiteral(" E:message of: ") + message,
           0);
    const auto* dbError = dynamic_cast<const platform::DbError*>(&e);
    if (dbError) {
        IsMySQLErr(*dbError);
        DoReconnect(DB1);
        DoReconnect(DB2);
    } else if (qobject_cast<platform::TMaskEdit*>(sender) || dynamic_cast<const platform::EDBEditError*>(&e)) {
        platform::ShowMessage(message + QStringLiteral("(Hint: You can enter 00:00:00 to allow \"Cancel\")"));
    }
    LogMsg(QStringLiteral(" *** HANDLE EXCEPTION: OUTER EXCEPT OTHER ERROR? ") + message +
               QStringLiteral(" - NOT HANDLED - Exit Handler proc"),
           0);
}
