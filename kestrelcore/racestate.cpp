/*
 * Carries out the race officer's actions on the race being run. That race is kept in the race
 * records as ThisRace, with its programme slot RaceRecs[ThisRaceNum]. Each action changes
 * ThisRace's status or flags, copies it back to its slot, and then fans out to the box port's lamp
 * commands, the sounds, Qt signals for the windows, messages to the sign-on station through the
 * link port, and writes to tblraces, tblflightstarts and tblseriesraces. Database writes go
 * through the race work queue when it is active; otherwise they go straight through WithRetries,
 * and a failure is logged. The same object answers the race engine's reads and writes of ThisRace.
 */
#include "kestrelcore/racestate.h"

#include "platform/os/clock.h"
#include "kestrelcore/admindata.h"
#include "kestrelcore/dbconnections.h"
#include "kestrelcore/raceclock.h"
#include "kestrelcore/raceprogramme.h"
#include "kestrelcore/racerecord.h"
#include "kestrelcore/scoresheet.h"
#include "kestrelcore/settings.h"
#include "kestrelcore/sounds.h"
#include "platform/text/plaintext.h"
#include "shared/log.h"
#include "shared/msglink.h"
#include "shared/timeutils.h"

#include <QElapsedTimer>

#include <algorithm>

using namespace platform;

namespace {

// An invalid time is written as 00:00:00, so a flight that never started still gives the database
// a time value.
QString hhmmss(const QTime& t) { return (t.isValid() ? t : QTime(0, 0)).toString(QStringLiteral("hh:mm:ss")); }

} // namespace

TRaceState::TRaceState(TRaceModel& model, TRaceClock& clock, TSounds& sounds, RaceBoxPort& box, RaceLinkPort& link,
                       TAdminData& admin, TRaceRecords& races, TRaceProgramme& programme, TScoreSheet& scoreSheet,
                       TDBConnections& db, const TKestrelSettings& settings, RaceOfficerPort& officer, QObject* parent)
    : QObject(parent), model_(model), clock_(clock), sounds_(sounds), admin_(admin), races_(races), db_(db),
      programme_(programme), scoreSheet_(scoreSheet), settings_(settings), officer_(officer), box_(box), link_(link)
{
}

TRaceState::~TRaceState() = default;

bool TRaceState::SignOnAlive()
{
    return msglink::SignOnAlive(link_.SignOnStationState());
}

// ThisRace is a working copy, and this keeps its programme slot in step. A ThisRaceNum outside
// 1..MaxRaceRecs, such as 0 before any race is chosen, writes nothing.
void TRaceState::copyToRaceRecs()
{
    const int r = races_.ThisRaceNum;
    if (r >= 1 && r <= TRaceRecords::MaxRaceRecs)
        races_.RaceRecs[r] = races_.ThisRace;
}

// ---------------------------------------------------------------------------------------------
// Sign-in, start and end of the sequence
// ---------------------------------------------------------------------------------------------

void TRaceState::SendRaceDetails(int r)
{
    // An out-of-range r leaves ThisRace and the sign-on station untouched.
    if (r < 1 || r > TRaceRecords::MaxRaceRecs)
        return;
    QStringList captions;
    // Every button from 1 to MaxFlightBtns gives its caption to the hash, whether the button is
    // used or not.
    for (int b = 1; b <= MaxFlightBtns; ++b)
        captions << model_.BtnFlight[b].Caption;
    const QString flightText = msglink::FlightHashStr(captions);
    races_.RaceRecs[r].sFlightHashStr = flightText;
    // The hash is stored in record r before that record is copied into ThisRace, so both carry it;
    // record r becomes the race being run.
    races_.ThisRace = races_.RaceRecs[r];
    races_.ThisRaceNum = r;
    // Each race has its own message slot, miSignOnOpen + r; for race 3 that is miSignOnOpen + 3.
    link_.SetTxMsgRec(miSignOnOpen + r, flightText);
}

void TRaceState::SendRaceDetails() { SendRaceDetails(races_.ThisRaceNum); }

void TRaceState::MainFormRaceIsStarted()
{
    Q_EMIT raceStatusChanged(rsStarted);
}

