// Klaxon, bell and buzzer: the commands the box gets, when each sound ends, the signal queue.
// The two signal timers are driven by a simulated millisecond clock; nothing waits.
#include "kestrelcore/racemodel.h"
#include "kestrelcore/settings.h"
#include "kestrelcore/sounds.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

struct Sent {
    QString cmd;     // "Klaxon on", "Buzzer off", ...
    int queueTick;   // queue ticks run before the command went out
};

// Runs a platform timer the way the event loop would: first tick one interval after it was
// enabled (or its interval changed), then every interval while enabled.
class SimTimer {
public:
    SimTimer(platform::TUITimer& timer, std::function<void()> onTick) : timer_(timer), onTick_(std::move(onTick)) {}
    void observe(int now)
    {
        if (timer_.Enabled() && (!wasEnabled_ || timer_.Interval() != interval_))
            start_ = now;
        wasEnabled_ = timer_.Enabled();
        interval_ = timer_.Interval();
    }
    bool due(int now) const { return wasEnabled_ && now > start_ && (now - start_) % interval_ == 0; }
    void fire() { onTick_(); }

private:
    platform::TUITimer& timer_;
    std::function<void()> onTick_;
    bool wasEnabled_ = false;
    int interval_ = 0;
    int start_ = 0;
};

// The box: each sounder command with the queue ticks run before it went out.
class SentRecorder final : public RaceBoxPort {
public:
    SentRecorder(std::vector<Sent>& sent, const int& queueTicks) : sent_(sent), queueTicks_(queueTicks) {}
    bool SendLBXLampCmd(const QString& name, bool on) override
    {
        sent_.push_back({name + (on ? " on" : " off"), queueTicks_});
        return true;
    }
    bool Lbx_ALLOFF() override { return true; }
    bool ShortenCourseToggle(int) override { return true; }

private:
    std::vector<Sent>& sent_;
    const int& queueTicks_;
};

class SoundRig {
public:
    SoundRig()
        : settings(QStringLiteral("/nonexistent/KestrelUIconfig.ini")), box(sent, queueTicks),
          sounds(model, settings, box),
          noise(sounds.NoiseTimer, [this] { sounds.NoiseTimerTimer(); }),
          queue(sounds.EndNoisesQueueTimer, [this] { ++queueTicks; sounds.EndNoisesQueueTimerTimer(); })
    {
    }

    // Simulated milliseconds of both timers.
    void run(int ms)
    {
        noise.observe(now);
        queue.observe(now);
        for (int i = 0; i < ms; ++i) {
            ++now;
            for (SimTimer* t : {&noise, &queue}) {
                if (t->due(now)) {
                    t->fire();
                    noise.observe(now);
                    queue.observe(now);
                }
            }
        }
    }
    QStringList commands() const
    {
        QStringList list;
        for (const Sent& s : sent)
            list << s.cmd;
        return list;
    }
    // Queue ticks of silence between the end of the first sound and the start of the second.
    int silentTicksBetweenFirstTwo() const { return sent.at(2).queueTick - sent.at(1).queueTick - 1; }

    TRaceModel model;
    TKestrelSettings settings;
    std::vector<Sent> sent;
    int queueTicks = 0;
    int now = 0;
    SentRecorder box;
    TSounds sounds;
    SimTimer noise;
    SimTimer queue;
};

const QStringList kTwoKlaxons{"Klaxon on", "Klaxon off", "Klaxon on", "Klaxon off"};

} // namespace

TEST(Sounds, SignalStringsPlayAsQueued)
{
    struct Case {
        QString signal;
        QStringList commands;
        int silentTicks;   // between the first two sounds; -1 when there are not two
    };
    const QString long120 = "K" + QString(98, 'N') + "K" + QString(20, 'K');
    const Case cases[] = {
        {"KNNNEK", kTwoKlaxons, 4},
        {"KK", kTwoKlaxons, 0},
        {"KSSSKS", kTwoKlaxons, 3},
        {"KNNNEKNNNEK", kTwoKlaxons + QStringList{"Klaxon on", "Klaxon off"}, 4},
        {"B", {"Bell on", "Bell off"}, -1},
        {"BNK", {"Bell on", "Bell off", "Klaxon on", "Klaxon off"}, 1},
        {"kEe", {}, -1},                    // lower case is a pause; "E" with nothing on sends nothing
        {long120, kTwoKlaxons, 98},         // characters after the 100th are not played
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.signal.left(20).toStdString());
        SoundRig rig;
        rig.sounds.AddNoises(c.signal);
        rig.run(60000);
        EXPECT_EQ(rig.commands(), c.commands);
        if (c.silentTicks >= 0) {
            EXPECT_EQ(rig.silentTicksBetweenFirstTwo(), c.silentTicks);
        }
        EXPECT_TRUE(rig.sounds.NoiseQueue.isEmpty());
        EXPECT_TRUE(rig.sounds.AreNoisesOff());
    }
}

TEST(Sounds, QueuedSignalsFollowEachOtherAndTheNamedCalls)
{
    SoundRig rig;
    rig.sounds.SoundAbandon();
    rig.sounds.SoundGeneralRecall();
    rig.sounds.AddNoises("");
    rig.sounds.SoundPostpone();
    rig.run(60000);
    EXPECT_EQ(rig.commands().count("Klaxon on"), 7);
    EXPECT_EQ(rig.commands().count("Klaxon off"), 7);

    SoundRig preRace;
    preRace.sounds.DoPreRaceSounds();   // setting empty: nothing queued
    EXPECT_TRUE(preRace.sounds.NoiseQueue.isEmpty());
    preRace.settings.PreRaceSounds = "KNNNEK";
    preRace.sounds.DoPreRaceSounds();
    preRace.run(60000);
    EXPECT_EQ(preRace.commands(), kTwoKlaxons);
}

