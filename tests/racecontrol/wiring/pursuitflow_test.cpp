// A pursuit race on the demo day from end to end, through the real windows as the program wires
// them: the main window's Pursuit Race button, the calculator's choices and OK, START on the
// pursuit start window, one klaxon per class at its offset, the scratch start told to the sign-on
// station, the race in progress, then the results window's countdown giving the end signal.
#include "tests/support/kestrel/wiredresultsfixture.h"
#include "tests/support/widgetlookup.h"

#include "platform/ui/buttons.h"
#include "platform/ui/keypad.h"
#include "results/core/dm4.h"
#include "platform/ui/stringgrid.h"
#include "platform/ui/widgets.h"
#include "racecontrol/helpwindow.h"
#include "racecontrol/kestrelwiring.h"
#include "results/pursuitcalc.h"
#include "results/pursuitctrl.h"
#include "results/results.h"
#include "shared/msglink.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

using testsupport::Child;   // a window's control, by its name

namespace {

class PursuitFlow : public mwtest::WiredResultsFixture {
protected:
    void SetUp() override
    {
        WiredResultsFixture::SetUp();
        if (IsSkipped())
            return;
        MakePursuitWindows();
        QObject::connect(&race->Sounds, &TSounds::indicatorsChanged, [this] {
            if (race->Sounds.KlaxonIsOn() && !klaxonOn)
                klaxons << second;
            klaxonOn = race->Sounds.KlaxonIsOn();
        });
    }
    // One race-clock second as the clock delivers it, then the sound timers' ticks of that second.
    void raceSecond()
    {
        ++second;
        clockOfDay.advanceSecs(1);
        if (RaceSecondPort* target = dm1->RaceClock.TickTarget())
            target->RaceSecond();
        Q_EMIT dm1->RaceClock.raceSecond();
        for (int i = 0; i < TSounds::KlaxonBellTicks; ++i) {
            race->Sounds.EndNoisesQueueTimerTimer();
            race->Sounds.NoiseTimerTimer();
        }
    }
    // The messages to the sign-on station since the last look, each with the second it was written in.
    void collectMessages()
    {
        for (const auto& r : db->query("SELECT uiID, uiMsgID, uiMsgInfo FROM pro_info WHERE uiID > " + QString::number(lastMessage)
                                       + " AND (uiMsgID IN (40, 41) OR uiMsgID BETWEEN 61 AND 69) ORDER BY uiID")) {
            lastMessage = r[0].toInt();
            messages << Message{second, r[1].toInt(), r[2]};
        }
    }
    struct Message {
        int second;
        int id;
        QString text;
    };
    QList<Message> messages;
    int lastMessage = 0;
    // A boat finishes: its sail number typed on the results window's keypad, then Finish.
    static void finishBoat(TResults& r, const QString& sail)
    {
        const testsupport::TResultsDriver ui(r);
        ui.SailSeek().clear();
        for (QChar c : sail)
            ui.PressKey(c.unicode());
        ui.PressKey(vk::Finish);
    }
    int second = 0;
    bool klaxonOn = false;
    QList<int> klaxons;   // the seconds at which the klaxon sounded
};

} // namespace

