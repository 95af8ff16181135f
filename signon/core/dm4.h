#pragma once
#include "platform/db/connection.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <vector>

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

struct TRegisterResult {
    bool done = false;
    QString error;
    explicit operator bool() const { return done; }
};

// DM4 in Plover: the training register (in Kestrel, DM4 holds the results' categories): its
// connection DB4 and the training tables (sessions, registered people, attendance). Every value goes to the server as a parameter; names are
// compared literally. "Now" and "today" are the server's, so a session is active by the
// server's clock.
class TDM4 : public QObject {
    Q_OBJECT
public:
    explicit TDM4(QObject* parent = nullptr);
    ~TDM4() override;

    platform::Connection DB4{QStringLiteral("DB4")};
    // The session found active by the last HaveActiveSessionForToday; 0 when none.
    int ActiveSessionID = 0;
    QString ActiveSessionName;
    QString ActiveSessionStart;   // "hh:mm"

    TRegisterResult connectALL();
    bool HaveSessionForDate(const QDate& date);
    // A session of today active now (from 30 minutes before its start to its end).
    bool HaveActiveSessionForToday();
    // Creates a session for today from now to 23:00 when today has none; the active session's
    // name afterwards (empty when there is none).
    QString AddNewSession(const QString& name);

    // Register. Add and delete report whether the row was really written.
    TRegisterResult AddNewRegisterEntry(const QString& initials, const QString& name);
    bool RegisterNameExists(const QString& name);
    bool RegisterEntryExists(int id, const QString& initials, const QString& name);
    TRegisterResult DeleteRegisterEntry(int id, const QString& initials, const QString& name);
    std::vector<TRegEntry> RegisterList();
    // The people a typed text finds: two characters match the start of the initials, more match
    // anywhere in the name; both literally (no character is a pattern), ignoring case.
    std::vector<TRegEntry> FindRegistered(const QString& text);

    // Attendance of the active session.
    std::vector<TAttendEntry> AttendList();
    int NumAttendedForSessionName(const QString& sessionName, int id);
    int SessionsAttendedForID(int id);
    TRegisterResult AddToAttendsTbl(int id);
    TRegisterResult UpdateAttendsTbl(int id, bool clubBoat, const QString& boatClass);
    TRegisterResult DeleteFromAttendTbl(int id);
    // The classes a club boat can be: one per distinct first five characters of the adopted
    // classes' names, in name order (the first name of each group).
    QStringList BoatClassNames();

private:
    // Logs a database error; false.
    static bool fail(const QString& what, const platform::DbError& e);
    static TRegisterResult failed(const QString& what, const platform::DbError& e);
};


} // namespace plover
