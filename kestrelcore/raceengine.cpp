/*
 * Runs the start sequence one race second at a time and handles the START button. The race clock
 * calls RaceSecond, which dispatches DoRaceTimeActions. A Quiet guard marks the engine busy, and
 * seconds that arrive meanwhile are counted and run once the outermost guard ends. Within each
 * minute, tick counts StartSecs, and LoopCount moves on at second 10. In a signal minute
 * (LoopCount equal to CurActnMins) it sounds beeps and the klaxon and applies the admin grid's
 * lamp actions. The minute after a signal opens and closes recalls, checks for the sequence's end
 * and picks the next signal minute. Everything it shows is written into the race model, followed
 * by Changed().
 */
#include "kestrelcore/raceengine.h"

#include "platform/os/dispatch.h"
#include "kestrelcore/admindata.h"
#include "kestrelcore/raceclock.h"
#include "kestrelcore/sounds.h"
#include "shared/log.h"
#include "shared/msglink.h"
#include "shared/timeutils.h"

#include <QPointer>

#include <cmath>
#include <memory>
#include <cstdlib>

using namespace platform;

namespace {

// Fills the START button is drawn with for ready, not ready or no sequence, a manual race, and a
// running sequence.
constexpr TColor StartReadyFill = 0x30D030;
constexpr TColor StartNotReadyFill = 0x4040FF;
constexpr TColor StartManualFill = 0x3030FF;
constexpr TColor StartRunningFill = 0x30C030;

} // namespace

TRaceEngine::TRaceEngine(TRaceModel& model, TAdminData& admin, TRaceClock& clock, RaceBoxPort& box,
                         TSounds& sounds, RaceLinkPort& link, RaceDayPort& day, RaceOfficerPort& officer,
                         QObject* parent)
    : QObject(parent), m_(model), admin_(admin), clock_(clock), box_(box), sounds_(sounds), link_(link), day_(day),
      officer_(officer)
{
}

// ---------------------------------------------------------------------------------------------
// Busy
// ---------------------------------------------------------------------------------------------

TRaceEngine::Quiet::Quiet(TRaceEngine& e) : e_(e)
{
    // Only the outermost guard emits busyBegan; nested guards just deepen the count.
    if (e_.quietDepth_++ == 0)
        Q_EMIT e_.busyBegan();
}

TRaceEngine::Quiet::~Quiet()
{
    // An inner guard only unwinds its level. The outermost one runs the deferred seconds and then
    // emits busyEnded.
    if (e_.quietDepth_ > 1) {
        --e_.quietDepth_;
        return;
    }
    // Seconds that arrived meanwhile run now, in order, before the engine says it is done.
    while (e_.pendingTicks_ > 0) {
        --e_.pendingTicks_;
        // Each deferred second calls tick and Changed directly rather than RaceSecond, so it is
        // not counted again while the depth is still above zero.
        Dispatch(nullptr, [this] {
            e_.tick();
            e_.m_.Changed();
        });
    }
    e_.quietDepth_ = 0;
    Q_EMIT e_.busyEnded();
}

// ---------------------------------------------------------------------------------------------
// The race second
// ---------------------------------------------------------------------------------------------

void TRaceEngine::RaceSecond()
{
    // Busy: the second is kept in pendingTicks_ and the Quiet destructor replays it, so no second
    // is lost or run out of order.
    if (quietDepth_ > 0) {   // a second arriving while the engine is busy: it runs right after
        ++pendingTicks_;
        return;
    }
    Dispatch(nullptr, [this] { DoRaceTimeActions(); });
}

void TRaceEngine::DoRaceTimeActions()
{
    Quiet q(*this);
    tick();
    m_.Changed();
}

