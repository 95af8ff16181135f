#pragma once
// A program's database session: the connection parameters of a configuration section, the
// two-attempt retry of every database step with a reopening of the connection after a lost one,
// the keep-alive query, and the signals that tell the windows and the message link about it.
// Kestrel's data module and Plover's each own one and add their own connections.
#include "platform/db/callrunner.h"
#include "platform/db/clientdataset.h"
#include "platform/db/connection.h"
#include "platform/timer/uitimer.h"
#include "shared/log.h"
#include "shared/timeutils.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Two attempts per database step, with a reconnect between them after a lost connection.
inline constexpr int MaxTries = 2;

// Where the two programs' sessions differ.
struct TDBSessionPolicy {
    // Applying edited rows: reopen the connection after any failed attempt (Kestrel), or only
    // after a lost connection (Plover: another error would fail the same way again).
    bool reconnectAfterAnyUpdateError = true;
    // Level of the log lines that tell how a reconnect went.
    int reconnectLogLevel = 1;
};

class TDBSession : public QObject {
    Q_OBJECT
public:
    explicit TDBSession(QObject* parent = nullptr);
    ~TDBSession() override;

    void SetPolicy(const TDBSessionPolicy& policy) { policy_ = policy; }
    const TDBSessionPolicy& Policy() const { return policy_; }

    // ---- connection sections (name=value lines) ----
    // The value of `name` (any case); nullopt when the section has no such line.
    static std::optional<QString> SettingValue(const QStringList& settings, const QString& name);
    // A 0/1 flag; `def` when absent or not a number.
    static bool FlagValue(const QStringList& settings, const QString& name, bool def);
    // `base` with the section's DataBase, HostName, User_Name, Password, ConnectTimeout and Port
    // (default 3306) applied. `missing` lists what makes the parameters unusable ("" when none).
    static platform::ConnectionParams ParseConnectionParams(const QStringList& settings,
                                                            platform::ConnectionParams base, QString& missing);

    // ---- the retry rule ----
    // Up to MaxTries attempts of `step` on `conn`; after a lost connection the connection is
    // reopened before the next attempt. A server that does not come back ends the step there:
    // the wait is one time-out of the step and one reconnect, never a chain of them. False when
    // the step failed; `lastError` then holds the last error.
    bool WithRetries(const std::function<void(platform::Connection&)>& step, platform::Connection& conn,
                     platform::DbError* lastError = nullptr);
    // Opens (if closed) and refreshes a client dataset on `conn`; after an error the dataset is
    // closed and opened again on the next attempt (or the connection reopened when it was lost).
    // Unsaved changes are never dropped: a dataset holding them is not refreshed (false).
    bool DoRefreshCDS(platform::ClientDataSet& cds, platform::Connection& conn);
    // Opens (if closed) and applies the pending changes; true only when no row failed. After an
    // error the connection is reopened before the next attempt.
    bool DoUpdateCDS(platform::ClientDataSet& cds, platform::Connection& conn);

    // True when the error means a lost connection (by MariaDB error code); then errorRaised
    // carries "Lost connection to Database".
    bool IsMySQLErr(const platform::DbError& e);
    void ShowMySQLError(const QString& text) { raiseError(text, false); }
    // A lost or unreachable server: shown until the server answers again (ServerAnswered).
    void ShowOutage(const QString& text) { raiseError(text, true); }
    bool OutageShown() const { return shownOutage_; }
    void ClearErrorMessage()
    {
        shownError_.clear();
        shownOutage_ = false;
        Q_EMIT errorCleared();
    }
    // A step on any connection of the program worked: an outage shown is over, whoever found it
    // (another failure stays shown until it is mended).
    void ServerAnswered()
    {
        repeated_.End(policy_.reconnectLogLevel);
        if (shownOutage_)
            ClearErrorMessage();
        Q_EMIT answered();
    }
    const QString& ShownError() const { return shownError_; }

    // ---- a window thread's connections ----
    // `conn`'s calls run on the session's runner, so the window (and the race second, which runs
    // on the same thread) goes on while the server is slow or hung; a wait longer than a moment is
    // shown as WaitingText(). Until DontWaitOnWindow(conn) the session must outlive the connection.
    void KeepWindowLive(platform::Connection& conn) { conn.setCallRunner(&CallRunner); }
    static void DontWaitOnWindow(platform::Connection& conn) { conn.setCallRunner(nullptr); }
    static QString WaitingText() { return QStringLiteral("Waiting for the Database - the server is not answering"); }
    // Said with it when a tap made meanwhile was not taken (a runner that refuses taps while it waits).
    static QString TapNotTakenText() { return QStringLiteral("Your tap was not taken - please tap again when this notice has gone"); }
    platform::ServerCallRunner CallRunner;

