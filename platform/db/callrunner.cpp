#include "platform/db/callrunner.h"

#include "platform/os/clock.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QInputEvent>
#include <QThread>
#include <QTimer>
#include <QWindow>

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

namespace {

// The event that hands on what was held, posted to the runner.
QEvent::Type handOnEvent()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

// How often a hand-on that found the code that waited in a loop of its own (a pause) looks again.
constexpr int kHandOnAgainMs = 20;

// The start of something the user does: a tap, a touch, a key.
bool startsInput(QEvent::Type t)
{
    return t == QEvent::MouseButtonPress || t == QEvent::MouseButtonDblClick || t == QEvent::TouchBegin ||
           t == QEvent::KeyPress;
}

} // namespace

// Catches what the user does while a call waits: taps, keys and drags made by the user, at the
// first object they reach (a window, or a widget for input sent to it directly).
class ServerCallRunner::InputGate : public QObject {
public:
    explicit InputGate(ServerCallRunner& runner) : runner_(runner) { QCoreApplication::instance()->installEventFilter(this); }
    ~InputGate() override { QCoreApplication::instance()->removeEventFilter(this); }

    static bool userInput(const QEvent* e)
    {
        if (!e->spontaneous())
            return false;   // sent by the program itself (a replayed tap included)
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::Wheel:
            return true;
        case QEvent::MouseMove:
            return static_cast<const QMouseEvent*>(e)->buttons() != Qt::NoButton;   // a drag
        default:
            return false;
        }
    }

protected:
    bool eventFilter(QObject* receiver, QEvent* e) override
    {
        if (!userInput(e))
            return false;
        runner_.userInput(receiver, e);
        return true;
    }

private:
    ServerCallRunner& runner_;
};

ServerCallRunner::GiveWay::GiveWay(ServerCallRunner& runner, std::function<void()> abort)
    : runner_(runner), outer_(runner.giveWay_), abort_(std::move(abort))
{
    runner_.giveWay_ = this;
}

ServerCallRunner::GiveWay::~GiveWay()
{
    runner_.giveWay_ = outer_;
    // What the user did meanwhile, in the order done, before the work that waits in the queue.
    for (HeldInput& h : held_)
        runner_.held_.push_back(std::move(h));
    runner_.handOnLater();
}

bool ServerCallRunner::GiveWay::UserWaiting() const { return !held_.empty(); }

void ServerCallRunner::userInput(QObject* receiver, QEvent* e)
{
    const auto t = e->type();
    auto held = [&] {
        QWindow* modal = QGuiApplication::modalWindow();
        return HeldInput{receiver, std::unique_ptr<QEvent>(e->clone()), modal, modal != nullptr, clock().tickMs()};
    };
    if (GiveWay* g = giveWay_) {
        g->held_.push_back(held());
        if (!std::exchange(g->aborted_, true) && g->abort_)
            g->abort_();
        return;
    }
    if (!refuseInput_ || waiting_ == 0) {
        held_.push_back(held());
        // The tap waits for the server: said at once, not only once the wait has gone on for a
        // moment. A pause of the window's own says nothing.
        if (waiting_ > 0 && startsInput(t) && !std::exchange(told_, true))
            Q_EMIT slowServer(true);
        return;
    }
    if (t != QEvent::MouseButtonPress && t != QEvent::TouchBegin && t != QEvent::KeyPress)
        return;
    if (!std::exchange(told_, true))
        Q_EMIT slowServer(true);   // the wait is told now, so its end takes the words away again
    Q_EMIT inputRefused();
}

qint64 ServerCallRunner::HeldInputAgeMs() const
{
    return handingOnMadeMs_ ? std::max<qint64>(0, clock().tickMs() - *handingOnMadeMs_) : 0;
}

void ServerCallRunner::handOnLater()
{
    if (held_.empty() || holding())
        return;   // the end of the wait hands them on
    const int level = QThread::currentThread()->loopLevel();
    handOnLevel_ = handOnPosted_ ? std::min(handOnLevel_, level) : level;
    if (!std::exchange(handOnPosted_, true))
        QCoreApplication::postEvent(this, new QEvent(handOnEvent()), Qt::HighEventPriority);
}

bool ServerCallRunner::event(QEvent* e)
{
    if (e->type() != handOnEvent())
        return QObject::event(e);
    handOnPosted_ = false;
    handOnHeld();
    return true;
}

void ServerCallRunner::handOnHeld()
{
    if (held_.empty() || holding())
        return;   // another wait began: its end hands them on
    // The screen a held tap was made on: the same modal window in front (none, a working window
    // shown modally, a box), and the window it went to still shown.
    auto sameScreen = [](const HeldInput& h) {
        QWindow* modal = QGuiApplication::modalWindow();
        const bool modalSame = h.hadModal ? (h.modal && modal == h.modal.data()) : modal == nullptr;
        return modalSame && h.receiver && h.receiver->property("visible").toBool();
    };
    if (QThread::currentThread()->loopLevel() > handOnLevel_ && sameScreen(held_.front())) {
        // The code that waited runs a loop of its own (a pause): the taps wait until it is back.
        QTimer::singleShot(kHandOnAgainMs, this, [this] {
            handOnLevel_ = std::min(handOnLevel_, QThread::currentThread()->loopLevel());
            if (!std::exchange(handOnPosted_, true))
                QCoreApplication::postEvent(this, new QEvent(handOnEvent()), Qt::HighEventPriority);
        });
        return;
    }
    bool refused = false;
    bool startTaken = true;   // a release, a drag step or a key's release follows its start
    // A tap handed on may itself wait: what is made then is held behind what is still here.
    while (!held_.empty() && !holding()) {
        HeldInput h = std::move(held_.front());
        held_.pop_front();
        if (startsInput(h.event->type())) {
            startTaken = sameScreen(h);
            refused = refused || !startTaken;
        }
        if (startTaken && h.receiver) {
            const auto outer = std::exchange(handingOnMadeMs_, h.madeMs);
            QCoreApplication::sendEvent(h.receiver, h.event.get());
            handingOnMadeMs_ = outer;
        }
    }
    if (refused)
        Q_EMIT inputRefused();
}

void ServerCallRunner::Pause(int ms)
{
    if (QThread::currentThread() != thread()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return;
    }
    ++pausing_;
    {
        QEventLoop loop;
        QTimer::singleShot(std::max(0, ms), &loop, &QEventLoop::quit);
        const InputGate gate(*this);
        loop.exec();
    }
    --pausing_;
    handOnLater();
}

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
                const InputGate gate(*this);
                loop.exec();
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
            handOnLater();
        }
    }
    if (job->error)
        std::rethrow_exception(job->error);
}

} // namespace platform
