#include "kestrelcore/dm2.h"

#include "platform/os/clock.h"
#include "platform/os/environment.h"
#include "kestrelcore/racerecord.h"
#include "shared/log.h"
#include "shared/msgtable.h"

#include <QPointer>

#include <memory>
#include <utility>

using msglink::ComposeResult;
using msglink::SoAction;
using msgtable::MsgTable;

namespace {

// IsPostingMsg is true from the start to the end of one message, whatever happens inside (a
// message sent from inside another leaves it set for the outer one).
class PostingGuard {
public:
    explicit PostingGuard(bool& flag) : flag_(flag), previous_(flag) { flag_ = true; }
    ~PostingGuard() { flag_ = previous_; }
    PostingGuard(const PostingGuard&) = delete;
    PostingGuard& operator=(const PostingGuard&) = delete;

private:
    bool& flag_;
    bool previous_;
};

QString n(int v) { return QString::number(v); }

void logReadWhilePosting()
{
    LogMsg("*** DM2: Called ReadRxMsgRec whilst Posting: CANCEL read and EXIT !!!  at " +
               platform::Now().toString("hh:mm:ss"),
           4);
}

} // namespace

TDM2::TDM2(TDBConnections& conns, LinkRacePort& race, int soMsgPollInterval, QObject* parent)
    : QObject(parent), DB2(conns.DB2), MsgPollTimer(this, 1000, false), conns_(conns), race_(race)
{
    MsgPollTimer.OnTimer = [this](QObject*) { MsgPollTimerTimer(); };
    SetPollMsgTimerDelay(soMsgPollInterval);

    // Polling pauses while DB2 is reopened.
    connect(&conns_, &TDBSession::reconnecting, this, [this](platform::Connection* c) {
        if (c != &DB2)
            return;
        resumePolling_ = MsgPollTimer.Enabled();
        if (resumePolling_)
            StopPolling();
    });
    connect(&conns_, &TDBSession::reconnected, this, [this](platform::Connection* c, bool) {
        if (c != &DB2 || !resumePolling_)
            return;
        resumePolling_ = false;
        StartPolling();
    });
}

TDM2::~TDM2()
{
    MsgPollTimer.SetEnabled(false);
}

msglink::TProMsgRace TDM2::ProMsgRaceOf(const TRaceRecord& race)
{
    msglink::TProMsgRace r;
    r.sEventHashStr = race.sEventHashStr;
    r.sFlightHashStr = race.sFlightHashStr;
    r.sRaceName = race.sRaceName;
    r.sEventName = race.sEventName;
    r.sStartTime = race.sStartTime;
    r.sSQLDate = race.sSQLDate;
    r.sRacNote = race.sRacNote;
    return r;
}

void TDM2::SetMsgPollOn(bool on)
{
    msgPollOn_ = on;
    Q_EMIT ShowPollingStatus(on);
}

// ---------------------------------------------------------------- sending

bool TDM2::SetTxMsgRec(int iMsgNum)
{
    const QString text = msglink::ProShortFormText(iMsgNum);
    TxMsgRec.MsgID = iMsgNum;
    TxMsgRec.MsgInfo = text;
    return SetTxMsgRec(iMsgNum, text);
}

