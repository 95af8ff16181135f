/*
 * Reads and writes the training register (sessions, registered people, attendance) over the DB4
 * connection. Every statement goes through run(), which hands the step to the station session's
 * WithRetries on DB4; fail() and failed() log the server's text and turn an error into the helm's
 * wording. Attendance writes for joins, leaves and club boats all end in attendanceChanged, which
 * keeps a join, leave or club boat that was sent but got no answer in unsettled_. When the session
 * emits answered, a queued SettleUnsettled reads each such row back and reports it through
 * attendanceSettled. The attendance methods bind ActiveSessionID, which only
 * HaveActiveSessionForToday sets, so that call has to come first.
 */
#include "signon/core/dm4.h"

#include "shared/dbsession.h"
#include "shared/log.h"

#include <QDate>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace plover {

namespace {
// AddToAttendsTbl compares a refused insert's code with this value: a refusal with this code means
// the attendance row is already there, so the join counts as written.
constexpr unsigned kDuplicateKey = 1062;   // ER_DUP_ENTRY
} // namespace

TDM4::TDM4(TDBSession& session, QObject* parent) : QObject(parent), session_(session)
{
    // The server answers (a step of the station worked): what became of the changes it did not
    // answer is read once the event loop turns, outside that step.
    connect(&session_, &TDBSession::answered, this, [this] {
        // std::exchange sets settleQueued_ and returns its old value. However many answers arrive
        // before the event loop turns, at most one settle call is queued, and none is queued while
        // no change waits.
        if (unsettled_.empty() || std::exchange(settleQueued_, true))
            return;
        // Queued, so SettleUnsettled runs after the step that caused the answer has returned, not
        // from inside the signal.
        QMetaObject::invokeMethod(this, [this] {
            // The flag is cleared before settling, so an answer that comes during the settle can
            // queue the next round.
            settleQueued_ = false;
            SettleUnsettled();
        }, Qt::QueuedConnection);
    });
}

TDM4::~TDM4()
{
    // The connection is closed here; session_ is only a reference and is left as it is.
    DB4.close();
}

bool TDM4::run(const std::function<void(platform::Connection&)>& step, platform::DbError& error)
{
    // WithRetries fills `error` through the pointer; false means the step still failed after the
    // session's reconnect and retry.
    return session_.WithRetries(step, DB4, &error);
}

bool TDM4::fail(const QString& what, const platform::DbError& e)
{
    // Level 1 log; returning false lets bool methods end with `return fail(...)`.
    LogMsg(what + e.message(), 1);
    return false;
}

TRegisterResult TDM4::failed(const QString& what, const platform::DbError& e)
{
    fail(what, e);   // the server's own words go to the log; the helm reads what to do
    // Only a lost connection reads as "did not answer"; any other server error reads as refused.
    // The server's own message reaches only the log.
    return {false, e.isLostConnection() ? kRegisterNoAnswer : kRegisterRefused};
}

TRegisterResult TDM4::connectALL()
{
    // a connection lost meanwhile (a hang, a restart) is opened again, unless the server is
    // known not to answer in this command
    if (DB4.isConnected() || session_.DoReconnect(DB4)) {
        LogMsg(QStringLiteral("All session tables connected OK"), 4);
        return {true, {}};
    }
    // Whatever made the reopen fail, the result is "no answer"; the session's failure text is
    // logged.
    LogMsg(QStringLiteral("PROBLEM: All the training tables did NOT connect: ") + session_.FailureText(), 4);
    return {false, kRegisterNoAnswer};
}

bool TDM4::HaveSessionForDate(const QDate& date)
{
    platform::DbRows r;
    platform::DbError e;
    // Only whether a row exists for that date is read. A failed read also returns false, after it
    // is logged.
    if (!run([&](platform::Connection& c) { r = c.select(QStringLiteral("SELECT 1 FROM train_sessions WHERE traSessionDate = ? LIMIT 1"), {date}); }, e))
        return fail(QStringLiteral("HaveSessionForDate failed: "), e);
    if (!r.empty())
        LogMsg(QStringLiteral("We DO have a Session for today"), 3);
    return !r.empty();
}