void TRaceEngine::tick()
{
    // Once a pursuit start has started a flight, the pursuit window owns the seconds. The clock
    // also sends them there, so this guard covers a second already on its way.
    if (m_.FlightHasStarted.load() && m_.PursuitStart.load())
        return;   // the pursuit start window runs the race

    // Before START the LED rests on the sequence's starting count and only the time-of-day label
    // moves.
    if (!m_.isStarted) {
        m_.LedLblRaceTime.TimeSecs = m_.BeginLEDSecs();
        m_.StartSecs = 0;
        UpdateLedLblToDTime();
        Q_EMIT noFurtherSignal(false);
        return;
    }

    // StartSecs runs 1..59 and then wraps to 0 at 60. After START the first tick gives 1, so the
    // first klaxon at second 10 falls ten seconds after START.
    m_.StartSecs += 1;
    DoRaceTimeTestCode();
    if (m_.StartSecs >= 60) {
        m_.StartSecs = 0;
        if (m_.StatusBar1Visible)
            m_.StatusBar1[3] = QStringLiteral("LBX Cmds:");
    }

    // A manual race, or a sequence with no signal left, shows the race-time LED at once. An
    // automatic race waits for its first klaxon instead.
    if (!day_.ThisRaceIsAuto() || m_.CurActnMins == NoFurtherSignal) {
        if (!m_.LedLblRaceTime.Enabled) {
            m_.LedLblRaceTime.Visible = true;
            m_.LedLblRaceTime.Enabled = true;
        }
    }
    if (m_.LedLblRaceTime.Enabled) {
        if (m_.StartSecs > 10)
            ShowStartBtnRunning();
        UpdateLedLblRaceTime(1);
    }

    UpdateLedLblToDTime();
    clock_.IncFlightsElapsed();
    UpdateNextStartTimes();

    // After the last signal, each second only steps the shortened-course lamps (when shortened)
    // and reports noFurtherSignal(true).
    if (m_.CurActnMins == NoFurtherSignal) {
        if (m_.IsShortenCourse)
            day_.DoShortenCourseLamps(m_.StartSecs);
        Q_EMIT noFurtherSignal(true);
        return;
    }

    // A signal minute.
    if (m_.LoopCount == m_.CurActnMins) {
        // Seconds 0..10 of a signal minute show the countdown 10..0 on START. Second 0 stops
        // polling the sign-on station, 1 and 5 sound the beeper, and 10 sounds the klaxon and runs
        // the minute's lamp commands.
        if (m_.StartSecs <= 10)
            ShowStartBtnCountdown();
        switch (m_.StartSecs) {
        case 0:
            link_.StopPolling();
            break;
        case 1:
            sounds_.Beeper(true, false);
            break;
        case 5:
            sounds_.Beeper(true, true);
            break;
        case 10:
            ShowStartBtnRunning();
            sounds_.Klaxon(true);
            LogMsg(" -  Klaxon! " + m_.LedLblRaceTime.Text(), 3);
            // Only the first signal, LoopCount 0, queues the race-time message to the sign-on
            // station.
            if (m_.LoopCount == 0)
                link_.AddToSoMsgQueue(miRaceTime);
            FlightLampCmdsExecute(m_.LoopCount);
            if (!m_.LedLblRaceTime.Enabled) {
                m_.LedLblRaceTime.Visible = true;
                m_.LedLblRaceTime.Enabled = true;
            }
            break;
        default:
            break;
        }
    }

    // LoopCount moves on at the klaxon, so the minute after a signal begins in this same tick, at
    // second 10.
    if (m_.StartSecs == 10)
        m_.LoopCount += 1;

    // The minute after a signal.
    if (m_.LoopCount == m_.CurActnMins + 1) {
        m_.LedLblRaceTime.Visible = true;
        switch (m_.StartSecs) {
        case 12:
            if (m_.RecallIsOK)
                EnableRecallBtns(rtBoth);
            break;
        case 13:
            // The score sheet is refreshed only after signals before minute 22.
            if (m_.CurActnMins < 22) {
                LogMsg("   NOTE - Refreshing ScoreSheet grid at LoopCount: " + QString::number(m_.LoopCount), 3);
                Q_EMIT scoreSheetChanged();
            }
            break;
        case 14:
            link_.ProcessSoMsgQueue();
            break;
        case 30:
            m_.StatusBar1[3].clear();
            DisableRecallBtns(rtBoth);
            // The recall window has closed: only now is it known whether this was the last start
            // (a general recall re-slots a flight and moves the end).
            sequenceEndCheck();
            break;
        case 56:
            RestoreLampsToSequenceState(m_.ASTBtnGenRecall.Tag);
            break;
        case 58:
            // The next signal follows the minute just signalled (LoopCount - 1). If it is
            // NoFurtherSignal, the next tick takes the end-of-sequence branch above.
            m_.CurActnMins = admin_.CalcNextActnMins(m_.LoopCount - 1);
            break;
        default:
            break;
        }
    }

    // While a general recall is on, the flight's warning lamp follows the seconds (see
    // DoToggleGenRecallLamp).
    if (m_.ASTBtnGenRecall.Tag > 0)
        DoToggleGenRecallLamp(m_.StartSecs);
}

