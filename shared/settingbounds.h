#pragma once
// The whole-number settings of Kestrel's and Plover's configuration files, each with its default and
// the values it may take, in one table: both programs' settings readers and the connection sections
// read them through BoundedSetting, so a value out of bounds is never taken without a word.
#include "platform/db/connection.h"

#include <QString>

#include <optional>
#include <span>

class TLog;

struct TSettingBounds {
    const char* key;
    int def;                  // a missing key, or a text that is not a number
    int min;
    int max;
    const char* unit;         // "s", "ms" or empty
    std::span<const int> steps = {};   // when not empty: only these values, the nearest one is taken
};

namespace settingbounds {

inline constexpr int kBaudRates[] = {1200, 9600, 19200, 38400, 57600, 115200};

// Both programs' [DBServerConnection] (and Kestrel's [DBLocalConnection]). The default is the
// program's own connection setting (BoundedSetting with a default). The upper bounds keep a hung
// server from holding either program longer; a connection applies them too.
inline constexpr TSettingBounds ConnectTimeout{"ConnectTimeout", 60, 1, platform::ConnectionParams::kMaxConnectTimeout, "s"};
inline constexpr TSettingBounds ReadTimeout{"ReadTimeout", 5, 1, platform::ConnectionParams::kMaxIoTimeout, "s"};
inline constexpr TSettingBounds WriteTimeout{"WriteTimeout", 5, 1, platform::ConnectionParams::kMaxIoTimeout, "s"};

// Kestrel's [Installation]
inline constexpr TSettingBounds KestrelLogLevel{"LogLevel", 0, 0, 4, ""};
inline constexpr TSettingBounds TimerInterval{"timerInterval", 998, 950, 1050, "ms"};
inline constexpr TSettingBounds SoMsgPollInterval{"SoMsgPollInterval", 670, 300, 10000, "ms"};
inline constexpr TSettingBounds NoiseLength{"NoiseLength", 2, 1, 3, ""};
// The admin menu's value and the start-up window's wait (which reads the key with default 5).
inline constexpr TSettingBounds KestrelNetworkConnectDelay{"NetworkConnectDelay", 2, 1, 10, "s"};
inline constexpr TSettingBounds KestrelStartupNetworkDelay{"NetworkConnectDelay", 5, 1, 10, "s"};
// Kestrel's [CommPort]
inline constexpr TSettingBounds Baudrate{"Baudrate", 9600, 1200, 115200, "", kBaudRates};

// Plover's [Installation]
inline constexpr TSettingBounds PloverLogLevel{"LogLevel", 1, 0, 4, ""};
inline constexpr TSettingBounds CountDownInterval{"CountDownInterval", 998, 901, 1099, "ms"};
inline constexpr TSettingBounds ProMsgPollInterval{"ProMsgPollInterval", 760, 300, 10000, "ms"};
inline constexpr TSettingBounds PloverNetworkConnectDelay{"NetworkConnectDelay", 10, 1, 20, "s"};

} // namespace settingbounds

// The value a setting's text gives. A missing key gives the default. A number outside the bounds
// takes the nearest bound (with steps: the nearest step); a text that is not a number (a comment
// after it included) keeps the default. Whenever the value used is not the one written, the log
// says so at level 0, naming the setting, the text and the value used.
struct TBoundedValue {
    int value;
    QString warning;   // what the log is told; empty when the value written is used
};
TBoundedValue BoundSetting(const TSettingBounds& bounds, const std::optional<QString>& text, int def);
int BoundedSetting(const TSettingBounds& bounds, const std::optional<QString>& text, TLog& log);
int BoundedSetting(const TSettingBounds& bounds, const std::optional<QString>& text, int def, TLog& log);
