// What Kestrel says about the sign-on station is what the station last answered: the results
// window's "SignIn is NOT OPEN!" and the admin menu's Test Lamps, on the demo day as the program
// wires it.
#include "tests/support/kestrel/wiredresultsfixture.h"
#include "tests/support/widgetlookup.h"

#include "racecontrol/lamptest.h"

#include <QAction>
#include <QLabel>

namespace {

using Col = TProgrammeGrid::Col;

const QString kLampsRefused = "Test lamps - only if Race NOT running AND SignIn is closed";

class StationWords : public mwtest::WiredResultsFixture {
protected:
    // The sign-on station's answer `id` about the race, read as a poll reads it.
    void stationAnswers(int id)
    {
        TProSoRecord answer;
        answer.ID = dm2->SoLastID + 1;
        answer.MsgID = id;
        answer.MsgInfo = "answer " + QString::number(id);
        dm2->ProcessPolledRows({answer});
    }

    // The warning as the results window shows it.
    bool warningShown() const { return ui().Label("LblTopPanelWarning").isVisibleTo(results.get()); }

    // The main window's Results: what the window warns while it is open; `meanwhile` runs then.
    bool warningAtResults(const std::function<void()>& meanwhile = {})
    {
        bool shown = false;
        dialogs.onForm([this, &shown, &meanwhile](QWidget& w) {
            if (&w == results.get()) {
                shown = warningShown();
                if (meanwhile)
                    meanwhile();
            }
            return int(platform::mrCancel);
        });
        form->Day().ActnHResultsExecute(&mainControls().Button("BtnHome_Results"));
        return shown;
    }

    std::vector<TTestLampsFrm*> lampTests() const
    {
        const QList<TTestLampsFrm*> found = form->findChildren<TTestLampsFrm*>();
        return {found.begin(), found.end()};
    }
};

} // namespace

TEST_F(StationWords, TheSignInWarningFollowsTheSignOnStation)
{
    enum class Race { SelectedAuto, SelectedManual, ReadyAuto, ReadyManual, Started };
    struct Case {
        const char* name;
        Race race;
        int station;   // the station's last answer (0: off)
        bool warned;
    };
    const Case cases[] = {
        {"ready, station off", Race::ReadyAuto, 0, true},
        {"ready, station on line only", Race::ReadyAuto, 1, true},
        {"ready, station shows the next race", Race::ReadyAuto, 12, true},
        {"ready, sign-on open at the station", Race::ReadyAuto, 22, false},
        {"manual ready, station off", Race::ReadyManual, 0, true},
        {"manual ready, sign-on open at the station", Race::ReadyManual, 22, false},
        {"selected, station shows it", Race::SelectedAuto, 12, true},
        {"manual selected, station off", Race::SelectedManual, 0, true},
        {"started, station off", Race::Started, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db->exec("UPDATE tblraces SET racNotes = NULL, racStatus = 'not started'");
        startUpSetup();
        manualStart = c.race == Race::SelectedManual || c.race == Race::ReadyManual;
        tap(2, Col::colNextRace);
        if (c.race != Race::SelectedAuto && c.race != Race::SelectedManual)
            tap(2, Col::colOpenSignIn);
        if (c.race == Race::Started) {
            dm1->RaceRecords.RaceRecs[2].SetRaceStatus(rsStarted);
            dm1->RaceModel.FlightHasStarted = true;
        }
        dm2->SignOnPC_State = c.station;
        EXPECT_EQ(warningAtResults(), c.warned);
    }

    // While the window is open: the station comes on line, then opens sign-on for the race.
    db->exec("UPDATE tblraces SET racNotes = NULL, racStatus = 'not started'");
    startUpSetup();
    manualStart = false;
    tap(2, Col::colNextRace);
    tap(2, Col::colOpenSignIn);
    dm2->SignOnPC_State = 0;
    std::vector<bool> seen;
    EXPECT_TRUE(warningAtResults([&] {
        stationAnswers(1);
        seen.push_back(warningShown());
        stationAnswers(22);
        seen.push_back(warningShown());
    }));
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

TEST_F(StationWords, TestLampsAfterAFinishedRace)
{
    dm1->Settings.GetUserRaceInfo = false;
    startUpSetup();
    tap(1, Col::colNextRace);
    db->exec("DELETE FROM tblracescoresheet WHERE rcsEventName = 'Sunday Series' AND rcsRaceNumber = 1");
    raceOneStarted();
    // Finish Race on the results window the main window opened.
    dialogs.onForm([this](QWidget& w) {
        if (&w != results.get())
            return int(platform::mrCancel);
        confirm(true);   // "Finish this race?"
        results->btnFinish_RaceClick();
        return results->MyModalResult();
    });
    form->Day().ActnHResultsExecute(&mainControls().Button("BtnHome_Results"));
    ASSERT_EQ(form->Day().Programme().Control(1), rsFinished) << dialogs.texts().join("\n").toStdString();

    // The race runs no more; the lamps may be tested unless the station's sign-on is open.
    struct Case {
        int station;
        bool allowed;
    };
    for (const Case c : {Case{81, true}, Case{91, true}, Case{12, true}, Case{0, true}, Case{22, false},
                         Case{45, false}}) {
        SCOPED_TRACE(c.station);
        stationAnswers(c.station);
        ASSERT_EQ(dm2->SignOnPC_State, c.station);
        dialogs.clear();
        testsupport::Child<QAction>(*form, "ActnTestLamps").trigger();
        EXPECT_EQ(dialogs.texts().contains(kLampsRefused), !c.allowed) << dialogs.texts().join("\n").toStdString();
        EXPECT_EQ(lampTests().size(), c.allowed ? 1u : 0u);
        for (TTestLampsFrm* t : lampTests())
            delete t;
    }
}
