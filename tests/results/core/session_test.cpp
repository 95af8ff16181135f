// The results session on its own, without its window: the race officer's answers come through
// its officer port and what he must be told comes as signals; nothing is shown by the session.
#include "results/core/resultsjournal.h"
#include "results/core/resultssession.h"
#include "tests/support/kestrel/resultsdbfixture.h"
#include "tests/support/recordednotices.h"

#include <QDir>
#include <QFileInfo>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace results;
using ResultsDbFixture = restest::ResultsDbFixtureOf<restest::SessionParts>;

namespace {

// Answers the session's questions from a list and records them.
struct ScriptedOfficer final : ResultsOfficerPort {
    bool Confirm(const QString& question) override
    {
        questions << question;
        return answers.isEmpty() ? false : answers.takeFirst();
    }
    QList<bool> answers;
    QStringList questions;
};

class ResultsSessionTest : public ResultsDbFixture {
protected:
    void SetUp() override
    {
        ResultsDbFixture::SetUp();
        if (IsSkipped())
            return;
        session = std::make_unique<TResultsSession>(sessionModules(), *dm4, program, officer);
    }
    void TearDown() override
    {
        session.reset();
        ResultsDbFixture::TearDown();
    }
    int sessionRow(const QString& helm) const
    {
        for (int r = 0; r < session->Rows().RowCount(); ++r)
            if (session->Cell(cHelmName, r) == helm)
                return r;
        return -1;
    }

    Program program{*this};
    ScriptedOfficer officer;
    // What would reach the officer in a box: the log's notices (the session shows none itself).
    testsupport::RecordedNotices dialogs;
    std::unique_ptr<TResultsSession> session;
};

} // namespace

TEST_F(ResultsSessionTest, UndoingAFinishAsksTheOfficerAndReportsWithoutShowingAnything)
{
    addEntry("101", "A1");
    addEntry("102", "A2");
    flightClock(1, 1800);
    dm1->RaceModel.FlightHasStarted = true;
    session->Reload();
    ASSERT_EQ(session->Rows().RowCount(), 2);
    QStringList problems;
    QObject::connect(session.get(), &TResultsSession::problemFound, [&](const QString& text) { problems << text; });
    session->RecordFinishTime(sessionRow("A1"));
    session->RecordFinishTime(sessionRow("A2"));
    ASSERT_EQ(session->Position(), 2);

    // Only the last finish of an automatic race may be undone.
    session->UndoLastFinish(sessionRow("A1"));
    EXPECT_EQ(problems, QStringList{"Can only undo the last one!"});
    EXPECT_TRUE(officer.questions.isEmpty());

    // The officer says No, then Yes.
    officer.answers = {false, true};
    session->UndoLastFinish(sessionRow("A2"));
    EXPECT_EQ(session->Cell(cPosition, sessionRow("A2")), "2");
    session->UndoLastFinish(sessionRow("A2"));
    EXPECT_EQ(officer.questions, QStringList({"Undo Finish for : 102 : A2 ?", "Undo Finish for : 102 : A2 ?"}));
    EXPECT_EQ(session->Cell(cPosition, sessionRow("A2")), "");
    EXPECT_EQ(dbValue("A2", "rcsPosition"), "NULL");
    EXPECT_EQ(session->Position(), 1);

    // The window's dialogs were never used.
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join("|").toStdString();
}