void TRaceState::MarkRaceStarted()
{
    // The race is flagged automatic, with no actual starts and no elapsed finish yet. It is copied
    // to its slot before the windows hear of it, so the programme shows the record's new status,
    // and only then is its note written to tblraces.
    TRaceRecord& race = races_.ThisRace;
    race.SetAuto(true);
    race.SetElapsedFinish(false);
    race.SetActualStarts(false);
    race.SetRaceStatus(rsStarted);
    copyToRaceRecs();
    MainFormRaceIsStarted();
    races_.updateTblRaces_RacNote(race);
}

void TRaceState::MarkSequenceEnded()
{
    races_.ThisRace.SetActualStarts(true);
    races_.ThisRace.SetRaceStatus(rsInProgress);
    copyToRaceRecs();
}

void TRaceState::DoRaceStartSeqEnded()
{
    // Start lamps go off and the finish controls are shown. ShortenCourse(false) switches off a
    // shortened course left on, and does nothing when there is none, because it returns early when
    // the state already matches.
    box_.Lbx_ALLOFF();
    Q_EMIT finishCtrlsShown(true);
    Q_EMIT sequenceEnded();
    EnableShortBtns(true);
    ShortenCourse(false);
    ResultsRefreshGrid();
}

void TRaceState::TellSignOnRaceInProgress()
{
    // Uses the closed-sign-on slot of the current race, miSignOnClosed + ThisRaceNum.
    link_.SetTxMsgRec(miSignOnClosed + races_.ThisRaceNum, QStringLiteral(" Race in Progress"));
}

void TRaceState::CloseSignIn()
{
    TellSignOnRaceInProgress();
    LogMsg(QStringLiteral("Race in Progress, SignOn now Closed"), 1);
    // An automatic race goes to In Progress and a manual one straight to Scoring; tblraces gets
    // "started" either way.
    Q_EMIT raceStatusChanged(races_.ThisRace.IsAuto() ? rsInProgress : rsScoring);
    SetDBRaceStatus(QStringLiteral("started"));
    Q_EMIT signInClosed();
    link_.StartPolling();
}

void TRaceState::EnableShortBtns(bool on)
{
    Q_EMIT shortButtonsEnabled(on);
}

// ---------------------------------------------------------------------------------------------
// Shortened course
// ---------------------------------------------------------------------------------------------

void TRaceState::ShortenCourse(bool on)
{
    // Asking for the state already in force does nothing: no prompt, no lamps, no signal.
    if (model_.IsShortenCourse == on)
        return;
    bool newState = false;
    // Only flights whose buttons have a positive tag and a caption are offered to the officer.
    if (on) {
        QStringList flights;
        for (int n = 1; n <= MaxFlightBtns; ++n)
            if (model_.BtnFlight[std::size_t(n)].Tag > 0 && !model_.BtnFlight[std::size_t(n)].Caption.isEmpty())
                flights << model_.BtnFlight[std::size_t(n)].Caption;
        // If the officer declines, nothing is switched and newState stays false, so the signal and
        // the model still say off.
        const bool confirmed = officer_.ConfirmShortenCourse(flights);
        if (confirmed) {
            SetShortenCourse(true);
            newState = true;
        }
    } else {
        SetShortenCourse(false);
    }
    Q_EMIT shortenCourseChanged(newState);
    model_.IsShortenCourse = newState;
    // With the race timer stopped, the time-of-day count restarts at 0 and its timer runs.
    // DoShortenCourseLamps falls back on that count when it is given no seconds.
    if (!clock_.RaceTimer.Enabled()) {
        clock_.TimeOfDayCount = 0;
        clock_.TofDayTimer.SetEnabled(true);
    }
}

void TRaceState::SetShortenCourse(bool on)
{
    if (on) {
        // Switching on plays the sound sequence, lights ShortA and shows step 1 of the flashing
        // lamps.
        sounds_.AddNoises(QStringLiteral("KSSSKS"));
        box_.SendLBXLampCmd(QStringLiteral("ShortA"), true);
        Q_EMIT shortenLampsStep(1);
    } else {
        // Switching off clears both shortened-course lamps and shows step 0, grey.
        box_.SendLBXLampCmd(QStringLiteral("ShortA"), false);
        box_.SendLBXLampCmd(QStringLiteral("ShortB"), false);
        // The flashing runs on the channels of B4 and C2: switch off what was flashed.
        box_.SendLBXLampCmd(QStringLiteral("B4"), false);
        box_.SendLBXLampCmd(QStringLiteral("C2"), false);
        Q_EMIT shortenLampsStep(0);
    }
}