bool TDM2::SetTxMsgRec(int iMsgNum, const QString& sMsgBigStuff)
{
    PostingGuard posting(IsPostingMsg);
    // The keep-alive query waits while a message is written.
    TDBSession::KeepAliveHold keepAliveWaits(conns_);
    msglink::TProMsgRace race;
    if (iMsgNum != 0 && iMsgNum != 9)
        race = race_.ThisRace();
    const QString clock = race_.RaceClockText();

    const ComposeResult composed = msglink::ComposeProMsg(iMsgNum, sMsgBigStuff, race, clock, TxMsgRec);
    if (iMsgNum == 40)
        LogMsg("   PRO CMD 40 to SignOn:" + TxMsgRec.MsgInfo, 3);
    else if (iMsgNum >= 61 && iMsgNum <= 69)
        LogMsg("   PRO CMD \"in Progress\" " + n(iMsgNum) + " raceTime sent to SignOn:" + TxMsgRec.MsgInfo, 3);
    if (composed == ComposeResult::Unknown)
        LogMsg("***PRO ERROR: Unknown MsgID by PRO: " + n(iMsgNum), 0);
    if (TxMsgRec.MsgID != miStatusRequest) {
        lastRaceMsgId_ = TxMsgRec.MsgID;
        lastRaceMsgInfo_ = TxMsgRec.MsgInfo;
    }

    // The keep-alive query pauses while a race is being prepared and run (a status request that
    // only asks whether the station is there leaves it as it is).
    if (!probing_) {
        const bool heartbeat = msglink::ProHeartbeatOn(TxMsgRec.MsgID);
        if (conns_.HeartbeatTimer.Enabled() != heartbeat)
            conns_.HeartbeatTimer.SetEnabled(heartbeat);
        LogMsg(QString("   -  DB Heartbeat.enabled = ") + (heartbeat ? "True" : "False"), 2);
    }

    bool written = false;
    QString result;
    if (composed == ComposeResult::Post && PostTxMsgRec(TxMsgRec)) {
        written = true;
        // The oldest request left unanswered is the one timed.
        if (AlwaysAnswered(TxMsgRec.MsgID)) {
            lastRequestMs_ = platform::clock().tickMs();
            if (awaitedRequest_ == 0) {
                awaitedRequest_ = TxMsgRec.MsgID;
                awaitedSinceMs_ = -1;
            }
        }
        result = "    (INFO: PRO COMMAND " + n(TxMsgRec.MsgID) + " to SignOnPC )";
        if (msglink::ProCopiesLogsAfter(TxMsgRec.MsgID, LogLevel()))
            CopyLogsToServer(0, false);
    } else {
        result = "***Posting msg " + n(iMsgNum) + " to Plover.. FAILED!!!!";
    }
    LogMsg(result, 3);
    return written;
}

bool TDM2::PostTxMsgRec(TProSoRecord& rec)
{
    if (conns_.RaceWork.Active()) {
        // Off the UI thread, in order with the race's other writes, kept until the server takes it.
        // A retry after a lost reply looks first whether the row was committed.
        lastProID_ = -1;   // the queue's rows are not counted here
        auto newest = std::make_shared<int>(-1);
        conns_.RaceWork.Write(QStringLiteral("message %1 to the sign-on station").arg(rec.MsgID),
                              [rec, newest](platform::Connection& db, int attempt) mutable {
                                  if (*newest < 0)
                                      *newest = msgtable::NewestID(db, MsgTable::ProInfo);
                                  if (attempt > 1 && msgtable::FindWrittenRow(db, MsgTable::ProInfo, *newest, rec))
                                      return;
                                  msgtable::InsertMsgRow(db, MsgTable::ProInfo, rec);
                              });
        return true;
    }
    int attempt = 0;
    platform::DbError error;
    const bool ok = conns_.WithRetries(
        [&](platform::Connection& db) {
            ++attempt;
            if (lastProID_ < 0)
                lastProID_ = msgtable::NewestID(db, MsgTable::ProInfo);
            // Only Kestrel writes pro_info: a row above the last one written with the same id and
            // texts is this message, committed although the reply to its insert was lost.
            if (attempt > 1 && msgtable::FindWrittenRow(db, MsgTable::ProInfo, lastProID_, rec))
                return;
            try {
                msgtable::InsertMsgRow(db, MsgTable::ProInfo, rec);
            } catch (const platform::DbError& e) {
                LogMsg("*** DSProvSOUpdateError called - details are:" + e.message() +
                           " UpdateKind:ukInsert (original exception msg was:" + e.message() + ")",
                       0);
                // Any failed write is tried once more on a fresh connection (a lost connection is
                // reopened by the retry loop itself).
                if (attempt < MaxTries && !e.isLostConnection())
                    conns_.DoReconnect(db);
                throw;
            }
        },
        &DB2, &error);
    if (ok) {
        lastProID_ = rec.ID;
        platform::OutputDebugString("Posted Pro_info record");
        return true;
    }
    // The retries have already reopened DB2 after a lost connection. The row is not kept anywhere:
    // it is never written later together with another message.
    LogMsg("*** Exception in PostTxMsgRec() - " + error.message(), 1);
    return false;
}

