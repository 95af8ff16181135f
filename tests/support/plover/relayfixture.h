#pragma once
// The station reaching the test database through a relay on this machine that a test can hang
// (every wait of the station a few seconds at most), and let go again at the end of each test.
#include "tests/support/hangingproxy.h"
#include "tests/support/plover/ploverfixture.h"

#include <QCoreApplication>

#include <memory>

namespace plovertest {

class PloverRelayFixture : public PloverFixture {
protected:
    // The relay started and the station created on it, every wait of it `secs` seconds.
    void createAppThroughRelay(int secs)
    {
        goodSection();
        proxy = std::make_unique<testsupport::HangingProxy>(db->server().host, db->server().port);
        ASSERT_TRUE(proxy->listening());
        createApp("[Installation]\nDATADIR=data\n" + sectionThroughRelay(proxy->port(), secs));
    }
    void TearDown() override
    {
        if (proxy)
            proxy->resume();
        PloverFixture::TearDown();
        proxy.reset();
    }
    // The next tap comes through the event loop, which ends the command before it.
    static void turnTheEventLoop() { QCoreApplication::processEvents(); }

    std::unique_ptr<testsupport::HangingProxy> proxy;
};

} // namespace plovertest
