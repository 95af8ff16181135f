#pragma once
// TDM5: DM5, the course data module; only Kestrel has one. It holds the race details and flight list the main window hands
// over before it shows the designer, and stores and loads courses in table `courses`: published
// courses of races, and suggested courses (event names beginning with "Course") for a wind
// direction. Its own connection DB5 takes the main connection's parameters when it first opens.
// No windows: what it refuses is told through `told`.
#include "course/core/coursetypes.h"
#include "platform/db/connection.h"

#include <QObject>
#include <QStringList>

class TDBSession;
class TDBWorkQueue;

class TDM5 : public QObject {
    Q_OBJECT
public:
    // `session` runs every statement with its retry rule; `mainConnection` gives DB5 its parameters
    // (its time-outs too, so a hung server holds the designer no longer than any other window).
    // `later`, when there is one, is the program's queue of writes that wait for the server: a
    // published course whose row the server did not take is stored there once it answers again.
    TDM5(TDBSession& session, const platform::Connection& mainConnection, TDBWorkQueue* later = nullptr,
         QObject* parent = nullptr);

    platform::Connection DB5{QStringLiteral("DB5")};
    // Database work is done only for the race officer's station (the main window sets it).
    bool PRO_isPresent = false;

    // The race descriptor "Race 3#Spring Series#14:30" and the average-lap flag.
    void setCourseRaceDetailRec(const QString& descriptor, int avLap);
    // The flight list "[Flight1=Laser#Flight2=#...]" (five or six flights).
    void setCourseFlightInfoRec(const QString& flightList);
    TRaceDetailRec getRaceDetails() const { return fRaceDetails; }
    TFlightInfoRec getFlightInfo() const { return fFlightInfo; }
    bool HaveRaceInfo() const { return bHaveRaceInfo; }
    bool HaveFlightInfo() const { return bHaveFlightInfo; }

    // Opens DB5 with the main connection's parameters when it is closed. An error while opening
    // is thrown to the caller (platform::DbError).
    bool DBIsConnected();
    // Closes DB5 and opens it again with the main connection's parameters, as the main window
    // does before every showing of the designer. An error is logged, not thrown: the designer
    // opens all the same. True when DB5 is connected afterwards.
    bool ReopenDB5();

    // Stores a course (replacing the row of the same day, event and race); the new cseID, 0 when
    // nothing was stored. A database failure is thrown (platform::DbError).
    int Store_Course(const TCoursesTblRec& row);
    // Stores the row as soon as the server answers, on the queue of writes that wait for it (in
    // order behind them, never holding a window); false when there is no such queue running.
    bool StoreCourseWhenServerAnswers(const TCoursesTblRec& row);
    // Course rows waiting on that queue for the server.
    int RowsWaiting() const { return rowsWaiting_; }
    // The newest row whose event is not exactly "Course"; false (row untouched) when there is none.
    bool loadPreviousCourse(TCoursesTblRec& row);
    // The event names of the suggested courses, in order (one per row); always 0.
    int LoadSuggestedCourseNames(QStringList& list);
    // The newest suggested course of that name; cseID -1 when there is none.
    TCoursesTblRec LoadSuggestedCourse(const QString& name);
    // Removes at most 100 published courses older than 8 days; the rows deleted.
    int deleteCourses(int days = 8);

Q_SIGNALS:
    // A refusal the officer must see (the designer shows it before the call returns).
    void told(TCourseNotice kind, const QString& text);

private:
    bool ready(const QString& notPresentMessage);
    void run(const std::function<void(platform::Connection&)>& step);
    static TCoursesTblRec RowFrom(const platform::DbRows& rows, std::size_t i);

    TDBSession& session_;
    const platform::Connection& mainConnection_;
    TDBWorkQueue* later_ = nullptr;
    int rowsWaiting_ = 0;
    TRaceDetailRec fRaceDetails;
    TFlightInfoRec fFlightInfo;
    bool bHaveRaceInfo = false;
    bool bHaveFlightInfo = false;
};
