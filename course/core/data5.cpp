/*
 * TDM5 runs the designer's work on table `courses` through its own connection DB5. It opens DB5 on
 * demand with the main connection's parameters and runs each statement through the session's retry
 * helper, throwing the final error. Rows are read by column name into TCoursesTblRec. A new course
 * is inserted first, and only then are older rows of the same date, event and race deleted. This
 * happens either at once or through the deferred work queue, where rowsWaiting_ counts queued
 * course rows until the queue reports them written or refused. Race and flight descriptor strings
 * are parsed into fRaceDetails and fFlightInfo, and messages go out through the told signal.
 */
#include "course/core/data5.h"

#include "kestrelcore/dbworkqueue.h"

#include "shared/dbsession.h"
#include "shared/log.h"
#include "shared/msglink.h"

#include <QDate>
#include <QRegularExpression>

namespace {

const QString CourseColumns = QStringLiteral(
    "cseID, cseDate, cseEvent, cseRaceNumber, cseStart, cseLaps, cseFileName, cseFlights, cseMarkInfo, "
    "cseStartGate, cseFinishGate, cseTHRUGate, cseIncludeMidPoints");

QString Text(const QVariant& v)
{
    // Dates come back as "yyyy-MM-dd", the same form TodayAsYMD gives. A NULL column becomes an
    // empty string.
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    return v.isNull() ? QString() : v.toString();
}

// The new row of a course; its cseID (0 when the server added none).
quint64 InsertCourse(platform::Connection& c, const TCoursesTblRec& row)
{
    // The server numbers the row (NULL key), whatever the session's SQL mode.
    const qint64 n = c.execute(
        QStringLiteral("INSERT INTO courses (") + CourseColumns +
            ", cseTimeStamp) VALUES (NULL, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, NOW())",
        {row.cseDate, row.cseEvent, row.cseRaceNumber, row.cseStart, row.cseLaps, row.cseFileName, row.cseFlights,
         row.cseMarkInfo, row.cseStartGate, row.cseFinishGate, row.cseTHRUGate, row.cseIncludeMidPoints});
    // Only a positive affected-row count reads the new key. A result of 0 tells callers not to
    // delete the older rows.
    return n > 0 ? c.lastInsertId() : 0;
}

// The older courses of the same race go once the new row is there: a failed insert never loses them.
void DeleteOlderOfRace(platform::Connection& c, const TCoursesTblRec& row, quint64 id)
{
    // cseID < id keeps the new row, and any newer one, while removing only the earlier rows of the
    // same date, event and race number.
    c.execute(QStringLiteral("DELETE FROM courses WHERE cseDate = ? AND cseEvent = ? AND cseRaceNumber = ? AND cseID < ?"),
              {row.cseDate, row.cseEvent, row.cseRaceNumber, qulonglong(id)});
}

// What the queue calls a course's row (its log lines and a refusal on the main window).
QString QueuedName(const TCoursesTblRec& row)
{
    // The "course of " prefix is what the queue handlers in the constructor match before counting
    // rowsWaiting_ down.
    return QStringLiteral("course of ") + row.cseEvent + QStringLiteral(" race ") + row.cseRaceNumber;
}

} // namespace

TDM5::TDM5(TDBSession& session, const platform::Connection& mainConnection, TDBWorkQueue* later, QObject* parent)
    : QObject(parent), session_(session), mainConnection_(mainConnection), later_(later)
{
    session_.KeepWindowLive(DB5);
    if (later_) {
        // The counter only drops for course rows and never below zero.
        auto done = [this](const QString& what) {
            if (what.startsWith(QStringLiteral("course of ")) && rowsWaiting_ > 0)
                --rowsWaiting_;
        };
        connect(later_, &TDBWorkQueue::written, this, [done](const QString& what) {
            done(what);
            if (what.startsWith(QStringLiteral("course of ")))
                LogMsg(QStringLiteral("Course stored now that the server answers: ") + what, 1);
        });
        // A refusal counts down too, so rowsWaiting_ holds only the rows still pending.
        connect(later_, &TDBWorkQueue::writeRefused, this, [done](const QString& what, const QString&) { done(what); });
    }
}

bool TDM5::StoreCourseWhenServerAnswers(const TCoursesTblRec& row)
{
    // Without an active queue nothing is kept, and false tells the caller the row was not taken.
    if (!later_ || !later_->Active())
        return false;
    ++rowsWaiting_;
    LogMsg(QStringLiteral("Course row kept to be stored when the server answers: ") + QueuedName(row), 0);
    later_->Write(QueuedName(row), [row](platform::Connection& c, int attempt) {
        quint64 id = 0;
        // On a retry, an existing row with the same date, event, race and file name is reused
        // rather than inserted again, and the older rows are still deleted after it.
        if (attempt > 1) {
            // The first attempt's answer may have been lost after the server took the row.
            const platform::DbRows rows =
                c.select(QStringLiteral("SELECT cseID FROM courses WHERE cseDate = ? AND cseEvent = ? AND cseRaceNumber = ? "
                                        "AND cseFileName = ? ORDER BY cseID DESC LIMIT 1"),
                         {row.cseDate, row.cseEvent, row.cseRaceNumber, row.cseFileName});
            if (!rows.empty())
                id = rows.value(0, QStringLiteral("cseID")).toULongLong();
        }
        if (id == 0)
            id = InsertCourse(c, row);
        if (id > 0)
            DeleteOlderOfRace(c, row, id);
    });
    return true;
}