TRegisterResult TDM4::HaveActiveSessionForToday()
{
    platform::DbRows r;
    platform::DbError e;
    if (!run(
            [&](platform::Connection& c) {
                // The view decides which session counts as active; the first row is taken, with
                // its start time formatted as hours:minutes text.
                r = c.select(QStringLiteral("SELECT traSessionID, traSessionName, TIME_FORMAT(traSessionStartTime, '%H:%i') "
                                            "FROM vwactivetrainsessions LIMIT 1"));
            },
            e)) {
        fail(QStringLiteral("HaveActiveSessionForToday failed: "), e);
        // a server that does not answer (or answers with an error) has not said there is none:
        // the session an open register window works with stays
        return {false, e.isLostConnection() || e.code() == 0 ? kRegisterNoAnswer : e.message()};
    }
    // These are cleared only once the server has answered, so an empty result leaves ID 0 and
    // empty strings.
    ActiveSessionID = 0;
    ActiveSessionName.clear();
    ActiveSessionStart.clear();
    if (r.empty()) {
        LogMsg(QStringLiteral("PROBLEM: Session for today exists but is NOT currently ACTIVE at this time"), 3);
        return {false, {}};
    }
    // Columns in select order: ID, name, start text.
    ActiveSessionID = r.rows[0][0].toInt();
    ActiveSessionName = r.rows[0][1].toString();
    ActiveSessionStart = r.rows[0][2].toString();
    LogMsg(QStringLiteral("Session for today is currently ACTIVE"), 3);
    return {true, {}};
}

QString TDM4::AddNewSession(const QString& name, QString* error)
{
    platform::DbError e;
    const bool written = run(
        [&](platform::Connection& c) {
            // Today is the server's date, not the station's, so the check and the insert agree
            // with the server's clock.
            const auto today = c.select(QStringLiteral("SELECT CURDATE()"));
            const QDate d = today.rows[0][0].toDate();
            // The check and the insert share one step. A retry after a lost answer checks again
            // first, so an insert that already landed is not made twice.
            const auto have = c.select(QStringLiteral("SELECT 1 FROM train_sessions WHERE traSessionDate = ? LIMIT 1"), {d});
            if (have.empty()) {
                // A blank or whitespace-only name becomes the date in yyyy-MM-dd form followed by
                // " - No Name". Any other name is stored untrimmed.
                const QString n = name.trimmed().isEmpty() ? d.toString(QStringLiteral("yyyy-MM-dd")) + " - No Name" : name;
                // The session runs from the server's current time to a fixed 23:00:00 end.
                c.execute(QStringLiteral("INSERT INTO train_sessions (traSessionName, traSessionDate, traSessionStartTime, "
                                         "traSessionEndTime) VALUES (?, CURDATE(), CURTIME(), '23:00:00')"),
                          {n});
            } else {
                LogMsg(QStringLiteral("We DO have a Session for today"), 3);
            }
        },
        e);
    if (!written) {
        const TRegisterResult f = failed(QStringLiteral("AddNewSession failed: "), e);
        if (error)
            *error = f.error;
        // A failed write returns an empty name, with the reason in `error`.
        return {};
    }
    // Read again through the view: a session just inserted is reported only if the view counts it
    // as active now, so the name can still be empty after a successful insert.
    const TRegisterResult active = HaveActiveSessionForToday();
    if (error)
        *error = active.error;
    LogMsg(QStringLiteral("Session ") + (ActiveSessionName.isEmpty() ? "NOT found" : "found: " + ActiveSessionName), 3);
    return ActiveSessionName;
}

