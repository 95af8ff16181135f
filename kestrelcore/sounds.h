#pragma once
#include "platform/image/colors.h"
#include "platform/timer/uitimer.h"
#include "kestrelcore/raceports.h"

#include <QObject>
#include <QString>
#include <QStringList>

class TKestrelSettings;
class TRaceModel;

// Klaxon, bell and buzzer of the control box (a part of the race, TRace): each sound is switched on
// through the box and ended by the signal timer after a fixed number of its ticks; signal strings
// ("KNNNEK") wait in NoiseQueue and are played one character per queue tick.
// UI thread only.
class TSounds : public QObject {
    Q_OBJECT
public:
    // Signal ticks at which a sound ends.
    static constexpr int KlaxonBellTicks = 5;
    static constexpr int ShortBeepTicks = 10;
    static constexpr int LongBeepTicks = 17;
    // Characters of a signal string that are played.
    static constexpr int MaxSignalChars = 100;

    // The model holds the indicators the race-control window shows (status bar panels 0 and 1,
    // klaxon and buzzer indicator panels); the settings give the signal lengths (NoiseLength) and
    // PreRaceSounds. The box gets the sounder commands ("Klaxon", "Bell" or "Buzzer", on or off:
    // DM3 in the program, a recorder in tests). All three must outlive the sounds.
    TSounds(TRaceModel& model, const TKestrelSettings& settings, RaceBoxPort& box, QObject* parent = nullptr);
    TSounds(const TSounds&) = delete;
    TSounds& operator=(const TSounds&) = delete;

    // State as last commanded (the klaxon's is kept in the model).
    bool KlaxonIsOn() const;
    bool BellIsOn = false;
    bool BeeperIsOn = false;
    bool BeepLong = false;
    // Signal ticks since the last sound was switched on.
    int NoiseCounter = 0;
    // Signal strings waiting to be played, oldest first.
    QStringList NoiseQueue;

    // The signal timer (200 ms at design) and the signal-queue timer (250 ms at design).
    platform::TUITimer NoiseTimer;
    platform::TUITimer EndNoisesQueueTimer;
    // Takes the timers' intervals from the settings (SetNoiseLengths: 200, 250 or 300 ms, the
    // queue 50 ms less). Done at every tick and whenever a timer is started.
    void ApplyNoiseLengths();

    void Klaxon(bool on);
    void Bell(bool on);
    void Beeper(bool on, bool isLong);
    bool AreNoisesOff() const { return !KlaxonIsOn() && !BellIsOn; }

    void AddNoises(const QString& text);
    void SoundTwoKlaxons();
    void SoundGeneralRecall() { SoundTwoKlaxons(); }
    void SoundPostpone() { SoundTwoKlaxons(); }
    void SoundAbandon();
    void DoPreRaceSounds();

    void NoiseTimerTimer();
    void EndNoisesQueueTimerTimer();

    // The results window sounds finishes.
    bool WantFinishSounds() const { return wantFinishSounds_; }
    void SetWantFinishSounds(bool on);

Q_SIGNALS:
    // The klaxon and buzzer indicators took these colours (race control draws them from the
    // model; the pursuit start window shows them too).
    void indicatorsChanged(platform::TColor klaxon, platform::TColor buzzer);
    // The results window's "Sounds" button follows WantFinishSounds.
    void wantFinishSoundsChanged(bool on);
    // The signal timer's tick failed, with the text the race officer reads.
    void problemFound(const QString& text);

private:
    void setStatusText(const QString& text);
    void colourIndicators(bool klaxonOn);
    void noiseTick();

    TRaceModel& model_;
    const TKestrelSettings& settings_;
    RaceBoxPort& box_;
    bool wantFinishSounds_ = false;
};
