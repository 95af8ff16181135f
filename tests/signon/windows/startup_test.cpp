// Plover's start-up: the start-up window's attempts and questions, its wait, the front window's
// Tag, the clean-up of old message rows, the composition root and the exit code.
#include "tests/support/plover/ploverfixture.h"

#include "platform/ui/application.h"
#include "platform/ui/buttons.h"
#include "platform/timer/uitimer.h"
#include "platform/ui/widgets.h"
#include "shared/ui/confirm.h"
#include "signon/core/startupport.h"
#include "tests/support/fakeclock.h"
#include "tests/support/widgetlookup.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>

using namespace plovertest;
using namespace plover;

namespace {

// The start-up window while it is shown.
const TSplash* shownSplash()
{
    // Scans every top-level widget and returns the first visible TSplash, or nullptr once none is
    // shown, so a question box checks the wait's timer only while the start-up window is up.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (const auto* splash = qobject_cast<const TSplash*>(w); splash && splash->isVisible())
            return splash;
    return nullptr;
}

// A connector that fails a given number of times, then connects.
struct FakePort final : TStartUpPort {
    // failures is the number of StartUpDB calls that fail before one connects, and calls counts
    // every attempt. With failures 2, calls 1 and 2 fail and call 3 connects, leaving calls at 3.
    int failures = 0;
    bool messageLinkOpens = true;
    int calls = 0;
    // Stands for the race data connection: set only by a successful StartUpDB and cleared by
    // CloseRaceData, so after a failed start it must read false.
    bool db1 = false;
    // Holds each cut-off DELETE_SoMsgs was given; the tests count them to see whether old messages
    // were cleaned.
    std::vector<QDateTime> deletes;

    QStringList CloseOpenConnections() override { return {}; }
    bool StartUpDB(const QStringList&, QString& msg) override
    {
        // Pre-increment counts the attempt being made before the comparison.
        if (++calls <= failures) {
            msg = " Error is:Can't connect to server on '127.0.0.1' (111)";
            return false;
        }
        db1 = true;
        msg = "Connected OK to 127.0.0.1";
        return true;
    }
    bool RaceDataConnected() const override { return db1; }
    void CloseRaceData() override { db1 = false; }
    // The link is open only while race data is connected; clearing messageLinkOpens makes the
    // message link fail on its own.
    bool MessageConnectionOpen() const override { return db1 && messageLinkOpens; }
    bool DELETE_SoMsgs(const QDateTime& before) override
    {
        deletes.push_back(before);
        return true;
    }
    // On success, the front window's caption is expected to be this prefix followed by the server
    // name that start-up passes in.
    QString SetAppTitle(const QString& s) const override { return "Connected to " + s; }
};

class StartupTest : public PloverFixture {
protected:
    // The start-up window runs as the timer would drive it; EXIT is pressed when it is offered.
    void driveSplash(int ticks)
    {
        // The handler receives the start-up window when it is shown. It ticks the window's timer
        // by hand, reads which button is visible and the status text, presses EXIT when offered
        // and returns the window's modal result. The tests call this before answerQuestions,
        // matching the order in which the windows appear.
        dialogs.onForm([this, ticks](QWidget& w) {
            auto& s = static_cast<TSplash&>(w);
            for (int i = 0; i < ticks; ++i)
                s.SplashTimer->Tick();
            exitOffered = !testsupport::Child<platform::TButton>(s, "BtnExit").isHidden();
            continueOffered = !testsupport::Child<platform::TButton>(s, "BtnContinue").isHidden();
            status = testsupport::Child<QLabel>(s, "LblDBStatus").text();
            if (exitOffered)
                testsupport::Child<platform::TButton>(s, "BtnExit").click();
            return s.ModalResult();
        });
    }
    // The answers to "try again?", in order; each records whether the wait's timer was running.
    void answerQuestions(const std::vector<bool>& answers)
    {
        // One handler per answer, used in order for the questions raised while the timer ticks;
        // yes returns mrOk and no returns mrCancel.
        for (bool yes : answers)
            dialogs.onForm([this, yes](QWidget& w) {
                questions << static_cast<TProConfirm&>(w).Msg;
                const TSplash* splash = shownSplash();
                // ORed over every question, so the timer running behind any one of them fails the
                // test.
                timerRanDuringQuestion = timerRanDuringQuestion || (splash && splash->SplashTimer->Enabled());
                return yes ? platform::mrOk : platform::mrCancel;
            });
    }