void TRaceEngine::sequenceEndCheck()
{
    // The sequence has ended only when no signal follows the minute just signalled.
    if (admin_.CalcNextActnMins(m_.LoopCount - 1) != NoFurtherSignal)
        return;
    day_.MarkSequenceEnded();
    // The start times are stored whether or not the results window exists: a restart recovers the
    // race from them and scoring needs them.
    day_.UpdateFlightStartTimes();
    day_.CloseSignIn();
    day_.DoRaceStartSeqEnded();
}

// ---------------------------------------------------------------------------------------------
// START
// ---------------------------------------------------------------------------------------------

void TRaceEngine::ResetRaceCounters()
{
    // A new race runs on the time of day, whatever an earlier training race did to its clock.
    clock_.BackToTimeOfDay();
    // The flight order is set before the elapsed counters are reset from the admin data.
    SetRaceFlightOrder();
    m_.LoopCount = 0;
    m_.StartSecs = 0;
    clock_.ResetALLFlightElapsed(admin_);
    auto& led = m_.LedLblRaceTime;
    led.CountingUp = false;
    const int beginSecs = m_.BeginLEDSecs();
    const QDate today = clock_.Date();
    // The race time as a day count from the code's fixed base date, less the countdown as a
    // fraction of a day. A 600 s countdown takes off 600/86400, about 0.0069.
    m_.RaceTime = QDate(1899, 12, 30).daysTo(today) - beginSecs / 86400.0;
    led.TimeSecs = beginSecs;
    // The numeric value follows the sequence in force, so CountDownSecs is 0 at the first start.
    led.Value = -beginSecs;
    led.Enabled = false;
    UpdateLedLblToDTime();
    m_.CurActnMins = 0;
    m_.NextActnMins = 0;
    // A new race: its first start is still to come (also the race clock's tick target).
    m_.FlightHasStarted = false;
    m_.LblALLStartedVisible = false;
    Q_EMIT finishesReset();
}

void TRaceEngine::BeginRaceExecute()
{
    // The counters are reset before isStarted is set, so the first tick counts from StartSecs 0.
    ResetRaceCounters();
    // The sign-on message sent now carries the race number on top of miRaceStarted.
    link_.SetTxMsgRec(miRaceStarted + day_.ThisRaceNum());
    m_.isStarted = true;
    day_.MarkRaceStarted();

    m_.ASTBtnStart.Down = true;
    m_.ASTBtnStart.Enabled = false;
    m_.LblStartMsgVisible = false;
    day_.ShortenCourse(false);
    ClearRecallButtons();
    SetNoiseBtns(true);
    m_.PnlIndicatorsVisible = true;

    // The clock may already run (Go FAST ticked before START runs it at its training speed): it
    // keeps running at that speed, but the signal timer and the timings are switched on whatever
    // the speed, or a buzzer or klaxon would never end by itself.
    link_.StopPolling();
    // A stopped clock is started on a fresh second. One already running keeps its period.
    if (!clock_.RaceTimer.Enabled())
        startRaceClockOnFreshSecond();
    sounds_.NoiseTimer.SetEnabled(true);
    m_.NoTimings = false;
    LogMsg("BEGIN RACE COUNTDOWN, Timers are Enabled (10second pre-roll to first signal).", 1);

    // Every button is first set to NotInUse. Then only the flights in the info grid get their
    // negative count to start, which replaces the values ResetRaceCounters set.
    clock_.InitFlightElapsedRecs();
    clock_.SetActiveFlightStartSecs(admin_);
    sounds_.DoPreRaceSounds();
    m_.Changed();
}

void TRaceEngine::startRaceClockOnFreshSecond()
{
    // Without a WaitForClockSecond hook, the clock's one-shot timer starts it at the next second.
    // With one, the hook runs first and the clock then starts at once.
    if (!WaitForClockSecond) {
        clock_.StartRaceTimerOnNextSecond();
        return;
    }
    WaitForClockSecond();
    clock_.StartRaceTimer();
}

bool TRaceEngine::SequenceReadyToStart(const QString& logPrefix)
{
    // The log prefix names the caller. The refusal text goes both to the log and to actionRefused.
    if (admin_.SequenceIsValid())
        return true;
    const QString text = QStringLiteral("No valid start sequence is loaded, so the race cannot start.");
    LogMsg(logPrefix + text, 0);
    Q_EMIT actionRefused(text);
    return false;
}

