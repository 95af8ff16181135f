#pragma once
// Runs a connection's blocking calls (connect, statement, fetch, close) on a thread of its own
// while the window thread that asked keeps turning its event loop: timers fire, posted work (the
// race second) runs and windows repaint however long the server takes to answer. Taps and keys
// made meanwhile are held, and handed on in the order made once the code that waited is back in
// the event loop that ran it, so no command of the user starts in the middle of another one. A
// held tap whose screen changed meanwhile (a box opened after the wait, or the window it was made
// on went) is not handed to whatever stands there now: it is not taken, and inputRefused() tells
// it.
//
// A program can refuse them instead (SetRefuseInputWhileWaiting): a tap or key made while a call
// waits is then not handled at all and inputRefused() tells it, so that a tap can never be handled
// inside the dialogs of the command it came after. Calls made while a GiveWay lives (a background
// read, such as a message poll) give way to the user instead: a tap made while one waits ends it
// (through the GiveWay's abort) and is handled right after, before anything else that waits.
//
// Calls are worked one at a time in the order they were made; a call made by code that runs during
// another one's wait (a timer, a posted second) therefore waits behind it and never uses the
// connection at the same time. A call made on any other thread than the runner's runs in place.
#include <QEvent>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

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

    // Waits `ms` while the program's events go on; taps and keys made meanwhile are held and handed
    // on afterwards as after a call's wait (refused and told if their screen changed). It waits
    // behind no call and says nothing of the server; a tap made during it is held even where taps
    // are refused while a call waits. On another thread it is a plain sleep.
    void Pause(int ms);

    // Taps and keys made while a call waits are refused (and told) instead of held.
    void SetRefuseInputWhileWaiting(bool refuse) { refuseInput_ = refuse; }

    // While a held tap or key is being handed on: how long ago (ms, on the platform clock's
    // monotonic count) the user made it, so what it does can be timed when it was done. 0 otherwise.
    qint64 HeldInputAgeMs() const;

private:
    // A tap, key or drag step made while a call waited, with where it was going and the modal
    // window that stood in front then.
    struct HeldInput {
        QPointer<QObject> receiver;
        std::unique_ptr<QEvent> event;
        QPointer<QObject> modal;
        bool hadModal = false;
        qint64 madeMs = 0;   // platform::clock().tickMs() when it was made
    };

public:
    // While one lives, the calls of the runner's thread give way to the user: the first tap or key
    // made while one of them waits runs `abort` (which must end the waiting call soon, e.g.
    // Connection::abortStatement), and every tap and key made meanwhile is handled once this
    // object goes, ahead of other posted work. Only with SetRefuseInputWhileWaiting.
    class GiveWay {
    public:
        GiveWay(ServerCallRunner& runner, std::function<void()> abort);
        ~GiveWay();
        GiveWay(const GiveWay&) = delete;
        GiveWay& operator=(const GiveWay&) = delete;
        // A tap or key came while a call waited: what the caller still meant to do waits for a
        // later turn, so the user's command goes first.
        bool UserWaiting() const;

    private:
        ServerCallRunner& runner_;
        GiveWay* outer_;
        std::function<void()> abort_;
        bool aborted_ = false;
        std::deque<HeldInput> held_;
        friend class ServerCallRunner;
    };

Q_SIGNALS:
    // True once a call has waited kNoticeMs; false when no call waits any more.
    void slowServer(bool waiting);
    // A tap or key made while a call waited was not handled: refused then
    // (SetRefuseInputWhileWaiting), or held and found afterwards to be meant for a screen that is
    // no longer there.
    void inputRefused();

protected:
    bool event(QEvent* e) override;

private:
    struct Job;
    class InputGate;
    void work();
    // A tap or key reached the window thread while a call waited: held for a GiveWay or until the
    // wait is over, or refused.
    void userInput(QObject* receiver, QEvent* e);
    // What was held is handed on once the code that waited is back in the loop that ran it.
    void handOnLater();
    void handOnHeld();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<Job>> jobs_;
    bool stop_ = false;
    std::thread worker_;   // started at the first call
    int waiting_ = 0;
    int pausing_ = 0;
    // Something of the window thread waits (a call or a pause): what the user does is held.
    bool holding() const { return waiting_ > 0 || pausing_ > 0; }
    bool refuseInput_ = false;
    GiveWay* giveWay_ = nullptr;
    bool told_ = false;
    std::chrono::steady_clock::time_point waitBegan_{};
    std::chrono::steady_clock::time_point waitEnded_{};
    std::deque<HeldInput> held_;
    int handOnLevel_ = 0;         // the event-loop level of the code that waited
    bool handOnPosted_ = false;
    std::optional<qint64> handingOnMadeMs_;   // when the input being handed on now was made
};

} // namespace platform
