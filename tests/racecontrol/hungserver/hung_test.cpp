// The race officer's taps while the database server hangs (stopped, not closed): each wait ends
// within one read time-out plus one reconnect, race control stays in sight until the results
// window has its rows, and once the server answers again the next tap reconnects and works. This
// suite stops the shared test server for moments, so it runs alone (RUN_SERIAL).
#include "tests/support/kestrel/wiredresultsfixture.h"
#include "tests/support/dbsupport.h"
#include "tests/support/hangingproxy.h"
#include "tests/support/pump.h"
#include "tests/support/kestrel/stationanswer.h"

#include "platform/ui/buttons.h"
#include "racecontrol/kestrelwiring.h"
#include "results/pursuitcalc.h"
#include "results/pursuitctrl.h"
#include "results/results.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <array>
#include <memory>

namespace {

class HungServerTaps : public mwtest::WiredResultsFixture {
protected:
    static constexpr int kReadTimeout = 1;
    static constexpr int kConnectTimeout = 1;

    void SetUp() override
    {
        WiredResultsFixture::SetUp();
        if (IsSkipped())
            return;
        for (platform::Connection* c : {&dm1->DBConnections.DB1, &dm1->DBConnections.DB2}) {
            platform::ConnectionParams p = c->params();
            p.readTimeout = kReadTimeout;
            p.writeTimeout = kReadTimeout;
            p.connectTimeout = kConnectTimeout;
            c->setParams(p);
            c->open();
        }
        // Whether race control is in sight whenever the officer is told that the server is not answering.
        QObject::connect(&dm1->DBConnections.CallRunner, &platform::ServerCallRunner::slowServer, raceCtrl.get(),
                         [this](bool waiting) {
                             if (waiting)
                                 raceCtrlInSightWhileWaiting << raceCtrl->isVisible();
                         });
    }

    // One read time-out plus one reconnect, with room for a loaded machine.
    static qint64 boundMs() { return (kReadTimeout + kConnectTimeout) * 1000 + 1500; }

    // The officer's next tap comes after the program's event loop has turned.
    static void nextTap() { QCoreApplication::processEvents(); }

    QString logText() const
    {
        QFile f(Log().PlannedFileName());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    int signedOn(const QString& event = "Sunday Series")
    {
        return db->value("SELECT COUNT(*) FROM tblracescoresheet WHERE rcsEventName = '" + event
                         + "' AND rcsRaceNumber = 1").toInt();
    }

    // Race one started with its clock running and the race's database queue working, as in the
    // program.
    TDBWorkQueue& raceOneRunningWithItsQueue()
    {
        startUpSetup();
        raceOneStarted();
        timerRuns = true;
        TDBWorkQueue& queue = dm1->DBConnections.RaceWork;
        queue.SetRetryMs(50);
        dm1->DBConnections.StartRaceWork();
        return queue;
    }

    // What ran on the window's connections while one lives.
    class WindowStatements {
    public:
        explicit WindowStatements(TDM1& dm1) : dm1_(dm1)
        {
            for (platform::Connection* c : connections())
                c->setTraceHook([this](const QString& sql) { Seen << sql; });
        }
        ~WindowStatements()
        {
            for (platform::Connection* c : connections())
                c->setTraceHook({});
        }
        WindowStatements(const WindowStatements&) = delete;
        WindowStatements& operator=(const WindowStatements&) = delete;
        QStringList Seen;

    private:
        std::array<platform::Connection*, 2> connections() { return {&dm1_.DBConnections.DB1, &dm1_.DBConnections.DB2}; }
        TDM1& dm1_;
    };

    QList<bool> raceCtrlInSightWhileWaiting;
};

// The pursuit start window beside them, wired as the program wires it, and the evening's pursuit
// race selected with a calculation accepted: race control's button offers the pursuit start window.
class HungServerPursuitTaps : public HungServerTaps {
protected:
    void SetUp() override
    {
        HungServerTaps::SetUp();
        if (IsSkipped())
            return;
        MakePursuitWindows();
        QObject::connect(&dm1->DBConnections.CallRunner, &platform::ServerCallRunner::slowServer, ctrl.get(),
                         [this](bool waiting) {
                             if (waiting)
                                 pursuitInSightWhileWaiting << ctrl->isVisible();
                         });
    }

