#pragma once
// Runs a connection's blocking calls (connect, statement, fetch, close) on a thread of its own
// while the window thread that asked keeps turning its event loop: timers fire, posted work (the
// race second) runs and windows repaint however long the server takes to answer. Taps and keys
// made meanwhile are held by the event loop and handled once the call is back, so no command of
// the user starts in the middle of another one.
//
// Calls are worked one at a time in the order they were made; a call made by code that runs during
// another one's wait (a timer, a posted second) therefore waits behind it and never uses the
// connection at the same time. A call made on any other thread than the runner's runs in place.
#include <QObject>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace platform {

class ServerCallRunner : public QObject {
    Q_OBJECT
public:
    // Waits shorter than this do not turn the event loop (a healthy server answers within it).
    static constexpr int kQuietWaitMs = 15;
    // After this the waiting is told (slowServer(true)), so a tap that waits is answered in time.
    // Waits that follow each other within kSameWaitMs (a retry: pause, reconnect, statement) count
    // as one wait.
    static constexpr int kNoticeMs = 700;
    static constexpr int kSameWaitMs = 250;

    explicit ServerCallRunner(QObject* parent = nullptr);
    ~ServerCallRunner() override;
    ServerCallRunner(const ServerCallRunner&) = delete;
    ServerCallRunner& operator=(const ServerCallRunner&) = delete;

    // Runs `call` and returns when it is done; an exception it throws is thrown here.
    void run(const std::function<void()>& call);

    // Calls of this thread waiting for the server now (nested waits counted).
    int Waiting() const { return waiting_; }

Q_SIGNALS:
    // True once a call has waited kNoticeMs; false when no call waits any more.
    void slowServer(bool waiting);

private:
    struct Job;
    void work();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<Job>> jobs_;
    bool stop_ = false;
    std::thread worker_;   // started at the first call
    int waiting_ = 0;
    bool told_ = false;
    std::chrono::steady_clock::time_point waitBegan_{};
    std::chrono::steady_clock::time_point waitEnded_{};
};

} // namespace platform
