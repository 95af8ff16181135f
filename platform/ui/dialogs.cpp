#include "platform/ui/dialogs.h"
#include "platform/ui/htmlabel.h"

#include "platform/ui/buttons.h"
#include "platform/ui/inputbox.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QAbstractButton>
#include <QMessageBox>
#include <QPointer>
#include <QVariant>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace platform {
namespace {

struct ButtonMap {
    int button;
    QMessageBox::StandardButton qt;
    int result;
};
constexpr ButtonMap kButtons[] = {
    {mbYes, QMessageBox::Yes, mrYes},       {mbNo, QMessageBox::No, mrNo},
    {mbOK, QMessageBox::Ok, mrOk},          {mbCancel, QMessageBox::Cancel, mrCancel},
    {mbAbort, QMessageBox::Abort, mrAbort}, {mbRetry, QMessageBox::Retry, mrRetry},
    {mbIgnore, QMessageBox::Ignore, mrIgnore}, {mbAll, QMessageBox::YesToAll, mrAll},
};

int firstResult(int buttons)
{
    for (const auto& b : kButtons)
        if (buttons & b.button)
            return b.result;
    return mrOk;
}

constexpr int kMinTouchButtonWidth = 88;

bool nonInteractive() { return qEnvironmentVariableIntValue("RACEDAY_NONINTERACTIVE") != 0; }

// A box belongs to the window the officer is looking at and comes above it, also above a window
// that stays on top (the duty form): a box hidden behind it looks like a hang.
QWidget* boxOwner()
{
    QWidget* owner = QApplication::activeModalWidget();
    return owner ? owner : QApplication::activeWindow();
}
void keepAbove(QDialog& box)
{
    box.setWindowModality(Qt::ApplicationModal);
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

// Room of a box beside its text: the window manager's frame, the icon, the buttons and margins.
constexpr int kBoxFrameRoom = 48;
constexpr int kBoxChromeHeight = 2 * MinTouchHeight + 40;

// A box never reaches past its screen: a text taller than the screen allows scrolls inside the
// box, whose buttons stay in view.
void fitToScreen(QMessageBox& box)
{
    auto* text = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    const QScreen* screen = box.screen() ? box.screen() : QGuiApplication::primaryScreen();
    if (!text || !grid || !screen)
        return;
    const QRect avail = screen->availableGeometry();
    const int maxTextHeight = avail.height() - kBoxFrameRoom - kBoxChromeHeight;
    const int textWidth = std::min(text->sizeHint().width(), avail.width() - 2 * kBoxFrameRoom - 64);
    if (text->heightForWidth(textWidth) <= maxTextHeight && text->sizeHint().height() <= maxTextHeight)
        return;
    const int index = grid->indexOf(text);
    if (index < 0)
        return;
    int row = 0, col = 0, rowSpan = 1, colSpan = 1;
    grid->getItemPosition(index, &row, &col, &rowSpan, &colSpan);
    grid->removeWidget(text);
    auto* scroll = new QScrollArea(&box);
    scroll->setObjectName(QStringLiteral("MsgScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    text->setWordWrap(true);
    scroll->setWidget(text);
    SetTouchScrollBars(*scroll);
    scroll->setFixedSize(textWidth + MinTouchScrollBar + 8, maxTextHeight);
    grid->addWidget(scroll, row, col, rowSpan, colSpan);
}

// A box as every one is shown: above every window, modal, its text in the labels' HTML dialect,
// touch-sized buttons, never past its screen.
void setUp(QMessageBox& box, const QString& text, DlgType type, int buttons, const QString& caption)
{
    keepAbove(box);
    // The system's texts are in the HTML dialect of its labels; never Qt's guess at rich text,
    // which a "<" in a helm's name would turn into markup.
    box.setTextFormat(Qt::RichText);
    box.setText(HtmlToQt(text));
    box.setWindowTitle(caption.isEmpty() ? QApplication::applicationName() : caption);
    switch (type) {
    case DlgType::Warning: box.setIcon(QMessageBox::Warning); break;
    case DlgType::Error: box.setIcon(QMessageBox::Critical); break;
    case DlgType::Information: box.setIcon(QMessageBox::Information); break;
    case DlgType::Confirmation: box.setIcon(QMessageBox::Question); break;
    case DlgType::Custom: break;
    }
    QMessageBox::StandardButtons qtButtons;
    for (const auto& b : kButtons)
        if (buttons & b.button)
            qtButtons |= b.qt;
    box.setStandardButtons(qtButtons ? qtButtons : QMessageBox::Ok);
    // A finger must hit them on a touch screen.
    for (QAbstractButton* b : box.buttons())
        b->setMinimumSize(kMinTouchButtonWidth, MinTouchHeight);
    fitToScreen(box);
}

// Message boxes are real Qt boxes. With RACEDAY_NONINTERACTIVE=1 (unattended runs) each box is
// written to standard error and answered with its first button.
class QtDialogService final : public DialogService {
public:
    int messageDlg(const QString& text, DlgType type, int buttons, const QString& caption) override
    {
        if (nonInteractive()) {
            std::fprintf(stderr, "[message box] %s\n", qPrintable(text));
            return firstResult(buttons);
        }
        QMessageBox box(boxOwner());
        setUp(box, text, type, buttons, caption);
        const int chosen = box.exec();
        for (const auto& b : kButtons)
            if (chosen == b.qt)
                return b.result;
        return mrCancel;
    }

    void notice(const QString& text, DlgType type) override
    {
        if (nonInteractive()) {
            std::fprintf(stderr, "[message box] %s\n", qPrintable(text));
            return;
        }
        // No loop of its own, and no window that owns it: the box stays when the window that was
        // in front closes, and goes with its OK.
        auto* box = new QMessageBox();
        box->setAttribute(Qt::WA_DeleteOnClose);
        setUp(*box, text, type, mbOK, QString());
        box->show();
        notices_.erase(std::remove_if(notices_.begin(), notices_.end(), [](const QPointer<QMessageBox>& b) { return !b; }),
                       notices_.end());
        notices_.emplace_back(box);
    }

    int showModal(QWidget& form) override
    {
        keepNoticesAnswerable(form);
        struct GiveBack {
            QtDialogService& service;
            QWidget& form;
            ~GiveBack() { service.releaseNotices(form); }
        } giveBack{*this, form};
        if (auto* dialog = qobject_cast<QDialog*>(&form))
            return dialog->exec();
        // A plain widget: modal until it hides; its result is the "modalResult" property.
        QPointer<QWidget> guard(&form);
        form.setWindowModality(Qt::ApplicationModal);
        // A modal form opened over a window that stays on top must stay on top too, or it opens
        // behind it where no one sees it.
        if (QWidget* over = QApplication::activeWindow();
            over && over != &form && over->windowFlags().testFlag(Qt::WindowStaysOnTopHint)
            && !form.windowFlags().testFlag(Qt::WindowStaysOnTopHint))
            form.setWindowFlag(Qt::WindowStaysOnTopHint, true);
        form.show();
        QEventLoop loop;
        while (guard && guard->isVisible())
            loop.processEvents(QEventLoop::WaitForMoreEvents);
        return guard ? guard->property("modalResult").toInt() : mrCancel;
    }

    int customMessageDlg(QWidget& box, const QString& text, DlgType type, int buttons) override
    {
        if (nonInteractive())
            return messageDlg(text, type, buttons, QString());
        return showModal(box);
    }

    bool inputQuery(const QString& caption, const QString& prompt, QString& value, bool masked) override
    {
        if (nonInteractive())
            return false;
        // the station has no keyboard: the box brings its own keys
        TTouchInputBox box(caption, prompt, masked, boxOwner());
        keepAbove(box);
        box.Edit->setText(value);
        if (box.exec() != QDialog::Accepted)
            return false;
        value = box.Edit->text();
        return true;
    }

private:
    // A modal window opened while a notice is on the screen would take every tap from it, and the
    // notice could not be closed by its own OK until that window had gone. Once the window shows,
    // each notice still open is made its box: above it, taking the taps until its OK, after which
    // the window goes on.
    void keepNoticesAnswerable(QWidget& form)
    {
        QPointer<QWidget> window(&form);
        QMetaObject::invokeMethod(
            &form,
            [this, window] {
                for (const QPointer<QMessageBox>& box : notices_) {
                    if (!window || !window->isVisible() || !box || !box->isVisible() || box->parentWidget() == window)
                        continue;
                    const QPoint at = box->pos();
                    box->setParent(window, box->windowFlags());
                    box->move(at);
                    box->show();
                    box->raise();
                    box->activateWindow();
                    // Once its OK is tapped the window goes on in front: the window manager does
                    // not always hand the focus back to it by itself.
                    QObject::connect(box, &QDialog::finished, window, [window] {
                        if (window && window->isVisible() && QApplication::activeModalWidget() == window) {
                            window->raise();
                            window->activateWindow();
                        }
                    });
                }
            },
            Qt::QueuedConnection);
    }

    // The window closed with a notice of its own still open (closed by the program): the notice
    // stays on the screen, owned by no window, until its OK.
    void releaseNotices(QWidget& form)
    {
        for (const QPointer<QMessageBox>& box : notices_) {
            if (!box || box->parentWidget() != &form)
                continue;
            const bool shown = box->isVisible();
            const QPoint at = box->pos();
            box->setParent(nullptr, box->windowFlags());
            box->move(at);
            if (shown)
                box->show();
        }
    }

    std::vector<QPointer<QMessageBox>> notices_;
};

QtDialogService& realService()
{
    static QtDialogService s;
    return s;
}

DialogService* installed = nullptr;

} // namespace

DialogService& dialogs() { return installed ? *installed : realService(); }
void setDialogService(DialogService* service) { installed = service; }

} // namespace platform