    void selectPursuitRace()
    {
        const auto& recs = dm1->RaceRecords.RaceRecs;
        for (std::size_t r = 0; r < recs.size(); ++r)
            if (recs[r].sEventName == kPursuit && form->Day().Programme().ValidRow(int(r)))
                mainControls().Grid().SetRow(int(r));
        calc->Calc.UseKTL = true;
    }

    // Race control's button opens the pursuit start window, where the officer taps Go To Results
    // (`before` runs just before the tap); what the boxes said from the tap on is kept in `told`.
    // True when the window was still open after the tap.
    bool goToResultsFromPursuitStart(const std::function<void()>& before = {})
    {
        bool stayedOpen = false;
        confirm(true);   // "This is a Pursuit race: run it from the Pursuit window?"
        dialogs.onForm([&](QWidget& w) {
            auto* p = qobject_cast<TPursuitCtrl*>(&w);
            if (!p)
                return int(platform::mrCancel);
            p->show();
            const int shownBefore = int(dialogs.shown().size());
            if (before)
                before();
            testsupport::Child<platform::TSmoothButton>(*p, "ASTBtnGoToResults").Click();
            stayedOpen = p->isVisible();
            told = dialogs.texts().mid(shownBefore);
            p->hide();
            return p->MyModalResult();
        });
        form->Day().ActnHRaceCtrlExecute(&mainControls().Button("BtnHome_RaceControl"));
        return stayedOpen;
    }

    static constexpr const char* kPursuit = "Evening Pursuit";
    QList<bool> pursuitInSightWhileWaiting;
    QStringList told;
};

// The server reached through a relay of the test's own, which can kill it (every connection closed
// and each new one refused) and bring it back; the race's database queue runs, as in the program.
class ServerKilledAndBack : public mwtest::WiredResultsFixture {
protected:
    void SetUp() override
    {
        WiredResultsFixture::SetUp();
        if (IsSkipped())
            return;
        proxy = std::make_unique<testsupport::HangingProxy>(db->server().host, db->server().port);
        ASSERT_TRUE(proxy->listening());
        testsupport::ReopenThroughRelay({&dm1->DBConnections.DB1, &dm1->DBConnections.DB2}, *db, proxy->port());
        dm1->DBConnections.RaceWork.SetRetryMs(50);
    }
    void TearDown() override
    {
        if (proxy)
            proxy->resume();
        if (dm1)
            dm1->DBConnections.RaceWork.Stop();
        WiredResultsFixture::TearDown();
        proxy.reset();
    }

    // Handles posted events until `done` holds; false after 15 s.
    static bool pumpUntil(const std::function<bool()>& done) { return testsupport::PumpUntil(done, 15000); }
    // One race second, and what it posted handled, as the program's event loop does.
    void raceSecond()
    {
        clockOfDay.advanceSecs(1);
        race->Engine.RaceSecond();
        QCoreApplication::processEvents();
    }
    int rowOf(const QString& helm) const
    {
        const results::TResultsSession& s = results->Session();
        for (int r = 0; r < s.Rows().RowCount(); ++r)
            if (s.Cell(results::cHelmName, r) == helm)
                return r;
        return -1;
    }
    void finish(const QString& helm)
    {
        results->SelectRow(rowOf(helm));
        results->FinishSelectedRow();
    }
    QString position(const QString& helm)
    {
        return db->value("SELECT IFNULL(rcsPosition, 'NULL') FROM tblracescoresheet WHERE rcsEventName = 'Sunday Series'"
                         " AND rcsRaceNumber = 1 AND rcsHelmName = '" + helm + "'");
    }

