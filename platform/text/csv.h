#pragma once
#include <QChar>
#include <QString>
#include <QStringList>

namespace platform {

// Splits one CSV line: fields separated by `delimiter`, a field may be enclosed in double quotes
// (a doubled quote inside stands for one).
QStringList ParseCsvLine(const QString& line, QChar delimiter = QLatin1Char(','));

} // namespace platform
