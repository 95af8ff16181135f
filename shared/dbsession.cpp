#include "shared/dbsession.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include <QElapsedTimer>

#include "shared/log.h"
#include "shared/settingbounds.h"

TDBSession::TDBSession(QObject* parent) : QObject(parent)
{
    HeartbeatTimer.OnTimer = [this](QObject*) { HeartbeatTimerTimer(); };
    connect(&CallRunner, &platform::ServerCallRunner::slowServer, this, [this](bool waiting) {
        if (waiting)
            ShowMySQLError(WaitingText());
        else if (shownError_ == WaitingText())
            ClearErrorMessage();   // a failure told meanwhile stays shown
    });
}

TDBSession::~TDBSession() { HeartbeatTimer.SetEnabled(false); }

// ---- connection sections ----------------------------------------------------------------------

std::optional<QString> TDBSession::SettingValue(const QStringList& settings, const QString& name)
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

bool TDBSession::FlagValue(const QStringList& settings, const QString& name, bool def)
{
    const auto v = SettingValue(settings, name);
    if (!v)
        return def;
    bool ok = false;
    const int n = v->toInt(&ok);
    return ok ? n != 0 : def;
}

platform::ConnectionParams TDBSession::ParseConnectionParams(const QStringList& settings,
                                                             platform::ConnectionParams p, QString& missing)
{
    bool portOk = true;
    if (const auto v = SettingValue(settings, QStringLiteral("DataBase")))
        p.database = *v;
    if (const auto v = SettingValue(settings, QStringLiteral("HostName")))
        p.hostName = *v;
    if (const auto v = SettingValue(settings, QStringLiteral("User_Name")))
        p.userName = *v;
    if (const auto v = SettingValue(settings, QStringLiteral("Password")))
        p.password = *v;
    // Waits have an upper bound: a huge value would let a hung server freeze the program. A value
    // outside the bounds takes the nearest bound (0 is the shortest wait, not the longest); what is
    // not a number keeps the default. Either way the log says which value is used.
    p.connectTimeout = BoundedSetting(settingbounds::ConnectTimeout, SettingValue(settings, QStringLiteral("ConnectTimeout")),
                                      p.connectTimeout, Log());
    p.readTimeout = BoundedSetting(settingbounds::ReadTimeout, SettingValue(settings, QStringLiteral("ReadTimeout")),
                                   p.readTimeout, Log());
    p.writeTimeout = BoundedSetting(settingbounds::WriteTimeout, SettingValue(settings, QStringLiteral("WriteTimeout")),
                                    p.writeTimeout, Log());
    // Private servers listen on their own port; a club server on the standard one.
    p.port = 3306;
    if (const auto v = SettingValue(settings, QStringLiteral("Port")); v && !v->isEmpty()) {
        bool ok = false;
        const uint port = v->toUInt(&ok);
        portOk = ok && port > 0 && port <= 65535;
        if (portOk)
            p.port = port;
    }

    missing.clear();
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
    return p;
}

// ---- the retry rule ---------------------------------------------------------------------------

bool TDBSession::WithRetries(const std::function<void(platform::Connection&)>& step, platform::Connection& c,
                             platform::DbError* lastError)
{
    for (int attempt = 1; attempt <= MaxTries; ++attempt) {
        if (!readyToRun(c))
            break;
        QElapsedTimer waited;
        waited.start();
        try {
            step(c);
            ServerAnswered();
            return true;
        } catch (const platform::DbError& e) {
            LogMsg(QStringLiteral("*** Database %1 error %2 (attempt %3 of %4): %5")
                       .arg(c.name())
                       .arg(e.code())
                       .arg(attempt)
                       .arg(MaxTries)
                       .arg(e.message()),
                   1);
            attemptFailed(e, c, waited.elapsed());
        }
    }
    if (lastError)
        *lastError = lastFailure_;
    return false;
}