void TDM2::AddToSoMsgQueue(int msgID)
{
    if (msgID > 0)
        soMsgQueue_.push_back(msgID);
}

void TDM2::ProcessSoMsgQueue()
{
    while (!soMsgQueue_.empty()) {
        // The id leaves the queue before it is sent, so a nested call cannot send it twice.
        const int id = soMsgQueue_.front();
        soMsgQueue_.pop_front();
        SetTxMsgRec(id, QString());
    }
    StartPolling();
}

void TDM2::RequestSignOn_Status()
{
    LogMsg("    (INFO: PRO asks SignOn for Status (TXMsgID of 10) ) ", 3);
    SetTxMsgRec(miStatusRequest, QString());
    StartPolling();
}

// ---------------------------------------------------------------- receiving

void TDM2::StartPolling()
{
    if (NoPolling || MsgPollTimer.Enabled())
        return;
    MsgPollTimer.SetEnabled(true);
    SetMsgPollOn(true);
    LogMsg("    (Info: MsgPolling restarted", 4);
}

void TDM2::StopPolling()
{
    if (!MsgPollTimer.Enabled())
        return;
    MsgPollTimer.SetEnabled(false);
    SetMsgPollOn(false);
    LogMsg("    (Info: MsgPolling Stopped", 4);
}

void TDM2::SetPollMsgTimerDelay(int iVal)
{
    if (iVal < 300 || iVal > 10000 || MsgPollTimer.Interval() == iVal)
        return;
    const bool enabled = MsgPollTimer.Enabled();
    MsgPollTimer.SetEnabled(false);
    MsgPollTimer.SetInterval(iVal);
    MsgPollTimer.SetEnabled(enabled);
}

bool TDM2::SetStartupUpPollState()
{
    SignOnPC_State = 0;
    SoLastID = 0;
    SetMsgPollOn(false);
    try {
        std::vector<TProSoRecord> rows;
        platform::DbError error;
        if (!conns_.WithRetries([&](platform::Connection& db) { rows = msgtable::FetchNewestRows(db, MsgTable::SoInfo, 1); },
                                &DB2, &error))
            throw error;
        if (!rows.empty())
            ApplyNewestSoRow(rows.back());
        startupReadFailed_ = false;
        return true;
    } catch (const std::exception& e) {
        const QString msg = QString::fromUtf8(e.what());
        LogMsg("***ERROR *** SetStartupPollState error: " + msg, 0);
        if (!std::exchange(startupReadFailed_, true))
            Q_EMIT problemFound("SetStartupPollState error: " + msg);
        return false;
    }
}

void TDM2::TakeStartBaseline()
{
    if (!conns_.RaceWork.Active()) {
        baselineTaken_ = SetStartupUpPollState();
        return;
    }
    ReadNewestSoRow(QStringLiteral("sign-on state at start"), true);   // failed: the first poll takes it
}

void TDM2::ReadNewestSoRow(const QString& what, bool takesBaseline)
{
    pollReading_ = true;
    auto rows = std::make_shared<std::vector<TProSoRecord>>();
    conns_.RaceWork.Read(
        what,
        [rows](platform::Connection& db, int) { *rows = msgtable::FetchNewestRows(db, MsgTable::SoInfo, 1); },
        [self = QPointer<TDM2>(this), rows, takesBaseline](bool ok) {
            if (!self)
                return;
            self->pollReading_ = false;
            if (!ok)
                return;
            if (takesBaseline)
                self->baselineTaken_ = true;
            if (!rows->empty())
                self->ApplyNewestSoRow(rows->back());
        });
}

