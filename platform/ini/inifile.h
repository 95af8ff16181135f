#pragma once
#include <QString>
#include <QStringList>
#include <optional>

namespace platform {

// A configuration file with the behaviour of the Windows profile routines:
// - section and key names match without regard to case; the first matching section and the first
//   matching key count;
// - values are read with surrounding blanks (and one pair of surrounding quotes) removed;
// - lines starting with ";" are comments;
// - the file is read afresh on every call, so edits made while the program runs are seen;
// - every write goes to disk at once (written whole, synced, then put in place).
// A file that is missing or cannot be read behaves as an empty file for reads.
class IniFile {
public:
    explicit IniFile(QString path) : path_(std::move(path)) {}

    const QString& path() const { return path_; }
    bool exists() const;
    // The file exists but cannot be read.
    bool unreadable() const;

    bool sectionExists(const QString& section) const;
    // The section's key lines as name=value in file order (a key listed twice carries its first
    // value each time); nullopt when the section is missing.
    std::optional<QStringList> readSectionValues(const QString& section) const;
    // The key's value; nullopt when the section or the key is missing.
    std::optional<QString> readValue(const QString& section, const QString& key) const;
    QString readString(const QString& section, const QString& key, const QString& def) const;

    // Replaces the key's value, or adds the key at the end of its section, or adds the section
    // at the end of the file; creates the file when missing. False when the file could not be
    // written (nothing is changed then).
    bool writeString(const QString& section, const QString& key, const QString& value);

private:
    QString path_;
};

} // namespace platform