// No existence check comes before the insert; success is judged afterwards by looking the name up.
TRegisterResult TDM4::AddNewRegisterEntry(const QString& initials, const QString& name)
{
    platform::DbError e;
    if (!run([&](platform::Connection& c) {
            c.execute(QStringLiteral("INSERT INTO train_register (traRegInitials, traRegName) VALUES (?, ?)"), {initials, name});
        }, e)) {
        LogMsg("PROBLEM: " + name + " was NOT added to Register List", 3);
        return failed(QStringLiteral("AddNewRegisterEntry failed: "), e);
    }
    // done comes from the name lookup. If the lookup itself fails, the result is not done, with an
    // empty error.
    const bool found = RegisterNameExists(name);
    LogMsg(found ? "Added " + name + " to Registered List" : "PROBLEM: " + name + " was NOT added to Register List", 3);
    return {found, {}};
}

bool TDM4::RegisterNameExists(const QString& name)
{
    // An empty name is answered without a query.
    if (name.isEmpty())
        return false;
    platform::DbRows r;
    platform::DbError e;
    if (!run([&](platform::Connection& c) { r = c.select(QStringLiteral("SELECT 1 FROM train_register WHERE traRegName = ? LIMIT 1"), {name}); }, e))
        return fail(QStringLiteral("RegisterNameExists failed: "), e);
    if (!r.empty())
        LogMsg("Found Register table record for " + name, 3);
    return !r.empty();
}

bool TDM4::RegisterEntryExists(int id, const QString& initials, const QString& name)
{
    platform::DbRows r;
    platform::DbError e;
    if (!run([&](platform::Connection& c) {
            // All three values must match one row; name comparison follows the server's collation.
            r = c.select(QStringLiteral("SELECT 1 FROM train_register WHERE traRegID = ? AND traRegInitials = ? "
                                        "AND traRegName = ?"),
                         {id, initials, name});
        }, e))
        return fail(QStringLiteral("RegisterEntryExists failed: "), e);
    LogMsg("Register entry for " + name + " ID=" + QString::number(id) + (r.empty() ? " does NOT exist" : " exists"), 3);
    return !r.empty();
}

TRegisterResult TDM4::DeleteRegisterEntry(int id, const QString& initials, const QString& name)
{
    // Names under four characters are refused before any query, e.g. "Al" gives not done with no
    // error text.
    if (name.size() < 4) {
        LogMsg(QStringLiteral("Name too short"), 2);
        return {false, {}};
    }
    qint64 n = 0;
    platform::DbError e;
    if (!run([&](platform::Connection& c) {
            n = c.execute(QStringLiteral("DELETE FROM train_register WHERE traRegID = ? AND traRegInitials = ? "
                                         "AND traRegName = ?"),
                          {id, initials, name});
        }, e)) {
        // This method's error text holds the server's message itself, not kRegisterRefused.
        const QString text = "DataBase Error - Cannot delete from traRegister Table:" + e.message();
        LogMsg(text, 0);
        return {false, text};
    }
    if (n > 0)
        LogMsg("DELETED Reg entry with ID = " + QString::number(id), 3);
    // n is the number of rows deleted. 0 means no row matched all three values: not done, with no
    // error.
    return {n > 0, {}};
}

// An empty text makes FindRegistered return everyone.
std::vector<TRegEntry> TDM4::RegisterList() { return FindRegistered(QString()); }

std::vector<TRegEntry> TDM4::FindRegistered(const QString& text, bool* readOk)
{
    std::vector<TRegEntry> out;
    const QString t = text.trimmed();
    platform::DbRows r;
    platform::DbError e;
    const bool read = run(
        [&](platform::Connection& c) {
            // After trimming, 0 or 1 character lists everyone. Exactly 2 characters, e.g. "ab",
            // match initials starting with them. 3 or more, e.g. "abc", match names containing
            // them anywhere.
            if (t.size() < 2)
                r = c.select(QStringLiteral("SELECT traRegID, traRegInitials, traRegName FROM train_register ORDER BY traRegName"));
            else if (t.size() == 2)
                r = c.select(QStringLiteral("SELECT traRegID, traRegInitials, traRegName FROM train_register "
                                            "WHERE LEFT(traRegInitials, 2) = ? ORDER BY traRegName"),
                             {t});
            else   // INSTR: the text as it is, where LIKE would take % and _ as patterns
                r = c.select(QStringLiteral("SELECT traRegID, traRegInitials, traRegName FROM train_register "
                                            "WHERE INSTR(traRegName, ?) > 0 ORDER BY traRegName"),
                             {t});
        },
        e);
    // readOk is set before either return, so a caller can tell a failed read from an empty
    // register.
    if (readOk)
        *readOk = read;
    if (!read) {
        fail(QStringLiteral("Register search failed: "), e);
        return out;
    }
    for (const auto& row : r.rows)
        out.push_back({row[0].toInt(), row[1].toString(), row[2].toString()});
    return out;
}