TEST_F(ResultsSessionTest, FinishRaceListsMissingResultsInTheOrderShownThenAsksTheOfficer)
{
    addEntry("101", "A1");
    addEntry("102", "A2");
    addEntry("103", "A3");
    session->Reload();
    const int a1 = sessionRow("A1"), a2 = sessionRow("A2"), a3 = sessionRow("A3");
    session->SetPositionCode(a1, "DNS");
    QList<int> finished;
    QObject::connect(session.get(), &TResultsSession::raceFinished, [&](int raceNum) { finished << raceNum; });

    // A3 shown first, A2 hidden by the search: both listed, A3 the first row to select.
    TResultsSession::TMissing missing;
    EXPECT_EQ(session->FinishRace({a3, a1}, missing), TResultsSession::FinishOutcome::MissingResults);
    EXPECT_EQ(missing.firstRow, a3);
    const QString text = missing.text;
    ASSERT_GE(text.indexOf("Solo 102, A2"), 0) << text.toStdString();
    EXPECT_LT(text.indexOf("Solo 103, A3"), text.indexOf("Solo 102, A2")) << text.toStdString();
    EXPECT_TRUE(officer.questions.isEmpty());

    // Every row with a result: the officer is asked; No leaves the race as it is.
    session->SetPositionCode(a2, "DNF");
    session->SetPositionCode(a3, "OCS");
    officer.answers = {false, true};
    EXPECT_EQ(session->FinishRace({a1, a2, a3}, missing), TResultsSession::FinishOutcome::NotConfirmed);
    EXPECT_EQ(race().GetRaceStatus(), rsStarted);
    EXPECT_EQ(session->FinishRace({a1, a2, a3}, missing), TResultsSession::FinishOutcome::Finished);
    EXPECT_EQ(officer.questions, QStringList({"Finish this race?", "Finish this race?"}));
    EXPECT_EQ(race().GetRaceStatus(), rsFinished);
    EXPECT_EQ(dm1->RaceRecords.RaceRecs[1].GetRaceStatus(), rsFinished);
    EXPECT_EQ(finished, QList<int>{1});
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join("|").toStdString();
}

// A lap and a finish go into the row as numbers and a time of day, are written field by field,
// and come back the same from the score sheet; a code clears nothing the score sheet keeps.
TEST_F(ResultsSessionTest, LapsAndFinishesAreWrittenAsValuesAndReadBackTheSame)
{
    addEntry("101", "A1");
    addEntry("102", "A2");
    dm1->RaceModel.FlightHasStarted = true;
    session->Reload();
    const int a1 = sessionRow("A1");
    flightClock(1, 600);
    session->AddLap(a1);
    // 14:00:00 plus 30 minutes and 25 seconds, a fraction of a second of the flight's start left out.
    race().aFlight_StartToD[1] = QTime(14, 0, 0, 400);
    flightClock(1, 1825);
    session->RecordFinishTime(a1);
    session->SetPositionCode(sessionRow("A2"), "DNF");

    const auto check = [&](const char* when) {
        const TResultRow& r = session->Row(sessionRow("A1"));
        EXPECT_EQ(r.Laps(), 1) << when;
        EXPECT_EQ(r.LapSecs(1), 600) << when;
        EXPECT_EQ(r.finishTime, QTime(14, 30, 25)) << when;
        EXPECT_EQ(r.elapsed, 1825) << when;
        EXPECT_EQ(r.position, "1") << when;
        EXPECT_EQ(r.started, true) << when;
        EXPECT_EQ(r.retired, false) << when;
        const TResultRow& dnf = session->Row(sessionRow("A2"));
        EXPECT_EQ(dnf.position, "DNF") << when;
        EXPECT_EQ(dnf.retired, true) << when;
        EXPECT_FALSE(dnf.finishTime.isValid()) << when;
        EXPECT_FALSE(dnf.elapsed.has_value()) << when;
    };
    check("as recorded");
    EXPECT_EQ(dbValue("A1", "rcsFinishTime"), "14:30:25");
    EXPECT_EQ(dbValue("A1", "rcsElapsed"), "1825");
    EXPECT_EQ(dbValue("A1", "rcsLaps"), "1");
    EXPECT_EQ(dbValue("A1", "rcsLap1"), "600");
    EXPECT_EQ(dbValue("A2", "rcsFinishTime"), "NULL");
    EXPECT_EQ(dbValue("A2", "rcsElapsed"), "NULL");
    EXPECT_EQ(dbValue("A2", "rcsRetired"), "1");
    session->Reload();
    check("read back");
    EXPECT_EQ(session->Cell(cFinishTime, sessionRow("A1")), "14:30:25");
    EXPECT_EQ(session->Cell(cLapBtn, sessionRow("A1")), "1");
}

