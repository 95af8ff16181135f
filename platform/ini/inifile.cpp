/*
 * Reads and writes an INI file without keeping it in memory. Each call loads and parses the file
 * afresh through load(), so changes made in the meantime are seen. Section and key names compare
 * case-insensitively, only the first section with a given name counts, and lines starting with ';'
 * are comments. writeString edits the parsed lines and writes them back whole, keeping the file's
 * line ending and whether the file ended with one.
 */
#include "platform/ini/inifile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <unistd.h>

namespace platform {
namespace {


struct Parsed {
    QStringList lines;     // file lines without their ends
    QString eol = QStringLiteral("\n");
    bool endsWithEol = true;
};

std::optional<Parsed> load(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QString text = QString::fromUtf8(f.readAll());
    Parsed p;
    // A single CRLF anywhere makes the whole file CRLF when it is written back.
    if (text.contains(QLatin1String("\r\n")))
        p.eol = QStringLiteral("\r\n");
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    p.endsWithEol = t.isEmpty() || t.endsWith(QLatin1Char('\n'));
    p.lines = t.split(QLatin1Char('\n'));
    // Splitting leaves an empty last element after a final newline: "a\nb\n" gives a, b and "",
    // and the "" is dropped. An empty file yields no lines.
    if (p.endsWithEol)
        p.lines.removeLast();
    return p;
}

// The section name of a "[name]" line, or nullopt.
std::optional<QString> sectionName(const QString& line)
{
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return std::nullopt;
    const int close = t.indexOf(QLatin1Char(']'));
    if (close < 0)
        return std::nullopt;
    // Text after ']' is ignored, so "[ Main ] x" names Main.
    return t.mid(1, close - 1).trimmed();
}

bool isComment(const QString& line)
{
    const QString t = line.trimmed();
    return t.startsWith(QLatin1Char(';'));
}

// The key of a "key=value" line, or nullopt.
std::optional<QString> keyOf(const QString& line)
{
    if (isComment(line))
        return std::nullopt;
    // The key is everything before the first '='. Lines without one, or with an empty key, are not
    // entries.
    const int eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return std::nullopt;
    const QString k = line.left(eq).trimmed();
    if (k.isEmpty())
        return std::nullopt;
    return k;
}

QString valueOf(const QString& line)
{
    QString v = line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed();
    // Only a matching pair of surrounding quotes is removed: "abc" becomes abc, while "abc' stays
    // as written.
    if (v.size() >= 2 && (v.front() == QLatin1Char('"') || v.front() == QLatin1Char('\'')) && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    return v;
}

bool same(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Index range [first, end) of the body of the first section with the given name; nullopt when missing.
std::optional<std::pair<int, int>> findSection(const QStringList& lines, const QString& section)
{
    for (int i = 0; i < lines.size(); ++i) {
        const auto name = sectionName(lines[i]);
        if (name && same(*name, section)) {
            int end = i + 1;
            // The body runs to the next heading or the end of the file, and later sections with
            // the same name are ignored.
            while (end < lines.size() && !sectionName(lines[end]))
                ++end;
            return std::make_pair(i + 1, end);
        }
    }
    return std::nullopt;
}

} // namespace

bool IniFile::exists() const { return QFileInfo(path_).isFile(); }

bool IniFile::unreadable() const
{
    const QFileInfo fi(path_);
    // A missing file is not unreadable, but a directory or a file that cannot be opened is.
    if (!fi.exists())
        return false;
    QFile f(path_);
    return !fi.isFile() || !f.open(QIODevice::ReadOnly);
}

namespace {

// The lines of a section (without its heading), read afresh; nullopt when the file or the
// section is missing.
std::optional<QStringList> sectionLines(const QString& path, const QString& section)
{
    const auto p = load(path);
    if (!p)
        return std::nullopt;
    const auto range = findSection(p->lines, section);
    if (!range)
        return std::nullopt;
    return p->lines.mid(range->first, range->second - range->first);
}

} // namespace

bool IniFile::sectionExists(const QString& section) const
{
    const auto p = load(path_);
    return p && findSection(p->lines, section).has_value();
}

std::optional<QStringList> IniFile::readSectionValues(const QString& section) const
{
    const auto lines = sectionLines(path_, section);
    if (!lines)
        return std::nullopt;
    QStringList keys;
    QStringList values;
    QStringList out;
    for (const QString& line : *lines) {
        const auto k = keyOf(line);
        if (!k)
            continue;
        QString v = valueOf(line);
        // A repeated key reports the first value again, so a=1 followed by a=2 gives a=1 twice.
        // This matches readValue, which stops at the first match.
        for (int j = 0; j < keys.size(); ++j) {
            if (same(keys[j], *k)) {
                v = values[j];
                break;
            }
        }
        keys << *k;
        values << v;
        out << *k + QLatin1Char('=') + v;
    }
    return out;
}

std::optional<QString> IniFile::readValue(const QString& section, const QString& key) const
{
    const auto lines = sectionLines(path_, section);
    if (!lines)
        return std::nullopt;
    for (const QString& line : *lines) {
        const auto k = keyOf(line);
        if (k && same(*k, key.trimmed()))
            return valueOf(line);
    }
    return std::nullopt;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const
{
    return readValue(section, key).value_or(def);
}

bool IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    if (section.trimmed().isEmpty() || key.trimmed().isEmpty())
        return false;
    Parsed p;
    // A missing file starts from no lines and is created.
    if (exists()) {
        // a file that cannot be read is never rewritten from nothing
        auto loaded = load(path_);
        if (!loaded)
            return false;
        p = std::move(*loaded);
        // a read-only file stays as it is, also for a user whom the system would let write it
        if (::access(QFile::encodeName(path_).constData(), W_OK) != 0
            || !(QFile::permissions(path_) & QFileDevice::WriteOwner))
            return false;
    }
    // The value is written as given, without quotes, so a value wrapped in matching quotes reads
    // back without them.
    const QString newLine = key.trimmed() + QLatin1Char('=') + value;
    const auto range = findSection(p.lines, section);
    if (!range) {
        // A new section goes at the end, after a blank separator line unless the file already ends
        // with a blank line.
        if (!p.lines.isEmpty() && !p.lines.last().trimmed().isEmpty())
            p.lines << QString();
        p.lines << QLatin1Char('[') + section.trimmed() + QLatin1Char(']') << newLine;
    } else {
        bool done = false;
        for (int i = range->first; i < range->second && !done; ++i) {
            const auto k = keyOf(p.lines[i]);
            // Only the first occurrence of the key is replaced.
            if (k && same(*k, key.trimmed())) {
                p.lines[i] = newLine;
                done = true;
            }
        }
        if (!done) {
            // after the section's last non-blank line
            int at = range->second;
            // Blank lines before the next heading stay below the new entry, so a body of k=1,
            // blank, blank becomes k=1, new line, blank, blank.
            while (at > range->first && p.lines[at - 1].trimmed().isEmpty())
                --at;
            p.lines.insert(at, newLine);
        }
    }
    QString text = p.lines.join(p.eol);
    // A new file always gets a final line ending, while an existing one keeps whatever it had.
    if (p.endsWithEol || !exists())
        text += p.eol;

    QSaveFile f(path_);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = text.toUtf8();
    if (f.write(bytes) != bytes.size()) {
        // A short write discards the temporary file and leaves the old file untouched.
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

} // namespace platform
