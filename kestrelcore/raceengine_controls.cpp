// The race-control window's logic on the model: recalls, flight buttons, clear-down and the
// training and test entries.
#include "kestrelcore/raceengine.h"

#include "kestrelcore/admindata.h"
#include "kestrelcore/raceclock.h"
#include "kestrelcore/sounds.h"
#include "shared/log.h"
#include "shared/msglink.h"

using namespace platform;

// ---------------------------------------------------------------------------------------------
// Recall buttons
// ---------------------------------------------------------------------------------------------

void TRaceEngine::EnableRecallBtns(RecallType rT)
{
    // The log line names only the buttons enabled, and rtBoth joins the two parts, giving
    // "Gen.Recall btn now enabled and Indiv.Recall btn now enabled".
    QString text;
    if (rT == rtGeneral || rT == rtBoth) {
        m_.ASTBtnGenRecall.Enabled = true;
        text += QStringLiteral("Gen.Recall btn now enabled ");
    }
    if (rT == rtIndiv || rT == rtBoth) {
        m_.ASTBtnIndivRecall.Enabled = true;
        if (!text.isEmpty())
            text += QStringLiteral("and ");
        text += QStringLiteral("Indiv.Recall btn now enabled");
    }
    // The general recall's Tag holds the flight button last recalled (GeneralRecall sets it). It
    // is cleared on every enable, whichever type was asked for.
    m_.ASTBtnGenRecall.Tag = 0;
    LogMsg(text, 3);
    m_.Changed();
}

void TRaceEngine::DisableRecallBtns(RecallType rT)
{
    QString text;
    // Disabling the general recall also releases the button, zeroes GenRecallSecs and puts its
    // caption back.
    if (rT == rtGeneral || rT == rtBoth) {
        auto& g = m_.ASTBtnGenRecall;
        g.Enabled = false;
        g.Down = false;
        m_.GenRecallSecs = 0;
        g.Caption = QStringLiteral("General RECALL");
        text += QStringLiteral("Gen.Recall btn now disabled ");
    }
    if (rT == rtIndiv || rT == rtBoth) {
        auto& b = m_.ASTBtnIndivRecall;
        b.Caption = QStringLiteral("Individual RECALL");
        b.BevelColor = clWhite;
        // The individual recall's Tag is the flight button whose upper lamp the recall drives.
        // That lamp is set inactive before the tag is cleared, so no lamp is left showing a
        // recall.
        if (b.Tag > 0) {
            setWarnLamp(b.Tag, flInActive);
            b.Tag = 0;
        }
        b.Enabled = false;
        text += QStringLiteral("Indiv.Recall btn now disabled");
    }
    LogMsg(text, 3);
    m_.Changed();
}

void TRaceEngine::ClearRecallButtons()
{
    // Both recall buttons stay visible but are left released, disabled and with no flight in their
    // Tag.
    for (TStatusButton* b : {&m_.ASTBtnGenRecall, &m_.ASTBtnIndivRecall}) {
        b->Visible = true;
        b->Down = false;
        b->Enabled = false;
        b->Tag = 0;
    }
    m_.Changed();
}

