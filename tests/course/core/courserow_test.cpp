// The texts of a `courses` row: written from the designer, read back whole, and a broken row
// refused with a message that names what is wrong.
#include "course/core/coursestorage.h"
#include "tests/course/core/coursefixture.h"
#include "tests/support/fakeclock.h"

#include <gtest/gtest.h>

using namespace coursetest;

namespace {

// A course with a split start, a finish with an after-mark, a THRU gate after the second entry
// and marks whose names and coordinates hold the separators' letters and digits.
void DesignCourse(TCourseModel& m)
{
    m.SetMarkRecordPos("MarkD1", LakeLocation, {600, 300});
    m.SetMarkRecordPos("MarkBOAT", LakeLocation, {700, 120});
    SetGate(m, TGateName::Start, "A", "B", "M");
    SetGate(m, TGateName::Finish, "C", "D", "", "E");
    m.ThruFrom = "X";
    m.ThruTo = "Y";
    SetList(m, {"Y", "D1", "X", "BOAT"});
    m.ThruTop = 2 * 28 + 64;   // after entry 2
    m.IncludeMidPoints = true;
    m.SetCourseMode(TCourseModeActions::CreateCourse);
    QString msg;
    ASSERT_TRUE(m.ValidateCourseList(false, msg)) << msg.toStdString();
    ASSERT_TRUE(m.CalcGateRecPoints(TGateName::Start).isEmpty());
    ASSERT_TRUE(m.CalcGateRecPoints(TGateName::Finish).isEmpty());
}

} // namespace

TEST(CourseRow, WrittenAsStored)
{
    testsupport::FakeClock clock(QDateTime(QDate(2025, 3, 5), QTime(10, 0)));
    TCourseModel m;
    DesignCourse(m);
    TCourseRecordSource src;
    src.Race = {"Spring Series", "3", "14:30", "2"};
    src.FileName = ".\\courses\\2025-03-05-spring_seriesR3.1.jpg";
    src.Flights = {{"Laser", "Topper", true}, {"Handicap", "", false}, {}, {}, {}, {}};
    const TCoursesTblRec r = BuildCourseRecord(m, src);
    EXPECT_EQ(r.cseID, 0);
    EXPECT_EQ(r.cseDate, "2025-03-05");
    EXPECT_EQ(r.cseEvent, "Spring Series");
    EXPECT_EQ(r.cseFileName, "./courses/2025-03-05-spring_seriesR3.1.jpg");
    EXPECT_EQ(r.cseFlights, "Laser|Topper#Handicap#####");
    EXPECT_EQ(r.cseMarkInfo, "Y=X441Y344#D1=X600Y300#X=X334Y237#BOAT=X700Y120#");
    EXPECT_EQ(r.cseStartGate, "A=X199Y495|B=X320Y542|M=X213Y394|");
    EXPECT_EQ(r.cseFinishGate, "C=X410Y530|D=X644Y534|E");
    EXPECT_EQ(r.cseTHRUGate, "X=X349Y252|Y=X456Y359|D1");
    EXPECT_EQ(r.cseIncludeMidPoints, 1);
}

// Without a THRU gate its text is empty, never the after-name alone, and it reads back as none.
TEST(CourseRow, NoThruGateWritesNothing)
{
    TCourseModel m;
    ReadyCourse(m, {"E", "F"});
    m.ThruTop = 2 * 28 + 64;
    QString msg;
    ASSERT_TRUE(m.ValidateCourseList(false, msg));
    TCoursesTblRec r = BuildCourseRecord(m, {});
    EXPECT_EQ(r.cseTHRUGate, "");
    TParsedCourse parsed;
    QString err;
    ASSERT_TRUE(ParseCourseRow(r, parsed, err)) << err.toStdString();
    EXPECT_FALSE(parsed.Thru.Present);
    // A gate taken away with "-" at both ends was once stored with its old points: none as well.
    r.cseTHRUGate = "-=X349Y252|-=X456Y359|D1";
    ASSERT_TRUE(ParseCourseRow(r, parsed, err)) << err.toStdString();
    EXPECT_FALSE(parsed.Thru.Present);
}

