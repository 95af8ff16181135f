// The main window's life cycle on the demo day: the close sequence, the recovery of a race in
// progress, race control's result codes and the chaining of windows, Setup on today and on a
// template day, and the programme's nine-row limit.
#include "tests/support/kestrel/mwfixture.h"
#include "tests/support/widgetlookup.h"

#include "platform/ui/buttons.h"
#include "platform/ui/stringgrid.h"
#include "racecontrol/adminmenu.h"
#include "racecontrol/lamptest.h"
#include "racecontrol/racesetup.h"
#include "shared/timeutils.h"

#include <QAction>
#include <QDateEdit>
#include <QLabel>
#include <QListWidget>

using namespace mwtest;
using Col = TProgrammeGrid::Col;

namespace {

class MainFormTest : public MainWindowFixture {
protected:
    // pro_info rows as "id|MsgInfo|BigStuff".
    QStringList proFull()
    {
        QStringList out;
        for (const auto& row : db->query("SELECT uiMsgID, uiMsgInfo, uiBigStuff FROM pro_info ORDER BY uiID"))
            out << row.join("|");
        return out;
    }
    const QString kRecover =
        "OK, looks like you restarted and a race was \"In Progress\"\n<BR>..Do you want to recover and continue the race?";
};

// A stand-in for a window that closes with a result code given by the script.
class FakeWindow : public platform::TForm {
public:
    explicit FakeWindow(const char* name) { setObjectName(name); }
};

} // namespace