void TRaceEngine::GeneralRecall()
{
    // The recall changes slots, lamps and labels. Holding the engine busy makes a race second that
    // arrives meanwhile run only after all of it is done.
    Quiet q(*this);
    LogMsg(QStringLiteral("Gen.Recall btn clicked: OK, do it!"), 1);
    m_.StatusBar1[3].clear();
    sounds_.SoundGeneralRecall();
    // Only the individual recall is disabled here; the general recall button keeps its state.
    DisableRecallBtns(rtIndiv);

    // The flight just started is worked out from LoopCount. If it or its info row is not found
    // (not positive), the recall stops after the sound and the disabling, and no flight is
    // re-queued.
    const int s = admin_.getFlightJustStarted(m_.LoopCount);
    if (s <= 0) {
        LogMsg(" *** GENERAL RECALL ERROR: flight just started (SeqNum) is " + QString::number(s) + ",  EXIT!", 0);
        return;
    }
    const int r = admin_.getInfoRowForFlight(s);
    if (r <= 0) {
        LogMsg(" *** GENERAL RECALL ERROR: flight number " + QString::number(s) + " infoRow = " +
                   QString::number(r) + ", (i.e. < 1) so  EXIT!",
               0);
        return;
    }

    // Re-queue the flight behind every other: the slot after the highest in use.
    auto& info = admin_.ASGFlightInfo;
    // Rows from 1 are scanned for the highest slot. For example, with slots 1, 2 and 3 in use, the
    // recalled flight gets slot 4 and starts after every other flight.
    int maxSlot = 0;
    for (int i = 1; i < info.RowCount(); ++i)
        maxSlot = std::max(maxSlot, info.Row(i).Slot);
    TFlightInfoRow& row = info.Row(r);
    row.Slot = maxSlot + 1;
    // The flight is back to racing, and its old pending actions are emptied so none of them fires.
    row.Status = TFlightInfoTable::StatusRacing;
    for (auto& a : row.Actn)
        a.clear();
    const int n = row.BtnNum;
    LogMsg(" >>> GENERAL RECALL ,Show (Flight btn)" + QString::number(n) + " Recalled", 3);

    ShowFlightRecalled(n);
    admin_.LoadActnsToInfoGrid(m_.LoopCount - 1);

    // Lamp tags for the restore at second 56: what the new slot's lamps would show by now.
    if (const TSeqSlot* slot = admin_.ASGFlightTimes.Slot(maxSlot + 1)) {
        // Each tag is 1 when that lamp's on-minute in the new slot is already below LoopCount. For
        // example, Mins[scWarnOn] = 3 with LoopCount 5 gives 1.
        SetLampTag(calcLampName(n, true), slot->Mins[scWarnOn] < m_.LoopCount ? 1 : 0);
        SetLampTag(calcLampName(n, false), slot->Mins[scPrepOn] < m_.LoopCount ? 1 : 0);
    } else {
        LogMsg(" *** GENERAL RECALL: the sequence has no spare slot " + QString::number(maxSlot + 1) +
                   " for flight " + QString::number(n),
               0);
    }

    // The link message is miFlightRecalled offset by the button number. It is queued and then
    // processed at once.
    m_.ASTBtnGenRecall.Tag = n;
    link_.AddToSoMsgQueue(miFlightRecalled + n);
    link_.ProcessSoMsgQueue();

    // An empty QTime clears the flight's start time of day. Its elapsed counter restarts from the
    // seconds to its new start, but only for a button number inside FlightElapsed's range.
    day_.SetFlightStartToD(n, QTime());
    if (n >= 1 && n <= MaxFlightBtns)
        clock_.FlightElapsed[n].fSecs = admin_.getSecsToStartForFlightButton(n);

    // The re-queued flight changes the start order, so both next-start labels are worked out
    // again.
    SetNextFlightLabel(admin_.NextFlightNum());
    SetFollowedByLabel(admin_.FollowedByNum());
    m_.Changed();
}

bool TRaceEngine::IndivRecallMayClick()
{
    // A red button means a recall is showing. Any other colour always allows the click.
    if (m_.ASTBtnIndivRecall.BevelColor == clRed)
        return sounds_.AreNoisesOff();
    return true;
}

void TRaceEngine::IndivRecallClick()
{
    Quiet q(*this);
    auto& b = m_.ASTBtnIndivRecall;
    // The bevel colour decides the action: red cancels the showing recall, and any other colour
    // starts one. A cancel keeps Tag, so a second recall marks the same flight.
    if (b.BevelColor == clRed) {   // cancel
        setWarnLamp(b.Tag, flOFF);
        b.Caption = QStringLiteral("Individual RECALL");
        b.BevelColor = clWhite;
        LogMsg("Indiv.Recall cancelled: Flight " + QString::number(b.Tag) + " upper lamp turned OFF", 2);
        m_.Changed();
        return;
    }
    // When no flight is tagged, it is found as GeneralRecall finds it. A failure returns before
    // any sound or lamp change.
    if (b.Tag <= 0) {
        LogMsg(QStringLiteral("*** ERROR in Indiv.Recall btnclick: tag was zero, so calculating flight just started..."), 0);
        const int s = admin_.getFlightJustStarted(m_.LoopCount);
        if (s <= 0) {
            LogMsg(" *** INDIV RECALL ERROR: flight just started (SeqNum) is " + QString::number(s), 0);
            return;
        }
        const int r = admin_.getInfoRowForFlight(s);
        if (r <= 0) {
            LogMsg(" *** INDIV RECALL ERROR: flight number " + QString::number(s) + " infoRow = " + QString::number(r), 0);
            return;
        }
        b.Tag = admin_.ASGFlightInfo.Row(r).BtnNum;
    }
    // A recall always sounds the klaxon.
    sounds_.Klaxon(true);
    setWarnLamp(b.Tag, flRecalled);
    b.BevelColor = clRed;
    b.Caption = QStringLiteral("CANCEL Recall");
    // Once an individual recall shows, the general recall is disabled. This does not touch the
    // individual button's Tag.
    DisableRecallBtns(rtGeneral);
    LogMsg("Indiv.Recall: Klaxon sounded, Flight " + QString::number(b.Tag) + " upper lamp turned ON", 2);
    m_.Changed();
}