    // The session's pauses spent on the runner, so the window goes on during them too.
    TPause WindowLivePause()
    {
        return TPause([this](int ms) { CallRunner.run([ms] { WaitMs(ms); }); });
    }
    // A window's own pause (a start-up window's, a control-box check's, a close's): the program's
    // events go on, and a tap made meanwhile is held like one made while the server is waited for.
    TPause WindowPause()
    {
        return TPause([this](int ms) { CallRunner.Pause(ms); });
    }
    // Calls of the window thread are waiting for the server now (code that runs during the wait,
    // a timer, leaves its own database work for its next turn).
    bool WaitingForServer() const { return CallRunner.Waiting() > 0; }

    // Closes and reopens a connection (two opens at most, after a 300 ms pause; an open that waited
    // out its time-out is not followed by a second one, which would only wait as long again).
    // Whoever polls messages over it hears reconnecting() first and reconnected() after. Nothing is
    // tried while the server is not answering (below).
    bool DoReconnect(platform::Connection& conn);
    // The program is closing: from here on no connection is reopened (a step on a closed one
    // fails at once) and the keep-alive query stops.
    void EndSession();
    bool SessionEnded() const { return ended_; }

    // ---- a server that does not answer ----
    // Every wait of one command (a tap, a key, a timer tick) is bounded by one read time-out plus
    // one reconnect: a step that waited out its read time-out is followed by one reconnect (a
    // server that answers it gets the step again, so an answer lost in the hang is not taken for
    // a failure); once that reconnect has waited out its connect time-out, or a second read its
    // read time-out, the server is taken as not answering, and every further step of the command
    // fails at once instead of waiting for time-outs of its own. The command ends when the
    // program's event loop turns again; the next one reopens a connection lost meanwhile before
    // its first statement.
    bool ServerNotAnswering() const { return notAnswering_; }
    // What the officer or helm reads about the last failure of a database step.
    QString FailureText() const;
    static QString NotAnsweringText() { return QStringLiteral("the database server is not answering"); }

    // ---- keep-alive ----
    // Every `periodMs` a "SELECT CURDATE();" on `conn` while enabled (not while another call of the
    // window thread waits for the server). A failure of the query is not caught here: it reaches
    // the application's exception handler, which reconnects.
    void SetKeepAliveConnection(platform::Connection* conn) { keepAliveConn_ = conn; }
    platform::TUITimer HeartbeatTimer{nullptr, 120000, false};
    void HeartbeatTimerTimer();
    // While one lives the keep-alive query waits (a message row is being written).
    class KeepAliveHold {
    public:
        explicit KeepAliveHold(TDBSession& s) : s_(s) { ++s_.keepAliveHolds_; }
        ~KeepAliveHold() { --s_.keepAliveHolds_; }
        KeepAliveHold(const KeepAliveHold&) = delete;
        KeepAliveHold& operator=(const KeepAliveHold&) = delete;

    private:
        TDBSession& s_;
    };
    bool KeepAliveHeld() const { return keepAliveHolds_ > 0; }

    // The pause between attempts (WaitMs; tests give TPause::None()).
    void SetPause(TPause pause) { pause_ = std::move(pause); }
    void Pause(int ms) const { pause_(ms); }

Q_SIGNALS:
    // A database error the race officer or helm should see (shown on the first visible window).
    void errorRaised(const QString& text);
    void errorCleared();
    // A step on a connection of the program worked, or a connection was reopened: the server answers.
    void answered();
    // A connection is about to be closed and reopened; reconnected() follows whatever the result.
    void reconnecting(platform::Connection* conn);
    void reconnected(platform::Connection* conn, bool ok);

private:
    void raiseError(const QString& text, bool outage)
    {
        shownError_ = text;
        shownOutage_ = outage;
        Q_EMIT errorRaised(text);
    }
    bool ended_ = false;
    // Before an attempt: false while the server is not answering; a closed connection is reopened.
    bool readyToRun(platform::Connection& conn);
    // After a failed attempt that waited `waitedMs`: kept as the last failure, a lost connection
    // shown; true when it was a lost connection.
    bool attemptFailed(const platform::DbError& e, const platform::Connection& conn, qint64 waitedMs);
    void setLastFailure(const platform::DbError& e);
    // A failed wait of `waitedMs` lasted its whole time-out.
    static bool waitedOut(qint64 waitedMs, int timeoutSecs);
    void markNotAnswering();
    // What this command found out is forgotten when the event loop turns again.
    void endOfCommandForgets();

    TDBSessionPolicy policy_;
    TPause pause_;
    platform::Connection* keepAliveConn_ = nullptr;
    int keepAliveHolds_ = 0;
    QString shownError_;   // the error last raised and not cleared
    bool shownOutage_ = false;   // shownError_ tells of a lost or unreachable server
    platform::DbError lastFailure_;
    bool lastFailureNoAnswer_ = false;   // the last failure found the server not answering
    bool notAnswering_ = false;
    bool readWaitedOut_ = false;         // a read of this command waited out its time-out
    bool commandEndPosted_ = false;
    // The lines of a server that stays away, written at a bounded rate.
    TRepeatedLines repeated_;
};
