/*
 * Runs database steps queued from any thread one at a time, in order, on a worker thread with a
 * connection of its own. Write and Read append steps under mutex_ and wake the worker. run takes
 * the head step, executes it without the lock, and removes it only once it is finished, so a write
 * whose connection was lost stays at the head and nothing queued behind it can overtake it.
 * Results reach the object's thread only through queued signals and the reads' done callbacks.
 * Steps queued before Start wait until it runs; Stop joins the worker and discards whatever is
 * left.
 */
#include "kestrelcore/dbworkqueue.h"

#include "shared/log.h"

#include <chrono>
#include <utility>

TDBWorkQueue::TDBWorkQueue(QObject* parent) : QObject(parent) {}

TDBWorkQueue::~TDBWorkQueue() { Stop(); }

void TDBWorkQueue::Start(const platform::ConnectionParams& params)
{
    // A running worker is joined first, so conn_ is only ever used by one thread; the new
    // connection is opened later by ensureOpen on the worker.
    Stop();
    params_ = params;
    conn_ = std::make_unique<platform::Connection>(QStringLiteral("DBQueue"));
    conn_->setParams(params_);
    {
        std::lock_guard lock(mutex_);
        stop_ = false;
        stalled_ = false;
    }
    thread_ = std::thread([this] { run(); });
    started_ = true;
}

void TDBWorkQueue::Stop()
{
    if (!started_)
        return;
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
    started_ = false;
    std::lock_guard lock(mutex_);
    // Steps still queued after the join are dropped. Only writes are logged; a read is simply
    // asked again by its caller.
    for (const Step& s : steps_)
        if (!s.isRead)
            LogMsg(QStringLiteral("*** ERROR: database write NOT done before the program ended: ") + s.what, 0);
    steps_.clear();
    conn_.reset();
    // Wakes WaitIdle callers, which now see the empty queue and return true.
    idle_.notify_all();
}

void TDBWorkQueue::Write(const QString& what, Work work)
{
    {
        std::lock_guard lock(mutex_);
        steps_.push_back(Step{what, std::move(work), {}, false});
    }
    wake_.notify_all();
}

void TDBWorkQueue::Read(const QString& what, Work work, std::function<void(bool)> done)
{
    {
        std::lock_guard lock(mutex_);
        steps_.push_back(Step{what, std::move(work), std::move(done), true});
    }
    wake_.notify_all();
}

int TDBWorkQueue::Pending() const
{
    std::lock_guard lock(mutex_);
    // The count includes the head step while it runs or waits for the server, because it is popped
    // only when done.
    return int(steps_.size());
}

bool TDBWorkQueue::WaitIdle(int ms) const
{
    std::unique_lock lock(mutex_);
    // True once the queue empties within ms; false on timeout, with steps still pending.
    return idle_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return steps_.empty(); });
}

bool TDBWorkQueue::Stalled() const
{
    std::lock_guard lock(mutex_);
    return stalled_;
}

void TDBWorkQueue::setStalled(bool on, const QString& text)
{
    // Callers hold mutex_. Only a change of state logs and signals, so a long outage gives one
    // connectionLost and one connectionRestored.
    if (stalled_ == on)
        return;
    stalled_ = on;
    // Signals are emitted on the UI thread, whatever their receivers are.
    if (on) {
        LogMsg(QStringLiteral("*** Database queue: ") + text + QStringLiteral(" - writes wait and are tried again"), 0);
        QMetaObject::invokeMethod(this, [this, text] { Q_EMIT connectionLost(text); }, Qt::QueuedConnection);
    } else {
        LogMsg(QStringLiteral("    (INFO: Database queue reconnected; waiting writes go on"), 1);
        QMetaObject::invokeMethod(this, [this] { Q_EMIT connectionRestored(); }, Qt::QueuedConnection);
    }
}

void TDBWorkQueue::waitRetry(std::unique_lock<std::mutex>& lock)
{
    // Ends early when stop_ is set, so Stop never waits out a whole retry pause.
    wake_.wait_for(lock, std::chrono::milliseconds(retryMs_), [&] { return stop_; });
}

bool TDBWorkQueue::ensureOpen(std::unique_lock<std::mutex>& lock)
{
    if (conn_->isConnected())
        return true;
    // The open runs unlocked so that Write, Read and Pending do not block while the server is slow
    // to answer.
    lock.unlock();
    const bool ok = conn_->tryOpen();
    const QString error = ok ? QString() : conn_->lastError().message();
    lock.lock();
    if (!ok) {
        setStalled(true, QStringLiteral("Lost connection to Database (") + error + QStringLiteral(")"));
        // After the pause run loops, finds the steps still queued and tries the open again.
        waitRetry(lock);
        return false;
    }
    if (staleThread_ != 0) {
        lock.unlock();
        settleStaleSession();
        lock.lock();
    }
    return true;
}

