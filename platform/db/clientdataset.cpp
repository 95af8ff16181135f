/*
 * Holds a query's rows in memory with a cursor, keeps each row's edits as pending changes, and
 * writes them back to one table by key. open() and refresh() read through the Connection into
 * loadFrom(), which resets every row to unmodified. Navigation moves a cursor over visible_, a
 * list of physical indexes into rows_ that skips rows marked deleted, so visible_ must be rebuilt
 * after any change to rows_ or to a status. Edits go through editBuffer_ and reach rows_ only at
 * post(); applyUpdates() then turns each pending row into one UPDATE, INSERT or DELETE through
 * applyRow(). BusyGuard marks the reads and writes, and requireIdle() refuses changes made while
 * one is in progress.
 */
#include "platform/db/clientdataset.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace platform {

namespace {

// An invalid QVariant and a null one both count as NULL.
bool isNullValue(const QVariant& v) { return !v.isValid() || v.isNull(); }

// Bool counts as a number, so true and Int 1 compare as equal values.
bool isNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Bool: case QMetaType::Int: case QMetaType::UInt: case QMetaType::Long:
    case QMetaType::ULong: case QMetaType::LongLong: case QMetaType::ULongLong: case QMetaType::Short:
    case QMetaType::UShort: case QMetaType::Double: case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// The same value, type and all (texts case-sensitive): decides whether a column was changed.
bool identical(const QVariant& a, const QVariant& b)
{
    // Used by post() and applyRow() to decide whether a column changed. NULL equals only NULL.
    if (isNullValue(a) || isNullValue(b))
        return isNullValue(a) && isNullValue(b);
    // Both conversions must agree: Int 5 and Double 5.0 are identical, while two integers beyond a
    // double's exact range differ in toLongLong even when their doubles are equal.
    if (isNumber(a) && isNumber(b))
        return a.toDouble() == b.toDouble() && a.toLongLong() == b.toLongLong();
    // A non-number against a number also lands here, so a column changed from Int 5 to text "5"
    // counts as changed.
    if (a.typeId() != b.typeId())
        return false;
    return a == b;
}

// Backtick quoting with each backtick doubled, e.g. a`b becomes `a``b`.
QString quoted(const QString& name)
{
    QString n = name;
    n.replace(QLatin1Char('`'), QLatin1String("``"));
    return QLatin1Char('`') + n + QLatin1Char('`');
}

// Code 0 tells a usage error apart from an error the server reported.
DbError usageError(const QString& text) { return DbError(0, text); }

} // namespace

// Looser than identical(): Int 5 equals text "5", because the text converts to a number, and "abc"
// equals "ABC".
bool SameValue(const QVariant& a, const QVariant& b)
{
    if (isNullValue(a) || isNullValue(b))
        return isNullValue(a) && isNullValue(b);
    // If either side is not numeric text (e.g. "x" against 5), the conversion fails and the values
    // fall through to the text comparison below.
    if (isNumber(a) || isNumber(b)) {
        bool okA = false, okB = false;
        const double x = a.toDouble(&okA);
        const double y = b.toDouble(&okB);
        if (okA && okB)
            return x == y;
    }
    // Two QDates, for example, are compared with ==. Mixed non-number types and two texts are
    // compared as case-insensitive text.
    if (a.typeId() == b.typeId() && a.typeId() != QMetaType::QString)
        return a == b;
    return a.toString().compare(b.toString(), Qt::CaseInsensitive) == 0;
}

ClientDataSet::ClientDataSet(Connection* connection) : connection_(connection) {}

// ---- opening and refreshing -------------------------------------------------------------------

void ClientDataSet::loadFrom(DbRows&& rows)
{
    // Each read row starts with an empty original and an Unmodified status. A pending edit is
    // dropped. The cursor is left for the caller to place.
    columns_ = std::move(rows.columns);
    rows_.clear();
    rows_.reserve(rows.rows.size());
    for (auto& r : rows.rows) {
        Row row;   // `original` stays empty until the row is changed
        row.values = std::move(r);
        rows_.push_back(std::move(row));
    }
    visible_ = visibleRows();
    editing_ = inserting_ = false;
}

// Counts rather than flags, so nested guards stack. The destructor runs even when select() or
// execute() throws, so the dataset is never left busy.
class ClientDataSet::BusyGuard {
public:
    explicit BusyGuard(ClientDataSet& ds) : ds_(ds) { ++ds_.busy_; }
    ~BusyGuard() { --ds_.busy_; }
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

private:
    ClientDataSet& ds_;
};