TEST_F(PursuitFlow, CalculatedStartedClassByClassAndEndedByItsCountdown)
{
    startUpSetup();
    const int row = programmeRow("Evening Pursuit");
    ASSERT_GE(row, 0);
    tap(row, TProgrammeGrid::Col::colNextRace);   // the note that this is a pursuit race
    tap(row, TProgrammeGrid::Col::colOpenSignIn);
    ASSERT_EQ(form->Day().Programme().Control(row), 2);
    dm2->SignOnPC_State = 21;
    race->Engine.WaitForClockSecond = [] {};
    clearProInfo();
    // This race's boats are signed on below, one of each racing class (not the demo's helms).
    db->exec("DELETE FROM tblracescoresheet WHERE rcsEventName = 'Evening Pursuit'");

    QStringList classes;
    std::vector<int> offsets;
    // The start window: START, then the race seconds until every class has started.
    int firstStart = -1;
    int scratchStart = -1;
    int statusAfterStarts = -1;
    bool startReady = false;
    auto startWindow = [&](QWidget& w) {
        auto* p = qobject_cast<TPursuitCtrl*>(&w);
        if (!p)
            return int(platform::mrCancel);
        p->show();
        startReady = Child<platform::TSmoothButton>(*p, "ASTBtnPursuitStart").isEnabled();
        // One boat of each racing class has signed on.
        for (int i = 0; i < classes.size(); ++i)
            db->exec(QString("INSERT INTO tblracescoresheet (rcsEventName, rcsDate, rcsRaceNumber, rcsSeries, rcsStartPosition,"
                             " rcsClass, rcsSailNumber, rcsHelmName, rcsSignedOn, rcsStarted, rcsRetired, rcsLaps, rcsCrewName)"
                             " VALUES ('Evening Pursuit', CURDATE(), 1, 'Pursuit', 1, '%1', '%2', 'Pursuer %3', 1, 1, 0, 0, '')")
                         .arg(classes[i], QString::number(9001 + i), QString::number(i + 1)));
        p->ASTBtnPursuitStartClick();
        collectMessages();
        const TPursuitStarter& starter = p->Starter();
        int startsEnded = -1;
        for (int t = 0; t < 30 * 60 && (startsEnded < 0 || second < startsEnded + 3); ++t) {
            raceSecond();
            collectMessages();
            if (firstStart < 0 && dm1->RaceModel.FlightHasStarted)
                firstStart = second;
            if (starter.AllStarted() && startsEnded < 0)
                startsEnded = second;
            if (starter.ScratchStarted() && scratchStart < 0)
                scratchStart = second;
        }
        statusAfterStarts = dm1->RaceRecords.ThisRace.GetRaceStatus();
        p->ASTBtnGoToResultsClick();
        p->hide();
        return p->MyModalResult();
    };
    // The calculator: the slowest, a middle and the fastest adopted class; the middle one is the
    // scratch class over ten minutes.
    dialogs.onForm([&](QWidget& w) {
        auto* c = qobject_cast<TPursuitWin*>(&w);
        if (!c)
            return int(platform::mrCancel);
        c->show();
        auto& rows = c->Calc.Rows;
        EXPECT_GE(rows.size(), 3u);
        if (rows.size() < 3)
            return int(pursuit::crQuit);
        const int picks[] = {0, int(rows.size()) / 2, int(rows.size()) - 1};
        for (int r : picks) {
            Child<platform::TStringGrid>(*c, "grid1").SetCheckBoxState(TPursuitWin::ColSelected, r + 1, true);
            Child<platform::TStringGrid>(*c, "grid1").OnCheckBoxClick(TPursuitWin::ColSelected, r + 1, true);
            classes << rows[std::size_t(r)].Name;
        }
        const int refPY = rows[std::size_t(picks[1])].PY;
        for (int r : picks) {
            int secs = 0;
            EXPECT_TRUE(pursuit::StartOffset(rows[std::size_t(r)].PY, refPY, 10, secs));
            offsets.push_back(secs);
        }
        Child<QComboBox>(*c, "classCombo").setCurrentText(classes[1]);
        c->btnScratchClassOKClick();
        Child<QComboBox>(*c, "durationCombo").setCurrentText("10");
        c->BtnDurationOKClick();
        Child<QComboBox>(*c, "startTimeCombo").setCurrentText("17:00:00");
        c->btnStartTimeOKClick();
        c->btnCalculateClick();
        EXPECT_TRUE(Child<platform::TSmoothButton>(*c, "btnDone").isEnabled());
        dialogs.onForm([](QWidget&) { return platform::mrOk; });   // "3 class(es) are selected, is this right?"
        dialogs.onForm(startWindow);
        c->BtnDoneClick();
        c->hide();
        return c->ModalResult();
    });

    form->Day().ASTBtnPursuitInfoClick();
    ASSERT_TRUE(startReady) << dialogs.texts().join(" / ").toStdString();
    ASSERT_EQ(classes.size(), 3);
    ASSERT_GT(firstStart, 0);
    EXPECT_EQ(dm1->RaceRecords.ThisRace.sEventName, "Evening Pursuit");
    EXPECT_EQ(form->Day().iNextWin, 3);   // Go To Results

    // One klaxon per class at its offset from the first (slowest) class's start.
    const QList<int> classKlaxons = klaxons.mid(int(klaxons.indexOf(firstStart)));
    EXPECT_EQ(classKlaxons, QList<int>({firstStart, firstStart + offsets[1] - offsets[0], firstStart + offsets[2] - offsets[0]}))
        << "klaxons at " << QStringList([&] { QStringList l; for (int k : klaxons) l << QString::number(k); return l; }()).join(",").toStdString();
    EXPECT_EQ(scratchStart, firstStart + offsets[1] - offsets[0]);
    EXPECT_EQ(statusAfterStarts, rsInProgress);
    EXPECT_EQ(form->Day().Programme().Control(row), rsInProgress);
    // The sign-on station: the race time at the first start and 5 s before each later start
    // (negative until the scratch class is away), and flight 1's start at the scratch start.
    const int lastStart = firstStart + offsets[2] - offsets[0];
    QStringList sent;
    for (const Message& m : messages)
        if (m.second > firstStart)
            sent << QString::number(m.second - firstStart) + ":" + QString::number(m.id) + "|" + m.text;
    const auto hms = [](int secs) { return QTime(0, 0).addSecs(secs).toString("hh:mm:ss"); };
    EXPECT_EQ(sent, QStringList({"1:40|RaceTime:-" + hms(-offsets[0] + 1),
                                 QString::number(scratchStart - firstStart - 5) + ":40|RaceTime:-" + hms(6),
                                 // the race's descriptor: its start time became the first class's start
                                 QString::number(scratchStart - firstStart) + ":41|Race 1#Evening Pursuit#"
                                     + QTime(12, 0).addSecs(firstStart + 1).toString("hh:mm"),
                                 QString::number(lastStart - firstStart - 5) + ":40|RaceTime:" + hms(offsets[2] - 5 + 1),
                                 // the sign-on closes two seconds after the last start, with the race time
                                 QString::number(lastStart - firstStart + 2) + ":" + QString::number(60 + row)
                                     + "|RaceTime:" + hms(offsets[2] + 2)}));

    // The results window: the countdown of the race's last three minutes, the end signal once at
    // ten minutes after the scratch start, the shortened-course lamps switched off four minutes on.
    int endSignal = -1;
    int endSignals = 0;
    int shortenOff = -1;
    QString badgeAtThreeMinutes;
    QString faceAtThreeMinutes;
    bool countdownFits = false;
    QString faceAfterEnd;
    int finishResult = -2;
    timerRuns = true;   // the race clock's seconds are given by hand here
    dialogs.onForm([&](QWidget& w) {
        auto* r = qobject_cast<TResults*>(&w);
        if (!r)
            return int(platform::mrCancel);
        r->show();
        platform::TSmoothButton& finishRace = testsupport::TResultsDriver(*r).Button("btnFinishRace");
        bool wasOn = false;
        while (second < scratchStart + 15 * 60) {
            raceSecond();
            if (second == scratchStart + 7 * 60) {
                badgeAtThreeMinutes = finishRace.StatusCaption();
                // Shown on the button itself, which is wide enough for it at every step.
                faceAtThreeMinutes = finishRace.text();
                const QString widest = "    " + badgeAtThreeMinutes;
                countdownFits = finishRace.minimumWidth() >= finishRace.fontMetrics().horizontalAdvance(widest);
            }
            const bool on = dm1->RaceModel.IsShortenCourse;
            if (on && !wasOn) {
                ++endSignals;
                endSignal = second;
            }
            if (!on && wasOn && shortenOff < 0)
                shortenOff = second;
            wasOn = on;
            // The boats cross the line in the minute after the end, fastest class last.
            if (second == scratchStart + 10 * 60 + 20)
                for (int i = 0; i < 3; ++i)
                    finishBoat(*r, QString::number(9001 + i));
        }
        faceAfterEnd = finishRace.text();
        // Finish Race, then Score && Publish.
        finishResult = -1;
        confirm(true);   // "Finish this race?"
        r->btnFinish_RaceClick();
        finishResult = r->MyModalResult();
        r->hide();
        return r->ModalResult();
    });
    form->Day().ApplicationEvents1Idle();
    // The officer opens the results again and scores the race.
    dialogs.onForm([&](QWidget& w) {
        auto* r = qobject_cast<TResults*>(&w);
        if (!r)
            return int(platform::mrCancel);
        r->show();
        r->btnScoreRacesClick();
        testsupport::TResultsDriver(*r).Button("btnCloseWindow").Click();
        r->hide();
        return r->ModalResult();
    });
    form->Day().ActnHResultsExecute(&mainControls().Button("BtnHome_Results"));
    EXPECT_EQ(badgeAtThreeMinutes, "03:00 until Pursuit Ends");
    EXPECT_EQ(faceAtThreeMinutes, "Finish Race\n03:00 until Pursuit Ends");
    EXPECT_TRUE(countdownFits);
    EXPECT_EQ(faceAfterEnd, "Finish Race");
    EXPECT_EQ(endSignals, 1);
    EXPECT_EQ(endSignal, scratchStart + 10 * 60);
    EXPECT_EQ(shortenOff, scratchStart + 14 * 60 + 1);
    // Finished and scored: the three boats in their finishing order.
    EXPECT_EQ(finishResult, rwFinished) << dialogs.texts().join(" / ").toStdString();
    EXPECT_EQ(racStatus("Evening Pursuit", 1), "scored") << dialogs.texts().join(" / ").toStdString();
    EXPECT_EQ(db->value("SELECT GROUP_CONCAT(rcsSailNumber ORDER BY rcsPosition) FROM tblracescoresheetarchive"
                        " WHERE rsaEventName = 'Evening Pursuit'"),
              "9001,9002,9003");
}