void TDM5::setCourseRaceDetailRec(const QString& descriptor, int avLap)
{
    // An empty descriptor clears the race details and marks race information as missing.
    bHaveRaceInfo = !descriptor.isEmpty();
    if (descriptor.isEmpty()) {
        fRaceDetails = TRaceDetailRec{};
        return;
    }
    // Race name, event name and start time are split at "#", whatever their lengths: a race
    // numbered 10 or more and an event name of any length come through whole.
    const QStringList parts = msglink::StripBoatStart(descriptor).split('#');
    // The trailing digits of the first part become the race number, so a first part ending in
    // "Race 12" gives 12. When there is no number, or it is 0, RaceNumber keeps its value from an
    // earlier call.
    static const QRegularExpression lastNumber(QStringLiteral("(\\d+)\\s*$"));
    const auto m = lastNumber.match(parts.value(0));
    bool ok = false;
    const int n = m.hasMatch() ? m.captured(1).toInt(&ok) : 0;
    if (ok && n > 0)
        fRaceDetails.RaceNumber = n;
    fRaceDetails.RaceName = parts.value(1);
    // A start time of "14:30:00" is kept as "14:30".
    fRaceDetails.RaceTime = parts.value(2).left(5);
    fRaceDetails.RaceAvLap = avLap;
}

void TDM5::setCourseFlightInfoRec(const QString& flightList)
{
    // Cleared first, so any flight not in the new list comes out empty.
    fFlightInfo = TFlightInfoRec{};
    if (flightList.isEmpty()) {
        bHaveFlightInfo = false;
        return;
    }
    QStringList items;
    msglink::SplitFlightHashStr(flightList, items);
    for (const QString& item : items) {
        // "Flight<k>=<text>", k = 1..6
        if (!item.startsWith(QStringLiteral("Flight")))
            continue;
        const int eq = int(item.indexOf('='));
        bool ok = false;
        // For "Flight3=Juniors", eq is 7 and mid(6,1) is "3", so Flights[2] becomes "Juniors". An
        // item with no number before "=", or with k outside 1..6, is skipped.
        const int k = eq > 6 ? item.mid(6, eq - 6).toInt(&ok) : 0;
        if (ok && k >= 1 && k <= CourseFlightCount)
            fFlightInfo.Flights[std::size_t(k - 1)] = item.mid(eq + 1);
    }
    // Any non-empty list sets the flag, even when no item was usable.
    bHaveFlightInfo = true;
}

bool TDM5::DBIsConnected()
{
    if (!PRO_isPresent) {
        Q_EMIT told(TCourseNotice::Message, QStringLiteral("Database access ONLY if PRO_isPresent"));
        return false;
    }
    if (DB5.isConnected())
        return true;
    // An unconnected DB5 is opened with the main connection's parameters. The session pauses (300)
    // before the connected state is read.
    DB5.setParams(mainConnection_.params());
    DB5.open();
    session_.Pause(300);
    return DB5.isConnected();
}

bool TDM5::ReopenDB5()
{
    // DB5 is always closed first. An open failure is logged rather than thrown, and the result
    // reports whether DB5 is now connected.
    DB5.close();
    DB5.setParams(mainConnection_.params());
    try {
        DB5.open();
    } catch (const platform::DbError& e) {
        LogMsg(QStringLiteral("*** DM5 connection failed: ") + e.message(), 1);
    }
    return DB5.isConnected();
}

bool TDM5::ready(const QString& notPresentMessage)
{
    if (!PRO_isPresent) {
        Q_EMIT told(TCourseNotice::Message, notPresentMessage);
        return false;
    }
    return DBIsConnected();
}

void TDM5::run(const std::function<void(platform::Connection&)>& step)
{
    platform::DbError err;
    // The step goes through the session's retries. If they all fail, the last DbError is thrown,
    // so later steps in the caller (such as the delete after an insert) never run.
    if (!session_.WithRetries(step, DB5, &err))
        throw err;
}

