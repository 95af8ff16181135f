#pragma once
// The race under way: its sounds, its state actions and its start-sequence engine, made once the
// control box (DM3) and the message link (DM2) exist, on DM1's components. The program makes it
// right after DM2 and lets it go just before DM2; the race clock ticks its engine meanwhile.
#include "kestrelcore/raceengine.h"
#include "kestrelcore/racestate.h"
#include "kestrelcore/sounds.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTime>

#include <optional>

class TDM1;

// What ends the race run so far or begins another one: each path names itself when it goes
// through TRace::AnotherRace.
enum class TRaceTurn {
    Prepared,      // race control prepared for the race chosen (the grid's tick or tap, Next Race, a lamp test closed)
    SetUp,         // the day's programme set up without a race to run (a race found is Prepared instead)
    Finished,      // Finish Race
    Abandoned,     // the race abandoned (main window, race control, results or the pursuit start)
};

class TRace : public QObject {
    Q_OBJECT
public:
    // `box` and `link`: DM3 and DM2 in the program, a test's own ports in tests. `officer` answers
    // the questions of the engine and of the state actions. Each must outlive the race.
    TRace(TDM1& dm1, RaceBoxPort& box, RaceLinkPort& link, RaceOfficerPort& officer);
    ~TRace() override;
    TRace(const TRace&) = delete;
    TRace& operator=(const TRace&) = delete;

    TSounds Sounds;          // klaxon, bell, buzzer, NoiseQueue (commands through the box)
    TRaceState RaceState;    // race state actions: sign-in, end of sequence, postpone, abandon, stop, starts
    TRaceEngine Engine;      // the start sequence: the race clock ticks it; race control draws its model

    // ---- one race ends, another begins ----
    // The one place where what belongs to a race goes back before another race is run: race
    // control cleared down (lamps, flight buttons and clocks, START, shortened course), the clock
    // in real time on the time of day (no Go FAST, no test period), the race's counters, race time
    // and pursuit start gone, no flight started, the sign-on station polled (a programme set up
    // polls once it has a race). Then raceTurned tells each window to reset its own part. Every
    // path that selects, prepares, recovers or ends a race goes through here, once, after the
    // race's own end (abandoned, or finished and the station told) is stored.
    void AnotherRace(TRaceTurn turn);

    // ---- the race's operations, for the main window ----
    // Posts a message to the sign-on station (the programme row's message ids included).
    void PostToSignOn(int msgNum, const QString& text = QString());
    // The sign-on station's side of the message link.
    RaceLinkPort& SignOnLink() { return RaceState.Link(); }
    void SendRaceDetails(int row);
    // A start sequence cut short by a stop leaves its race Started: set back to Ready (true when it was).
    bool ResetInterruptedStart(int row);
    void FetchFlightStartTimes();
    void EndStartSequence();
    void PostponeRace();
    void CancelPostponement();
    // The race abandoned: it ends here (AnotherRace).
    void AbandonRace();
    void ScoreAllRaces();
    void SetWantFinishSounds(bool on) { Sounds.SetWantFinishSounds(on); }
    // The race clock and the sequence stop (setup): no signal queued, no race started.
    void StopRaceAndSequence();
    // The signal-queue, signal, race and time-of-day timers stop (the shut-down's first step).
    void StopTimers();
    // A race that was running when Kestrel stopped: the current race, when it was started (or
    // being scored) as an automatic race with helms signed on; its flights' stored starts are read
    // (nullopt: any other race). The race time and every flight's count follow from those starts.
    struct TRaceRecovery {
        QTime FirstStart;          // the earliest stored flight start (invalid: none is known)
        int FirstFlight = 0;
        QStringList NotStarted;    // flights with classes whose start is not known
    };
    std::optional<TRaceRecovery> RaceToRecover();
    // The current race goes on from its stored starts: the race time from the earliest, each
    // flight's count from its own, the race clock running; a race still Started goes on In
    // Progress. Starts stored ahead of the time of day (a Go FAST training race) move the race's
    // time of day on to the latest of them. Returns the race time in seconds (never negative).
    int ResumeRace(const TRaceRecovery& recovery);

Q_SIGNALS:
    // Another race begins, or the race run so far has ended (`turn` says which path): each window
    // resets what it shows of a race (the results window its notice line and finish display, the
    // pursuit calculator its accepted calculation, the main window its sign-on picture ...).
    void raceTurned(TRaceTurn turn);

private:
    void TellSignOnRaceResumed();

    TDM1& dm1_;
};
