#include "kestrelcore/raceclock.h"

#include "kestrelcore/admindata.h"
#include "kestrelcore/racemodel.h"
#include "kestrelcore/racerecord.h"
#include "platform/os/clock.h"
#include "shared/timeutils.h"

#include <algorithm>


TRaceClock::TRaceClock(TRaceModel& model, platform::TimerTimeSource* source, QObject* parent)
    : QObject(parent), RaceTimer(RaceTimerNormalMs, source), TofDayTimer(nullptr, 1000, false),
      NextSecondTimer(nullptr, 1000, false), model_(model)
{
    RaceTimer.SetOnTimer([this] { RaceTimerTimer(); });
    TofDayTimer.OnTimer = [this](QObject*) { TofDayTimerTimer(); };
    NextSecondTimer.OnTimer = [this](QObject*) { NextSecondTimerTimer(); };
}

TRaceClock::~TRaceClock()
{
    RaceTimer.SetEnabled(false);
}

void TRaceClock::StartRaceTimer()
{
    NextSecondTimer.SetEnabled(false);
    if (!RaceTimer.Enabled())
        lastSecond_ = {};   // the seconds of a clock started again count from now
    RaceTimer.SetEnabled(true);
    TofDayTimer.SetEnabled(true);
}

void TRaceClock::StopRaceTimer()
{
    NextSecondTimer.SetEnabled(false);
    RaceTimer.SetEnabled(false);
    TofDayTimer.SetEnabled(true);
}

void TRaceClock::StartRaceTimerOnNextSecond()
{
    startAsked_ = Now();
    armNextSecond();
}

void TRaceClock::armNextSecond()
{
    NextSecondTimer.SetEnabled(false);
    NextSecondTimer.SetInterval(std::max(1, 1000 - TimeOfDay().msec()));
    NextSecondTimer.SetEnabled(true);
}

void TRaceClock::NextSecondTimerTimer()
{
    // A timer may come a moment early: the clock starts once the second has moved on (within
    // 1.1 s of the request, whatever the time of day does).
    const QDateTime now = Now();
    if (now.time().second() == startAsked_.time().second() && startAsked_.msecsTo(now) < 1100) {
        armNextSecond();
        return;
    }
    StartRaceTimer();
}

void TRaceClock::RaceTimerTimer()
{
    // Worker thread: read the two flags and the period, post the second. Nothing else is read or
    // written.
    const bool toPursuit = model_.PursuitStart.load() && model_.FlightHasStarted.load();
    const int periodMs = RaceTimer.Delay();
    RaceTimer.PostToOwner([this, toPursuit, periodMs] { deliver(toPursuit, periodMs); });
}

QDateTime TRaceClock::Now() const
{
    const QDateTime now = platform::Now().addMSecs(aheadMs_);
    // Between two fast seconds the time of day never reaches the next one, however late it comes.
    if (fastSeconds_ && RaceTimer.Enabled() && lastSecond_.isValid())
        return std::min(now, lastSecond_.addMSecs(RaceTimerNormalMs - 1));
    return now;
}

void TRaceClock::RunAheadOfTimeOfDay(qint64 ms)
{
    BackToTimeOfDay();
    aheadMs_ = std::max<qint64>(0, ms);
}

void TRaceClock::BackToTimeOfDay()
{
    aheadMs_ = 0;
    lastSecond_ = {};
    fastSeconds_ = false;
}

void TRaceClock::SetTickTargets(RaceSecondPort* race, RaceSecondPort* pursuit)
{
    raceTarget_ = race;
    pursuitTarget_ = pursuit;
}

RaceSecondPort* TRaceClock::TickTarget() const
{
    if (model_.PursuitStart.load() && model_.FlightHasStarted.load())
        return pursuitTarget_;
    return raceTarget_;
}

