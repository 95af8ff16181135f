#pragma once
// The race engine with real sequence table, race clock and sounds, and recorders for what it
// asks of the control box, the message link and the race of the day; its questions and reports
// reach the officer through the dialogs, as in the program. Every recorded event carries
// the race second (tick) in which it happened.
#include "kestrelcore/admindata.h"
#include "kestrelcore/raceclock.h"
#include "kestrelcore/raceengine.h"
#include "kestrelcore/racemodel.h"
#include "kestrelcore/settings.h"
#include "kestrelcore/sounds.h"
#include "faketimersource.h"
#include "racecontrol/kestrelwiring.h"
#include "racecontrol/officerboxes.h"
#include "tests/support/fakeclock.h"
#include "tests/support/testdatabase.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTime>

#include <ostream>
#include <stdexcept>

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>

// Readable QString values in test failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << qPrintable(s) << '"'; }
inline void PrintTo(const QTime& t, std::ostream* os) { *os << qPrintable(t.toString("hh:mm:ss")); }

namespace rig {

struct Recorder {
    int tick = 0;
    std::vector<std::pair<int, QString>> events;
    void add(const QString& e) { events.emplace_back(tick, e); }
    // Events of one tick joined by "; ".
    std::map<int, QString> byTick() const
    {
        std::map<int, QString> m;
        for (const auto& [t, e] : events)
            m[t] += (m[t].isEmpty() ? "" : "; ") + e;
        return m;
    }
    QStringList all() const
    {
        QStringList l;
        for (const auto& [t, e] : events)
            l << e;
        return l;
    }
    void clear() { events.clear(); }
};

// The race clock's worker never gets a deadline: no tick comes but those the test gives.
class StillTimeSource final : public platform::TimerTimeSource {
public:
    TimePoint now() override { return TimePoint{}; }
    void waitUntil(TimePoint) override
    {
        std::unique_lock lock(m_);
        cv_.wait(lock, [&] { return woken_; });
        woken_ = false;
    }
    void wake() override
    {
        std::lock_guard lock(m_);
        woken_ = true;
        cv_.notify_all();
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool woken_ = false;
};

class BoxRecorder final : public RaceBoxPort {
public:
    explicit BoxRecorder(Recorder& r) : r_(r) {}
    std::function<void(const QString&)> onCommand;
    bool SendLBXLampCmd(const QString& name, bool on) override
    {
        const QString cmd = name + (on ? " ON" : " OFF");
        r_.add(cmd);
        if (onCommand) onCommand(cmd);
        return true;
    }
    bool Lbx_ALLOFF() override
    {
        r_.add("ALL-OFF");
        return true;
    }
    bool ShortenCourseToggle(int n) override
    {
        r_.add("Toggle " + QString::number(n));
        return true;
    }

private:
    Recorder& r_;
};

class LinkRecorder final : public RaceLinkPort {
public:
    explicit LinkRecorder(Recorder& r) : r_(r) {}
    int state = 21;
    bool polling = true;
    std::deque<int> queue;
    void StopPolling() override
    {
        if (polling) r_.add("poll off");
        polling = false;
    }
    void StartPolling() override
    {
        if (!polling) r_.add("poll on");
        polling = true;
    }
    bool Polling() override { return polling; }
    void AddToSoMsgQueue(int id) override { queue.push_back(id); }
    void ProcessSoMsgQueue() override
    {
        while (!queue.empty()) {
            r_.add("msg " + QString::number(queue.front()));
            queue.pop_front();
        }
        StartPolling();
    }
    bool SetTxMsgRec(int id) override
    {
        r_.add("msg " + QString::number(id));
        return true;
    }
    bool SetTxMsgRec(int id, const QString& text) override
    {
        r_.add("msg " + QString::number(id) + " " + text);
        return true;
    }
    int SignOnStationState() override { return state; }
    QString LastTxMsgInfo() override { return {}; }

private:
    Recorder& r_;
};

class DayRecorder final : public RaceDayPort {
public:
    explicit DayRecorder(Recorder& r) : r_(r) {}
    int raceNum = 2;
    bool isAuto = true;
    int status = 2;
    int preRoll = 3;
    QStringList flights{"", "Lasers", "Toppers", "Handicap", "", "", ""};
    bool signedOnOK = true;
    std::array<QTime, 7> startToD;
    bool storeOK = true;

