#pragma once
// The main window on the demo race day: a fresh database loaded with db/demo.sql (dated today),
// the real central data module, message link, race and race-control window, and scripted dialogs.
// The race reaches the message link (and a box, when a fixture plugs one in) through ports the
// tests may swap.
#include "platform/os/clock.h"
#include "platform/ui/stringgrid.h"
#include "kestrelcore/dm1.h"
#include "faketimersource.h"
#include "kestrelcore/dm2.h"
#include "kestrelcore/race.h"
#include "racecontrol/kestrelwiring.h"
#include "racecontrol/mainform.h"
#include "racecontrol/racectrl.h"
#include "mainformdriver.h"
#include "racectrldriver.h"
#include "switchableports.h"
#include "stationanswer.h"
#include "shared/appdir.h"
#include "shared/ui/confirm.h"
#include "shared/log.h"
#include "tests/support/dbsupport.h"
#include "tests/support/fakeclock.h"
#include "tests/support/scripteddialogs.h"
#include "tests/support/tempfolder.h"
#include "tests/support/testdatabase.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

namespace mwtest {

// The demo day's programme rows: 1 Sunday Series race 1 (with sign-ons), 2 Sunday Series race 2,
// 3 Frostbite Trophy race 1, 4 Junior Training Races race 1.
// The fixture answers the programme's questions: the race options (automatic or manual start)
// and the start-time dialog.
class MainWindowFixture : public ::testing::Test, public TProgrammeGrid::Questions {
protected:
    void SetUp() override
    {
        REQUIRE_TEST_SERVER();
        SetAppDir(folder.path());
        Log().ResetFileName();
        SetLogLevel(3);
        for (const char* f : {"flight_times_321Go.csv", "flight_times_541Go.csv", "flight_times_963Go.csv"})
            folder.copyData(f);
        db = std::make_unique<testsupport::TestDatabase>("mainwin", QStringList{testsupport::sourcePath("db/demo.sql")});
        dm1 = std::make_unique<TDM1>(&raceTime);
        kestrel::WireCoreReports(*dm1, *dm1);
        dm1->Settings.SetIniFileName(folder.file("KestrelUIconfig.ini"));
        dm1->Settings.GetDutyNames = false;
        dm1->DBConnections.SetPause(TPause::None());
        for (platform::Connection* c : {&dm1->DBConnections.DB1, &dm1->DBConnections.DB2}) {
            c->setParams(testsupport::ConnectionParamsFor(*db));
            c->open();
        }
        dm2 = std::make_unique<TDM2>(dm1->DBConnections, *dm1);
        raceLink.Plug(dm2.get());
        race = std::make_unique<TRace>(*dm1, raceBox, raceLink, officer);
        kestrel::WireCoreReports(*race);
        race->RaceState.SetPause(TPause::None());
        raceCtrl = std::make_unique<TRaceCtrl>(race->Engine, dm1->Settings);
        form = std::make_unique<TMainForm>();
        form->SetPause(TPause::None());
        form->Tag = 111;
        kestrel::WireKestrel(*dm1, *dm2, *race, *form, *raceCtrl);
        // The close sequence's scoring is the test's to observe, not the server's to run.
        QObject::disconnect(form.get(), &TMainForm::scoreAllRacesRequested, nullptr, nullptr);
        form->Day().Programme().SetQuestions(*this);
    }

    void TearDown() override
    {
        if (dm1) {
            dm1->RaceClock.StopRaceTimer();
            dm1->RaceClock.TofDayTimer.SetEnabled(false);
        }
        if (dm2)
            dm2->StopPolling();
        form.reset();
        raceCtrl.reset();
        race.reset();
        dm2.reset();
        dm1.reset();
    }

    // The programme loaded as at start-up (Setup in its start-up form).
    void startUpSetup() { form->Day().ActnHSetupExecute(form.get()); }

    // Answers the next confirmation form (Yes or No) and keeps its text.
    void confirm(bool yes)
    {
        dialogs.onForm([this, yes](QWidget& w) {
            if (auto* c = qobject_cast<TProConfirm*>(&w))
                confirmTexts << c->Msg;
            return yes ? platform::mrOk : platform::mrCancel;
        });
    }

    // A click on the grid as the race officer's tap (selection first, then the click).
    void tap(int row, TProgrammeGrid::Col col)
    {
        mainControls().Grid().SetRow(row);
        mainControls().Grid().ClickCell(int(col), row);
    }