void TRaceClock::deliver(bool toPursuit, int periodMs)
{
    RaceSecondPort* target = toPursuit ? pursuitTarget_ : raceTarget_;
    if (!target)
        return;   // nobody runs this kind of second now
    ++delivered_;
    // A second given faster than real time moves the race's time of day on by exactly one whole
    // second from the one before, however soon or late its tick came; a real-time second takes the
    // time of day as it goes on from there.
    const QDateTime real = platform::Now();
    fastSeconds_ = periodMs < RaceTimerNormalMs;
    if (fastSeconds_)
        lastSecond_ = lastSecond_.isValid() ? lastSecond_.addMSecs(RaceTimerNormalMs)
                                            : real.addMSecs(aheadMs_ + RaceTimerNormalMs - periodMs);
    else
        lastSecond_ = real.addMSecs(aheadMs_);
    aheadMs_ = real.msecsTo(lastSecond_);
    target->RaceSecond();
    Q_EMIT raceSecond();
}

void TRaceClock::TofDayTimerTimer()
{
    if (RaceTimer.TimerOn())
        return;
    Q_EMIT timeOfDayTick();
    ++TimeOfDayCount;
    if (model_.IsShortenCourse)
        Q_EMIT shortenLampsDue();
}

void TRaceClock::InitFlightElapsedRecs()
{
    for (auto& rec : FlightElapsed)
        rec = TFlightRec{};
}

void TRaceClock::ResetFlightElapsed(int button, const TAdminData& admin)
{
    if (!validButton(button))
        return;
    FlightElapsed[button].fSecs = admin.getSecsToStartForFlightButton(button);
    FlightElapsed[button].fTimeStr.clear();
    ShowFlightElapsed(button);
}

void TRaceClock::ResetALLFlightElapsed(const TAdminData& admin)
{
    for (int b = 1; b <= 6; ++b)
        ResetFlightElapsed(b, admin);
}

void TRaceClock::SetActiveFlightStartSecs(const TAdminData& admin)
{
    const auto& info = admin.ASGFlightInfo;
    for (int r = 1; r < info.RowCount(); ++r) {
        const auto& row = info.Row(r);
        if (row.BtnNum == 0)
            break;   // the first row whose first cell is empty ends the table
        if (!validButton(row.BtnNum) || !admin.ASGFlightTimes.Slot(row.Slot))
            continue;
        const int startMin = admin.ASGFlightTimes.Slot(row.Slot)->Mins[scStart];
        FlightElapsed[row.BtnNum].fSecs = -(startMin * 60 + 10);
    }
}

void TRaceClock::SetFlightElapsed(int button, int secs)
{
    if (!validButton(button))
        return;
    FlightElapsed[button].fSecs = secs;
    FlightElapsed[button].fTimeStr = SecsToTimeStr(secs);   // 0 and less give "00:00:00"
    ShowFlightElapsed(button);
}

void TRaceClock::IncFlightsElapsed()
{
    for (int f = 1; f <= 6; ++f) {
        auto& rec = FlightElapsed[f];
        // A record not in use stays so: counting it would show a time after 9999 seconds.
        if (rec.fSecs == TFlightRec::NotInUse)
            continue;
        ++rec.fSecs;
        if (rec.fSecs >= 0)
            rec.fTimeStr = SecsToTimeStr(rec.fSecs);
    }
    if (!model_.NoTimings)
        ShowALLFlightElapsed();
}

void TRaceClock::ShowFlightElapsed(int button)
{
    if (!validButton(button))
        return;
    Q_EMIT flightElapsedChanged(button, FlightElapsed[button].fTimeStr);
}

void TRaceClock::ShowALLFlightElapsed()
{
    for (int b = 1; b <= 6; ++b)
        ShowFlightElapsed(b);
}

bool TRaceClock::HasFlightTimes(const TRaceRecord& race)
{
    for (int f = 1; f <= 6; ++f) {
        const QTime& t = race.aFlight_StartToD[f];
        if (t.isValid() && t > QTime(0, 0))
            return true;
    }
    return false;
}