// ---------------------------------------------------------------------------------------------
// Flight buttons
// ---------------------------------------------------------------------------------------------

std::vector<int> TRaceEngine::ActiveFlightButtons() const
{
    // A flight counts as active by its Tag > 0, not by the button's Down state. Buttons are
    // numbered 1 to MaxFlightBtns.
    std::vector<int> v;
    for (int n = 1; n <= MaxFlightBtns; ++n)
        if (m_.BtnFlight[n].Tag > 0)
            v.push_back(n);
    return v;
}

// The count follows the tags through ActiveFlightButtons.
int TRaceEngine::CountSelectedFlights() const { return static_cast<int>(ActiveFlightButtons().size()); }

void TRaceEngine::SetFlightBtnStatus(int n, const QString& text, TColor colour)
{
    // An out-of-range button is ignored. Each call also clears the status detail.
    if (n < 1 || n > MaxFlightBtns)
        return;
    m_.BtnFlight[n].StatusText = text;
    m_.BtnFlight[n].StatusDetail.clear();
    m_.BtnFlight[n].StatusColor = colour;
    m_.Changed();
}

static void showLamps(TRaceModel& m, int n, bool visible)
{
    // A lamp name the model does not hold is skipped.
    if (TLampState* l = m.Lamp(calcLampName(n, true))) l->Visible = visible;
    if (TLampState* l = m.Lamp(calcLampName(n, false))) l->Visible = visible;
}

static void refreshHint(TRaceModel& m, int n)
{
    auto& b = m.BtnFlight[n];
    // After the start every hint is cleared. A disabled button keeps whatever hint it had.
    if (m.isStarted)
        b.Hint.clear();
    else if (b.Enabled)
        b.Hint = b.Down ? QStringLiteral("Click to Disable") : QStringLiteral("Click to Enable");
}

void TRaceEngine::FlightBtnPressExecute(int n)
{
    if (n < 1 || n > MaxFlightBtns)
        return;
    auto& b = m_.BtnFlight[n];
    // Once the race has started, a click cannot release a flight that has a caption. The button is
    // pressed again and nothing else changes.
    if (m_.isStarted) {
        if (!b.Down && !b.Caption.isEmpty())
            b.Down = true;
        m_.Changed();
        return;
    }
    LogMsg(">>> User clicked RaceControl FLIGHT " + QString::number(n) + " button", 2);

    // When a button is released, the race day checks the flights that would remain before anything
    // is disabled. A refusal presses the button again.
    if (!b.Down) {
        std::vector<int> remaining;
        for (int i : ActiveFlightButtons())
            if (i != n)
                remaining.push_back(i);
        if (!day_.CheckSignedOnFlights(remaining)) {
            b.Down = true;
            m_.Changed();
            return;
        }
    }

    if (b.Down) {
        // Only an empty caption activates the flight, so a button already active is not added to
        // the info grid a second time. The caption is the race's flight name, or "Flight n" when
        // that is empty.
        if (b.Caption.isEmpty()) {
            b.Caption = day_.ThisRaceFlight(n);
            if (b.Caption.isEmpty())
                b.Caption = "Flight " + QString::number(n);
            b.Tag = n;
            SetFlightBtnStatus(n, QString(), clGreen);
            showLamps(m_, n, true);
            admin_.AddFlightToInfoGrid(n);
            LogMsg("    Flight " + QString::number(n) + " is now ACTIVE", 2);
        }
    } else {
        // A tagged button with a count of 1 or less is the last active flight. For example, with
        // only flight 2 active, releasing 2 gives a count of 1 and is refused.
        if (b.Tag > 0 && CountSelectedFlights() <= 1) {
            Q_EMIT actionRefused(QStringLiteral("Please select a flight - there should be at least ONE flight selected!"));
            b.Down = true;
            m_.Changed();
            return;
        }
        b.Caption.clear();
        b.Tag = 0;
        showLamps(m_, n, false);
        b.TimeLabel.clear();
        SetFlightBtnStatus(n, QStringLiteral("(Disabled)"), clRed);
        admin_.RemoveFlightFromInfoGrid(n);
        LogMsg("    Flight " + QString::number(n) + " is now DISABLED", 2);
    }

    // START stays enabled only while at least one flight is active.
    m_.ASTBtnStart.Enabled = CountSelectedFlights() > 0;

    const int state = link_.SignOnStationState();
    // While sign-on is open at the station, the race details are sent again. The flight buttons
    // are disabled during the send, and afterwards every one of them is enabled.
    if (msglink::InGroupOrBase(state, miSignOnOpen)) {
        for (int i = 1; i <= MaxFlightBtns; ++i)
            m_.BtnFlight[i].Enabled = false;
        day_.SendRaceDetails();
        for (int i = 1; i <= MaxFlightBtns; ++i)
            m_.BtnFlight[i].Enabled = true;
    }
    refreshHint(m_, n);
    m_.Changed();
}

