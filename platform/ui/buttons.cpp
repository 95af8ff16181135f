#include "platform/ui/buttons.h"

#include "platform/ui/application.h"
#include "platform/ui/form.h"

#include <QLabel>
#include <QMouseEvent>

namespace platform {

// ---------------------------------------------------------------- TButton

TButton::TButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent)
{
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, &TButton::clickedByQt);
}

void TButton::Click()
{
    if (isEnabled() && isVisibleTo(window()))
        click();   // toggles a checkable button, then emits clicked
}

void TButton::clickedByQt()
{
    if (ModalResult != mrNone)
        if (auto* form = qobject_cast<TForm*>(window()))
            form->SetModalResult(ModalResult);
    if (OnClick)
        Dispatch(this, [this] { OnClick(this); });
}

// ---------------------------------------------------------------- TSmoothButton

TSmoothButton::TSmoothButton(const QString& caption, QWidget* parent, bool toggle) : TButton(caption, parent)
{
    setCheckable(toggle);
    status_ = new QLabel(this);
    status_->setAlignment(Qt::AlignCenter);
    status_->setAttribute(Qt::WA_TransparentForMouseEvents);
    status_->hide();
    badgeLabel_ = new QLabel(this);
    badgeLabel_->setAlignment(Qt::AlignCenter);
    badgeLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
    badgeLabel_->setStyleSheet(QStringLiteral("background:#d02020; color:white; border-radius:6px; padding:0 4px;"));
    badgeLabel_->hide();
    setMinimumHeight(40);
    connect(this, &QPushButton::toggled, this, [this] { restyle(); });
    restyle();
}

void TSmoothButton::SetDown(bool down)
{
    if (isCheckable()) {
        const QSignalBlocker block(this);   // no click, no toggled handlers
        setChecked(down);
        restyle();
    } else {
        setDown(down);
    }
}

void TSmoothButton::SetStatusCaption(const QString& text)
{
    statusText_ = text;
    status_->setText(text);
    placeStatus();
}

void TSmoothButton::SetStatusColor(TColor c)
{
    statusColor_ = c;
    placeStatus();
}

void TSmoothButton::SetStatusVisible(bool on)
{
    statusVisible_ = on;
    placeStatus();
}

void TSmoothButton::SetColor(TColor c) { color_ = c; restyle(); }
void TSmoothButton::SetColorDown(TColor c) { colorDown_ = c; restyle(); }
void TSmoothButton::SetBevelColor(TColor c) { bevelColor_ = c; restyle(); }
void TSmoothButton::SetFontColor(TColor c) { fontColor_ = c; restyle(); }

void TSmoothButton::SetBadge(const QString& text)
{
    badge_ = text;
    badgeLabel_->setText(text);
    badgeLabel_->setVisible(!text.isEmpty());
    placeStatus();
}

void TSmoothButton::restyle()
{
    const QString face = ColorToHtml(Down() ? colorDown_ : color_);
    setStyleSheet(QStringLiteral("QPushButton { background-color:%1; color:%2; border:2px solid %3; border-radius:6px; }"
                                 "QPushButton:disabled { color:#808080; }")
                      .arg(face, ColorToHtml(fontColor_), ColorToHtml(bevelColor_)));
}

void TSmoothButton::placeStatus()
{
    const bool show = statusVisible_ && !statusText_.isEmpty();
    status_->setStyleSheet(QStringLiteral("background:%1; color:white; border-radius:4px; padding:0 4px;")
                               .arg(ColorToHtml(statusColor_)));
    status_->adjustSize();
    status_->move(width() - status_->width() - 4, 2);
    status_->setVisible(show);
    badgeLabel_->adjustSize();
    badgeLabel_->move(width() - badgeLabel_->width() - 2, height() - badgeLabel_->height() - 2);
}

void TSmoothButton::resizeEvent(QResizeEvent* e)
{
    TButton::resizeEvent(e);
    placeStatus();
}

void TSmoothButton::mousePressEvent(QMouseEvent* e)
{
    TButton::mousePressEvent(e);
    if (OnMouseDown && e->button() == Qt::LeftButton)
        Dispatch(this, [this] { OnMouseDown(this); });
}

void TSmoothButton::mouseReleaseEvent(QMouseEvent* e)
{
    TButton::mouseReleaseEvent(e);
    if (OnMouseUp && e->button() == Qt::LeftButton)
        Dispatch(this, [this] { OnMouseUp(this); });
}

void TSmoothButton::enterEvent(QEnterEvent* e)
{
    TButton::enterEvent(e);
    if (OnMouseEnter)
        Dispatch(this, [this] { OnMouseEnter(this); });
}

} // namespace platform