void TDM2::ApplyNewestSoRow(const TProSoRecord& newest)
{
    SoLastID = newest.ID;
    RxMsgRec.MsgID = newest.MsgID;
    SignOnPC_State = (newest.MsgID == miOffLine || newest.MsgID == miShutDown) ? 0 : 1;
    Q_EMIT ShowSignOnStatus(SignOnPC_State);
}

bool TDM2::askStatus()
{
    const bool was = std::exchange(probing_, true);
    LogMsg("    (INFO: PRO asks SignOn for Status (TXMsgID of 10) ) ", 3);
    const bool written = SetTxMsgRec(miStatusRequest, QString());
    probing_ = was;
    StartPolling();
    return written;
}

void TDM2::AskSignOnAlive(std::function<void()> known)
{
    aliveWaiters_.push_back(std::move(known));
    if (aliveWaiters_.size() > 1)
        return;   // the request already out answers them all
    aliveAskedAtMs_ = platform::clock().tickMs();
    LogMsg("    (INFO: PRO asks whether SignOn is alive before START)", 2);
    if (!askStatus() || !MsgPollTimer.Enabled()) {
        // Nothing will read an answer: the state stays as last known.
        LogMsg("    (INFO: SignOn could not be asked - its last state is used)", 2);
        tellAliveWaiters();
    }
}

void TDM2::tellAliveWaiters()
{
    if (aliveWaiters_.empty())
        return;
    aliveAskedAtMs_ = -1;
    // From the event loop: what the waiters do (a question to the officer, the start) never runs
    // inside a poll.
    QMetaObject::invokeMethod(
        this,
        [this] {
            const auto waiters = std::exchange(aliveWaiters_, {});
            for (const auto& known : waiters)
                known();
        },
        Qt::QueuedConnection);
}

void TDM2::checkAliveOnTick()
{
    const qint64 now = platform::clock().tickMs();
    // A poll that could not read (server gone, a read still out) does not hold a waiting START
    // beyond the bound and one poll more: the station was not heard, it is taken as not alive.
    if (!aliveWaiters_.empty() && aliveAskedAtMs_ >= 0
        && now - aliveAskedAtMs_ >= AnswerBoundMs() + MsgPollTimer.Interval()) {
        signOnNotAlive("*** SignOn was not heard within " + QString::number(AnswerBoundMs() / 1000.0, 'f', 1)
                       + " s of the question before START: SignOn is NOT Alive");
        tellAliveWaiters();
        return;
    }
    if (!msglink::InGroup(SignOnPC_State, miSignOnOpen) || awaitedRequest_ != 0 || IsPostingMsg)
        return;
    if (lastRequestMs_ < 0)
        lastRequestMs_ = now;   // the interval counts from the first tick that finds sign-on open
    else if (now - lastRequestMs_ >= SignOnOpenAskMs)
        askStatus();
}

