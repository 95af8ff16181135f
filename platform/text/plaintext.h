#pragma once
#include <QString>

namespace platform {

// A plain text as text of the system's small HTML dialect: "&", "<" and ">" escaped (quotes are
// text as they stand). Text typed by a user or read from the database goes into a text of the
// dialect through this, so that it shows as it stands.
QString PlainInHtml(const QString& plain);

} // namespace platform