void TRaceState::DoShortenCourseLamps(int nSecs)
{
    // An nSecs of 0 or less takes the time-of-day count instead. For example, nSecs 0 with
    // TimeOfDayCount 7 gives step 7; with both at 0 nothing happens.
    int s = nSecs;
    if (s <= 0)
        s = clock_.TimeOfDayCount;
    if (s <= 0)
        return;
    Q_EMIT shortenLampsStep(s);
    // The window sees every step, but the box toggles the lamps only while the course is
    // shortened.
    if (model_.IsShortenCourse)
        box_.ShortenCourseToggle(s);
}

// ---------------------------------------------------------------------------------------------
// Postpone, abandon, stop
// ---------------------------------------------------------------------------------------------

void TRaceState::PostponeRace()
{
    // The postpone sound always plays. The station is told only when it is alive, on the race's
    // slot miPostponed + ThisRaceNum, and the race timer stops last.
    sounds_.SoundPostpone();
    if (SignOnAlive()) {
        link_.SetTxMsgRec(miPostponed + races_.ThisRaceNum, QStringLiteral(" is POSTPONED"));
        link_.StartPolling();
    }
    clock_.StopRaceTimer();
}

void TRaceState::Cancel_PostponeRace()
{
    if (SignOnAlive()) {
        // The message carries ThisRace's status number; unlike the other messages it uses one
        // fixed slot, not one per race.
        link_.SetTxMsgRec(miPostponeCancelled, "POSTPONE CANCELLED. Restore RaceState " + QString::number(races_.ThisRace.GetRaceStatus()));
        link_.StartPolling();
    }
    clock_.StopRaceTimer();
}

void TRaceState::AbandonRace()
{
    // Lamps go off and pause_ waits before the abandon sound. The status is then set in the
    // record, copied to its slot and written to tblraces as "abandoned".
    box_.Lbx_ALLOFF();
    pause_(20);
    sounds_.SoundAbandon();
    clock_.StopRaceTimer();
    if (SignOnAlive())
        link_.SetTxMsgRec(miAbandoned + races_.ThisRaceNum, QStringLiteral("has been *** ABANDONED ***"));
    races_.ThisRace.SetRaceStatus(rsAbandoned);
    copyToRaceRecs();
    SetDBRaceStatus(QStringLiteral("abandoned"));
}

void TRaceState::StopRace()
{
    // The timers and the noise queue stop and the noise buttons are re-enabled before the lamps go
    // off and tblraces gets "finished".
    LogMsg(QStringLiteral("**  STOP RACE: RaceTimer Disabled, EndRaceTimer Disabled, RaceStatus=finished "), 0);
    clock_.StopRaceTimer();
    sounds_.EndNoisesQueueTimer.SetEnabled(false);
    sounds_.NoiseTimer.SetEnabled(false);
    Q_EMIT noiseBtnsDisabled(false);
    box_.Lbx_ALLOFF();
    SetDBRaceStatus(QStringLiteral("finished"));
}

// ---------------------------------------------------------------------------------------------
// Database
// ---------------------------------------------------------------------------------------------

bool TRaceState::SetDBRaceStatus(const QString& status)
{
    // The status is written in lower case together with ThisRace's note; the row is found by event
    // name, race number and date.
    const TRaceRecord& race = races_.ThisRace;
    const QString sql = QStringLiteral(
        "UPDATE tblraces r JOIN tblevents e ON r.racEvent = e.evtID"
        " SET r.racStatus = ?, r.racNotes = ?"
        " WHERE e.evtName = ? AND r.racNumber = ? AND r.racDate = ?");
    // The race date is the loaded programme's (a set-up date differs from today).
    QString raceDate = programme_.ProgrammeSQLDate();
    // When no programme date is loaded, the record's own SQL date is used.
    if (raceDate.isEmpty())
        raceDate = race.sSQLDate;
    const QVariantList params{status.toLower(), race.sRacNote, race.sEventName, race.iRaceNumber, raceDate};
    const TDBConnections::TRaceWrite write = db_.WriteRace(QStringLiteral("race status ") + status.toLower(), sql, params);
    // A queued write counts as success: it is logged as queued and the caller gets true before it
    // reaches tblraces.
    const bool ok = write != TDBConnections::TRaceWrite::Failed;
    if (ok)
        LogMsg("*** SetDBRaceStatus for " + race.sEventName + " Race " + QString::number(race.iRaceNumber) + " to (" +
                   status.toLower() + "), `RacNote` detailed status to " + race.sRacNote +
                   (write == TDBConnections::TRaceWrite::Queued ? QStringLiteral(" - queued for tblraces")
                                                                : QStringLiteral(" - UPDATED tblraces ok")),
               3);
    else
        LogMsg("*** SetDBRaceStatus for " + race.sEventName + " Race " + QString::number(race.iRaceNumber) + " to (" +
                   status.toLower() + ") FAILED",
               0);
    return ok;
}

