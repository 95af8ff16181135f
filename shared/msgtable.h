#pragma once
// The message link's only SQL: writing a row into one message table and reading rows back.
// Both programs use it (Kestrel writes pro_info and reads so_info, Plover the other way round).
#include "shared/msglink.h"

#include <QDateTime>
#include <vector>

namespace platform { class Connection; }

namespace msgtable {

enum class MsgTable { ProInfo, SoInfo };
// "pro_info" or "so_info" (the only names ever put into the link's SQL).
const char* tableName(MsgTable t);

// Inserts rec as a new row, its texts first cut to the columns' sizes; the server gives uiID and
// uiLastUpdated, which are copied back into rec.ID and rec.LastUpdated. Throws platform::DbError.
void InsertMsgRow(platform::Connection& db, MsgTable t, TProSoRecord& rec);

// The rows whose uiID is above lastId, oldest first, at most `limit` of them. Throws platform::DbError.
std::vector<TProSoRecord> FetchRowsAbove(platform::Connection& db, MsgTable t, int lastId, int limit);

// The newest `count` rows, oldest first (an empty table gives none). Throws platform::DbError.
std::vector<TProSoRecord> FetchNewestRows(platform::Connection& db, MsgTable t, int count);

// uiID of the newest row, 0 for an empty table. Throws platform::DbError.
int NewestID(platform::Connection& db, MsgTable t);

// Looks for a row above aboveId with rec's id and texts (a row whose insert was committed although
// its reply was lost); when found, rec.ID and rec.LastUpdated are taken from it. Throws platform::DbError.
bool FindWrittenRow(platform::Connection& db, MsgTable t, int aboveId, TProSoRecord& rec);

// Deletes the rows stamped before `before`; returns the number deleted. Throws platform::DbError.
qint64 DeleteRowsBefore(platform::Connection& db, MsgTable t, const QDateTime& before);

} // namespace msgtable