    // The handlers set these fields. exitOffered, continueOffered and status are overwritten by
    // each run of driveSplash, while the test resets the other two.
    bool exitOffered = false;
    bool continueOffered = false;
    bool timerRanDuringQuestion = false;
    QString status;
    QStringList questions;
};

} // namespace

TEST_F(StartupTest, AttemptsAndQuestions)
{
    struct Case {
        int failures;
        std::vector<bool> answers;
        int attempts;
        int questionsAsked;
        bool continues;
    };
    // Columns are failures, answers, attempts, questions and continues. At most four attempts and
    // three questions happen: with 4 failures the fourth attempt fails and only EXIT is offered.
    // With 2 failures and a first answer of no, one attempt is made even though a third would have
    // connected.
    const Case cases[] = {
        {0, {}, 1, 0, true},
        {1, {true}, 2, 1, true},
        {2, {true, true}, 3, 2, true},
        {3, {true, true, true}, 4, 3, true},
        {4, {true, true, true}, 4, 3, false},   // after the fourth failure no question, only EXIT
        {5, {true, true, true}, 4, 3, false},
        {2, {false}, 1, 1, false},
        {3, {true, false}, 2, 2, false},
    };
    // A three-second wait: driveSplash's three ticks reach the first attempt on the last tick. The
    // test drives no further ticks, so each case's retries come without them.
    const QString ini = "[Installation]\nNetworkConnectDelay=3\n[DBServerConnection]\nDatabase=racescoring\n"
                        "HostName=127.0.0.1\nUser_Name=u\nPassword=p\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.failures << " failures, " << c.answers.size() << " answers");
        // Each case builds a fresh application and tears it down at the end, so no window or
        // setting carries over.
        createApp(ini);
        dialogs.clear();
        questions.clear();
        timerRanDuringQuestion = false;
        FakePort port;
        port.failures = c.failures;
        driveSplash(3);
        answerQuestions(c.answers);
        // Returns the front window's Tag: 1 when start-up continues, -1 after EXIT.
        const int tag = app->StartUp(port);
        EXPECT_EQ(port.calls, c.attempts);
        EXPECT_EQ(questions.size(), c.questionsAsked);
        for (const QString& q : questions)
            EXPECT_EQ(q, "Problem connecting to database - try again?");
        // The wait's timer must be off while any question is open.
        EXPECT_FALSE(timerRanDuringQuestion);
        EXPECT_EQ(continueOffered, c.continues);
        EXPECT_EQ(exitOffered, !c.continues);
        EXPECT_EQ(tag, c.continues ? 1 : -1);
        EXPECT_EQ(app->soMain().Tag, tag);
        // Without a connection the caption stays the program's own name instead of the port's
        // title.
        EXPECT_EQ(app->soMain().Caption(), c.continues ? "Connected to TWC Server" : "Vudu Zu Davodid");
        // a failed start leaves no race data connection behind
        EXPECT_EQ(port.db1, c.continues);
        // Exactly one clean-up of old messages happens on success, and none when start-up ends at
        // EXIT.
        EXPECT_EQ(port.deletes.size(), c.continues ? 1u : 0u);
        app.reset();
    }
}

