#pragma once
// START tapped with a live sign-on station: START asks the station whether it is still there (a
// status request), the station answers with the state it has (the link's SignOnPC_State, as the
// test set it) and the link's polls read the answer, after which START goes on. Tests that set the
// station's state by hand start their race through this, as a real station would let them.
#include "kestrelcore/dm2.h"
#include "kestrelcore/raceengine.h"
#include "shared/msgtable.h"

#include <QCoreApplication>
#include <QObject>

namespace testsupport {

// The station's answer to a status request with its state, written as the station writes it.
inline TProSoRecord WriteStationStatusAnswer(TDM2& link, int state)
{
    TProSoRecord answer;
    answer.MsgID = 10;
    answer.MsgInfo = QStringLiteral("SO State is: ") + QString::number(state).rightJustified(3, QLatin1Char(' '));
    answer.BigStuff = QStringLiteral("PRO requested SignOn Status");
    msgtable::InsertMsgRow(link.DB2, msgtable::MsgTable::SoInfo, answer);
    return answer;
}

// START's result once the station's answer is read (the result at once when START did not ask).
inline int StartWithStationAnswering(TRaceEngine& engine, TDM2& link)
{
    int result = TRaceEngine::StartAsksSignOn;
    QObject context;
    QObject::connect(&engine, &TRaceEngine::startDone, &context, [&](int r) { result = r; });
    const int state = link.SignOnPC_State;
    const int tapped = engine.ASTBtnStartClick();
    if (tapped != TRaceEngine::StartAsksSignOn)
        return tapped;
    // The answer as a poll reads it; START goes on from the event loop.
    link.ProcessPolledRows({WriteStationStatusAnswer(link, state)});
    for (int i = 0; i < 100 && result == TRaceEngine::StartAsksSignOn; ++i)
        QCoreApplication::processEvents();
    return result;
}

} // namespace testsupport