TEST_F(PursuitFlow, MainWindowCommandsTakeTheSelectedRaceAndForgetAnOldCalculation)
{
    startUpSetup();
    const int pursuitRow = programmeRow("Evening Pursuit");
    const int otherRow = programmeRow("Sunday Series");
    ASSERT_GE(pursuitRow, 0);
    ASSERT_GE(otherRow, 0);

    // Pursuit Race runs for the race selected in the programme.
    mainControls().Grid().SetRow(pursuitRow);
    dm1->RaceRecords.ThisRace = dm1->RaceRecords.RaceRecs[std::size_t(otherRow)];
    QString shownFor;
    dialogs.onForm([&](QWidget& w) {
        shownFor = dm1->RaceRecords.ThisRace.sEventName;
        auto* c = qobject_cast<TPursuitWin*>(&w);
        if (c)
            c->btnCancelClick();
        return c ? c->ModalResult() : int(platform::mrCancel);
    });
    form->Day().ASTBtnPursuitInfoClick();
    EXPECT_EQ(shownFor, "Evening Pursuit");

    // A calculation accepted earlier offers the pursuit window for any race; declined, it is
    // forgotten and race control opens.
    calc->Calc.UseKTL = true;
    mainControls().Grid().SetRow(otherRow);
    confirm(false);   // "This is a Pursuit race: run it from the Pursuit window?"
    QString opened;
    dialogs.onForm([&](QWidget& w) {
        opened = w.objectName();
        return int(platform::mrCancel);
    });
    form->Day().ActnHRaceCtrlExecute(form.get());
    EXPECT_EQ(confirmTexts.size(), 1);
    EXPECT_FALSE(calc->Use_KTL());
    EXPECT_EQ(opened, raceCtrl->objectName());

    // Preparing a race forgets it too.
    calc->Calc.UseKTL = true;
    form->Day().SetupRaceControl();
    EXPECT_FALSE(calc->Use_KTL());
}

