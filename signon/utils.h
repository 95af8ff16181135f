#pragma once
// Plover's pop-up windows: where they are placed, the message window and the confirmation form
// (shared/ui/confirm.h) as the station shows them, its help note and the naming of a window's
// controls. The text, time and date routines are those of signon/core/texts.h.
#include "platform/image/colors.h"
#include "signon/core/texts.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class QWidget;

namespace plover {

// Where a pop-up window of `window` size goes for a control at `controlTopLeft` (screen
// co-ordinates): below the control by `gap`; for a grid, below its selected row (`gridRow` set);
// kept on the `screen`, never at a negative position; moved right by `offset`.
struct GridRowPlace {
    int rowHeight = 0;
    int selectedRow = 0;
    int topRow = 0;
};
QPoint PopupPos(const QPoint& controlTopLeft, bool converted, const GridRowPlace* gridRow, const QSize& window,
                const QSize& screen, int offset, int gap);
// The same for a real control and window (the control's screen).
QPoint PopupPosNearControl(const QWidget* control, const QWidget* window, int offset, int gap);

// ---- the confirmation form (shared/ui/confirm.h) as Plover shows it ----

// Shows a message to the helm (message window).
void ShowMsg(const QString& text);

// The confirmation form with the message, shown modally; true for Yes.
bool ShowConfirmModal(const QString& message);
// White text, centred over `mainWindow` (when given); logs the reply at level 3.
bool ConfirmYesNoDlg(const QString& message, const QWidget* mainWindow = nullptr);
// An empty message asks the general "are you sure" question; logs the reply at level 1.
bool ConfirmYesNo(const QString& message, const QWidget* mainWindow = nullptr);
// Help for a help topic (3: signing on). The station has no help pages of its own: the helm is
// told in a message box how to sign on and where to get help (never nothing). Logged at level 1.
QString HelpText(int topic);
void ShowHelp(int topic);

// A control of a window, named as its field is (tests find it by that name).
template <class W>
W* named(W* w, const char* name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// The form placed next to the control that was touched; colour 0 is white.
bool ConfirmAtControl(const QWidget* control, const QString& message, int offset, platform::TColor colour, int gap);

} // namespace plover
