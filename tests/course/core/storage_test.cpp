// The course data module: the race and flights handed over by the main window, and courses stored
// and loaded on a private MariaDB database.
#include "course/core/coursestorage.h"
#include "shared/dbsession.h"
#include "tests/course/core/coursefixture.h"
#include "tests/support/dbsupport.h"
#include "tests/support/fakeclock.h"
#include "tests/support/testdatabase.h"

#include "shared/log.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace coursetest;

namespace {

// Bundles what a TDM5 needs: a session and a connection named "DB1". Members are built in
// declaration order, so session and main exist before dm5 takes references to them.
struct DM5Rig {
    TDBSession session;
    platform::Connection main{QStringLiteral("DB1")};
    TDM5 dm5{session, main};
    DM5Rig() { session.SetPause(TPause::None()); }
};

} // namespace

// A descriptor has the form "Race N#event#time". Each field lands in TRaceDetailRec, and the
// average-lap flag passes through unchanged.
TEST(CourseHandOver, RaceDescriptor)
{
    struct Case {
        const char* descriptor;
        int avLap;
        int number;
        const char* event;
        const char* time;
        bool have;
    };
    // The third case keeps an event name longer than 99 characters whole. The empty descriptor
    // gives number 0, an empty event, "00:00" and HaveRaceInfo false.
    const Case cases[] = {
        {"Race 9#Spring Series#14:30", 0, 9, "Spring Series", "14:30", true},
        {"Race 12#Spring Series#14:30", 1, 12, "Spring Series", "14:30", true},
        {"Race 3#An event with a name longer than ninety-nine characters, as clubs sometimes give their "
         "long-running trophy series#09:05",
         0, 3,
         "An event with a name longer than ninety-nine characters, as clubs sometimes give their long-running "
         "trophy series",
         "09:05", true},
        {"", 0, 0, "", "00:00", false},
    };
    for (const auto& c : cases) {
        // A fresh rig per case, so no field can carry over from the previous descriptor.
        DM5Rig r;
        r.dm5.setCourseRaceDetailRec(c.descriptor, c.avLap);
        const TRaceDetailRec d = r.dm5.getRaceDetails();
        EXPECT_EQ(d.RaceNumber, c.number) << c.descriptor;
        EXPECT_EQ(d.RaceName, c.event) << c.descriptor;
        EXPECT_EQ(d.RaceTime, c.time) << c.descriptor;
        EXPECT_EQ(d.RaceAvLap, c.avLap) << c.descriptor;
        EXPECT_EQ(r.dm5.HaveRaceInfo(), c.have) << c.descriptor;
    }
    // A descriptor without a race number keeps the number it had.
    DM5Rig r;
    // The second descriptor starts with "Pursuit" instead of "Race N". The number stays at 4 while
    // the time moves to 11:00.
    r.dm5.setCourseRaceDetailRec("Race 4#Club#10:00", 0);
    r.dm5.setCourseRaceDetailRec("Pursuit#Club#11:00", 0);
    EXPECT_EQ(r.dm5.getRaceDetails().RaceNumber, 4);
    EXPECT_EQ(r.dm5.getRaceDetails().RaceTime, "11:00");
}

TEST(CourseHandOver, FlightList)
{
    DM5Rig r;
    // Flights sit between "[" and "]", each as "FlightK=classes#". Empty entries read back as "",
    // and so does a flight number that is not listed (6 here).
    r.dm5.setCourseFlightInfoRec("[Flight1=Laser, Topper#Flight2=#Flight3=Handicap#Flight4=#Flight5=#]");
    EXPECT_TRUE(r.dm5.HaveFlightInfo());
    TFlightInfoRec f = r.dm5.getFlightInfo();
    EXPECT_EQ(f.Flight(1), "Laser, Topper");
    EXPECT_EQ(f.Flight(2), "");
    EXPECT_EQ(f.Flight(3), "Handicap");
    EXPECT_EQ(f.Flight(6), "");
    // Six flights, and a list longer than 99 characters, come through whole.
    const QString longName = QString("Junior Handicap Fleet with a long description ").repeated(2).trimmed();
    r.dm5.setCourseFlightInfoRec("[Flight1=" + longName + "#Flight2=Laser#Flight3=RS Feva#Flight4=Topper#Flight5=Oppie#"
                                 "Flight6=Mirror#]");
    f = r.dm5.getFlightInfo();
    EXPECT_EQ(f.Flight(1), longName);
    EXPECT_EQ(f.Flight(5), "Oppie");
    EXPECT_EQ(f.Flight(6), "Mirror");
    // An empty string clears what was handed over, so flight 1 reads back as "".
    r.dm5.setCourseFlightInfoRec("");
    EXPECT_FALSE(r.dm5.HaveFlightInfo());
    EXPECT_EQ(r.dm5.getFlightInfo().Flight(1), "");
}

