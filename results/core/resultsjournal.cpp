#include "results/core/resultsjournal.h"

#include "shared/appdir.h"
#include "shared/log.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QSet>
#include <QTime>

#include <algorithm>
#include <map>

#include <unistd.h>

namespace results {

namespace {

QJsonValue toJson(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return QJsonValue(QJsonValue::Null);
    switch (v.metaType().id()) {
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime: return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::Bool: return v.toBool() ? 1 : 0;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return v.toLongLong();
    case QMetaType::Double: return v.toDouble();
    default: return v.toString();
    }
}

QVariant fromJson(const QJsonValue& v)
{
    if (v.isNull() || v.isUndefined())
        return QVariant();
    if (v.isDouble()) {
        const double d = v.toDouble();
        if (d == double(qint64(d)))
            return QVariant(qint64(d));
        return QVariant(d);
    }
    return QVariant(v.toString());
}

QByteArray writeLine(qint64 n, const QVariantList& values)
{
    QJsonArray a;
    for (const QVariant& v : values)
        a.append(toJson(v));
    return "W " + QByteArray::number(n) + ' ' + QJsonDocument(a).toJson(QJsonDocument::Compact) + '\n';
}

} // namespace

QString TResultsJournal::DefaultPath() { return AppDir() + QStringLiteral("/logs/PRO-UnwrittenResults.journal"); }

TResultsJournal::TResultsJournal(QString path) : path_(std::move(path)) {}

bool TResultsJournal::append(const QByteArray& line, bool sync)
{
    if (!file_.isOpen()) {
        if (path_.isEmpty())
            path_ = DefaultPath();
        QDir().mkpath(QFileInfo(path_).absolutePath());
        file_.setFileName(path_);
        // Numbers go on from those in the file: an old D never matches a new write.
        if (file_.open(QIODevice::ReadOnly)) {
            while (!file_.atEnd()) {
                const QList<QByteArray> parts = file_.readLine().split(' ');
                if (parts.size() >= 2)
                    last_ = std::max(last_, parts[1].trimmed().toLongLong());
            }
            file_.close();
        }
        if (!file_.open(QIODevice::WriteOnly | QIODevice::Append)) {
            LogMsg(QStringLiteral("*** Results journal ") + path_ + QStringLiteral(" could not be opened: ") + file_.errorString(), 0);
            return false;
        }
    }
    if (file_.write(line) != line.size() || !file_.flush()) {
        LogMsg(QStringLiteral("*** Results journal ") + path_ + QStringLiteral(" could not be written: ") + file_.errorString(), 0);
        return false;
    }
    // On the disk, not only in the system's cache: a power cut keeps it too.
    if (sync && ::fdatasync(file_.handle()) != 0) {
        LogMsg(QStringLiteral("*** Results journal ") + path_ + QStringLiteral(" could not be synced"), 0);
        return false;
    }
    return true;
}

qint64 TResultsJournal::Keep(const QString& key, const QVariantList& values)
{
    QVariantList line = values;
    line.prepend(key);
    const qint64 n = last_ + 1;
    if (!append(writeLine(n, line), true))
        return 0;
    last_ = n;
    // The row is written whole: its newest values replace what an older write of it held.
    if (const qint64 older = newest_.value(key))
        open_.remove(older);
    open_.insert(n, key);
    newest_.insert(key, n);
    return n;
}

void TResultsJournal::Done(qint64 n)
{
    const auto it = open_.find(n);
    if (it == open_.end())
        return;
    const QString key = it.value();
    open_.erase(it);
    if (newest_.value(key) == n)
        newest_.remove(key);
    append("D " + QByteArray::number(n) + '\n', false);
    truncateWhenIdle();
}

void TResultsJournal::truncateWhenIdle()
{
    if (open_.isEmpty() && file_.isOpen())
        file_.resize(0);
}

std::vector<TResultsJournal::Entry> TResultsJournal::Unwritten() const
{
    const QString path = path_.isEmpty() ? DefaultPath() : path_;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    std::map<QString, Entry> newest;   // row -> its newest write
    QSet<qint64> done;
    while (!f.atEnd()) {
        const QByteArray line = f.readLine().trimmed();
        const int space = line.indexOf(' ');
        if (space < 0)
            continue;
        bool ok = false;
        const int end = line.indexOf(' ', space + 1);
        const qint64 n = line.mid(space + 1, end < 0 ? -1 : end - space - 1).toLongLong(&ok);
        if (!ok)
            continue;
        if (line.startsWith("D ")) {
            done.insert(n);
        } else if (line.startsWith("W ") && end > 0) {
            // A line cut short by the end of the program is no write.
            const QJsonArray a = QJsonDocument::fromJson(line.mid(end + 1)).array();
            if (a.isEmpty())
                continue;
            Entry e;
            e.n = n;
            e.key = a.first().toString();
            for (int i = 1; i < a.size(); ++i)
                e.values << fromJson(a.at(i));
            Entry& kept = newest[e.key];
            if (kept.n < e.n)
                kept = e;
        }
    }
    std::vector<Entry> open;
    for (const auto& [key, e] : newest)
        if (!done.contains(e.n))
            open.push_back(e);
    std::sort(open.begin(), open.end(), [](const Entry& a, const Entry& b) { return a.n < b.n; });
    return open;
}

void TResultsJournal::Restart(const std::vector<Entry>& keep)
{
    if (path_.isEmpty())
        path_ = DefaultPath();
    file_.close();
    open_.clear();
    newest_.clear();
    QFile::remove(path_);
    for (const Entry& e : keep)
        last_ = std::max(last_, e.n);
    for (const Entry& e : keep)
        Keep(e.key, e.values);
}

} // namespace results
