/*
 * Builds an enlarged message box for touch screens and shows it through the program's dialog
 * service. The constructor lays the box out like a standard message box: an icon at the top left,
 * the message beside it sized to its longest line, and one 75×25 button per flag set in `buttons`,
 * each ending the dialog with its own modal result. Enlarge then enlarges the fonts, the message
 * width and the button height, and calls layOut. layOut rewraps the message to the box width,
 * centres the buttons beneath it and fixes the size. ShowBigMessageDlg runs these steps in that
 * order; the remaining functions only choose the type and the buttons.
 */
#include "course/msgdialogutils.h"
#include "platform/ui/buttons.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <algorithm>
#include <cmath>

using namespace platform;

namespace {

// Links one button flag to its caption ('&' marks the accelerator) and to the modal result its
// click returns.
struct ButtonDef {
    int button;
    const char* caption;
    int result;
};
// The table's order is the left-to-right order of the buttons, whatever order the flags were
// combined in.
constexpr ButtonDef kButtonDefs[] = {
    {mbYes, "&Yes", mrYes},       {mbNo, "&No", mrNo},          {mbOK, "OK", mrOk},
    {mbCancel, "Cancel", mrCancel}, {mbAbort, "&Abort", mrAbort}, {mbRetry, "&Retry", mrRetry},
    {mbIgnore, "&Ignore", mrIgnore}, {mbAll, "&All", mrAll},
};

constexpr int Margin = 8;
constexpr int ButtonGap = 8;
constexpr int TouchHeight = platform::MinTouchHeight;   // anything a finger hits
// A long line wraps rather than widening the box past the screen (enlarged, 1.5 times this).
constexpr int MaxMessageWidth = 500;

// Window title for each dialog type; Custom falls through to the application name.
QString CaptionFor(DlgType type)
{
    switch (type) {
    case DlgType::Warning: return QStringLiteral("Warning");
    case DlgType::Error: return QStringLiteral("Error");
    case DlgType::Information: return QStringLiteral("Information");
    case DlgType::Confirmation: return QStringLiteral("Confirm");
    case DlgType::Custom: break;
    }
    return QApplication::applicationName();
}

} // namespace

TBigMessageDlg::TBigMessageDlg(const QString& text, DlgType type, int buttons, int defaultButton, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("BigMessageDlg"));
    setWindowTitle(CaptionFor(type));
    // Always above its parent, also above a parent that stays on top.
    if (parent && (parent->windowFlags() & Qt::WindowStaysOnTopHint))
        setWindowFlag(Qt::WindowStaysOnTopHint);

    Image = new QLabel(this);
    Image->setObjectName(QStringLiteral("Image"));
    QStyle::StandardPixmap icon = QStyle::SP_MessageBoxInformation;
    if (type == DlgType::Error)
        icon = QStyle::SP_MessageBoxCritical;
    else if (type == DlgType::Warning)
        icon = QStyle::SP_MessageBoxWarning;
    else if (type == DlgType::Confirmation)
        icon = QStyle::SP_MessageBoxQuestion;
    // The 32×32 icon sits two margins in from the top left. The message's left edge is derived
    // from this geometry both here and in layOut.
    Image->setPixmap(style()->standardIcon(icon).pixmap(32, 32));
    Image->setGeometry(Margin * 2, Margin * 2, 32, 32);

    Message = new QLabel(this);
    Message->setObjectName(QStringLiteral("Message"));
    Message->setText(text);
    Message->setTextFormat(Qt::PlainText);
    Message->setWordWrap(true);
    // The standard box sizes the message to its longest line.
    const QFontMetrics fm(Message->font());
    int tw = 0;
    for (const QString& line : text.split('\n'))
        tw = std::max(tw, fm.horizontalAdvance(line));
    // Width is the widest line clamped to 1..500, and height is a single line. Example: the icon
    // spans x 16..47, so the message starts at x = 47 + 1 + 16 = 64. Word wrap lets layOut raise
    // the height later.
    Message->setGeometry(Image->geometry().right() + 1 + Margin * 2, Margin * 2, std::clamp(tw, 1, MaxMessageWidth), fm.height());

    for (const auto& b : kButtonDefs) {
        if (!(buttons & b.button))
            continue;
        auto* btn = new QPushButton(QString::fromLatin1(b.caption), this);
        // The object name is the caption without '&', so "&Yes" becomes "Yes".
        btn->setObjectName(QString::fromLatin1(b.caption).remove('&'));
        btn->resize(75, 25);
        const int result = b.result;
        // `result` is captured by value, so each button ends the dialog with its own modal result
        // and not with the last one in the loop.
        connect(btn, &QPushButton::clicked, this, [this, result] { done(result); });
        // Only the button whose flag equals defaultButton becomes the default and takes focus. A
        // defaultButton that is not among `buttons` leaves no button as default.
        if (b.button == defaultButton) {
            btn->setDefault(true);
            btn->setFocus();
        }
        Buttons.push_back(btn);
    }
    // n buttons span n widths and n-1 gaps: no buttons gives -8, and two give 2*83-8 = 158. The
    // box is made wide enough for the message or for the buttons plus four margins.
    const int buttonsWidth = int(Buttons.size()) * (75 + ButtonGap) - ButtonGap;
    resize(std::max(Message->geometry().right() + 1 + Margin * 2, buttonsWidth + Margin * 4),
           Message->geometry().bottom() + 25 + Margin * 4);
}