// With PRO_isPresent left false, each operation returns its failure value (0, cseID -1, 0) and
// shows one message.
TEST(CourseHandOver, NothingWithoutTheRaceOfficer)
{
    DM5Rig r;
    // Collects the texts the data module shows; they are read back by texts().
    Told dlg(r.dm5);
    EXPECT_EQ(r.dm5.Store_Course({}), 0);
    EXPECT_EQ(r.dm5.LoadSuggestedCourse("Course 090-1").cseID, -1);
    EXPECT_EQ(r.dm5.deleteCourses(8), 0);
    EXPECT_EQ(dlg.texts(), (QStringList{"Store_CourseInfo: should be ONLY if PRO_isPresent",
                                        "Load_Course: should be ONLY if PRO_isPresent",
                                        "deleteCourses: PRO is NOT Present! ...Exit"}));
    // The refusals come before any database work, so DB5 is never connected.
    EXPECT_FALSE(r.dm5.DB5.isConnected());
}

// Each test gets its own database named "course" and a rig pointed at it. PRO_isPresent is set so
// the guarded operations reach the server.
class CourseStorage : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes first so a test without a server stops before any database is made.
        REQUIRE_TEST_SERVER();
        db_ = std::make_unique<testsupport::TestDatabase>("course");
        rig_ = std::make_unique<DM5Rig>();
        // The connection parameters must be set before dm5 touches the database.
        rig_->main.setParams(testsupport::ConnectionParamsFor(*db_));
        rig_->dm5.PRO_isPresent = true;
        dlg_.watch(rig_->dm5);
    }
    TDM5& dm5() { return rig_->dm5; }
    testsupport::TestDatabase& db() { return *db_; }

    // A complete course row for today. Only the event, the race number and the mark string vary
    // between tests; both gates use the same two-mark string.
    TCoursesTblRec Row(const QString& event, const QString& race, const QString& marks = "A=X184Y480#B=X305Y527#")
    {
        TCoursesTblRec r;
        // Dated today so the cleanup that runs on every store never removes it.
        r.cseDate = TodayAsYMD();
        r.cseEvent = event;
        r.cseRaceNumber = race;
        r.cseStart = "14:30";
        r.cseLaps = "2";
        r.cseMarkInfo = marks;
        r.cseStartGate = "X=X349Y252|Z=X520Y539|";
        r.cseFinishGate = "X=X349Y252|Z=X520Y539|";
        return r;
    }

    // Declared first, so it is destroyed last: after rig_ and db_, which go in reverse order of
    // declaration.
    Told dlg_;
    std::unique_ptr<testsupport::TestDatabase> db_;
    std::unique_ptr<DM5Rig> rig_;
};

// A second store of the same event and race number replaces the first row. The returned ids still
// increase: 3, 3 again, then 12 gives two rows.
TEST_F(CourseStorage, SameRaceTwiceKeepsTheNewer)
{
    const int first = dm5().Store_Course(Row("Spring Series", "3"));
    ASSERT_GT(first, 0);
    const int second = dm5().Store_Course(Row("Spring Series", "3", "C=X395Y515#D=X629Y519#"));
    EXPECT_GT(second, first);
    EXPECT_GT(dm5().Store_Course(Row("Spring Series", "12")), second);
    EXPECT_EQ(db().value("SELECT COUNT(*) FROM courses WHERE cseRaceNumber = '3'"), "1");
    // The surviving row for race 3 holds the second store's marks.
    EXPECT_EQ(db().value("SELECT cseMarkInfo FROM courses WHERE cseRaceNumber = '3'"), "C=X395Y515#D=X629Y519#");
    EXPECT_EQ(db().value("SELECT COUNT(*) FROM courses"), "2");
    EXPECT_TRUE(dlg_.texts().isEmpty());
}