std::vector<TAttendEntry> TDM4::AttendList(bool* readOk)
{
    std::vector<TAttendEntry> out;
    platform::DbRows r;
    platform::DbError e;
    const bool read = run([&](platform::Connection& c) {
            // DISTINCT removes repeated person and boat combinations. ActiveSessionID is 0 until
            // HaveActiveSessionForToday has found a session.
            r = c.select(QStringLiteral("SELECT DISTINCT r.traRegID, r.traRegName, a.trattClubBoat, a.trattBoatClass "
                                        "FROM train_register r JOIN train_attends a ON a.trattRegID = r.traRegID "
                                        "WHERE a.trattSessID = ? ORDER BY r.traRegName"),
                         {ActiveSessionID});
        }, e);
    if (readOk)
        *readOk = read;
    if (read) {
        for (const auto& row : r.rows)
            out.push_back({row[0].toInt(), row[1].toString(), row[2].toInt() == 1, row[3].toString()});
    } else {
        fail(QStringLiteral("Load_AttendGrid error: "), e);
    }
    // Also logged after a failed read, with 0 rows.
    LogMsg("AttendGrid loaded with rows = " + QString::number(out.size()), 3);
    return out;
}

int TDM4::NumAttendedForSessionName(const QString& sessionName, int id)
{
    int n = 0;
    platform::DbError e;
    if (!run([&](platform::Connection& c) {
            // COUNT(*) always returns one row, so rows[0] exists. Several sessions can share a
            // name, and all of them are counted.
            n = c.select(QStringLiteral("SELECT COUNT(*) FROM train_attends a JOIN train_sessions s ON s.traSessionID = a.trattSessID "
                                        "WHERE a.trattRegID = ? AND s.traSessionName = ?"),
                         {id, sessionName})
                    .rows[0][0]
                    .toInt();
        }, e)) {
        fail(QStringLiteral("NumAttendedForSessionName failed: "), e);
        // A failure returns 0, the same as never attended under that name.
        return 0;
    }
    return n;
}

int TDM4::SessionsAttendedForID(int id)
{
    int n = 0;
    platform::DbError e;
    if (!run([&](platform::Connection& c) {
            n = c.select(QStringLiteral("SELECT COUNT(*) FROM train_attends WHERE trattRegID = ?"), {id}).rows[0][0].toInt();
        }, e)) {
        fail(QStringLiteral("SessionsAttendedForID failed: "), e);
        return -1;   // unknown: a caller must not take it as "never attended"
    }
    return n;
}

TRegisterResult TDM4::AddToAttendsTbl(int id)
{
    platform::DbError e;
    bool sent = false;
    const bool written = run([&](platform::Connection& c) {
            // Set each time WithRetries enters the step, so true means the statement may have
            // reached the server. It stays false when no attempt ran at all.
            sent = true;
            try {
                // A new attendance starts with no club boat, unpaid and an empty boat class.
                c.execute(QStringLiteral("INSERT INTO train_attends (trattSessID, trattRegID, trattClubBoat, trattPaid, trattBoatClass) "
                                         "VALUES (?, ?, 0, 0, '')"),
                          {ActiveSessionID, id});
            } catch (const platform::DbError& err) {
                // The row is there already: the person attends. Whether an earlier join whose answer
                // was lost (in this tap or one the server ran only after a hang) or another station
                // wrote it, the join has what it asked for.
                if (err.code() != kDuplicateKey)
                    throw;
                // The duplicate is swallowed, so the step ends normally and `written` is true.
                LogMsg(" ID " + QString::number(id) + " already attends session " + QString::number(ActiveSessionID), 3);
            }
        }, e);
    if (written)
        LogMsg(" ID " + QString::number(id) + " was added to Attends session " + QString::number(ActiveSessionID), 3);
    // The change records the session active at call time; settling later reads that session's row
    // even if ActiveSessionID has moved on.
    return attendanceChanged({TUnsettledChange::Join, ActiveSessionID, id}, written, sent, QStringLiteral("AddToAttendsTbl failed"), e);
}