void TRaceEngine::RefreshFlightHint(int n)
{
    if (n >= 1 && n <= MaxFlightBtns)
        refreshHint(m_, n);
}

void TRaceEngine::SelectFlightBtn(int n)
{
    // Selecting and deselecting do nothing once started. Unlike a click, they do not touch the
    // info grid or the sign-on station.
    if (m_.isStarted || n < 1 || n > MaxFlightBtns)
        return;
    auto& b = m_.BtnFlight[n];
    b.Down = true;
    b.Tag = n;
    showLamps(m_, n, true);
    m_.Changed();
}

void TRaceEngine::DeselectFlightBtn(int n)
{
    if (m_.isStarted || n < 1 || n > MaxFlightBtns)
        return;
    auto& b = m_.BtnFlight[n];
    b.Down = false;
    showLamps(m_, n, false);
    b.TimeLabel.clear();
    b.Tag = 0;
    b.StatusText.clear();
        b.StatusDetail.clear();
    m_.Changed();
}

void TRaceEngine::StoreFlightBtn(int n, const QString& caption)
{
    if (n < 1 || n > MaxFlightBtns)
        return;
    m_.BtnFlight[n].Caption = caption;
    // The caption decides: a non-empty one selects the button and an empty one deselects it.
    // SetFlightLblClasses fills every button from the race's flights this way.
    if (!caption.isEmpty())
        SelectFlightBtn(n);
    else
        DeselectFlightBtn(n);
}

void TRaceEngine::SetFlightLblClasses()
{
    for (int n = 1; n <= MaxFlightBtns; ++n)
        StoreFlightBtn(n, day_.ThisRaceFlight(n));
}

// The info table is rebuilt from the active buttons in button order, with slots 1 to i, and
// inactive buttons are disabled. For example, active buttons 1, 3 and 4 give rows 1 to 3 with
// slots 1 to 3, and the result is 3.
int TRaceEngine::SetRaceFlightOrder()
{
    auto& info = admin_.ASGFlightInfo;
    info.ClearDataCells();
    info.SetRowCount(7);
    int i = 0;
    for (int n = 1; n <= MaxFlightBtns; ++n) {
        auto& b = m_.BtnFlight[n];
        if (b.Tag > 0) {
            ++i;
            TFlightInfoRow& row = info.Row(i);
            row.BtnNum = n;
            row.Slot = i;
            row.Status = TFlightInfoTable::StatusRacing;
            b.Down = true;
        } else {
            b.Enabled = false;
        }
    }
    admin_.NotifyChanged();
    m_.Changed();
    return i;
}

void TRaceEngine::ResetAllFlightBtns()
{
    // Tags are kept here; ClearFlightBtnLabelsAndTags clears them, and clear-down calls both.
    for (int n = 1; n <= MaxFlightBtns; ++n) {
        auto& b = m_.BtnFlight[n];
        b.Down = false;
        b.Enabled = true;
        b.Caption.clear();
        b.StatusText.clear();
        b.StatusDetail.clear();
        showLamps(m_, n, false);
    }
    m_.Changed();
}

void TRaceEngine::ClearFlightBtnLabelsAndTags()
{
    for (int n = 1; n <= MaxFlightBtns; ++n) {
        auto& b = m_.BtnFlight[n];
        b.Caption.clear();
        b.StatusText.clear();
        b.StatusDetail.clear();
        b.Tag = 0;
    }
    m_.Changed();
}

