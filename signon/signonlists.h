#pragma once
// What the sign-on window's two lists share: their text, the height of their rows, their columns
// (the boat list's and the race list's headers and widths, fitted to their entries) and the
// heading over each.
#include "platform/image/colors.h"
#include "platform/ui/buttons.h"

#include <QFont>
#include <QString>

class QLabel;
class QWidget;

namespace platform {
class TRowGrid;
class TStringGrid;
} // namespace platform

namespace plover {

inline constexpr int kRowHeight = platform::MinTouchHeight;     // a finger's height: every row and button at least
inline constexpr int kTextPixels = 16;    // the window's text, the lists' too
inline constexpr int kPanelMargin = 4;    // above and below a panel's contents; the window's margin is beside them

// The window's text, the lists' too.
QFont ListFont();
// A list row holding `lines` lines of the list's text: a finger's height, and room to read each
// further line.
int ListRowHeight(const QWidget& g, int lines);
// The columns, fonts and heights of the boat list and of the race list (whose sign-on and
// single-handed check boxes are touched).
void SetUpBoatListColumns(platform::TRowGrid& g);
void SetUpRaceListColumns(platform::TStringGrid& g);
// The chosen row in `colour` (0: the theme's highlight).
void SetListHighlight(QWidget& list, platform::TColor colour);
// The bold heading over a list.
QLabel* PanelHeading(const QString& text, QWidget* parent);

} // namespace plover
