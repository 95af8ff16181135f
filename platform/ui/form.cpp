#include "platform/ui/form.h"

#include "platform/ui/buttons.h"

#include "platform/ui/application.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTimer>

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
    if (result != mrNone && inModal_ && !closing_)
        closeWith(result);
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

bool TForm::event(QEvent* e)
{
    switch (e->type()) {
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
