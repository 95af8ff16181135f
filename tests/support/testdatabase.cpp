/*
 * Builds one private database per test process on a server named by environment variables, and
 * loads the schema and any extra SQL into it through the mariadb client. Statements then run over
 * a C API connection, and the database is dropped on destruction. HungServer halts that server
 * process with SIGSTOP until it is resumed. RowLock holds row locks from a second connection for
 * its lifetime. Either one makes other sessions wait on the database.
 */
#include "tests/support/testdatabase.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>
#include <mysql.h>
#include <mysqld_error.h>
#include <QDir>
#include <QFileInfo>
#include <csignal>
#include <thread>
#include <sys/types.h>
#include <unistd.h>

namespace testsupport {

// The folder is fixed at build time by RACEDAY_SOURCE_DIR, so sourcePath("db/schema.sql") names
// the schema in the source tree whatever the current folder is.
QString sourcePath(const QString& relative) { return QStringLiteral(RACEDAY_SOURCE_DIR "/") + relative; }

ServerParams ServerParams::fromEnvironment()
{
    ServerParams p;
    p.host = qEnvironmentVariable("RACEDAY_TEST_DB_HOST", "127.0.0.1");
    p.port = qEnvironmentVariableIntValue("RACEDAY_TEST_DB_PORT");
    p.socket = qEnvironmentVariable("RACEDAY_TEST_DB_SOCKET");
    p.user = qEnvironmentVariable("RACEDAY_TEST_DB_USER", "raceday");
    p.password = qEnvironmentVariable("RACEDAY_TEST_DB_PASSWORD");
    return p;
}

TestDatabase::TestDatabase(const QString& tag, const QStringList& extraSql)
    : server_(ServerParams::fromEnvironment()),
      name_(QStringLiteral("t_%1_%2").arg(tag.toLower()).arg(::getpid()))
{
    if (!server_.available()) {
        ADD_FAILURE() << "no private database server configured (RACEDAY_TEST_DB_PORT)";
        return;
    }
    conn_ = mysql_init(nullptr);
    if (!mysql_real_connect(conn_, server_.host.toUtf8().constData(), server_.user.toUtf8().constData(),
                            server_.password.toUtf8().constData(), nullptr, server_.port, nullptr,
                            CLIENT_MULTI_STATEMENTS)) {
        ADD_FAILURE() << "cannot connect to the test server: " << mysql_error(conn_);
        return;
    }
    mysql_set_character_set(conn_, "utf8mb4");
    // Any database of the same name is dropped first. Each construction then starts from the
    // schema plus the extra files, loaded in the order given.
    exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`; CREATE DATABASE `%1`; USE `%1`").arg(name_));
    loadFile(sourcePath("db/schema.sql"));
    for (const auto& f : extraSql)
        loadFile(f);
}

TestDatabase::~TestDatabase()
{
    if (conn_) {
        const QByteArray drop = QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(name_).toUtf8();
        mysql_query(conn_, drop.constData());
        mysql_close(conn_);
    }
}

void TestDatabase::exec(const QString& sql)
{
    ASSERT_NE(conn_, nullptr);
    const QByteArray q = sql.toUtf8();
    if (mysql_real_query(conn_, q.constData(), q.size()) != 0) {
        ADD_FAILURE() << "SQL failed: " << mysql_error(conn_) << "\n" << q.constData();
        return;
    }
    // Every result of a multi-statement query must be taken before the connection accepts another
    // command. So results are fetched and freed until mysql_next_result reports no more; a
    // statement with no result set and no error just passes.
    do {
        if (MYSQL_RES* r = mysql_store_result(conn_))
            mysql_free_result(r);
        else if (mysql_errno(conn_)) {
            ADD_FAILURE() << "SQL failed: " << mysql_error(conn_) << "\n" << q.constData();
            return;
        }
    } while (mysql_next_result(conn_) == 0);
}

TestDatabase::Rows TestDatabase::query(const QString& sql)
{
    Rows rows;
    if (!conn_) {
        ADD_FAILURE() << "no connection";
        return rows;
    }
    const QByteArray q = sql.toUtf8();
    if (mysql_real_query(conn_, q.constData(), q.size()) != 0) {
        ADD_FAILURE() << "SQL failed: " << mysql_error(conn_) << "\n" << q.constData();
        return rows;
    }
    MYSQL_RES* res = mysql_store_result(conn_);
    if (res) {
        const unsigned n = mysql_num_fields(res);
        while (MYSQL_ROW row = mysql_fetch_row(res)) {
            unsigned long* lengths = mysql_fetch_lengths(res);
            QStringList r;
            for (unsigned i = 0; i < n; ++i)
                r << (row[i] ? QString::fromUtf8(row[i], int(lengths[i])) : QString());
            rows.push_back(r);
        }
        mysql_free_result(res);
    }
    // Only the first result set becomes rows; any later ones are drained so the connection stays
    // usable.
    while (mysql_next_result(conn_) == 0)
        if (MYSQL_RES* extra = mysql_store_result(conn_))
            mysql_free_result(extra);
    return rows;
}

QString TestDatabase::value(const QString& sql)
{
    const Rows rows = query(sql);
    // Exactly one row of one column is required. Anything else records a failure and returns an
    // empty string.
    if (rows.size() != 1 || rows[0].size() != 1) {
        ADD_FAILURE() << "expected one value from: " << sql.toStdString() << " (got " << rows.size() << " rows)";
        return {};
    }
    return rows[0][0];
}

void TestDatabase::loadFile(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.exists()) << path.toStdString();
    QProcess client;
    QStringList args{QStringLiteral("--host=%1").arg(server_.host), QStringLiteral("--port=%1").arg(server_.port),
                     QStringLiteral("--user=%1").arg(server_.user), QStringLiteral("--default-character-set=utf8mb4"),
                     name_};
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The password reaches the client through MYSQL_PWD in its environment, not on its command
    // line.
    env.insert("MYSQL_PWD", server_.password);
    client.setProcessEnvironment(env);
    // The SQL file is fed in as standard input, and the client gets up to two minutes to finish.
    client.setStandardInputFile(path);
    client.start(QStringLiteral("mariadb"), args);
    ASSERT_TRUE(client.waitForFinished(120000)) << "loading " << path.toStdString() << " timed out";
    ASSERT_EQ(client.exitCode(), 0) << "loading " << path.toStdString() << ": "
                                    << client.readAllStandardError().toStdString();
}

int TestDatabase::killOtherSessions()
{
    const auto own = mysql_thread_id(conn_);
    int killed = 0;
    for (const auto& row : query(QStringLiteral("SELECT ID FROM information_schema.PROCESSLIST WHERE DB = '%1'").arg(name_))) {
        if (row[0].toULong() == own)
            continue;
        // A session may end between the listing and its KILL: then it is gone already.
        const QByteArray kill = QStringLiteral("KILL %1").arg(row[0]).toUtf8();
        // A session that is already gone (ER_NO_SUCH_THREAD) still counts as killed. So the result
        // is the number of other sessions listed, less any KILL that failed for another reason.
        if (mysql_real_query(conn_, kill.constData(), kill.size()) != 0 && mysql_errno(conn_) != ER_NO_SUCH_THREAD) {
            ADD_FAILURE() << "SQL failed: " << mysql_error(conn_) << "\n" << kill.constData();
            continue;
        }
        ++killed;
    }
    return killed;
}

QString TestDatabase::iniSection(const QString& sectionName) const
{
    // ConnectTimeout is fixed at 5 here. PloverFixture::sectionThroughRelay rewrites this exact
    // text, along with the host and port lines.
    return QStringLiteral("[%1]\nDatabase=%2\nHostName=%3\nPort=%4\nUser_Name=%5\nPassword=%6\nConnectTimeout=5\n")
        .arg(sectionName, name_, server_.host)
        .arg(server_.port)
        .arg(server_.user, server_.password);
}

HungServer::HungServer()
{
    const ServerParams server = ServerParams::fromEnvironment();
    // The pid file is looked for beside the server's socket, so an empty RACEDAY_TEST_DB_SOCKET
    // fails here.
    QFile pidFile(QFileInfo(server.socket).absolutePath() + QStringLiteral("/mysqld.pid"));
    if (server.socket.isEmpty() || !pidFile.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot find the private server's pid file beside " << server.socket.toStdString();
        return;
    }
    const long pid = QString::fromLatin1(pidFile.readAll()).trimmed().toLong();
    if (pid <= 0 || ::kill(pid_t(pid), SIGSTOP) != 0) {
        ADD_FAILURE() << "cannot stop the private server (pid " << pid << ")";
        return;
    }
    // pid_ is set only after SIGSTOP was sent, so resume only continues a server this object
    // stopped.
    pid_ = pid;
    // The signal stops the server's threads one by one as the kernel gets to them; a statement sent
    // before the last one stopped would still be answered. Hung means every thread stopped.
    bool stopped = false;
    // Polls up to a million times, yielding between looks instead of sleeping.
    for (int look = 0; look < 1000000 && !stopped; ++look) {
        stopped = allThreadsStopped(pid);
        if (!stopped)
            std::this_thread::yield();
    }
    if (!stopped)
        ADD_FAILURE() << "the private server (pid " << pid << ") did not stop";
}

bool HungServer::allThreadsStopped(long pid)
{
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    const QStringList ids = tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    if (ids.isEmpty())
        return false;
    for (const QString& id : ids) {
        QFile stat(tasks.filePath(id + QStringLiteral("/stat")));
        if (!stat.open(QIODevice::ReadOnly))
            continue;   // a thread that ended meanwhile
        // "tid (name) S ...": the state follows the name's closing bracket
        const QByteArray line = stat.readAll();
        // Uses the last closing bracket, since a thread name may itself contain one. In "123
        // (mysqld) T ..." that bracket is at index 11 and the state at 13. T means stopped by a
        // signal and t means stopped under tracing; a short line gives '?' and so counts as not
        // stopped.
        const int close = line.lastIndexOf(')');
        const char state = close >= 0 && close + 2 < line.size() ? line.at(close + 2) : '?';
        if (state != 'T' && state != 't')
            return false;
    }
    return true;
}

HungServer::~HungServer() { resume(); }

void HungServer::resume()
{
    if (pid_ > 0)
        ::kill(pid_t(pid_), SIGCONT);
    // Clearing pid_ means a second call, such as the destructor's after an explicit resume, sends
    // nothing.
    pid_ = 0;
}

RowLock::RowLock(const TestDatabase& db, const QString& table, const QString& where)
{
    const ServerParams& server = db.server();
    conn_ = mysql_init(nullptr);
    if (!mysql_real_connect(conn_, server.host.toUtf8().constData(), server.user.toUtf8().constData(),
                            server.password.toUtf8().constData(), db.name().toUtf8().constData(), server.port,
                            nullptr, 0)) {
        ADD_FAILURE() << "row lock: cannot connect: " << mysql_error(conn_);
        return;
    }
    const QByteArray q = QStringLiteral("SELECT * FROM %1 WHERE %2 FOR UPDATE").arg(table, where).toUtf8();
    // The transaction stays open after the SELECT ... FOR UPDATE, so the matched rows stay locked
    // against other sessions until the destructor rolls back.
    if (mysql_query(conn_, "START TRANSACTION") != 0 || mysql_query(conn_, q.constData()) != 0) {
        ADD_FAILURE() << "row lock: " << mysql_error(conn_);
        return;
    }
    if (MYSQL_RES* r = mysql_store_result(conn_)) {
        // held_ becomes true only when the WHERE clause matched at least one row.
        held_ = mysql_num_rows(r) > 0;
        mysql_free_result(r);
    }
}

RowLock::~RowLock()
{
    if (conn_) {
        mysql_query(conn_, "ROLLBACK");
        mysql_close(conn_);
    }
}

} // namespace testsupport