// ---------------------------------------------------------------------------------------------
// Clear-down
// ---------------------------------------------------------------------------------------------

void TRaceEngine::SetNoiseBtns(bool disabled)
{
    m_.ASTBtnBell.Enabled = !disabled;
    m_.ASTBtnKlaxon.Enabled = !disabled;
    m_.Changed();
}

void TRaceEngine::ClearDownRaceCtrl()
{
    LogMsg(QStringLiteral("ClearDown RaceCtrl"), 2);
    // A START still waiting for the sign-on station is forgotten first, so its answer does nothing
    // once race control is cleared down.
    CancelStartAsk();
    m_.isStarted = false;
    sounds_.Klaxon(false);
    sounds_.Bell(false);
    m_.GenRecallSecs = 0;
    m_.IndivRecallSecs = 0;
    m_.RecallIsOK = false;

    // The model's lamps are reset and the box turns all its lamps off.
    ResetAllLamps();
    box_.Lbx_ALLOFF();

    ResetAllFlightBtns();
    ClearFlightBtnLabelsAndTags();
    ClearNextStartLabels();
    clock_.InitFlightElapsedRecs();
    // "Go FAST" (and the pursuit start's test period) belongs to the race it was ticked in: the
    // race that comes next runs in real time.
    EndGoFast();
    // Whatever EndGoFast did, the timer is set back to its normal period and the clock returns to
    // the time of day.
    clock_.RaceTimer.SetDelay(RaceTimerNormalMs);
    clock_.BackToTimeOfDay();
    m_.LblALLStartedVisible = false;
    day_.ShortenCourse(false);
    day_.EnableShortBtns(false);
    SetNoiseBtns(false);

    m_.LedLblRaceTime.TimeSecs = 0;
    m_.LedLblRaceTime.CountingUp = false;
    m_.PnlIndBuzzer = clBtnFace;
    m_.PnlIndKlaxon = clBtnFace;

    ClearRecallButtons();
    m_.ASTBtnDone.Down = false;
    m_.ASTBtnDone.Enabled = true;
    ShowStartBtnNOTReady();
    m_.ASTBtnStart.Down = false;

    // The flight info table is emptied, and its change is told after the model's.
    admin_.ASGFlightInfo.ClearDataCells();
    admin_.NotifyChanged();
    m_.Changed();
}

// ---------------------------------------------------------------------------------------------
// Training and test entries
// ---------------------------------------------------------------------------------------------

void TRaceEngine::ToggleGoFast()
{
    // The running clock takes the new period in its stride: the next second comes one new period
    // after the last one, so the seconds keep their step with the time of day and none already
    // given is lost. A stopped clock starts at the new speed.
    if (GoFastTag == 1) {
        clock_.RaceTimer.SetDelay(RaceTimerNormalMs);
        GoFastTag = 0;
    } else {
        clock_.RaceTimer.SetDelay(RaceTimerFastMs);
        GoFastTag = 1;
    }
    // GoFastTag holds the state and GoFastChecked mirrors it. The timer is started in both
    // directions.
    GoFastChecked = GoFastTag == 1;
    clock_.StartRaceTimer();
    m_.Changed();
}

void TRaceEngine::EndGoFast()
{
    // Nothing happens unless Go FAST runs. A running clock goes back through ToggleGoFast, while a
    // stopped one only gets the normal period.
    if (GoFastTag != 1)
        return;
    if (clock_.RaceTimer.Enabled()) {
        ToggleGoFast();
        return;
    }
    clock_.RaceTimer.SetDelay(RaceTimerNormalMs);   // a stopped clock stays stopped
    GoFastTag = 0;
    GoFastChecked = false;
    m_.Changed();
}

void TRaceEngine::DoRaceTimeTestCode()
{
    // This acts only while the Go FAST box is visible.
    if (!GoFastVisible)
        return;
    // In the action minute, once StartSecs passes 59, Go FAST is turned off and its box is locked.
    // The box is unlocked in the next minute once StartSecs passes 11.
    if (GoFastTag == 1 && m_.LoopCount == m_.CurActnMins && m_.StartSecs > 59) {
        ToggleGoFast();   // back to real time ten seconds before the signal
        GoFastEnabled = false;
    } else if (m_.LoopCount == m_.CurActnMins + 1 && m_.StartSecs > 11) {
        GoFastEnabled = true;
    }
}

