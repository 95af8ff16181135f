/*
 * GoogleTest printers that show Qt strings, lists, dates and times readably in assertion messages.
 */
#pragma once
#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>
#include <ostream>

// Readable Qt values in failure messages of this suite.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
// Joins items with a bar, so {"a","b"} prints as {a|b}.
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '{' << l.join("|").toStdString() << '}'; }
inline void PrintTo(const QDate& d, std::ostream* os) { *os << d.toString(Qt::ISODate).toStdString(); }
// Prints whole seconds only; milliseconds are dropped.
inline void PrintTo(const QTime& t, std::ostream* os) { *os << t.toString("hh:mm:ss").toStdString(); }
