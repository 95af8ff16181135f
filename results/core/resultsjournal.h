#pragma once
// Results the window has shown as kept that the score sheet may not hold yet, in a file beside the
// log, so that a program that dies (a power cut, a kill) loses none of them. Plain text, one line
// per event:
//   W <n> <the row's values, a JSON array>   a row's write; on disk before the tap is shown as kept
//   D <n>                                     write n is in the score sheet (or was refused, and said)
// A row's newest W without its D is written again at the next start, in the order of the file;
// the file is emptied whenever no write is left open. A line that cannot be read is logged, and the
// file that held it is kept beside the log under a name of its own before the journal is emptied.
#include <QFile>
#include <QHash>
#include <QString>
#include <QVariantList>

#include <vector>

namespace results {

class TResultsJournal {
public:
    // The file beside the log: AppDir()/logs/PRO-UnwrittenResults.journal.
    static QString DefaultPath();
    explicit TResultsJournal(QString path = QString());
    TResultsJournal(const TResultsJournal&) = delete;
    TResultsJournal& operator=(const TResultsJournal&) = delete;

    // A write of the row `key` with these values, on disk (flushed and synced) when this returns;
    // its number, 0 when the file could not be written (logged). An older open write of the same
    // row is replaced by it.
    qint64 Keep(const QString& key, const QVariantList& values);
    // Write n is done with.
    void Done(qint64 n);
    // The newest open write of the row (0: none).
    qint64 Newest(const QString& key) const { return newest_.value(key); }
    int OpenWrites() const { return int(open_.size()); }

    // What a start finds: each row's newest write left open, in the order of the file. Each line
    // that cannot be read is logged; the file is then kept (below).
    struct Entry {
        qint64 n = 0;
        QString key;
        QVariantList values;
    };
    std::vector<Entry> Unwritten();
    // A write read back that the caller cannot use (it logged why): the file is kept as for a line
    // that cannot be read.
    void Unusable() { unreadable_ = true; }
    // After the start wrote them back: only `keep` stays (the writes that could not be written).
    void Restart(const std::vector<Entry>& keep);

    const QString& Path() const { return path_; }

private:
    bool append(const QByteArray& line, bool sync);
    void truncateWhenIdle();
    // Before the file is emptied: when it holds lines that could not be read, a copy stays beside it.
    void keepWhenUnreadable();

    QString path_;
    QFile file_;
    qint64 last_ = 0;                  // the number of the last write kept
    QHash<qint64, QString> open_;      // open writes: number -> row
    QHash<QString, qint64> newest_;    // row -> its newest open write
    bool unreadable_ = false;          // the file holds a line that could not be read
};

} // namespace results
