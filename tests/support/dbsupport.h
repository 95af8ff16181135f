#pragma once
// Connection parameters that reach a test database on the private server.
#include "platform/db/connection.h"
#include "tests/support/testdatabase.h"

#include <initializer_list>

namespace testsupport {

// The server, database and account of `db`; a short connect time-out, as the server is local.
inline platform::ConnectionParams ConnectionParamsFor(const TestDatabase& db)
{
    platform::ConnectionParams p;
    p.hostName = db.server().host;
    p.port = unsigned(db.server().port);
    p.database = db.name();
    p.userName = db.server().user;
    p.password = db.server().password;
    p.connectTimeout = 5;
    return p;
}

// Each connection reopened on `db` through a relay on this machine listening on `relayPort` (a
// HangingProxy), every wait of it one second, so that a hang or a kill is met within a second.
inline void ReopenThroughRelay(std::initializer_list<platform::Connection*> connections, const TestDatabase& db,
                               int relayPort)
{
    for (platform::Connection* c : connections) {
        platform::ConnectionParams p = ConnectionParamsFor(db);
        p.hostName = QStringLiteral("127.0.0.1");
        p.port = unsigned(relayPort);
        p.connectTimeout = p.readTimeout = p.writeTimeout = 1;
        c->close();
        c->setParams(p);
        c->open();
    }
}

} // namespace testsupport