TEST(CourseRow, RoundTripRestoresTheDesign)
{
    TCourseModel a;
    DesignCourse(a);
    const TCoursesTblRec row = BuildCourseRecord(a, {});
    TParsedCourse parsed;
    QString err;
    ASSERT_TRUE(ParseCourseRow(row, parsed, err)) << err.toStdString();

    TCourseModel b;   // all marks where they were designed
    ApplyParsedCourse(b, parsed);
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(b.List[std::size_t(i)], a.List[std::size_t(i)]) << i;
    EXPECT_TRUE(b.IsMarkOnLake("D1"));      // brought out of the mark park
    EXPECT_TRUE(b.IsMarkOnLake("BOAT"));
    for (const char* name : {"D1", "BOAT", "A", "M"})
        EXPECT_EQ(b.FindMarkRecord(name)->CurrentPos, a.FindMarkRecord(name)->CurrentPos) << name;
    const auto& s = b.Gate(TGateName::Start);
    EXPECT_TRUE(s.WantCentreMark);
    EXPECT_EQ(s.MarkSplit, "M");
    EXPECT_EQ(s.CentrePos, a.Gate(TGateName::Start).CentrePos);   // the line runs through the split mark
    const auto& f = b.Gate(TGateName::Finish);
    EXPECT_EQ(f.MarkAfter, "E");
    EXPECT_TRUE(f.WantFinishAfter);
    EXPECT_EQ(b.ThruFrom, "X");
    EXPECT_EQ(b.ThruTo, "Y");
    EXPECT_EQ(b.ThruTop, a.ThruTop);
    EXPECT_EQ(b.ThruAfterName(), "D1");
    EXPECT_TRUE(b.IncludeMidPoints);
    // The same course text comes out again.
    b.SetCourseMode(TCourseModeActions::CreateCourse);
    QString msg;
    ASSERT_TRUE(b.ValidateCourseList(false, msg));
    b.CalcGateRecPoints(TGateName::Start);
    b.CalcGateRecPoints(TGateName::Finish);
    const TCoursesTblRec again = BuildCourseRecord(b, {});
    EXPECT_EQ(again.cseMarkInfo, row.cseMarkInfo);
    EXPECT_EQ(again.cseStartGate, row.cseStartGate);
    EXPECT_EQ(again.cseFinishGate, row.cseFinishGate);
    EXPECT_EQ(again.cseTHRUGate, row.cseTHRUGate);
}

TEST(CourseRow, BrokenRowsAreRefused)
{
    const TCoursesTblRec good = [] {
        TCoursesTblRec r;
        r.cseMarkInfo = "A=X184Y480#B=X305Y527#";
        r.cseStartGate = "X=X349Y252|Z=X520Y539|";
        r.cseFinishGate = "B=X320Y542|C=X410Y530|D";
        r.cseTHRUGate = "";
        return r;
    }();
    TParsedCourse parsed;
    QString err;
    ASSERT_TRUE(ParseCourseRow(good, parsed, err)) << err.toStdString();
    EXPECT_EQ(parsed.Finish.After, "D");
    EXPECT_EQ(parsed.Marks.size(), 2u);

    struct Case {
        const char* what;
        QString TCoursesTblRec::*field;
        const char* text;
    };
    const Case cases[] = {
        {"marks without the closing #", &TCoursesTblRec::cseMarkInfo, "A=X184Y480#B=X305Y527"},
        {"mark without =", &TCoursesTblRec::cseMarkInfo, "AX184Y480#"},
        {"unknown mark", &TCoursesTblRec::cseMarkInfo, "Q=X184Y480#"},
        {"x not a number", &TCoursesTblRec::cseMarkInfo, "A=Xa84Y480#"},
        {"y missing", &TCoursesTblRec::cseMarkInfo, "A=X184#"},
        {"x beyond the lake", &TCoursesTblRec::cseMarkInfo, "A=X99999Y480#"},
        {"negative y", &TCoursesTblRec::cseMarkInfo, "A=X184Y-4#"},
        {"start line with one end", &TCoursesTblRec::cseStartGate, "X=X349Y252|"},
        {"start line with trailing text", &TCoursesTblRec::cseStartGate, "X=X349Y252|Z=X520Y539|D"},
        {"finish after-mark unknown", &TCoursesTblRec::cseFinishGate, "B=X320Y542|C=X410Y530|QQ"},
        {"finish coordinates broken", &TCoursesTblRec::cseFinishGate, "B=X320Y5x2|C=X410Y530|"},
        {"THRU after-name alone", &TCoursesTblRec::cseTHRUGate, "D"},
    };
    for (const auto& c : cases) {
        TCoursesTblRec r = good;
        r.*c.field = c.text;
        err.clear();
        EXPECT_FALSE(ParseCourseRow(r, parsed, err)) << c.what;
        EXPECT_FALSE(err.isEmpty()) << c.what;
    }
}
