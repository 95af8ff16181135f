/*
 * Runs the pursuit start from the calculator's rows, one RaceSecond call per second of race time.
 * TPursuitRaceParts passes each stage of the start on to the race state, engine, score sheet,
 * sounds and sign-on link. TPursuitStarter reaches these only through PursuitRacePort. The calls
 * must come in order: LoadRows, which keeps only a complete calculation of at least two classes,
 * then PrepareStart, then RaceSecond once the flight has started. Each RaceSecond advances
 * StartSecs and the LED clock, sounds the klaxon when the gap to the next class runs out, and
 * emits startsEnded after the last class is away.
 */
#include "results/core/pursuitstarter.h"

#include "kestrelcore/raceengine.h"
#include "kestrelcore/racerecord.h"
#include "kestrelcore/racestate.h"
#include "kestrelcore/scoresheet.h"
#include "kestrelcore/sounds.h"
#include "results/core/pursuitcalculator.h"
#include "shared/log.h"
#include "shared/msglink.h"
#include "shared/timeutils.h"

#include <cstdlib>

// ---------------------------------------------------------------------------------------------
// The race of the day
// ---------------------------------------------------------------------------------------------

void TPursuitRaceParts::Klaxon() { sounds_.Klaxon(true); }
void TPursuitRaceParts::SendToSignOn(int msgId, const QString& text) { raceState_.Link().SetTxMsgRec(msgId, text); }
// A queued id goes out only when SendSignOnQueue runs, and RaceSecond calls that right after
// queueing.
void TPursuitRaceParts::QueueToSignOn(int msgId) { raceState_.Link().AddToSoMsgQueue(msgId); }
void TPursuitRaceParts::SendSignOnQueue() { raceState_.Link().ProcessSoMsgQueue(); }

void TPursuitRaceParts::FirstClassStarted(const QTime& now)
{
    // The race's start time becomes the first class's actual start, not the scratch class's start.
    raceState_.SetRaceStartTimeToActual(now);
    raceState_.ResultsShowFinishPanels();
}

void TPursuitRaceParts::ScratchClassStarted()
{
    engine_.ShowFlightStarted(1);
    const TRaceRecord& race = raceRecords_.ThisRace;
    // RaceSecond calls this only when the scratch class starts after the first class.
    raceState_.SetStartFlightTime(race.sSQLDate, race.sEventName, race.iRaceNumber, 1);
    raceState_.ResultsRefreshGrid();
}

void TPursuitRaceParts::AllClassesStarted()
{
    raceState_.MarkSequenceEnded();
    raceState_.SetDBRaceStatus(QStringLiteral("started"));
    // Every sailor goes into flight 1 only once all classes are away.
    scoreSheet_.SetAllSailorsToFlight1(raceRecords_.ThisRace);
    raceState_.ResultsRefreshGrid();
}

void TPursuitRaceParts::StartsEnded()
{
    raceState_.MainFormRaceIsStarted();
    raceState_.DoRaceStartSeqEnded();
    raceState_.CloseSignIn();
}

// ---------------------------------------------------------------------------------------------
// The starter
// ---------------------------------------------------------------------------------------------

TPursuitStarter::TPursuitStarter(TRaceModel& model, TRaceClock& clock, PursuitRacePort& race, QObject* parent)
    : QObject(parent), model_(model), clock_(clock), race_(race)
{
}

bool TPursuitStarter::LoadRows(const pursuit::TPursuitCalc& calc, QString& error)
{
    std::vector<TPursuitStartRow> rows;
    for (std::size_t i = 0; i < calc.Rows.size(); ++i) {
        const pursuit::TClassRow& r = calc.Rows[i];
        // Rows are taken in grid order, so the slowest class comes first and the offsets rise down
        // the list.
        if (!calc.Shown(int(i)) || !r.Selected)
            continue;
        TPursuitStartRow row;
        row.Class = r.Name;
        row.Secs = r.Secs;
        // A ticked class without a calculation has no start: it counts as no start data.
        row.StartsAt = r.Computed ? r.StartsAt : QString();
        rows.push_back(row);
    }
    return LoadRows(rows, error);
}