// The server numbers every row, also in a session that would store a key of 0 as written.
TEST_F(CourseStorage, RowsNumberedByTheServer)
{
    ASSERT_TRUE(dm5().DBIsConnected());
    // Under NO_AUTO_VALUE_ON_ZERO, MariaDB stores an explicit 0 in an AUTO_INCREMENT column
    // instead of generating a value. The checks after it show that Store_Course leaves cseID for
    // the server to number.
    dm5().DB5.execute("SET SESSION sql_mode = CONCAT(@@sql_mode, ',NO_AUTO_VALUE_ON_ZERO')");
    const int a = dm5().Store_Course(Row("Club", "1"));
    const int b = dm5().Store_Course(Row("Club", "2"));
    EXPECT_GT(a, 0);
    EXPECT_GT(b, a);
    EXPECT_EQ(db().value("SELECT COUNT(*) FROM courses WHERE cseID = 0"), "0");
}

TEST_F(CourseStorage, OldPublishedCoursesCleanedUp)
{
    // Five rows, dated 9, 30, 7, 300 and 300 days back. The last two have empty race numbers.
    db().exec("INSERT INTO courses (cseDate, cseEvent, cseRaceNumber) VALUES "
              "(CURDATE() - INTERVAL 9 DAY, 'Old Series', '1'), "
              "(CURDATE() - INTERVAL 30 DAY, 'Older Series', '2'), "
              "(CURDATE() - INTERVAL 7 DAY, 'Last Week', '1'), "
              "(CURDATE() - INTERVAL 300 DAY, 'Course 090-1', ''), "
              "(CURDATE() - INTERVAL 300 DAY, 'Coursework', '')");
    // With 8 days, the 9-day and 30-day rows go, and so does "Coursework", which shares its first
    // six letters with the suggested courses but is not spared: 3 deleted.
    EXPECT_EQ(dm5().deleteCourses(8), 3);
    const auto left = db().query("SELECT cseEvent FROM courses ORDER BY cseEvent");
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0][0], "Course 090-1");   // suggested courses stay
    EXPECT_EQ(left[1][0], "Last Week");
    // Storing a course cleans up as well.
    db().exec("INSERT INTO courses (cseDate, cseEvent) VALUES (CURDATE() - INTERVAL 10 DAY, 'Stale')");
    ASSERT_GT(dm5().Store_Course(Row("Today", "1")), 0);
    EXPECT_EQ(db().value("SELECT COUNT(*) FROM courses WHERE cseEvent = 'Stale'"), "0");
}

TEST_F(CourseStorage, LoadPreviousAndSuggested)
{
    TCoursesTblRec row;
    row.cseID = 0;
    // On an empty table the call fails and leaves the caller's row as it was.
    EXPECT_FALSE(dm5().loadPreviousCourse(row));
    EXPECT_EQ(row.cseID, 0);
    TCoursesTblRec stored = Row("Spring Series", "3");
    // Set away from defaults to show that the mid-points flag and the flights string come back as
    // stored.
    stored.cseIncludeMidPoints = 1;
    stored.cseFlights = "Laser|Topper#Handicap#####";
    const int id = dm5().Store_Course(stored);
    ASSERT_TRUE(dm5().loadPreviousCourse(row));
    EXPECT_EQ(row.cseID, id);
    EXPECT_EQ(row.cseDate, stored.cseDate);
    EXPECT_EQ(row.cseFlights, stored.cseFlights);
    EXPECT_EQ(row.cseMarkInfo, stored.cseMarkInfo);
    EXPECT_EQ(row.cseIncludeMidPoints, 1);

    // A suggested course stored last is the previous course too.
    const int sid = dm5().Store_Course(Row("Course 090-2", "", "E=X720Y379#F=X797Y187#"));
    ASSERT_TRUE(dm5().loadPreviousCourse(row));
    EXPECT_EQ(row.cseID, sid);
    dm5().Store_Course(Row("Course 180-1", ""));
    QStringList names;
    // Returns 0 on success; the names come back in the order shown.
    EXPECT_EQ(dm5().LoadSuggestedCourseNames(names), 0);
    EXPECT_EQ(names, (QStringList{"Course 090-2", "Course 180-1"}));
    EXPECT_EQ(dm5().LoadSuggestedCourse("Course 090-2").cseMarkInfo, "E=X720Y379#F=X797Y187#");
    // An unknown name gives cseID -1 and the one error message checked below.
    EXPECT_EQ(dm5().LoadSuggestedCourse("Course 270-1").cseID, -1);
    EXPECT_EQ(dlg_.texts(), QStringList{"ERROR: could not load course \"Course 270-1\" - does it exist?"});
}

