#include "platform/ui/buttons.h"

#include <QAbstractScrollArea>
#include <QAbstractItemView>
#include <QApplication>
#include <QPointer>
#include <QProxyStyle>
#include <QScrollBar>

#include "platform/os/dispatch.h"
#include "platform/ui/form.h"

#include <QCheckBox>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFontInfo>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QToolButton>

#include <algorithm>

namespace platform {

void SetTouchScrollBars(QAbstractScrollArea& area)
{
    area.verticalScrollBar()->setStyleSheet(QStringLiteral("QScrollBar:vertical { width: %1px; }").arg(MinTouchScrollBar));
    area.horizontalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:horizontal { height: %1px; }").arg(MinTouchScrollBar));
}


// ---------------------------------------------------------------- touch sizes

void ApplyTouchSizes(QWidget* root)
{
    if (!root)
        return;
    for (QAbstractButton* b : root->findChildren<QAbstractButton*>()) {
        if (b->minimumHeight() < MinTouchHeight)
            b->setMinimumHeight(MinTouchHeight);
        if ((qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b)) && !b->styleSheet().contains(QLatin1String("indicator")))
            b->setStyleSheet(b->styleSheet()
                             + QStringLiteral(" QCheckBox::indicator, QRadioButton::indicator { width:%1px; height:%1px; }")
                                   .arg(TouchIndicatorSize));
        if (auto* t = qobject_cast<QToolButton*>(b); t && t->menu())
            ApplyTouchSizes(t->menu());
    }
    for (QComboBox* c : root->findChildren<QComboBox*>()) {
        if (c->minimumHeight() < MinTouchHeight)
            c->setMinimumHeight(MinTouchHeight);
        SetTouchRows(*c);
    }
    for (QDateTimeEdit* d : root->findChildren<QDateTimeEdit*>())
        if (d->calendarPopup())
            SetTouchCalendar(*d->calendarWidget());
}

void SetTouchCalendar(QCalendarWidget& calendar)
{
    // Seven rows (the week-day names and six weeks) of seven days under the month's buttons.
    constexpr int rows = 7, days = 7;
    const int barHeight = MinTouchHeight + 4;
    calendar.setMinimumSize(days * MinTouchHeight + MinTouchHeight, barHeight + rows * MinTouchHeight + 4);
    for (QToolButton* b : calendar.findChildren<QToolButton*>())   // the months back and forth, the month, the year
        b->setMinimumSize(MinTouchHeight, MinTouchHeight);
}

namespace {
// Draws a list's items as the style does, each at least a finger high.
class TouchRowDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        s.setHeight(qMax(s.height(), MinTouchHeight));
        return s;
    }
};

// A drop-down's list as a finger uses it: a plain list below or above the drop-down, no taller
// than the screen (not a menu over it that scrolls by thin arrows at its edges), with a scroll
// bar a finger drags and arrows a finger high.
class TouchListStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget, QStyleHintReturn* ret) const override
    {
        if (hint == SH_ComboBox_Popup)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, ret);
    }
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        if (metric == PM_ScrollBarExtent)
            return MinTouchHeight;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

// Places a drop-down's list for a finger, each time it opens: whole rows only, inside the screen,
// right below the drop-down, or right above it when only that side holds the whole list. A list
// longer than either side shows as many whole rows as the larger side holds and scrolls for the
// rest. (Qt itself fills the larger side to the screen's edge, which cuts the last row through:
// a finger aiming at that row can hit the one beside it.)
class TouchListPlacer final : public QObject {
public:
    explicit TouchListPlacer(QComboBox& list) : QObject(&list), list_(list)
    {
        list.view()->window()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Show)
            place(*static_cast<QWidget*>(watched));
        return false;
    }

