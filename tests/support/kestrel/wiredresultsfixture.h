#pragma once
// The main window on the demo day with the results window beside it, wired as the program wires it.
#include "tests/support/kestrel/mwfixture.h"
#include "tests/support/kestrel/wiredprogram.h"

#include "racecontrol/kestrelwiring.h"
#include "results/core/dm4.h"
#include "results/pursuitcalc.h"
#include "results/pursuitctrl.h"
#include "results/results.h"
#include "tests/support/kestrel/resultsdriver.h"

namespace mwtest {

class WiredResultsFixture : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        if (IsSkipped())
            return;
        dm4 = std::make_unique<TDM4>(dm1->DBConnections);
        results = std::make_unique<TResults>(
            *dm1, *race, *dm4,
            std::make_unique<restest::WiredProgram>(kestrel::MakeResultsProgram(*dm1, *form, *raceCtrl), timerRuns));
        kestrel::WireResults(*dm1, *dm2, *race, *form, *raceCtrl, *results, *dm4);
    }
    // The pursuit calculator and start window beside them, wired as the program wires them.
    void MakePursuitWindows()
    {
        calc = std::make_unique<TPursuitWin>(&dm1->Programme);
        ctrl = std::make_unique<TPursuitCtrl>(*dm1, *race, calc->Calc);
        kestrel::WirePursuit(*dm1, *dm2, *race, *form, *calc, *ctrl, *results);
    }
    void TearDown() override
    {
        ctrl.reset();
        calc.reset();
        results.reset();
        dm4.reset();
        MainWindowFixture::TearDown();
    }

    // Race 1 of the day's programme is the race being run: automatic, started, its first flight off.
    void raceOneStarted()
    {
        auto& races = dm1->RaceRecords;
        races.ThisRaceNum = 1;
        races.RaceRecs[1].SetAuto(true);
        races.RaceRecs[1].SetRaceStatus(rsStarted);
        races.ThisRace = races.RaceRecs[1];
        dm1->RaceModel.FlightHasStarted = true;
    }

    // The programme's row of today's race of `event`; -1 when it has none.
    int programmeRow(const QString& event)
    {
        const auto& recs = dm1->RaceRecords.RaceRecs;
        for (std::size_t r = 0; r < recs.size(); ++r)
            if (recs[r].sEventName == event && form->Day().Programme().ValidRow(int(r)))
                return int(r);
        return -1;
    }

    // The results window's controls, by their names.
    testsupport::TResultsDriver ui() const { return testsupport::TResultsDriver(*results); }

    bool timerRuns = false;   // the race clock's seconds are given by hand: the test says whether it runs
    std::unique_ptr<TDM4> dm4;
    std::unique_ptr<TResults> results;
    std::unique_ptr<TPursuitWin> calc;     // made by MakePursuitWindows
    std::unique_ptr<TPursuitCtrl> ctrl;
};

} // namespace mwtest