TEST_F(StartupTest, TheWaitStartsOnceAndLastsTheConfiguredSeconds)
{
    // Each configured text is paired with the seconds waited. Values clamp to 1..20 and an empty
    // value gives 10, so 0 and -2 wait one second and 21 waits twenty.
    const std::pair<const char*, int> cases[] = {{"1", 1}, {"20", 20}, {"0", 1}, {"21", 20}, {"-2", 1}, {"", 10}};
    for (const auto& [value, seconds] : cases) {
        SCOPED_TRACE(value);
        createApp(QStringLiteral("[Installation]\nNetworkConnectDelay=%1\n[DBServerConnection]\nHostName=x\n").arg(value));
        FakePort port;
        TSplash splash(app->dm1().Settings, port);
        // No real pauses, so the attempt runs as soon as the wait ends.
        splash.Pause = TPause::None();
        // Starts the wait; with 20 seconds, ticks 1 to 19 make no attempt and the twentieth makes
        // the first. With one second the loop below never runs, so only one activation happens.
        splash.DoActivate();
        for (int i = 1; i < seconds; ++i) {
            splash.SplashTimer->Tick();
            // Restarting the wait here would push the attempt past the tick checked below.
            if (i == 1)
                splash.DoActivate();   // e.g. a box closing: the wait goes on, it does not start again
        }
        EXPECT_EQ(splash.Attempts, 0);
        splash.SplashTimer->Tick();
        EXPECT_EQ(splash.Attempts, 1);
        // The port connects at once, so the timer stays off after that attempt.
        EXPECT_FALSE(splash.SplashTimer->Enabled());
        app.reset();
    }
}

// The port connects but reports its message link closed: start-up still continues with 1, yet no
// old messages are deleted.
TEST_F(StartupTest, MessageLinkFailingAloneStillStartsButCleansNothing)
{
    createApp("[Installation]\nNetworkConnectDelay=1\n[DBServerConnection]\nHostName=x\nDatabase=y\n");
    FakePort port;
    port.messageLinkOpens = false;
    driveSplash(1);
    EXPECT_EQ(app->StartUp(port), 1);
    EXPECT_TRUE(port.deletes.empty());
}

TEST_F(StartupTest, AnExceptionDuringStartUpIsShownWithItsOwnText)
{
    // Every connect fails and the race-data check throws, so StartUp itself has to catch the
    // exception.
    struct ThrowingPort final : TStartUpPort {
        QStringList CloseOpenConnections() override { return {}; }
        bool StartUpDB(const QStringList&, QString&) override { return false; }
        bool RaceDataConnected() const override { throw std::runtime_error("the data folder is on a dead disk"); }
        void CloseRaceData() override {}
        bool MessageConnectionOpen() const override { return false; }
        bool DELETE_SoMsgs(const QDateTime&) override { return false; }
        QString SetAppTitle(const QString&) const override { return {}; }
    } port;
    createApp("[Installation]\nNetworkConnectDelay=1\n");
    driveSplash(1);
    // The returned 0 sets an exception apart from 1 and -1, and the text shown carries the
    // exception's own message.
    EXPECT_EQ(app->StartUp(port), 0);
    EXPECT_TRUE(dialogs.texts().join("\n").contains("the data folder is on a dead disk"));
    EXPECT_FALSE(dialogs.texts().join("\n").contains("Ooops"));
}

