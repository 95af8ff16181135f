// Publishing the course: the picture's name and numbering, the JPEG itself, the web copy and the
// stored row, which agree with the pictures afterwards (both or neither).
#include "course/core/coursepublish.h"
#include "course/core/lakepicture.h"
#include "platform/image/jpeg.h"
#include "shared/dbsession.h"
#include "shared/log.h"
#include "tests/course/core/coursefixture.h"
#include "kestrelcore/dbworkqueue.h"
#include "tests/support/dbsupport.h"
#include "tests/support/hangingproxy.h"
#include "tests/support/tempfolder.h"
#include "tests/support/testdatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <gtest/gtest.h>

using namespace coursetest;

namespace {

// The JPEG's start-of-frame marker and its quantisation values.
struct JpegFacts {
    bool progressive = false;
    int width = 0, height = 0;
    std::vector<int> quant;
};

JpegFacts Inspect(const QByteArray& d)
{
    JpegFacts f;
    auto u8 = [&](qsizetype i) { return int(static_cast<unsigned char>(d[i])); };
    qsizetype i = 2;
    while (i + 4 <= d.size() && u8(i) == 0xFF) {
        const int marker = u8(i + 1);
        const int len = u8(i + 2) * 256 + u8(i + 3);
        if (marker == 0xC2 || marker == 0xC0) {
            f.progressive = marker == 0xC2;
            f.height = u8(i + 5) * 256 + u8(i + 6);
            f.width = u8(i + 7) * 256 + u8(i + 8);
        } else if (marker == 0xDB) {
            for (qsizetype p = i + 4; p < i + 2 + len; p += 65)
                for (int k = 1; k <= 64; ++k)
                    f.quant.push_back(u8(p + k));
        } else if (marker == 0xDA) {
            break;
        }
        i += 2 + len;
    }
    return f;
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(CoursePicture, NameKeepsToTheFolder)
{
    const QDate d(2025, 3, 5);
    EXPECT_EQ(CoursePictureName(d, "  Spring Series ", "3"), "2025-03-05-spring_seriesR3");
    EXPECT_EQ(CoursePictureName(d, "../../etc/pass wd", "12"), "2025-03-05-etcpass_wdR12");
    EXPECT_EQ(CoursePictureName(d, "O'Brien \"Cup\" Été/2", "1"), "2025-03-05-obrien_cup_t2R1");
    EXPECT_EQ(SafeEventName("Club-Race_2"), "club-race_2");
}

TEST(CoursePicture, ProgressiveJpegOfTheDesignerAtQuality100)
{
    const QImage lake = MakeLakePicture();
    QByteArray data;
    ASSERT_TRUE(platform::EncodeJpeg(lake, CoursePictureQuality, true, data));
    const JpegFacts f = Inspect(data);
    EXPECT_TRUE(f.progressive);   // SOF2
    EXPECT_EQ(f.width, 1264);
    EXPECT_EQ(f.height, 661);
    ASSERT_GE(f.quant.size(), 64u);
    for (int q : f.quant)
        EXPECT_EQ(q, 1);
    QImage back;
    ASSERT_TRUE(back.loadFromData(data, "JPEG"));
    EXPECT_EQ(back.size(), lake.size());
}

TEST(CoursePicture, SaveToAMissingFolderFails)
{
    QString err;
    EXPECT_FALSE(platform::SaveJpeg(MakeLakePicture(), "/nonexistent-folder/x.jpg", 100, true, &err));
    EXPECT_FALSE(err.isEmpty());
}

class CoursePublish : public ::testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_TEST_SERVER();
        db_ = std::make_unique<testsupport::TestDatabase>("publish");
        session_.SetPause(TPause::None());
        main_.setParams(testsupport::ConnectionParamsFor(*db_));
        dm5_ = std::make_unique<TDM5>(session_, main_);
        dm5_->PRO_isPresent = true;
        QDir(folder_.path()).mkpath("courses");
        QDir(folder_.path()).mkpath("web/courses");
        places_.CoursesDir = folder_.file("courses");
        places_.WebDir = folder_.file("web");
        ReadyCourse(model_, {"E", "F", "G"});
        QString msg;
        ASSERT_TRUE(model_.ValidateCourseList(false, msg));
        model_.CalcGateRecPoints(TGateName::Start);
        model_.CalcGateRecPoints(TGateName::Finish);
        src_.Race = {" Spring Series ", "3", "14:30", "2"};
        src_.Flights = {{"Laser", "", false}};
    }
    TPublishResult Publish() { return PublishCourse(picture_, model_, *dm5_, src_, places_, QDate(2025, 3, 5)); }
    QStringList Local() { return QDir(places_.CoursesDir).entryList(QDir::Files, QDir::Name); }
    QStringList Web() { return QDir(folder_.file("web/courses")).entryList(QDir::Files, QDir::Name); }