private:
    void place(QWidget& popup) const
    {
        QAbstractItemView* view = list_.view();
        const int rows = std::min(list_.count(), list_.maxVisibleItems());
        const int rowHeight = rows > 0 ? view->sizeHintForRow(0) : 0;
        if (rowHeight <= 0 || !list_.screen())
            return;
        const int chrome = popup.height() - view->viewport()->height();
        const QRect screen = list_.screen()->availableGeometry();
        const QRect at(list_.mapToGlobal(QPoint(0, 0)), list_.size());
        const int below = screen.bottom() - at.bottom(), above = at.top() - screen.top();
        const auto holds = [&](int room) { return std::max((room - chrome) / rowHeight, 1); };
        const bool down = holds(below) >= rows || (holds(above) < rows && below >= above);
        const int height = chrome + std::min(rows, holds(down ? below : above)) * rowHeight;
        popup.setGeometry(popup.x(), down ? at.bottom() + 1 : at.top() - height, popup.width(), height);
    }

    QComboBox& list_;
};

QStyle* TouchListLook()
{
    // One for the program, made on first use; the application owns it.
    static QPointer<QProxyStyle> look;
    if (!look) {
        look = new TouchListStyle(QApplication::style()->name());
        look->setParent(qApp);
    }
    return look;
}
} // namespace

void SetTouchRows(QComboBox& list)
{
    if (dynamic_cast<TouchRowDelegate*>(list.itemDelegate()))
        return;
    list.setItemDelegate(new TouchRowDelegate(&list));
    list.setStyle(TouchListLook());
    new TouchListPlacer(list);
    QAbstractItemView* view = list.view();
    view->verticalScrollBar()->setStyle(TouchListLook());
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The list is at least as wide as its widest item beside the scroll bar.
    const QFontMetrics fm(view->font());
    int widest = 0;
    for (int i = 0; i < list.count(); ++i)
        widest = std::max(widest, fm.horizontalAdvance(list.itemText(i)));
    view->setMinimumWidth(widest + 24 + MinTouchHeight + 2 * view->frameWidth());
}

namespace {
constexpr char TouchSizedMenu[] = "touchSizedMenu";
} // namespace

void ApplyTouchSizes(QMenu* menu)
{
    if (!menu || TouchSized(*menu))
        return;
    menu->setProperty(TouchSizedMenu, true);
    menu->setStyleSheet(menu->styleSheet()
                        + QStringLiteral(" QMenu { font-size: %1px; } QMenu::item { min-height: %2px; padding: 0px 28px 0px 20px; }")
                              .arg(MinTouchMenuTextPx)
                              .arg(MinTouchHeight));
}

bool TouchSized(const QMenu& menu)
{
    // A menu opened from a touch-sized one has its look.
    for (const QWidget* w = &menu; w; w = w->parentWidget())
        if (w->property(TouchSizedMenu).toBool())
            return true;
    return false;
}

// ---------------------------------------------------------------- TMenuButton

TMenuButton::TMenuButton(const QString& caption, QMenu* menu, QWidget* parent) : QToolButton(parent)
{
    setText(caption);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setMenu(menu);
    setPopupMode(QToolButton::InstantPopup);
    setMinimumSize(MinTouchHeight, MinTouchHeight);
    if (QFontInfo(font()).pixelSize() < MinTouchMenuTextPx) {
        QFont f = font();
        f.setPixelSize(MinTouchMenuTextPx);
        setFont(f);
    }
    ApplyTouchSizes(menu);
}

// ---------------------------------------------------------------- TButton

TButton::TButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent)
{
    setAutoDefault(false);
    setMinimumHeight(MinTouchHeight);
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
    connect(this, &QPushButton::toggled, this, [this] { restyle(); });
    connect(this, &QAbstractButton::pressed, this, [this] { restyle(); });
    connect(this, &QAbstractButton::released, this, [this] { restyle(); });
    restyle();
}

void TSmoothButton::SetDown(bool down)
{
    if (isCheckable()) {
        const QSignalBlocker block(this);   // no click, no toggled handlers
        setChecked(down);
        restyle();
    } else {
        // Qt emits no released() for a button set up while a finger still holds it, so the face is
        // drawn again here: it would otherwise keep the pressed colour until the next tap.
        setDown(down);
        restyle();
    }
}

