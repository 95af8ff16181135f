/*
 * Small display widgets: an LED-style label that formats a count of seconds, a round lamp, a
 * framed panel with a centred caption and fill colour, and a progress bar. Setters that can be
 * called often return early when nothing changes.
 */
#include "platform/ui/widgets.h"

#include <QPainter>
#include <QVBoxLayout>

namespace platform {

// ---------------------------------------------------------------- TLEDLabel

TLEDLabel::TLEDLabel(QWidget* parent) : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
    QFont f(QStringLiteral("Monospace"));
    f.setStyleHint(QFont::TypeWriter);
    f.setPointSize(28);
    f.setBold(true);
    setFont(f);
    setStyleSheet(QStringLiteral("QLabel { background:black; color:#30ff30; } QLabel:disabled { color:#208020; }"));
    refresh();
}

QString TLEDLabel::Format(int secs, const QString& format)
{
    if (secs < 0)
        secs = 0;
    // m counts total minutes. 3725 seconds give "01:02:05" by default, "-62:05" for -nn:ss and
    // "062:05" for nnn:ss, and hours are not taken modulo 24.
    const int h = secs / 3600, m = secs / 60, s = secs % 60;
    auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    if (format == QLatin1String("-nn:ss"))
        return QLatin1Char('-') + two(m) + QLatin1Char(':') + two(s);
    if (format == QLatin1String("nnn:ss"))
        return QStringLiteral("%1").arg(m, 3, 10, QLatin1Char('0')) + QLatin1Char(':') + two(s);
    return two(h) + QLatin1Char(':') + two(m % 60) + QLatin1Char(':') + two(s);
}

void TLEDLabel::SetTimeFormat(const QString& format)
{
    if (format == format_)
        return;
    format_ = format;
    refresh();
}

void TLEDLabel::SetTimeSecs(int secs)
{
    secs_ = secs < 0 ? 0 : secs;
    refresh();
}

// Wraps at one day, so 90000 seconds read back as 01:00:00 while Text shows 25:00:00.
QTime TLEDLabel::Time() const { return QTime(0, 0).addSecs(secs_ % 86400); }
void TLEDLabel::SetTime(const QTime& t) { SetTimeSecs(t.isValid() ? t.msecsSinceStartOfDay() / 1000 : 0); }

QString TLEDLabel::Text() const { return Format(secs_, format_); }

void TLEDLabel::refresh() { setText(Text()); }

// ---------------------------------------------------------------- TLampShape

TLampShape::TLampShape(QWidget* parent) : QWidget(parent) { setMinimumSize(16, 16); }

void TLampShape::SetBrushColor(TColor c)
{
    if (c == brush_)
        return;   // a lamp is set every race second: repaint only when it changes
    brush_ = c;
    update();
}

void TLampShape::SetPenColor(TColor c)
{
    if (c == pen_)
        return;
    pen_ = c;
    update();
}

void TLampShape::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ToQColor(pen_), 1));
    p.setBrush(ToQColor(brush_));
    // The diameter is the shorter side less 2, centred, leaving room for the 1-pixel pen.
    const int d = qMin(width(), height()) - 2;
    p.drawEllipse(QRect((width() - d) / 2, (height() - d) / 2, d, d));
}

// ---------------------------------------------------------------- TPanel

TPanel::TPanel(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::StyledPanel);
    caption_ = new QLabel(this);
    caption_->setAlignment(Qt::AlignCenter);
    caption_->setAttribute(Qt::WA_TransparentForMouseEvents);
    caption_->hide();
}

QString TPanel::Caption() const { return caption_->text(); }

// The label covers the whole panel, ignores the mouse and is lowered beneath other children.
void TPanel::SetCaption(const QString& caption)
{
    caption_->setText(caption);
    caption_->setVisible(!caption.isEmpty());
    caption_->setGeometry(rect());
    caption_->lower();
}

void TPanel::SetColor(TColor c)
{
    // The first call always turns the fill on, even when c equals the starting colour.
    if (c == color_ && autoFillBackground())
        return;
    color_ = c;
    QPalette p = palette();
    p.setColor(QPalette::Window, ToQColor(c));
    setPalette(p);
    setAutoFillBackground(true);
}

// ---------------------------------------------------------------- TProgressBar

TProgressBar::TProgressBar(QWidget* parent) : QProgressBar(parent)
{
    setRange(0, 100);
    setValue(0);
}

void TProgressBar::SetPosition(int p) { setValue(qBound(minimum(), p, maximum())); }

// Wraps instead of stopping: with range 0..100, value 95 and Step 10 give 5.
void TProgressBar::StepIt()
{
    const int next = value() + Step;
    setValue(next > maximum() ? minimum() + (next - maximum()) : next);
}

void TProgressBar::StepBy(int delta) { SetPosition(value() + delta); }

} // namespace platform