TEST(Sounds, EachSoundEndsAtItsSignalTick)
{
    struct Case {
        const char* name;
        std::function<void(TSounds&)> start;
        QString offCommand;
        int endTick;
    };
    const Case cases[] = {
        {"klaxon", [](TSounds& s) { s.Klaxon(true); }, "Klaxon off", 5},
        {"bell", [](TSounds& s) { s.Bell(true); }, "Bell off", 5},
        {"short beep", [](TSounds& s) { s.Beeper(true, false); }, "Buzzer off", 10},
        {"long beep", [](TSounds& s) { s.Beeper(true, true); }, "Buzzer off", 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoundRig rig;
        c.start(rig.sounds);
        for (int tick = 1; tick < c.endTick; ++tick)
            rig.sounds.NoiseTimerTimer();
        EXPECT_EQ(rig.sent.size(), 1u);
        rig.sounds.NoiseTimerTimer();
        EXPECT_EQ(rig.commands().last(), c.offCommand);
        EXPECT_EQ(rig.model.StatusBar1[1], QString::number(c.endTick));
        for (int tick = 0; tick < 30; ++tick)
            rig.sounds.NoiseTimerTimer();
        EXPECT_EQ(rig.sent.size(), 2u);
    }
}

TEST(Sounds, SwitchingRulesOfTheThreeSounders)
{
    SoundRig rig;
    TSounds& s = rig.sounds;

    // A bell during a short beep restarts the count: bell off after 5, beep after 10 more.
    s.Beeper(true, false);
    for (int i = 0; i < 3; ++i)
        s.NoiseTimerTimer();
    s.Bell(true);
    for (int i = 0; i < 5; ++i)
        s.NoiseTimerTimer();
    EXPECT_EQ(rig.commands(), (QStringList{"Buzzer on", "Bell on", "Bell off"}));
    for (int i = 0; i < 5; ++i)
        s.NoiseTimerTimer();
    EXPECT_EQ(rig.commands().last(), "Buzzer off");

    // The klaxon ends a running beep at once; a klaxon already on sends nothing.
    rig.sent.clear();
    s.Beeper(true, true);
    s.Klaxon(true);
    s.Klaxon(true);
    s.Bell(true);
    s.Bell(true);
    EXPECT_EQ(rig.commands(), (QStringList{"Buzzer on", "Buzzer off", "Klaxon on", "Bell on"}));
    EXPECT_FALSE(s.AreNoisesOff());

    // The buzzer is sent on every call, even without a change.
    rig.sent.clear();
    s.Beeper(false, false);
    s.Beeper(false, false);
    EXPECT_EQ(rig.commands(), (QStringList{"Buzzer off", "Buzzer off"}));
}

TEST(Sounds, IndicatorsAndStatusTextFollowTheSounders)
{
    SoundRig rig;
    bool pursuitVisible = true;
    std::vector<platform::TColor> pursuitColours;
    // The pursuit start window shows the indicators while it is visible.
    QObject::connect(&rig.sounds, &TSounds::indicatorsChanged, [&](platform::TColor k, platform::TColor b) {
        if (!pursuitVisible)
            return;
        pursuitColours.push_back(k);
        pursuitColours.push_back(b);
    });
    TRaceModel& m = rig.model;

    rig.sounds.Beeper(true, false);
    EXPECT_EQ(m.StatusBar1[0], "BUZZER ON");
    EXPECT_EQ(m.PnlIndBuzzer, platform::clRed);
    rig.sounds.Beeper(false, false);
    EXPECT_EQ(m.PnlIndBuzzer, platform::clSilver);
    EXPECT_EQ(m.StatusBar1[0], "");

    rig.sounds.Klaxon(true);
    EXPECT_EQ(m.StatusBar1[0], "KLAXON ON");
    EXPECT_EQ(m.PnlIndKlaxon, platform::clRed);
    EXPECT_EQ(m.PnlIndBuzzer, platform::clRed);
    pursuitVisible = false;
    rig.sounds.Klaxon(false);
    EXPECT_EQ(m.PnlIndKlaxon, platform::clBtnFace);
    EXPECT_EQ(m.PnlIndBuzzer, platform::clBtnFace);
    EXPECT_EQ(pursuitColours, (std::vector<platform::TColor>{platform::clRed, platform::clRed}));

    rig.sounds.Bell(true);
    EXPECT_EQ(m.StatusBar1[0], "BELL ON");
}

TEST(Sounds, SignalLengthsComeFromTheSetting)
{
    SoundRig rig;
    // The design lengths until a NoiseLength is applied.
    EXPECT_EQ(rig.sounds.NoiseTimer.Interval(), 200);
    EXPECT_EQ(rig.sounds.EndNoisesQueueTimer.Interval(), 250);
    rig.settings.SetNoiseLengths(3);
    rig.sounds.ApplyNoiseLengths();
    EXPECT_EQ(rig.sounds.NoiseTimer.Interval(), 300);
    EXPECT_EQ(rig.sounds.EndNoisesQueueTimer.Interval(), 250);
}

TEST(Sounds, WantFinishSoundsMovesTheResultsButton)
{
    SoundRig rig;
    std::vector<bool> shown;
    QObject::connect(&rig.sounds, &TSounds::wantFinishSoundsChanged, [&](bool down) { shown.push_back(down); });
    rig.sounds.SetWantFinishSounds(true);
    EXPECT_TRUE(rig.sounds.WantFinishSounds());
    rig.sounds.SetWantFinishSounds(false);
    EXPECT_EQ(shown, (std::vector<bool>{true, false}));
}
