/*
 * Keeps a numbered, append-only text journal of row writes so that rows not yet in the score sheet
 * survive a crash. Keep appends a synced "W" line under the next number and tracks it as open,
 * replacing any older open write of the same row. Done appends an unsynced "D" line and empties
 * the file once nothing is open. At start, Unwritten rereads the file and returns each row's
 * newest write that has no D. Restart then removes the file and keeps the given entries again
 * under fresh numbers. Before the file is emptied or removed, a file that held an unreadable line
 * is copied aside.
 */
#include "results/core/resultsjournal.h"

#include "platform/os/clock.h"
#include "shared/appdir.h"
#include "shared/log.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>
#include <QSet>
#include <QTime>

#include <algorithm>
#include <map>
#include <utility>

#include <unistd.h>

namespace results {

namespace {

// Dates and times become text, bools become 1 or 0, integer types become 64-bit numbers, and other
// types become strings. fromJson therefore brings a date back as a string and a bool back as an
// integer.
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

// For example, n = 7 with values ("A12", 3) gives the line `W 7 ["A12",3]` followed by a newline,
// in compact JSON on one line.
QByteArray writeLine(qint64 n, const QVariantList& values)
{
    QJsonArray a;
    for (const QVariant& v : values)
        a.append(toJson(v));
    return "W " + QByteArray::number(n) + ' ' + QJsonDocument(a).toJson(QJsonDocument::Compact) + '\n';
}

// One line of the file read back. A line cut short by the end of the program, or changed on the
// disk, is unreadable: it is no write and no D.
struct TLine {
    enum class Kind { Blank, Write, Done, Unreadable } kind = Kind::Blank;
    qint64 n = 0;
    QJsonArray values;   // a write's: the row's key first
};

// A "D" line must be exactly two fields. A "W" line needs a third field that parses as a non-empty
// JSON array whose first item is a string, the row's key. The number must be positive. Anything
// else that is not blank is Unreadable with n = 0.
TLine readLine(const QByteArray& raw)
{
    const QByteArray line = raw.trimmed();
    TLine l;
    if (line.isEmpty())
        return l;
    l.kind = TLine::Kind::Unreadable;
    const int space = line.indexOf(' ');
    if (space < 0)
        return l;
    const int end = line.indexOf(' ', space + 1);
    bool ok = false;
    // When there is no second space, length -1 takes the rest of the line, so "D 12" reads 12.
    const qint64 n = line.mid(space + 1, end < 0 ? -1 : end - space - 1).toLongLong(&ok);
    if (!ok || n <= 0)
        return l;
    // "D 5 x" has a second space and so is Unreadable, not Done.
    if (line.startsWith("D ") && end < 0) {
        l.kind = TLine::Kind::Done;
        l.n = n;
    } else if (line.startsWith("W ") && end > 0) {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(line.mid(end + 1), &error);
        if (error.error == QJsonParseError::NoError && doc.isArray() && !doc.array().isEmpty() && doc.array().first().isString()) {
            l.kind = TLine::Kind::Write;
            l.n = n;
            l.values = doc.array();
        }
    }
    return l;
}

void logUnreadable(const QString& path, int lineNumber, const QByteArray& line)
{
    constexpr int shown = 300;
    const QByteArray text = line.trimmed();
    LogMsg(QStringLiteral("*** Results journal ") + path + QStringLiteral(": line ") + QString::number(lineNumber) +
               QStringLiteral(" could not be read, no result taken from it: ") + QString::fromUtf8(text.left(shown)) +
               (text.size() > shown ? QStringLiteral("...") : QString()),
           0);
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
            // Runs only on the first append after the file was closed. Every line number seen
            // raises last_, so new writes are numbered above any left in the file. Each line is
            // counted from 1 for the log message.
            for (int number = 1; !file_.atEnd(); ++number) {
                const QByteArray raw = file_.readLine();
                const TLine l = readLine(raw);
                last_ = std::max(last_, l.n);
                if (l.kind == TLine::Kind::Unreadable) {
                    logUnreadable(path_, number, raw);
                    unreadable_ = true;
                }
            }
            file_.close();
        }
        // Append mode keeps the lines already there. The file stays open for later calls until
        // Restart closes it.
        if (!file_.open(QIODevice::WriteOnly | QIODevice::Append)) {
            LogMsg(QStringLiteral("*** Results journal ") + path_ + QStringLiteral(" could not be opened: ") + file_.errorString(), 0);
            return false;
        }
    }
    // flush only hands Qt's buffer to the system. A short write marks the file so that it is
    // copied aside before it is emptied.
    if (file_.write(line) != line.size() || !file_.flush()) {
        unreadable_ = true;   // a piece of the line may be on the disk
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
    // last_ is advanced only once the line is on disk, so a failed write leaves the numbering
    // unchanged and returns 0.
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
    // An unknown number, or one replaced by a newer write of its row, is ignored and writes no D.
    const auto it = open_.find(n);
    if (it == open_.end())
        return;
    const QString key = it.value();
    open_.erase(it);
    if (newest_.value(key) == n)
        newest_.remove(key);
    // The result of append is ignored: the in-memory state already treats n as done.
    append("D " + QByteArray::number(n) + '\n', false);
    truncateWhenIdle();
}

void TResultsJournal::truncateWhenIdle()
{
    // resize(0) empties the file while it stays open for appending. last_ is not reset, so
    // numbering keeps rising.
    if (open_.isEmpty() && file_.isOpen()) {
        keepWhenUnreadable();
        file_.resize(0);
    }
}

void TResultsJournal::keepWhenUnreadable()
{
    // exchange clears the flag, so one set of unreadable lines is copied at most once.
    if (!std::exchange(unreadable_, false))
        return;
    const QFileInfo info(path_);
    if (!info.exists() || info.size() == 0)
        return;
    // Beside the journal (and the log), named for when it was set aside.
    const QString stem = info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('-') +
                         platform::Now().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    QString kept = stem + suffix;
    // If a file with the timestamped name already exists, "-2", "-3" and so on are added to the
    // stem until the name is free.
    for (int i = 2; QFile::exists(kept); ++i)
        kept = stem + QLatin1Char('-') + QString::number(i) + suffix;
    if (!QFile::copy(path_, kept)) {
        LogMsg(QStringLiteral("*** Results journal ") + path_ + QStringLiteral(" held lines that could not be read, and could "
                                                                                 "not be kept as ") + kept,
               0);
        return;
    }
    LogMsg(QStringLiteral("*** Results journal ") + path_ + QStringLiteral(" held lines that could not be read: the file is kept as ") +
               kept,
           0);
}

std::vector<TResultsJournal::Entry> TResultsJournal::Unwritten()
{
    // Reads with its own QFile and leaves file_ and the in-memory maps alone. A missing file
    // yields no entries.
    const QString path = path_.isEmpty() ? DefaultPath() : path_;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    std::map<QString, Entry> newest;   // row -> its newest write
    QSet<qint64> done;
    for (int number = 1; !f.atEnd(); ++number) {
        const QByteArray raw = f.readLine();
        const TLine l = readLine(raw);
        switch (l.kind) {
        case TLine::Kind::Blank: break;
        case TLine::Kind::Unreadable:
            logUnreadable(path, number, raw);
            unreadable_ = true;
            break;
        case TLine::Kind::Done: done.insert(l.n); break;
        case TLine::Kind::Write: {
            Entry e;
            e.n = l.n;
            e.key = l.values.first().toString();
            for (int i = 1; i < l.values.size(); ++i)
                e.values << fromJson(l.values.at(i));
            // operator[] creates an Entry with n = 0, so the first write of a key always replaces
            // it. A later line with a higher n replaces it again.
            Entry& kept = newest[e.key];
            if (kept.n < e.n)
                kept = e;
            break;
        }
        }
    }
    // std::map iterates by key, so the result is sorted by number afterwards to restore the order
    // of the file.
    std::vector<Entry> open;
    for (const auto& [key, e] : newest)
        if (!done.contains(e.n))
            open.push_back(e);
    std::sort(open.begin(), open.end(), [](const Entry& a, const Entry& b) { return a.n < b.n; });
    return open;
}

// Call after Unwritten and after the caller has written rows back. Raising last_ to the highest
// kept number makes each re-kept entry get a number above every old one. The first Keep reopens
// the file, which was just removed, so it starts empty.
void TResultsJournal::Restart(const std::vector<Entry>& keep)
{
    if (path_.isEmpty())
        path_ = DefaultPath();
    file_.close();
    open_.clear();
    newest_.clear();
    keepWhenUnreadable();
    QFile::remove(path_);
    for (const Entry& e : keep)
        last_ = std::max(last_, e.n);
    for (const Entry& e : keep)
        Keep(e.key, e.values);
}

} // namespace results
