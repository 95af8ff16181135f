#pragma once
// Plover's small routines for texts, times, dates and the placing of its pop-up windows. The
// routines both programs use unchanged (SQLDate, SQLDateTime, ProperName, IntMax, the version)
// are those of shared/timeutils.h.
#include "platform/ui/colors.h"

#include <QDate>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTime>

class QWidget;

namespace plover {

// Initials of a name: the first character of the name and of every part after a separator (any
// character below code 256 other than A-Z, a-z, 0-9, "'" and "-"), upper case; a name of fewer
// than two characters has none. "john o'neill-smith" gives "JO".
QString MakeInitials(const QString& name);
// 1st, 2nd, 3rd, 4th ... 11th, 12th, 13th ... 21st, 111th; a negative number gets "th".
QString OrdinalText(int n);
// The one-line description of a boat for the sign-on log lines.
QString BoatDescription(const QString& cls, const QString& sailNumber, const QString& helm, bool singleHanded,
                        const QString& flight, const QString& series, const QString& club, const QString& crew);
// Three or more commas become "; " each; fewer leave the text as it is.
QString CommasToSemicolons(const QString& text);
// The text without its <...> tags (nested brackets counted).
QString StripTags(const QString& text);

// Signed seconds as the machine's time text, "-" in front of a negative value; past 24 hours
// the clock starts again (never an error).
QString SecsToTimeStr(int secs);
// "s", "m:s" or "h:m:s", optionally with a leading "-", in seconds; EConvertError when a part is
// not a number.
int SignedTimeStrToSecs(const QString& text);
// "yyyy-mm-dd" or "yyyy-mm-dd hh:nn[:ss]" as "dd/mm/yyyy hh:nn:ss"; empty for shorter texts.
QString SQLDateTimeToDisplay(const QString& text);
// A "yyyy-mm-dd" text as a date; today (`today`) for any text that is not one.
QDate SQLDateToDate(const QString& text, const QDate& today);
QDate SQLDateToDate(const QString& text);
// "Sat.Jan.6": the caption of a race on another day.
QString RaceDateCaption(const QDate& d);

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

// ---- the confirmation form (shared/confirm.h) as Plover shows it ----

// Set whenever ShowMsg shows a text with "FATAL", cleared by any other text (the exception
// handler shows a fatal message only once until then).
extern bool FatalMsgShown;
// Shows a message to the helm (message window) and keeps FatalMsgShown.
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

// The form placed next to the control that was touched; colour 0 is white.
bool ConfirmAtControl(const QWidget* control, const QString& message, int offset, platform::TColor colour, int gap);

} // namespace plover
