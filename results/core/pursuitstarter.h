#pragma once
// The start of a pursuit race without a window. The race-control engine runs the normal start
// sequence up to the first start, which is the slowest class's; from then on the race clock hands
// its seconds to the pursuit starter (TPursuitStarter, a RaceSecondPort), which sounds one klaxon
// for each following class at its offset, tells the sign-on station the race time, records the
// scratch class's start as flight 1's start and, once every class has started, ends the start.
#include "kestrelcore/raceclock.h"
#include "kestrelcore/racemodel.h"

#include <QObject>
#include <QString>
#include <QTime>

#include <vector>

class TRaceEngine;
class TRaceRecords;
class TRaceState;
class TScoreSheet;
class TSounds;

namespace pursuit {
class TPursuitCalc;
}

// What the pursuit start does to the race of the day (the race's sounds and state actions, DM1's
// score sheet and the message link in the program; a recorder in the tests).
class PursuitRacePort {
public:
    virtual ~PursuitRacePort() = default;
    virtual void Klaxon() = 0;                                        // one klaxon
    virtual void SendToSignOn(int msgId, const QString& text) = 0;   // written at once
    virtual void QueueToSignOn(int msgId) = 0;
    virtual void SendSignOnQueue() = 0;
    // The first class has started: the race's start time is now, the results window shows its
    // flight panel.
    virtual void FirstClassStarted(const QTime& now) = 0;
    // The scratch class has started: flight 1 started on race control, its actual start stored,
    // the results grid reloaded.
    virtual void ScratchClassStarted() = 0;
    // Every class has started: the race is in progress (status 4), every entry sails in flight 1,
    // the results grid reloaded.
    virtual void AllClassesStarted() = 0;
    // Two seconds later: the main window shows the race started, the start sequence ends, the
    // sign-in closes.
    virtual void StartsEnded() = 0;
};

// The port bound to the parts of the race under way and of the data module (DM1) the pursuit start uses.
class TPursuitRaceParts final : public PursuitRacePort {
public:
    TPursuitRaceParts(TSounds& sounds, TRaceState& raceState, TRaceEngine& engine, TScoreSheet& scoreSheet,
                    TRaceRecords& raceRecords)
        : sounds_(sounds), raceState_(raceState), engine_(engine), scoreSheet_(scoreSheet), raceRecords_(raceRecords)
    {
    }
    void Klaxon() override;
    void SendToSignOn(int msgId, const QString& text) override;
    void QueueToSignOn(int msgId) override;
    void SendSignOnQueue() override;
    void FirstClassStarted(const QTime& now) override;
    void ScratchClassStarted() override;
    void AllClassesStarted() override;
    void StartsEnded() override;

private:
    TSounds& sounds_;
    TRaceState& raceState_;
    TRaceEngine& engine_;
    TScoreSheet& scoreSheet_;
    TRaceRecords& raceRecords_;
};

// One class of the start, in starting order (slowest first).
struct TPursuitStartRow {
    QString Class;
    int Secs = 0;         // offset from the scratch class's start (negative: before it)
    QString StartsAt;     // the offset as the calculator shows it ("- 00:10:00")
    bool Started = false;
};

class TPursuitStarter final : public QObject, public RaceSecondPort {
    Q_OBJECT
public:
    TPursuitStarter(TRaceModel& model, TRaceClock& clock, PursuitRacePort& race, QObject* parent = nullptr);

    // The ticked classes of the calculator, in its order. False (the reason in `error`, logged)
    // when fewer than two classes or no calculated start times.
    bool LoadRows(const pursuit::TPursuitCalc& calc, QString& error);
    bool LoadRows(const std::vector<TPursuitStartRow>& rows, QString& error);
    const std::vector<TPursuitStartRow>& Rows() const { return rows_; }

    // START: the counters of a fresh start (the caller then runs the race-control sequence).
    void PrepareStart();

    // One race second after the first start (the race clock's pursuit target).
    void RaceSecond() override;

    // ---- what the window shows ----
    bool PreCount() const { return bPreCount; }
    int ClassStarted() const { return fClassStarted; }    // index of the class started last
    int SelectedRow() const { return selectedRow_; }      // the next class to start (-1 none)
    int SecsToNextStart() const { return fSecsToGo - model_.StartSecs; }
    bool NextStartVisible() const { return nextStartVisible_; }
    bool SecsLabelVisible() const { return secsLabelVisible_; }
    bool ScratchStarted() const { return fScratchClassStarted; }
    bool AllStarted() const { return allStarted_; }
    // The LED: "-nn:ss" counting down to the scratch start, "nnn:ss" counting up after it.
    QString LedText() const;
    int LedSecs() const { return ledSecs_; }
    bool LedCountingUp() const { return ledUp_; }
    void SetLedMinutes(int minutes);   // before the start: the pre-roll minutes, counting down

Q_SIGNALS:
    void changed();
    // Every class has started and the start is over: the window tells the officer.
    void startsEnded();

private:
    int nextClassGap();
    void sendRaceTime();
    void setLed(const QString& startsAt);
    void stepLed();
    void showRaceClock();
    void endStarts();

    TRaceModel& model_;
    TRaceClock& clock_;
    PursuitRacePort& race_;
    std::vector<TPursuitStartRow> rows_;
    bool bPreCount = true;
    int fClassStarted = 0;
    int fSecsToGo = 0;
    bool fScratchClassStarted = false;
    bool allStarted_ = false;
    int selectedRow_ = 0;
    bool nextStartVisible_ = false;
    bool secsLabelVisible_ = false;
    bool ledUp_ = false;
    int ledSecs_ = 0;
    int ledValue_ = 0;
};