    // pro_info rows as "id" or "id|BigStuff", oldest first.
    QStringList proIds()
    {
        QStringList out;
        for (const auto& row : db->query("SELECT uiMsgID FROM pro_info ORDER BY uiID"))
            out << row[0];
        return out;
    }
    QStringList proRows()
    {
        QStringList out;
        for (const auto& row : db->query("SELECT uiMsgID, uiBigStuff FROM pro_info ORDER BY uiID"))
            out << row[0] + "|" + row[1];
        return out;
    }
    void clearProInfo() { db->exec("DELETE FROM pro_info"); }
    // Stores a race of today as in progress (status string `notes`) with its flights' start times:
    // secsAgo: each flight's start, seconds before now (negative: still to come); kNoStart: none.
    static constexpr int kNoStart = -1;
    void storeRaceInProgress(const QString& event, int n, const QString& notes, const std::vector<int>& secsAgo)
    {
        db->exec("UPDATE tblraces r JOIN tblevents e ON e.evtID = r.racEvent SET r.racNotes = '" + notes +
                 "', r.racStatus = 'started' WHERE e.evtName = '" + event + "' AND r.racNumber = " + QString::number(n) +
                 " AND r.racDate = CURDATE()");
        for (int f = 1; f <= int(secsAgo.size()); ++f) {
            if (secsAgo[std::size_t(f - 1)] == kNoStart)
                continue;
            const QString t = platform::Now().time().addSecs(-secsAgo[std::size_t(f - 1)]).toString("hh:mm:ss");
            db->exec("UPDATE tblflightstarts f JOIN tblraces r ON r.racID = f.fstRace JOIN tblevents e ON e.evtID = r.racEvent"
                     " SET f.fstStartTime = '" + t + "', f.fstStatus = 'started' WHERE e.evtName = '" + event +
                     "' AND r.racNumber = " + QString::number(n) + " AND r.racDate = CURDATE() AND f.fstFlight = " +
                     QString::number(f));
        }
    }
    QString racNotes(const QString& event, int n)
    {
        return db->value("SELECT IFNULL(racNotes, 'NULL') FROM tblraces r JOIN tblevents e ON e.evtID = r.racEvent"
                         " WHERE e.evtName = '" + event + "' AND r.racNumber = " + QString::number(n) +
                         " AND r.racDate = CURDATE()");
    }
    QString racStatus(const QString& event, int n)
    {
        return db->value("SELECT racStatus FROM tblraces r JOIN tblevents e ON e.evtID = r.racEvent"
                         " WHERE e.evtName = '" + event + "' AND r.racNumber = " + QString::number(n) +
                         " AND r.racDate = CURDATE()");
    }
    QString statusText(int row) { return form->Day().Programme().Cells(row).RaceStatus; }
    // The main window's controls and race control's, found by their names.
    testsupport::TMainFormDriver mainControls() const { return testsupport::TMainFormDriver(*form); }
    testsupport::TRaceCtrlDriver raceCtrlControls() const { return testsupport::TRaceCtrlDriver(*raceCtrl); }

    testsupport::TempProgramFolder folder;
    // Midday on the race day (the demo day is dated today): the evening's starts lie ahead, a race run
    // by hand for minutes stays on the day's date, and a start a few minutes ago is a time of day
    // (just after midnight it would read as no time at all).
    testsupport::FakeClock clockOfDay{QDateTime(QDate::currentDate(), QTime(12, 0))};
    testsupport::ScriptedDialogs dialogs;
    std::unique_ptr<testsupport::TestDatabase> db;
    kestrel::TDialogOfficer officer;
    // The race timer runs but never ticks by itself: the tests hand out the race seconds, and a
    // real tick arriving whenever the event loop turns would make them depend on the machine's speed.
    FakeTimerSource raceTime;
    std::unique_ptr<TDM1> dm1;
    std::unique_ptr<TDM2> dm2;
    testsupport::SwitchableBox raceBox;     // none plugged in unless a fixture does
    testsupport::SwitchableLink raceLink;   // dm2 (or the one made after a restart)
    std::unique_ptr<TRace> race;
    std::unique_ptr<TRaceCtrl> raceCtrl;
    std::unique_ptr<TMainForm> form;
    bool manualStart = false;
    std::function<void(QTime&)> startTime;   // the start-time dialog's answer (none: unchanged)

    TRaceOptionsChoice raceOptionsAsked;   // what the race options were last shown with
    void ShowRaceOptions(TRaceOptionsChoice& c) override
    {
        raceOptionsAsked = c;
        c.Tag = manualStart ? 22 : 11;
    }
    // Confirmations through the confirmation form, as the main window asks them.
    bool ConfirmChange(const QString& question) override { return ConfirmYesNo(question); }
    void GetStartTime(QTime& t) override
    {
        if (startTime)
            startTime(t);
    }
    QStringList confirmTexts;
};

} // namespace mwtest
