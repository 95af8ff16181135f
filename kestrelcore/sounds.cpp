/*
 * Drives the control box's klaxon, bell and buzzer and times them out. Each switch-on sends a lamp
 * command through the box, records the state (the klaxon's in the model) and resets NoiseCounter.
 * The signal timer's tick then counts up and switches a sound off at its fixed tick count. Queued
 * signal strings are played by the queue timer one character per tick; that timer also starts the
 * signal timer and waits while a klaxon or bell is still sounding. Both timers re-read their
 * intervals from the settings on every tick.
 */
#include "kestrelcore/sounds.h"

#include "kestrelcore/racemodel.h"
#include "kestrelcore/settings.h"

#include <exception>

namespace {
// The timers are built at these design intervals, and ApplyNoiseLengths in the constructor then
// replaces them with the settings' lengths.
constexpr int DesignSignalMs = 200;
constexpr int DesignQueueMs = 250;
} // namespace

TSounds::TSounds(TRaceModel& model, const TKestrelSettings& settings, RaceBoxPort& box, QObject* parent)
    : QObject(parent), NoiseTimer(nullptr, DesignSignalMs, false), EndNoisesQueueTimer(nullptr, DesignQueueMs, false),
      model_(model), settings_(settings), box_(box)
{
    NoiseTimer.OnTimer = [this](QObject*) { NoiseTimerTimer(); };
    EndNoisesQueueTimer.OnTimer = [this](QObject*) { EndNoisesQueueTimerTimer(); };
    ApplyNoiseLengths();
}

bool TSounds::KlaxonIsOn() const { return model_.KlaxonIsOn; }

void TSounds::ApplyNoiseLengths()
{
    // Setting an interval restarts a running timer's period: only when it changed.
    if (NoiseTimer.Interval() != settings_.SignalTimerInterval)
        NoiseTimer.SetInterval(settings_.SignalTimerInterval);
    if (EndNoisesQueueTimer.Interval() != settings_.SignalQueueTimerInterval)
        EndNoisesQueueTimer.SetInterval(settings_.SignalQueueTimerInterval);
}

void TSounds::setStatusText(const QString& text)
{
    model_.StatusBar1[0] = text;
    model_.Changed();
}

void TSounds::colourIndicators(bool klaxonOn)
{
    const platform::TColor colour = klaxonOn ? platform::clRed : platform::clBtnFace;
    model_.PnlIndKlaxon = colour;
    model_.PnlIndBuzzer = colour;
    model_.Changed();
    Q_EMIT indicatorsChanged(colour, colour);
}

void TSounds::Klaxon(bool on)
{
    // Any klaxon call silences the buzzer, even one that leaves the klaxon as it was.
    if (BeeperIsOn)
        Beeper(false, false);
    if (KlaxonIsOn() == on)
        return;
    // Resetting the counter starts the timeout now, so the klaxon ends after 5 signal ticks, which
    // is 1000 ms at the 200 ms tick.
    if (on)
        NoiseCounter = 0;
    setStatusText(on ? QStringLiteral("KLAXON ON") : QString());
    box_.SendLBXLampCmd(QStringLiteral("Klaxon"), on);
    model_.KlaxonIsOn = on;
    // The klaxon's state colours both the klaxon panel and the buzzer panel.
    colourIndicators(on);
}

void TSounds::Bell(bool on)
{
    if (BellIsOn == on)
        return;
    if (on)
        NoiseCounter = 0;
    setStatusText(on ? QStringLiteral("BELL ON") : QString());
    box_.SendLBXLampCmd(QStringLiteral("Bell"), on);
    BellIsOn = on;
}

void TSounds::Beeper(bool on, bool isLong)
{
    BeepLong = isLong;
    // A short beep ends at tick 10 (2 s at 200 ms per tick) and a long one at tick 17 (3.4 s).
    if (on)
        NoiseCounter = 0;
    setStatusText(on ? QStringLiteral("BUZZER ON") : QString());
    box_.SendLBXLampCmd(QStringLiteral("Buzzer"), on);   // every call sends, even without a change
    BeeperIsOn = on;
    // Off is shown here as silver, whereas colourIndicators uses the button-face colour.
    model_.PnlIndBuzzer = on ? platform::clRed : platform::clSilver;
    model_.Changed();
}