void TBigMessageDlg::Enlarge()
{
    // `c` is the room to the left of the message: 30 unless the icon is found, then the icon width
    // plus 10 (42 for the 32-wide icon).
    int c = 30;
    int w = width();
    QFont big = font();
    big.setPointSize(11);
    // Walks the direct children. The icon sets `c`. The message gets the bigger font and 1.5 times
    // its width, at least 150. Each push button gets the bigger font, enough width for its text
    // plus 24, and 1.2 times its height but at least TouchHeight.
    for (QObject* o : children()) {
        auto* widget = qobject_cast<QWidget*>(o);
        if (!widget)
            continue;
        if (widget->objectName() == QLatin1String("Image"))
            c = widget->width() + 10;
        else if (widget == Message) {
            Message->setFont(big);
            // Example: a 200-wide message becomes 300, and an 80-wide one becomes 150.
            Message->resize(std::max(int(std::trunc(Message->width() * 1.5)), 150), Message->height());
            if (Message->width() > w)
                w = Message->width();
        } else if (auto* btn = qobject_cast<QPushButton*>(widget)) {
            btn->setFont(big);
            // A 25-high button becomes 30, or TouchHeight when that is larger.
            btn->resize(std::max(btn->width(), QFontMetrics(big).horizontalAdvance(btn->text()) + 24),
                        std::max(int(std::trunc(btn->height() * 1.2)), TouchHeight));
        }
    }
    // The box must hold the message width plus the icon room, and at least 210. Example: a
    // 200-wide message left the box 280 wide; Enlarge gives the message 300, so t = 342, and since
    // 280 < 342 the box grows to 377.
    const int t = std::max(w + c, 210);
    if (width() < t)
        resize(t + 35, height());
    // The constructor only resized the buttons and never placed them, so without layOut they would
    // stay at the top-left corner; the widened message also needs its new height.
    layOut();
}

void TBigMessageDlg::layOut()
{
    // Message beside the icon, wrapped to the width the box now has; buttons centred below.
    const int left = Image->geometry().right() + 1 + Margin * 2;
    // The message takes at least the width left right of `left`, keeping two margins free. Its
    // height is what wrapping needs at that width, and never less than the icon's height.
    const int msgWidth = std::max(Message->width(), width() - left - Margin * 2);
    const int msgHeight = std::max(Message->heightForWidth(msgWidth), Image->height());
    // The width actually set is capped so that one margin stays free at the right edge of the box.
    Message->setGeometry(left, Margin * 2, std::min(msgWidth, width() - left - Margin), msgHeight);
    // `total` starts at -ButtonGap, so n buttons add n gaps and end with n-1, which is the span
    // from the first button's left edge to the last one's right edge.
    int total = -ButtonGap;
    int bh = 0;
    for (auto* b : Buttons) {
        total += b->width() + ButtonGap;
        bh = std::max(bh, b->height());
    }
    // Centring example: a 377-wide box with two 75-wide buttons (total 158) puts the first button
    // at x = 109.
    int x = (width() - total) / 2;
    const int y = Message->geometry().bottom() + 1 + Margin * 3;
    for (auto* b : Buttons) {
        b->move(x, y);
        x += b->width() + ButtonGap;
    }
    // The height fits the tallest button plus two margins below it; setFixedSize also stops the
    // user from resizing the box.
    setFixedSize(width(), y + bh + Margin * 2);
}

int ShowBigMessageDlg(const QString& text, DlgType type, int buttons, int defaultButton)
{
    // The active window, which may be none, becomes the parent, so the constructor can copy its
    // stay-on-top flag.
    TBigMessageDlg dlg(text, type, buttons, defaultButton, QApplication::activeWindow());
    dlg.Enlarge();
    // Enlarge runs before the service shows the dialog; the service also receives the text, type
    // and buttons.
    return dialogs().customMessageDlg(dlg, text, type, buttons);
}

void ShowErrorDlg(const QString& text) { ShowBigMessageDlg(text, DlgType::Error, mbOK, mbOK); }

void ShowNoticeDlg(const QString& text) { ShowBigMessageDlg(text, DlgType::Confirmation, mbOK, mbOK); }

int AskYesNoDlg(const QString& text, int defaultButton)
{
    return ShowBigMessageDlg(text, DlgType::Confirmation, mbYes | mbNo, defaultButton);
}

// Message uses the plain ShowMessage box, while Error and Notice use the enlarged dialogs; a value
// outside the three shows nothing.
void ShowCourseNotice(TCourseNotice kind, const QString& text)
{
    switch (kind) {
    case TCourseNotice::Message: ShowMessage(text); return;
    case TCourseNotice::Error: ShowErrorDlg(text); return;
    case TCourseNotice::Notice: ShowNoticeDlg(text); return;
    }
}
