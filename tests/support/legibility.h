#pragma once
// Measures a window as a race officer or a helm sees it on the touch screen: every visible label,
// button and grid header whose text is wider (or taller) than the room it is given, measured with
// the font's own metrics, and every tap target under MinTouchHeight. Each finding is one line
// naming the control, its text and the room it has, so a failing test says what to widen.
// A window already brought to the larger text size can also be held to it (TextRules).
#include <QString>
#include <QStringList>

class QWidget;

namespace testsupport {

// What is asked of a window's texts besides being shown whole.
struct TextRules {
    // Each visible text (every part of a rich one) at least this many pixels high; 0 asks no size.
    int minTextPx = 0;
};

// `window` must be shown at its normal size first. Hidden controls, and controls outside what
// the window shows (scrolled away), are not measured; text a parent cuts off is.
QStringList UnreadableTextsAndSmallTargets(QWidget& window, TextRules rules = {});

// Shows `window` at the size it opens with, keeps its picture as "legible-<name>" (see pictures.h),
// measures it as above and hides it again.
QStringList MeasuredAsShown(QWidget& window, const QString& name, TextRules rules = {});

} // namespace testsupport
