#pragma once
// A scripted sign-on station: reads Kestrel's pro_info rows and answers each in so_info exactly as
// the sign-on station does, with the texts of the shared message-link module. It has no windows:
// it keeps only the state its answers need. Used by the tests, the benchmarks and the program
// `signonstandin` (a race day without the real sign-on station).
#include "shared/dbsession.h"
#include "shared/msglink.h"

#include <QString>
#include <functional>
#include <set>
#include <vector>

class SignOnStandIn {
public:
    explicit SignOnStandIn(platform::Connection& db);

    // Announces the station (writes 1) and replays Kestrel's messages since its last race selection,
    // as a sign-on station started in the middle of a race day does.
    void Announce();
    // Handles every pro_info row above the last one handled, oldest first (at most `limit`);
    // returns the number handled. Database failures throw platform::DbError.
    int Tick(int limit = 50);

    // Ids received but not answered, as a station busy elsewhere would leave them.
    std::set<int> Ignore;
    // Every line the station would log.
    std::function<void(const QString&)> Log;

    int ProLastID = 0;          // uiID of the last pro_info row handled
    int PRO_State = 0;          // Kestrel's state as seen here: the id of the last message read
    int ProgrammeRow = 0;       // the race's programme row, the last digit of its race messages
    int SignOnPC_State = 1;     // own state: the last id sent when below 2 or above 10
    QString SignOnPC_StateName = QStringLiteral("On-Line");
    bool ShutDown = false;      // 9 received: the station has said goodbye (9, then 0)
    std::vector<TProSoRecord> Received;   // every row handled
    std::vector<TProSoRecord> Sent;       // every answer written

private:
    void handle(const TProSoRecord& rx);
    void send(int msgId, const QString& text = {});
    void log(const QString& text) const;

    platform::Connection& db_;
    TDBSession session_;
    msglink::TSoAnswerContext ctx_;
};
