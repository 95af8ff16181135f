#include "tools/signonstandin/signonstandin.h"

#include "platform/db/connection.h"
#include "shared/msgtable.h"

using msgtable::MsgTable;

SignOnStandIn::SignOnStandIn(platform::Connection& db) : db_(db)
{
    ctx_.raceNumber = 1;
    session_.SetPause(TPause::None());   // a stand-in answers at once
}

void SignOnStandIn::log(const QString& text) const
{
    if (Log)
        Log(text);
}

void SignOnStandIn::Announce()
{
    send(miOnLine);
    const msglink::TReplayStart start =
        msglink::ReplayStartFrom(msgtable::FetchNewestRows(db_, MsgTable::ProInfo, msglink::ReplayWindow));
    PRO_State = start.proState;
    ProLastID = start.lastHandled;
    if (!start.replay)
        return;
    log("** Startup - (CRASH PROTECTION/RECOVERY): Rollback and Process from msg uiID = " + QString::number(ProLastID + 1));
    Tick();
}

int SignOnStandIn::Tick(int limit)
{
    if (ShutDown)
        return 0;
    const auto rows = msgtable::FetchRowsAbove(db_, MsgTable::ProInfo, ProLastID, limit);
    int handled = 0;
    for (const TProSoRecord& rx : rows) {
        if (ShutDown)
            break;
        ProLastID = rx.ID;
        ++handled;
        handle(rx);
    }
    return handled;
}

void SignOnStandIn::handle(const TProSoRecord& rx)
{
    Received.push_back(rx);
    PRO_State = rx.MsgID;
    ctx_.boatStart = msglink::HasBoatStart(rx.MsgInfo);
    log("ProcessMsg with uiID: " + QString::number(rx.ID) + " and MsgID of " + QString::number(rx.MsgID));
    int id = rx.MsgID;
    if (id == miOffLine)
        return;   // Kestrel went off line: no answer
    // Messages of a race decade name the race's programme row in their last digit.
    if (((id >= 11 && id <= 69 && !(id >= 41 && id <= 59)) || (id >= 71 && id <= 99)) && id % 10 != 0)
        ProgrammeRow = id % 10;
    // Messages that carry the race descriptor make it the current race.
    if ((id >= 11 && id <= 19) || (id >= 21 && id <= 29) || id == miPostponeCancelled) {
        msglink::TEventHashParts parts;
        const QString e = msglink::StripBoatStart(rx.MsgInfo);
        msglink::SplitEventHashStr(e, parts);
        ctx_.raceNumber = msglink::RaceNumberFromEventHash(e);
        ctx_.raceDisplay = parts.RaceDisplay();
    }
    if (id == miPostponeCancelled) {
        const int d = msglink::RestoreDigit(rx.BigStuff);
        const int restored = msglink::RestoredMsgId(d, ProgrammeRow);
        if (restored == 0) {
            // Not a state this station can return to: say so and leave its state as it was.
            log("* ERROR * :POSTPONE CANCELLED with a state that cannot be restored: " + rx.BigStuff);
            return;
        }
        SignOnPC_State = d;
        SignOnPC_StateName = d == 1 ? QStringLiteral("Race Not Started") : QStringLiteral("Race Selected");
        id = restored;
    } else {
        SignOnPC_StateName = msglink::SoStateNameAfter(id, SignOnPC_StateName);
    }
    if (id == miReset)
        SignOnPC_State = 1;

    // A decade without a race or flight, 100, 102 and above and negative ids are requests the
    // station does not know (30, 50, 60 and 80 are still answered).
    const bool unknown = id == 30 || id == 50 || id == 60 || id == 80 || id == miWaiting || id >= 102 || id < 0;
    if (unknown)
        log("* ERROR * :UNKNOWN PRO Action Requested:" + QString::number(id));
    if (msglink::SoAnswers(id) && !Ignore.count(rx.MsgID)) {
        PRO_State = 1;
        send(id);
    } else if (id >= 102 && id <= 120) {
        log(msglink::SoBadRequestText(id));
    }

    if (id == miShutDown) {
        log("MsgID = 9 - SHUTDOWN cmd received from Kestrel");
        send(miShutDown);
        send(miOffLine);
        ShutDown = true;
    }
}

void SignOnStandIn::send(int msgId, const QString& text)
{
    ctx_.signOnPC_State = SignOnPC_State;
    ctx_.signOnPC_StateName = SignOnPC_StateName;
    TProSoRecord tx;
    if (!msglink::ComposeSoMsg(msgId, text, ctx_, tx)) {
        log(tx.MsgInfo);
        return;
    }
    if (tx.MsgID > 10 || tx.MsgID < 2)
        SignOnPC_State = tx.MsgID;
    // The session's retry rule: two attempts, the connection reopened after a lost one.
    platform::DbError error;
    if (!session_.WithRetries([&](platform::Connection& c) { msgtable::InsertMsgRow(c, MsgTable::SoInfo, tx); }, db_,
                              &error)) {
        log("*** PROBLEM in PLOVER ACK - PostTxMsg(" + QString::number(tx.MsgID) + ", error: " + error.message());
        throw error;
    }
    Sent.push_back(tx);
    log("<<  SO sent ACK msg # " + QString::number(tx.MsgID) + ": " + tx.MsgInfo + ", " + tx.BigStuff);
}
