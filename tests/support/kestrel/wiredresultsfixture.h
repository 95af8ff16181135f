#pragma once
// The main window on the demo day with the results window beside it, wired as the program wires it.
#include "tests/support/kestrel/mwfixture.h"
#include "tests/support/kestrel/wiredprogram.h"

#include "racecontrol/kestrelwiring.h"
#include "results/dm4.h"
#include "results/results.h"

namespace mwtest {

class WiredResultsFixture : public MainWindowFixture {
protected:
    // `withCategories`: the category module (DM4) exists too, made before the results window.
    explicit WiredResultsFixture(bool withCategories = false) : withCategories_(withCategories) {}

    void SetUp() override
    {
        MainWindowFixture::SetUp();
        if (IsSkipped())
            return;
        if (withCategories_) {
            dm4 = std::make_unique<TDM4>(dm1->DBConnections);
            DM4 = dm4.get();
        }
        results = std::make_unique<TResults>(
            *dm1, std::make_unique<restest::WiredProgram>(kestrel::MakeResultsProgram(*dm1, *form, *raceCtrl), timerRuns));
        Results = results.get();
        kestrel::WireResults(*dm1, *dm2, *form, *raceCtrl, *results);
    }
    void TearDown() override
    {
        results.reset();
        Results = nullptr;
        dm4.reset();
        DM4 = nullptr;
        MainWindowFixture::TearDown();
    }

    bool timerRuns = false;   // the race clock's seconds are given by hand: the test says whether it runs
    std::unique_ptr<TDM4> dm4;
    std::unique_ptr<TResults> results;

private:
    bool withCategories_;
};

} // namespace mwtest