void TSmoothButton::SetStatusCaption(const QString& text)
{
    if (text == statusText_)
        return;
    statusText_ = text;
    placeStatus();
}

void TSmoothButton::SetStatusColor(TColor c)
{
    if (c == statusColor_)
        return;
    statusColor_ = c;
    placeStatus();
}

void TSmoothButton::SetStatusVisible(bool on)
{
    if (on == statusVisible_)
        return;
    statusVisible_ = on;
    placeStatus();
}

void TSmoothButton::SetColor(TColor c)
{
    if (c != color_) { color_ = c; restyle(); }
}
void TSmoothButton::SetColorDown(TColor c)
{
    if (c != colorDown_) { colorDown_ = c; restyle(); }
}
void TSmoothButton::SetBevelColor(TColor c)
{
    if (c != bevelColor_) { bevelColor_ = c; restyle(); }
}
void TSmoothButton::SetFontColor(TColor c)
{
    if (c != fontColor_) { fontColor_ = c; restyle(); }
}

void TSmoothButton::SetBadge(const QString& text, TColor color)
{
    if (text == badge_ && color == badgeColor_)
        return;
    badge_ = text;
    badgeColor_ = color;
    placeStatus();
}

void TSmoothButton::restyle()
{
    const TColor faceColor = Down() ? colorDown_ : color_;
    const QString face = ColorToHtml(faceColor);
    // A disabled caption is greyed only where grey still reads on the face (4.5:1); on a dark or
    // strongly coloured face it keeps a readable colour and the dotted border tells it apart.
    constexpr TColor disabledGrey = RGB(0x59, 0x59, 0x59);
    const TColor disabledText = ContrastRatio(faceColor, disabledGrey) >= 4.5 ? disabledGrey : ReadableTextOn(faceColor);
    const QString style = QStringLiteral("QPushButton { background-color:%1; color:%2; border:2px solid %3; border-radius:6px; }"
                                         "QPushButton:disabled { color:%4; border-style:dotted; }")
                              .arg(face, ColorToHtml(fontColor_), ColorToHtml(bevelColor_), ColorToHtml(disabledText));
    if (style == appliedStyle_)
        return;
    appliedStyle_ = style;
    setStyleSheet(style);
}

// The status box and the badge are made, styled and placed only once they show: most buttons
// (every key of a touch keyboard) never show either, and a label with a style sheet of its own,
// sized to its text, costs as much to make as the button it sits on.
void TSmoothButton::placeStatus()
{
    // White or black text, whichever reads on the label's colour.
    auto styleOf = [](TColor c, int radius) {
        return QStringLiteral("background:%1; color:%2; border-radius:%3px; padding:0 4px;")
            .arg(ColorToHtml(c), ColorToHtml(ReadableTextOn(c)))
            .arg(radius);
    };
    const bool showStatus = statusVisible_ && !statusText_.isEmpty();
    if (showStatus && status_.update(this, statusText_, styleOf(statusColor_, 4)))
        status_.label->move(width() - status_.label->width() - 4, 2);
    status_.show(showStatus);
    const bool showBadge = !badge_.isEmpty();
    if (showBadge && badgeLabel_.update(this, badge_, styleOf(badgeColor_, 6)))
        badgeLabel_.label->move(width() - badgeLabel_.label->width() - 2, height() - badgeLabel_.label->height() - 2);
    badgeLabel_.show(showBadge);
}

bool TSmoothButton::CornerLabel::update(TSmoothButton* button, const QString& text, const QString& style)
{
    if (!label) {
        label = new QLabel(button);
        label->setAlignment(Qt::AlignCenter);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->hide();
    }
    if (style != appliedStyle) {
        appliedStyle = style;
        label->setStyleSheet(style);
    }
    if (text != label->text()) {
        label->setText(text);
        placedFor = {};
    }
    if (placedFor == button->size())
        return false;
    placedFor = button->size();
    label->adjustSize();
    return true;
}

void TSmoothButton::CornerLabel::show(bool on)
{
    if (label && label->isVisibleTo(label->parentWidget()) != on)
        label->setVisible(on);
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