// The lap time and the finish are shown as the row's record gives them, the finish in the
// column's mode, except where the row keeps a text of its own.
TEST_F(ResultsSessionTest, ShownLapTimesAndFinishesFollowTheRecordUnlessTheRowKeepsItsOwnText)
{
    addEntry("101", "Ann", "A", 1, "1");
    addEntry("102", "Bob");
    addEntry("103", "Cat");
    db->exec("UPDATE tblracescoresheet SET rcsFinishTime = '16:50:00', rcsElapsed = 10200 WHERE rcsHelmName = 'Ann'");
    dm1->RaceModel.FlightHasStarted = true;
    session->SetFinishDisplayElapsed(true);
    session->Reload();
    const auto shown = [&](int col, const char* helm) { return session->Cell(col, sessionRow(helm)).toStdString(); };

    // A plain load shows a finish of 10000 s or more; refilling the column blanks it, in either mode.
    EXPECT_EQ(shown(cFinishDisplay, "Ann"), "02:50:00");
    session->UpdateGridFinishDisplay();
    EXPECT_EQ(shown(cFinishDisplay, "Ann"), "");
    session->SetFinishDisplayElapsed(false);
    session->UpdateGridFinishDisplay();
    EXPECT_EQ(shown(cFinishDisplay, "Ann"), "");
    EXPECT_EQ(shown(cFinishTime, "Ann"), "16:50:00");

    // A lap counted before the flight's start keeps the time shown; one given by hand without a
    // time shows none.
    flightClock(1, 600);
    session->AddLap(sessionRow("Bob"));
    EXPECT_EQ(shown(cLapTime, "Bob"), "00:10:00");
    flightClock(1, -5);
    session->AddLap(sessionRow("Bob"));
    EXPECT_EQ(shown(cLapBtn, "Bob"), "2");
    EXPECT_EQ(shown(cLapTime, "Bob"), "00:10:00");
    timerOn = false;
    session->AddLap(sessionRow("Bob"));
    EXPECT_EQ(shown(cLapBtn, "Bob"), "3");
    EXPECT_EQ(shown(cLapTime, "Bob"), "");
    session->UndoLap(sessionRow("Bob"));
    EXPECT_EQ(shown(cLapTime, "Bob"), "00:00:00");

    // A pursuit race's finish takes no time: the finish shows none in either mode.
    timerOn = true;
    race().iRacIsPursuit = 1;
    flightClock(1, 1800);
    session->SetFinishDisplayElapsed(true);
    session->RecordFinishTime(sessionRow("Cat"));
    EXPECT_EQ(shown(cPosition, "Cat"), "2");
    EXPECT_EQ(shown(cElapsed, "Cat"), "0");
    EXPECT_EQ(shown(cFinishDisplay, "Cat"), "");
}

// A finish changes its row once (place, time, started, closed, not yet written) and once more
// when the score sheet has it: the grid repaints the row twice, not at every field.
TEST_F(ResultsSessionTest, AFinishChangesItsRowOnceBeforeItIsWritten)
{
    addEntry("101", "A1");
    dm1->RaceModel.FlightHasStarted = true;
    session->Reload();
    flightClock(1, 1825);
    const int a1 = sessionRow("A1");
    QList<bool> writtenAtChange;
    QObject::connect(&session->Rows(), &TResultRows::rowChanged,
                     [&](int row) { writtenAtChange << !session->Row(row).modified; });
    session->RecordFinishTime(a1);
    EXPECT_EQ(writtenAtChange, QList<bool>({false, true}));
    EXPECT_EQ(session->Cell(cPosition, a1), "1");
    EXPECT_EQ(dbValue("A1", "rcsElapsed"), "1825");
}