    testsupport::TempProgramFolder folder_;
    std::unique_ptr<testsupport::TestDatabase> db_;
    TDBSession session_;
    platform::Connection main_{QStringLiteral("DB1")};
    std::unique_ptr<TDM5> dm5_;
    TCourseModel model_;
    TCourseRecordSource src_;
    TPublishPlaces places_;
    QImage picture_ = MakeLakePicture();
};

TEST_F(CoursePublish, NumberedPicturesWebCopyAndRow)
{
    const QString n = "2025-03-05-spring_seriesR3";
    TPublishResult r = Publish();
    ASSERT_TRUE(r.Ok) << r.Error.toStdString();
    EXPECT_TRUE(r.Warning.isEmpty());
    EXPECT_EQ(Local(), QStringList{n + ".1.jpg"});
    EXPECT_EQ(Web(), QStringList{n + ".1.jpg"});
    EXPECT_TRUE(Inspect(ReadAll(r.WebPath)).progressive);
    // The row names the picture in the program's courses folder, not this machine's path.
    EXPECT_EQ(db_->value("SELECT cseFileName FROM courses"), "./courses/" + n + ".1.jpg");
    EXPECT_EQ(db_->value("SELECT cseMarkInfo FROM courses"), "E=X720Y379#F=X797Y187#G=X580Y187#");

    ASSERT_TRUE(Publish().Ok);                       // the same race again: only .2 is left
    EXPECT_EQ(Local(), QStringList{n + ".2.jpg"});
    EXPECT_EQ(Web(), QStringList{n + ".2.jpg"});
    ASSERT_TRUE(Publish().Ok);                       // .1 is free again
    EXPECT_EQ(Local(), (QStringList{n + ".1.jpg", n + ".2.jpg"}));
    ASSERT_TRUE(Publish().Ok);                       // both taken: .3, the older ones go
    EXPECT_EQ(Local(), QStringList{n + ".3.jpg"});
    EXPECT_EQ(Web(), QStringList{n + ".3.jpg"});
    EXPECT_EQ(db_->value("SELECT COUNT(*) FROM courses"), "1");
    EXPECT_EQ(db_->value("SELECT cseFileName FROM courses"), "./courses/" + n + ".3.jpg");
}

// A fresh installation: the courses folders, the program's and the web folder's, are made by the
// first publish.
TEST_F(CoursePublish, MissingCoursesFoldersAreMadeOnFirstUse)
{
    places_.CoursesDir = folder_.file("fresh/courses");
    places_.WebDir = folder_.file("freshweb");
    QDir().mkpath(places_.WebDir);
    const TPublishResult r = Publish();
    ASSERT_TRUE(r.Ok) << r.Error.toStdString();
    EXPECT_TRUE(r.Warning.isEmpty()) << r.Warning.toStdString();
    EXPECT_TRUE(QFile::exists(r.LocalPath));
    EXPECT_EQ(r.WebPath, folder_.file("freshweb/courses/2025-03-05-spring_seriesR3.1.jpg"));
    EXPECT_TRUE(QFile::exists(r.WebPath));
    EXPECT_EQ(db_->value("SELECT COUNT(*) FROM courses"), "1");
}

// A courses folder that cannot be made (a file stands in its way): nothing is published, and the
// refusal is in the log as well as on the screen.
TEST_F(CoursePublish, CoursesFolderThatCannotBeMadePublishesNothingAndIsLogged)
{
    folder_.write("blocked", "a file, not a folder");
    places_.CoursesDir = folder_.file("blocked/courses");
    const TPublishResult r = Publish();
    EXPECT_FALSE(r.Ok);
    EXPECT_TRUE(r.Error.contains("cannot be made")) << r.Error.toStdString();
    EXPECT_EQ(db_->value("SELECT COUNT(*) FROM courses"), "0");
    EXPECT_TRUE(Web().isEmpty());
    QFile log(Log().PlannedFileName());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << log.fileName().toStdString();
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains("Course NOT published: " + r.Error));
}

