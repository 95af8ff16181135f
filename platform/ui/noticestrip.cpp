#include "platform/ui/noticestrip.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace platform {

namespace {
constexpr const char* kStandOver = "noticeStandsOver";

// A box keeps every word of its own; a working window shown modally is no box.
bool IsBox(const QWidget& w) { return w.windowModality() != Qt::NonModal && !w.property(kStandOver).toBool(); }
} // namespace

TNoticeStrip::TNoticeStrip(QObject* parent) : QObject(parent) {}

void TNoticeStrip::StandOver(QWidget& window) { window.setProperty(kStandOver, true); }

TNoticeStrip::~TNoticeStrip()
{
    if (wanted_ && qApp)
        qApp->removeEventFilter(this);
}

QWidget* TNoticeStrip::windowInFront() const
{
    if (QWidget* w = QApplication::activeModalWidget())
        return w;
    if (QWidget* w = QApplication::activeWindow(); w && w != label_.get())
        return w;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != label_.get() && w->isVisible() && !w->isMinimized() && w->width() > 200)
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
    if (!wanted_)
        qApp->installEventFilter(this);   // boxes opening and closing move it
    wanted_ = true;
    place();
}

void TNoticeStrip::place()
{
    QWidget* front = windowInFront();
    QRect area;
    if (front)
        area = front->geometry();
    const QScreen* screen = front && front->screen() ? front->screen() : QApplication::primaryScreen();
    const QRect room = screen ? screen->availableGeometry() : QRect();
    if (!front)
        area = room;
    const int width = std::max(area.width(), 320);
    label_->ensurePolished();   // its style sheet's font and padding decide the lines
    // taller when the words need more lines at this width (a narrow dialog in front)
    const int height = std::max(kHeight, label_->heightForWidth(width));
    QRect at(area.left(), area.top(), width, height);
    if (front && IsBox(*front)) {
        // a box keeps every word of its own: the notice stands beside it, or goes for now
        const QRect box = front->frameGeometry();
        // as wide as the box, inside the screen's sides
        const int left = std::max(room.left(), std::min(box.left(), room.right() + 1 - width));
        const QRect above(left, box.top() - height, width, height);
        const QRect below(left, box.bottom() + 1, width, height);
        if (room.contains(above))
            at = above;
        else if (room.contains(below))
            at = below;
        else {
            label_->hide();
            return;
        }
    }
    label_->setGeometry(at);
    label_->show();
    label_->raise();
    label_->repaint();
}

bool TNoticeStrip::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (wanted_ && (type == QEvent::Show || type == QEvent::Hide || type == QEvent::Move || type == QEvent::Resize)
        && watched->isWidgetType() && watched != label_.get()) {
        auto* w = static_cast<QWidget*>(watched);
        // a box opened, moved or closed: after it has settled, the strip goes where it belongs
        if (w->isWindow() && w->windowModality() != Qt::NonModal)
            QTimer::singleShot(0, this, [this] {
                if (wanted_)
                    place();
            });
    }
    return QObject::eventFilter(watched, event);
}

void TNoticeStrip::Hide()
{
    if (wanted_)
        qApp->removeEventFilter(this);
    wanted_ = false;
    if (label_)
        label_->hide();
}

bool TNoticeStrip::Showing() const { return label_ && label_->isVisible(); }

QString TNoticeStrip::Text() const { return label_ ? label_->text() : QString(); }

} // namespace platform