namespace {
const QString kStartRaceCall = QStringLiteral("CALL StartRace(?, ?, ?, ?, ?)");
} // namespace

bool TRaceState::SetStartFlightTime(const QString& sqlDate, const QString& event, int raceNumber, int flight)
{
    // There is nothing to store until a flight has started. This returns true, as it does for an
    // out-of-range flight, so callers see no failure.
    if (!model_.FlightHasStarted.load())
        return true;
    // Flight 0 means the flight that the admin data says has just started for the current loop
    // count.
    if (flight == 0)
        flight = admin_.getFlightJustStarted(model_.LoopCount);
    if (flight < 1 || flight > MaxFlightBtns)
        return true;
    const QString start = hhmmss(races_.ThisRace.aFlight_StartToD[flight]);
    const QVariantList params{sqlDate, event, raceNumber, flight, start};
    // When the race work queue runs, the start is queued and true is returned at once; the
    // procedure's answer never reaches the caller.
    if (db_.RaceWork.Active()) {
        // Queued: written in order, after a reconnect if need be; a refusal is reported by the queue.
        db_.RaceWork.Write(QStringLiteral("start of flight %1").arg(flight),
                           [params](Connection& c, int attempt) { StoreFlightStart(c, params, attempt); });
        return true;
    }
    DbError err;
    QElapsedTimer took;
    took.start();
    // attempt counts the tries, so StoreFlightStart can tell a retry (2 and up) from the first
    // call.
    int attempt = 0;
    qint64 affected = -1;
    const bool ok =
        db_.WithRetries([&](Connection& c) { affected = StoreFlightStart(c, params, ++attempt); }, nullptr, &err);
    if (!ok) {
        LogMsg("*** ERROR***: Problem running server stored proc: \"CALL StartRace\" error is:" +
                   QString::fromUtf8(err.what()) + "***",
               0);
        return false;
    }
    LogMsg("     DONE: SetStartFlightTime for FLIGHT " + QString::number(flight) + "). in " +
               QString::number(took.elapsed()) + " msecs. " + kStartRaceCall,
           3);
    // Success needs the procedure to report 2 rows affected. Any other count returns false, though
    // the DONE line has been logged.
    return affected == 2;
}

qint64 TRaceState::StoreFlightStart(Connection& c, const QVariantList& params, int attempt)
{
    // On a retry the connection may have dropped after the procedure ran, so a row with the same
    // race, flight and start time is looked for first. If it is found, the start counts as taken
    // (2) and the procedure is not called again.
    if (attempt > 1) {
        const DbRows stored = c.select(QStringLiteral(
            "SELECT 1 FROM tblflightstarts f JOIN tblraces r ON r.racID = f.fstRace JOIN tblevents e ON e.evtID = r.racEvent"
            " WHERE r.racDate = ? AND e.evtName = ? AND r.racNumber = ? AND f.fstFlight = ? AND f.fstStartTime = ?"),
            params);
        if (!stored.empty())
            return 2;
    }
    qint64 affected = -1;
    c.call(kStartRaceCall, params, &affected);
    return affected;
}

