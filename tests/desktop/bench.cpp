#include "tests/desktop/bench.h"
#include "tests/desktop/pointer.h"

#include "platform/ui/buttons.h"
#include "platform/ui/touchkeyboard.h"
#include "tests/support/touchkeys.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QDrag>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QTextDocumentFragment>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace desktop {
namespace {

using Clock = std::chrono::steady_clock;

// A child process started from `argv` with these variables added to the environment, its output
// in `log`; 0 when it could not be started.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv, const QString& log)
{
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // The variables given replace those of the same name.
    std::vector<std::string> envText = extraEnv;
    for (char** e = environ; *e; ++e) {
        const std::string var(*e);
        const std::string name = var.substr(0, var.find('=') + 1);
        if (std::none_of(extraEnv.begin(), extraEnv.end(), [&](const std::string& x) { return x.rfind(name, 0) == 0; }))
            envText.push_back(var);
    }
    std::vector<char*> env;
    for (auto& e : envText)
        env.push_back(e.data());
    env.push_back(nullptr);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    const QByteArray logPath = QFile::encodeName(log);
    posix_spawn_file_actions_addopen(&files, 1, logPath.constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &files, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&files);
    return rc == 0 ? pid : 0;
}

void stop(long pid)
{
    if (pid <= 0)
        return;
    ::kill(pid_t(pid), SIGTERM);
    ::waitpid(pid_t(pid), nullptr, 0);
}

bool ended(long pid)
{
    return ::waitpid(pid_t(pid), nullptr, WNOHANG) == pid_t(pid);
}

QString lastLines(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QStringList lines = QString::fromLocal8Bit(f.readAll()).trimmed().split('\n');
    return lines.mid(std::max<qsizetype>(0, lines.size() - 5)).join(QStringLiteral("\n    "));
}

// Waits (bounded) until `fd` can be read; false when the bound ran out or `pid` ended first.
bool readable(int fd, long pid)
{
    const auto due = Clock::now() + Bound;
    while (Clock::now() < due) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) > 0 && (p.revents & POLLIN))
            return true;
        if (ended(pid))
            return false;
    }
    return false;
}

QString plain(QString text)
{
    if (Qt::mightBeRichText(text))
        text = QTextDocumentFragment::fromHtml(text).toPlainText();
    // A mnemonic's '&' is not shown; "&&" shows one.
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove('&');
    text.replace(QChar(1), QChar('&'));
    return text;
}

bool shows(const QWidget& window, const QString& text)
{
    for (const QString& t : TextsOf(window))
        if (t.contains(text))
            return true;
    return false;
}

QPoint inWindow(QWidget& widget, QPoint at)
{
    if (at == QPoint(-1, -1))
        at = widget.rect().center();
    return widget.mapTo(widget.window(), at);
}

// Drops the key events that come through the window system (a key clicked with QTest on a widget
// comes as such too) and fails the test once for each key pressed. The program's own key events
// (an on-screen key's Tab) are not spontaneous and pass. A shortcut is checked before its key:
// the window system's check is refused silently (accepting it keeps the shortcut map out, and the
// key itself is told), and a shortcut that acts all the same (QTest's check on a widget) is
// refused and told.
class KeyRefusal : public QObject {
public:
    static constexpr const char* Name = "desktop-touch-only";
    explicit KeyRefusal(QObject* app) : QObject(app) { setObjectName(QLatin1String(Name)); }

protected:
    bool eventFilter(QObject* to, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::ShortcutOverride:
        case QEvent::KeyRelease:
            if (!e->spontaneous())
                return false;
            e->accept();
            return true;
        case QEvent::KeyPress: {
            if (!e->spontaneous())
                return false;
            const auto* key = static_cast<QKeyEvent*>(e);
            refuse(QKeySequence(key->keyCombination()), to);
            return true;
        }
        case QEvent::Shortcut:
            refuse(static_cast<QShortcutEvent*>(e)->key(), to);
            return true;
        default:
            return false;
        }
    }

