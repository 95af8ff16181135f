#pragma once
#include <QString>
#include <QStringList>
#include <vector>

struct st_mysql;

namespace testsupport {

// Where the private test server is (scripts/test exports RACEDAY_TEST_DB_*).
struct ServerParams {
    QString host, socket, user, password;
    int port = 0;
    static ServerParams fromEnvironment();
    bool available() const { return port != 0 || !socket.isEmpty(); }
};

// A fresh database on the private server, loaded from db/schema.sql (and optionally more SQL
// files), dropped again when the object goes. Its own raw Connector/C connection lets tests set up
// and check rows without going through the code under test.
class TestDatabase {
public:
    using Rows = std::vector<QStringList>;   // NULL reads as a null QString

    // `tag` names the database (t_<tag>_<pid>); `extraSql` files are loaded after the schema.
    explicit TestDatabase(const QString& tag, const QStringList& extraSql = {});
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    const QString& name() const { return name_; }
    const ServerParams& server() const { return server_; }

    // Runs one or more statements (multi-statement allowed); fails the test on error.
    void exec(const QString& sql);
    // Runs a query and returns its rows as text; fails the test on error.
    Rows query(const QString& sql);
    // The single value of a one-row, one-column query.
    QString value(const QString& sql);
    // Loads a file of SQL (DELIMITER lines understood) through the command-line client.
    void loadFile(const QString& path);
    // Kills every other session connected to this database (a lost connection for the code under test).
    int killOtherSessions();

    // An INI connection section for this database, as the programs read it.
    QString iniSection(const QString& sectionName = "DBServerConnection") const;

private:
    ServerParams server_;
    QString name_;
    st_mysql* conn_ = nullptr;
};

// The private server stopped (SIGSTOP) as a server that hangs instead of closing: connections stay
// open but nothing answers. Found from the pid file beside its socket (scripts/dbserver); always
// resumed (SIGCONT) when the object goes, also when the test fails. Suites that hang the server run
// on their own (RUN_SERIAL), so no other suite waits on it. Made only once every thread of the
// server has stopped, so no statement sent after it is answered.
class HungServer {
public:
    HungServer();
    ~HungServer();
    HungServer(const HungServer&) = delete;
    HungServer& operator=(const HungServer&) = delete;
    bool hung() const { return pid_ > 0; }
    void resume();

private:
    static bool allThreadsStopped(long pid);
    long pid_ = 0;
};

// A row held by another session's open transaction (SELECT ... FOR UPDATE): writes to it wait for
// the lock until the lock is released (rollback) when the object goes.
class RowLock {
public:
    RowLock(const TestDatabase& db, const QString& table, const QString& where);
    ~RowLock();
    RowLock(const RowLock&) = delete;
    RowLock& operator=(const RowLock&) = delete;
    bool held() const { return held_; }

private:
    st_mysql* conn_ = nullptr;
    bool held_ = false;
};

// Path of a file in the source tree (db/schema.sql, data/...).
QString sourcePath(const QString& relative);

} // namespace testsupport

// Skips the current test when no private server is configured (only outside scripts/test).
#define REQUIRE_TEST_SERVER()                                                              \
    do {                                                                                   \
        if (!::testsupport::ServerParams::fromEnvironment().available())                   \
            GTEST_SKIP() << "no private database server (run through scripts/test)";     \
    } while (0)