TEST_F(CourseStorage, LoadPreviousPutsTheCourseBack)
{
    TCourseModel designed;
    dlg_.watch(designed);
    // D1 is moved onto the lake only in the designed model. The model loaded later starts with D1
    // in the park, so the load must move it.
    designed.SetMarkRecordPos("MarkD1", LakeLocation, {600, 300});
    ReadyCourse(designed, {"D1", "E", "F"});
    SetGate(designed, TGateName::Start, "A", "B", "M");
    QString msg;
    // The list must validate and both gates' points be computed before saving, so the stored row
    // holds the gate positions.
    ASSERT_TRUE(designed.ValidateCourseList(false, msg)) << msg.toStdString();
    designed.CalcGateRecPoints(TGateName::Start);
    designed.CalcGateRecPoints(TGateName::Finish);
    TCourseRecordSource src;
    src.Race = {"Spring Series", "3", "14:30", "2"};
    ASSERT_TRUE(SaveCourseToDB(dm5(), designed, src));

    TCourseModel m;   // D1 in the park
    dlg_.watch(m);
    QImage img = Surface();
    TCourseDrawing drawing(m, img);
    // Set true only to show that loading a course clears both flags.
    m.RaceInfoValid = m.FlightInfoValid = true;
    ASSERT_TRUE(ShowPreviousCourse(m, dm5(), drawing)) << dlg_.texts().join("|").toStdString();
    EXPECT_TRUE(m.IsMarkOnLake("D1"));
    EXPECT_EQ(m.FindMarkRecord("D1")->CurrentPos, QPoint(600, 300));
    EXPECT_EQ(m.List[1], "D1");
    EXPECT_EQ(m.Gate(TGateName::Start).MarkSplit, "M");
    EXPECT_EQ(m.CourseMode, TCourseModeActions::CreateCourse);
    EXPECT_TRUE(m.fCourseIsDrawn);
    // The start gate has split mark M, so the path starts at that gate's centre as the designed
    // model computed it.
    EXPECT_EQ(m.CoursePath[0], designed.Gate(TGateName::Start).CentrePos);   // through the split mark
    EXPECT_FALSE(m.RaceInfoValid || m.FlightInfoValid);
    EXPECT_TRUE(dlg_.texts().isEmpty());
}

// A broken stored row is refused with a message and the designer keeps its course and marks.
TEST_F(CourseStorage, BrokenStoredRowLeavesTheDesignerAsItWas)
{
    // The mark string has no Y value and the finish gate has marks without coordinates. Loading
    // this row must fail.
    db().exec("INSERT INTO courses (cseDate, cseEvent, cseRaceNumber, cseMarkInfo, cseStartGate, cseFinishGate) "
              "VALUES (CURDATE(), 'Spring Series', '3', 'A=X18#', 'X=X349Y252|Z=X520Y539|', 'B|C|')");
    TCourseModel m;
    dlg_.watch(m);
    QImage img = Surface();
    TCourseDrawing drawing(m, img);
    m.SetMarkRecordPos("MarkD2", LakeLocation, {500, 400});
    ReadyCourse(m, {"E", "F"});
    drawing.BuildCoursePath();
    ASSERT_TRUE(m.fCourseIsDrawn);
    // Snapshots of the marks and the list, compared after the refusal to show nothing moved.
    const TMarkRecordArray marksBefore = m.Marks;
    const auto listBefore = m.List;
    EXPECT_FALSE(ShowPreviousCourse(m, dm5(), drawing));
    ASSERT_EQ(dlg_.texts().size(), 1);
    EXPECT_TRUE(dlg_.texts()[0].startsWith("The stored course cannot be loaded: ")) << dlg_.texts()[0].toStdString();
    EXPECT_EQ(m.List, listBefore);
    EXPECT_TRUE(m.IsMarkOnLake("D2"));
    for (std::size_t i = 0; i < m.Marks.size(); ++i)
        EXPECT_EQ(m.Marks[i].CurrentPos, marksBefore[i].CurrentPos) << i;
    EXPECT_TRUE(m.fCourseIsDrawn);
    EXPECT_EQ(m.Gate(TGateName::Start).MarkFrom, "A");

    // A suggested course with a single mark entry and no gates, also refused by
    // DisplaySuggestedCourse.
    db().exec("INSERT INTO courses (cseDate, cseEvent, cseMarkInfo) VALUES (CURDATE(), 'Course 090-1', 'Q=X1Y1#')");
    EXPECT_FALSE(DisplaySuggestedCourse(m, dm5(), drawing, "Course 090-1"));
    EXPECT_EQ(m.List, listBefore);
    EXPECT_TRUE(m.fCourseIsDrawn);

    // Both refusals are in the log.
    QFile log(Log().PlannedFileName());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << log.fileName().toStdString();
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(text.contains("Load Previous Course: course ")) << text.toStdString();
    EXPECT_TRUE(text.contains("Suggested course \"Course 090-1\" refused: ")) << text.toStdString();
}

