#pragma once
// The scripted sign-on station of a race day on the screen: on a connection of its own it announces
// itself and answers race control's messages as they come, until it is stopped (a station that
// dies says nothing more).
#include "tests/support/dbsupport.h"
#include "tests/support/testdatabase.h"
#include "tools/signonstandin/signonstandin.h"

#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

namespace desktop {

class TickingStation {
public:
    explicit TickingStation(const testsupport::TestDatabase& db)
    {
        db_.setParams(testsupport::ConnectionParamsFor(db));
        db_.open();
        station_ = std::make_unique<SignOnStandIn>(db_);
        station_->Announce();
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            try {
                station_->Tick();
            } catch (const std::exception& e) {
                timer_.stop();
                ADD_FAILURE() << "the sign-on station failed: " << e.what();
            }
        });
        timer_.start(20);
    }
    TickingStation(const TickingStation&) = delete;
    TickingStation& operator=(const TickingStation&) = delete;

    // Nothing more is read or answered.
    void Stop() { timer_.stop(); }
    // Every message of race control it read.
    const std::vector<TProSoRecord>& Received() const { return station_->Received; }

private:
    platform::Connection db_{"SignOnStation"};
    std::unique_ptr<SignOnStandIn> station_;
    QTimer timer_;
};

} // namespace desktop