TEST_F(MainFormTest, CloseSequence)
{
    startUpSetup();
    struct Case {
        const char* name;
        bool scoreAndExit;      // "Score && Exit" pressed (else the window's close icon)
        bool hardwareDisabled;
        std::vector<bool> answers;
        int signOnState;
        bool closes;
        int tag;
        QStringList ids;        // pro_info rows written
        bool scored;
    };
    const std::vector<Case> cases = {
        {"icon, no", false, true, {false}, 21, false, 111, {}, false},
        {"icon, hardware disabled", false, true, {true}, 21, true, 998, {"9", "0"}, false},
        {"icon, hardware disabled, sign-on off line", false, true, {true}, 0, true, 998, {"0"}, false},
        {"exit without scoring", true, false, {false, true}, 21, true, 998, {"0"}, false},
        {"exit without scoring cancelled", true, false, {false, false}, 21, false, 111, {}, false},
        {"score then exit", true, false, {true, true}, 21, true, 999, {"9", "0"}, true},
        {"score then stay", true, false, {true, false}, 21, false, 111, {}, true},
        {"score then exit, sign-on shut down", true, false, {true, true}, 9, true, 999, {"0"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearProInfo();
        dialogs.clear();
        confirmTexts.clear();
        bool scored = false;
        QObject::disconnect(form.get(), &TMainForm::scoreAllRacesRequested, nullptr, nullptr);
        QObject::connect(form.get(), &TMainForm::scoreAllRacesRequested, [&] { scored = true; });
        form->Tag = 111;
        mainControls().Button("BtnHome_ShutDown").SetDown(c.scoreAndExit);
        dm1->Settings.HardwareDisabled = c.hardwareDisabled;
        dm2->SignOnPC_State = c.signOnState;
        for (bool a : c.answers)
            confirm(a);
        EXPECT_EQ(form->Close(), c.closes);
        EXPECT_EQ(form->Tag, c.tag);
        EXPECT_EQ(proIds(), c.ids);
        EXPECT_EQ(scored, c.scored);
        if (c.ids.contains("9")) {
            EXPECT_TRUE(proFull().first().contains("ExitCode 15000")) << proFull().join("\n").toStdString();
        }
        const bool told = dialogs.texts().contains("Please Note: \"Vudu Zu Davodid\" program will not be closed ");
        EXPECT_EQ(told, c.closes && c.tag == 998 && !c.hardwareDisabled && c.signOnState != 0 && c.signOnState != 9);
        dm1->DBConnections.DB1.open();
    }
}

TEST_F(MainFormTest, RecoveryResumesEveryFlightWithAKnownStart)
{
    // A sixth flight: the recovery must not stop at flight 5.
    db->exec("INSERT INTO tblseries (serEvent, serName, serStartPosition, serHandicap)"
             " SELECT evtID, 'Late', 6, 1 FROM tblevents WHERE evtName = 'Sunday Series'");
    storeRaceInProgress("Sunday Series", 1, "ATHS4.", {1500, 1200, 900, -1, -1, 300});
    confirm(true);
    startUpSetup();
    ASSERT_TRUE(confirmTexts.contains(kRecover)) << confirmTexts.join("\n").toStdString();
    EXPECT_TRUE(dm1->RaceModel.isStarted);
    EXPECT_TRUE(dm1->RaceModel.FlightHasStarted);
    EXPECT_EQ(dm1->RaceModel.CurActnMins, NoFurtherSignal);
    EXPECT_TRUE(dm1->RaceModel.LedLblRaceTime.CountingUp);
    EXPECT_EQ(dm1->RaceModel.LedLblRaceTime.TimeSecs, 1500);
    EXPECT_TRUE(dm1->RaceClock.RaceTimer.Enabled());
    EXPECT_EQ(dm1->RaceClock.FlightElapsed[1].fSecs, 1500);
    EXPECT_EQ(dm1->RaceClock.FlightElapsed[2].fSecs, 1200);
    EXPECT_EQ(dm1->RaceClock.FlightElapsed[3].fSecs, 900);
    EXPECT_EQ(dm1->RaceClock.FlightElapsed[6].fSecs, 300);
    EXPECT_EQ(statusText(1), "In Progress");
    EXPECT_EQ(form->Day().Programme().Row(), 1);
    // The sign-on station, which forgets the race on Kestrel's start, is told it again: the race,
    // its race clock as it runs, in progress with sign-on closed.
    const QStringList sent = proFull();
    ASSERT_GE(sent.size(), 3);
    EXPECT_TRUE(sent[sent.size() - 3].startsWith("11|")) << sent.join("\n").toStdString();
    EXPECT_EQ(sent[sent.size() - 2], "40|RaceTime:00:25:00|Race under way: time since the first start");
    EXPECT_TRUE(sent.last().startsWith("61|RaceTime:00:25:00|")) << sent.last().toStdString();
}

// A manual race timed from its typed starts while its sign-on was still open runs on after a
// restart: its clock goes on from the first start, START is not offered, and the sign-on station
// is told the race with its sign-on open (the race time goes with Close SignOn).
TEST_F(MainFormTest, ARaceTimedWithSignOnOpenRunsOnAfterARestart)
{
    storeRaceInProgress("Sunday Series", 1, "ATHS2.", {1500, 1200});
    db->exec("UPDATE tblraces SET racStatus = 'not started' WHERE racNumber = 1 AND racDate = CURDATE()");
    confirm(true);
    startUpSetup();
    ASSERT_TRUE(confirmTexts.contains(kRecover)) << confirmTexts.join("\n").toStdString();
    EXPECT_TRUE(dm1->RaceClock.RaceTimer.Enabled());
    EXPECT_EQ(dm1->RaceModel.LedLblRaceTime.TimeSecs, 1500);
    EXPECT_EQ(dm1->RaceClock.FlightElapsed[2].fSecs, 1200);
    EXPECT_EQ(dm1->RaceRecords.ThisRace.GetRaceStatus(), rsReady);
    EXPECT_EQ(racNotes("Sunday Series", 1), "ATHS2.");
    race->Engine.ShowStartBtnStatus();
    EXPECT_FALSE(dm1->RaceModel.ASTBtnStart.Enabled);
    const QStringList sent = proFull();
    ASSERT_GE(sent.size(), 2);
    EXPECT_TRUE(sent[sent.size() - 2].startsWith("11|")) << sent.join("\n").toStdString();
    EXPECT_TRUE(sent.last().startsWith("21|")) << sent.join("\n").toStdString();
}

TEST_F(MainFormTest, ARaceRecoveredAfterARestartShowsItsActualStart)
{
    // Planned for 10:30, its first start made 25 minutes before the restart (at 12:00): the Start
    // Time cell shows that start, as it did while the race ran, and so does what the sign-on
    // station is told of the race.
    storeRaceInProgress("Sunday Series", 1, "ATHS4.", {1500, 1200});
    confirm(true);
    startUpSetup();
    ASSERT_TRUE(dm1->RaceModel.isStarted);
    EXPECT_EQ(form->Day().Programme().Cells(1).StartTime, "11:35");
    EXPECT_EQ(mainControls().Grid().Cells(form->Day().ProgrammePanel().Column(TProgrammeGrid::colStartTime), 1), "11:35");
    EXPECT_EQ(dm1->RaceRecords.ThisRace.sStartTime, "11:35");
    const QStringList sent = proFull();
    ASSERT_GE(sent.size(), 3);
    EXPECT_TRUE(sent[sent.size() - 3].startsWith("11|Race 1#Sunday Series#11:35|")) << sent.join("\n").toStdString();
    // The other races keep their planned times.
    EXPECT_EQ(form->Day().Programme().Cells(2).StartTime, "12:00");
}

TEST_F(MainFormTest, RecoveryIsOfferedOnceOneFlightHasStarted)
{
    // Kestrel ended inside the sequence: flight 1 had started (its start and the status string
    // were stored at once), flight 2 had not.
    storeRaceInProgress("Sunday Series", 1, "ATHS3.", {200, -1});
    confirm(true);
    startUpSetup();
    ASSERT_TRUE(confirmTexts.contains(kRecover)) << confirmTexts.join("\n").toStdString();
    EXPECT_TRUE(dm1->RaceModel.FlightHasStarted);
    EXPECT_EQ(dm1->RaceModel.LedLblRaceTime.TimeSecs, 200);
    EXPECT_EQ(dm1->RaceClock.FlightElapsed[1].fSecs, 200);
    EXPECT_EQ(statusText(1), "In Progress");
    EXPECT_EQ(racNotes("Sunday Series", 1), "ATHS4.");   // stored as it goes on
    if (!dm1->RaceRecords.ThisRace.aFlights[2].isEmpty()) {
        const QString told = dialogs.texts().join("\n");
        EXPECT_TRUE(told.contains("Flight(s) 2") && told.contains("had not started when Kestrel stopped"))
            << told.toStdString();
    }
}

// A training race run with Go FAST stored starts ahead of the time of day. Every stored start was
// made: recovered, the race's time of day goes on from the latest of them, so each flight keeps
// the gap between its start and the others', takes its finishes, and the race time the LED counts
// and the sign-on station is sent is never negative.
TEST_F(MainFormTest, RecoveredStartsAheadOfTheClockGoOnFromTheLatest)
{
    struct Case {
        const char* name;
        std::vector<int> secsAgo;
        std::vector<int> flightSecs;   // each flight's count once recovered
    };
    const Case cases[] = {
        {"second start ahead", {600, -149}, {749, 0}},
        {"every start ahead", {-149, -449}, {300, 0}},
        {"every start behind", {600, 149}, {600, 149}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db->exec("UPDATE tblflightstarts SET fstStartTime = NULL");
        storeRaceInProgress("Sunday Series", 1, "ATHS4.", c.secsAgo);
        clearProInfo();
        confirm(true);
        startUpSetup();
        ASSERT_TRUE(confirmTexts.contains(kRecover)) << confirmTexts.join("\n").toStdString();
        EXPECT_EQ(dm1->RaceClock.FlightElapsed[1].fSecs, c.flightSecs[0]);
        EXPECT_EQ(dm1->RaceClock.FlightElapsed[2].fSecs, c.flightSecs[1]);
        EXPECT_TRUE(dm1->RaceModel.LedLblRaceTime.CountingUp);
        EXPECT_EQ(dm1->RaceModel.LedLblRaceTime.TimeSecs, c.flightSecs[0]);
        // The race's time of day stands at the latest start or after it.
        const int latest = std::min(c.secsAgo[0], c.secsAgo[1]);
        EXPECT_EQ(dm1->RaceClock.TimeOfDay().toString("hh:mm:ss"),
                  platform::Now().time().addSecs(std::max(0, -latest)).toString("hh:mm:ss"));
        const QString raceTime = QString("40|RaceTime:") + SecsToTimeStr(c.flightSecs[0]);
        EXPECT_TRUE(proFull().join("\n").contains(raceTime)) << proFull().join("\n").toStdString();
        dm1->RaceClock.StopRaceTimer();
        confirmTexts.clear();
    }
}

TEST_F(MainFormTest, RecoveryIsOfferedOnlyForAnAutomaticRaceWithSignOnsAndAKnownStart)
{
    struct Case {
        const char* name;
        QString event;
        QString notes;
        std::vector<int> secsAgo;
    };
    const std::vector<Case> cases = {
        {"manual race", "Sunday Series", "MEHS5.", {600, 300}},
        {"no sign-ons", "Frostbite Trophy", "ATHS4.", {600, 300}},
        {"no start known", "Sunday Series", "ATHS4.", {-1, -1}},
        {"started, no start stored yet", "Sunday Series", "ATH-3.", {-1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db->exec("UPDATE tblraces SET racNotes = NULL, racStatus = 'not started'; UPDATE tblflightstarts SET fstStartTime = NULL");
        storeRaceInProgress(c.event, 1, c.notes, c.secsAgo);
        confirmTexts.clear();
        confirm(true);
        startUpSetup();
        EXPECT_FALSE(confirmTexts.contains(kRecover));
        EXPECT_FALSE(dm1->RaceModel.isStarted);
        EXPECT_FALSE(dm1->RaceClock.RaceTimer.Enabled());
        dialogs.clear();
    }
}

TEST_F(MainFormTest, AStartSequenceCutShortGoesBackToReadyAndStartsAgain)
{
    // Kestrel stopped a few minutes into the sequence, before the first start: START had stored
    // the status string "Started" and nothing else.
    race->Engine.WaitForClockSecond = [] {};
    struct Case {
        int row;
        QString event;
    };
    const Case cases[] = {{1, "Sunday Series"}, {3, "Frostbite Trophy"}};   // with and without sign-ons
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event.toStdString());
        db->exec("UPDATE tblraces SET racNotes = NULL, racStatus = 'not started'");
        db->exec("UPDATE tblraces r JOIN tblevents e ON e.evtID = r.racEvent SET r.racNotes = 'ATH-3.'"
                 " WHERE e.evtName = '" + c.event + "' AND r.racNumber = 1 AND r.racDate = CURDATE()");
        clearProInfo();
        dialogs.clear();
        confirmTexts.clear();
        startUpSetup();

        EXPECT_FALSE(confirmTexts.contains(kRecover));
        const QString told = dialogs.texts().join("\n");
        EXPECT_TRUE(told.contains("was interrupted") && told.contains("press START")) << told.toStdString();
        EXPECT_EQ(form->Day().Programme().Control(c.row), 2);
        EXPECT_EQ(statusText(c.row), "Ready (AUTO)");
        EXPECT_TRUE(form->Day().Programme().Cells(c.row).NextRace);
        EXPECT_TRUE(form->Day().Programme().Cells(c.row).OpenSignIn);
        EXPECT_EQ(racNotes(c.event, 1), "ATH-2.");
        // The sign-on station shows sign-on open again.
        EXPECT_EQ(proIds(), QStringList({QString::number(10 + c.row), QString::number(20 + c.row)}));
        EXPECT_EQ(dm1->RaceModel.ASTBtnStart.StatusText, "Ready");
        EXPECT_TRUE(dm1->RaceModel.ASTBtnStart.Enabled);

        dm2->SignOnPC_State = 20 + c.row;
        dialogs.clear();
        EXPECT_EQ(testsupport::StartWithStationAnswering(race->Engine, *dm2), 1) << dialogs.texts().join(" | ").toStdString();
        EXPECT_EQ(racNotes(c.event, 1), "ATH-3.");
        dm1->RaceClock.StopRaceTimer();
        race->Sounds.NoiseTimer.SetEnabled(false);
        race->Engine.ClearDownRaceCtrl();
    }
}

TEST_F(MainFormTest, RaceControlResultCodesAndTheChainingOfWindows)
{
    startUpSetup();
    FakeWindow raceCtrl("FakeRaceCtrl");
    form->RegisterWindow(TMainForm::TModalWin::RaceCtrl, [&] { return &raceCtrl; });
    auto openSignOn = [&] {
        tap(1, Col::colNextRace);
        tap(1, Col::colOpenSignIn);
        ASSERT_EQ(form->Day().Programme().Control(1), 2);
    };
    auto windowCloses = [&](int code) { dialogs.onForm([code](QWidget&) { return code; }); };

    // 7: START declined with the sign-on station off line: back to "Selected", sign-on closed.
    openSignOn();
    clearProInfo();
    windowCloses(7);
    form->Day().ActnHRaceCtrlExecute(&mainControls().Button("BtnHome_RaceControl"));
    // The sign-on station is told that sign-on is closed (row + 10), so that a sign-on station
    // started later replays from there and does not open it.
    EXPECT_EQ(proIds(), QStringList{"11"});
    EXPECT_EQ(dm1->RaceModel.ASTBtnStart.StatusText, "NOT Ready");
    EXPECT_FALSE(dm1->RaceModel.ASTBtnStart.Enabled);
    EXPECT_EQ(form->Day().Programme().Control(1), 1);
    EXPECT_EQ(statusText(1), "Selected");
    EXPECT_FALSE(form->Day().Programme().Cells(1).OpenSignIn);
    EXPECT_EQ(form->Day().Programme().Cells(1).SignInStatus, "CLOSED");
    EXPECT_EQ(dm1->RaceRecords.RaceRecs[1].GetRaceStatus(), 1);
    EXPECT_EQ(racNotes("Sunday Series", 1), "ATH-1.");
    EXPECT_EQ(form->Day().iNextWin, 0);

    // 6: results next; the results window does not exist yet, which is said plainly.
    windowCloses(6);
    form->Day().ActnHRaceCtrlExecute(form.get());
    EXPECT_EQ(form->Day().iNextWin, 3);
    dialogs.clear();
    form->Day().ApplicationEvents1Idle();
    EXPECT_EQ(form->Day().iNextWin, 0);
    EXPECT_TRUE(dialogs.texts().contains("Results window does not exist!"));

    // Once a results window is registered, its 6 opens race control again at the next idle time.
    FakeWindow results("FakeResults");
    form->RegisterWindow(TMainForm::TModalWin::Results, [&] { return &results; });
    windowCloses(6);
    form->Day().ActnHRaceCtrlExecute(form.get());
    dialogs.clear();
    windowCloses(6);   // results: race control next
    windowCloses(2);   // race control: closed
    form->Day().ApplicationEvents1Idle();
    EXPECT_EQ(form->Day().iNextWin, 2);
    form->Day().ApplicationEvents1Idle();
    EXPECT_EQ(dialogs.texts(), QStringList({"FakeResults", "FakeRaceCtrl"}));
    EXPECT_EQ(form->Day().iNextWin, 0);

    // 3: abandoned.
    windowCloses(3);
    form->Day().ActnHRaceCtrlExecute(form.get());
    EXPECT_EQ(form->Day().Programme().Control(1), 7);
    EXPECT_EQ(statusText(1), "Abandoned");

    // 10 from results: the race is finished, and at once Setup is enabled and Race Control not.
    form->Day().SetThisRaceStatus(4);
    form->Day().SetBtnsToRaceState();
    ASSERT_FALSE(mainControls().Button("BtnHome_Setup").isEnabled());
    windowCloses(10);
    form->Day().ActnHResultsExecute(form.get());
    EXPECT_EQ(form->Day().Programme().Control(1), 6);
    EXPECT_TRUE(mainControls().Button("BtnHome_Setup").isEnabled());
    EXPECT_FALSE(mainControls().Button("BtnHome_RaceControl").isEnabled());
}

TEST_F(MainFormTest, TheResultsButtonComesUpHoweverItsTapEnds)
{
    startUpSetup();
    FakeWindow results("FakeResults");
    form->RegisterWindow(TMainForm::TModalWin::Results, [&] { return &results; });
    tap(1, Col::colNextRace);
    struct Case {
        const char* name;
        int status;
        const char* stored;   // racStatus in the race table
        QString said;         // the box or question the tap ends with
    };
    const Case cases[] = {
        {"abandoned", rsAbandoned, "abandoned", "This race is ABANDONED - No results are expected. (Restart the race if necessary)"},
        {"scored, No to editing", rsFinished, "scored", "This race has been scored. Do you need to edit the results?"},
    };
    auto& button = mainControls().Button("BtnHome_Results");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form->Day().SetThisRaceStatus(c.status);
        form->Day().SetBtnsToRaceState();
        db->exec(QString("UPDATE tblraces SET racStatus = '%1' WHERE racDate = CURDATE() AND racNumber = 1").arg(c.stored));
        dialogs.clear();
        confirmTexts.clear();
        if (c.status == rsFinished)
            confirm(false);
        button.setEnabled(true);
        button.Click();
        EXPECT_TRUE((dialogs.texts() + confirmTexts).contains(c.said)) << (dialogs.texts() + confirmTexts).join("\n").toStdString();
        EXPECT_FALSE(dialogs.texts().contains("FakeResults")) << "the window is not shown";
        EXPECT_FALSE(button.Down()) << "the button is drawn up again";
        dialogs.clear();
    }
}

TEST_F(MainFormTest, AbandonAndPostpone)
{
    startUpSetup();
    dm2->SignOnPC_State = 21;
    tap(2, Col::colNextRace);
    clearProInfo();
    // Postpone and cancel it: the race returns to the state it had.
    mainControls().Button("ASTbtnPostpone").SetDown(true);
    form->Day().ASTbtnPostponeClick();
    EXPECT_EQ(form->Day().Programme().Control(2), 8);
    EXPECT_EQ(statusText(2), "Postponed");
    mainControls().Button("ASTbtnPostpone").SetDown(false);
    form->Day().ASTbtnPostponeClick();
    EXPECT_EQ(form->Day().Programme().Control(2), 1);
    EXPECT_EQ(proIds(), QStringList({"72", "70"}));
    // The race may be postponed again, or abandoned, at once.
    EXPECT_TRUE(mainControls().Button("ASTbtnPostpone").isEnabled());
    EXPECT_FALSE(mainControls().Button("ASTbtnPostpone").Down());
    EXPECT_TRUE(mainControls().Button("ASTbtnAbandon").isEnabled());
    EXPECT_FALSE(mainControls().Button("ASTbtnAbandon").Down());
    // Postponing while the race clock runs does nothing.
    dm1->RaceClock.StartRaceTimer();
    mainControls().Button("ASTbtnPostpone").SetDown(true);
    form->Day().ASTbtnPostponeClick();
    EXPECT_EQ(form->Day().Programme().Control(2), 1);
    dm1->RaceClock.StopRaceTimer();
    // Abandon: status 7, both boxes cleared, stored, message 92.
    clearProInfo();
    confirm(false);   // keep the helms
    int questionsBeforeNotes = -1;
    struct Results final : TRaceDayDesk::ResultsCommands {
        std::function<void()> notes;
        void DeleteALLHelms() override {}
        bool ResetRaceToFinished() override { return false; }
        void DoUserRaceNotes() override { notes(); }
        QStringList FinishGroupLines() override { return {"Group 1"}; }
    } results;
    results.notes = [&] { questionsBeforeNotes = int(confirmTexts.size()); };
    form->Day().SetResultsCommands(&results);
    form->Day().ASTbtnAbandonClick();
    EXPECT_EQ(questionsBeforeNotes, 0);   // the duty notes are offered before the helms question
    EXPECT_EQ(confirmTexts.size(), 1);
    EXPECT_EQ(form->Day().Programme().Control(2), 7);
    EXPECT_FALSE(form->Day().Programme().Cells(2).NextRace);
    EXPECT_FALSE(form->Day().Programme().Cells(2).OpenSignIn);
    EXPECT_EQ(racStatus("Sunday Series", 2), "abandoned");
    EXPECT_TRUE(proIds().contains("92"));
    EXPECT_EQ(mainControls().Button("ASTbtnAbandon").Badge(), "Abandoned");

    // The admin-data window lists the results window's finish groups.
    form->Day().ActnHAdminData();
    auto* admin = form->findChild<TAdminDataForm*>();
    ASSERT_NE(admin, nullptr);
    admin->DoActivate();
    const auto& groups = testsupport::Child<QListWidget>(*admin, "ListBox1");
    ASSERT_EQ(groups.count(), 1);
    EXPECT_EQ(groups.item(0)->text(), "Group 1");
}

TEST_F(MainFormTest, SetupOnTodayAndOnATemplateDayWithAScoredRace)
{
    const QDate today = platform::Now().date();
    const QDate template_ = today.addDays(-7);
    const QString t = SQLDate(template_);
    db->exec("INSERT INTO tblraces (racEvent, racDate, racNumber, racStartTime, racNotes, racStatus)"
             " SELECT evtID, '" + t + "', 1, '10:30:00', 'ATHS6.', 'scored' FROM tblevents WHERE evtName = 'Sunday Series';"
             "INSERT INTO tblraces (racEvent, racDate, racNumber, racStartTime, racNotes, racStatus)"
             " SELECT evtID, '" + t + "', 2, '12:00:00', 'ATH-1.', 'not started' FROM tblevents WHERE evtName = 'Sunday Series'");
    auto templateNotes = [&](int n) {
        return db->value("SELECT CONCAT(IFNULL(racNotes, 'NULL'), '/', racStatus) FROM tblraces WHERE racDate = '" + t +
                         "' AND racNumber = " + QString::number(n));
    };
    startUpSetup();
    auto runSetup = [&](const QDate& date) {
        dialogs.onForm([date](QWidget& w) {
            auto& dlg = static_cast<TRaceSetupDlg&>(w);
            dlg.SetDate(date);
            dlg.SetModalResult(platform::mrOk);
            return int(platform::mrOk);
        });
    };

    // Today: OK closes without a question or a reset.
    clearProInfo();
    confirmTexts.clear();
    runSetup(today);
    form->Day().ActnHSetupExecute(&mainControls().Button("BtnHome_Setup"));
    EXPECT_TRUE(confirmTexts.isEmpty());
    EXPECT_EQ(form->Day().Programme().RowCount(), 5);
    EXPECT_EQ(proIds(), QStringList());

    struct Case {
        const char* name;
        std::vector<bool> answers;   // reset at all?, reset the scored race too?
        QString race1, race2;
        QString message;
        QStringList ids;             // pro_info rows written
    };
    const std::vector<Case> cases = {
        // Race 2 was stored as selected: the programme selects it again and tells the sign-on station.
        {"not reset", {false}, "ATHS6./scored", "ATH-1./not started", "", {"20", "12"}},
        {"scored race kept", {true, false}, "ATHS6./scored", "NULL/not started",
         "You chose a date which is NOT \"today\", so its races that were not finished or scored have been reset to \"Not Started\"", {"20"}},
        {"everything reset", {true, true}, "NULL/not started", "NULL/not started",
         "You chose a date which is NOT \"today\", so all races have been reset to \"Not Started\"", {"20"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db->exec("UPDATE tblraces SET racNotes = 'ATHS6.', racStatus = 'scored' WHERE racDate = '" + t + "' AND racNumber = 1;"
                 "UPDATE tblraces SET racNotes = 'ATH-1.', racStatus = 'not started' WHERE racDate = '" + t + "' AND racNumber = 2");
        clearProInfo();
        dialogs.clear();
        confirmTexts.clear();
        runSetup(template_);
        for (bool a : c.answers)
            confirm(a);
        form->Day().ActnHSetupExecute(&mainControls().Button("BtnHome_Setup"));
        EXPECT_EQ(templateNotes(1), c.race1);
        EXPECT_EQ(templateNotes(2), c.race2);
        EXPECT_EQ(int(confirmTexts.size()), int(c.answers.size()));
        if (!c.message.isEmpty()) {
            EXPECT_TRUE(dialogs.texts().contains(c.message)) << dialogs.texts().join("\n").toStdString();
        }
        EXPECT_EQ(form->Day().Programme().RowCount(), 2);
        EXPECT_EQ(form->Day().SetupTemplateDate, template_);
        EXPECT_EQ(proIds(), c.ids);
    }

    // Back to today: the dialog opens on the template day kept and today is picked; the programme
    // holds today's races only, and the sign-on station, told of another day, is told today again
    // (once: today once more sends nothing).
    clearProInfo();
    confirmTexts.clear();
    runSetup(today);
    form->Day().ActnHSetupExecute(&mainControls().Button("BtnHome_Setup"));
    EXPECT_TRUE(confirmTexts.isEmpty());
    EXPECT_EQ(form->Day().Programme().RowCount(), 5);
    for (int r = 1; r <= form->Day().Programme().RowCount(); ++r)
        EXPECT_EQ(form->Day().Programme().Cells(r).Date, today.toString("dd/MM/yy")) << r;
    EXPECT_EQ(form->Day().SetupTemplateDate, today);
    EXPECT_EQ(proIds(), QStringList{"20"});
    EXPECT_EQ(db->value("SELECT uiMsgInfo FROM pro_info WHERE uiMsgID = 20"), SQLDate(today));
    clearProInfo();
    runSetup(today);
    form->Day().ActnHSetupExecute(&mainControls().Button("BtnHome_Setup"));
    EXPECT_EQ(proIds(), QStringList());
}

TEST_F(MainFormTest, AtMostNineProgrammeRowsAndTheOfficerIsTold)
{
    for (int n = 2; n <= 8; ++n)
        db->exec("INSERT INTO tblraces (racEvent, racDate, racNumber, racStartTime)"
                 " SELECT evtID, CURDATE(), " + QString::number(n) + ", '16:" + QString::number(n * 5).rightJustified(2, '0') +
                 ":00' FROM tblevents WHERE evtName = 'Junior Training Races'");
    startUpSetup();   // 5 + 7 = 12 races today
    EXPECT_EQ(form->Day().Programme().RowCount(), 9);
    EXPECT_EQ(mainControls().Grid().RowCount(), 10);
    const QStringList shown = dialogs.texts().filter("only the first 9 can be run");
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().startsWith("12 races are planned for this day")) << shown.first().toStdString();
}

TEST_F(MainFormTest, ADayWhoseRacesCannotBeLoadedListsNoneOfThem)
{
    // Races of an event without series have no race details: the load stops at the first race,
    // and the records after it still hold today's races.
    const QDate day = platform::Now().date().addDays(-3);
    db->exec("INSERT INTO tblevents (evtName, evtSignOn, evtStartSequence)"
             " SELECT 'Bare Event', 1, evtStartSequence FROM tblevents WHERE evtName = 'Sunday Series'");
    for (int n = 1; n <= 3; ++n)
        db->exec("INSERT INTO tblraces (racEvent, racDate, racNumber, racStartTime, racStatus)"
                 " SELECT evtID, '" + SQLDate(day) + "', " + QString::number(n) + ", '1" + QString::number(n) +
                 ":00:00', 'not started' FROM tblevents WHERE evtName = 'Bare Event'");
    struct Case {
        const char* name;
        bool setupDialog;   // the race setup dialog (else the admin race list's fetch)
    };
    for (const Case& c : {Case{"race list fetch", false}, Case{"race setup dialog", true}}) {
        SCOPED_TRACE(c.name);
        startUpSetup();
        ASSERT_EQ(form->Day().Programme().RowCount(), 5);
        dialogs.clear();
        if (c.setupDialog) {
            tap(1, Col::colNextRace);
            ASSERT_TRUE(mainControls().Button("ASTbtnAbandon").isEnabled());
            dialogs.onForm([day](QWidget& w) {
                auto& dlg = static_cast<TRaceSetupDlg&>(w);
                dlg.SetDate(day);
                dlg.LoadInfo();
                EXPECT_EQ(testsupport::Child<QLabel>(dlg, "lblNumRaces").text(), "0");
                EXPECT_EQ(testsupport::Child<platform::TStringGrid>(dlg, "ACGSetup1").RowCount(), 1);
                dlg.SetModalResult(platform::mrOk);
                return int(platform::mrOk);
            });
            form->Day().ActnHSetupExecute(&mainControls().Button("BtnHome_Setup"));
            EXPECT_TRUE(dialogs.texts().contains("You should choose a date with some races scheduled! "))
                << dialogs.texts().join("\n").toStdString();
            EXPECT_EQ(form->Day().Programme().RowCount(), 0);
            // Nothing is left to abandon or postpone.
            EXPECT_FALSE(mainControls().Button("ASTbtnAbandon").isEnabled());
            EXPECT_FALSE(mainControls().Button("ASTbtnPostpone").isEnabled());
        } else {
            dm1->AdminTables.RaceScheduleDate = day;
            dm1->AdminTables.FetchRaces();
            EXPECT_TRUE(dm1->AdminTables.ACGRaceList.Rows.empty());
        }
    }
}

TEST_F(MainFormTest, AdminLampTestIsRefusedWhileASequenceRuns)
{
    dm1->RaceModel.isStarted = true;
    testsupport::Child<QAction>(*form, "ActnTestLamps").trigger();
    EXPECT_EQ(dialogs.texts(), QStringList({"Test lamps - only if Race NOT running AND SignIn is closed"}));
    EXPECT_EQ(raceCtrl->LampTest(), nullptr);
    EXPECT_TRUE(form->findChildren<TTestLampsFrm*>().isEmpty());
}

// What the core reports reaches the officer as the program wires it: one box for each report,
// from a component of DM1 and from the race engine alike.
TEST_F(MainWindowFixture, WhatTheCoreReportsIsShownOnce)
{
    dm1->RaceRecords.ThisRace.sEventName = "Spring Series";
    dm1->Programme.slRaceClasses = QStringList{"LASER"};
    dialogs.clear();
    EXPECT_FALSE(dm1->Programme.ClassCanRace("Mirror"));
    EXPECT_EQ(dialogs.texts(), QStringList{"Sorry, in Event Spring Series only the following classes can race: LASER"});

    dm2->SignOnPC_State = 21;   // sign-on open: no lamp test
    dialogs.clear();
    EXPECT_FALSE(race->Engine.TestLampsAllowed());
    EXPECT_EQ(dialogs.texts(), QStringList{"Test lamps - only if Race NOT running AND SignIn is closed"});
}