private:
    static void refuse(const QKeySequence& key, QObject* to)
    {
        const QWidget* w = qobject_cast<QWidget*>(to) ? static_cast<QWidget*>(to) : QApplication::focusWidget();
        const QString where = w ? QString::fromLatin1(w->metaObject()->className()) + ' ' + w->objectName()
                                      + QStringLiteral(" in the window \"") + w->window()->windowTitle() + '"'
                                : QString::fromLatin1(to->metaObject()->className());
        ADD_FAILURE() << "touch-only: the key " << key.toString().toStdString() << " was sent to " << where.toStdString()
                      << "; a flow in touch-only mode types on the on-screen keys only\nOn the screen:\n"
                      << OnScreen().toStdString();
    }
};

// Where the program last saw the pointer move (the moves a drag's own loop takes are not seen).
class PointerWatch : public QObject {
public:
    PointerWatch() { qApp->installEventFilter(this); }
    QPoint last{-1, -1};

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::MouseMove && e->spontaneous())
            last = static_cast<QMouseEvent*>(e)->globalPosition().toPoint();
        return false;
    }
};

QWindow* windowOf(QWidget& widget)
{
    QWindow* w = widget.window()->windowHandle();
    EXPECT_TRUE(w) << "no native window for " << widget.objectName().toStdString();
    return w;
}

} // namespace

// ---- the X session ------------------------------------------------------------------------------

std::unique_ptr<XSession> XSession::Start(QString& whyNot)
{
    std::unique_ptr<XSession> s(new XSession);
    char folder[] = "/tmp/raceday-desktop.XXXXXX";
    if (!::mkdtemp(folder)) {
        whyNot = QStringLiteral("no temporary folder: ") + QString::fromLocal8Bit(std::strerror(errno));
        return nullptr;
    }
    s->folder_ = QString::fromLocal8Bit(folder);
    const QString xLog = s->folder_ + QStringLiteral("/xvfb.log");
    const QString wmLog = s->folder_ + QStringLiteral("/openbox.log");

    // Xvfb picks a free display number itself and writes it to the pipe when it is ready.
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) {
        whyNot = QStringLiteral("no pipe: ") + QString::fromLocal8Bit(std::strerror(errno));
        return nullptr;
    }
    ::fcntl(ready[1], F_SETFD, 0);   // Xvfb inherits the writing end
    s->xServer_ = spawn({"Xvfb", "-displayfd", std::to_string(ready[1]), "-screen", "0", "1600x1000x24", "-nolisten",
                         "tcp", "-noreset"},
                        {}, xLog);
    ::close(ready[1]);
    // The number ends with a line feed; the pipe stays open until that came, or Xvfb fails
    // writing it.
    QByteArray line;
    while (s->xServer_ && !line.contains('\n') && readable(ready[0], s->xServer_)) {
        char buf[32];
        const ssize_t n = ::read(ready[0], buf, sizeof buf);
        if (n <= 0)
            break;
        line.append(buf, int(n));
    }
    ::close(ready[0]);
    const QByteArray number = line.contains('\n') ? line.trimmed() : QByteArray();
    if (number.isEmpty()) {
        whyNot = s->xServer_ ? QStringLiteral("the X server (Xvfb) did not start within ") + Seconds(Bound) + QStringLiteral(":\n    ") + lastLines(xLog)
                             : QStringLiteral("the X server (Xvfb) cannot be run: is it installed (scripts/setup)?");
        return nullptr;
    }
    s->display_ = QStringLiteral(":") + QString::fromLatin1(number);

    // openbox runs its start-up command once it manages the screen: it says so through a FIFO.
    const QString fifo = s->folder_ + QStringLiteral("/wm-ready");
    const QByteArray fifoPath = QFile::encodeName(fifo);
    ::mkfifo(fifoPath.constData(), 0600);
    const int wmReady = ::open(fifoPath.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    const std::string display = "DISPLAY=" + s->display_.toStdString();
    s->windowManager_ = spawn({"openbox", "--sm-disable", "--startup", "sh -c 'echo ready > " + fifoPath.toStdString() + "'"},
                              {display, "XDG_CONFIG_HOME=" + s->folder_.toStdString() + "/config",
                               "XDG_CACHE_HOME=" + s->folder_.toStdString() + "/cache"},
                              wmLog);
    const bool wmUp = wmReady >= 0 && s->windowManager_ && readable(wmReady, s->windowManager_);
    if (wmReady >= 0)
        ::close(wmReady);
    if (!wmUp) {
        whyNot = s->windowManager_ ? QStringLiteral("the window manager (openbox) did not start within ") + Seconds(Bound) + QStringLiteral(" on ") + s->display_
                                         + QStringLiteral(":\n    ") + lastLines(wmLog)
                                   : QStringLiteral("the window manager (openbox) cannot be run: is it installed (scripts/setup)?");
        return nullptr;
    }
    ::setenv("DISPLAY", s->display_.toLocal8Bit().constData(), 1);
    return s;
}