    int ThisRaceNum() override { return raceNum; }
    bool ThisRaceIsAuto() override { return isAuto; }
    int ThisRaceStatus() override { return status; }
    bool ThisRaceTimedWithSignOnOpen() override { return false; }
    int PreRollMins() override { return preRoll; }
    void SetPreRollMins(int m) override { preRoll = m; }
    QString ThisRaceFlight(int n) override { return flights.value(n); }
    void SetFlightStartToD(int n, const QTime& t) override
    {
        if (n >= 1 && n <= 6) startToD[n] = t;
    }
    void MarkRaceStarted() override { status = 3; r_.add("status 3"); }
    void SetPursuit(bool) override {}
    void SetWantFinishSounds(bool) override {}
    void MarkSequenceEnded() override { status = 4; r_.add("status 4"); }
    void SetRaceStartTimeToActual(const QTime& t) override { r_.add("race start " + t.toString("hh:mm:ss")); }
    bool UpdateFlightStartTimes() override { r_.add("store starts"); return storeOK; }
    void CloseSignIn() override { r_.add("close sign-in"); }
    void DoRaceStartSeqEnded() override { r_.add("seq ended"); }
    void ShortenCourse(bool on) override { if (on) r_.add("shorten on"); }
    void DoShortenCourseLamps(int n) override { r_.add("shorten lamps " + QString::number(n)); }
    void SendRaceDetails() override { r_.add("race details"); }
    void EnableShortBtns(bool) override {}
    bool CheckSignedOnFlights(const std::vector<int>&) override { return signedOnOK; }
    platform::TColor FlightColour(int n) override { return 0x0000FF + n; }

private:
    Recorder& r_;
};

// A prepared race on the shipped 321Go sequence: flights 1 to 3 ("Lasers", "Toppers",
// "Handicap"), sign-on open (state 21), the fake clock at 14:00:00. The race clock's worker gets
// no deadline but those clockSecond gives it.
struct Rig {
    testsupport::FakeClock clockOfDay;
    Recorder rec;
    TRaceModel model;
    TAdminData admin;
    FakeTimerSource timerSource;
    TRaceClock clock{model, &timerSource};
    TKestrelSettings settings{QStringLiteral("/nonexistent/KestrelUIconfig.ini")};
    BoxRecorder sounder{rec};   // the sounds' commands, recorded as the box's are (without its hook)
    TSounds sounds{model, settings, sounder};
    BoxRecorder box{rec};
    LinkRecorder link{rec};
    DayRecorder day{rec};
    kestrel::TDialogOfficer officer;
    TRaceEngine engine{model, admin, clock, box, sounds, link, day, officer};
    // The officer reads what the engine reports as the program shows it.
    kestrel::TOfficerBoxes boxes{engine};

    // `folder` holds the sequence files (the shipped data folder by default).
    explicit Rig(const QString& sequence = "321Go", int flights = 3, const QString& folder = {})
        : admin(model, {}, folder.isEmpty() ? testsupport::sourcePath("data") : folder)
    {
        engine.WaitForClockSecond = [] {};
        clock.SetTickTargets(&engine, nullptr);   // as DM1 wires it
        QObject::connect(&admin, &TAdminData::problemFound, &boxes, &kestrel::TOfficerBoxes::Show);
        admin.LoadStartSequence(sequence);
        for (int n = 1; n <= flights; ++n)
            engine.StoreFlightBtn(n, day.flights.value(n));
    }
    ~Rig()
    {
        clock.StopRaceTimer();
        clock.SetTickTargets(nullptr, nullptr);
    }

    // START as the race officer presses it; the tick count starts at 0.
    int start()
    {
        rec.tick = 0;
        return engine.ASTBtnStartClick();
    }
    // One race second: the clock's tick, then the four 250 ms ticks of the signal timer.
    void second()
    {
        ++rec.tick;
        clockOfDay.advanceSecs(1);
        engine.RaceSecond();
        for (int i = 0; i < 4; ++i)
            sounds.NoiseTimerTimer();
    }
    void runTo(int tick)
    {
        while (rec.tick < tick)
            second();
    }
    // One race second as the running race clock gives it, one period after the last (a second in
    // real time, less with "Go FAST"): its worker posts the second and the UI thread runs it; the
    // time of day moves on by the period.
    void clockSecond()
    {
        if (!clock.RaceTimer.Enabled())
            throw std::logic_error("the race clock is stopped: no second comes");
        const int period = clock.RaceTimer.Delay();
        ++rec.tick;
        clockOfDay.advanceMs(period);
        timerMs += period;
        timerSource.advanceToMs(timerMs);
        QCoreApplication::sendPostedEvents();
        for (int i = 0; i < 4; ++i)
            sounds.NoiseTimerTimer();
    }
    long timerMs = 0;   // the race clock worker's time
    // Tick of second s of the minute after signal minute m (the signal itself is 60m + 10).
    static int at(int m, int s) { return 60 * m + s; }
};

} // namespace rig