// Returns 0 when refused, StartAsksSignOn while the station's answer is awaited, and otherwise the
// result of startWithSignOnState (1 once the race has begun).
int TRaceEngine::ASTBtnStartClick()
{
    // PursuitStart is cleared before any check, so even a refused START leaves the race
    // non-pursuit.
    m_.PursuitStart = false;

    if (!SequenceReadyToStart(QStringLiteral("Start Button pressed: Result message is: ")))
        return 0;

    // A second tap while waiting does nothing but report that START is still asking.
    if (startAsking_)
        return StartAsksSignOn;   // START already waits for the station's answer
    if (!day_.CheckSignedOnFlights(ActiveFlightButtons())) {
        if (!officer_.ConfirmYesNo(QStringLiteral("Start anyway? (not recommended!)")))
            return 0;
    }

    // A station that died after its last answer still shows the state it answered: START knows
    // whether it is there before it acts. The station is asked; the window, the race clock and
    // the repaints go on while START waits (at most the link's answer bound) and says so. One
    // already known not to be there is not waited for (a row it writes makes it alive again).
    if (!msglink::SignOnAlive(link_.SignOnStationState()))
        return startWithSignOnState();
    // The button's look is kept so that an answer or a cancel restores it. The round number marks
    // this ask.
    startLook_ = m_.ASTBtnStart;
    startAsking_ = true;
    const int round = ++startAskRound_;
    m_.ASTBtnStart.StatusText = QStringLiteral("Asking SignOn...");
    m_.ASTBtnStart.Enabled = false;
    m_.Changed();
    // If the link answers inside AskSignOnAlive, answeredAtOnce is still true, so the result is
    // returned directly and no startDone is emitted. An answer after the call returns finds it
    // false and reports through startDone.
    auto answeredAtOnce = std::make_shared<bool>(true);
    auto result = std::make_shared<int>(StartAsksSignOn);
    link_.AskSignOnAlive([self = QPointer<TRaceEngine>(this), round, answeredAtOnce, result] {
        // A dropped engine, a cancelled ask or a newer ask makes this answer stale, and it is
        // ignored.
        if (!self || !self->startAsking_ || round != self->startAskRound_)
            return;
        self->startAsking_ = false;
        self->m_.ASTBtnStart = self->startLook_;
        self->m_.Changed();
        *result = self->startWithSignOnState();
        if (!*answeredAtOnce)
            Q_EMIT self->startDone(*result);
    });
    *answeredAtOnce = false;
    return *result;
}

void TRaceEngine::CancelStartAsk()
{
    if (!startAsking_)
        return;
    startAsking_ = false;
    // Raising the round makes any answer to the abandoned ask stale.
    ++startAskRound_;
    m_.ASTBtnStart = startLook_;
    m_.Changed();
    LogMsg(QStringLiteral("START no longer waits for SignOn's answer"), 2);
}

int TRaceEngine::startWithSignOnState()
{
    // The station's state is checked in order: not alive (the officer may start anyway), waiting
    // for the next race, sign-on open (go on), already started, postponed or abandoned or
    // finished, or an unknown race.
    const int state = link_.SignOnStationState();
    QString refusal;
    if (!msglink::SignOnAlive(state)) {
        if (!officer_.ConfirmYesNo(QStringLiteral("SignOn app is NOT Alive... do you still want to start the race ?")))
            return rwSignOnNotReady;
    } else if (msglink::InGroupOrBase(state, miNextRace)) {
        Q_EMIT actionRefused(QStringLiteral("SignOn App. is ready, BUT the current race is NOT opened for Signing on.\n\r"
                                            "Please go to the Main Window and tick the \"Open SignOn\" checkbox for this race!"));
        return 0;
    } else if (msglink::InGroup(state, miSignOnOpen)) {
        // sign-on open: START proceeds
    } else if (state > miRaceStarted && state < miSignOnClosed) {
        refusal = QStringLiteral("SignOn App thinks this race has already started");
    } else if (state > miSignOnClosed && state < miAbandoned) {
        refusal = QStringLiteral("SignOn App says it is online, but thinks race state is Postponed/Abandoned/Finished");
    } else {
        refusal = QStringLiteral("SignOn App says it is online, but does not know about the current race");
    }
    if (!refusal.isEmpty()) {
        refusal += QStringLiteral("\n\r\n\r") + "Please close this window, then click the " + "\"" +
                   "SignOn Connection\" button at the left of the Main Window and try again. "
                   "(If you STILL see this message, please restart the SignOn PC and try again)";
        LogMsg("Start Button pressed: Result message is: " + refusal, 0);
        Q_EMIT actionRefused(refusal);
        return 0;
    }

    // A lamp test left open ends before the sequence takes the lamps.
    Q_EMIT lampTestStopRequested();
    LogMsg(">>> RaceControl START btn clicked)", 0);
    day_.SetPursuit(false);
    day_.SetWantFinishSounds(true);
    BeginRaceExecute();
    ShowStartBtnCountdown();
    m_.Changed();
    return 1;
}