bool TPursuitStarter::LoadRows(const std::vector<TPursuitStartRow>& rows, QString& error)
{
    // What a refused load leaves is no start data: never the rows of the calculation before.
    if (!rows_.empty()) {
        rows_.clear();
        selectedRow_ = 0;
        Q_EMIT changed();
    }
    // At least two rows are needed, because one class has no gap to time.
    if (rows.size() < 2) {
        LogMsg(QStringLiteral(">>> ERROR:PURSUIT CONTROL: Not enough start data (<2 rows) - EXIT"), 2);
        error = QStringLiteral("ERROR: Pursuit Race expects more than ONE class to take part");
        return false;
    }
    for (const TPursuitStartRow& r : rows)
        if (r.StartsAt.isEmpty()) {
            LogMsg(QStringLiteral(">>> ERROR:PURSUIT CONTROL: row 1 data StartTime is empty - EXIT"), 2);
            error = QStringLiteral("ERROR: the start times are not calculated: please CALCULATE them in the Pursuit Race Calculator");
            return false;
        }
    rows_ = rows;
    for (TPursuitStartRow& r : rows_)
        r.Started = false;
    selectedRow_ = 0;
    LogMsg(QStringLiteral(">>> PURSUIT CONTROL: start data loaded OK"), 2);
    Q_EMIT changed();
    return true;
}

void TPursuitStarter::PrepareStart()
{
    // bPreCount makes the first RaceSecond after FlightHasStarted handle the first class's start.
    // The loaded rows are kept.
    model_.PursuitStart = true;
    model_.NoTimings = false;
    bPreCount = true;
    fClassStarted = 0;
    fSecsToGo = 0;
    fScratchClassStarted = false;
    allStarted_ = false;
    model_.StartSecs = 0;
    model_.CurActnMins = 0;
    model_.FlightHasStarted = false;
    for (TPursuitStartRow& r : rows_)
        r.Started = false;
    selectedRow_ = 0;
    nextStartVisible_ = false;
    secsLabelVisible_ = false;
    Q_EMIT changed();
}

void TPursuitStarter::SetLedMinutes(int minutes)
{
    ledUp_ = false;
    // For example, 5 minutes gives 300 seconds counting down, shown as "-05:00".
    ledSecs_ = minutes * 60;
    Q_EMIT changed();
}