bool TRaceState::UpdateFlightStartTimes(const TRaceRecord& race)
{
    const QString sql = QStringLiteral("UPDATE tblseriesraces sr"
                                       " JOIN tblraces r ON sr.sraRace = r.racID"
                                       " JOIN tblseries s ON sr.sraSeries = s.serID"
                                       " JOIN tblevents e ON r.racEvent = e.evtID"
                                       " SET sr.sraStartTime = ?, sr.sraStatus = 'started'"
                                       " WHERE r.racDate = ? AND e.evtName = ? AND r.racNumber = ?"
                                       " AND s.serStartPosition = ?");
    // Every flight 1..MaxFlightBtns is written, started or not; an unstarted one gets 00:00:00. A
    // failed flight does not stop the loop, it only makes the result false, and queued writes
    // count as success.
    bool result = true;
    for (int f = 1; f <= MaxFlightBtns; ++f) {
        const QVariantList params{hhmmss(race.aFlight_StartToD[f]), race.sSQLDate, race.sEventName, race.iRaceNumber, f};
        if (db_.RaceWork.Active()) {
            db_.RaceWork.Write(QStringLiteral("start time of flight %1").arg(f),
                               [sql, params](Connection& c, int) { c.execute(sql, params); });
            continue;
        }
        DbError err;
        const bool ok = db_.WithRetries([&](Connection& c) { c.execute(sql, params); }, nullptr, &err);
        if (!ok) {
            LogMsg("*** ERROR***: Problem running SQL proc: UpdateFlightStartTimes. Error is:" +
                       QString::fromUtf8(err.what()) + "***",
                   0);
            result = false;
        }
    }
    // Logged whatever the outcome.
    LogMsg(QStringLiteral("  - UpdatedFlightStartTimes(theRace) to actual."), 3);
    return result;
}

bool TRaceState::ResetInterruptedStart(int r)
{
    // An r outside 1..MaxRaceRecs gives false, and only a race left Started without actual starts
    // qualifies.
    if (r < 1 || r > TRaceRecords::MaxRaceRecs)
        return false;
    TRaceRecord& race = races_.RaceRecs[std::size_t(r)];
    if (race.GetRaceStatus() != rsStarted || race.HasActualStarts())
        return false;
    // The stored starts decide: a start stored without its mark in the status string is a race
    // that is under way.
    if (!FetchFlightStartTimes(race))
        return false;
    // Any flight start found stored means the race is under way, so it stays Started.
    for (int f = 1; f <= MaxFlightBtns; ++f)
        if (race.FlightStartKnown(f))
            return false;
    // Ready is set in the programme slot and stored in tblraces; ThisRace itself is not changed.
    race.SetRaceStatus(rsReady);
    races_.updateTblRaces_RacNote(race);
    LogMsg(QStringLiteral("*** The start sequence of ") + race.sEventName + QStringLiteral(" ") + race.sRaceName +
               QStringLiteral(" was interrupted before any flight started: the race is Ready again"),
           0);
    return true;
}

void TRaceState::FlightStarted(int n)
{
    if (n < 1 || n > MaxFlightBtns)
        return;
    // Stored the moment the flight starts: a program that ends before the sequence does (or a
    // server away until then) loses no start, and a restart can recover the race from it.
    // The status string says from now on that actual starts are known.
    TRaceRecord& race = races_.ThisRace;
    // An n outside 1..MaxFlightBtns was ignored above. The record, its slot and its note change
    // before the start time is written, through the queue when it runs.
    race.SetActualStarts(true);
    copyToRaceRecs();
    races_.updateTblRaces_RacNote(race);
    SetStartFlightTime(race.sSQLDate, race.sEventName, race.iRaceNumber, n);
}

bool TRaceState::UpdateFlightStartTimes()
{
    // The officer is told only when a write fails outright; queued writes count as done.
    const bool ok = UpdateFlightStartTimes(races_.ThisRace);
    if (!ok)
        Q_EMIT problemFound(QStringLiteral("*** The flight start times could NOT be stored in the database (see the log). "
                                           "Note them down: the results need them."));
    return ok;
}

QTime TRaceState::FetchDB_FlightStartTime(int f)
{
    // The times are read afresh on each call; a failed read or a flight outside 1..MaxFlightBtns
    // gives 00:00.
    if (!FetchFlightStartTimes(races_.ThisRace) || f < 1 || f > MaxFlightBtns)
        return QTime(0, 0);
    return races_.ThisRace.aFlight_StartToD[f];
}

bool TRaceState::FetchFlightStartTimes(TRaceRecord& race) { return programme_.FetchFlightStartTimes(race); }

void TRaceState::SetRaceStartTimeToActual(const QTime& t)
{
    Q_EMIT raceStartTimeChanged(t);
}

// ---------------------------------------------------------------------------------------------
// Scoring
// ---------------------------------------------------------------------------------------------

