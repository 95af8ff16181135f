#pragma once
// What the designer's panels are built from: the touch and letter sizes they share, and the
// plain controls made with their object name (the name tests and the tour find them by) at their
// place.
#include "platform/ui/buttons.h"

#include <QFont>
#include <QRect>

class QColor;
class QLineEdit;
class QPushButton;
class QWidget;

namespace designer {

constexpr int TouchHeight = platform::MinTouchHeight;
// What a helm reads in the course list on the notice screen (marks, gate ends, rounding sides),
// in the race information and in the flights.
constexpr int ReadablePixels = 16;
// The small captions above the race information's values and beside the flights.
constexpr int CaptionPixels = 14;

// `f` bold, `ReadablePixels` high.
QFont ReadableFont(QFont f);
QPushButton* Button(const QString& caption, const char* name, QWidget* parent, const QRect& r);
QLineEdit* Edit(const char* name, QWidget* parent, const QRect& r, bool readOnly = false);
// A plain panel filled with `c`; `panel` is made by the caller when it is a panel of its own kind.
QWidget* Panel(const char* name, QWidget* parent, const QRect& r, const QColor& c);
void DressPanel(QWidget* panel, const char* name, const QRect& r, const QColor& c);
// A panel's background colour changed.
void SetPanelColour(QWidget* panel, const QColor& c);

} // namespace designer
