#pragma once
#include "platform/db/connection.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace platform {

// Rows of a query held in memory, with a current row, edits kept as pending changes and written
// back by key to one table. Results are honest: applyUpdates() returns the true number of rows
// that failed, failed rows stay pending, and refresh() keeps the current row by its key.
class ClientDataSet {
public:
    enum class UpdateStatus { Unmodified, Modified, Inserted, Deleted };

    explicit ClientDataSet(Connection* connection = nullptr);

    // What to read and where to write.
    void setConnection(Connection* c) { connection_ = c; }
    Connection* connection() const { return connection_; }
    void setCommandText(const QString& sql) { commandText_ = sql; }
    const QString& commandText() const { return commandText_; }
    void setParams(const QVariantList& params) { params_ = params; }
    const QVariantList& params() const { return params_; }
    void setUpdateTable(const QString& table) { updateTable_ = table; }
    void setKeyFields(const QStringList& keys) { keyFields_ = keys; }
    const QStringList& keyFields() const { return keyFields_; }
    // Fields that are read but never written (computed or joined columns).
    void setReadOnlyFields(const QStringList& fields) { readOnlyFields_ = fields; }

    // Runs the query and holds its rows; the current row is the first. Throws DbError.
    void open();
    // Drops the rows (and any pending change).
    void close();
    bool active() const { return active_; }
    // Runs the query again and puts the current row back on the row with the same key; returns
    // false when that row is gone (the current row is then the nearest one). Pending changes are
    // kept only when there are none: refresh() refuses (throws DbError code 0) while changes are
    // pending, so nothing unsaved is lost silently.
    bool refresh();

    // Navigation (rows deleted and not yet applied are invisible).
    int recordCount() const;
    int recNo() const { return recordCount() ? cursor_ + 1 : 0; }   // 1-based, 0 when empty
    bool setRecNo(int recNo);
    void first();
    void last();
    void next();
    void prior();
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    bool isEmpty() const { return recordCount() == 0; }
    // Moves to the first row whose fields equal the values (texts compared case-insensitively,
    // numbers by value); stays put and returns false when none does.
    bool locate(const QStringList& fields, const QVariantList& values);

    // Fields of the current row (names case-insensitive). Reading an unknown field throws DbError.
    QStringList fieldNames() const { return columns_; }
    bool hasField(const QString& name) const { return fieldIndex(name) >= 0; }
    QVariant fieldValue(const QString& name) const;
    QString asString(const QString& name) const;
    qlonglong asInteger(const QString& name) const;
    bool isNull(const QString& name) const;

    // Editing: edit() or insert()/append() starts, setFieldValue() changes, post() keeps the change
    // as pending, cancel() drops it. deleteRecord() marks the current row deleted.
    void edit();
    void insert();
    void append() { insert(); }
    void setFieldValue(const QString& name, const QVariant& value);
    void post();
    void cancel();
    void deleteRecord();
    bool isEditing() const { return editing_; }
    UpdateStatus updateStatus() const;

    // Number of rows with pending changes.
    int changeCount() const;
    // Writes every pending row to the update table by key; returns the number of rows that failed
    // (a statement error or no row matched). Rows written become unmodified; failed rows stay
    // pending. The error of each failure is in lastApplyErrors().
    int applyUpdates();
    const std::vector<DbError>& lastApplyErrors() const { return applyErrors_; }
    // Drops every pending change, restoring the rows as read.
    void cancelUpdates();

    // True while the rows are being read or written. The window thread keeps turning its event
    // loop while it waits for the server, so code run meanwhile (a timer) could reach the same
    // dataset: anything that would change its rows then fails with a DbError instead.
    bool busy() const { return busy_ > 0; }

private:
    struct Row {
        DbRow values;
        DbRow original;   // the values as read; empty while the row is unchanged
        UpdateStatus status = UpdateStatus::Unmodified;
    };
    int fieldIndex(const QString& name) const;
    int requireField(const QString& name) const;
    std::vector<int> visibleRows() const;
    int physical(int visibleIndex) const;
    Row* currentRow();
    const Row* currentRow() const;
    bool applyRow(Row& row, DbError& error);
    void loadFrom(DbRows&& rows);
    void requireIdle() const;
    class BusyGuard;

    Connection* connection_ = nullptr;
    QString commandText_;
    QVariantList params_;
    QString updateTable_;
    QStringList keyFields_;
    QStringList readOnlyFields_;

    bool active_ = false;
    QStringList columns_;
    std::vector<Row> rows_;
    std::vector<int> visible_;     // physical indexes of rows not deleted
    int cursor_ = 0;               // index into visible_
    bool eof_ = true;
    bool bof_ = true;
    bool editing_ = false;
    bool inserting_ = false;
    Row editBuffer_;
    std::vector<DbError> applyErrors_;
    int busy_ = 0;
};

// Compares two field values the way locate() does (NULL equals only NULL).
bool SameValue(const QVariant& a, const QVariant& b);

} // namespace platform
