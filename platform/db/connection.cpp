/*
 * Wraps one MySQL client session. It opens and closes the session, prepares statements and caches
 * them by their SQL text, binds QVariant parameters, and turns result rows back into QVariants
 * inside DbRows. The public calls (open, close, select, execute, call) go through blocking(),
 * which hands the work to runner_ when one is set, and the matching *Now methods do the work on
 * the handle. Errors from the client library and from parameter checks end in fail(), which
 * records lastError_, closes the handle when the code means a lost connection, and throws DbError.
 * state_ is atomic and socket_ is guarded by socketMutex_, so abortStatement() can read them while
 * a statement runs elsewhere.
 */
#include "platform/db/connection.h"

#include "platform/db/callrunner.h"

#include <algorithm>

#include <QDateTime>
#include <mysql.h>

#include <cstring>

#include <sys/socket.h>

namespace platform {

namespace {

constexpr unsigned kNotConnected = 2006;   // CR_SERVER_GONE_ERROR: the caller reconnects
// This is the cache limit for prepared(). Once this many statements are held, the whole cache is
// cleared before the next new statement is prepared, and that closes every cached handle.
constexpr std::size_t kMaxCachedStatements = 64;

// Sets the connection's state for the duration of a call and puts it back to Open afterwards
// (unless the call closed the connection).
class StateGuard {
public:
    StateGuard(std::atomic<Connection::State>& state, Connection::State during) : state_(state) { state_ = during; }
    ~StateGuard()
    {
        // The destructor also runs while a DbError unwinds. After a statement error the state
        // returns to Open, but after a lost connection fail() has already closed the handle, so
        // Closed stands.
        if (state_ != Connection::State::Closed)
            state_ = Connection::State::Open;
    }
    StateGuard(const StateGuard&) = delete;
    StateGuard& operator=(const StateGuard&) = delete;

private:
    std::atomic<Connection::State>& state_;
};

// Sets how a result column is bound and converted in runNow(). Decimal and Text are both fetched
// as strings, and Decimal is then parsed to double.
enum class Kind { Null, Int, Double, Decimal, Date, DateTime, Time, Text };

// Signed and unsigned integer types, YEAR included, map to Int. Any type not listed falls to Text
// and is read as a string.
Kind kindOf(const MYSQL_FIELD& f)
{
    switch (f.type) {
    case MYSQL_TYPE_TINY: case MYSQL_TYPE_SHORT: case MYSQL_TYPE_LONG: case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_LONGLONG: case MYSQL_TYPE_YEAR:
        return Kind::Int;
    case MYSQL_TYPE_FLOAT: case MYSQL_TYPE_DOUBLE:
        return Kind::Double;
    case MYSQL_TYPE_DECIMAL: case MYSQL_TYPE_NEWDECIMAL:
        return Kind::Decimal;
    case MYSQL_TYPE_DATE: case MYSQL_TYPE_NEWDATE:
        return Kind::Date;
    case MYSQL_TYPE_DATETIME: case MYSQL_TYPE_TIMESTAMP:
        return Kind::DateTime;
    case MYSQL_TYPE_TIME:
        return Kind::Time;
    case MYSQL_TYPE_NULL:
        return Kind::Null;
    default:
        return Kind::Text;
    }
}

// Holds the storage that a parameter's MYSQL_BIND points into. Only the member matching the bound
// type is used, and it must stay in place until mysql_stmt_execute has read it.
struct ParamBuf {
    long long i = 0;
    double d = 0;
    MYSQL_TIME t{};
    QByteArray s;
    unsigned long len = 0;
};

void setDate(MYSQL_TIME& t, const QDate& d)
{
    t.year = unsigned(d.year());
    t.month = unsigned(d.month());
    t.day = unsigned(d.day());
}

void setTime(MYSQL_TIME& t, const QTime& tm)
{
    t.hour = unsigned(tm.hour());
    t.minute = unsigned(tm.minute());
    t.second = unsigned(tm.second());
    // Qt keeps milliseconds and MySQL keeps microseconds, so 250 ms becomes 250000.
    t.second_part = static_cast<unsigned long>(tm.msec()) * 1000;
}

void bindParam(const QVariant& v, MYSQL_BIND& b, ParamBuf& p)
{
    // Zeroing first leaves is_null, length and is_unsigned unset unless a case below sets them, so
    // a NULL value needs only its buffer type.
    std::memset(&b, 0, sizeof b);
    if (!v.isValid() || v.isNull()) {
        b.buffer_type = MYSQL_TYPE_NULL;
        return;
    }
    switch (v.typeId()) {
    // Signed integers and bool travel as a 64-bit integer, and true binds as 1.
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
        p.i = v.toLongLong();
        b.buffer_type = MYSQL_TYPE_LONGLONG;
        b.buffer = &p.i;
        return;
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        // The bits are kept as they are and is_unsigned tells the server to read them as unsigned,
        // so 2^64-1 arrives intact rather than as -1.
        p.i = static_cast<long long>(v.toULongLong());
        b.buffer_type = MYSQL_TYPE_LONGLONG;
        b.buffer = &p.i;
        b.is_unsigned = 1;
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        p.d = v.toDouble();
        b.buffer_type = MYSQL_TYPE_DOUBLE;
        b.buffer = &p.d;
        return;
    case QMetaType::QDate: {
        setDate(p.t, v.toDate());
        // Only the date fields are set; the time fields stay zero from the value-initialised
        // ParamBuf.
        p.t.time_type = MYSQL_TIMESTAMP_DATE;
        b.buffer_type = MYSQL_TYPE_DATE;
        b.buffer = &p.t;
        return;
    }
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        setDate(p.t, dt.date());
        setTime(p.t, dt.time());
        p.t.time_type = MYSQL_TIMESTAMP_DATETIME;
        b.buffer_type = MYSQL_TYPE_DATETIME;
        b.buffer = &p.t;
        return;
    }
    case QMetaType::QTime: {
        setTime(p.t, v.toTime());
        p.t.time_type = MYSQL_TIMESTAMP_TIME;
        b.buffer_type = MYSQL_TYPE_TIME;
        b.buffer = &p.t;
        return;
    }
    case QMetaType::QByteArray:
        p.s = v.toByteArray();
        b.buffer_type = MYSQL_TYPE_BLOB;
        break;
    default:
        // Any other type, QString included, is sent as its UTF-8 text, which matches the utf8mb4
        // character set that openNow() asks for.
        p.s = v.toString().toUtf8();
        b.buffer_type = MYSQL_TYPE_STRING;
        break;
    }
    // Both string cases share this tail. buffer points into p.s, so p.s must not change before
    // execution, and length tells the library how many bytes to send.
    p.len = static_cast<unsigned long>(p.s.size());
    b.buffer = p.s.data();
    b.buffer_length = p.len;
    b.length = &p.len;
}

QVariant timeValue(const MYSQL_TIME& t, Kind kind)
{
    switch (kind) {
    case Kind::Date:
        return QDate(int(t.year), int(t.month), int(t.day));
    case Kind::DateTime:
        return QDateTime(QDate(int(t.year), int(t.month), int(t.day)),
                         QTime(int(t.hour), int(t.minute), int(t.second), int(t.second_part / 1000)));
    default:
        // A TIME value can be negative or span more than a day, which QTime cannot hold. Such a
        // value becomes text with the fraction dropped: hour 30, minute 5, second 0 gives
        // "30:05:00", and a negative hour 1, minute 30 gives "-01:30:00".
        if (!t.neg && t.hour < 24)
            return QTime(int(t.hour), int(t.minute), int(t.second), int(t.second_part / 1000));
        return QStringLiteral("%1%2:%3:%4")
            .arg(t.neg ? "-" : "")
            .arg(t.hour, 2, 10, QChar('0'))
            .arg(t.minute, 2, 10, QChar('0'))
            .arg(t.second, 2, 10, QChar('0'));
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------

int DbRows::columnIndex(const QString& name) const
{
    // Searches the columns in order, ignoring case. With duplicate column names the first one
    // wins, and -1 means there is no such column.
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

const QVariant& DbRows::value(std::size_t row, const QString& column) const
{
    // A function-local static, so the returned reference stays valid for unknown columns and for
    // rows past the end.
    static const QVariant null;
    const int c = columnIndex(column);
    if (c < 0 || row >= rows.size())
        return null;
    return rows[row][std::size_t(c)];
}

// ---------------------------------------------------------------------------------------------

struct Connection::Stmt {
    // Owns one prepared statement handle, and destroying the Stmt closes it. Erasing from stmts_
    // or clearing it therefore frees statements too. paramCount is read once at prepare time and
    // checked against each call's parameters.
    MYSQL_STMT* stmt = nullptr;
    unsigned long paramCount = 0;
    ~Stmt()
    {
        if (stmt)
            mysql_stmt_close(stmt);
    }
};

Connection::Connection(QString name) : name_(std::move(name)) {}

// Closes directly rather than through blocking(), so the runner takes no part in destruction.
Connection::~Connection() { closeNow(); }

void Connection::blocking(const std::function<void()>& call)
{
    if (runner_)
        runner_->run(call);
    else
        call();
}

void Connection::open() { blocking([this] { openNow(); }); }

void Connection::openNow()
{
    // Any earlier session is closed first, which also runs afterDisconnect_ if a handle was open.
    closeNow();
    state_ = State::Connecting;
    MYSQL* m = mysql_init(nullptr);
    // fail() throws, so nothing below runs with a null handle.
    if (!m) {
        state_ = State::Closed;
        fail(2008, QStringLiteral("MySQL client ran out of memory"));
    }
    // Every wait on the server is bounded: a hung server (not a closed one) would otherwise hold
    // a read for as long as it hangs.
    const unsigned timeout = unsigned(params_.boundedConnectTimeout());
    const unsigned readTimeout = unsigned(params_.boundedReadTimeout());
    const unsigned writeTimeout = unsigned(params_.boundedWriteTimeout());
    mysql_options(m, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    mysql_options(m, MYSQL_OPT_READ_TIMEOUT, &readTimeout);
    mysql_options(m, MYSQL_OPT_WRITE_TIMEOUT, &writeTimeout);
    my_bool no = 0;
    // Automatic reconnection is off, so a dropped session surfaces as an error that fail() turns
    // into a closed connection. The alternative would be a silent new session that lacks the
    // cached prepared statements.
    mysql_options(m, MYSQL_OPT_RECONNECT, &no);
    mysql_options(m, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    const QByteArray host = params_.hostName.toUtf8();
    const QByteArray user = params_.userName.toUtf8();
    const QByteArray pass = params_.password.toUtf8();
    const QByteArray db = params_.database.toUtf8();
    // Rows affected by an UPDATE count the rows it matched, so a write of unchanged values is not
    // mistaken for a missing row.
    const unsigned long flags = CLIENT_MULTI_RESULTS | CLIENT_FOUND_ROWS;
    // An empty host or database is passed as null, so the library uses its default host and
    // selects no database.
    if (!mysql_real_connect(m, host.isEmpty() ? nullptr : host.constData(), user.constData(), pass.constData(),
                            db.isEmpty() ? nullptr : db.constData(), params_.port, nullptr, flags)) {
        const unsigned code = mysql_errno(m);
        const QString msg = QString::fromUtf8(mysql_error(m));
        const QString state = QString::fromLatin1(mysql_sqlstate(m));
        // The error details are copied out before mysql_close frees the handle that holds them.
        mysql_close(m);
        state_ = State::Closed;
        fail(code, msg, state);
    }
    mysql_ = m;
    {
        // socket_ is published under socketMutex_ so that abortStatement() can read it.
        const std::lock_guard lock(socketMutex_);
        socket_ = int(mysql_get_socket(m));
    }
    state_ = State::Open;
    // lastThreadId_ keeps this session's server id after closing, whereas serverThreadId() returns
    // 0 once the handle is gone.
    lastThreadId_ = mysql_thread_id(mysql_);
    lastError_ = DbError();
}

bool Connection::tryOpen()
{
    // Only DbError is caught. A failed open has already left its error in lastError_, because
    // fail() stores it before throwing.
    try {
        open();
        return true;
    } catch (const DbError&) {
        return false;
    }
}

void Connection::close() { blocking([this] { closeNow(); }); }

void Connection::closeNow()
{
    if (!mysql_) {
        state_ = State::Closed;
        return;
    }
    // Clearing socket_ first, under the mutex, keeps abortStatement() from shutting down a
    // descriptor that is being closed.
    state_ = State::Disconnecting;
    {
        const std::lock_guard lock(socketMutex_);
        socket_ = -1;
    }
    // Statement handles are closed before the connection handle they belong to.
    stmts_.clear();
    mysql_close(mysql_);
    mysql_ = nullptr;
    state_ = State::Closed;
    // The callback runs after the state is Closed, for every close of an open handle, including
    // one made by fail() on a lost connection.
    if (afterDisconnect_)
        afterDisconnect_();
}

void Connection::abortStatement()
{
    const std::lock_guard lock(socketMutex_);
    const State s = state_;
    // Only a statement in progress is cut; in any other state this does nothing.
    if (socket_ >= 0 && (s == State::Executing || s == State::Fetching))
        ::shutdown(socket_, SHUT_RDWR);   // the waiting read returns at once: a lost connection
}

unsigned long Connection::serverThreadId() const { return mysql_ ? mysql_thread_id(mysql_) : 0; }

quint64 Connection::lastInsertId() const { return lastInsertId_; }

// Always throws. With a lost-connection code and an open handle it first closes the session, so
// afterDisconnect_ runs before the exception leaves.
void Connection::fail(unsigned code, const QString& message, const QString& sqlState)
{
    lastError_ = DbError(code, message, sqlState);
    if (lastError_.isLostConnection() && mysql_) {
        // The session is gone: free the handle so isConnected() tells the truth.
        closeNow();
    }
    throw lastError_;
}

void Connection::failStmt(Stmt& s)
{
    // The error is read before the statement is erased, because erasing destroys s and closes its
    // handle.
    const unsigned code = mysql_stmt_errno(s.stmt);
    const QString msg = QString::fromUtf8(mysql_stmt_error(s.stmt));
    const QString state = QString::fromLatin1(mysql_stmt_sqlstate(s.stmt));
    // A statement that failed is not reused.
    for (auto it = stmts_.begin(); it != stmts_.end(); ++it)
        if (it->second.get() == &s) {
            stmts_.erase(it);
            break;
        }
    fail(code, msg, state);
}

Connection::Stmt& Connection::prepared(const QString& sql)
{
    // The cache key is the exact SQL text, so statements that differ only in spacing or case are
    // prepared separately.
    if (auto it = stmts_.find(sql); it != stmts_.end())
        return *it->second;
    if (stmts_.size() >= kMaxCachedStatements)
        stmts_.clear();
    auto s = std::make_unique<Stmt>();
    s->stmt = mysql_stmt_init(mysql_);
    if (!s->stmt)
        fail(mysql_errno(mysql_), QString::fromUtf8(mysql_error(mysql_)));
    my_bool yes = 1;
    // Makes mysql_stmt_store_result fill in each field's max_length, which runNow() uses to size
    // its string buffers.
    mysql_stmt_attr_set(s->stmt, STMT_ATTR_UPDATE_MAX_LENGTH, &yes);
    const QByteArray q = sql.toUtf8();
    if (mysql_stmt_prepare(s->stmt, q.constData(), q.size()) != 0) {
        const unsigned code = mysql_stmt_errno(s->stmt);
        const QString msg = QString::fromUtf8(mysql_stmt_error(s->stmt));
        const QString state = QString::fromLatin1(mysql_stmt_sqlstate(s->stmt));
        // The half-made statement is closed and never enters the cache.
        s.reset();
        fail(code, msg, state);
    }
    s->paramCount = mysql_stmt_param_count(s->stmt);
    // The reference is taken before the unique_ptr moves into the map, and it stays valid while
    // the entry remains in stmts_.
    Stmt& ref = *s;
    stmts_.emplace(sql, std::move(s));
    return ref;
}

// Reads rows only: affected is not wanted, and only the first result set is read.
DbRows Connection::select(const QString& sql, const QVariantList& params) { return run(sql, params, nullptr, false); }

qint64 Connection::execute(const QString& sql, const QVariantList& params)
{
    qint64 affected = 0;
    run(sql, params, &affected, false);
    return affected;
}

// drainAll consumes every result the procedure sends. The rows come from the first result set, and
// the count comes from the last result without rows.
DbRows Connection::call(const QString& sql, const QVariantList& params, qint64* affected)
{
    qint64 n = 0;
    DbRows rows = run(sql, params, &n, true);
    if (affected)
        *affected = n;
    return rows;
}

DbRows Connection::run(const QString& sql, const QVariantList& params, qint64* affected, bool drainAll)
{
    // The trace sees every statement, including ones that then fail as not connected.
    if (trace_)
        trace_(sql);
    // A closed connection fails at once, without a turn of the window's event loop.
    if (!mysql_)
        fail(kNotConnected, QStringLiteral("Connection %1 is not open").arg(name_));
    DbRows out;
    blocking([&] { out = runNow(sql, params, affected, drainAll); });
    return out;
}

DbRows Connection::runNow(const QString& sql, const QVariantList& params, qint64* affected, bool drainAll)
{
    // Checked again because this runs inside blocking(), after run()'s own check.
    if (!mysql_)
        fail(kNotConnected, QStringLiteral("Connection %1 is not open").arg(name_));
    // From here until return or throw, the state is Executing or Fetching, which is what lets
    // abortStatement() act.
    StateGuard guard(state_, State::Executing);
    Stmt& s = prepared(sql);
    // A count mismatch is reported with code 0, which is not a lost-connection code, so the
    // connection and the cached statement both stay.
    if (s.paramCount != static_cast<unsigned long>(params.size()))
        fail(0, QStringLiteral("The statement expects %1 parameters, %2 given").arg(s.paramCount).arg(params.size()));

    std::vector<MYSQL_BIND> binds(std::size_t(params.size()));
    // Both vectors are sized once and never grow, so the pointers that bindParam stores stay valid
    // through mysql_stmt_execute.
    std::vector<ParamBuf> bufs(std::size_t(params.size()));
    for (int i = 0; i < params.size(); ++i)
        bindParam(params[i], binds[std::size_t(i)], bufs[std::size_t(i)]);
    // With no parameters, nothing is bound.
    if (!binds.empty() && mysql_stmt_bind_param(s.stmt, binds.data()))
        failStmt(s);
    if (mysql_stmt_execute(s.stmt) != 0)
        failStmt(s);

    DbRows out;
    bool haveRows = false;
    qint64 count = 0;
    // Each pass handles one result, either a result set or a row count. For example, a procedure
    // that returns two result sets and then its status takes three passes.
    for (;;) {
        const unsigned fieldCount = mysql_stmt_field_count(s.stmt);
        if (fieldCount > 0) {
            state_ = State::Fetching;
            // All rows are buffered on the client, so num_rows and max_length are known before
            // binding.
            if (mysql_stmt_store_result(s.stmt) != 0)
                failStmt(s);
            // Only the first result set is converted. Later ones are stored and freed so that the
            // next result can be reached.
            if (!haveRows) {
                haveRows = true;
                MYSQL_RES* meta = mysql_stmt_result_metadata(s.stmt);
                MYSQL_FIELD* fields = mysql_fetch_fields(meta);
                std::vector<MYSQL_BIND> rb(fieldCount);
                std::vector<Kind> kinds(fieldCount);
                std::vector<long long> ints(fieldCount);
                std::vector<double> dbls(fieldCount);
                std::vector<MYSQL_TIME> times(fieldCount);
                std::vector<QByteArray> texts(fieldCount);
                std::vector<unsigned long> lengths(fieldCount);
                std::vector<my_bool> nulls(fieldCount);
                for (unsigned c = 0; c < fieldCount; ++c) {
                    out.columns << QString::fromUtf8(fields[c].name);
                    MYSQL_BIND& b = rb[c];
                    std::memset(&b, 0, sizeof b);
                    b.is_null = &nulls[c];
                    b.length = &lengths[c];
                    kinds[c] = kindOf(fields[c]);
                    switch (kinds[c]) {
                    case Kind::Int:
                        b.buffer_type = MYSQL_TYPE_LONGLONG;
                        b.buffer = &ints[c];
                        b.is_unsigned = (fields[c].flags & UNSIGNED_FLAG) ? 1 : 0;
                        break;
                    case Kind::Double:
                        b.buffer_type = MYSQL_TYPE_DOUBLE;
                        b.buffer = &dbls[c];
                        break;
                    case Kind::Date: case Kind::DateTime: case Kind::Time:
                        b.buffer_type = fields[c].type;
                        b.buffer = &times[c];
                        b.buffer_length = sizeof(MYSQL_TIME);
                        break;
                    default:
                        // The buffer is the longest value in this result plus one byte. Decimal
                        // and Null columns are bound here as well.
                        texts[c].resize(qsizetype(fields[c].max_length) + 1);
                        b.buffer_type = MYSQL_TYPE_STRING;
                        b.buffer = texts[c].data();
                        b.buffer_length = static_cast<unsigned long>(texts[c].size());
                        break;
                    }
                }
                mysql_free_result(meta);
                if (mysql_stmt_bind_result(s.stmt, rb.data()))
                    failStmt(s);
                out.rows.reserve(std::size_t(mysql_stmt_num_rows(s.stmt)));
                int rc;
                while ((rc = mysql_stmt_fetch(s.stmt)) == 0 || rc == MYSQL_DATA_TRUNCATED) {
                    // Every cell starts as a null QVariant, so a NULL value needs no assignment.
                    DbRow row(fieldCount);
                    for (unsigned c = 0; c < fieldCount; ++c) {
                        if (nulls[c])
                            continue;
                        switch (kinds[c]) {
                        case Kind::Null:
                            break;
                        case Kind::Int:
                            // Unsigned columns become qulonglong, so 18446744073709551615 stays
                            // positive.
                            row[c] = rb[c].is_unsigned ? QVariant(qulonglong(ints[c])) : QVariant(qlonglong(ints[c]));
                            break;
                        case Kind::Double:
                            row[c] = dbls[c];
                            break;
                        case Kind::Decimal:
                            // DECIMAL is fetched as text and parsed, so "12.50" becomes 12.5, and
                            // digits beyond double precision are lost.
                            row[c] = QByteArray(texts[c].constData(), qsizetype(lengths[c])).toDouble();
                            break;
                        case Kind::Date: case Kind::DateTime: case Kind::Time:
                            row[c] = timeValue(times[c], kinds[c]);
                            break;
                        case Kind::Text:
                            row[c] = QString::fromUtf8(texts[c].constData(), qsizetype(lengths[c]));
                            break;
                        }
                    }
                    out.rows.push_back(std::move(row));
                }
                // 1 is a fetch error, while MYSQL_NO_DATA ends the loop normally.
                if (rc == 1)
                    failStmt(s);
            }
            // state_ goes back to Executing, so abortStatement still applies while later results
            // arrive.
            mysql_stmt_free_result(s.stmt);
            state_ = State::Executing;
        } else {
            // Each result without rows overwrites count and lastInsertId_, so the last one wins.
            count = static_cast<qint64>(mysql_stmt_affected_rows(s.stmt));
            lastInsertId_ = mysql_stmt_insert_id(s.stmt);
        }
        // select() and execute() stop after a result when no more are pending. call() keeps going
        // until mysql_stmt_next_result reports none.
        if (!drainAll && !mysql_stmt_more_results(s.stmt))
            break;
        // 0 means another result follows, -1 means none does, and a value above 0 is an error.
        const int next = mysql_stmt_next_result(s.stmt);
        if (next > 0)
            failStmt(s);
        if (next < 0)
            break;
    }
    // Without drainAll, a statement that returned rows reports its row count; a SELECT of 5 rows
    // run through execute() returns 5. Otherwise the last affected-rows count is used.
    if (affected)
        *affected = haveRows && !drainAll ? qint64(out.rows.size()) : count;
    return out;
}

} // namespace platform