XSession::~XSession()
{
    stop(windowManager_);
    stop(xServer_);
    if (!folder_.isEmpty())
        QDir(folder_).removeRecursively();
}

// ---- what is on the screen ----------------------------------------------------------------------

QStringList TextsOf(const QWidget& window)
{
    QStringList out;
    if (!window.windowTitle().isEmpty())
        out << window.windowTitle();
    for (const QWidget* w : window.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&window))
            continue;
        QString t;
        if (auto* l = qobject_cast<const QLabel*>(w))
            t = l->textFormat() == Qt::RichText ? QTextDocumentFragment::fromHtml(l->text()).toPlainText() : l->text();
        else if (auto* b = qobject_cast<const QAbstractButton*>(w))
            t = b->text();
        else if (auto* e = qobject_cast<const QLineEdit*>(w))
            t = e->text();
        t = plain(t).trimmed();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

QString OnScreen()
{
    QStringList lines;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible())
            continue;
        QString line = QStringLiteral("  [") + w->metaObject()->className() + QStringLiteral(" ") + w->objectName()
                       + (w->isActiveWindow() ? QStringLiteral(", active") : QString())
                       + (w == QApplication::activeModalWidget() ? QStringLiteral(", modal on top") : QString())
                       + QStringLiteral("] ");
        QStringList texts = TextsOf(*w);
        if (texts.size() > 25)
            texts = texts.mid(0, 25) << QStringLiteral("...");
        lines << line + texts.join(QStringLiteral(" | ")).replace('\n', ' ');
    }
    return lines.isEmpty() ? QStringLiteral("  (nothing)") : lines.join('\n');
}

// ---- waiting and touching -----------------------------------------------------------------------

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds bound)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(bound, &loop, &QEventLoop::quit);
    check.start(10);
    loop.exec();
    return done();
}

bool WaitFor(const QString& what, const std::function<bool()>& done, std::chrono::milliseconds bound)
{
    if (WaitUntil(done, bound))
        return true;
    ADD_FAILURE() << "waited " << Seconds(bound).toStdString() << " for " << what.toStdString() << "\nOn the screen:\n"
                  << OnScreen().toStdString();
    return false;
}

QString Seconds(std::chrono::milliseconds bound)
{
    return QString::number(double(bound.count()) / 1000.0) + QStringLiteral(" s");
}

void Tap(QWidget& widget, QPoint at)
{
    const QPoint p = inWindow(widget, at);
    QPointer<QWindow> w = windowOf(widget);
    if (!w)
        return;
    QTest::mousePress(w, Qt::LeftButton, {}, p);
    if (w)   // the press may have run a whole modal flow, and closed the window
        QTest::mouseRelease(w, Qt::LeftButton, {}, p);
}

bool TapToType(QWidget& field)
{
    Tap(field);
    QPointer<QWidget> f(&field);
    return WaitFor(QStringLiteral("the focus on ") + field.objectName(), [f] { return f && f->hasFocus(); });
}