QString TPursuitStarter::LedText() const
{
    const int m = ledSecs_ / 60;
    const int s = ledSecs_ % 60;
    // Counting up shows three-digit minutes: 125 seconds reads "002:05" up and "-02:05" down.
    if (ledUp_)
        return QStringLiteral("%1:%2").arg(m, 3, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0'));
    return QStringLiteral("-%1:%2").arg(m, 2, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0'));
}

void TPursuitStarter::setLed(const QString& startsAt)
{
    QString text = startsAt.trimmed();
    // A leading minus means the start is before scratch, so the LED counts down. "- 00:12:30"
    // gives 750 seconds counting down.
    ledUp_ = !text.startsWith(QLatin1Char('-'));
    if (!ledUp_)
        text = text.mid(1).trimmed();
    try {
        ledSecs_ = TimeStrToSecs(text);
    } catch (const EConvertError&) {
        ledSecs_ = 0;
    }
    if (ledSecs_ == 0)
        ledUp_ = true;
    // ledValue_ holds the signed race time: -750 at the first start, reaching 0 at the scratch
    // start.
    ledValue_ = rows_.empty() ? 0 : rows_.front().Secs;
    showRaceClock();
}

void TPursuitStarter::stepLed()
{
    if (ledUp_) {
        ++ledSecs_;
    } else if (--ledSecs_ <= 0) {
        ledSecs_ = -ledSecs_;
        ledUp_ = true;
    }
    ++ledValue_;
    model_.CountDownSecs = ledValue_;
    showRaceClock();
}

// Race control's race clock stands still once the pursuit start has taken the seconds; it shows
// the pursuit race time instead, which is also the time the sign-on station is sent (the race in
// progress when the sign-on closes).
void TPursuitStarter::showRaceClock()
{
    TLedClock& led = model_.LedLblRaceTime;
    led.CountingUp = ledUp_;
    led.TimeSecs = ledSecs_;
    led.Value = ledValue_;
}

void TPursuitStarter::sendRaceTime()
{
    // The LED's seconds plus one are sent, prefixed "RaceTime:-" until the scratch class has
    // started.
    const QString hms = SecsToTimeStr(ledSecs_ + 1);
    race_.SendToSignOn(miPursuitRaceTime,
                       (fScratchClassStarted ? QStringLiteral("RaceTime:") : QStringLiteral("RaceTime:-")) + hms);
}

int TPursuitStarter::nextClassGap()
{
    const int last = int(rows_.size()) - 1;
    int gap = 0;
    nextStartVisible_ = true;
    // Each pass starts the current row and steps over rows with the same offset. Secs -750, -300,
    // -300, 0 give a gap of 450, then 300 after rows 1 and 2 start together.
    while (fClassStarted < last) {
        secsLabelVisible_ = true;
        rows_[std::size_t(fClassStarted)].Started = true;
        selectedRow_ = fClassStarted + 1;
        gap = std::abs(rows_[std::size_t(fClassStarted + 1)].Secs - rows_[std::size_t(fClassStarted)].Secs);
        if (gap > 0)
            break;
        // Same offset: that class starts together with the one just started.
        ++fClassStarted;
    }
    // Reaching the last row starts it too. The returned gap is then 0, and selectedRow_ -1 means
    // there is no next class.
    if (fClassStarted >= last) {
        rows_[std::size_t(last)].Started = true;
        secsLabelVisible_ = false;
        selectedRow_ = -1;
    }
    return gap;
}

void TPursuitStarter::endStarts()
{
    secsLabelVisible_ = false;
    nextStartVisible_ = false;
    allStarted_ = true;
    model_.CurActnMins = NoFurtherSignal;
    race_.AllClassesStarted();
}

void TPursuitStarter::RaceSecond()
{
    // Nothing happens until a pursuit start is prepared, the flight has started and rows are
    // loaded.
    if (!model_.PursuitStart.load() || !model_.FlightHasStarted.load() || rows_.empty())
        return;
    const int last = int(rows_.size()) - 1;
    if (bPreCount) {
        // The sequence has just given the first start: the slowest class (or classes) are away.
        setLed(rows_.front().StartsAt);
        if (rows_.front().Secs == 0) {
            // The scratch class is the slowest: it has just started with the sequence, and the
            // sign-on station learns flight 1's start now, not at the next class's start.
            fScratchClassStarted = true;
            race_.QueueToSignOn(miFlightStarted + 1);
            race_.SendSignOnQueue();
        }
        fClassStarted = 0;
        // The gap is counted in StartSecs: for 450, the next start comes on the call where
        // StartSecs reaches 450.
        fSecsToGo = nextClassGap();
        model_.StartSecs = 0;
        race_.FirstClassStarted(clock_.TimeOfDay());
        sendRaceTime();
        bPreCount = false;
        model_.CurActnMins = 1;
        // All classes shared the first offset, so the starts end at once.
        if (fClassStarted >= last) {
            endStarts();
            race_.SendSignOnQueue();
        }
    }
    ++model_.StartSecs;
    stepLed();
    if (fScratchClassStarted)
        clock_.IncFlightsElapsed();

    if (allStarted_) {
        // StartSecs keeps rising after the starts end, so this fires only once.
        if (model_.StartSecs == 2) {
            race_.StartsEnded();
            LogMsg(QStringLiteral("PURSUIT CONTROL: All classes started, please CLOSE and go to the Results Window"), 1);
            Q_EMIT startsEnded();
        }
        Q_EMIT changed();
        return;
    }
    // Five seconds before each start the race time is sent again, for example at StartSecs 445 of
    // a 450-second gap.
    if (fSecsToGo - model_.StartSecs == 5)
        sendRaceTime();
    if (model_.StartSecs == fSecsToGo) {
        race_.Klaxon();
        ++fClassStarted;
        // fClassStarted now points to the next group's first class. An offset of 0 means that
        // class is the scratch class.
        if (rows_[std::size_t(fClassStarted)].Secs == 0) {
            fScratchClassStarted = true;
            LogMsg(QStringLiteral("PURSUIT CONTROL: Scratch Class has STARTED"), 1);
            race_.ScratchClassStarted();
            clock_.SetFlightElapsed(1, 0);
            race_.QueueToSignOn(miFlightStarted + 1);
            race_.SendSignOnQueue();
        }
        // Every row up to the last one takes its start; the last one ends the starts.
        fSecsToGo = nextClassGap();
        model_.StartSecs = 0;
        if (fClassStarted >= last)
            endStarts();
        race_.SendSignOnQueue();
    }
    Q_EMIT changed();
}
