/*
 * Each free routine opens the INI file afresh through platform::IniFile and reads, parses or
 * writes one thing. IniReadBool goes through IniReadInteger, which parses with IniParseInteger,
 * while IniReadString and ReadSectionCuttingComments cut values at a ";" with IniCutComment.
 * TIniSettingsFile's methods pass its stored file name to the free routines, except
 * IniReadBounded, which hands the raw text (or nothing) to BoundedSetting.
 */
#include "shared/inifuncs.h"
#include "shared/settingbounds.h"

#include "platform/ini/inifile.h"

bool IniSectionExists(const QString& iniFile, const QString& section)
{
    return platform::IniFile(iniFile).sectionExists(section);
}

bool IniReadSection(const QString& iniFile, const QString& section, QStringList& list)
{
    const auto lines = platform::IniFile(iniFile).readSectionValues(section);
    if (!lines)
        return false;
    list = *lines;
    // True only when the section exists and holds at least one line.
    return !list.isEmpty();
}

QString IniCutComment(const QString& value)
{
    const int sc = value.indexOf(QLatin1Char(';'));
    return (sc < 0 ? value : value.left(sc)).trimmed();
}

bool IniParseInteger(const QString& text, int& value)
{
    const QString t = text.trimmed();
    bool ok = false;
    qlonglong v = 0;
    QString digits = t;
    bool negative = false;
    if (digits.startsWith(QLatin1Char('-')) || digits.startsWith(QLatin1Char('+'))) {
        negative = digits.front() == QLatin1Char('-');
        digits = digits.mid(1);
    }
    // After at most one sign, a second sign or a space is refused, so "+-5" and "- 5" are not
    // numbers.
    if (digits.isEmpty() || digits.front() == QLatin1Char('+') || digits.front() == QLatin1Char('-')
        || digits.front().isSpace())
        return false;
    if (digits.startsWith(QLatin1Char('$')))
        v = digits.mid(1).toLongLong(&ok, 16);
    else if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        v = digits.mid(2).toLongLong(&ok, 16);
    else
        v = digits.toLongLong(&ok, 10);
    if (!ok)
        return false;
    if (negative)
        v = -v;
    // hexadecimal values fill all 32 bits, as colour values do
    if (v > 0xFFFFFFFFLL || v < -0x80000000LL)
        return false;
    // Above the int range only a hexadecimal value is taken, wrapped into the negative range:
    // "$FFFFFFFF" is 4294967295, less 0x100000000, giving -1. A decimal "3000000000" is refused.
    if (v > 0x7FFFFFFFLL) {
        if (digits.startsWith(QLatin1Char('$')) || digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
            v -= 0x100000000LL;
        else
            return false;
    }
    value = int(v);
    return true;
}

bool IniReadString(const QString& iniFile, const QString& section, const QString& key,
                   const QString& def, QString& value)
{
    value = def;
    // With an empty section or key, value stays def. The result then only tells whether a
    // non-empty section exists.
    if (section.isEmpty() || key.isEmpty())
        return !section.isEmpty() && IniSectionExists(iniFile, section);
    const platform::IniFile ini(iniFile);
    if (!ini.sectionExists(section))
        return false;
    if (const auto v = ini.readValue(section, key))
        value = IniCutComment(*v);
    return true;
}

bool IniReadInteger(const QString& iniFile, const QString& section, const QString& key, int def, int& value)
{
    value = def;
    const platform::IniFile ini(iniFile);
    if (!ini.sectionExists(section))
        return false;
    // An absent key or a text that is not a number leaves value at def, and the call still returns
    // true because the section exists.
    if (const auto v = ini.readValue(section, key)) {
        int n = 0;
        if (IniParseInteger(*v, n))
            value = n;
    }
    return true;
}

bool IniReadBool(const QString& iniFile, const QString& section, const QString& key, bool def, bool& value)
{
    // n serves as both the default and the result, so an absent or non-numeric key leaves it at
    // def's 0 or 1.
    int n = def ? 1 : 0;
    const bool found = IniReadInteger(iniFile, section, key, n, n);
    value = found ? n != 0 : def;
    return found;
}

bool IniWriteString(const QString& iniFile, const QString& section, const QString& key, const QString& value)
{
    platform::IniFile ini(iniFile);
    return ini.writeString(section, key, value);
}

// ---- TIniSettingsFile -----------------------------------------------------------------------

bool TIniSettingsFile::IniSectionExists(const QString& section) const { return ::IniSectionExists(iniFileName_, section); }

bool TIniSettingsFile::IniReadSection(const QString& section, QStringList& list) const
{
    return ::IniReadSection(iniFileName_, section, list);
}

bool TIniSettingsFile::IniReadString(const QString& section, const QString& key, const QString& def,
                                     QString& value) const
{
    return ::IniReadString(iniFileName_, section, key, def, value);
}

bool TIniSettingsFile::IniReadInteger(const QString& section, const QString& key, int def, int& value) const
{
    return ::IniReadInteger(iniFileName_, section, key, def, value);
}

int TIniSettingsFile::IniReadBounded(const QString& section, const TSettingBounds& bounds, TLog& log) const
{
    const platform::IniFile ini(iniFileName_);
    std::optional<QString> text;
    // A missing section leaves text empty, so BoundedSetting sees it as it sees an absent key.
    if (ini.sectionExists(section))
        text = ini.readValue(section, QLatin1String(bounds.key));
    return BoundedSetting(bounds, text, log);
}

bool TIniSettingsFile::IniReadBool(const QString& section, const QString& key, bool def, bool& value) const
{
    return ::IniReadBool(iniFileName_, section, key, def, value);
}

bool TIniSettingsFile::IniWriteString(const QString& section, const QString& key, const QString& value) const
{
    return ::IniWriteString(iniFileName_, section, key, value);
}

bool TIniSettingsFile::IniFileUnreadable() const { return platform::IniFile(iniFileName_).unreadable(); }

bool TIniSettingsFile::ReadSectionCuttingComments(const QString& section, QStringList& list) const
{
    const bool result = IniReadSection(section, list);
    for (QString& line : list) {
        const int eq = line.indexOf(QLatin1Char('='));
        // Only a ";" after the "=" is cut, and lines without "=" stay as they are: "Port=3307 ;
        // club" becomes "Port=3307", with the key part left untouched.
        if (eq >= 0 && line.indexOf(QLatin1Char(';'), eq + 1) >= 0)
            line = line.left(eq + 1) + IniCutComment(line.mid(eq + 1));
    }
    // This is IniReadSection's result, unaffected by the cutting.
    return result;
}