void TRaceEngine::ShowStartBtnStatus()
{
    const int status = day_.ThisRaceStatus();
    // Only race status 1 (not ready) or 2 (ready) changes START; any other status leaves it as it
    // is.
    if (status != 1 && status != 2)
        return;
    // A manual race disables START whatever its status.
    if (!day_.ThisRaceIsAuto()) {
        m_.ASTBtnStart.Enabled = false;
        ShowStartBtnManualRace();
    } else if (status == 1) {
        ShowStartBtnNOTReady();
    } else {
        ShowStartBtnReady();
    }
}

void TRaceEngine::ShowStartBtnReady()
{
    // A race whose clock already runs from its typed starts is not started again.
    if (day_.ThisRaceTimedWithSignOnOpen()) {
        ShowStartBtnNOTReady();
        return;
    }
    // Without a valid start sequence START refuses: it is not drawn as ready. It stays enabled, so
    // a tap says why.
    const bool canStart = admin_.SequenceIsValid();
    // The button stays enabled with the "NO Start Sequence" text, so a tap reaches
    // SequenceReadyToStart and says why.
    m_.ASTBtnStart.StatusText = canStart ? QStringLiteral("Ready") : QStringLiteral("NO Start Sequence");
    m_.ASTBtnStart.StatusColor = canStart ? StartReadyFill : StartNotReadyFill;
    m_.ASTBtnStart.Enabled = true;
    m_.LblStartMsgVisible = false;
    m_.Changed();
}

void TRaceEngine::ShowStartBtnNOTReady()
{
    m_.ASTBtnStart.StatusText = QStringLiteral("NOT Ready");
    m_.ASTBtnStart.StatusColor = StartNotReadyFill;
    m_.ASTBtnStart.Enabled = false;
    m_.Changed();
}

void TRaceEngine::ShowStartBtnManualRace()
{
    m_.ASTBtnStart.StatusText = QStringLiteral("MANUAL RACE SELECTED");
    m_.ASTBtnStart.StatusColor = StartManualFill;
    m_.Changed();
}

void TRaceEngine::ShowStartBtnCountdown()
{
    // The countdown shows 10 - StartSecs: 7 at second 3 and 0 at the klaxon. This and
    // ShowStartBtnRunning leave Changed() to their callers.
    if (m_.StartSecs > 10) {
        ShowStartBtnRunning();
        return;
    }
    m_.ASTBtnStart.StatusText = QString::number(10 - m_.StartSecs);
    m_.ASTBtnStart.StatusColor = clHighlight;
    m_.LblStartMsgVisible = false;
}

void TRaceEngine::ShowStartBtnRunning()
{
    m_.ASTBtnStart.StatusText = QStringLiteral("Running");
    m_.ASTBtnStart.StatusColor = StartRunningFill;
    m_.LblStartMsgVisible = false;
}

// ---------------------------------------------------------------------------------------------
// A signal minute
// ---------------------------------------------------------------------------------------------