TEST_F(StartupTest, BadConfigurationEndsAtEXITWithItsReason)
{
    struct Case {
        const char* name;
        bool file;
        QString ini;
        const char* status;
        const char* box;   // a message box shown, empty when none
    };
    // Each case ends at EXIT with its status line; box is an empty string when no message box is
    // checked.
    const Case cases[] = {
        {"no configuration file", false, "", "*** FATAL ERROR: Cannot find INI [DBServerConnection] ***", ""},
        {"no server section", true, "[Installation]\nNetworkConnectDelay=1\n",
         "*** FATAL ERROR: Cannot find INI [DBServerConnection] ***", ""},
        {"empty password", true,
         "[Installation]\nNetworkConnectDelay=1\n[DBServerConnection]\nDatabase=d\nHostName=h\nUser_Name=u\nPassword=\n",
         "FATAL ERROR - one or more db params are empty!", "Password is empty"},
        {"too few settings", true, "[Installation]\nNetworkConnectDelay=1\n[DBServerConnection]\nHostName=h\nDatabase=d\n",
         "Problem: ApplyDBSettings called with too few INI options)", "User_Name is empty"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A null pointer means no configuration file is written at all.
        createApp(c.file ? &c.ini : nullptr);
        dialogs.clear();
        // Without a file the wait is the default ten seconds, so ten ticks reach the attempt; with
        // a file, NetworkConnectDelay=1 needs one tick.
        driveSplash(c.file ? 1 : 10);
        // No port is given, so start-up uses the application's own connections.
        const int tag = app->StartUp();
        EXPECT_EQ(tag, -1);
        EXPECT_TRUE(exitOffered);
        EXPECT_TRUE(status.contains(c.status)) << status.toStdString();
        const QString boxes = dialogs.texts().join("\n");
        if (*c.box) {
            EXPECT_TRUE(boxes.contains(c.box)) << boxes.toStdString();
        }
        const QString log = logText();
        // The missing-file lines are checked only when there is no file; every case checks the
        // no-connection line below.
        if (!c.file) {
            EXPECT_TRUE(log.contains(" ERROR: Cannot find program INI file:  "));
            EXPECT_TRUE(log.contains("Please run this program using the Windows Start/Programs menu"));
            EXPECT_TRUE(log.contains("Startup PROBLEM in DM1.Create()- Install settings?"));
        }
        EXPECT_TRUE(log.contains("** STARTUP: SplashForm ConnectType is ZERO, or unknown - no connection"));
        app.reset();
        // Both files are removed so the next case starts without this case's configuration or log
        // lines.
        QFile::remove(folder.file("Ploverconfig.ini"));
        QFile::remove(folder.file("logs/SignOn-RaceControl.log"));
    }
}

TEST_F(StartupTest, MissingDataFolderIsLoggedAndStartUpGoesOn)
{
    createApp("[Installation]\nDATADIR=nowhere\n");
    // A missing DATADIR is logged with its path resolved against the program folder.
    EXPECT_TRUE(logText().contains("[Installation] DATADIR not found  (Directory NOT EXISTS: " + folder.file("nowhere") + ")"));
    EXPECT_TRUE(logText().contains("Startup PROBLEM in DM1.Create()- Install settings?"));
    app.reset();
    createApp("[Other]\n");
    EXPECT_TRUE(logText().contains("Cannot find [Installation] DATADIR: entry in IniFile"));
    app.reset();
    // The log is removed so the check for no start-up problem below sees only this run's lines.
    QFile::remove(folder.file("logs/SignOn-RaceControl.log"));
    // The section name in capitals is still found, and DATADIR resolves inside the program folder.
    createApp("[INSTALLATION]\nDATADIR=data\n");
    EXPECT_EQ(app->dm1().DataDir, folder.file("data"));
    EXPECT_FALSE(logText().contains("Startup PROBLEM"));
}

TEST_F(StartupTest, RealStartUpCleansOldSignOnMessagesFromTheStartOfYesterday)
{
    // Skipped without the test server.
    REQUIRE_TEST_SERVER();
    // The clock stands at nine in the morning, so the cut-off is the start of the previous day.
    // The row one second before it is deleted; the row exactly at it and the one from this morning
    // stay.
    testsupport::FakeClock clock(QDateTime(QDate(2026, 6, 13), QTime(9, 0)));
    const QString ini = "[Installation]\nNetworkConnectDelay=1\n" + goodSection();
    db->exec("INSERT INTO so_info (uiMsgID, uiLastUpdated) VALUES (21, '2026-06-11 23:59:59'), "
             "(22, '2026-06-12 00:00:00'), (23, '2026-06-13 08:00:00')");
    createApp(ini);
    // Written after createApp and before StartUp, so the layout is read during start-up; the file
    // is cut off inside its third line.
    folder.write("data/register-keyboard.layout", "row\nkey A\nkey \"<---");   // cut short
    driveSplash(1);
    EXPECT_EQ(app->StartUp(), 1);
    // the unusable layout file is shown once, with its line
    const QStringList boxes = dialogs.texts().filter("Keyboard layout file not used");
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].contains(folder.file("data/register-keyboard.layout") + ": line 3:")) << boxes[0].toStdString();
    // The caption joins the product version and the server's host name.
    EXPECT_EQ(app->soMain().Caption(), "Tarnwick Race System v" + GetProductVersion() + " - Connected to TWC Server on "
                                           + db->server().host);
    EXPECT_TRUE(app->dm1().DB1.isConnected());
    EXPECT_TRUE(app->dm3().DB2.isConnected());
    EXPECT_TRUE(app->dm4().DB4.isConnected());
    EXPECT_TRUE(app->dm1().Session.HeartbeatTimer.Enabled());
    // The remaining message IDs, ordered by row ID.
    EXPECT_EQ(db->value("SELECT GROUP_CONCAT(uiMsgID ORDER BY uiID) FROM so_info"), "22,23");
    const QString log = logText();
    EXPECT_TRUE(log.contains("Database DB2 Connected OK "));
    EXPECT_TRUE(log.contains("Database DB4 Connected OK "));
    EXPECT_TRUE(log.contains("** STARTUP: SplashForm connected to TWC server OK"));
    // The password must not end any log line.
    EXPECT_FALSE(log.contains(db->server().password + "\n"));
}

