#pragma once
// The program's answers to the results session as Kestrel's wiring gives them, except the race
// clock: the tests give its seconds by hand, so they say whether it runs.
#include "racecontrol/kestrelwiring.h"
#include "results/core/resultsports.h"

#include <memory>

namespace restest {

class WiredProgram final : public results::ResultsProgramPort {
public:
    WiredProgram(std::unique_ptr<results::ResultsProgramPort> wired, const bool& timerRuns)
        : wired_(std::move(wired)), timerRuns_(timerRuns)
    {
    }
    bool RaceTimerRuns() override { return timerRuns_ || wired_->RaceTimerRuns(); }
    bool EligibleInfo(const QString& event, const QString& cls, std::vector<QStringList>& rows) override
    {
        return wired_->EligibleInfo(event, cls, rows);
    }
    bool IsFlightActive(int flight) override { return wired_->IsFlightActive(flight); }
    QString FlightCaption(int flight) override { return wired_->FlightCaption(flight); }
    int ActiveRaces() override { return wired_->ActiveRaces(); }
    bool ConfirmAbandon() override { return wired_->ConfirmAbandon(); }

private:
    std::unique_ptr<results::ResultsProgramPort> wired_;
    const bool& timerRuns_;
};

} // namespace restest
