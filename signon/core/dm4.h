#pragma once
#include "platform/db/connection.h"

#include <QObject>
#include <functional>
#include <QString>
#include <QStringList>
#include <vector>

class TDBSession;

namespace plover {

// One registered person.
struct TRegEntry {
    int id = 0;
    QString initials, name;
};
// One person attending the active session.
struct TAttendEntry {
    int id = 0;
    QString name;
    bool clubBoat = false;
    QString boatClass;
};

// How a change of the training tables ended: done, or why not (the database's error, or what
// was missing; empty when there is nothing more to say).
// What a helm reads when the register's database work failed (the server's text is logged).
inline const QString kRegisterNoAnswer = QStringLiteral("the database did not answer - please try again");
inline const QString kRegisterRefused = QStringLiteral("the database did not take it - please tell the coach");
// A join or leave sent without an answer: the server may still take it.
inline const QString kRegisterNotAnsweredYet =
    QStringLiteral("the database has not answered yet - this window will say what happened as soon as it answers");

struct TRegisterResult {
    bool done = false;
    QString error;
    // The change was sent and its answer did not come: the server may run it yet. It is checked
    // once the server answers again (TDM4::attendanceSettled).
    bool unsettled = false;
    explicit operator bool() const { return done; }
};

// A join or a leave of the active session, or a club boat noted for it, whose answer did not come.
struct TUnsettledChange {
    enum Kind { Join, Leave, ClubBoat };
    Kind kind = Join;
    int sessionId = 0;
    int id = 0;
    bool clubBoat = false;   // ClubBoat: what was written
    QString boatClass;
    // A join and a leave of one person outdate each other; a club boat outdates only a club boat.
    bool SameMatterAs(const TUnsettledChange& o) const { return id == o.id && (kind == ClubBoat) == (o.kind == ClubBoat); }
};

// DM4 in Plover: the training register (in Kestrel, DM4 holds the results' categories): its
// connection DB4 and the training tables (sessions, registered people, attendance). Every value goes to the server as a parameter; names are
// compared literally. "Now" and "today" are the server's, so a session is active by the
// server's clock. Every statement runs by the station's session rule, as DB1's and DB2's do: a
// lost connection is reopened and the step tried again, a server that does not answer is given
// up within one read time-out and one reconnect, and the next command reopens DB4 first.
class TDM4 : public QObject {
    Q_OBJECT
public:
    // `session`: the station's database session (DM1's), which must outlive the module.
    explicit TDM4(TDBSession& session, QObject* parent = nullptr);
    ~TDM4() override;

    platform::Connection DB4{QStringLiteral("DB4")};
    // The session found active by the last HaveActiveSessionForToday; 0 when none.
    int ActiveSessionID = 0;
    QString ActiveSessionName;
    QString ActiveSessionStart;   // "hh:mm"

    // DB4 open (reopened when it was lost); the error says why not.
    TRegisterResult connectALL();
    bool HaveSessionForDate(const QDate& date);
    // A session of today active now (from 30 minutes before its start to its end). Not done with
    // an empty error: there is none; with an error: the database could not tell.
    TRegisterResult HaveActiveSessionForToday();
    // Creates a session for today from now to 23:00 when today has none; the active session's
    // name afterwards (empty when there is none; `error`, when given, says why when the database
    // could not tell).
    QString AddNewSession(const QString& name, QString* error = nullptr);

    // Register. Add and delete report whether the row was really written.
    TRegisterResult AddNewRegisterEntry(const QString& initials, const QString& name);
    bool RegisterNameExists(const QString& name);
    bool RegisterEntryExists(int id, const QString& initials, const QString& name);
    TRegisterResult DeleteRegisterEntry(int id, const QString& initials, const QString& name);
    std::vector<TRegEntry> RegisterList();
    // The people a typed text finds: two characters match the start of the initials, more match
    // anywhere in the name; both literally (no character is a pattern), ignoring case.
    // `read`, when given: false when the database did not answer (the list is then empty).
    std::vector<TRegEntry> FindRegistered(const QString& text, bool* read = nullptr);

    // Attendance of the active session.
    std::vector<TAttendEntry> AttendList(bool* read = nullptr);
    int NumAttendedForSessionName(const QString& sessionName, int id);
    int SessionsAttendedForID(int id);
    // Join, leave and club boat: unsettled when the statement was sent and no answer came; a join
    // or leave also when it was not sent while an earlier one of the person is still unsettled
    // (that one may be taken).
    TRegisterResult AddToAttendsTbl(int id);
    TRegisterResult UpdateAttendsTbl(int id, bool clubBoat, const QString& boatClass);
    TRegisterResult DeleteFromAttendTbl(int id);
    // Reads what became of each unsettled change (run when the server answers again; also by
    // hand). Each one read is settled: attendanceSettled tells what happened; one that cannot be
    // read yet waits for the next answer.
    void SettleUnsettled();
    bool HasUnsettled() const { return !unsettled_.empty(); }
    // The classes a club boat can be: one per distinct first five characters of the adopted
    // classes' names, in name order (the first name of each group).
    QStringList BoatClassNames();

Q_SIGNALS:
    // What became of an unsettled change: `done` when the server took it (the person attends after
    // a join, or no longer attends after a leave).
    void attendanceSettled(TUnsettledChange change, bool done);

private:
    // `change` for the active session: `sent` when its statement went to the server.
    TRegisterResult attendanceChanged(const TUnsettledChange& change, bool written, bool sent, const QString& what,
                                      const platform::DbError& e);
    bool settleQueued_ = false;
    std::vector<TUnsettledChange> unsettled_;
    // Runs `step` on DB4 by the session's rule; false when it failed (`error` then holds why).
    bool run(const std::function<void(platform::Connection&)>& step, platform::DbError& error);
    // Logs a database error; false.
    static bool fail(const QString& what, const platform::DbError& e);
    static TRegisterResult failed(const QString& what, const platform::DbError& e);
    TDBSession& session_;
};


} // namespace plover