TEST_F(StartupTest, UnusableKeyboardLayoutsAreShownTogetherWithFileAndLine)
{
    createApp("[Installation]\nDATADIR=data\n");
    // Each case has two layout files, where a null string removes the file and bad counts the
    // files not used. In the third case, a 100 KiB file with no line break is reported as not
    // read. The fourth case builds its register file with an explicit length so the embedded NUL
    // is kept, and it is reported as not a text file.
    struct Case {
        QString signOn, reg;       // the two files' contents (null: no file)
        int bad;                   // files not used
        QStringList says;          // what the one message names, in order
    } cases[] = {
        {QString(), QString(), 0, {}},                                       // no files: nothing shown
        {"row\nkey A\n", "row\nkey B\n", 0, {}},                              // good files
        {QString(100 * 1024, 'k'), QString(), 1, {"signon-keyboard.layout: ", "not read"}},
        {"row\nkey A width=x\n", QString::fromLatin1("row\nkey \x01\0\n", 12), 2,
         {"signon-keyboard.layout: line 2: bad setting width=x", "register-keyboard.layout: not a text file"}},
    };
    for (const Case& c : cases) {
        // The files stay between cases, so each one is written or removed every time.
        for (const auto& [name, text] : {std::pair{"data/signon-keyboard.layout", c.signOn}, {"data/register-keyboard.layout", c.reg}})
            if (text.isNull())
                QFile::remove(folder.file(name));
            else
                folder.write(name, text);
        dialogs.clear();
        // Returns one entry per unused file and shows at most one message for all of them.
        const QStringList problems = app->ReportLayoutProblems();
        EXPECT_EQ(problems.size(), c.bad);
        if (c.says.isEmpty()) {
            EXPECT_TRUE(dialogs.texts().isEmpty());
            continue;
        }
        ASSERT_EQ(dialogs.texts().size(), 1);   // one message for all of them
        // at moves forward with each part found, so the parts must appear in order; qMax keeps it
        // from going back when a part is missing and indexOf gives -1.
        int at = 0;
        for (const QString& part : c.says) {
            const int found = dialogs.texts()[0].indexOf(part, at);
            EXPECT_GE(found, 0) << part.toStdString() << " in " << dialogs.texts()[0].toStdString();
            at = qMax(at, found);
        }
    }
}