// Fails while any BusyGuard lives, i.e. while code reached during a server wait tries to change
// the rows.
void ClientDataSet::requireIdle() const
{
    if (busy_ > 0)
        throw usageError(QStringLiteral("The rows are being read or written; try again"));
}

// If select() throws, the old rows, columns and active_ stay as they were.
void ClientDataSet::open()
{
    requireIdle();
    if (!connection_)
        throw usageError(QStringLiteral("Client dataset has no connection"));
    BusyGuard busy(*this);
    DbRows rows = connection_->select(commandText_, params_);
    loadFrom(std::move(rows));
    active_ = true;
    first();
}

// Needs no connection. Pending changes are dropped without a warning.
void ClientDataSet::close()
{
    requireIdle();
    active_ = false;
    columns_.clear();
    rows_.clear();
    visible_.clear();
    cursor_ = 0;
    eof_ = bof_ = true;
    editing_ = inserting_ = false;
}

// Returns true when it had to open. Otherwise the result says whether the current row's key was
// found again. Without key fields there is nothing to find, and it returns true.
bool ClientDataSet::refresh()
{
    if (!active_) {
        open();
        return true;
    }
    requireIdle();
    if (editing_ || changeCount() > 0)
        throw usageError(QStringLiteral("Must apply updates before refreshing data"));
    if (!connection_)
        throw usageError(QStringLiteral("Client dataset has no connection"));
    BusyGuard busy(*this);
    // The key is read from the current row before loadFrom() replaces the rows.
    QVariantList key;
    const bool haveKey = !keyFields_.isEmpty() && recordCount() > 0;
    if (haveKey)
        for (const auto& k : keyFields_)
            key << fieldValue(k);
    const int oldCursor = cursor_;
    DbRows rows = connection_->select(commandText_, params_);
    loadFrom(std::move(rows));
    if (recordCount() == 0) {
        first();
        // An empty result loses the tracked row, so this returns false only when a key was
        // tracked.
        return !haveKey;
    }
    // A key field missing from the new columns makes locate() throw.
    if (haveKey && locate(keyFields_, key))
        return true;
    // The nearest row by position: an old cursor of 7 with 5 rows now puts the cursor on index 4.
    cursor_ = std::min(oldCursor, recordCount() - 1);
    eof_ = bof_ = false;
    return !haveKey;
}

// ---- navigation -------------------------------------------------------------------------------

std::vector<int> ClientDataSet::visibleRows() const
{
    std::vector<int> v;
    v.reserve(rows_.size());
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].status != UpdateStatus::Deleted)
            v.push_back(int(i));
    return v;
}

int ClientDataSet::recordCount() const { return int(visible_.size()); }

// Returns -1 for an out-of-range index, which callers treat as "no current row".
int ClientDataSet::physical(int visibleIndex) const
{
    if (visibleIndex < 0 || visibleIndex >= recordCount())
        return -1;
    return visible_[std::size_t(visibleIndex)];
}

ClientDataSet::Row* ClientDataSet::currentRow()
{
    const int p = physical(cursor_);
    return p < 0 ? nullptr : &rows_[std::size_t(p)];
}

const ClientDataSet::Row* ClientDataSet::currentRow() const
{
    const int p = physical(cursor_);
    return p < 0 ? nullptr : &rows_[std::size_t(p)];
}

// 1-based: recNo 3 sets cursor_ to 2. Out of range leaves everything unchanged.
bool ClientDataSet::setRecNo(int recNo)
{
    if (recNo < 1 || recNo > recordCount())
        return false;
    cursor_ = recNo - 1;
    eof_ = bof_ = false;
    return true;
}

void ClientDataSet::first()
{
    cursor_ = 0;
    bof_ = true;
    eof_ = recordCount() == 0;
}

void ClientDataSet::last()
{
    // eof is set even when there are rows, and bof only when there are none.
    cursor_ = std::max(0, recordCount() - 1);
    eof_ = true;
    bof_ = recordCount() == 0;
}

// On the last row this sets eof instead of moving, so a loop of "while not eof, read, next" reads
// the last row once.
void ClientDataSet::next()
{
    bof_ = false;
    if (cursor_ + 1 < recordCount())
        ++cursor_;
    else
        eof_ = true;
}