void TRaceState::PreparePROForRaceScoring()
{
    // Polling, the race timer, the time-of-day timer and the noise timer stop. The all-off lamp
    // command is skipped when the settings disable the hardware.
    link_.StopPolling();
    clock_.StopRaceTimer();
    clock_.TofDayTimer.SetEnabled(false);
    sounds_.NoiseTimer.SetEnabled(false);
    if (!settings_.HardwareDisabled) {
        box_.Lbx_ALLOFF();
        LogMsg(QStringLiteral("    INFO:(Sent LBX \"ALL OFF\" cmd: AFFCD)\n\r"), 0);
    }
}

bool TRaceState::DoScoreRaces()
{
    Q_EMIT pleaseWait(QStringLiteral("Calculating Series scores..."));
    // CloseWait's destructor sends an empty text, which closes the please-wait window on every way
    // out of this method.
    struct CloseWait {
        TRaceState& s;
        ~CloseWait() { Q_EMIT s.pleaseWait(QString()); }
    } closeWait{*this};
    LogMsg(QStringLiteral("*** SCORING CALCS: Triggering MySQL \"CALL UpdateScoresAfterRaceWithCats\""), 0);
    // Rows with no result are removed first only when the setting asks for it.
    if (settings_.DeleteNullRowsBeforeScoring)
        scoreSheet_.DeleteNullScoreRows();
    QElapsedTimer took;
    took.start();
    DbError err;
    const bool ok = db_.WithRetries([&](Connection& c) { c.call(QStringLiteral("CALL UpdateScoresAfterRaceWithCats()")); },
                                    nullptr, &err);
    // A failure is logged and shown to the officer; the elapsed time is logged either way before
    // the result is returned.
    if (!ok) {
        const QString text = "Problem running server stored proc: \"CALL UpdateScoresAfterRaceWithCats\" error is:" +
                             QString::fromUtf8(err.what());
        LogMsg(text, 0);
        Q_EMIT problemFound(text);
    }
    LogMsg("*** returned from stored proc, taken " + QString::number(took.elapsed()) +
               " Ticks. Closing Down, MainForm.Tag = 999",
           0);
    return ok;
}

// ---------------------------------------------------------------------------------------------
// The engine's view of the race
// ---------------------------------------------------------------------------------------------

int TRaceState::ThisRaceNum() { return races_.ThisRaceNum; }
bool TRaceState::ThisRaceIsAuto() { return races_.ThisRace.IsAuto(); }
bool TRaceState::ThisRaceTimedWithSignOnOpen() { return races_.ThisRace.TimedWithSignOnOpen(); }
int TRaceState::ThisRaceStatus() { return races_.ThisRace.GetRaceStatus(); }
int TRaceState::PreRollMins() { return races_.ThisRace.iPreRollMins; }

void TRaceState::SetPreRollMins(int mins)
{
    // The pre-roll minutes change in ThisRace and in its slot together.
    races_.ThisRace.iPreRollMins = mins;
    copyToRaceRecs();
}

QString TRaceState::ThisRaceFlight(int n)
{
    return (n >= 1 && n <= MaxFlightBtns) ? races_.ThisRace.aFlights[n] : QString();
}

void TRaceState::SetFlightStartToD(int n, const QTime& t)
{
    if (n < 1 || n > MaxFlightBtns)
        return;
    // Invalid times become 00:00; the slot is written only when ThisRaceNum is in range.
    const QTime v = t.isValid() ? t : QTime(0, 0);
    races_.ThisRace.aFlight_StartToD[n] = v;
    const int r = races_.ThisRaceNum;
    if (r >= 1 && r <= TRaceRecords::MaxRaceRecs)
        races_.RaceRecs[r].aFlight_StartToD[n] = v;
}

void TRaceState::SetPursuit(bool on) { races_.SetPursuit(races_.ThisRace, on); }
void TRaceState::SetWantFinishSounds(bool on) { sounds_.SetWantFinishSounds(on); }

void TRaceState::ResultsRefreshGrid() { Q_EMIT resultsRefreshRequested(); }
void TRaceState::ResultsShowFinishPanels() { Q_EMIT finishPanelsShown(); }