TEST_F(ResultsSessionTest, TheClassOrderIsReadWithTheRowsAndItsFailureOnlyLeavesThePlainOrder)
{
    // The search's last tie-break, the adopted classes in their order, is read with the race's rows,
    // never by a tap. When it cannot be read the rows still come and the plain order stands, with
    // nothing for the officer to answer; the next good read of the rows reads it.
    db->exec("INSERT INTO tblclasses (clsName, clsPYR, clsPYRSH, clsCrew) VALUES ('Solo', 1142, 1142, 1),"
             " ('Mirror', 1385, 1385, 2) ON DUPLICATE KEY UPDATE clsPYR = VALUES(clsPYR), clsPYRSH = VALUES(clsPYRSH)");
    db->exec("INSERT IGNORE INTO tbladoptedclasses (aclClass) SELECT clsID FROM tblclasses WHERE clsName IN ('Solo', 'Mirror')");
    addEntry("101", "Ann");
    QStringList problems;
    QObject::connect(session.get(), &TResultsSession::problemFound, [&](const QString& text) { problems << text; });
    EXPECT_TRUE(session->ClassOrder().isEmpty());

    db->exec("RENAME TABLE tbladoptedclasses TO t_adopted_away");
    session->Reload();
    db->exec("RENAME TABLE t_adopted_away TO tbladoptedclasses");
    EXPECT_EQ(session->Rows().RowCount(), 1);
    EXPECT_TRUE(session->ClassOrder().isEmpty());
    EXPECT_TRUE(problems.isEmpty()) << problems.join("|").toStdString();
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join("|").toStdString();

    session->Reload();
    const QStringList order = session->ClassOrder();
    ASSERT_GE(order.size(), 2);
    EXPECT_LT(order.indexOf("Mirror=1385"), order.indexOf("Solo=1142")) << order.join(",").toStdString();
    EXPECT_GE(order.indexOf("Mirror=1385"), 0) << order.join(",").toStdString();
}

TEST_F(ResultsSessionTest, AClassFlightIsReadWithTheRowsNeverByATapAndAFailedReadIsMadeAgainWithTheNext)
{
    // A row without a flight takes the flight of its class's first eligible series. That is read
    // with the race's rows (once per class), never by a Lap or Finish. A read that fails leaves the
    // row as with no answer (the first flight under way) and is made again by the next good read.
    addEntry("101", "Ann", "", 0);
    addEntry("102", "Bob", "", 0);
    addEntry("103", "Cat", "", 0);
    addEntry("201", "Dan", "B", 2);
    flightClock(1, 600);
    flightClock(2, 300);
    dm1->RaceModel.FlightHasStarted = true;
    bool answers = false;
    QStringList asked;
    eligible = [&](const QString& cls, std::vector<QStringList>& rows) {
        asked << cls;
        rows = {{"Test Event", "B", "2", "Solo", "10"}, {"Test Event", "A", "1", "Solo", "1"}};
        return answers;
    };

    session->Reload();
    EXPECT_EQ(asked, QStringList{"Solo"});
    session->RecordFinishTime(sessionRow("Ann"));
    session->AddLap(sessionRow("Bob"));
    EXPECT_EQ(asked, QStringList{"Solo"}) << "a tap waited for a read";
    EXPECT_EQ(session->Cell(cElapsed, sessionRow("Ann")), "600");
    EXPECT_EQ(session->Cell(cLap1, sessionRow("Bob")), "600");
    EXPECT_EQ(session->RowFlight(sessionRow("Ann")), 0);

    answers = true;
    session->Reload();
    EXPECT_EQ(asked, (QStringList{"Solo", "Solo"}));
    session->RecordFinishTime(sessionRow("Cat"));
    EXPECT_EQ(asked.size(), 2) << "a tap waited for a read";
    EXPECT_EQ(session->Cell(cElapsed, sessionRow("Cat")), "300");
    EXPECT_EQ(session->Cell(cSeries, sessionRow("Cat")), "B");
    EXPECT_EQ(session->RowFlight(sessionRow("Cat")), 2);
    // Answered once: the rows read again do not ask again.
    session->Reload();
    EXPECT_EQ(asked.size(), 2);
}

