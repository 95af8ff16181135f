#include "platform/os/stopsignals.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <csignal>
#include <vector>

namespace {

volatile std::sig_atomic_t earlierHandlerRan = 0;
extern "C" void earlierHandler(int) { earlierHandlerRan = 1; }

// Handles posted and socket events until `n` stops were heard (the signal's byte comes through a
// socket, so it is there once the kernel has delivered it).
bool heard(const std::vector<int>& got, std::size_t n)
{
    QElapsedTimer t;
    t.start();
    while (got.size() < n && t.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return got.size() >= n;
}

} // namespace

// SIGTERM and SIGINT reach the program as a stop asked on its own thread (not the default end
// where it stands); the handlers in place before come back afterwards.
TEST(StopSignals, TermAndIntBecomeAStopAndTheEarlierHandlersComeBack)
{
    std::signal(SIGTERM, earlierHandler);
    std::signal(SIGINT, earlierHandler);
    {
        platform::StopSignals stops;
        ASSERT_TRUE(stops.Installed());
        std::vector<int> got;
        QObject::connect(&stops, &platform::StopSignals::stopRequested, [&got](int sig) { got.push_back(sig); });
        std::raise(SIGTERM);
        std::raise(SIGINT);
        ASSERT_TRUE(heard(got, 2));
        EXPECT_EQ(got, (std::vector<int>{SIGTERM, SIGINT}));
        EXPECT_EQ(platform::StopSignals::Name(got[0]), "SIGTERM");
        EXPECT_EQ(platform::StopSignals::Name(got[1]), "SIGINT");
        EXPECT_EQ(earlierHandlerRan, 0);
    }
    std::raise(SIGTERM);
    EXPECT_EQ(earlierHandlerRan, 1);
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
}
