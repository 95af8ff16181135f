#pragma once
#include "platform/ui/dialogs.h"

#include <QDialog>
#include <QString>

namespace platform {

// The design's form: caption, Tag, modal result, ShowModal through the dialog service (so tests
// answer it by script), close query, and activation hooks. Every hook runs through the
// exception dispatcher.
//
// Closing: Close() or setting a non-zero ModalResult while shown asks FormCloseQuery (which may
// refuse), then FormClose (which may change the modal result), then hides the form and ends its
// modal showing with that result. That holds however the form is shown: through ShowModal, run
// by the dialog service as a box of its own (customMessageDlg), exec()'d, or shown non-modally;
// so a button with a modal result closes it, and so does the program setting one from outside
// (a remote close). The result is also kept in the "modalResult" property, which the real
// dialog service reads.
//
// Activation: FormActivate runs once per showing, at the showing's first activation;
// FormFirstActivate once in the form's life, before the first FormActivate. Every later
// activation of the same showing (a message box or a form opened over it has closed, the user
// came back from another window) runs FormReactivate instead, which does nothing unless a form
// wants work on every activation; nothing asked there may bring itself back, because closing the
// question activates the form again. ShowModal activates the form itself before it is shown
// (also when a test's dialog service never shows it); a form shown non-modally counts its
// showing as activation, because without a window manager no activation would ever come.
// The size a window asking for `wanted` gets on a screen whose room (its available area) is `room`
// when the window manager adds `frame` around it (its title bar and borders): no more than the room
// leaves, never less than `minimum`.
QSize SizeOnScreen(QSize wanted, QSize minimum, QSize room, QSize frame);

class TForm : public QDialog {
    Q_OBJECT
public:
    explicit TForm(QWidget* parent = nullptr);
    ~TForm() override;

    QString Caption() const { return windowTitle(); }
    void SetCaption(const QString& caption) { setWindowTitle(caption); }
    // A dialog closed only by its own buttons: no close box. Under an X11 window manager its
    // hints say so too when it is shown, and it is framed without a title bar (where the manager
    // would put a close box whatever the hints say).
    void SetNoCloseBox();

    int Tag = 0;

    int ModalResult() const { return modalResult_; }
    void SetModalResult(int result);

    // Shows the form modally through platform::dialogs() and returns the modal result.
    int ShowModal();
    // True while a modal showing runs, whoever started it (ShowModal, the dialog service, exec).
    bool IsModal() const { return inModal_; }
    // Asks the form to close (see above). False when FormCloseQuery refused.
    bool Close();
    // Shows the form (not modal).
    void Show();
    // Gives the form `wanted` size, or less where its screen is smaller (SizeOnScreen, with the
    // frame the window manager gave it, or room for a title bar before it has framed it).
    void FitToScreen(QSize wanted);
    static constexpr int TitleBarRoom = 32;

    bool Activated() const { return everActivated_; }   // first activation has happened
    // Runs a showing's activation hooks now (the event loop does this; tests may too).
    void DoActivate();

    // Keyboard preview: the form sees key presses before its controls.
    bool KeyPreview = false;

protected:
    // Hooks for the design's form events.
    virtual bool FormCloseQuery() { return true; }   // false refuses to close
    virtual void FormClose() {}                       // may change the modal result
    virtual void FormActivate() {}
    virtual void FormFirstActivate() {}
    virtual void FormReactivate() {}
    virtual void FormShow() {}
    virtual void FormHide() {}
    // A key press seen by the form first when KeyPreview is set; `key` may be set to 0 to
    // swallow it. Qt key codes.
    virtual void FormKeyDown(int& key, Qt::KeyboardModifiers mods) {}

    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

public:
    int exec() override;
    void done(int r) override;
    void reject() override;
    void accept() override;

private:
    bool noCloseBox_ = false;
    bool closeWith(int result);
    int modalResult_ = mrNone;
    bool inModal_ = false;
    bool closing_ = false;
    bool everActivated_ = false;
    bool activatedThisShow_ = false;
    bool activateQueued_ = false;
    bool deactivated_ = false;
};

} // namespace platform