    std::unique_ptr<testsupport::HangingProxy> proxy;
};

} // namespace

TEST_F(ServerKilledAndBack, ResultsNotReadWhileTheServerWasGoneAreReadWhenItAnswersAndFinishesAreTakenWithoutRefresh)
{
    // Race 1 of the demo day, its sign-on open and answered; the results rows read before START.
    startUpSetup();
    tap(1, TProgrammeGrid::Col::colNextRace);
    tap(1, TProgrammeGrid::Col::colOpenSignIn);
    ASSERT_EQ(form->Day().Programme().Control(1), 2);
    dm2->SignOnPC_State = 21;
    race->Engine.WaitForClockSecond = [] {};
    TDBWorkQueue& queue = dm1->DBConnections.RaceWork;
    dm1->DBConnections.StartRaceWork();
    timerRuns = true;
    results::TResultsSession& session = results->Session();
    session.Reload();
    const QString boat = db->value("SELECT rcsHelmName FROM tblracescoresheet WHERE rcsEventName = 'Sunday Series'"
                                   " AND rcsRaceNumber = 1 AND rcsStartPosition = 1 ORDER BY rcsHelmName LIMIT 1");
    ASSERT_GE(rowOf(boat), 0);

    // Before any start a Finish cannot act, and says so.
    finish(boat);
    EXPECT_EQ(results->ErrorText().toStdString(), ("Finish NOT recorded for " + boat + " (sail " +
                                                   session.Cell(results::cSailNumber, rowOf(boat)) +
                                                   "): no flight has started yet").toStdString());

    dialogs.onForm([&](QWidget& w) {
        auto* rc = qobject_cast<TRaceCtrl*>(&w);
        if (!rc)
            return int(platform::mrCancel);
        EXPECT_EQ(testsupport::StartWithStationAnswering(race->Engine, *dm2), 1);
        // The server is killed ten seconds before flight 1's start and is back 28 s later; a helm
        // signs on late meanwhile (straight into the score sheet).
        for (int t = 0; t < 20 * 60 && dm1->RaceClock.FlightElapsed[1].fSecs < -10; ++t)
            raceSecond();
        proxy->kill();
        for (int t = 0; t < 28; ++t)
            raceSecond();
        EXPECT_TRUE(dm1->RaceModel.FlightHasStarted);
        EXPECT_TRUE(pumpUntil([&] { return queue.Stalled(); })) << "the server was not gone";
        db->exec("INSERT INTO tblracescoresheet (rcsEventName, rcsDate, rcsRaceNumber, rcsSeries, rcsStartPosition,"
                 " rcsClass, rcsSailNumber, rcsHelmName, rcsSignedOn, rcsStarted, rcsRetired)"
                 " SELECT rcsEventName, rcsDate, rcsRaceNumber, rcsSeries, rcsStartPosition, rcsClass, '998', 'Late Helm', 1, 0, 0"
                 " FROM tblracescoresheet WHERE rcsEventName = 'Sunday Series' AND rcsRaceNumber = 1 AND rcsHelmName = '" + boat + "'");
        // A boat finishes while the server is still gone: taken, kept and written later.
        finish(boat);
        EXPECT_EQ(session.Cell(results::cPosition, rowOf(boat)), "1") << results->ErrorText().toStdString();

        // The server answers again: without a tap the rows are read (the late helm's with them),
        // and the late helm's Finish is taken.
        proxy->resume();
        EXPECT_TRUE(pumpUntil([&] { return rowOf("Late Helm") >= 0; })) << "the rows were not read again";
        if (rowOf("Late Helm") >= 0)
            finish("Late Helm");
        // A second Finish of the same boat cannot act, and says so.
        finish(boat);
        EXPECT_TRUE(results->ErrorText().endsWith("it has a result already (1)")) << results->ErrorText().toStdString();
        return int(platform::mrCancel);
    });
    form->Day().ActnHRaceCtrlExecute(&mainControls().Button("BtnHome_RaceControl"));

    ASSERT_TRUE(queue.WaitIdle(15000));
    EXPECT_EQ(position(boat), "1");
    EXPECT_EQ(position("Late Helm"), "2");
}

TEST_F(HungServerTaps, SetupWaitsOneReadTimeOutAndAReconnectKeepsTheProgrammeAndWorksOnceTheServerAnswers)
{
    startUpSetup();
    const int races = form->Day().Programme().RowCount();
    ASSERT_GT(races, 0);
    qint64 waitedMs = 0;
    {
        testsupport::HungServer hung;
        ASSERT_TRUE(hung.hung());
        QElapsedTimer waited;
        waited.start();
        form->Day().ActnHSetupExecute(&mainControls().Button("BtnHome_Setup"));
        waitedMs = waited.elapsed();
    }
    EXPECT_LT(waitedMs, boundMs());
    // Told why, and the day's programme is still there to run.
    EXPECT_TRUE(dialogs.texts().join("|").contains(TDBSession::NotAnsweringText())) << dialogs.texts().join("|").toStdString();
    EXPECT_EQ(form->Day().Programme().RowCount(), races);
    EXPECT_EQ(dm1->Programme.NumRaces, races);

    // The server answers again: the lost connection is replaced before the races are read.
    nextTap();
    dialogs.clear();
    form->Day().ActnHSetupExecute(&mainControls().Button("BtnHome_Setup"));
    EXPECT_EQ(form->Day().Programme().RowCount(), races);
    EXPECT_EQ(form->Day().Programme().Cells(1).EventName, "Sunday Series");
    EXPECT_FALSE(dialogs.texts().join("|").contains("Could not connect")) << dialogs.texts().join("|").toStdString();
    EXPECT_TRUE(dm1->DBConnections.DB1.isConnected());
    EXPECT_FALSE(logText().contains("OUTER EXCEPT"));
}

TEST_F(HungServerTaps, GoToResultsKeepsRaceControlInSightUntilTheResultsRowsAreLoaded)
{
    startUpSetup();
    ASSERT_GT(signedOn(), 0);

    // Go to Results while the server hangs; the hang lasts until the main window's next idle
    // moment, when the results window would open.
    std::unique_ptr<testsupport::HungServer> hung;
    QElapsedTimer waited;
    bool stayedOpen = false;
    dialogs.onForm([&](QWidget& w) {
        auto* rc = qobject_cast<TRaceCtrl*>(&w);
        if (!rc)
            return int(platform::mrCancel);
        rc->show();
        hung = std::make_unique<testsupport::HungServer>();
        waited.start();
        rc->ASTBtnGoToResultsClick();
        stayedOpen = rc->isVisible();
        return rc->ModalResult();
    });
    form->Day().ActnHRaceCtrlExecute(&mainControls().Button("BtnHome_RaceControl"));
    form->Day().ApplicationEvents1Idle();
    const qint64 waitedMs = waited.elapsed();
    ASSERT_TRUE(hung && hung->hung());
    hung.reset();

    EXPECT_LT(waitedMs, boundMs());
    ASSERT_FALSE(raceCtrlInSightWhileWaiting.isEmpty()) << "the read did not wait for the server";
    EXPECT_FALSE(raceCtrlInSightWhileWaiting.contains(false));
    // Race control stays, and says why the results did not open.
    EXPECT_TRUE(stayedOpen);
    EXPECT_NE(form->Day().iNextWin, 3);
    EXPECT_TRUE(dm1->RaceModel.lblErrorsVisible);
    EXPECT_TRUE(dm1->RaceModel.lblErrors.startsWith("Results NOT opened")) << dm1->RaceModel.lblErrors.toStdString();
    EXPECT_TRUE(dm1->RaceModel.lblErrors.contains(TDBSession::NotAnsweringText())) << dm1->RaceModel.lblErrors.toStdString();

    // The server answers again: the next tap reads the rows, then the results window opens with them.
    nextTap();
    raceCtrl->hide();
    dialogs.onForm([&](QWidget& w) {
        auto* rc = qobject_cast<TRaceCtrl*>(&w);
        if (!rc)
            return int(platform::mrCancel);
        rc->show();
        rc->ASTBtnGoToResultsClick();
        return rc->ModalResult();
    });
    int shownRows = -1;
    dialogs.onForm([&](QWidget& w) {
        auto* r = qobject_cast<TResults*>(&w);
        if (!r)
            return int(platform::mrCancel);
        shownRows = r->Model()->RowCount();
        testsupport::TResultsDriver(*r).Button("btnCloseWindow").Click();
        return r->ModalResult();
    });
    form->Day().ActnHRaceCtrlExecute(&mainControls().Button("BtnHome_RaceControl"));
    EXPECT_EQ(form->Day().iNextWin, 3);
    form->Day().ApplicationEvents1Idle();
    EXPECT_EQ(shownRows, signedOn());
    EXPECT_FALSE(logText().contains("OUTER EXCEPT"));
}

TEST_F(HungServerPursuitTaps, GoToResultsKeepsThePursuitStartInSightUntilTheResultsRowsAreLoaded)
{
    startUpSetup();
    selectPursuitRace();
    ASSERT_GT(signedOn(kPursuit), 0);

    // Go To Results while the server hangs; the hang lasts until the main window's next idle
    // moment, when the results window would open.
    std::unique_ptr<testsupport::HungServer> hung;
    QElapsedTimer waited;
    const bool stayedOpen = goToResultsFromPursuitStart([&] {
        hung = std::make_unique<testsupport::HungServer>();
        waited.start();
    });
    form->Day().ApplicationEvents1Idle();
    const qint64 waitedMs = waited.elapsed();
    ASSERT_TRUE(hung && hung->hung());
    hung.reset();

    EXPECT_LT(waitedMs, boundMs());
    ASSERT_FALSE(pursuitInSightWhileWaiting.isEmpty()) << "the read did not wait for the server";
    EXPECT_FALSE(pursuitInSightWhileWaiting.contains(false));
    // The window stays, and a box says why the results did not open.
    EXPECT_TRUE(stayedOpen);
    EXPECT_NE(form->Day().iNextWin, 3);
    const QString why = told.filter("Results NOT opened").join("|");
    EXPECT_TRUE(why.contains(TDBSession::NotAnsweringText())) << told.join("|").toStdString();

    // The server answers again: the next tap reads the rows, then the results window opens with them.
    nextTap();
    EXPECT_FALSE(goToResultsFromPursuitStart());
    EXPECT_TRUE(told.filter("Results NOT opened").isEmpty()) << told.join("|").toStdString();
    EXPECT_EQ(form->Day().iNextWin, 3);
    int shownRows = -1;
    dialogs.onForm([&](QWidget& w) {
        auto* r = qobject_cast<TResults*>(&w);
        if (!r)
            return int(platform::mrCancel);
        shownRows = r->Model()->RowCount();
        testsupport::TResultsDriver(*r).Button("btnCloseWindow").Click();
        return r->ModalResult();
    });
    form->Day().ApplicationEvents1Idle();
    EXPECT_EQ(shownRows, signedOn(kPursuit));
    EXPECT_FALSE(logText().contains("OUTER EXCEPT"));
}

TEST_F(HungServerTaps, LapAndFinishWithinAHangAreStampedAtTheirTapsAndWrittenOnceAfterIt)
{
    TDBWorkQueue& queue = raceOneRunningWithItsQueue();
    int rowsWritten = 0;
    QObject::connect(&queue, &TDBWorkQueue::written, [&](const QString& what) { rowsWritten += what.startsWith("result row ") ? 1 : 0; });

    results::TResultsSession& session = results->Session();
    session.Reload();
    ASSERT_GT(session.Rows().RowCount(), 0);
    const int row = 0;
    const QString helm = session.Cell(results::cHelmName, row);
    const int flight = std::max(1, session.RowFlight(row));
    auto clockAt = [&](int secs) {
        dm1->RaceClock.FlightElapsed[std::size_t(flight)].fSecs = secs;
        dm1->RaceClock.FlightElapsed[std::size_t(flight)].fTimeStr = results::SecsText(secs);
    };

    {
        const WindowStatements windowStatements(*dm1);
        testsupport::HungServer hung;
        ASSERT_TRUE(hung.hung());
        results->SelectRow(row);
        clockAt(425);
        results->LapSelectedRow();
        clockAt(427);
        results->FinishSelectedRow();
        // Neither tap waited for the server: nothing ran on the window's connections.
        EXPECT_TRUE(windowStatements.Seen.isEmpty()) << windowStatements.Seen.join("\n").toStdString();
        EXPECT_GT(queue.Pending(), 0) << "the writes wait for the server";
    }
    EXPECT_EQ(session.Cell(results::cLap1, row), "425");
    EXPECT_EQ(session.Cell(results::cElapsed, row), "427");

    ASSERT_TRUE(queue.WaitIdle(15000));
    QCoreApplication::processEvents();
    const QString where = " FROM tblracescoresheet WHERE rcsEventName = 'Sunday Series' AND rcsRaceNumber = 1 AND rcsHelmName = '"
                          + helm + "'";
    EXPECT_EQ(db->value("SELECT CONCAT(rcsLaps, '/', rcsLap1, '/', rcsElapsed, '/', rcsPosition)" + where), "1/425/427/1");
    EXPECT_EQ(rowsWritten, 2);
    EXPECT_EQ(session.PendingRows(), 0);
    EXPECT_FALSE(logText().contains("OUTER EXCEPT"));
}

TEST_F(HungServerTaps, AFinishOnARowWithoutAFlightWithinAHangTakesTheClassFlightReadWithTheRows)
{
    // A Solo boat whose row names no flight: its class's flight (the Solo fleet's, flight 2) is
    // read with the race's rows, so its Finish within a hang is taken at once, on that flight.
    TDBWorkQueue& queue = raceOneRunningWithItsQueue();
    const QString race = " WHERE rcsEventName = 'Sunday Series' AND rcsRaceNumber = 1";
    const QString helm = db->value("SELECT rcsHelmName FROM tblracescoresheet" + race +
                                   " AND rcsClass = 'Solo' ORDER BY rcsHelmName LIMIT 1");
    ASSERT_FALSE(helm.isEmpty());
    const QString boat = race + " AND rcsHelmName = '" + helm + "'";
    db->exec("UPDATE tblracescoresheet SET rcsStartPosition = 0, rcsSeries = ''" + boat);

    results::TResultsSession& session = results->Session();
    session.Reload();
    int row = -1;
    for (int r = 0; r < session.Rows().RowCount(); ++r)
        if (session.Cell(results::cHelmName, r) == helm)
            row = r;
    ASSERT_GE(row, 0);
    ASSERT_EQ(session.RowFlight(row), 0);
    for (int f : {1, 2}) {
        dm1->RaceClock.FlightElapsed[std::size_t(f)].fSecs = 900 - f * 100;
        dm1->RaceClock.FlightElapsed[std::size_t(f)].fTimeStr = results::SecsText(900 - f * 100);
    }

    {
        const WindowStatements windowStatements(*dm1);
        testsupport::HungServer hung;
        ASSERT_TRUE(hung.hung());
        results->SelectRow(row);
        results->FinishSelectedRow();
        // The tap did not wait for the server: nothing ran on the window's connections.
        EXPECT_TRUE(windowStatements.Seen.isEmpty()) << windowStatements.Seen.join("\n").toStdString();
    }
    EXPECT_EQ(session.RowFlight(row), 2);
    EXPECT_EQ(session.Cell(results::cSeries, row), "Solo");
    EXPECT_EQ(session.Cell(results::cElapsed, row), "700");

    ASSERT_TRUE(queue.WaitIdle(15000));
    QCoreApplication::processEvents();
    EXPECT_EQ(db->value("SELECT CONCAT(rcsElapsed, '/', rcsPosition) FROM tblracescoresheet" + boat), "700/1");
}