bool TDBSession::DoRefreshCDS(platform::ClientDataSet& cds, platform::Connection& c)
{
    if (!cds.connection())
        cds.setConnection(&c);
    if (cds.busy()) {
        // Asked again while its rows are on their way (from code run during that wait).
        LogMsg(QStringLiteral("*** DoRefreshCDS(): the dataset is being read or written, not refreshed now"), 1);
        return false;
    }
    if (cds.changeCount() > 0 || cds.isEditing()) {
        // Reopening would drop changes that were never written.
        LogMsg(QStringLiteral("*** DoRefreshCDS(): %1 unsaved change(s) kept, dataset not refreshed").arg(cds.changeCount()), 0);
        return false;
    }
    for (int attempt = 1; attempt <= MaxTries; ++attempt) {
        if (!readyToRun(c))
            return false;
        QElapsedTimer waited;
        waited.start();
        try {
            if (!cds.active())
                cds.open();
            else
                cds.refresh();
            ServerAnswered();
            return true;
        } catch (const platform::DbError& e) {
            LogMsg(QStringLiteral("*** DoRefreshCDS() error %1 (attempt %2 of %3): %4").arg(e.code()).arg(attempt).arg(MaxTries).arg(e.message()), 1);
            if (!attemptFailed(e, c, waited.elapsed()))
                cds.close();   // switched off; the next attempt opens it afresh
        }
    }
    return false;
}

bool TDBSession::DoUpdateCDS(platform::ClientDataSet& cds, platform::Connection& c)
{
    if (!cds.connection())
        cds.setConnection(&c);
    if (cds.busy()) {
        LogMsg(QStringLiteral("*** DoUpdateCDS(): the dataset is being read or written, changes kept for later"), 1);
        return false;
    }
    for (int attempt = 1; attempt <= MaxTries; ++attempt) {
        if (!readyToRun(c))
            return false;
        bool lost = false;
        QElapsedTimer waited;
        waited.start();
        try {
            if (!cds.active())
                cds.open();
            const int failed = cds.applyUpdates();
            ServerAnswered();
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
                lost = attemptFailed(cds.lastApplyErrors().front(), c, waited.elapsed());
        } catch (const platform::DbError& e) {
            LogMsg(QStringLiteral("*** DoUpdateCDS() error %1 (attempt %2 of %3): %4").arg(e.code()).arg(attempt).arg(MaxTries).arg(e.message()), 0);
            lost = attemptFailed(e, c, waited.elapsed());
        }
        // A lost connection is reopened before the next attempt anyway.
        if (attempt < MaxTries && !lost && policy_.reconnectAfterAnyUpdateError)
            DoReconnect(c);
    }
    return false;
}

// ---- lost connections -------------------------------------------------------------------------

bool TDBSession::IsMySQLErr(const platform::DbError& e)
{
    if (!e.isLostConnection())
        return false;
    ShowOutage(QStringLiteral("Lost connection to Database"));
    return true;
}

void TDBSession::EndSession()
{
    ended_ = true;
    HeartbeatTimer.SetEnabled(false);
}

bool TDBSession::DoReconnect(platform::Connection& conn)
{
    if (ended_) {
        repeated_.LogMsg(QStringLiteral("*** DoReconnect(): Database ") + conn.name() + QStringLiteral(" not reopened: the program is closing"),
                         policy_.reconnectLogLevel);
        return false;
    }
    if (notAnswering_) {
        repeated_.LogMsg(QStringLiteral("*** DoReconnect(): Database ") + conn.name() + QStringLiteral(" not reopened now: ") +
                             NotAnsweringText(),
                         policy_.reconnectLogLevel);
        return false;
    }
    if (conn.isBusy())
        Pause(200);
    conn.close();
    Q_EMIT reconnecting(&conn);
    Pause(300);
    QElapsedTimer waited;
    waited.start();
    for (int attempt = 1; attempt <= MaxTries && !conn.isConnected(); ++attempt) {
        const auto began = std::chrono::steady_clock::now();
        if (!conn.tryOpen())
            ShowOutage(QStringLiteral("Lost connection to MySQL Database!"));
        if (conn.isConnected()) {
            repeated_.End(policy_.reconnectLogLevel);
            LogMsg(QStringLiteral("*** After DoReconnect(), Database ") + conn.name() + QStringLiteral(" reconnected OK."), policy_.reconnectLogLevel);
            ClearErrorMessage();
            Q_EMIT answered();
        } else {
            // Tried again at every poll while the server stays away: said at a bounded rate.
            repeated_.LogMsg(QStringLiteral("*** After DoReconnect(), Database ") + conn.name() + QStringLiteral(" COULD NOT RECONNECT"),
                             policy_.reconnectLogLevel);
            // A refused open (a server starting up) is tried again at once; one that waited out
            // its time-out met a server that does not answer, and a second would wait as long.
            const int timeoutSecs = std::min(conn.params().connectTimeout, conn.params().readTimeout);
            if (std::chrono::steady_clock::now() - began >= std::chrono::milliseconds(timeoutSecs * 500))
                break;
        }
    }
    if (!conn.isConnected()) {
        setLastFailure(conn.lastError());
        // Waited out the connect time-out: the server is there but does not answer. (One that
        // refuses at once costs the next step no wait.)
        if (waitedOut(waited.elapsed(), conn.params().boundedConnectTimeout()))
            markNotAnswering();
    }
    Q_EMIT reconnected(&conn, conn.isConnected());
    return conn.isConnected();
}

