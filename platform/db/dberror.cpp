/*
 * Builds DbError with its message also kept as UTF-8 bytes for what(), and sorts client error
 * codes into those that mean the session is gone.
 */
#include "platform/db/dberror.h"

namespace platform {

DbError::DbError(unsigned code, const QString& message, const QString& sqlState)
    : code_(code), message_(message), sqlState_(sqlState), what_(message.toUtf8())
{
}

bool DbError::isLostConnectionCode(unsigned code)
{
    // CR_CONNECTION_ERROR, CR_CONN_HOST_ERROR, CR_SERVER_GONE_ERROR, CR_SERVER_LOST,
    // CR_SERVER_LOST_EXTENDED
    switch (code) {
    case 2002: case 2003: case 2006: case 2013: case 2055:
        return true;
    default:
        return false;
    }
}

} // namespace platform
