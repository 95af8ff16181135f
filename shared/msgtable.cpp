#include "shared/msgtable.h"

#include "platform/db/connection.h"

#include <algorithm>

namespace msgtable {

namespace {

// Column order of every select below.
const QString kColumns = QStringLiteral("uiID, uiMsgID, uiMsgInfo, uiBigStuff, uiLastUpdated");

TProSoRecord toRecord(const platform::DbRow& r)
{
    TProSoRecord rec;
    rec.ID = r[0].toInt();
    rec.MsgID = r[1].toInt();
    rec.MsgInfo = r[2].isNull() ? QString() : r[2].toString();   // a null text reads as empty
    rec.BigStuff = r[3].isNull() ? QString() : r[3].toString();
    rec.LastUpdated = r[4].toDateTime();
    return rec;
}

// Cuts a text to at most `max` characters, never between the halves of a surrogate pair.
void cutTo(QString& text, int max)
{
    if (text.size() <= max)
        return;
    text.truncate(max);
    if (text.back().isHighSurrogate())
        text.chop(1);
}

std::vector<TProSoRecord> toRecords(const platform::DbRows& rows)
{
    std::vector<TProSoRecord> out;
    out.reserve(rows.size());
    for (const auto& r : rows.rows)
        out.push_back(toRecord(r));
    return out;
}

} // namespace

const char* tableName(MsgTable t) { return t == MsgTable::ProInfo ? "pro_info" : "so_info"; }

void InsertMsgRow(platform::Connection& db, MsgTable t, TProSoRecord& rec)
{
    const QString table = tableName(t);
    // The texts are cut to the columns' sizes, as the row's fields hold them: a longer text would
    // make a strict server refuse the whole message.
    cutTo(rec.MsgInfo, msglink::MsgInfoMaxLen);
    cutTo(rec.BigStuff, msglink::BigStuffMaxLen);
    // uiID and uiLastUpdated are left to the server.
    db.execute("INSERT INTO " + table + " (uiMsgID, uiMsgInfo, uiBigStuff) VALUES (?, ?, ?)",
               {rec.MsgID, rec.MsgInfo, rec.BigStuff});
    rec.ID = int(db.lastInsertId());
    const auto rows = db.select("SELECT uiLastUpdated FROM " + table + " WHERE uiID = ?", {rec.ID});
    rec.LastUpdated = rows.empty() ? QDateTime() : rows.rows[0][0].toDateTime();
}

std::vector<TProSoRecord> FetchRowsAbove(platform::Connection& db, MsgTable t, int lastId, int limit)
{
    return toRecords(db.select("SELECT " + kColumns + " FROM " + QString(tableName(t)) +
                                   " WHERE uiID > ? ORDER BY uiID LIMIT ?",
                               {lastId, limit}));
}

std::vector<TProSoRecord> FetchNewestRows(platform::Connection& db, MsgTable t, int count)
{
    auto out = toRecords(db.select("SELECT " + kColumns + " FROM " + QString(tableName(t)) +
                                       " ORDER BY uiID DESC LIMIT ?",
                                   {count}));
    std::reverse(out.begin(), out.end());
    return out;
}

int NewestID(platform::Connection& db, MsgTable t)
{
    const auto rows = db.select("SELECT MAX(uiID) FROM " + QString(tableName(t)));
    return rows.empty() ? 0 : rows.rows[0][0].toInt();
}

bool FindWrittenRow(platform::Connection& db, MsgTable t, int aboveId, TProSoRecord& rec)
{
    const auto rows = db.select("SELECT uiID, uiLastUpdated FROM " + QString(tableName(t)) +
                                    " WHERE uiID > ? AND uiMsgID = ? AND uiMsgInfo = ? AND uiBigStuff = ?"
                                    " ORDER BY uiID LIMIT 1",
                                {aboveId, rec.MsgID, rec.MsgInfo, rec.BigStuff});
    if (rows.empty())
        return false;
    rec.ID = rows.rows[0][0].toInt();
    rec.LastUpdated = rows.rows[0][1].toDateTime();
    return true;
}

qint64 DeleteRowsBefore(platform::Connection& db, MsgTable t, const QDateTime& before)
{
    return db.execute("DELETE FROM " + QString(tableName(t)) + " WHERE uiLastUpdated < ?", {before});
}

} // namespace msgtable
