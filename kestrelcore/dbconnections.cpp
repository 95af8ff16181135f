#include "kestrelcore/dbconnections.h"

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

QString className(const std::exception& e, const QString& told)
{
    if (dynamic_cast<const platform::DbError*>(&e))
        return QStringLiteral("EDatabaseError");
    if (!told.isEmpty())
        return told;
    int status = 0;
    const char* raw = typeid(e).name();
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(raw, nullptr, nullptr, &status), std::free);
    return QString::fromLatin1(status == 0 && demangled ? demangled.get() : raw);
}

} // namespace

TDBConnections::TDBConnections(QObject* parent) : TDBSession(parent)
{
    platform::ConnectionParams p;
    p.database = QStringLiteral("racescoring");
    p.connectTimeout = 60;
    DB1.setParams(p);
    DB1.setAfterDisconnect([] { LogMsg(QStringLiteral("    (INFO: DB1 AfterDisconnect event"), 2); });
    SetKeepAliveConnection(&DB1);
    KeepWindowLive(DB1);
    KeepWindowLive(DB2);
    // The pauses between attempts are spent on the runner too: the window and the race second go on.
    SetPause(WindowLivePause());
    // The race queue reads the sign-on station's rows every poll: an outage told by any connection
    // goes from the windows as soon as the server answers it again.
    connect(&RaceWork, &TDBWorkQueue::answered, this, &TDBSession::ServerAnswered);
    OutageProbe.OnTimer = [this](QObject*) { OutageProbeTimer(); };
    connect(this, &TDBSession::errorRaised, this, [this] { OutageProbe.SetEnabled(OutageShown()); });
    connect(this, &TDBSession::errorCleared, this, [this] { OutageProbe.SetEnabled(false); });
}

void TDBConnections::OutageProbeTimer()
{
    // One question at a time, and none while writes wait (they tell the same when they go on).
    if (!RaceWork.Active() || RaceWork.Pending() > 0)
        return;
    RaceWork.Read(QStringLiteral("whether the server answers again"),
                  [](platform::Connection& db, int) { db.select(QStringLiteral("SELECT 1")); }, [](bool) {});
}

TDBConnections::~TDBConnections()
{
    OutageProbe.SetEnabled(false);
    DB1.setAfterDisconnect({});
    CloseForShutDown();
    DB2.close();
    DontWaitOnWindow(DB1);
    DontWaitOnWindow(DB2);
}

void TDBConnections::CloseForShutDown()
{
    OutageProbe.SetEnabled(false);
    // Messages of the shut-down and the last race writes go out before the program ends.
    if (RaceWork.Active() && !RaceWork.WaitIdle(ShutDownWriteWaitMs))
        LogMsg(QStringLiteral("*** ERROR: database writes still waiting at shut-down: ") +
                   QString::number(RaceWork.Pending()),
               0);
    RaceWork.Stop();
    EndSession();
    DB1.close();
}

TDBConnections::TRaceWrite TDBConnections::WriteRace(const QString& what, const QString& sql, const QVariantList& params)
{
    if (RaceWork.Active()) {
        RaceWork.Write(what, [sql, params](platform::Connection& db, int) { db.execute(sql, params); });
        return TRaceWrite::Queued;
    }
    qint64 count = 0;
    return RunTmpQry(sql, params, count) ? TRaceWrite::Written : TRaceWrite::Failed;
}

// ---- settings and start-up --------------------------------------------------------------------