void Drag(QWidget& from, QPoint fromAt, QWidget& to, QPoint toAt, const std::function<void()>& whileDragging)
{
    RealPointer pointer;
    if (!pointer.Ready()) {
        ADD_FAILURE() << "no pointer to drag with: " << pointer.WhyNot().toStdString();
        return;
    }
    const QPoint start = from.mapToGlobal(fromAt == QPoint(-1, -1) ? from.rect().center() : fromAt);
    const QPoint end = to.mapToGlobal(toAt == QPoint(-1, -1) ? to.rect().center() : toAt);
    // The drag runs a loop of its own, inside the one that waits here: seen from the steps, one
    // level deeper. (Its QDrag object may outlive it, kept by the window system's drop protocol.)
    const int waiting = QThread::currentThread()->loopLevel() + 1;
    auto dragRuns = [waiting] { return QThread::currentThread()->loopLevel() > waiting; };
    PointerWatch seen;

    pointer.MoveTo(start);
    pointer.Press();
    if (!WaitUntil([] { return QGuiApplication::mouseButtons().testFlag(Qt::LeftButton); })) {
        ADD_FAILURE() << "the press did not come\n" << OnScreen().toStdString();
        pointer.Release();
        return;
    }
    // The finger moves a few pixels a step. Once the drag runs its own loop, these steps come from
    // there; the finger lets go at the end, when the drag runs (or, should none have begun, once
    // the program has seen the finger there).
    QPoint at = start;
    bool released = false;
    QTimer steps;
    QObject::connect(&steps, &QTimer::timeout, [&] {
        if (released)
            return;
        if (at != end) {
            const QPoint left = end - at;
            at += left / std::max(1, std::max(std::abs(left.x()), std::abs(left.y())) / 8);
            pointer.MoveTo(at);
            return;
        }
        const bool dragging = dragRuns();
        if (!dragging && seen.last != end)
            return;
        if (dragging && whileDragging)
            whileDragging();
        pointer.Release();
        released = true;
    });
    // A drag that the release did not end is given up (from inside its loop), so the flow goes on
    // and fails.
    bool gaveUp = false;
    QTimer::singleShot(Bound, &steps, [&] {
        ADD_FAILURE() << "the drag did not end on release\n" << OnScreen().toStdString();
        gaveUp = true;
        if (!released)
            pointer.Release();
        released = true;
        QDrag::cancel();
    });
    steps.start(10);
    WaitUntil([&] {
        return gaveUp || (released && !QGuiApplication::mouseButtons().testFlag(Qt::LeftButton) && !dragRuns());
    }, 2 * Bound);
}

void Choose(QComboBox& combo, const QString& text)
{
    const int index = combo.findText(text);
    ASSERT_GE(index, 0) << "no item " << text.toStdString() << " in " << combo.objectName().toStdString();
    // an editable list opens by its arrow (a tap on its text puts the cursor there)
    Tap(combo, combo.isEditable() ? QPoint(combo.width() - 8, combo.height() / 2) : QPoint(-1, -1));
    QAbstractItemView* list = combo.view();
    ASSERT_TRUE(WaitUntil([&] { return list->isVisible() && list->window()->isVisible(); }))
        << "the list of " << combo.objectName().toStdString() << " did not open\n" << OnScreen().toStdString();
    const QModelIndex item = combo.model()->index(index, combo.modelColumn(), combo.rootModelIndex());
    list->scrollTo(item);
    const QPoint at = list->visualRect(item).center();
    // The finger comes to the item first: a list opened by a press ignores a release that
    // follows without movement.
    QWidget& viewport = *list->viewport();
    if (QWindow* w = windowOf(viewport))
        QTest::mouseMove(w, inWindow(viewport, at));
    Tap(viewport, at);
    EXPECT_TRUE(WaitUntil([&] { return !list->isVisible(); }))
        << "the list of " << combo.objectName().toStdString() << " stayed open\n" << OnScreen().toStdString();
    EXPECT_EQ(combo.currentText(), text);
}

TouchOnly::TouchOnly()
{
    if (!qApp->findChild<QObject*>(QLatin1String(KeyRefusal::Name), Qt::FindDirectChildrenOnly)) {
        filter_ = std::make_unique<KeyRefusal>(qApp);
        qApp->installEventFilter(filter_.get());
    }
}

TouchOnly::~TouchOnly() = default;   // the filter leaves the application as it goes