void TDBWorkQueue::settleStaleSession()
{
    // The session lost in the middle of a write may still be running it on a server that hung and
    // came back. It is ended, and waited for, before the write is tried again, so the retry sees
    // whether that write was committed and nothing is written twice or out of order.
    const unsigned long stale = std::exchange(staleThread_, 0);
    try {
        // KILL is sent on the fresh connection to end the old server session.
        conn_->execute(QStringLiteral("KILL ") + QString::number(stale));
    } catch (const platform::DbError&) {
        // already gone (unknown thread id) or not ours
    }
    // Polls up to 100 times at 20 ms, about two seconds; once the session is gone, or the query
    // itself fails, the write is retried.
    for (int i = 0; i < 100; ++i) {
        try {
            const platform::DbRows rows = conn_->select(
                QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = ?"), {qulonglong(stale)});
            if (rows.empty() || rows.rows[0][0].toLongLong() == 0)
                return;
        } catch (const platform::DbError&) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void TDBWorkQueue::finishRead(const Step& s, bool ok)
{
    if (s.done)
        QMetaObject::invokeMethod(this, [done = s.done, ok] { done(ok); }, Qt::QueuedConnection);
}

void TDBWorkQueue::run()
{
    std::unique_lock lock(mutex_);
    int attempt = 0;     // attempts of the step at the head
    // Failures of the head write that were not a lost connection.
    int refusals = 0;
    for (;;) {
        wake_.wait(lock, [&] { return stop_ || !steps_.empty(); });
        if (stop_)
            break;
        if (!ensureOpen(lock))
            continue;
        // Copied so the lock can be released while the step runs.
        const Step step = steps_.front();
        ++attempt;
        lock.unlock();
        bool ok = false;
        bool lost = false;
        QString error;
        try {
            // attempt is 1 for a fresh head and grows with each retry, e.g. 2 after one lost
            // connection.
            step.work(*conn_, attempt);
            ok = true;
        } catch (const platform::DbError& e) {
            lost = e.isLostConnection();
            error = e.message();
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        lock.lock();
        bool done = true;
        if (ok) {
            // What the server took, said when it took it: after a wait for the server (or a
            // refusal tried again) at level 1, otherwise at level 3.
            if (!step.isRead)
                LogMsg(QStringLiteral("    (INFO: Database queue: written: ") + step.what +
                           (stalled_ || attempt > 1 ? QStringLiteral(" (after waiting for the server)") : QString()),
                       stalled_ || attempt > 1 ? 1 : 3);
            // Any success, a read's included, clears the stall and tells listeners the server
            // answers.
            setStalled(false, {});
            QMetaObject::invokeMethod(this, [this] { Q_EMIT answered(); }, Qt::QueuedConnection);
            if (step.isRead)
                finishRead(step, true);
            else
                QMetaObject::invokeMethod(this, [this, what = step.what] { Q_EMIT written(what); }, Qt::QueuedConnection);
        } else if (step.isRead) {
            // A read is asked again by its next tick; it never holds up the writes.
            LogMsg(QStringLiteral("*** Database queue: read failed: ") + step.what + QStringLiteral(": ") + error, 1);
            if (lost) {
                // The server thread id is kept so settleStaleSession can end that session after
                // the reconnect.
                staleThread_ = conn_->lastServerThreadId();
                conn_->close();
                setStalled(true, QStringLiteral("Lost connection to Database"));
            }
            finishRead(step, false);
        } else if (lost) {
            // The write stays at the head: nothing behind it may overtake it.
            staleThread_ = conn_->lastServerThreadId();
            conn_->close();
            setStalled(true, QStringLiteral("Lost connection to Database"));
            done = false;
            waitRetry(lock);
        } else if (++refusals < MaxRefusals) {
            done = false;
        } else {
            LogMsg(QStringLiteral("*** ERROR: the database refused: ") + step.what + QStringLiteral(": ") + error, 0);
            QMetaObject::invokeMethod(
                this, [this, what = step.what, error] { Q_EMIT writeRefused(what, error); }, Qt::QueuedConnection);
        }
        if (done) {
            // Only a finished step leaves the head, and both counters restart for the next one.
            steps_.pop_front();
            attempt = 0;
            refusals = 0;
            if (steps_.empty())
                idle_.notify_all();
        }
    }
    // The connection is closed on the worker thread that used it.
    if (conn_)
        conn_->close();
}
