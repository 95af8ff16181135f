#pragma once
// The real-display bench: the programs' windows on an X server of their own (Xvfb) with a real
// window manager (openbox), on Qt's xcb platform, with the real dialog service. Message boxes and
// forms are real top-level windows; the bench finds them while their modal loops run and presses
// their buttons; taps and drags are mouse events handed to the windows as the window system
// hands them (modality and the widget under the finger decide who gets them).
//
// Every wait is bounded (Bound); when it runs out the test fails with what was on the screen and
// the bench closes every modal window it finds, so the test ends instead of hanging.
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <QStringList>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>

class QComboBox;
class QTimer;

namespace platform {
class TTouchKeyboard;
}

namespace desktop {

// How long a flow waits for the state it needs before it fails. A flow never waits for a time:
// it waits for a state, and this bound only ends a flow that went wrong, so it is generous enough
// for a machine loaded with other work (an X server, a window manager and the program all wait
// their turn for a processor there).
constexpr std::chrono::milliseconds Bound{60000};

// Xvfb on a free display number and openbox on it, started before the QApplication (which then
// connects to it through DISPLAY); both are stopped, by their process ids, when it goes.
class XSession {
public:
    // Starts both; on failure returns nullptr and says why.
    static std::unique_ptr<XSession> Start(QString& whyNot);
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;
    QString Display() const { return display_; }

private:
    XSession() = default;
    long xServer_ = 0;
    long windowManager_ = 0;
    QString display_;
    QString folder_;   // openbox's configuration and cache folders, and its ready signal
};

// The visible top-level windows, each as its title and the texts it shows, one a line.
QString OnScreen();
// Everything a window shows: its title, labels, buttons and edits (mnemonic '&' removed).
QStringList TextsOf(const QWidget& window);

// Processes events until `done` holds or the bound runs out; false then.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds bound = Bound);
// The same, and when the bound runs out the test fails naming `what` it waited for, how long, and
// what was on the screen.
bool WaitFor(const QString& what, const std::function<bool()>& done, std::chrono::milliseconds bound = Bound);
// How a bound reads in a failure ("60 s").
QString Seconds(std::chrono::milliseconds bound);

// A tap of the finger on `widget` at `at` (its own coordinates; its centre by default): press and
// release through the window system, so a window blocked by a modal one ignores it.
void Tap(QWidget& widget, QPoint at = QPoint(-1, -1));
// A tap on a field about to be typed into: true once the field has the focus (its window active,
// so the keys reach it); the test fails naming the field when the bound runs out.
bool TapToType(QWidget& field);
// Press on `from` at `fromAt`, move and let go on `to` at `toAt` (each in its widget's coordinates):
// a real drag by the X server's own pointer, its later steps made while the drag's own loop runs.
// `whileDragging` runs once from that loop, just before the finger lets go.
void Drag(QWidget& from, QPoint fromAt, QWidget& to, QPoint toAt, const std::function<void()>& whileDragging = {});
// Opens the combo by a tap (on its arrow when it can be typed into) and taps the item with this
// text in its list.
void Choose(QComboBox& combo, const QString& text);

// Answers the modal windows of a flow in the order they appear. Each answer waits for the window
// on top of the modal stack to show `text` and to be active (the window manager gave it the
// focus), then acts on it from the event loop while its modal loop runs.
class Answers {
public:
    Answers();
    ~Answers();
    Answers(const Answers&) = delete;
    Answers& operator=(const Answers&) = delete;

    // The next modal window showing `text`: its button `button` is tapped.
    void Press(const QString& text, const QString& button);
    // The next modal window showing `text` is handed to `act` (which may run further modal
    // windows of its own; it runs inside this window's modal loop).
    void Then(const QString& text, std::function<void(QWidget&)> act);
    // Processes events until every answer given so far was used; fails the test otherwise.
    bool Done(std::chrono::milliseconds bound = Bound);
    bool Pending() const { return !queue_.empty(); }

private:
    struct Answer {
        QString text;
        std::function<void(QWidget&)> act;
        std::chrono::steady_clock::time_point due;
    };
    void tick();
    void giveUp(const QString& why);

    std::deque<Answer> queue_;
    std::unique_ptr<QTimer> timer_;
    QPointer<QWidget> unexpected_;        // a modal window no answer wanted, and since when
    std::chrono::steady_clock::time_point unexpectedSince_;
    QList<QPointer<QWidget>> acting_;     // windows whose answer is acting on them now
    int acts_ = 0;                        // answers' acts running now (one inside another's loop)
};

// Touch-only mode: while a TouchOnly lives, the flow may only tap. Every key event that comes
// through the window system (a real key, or a key clicked with QTest on a widget or a window) is
// dropped, and the test fails naming the key and the widget it was for. What the program sends
// itself (an on-screen key's Tab, which moves the focus on) still passes.
// Make it a member of a flow's fixture to run the whole flow touch-only:
//     class MyFlow : public ::testing::Test { ... TouchOnly touchOnly; };
// or hold one in a scope of a test. Guards nest: the mode ends when the first one goes.
class TouchOnly {
public:
    TouchOnly();
    ~TouchOnly();
    TouchOnly(const TouchOnly&) = delete;
    TouchOnly& operator=(const TouchOnly&) = delete;

private:
    std::unique_ptr<QObject> filter_;
};

// Taps the keys of an on-screen keyboard that type `text` (letters ignoring case); the test
// fails for a character no key types.
void TypeOn(platform::TTouchKeyboard& keyboard, const QString& text);

// Closes every visible modal window (the end of a flow that went wrong).
void CloseModalWindows();

} // namespace desktop