void TRaceEngine::Actn20secsTestStart()
{
    // Checks come in order: the race must be automatic, not yet started, and have a valid
    // sequence. Each failure is told by actionRefused.
    if (!day_.ThisRaceIsAuto()) {
        Q_EMIT actionRefused(QStringLiteral("Not in Manual mode!"));
        return;
    }
    if (m_.isStarted) {
        Q_EMIT actionRefused(QStringLiteral("only before race has started!"));
        return;
    }
    if (!SequenceReadyToStart(QStringLiteral("-20 sec countdown: ")))
        return;
    // A lamp test left open ends before the countdown takes the lamps, as at START.
    Q_EMIT lampTestStopRequested();
    BeginRaceExecute();
    // BeginRaceExecute's counters are then overwritten to 20 seconds before the pre-roll minute.
    // For example, pre-roll 5 gives LoopCount 5, StartSecs 50 and an LED of -20 counting down.
    clock_.StopRaceTimer();
    const int preRoll = day_.PreRollMins();
    m_.StartSecs = 50;
    m_.LoopCount = preRoll;
    m_.CurActnMins = preRoll;
    m_.CountDownSecs = -20;
    auto& led = m_.LedLblRaceTime;
    led.Value = -20;
    led.TimeSecs = 20;
    led.CountingUp = false;
    led.Visible = true;
    led.Enabled = true;
    m_.isStarted = true;
    ShowStartBtnRunning();
    setWarnLamp(1, flON);
    setStandbyLamp(1, flON);
    // With a pre-roll of 9 and a second flight present, flight 2's warn lamp is lit as well.
    if (preRoll == 9 && !m_.BtnFlight[2].Caption.isEmpty())
        setWarnLamp(2, flON);
    Q_EMIT testLabelsRequested();
    // The lamps and counters are set before the clock starts, so the first second sees the
    // countdown state.
    startRaceClockOnFreshSecond();
    sounds_.NoiseTimer.SetEnabled(true);
    m_.Changed();
}

void TRaceEngine::ActnSet321GoStartSeq()
{
    // This is allowed only while the race status is 2 or lower. If the "321Go" table fails to load
    // after the officer confirms, nothing is changed.
    if (day_.ThisRaceStatus() > 2)
        return;
    if (!officer_.ConfirmYesNo(QStringLiteral("Force to \"321Go\" start sequence?")))
        return;
    if (!admin_.LoadFlightTimescsv(QStringLiteral("321Go")))
        return;
    // The LED and the race's pre-roll follow the forced sequence, so every countdown agrees.
    const int beginSecs = m_.BeginLEDSecs();
    // The pre-roll is stored in whole minutes. For example, 330 seconds gives a pre-roll of 5,
    // while the LED holds 330 and shows -330.
    day_.SetPreRollMins(beginSecs / 60);
    m_.LedLblRaceTime.TimeSecs = beginSecs;
    m_.LedLblRaceTime.CountingUp = false;
    m_.LedLblRaceTime.Value = -beginSecs;
    m_.Changed();
}

bool TRaceEngine::TestLampsAllowed()
{
    // The test is refused while the race is started, while the race timer runs, or while sign-on
    // is open at the station.
    if (m_.isStarted || clock_.RaceTimer.Enabled() || msglink::SignOnOpenAtStation(link_.SignOnStationState())) {
        Q_EMIT actionRefused(QStringLiteral("Test lamps - only if Race NOT running AND SignIn is closed"));
        return false;
    }
    return true;
}

TColor TRaceEngine::PressedColour(TColor c)
{
    // Each listed flight colour maps to its pressed colour, and two of the listed inputs share one
    // result. Any colour not listed is returned unchanged.
    switch (c) {
    case 0x000080: return 0x333399;
    case 0x0000FF: return 0x3333FF;
    case 0x008000:
    case 0x00FF00: return 0x339933;
    case 0x008080: return 0x339999;
    case 0x00FFFF: return 0x33EEEE;
    case 0x800000: return 0xEE3333;
    case 0x800080: return 0x993399;
    case 0x808000: return 0x999933;
    case 0xFF0000: return 0xFF8866;
    case 0xFF00FF: return 0xEE33EE;
    case 0xFFFF00: return 0xEEEE33;
    case 0xFFFFFF: return 0xFFFFFF;
    default: return c;
    }
}