void TRaceEngine::FlightLampCmdsExecute(int iLoopCount)
{
    // An action-minute array with fewer than 3 entries is loaded from the admin data before use.
    if (admin_.arrActnMins.size() < 3)
        admin_.LoadActnMinsArray(admin_.arrActnMins);

    // Only minutes in the array apply the grid's actions. RecallIsOK is set again only when a
    // flight starts in this minute.
    if (admin_.arrActnMins.contains(iLoopCount)) {
        admin_.LoadActnsToInfoGrid(iLoopCount);
        m_.RecallIsOK = false;
        auto& info = admin_.ASGFlightInfo;
        for (int r = 1; r < info.RowCount(); ++r) {
            // Each row is copied, so the lamp routines cannot change the row being read.
            const TFlightInfoRow row = info.Row(r);   // a copy: the lamp routines may not touch it
            const int n = row.BtnNum;
            if (n <= 0)
                continue;
            for (const QString& a : row.Actn) {
                if (a.isEmpty())
                    continue;
                if (a == QLatin1String("WarnOn")) {
                    setWarnLamp(n, flWarn);
                } else if (a == QLatin1String("WarnOff")) {
                    setWarnLamp(n, flOFF);
                } else if (a == QLatin1String("PrepOn")) {
                    setStandbyLamp(n, flStandby);
                } else if (a == QLatin1String("PrepOff")) {
                    setStandbyLamp(n, flOFF);
                } else if (a == QLatin1String("Start")) {
                    setStandbyLamp(n, flStarted);
                    setWarnLamp(n, flStarted);
                    ShowFlightStarted(n);
                    // The individual recall targets the last flight started in this minute.
                    m_.ASTBtnIndivRecall.Tag = n;
                    m_.RecallIsOK = true;
                    LogMsg("   (INFO: Flight Started: Indiv Recall tag set to " + QString::number(n), 4);
                    Q_EMIT finishPanelsDue();
                    // In a pursuit race the sequence starts only the slowest class: flight 1's
                    // start goes to the sign-on station when the scratch class starts.
                    if (!m_.PursuitStart.load())
                        link_.AddToSoMsgQueue(miFlightStarted + n);
                }
            }
        }
    }

    const int n = admin_.NextFlightNum();
    const int f = admin_.FollowedByNum();
    if (n + f > 0) {
        // With no next flight but a followed-by flight, the followed-by flight takes the
        // next-flight label. For example, n 0 and f 3 show flight 3 as next. Both zero leave the
        // labels alone.
        if (n != 0 || f <= 0) {
            SetNextFlightLabel(n);
            SetFollowedByLabel(f);
        } else {
            SetNextFlightLabel(f);
        }
    }
    m_.Changed();
}

// ---------------------------------------------------------------------------------------------
// Lamps
// ---------------------------------------------------------------------------------------------

QString TRaceEngine::calcLampName(int iBtnNum, bool isUpper)
{
    const QString name = ::calcLampName(iBtnNum, isUpper);
    // The log shows only the last digit of the button number.
    if (name.isEmpty())
        LogMsg(" *** INVALID iBtnNum in call to calcLampName(" + QString::number(iBtnNum % 10) + "," +
                   (isUpper ? "Upper Lamp)" : "Lower Lamp)") + ", returning empty string",
               0);
    return name;
}

TColor TRaceEngine::flightColour(int n) { return day_.FlightColour(n); }

void TRaceEngine::applyLamp(int iBtnNum, TFleetStatus state, bool isUpper)
{
    const QString name = calcLampName(iBtnNum, isUpper);
    if (name.isEmpty()) {
        LogMsg(QString(isUpper ? "ERROR: SetWarnLamp(" : "ERROR: SetStandbyLamp(") + QString::number(iBtnNum) +
                   ") to status has invalid (empty) LampName",
               2);
        return;
    }
    // The look decides three things apart: a box command (none, on or off), a tag (upper lamp
    // only, not when negative) and a colour (kept, fixed, or the flight's own).
    const LampLook look = LampStateLook(state, isUpper);
    if (look.cmd != LampCmd::None)
        box_.SendLBXLampCmd(name, look.cmd == LampCmd::On);
    if (isUpper && look.tag >= 0)
        SetLampTag(name, look.tag);
    switch (look.colour) {
    case LampColour::Keep: break;
    case LampColour::Grey: setLampColor(name, LampGrey); break;
    case LampColour::Black: setLampColor(name, clBlack); break;
    case LampColour::White: setLampColor(name, clWhite); break;
    case LampColour::FlightColour: setLampColor(name, flightColour(iBtnNum)); break;
    }
}

void TRaceEngine::setWarnLamp(int iBtnNum, TFleetStatus state) { applyLamp(iBtnNum, state, true); }
void TRaceEngine::setStandbyLamp(int iBtnNum, TFleetStatus state) { applyLamp(iBtnNum, state, false); }

void TRaceEngine::setLampColor(const QString& sLName, TColor cColor)
{
    if (TLampState* l = m_.Lamp(sLName)) {
        l->BrushColor = cColor;
        m_.Changed();
    }
}

void TRaceEngine::SetLampTag(const QString& sLName, int iTag)
{
    if (iTag < 0) {
        LogMsg("ERROR: RaceCtrl.SetLampTag(" + sLName + "," + QString::number(iTag) + ") iTag SHOULD NOT BE < 0", 0);
        return;
    }
    if (TLampState* l = m_.Lamp(sLName))
        l->Tag = iTag;
    else
        LogMsg("PROBLEM: Could not retrieve tag for lampName: " + sLName, 0);
}

