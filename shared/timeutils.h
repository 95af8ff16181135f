#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <functional>
#include <stdexcept>

// Small stateless routines used everywhere: dates, times, texts for SQL, names.

// A text that cannot be read as the value asked for (a time of 24 hours or more, a bad time text).
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Today without time (from the program's clock).
QDate TodayDate();
// The program's product version.
QString GetProductVersion();
// Waits at least `ms` milliseconds in sleeps of a fifth of it, with the busy cursor; events are
// not processed meanwhile.
void WaitMs(int ms);

// The one injectable pause of the program: WaitMs unless another is given (tests give one that
// returns at once, or records what was asked).
class TPause {
public:
    using Fn = std::function<void(int ms)>;
    TPause() = default;
    explicit TPause(Fn fn) : fn_(std::move(fn)) {}
    void operator()(int ms) const
    {
        if (fn_)
            fn_(ms);
        else
            WaitMs(ms);
    }
    // A pause that returns at once.
    static TPause None() { return TPause([](int) {}); }

private:
    Fn fn_;
};

// Rounds halves to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2), as the design's Round does.
int RoundHalfEven(double v);
// num / den rounded the same way, in whole numbers only (den must not be 0), so that no
// floating-point error can move the result: RoundHalfEven(5, 2) = 2, RoundHalfEven(-7, 2) = -4.
long long RoundHalfEven(long long num, long long den);

int IntMin(int a, int b);
int IntMax(int a, int b);
int IntClamp(int value, int low, int high);

// Blanks in front up to `width`; a longer text is cut to its first `width` characters.
QString PadLeft(const QString& text, int width);
// A person's name in proper case: "mary-jane  o'neil" -> "Mary-Jane O'Neil". Only a..z count as letters.
QString ProperName(const QString& s);
// A name as it is shown among other text: a name that holds a mark turning the direction of text
// (a right-to-left override, an embedding, an isolate or a direction mark) is shown isolated, so
// what the name turns round stays inside it and the text around it reads as it stands. Any other
// name is shown as it stands.
QString ShownName(const QString& name);

// What SecsToTime does with seconds outside one day.
enum class SecsToTimeRule {
    Strict,      // 0 or less gives 00:00:00; 24 hours or more raise EConvertError
    Magnitude,   // the size of the value counts (a minus is dropped); past midnight the clock
                 // starts again at 00:00:00 (a race clock running through midnight)
};
// The time of day `secs` seconds after midnight.
QTime SecsToTime(int secs, SecsToTimeRule rule = SecsToTimeRule::Strict);
// Whole seconds of a time of day.
int TimeToSecs(const QTime& t);
// SecsToTime as "hh:mm:ss".
QString SecsToTimeStr(int secs);
// A time text ("h:m" or "h:m:s", 24-hour) in whole seconds; EConvertError when it is not a time.
int TimeStrToSecs(const QString& text);
// True for an empty time mask (":  :" when trimmed), an empty text or exactly "00:00:00".
bool IsBlankTime(const QString& text);

// A time of day in the machine's long time format (without a time-zone name).
QString MachineTimeText(const QTime& t);

// Dates for SQL statements: "YYYY-MM-DD" and "YYYY-MM-DD HH:NN:SS".
QString SQLDate(const QDate& d);
QString SQLDateTime(const QDateTime& dt);
