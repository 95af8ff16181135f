/*
 * Holds the lamp-name rule and the lamp-look table that turn a flight button and a fleet state
 * into a named lamp's colour, command and tag. It also builds the LED clock's two text forms and
 * sets up TRaceModel. The constructor names all twelve lamps once with calcLampName, and Lamp()
 * finds them later by that name. BeginLEDSecs turns BeginLEDTime, or its default, into the seconds
 * before the first start.
 */
#include "kestrelcore/racemodel.h"

using namespace platform;

QString calcLampName(int iBtnNum, bool isUpper)
{
    const int k = iBtnNum % 10;   // a remainder with the sign of the number: a negative number stays negative
    if (k <= 0)
        return {};
    // Buttons 1 to 3 use letter B and buttons 4 to 6 use letter C. Button 5 upper: k=5 gives C,
    // and ((5-1)%3)*2+1 = 3, so the name is C3; the lower lamp is C4. Button 13 has k=3 and so
    // gives B5/B6.
    const QString letter = k > 3 ? QStringLiteral("C") : QStringLiteral("B");
    const int number = ((k - 1) % 3) * 2 + (isUpper ? 1 : 2);
    return letter + QString::number(number);
}

LampLook LampStateLook(TFleetStatus state, bool isUpper)
{
    using C = LampColour;
    using X = LampCmd;
    if (isUpper) {
        switch (state) {
        case flOFF: return {C::Grey, X::Off, 0};
        case flDisabled: return {C::Black, X::None, -1};
        case flInActive: return {C::Grey, X::Off, -1};
        case flActive: return {C::FlightColour, X::On, -1};
        case flWarn: return {C::FlightColour, X::On, 1};
        case flStandby: return {C::Grey, X::None, -1};
        case flStarted: return {C::Grey, X::None, 0};
        case flRecallEnabled: return {C::Grey, X::None, -1};
        case flRecalled: return {C::FlightColour, X::On, -1};
        case flON: return {C::FlightColour, X::On, 1};
        }
    } else {
        switch (state) {
        case flOFF: return {C::Grey, X::Off, -1};
        case flDisabled: return {C::Black, X::None, -1};
        case flInActive: return {C::Grey, X::Off, -1};
        case flActive: return {C::White, X::On, -1};
        case flWarn: return {C::White, X::On, -1};
        case flStandby: return {C::White, X::On, -1};
        case flStarted: return {C::Grey, X::None, -1};
        case flRecallEnabled: return {C::Grey, X::None, -1};
        case flRecalled: return {C::White, X::On, -1};
        case flON: return {C::White, X::On, -1};
        }
    }
    // Reached only for a value outside the ten listed states; Keep and None leave the lamp as it
    // is.
    return {C::Keep, X::None, -1};
}

static QString two(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

QString TLedClock::Text() const
{
    // Worked values: 754 seconds counting up gives "012:34". 536 seconds counting down gives
    // "-08:56". The count-down form keeps minutes modulo 60, so whole hours are dropped.
    const int secs = TimeSecs % 60;
    if (CountingUp)
        return QStringLiteral("%1").arg(TimeSecs / 60, 3, 10, QLatin1Char('0')) + ":" + two(secs);
    return "-" + two((TimeSecs / 60) % 60) + ":" + two(secs);
}

QString TLedClock::TimeText() const
{
    // The time wraps at one day. A count-down value of 0 gets no sign, so 536 counting down gives
    // "-00:08:56" and 0 gives "00:00:00".
    const int t = TimeSecs % 86400;
    const QString sign = !CountingUp && t > 0 ? QStringLiteral("-") : QString();
    return sign + two(t / 3600) + ":" + two((t / 60) % 60) + ":" + two(t % 60);
}

TRaceModel::TRaceModel(QObject* parent) : QObject(parent)
{
    for (int n = 1; n <= MaxFlightBtns; ++n) {
        // Button n's upper lamp goes to index 2(n-1) and its lower lamp to 2(n-1)+1, which gives
        // B1,B2 for button 1 up to C5,C6 for button 6.
        Lamps[2 * (n - 1)].Name = calcLampName(n, true);
        Lamps[2 * (n - 1) + 1].Name = calcLampName(n, false);
    }
    ASTBtnStart.Caption = QStringLiteral("START");
    ASTBtnStart.StatusText = QStringLiteral("Not Ready");
    ASTBtnIndivRecall.Caption = QStringLiteral("Individual  RECALL");
    ASTBtnIndivRecall.Enabled = false;
    ASTBtnGenRecall.Caption = QStringLiteral(" General    RECALL  ");
    ASTBtnGenRecall.Enabled = false;
    ASTBtnDone.Caption = QStringLiteral("Close Window");
    ASTBtnBell.Caption = QStringLiteral("Bell");
    ASTBtnKlaxon.Caption = QStringLiteral("Klaxon");
}

QString TRaceModel::BeginLEDTimeOrDefault() const
{
    return BeginLEDTime.isEmpty() ? QStringLiteral("00:09:00") : BeginLEDTime;
}

int TRaceModel::BeginLEDSecs() const
{
    const QStringList p = BeginLEDTimeOrDefault().split(':');
    // A malformed value falls back to 9 minutes, the same as the default. A well-formed one such
    // as "00:07:00" gives 420, and a part that is not a number counts as 0.
    if (p.size() != 3)
        return 9 * 60;
    return p[0].toInt() * 3600 + p[1].toInt() * 60 + p[2].toInt();
}

TLampState* TRaceModel::Lamp(const QString& name)
{
    // An empty name never matches, even if a lamp has an empty Name.
    if (name.isEmpty())
        return nullptr;
    for (auto& l : Lamps)
        if (l.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &l;
    return nullptr;
}
