#pragma once
// The database work that the race second causes (race status, flight starts, messages to the
// sign-on station, reading its answers) runs here, on a thread and a connection of its own, so
// that a slow, hung or lost server never holds the race clock, the lamps, the horns or a tap on
// the window. Writes are kept in order until the server has taken them: after a lost connection
// the connection is reopened and the same write is tried again, and nothing behind it overtakes
// it. Reads are tried once and answered on the UI thread.
#include "platform/db/connection.h"
#include "shared/timeutils.h"

#include <QObject>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class TDBWorkQueue : public QObject {
    Q_OBJECT
public:
    // One step on the queue's connection; `attempt` counts from 1 (a write tried again after a lost
    // reply can look whether its first attempt was committed). A step throws DbError on failure.
    using Work = std::function<void(platform::Connection& db, int attempt)>;

    // Attempts of a write the server refuses (not a lost connection) before it is given up.
    static constexpr int MaxRefusals = 2;

    explicit TDBWorkQueue(QObject* parent = nullptr);
    ~TDBWorkQueue() override;
    TDBWorkQueue(const TDBWorkQueue&) = delete;
    TDBWorkQueue& operator=(const TDBWorkQueue&) = delete;

    // Starts the thread with its own connection of these parameters (opened on the thread). While
    // not started, nothing is queued: callers write directly (tests of single steps).
    void Start(const platform::ConnectionParams& params);
    bool Active() const { return started_; }
    // Ends the thread; writes still waiting are logged as lost. Waits at most the read time-out of a
    // step running on a hung server.
    void Stop();

    // Queues a write (UI thread; never waits).
    void Write(const QString& what, Work work);
    // Queues a read; `done` runs on the UI thread with whether it succeeded (a read behind waiting
    // writes waits for them).
    void Read(const QString& what, Work work, std::function<void(bool ok)> done);

    // Steps not yet done (the one running included).
    int Pending() const;
    // Waits until every step queued so far is done or `ms` have passed; true when done. For the
    // shut-down (messages must be written before the program ends) and for tests.
    bool WaitIdle(int ms) const;
    // True while the server cannot be reached (writes are waiting for it).
    bool Stalled() const;

    // The wait between attempts to reopen the connection (default 1000 ms; tests shorten it).
    void SetRetryMs(int ms) { retryMs_ = ms; }

Q_SIGNALS:
    // Emitted on the UI thread (queued).
    void connectionLost(const QString& text);   // once per outage; writes wait
    void connectionRestored();                  // the waiting writes go on
    void writeRefused(const QString& what, const QString& error);   // given up after MaxRefusals
    void written(const QString& what);
    // A step worked: the server answers.
    void answered();

private:
    struct Step {
        QString what;
        Work work;
        std::function<void(bool)> done;   // reads only
        bool isRead = false;
    };
    void run();
    bool ensureOpen(std::unique_lock<std::mutex>& lock);
    void waitRetry(std::unique_lock<std::mutex>& lock);
    void finishRead(const Step& s, bool ok);
    void setStalled(bool on, const QString& text);
    void settleStaleSession();

    platform::ConnectionParams params_;
    std::unique_ptr<platform::Connection> conn_;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    mutable std::condition_variable idle_;
    std::deque<Step> steps_;
    bool running_ = false;      // the head step is being worked on
    bool stop_ = false;
    bool started_ = false;
    bool stalled_ = false;
    int retryMs_ = 1000;
    unsigned long staleThread_ = 0;   // server session lost in the middle of a step
};