bool TDBConnections::ApplyDBSettings(const QStringList& settings)
{
    DB1.close();
    QString missing;
    const platform::ConnectionParams p = ParseConnectionParams(settings, DB1.params(), missing);
    DB1.setParams(p);

    StartupMessage(11, false,
                   QStringLiteral("ApplyDBSettings():: HostName:") + p.hostName + QStringLiteral(", User_Name:") + p.userName +
                       QStringLiteral(", Password:") + kPasswordMask + QStringLiteral(", ConnectTimeout:") +
                       QString::number(p.connectTimeout));

    const bool result = missing.isEmpty();
    if (!result) {
        const QString text = QStringLiteral("ERROR: Cannot connect to Database if \n\r") + missing +
                             QStringLiteral(" : Please correct and try again!") + QStringLiteral("\n\r");
        LogMsg(text, 0);
        Q_EMIT problemFound(text);
    }

    DB1KeepConnection = FlagValue(settings, QStringLiteral("DB1KeepConnection"), true);
    DB2KeepConnection = FlagValue(settings, QStringLiteral("DB2KeepConnection"), true);
    // Both connections always stay open (keep-alive, reconnect on loss) and every statement reads
    // its rows whole, so a connection never has to be reopened per statement nor cloned for a
    // second open result: the three flags are kept for the admin's file but change nothing. A
    // value that asks for something else is said in the log rather than silently ignored.
    for (const char* key : {"DB1KeepConnection", "DB2KeepConnection", "AutoClone"})
        if (!FlagValue(settings, QString::fromLatin1(key), true))
            LogMsg(QStringLiteral("INI FILE: ") + QString::fromLatin1(key)
                       + QStringLiteral("=0 has no effect: the database connections stay open and are never cloned"),
                   1);

    if (const auto v = SettingValue(settings, QStringLiteral("ServerSharePath"))) {
        gsServerSharePath = *v;
        LogMsg(QStringLiteral("Server share path loaded: ") + gsServerSharePath, 1);
    } else {
        gsServerSharePath.clear();
        LogMsg(QStringLiteral("INI FILE: ServerSharePath NOT FOUND. Log copies to server will be disabled"), 1);
    }
    if (const auto v = SettingValue(settings, QStringLiteral("ServerWebPath"))) {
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
    AutoClone = FlagValue(settings, QStringLiteral("AutoClone"), true);
    sResultMsg = QStringLiteral("SQLConnection DB1: ") + kCannotConnect;
    if (!ApplyDBSettings(settings)) {
        sResultMsg = QStringLiteral("FATAL ERROR: invalid INI DB params: \n\r") + sResultMsg;
        return false;
    }

    const platform::ConnectionParams& p = DB1.params();
    const bool db1Open = DB1.tryOpen();
    Pause(100);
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

bool TDBConnections::RunTmpQry(const QString& sql, const QVariantList& params, qint64& count)
{
    if (DBIsBusy())
        Pause(200);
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

bool TDBConnections::DELETE_ProMsgs(const QDateTime& before)
{
    if (DBIsBusy())
        Pause(200);
    // The moment to whole seconds, as "YYYY-MM-DD HH:NN:SS".
    const QTime t = before.time();
    const QDateTime cutOff(before.date(), QTime(t.hour(), t.minute(), t.second()));
    return WithRetries([&](platform::Connection& c) { msgtable::DeleteRowsBefore(c, msgtable::MsgTable::ProInfo, cutOff); });
}

void TDBConnections::Data1_HandleException(const std::exception& e) { Data1_HandleException(e, TCaughtException()); }

void TDBConnections::Data1_HandleException(const std::exception& e, const TCaughtException& caught)
{
    const QString message = QString::fromUtf8(e.what());
    LogMsg(QStringLiteral("*** HANDLE EXCEPTION: ERROR: Data1_HandleException() called class:") + className(e, caught.className) +
               QStringLiteral(" E:message of: ") + message,
           0);
    const auto* dbError = dynamic_cast<const platform::DbError*>(&e);
    if (dbError) {
        // Handled here: shown with its reason where the officer looks, both connections reopened
        // (while the server answers: one that does not is not waited for again).
        if (!IsMySQLErr(*dbError))
            ShowMySQLError(QStringLiteral("Database error: ") + dbError->message());
        DoReconnect(DB1);
        DoReconnect(DB2);
        LogMsg(QStringLiteral(" *** HANDLE EXCEPTION: database error handled (reconnected: DB1 %1, DB2 %2)")
                   .arg(DB1.isConnected() ? QStringLiteral("yes") : QStringLiteral("no"))
                   .arg(DB2.isConnected() ? QStringLiteral("yes") : QStringLiteral("no")),
               0);
        return;
    }
    if (caught.entryRefused) {
        Q_EMIT problemFound(message + QStringLiteral("(Hint: You can enter 00:00:00 to allow \"Cancel\")"));
        return;
    }
    LogMsg(QStringLiteral(" *** HANDLE EXCEPTION: OUTER EXCEPT OTHER ERROR? ") + message +
               QStringLiteral(" - NOT HANDLED - Exit Handler proc"),
           0);
}