void TSounds::AddNoises(const QString& text)
{
    NoiseQueue.append(text);
    ApplyNoiseLengths();
    EndNoisesQueueTimer.SetEnabled(true);
}

void TSounds::SoundTwoKlaxons()
{
    AddNoises(QStringLiteral("KNNNEK"));
}

void TSounds::SoundAbandon()
{
    AddNoises(QStringLiteral("KNNNEKNNNEK"));
}

void TSounds::DoPreRaceSounds()
{
    if (!settings_.PreRaceSounds.isEmpty())
        AddNoises(settings_.PreRaceSounds);
}

void TSounds::noiseTick()
{
    ++NoiseCounter;
    model_.StatusBar1[1] = QString::number(NoiseCounter);
    model_.Changed();
    // Counts are compared for equality, and the counter is reset to 0 only when a sound is
    // switched on, so each threshold fires once per switch-on. A beep still running at tick 5 is
    // not ended there.
    if (NoiseCounter == KlaxonBellTicks) {
        if (BellIsOn)
            Bell(false);
        if (KlaxonIsOn())
            Klaxon(false);
    } else if (NoiseCounter == ShortBeepTicks) {
        if (BeeperIsOn && !BeepLong)
            Beeper(false, false);
    } else if (NoiseCounter == LongBeepTicks) {
        if (BeeperIsOn && BeepLong)
            Beeper(false, false);
    }
    // Past 999 the counter drops to 100, which is above every threshold, so the wrap can never end
    // a sound.
    if (NoiseCounter > 999)
        NoiseCounter = 100;
}

void TSounds::NoiseTimerTimer()
{
    ApplyNoiseLengths();   // a changed NoiseLength setting applies from the next tick
    try {
        // The counter has already moved when an exception arrives, and the failure is only
        // reported.
        noiseTick();
    } catch (const std::exception& e) {
        const QString text = QStringLiteral("Exception in NoiseTimer") + QString::fromUtf8(e.what());
        Q_EMIT problemFound(text);
    }
}

void TSounds::EndNoisesQueueTimerTimer()
{
    ApplyNoiseLengths();
    // The first queue tick also starts the signal timer, which is what ends the sounds the queue
    // starts.
    if (!NoiseTimer.Enabled())
        NoiseTimer.SetEnabled(true);
    if (KlaxonIsOn() || BellIsOn)
        return;   // the signal timer ends the sound first
    // Empty strings are dropped so that head.at(0) below always has a character to read.
    while (!NoiseQueue.isEmpty() && NoiseQueue.first().isEmpty())
        NoiseQueue.removeFirst();
    if (NoiseQueue.isEmpty())
        return;
    const QString head = NoiseQueue.first();
    const QChar c = head.at(0);
    // Only K, B and E act, and any other character, such as N, is a silent gap of one queue tick.
    // For "KNNNEK": the klaxon goes on, the queue waits until the signal timer ends it, then come
    // three gaps, then both sounds are switched off, then the klaxon sounds again.
    if (c == QLatin1Char('K')) {
        Klaxon(true);
    } else if (c == QLatin1Char('B')) {
        Bell(true);
    } else if (c == QLatin1Char('E')) {
        Klaxon(false);
        Bell(false);
    }
    // The string loses one character per tick. The first cut keeps at most 99 more characters, so
    // at most 100 characters of a string are played.
    if (head.size() == 1)
        NoiseQueue.removeFirst();
    else
        NoiseQueue.first() = head.mid(1, MaxSignalChars - 1);   // characters 2..100
}

void TSounds::SetWantFinishSounds(bool on)
{
    // The signal is emitted on every call, whether the value changed or not.
    wantFinishSounds_ = on;
    Q_EMIT wantFinishSoundsChanged(on);
}
