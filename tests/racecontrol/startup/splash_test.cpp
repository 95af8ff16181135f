// The start-up window: connection fall-back, the network wait, the message-table clean-up.
#include "racecontrol/splash.h"
#include "tests/racecontrol/startup/startupfixture.h"
#include "tests/support/widgetlookup.h"

#include "platform/ui/buttons.h"
#include "platform/timer/uitimer.h"
#include "platform/ui/widgets.h"
#include "shared/timeutils.h"

#include <QFile>
#include <QLabel>
#include <QRegularExpression>

using namespace startuptest;

namespace {

class SplashTest : public StartupFixture {
protected:
    // Attempts are run without pauses, so ConnectToDB returns as soon as it has tried.
    std::unique_ptr<TSplash> makeSplash()
    {
        auto s = std::make_unique<TSplash>(*dm1);
        s->Pause = TPause::None();
        return s;
    }
    static platform::TButton& exitButton(TSplash& s) { return testsupport::Child<platform::TButton>(s, "BtnExit"); }
    // Runs attempts as the timer would, until connected or fatal (at most three runs).
    int runAttempts(TSplash& s)
    {
        int runs = 0;
        while (runs < 3 && !s.isOK() && exitButton(s).isHidden()) {
            s.ConnectToDB();
            ++runs;
        }
        return runs;
    }
};

struct FallbackCase {
    const char* name;
    enum Server { Good, Dead, EmptyPassword, Missing } server;
    // The remaining fields give the setup and the expected outcome. localTried says whether the
    // log shows the local section being loaded.
    bool local;            // a good [DBLocalConnection]
    bool iniFile;          // the configuration file exists
    int runs;              // attempts run
    bool connected;
    const char* fatal;     // text of the fatal result, empty when none
    bool localTried;
};

} // namespace

