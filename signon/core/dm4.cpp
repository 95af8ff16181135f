#include "signon/core/dm4.h"

#include "shared/log.h"

#include <QDate>

namespace plover {

TDM4::TDM4(QObject* parent) : QObject(parent) {}

TDM4::~TDM4()
{
    DB4.close();
}

bool TDM4::fail(const QString& what, const platform::DbError& e)
{
    LogMsg(what + e.message(), 1);
    return false;
}

TRegisterResult TDM4::failed(const QString& what, const platform::DbError& e)
{
    fail(what, e);   // the server's own words go to the log; the helm reads what to do
    return {false, e.isLostConnection() ? kRegisterNoAnswer : kRegisterRefused};
}

TRegisterResult TDM4::connectALL()
{
    if (DB4.isConnected())
        return {true, {}};
    if (DB4.tryOpen()) {
        LogMsg(QStringLiteral("All session tables connected OK"), 4);
        return {true, {}};
    }
    LogMsg(QStringLiteral("PROBLEM: All the training tables did NOT connect"), 4);
    return {false, DB4.lastError().message()};
}

bool TDM4::HaveSessionForDate(const QDate& date)
{
    try {
        const auto r = DB4.select(QStringLiteral("SELECT 1 FROM train_sessions WHERE traSessionDate = ? LIMIT 1"), {date});
        if (!r.empty())
            LogMsg(QStringLiteral("We DO have a Session for today"), 3);
        return !r.empty();
    } catch (const platform::DbError& e) {
        return fail(QStringLiteral("HaveSessionForDate failed: "), e);
    }
}

bool TDM4::HaveActiveSessionForToday()
{
    ActiveSessionID = 0;
    ActiveSessionName.clear();
    ActiveSessionStart.clear();
    if (!connectALL())
        return false;
    try {
        const auto r = DB4.select(QStringLiteral("SELECT traSessionID, traSessionName, TIME_FORMAT(traSessionStartTime, '%H:%i') "
                                                 "FROM vwactivetrainsessions LIMIT 1"));
        if (r.empty()) {
            LogMsg(QStringLiteral("PROBLEM: Session for today exists but is NOT currently ACTIVE at this time"), 3);
            return false;
        }
        ActiveSessionID = r.rows[0][0].toInt();
        ActiveSessionName = r.rows[0][1].toString();
        ActiveSessionStart = r.rows[0][2].toString();
        LogMsg(QStringLiteral("Session for today is currently ACTIVE"), 3);
        return true;
    } catch (const platform::DbError& e) {
        return fail(QStringLiteral("HaveActiveSessionForToday failed: "), e);
    }
}

QString TDM4::AddNewSession(const QString& name)
{
    if (!connectALL())
        return {};
    try {
        const auto today = DB4.select(QStringLiteral("SELECT CURDATE()"));
        const QDate d = today.rows[0][0].toDate();
        if (!HaveSessionForDate(d)) {
            const QString n = name.trimmed().isEmpty() ? d.toString(QStringLiteral("yyyy-MM-dd")) + " - No Name" : name;
            DB4.execute(QStringLiteral("INSERT INTO train_sessions (traSessionName, traSessionDate, traSessionStartTime, "
                                       "traSessionEndTime) VALUES (?, CURDATE(), CURTIME(), '23:00:00')"),
                        {n});
        }
    } catch (const platform::DbError& e) {
        fail(QStringLiteral("AddNewSession failed: "), e);
        return {};
    }
    HaveActiveSessionForToday();
    LogMsg(QStringLiteral("Session ") + (ActiveSessionName.isEmpty() ? "NOT found" : "found: " + ActiveSessionName), 3);
    return ActiveSessionName;
}

TRegisterResult TDM4::AddNewRegisterEntry(const QString& initials, const QString& name)
{
    try {
        DB4.execute(QStringLiteral("INSERT INTO train_register (traRegInitials, traRegName) VALUES (?, ?)"), {initials, name});
    } catch (const platform::DbError& e) {
        LogMsg("PROBLEM: " + name + " was NOT added to Register List", 3);
        return failed(QStringLiteral("AddNewRegisterEntry failed: "), e);
    }
    const bool found = RegisterNameExists(name);
    LogMsg(found ? "Added " + name + " to Registered List" : "PROBLEM: " + name + " was NOT added to Register List", 3);
    return {found, {}};
}

bool TDM4::RegisterNameExists(const QString& name)
{
    if (name.isEmpty())
        return false;
    try {
        const auto r = DB4.select(QStringLiteral("SELECT 1 FROM train_register WHERE traRegName = ? LIMIT 1"), {name});
        if (!r.empty())
            LogMsg("Found Register table record for " + name, 3);
        return !r.empty();
    } catch (const platform::DbError& e) {
        return fail(QStringLiteral("RegisterNameExists failed: "), e);
    }
}

bool TDM4::RegisterEntryExists(int id, const QString& initials, const QString& name)
{
    try {
        const auto r = DB4.select(QStringLiteral("SELECT 1 FROM train_register WHERE traRegID = ? AND traRegInitials = ? "
                                                 "AND traRegName = ?"),
                                  {id, initials, name});
        LogMsg("Register entry for " + name + " ID=" + QString::number(id) + (r.empty() ? " does NOT exist" : " exists"), 3);
        return !r.empty();
    } catch (const platform::DbError& e) {
        return fail(QStringLiteral("RegisterEntryExists failed: "), e);
    }
}

TRegisterResult TDM4::DeleteRegisterEntry(int id, const QString& initials, const QString& name)
{
    if (name.size() < 4) {
        LogMsg(QStringLiteral("Name too short"), 2);
        return {false, {}};
    }
    try {
        const qint64 n = DB4.execute(QStringLiteral("DELETE FROM train_register WHERE traRegID = ? AND traRegInitials = ? "
                                                    "AND traRegName = ?"),
                                     {id, initials, name});
        if (n > 0)
            LogMsg("DELETED Reg entry with ID = " + QString::number(id), 3);
        return {n > 0, {}};
    } catch (const platform::DbError& e) {
        const QString text = "DataBase Error - Cannot delete from traRegister Table:" + e.message();
        LogMsg(text, 0);
        return {false, text};
    }
}

std::vector<TRegEntry> TDM4::RegisterList() { return FindRegistered(QString()); }

std::vector<TRegEntry> TDM4::FindRegistered(const QString& text)
{
    std::vector<TRegEntry> out;
    const QString t = text.trimmed();
    try {
        platform::DbRows r;
        if (t.size() < 2)
            r = DB4.select(QStringLiteral("SELECT traRegID, traRegInitials, traRegName FROM train_register ORDER BY traRegName"));
        else if (t.size() == 2)
            r = DB4.select(QStringLiteral("SELECT traRegID, traRegInitials, traRegName FROM train_register "
                                          "WHERE LEFT(traRegInitials, 2) = ? ORDER BY traRegName"),
                           {t});
        else   // INSTR: the text as it is, where LIKE would take % and _ as patterns
            r = DB4.select(QStringLiteral("SELECT traRegID, traRegInitials, traRegName FROM train_register "
                                          "WHERE INSTR(traRegName, ?) > 0 ORDER BY traRegName"),
                           {t});
        for (const auto& row : r.rows)
            out.push_back({row[0].toInt(), row[1].toString(), row[2].toString()});
    } catch (const platform::DbError& e) {
        fail(QStringLiteral("Register search failed: "), e);
    }
    return out;
}

std::vector<TAttendEntry> TDM4::AttendList()
{
    std::vector<TAttendEntry> out;
    try {
        const auto r = DB4.select(QStringLiteral("SELECT DISTINCT r.traRegID, r.traRegName, a.trattClubBoat, a.trattBoatClass "
                                                 "FROM train_register r JOIN train_attends a ON a.trattRegID = r.traRegID "
                                                 "WHERE a.trattSessID = ? ORDER BY r.traRegName"),
                                  {ActiveSessionID});
        for (const auto& row : r.rows)
            out.push_back({row[0].toInt(), row[1].toString(), row[2].toInt() == 1, row[3].toString()});
    } catch (const platform::DbError& e) {
        fail(QStringLiteral("Load_AttendGrid error: "), e);
    }
    LogMsg("AttendGrid loaded with rows = " + QString::number(out.size()), 3);
    return out;
}

int TDM4::NumAttendedForSessionName(const QString& sessionName, int id)
{
    try {
        return DB4.select(QStringLiteral("SELECT COUNT(*) FROM train_attends a JOIN train_sessions s ON s.traSessionID = a.trattSessID "
                                         "WHERE a.trattRegID = ? AND s.traSessionName = ?"),
                          {id, sessionName})
            .rows[0][0]
            .toInt();
    } catch (const platform::DbError& e) {
        fail(QStringLiteral("NumAttendedForSessionName failed: "), e);
        return 0;
    }
}

int TDM4::SessionsAttendedForID(int id)
{
    try {
        return DB4.select(QStringLiteral("SELECT COUNT(*) FROM train_attends WHERE trattRegID = ?"), {id}).rows[0][0].toInt();
    } catch (const platform::DbError& e) {
        fail(QStringLiteral("SessionsAttendedForID failed: "), e);
        return -1;   // unknown: a caller must not take it as "never attended"
    }
}

TRegisterResult TDM4::AddToAttendsTbl(int id)
{
    try {
        DB4.execute(QStringLiteral("INSERT INTO train_attends (trattSessID, trattRegID, trattClubBoat, trattPaid, trattBoatClass) "
                                   "VALUES (?, ?, 0, 0, '')"),
                    {ActiveSessionID, id});
        LogMsg(" ID " + QString::number(id) + " was added to Attends session " + QString::number(ActiveSessionID), 3);
        return {true, {}};
    } catch (const platform::DbError& e) {
        return failed(QStringLiteral("AddToAttendsTbl failed"), e);
    }
}

TRegisterResult TDM4::UpdateAttendsTbl(int id, bool clubBoat, const QString& boatClass)
{
    try {
        const qint64 n = DB4.execute(QStringLiteral("UPDATE train_attends SET trattClubBoat = ?, trattBoatClass = ? "
                                                    "WHERE trattSessID = ? AND trattRegID = ? LIMIT 1"),
                                     {clubBoat ? 1 : 0, boatClass, ActiveSessionID, id});
        LogMsg("Updated AttendsTable for Sess,Reg = [" + QString::number(ActiveSessionID) + "," + QString::number(id)
                   + "]): [ClubBoat,ClubBoatClass] = [" + (clubBoat ? "1" : "0") + "," + boatClass + "] ",
               3);
        return {n > 0, n > 0 ? QString() : QStringLiteral("not attending this session")};
    } catch (const platform::DbError& e) {
        return failed(QStringLiteral("UpdateAttends failed"), e);
    }
}

TRegisterResult TDM4::DeleteFromAttendTbl(int id)
{
    try {
        const qint64 n = DB4.execute(QStringLiteral("DELETE FROM train_attends WHERE trattSessID = ? AND trattRegID = ? LIMIT 1"),
                                     {ActiveSessionID, id});
        LogMsg("ID " + QString::number(id) + " was deleted from Attends", 3);
        return {n > 0, n > 0 ? QString() : QStringLiteral("not attending this session")};
    } catch (const platform::DbError& e) {
        return failed(QStringLiteral("error in DeleteFromAttendTbl"), e);
    }
}

QStringList TDM4::BoatClassNames()
{
    QStringList out;
    try {
        // MIN keeps the choice of name within a group fixed (the first in order)
        const auto r = DB4.select(QStringLiteral("SELECT MIN(clsName) AS clsName FROM tblclasses JOIN tbladoptedclasses ON aclClass = clsID "
                                                 "GROUP BY LEFT(clsName, 5) ORDER BY clsName"));
        for (const auto& row : r.rows)
            out << row[0].toString();
    } catch (const platform::DbError& e) {
        fail(QStringLiteral("Loading the boat classes failed: "), e);
    }
    return out;
}

} // namespace plover
