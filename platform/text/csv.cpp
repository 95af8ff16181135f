/*
 * Splits one delimited line into fields in a single pass, tracking whether the scan is inside
 * quotes and whether the current field was quoted; an empty line yields one empty field.
 */
#include "platform/text/csv.h"

namespace platform {

QStringList ParseCsvLine(const QString& line, QChar delimiter)
{
    QStringList out;
    QString cur;
    bool quoted = false, wasQuoted = false;
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < line.size() && line[i + 1] == QLatin1Char('"')) {
                    cur += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cur += c;
            }
        } else if (c == QLatin1Char('"') && cur.trimmed().isEmpty() && !wasQuoted) {
            quoted = wasQuoted = true;
            cur.clear();
        } else if (c == delimiter) {
            out << cur;
            cur.clear();
            wasQuoted = false;
        } else if (!(wasQuoted && c.isSpace())) {
            cur += c;
        }
    }
    out << cur;
    return out;
}

} // namespace platform