TRegisterResult TDM4::UpdateAttendsTbl(int id, bool clubBoat, const QString& boatClass)
{
    qint64 n = 0;
    platform::DbError e;
    bool sent = false;
    const bool written = run([&](platform::Connection& c) {
            sent = true;
            n = c.execute(QStringLiteral("UPDATE train_attends SET trattClubBoat = ?, trattBoatClass = ? "
                                         "WHERE trattSessID = ? AND trattRegID = ? LIMIT 1"),
                          {clubBoat ? 1 : 0, boatClass, ActiveSessionID, id});
        }, e);
    // Called before n is checked: a written update drops any unsettled club-boat change of the
    // person even when no row matched.
    TRegisterResult result = attendanceChanged({TUnsettledChange::ClubBoat, ActiveSessionID, id, clubBoat, boatClass},
                                               written, sent, QStringLiteral("UpdateAttends failed"), e);
    if (!written)
        return result;
    LogMsg("Updated AttendsTable for Sess,Reg = [" + QString::number(ActiveSessionID) + "," + QString::number(id)
               + "]): [ClubBoat,ClubBoatClass] = [" + (clubBoat ? "1" : "0") + "," + boatClass + "] ",
           3);
    // n == 0 after a successful statement means no attendance row matched for this session and ID.
    return {n > 0, n > 0 ? QString() : QStringLiteral("not attending this session")};
}

TRegisterResult TDM4::DeleteFromAttendTbl(int id)
{
    qint64 n = 0;
    platform::DbError e;
    bool sent = false;
    const bool written = run([&](platform::Connection& c) {
            sent = true;
            // LIMIT 1 removes at most the one row for this session and ID.
            n = c.execute(QStringLiteral("DELETE FROM train_attends WHERE trattSessID = ? AND trattRegID = ? LIMIT 1"),
                          {ActiveSessionID, id});
        }, e);
    TRegisterResult result = attendanceChanged({TUnsettledChange::Leave, ActiveSessionID, id}, written, sent,
                                               QStringLiteral("error in DeleteFromAttendTbl"), e);
    if (!written)
        return result;
    LogMsg("ID " + QString::number(id) + " was deleted from Attends", 3);
    return {n > 0, n > 0 ? QString() : QStringLiteral("not attending this session")};
}

