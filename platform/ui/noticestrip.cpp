#include "platform/ui/noticestrip.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QWidget>

namespace platform {

TNoticeStrip::TNoticeStrip(QObject* parent) : QObject(parent) {}

TNoticeStrip::~TNoticeStrip() = default;

QWidget* TNoticeStrip::windowInFront()
{
    if (QWidget* w = QApplication::activeModalWidget())
        return w;
    if (QWidget* w = QApplication::activeWindow())
        return w;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && !w->isMinimized() && w->width() > 200)
            return w;
    return nullptr;
}

void TNoticeStrip::Show(const QString& text)
{
    if (!label_) {
        label_ = std::make_unique<QLabel>();
        label_->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                               Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput);
        label_->setAttribute(Qt::WA_ShowWithoutActivating);
        // taps go through to the control below, on the screen as in the program
        label_->setAttribute(Qt::WA_TransparentForMouseEvents);
        label_->setObjectName(QStringLiteral("noticeStrip"));
        label_->setAlignment(Qt::AlignCenter);
        label_->setWordWrap(true);
        // White on dark red: readable in sunlight, and it does not look like part of the window.
        label_->setStyleSheet(QStringLiteral("QLabel#noticeStrip { background: #8B0000; color: white; "
                                             "font-weight: bold; font-size: 16px; padding: 4px; }"));
    }
    label_->setText(text);
    QRect area;
    if (QWidget* w = windowInFront())
        area = w->geometry();
    else if (QScreen* s = QApplication::primaryScreen())
        area = s->availableGeometry();
    const int width = std::max(area.width(), 320);
    label_->ensurePolished();   // its style sheet's font and padding decide the lines
    // taller when the words need more lines at this width (a narrow dialog in front)
    label_->setGeometry(area.left(), area.top(), width, std::max(kHeight, label_->heightForWidth(width)));
    label_->show();
    label_->raise();
    label_->repaint();
}

void TNoticeStrip::Hide()
{
    if (label_)
        label_->hide();
}

bool TNoticeStrip::Showing() const { return label_ && label_->isVisible(); }

QString TNoticeStrip::Text() const { return label_ ? label_->text() : QString(); }

} // namespace platform
