// Entry of the real-display bench: an X server and a window manager of its own first, then the
// QApplication on Qt's xcb platform, with the real dialog service (nothing scripted).
#include "tests/desktop/bench.h"

#include <QApplication>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace {

// Every wait of the bench is bounded; should the program still stall somewhere no wait covers,
// it ends after this long with what was on the screen, instead of holding the test run. A whole
// run on a loaded machine takes longer than on a quiet one: this is just within the test's own
// time-out (tests/CMakeLists.txt), so the screen is still shown.
constexpr std::chrono::minutes WholeRunBound{9};

class Watchdog {
public:
    Watchdog()
        : thread_([this] {
              std::unique_lock lock(mutex_);
              if (done_.wait_for(lock, WholeRunBound, [this] { return finished_; }))
                  return;
              std::fprintf(stderr, "FAILED: the real-display bench stalled for %d minutes\n", int(WholeRunBound.count()));
              QMetaObject::invokeMethod(qApp, [] {
                  std::fprintf(stderr, "On the screen:\n%s\n", qPrintable(desktop::OnScreen()));
              }, Qt::QueuedConnection);
              done_.wait_for(lock, std::chrono::seconds(2), [this] { return finished_; });
              std::fflush(stdout);   // the test's own failures so far
              std::fflush(stderr);
              ::_exit(1);
          })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard lock(mutex_);
            finished_ = true;
        }
        done_.notify_all();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    std::thread thread_;
};

} // namespace

int main(int argc, char** argv)
{
    QString whyNot;
    const auto session = desktop::XSession::Start(whyNot);
    if (!session) {
        std::fprintf(stderr, "FAILED: the real-display bench cannot run: %s\n", qPrintable(whyNot));
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("RACEDAY_NONINTERACTIVE", "0");   // real boxes, answered by the flows
    int result = 0;
    {
        QApplication app(argc, argv);
        Watchdog watchdog;
        ::testing::InitGoogleTest(&argc, argv);
        std::fprintf(stderr, "real-display bench on %s\n", qPrintable(session->Display()));
        result = RUN_ALL_TESTS();
    }
    return result;
}