void TDM2::MsgPollTimerTimer()
{
    SetMsgPollOn(true);
    checkAliveOnTick();
    // A tick inside the writing of a message reads nothing; the rows wait for the next tick.
    if (IsPostingMsg) {
        logReadWhilePosting();
        return;
    }
    if (SoLastID < 1 && !baselineTaken_) {
        if (!conns_.RaceWork.Active()) {
            SetStartupUpPollState();
            return;
        }
        // The sign-on station's newest row, read on the queue.
        if (pollReading_)
            return;
        ReadNewestSoRow(QStringLiteral("sign-on state"), false);
        return;
    }
    const int lastId = SoLastID;
    if (conns_.RaceWork.Active()) {
        // The read runs on the race work queue; its rows are handled here when they come. A tick
        // while it is out asks nothing more.
        if (pollReading_)
            return;
        pollReading_ = true;
        auto rows = std::make_shared<std::vector<TProSoRecord>>();
        conns_.RaceWork.Read(
            QStringLiteral("sign-on messages"),
            [rows, lastId](platform::Connection& db, int) {
                *rows = msgtable::FetchRowsAbove(db, MsgTable::SoInfo, lastId, MaxRowsPerTick);
            },
            [self = QPointer<TDM2>(this), rows](bool ok) {
                if (!self)
                    return;
                self->pollReading_ = false;
                if (ok)
                    self->ProcessPolledRows(*rows);
            });
        return;
    }
    std::vector<TProSoRecord> rows;
    platform::DbError error;
    if (!conns_.WithRetries(
            [&](platform::Connection& db) { rows = msgtable::FetchRowsAbove(db, MsgTable::SoInfo, lastId, MaxRowsPerTick); },
            &DB2, &error)) {
        LogMsg("ERROR !!! Refreshing DM2.cds_SoInfo error is " + error.message(), 0);
        throw error;
    }
    ProcessPolledRows(rows);
}

void TDM2::ProcessPolledRows(const std::vector<TProSoRecord>& rows)
{
    const bool notAlive = checkAnswered(!rows.empty());
    // Every row above the last one handled, oldest first; a row left (klaxon, posting) stops the
    // walk, so the rest keep their order for the next tick.
    for (const TProSoRecord& row : rows) {
        if (row.ID <= SoLastID)
            continue;
        ProcessSoMsg(row);
        if (SoLastID < row.ID)
            break;
    }
    ShowSignOnErrors();
    if (!rows.empty() || notAlive)
        tellAliveWaiters();
}

bool TDM2::checkAnswered(bool anyRow)
{
    if (awaitedRequest_ == 0)
        return false;
    // Whatever the station writes shows that it is there.
    if (anyRow) {
        awaitedRequest_ = 0;
        return false;
    }
    const qint64 now = platform::clock().tickMs();
    if (awaitedSinceMs_ < 0) {
        awaitedSinceMs_ = now;
        return false;
    }
    if (now - awaitedSinceMs_ < AnswerBoundMs())
        return false;
    signOnNotAlive("*** SignOn did not answer message " + n(awaitedRequest_) + " within " +
                   QString::number(AnswerBoundMs() / 1000.0, 'f', 1) + " s: SignOn is NOT Alive");
    return true;
}

void TDM2::signOnNotAlive(const QString& why)
{
    LogMsg(why, 0);
    awaitedRequest_ = 0;
    SignOnPC_State = 0;
    Q_EMIT ShowSignOnStatus(SignOnPC_State);
}

void TDM2::ShowSignOnErrors()
{
    // One notice for every error code of a poll, never one box per row; codes that arrive while it
    // is open wait for the next poll after it is closed.
    if (unknownIds_.isEmpty() || errorNoticeOpen_)
        return;
    const QStringList ids = std::exchange(unknownIds_, QStringList());
    errorNoticeOpen_ = true;
    Q_EMIT problemFound((ids.size() == 1 ? QStringLiteral("Sign-On Pc sent error code: ")
                                         : QStringLiteral("Sign-On Pc sent error codes: ")) +
                        ids.join(QStringLiteral(", ")));
    errorNoticeOpen_ = false;
}

void TDM2::ProcessSoMsg(const TProSoRecord& row)
{
    if (race_.KlaxonIsOn())
        return;
    if (!ReadRxMsgRec(RxMsgRec, row))
        return;
    if (RxMsgRec.ID <= SoLastID)
        return;
    SoLastID = RxMsgRec.ID;
    LogMsg("    (INFO: SignOn  Acknowledged MsgID " + n(RxMsgRec.MsgID) + " (uiID: " + n(SoLastID) + ")", 4);
    DoMsgActions();
}