TCoursesTblRec TDM5::RowFrom(const platform::DbRows& rows, std::size_t i)
{
    TCoursesTblRec r;
    auto v = [&](const char* c) { return rows.value(i, QString::fromLatin1(c)); };
    r.cseID = v("cseID").toInt();
    r.cseDate = Text(v("cseDate"));
    r.cseEvent = Text(v("cseEvent"));
    r.cseRaceNumber = Text(v("cseRaceNumber"));
    r.cseStart = Text(v("cseStart"));
    r.cseLaps = Text(v("cseLaps"));
    r.cseFileName = Text(v("cseFileName"));
    r.cseFlights = Text(v("cseFlights"));
    r.cseMarkInfo = Text(v("cseMarkInfo"));
    r.cseStartGate = Text(v("cseStartGate"));
    r.cseFinishGate = Text(v("cseFinishGate"));
    r.cseTHRUGate = Text(v("cseTHRUGate"));
    r.cseIncludeMidPoints = v("cseIncludeMidPoints").toInt();
    return r;
}

int TDM5::deleteCourses(int /*days*/)
{
    if (!PRO_isPresent) {
        Q_EMIT told(TCourseNotice::Message, QStringLiteral("deleteCourses: PRO is NOT Present! ...Exit"));
        return 0;
    }
    if (!DBIsConnected()) {
        Q_EMIT told(TCourseNotice::Message, QStringLiteral("ERROR: DB5 NOT connected, so old courses were NOT deleted"));
        return 0;
    }
    qint64 n = 0;
    // Published courses are kept eight days; suggested courses ("Course ...") always.
    run([&](platform::Connection& c) {
        // Each call removes at most 100 old rows. Suggested courses, whose event starts "Course ",
        // are never touched.
        n = c.execute(QStringLiteral("DELETE FROM courses WHERE cseDate < DATE_SUB(NOW(), INTERVAL 8 DAY) "
                                     "AND cseEvent NOT LIKE 'Course %' LIMIT 100"));
    });
    return int(n);
}

int TDM5::Store_Course(const TCoursesTblRec& row)
{
    if (!ready(QStringLiteral("Store_CourseInfo: should be ONLY if PRO_isPresent")))
        return 0;
    // Old courses are pruned before the insert. An error there is thrown, and the new row is then
    // not stored.
    deleteCourses(8);
    quint64 id = 0;
    run([&](platform::Connection& c) { id = InsertCourse(c, row); });
    // With no new id, the older rows of the race are left alone and 0 is returned.
    if (id == 0)
        return 0;
    run([&](platform::Connection& c) { DeleteOlderOfRace(c, row, id); });
    LogMsg(QStringLiteral("Course stored: ") + row.cseEvent + " R" + row.cseRaceNumber + ", id " + QString::number(id), 2);
    return int(id);
}

bool TDM5::loadPreviousCourse(TCoursesTblRec& row)
{
    if (!ready(QStringLiteral("Load_Course: should be ONLY if PRO_isPresent")))
        return false;
    platform::DbRows rows;
    run([&](platform::Connection& c) {
        rows = c.select(QStringLiteral("SELECT ") + CourseColumns +
                        " FROM courses WHERE NOT cseEvent LIKE 'Course' ORDER BY cseID DESC LIMIT 1");
    });
    // With no stored course, false is returned and `row` is left as it was.
    if (rows.empty())
        return false;
    row = RowFrom(rows, 0);
    return true;
}

int TDM5::LoadSuggestedCourseNames(QStringList& list)
{
    // The list is cleared first, so a refusal or an empty table leaves it empty. Names come back
    // in cseEvent order.
    list.clear();
    if (!PRO_isPresent) {
        Q_EMIT told(TCourseNotice::Message, QStringLiteral("Load_Course: should be ONLY if PRO_isPresent"));
        return 0;
    }
    if (!DBIsConnected()) {
        Q_EMIT told(TCourseNotice::Message, QStringLiteral("ERROR: DB5 NOT connected, so \"Suggested Course\" names NOT loaded"));
        return 0;
    }
    platform::DbRows rows;
    run([&](platform::Connection& c) {
        rows = c.select(QStringLiteral("SELECT cseEvent FROM courses WHERE cseEvent LIKE 'course%' ORDER BY cseEvent"));
    });
    for (std::size_t i = 0; i < rows.size(); ++i)
        list << Text(rows.rows[i][0]);
    return 0;
}

TCoursesTblRec TDM5::LoadSuggestedCourse(const QString& name)
{
    TCoursesTblRec r;
    // cseID -1 tells the caller no course was loaded. It is returned when the database is not
    // ready or has no row of that name.
    r.cseID = -1;
    if (!ready(QStringLiteral("Load_Course: should be ONLY if PRO_isPresent")))
        return r;
    platform::DbRows rows;
    run([&](platform::Connection& c) {
        // Only the newest row whose event matches the name exactly is read.
        rows = c.select(QStringLiteral("SELECT ") + CourseColumns +
                            " FROM courses WHERE cseEvent = ? ORDER BY cseID DESC LIMIT 1",
                        {name});
    });
    if (rows.empty()) {
        Q_EMIT told(TCourseNotice::Message, QStringLiteral("ERROR: could not load course \"") + name + "\" - does it exist?");
        return r;
    }
    return RowFrom(rows, 0);
}