int TRaceState::FlightFromSeries(const QString& sClass, QString& series)
{
    TCesInfo info;
    // A row matches when its class equals sClass trimmed, case ignored, and its start position is
    // not "0"; the first match sets series and gives its flight.
    if (programme_.getEligibleInfoForEventAndClass(races_.ThisRace.sEventName, sClass, info)) {
        for (const TCesRow& row : info) {
            // cesEvent, cesSeries, cesStartPosition, cesClass, cesPreference
            if (row.value(3).compare(sClass.trimmed(), Qt::CaseInsensitive) == 0 && row.value(2) != QLatin1String("0")) {
                series = row.value(1);
                return row.value(2).toInt();
            }
        }
    }
    // With no matching row, the first flight with elapsed seconds above 0 is taken. For example,
    // flights 1 and 2 at 0 and flight 3 at 40 give 3. If there is none, 1 is returned and series
    // is left as it was.
    for (int f = 1; f <= MaxFlightBtns; ++f)
        if (clock_.FlightElapsed[std::size_t(f)].fSecs > 0)
            return f;
    return 1;
}

bool TRaceState::CheckSignedOnFlights(const std::vector<int>& activeButtons)
{
    const TRaceRecord& race = races_.ThisRace;
    // Rows are looked up by event name, the date part of the race's date-time, and race number.
    const QVariantList key{race.sEventName, race.dDateTime.date(), race.iRaceNumber};
    DbRows rows;
    if (!db_.SelectWithRetries(QStringLiteral("SELECT rcsHelmName, rcsClass, rcsSailNumber, rcsSeries, rcsStartPosition"
                                              " FROM tblracescoresheet"
                                              " WHERE rcsEventName = ? AND rcsDate = ? AND rcsRaceNumber = ?"
                                              " ORDER BY rcsClass, rcsHelmName"),
                               key, rows)) {
        // Whether helms would be left out of the start cannot be known: the officer decides.
        const QString text = QStringLiteral("*** The signed-on helms could not be read from the score sheet: "
                                            "check the flights by hand.");
        LogMsg(text, 0);
        Q_EMIT problemFound(text);
        return false;
    }
    QString problems;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const QString helm = rows.value(i, QStringLiteral("rcsHelmName")).toString();
        const QString sClass = rows.value(i, QStringLiteral("rcsClass")).toString();
        QString series = rows.value(i, QStringLiteral("rcsSeries")).toString();
        int flight = rows.value(i, QStringLiteral("rcsStartPosition")).toInt();
        // A start position of 0 is filled from the eligibility and written back to the score sheet
        // by event, date, race, class and helm. A failed write is logged, and the check goes on
        // with the derived flight.
        if (flight == 0) {
            flight = FlightFromSeries(sClass, series);
            LogMsg("PROBLEM CORRECTED: Set to Flight " + QString::number(flight) + ", and Series:" + series + "\r", 1);
            qint64 changed = 0;
            if (!db_.RunTmpQry(QStringLiteral("UPDATE tblracescoresheet SET rcsStartPosition = ?, rcsSeries = ?"
                                              " WHERE rcsEventName = ? AND rcsDate = ? AND rcsRaceNumber = ?"
                                              " AND rcsClass = ? AND rcsHelmName = ?"),
                               {flight, series, key[0], key[1], key[2], sClass, helm}, changed))
                LogMsg("*** The flight of " + helm + " could not be written to the score sheet", 0);
        }
        // A helm whose flight is not among activeButtons is listed. For example, active buttons
        // {1, 2} and a helm on flight 3 give one line.
        if (std::find(activeButtons.begin(), activeButtons.end(), flight) == activeButtons.end())
            problems += ShownName(helm) + ": Sailing " + sClass + " " +
                        ShownName(rows.value(i, QStringLiteral("rcsSailNumber")).toString()) +
                        ": Flight " + QString::number(flight) + ", and Series:" + series + "\r";
    }
    // With no such helm the check passes.
    if (problems.isEmpty())
        return true;
    // The log keeps the text as it is; the box shows it as plain text.
    const auto text = [](const QString& listed) {
        return QStringLiteral("PROBLEM: This flight should NOT be disabled because helms are Signed IN:\r") + listed +
               QStringLiteral("( Ask them to Sign Out from this race before proceeding)");
    };
    LogMsg(text(problems), 0);
    Q_EMIT problemFound(text(platform::PlainInHtml(problems)));
    return false;
}

TColor TRaceState::FlightColour(int n)
{
    // Out-of-range flights are shown grey.
    if (n < 1 || n > MaxFlightBtns)
        return LampGrey;
    return settings_.FlightColours[n];
}