void ClientDataSet::prior()
{
    eof_ = false;
    if (cursor_ > 0)
        --cursor_;
    else
        bof_ = true;
}

bool ClientDataSet::locate(const QStringList& fields, const QVariantList& values)
{
    // An unknown field throws from requireField() before any row is scanned.
    if (fields.size() != values.size() || fields.isEmpty())
        return false;
    std::vector<int> idx;
    for (const auto& f : fields)
        idx.push_back(requireField(f));
    for (int i = 0; i < recordCount(); ++i) {
        const Row& r = rows_[std::size_t(visible_[std::size_t(i)])];
        // the last fields first: a key's last fields tell its rows apart, its first are shared
        bool match = true;
        // Counts k down from the last field to 0 and stops at the first mismatch.
        for (std::size_t k = idx.size(); k-- > 0 && match;)
            match = SameValue(r.values[std::size_t(idx[k])], values[qsizetype(k)]);
        if (match) {
            cursor_ = i;
            eof_ = bof_ = false;
            return true;
        }
    }
    return false;
}

// ---- fields -----------------------------------------------------------------------------------

int ClientDataSet::fieldIndex(const QString& name) const
{
    for (int i = 0; i < columns_.size(); ++i)
        if (columns_[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int ClientDataSet::requireField(const QString& name) const
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw usageError(QStringLiteral("Field '%1' not found").arg(name));
    return i;
}

// While editing, this reads the edit buffer, so values set before post() are already visible. An
// empty dataset gives a null QVariant.
QVariant ClientDataSet::fieldValue(const QString& name) const
{
    const int i = requireField(name);
    if (editing_)
        return editBuffer_.values[std::size_t(i)];
    const Row* r = currentRow();
    return r ? r->values[std::size_t(i)] : QVariant();
}

QString ClientDataSet::asString(const QString& name) const
{
    const QVariant v = fieldValue(name);
    if (isNullValue(v))
        return {};
    // Dates and times get fixed formats that do not depend on the locale.
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (v.typeId() == QMetaType::QTime)
        return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    return v.toString();
}

qlonglong ClientDataSet::asInteger(const QString& name) const
{
    const QVariant v = fieldValue(name);
    if (isNullValue(v))
        return 0;
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    return ok ? n : qlonglong(v.toDouble());
}

bool ClientDataSet::isNull(const QString& name) const { return isNullValue(fieldValue(name)); }

// ---- editing ----------------------------------------------------------------------------------

void ClientDataSet::edit()
{
    if (!active_)
        throw usageError(QStringLiteral("Cannot perform this operation on a closed dataset"));
    if (editing_)
        return;
    const Row* r = currentRow();
    if (!r)
        throw usageError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    // A row edited a second time keeps its first original, so post() still compares against the
    // values as read.
    editBuffer_ = *r;
    if (editBuffer_.original.empty())
        editBuffer_.original = r->values;
    editing_ = true;
    inserting_ = false;
}

void ClientDataSet::insert()
{
    if (!active_)
        throw usageError(QStringLiteral("Cannot perform this operation on a closed dataset"));
    // A pending edit is posted first, so starting an insert never drops it.
    if (editing_)
        post();
    editBuffer_ = Row();
    // The new row is all NULL. Its original equals its values, so it is never treated as
    // unchanged.
    editBuffer_.values.assign(std::size_t(columns_.size()), QVariant());
    editBuffer_.original = editBuffer_.values;
    editBuffer_.status = UpdateStatus::Inserted;
    editing_ = true;
    inserting_ = true;
}

void ClientDataSet::setFieldValue(const QString& name, const QVariant& value)
{
    if (!editing_)
        throw usageError(QStringLiteral("Dataset not in edit or insert mode"));
    // Only the name is checked. The value's type is stored as given.
    editBuffer_.values[std::size_t(requireField(name))] = value;
}

void ClientDataSet::post()
{
    // Does nothing when not editing, which is what lets insert() call it without checking.
    if (!editing_)
        return;
    requireIdle();
    if (inserting_) {
        // A new row always goes at the end, wherever the cursor was, and the cursor follows it.
        rows_.push_back(std::move(editBuffer_));
        visible_ = visibleRows();
        cursor_ = recordCount() - 1;
    } else if (Row* r = currentRow()) {
        r->values = std::move(editBuffer_.values);
        r->original = std::move(editBuffer_.original);
        // Inserted and Deleted rows keep their status. An edited row whose values all match the
        // original again goes back to Unmodified, and its original is cleared, so changeCount()
        // drops.
        if (r->status == UpdateStatus::Unmodified || r->status == UpdateStatus::Modified) {
            bool changed = false;
            for (std::size_t i = 0; i < r->values.size() && !changed; ++i)
                changed = !identical(r->values[i], r->original[i]);
            r->status = changed ? UpdateStatus::Modified : UpdateStatus::Unmodified;
            if (!changed)
                r->original.clear();
        }
    }
    editBuffer_ = Row();
    editing_ = inserting_ = false;
    eof_ = bof_ = false;
}

void ClientDataSet::cancel()
{
    // Edits live only in the buffer, so nothing in rows_ needs undoing.
    editBuffer_ = Row();
    editing_ = inserting_ = false;
}

void ClientDataSet::deleteRecord()
{
    requireIdle();
    if (editing_)
        cancel();
    const int p = physical(cursor_);
    if (p < 0)
        throw usageError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    // An inserted row never reached the server and is erased outright. Any other row is marked
    // Deleted, hidden, and removed only after applyUpdates() succeeds.
    if (rows_[std::size_t(p)].status == UpdateStatus::Inserted)
        rows_.erase(rows_.begin() + p);
    else
        rows_[std::size_t(p)].status = UpdateStatus::Deleted;
    visible_ = visibleRows();
    // The cursor keeps its visible index, which now names the following row. If the deleted row
    // was the last, the cursor moves back one.
    if (cursor_ >= recordCount())
        cursor_ = std::max(0, recordCount() - 1);
    eof_ = recordCount() == 0;
}

ClientDataSet::UpdateStatus ClientDataSet::updateStatus() const
{
    if (editing_)
        return inserting_ ? UpdateStatus::Inserted : editBuffer_.status;
    const Row* r = currentRow();
    return r ? r->status : UpdateStatus::Unmodified;
}

// Counts physical rows, so rows hidden as Deleted are included.
int ClientDataSet::changeCount() const
{
    int n = 0;
    for (const auto& r : rows_)
        if (r.status != UpdateStatus::Unmodified)
            ++n;
    return n;
}

void ClientDataSet::cancelUpdates()
{
    requireIdle();
    cancel();
    std::vector<Row> kept;
    // Inserted rows are dropped, edited rows get back their read values, and rows marked deleted
    // become visible again.
    for (auto& r : rows_) {
        if (r.status == UpdateStatus::Inserted)
            continue;
        if (!r.original.empty())
            r.values = r.original;
        r.original.clear();
        r.status = UpdateStatus::Unmodified;
        kept.push_back(std::move(r));
    }
    rows_ = std::move(kept);
    visible_ = visibleRows();
    if (cursor_ >= recordCount())
        cursor_ = std::max(0, recordCount() - 1);
}

// ---- applying ---------------------------------------------------------------------------------

bool ClientDataSet::applyRow(Row& row, DbError& error)
{
    // A missing key field is returned as an error here rather than thrown, so applyUpdates() can
    // record it and go on.
    if (updateTable_.isEmpty() || keyFields_.isEmpty()) {
        error = usageError(QStringLiteral("No table or key to apply the changes to"));
        return false;
    }
    std::vector<int> keys;
    for (const auto& k : keyFields_) {
        const int i = fieldIndex(k);
        if (i < 0) {
            error = usageError(QStringLiteral("Key field '%1' not found").arg(k));
            return false;
        }
        keys.push_back(i);
    }
    auto writable = [&](int i) {
        for (const auto& ro : readOnlyFields_)
            if (ro.compare(columns_[i], Qt::CaseInsensitive) == 0)
                return false;
        return true;
    };
    // A row edited before is found by its key as read. A row never edited (a plain delete) uses
    // its current values.
    const DbRow& original = row.original.empty() ? row.values : row.original;
    auto whereKey = [&](QString& sql, QVariantList& params) {
        QStringList parts;
        for (int k : keys) {
            // <=> is MySQL's NULL-safe equality, so a NULL key part matches a NULL.
            parts << quoted(columns_[k]) + QStringLiteral(" <=> ?");
            params << original[std::size_t(k)];
        }
        sql += QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
    };

    QString sql;
    QVariantList params;
    switch (row.status) {
    case UpdateStatus::Unmodified:
        return true;
    case UpdateStatus::Modified: {
        QStringList sets;
        // Only changed writable columns are set: if only name changed in (id, name), the statement
        // is UPDATE `t` SET `name` = ? WHERE `id` <=> ?, with the new name and the old id as
        // parameters.
        for (int i = 0; i < columns_.size(); ++i)
            if (writable(i) && !identical(row.values[std::size_t(i)], original[std::size_t(i)])) {
                sets << quoted(columns_[i]) + QStringLiteral(" = ?");
                params << row.values[std::size_t(i)];
            }
        // Only read-only columns changed: nothing to send, and the row counts as written.
        if (sets.isEmpty())
            return true;
        sql = QStringLiteral("UPDATE ") + quoted(updateTable_) + QStringLiteral(" SET ") + sets.join(QStringLiteral(", "));
        whereKey(sql, params);
        break;
    }
    case UpdateStatus::Inserted: {
        QStringList cols, marks;
        for (int i = 0; i < columns_.size(); ++i)
            if (writable(i) && !isNullValue(row.values[std::size_t(i)])) {
                cols << quoted(columns_[i]);
                marks << QStringLiteral("?");
                params << row.values[std::size_t(i)];
            }
        sql = QStringLiteral("INSERT INTO ") + quoted(updateTable_) + QStringLiteral(" (") + cols.join(QStringLiteral(", ")) +
              QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + QStringLiteral(")");
        break;
    }
    case UpdateStatus::Deleted:
        sql = QStringLiteral("DELETE FROM ") + quoted(updateTable_);
        whereKey(sql, params);
        break;
    }
    try {
        const qint64 n = connection_->execute(sql, params);
        // Any count other than exactly one affected row is a failure: 0 means the key matched
        // nothing, and more than one means the key was not unique.
        if (n != 1) {
            error = DbError(0, QStringLiteral("Record not found or changed by another user"));
            return false;
        }
    } catch (const DbError& e) {
        error = e;
        return false;
    }
    // A single NULL key on an inserted row takes the server-generated id. An id of 0 leaves it
    // NULL.
    if (row.status == UpdateStatus::Inserted && keys.size() == 1 && isNullValue(row.values[std::size_t(keys[0])])) {
        if (const quint64 id = connection_->lastInsertId())
            row.values[std::size_t(keys[0])] = qlonglong(id);
    }
    return true;
}

int ClientDataSet::applyUpdates()
{
    applyErrors_.clear();
    if (!active_)
        return 0;
    if (!connection_)
        throw usageError(QStringLiteral("Client dataset has no connection"));
    requireIdle();
    // Posts a pending edit first, so it is written too. It runs before the guard because post()
    // itself calls requireIdle().
    post();
    BusyGuard busy(*this);
    const int currentPhysical = physical(cursor_);
    int failed = 0;
    bool lost = false;
    // Rows written as deleted are only marked here and removed after the loop, so the indexes into
    // rows_ stay valid while it runs.
    std::vector<bool> erase(rows_.size(), false);
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        Row& row = rows_[i];
        if (row.status == UpdateStatus::Unmodified)
            continue;
        // After a lost connection, every remaining pending row counts as failed without being
        // tried, and records the connection's last error.
        if (lost) {
            // the connection is gone: this row was not written either
            ++failed;
            applyErrors_.push_back(connection_->lastError());
            continue;
        }
        DbError error;
        // A failed row keeps its status and original, so it stays pending for another try.
        if (!applyRow(row, error)) {
            ++failed;
            lost = error.isLostConnection();
            applyErrors_.push_back(error);
            continue;
        }
        if (row.status == UpdateStatus::Deleted)
            erase[i] = true;
        row.original.clear();
        row.status = UpdateStatus::Unmodified;
    }
    // Drop the rows deleted on the server and keep the cursor on the same row.
    std::vector<Row> kept;
    kept.reserve(rows_.size());
    int newCurrent = -1;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (erase[i])
            continue;
        // The current row is visible, never Deleted, so it is never erased and always gets a new
        // physical index here.
        if (int(i) == currentPhysical)
            newCurrent = int(kept.size());
        kept.push_back(std::move(rows_[i]));
    }
    rows_ = std::move(kept);
    visible_ = visibleRows();
    cursor_ = 0;
    // Maps the new physical index back to a visible index. With no rows, the cursor stays at 0.
    for (int v = 0; v < recordCount(); ++v)
        if (visible_[std::size_t(v)] == newCurrent)
            cursor_ = v;
    return failed;
}

} // namespace platform
