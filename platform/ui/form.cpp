#include "platform/ui/form.h"

#include "platform/ui/buttons.h"

#include "platform/ui/application.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <xcb/xcb.h>

namespace platform {

TForm::TForm(QWidget* parent) : QDialog(parent)
{
    setProperty("modalResult", mrNone);
}

TForm::~TForm()
{
    if (auto* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

void TForm::SetModalResult(int result)
{
    modalResult_ = result;
    setProperty("modalResult", result);
    if (result != mrNone && (inModal_ || isVisible()) && !closing_)
        closeWith(result);
}

int TForm::exec()
{
    // A modal showing however it was started: the dialog service runs a box of the program's own
    // look by exec(), and its buttons and a remote close must end it as they end ShowModal.
    const bool outer = inModal_;
    if (!outer) {
        modalResult_ = mrNone;
        setProperty("modalResult", mrNone);
    }
    inModal_ = true;
    const int result = QDialog::exec();
    inModal_ = outer;
    return result;
}

int TForm::ShowModal()
{
    modalResult_ = mrNone;
    setProperty("modalResult", mrNone);
    inModal_ = true;
    activatedThisShow_ = false;
    DoActivate();                       // the activation hooks run before the modal showing
    int result = modalResult_;
    if (result == mrNone)               // not already closed by its activation
        result = dialogs().showModal(*this);
    inModal_ = false;
    activatedThisShow_ = isVisible() && activatedThisShow_;
    modalResult_ = result;
    setProperty("modalResult", result);
    return result;
}

bool TForm::Close()
{
    if (inModal_)
        return closeWith(modalResult_ != mrNone ? modalResult_ : mrCancel);
    return closeWith(modalResult_);
}

void TForm::Show()
{
    show();
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
        raise();
        activateWindow();
    }
}

QSize SizeOnScreen(QSize wanted, QSize minimum, QSize room, QSize frame)
{
    const QSize fits = (room - frame).boundedTo(wanted);
    return fits.expandedTo(minimum);
}

void TForm::FitToScreen(QSize wanted)
{
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s)
        return;
    // the manager's frame once it has framed the form; before, room for its title bar
    const QSize frame = (frameGeometry().size() - size()).expandedTo(QSize(0, TitleBarRoom));
    resize(SizeOnScreen(wanted, minimumSize(), s->availableGeometry().size(), frame));
}

bool TForm::closeWith(int result)
{
    if (closing_)
        return false;
    closing_ = true;
    bool canClose = false;
    Dispatch(this, [&] { canClose = FormCloseQuery(); });
    if (!canClose) {
        modalResult_ = mrNone;
        setProperty("modalResult", mrNone);
        closing_ = false;
        return false;
    }
    modalResult_ = result;
    Dispatch(this, [this] { FormClose(); });
    setProperty("modalResult", modalResult_);
    QDialog::done(modalResult_);       // hides the form and ends a running modal loop
    closing_ = false;
    return true;
}

void TForm::done(int r)
{
    if (closing_)
        QDialog::done(r);
    else
        closeWith(r);
}

void TForm::accept() { done(mrOk); }
void TForm::reject() { Close(); }

void TForm::DoActivate()
{
    activatedThisShow_ = true;
    deactivated_ = false;
    if (!everActivated_) {
        everActivated_ = true;
        // Every window is used on a touch screen.
        ApplyTouchSizes(this);
        Dispatch(this, [this] { FormFirstActivate(); });
    }
    Dispatch(this, [this] { FormActivate(); });
}

namespace {

// A window without a close box says so in the X11 window manager's own hints as well: Qt leaves
// the manager every function of a window that asks for none besides its title, and the manager
// then draws its close box. Some managers keep closing allowed whatever a window asks (the close
// box sits in the title bar), so the window is framed without a title bar: no box to tap.
// Elsewhere the flags are enough.
void TellManagerNoCloseBox(QWidget& w)
{
    if (!w.isWindow())
        return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t* c = x11->connection();
    static const char name[] = "_MOTIF_WM_HINTS";
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
    if (!atom)
        return;
    enum : uint32_t { Functions = 1, Decorations = 2 };                       // which fields count
    enum : uint32_t { FuncResize = 2, FuncMove = 4 };
    enum : uint32_t { DecorBorder = 2 };
    const uint32_t hints[5] = {Functions | Decorations, FuncMove | FuncResize, DecorBorder, 0, 0};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(w.winId()), atom->atom, atom->atom, 32, 5, hints);
    xcb_flush(c);
    free(atom);
}

} // namespace

void TForm::SetNoCloseBox()
{
    noCloseBox_ = true;
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | (windowFlags() & Qt::WindowStaysOnTopHint));
}

bool TForm::event(QEvent* e)
{
    switch (e->type()) {
    case QEvent::Show:
        // before the window is mapped: the manager reads the hints when it takes the window
        if (noCloseBox_)
            TellManagerNoCloseBox(*this);
        break;
    case QEvent::WindowActivate:
        if (!isVisible())
            break;
        if (!activatedThisShow_) {
            DoActivate();
        } else if (deactivated_) {
            deactivated_ = false;
            Dispatch(this, [this] { FormReactivate(); });
        }
        break;
    case QEvent::WindowDeactivate:
        deactivated_ = true;
        break;
    default:
        break;
    }
    return QDialog::event(e);
}

void TForm::closeEvent(QCloseEvent* e)
{
    if (closing_) {
        e->accept();
        return;
    }
    e->ignore();          // Close() hides the form itself when it may close
    Close();
}

void TForm::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    Dispatch(this, [this] { FormShow(); });
    if (KeyPreview)
        qApp->installEventFilter(this);
    // Without a window manager no activation comes: the showing itself counts as one.
    if (!activatedThisShow_ && !activateQueued_) {
        activateQueued_ = true;
        QTimer::singleShot(0, this, [this] {
            activateQueued_ = false;
            if (isVisible() && !activatedThisShow_)
                DoActivate();
        });
    }
}

void TForm::hideEvent(QHideEvent* e)
{
    QDialog::hideEvent(e);
    activatedThisShow_ = false;
    qApp->removeEventFilter(this);
    Dispatch(this, [this] { FormHide(); });
}

void TForm::keyPressEvent(QKeyEvent* e)
{
    // As in the design, Escape does not close a form.
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool TForm::eventFilter(QObject* watched, QEvent* e)
{
    if (KeyPreview && e->type() == QEvent::KeyPress && watched->isWidgetType()
        && static_cast<QWidget*>(watched)->window() == this
        && (watched == QApplication::focusWidget() || (!QApplication::focusWidget() && watched == this))) {
        auto* k = static_cast<QKeyEvent*>(e);
        int key = k->key();
        Dispatch(this, [&] { FormKeyDown(key, k->modifiers()); });
        if (key == 0)
            return true;       // swallowed
    }
    return QDialog::eventFilter(watched, e);
}

} // namespace platform
