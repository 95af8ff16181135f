#pragma once
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

class TLog;
struct TSettingBounds;

// Configuration routines over an INI file (first argument: its path). Each call opens the file
// afresh, so edits made while the program runs are seen by the next read. Sections and keys match
// without regard to case. Missing file: every read gives its default; section reads give false.

// The file has the section.
bool IniSectionExists(const QString& iniFile, const QString& section);
// False when the section is missing; otherwise `list` is cleared and filled with the section's
// name=value lines in file order, and the result tells whether it holds any line.
bool IniReadSection(const QString& iniFile, const QString& section, QStringList& list);
// value := def; when section and key are both non-empty and the section exists, value := the key's
// text (def when absent) cut at the first ";" and trimmed. False only when the section is missing.
bool IniReadString(const QString& iniFile, const QString& section, const QString& key,
                   const QString& def, QString& value);
// Like IniReadString for a whole number (decimal, or hexadecimal after "$" or "0x"), read as it
// stands (no comment cut): a text that is not a number gives def.
bool IniReadInteger(const QString& iniFile, const QString& section, const QString& key, int def, int& value);
// value := def; when the section exists, the key read as a whole number: 0 false, any other true
// (not a number: def). False only when the section is missing.
bool IniReadBool(const QString& iniFile, const QString& section, const QString& key, bool def, bool& value);
// Writes the value, durable at once; false on any error (the setting is then not stored).
bool IniWriteString(const QString& iniFile, const QString& section, const QString& key, const QString& value);

// Helpers the routines share with callers that read lists.
// The text before the first ";", trimmed.
QString IniCutComment(const QString& value);
// A whole number as the configuration files write it; false when the text is not one.
bool IniParseInteger(const QString& text, int& value);

// A program's configuration file: the routines above on one file name (each call opens the file
// afresh). Kestrel's and Plover's settings are built on it; Plover changes two of the routines.
class TIniSettingsFile {
public:
    explicit TIniSettingsFile(QString iniFileName) : iniFileName_(std::move(iniFileName)) {}
    virtual ~TIniSettingsFile() = default;

    const QString& IniFileName() const { return iniFileName_; }
    void SetIniFileName(const QString& path) { iniFileName_ = path; }

    bool IniSectionExists(const QString& section) const;
    virtual bool IniReadSection(const QString& section, QStringList& list) const;
    bool IniReadString(const QString& section, const QString& key, const QString& def, QString& value) const;
    bool IniReadInteger(const QString& section, const QString& key, int def, int& value) const;
    // A whole-number setting of the bounds table read from the section (shared/settingbounds.h):
    // out of bounds the nearest bound, not a number the default, either logged.
    int IniReadBounded(const QString& section, const TSettingBounds& bounds, TLog& log) const;
    virtual bool IniReadBool(const QString& section, const QString& key, bool def, bool& value) const;
    bool IniWriteString(const QString& section, const QString& key, const QString& value) const;

protected:
    // The file exists but cannot be read.
    bool IniFileUnreadable() const;
    // IniReadSection, then every value cut at its first ";" and trimmed; IniReadSection's result.
    bool ReadSectionCuttingComments(const QString& section, QStringList& list) const;

private:
    QString iniFileName_;
};