TEST(ResultsJournal, KeepsEachRowsNewestWriteUntilItIsDone)
{
    testsupport::TempProgramFolder folder;
    const QString path = folder.file("logs/journal");
    struct Step {
        const char* what;
        std::function<void(TResultsJournal&)> act;
        QStringList open;   // "row:first value" left open for the next start, in order
    };
    std::vector<qint64> n(8, 0);
    const std::vector<Step> steps = {
        {"two rows kept", [&](TResultsJournal& j) { n[1] = j.Keep("Ann", {1}); n[2] = j.Keep("Bob", {2}); }, {"Ann:1", "Bob:2"}},
        {"a row's newer write replaces its older one",
         [&](TResultsJournal& j) { n[3] = j.Keep("Ann", {3}); }, {"Bob:2", "Ann:3"}},
        {"the older write done late changes nothing", [&](TResultsJournal& j) { j.Done(n[1]); }, {"Bob:2", "Ann:3"}},
        {"a write done", [&](TResultsJournal& j) { j.Done(n[2]); }, {"Ann:3"}},
        {"a program cut off in the middle of a line", [&](TResultsJournal&) {
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::Append));
             f.write("W 99 [\"Cat\",");
         }, {"Ann:3"}},
        {"nothing open: the file is emptied", [&](TResultsJournal& j) { j.Done(n[3]); }, {}},
    };
    TResultsJournal journal(path);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act(journal);
        QStringList open;
        for (const auto& e : TResultsJournal(path).Unwritten())
            open << e.key + ":" + e.values.value(0).toString();
        EXPECT_EQ(open, s.open);
    }
    EXPECT_EQ(QFileInfo(path).size(), 0);
    // A new run numbers on from the file: an old "done" never matches a new write.
    TResultsJournal next(path);
    next.Keep("Dan", {4});
    EXPECT_EQ(next.Unwritten().size(), 1u);
}

TEST_F(ResultsSessionTest, ResultsTappedWhileTheServerHangsSurviveAKillAndAreWrittenOnceAtTheNextStart)
{
    addEntry("101", "Ann");
    addEntry("102", "Bob");
    // A server that takes the connection and never answers: a socket that listens and is never read.
    const int hangs = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(hangs, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t atLen = sizeof at;
    ASSERT_EQ(::bind(hangs, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    ASSERT_EQ(::listen(hangs, 16), 0);
    ASSERT_EQ(::getsockname(hangs, reinterpret_cast<sockaddr*>(&at), &atLen), 0);
    platform::ConnectionParams hung = testsupport::ConnectionParamsFor(*db);
    hung.hostName = "127.0.0.1";
    hung.port = ntohs(at.sin_port);
    hung.connectTimeout = hung.readTimeout = hung.writeTimeout = 1;

    // The program: the race's writes go to the server that hangs; two results are tapped; then the
    // program is killed. It is a process of its own (this one's threads are not in it), so it makes
    // its own modules on the same folder and database.
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            (void)session.release();
            (void)dm4.release();
            (void)dm1.release();
            dm1 = std::make_unique<restest::SessionParts>(answeringOfficer);
            dm1->DBConnections.SetPause(TPause::None());
            dm1->DBConnections.DB1.setParams(testsupport::ConnectionParamsFor(*db));
            dm1->DBConnections.DB1.open();
            setRace(true, rsStarted);
            flightClock(1, 1800);
            dm1->RaceModel.FlightHasStarted = true;
            dm4 = std::make_unique<TDM4>(dm1->DBConnections);
            session = std::make_unique<TResultsSession>(sessionModules(), *dm4, program, officer);
            session->Reload();
            dm1->DBConnections.RaceWork.Start(hung);
            session->RecordFinishTime(sessionRow("Ann"));
            session->ToggleCode(sessionRow("Bob"), "DNF");
            ::raise(SIGKILL);
        },
        ::testing::KilledBySignal(SIGKILL), "");
    ::close(hangs);
    ASSERT_EQ(dbValue("Ann", "rcsPosition"), "NULL") << "written before the kill: the test shows nothing";
    ASSERT_EQ(dbValue("Bob", "rcsPosition"), "NULL");

    // What the killed program left beside its log.
    QFile journal(TResultsJournal::DefaultPath());
    ASSERT_TRUE(journal.open(QIODevice::ReadOnly));
    const QByteArray left = journal.readAll();
    journal.close();

    // The next start writes them back and says so.
    QStringList told;
    auto restart = [&] {
        told.clear();
        session = std::make_unique<TResultsSession>(sessionModules(), *dm4, program, officer);
        QObject::connect(session.get(), &TResultsSession::journalWrittenBack, [&](const QString& text) { told << text; });
        session->WriteBackJournal();
    };
    restart();
    EXPECT_EQ(dbValue("Ann", "rcsPosition"), "1");
    EXPECT_EQ(dbValue("Ann", "rcsElapsed"), "1800");
    EXPECT_EQ(dbValue("Bob", "rcsPosition"), "DNF");
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].startsWith("Results kept when Kestrel stopped last time were written to the score sheet now (2):"))
        << told[0].toStdString();
    EXPECT_TRUE(told[0].contains("Ann (Solo, Test Event race 1)") && told[0].contains("Bob (Solo, Test Event race 1)"))
        << told[0].toStdString();

    // Writes that reached the score sheet before a program ended (its notes of them lost with it)
    // are neither written nor told again.
    ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
    journal.write(left);
    journal.close();
    restart();
    EXPECT_TRUE(told.isEmpty()) << told.join("|").toStdString();

    // Once: a later start writes nothing again (a correction made since stays) and says nothing.
    db->exec("UPDATE tblracescoresheet SET rcsPosition = '4' WHERE rcsHelmName = 'Ann'");
    restart();
    EXPECT_TRUE(told.isEmpty()) << told.join("|").toStdString();
    EXPECT_EQ(dbValue("Ann", "rcsPosition"), "4");
}

