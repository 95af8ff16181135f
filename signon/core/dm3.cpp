/*
 * Runs the station's message link with race control over DB2. A poll timer reads the pro_info rows
 * above ProLastID; ProcessProMsg records each row, and DoMsgActions turns its id into signals for
 * the windows, a race-clock state and an answer. SetTxMsgRec and PostTxMsgRec write that answer
 * into so_info and queue it in pending_ when the insert fails, so queued answers go out first.
 * SetStartupPollState resumes after a restart by replaying recent rows. Attach supplies the
 * session and race record; without them, calls go straight to DB2 and a race record of its own is
 * made.
 */
#include "signon/core/dm3.h"

#include "platform/os/clock.h"
#include "shared/dbsession.h"
#include "shared/log.h"
#include "shared/msgtable.h"
#include "signon/core/racerecord.h"
#include "signon/core/texts.h"

#include <QDate>

#include <optional>

namespace plover {

using msgtable::MsgTable;

namespace {
// Selects the 20 newest rows by uiID, for the datasets' view of a table.
QString newestRows(const char* table)
{
    return QStringLiteral("SELECT uiID, uiMsgID, uiMsgInfo, uiBigStuff, uiLastUpdated FROM ") + QLatin1String(table)
           + QStringLiteral(" ORDER BY uiID DESC LIMIT 20");
}
// Inclusive at both ends: in(id, 21, 29) holds for 21 and for 29.
constexpr bool in(int v, int lo, int hi) { return v >= lo && v <= hi; }
QString num(int v) { return QString::number(v); }

// Clears a flag when the scope ends, however it ends.
struct FlagGuard {
    bool& flag;
    explicit FlagGuard(bool& f) : flag(f) { flag = true; }
    ~FlagGuard() { flag = false; }
};
} // namespace

TDM3::TDM3(int pollIntervalMs, QObject* parent) : QObject(parent)
{
    // 760 stays as the interval when pollIntervalMs is refused, for example 200 or 20000.
    PollTimer.SetInterval(760);
    SetProMsgPollInterval(pollIntervalMs);
    PollTimer.OnTimer = [this](QObject*) { ProMsgPollTimerTimer(); };
    RaceTimer.OnTimer = [this](QObject*) { RaceTimerTimer(); };
    cds_SoInfo.setCommandText(newestRows("so_info"));
    cds_SoInfo.setKeyFields({QStringLiteral("uiID")});
    cds_ProInfo.setCommandText(newestRows("pro_info"));
    cds_ProInfo.setKeyFields({QStringLiteral("uiID")});
    // TxMsgRec starts as a status request so that it holds a record before any answer is composed.
    TxMsgRec.MsgID = miStatusRequest;
    TxMsgRec.MsgInfo = QStringLiteral("SignOn App Requests Kestrel Status");
    TxMsgRec.BigStuff = QStringLiteral("SignOn App Status is OnLine 101");
    TxMsgRec.LastUpdated = QDateTime::currentDateTime();
}

TDM3::~TDM3()
{
    // Both timers stop before the datasets and DB2 close, so no tick runs on a closed link.
    // ownRace_ exists only if SetEventInfo ran without an attached race.
    PollTimer.SetEnabled(false);
    RaceTimer.SetEnabled(false);
    cds_SoInfo.close();
    cds_ProInfo.close();
    DB2.close();
    delete ownRace_;
}

void TDM3::Attach(TDBSession* session, TRaceRecord* thisRace)
{
    session_ = session;
    thisRace_ = thisRace;
}

void TDM3::RestartPollTimer()
{
    // A stopped timer stays stopped; a running one is switched off and on to start its interval
    // anew.
    if (!PollTimer.Enabled())
        return;
    PollTimer.SetEnabled(false);
    PollTimer.SetEnabled(true);
}

void TDM3::SetProMsgPollInterval(int ms)
{
    // Values outside 300..10000 ms, and the current interval, are ignored; the timer's on or off
    // state is kept across the change.
    if (ms < 300 || ms > 10000 || ms == PollTimer.Interval())
        return;
    const bool on = PollTimer.Enabled();
    PollTimer.SetEnabled(false);
    PollTimer.SetInterval(ms);
    PollTimer.SetEnabled(on);
}

void TDM3::setPollMsgTimer_Delay(int ms)
{
    // The timer is always left running with the new interval; it is switched off first only for
    // 500..3000 ms.
    if (ms >= 500 && ms <= 3000)
        PollTimer.SetEnabled(false);
    PollTimer.SetInterval(ms);
    PollTimer.SetEnabled(true);
}

msglink::TSoAnswerContext TDM3::context() const
{
    msglink::TSoAnswerContext ctx;
    // The attached race wins over the one made here; with neither, the race fields keep their
    // defaults.
    const TRaceRecord* race = thisRace_ ? thisRace_ : ownRace_;
    if (race) {
        ctx.raceNumber = race->iRaceNumber;
        ctx.raceDisplay = race->RaceDisplay;
    }
    ctx.boatStart = BoatStart;
    ctx.signOnPC_State = SignOnPC_State;
    ctx.signOnPC_StateName = SignOnPC_StateName;
    return ctx;
}

// ---------------------------------------------------------------- reading

void TDM3::SetStartupPollState()
{
    // The on-line answer and any queued answers go out before the replay rows are read.
    SetTxMsgRec(miOnLine);
    writePending();
    std::vector<TProSoRecord> rows;
    try {
        rows = msgtable::FetchNewestRows(DB2, MsgTable::ProInfo, msglink::ReplayWindow);
    } catch (const platform::DbError& e) {
        LogMsg(QStringLiteral("*** Startup: could not read pro_info: ") + e.message(), 0);
        Q_EMIT LinkError(HelmFailureText(e));
        return;
    }
    // The replay start gives the last state race control sent and the last row already handled;
    // without a replay, polling simply goes on from there.
    const msglink::TReplayStart start = msglink::ReplayStartFrom(rows);
    PRO_State = start.proState;
    ProLastID = start.lastHandled;
    if (!start.replay) {
        Q_EMIT StatusChanged();
        return;
    }
    // Race control writes nothing to a station that is off line: a race it finished or abandoned
    // meanwhile is not re-enacted from the messages that are left of it.
    const msglink::TReplayedRace replayed = msglink::ReplayedRace(rows, start);
    if (RaceHasEnded(replayed)) {
        LogMsg("** Startup - " + replayed.eventHash + " has ended since: nothing replayed", 1);
        // Skipping the ended race moves ProLastID to the newest row read, so the next tick starts
        // after it.
        ProLastID = rows.back().ID;
        Q_EMIT StatusChanged();
        return;
    }
    LogMsg("** Startup - (CRASH PROTECTION/RECOVERY): Rollback and Process from msg uiID = " + num(ProLastID + 1), 2);
    {
        // replaying_ is set only for this tick, so message 40 advances its time by the age of the
        // row; the guard clears the flag even if the tick throws.
        FlagGuard replaying(replaying_);
        ProMsgPollTimerTimer();
    }
    Q_EMIT StatusChanged();
}

bool TDM3::RaceHasEnded(const msglink::TReplayedRace& race)
{
    msglink::TEventHashParts parts;
    if (!msglink::SplitEventHashStr(race.eventHash, parts))
        return false;
    bool ok = false;
    const int number = msglink::RaceNumberFromEventHash(race.eventHash, &ok);
    if (!ok)
        return false;
    // An empty date in the replay means today, written as yyyy-MM-dd.
    const QString date = race.sqlDate.isEmpty() ? platform::Date().toString(QStringLiteral("yyyy-MM-dd")) : race.sqlDate;
    platform::DbRows rows;
    const auto read = [&](platform::Connection& c) {
        rows = c.select(QStringLiteral("SELECT r.racStatus FROM tblraces r JOIN tblevents e ON r.racEvent = e.evtID "
                                       "WHERE e.evtName = ? AND r.racNumber = ? AND r.racDate = ?"),
                        {parts.eventName, number, date});
    };
    // not known: the replay goes on as it always has
    try {
        // With a session the read retries; without one it runs once, and a DbError is caught
        // below.
        if (session_ && !session_->WithRetries(read, DB2)) {
            LogMsg(QStringLiteral("*** Startup: the replayed race's state not read: ") + session_->FailureText(), 1);
            return false;
        }
        if (!session_)
            read(DB2);
    } catch (const platform::DbError& e) {
        LogMsg(QStringLiteral("*** Startup: the replayed race's state not read: ") + e.message(), 1);
        return false;
    }
    if (rows.rows.empty())
        return false;
    // The status is trimmed and lowered, so "Finished " and "ABANDONED" both count as ended.
    const QString status = rows.rows.front()[0].toString().trimmed().toLower();
    return status == QStringLiteral("finished") || status == QStringLiteral("abandoned");
}

void TDM3::ProMsgPollTimerTimer()
{
    if (inTick_)
        return;   // the running tick reads the rows; a nested one would handle them twice
    if (session_ && session_->WaitingForServer())
        return;   // a call of the windows waits for the server: the rows wait for a later tick
    FlagGuard guard(inTick_);
    // A link the server did not let reopen earlier is reopened here, at a later tick.
    if (!DB2.isConnected() && session_) {
        // a helm's tap made meanwhile goes first (and shares what this found out about the server)
        const platform::ServerCallRunner::GiveWay giveWay(session_->CallRunner, {});
        // The give-way guard exists before the reconnect so a tap can cut in. A failed reopen is
        // told to the windows and tried again at the next tick.
        if (!session_->DoReconnect(DB2)) {
            LogMsg(QStringLiteral("*** The link to race control not reopened: ") + DB2.lastError().message(), 3);
            Q_EMIT LinkError(HelmFailureText(DB2.lastError()));
            return;
        }
        if (giveWay.UserWaiting())
            return;   // the rows are read at the next tick
    }
    // Queued answers are written before reading, so race control sees them ahead of this tick's
    // answers.
    writePending();
    std::vector<TProSoRecord> rows;
    {
        // The read gives way to a helm's tap made while it waits: the tap is handled at once and
        // the rows are read at the next tick.
        std::optional<platform::ServerCallRunner::GiveWay> giveWay;
        if (session_)
            giveWay.emplace(session_->CallRunner, [this] { DB2.abortStatement(); });
        const auto userWaiting = [&giveWay] { return giveWay && giveWay->UserWaiting(); };
        try {
            // At most MaxRowsPerTick rows above ProLastID are read; the rest come at later ticks.
            rows = msgtable::FetchRowsAbove(DB2, MsgTable::ProInfo, ProLastID, MaxRowsPerTick);
        } catch (const platform::DbError& e) {
            if (userWaiting()) {
                LogMsg(QStringLiteral("    Message poll gave way to a tap: ") + e.message(), 3);
                return;   // the link is reopened at the next tick
            }
            LogMsg(QStringLiteral("*** ERROR reading pro_info: ") + e.message(), 0);
            Q_EMIT LinkError(HelmFailureText(e));
            // Only a lost connection triggers a reconnect here; other errors wait for the next
            // tick.
            if (e.isLostConnection() && session_)
                session_->DoReconnect(DB2);
            return;
        }
        if (userWaiting())
            return;
    }
    if (session_)
        session_->ServerAnswered();   // whoever waits for the server to answer again hears it
    // LinkWorking is held back while answers are still queued.
    if (pending_.empty())
        Q_EMIT LinkWorking();   // read, and every answer written: whatever went wrong is over
    for (const TProSoRecord& row : rows) {
        // ProLastID can move while the loop runs; rows at or below it are skipped.
        if (row.ID <= ProLastID)
            continue;
        ProcessProMsg(row);
        // Only a shutdown that stopped the timer ends the loop; the rows after it are not acted
        // on.
        if (!PollTimer.Enabled() && RxMsgRec.MsgID == miShutDown)
            break;   // shut down: nothing after it is acted on
    }
}

void TDM3::ProcessProMsg(const TProSoRecord& row)
{
    // The state and BoatStart are taken even from a row already handled, so the status shown
    // follows the newest row; only the actions are skipped for such a row.
    RxMsgRec = row;
    BoatStart = msglink::HasBoatStart(row.MsgInfo);
    PRO_State = row.MsgID;
    Q_EMIT StatusChanged();
    if (row.ID <= ProLastID)
        return;
    ProLastID = row.ID;
    LogMsg("ProcessMsg with uiID: " + num(row.ID) + " and MsgID of " + num(row.MsgID), 4);
    // Going off line sets PRO_State to 0 and writes no answer.
    if (row.MsgID == miOffLine) {
        PRO_State = 0;
        Q_EMIT StatusChanged();
        return;
    }
    DoMsgActions();
}

void TDM3::SetEventInfo(const QString& descriptor)
{
    // The attached race is written; without one, a record of its own is made once and reused.
    TRaceRecord& r = thisRace_ ? *thisRace_ : *(ownRace_ ? ownRace_ : (ownRace_ = new TRaceRecord));
    const QDate today = QDate::currentDate();
    r.sRaceName.clear();
    r.sEventHashStr = descriptor;
    r.dDateTime = today;
    r.sSQLDate = today.toString(QStringLiteral("yyyy-MM-dd"));
    // The descriptor holds race name, event name and start time separated by '#'. "Race
    // 3#Spring#14:00" gives race "Race 3", event "Spring", start "14:00", shown as "Spring: Race 3
    // 14:00".
    const int p = descriptor.indexOf('#');
    if (p > 0)
        r.sRaceName = descriptor.left(p);
    else
        LogMsg(QStringLiteral("ISSUE: DM3.SetEventInfo RaceName not found"), 0);
    bool ok = false;
    r.iRaceNumber = msglink::RaceNumberFromEventHash(descriptor, &ok);
    if (!ok) {
        // An unreadable race number becomes 1.
        r.iRaceNumber = 1;
        LogMsg(QStringLiteral("SetEventInfo Exception parsing RaceNumber from msgInfo - set to default of 1"), 1);
    }
    // The event's race lists hold races 1..20; a number outside them is not written there.
    if (r.iRaceNumber >= 1 && r.iRaceNumber <= MaxEventRaces) {
        r.RaceNumbers[r.iRaceNumber] = r.iRaceNumber;
        r.RaceDates[r.iRaceNumber] = today;
    } else {
        LogMsg("SetEventInfo: race number " + num(r.iRaceNumber) + " is outside 1.." + num(MaxEventRaces)
                   + " - not kept in the event's race list",
               1);
    }
    // Without any '#', the whole descriptor becomes the event name, with no race name or start
    // time.
    QString rest = p >= 0 ? descriptor.mid(p + 1) : descriptor;
    const int q = rest.indexOf('#');
    r.sEventName = q >= 0 ? rest.left(q) : rest;
    r.sStartTime = q >= 0 ? rest.mid(q + 1) : QString();
    if (r.sEventName.isEmpty() || r.sRaceName.isEmpty() || r.sStartTime.isEmpty())
        LogMsg(QStringLiteral("ERROR SetEventInfo sEventName or sRaceName or sStartTime are empty"), 0);
    r.RaceDisplay = r.sEventName + ": " + r.sRaceName + " " + r.sStartTime;
    Q_EMIT RaceHeaderChanged(r.RaceDisplay);
}

void TDM3::DoMsgActions()
{
    int id = RxMsgRec.MsgID;
    QString msgInfo = RxMsgRec.MsgInfo;
    QString bigStuff = RxMsgRec.BigStuff;
    LogMsg("  Start DoMsgActions for PRO msg #" + num(id) + "(uiID: " + num(ProLastID) + ")", 4);
    // Every message outside 81..99 hides the day results; finished and abandoned messages keep
    // them shown.
    if (!in(id, 81, 99))
        Q_EMIT HideDayResults();
    // Messages of a race decade name the race's programme row in their last digit.
    if (in(id, 11, 69) && id % 10 != 0 && !in(id, 41, 59))
        ProgrammeRow = id % 10;
    // With the rule above, 23 and 75 set rows 3 and 5, while 45, 52 and every multiple of ten
    // leave the row unchanged.
    if (in(id, 71, 99) && id % 10 != 0)
        ProgrammeRow = id % 10;

    if (id == miPostponeCancelled) {
        // The state to restore is the digit after "Restore RaceState": 1 the next-race state, 2
        // sign-on open, each for the row the postponement named. Anything else is not a state
        // this station can return to.
        const int d = msglink::RestoreDigit(bigStuff);
        // A digit or row that cannot be restored gives 0. The error is told, polling resumes and
        // no answer is written.
        const int restored = msglink::RestoredMsgId(d, ProgrammeRow);
        if (restored == 0) {
            const QString text = "POSTPONE CANCELLED with a state that cannot be restored: " + bigStuff
                                 + (ProgrammeRow < 1 ? QStringLiteral(" (no race known)") : QString());
            LogMsg("* ERROR * :" + text, 0);
            Q_EMIT UnknownRequest(text);
            StartPolling();
            return;
        }
        SignOnPC_State = d;
        SignOnPC_StateName = d == 1 ? QStringLiteral("Race Not Started") : QStringLiteral("Race Selected");
        // From here on the message is handled as the restored id, so the branches below run as if
        // race control had sent that id.
        id = restored;
        BoatStart = msglink::HasBoatStart(msgInfo);
        msgInfo = msglink::StripBoatStart(msgInfo);
        bigStuff = msgInfo;
        LogMsg("**** DoMsgActions:" + num(id) + ", POSTPONE CANCELLED: State now is: " + SignOnPC_StateName, 2);
    }

    bool known = true;
    // Sign-on is open from 21..29 until race control moves on; nothing else opens it. (Race
    // control's start, 1, leaves it: a race control that restarts sends 20 + row again.)
    if (in(id, 21, 29))
        setSignOnOpen(true);
    else if (id == 2 || id == miShutDown || in(id, 11, 19) || in(id, 60, 69) || in(id, 80, 99) || id == miReset)
        setSignOnOpen(false);

    // 1 and 2 both reset the sign-on; only 2 shows the day results.
    if (id == 1 || id == 2) {
        Q_EMIT SignOnReset();
        Q_EMIT RaceStateHidden();
        Q_EMIT StatusChanged();
        if (id == 2)
            Q_EMIT ShowDayResults();
    } else if (in(id, 3, 8) || id == 10 || id == 9) {
        // answer only (9 at the end)
    } else if (in(id, 11, 19)) {
        Q_EMIT CancelConfirmation();
        Q_EMIT CloseRegisterWindow();
        Q_EMIT TrainingButtonHidden();
        Q_EMIT CloseSignOnWindow();
        LogMsg("**** DoMsgActions " + num(id) + ", " + msgInfo + ", " + bigStuff
                   + " : (Hide Results, Load Event info and BoatPlaces",
               2);
        // the text as it came: a cancelled postponement has stripped "(boat start)" already
        BoatStart = msglink::HasBoatStart(RxMsgRec.MsgInfo);
        msgInfo = msglink::StripBoatStart(msgInfo);
        Q_EMIT SignOnReset();
        // SetEventInfo gets the descriptor without the boat-start marker, and the windows hear of
        // the race change only after it.
        SetEventInfo(msgInfo);
        Q_EMIT EventRaceChanged();
        Q_EMIT RaceStateChanged(id, bigStuff);
        SignOnPC_StateName = QStringLiteral("Race Not Started");
    } else if (id == 20) {
        LogMsg("**** DoMsgActions: EVENT SIGNON: MsgID = " + num(id) + ", for " + msgInfo + ", " + bigStuff, 2);
        Q_EMIT SignOnDateChanged(msgInfo);
        Q_EMIT CloseRegisterWindow();
        Q_EMIT TrainingButtonHidden();
    } else if (in(id, 21, 29)) {
        LogMsg("**** DoMsgActions: MsgID = " + num(id) + ", for " + msgInfo + ", " + bigStuff
                   + ", (Open SignIn, load Eligible boat classes) load flights:",
               2);
        Q_EMIT CloseRegisterWindow();
        BoatStart = msglink::HasBoatStart(RxMsgRec.MsgInfo);
        // A restart of race control re-sends 20 + r: the race is taken from the descriptor too.
        const QString descriptor = msglink::StripBoatStart(msgInfo);
        // A descriptor without '#' leaves the current race as it is.
        if (descriptor.contains('#')) {
            SetEventInfo(descriptor);
            Q_EMIT EventRaceChanged();   // the event's races and boats follow the race named here
        }
        TRaceRecord* race = thisRace_ ? thisRace_ : ownRace_;
        if (msglink::SplitFlightHashStr(bigStuff, FlightList))
            Q_EMIT FlightListLoaded(FlightList);
        // The flight text is kept on the race even when it did not split into a flight list.
        if (race)
            race->sFlightHashStr = bigStuff;
        SignOnPC_StateName = QStringLiteral("Race Selected");
        Q_EMIT RaceStateChanged(id, descriptor);
        Q_EMIT FlightEvent(id);
        Q_EMIT OpenSignOnWindow();
    } else if (in(id, 31, 39)) {
        Q_EMIT RaceStateChanged(id, bigStuff);
        SignOnPC_StateName = QStringLiteral("Race Started");
        Q_EMIT FlightListVisible(true);
        Q_EMIT FlightEvent(id);
        LogMsg("**** DoMsgActions: MsgID = " + num(id) + " : PRO Race Countdown started", 2);
    } else if (id == 40) {
        if (msgInfo.contains(QStringLiteral("Time:"))) {
            LogMsg(QStringLiteral("**** DoMsgActions: 40, PRO Race Time sync sent (-8:56 usually)"), 2);
            try {
                // The time is the text after the first colon; a text that does not parse leaves
                // RaceSecs as it was.
                RaceSecs = SignedTimeStrToSecs(msgInfo.mid(msgInfo.indexOf(':') + 1).left(99));
                // Replayed at a restart: the race clock has run on since race control wrote it.
                const QDateTime written = RxMsgRec.LastUpdated;
                if (replaying_ && written.isValid()) {
                    const qint64 since = written.secsTo(platform::Now());
                    // Only an age between zero and one day is added: a clock read as -536 and
                    // replayed 120 s after it was written starts at -416.
                    if (since > 0 && since < 24 * 3600) {
                        RaceSecs += int(since);
                        LogMsg("**** DoMsgActions: 40 replayed " + num(int(since)) + " s after it was written: race clock "
                                   + num(RaceSecs),
                               2);
                    }
                }
            } catch (const std::exception&) {
                LogMsg("*** Race time not readable: " + msgInfo, 1);
            }
            // the header's race text moves to the footer before the time takes its place
            Q_EMIT FlightEvent(id);
            Q_EMIT RaceTimeChanged(RaceSecs);
            setRaceClockRunning(true);
        }
    } else if (in(id, 41, 49)) {
        LogMsg("**** DoMsgActions: " + num(id) + ", " + SignOnPC_StateName, 2);
        Q_EMIT RaceStateChanged(id, bigStuff);
        SignOnPC_StateName = "Flight " + num(id - 40) + " Started";
        Q_EMIT FlightEvent(id);
        // A countdown still below zero when a flight starts is set to 0.
        if (RaceSecs < 0) {
            RaceSecs = 0;
            Q_EMIT RaceTimeChanged(RaceSecs);
        }
    } else if (in(id, 51, 59)) {
        Q_EMIT FlightEvent(id);
        Q_EMIT RaceStateChanged(id, bigStuff);
        SignOnPC_StateName = "Flight " + num(id - 50) + " Recalled";
        LogMsg("**** DoMsgActions " + num(id) + " General Recall!, " + SignOnPC_StateName, 2);
    } else if (in(id, 61, 69)) {
        SignOnPC_StateName = QStringLiteral("Sign-On has CLOSED");
        LogMsg("**** DoMsgActions:" + num(id) + ": " + SignOnPC_StateName, 2);
        Q_EMIT FlightEvent(id);
        Q_EMIT RaceStateChanged(id, bigStuff);
        // The closing message may carry the race time after a colon, which then resets the clock.
        if (msgInfo.indexOf(':') > 0) {
            try {
                RaceSecs = SignedTimeStrToSecs(msgInfo.mid(msgInfo.indexOf(':') + 1).left(99));
                Q_EMIT RaceTimeChanged(RaceSecs);
            } catch (const std::exception&) {
                LogMsg("*** Race time not readable: " + msgInfo, 1);
            }
        }
        Q_EMIT CloseSignOnWindow();
        LogMsg(QStringLiteral("**** SignOn Window Closed"), 4);
        const TRaceRecord* race = thisRace_ ? thisRace_ : ownRace_;
        Q_EMIT SignOnClosed(race ? race->sEventName : QString());
    } else if (in(id, 71, 79)) {
        Q_EMIT RaceStateChanged(id, bigStuff);
        SignOnPC_StateName = QStringLiteral("Race Postponed");
        Q_EMIT FlightEvent(id);
        LogMsg("**** DoMsgActions: " + num(id) + " DONE, " + SignOnPC_StateName, 2);
    } else if (in(id, 81, 89)) {
        SignOnPC_StateName = QStringLiteral("Race Finished");
        LogMsg("**** DoMsgActions: " + num(id) + ", " + SignOnPC_StateName, 2);
        LogMsg(QStringLiteral("**** DoMsgAction: Closing SignOn Window"), 4);
        Q_EMIT CloseSignOnWindow();
        Q_EMIT RaceStateChanged(id, bigStuff);
        Q_EMIT FlightEvent(id);
        Q_EMIT ShowDayResults();
    } else if (in(id, 91, 99)) {
        SignOnPC_StateName = QStringLiteral("Race ABANDONED");
        LogMsg("**** DoMsgActions: " + num(id) + SignOnPC_StateName + ", Closing SignOn Window", 2);
        Q_EMIT CloseSignOnWindow();
        Q_EMIT RaceStateChanged(id, bigStuff);
        Q_EMIT FlightEvent(id);
        Q_EMIT ShowDayResults();
    } else if (id == miReset) {
        SignOnPC_State = 1;
        Q_EMIT SignOnReset();
    } else {
        known = false;
        Q_EMIT UnknownRequest("UNKNOWN PRO Action Requested:" + num(id));
        LogMsg("* ERROR * :UNKNOWN PRO Action Requested:" + num(id), 0);
    }
    Q_UNUSED(known);

    // 1. the answer
    if (in(id, 1, 8) || in(id, 10, 120)) {
        PRO_State = 1;
        Q_EMIT StatusChanged();
        if (SetTxMsgRec(id))
            Q_EMIT AnswerWritten(id);
    }
    // 2. the flight list and the race clock
    if (id < 3 || id == 9 || in(id, 11, 19) || in(id, 60, 69) || in(id, 80, 99)) {
        // For these ids the flight list hides and the race clock stops, except for 60..69, which
        // keep it running.
        Q_EMIT FlightListVisible(false);
        setRaceClockRunning(in(id, 60, 69));
    }
    // 3. polling goes on
    if (id > 0 && id != miShutDown)
        StartPolling();
    // 5. the keep-alive
    const bool heartbeat = msglink::SoHeartbeatOn(id);
    // SoHeartbeatOn decides, for each id, whether the keep-alive runs after this message.
    Q_EMIT HeartbeatEnabled(heartbeat);
    LogMsg(QStringLiteral("   -  DB Heartbeat.enabled = ") + (heartbeat ? "True" : "False"), 2);
    // 6. shut down
    if (id == miShutDown) {
        // A shutdown turns the keep-alive off whatever SoHeartbeatOn said, and stops polling.
        Q_EMIT HeartbeatEnabled(false);
        Q_EMIT CloseSignOnWindow();
        LogMsg(QStringLiteral("MsgID = 9 - SHUTDOWN cmd received from Kestrel"), 0);
        StopPolling();
        Q_EMIT ShutDownOrdered();
    }
    LogMsg("   Done Actions for PRO msg # " + num(id) + "(uiID: " + num(ProLastID) + ")", 3);
}

void TDM3::setRaceClockRunning(bool on)
{
    RaceTimer.SetEnabled(on);
    Q_EMIT RaceTimeVisible(on);
}

void TDM3::setSignOnOpen(bool open)
{
    // Only a change is logged and signalled.
    if (open == signOnOpen_)
        return;
    signOnOpen_ = open;
    LogMsg(open ? QStringLiteral("    Sign-on OPEN: helms may sign on") : QStringLiteral("    Sign-on not open: nothing is written"), 2);
    Q_EMIT SignOnOpenChanged(open);
}

void TDM3::RaceTimerTimer()
{
    // Adds one per tick of RaceTimer, so a negative countdown climbs toward the start.
    ++RaceSecs;
    Q_EMIT RaceTimeChanged(RaceSecs);
}

// ---------------------------------------------------------------- answering

bool TDM3::SetTxMsgRec(int msgId)
{
    // Tag becomes 1 on the first on-line answer only.
    if (msgId == miOnLine && Tag == 0)
        Tag = 1;
    if (msgId == miShutDown)
        StopPolling();
    return SetTxMsgRec(msgId, QString());
}

bool TDM3::SetTxMsgRec(int msgId, const QString& text)
{
    // A waiting answer right after another waiting answer is not composed again, so repeated waits
    // write a single row.
    if (msgId == miWaiting && TxMsgRec.MsgID == miWaiting)
        return false;
    TProSoRecord rec;
    const bool write = msglink::ComposeSoMsg(msgId, text, context(), rec);
    rec.MsgID = msgId;
    TxMsgRec = rec;
    // A message that ComposeSoMsg declines is kept in TxMsgRec but not written; for 102..120 and
    // for waiting, its text goes to the log instead.
    if (!write) {
        if (in(msgId, 102, 120) || msgId == miWaiting)
            LogMsg(rec.MsgInfo, 0);
        return false;
    }
    // SignOnPC_State follows only ids below 2 or above 10.
    if (msgId > 10 || msgId < 2)
        SignOnPC_State = msgId;
    // A failed or queued post returns false and skips both the log line and CopyLogs.
    if (!PostTxMsgRec(TxMsgRec))
        return false;
    if (SignOnSlave)
        LogMsg("<<  SO is a second station (SignOnSlave): acted on msg # " + num(TxMsgRec.MsgID)
                   + " without writing an answer: " + TxMsgRec.MsgInfo + ", " + TxMsgRec.BigStuff,
               2);
    else
        LogMsg("<<  SO sent ACK msg # " + num(TxMsgRec.MsgID) + ": " + TxMsgRec.MsgInfo + ", " + TxMsgRec.BigStuff, 2);
    // Closing sign-on (61..69) asks for the logs to be copied.
    if (in(msgId, 61, 69))
        Q_EMIT CopyLogs(0);
    return true;
}

bool TDM3::PostTxMsgRec(TProSoRecord& rec)
{
    if (SignOnSlave)
        return true;   // a second station listens only
    // Answers still waiting go first, so race control reads them in order.
    if (!writePending()) {
        // Queued behind the waiting answers without an error signal; it goes out once they do.
        pending_.push_back(rec);
        return false;
    }
    platform::DbError error;
    auto step = [&](platform::Connection& c) { msgtable::InsertMsgRow(c, MsgTable::SoInfo, rec); };
    bool ok = false;
    if (session_) {
        // With a session the insert retries; either way the failure text comes from error.
        ok = session_->WithRetries(step, DB2, &error);
    } else {
        try {
            step(DB2);
            ok = true;
        } catch (const platform::DbError& e) {
            error = e;
        }
    }
    if (!ok) {
        LogMsg("*** PROBLEM in PLOVER ACK - PostTxMsg(" + num(rec.MsgID) + ", error: " + error.message(), 1);
        // The failed answer joins the queue, so the next post or tick tries it again first.
        pending_.push_back(rec);
        Q_EMIT LinkError("Answer " + num(rec.MsgID) + " to race control not written: " + HelmFailureText(error));
    }
    return ok;
}

bool TDM3::writePending()
{
    // Answers are written oldest first and without retries. The first failure stops the loop and
    // leaves that answer at the front, which keeps the order.
    while (!pending_.empty()) {
        TProSoRecord rec = pending_.front();
        try {
            LogMsg(QStringLiteral("before SoInfo Refresh, applying updates"), 0);
            msgtable::InsertMsgRow(DB2, MsgTable::SoInfo, rec);
        } catch (const platform::DbError&) {
            return false;
        }
        pending_.erase(pending_.begin());
    }
    return true;
}

// ---------------------------------------------------------------- connection events

bool TDM3::OpenMessageDataSets()
{
    // A dataset already open, or a DB2 that is down, is left alone; open errors are only logged.
    for (platform::ClientDataSet* cds : {&cds_SoInfo, &cds_ProInfo}) {
        if (cds->active() || !DB2.isConnected())
            continue;
        try {
            cds->open();
        } catch (const platform::DbError& e) {
            LogMsg(QStringLiteral("*** Message datasets: could not open: ") + e.message(), 0);
        }
    }
    return MessageDataSetsOpen();
}

void TDM3::onReconnecting(platform::Connection* conn)
{
    if (conn != &DB2)
        return;
    // Polling stops and the datasets close while DB2 reconnects; whether polling was running is
    // kept for onReconnected.
    pollingBeforeReconnect_ = IsPolling();
    StopPolling();
    cds_SoInfo.close();
    cds_ProInfo.close();
}

void TDM3::onReconnected(platform::Connection* conn, bool ok)
{
    if (conn != &DB2)
        return;
    if (ok)
        OpenMessageDataSets();
    // Polling resumes even after a failed reconnect, since a tick tries to reopen the link itself.
    if (pollingBeforeReconnect_)
        StartPolling();
    pollingBeforeReconnect_ = false;
}

// Polling stays stopped until another handler starts it again.
void TDM3::onConnectionLost() { StopPolling(); }

void TDM3::onDatabaseErrorHandled()
{
    if (OpenMessageDataSets())
        LogMsg(QStringLiteral("+++ Data1_HandleException() checked: cds_SoInfo and cds_ProInfo should now be OPEN"), 0);
    // Polling starts even if it was off before the error.
    StartPolling();
}

void TDM3::onSoMsgsDeleted()
{
    if (!DB2.isConnected())
        return;
    try {
        // so_info is read again after old rows were deleted: refreshed when open, opened
        // otherwise.
        if (cds_SoInfo.active())
            cds_SoInfo.refresh();
        else
            cds_SoInfo.open();
    } catch (const platform::DbError& e) {
        LogMsg(QStringLiteral("*** so_info dataset: could not read: ") + e.message(), 0);
    }
}

} // namespace plover
