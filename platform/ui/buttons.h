#pragma once
#include "platform/image/colors.h"

#include <QPushButton>
#include <QToolButton>
#include <functional>

class QAbstractScrollArea;
class QCalendarWidget;
class QComboBox;
class QLabel;
class QMenu;

namespace platform {

using TNotifyEvent = std::function<void(QObject* sender)>;

// A plain button. Clicking first gives its form the button's ModalResult (when not mrNone),
// then runs OnClick, through the exception dispatcher.
// The least height of anything a finger must hit on the touch screen.
inline constexpr int MinTouchHeight = 44;
// The side of a check box or radio button indicator as drawn for a finger (its whole row or cell
// takes the tap).
inline constexpr int TouchIndicatorSize = 28;

// Gives everything a finger must hit in the window at least MinTouchHeight: buttons, check boxes
// and radio buttons (with large indicators), drop-downs; menus get rows of that height.
void ApplyTouchSizes(QWidget* root);
// The least pixel size of text a finger's menu shows.
inline constexpr int MinTouchMenuTextPx = 16;
// Rows of at least MinTouchHeight, with text of at least MinTouchMenuTextPx, for a pop-up menu
// (and the menus it opens); TouchSized tells whether a menu has them.
void ApplyTouchSizes(QMenu* menu);
bool TouchSized(const QMenu& menu);
// Items of at least MinTouchHeight in a drop-down's list (a style sheet cannot give them: the
// list's own drawing ignores it). The list opens right below or above the drop-down, inside the
// screen, showing whole rows only, and a long one scrolls by a scroll bar a finger drags, with
// arrows a finger high: every item is in reach.
void SetTouchRows(QComboBox& list);
// Day cells (and week-day names) of at least MinTouchHeight for a calendar.
void SetTouchCalendar(QCalendarWidget& calendar);
// The least thickness of a scroll bar a finger drags, and the scroll bars of `area` given it.
inline constexpr int MinTouchScrollBar = 32;
void SetTouchScrollBars(QAbstractScrollArea& area);

class TButton : public QPushButton {
    Q_OBJECT
public:
    explicit TButton(const QString& caption = {}, QWidget* parent = nullptr);

    QString Caption() const { return text(); }
    void SetCaption(const QString& caption) { setText(caption); }
    int Tag = 0;
    int ModalResult = 0;
    TNotifyEvent OnClick;

    // Presses the button as a user would (a disabled or hidden button does nothing).
    void Click();

private:
    void clickedByQt();
};

// The touch button with a status text (a small coloured box at its top right), its own face
// colour and a "pressed" colour, a bevel colour, an optional badge, and mouse down/up events.
// With Toggle set it stays down after a click and comes up at the next one; its Down state has
// already changed when OnClick runs.
class TSmoothButton : public TButton {
    Q_OBJECT
public:
    explicit TSmoothButton(const QString& caption = {}, QWidget* parent = nullptr, bool toggle = false);

    bool Toggle() const { return isCheckable(); }
    void SetToggle(bool on) { setCheckable(on); }
    bool Down() const { return isCheckable() ? isChecked() : isDown(); }
    void SetDown(bool down);            // no click is run

    QString StatusCaption() const { return statusText_; }
    void SetStatusCaption(const QString& text);
    TColor StatusColor() const { return statusColor_; }
    void SetStatusColor(TColor c);
    bool StatusVisible() const { return statusVisible_; }
    void SetStatusVisible(bool on);

    TColor Color() const { return color_; }
    void SetColor(TColor c);
    TColor ColorDown() const { return colorDown_; }
    void SetColorDown(TColor c);
    TColor BevelColor() const { return bevelColor_; }
    void SetBevelColor(TColor c);
    TColor FontColor() const { return fontColor_; }
    void SetFontColor(TColor c);

    QString Badge() const { return badge_; }
    // Empty hides it; the badge's colour says whether it is good or bad news (red by default).
    void SetBadge(const QString& text, TColor color = clRed);

    QString Hint() const { return toolTip(); }
    void SetHint(const QString& hint) { setToolTip(hint); }

    TNotifyEvent OnMouseDown;
    TNotifyEvent OnMouseUp;
    TNotifyEvent OnMouseEnter;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    // Both only touch the widget when what they would draw has changed: race control sets its
    // buttons every race second, and a style sheet or a relayout per second costs milliseconds.
    void restyle();
    void placeStatus();
    // The status box or the badge: a label made the first time it shows.
    struct CornerLabel {
        QLabel* label = nullptr;
        QString appliedStyle;
        QSize placedFor;
        // Makes, styles and sizes the label; true when it must be placed again.
        bool update(TSmoothButton* button, const QString& text, const QString& style);
        void show(bool on);
    };
    QString appliedStyle_;
    CornerLabel status_;
    CornerLabel badgeLabel_;
    QString statusText_;
    TColor statusColor_ = clGreen;
    bool statusVisible_ = true;
    TColor color_ = clBtnFace;
    TColor colorDown_ = clSilver;
    TColor bevelColor_ = clGray;
    TColor fontColor_ = clBlack;
    QString badge_;
    TColor badgeColor_ = clRed;
};

// The toggle button of the flight panels.
class TToggleButton : public TSmoothButton {
    Q_OBJECT
public:
    explicit TToggleButton(const QString& caption = {}, QWidget* parent = nullptr)
        : TSmoothButton(caption, parent, true) {}
};

// A button that opens a menu, as a finger uses it: a tap anywhere on the button opens the menu
// (there is no narrow arrow beside it to find), the button is at least a finger high and wide,
// with text of at least MinTouchMenuTextPx, and the menu's entries are a finger high. The button
// takes no click of its own: what it offers is in its menu.
class TMenuButton : public QToolButton {
    Q_OBJECT
public:
    TMenuButton(const QString& caption, QMenu* menu, QWidget* parent = nullptr);
};

} // namespace platform
