#pragma once
// Connection parameters that reach a test database on the private server.
#include "platform/db/connection.h"
#include "tests/support/testdatabase.h"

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

} // namespace testsupport