int TRaceEngine::getLampTag(const QString& sLName)
{
    if (sLName.isEmpty()) {
        LogMsg(" # called GetLampTag(SLName) but SLName is empty!", 0);
        return 0;
    }
    const TLampState* l = m_.Lamp(sLName);
    const int tag = l ? l->Tag : 0;
    if (tag == 0)
        LogMsg("# (GetLampTag(" + sLName + ")" + " returned zero", 0);
    return tag;
}

void TRaceEngine::RestoreLampsToSequenceState(int iFlightNum)
{
    if (iFlightNum <= 0)
        return;
    // The flight is the last digit of the recall tag. The tag is cleared first, so
    // DoToggleGenRecallLamp stops blinking the lamp.
    const int n = m_.ASTBtnGenRecall.Tag % 10;
    m_.ASTBtnGenRecall.Tag = 0;
    const QString upper = calcLampName(n, true);
    const QString lower = calcLampName(n, false);
    // A lamp is put back on when its tag is above zero. A zero tag also writes a log line.
    const bool upperOn = getLampTag(upper) > 0;
    const bool lowerOn = getLampTag(lower) > 0;
    setWarnLamp(n, upperOn ? flWarn : flOFF);
    setStandbyLamp(n, lowerOn ? flStandby : flOFF);
    LogMsg(QString("   RestoreLampsToSequenceState: Flight %1 lamps %2 set %3, %4 set %5")
               .arg(n).arg(upper, upperOn ? "ON" : "OFF", lower, lowerOn ? "ON" : "OFF"),
           3);
    m_.Changed();
}

void TRaceEngine::ResetAllLamps()
{
    for (auto& l : m_.Lamps)
        l.BrushColor = clSilver;
    m_.Changed();
}

void TRaceEngine::DoToggleGenRecallLamp(int nSecs)
{
    const int n = m_.ASTBtnGenRecall.Tag;
    if (n <= 0)
        return;
    // Odd seconds show active and even seconds inactive, so the lamp blinks with a two-second
    // period.
    setWarnLamp(n, (nSecs % 2 != 0) ? flActive : flInActive);
}

void TRaceEngine::FlightLampsShowHide(int n)
{
    // Lamps follow the flight buttons only before START, and only for buttons whose Tag names a
    // flight in 1..MaxFlightBtns.
    if (m_.isStarted || n < 1 || n > MaxFlightBtns)
        return;
    const auto& b = m_.BtnFlight[n];
    const int t = b.Tag;
    if (t < 1 || t > MaxFlightBtns)
        return;
    if (TLampState* l = m_.Lamp(::calcLampName(t, true))) l->Visible = b.Down;
    if (TLampState* l = m_.Lamp(::calcLampName(t, false))) l->Visible = b.Down;
}

// ---------------------------------------------------------------------------------------------
// Clocks and labels
// ---------------------------------------------------------------------------------------------

void TRaceEngine::ShowFlightStarted(int iBtnNum)
{
    SetFlightBtnStatus(iBtnNum, QStringLiteral("Started"), clGreen);
    if (iBtnNum >= 1 && iBtnNum <= MaxFlightBtns)
        clock_.FlightElapsed[iBtnNum].fSecs = 0;
    const QTime t = clock_.TimeOfDay();
    day_.SetFlightStartToD(iBtnNum, t);
    Q_EMIT startLabelChanged(iBtnNum, t.toString(QStringLiteral("hh:mm:ss")));
    // Only the race's first start sets its actual start time. Later flights store only their own
    // start.
    if (!m_.FlightHasStarted.load()) {
        m_.FlightHasStarted = true;
        day_.SetRaceStartTimeToActual(t);
    }
    day_.FlightStarted(iBtnNum);
}

void TRaceEngine::ShowFlightRecalled(int iBtnNum)
{
    SetFlightBtnStatus(iBtnNum, QStringLiteral("Recalled"), clRed);
    clock_.ResetFlightElapsed(iBtnNum, admin_);
    // The flight's counter now runs towards its new start: the officer sees when that is.
    if (iBtnNum >= 1 && iBtnNum <= MaxFlightBtns) {
        // ResetFlightElapsed leaves the seconds still to the new start as a negative count. From
        // -310, the detail shows the time of day 310 s on, when that falls within a day.
        const int toStart = -clock_.FlightElapsed[iBtnNum].fSecs;
        if (toStart > 0 && toStart < 24 * 3600) {
            m_.BtnFlight[iBtnNum].StatusDetail =
                QStringLiteral("new start ") + clock_.TimeOfDay().addSecs(toStart).toString(QStringLiteral("hh:mm:ss"));
            m_.Changed();
        }
    }
    Q_EMIT startLabelChanged(iBtnNum, QString());
}

