#include "tests/support/printers.h"
#include "shared/settingbounds.h"

#include <gtest/gtest.h>

namespace sb = settingbounds;

// Every whole-number setting goes through the one table: out of bounds the nearest bound, a text
// that is not a number the default, and each time a line that names the setting, what was
// written and the value used. A value within the bounds is taken without a word.
TEST(SettingBounds, NearestBoundOrDefaultAndAlwaysSaid)
{
    const struct {
        const TSettingBounds& bounds;
        std::optional<QString> text;
        int used;
        const char* warning;   // empty: none
    } cases[] = {
        // the values found taken without a word
        {sb::PloverNetworkConnectDelay, "9999", 20, "*** NetworkConnectDelay=9999 is not a number of seconds from 1 to 20: 20 s is used"},
        {sb::SoMsgPollInterval, "-5", 300, "*** SoMsgPollInterval=-5 is not a number of milliseconds from 300 to 10000: 300 ms is used"},
        {sb::Baudrate, "abc", 9600, "*** Baudrate=abc is not one of 1200, 9600, 19200, 38400, 57600, 115200: 9600 is used"},
        {sb::ProMsgPollInterval, "0", 300, "*** ProMsgPollInterval=0 is not a number of milliseconds from 300 to 10000: 300 ms is used"},
        {sb::KestrelLogLevel, "-5", 0, "*** LogLevel=-5 is not a number from 0 to 4: 0 is used"},
        {sb::PloverLogLevel, "-5", 0, "*** LogLevel=-5 is not a number from 0 to 4: 0 is used"},
        // the upper bounds, and a comment after a number makes it no number
        {sb::KestrelLogLevel, "7", 4, "LogLevel=7 is not a number from 0 to 4: 4 is used"},
        {sb::PloverLogLevel, "4 ; verbose", 1, "LogLevel=4 ; verbose is not a number from 0 to 4: 1 is used"},
        {sb::ConnectTimeout, "2147483647", 60, "ConnectTimeout=2147483647 is not a number of seconds from 1 to 60: 60 s is used"},
        // a number too large (or too far below zero) for a whole-number setting is still a number
        {sb::WriteTimeout, "99999999999999999999", 30, "WriteTimeout=99999999999999999999 is not a number of seconds from 1 to 30: 30 s is used"},
        {sb::ReadTimeout, "-99999999999999999999", 1, "ReadTimeout=-99999999999999999999 is not a number of seconds from 1 to 30: 1 s is used"},
        {sb::ProMsgPollInterval, "+4294967296", 10000, "ProMsgPollInterval=+4294967296 is not a number of milliseconds from 300 to 10000: 10000 ms is used"},
        {sb::WriteTimeout, "99999999999999999999 s", 5, "WriteTimeout=99999999999999999999 s is not a number of seconds from 1 to 30: 5 s is used"},
        {sb::KestrelStartupNetworkDelay, "0", 1, "NetworkConnectDelay=0 is not a number of seconds from 1 to 10: 1 s is used"},
        {sb::CountDownInterval, "1100", 1099, "CountDownInterval=1100 is not a number of milliseconds from 901 to 1099: 1099 ms is used"},
        {sb::NoiseLength, "9", 3, "NoiseLength=9 is not a number from 1 to 3: 3 is used"},
        // a rate between the box's rates: the nearest one
        {sb::Baudrate, "50000", 57600, "Baudrate=50000 is not one of 1200, 9600, 19200, 38400, 57600, 115200: 57600 is used"},
        // within bounds, at the bounds, or no key: nothing said
        {sb::PloverNetworkConnectDelay, "20", 20, ""},
        {sb::SoMsgPollInterval, " 300 ", 300, ""},
        {sb::ProMsgPollInterval, "10000", 10000, ""},
        {sb::Baudrate, "115200", 115200, ""},
        {sb::KestrelLogLevel, std::nullopt, 0, ""},
        {sb::PloverLogLevel, std::nullopt, 1, ""},
        {sb::TimerInterval, std::nullopt, 998, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.bounds.key) + "=" + c.text.value_or("(none)").toStdString());
        const TBoundedValue v = BoundSetting(c.bounds, c.text, c.bounds.def);
        EXPECT_EQ(v.value, c.used);
        if (*c.warning)
            EXPECT_TRUE(v.warning.contains(QString::fromUtf8(c.warning))) << v.warning.toStdString();
        else
            EXPECT_TRUE(v.warning.isEmpty()) << v.warning.toStdString();
    }
    // Each default lies within its own bounds.
    for (const TSettingBounds* b : {&sb::ConnectTimeout, &sb::ReadTimeout, &sb::WriteTimeout, &sb::KestrelLogLevel,
                                    &sb::TimerInterval, &sb::SoMsgPollInterval, &sb::NoiseLength,
                                    &sb::KestrelNetworkConnectDelay, &sb::KestrelStartupNetworkDelay, &sb::Baudrate,
                                    &sb::PloverLogLevel, &sb::CountDownInterval, &sb::ProMsgPollInterval,
                                    &sb::PloverNetworkConnectDelay}) {
        SCOPED_TRACE(b->key);
        EXPECT_TRUE(BoundSetting(*b, QString::number(b->def), b->def).warning.isEmpty());
    }
}