// The calculator on the demo day: the hidden Load PY button loads the adopted classes, the picker
// offers the classes the club has not adopted (P.Y 960 and above), those ticked join the grid in
// P.Y order, ticked and at once calculated, and leave it when unticked; Help opens each window's page.
TEST_F(PursuitFlow, CalculatorLoadsClassesAddsOtherClassesAndShowsHelp)
{
    startUpSetup();
    EXPECT_TRUE(Child<platform::TSmoothButton>(*calc, "btnLoadPY").isHidden());
    calc->btnLoadPYClick();
    // 17 adopted classes, five with a different single-handed number.
    EXPECT_EQ(calc->Calc.Rows.size(), 22u);
    EXPECT_GE(calc->Calc.FindClassRow("Mirror S/H"), 0);
    EXPECT_EQ(calc->Calc.FindClassRow("Albacore"), -1);
    for (const char* n : {"Mirror", "ILCA 7"})
        calc->Calc.SetSelected(calc->Calc.FindClassRow(n), true);
    calc->RefreshGrid();
    calc->RefreshClassCombo();
    Child<QComboBox>(*calc, "classCombo").setCurrentText("ILCA 7");
    calc->btnScratchClassOKClick();
    Child<QComboBox>(*calc, "durationCombo").setCurrentText("60");
    calc->BtnDurationOKClick();
    Child<QComboBox>(*calc, "startTimeCombo").setCurrentText("19:00:00");
    calc->btnStartTimeOKClick();

    QStringList offered;
    int shown = 0;
    auto pick = [&](std::initializer_list<std::pair<const char*, bool>> ticks) {
        dialogs.onForm([&, ticks](QWidget& w) {
            auto* p = qobject_cast<TPursuitOtherClassFrm*>(&w);
            if (!p)
                return int(platform::mrCancel);
            ++shown;
            offered.clear();
            for (int i = 0; i < p->Count(); ++i)
                offered << p->ClassName(i) + "=" + QString::number(p->ClassPY(i));
            for (auto [name, on] : ticks)
                for (int i = 0; i < p->Count(); ++i)
                    if (p->ClassName(i) == name)
                        p->SetTicked(i, on);
            Child<platform::TSmoothButton>(*p, "btnOK").Click();
            return p->ModalResult();
        });
        calc->btnAddOtherClassesClick();
    };
    pick({{"Albacore", true}, {"Scorpion", true}});
    EXPECT_EQ(shown, 1);
    // Not the Fireball (952) nor any adopted class.
    EXPECT_EQ(offered, QStringList({"Albacore=1040", "Firefly=1172", "National 12=1066", "OK Dinghy=1104", "Scorpion=1040"}));
    const auto& rows = calc->Calc.Rows;
    const int albacore = calc->Calc.FindClassRow("Albacore");
    const int scorpion = calc->Calc.FindClassRow("Scorpion");
    ASSERT_GE(albacore, 0);
    ASSERT_GE(scorpion, 0);
    // Each goes before the first row whose P.Y is not above its own: below RS200 (1046), the second
    // of equal P.Y before the first.
    EXPECT_EQ(rows[std::size_t(scorpion) - 1].Name, "RS200");
    EXPECT_EQ(albacore, scorpion + 1);
    EXPECT_EQ(Child<platform::TStringGrid>(*calc, "grid1").Cells(TPursuitWin::ColSelected, albacore + 1), "Y");
    // The choices were complete: the starts are calculated at once (60 min x (1 - 1040 / 1100)).
    EXPECT_EQ(rows[std::size_t(albacore)].StartsAt, "00:03:16");
    EXPECT_EQ(Child<platform::TStringGrid>(*calc, "grid1").Cells(TPursuitWin::ColStart, albacore + 1), "00:03:16");
    EXPECT_TRUE(Child<platform::TSmoothButton>(*calc, "btnDone").isEnabled());

    // Unticked in the picker, a class leaves the grid; the picker's list is the one loaded first.
    pick({{"Scorpion", false}});
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(offered.size(), 5);
    EXPECT_EQ(calc->Calc.FindClassRow("Scorpion"), -1);
    EXPECT_GE(calc->Calc.FindClassRow("Albacore"), 0);

    // Help: each window's own page, in the one help window of the program.
    Child<platform::TSmoothButton>(*calc, "ASTBtnHelp").Click();
    ASSERT_NE(form->HelpWindow(), nullptr);
    EXPECT_EQ(form->HelpWindow()->Topic(), 14);
    Child<platform::TSmoothButton>(*ctrl, "ASTBtnHelp").Click();
    EXPECT_EQ(form->HelpWindow()->Topic(), 30);
}