bool TDM2::ReadRxMsgRec(TProSoRecord& rec, const TProSoRecord& row)
{
    if (IsPostingMsg) {
        logReadWhilePosting();
        return false;
    }
    StopPolling();
    rec = row;
    // The answers to 10 (the state is in its text) and to 20 (a programme date taken; no race's
    // sign-on is opened by it) leave the station's state as it was.
    if (rec.MsgID != miStatusRequest && rec.MsgID != miSetupDate)
        SignOnPC_State = rec.MsgID;
    platform::OutputDebugString("Rxd Msg ID = " + n(rec.MsgID));
    StartPolling();
    return true;
}

void TDM2::DoMsgActions()
{
    const int id = RxMsgRec.MsgID;
    switch (msglink::SoActionFor(id)) {
    case SoAction::OffLine:
        Q_EMIT ShowSignOnStatus(id);
        RequestSignOn_Status();
        break;
    case SoAction::ShowState:
        Q_EMIT ShowSignOnStatus(SignOnPC_State);
        break;
    case SoAction::StatusAnswer: {
        const QString info = RxMsgRec.MsgInfo.trimmed();
        platform::OutputDebugString(info);
        SignOnPC_State = msglink::StateFromStatusAnswer(info);
        Q_EMIT ShowSignOnStatus(SignOnPC_State);
        break;
    }
    case SoAction::NextRaceAck:
        Q_EMIT SignOnStatusLabelVisible(false);
        break;
    case SoAction::SignOnOpenAck:
        Q_EMIT SetGridRaceStatus();
        Q_EMIT HideStartMsg();
        break;
    case SoAction::SignOnClosedAck:
        // Polling rests once sign-on is closed, unless a later command waits for its answer: a
        // manual race's Close SignOn sends its message twice, and the second answer may come
        // after Finish Race.
        if (lastRaceMsgId_ == 0 || (lastRaceMsgId_ >= miSignOnClosed && lastRaceMsgId_ <= miSignOnClosed + 9))
            StopPolling();
        break;
    case SoAction::Reset:
        SignOnPC_State = 1;
        break;
    case SoAction::Nothing:
        break;
    case SoAction::Error:
        // Logged one by one, shown together once the rows of this poll are handled.
        LogMsg("***ERROR  Sign-On Pc sent error code: " + n(id), 0);
        unknownIds_ << n(id);
        Q_EMIT ShowSignOnStatus(SignOnPC_State);
        break;
    }
    if (id < 100 && id != miStatusRequest && id != miSetupDate) {
        SignOnPC_State = id;
        Q_EMIT SignOnStatusLabelVisible(id >= 61 && id <= 69);
        // an answer about another race (a restarted station replaying an old one) is not this
        // race's state
        if (msglink::AnswerIsAboutAnotherRace(RxMsgRec, race_.ThisRace()))
            LogMsg("    Sign-on answer " + n(id) + " is about " + RxMsgRec.BigStuff + ", not the race selected: its row keeps its state", 1);
        else
            Q_EMIT SetGridPLOVERACKStatus(id);
    }
    LogMsg("    (INFO: DONE Actions for RXMsgID = " + n(id) + ")", 4);
}

// ---------------------------------------------------------------- helm names

QStringList TDM2::HelmNames()
{
    // One row per name, in the order of the first search key of each name (a DISTINCT list
    // ordered by a column it does not select is refused by MySQL 5.7 and later).
    platform::DbRows rows;
    platform::DbError error;
    if (!conns_.WithRetries(
            [&](platform::Connection& db) {
                rows = db.select("SELECT bpsHelmName FROM vwboatplacesearchnew GROUP BY bpsHelmName "
                                 "ORDER BY MIN(bpsSearch), bpsHelmName");
            },
            &DB2, &error))
        throw error;
    QStringList names;
    for (const auto& r : rows.rows)
        names << r[0].toString();
    return names;
}