void TRaceEngine::UpdateLedLblRaceTime(int secs)
{
    auto& led = m_.LedLblRaceTime;
    // The LED counts down to zero and then up. At TimeSecs 1 it reaches 0 and counts up from
    // there. Value keeps counting up through the change.
    if (led.CountingUp) {
        led.TimeSecs += secs;
    } else {
        led.TimeSecs -= secs;
        if (led.TimeSecs <= 0) {   // from the first flight's start on the LED counts up
            led.TimeSecs = -led.TimeSecs;
            led.CountingUp = true;
        }
    }
    led.Value += 1;
    m_.CountDownSecs = RoundHalfEven(led.Value);
    // The race time becomes a fraction of a day from the rounded countdown, so the time before and
    // after the start reads alike.
    m_.RaceTime = std::abs(m_.CountDownSecs) / 86400.0;
}

void TRaceEngine::UpdateLedLblToDTime()
{
    m_.LedLblTimeOfDay = clock_.TimeOfDay().toString(QStringLiteral("hh:mm:ss"));
}

void TRaceEngine::UpdateNextStartTimes()
{
    if (m_.NextFlight.Tag > 0)
        ShowNextStartTime(m_.NextFlight.Tag);
    if (m_.FollowedBy.Tag > 0)
        ShowFollowedByTime(m_.FollowedBy.Tag);
}

static void setGroup(TNextStartGroup& g, int n, const TRaceModel& m)
{
    g.Visible = n > 0;
    g.Tag = n;
    // The caption is copied only for a valid button. Hiding (n 0) keeps the old caption.
    if (n > 0 && n <= MaxFlightBtns)
        g.FlightCaption = m.BtnFlight[n].Caption;
}

static QString lastMmSs(int secs)
{
    // Any sign, and anything past a day, is dropped, and only mm:ss is kept. For example, -310
    // gives "00:05:10" and then "05:10".
    const int a = std::abs(secs) % 86400;
    return SecsToTimeStr(a).right(5);
}

void TRaceEngine::SetNextFlightLabel(int iBtnNum)
{
    setGroup(m_.NextFlight, iBtnNum, m_);
    if (iBtnNum > 0)
        ShowNextStartTime(iBtnNum);
}

void TRaceEngine::SetFollowedByLabel(int iBtnNum)
{
    setGroup(m_.FollowedBy, iBtnNum, m_);
    if (iBtnNum > 0)
        ShowFollowedByTime(iBtnNum);
}

void TRaceEngine::ShowNextStartTime(int iBtnNum)
{
    if (iBtnNum < 1 || iBtnNum > MaxFlightBtns)
        return;
    const int s = clock_.FlightElapsed[iBtnNum].fSecs;
    // Once the flight's count has passed zero, it has started and the label hides itself. At
    // exactly 0 it still shows "00:00".
    if (s > 0)
        SetNextFlightLabel(0);
    else
        m_.NextFlight.TimeText = lastMmSs(s);
}

void TRaceEngine::ShowFollowedByTime(int iBtnNum)
{
    if (iBtnNum < 1 || iBtnNum > MaxFlightBtns)
        return;
    const int s = clock_.FlightElapsed[iBtnNum].fSecs;
    if (s > 0)
        SetFollowedByLabel(0);
    else
        m_.FollowedBy.TimeText = lastMmSs(s);
}

void TRaceEngine::ClearNextStartLabels()
{
    SetNextFlightLabel(0);
    SetFollowedByLabel(0);
}

void TRaceEngine::SetFlightLbl(int n, const QString& text)
{
    // An out-of-range flight is reported, and its text then goes to the last flight button.
    if (n < 1 || n > MaxFlightBtns) {
        Q_EMIT problemFound("Problem:GetFlightLbl: Flight " + QString::number(n) + " does not exist ");
        n = MaxFlightBtns;
    }
    m_.BtnFlight[n].TimeLabel = text;
    m_.Changed();
}

void TRaceEngine::ShowFinishCtrls(bool visible)
{
    m_.LblALLStartedVisible = visible;
    // The score sheet is refreshed only when the finish controls are shown.
    if (visible)
        Q_EMIT scoreSheetChanged();
    m_.Changed();
}