// The start window during the start sequence shows what race control shows: its LED counting
// down to the first start and its START state; once the classes start, the pursuit race time
// and "Running" (never a stale countdown).
TEST_F(PursuitFlow, StartWindowFollowsRaceControlThenShowsTheRaceRunning)
{
    startUpSetup();
    const int row = programmeRow("Evening Pursuit");
    ASSERT_GE(row, 0);
    tap(row, TProgrammeGrid::Col::colNextRace);
    tap(row, TProgrammeGrid::Col::colOpenSignIn);
    dm2->SignOnPC_State = 21;
    race->Engine.WaitForClockSecond = [] {};
    calc->LoadClasses();
    for (const char* n : {"Mirror", "ILCA 7"})
        calc->Calc.SetSelected(calc->Calc.FindClassRow(n), true);
    calc->Calc.SetScratchClass("ILCA 7");
    calc->Calc.SetDuration(10);
    calc->Calc.SetStartTime("17:00");
    ASSERT_TRUE(calc->Calc.Calculate(-1).Computed);   // Mirror starts 158 s before ILCA 7

    QStringList mismatches;
    QSet<QString> preStartLeds;
    QSet<QString> lampsLit;
    QString ledAfterStart, startAfterStart, startAtEnd, statusAtEnd;
    QStringList startLooks;
    dialogs.onForm([&](QWidget& w) {
        auto* p = qobject_cast<TPursuitCtrl*>(&w);
        if (!p)
            return int(platform::mrCancel);
        p->show();
        const QLabel& led = Child<QLabel>(*p, "LedTime");
        const platform::TSmoothButton& start = Child<platform::TSmoothButton>(*p, "ASTBtnPursuitStart");
        EXPECT_EQ(start.StatusCaption(), "Ready");
        p->ASTBtnPursuitStartClick();
        EXPECT_EQ(led.text(), "-05:00");
        EXPECT_EQ(start.StatusCaption(), "10");
        const TPursuitStarter& starter = p->Starter();
        int allStartedAt = -1;
        for (int t = 0; t < 20 * 60 && (allStartedAt < 0 || second < allStartedAt + 3); ++t) {
            raceSecond();
            const TRaceModel& m = dm1->RaceModel;
            if (starter.PreCount()) {
                preStartLeds << led.text();
                // Flight 1's two lamps (upper B1, lower B2) as race control shows them.
                for (const char* name : {"B1", "B2"}) {
                    const platform::TColor c = dm1->RaceModel.Lamp(name)->BrushColor;
                    if (Child<platform::TLampShape>(*p, name).BrushColor() != c)
                        mismatches << QString::number(second) + ": lamp " + name;
                    if (c != LampGrey)
                        lampsLit << name;
                }
                if (led.text() != m.LedLblRaceTime.Text() || start.StatusCaption() != m.ASTBtnStart.StatusText)
                    mismatches << QString::number(second) + ": " + led.text() + " " + start.StatusCaption()
                                      + " / " + m.LedLblRaceTime.Text() + " " + m.ASTBtnStart.StatusText;
            } else if (ledAfterStart.isEmpty()) {
                ledAfterStart = led.text();
                startAfterStart = start.StatusCaption();
            }
            if (!startLooks.contains(start.StatusCaption()))
                startLooks << start.StatusCaption();
            if (starter.AllStarted() && allStartedAt < 0)
                allStartedAt = second;
        }
        startAtEnd = start.StatusCaption();
        statusAtEnd = start.text();
        p->ASTBtnCloseClick();
        p->hide();
        return p->MyModalResult();
    });
    form->Day().OpenPursuitControl();
    // Opened again while the race runs: the race's look, and START refused.
    QString reopened;
    bool startEnabled = true;
    dialogs.onForm([&](QWidget& w) {
        auto* p = qobject_cast<TPursuitCtrl*>(&w);
        if (!p)
            return int(platform::mrCancel);
        p->show();
        const platform::TSmoothButton& start = Child<platform::TSmoothButton>(*p, "ASTBtnPursuitStart");
        reopened = start.text();
        startEnabled = start.isEnabled();
        p->ASTBtnCloseClick();
        p->hide();
        return p->MyModalResult();
    });
    form->Day().OpenPursuitControl();
    EXPECT_EQ(reopened, "START\nRunning");
    EXPECT_FALSE(startEnabled);
    EXPECT_TRUE(mismatches.isEmpty()) << mismatches.mid(0, 5).join("\n").toStdString();
    // Five minutes of countdown, second by second, before the first start.
    EXPECT_TRUE(preStartLeds.contains("-05:00") && preStartLeds.contains("-04:59") && preStartLeds.contains("-00:01"));
    EXPECT_GE(preStartLeds.size(), 300);
    EXPECT_EQ(lampsLit, QSet<QString>({"B1", "B2"}));
    // The first class is away: 158 s to the scratch start, one of them gone.
    EXPECT_EQ(ledAfterStart, "-02:37");
    EXPECT_EQ(startAfterStart, "Running");
    EXPECT_EQ(startAtEnd, "Running");
    EXPECT_EQ(statusAtEnd, "START\nRunning");
    EXPECT_FALSE(startLooks.contains("Countdown"));
}
