/*
 * Checks that the user name comes from USERNAME before USER, and that the computer name comes from
 * COMPUTERNAME or else the host name; EnvVar changes one variable for a scope and puts it back
 * afterwards.
 */
#include "tests/support/printers.h"
#include "platform/os/environment.h"

#include <QSysInfo>
#include <gtest/gtest.h>

namespace {
// Sets or clears an environment variable for a scope.
class EnvVar {
public:
    // had_ is read before the change so the destructor can tell a variable that was unset from one
    // that held an empty value.
    EnvVar(const char* name, const char* value) : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name))
    {
        if (value)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
    ~EnvVar()
    {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};
} // namespace

TEST(Environment, UserAndComputerNamesFallBack)
{
    {
        EnvVar u("USERNAME", "race officer"), v("USER", "pro"), c("COMPUTERNAME", "KESTREL-PC");
        EXPECT_EQ(platform::UserName(), "race officer");
        EXPECT_EQ(platform::ComputerName(), "KESTREL-PC");
    }
    {
        // The first block's EnvVars were destroyed at its closing brace, so this block starts from
        // the restored environment.
        EnvVar u("USERNAME", nullptr), v("USER", "pro"), c("COMPUTERNAME", nullptr);
        EXPECT_EQ(platform::UserName(), "pro");
        EXPECT_EQ(platform::ComputerName(), QSysInfo::machineHostName());
    }
}
