#include "platform/db/callrunner.h"

#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>

namespace platform {

struct ServerCallRunner::Job {
    std::function<void()> call;
    std::exception_ptr error;
    std::mutex mutex;
    std::condition_variable doneCv;
    bool done = false;
    QEventLoop* loop = nullptr;   // the caller's wait, told when the call is done
};

ServerCallRunner::ServerCallRunner(QObject* parent) : QObject(parent) {}

ServerCallRunner::~ServerCallRunner()
{
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable())
        worker_.join();
}

void ServerCallRunner::work()
{
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
            if (jobs_.empty())
                return;
            job = jobs_.front();
            jobs_.pop_front();
        }
        try {
            job->call();
        } catch (...) {
            job->error = std::current_exception();
        }
        std::lock_guard lock(job->mutex);
        job->done = true;
        if (job->loop)
            QMetaObject::invokeMethod(job->loop, &QEventLoop::quit, Qt::QueuedConnection);
        job->doneCv.notify_all();
    }
}

void ServerCallRunner::run(const std::function<void()>& call)
{
    if (QThread::currentThread() != thread()) {
        call();
        return;
    }
    auto job = std::make_shared<Job>();
    job->call = call;
    {
        std::lock_guard lock(mutex_);
        if (!worker_.joinable())
            worker_ = std::thread([this] { work(); });
        jobs_.push_back(job);
    }
    wake_.notify_one();

    using namespace std::chrono;
    const auto asked = steady_clock::now();
    bool quick = false;
    {
        std::unique_lock lock(job->mutex);
        quick = job->doneCv.wait_for(lock, std::chrono::milliseconds(kQuietWaitMs), [&] { return job->done; });
    }
    if (!quick) {
        if (waiting_ == 0 && asked - waitEnded_ > milliseconds(kSameWaitMs))
            waitBegan_ = asked;
        ++waiting_;
        {
            QEventLoop loop;
            bool turn = false;
            {
                std::lock_guard lock(job->mutex);
                if (!job->done) {
                    job->loop = &loop;
                    turn = true;
                }
            }
            if (turn) {
                QTimer notice;
                notice.setSingleShot(true);
                connect(&notice, &QTimer::timeout, this, [this] {
                    if (!told_) {
                        told_ = true;
                        Q_EMIT slowServer(true);
                    }
                });
                const auto waited = duration_cast<milliseconds>(steady_clock::now() - waitBegan_).count();
                notice.start(int(std::max<long long>(0, kNoticeMs - waited)));
                loop.exec(QEventLoop::ExcludeUserInputEvents);
            }
            // The loop may also have ended because the program is closing: the call still uses
            // the caller's data, so it is waited for before anything goes out of scope.
            std::unique_lock lock(job->mutex);
            job->loop = nullptr;
            job->doneCv.wait(lock, [&] { return job->done; });
        }
        if (--waiting_ == 0) {
            waitEnded_ = steady_clock::now();
            if (told_) {
                told_ = false;
                Q_EMIT slowServer(false);
            }
        }
    }
    if (job->error)
        std::rethrow_exception(job->error);
}

} // namespace platform