void TypeOn(platform::TTouchKeyboard& keyboard, const QString& text)
{
    for (const QChar c : text) {
        const int key = testsupport::KeyTyping(keyboard, c);
        ASSERT_GE(key, 0) << "no key types '" << QString(c).toStdString() << "'\n" << OnScreen().toStdString();
        Tap(*keyboard.KeyButton(key));
    }
}

void CloseModalWindows()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && (w->isModal() || w->windowModality() != Qt::NonModal))
            w->hide();   // ends its modal loop
}

// ---- answers ------------------------------------------------------------------------------------

Answers::Answers() : timer_(std::make_unique<QTimer>())
{
    QObject::connect(timer_.get(), &QTimer::timeout, [this] { tick(); });
    timer_->start(20);
}

Answers::~Answers() = default;

void Answers::Press(const QString& text, const QString& button)
{
    Then(text, [text, button](QWidget& w) {
        for (QAbstractButton* b : w.findChildren<QAbstractButton*>())
            if (b->isVisible() && plain(b->text()) == button) {
                Tap(*b);
                return;
            }
        ADD_FAILURE() << "no button " << button.toStdString() << " on the window showing " << text.toStdString()
                      << "\n" << OnScreen().toStdString();
        w.hide();
    });
}

void Answers::Then(const QString& text, std::function<void(QWidget&)> act)
{
    queue_.push_back({text, std::move(act), Clock::now() + Bound});
}

bool Answers::Done(std::chrono::milliseconds bound)
{
    // The flow goes on once each answer has acted: a notice, which holds up nothing, is on the
    // screen until then. Inside an answer's act only the answers are waited for (that act is one).
    const bool outermost = acts_ == 0;
    const auto used = [this, outermost] {
        acting_.removeIf([](const QPointer<QWidget>& w) { return !w; });
        return queue_.empty() && (!outermost || acting_.isEmpty());
    };
    if (WaitUntil(used, bound))
        return true;
    if (queue_.empty()) {
        giveUp(QStringLiteral("an answer still acting"));
        return false;
    }
    giveUp(QStringLiteral("still waiting for a window showing \"") + queue_.front().text + QStringLiteral("\""));
    return false;
}

void Answers::tick()
{
    acting_.removeIf([](const QPointer<QWidget>& w) { return !w; });
    QWidget* top = QApplication::activeModalWidget();
    // A window whose answer is still acting is left to it. Once its answer is done, a window that
    // stays open (or shows again) is like any other: answered when expected, else timed out.
    const bool ours = top && acting_.contains(top);
    if (!queue_.empty()) {
        Answer& next = queue_.front();
        if (top && !ours && top->isVisible() && top->isActiveWindow() && shows(*top, next.text)) {
            auto act = std::move(next.act);
            std::fprintf(stderr, "bench: answering the window showing \"%s\"\n", qPrintable(next.text));
            queue_.pop_front();
            if (!queue_.empty())
                queue_.front().due = Clock::now() + Bound;
            QPointer<QWidget> window(top);
            acting_ << window;
            QTimer::singleShot(0, top, [this, act = std::move(act), window] {
                ++acts_;
                if (window)
                    act(*window);
                --acts_;
                acting_.removeAll(window);
            });
        } else if (Clock::now() > next.due) {
            giveUp(QStringLiteral("no active window showing \"") + next.text + QStringLiteral("\" came within ") + Seconds(Bound));
        }
        return;
    }
    // Nothing expected: a modal window that no one answers would hold the flow for ever.
    if (!top || ours) {
        unexpected_ = nullptr;
    } else if (top != unexpected_) {
        unexpected_ = top;
        unexpectedSince_ = Clock::now();
    } else if (Clock::now() - unexpectedSince_ > Bound) {
        unexpected_ = nullptr;
        giveUp(QStringLiteral("a window no answer expected stayed open for ") + Seconds(Bound));
    }
}

void Answers::giveUp(const QString& why)
{
    ADD_FAILURE() << why.toStdString() << "\nOn the screen:\n" << OnScreen().toStdString();
    queue_.clear();
    CloseModalWindows();
}

} // namespace desktop