// ---- a server that does not answer ------------------------------------------------------------

QString TDBSession::FailureText() const
{
    const QString reason = lastFailure_.message().isEmpty() ? QStringLiteral("no reason given") : lastFailure_.message();
    return lastFailureNoAnswer_ ? NotAnsweringText() + QStringLiteral(" (") + reason + QStringLiteral(")") : reason;
}

bool TDBSession::waitedOut(qint64 waitedMs, int timeoutSecs)
{
    // The client library's timer and ours do not start at the same instant.
    constexpr qint64 kEarlyMs = 250;
    return waitedMs + kEarlyMs >= qint64(timeoutSecs) * 1000;
}

bool TDBSession::readyToRun(platform::Connection& conn)
{
    // Lost earlier (a hang, a restart): reopened before the statement, not after it failed.
    if (!notAnswering_ && !ended_ && !conn.isConnected())
        DoReconnect(conn);
    if (notAnswering_)
        repeated_.LogMsg(QStringLiteral("*** Database ") + conn.name() + QStringLiteral(": step not run: ") + NotAnsweringText(), 1);
    return !notAnswering_ && conn.isConnected();
}

void TDBSession::setLastFailure(const platform::DbError& e)
{
    lastFailure_ = e;
    lastFailureNoAnswer_ = false;
}

bool TDBSession::attemptFailed(const platform::DbError& e, const platform::Connection& conn, qint64 waitedMs)
{
    setLastFailure(e);
    if (!IsMySQLErr(e))
        return false;
    // Waited out the read time-out: a server that hangs rather than closes. One reconnect tells
    // whether it is back; a second read that waits as long ends the command's tries.
    if (waitedOut(waitedMs, conn.params().boundedReadTimeout())) {
        if (std::exchange(readWaitedOut_, true))
            markNotAnswering();
        else
            endOfCommandForgets();
    }
    return true;
}

void TDBSession::markNotAnswering()
{
    endOfCommandForgets();
    if (!notAnswering_)
        LogMsg(QStringLiteral("*** Database: ") + NotAnsweringText() + QStringLiteral(": the rest of this command is not tried (") +
                   lastFailure_.message() + QStringLiteral(")"),
               0);
    notAnswering_ = true;
    lastFailureNoAnswer_ = true;
}

void TDBSession::endOfCommandForgets()
{
    if (commandEndPosted_)
        return;
    commandEndPosted_ = true;
    // Runs once the command's code has returned to the event loop (or turns a dialog's, or waits
    // for a later statement, none of which a command that found the server not answering does).
    QMetaObject::invokeMethod(
        this,
        [this] {
            commandEndPosted_ = false;
            notAnswering_ = false;
            readWaitedOut_ = false;
        },
        Qt::QueuedConnection);
}

void TDBSession::HeartbeatTimerTimer()
{
    if (KeepAliveHeld() || !keepAliveConn_ || WaitingForServer())
        return;
    keepAliveConn_->select(QStringLiteral("SELECT CURDATE();"));   // a failure goes to the exception handler
    ServerAnswered();
}
