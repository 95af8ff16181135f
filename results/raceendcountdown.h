#pragma once
// The end of a pursuit race: it ends a fixed time after the scratch class's start. Once every
// class has started, each race second the results window counts down the last three minutes on
// its Finish Race button, gives the shortened-course signal once at the end, flashes the
// shortened-course lamps for four minutes and then switches them off.
#include <QDateTime>
#include <QObject>
#include <QString>

#include <memory>

class TDM1;
class TRaceModel;
class TRaceState;
class TResults;

// What the countdown reads of, and does to, the race (the results window and DM1 in the program,
// a recorder in the tests).
class RaceEndPort {
public:
    virtual ~RaceEndPort() = default;
    // The race time the results window shows for flight 1 ("hh:mm:ss"); empty when none.
    virtual QString FlightOneTime() = 0;
    // The race's start date and time (used when flight 1 shows no time).
    virtual QDateTime RaceStart() = 0;
    // The race clock's time of day.
    virtual QDateTime Now() = 0;
    // The shortened-course signal and lamp on, or everything of it off; the toggle follows.
    virtual void SetShortenCourse(bool on) = 0;
    // One flashing step of the shortened-course lamps.
    virtual void FlashShortenLamps() = 0;
    // The countdown badge of the Finish Race button.
    virtual void ShowBadge(bool visible, const QString& caption, unsigned colour, int leftOffset) = 0;
    // The race is finished or abandoned: the automation has nothing more to do.
    virtual bool RaceOver() = 0;
};

namespace platform {
class TSmoothButton;
}

// The countdown on a button's face (the Finish Race button's): its caption with the time left
// below it, in large bold type readable on the countdown's colour (CountdownPixelSize, smaller as
// far as 16 px when the button is too low for two such lines); hidden, the button as it was.
constexpr int CountdownPixelSize = 24;
void ShowCountdownOn(platform::TSmoothButton& button, bool visible, const QString& caption, unsigned colour, int leftOffset);

// The port bound to the results window, DM1 and the race's state actions.
class TResultsRaceEnd final : public RaceEndPort {
public:
    TResultsRaceEnd(TDM1& dm, TRaceState& state, TResults& results) : dm_(dm), state_(state), results_(results) {}
    QString FlightOneTime() override;
    QDateTime RaceStart() override;
    QDateTime Now() override;
    void SetShortenCourse(bool on) override;
    void FlashShortenLamps() override;
    void ShowBadge(bool visible, const QString& caption, unsigned colour, int leftOffset) override;
    bool RaceOver() override;

private:
    TDM1& dm_;
    TRaceState& state_;
    TResults& results_;
};

class TRaceEndCountdown : public QObject {
    Q_OBJECT
public:
    // Seconds of the countdown shown, and how long the lamps flash after the end.
    static constexpr int CountdownSecs = 180;
    static constexpr int FlashSecs = 240;

    TRaceEndCountdown(TRaceModel& model, RaceEndPort& race, QObject* parent = nullptr);
    // The same, owning its port (the program gives the results window's; the window owns the
    // countdown as its Qt child).
    TRaceEndCountdown(TRaceModel& model, std::unique_ptr<RaceEndPort> race, QObject* parent = nullptr);

    // The badge for `left` seconds to the end.
    void ShowPursuitEndCountdown(int left);

    // ---- state (inspection) ----
    bool EndSignalled() const { return endSignalled_; }
    bool LampsSwitchedOff() const { return lampsOff_; }
    int LastSecondsLeft() const { return lastLeft_; }

public Q_SLOTS:
    // One race second: runs while the pursuit automation is on and every class has started.
    void CheckPursuitEnd();

private:
    std::unique_ptr<RaceEndPort> owned_;
    TRaceModel& model_;
    RaceEndPort& race_;
    bool endSignalled_ = false;
    bool lampsOff_ = false;
    int lastLeft_ = 0;
    int lengthSeen_ = 0;
    QDateTime startSeen_;
};