TEST_F(StartupTest, ConnectionsLeftOpenBeforeTheStartUpWindowAreReportedAndClosed)
{
    REQUIRE_TEST_SERVER();
    createApp("[Installation]\n" + goodSection());
    // All three connections are opened before the start-up window exists.
    connectAll();
    // Constructing the window warns once per open connection, in DB1, DB2, DB4 order, and closes
    // each one.
    TSplash splash(app->dm1().Settings, app->dm1());
    EXPECT_EQ(dialogs.texts(), (QStringList{"Splash.OnCreate: Warning DB1 WAS connected and should not be!",
                                            "Splash.OnCreate: Warning DB2 WAS connected and should not be!",
                                            "Splash.OnCreate: Warning DB4 WAS connected and should not be!"}));
    EXPECT_FALSE(app->dm1().DB1.isConnected());
    EXPECT_FALSE(app->dm3().DB2.isConnected());
    EXPECT_FALSE(app->dm4().DB4.isConnected());
}

TEST_F(StartupTest, LongLivedModulesInOrderAndTheDataModuleClosesTheLog)
{
    createApp("[Installation]\nLogLevel=1\n");
    // The long-lived modules must be created in exactly this order.
    EXPECT_EQ(app->CreationOrder(), (std::vector<QString>{"DM1", "DM3", "DM4", "SoMain", "SOConfirm", "SignOn"}));
    app.reset();
    // After the reset, the line before the last must be the one the data module writes when it
    // closes the log.
    const QStringList lines = logText().trimmed().split('\n');
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines[lines.size() - 2].endsWith(": Log Closed"));
}

TEST_F(StartupTest, OneCopyAtATime)
{
    // Both locks use the same name and folder; the second is refused while the first is held, and
    // the refusal does not take the lock from the first.
    platform::TInstanceLock first(kMutexName, folder.path());
    ASSERT_TRUE(first.Acquired());
    platform::TInstanceLock second(kMutexName, folder.path());
    EXPECT_FALSE(second.Acquired());
    EXPECT_TRUE(first.Acquired());   // the running copy keeps its lock
    EXPECT_EQ(kAlreadyRunning, "Vudu Zu Davodid (PlvMgr) is already running!");
}

TEST_F(StartupTest, ExitCodeOfACloseOrderedByRaceControl)
{
    createApp("[Installation]\n");
    // A normal exit returns 0 and starts nothing.
    EXPECT_EQ(FinishRun(0, "/bin/true"), 0);
    EXPECT_FALSE(logText().contains("RunOnExit"));
    // The race-control code passes through unchanged whether the program starts, fails to start or
    // is empty, and each start or failure is logged.
    EXPECT_EQ(FinishRun(kRaceControlExitCode, "/bin/true"), 15000);
    EXPECT_TRUE(logText().contains("RunOnExit: started /bin/true"));
    EXPECT_EQ(FinishRun(kRaceControlExitCode, "/no/such/program"), 15000);
    EXPECT_TRUE(logText().contains("*** RunOnExit: could not start /no/such/program"));
    // An empty program starts nothing and keeps the code. The check below holds because 15000 = 58
    // × 256 + 152 and a shell keeps only the low eight bits.
    EXPECT_EQ(FinishRun(kRaceControlExitCode, ""), 15000);
    // what the shell sees of it
    EXPECT_EQ(kRaceControlExitCode & 255, 152);
}

TEST_F(StartupTest, TheLogIsCopiedToTheShareTheConfigurationNames)
{
    REQUIRE_TEST_SERVER();
    createApp("[Installation]\n" + goodSection());
    connectAll();
    QDir().mkpath(folder.file("share"));
    LogMsg("a line for the share", 0);
    // Copies the log file to the share named in the configuration; the copy must contain the line
    // just written.
    EXPECT_TRUE(Log().CopyLogsToServer(0, false));
    EXPECT_TRUE(folder.read("share/SignOn-RaceControl.log").contains("a line for the share"));
    EXPECT_FALSE(logText().contains("no ServerSharePath"));
    // once the data module is gone, its share is no longer asked for
    app.reset();
    EXPECT_EQ(Log().ServerSharePath(), "");
}
