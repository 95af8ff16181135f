#pragma once
// Plover's small routines for texts, times and dates. The routines both programs use unchanged
// (SQLDate, SQLDateTime, ProperName, IntMax, the version) are those of shared/timeutils.h.
#include <QDate>
#include <QString>
#include <QTime>

namespace platform {
class DbError;
}

namespace plover {

// What a helm reads about a database step that failed: what it means for them, never the
// server's own words (those go to the log).
QString HelmFailureText(const platform::DbError& e);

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

} // namespace plover