TEST_F(SplashTest, ConnectionFallBack)
{
    REQUIRE_TEST_SERVER();
    // For example, in "dead server, good local" the first run fails on the server section and the
    // second loads [DBLocalConnection] and connects. An empty password is fatal on the first run,
    // and the local section is never tried.
    const FallbackCase cases[] = {
        {"server section connects", FallbackCase::Good, false, true, 1, true, "", false},
        {"dead server, good local", FallbackCase::Dead, true, true, 2, true, "", true},
        {"dead server, no local", FallbackCase::Dead, false, true, 2, false,
         "*** FATAL ERROR: Cannot find/connect to params in INI [DBServerConnection] ***", true},
        {"empty password is fatal at once", FallbackCase::EmptyPassword, true, true, 1, false,
         "FATAL ERROR: invalid INI DB params", false},
        {"no server section", FallbackCase::Missing, true, true, 1, false,
         "Cannot find/connect to params in INI [DBServerConnection]", false},
        {"no configuration file", FallbackCase::Missing, false, false, 1, false,
         "Cannot find/connect to params in INI [DBServerConnection]", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString ini = "[Installation]\nNetworkConnectDelay=1\n";
        switch (c.server) {
        case FallbackCase::Good: ini += goodSection(); break;
        case FallbackCase::Dead: ini += deadSection(); break;
        // Only the password value is blanked; the rest of the good section is kept.
        case FallbackCase::EmptyPassword: ini += QString(goodSection()).replace(QRegularExpression("Password=[^\n]*"), "Password="); break;
        case FallbackCase::Missing: break;
        }
        if (c.local)
            ini += goodSection("DBLocalConnection");
        dialogs.clear();
        // A null pointer writes no file. This case relies on the previous case's file having been
        // removed below.
        createDM1(c.iniFile ? &ini : nullptr);
        auto splash = makeSplash();
        EXPECT_EQ(runAttempts(*splash), c.runs);
        EXPECT_EQ(splash->isOK(), c.connected);
        // Tag is 1 and ConnectType is 1 when connected; otherwise they are -1 and 0.
        EXPECT_EQ(splash->Tag, c.connected ? 1 : -1);
        EXPECT_EQ(splash->ConnectType, c.connected ? 1 : 0);
        EXPECT_EQ(dm1->DBConnections.DB2.isConnected(), c.connected);
        EXPECT_EQ(!exitButton(*splash).isHidden(), !c.connected);
        const QString log = logText();
        EXPECT_EQ(log.contains("TRY Loading [DBLocalConnection] settings from INI File:"), c.localTried);
        if (*c.fatal) {
            const QString status = testsupport::Child<QLabel>(*splash, "LblDBStatus").text();
            EXPECT_TRUE(status.contains(c.fatal)) << status.toStdString();
            EXPECT_TRUE(log.contains(c.fatal));
        }
        if (c.connected) {
            EXPECT_FALSE(dm1->slActiveConnSettings.isEmpty());
            EXPECT_TRUE(dm1->slActiveConnSettings.join("\n").contains("Database=" + db->name()));
            EXPECT_TRUE(log.contains("------- KestrelMgr Startup Completed -------"));
        }
        if (!c.iniFile) {
            EXPECT_TRUE(log.contains("Please run this program using the Windows Start/Programs menu"));
            EXPECT_TRUE(log.contains("Startup PROBLEM in DM1.Create()- Install settings?"));
            EXPECT_EQ(dm1->StartUpErrors, "StartUp Errors found");
        }
        // the window closes with OK exactly when connected
        splash->Close();
        // Closing gives OK exactly when connected, and Cancel otherwise.
        EXPECT_EQ(splash->ModalResult(), c.connected ? platform::mrOk : platform::mrCancel);
        splash.reset();
        destroyDM1();
        // Removing the file and the log means the next case starts with neither, so its log checks
        // see only its own lines.
        QFile::remove(folder.file("KestrelUIconfig.ini"));
        QFile::remove(folder.file("logs/PRO-RaceControl.log"));
    }
}

TEST_F(SplashTest, NetworkConnectDelayIsClampedAndSetsTheFirstAttempt)
{
    // value in the file (empty: no key) -> delay used
    const std::pair<const char*, int> cases[] = {{"", 5}, {"0", 1}, {"-3", 1}, {"11", 10}, {"1", 1}, {"10", 10}, {"7", 7}};
    for (const auto& [value, delay] : cases) {
        SCOPED_TRACE(value);
        QString ini = "[Installation]\n";
        if (*value)
            ini += QString("NetworkConnectDelay=") + value + "\n";
        createDM1(ini);   // no server section: the first attempt ends fatal at once
        auto splash = makeSplash();
        splash->DoActivate();
        ASSERT_TRUE(splash->SplashTimer->Enabled());
        // The bar's maximum is the delay plus one, for example 8 for a delay of 7.
        EXPECT_EQ(testsupport::Child<platform::TProgressBar>(*splash, "ProgressBarDBConnect").Max(), delay + 1);
        // the first attempt runs at tick delay + 1 (500 ms each)
        for (int t = 1; t <= delay; ++t)
            splash->SplashTimer->Tick();
        // After exactly delay ticks nothing has been tried yet. The next tick runs the first
        // attempt, which is fatal because there is no server section: it shows Exit and stops the
        // timer.
        EXPECT_TRUE(exitButton(*splash).isHidden());
        splash->SplashTimer->Tick();
        EXPECT_FALSE(exitButton(*splash).isHidden());
        EXPECT_FALSE(splash->SplashTimer->Enabled());
        splash.reset();
        destroyDM1();
    }
}

TEST_F(SplashTest, ConnectingDeletesMessagesStampedBeforeTheStartOfYesterday)
{
    REQUIRE_TEST_SERVER();
    createDM1("[Installation]\n" + goodSection());
    // The boundary is yesterday at 00:00. Message 71, one second before it, is deleted, while 72
    // at the boundary, 73 one second after and 74 stamped now are kept.
    const QDateTime boundary(TodayDate().addDays(-1), QTime(0, 0));
    db->exec(QString("INSERT INTO pro_info (uiMsgID, uiLastUpdated) VALUES (71, '%1'), (72, '%2'), (73, '%3'), (74, NOW())")
                 .arg(SQLDateTime(boundary.addSecs(-1)), SQLDateTime(boundary), SQLDateTime(boundary.addSecs(1))));
    auto splash = makeSplash();
    splash->ConnectToDB();
    ASSERT_TRUE(splash->isOK());
    EXPECT_EQ(db->query("SELECT uiMsgID FROM pro_info ORDER BY uiMsgID"),
              (testsupport::TestDatabase::Rows{{"72"}, {"73"}, {"74"}}));
}

TEST_F(SplashTest, ExitButtonClosesWithCancel)
{
    createDM1(QString("[Installation]\n"));
    auto splash = makeSplash();
    // With no server section the first attempt is fatal, which shows the Exit button.
    splash->ConnectToDB();   // no section: fatal
    ASSERT_FALSE(exitButton(*splash).isHidden());
    splash->Show();
    exitButton(*splash).Click();
    // Exit closes with the failure values: Tag -1 and Cancel.
    EXPECT_EQ(splash->Tag, -1);
    EXPECT_EQ(splash->ModalResult(), platform::mrCancel);
}