TEST_F(ResultsSessionTest, ResultsTheJournalCannotKeepAreStillWrittenAndTheOfficerIsToldOnce)
{
    // A folder stands where the journal's file should be: no result can be kept on the disk.
    ASSERT_TRUE(QDir().mkpath(TResultsJournal::DefaultPath()));
    addEntry("101", "A1");
    addEntry("102", "A2");
    session->Reload();
    QStringList told;
    QObject::connect(session.get(), &TResultsSession::problemFound, [&](const QString& text) { told << text; });
    session->SetPositionCode(sessionRow("A1"), "DNF");
    session->SetPositionCode(sessionRow("A2"), "DNF");

    const QStringList aboutTheJournal = told.filter("journal");
    ASSERT_EQ(aboutTheJournal.size(), 1) << told.join('\n').toStdString();
    EXPECT_TRUE(aboutTheJournal.first().contains("could not be written")) << aboutTheJournal.first().toStdString();
    EXPECT_EQ(dbValue("A1", "rcsRetired"), "1");
    EXPECT_EQ(dbValue("A2", "rcsRetired"), "1");
}

TEST_F(ResultsSessionTest, AJournalLineThatCannotBeReadIsLoggedAndTheOldFileKeptBesideTheLog)
{
    // What a start may find beside the log: lines changed on the disk or cut short, among others.
    struct Bad {
        const char* what;
        QByteArray line;
    };
    const std::vector<Bad> bad = {
        {"not a line of the journal", "this is not a journal line"},
        {"a write cut short", "W 3 [\"Test Event|2026-06-13|1|SOLO|ANN\",\"1\","},
        {"a write without a number", "W x [\"Test Event|2026-06-13|1|SOLO|ANN\"]"},
        {"a write without its row", "W 4 [1, 2]"},
        {"a write with too few values", "W 5 [\"Test Event|2026-06-13|1|SOLO|BOB\",\"1\"]"},
    };
    QByteArray content = "D 1\n";
    for (const Bad& b : bad)
        content += b.line + '\n';
    const QString path = TResultsJournal::DefaultPath();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

    session->WriteBackJournal();

    // The journal starts empty, the old file stays beside it and the log as it was, and the log
    // names each line.
    EXPECT_FALSE(QFileInfo(path).exists() && QFileInfo(path).size() > 0);
    const QDir logs = QFileInfo(Log().PlannedFileName()).absoluteDir();
    QString kept;
    for (const QFileInfo& f : logs.entryInfoList(QDir::Files)) {
        QFile file(f.absoluteFilePath());
        if (f.absoluteFilePath() != QFileInfo(path).absoluteFilePath() && file.open(QIODevice::ReadOnly) && file.readAll() == content)
            kept = f.absoluteFilePath();
    }
    ASSERT_FALSE(kept.isEmpty()) << "the old journal was not kept beside the log";
    QFile logFile(Log().PlannedFileName());
    ASSERT_TRUE(logFile.open(QIODevice::ReadOnly));
    const QString log = QString::fromUtf8(logFile.readAll());
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.what);
        EXPECT_TRUE(log.contains(b.line == bad.back().line ? QStringLiteral("a line of Test Event|2026-06-13|1|SOLO|BOB")
                                                            : QString::fromUtf8(b.line)))
            << log.toStdString();
    }
    EXPECT_TRUE(log.contains(kept)) << log.toStdString();
}
