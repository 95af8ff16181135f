// What Kestrel says about the sign-on station is what the station last answered: the admin
// menu's Test Lamps, on the demo day as the program wires it.
#include "tests/support/kestrel/wiredresultsfixture.h"
#include "tests/support/widgetlookup.h"

#include "racecontrol/lamptest.h"

#include <QAction>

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

    std::vector<TTestLampsFrm*> lampTests() const
    {
        const QList<TTestLampsFrm*> found = form->findChildren<TTestLampsFrm*>();
        return {found.begin(), found.end()};
    }
};

} // namespace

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