TEST_F(CourseStorage, LoadPreviousWithNothingStored)
{
    TCourseModel m;
    dlg_.watch(m);
    QImage img = Surface();
    TCourseDrawing drawing(m, img);
    // No stored row: the call fails with a single message.
    EXPECT_FALSE(ShowPreviousCourse(m, dm5(), drawing));
    EXPECT_EQ(dlg_.texts(), QStringList{"Previous course not available"});
}

TEST_F(CourseStorage, SuggestedCourseLoadedAndDrawn)
{
    TCoursesTblRec r = Row("Course 090-1", "", "E=X720Y379#F=X797Y187#G=X580Y187#");
    // The THRU gate holds two marks with coordinates, then the mark it follows (F). Loading places
    // D1 on the lake at centre 612,312.
    r.cseTHRUGate = "D1=X612Y312|D2=X672Y262|F";
    r.cseIncludeMidPoints = 1;
    ASSERT_GT(dm5().Store_Course(r), 0);
    TCourseModel m;
    dlg_.watch(m);
    QImage img = Surface();
    TCourseDrawing drawing(m, img);
    ASSERT_TRUE(DisplaySuggestedCourse(m, dm5(), drawing, "Course 090-1")) << dlg_.texts().join("|").toStdString();
    // The list is 1-based, so entry 3 is the third mark in the stored string.
    EXPECT_EQ(m.List[3], "G");
    EXPECT_TRUE(m.IsMarkOnLake("D1"));
    EXPECT_EQ(m.FindMarkRecord("D1")->Centre(), QPoint(612, 312));
    EXPECT_EQ(m.ThruAfterName(), "F");
    EXPECT_TRUE(m.IncludeMidPoints);
    EXPECT_TRUE(m.fCourseIsDrawn);
    EXPECT_TRUE(dlg_.texts().isEmpty());
}

// Every suggested course of the demo day loads and is drawn without a message.
TEST(CourseDemo, SuggestedCoursesLoadAndDraw)
{
    REQUIRE_TEST_SERVER();
    Told dlg;
    // Seeded from db/demo.sql. At least five suggested courses must be there.
    testsupport::TestDatabase db("coursedemo", {testsupport::sourcePath("db/demo.sql")});
    DM5Rig r;
    r.main.setParams(testsupport::ConnectionParamsFor(db));
    r.dm5.PRO_isPresent = true;
    dlg.watch(r.dm5);
    QStringList names;
    r.dm5.LoadSuggestedCourseNames(names);
    ASSERT_GE(names.size(), 5);
    TCourseModel m;
    dlg.watch(m);
    QImage img = Surface();
    TCourseDrawing drawing(m, img);
    // One model and one drawing serve every course, so each load must replace the one before and
    // still end up drawn with three marks.
    for (const QString& name : names) {
        ASSERT_TRUE(DisplaySuggestedCourse(m, r.dm5, drawing, name)) << name.toStdString();
        EXPECT_TRUE(m.fCourseIsDrawn) << name.toStdString() << " " << dlg.texts().join("|").toStdString();
        EXPECT_EQ(m.MarkCount, 3) << name.toStdString();
    }
    EXPECT_TRUE(dlg.texts().isEmpty()) << dlg.texts().join("|").toStdString();
}