TEST_F(CoursePublish, WebFolderMissingIsReportedButPublished)
{
    places_.WebDir = folder_.file("no-web");
    const TPublishResult r = Publish();
    ASSERT_TRUE(r.Ok) << r.Error.toStdString();
    EXPECT_TRUE(r.Warning.contains("does not exist")) << r.Warning.toStdString();
    EXPECT_TRUE(r.WebPath.isEmpty());
    EXPECT_EQ(Local().size(), 1);
    EXPECT_EQ(db_->value("SELECT COUNT(*) FROM courses"), "1");
}

// The database refusing the row while publishing: no new picture stays, locally or on the web,
// and no row; the course published before stays, and the officer reads what it means, not the
// server's words.
TEST_F(CoursePublish, RowNotStoredRemovesThePictures)
{
    ASSERT_TRUE(Publish().Ok);   // an earlier course of this race is kept
    const QStringList before = Local();
    db_->exec("DROP TABLE courses");
    const TPublishResult r = Publish();
    EXPECT_FALSE(r.Ok);
    EXPECT_TRUE(r.Error.startsWith("The database did not take the course")) << r.Error.toStdString();
    EXPECT_TRUE(r.Error.contains("The course shown before stays")) << r.Error.toStdString();
    EXPECT_FALSE(r.Error.contains("courses")) << "the server's words: " << r.Error.toStdString();
    EXPECT_EQ(Local(), before);
    EXPECT_EQ(Web(), before);
}

// Published while the server hangs: the wait is one read and one reconnect of the configured
// time-outs and is said after a moment; the picture stays where the club screen reads it, and the
// row is stored by the queue of waiting writes once the server answers again, replacing the
// course published before.
TEST_F(CoursePublish, ThroughAHungServerThePictureStaysAndTheRowIsStoredWhenItAnswers)
{
    testsupport::HangingProxy proxy(db_->server().host, db_->server().port);
    ASSERT_TRUE(proxy.listening());
    platform::ConnectionParams p = testsupport::ConnectionParamsFor(*db_);
    p.hostName = QStringLiteral("127.0.0.1");
    p.port = unsigned(proxy.port());
    p.readTimeout = p.writeTimeout = 1;
    p.connectTimeout = 2;
    main_.setParams(p);
    TDBWorkQueue later;
    later.SetRetryMs(200);
    later.Start(p);
    dm5_ = std::make_unique<TDM5>(session_, main_, &later);
    dm5_->PRO_isPresent = true;
    ASSERT_TRUE(dm5_->ReopenDB5());
    const QString n = "2025-03-05-spring_seriesR3";
    ASSERT_TRUE(Publish().Ok);   // the course before, stored

    bool waitingSaid = false;
    QObject::connect(&session_.CallRunner, &platform::ServerCallRunner::slowServer, [&](bool on) { waitingSaid |= on; });
    proxy.hang();
    QElapsedTimer took;
    took.start();
    const TPublishResult r = Publish();
    const qint64 ms = took.elapsed();
    ASSERT_TRUE(r.Ok) << r.Error.toStdString();
    EXPECT_TRUE(r.RowWaits);
    EXPECT_TRUE(waitingSaid) << "the wait was not said";
    EXPECT_LE(ms, (p.readTimeout + p.connectTimeout + 2) * 1000) << "the wait is not bounded by the time-outs";
    EXPECT_EQ(Local(), QStringList{n + ".2.jpg"});
    EXPECT_EQ(Web(), QStringList{n + ".2.jpg"});
    EXPECT_EQ(dm5_->RowsWaiting(), 1);
    EXPECT_EQ(db_->value("SELECT cseFileName FROM courses"), "./courses/" + n + ".1.jpg") << "stored while hung";

    proxy.resume();
    ASSERT_TRUE(later.WaitIdle(20000)) << "the row was never stored";
    QCoreApplication::processEvents();   // the queue's word that it was written
    EXPECT_EQ(dm5_->RowsWaiting(), 0);
    EXPECT_EQ(db_->value("SELECT COUNT(*) FROM courses"), "1");
    EXPECT_EQ(db_->value("SELECT cseFileName FROM courses"), "./courses/" + n + ".2.jpg");
    later.Stop();
}