TRegisterResult TDM4::attendanceChanged(const TUnsettledChange& change, bool written, bool sent, const QString& what,
                                        const platform::DbError& e)
{
    // The same person, and both club-boat changes or both join/leave changes, e.g. a later leave
    // replaces an unanswered join.
    const auto sameMatter = [&change](const TUnsettledChange& u) { return u.SameMatterAs(change); };
    if (written) {
        // answered: what the person asked for now outdates a change of theirs still unanswered
        std::erase_if(unsettled_, sameMatter);
        return {true, {}};
    }
    TRegisterResult result = failed(what, e);
    // Code 0 carries no server reply and counts as no answer, as in HaveActiveSessionForToday.
    const bool noAnswer = e.isLostConnection() || e.code() == 0;
    // a join or leave not sent may still be outdone by one before it that the server may take
    const bool pending = change.kind != TUnsettledChange::ClubBoat && std::any_of(unsettled_.begin(), unsettled_.end(), sameMatter);
    // Cases: the server refused, which is a plain failure. Not sent and no earlier change waiting
    // is also a plain failure. Sent without answer is recorded. Not sent while an earlier join or
    // leave of the person waits is reported unsettled but not stored, since that earlier entry
    // will settle it.
    if (!noAnswer || (!sent && !pending))
        return result;   // refused, or not sent with nothing before it: a plain failure
    // Sent without an answer (the server may run it when it answers again), or not sent while an
    // earlier change of the person may still be taken: not known yet, and not a failure.
    if (sent) {
        // Only the newest change per person and kind of matter is kept. For example, a join and
        // then a leave both unanswered leave only the leave to check.
        std::erase_if(unsettled_, sameMatter);
        unsettled_.push_back(change);
    }
    LogMsg("Attendance of ID " + QString::number(change.id) + " not known until the server answers", 2);
    // done stays false; the helm text says an answer is still to come.
    result.unsettled = true;
    result.error = kRegisterNotAnsweredYet;
    return result;
}

void TDM4::SettleUnsettled()
{
    if (session_.WaitingForServer()) {
        // a call of the station waits for the server: read once it is back in the event loop
        QTimer::singleShot(200, this, [this] { SettleUnsettled(); });
        return;
    }
    // The list is moved out first, so changes that signal handlers add while settling go into a
    // fresh unsettled_.
    std::vector<TUnsettledChange> changes = std::exchange(unsettled_, {});
    for (auto change = changes.begin(); change != changes.end(); ++change) {
        platform::DbRows r;
        platform::DbError e;
        if (!run([&](platform::Connection& c) {
                r = c.select(QStringLiteral("SELECT trattClubBoat, trattBoatClass FROM train_attends "
                                            "WHERE trattSessID = ? AND trattRegID = ? LIMIT 1"),
                             {change->sessionId, change->id});
            }, e)) {
            // not read: these wait for the server's next answer (behind any change made meanwhile)
            fail(QStringLiteral("Unanswered attendance changes not read: "), e);
            // Changes from the failed one to the end go back to the front, ahead of any added
            // meanwhile. Those already reported are not put back.
            unsettled_.insert(unsettled_.begin(), change, changes.end());
            return;
        }
        // attends means the row for the change's session and person exists.
        const bool attends = !r.empty();
        bool done = false;
        const char* kind = "join";
        switch (change->kind) {
        case TUnsettledChange::Join: done = attends; break;
        case TUnsettledChange::Leave:
            done = !attends;
            kind = "leave";
            break;
        case TUnsettledChange::ClubBoat:
            // A club boat settles only when the row exists and both stored values equal the
            // written ones. Writing true with class "X" is taken only if the row holds a non-zero
            // flag and "X".
            done = attends && (r.rows[0][0].toInt() != 0) == change->clubBoat && r.rows[0][1].toString() == change->boatClass;
            kind = "club boat";
            break;
        }
        LogMsg("Unanswered " + QString(kind) + " of ID " + QString::number(change->id) + (done ? " was taken" : " was NOT taken"), 2);
        Q_EMIT attendanceSettled(*change, done);
    }
}

QStringList TDM4::BoatClassNames()
{
    QStringList out;
    platform::DbRows r;
    platform::DbError e;
    // MIN keeps the choice of name within a group fixed (the first in order)
    if (!run([&](platform::Connection& c) {
            // Names sharing their first five characters form one group. For example, "Class A1"
            // and "Class B2" give one entry, "Class A1", the smaller name.
            r = c.select(QStringLiteral("SELECT MIN(clsName) AS clsName FROM tblclasses JOIN tbladoptedclasses ON aclClass = clsID "
                                        "GROUP BY LEFT(clsName, 5) ORDER BY clsName"));
        }, e)) {
        fail(QStringLiteral("Loading the boat classes failed: "), e);
        // A failed read returns an empty list after logging.
        return out;
    }
    for (const auto& row : r.rows)
        out << row[0].toString();
    return out;
}

} // namespace plover
