// The admin menu: the password that opens it (masked, empty setting keeps it closed) and that
// each item writes exactly its own key to the configuration file.
#include "platform/ui/buttons.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/inputbox.h"
#include "racecontrol/adminmenu.h"
#include "kestrelcore/settings.h"
#include "shared/appdir.h"
#include "shared/ui/confirm.h"
#include "shared/inifuncs.h"
#include "shared/log.h"
#include "tests/support/scripteddialogs.h"
#include "tests/support/tempfolder.h"
#include "tests/support/widgetlookup.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <deque>
#include <gtest/gtest.h>
#include <optional>

namespace {

// Answers input boxes from a queue (nullopt: Cancel) and keeps whether each was masked.
class InputRecorder final : public platform::DialogService {
public:
    // The constructor installs this recorder as the dialog service and the destructor puts back
    // the one it replaced, so the recorder only intercepts dialogs while it is alive.
    InputRecorder() : previous_(&platform::dialogs()) { platform::setDialogService(this); }
    ~InputRecorder() override { platform::setDialogService(previous_); }
    // Each inputQuery call takes the front entry, so a test pushes exactly one entry for each
    // input box it expects.
    std::deque<std::optional<QString>> entries;
    std::vector<bool> masked;
    QStringList captions;
    // Any other message or modal form is answered at once, without a script, so it cannot block a
    // test.
    int messageDlg(const QString&, platform::DlgType, int, const QString&) override { return platform::mrOk; }
    int showModal(QWidget&) override { return platform::mrCancel; }
    // The caption, prompt and mask flag are recorded before the entry is used, so a cancelled box
    // is recorded too; on Cancel, value is left untouched and false is returned.
    bool inputQuery(const QString& caption, const QString& prompt, QString& value, bool m) override
    {
        captions << caption + "/" + prompt;
        masked.push_back(m);
        const auto e = entries.front();
        entries.pop_front();
        if (!e)
            return false;
        value = *e;
        return true;
    }

private:
    platform::DialogService* previous_;
};

// The fixture answers the menu's questions.
class AdminMenuTest : public ::testing::Test, public TAdminMenu::Questions {
protected:
    // Points the program folder at the temporary folder and writes a known [Installation] section,
    // which EachItemWritesExactlyItsKey compares against line by line.
    void SetUp() override
    {
        SetAppDir(folder.path());
        Log().ResetFileName();
        folder.write("KestrelUIconfig.ini",
                     "[Installation]\nMenuPassword=Secret ; the administrator's\nDisableHardware=0\nNoiseLength=2\n"
                     "SoMsgPollInterval=670\nLogLevel=1\nNetworkConnectDelay=2\nDeleteNullRowsOnAbandonRace=0\n"
                     "DeleteNullRowsBeforeScoring=1\n");
        // The settings object reads the file written above; later writes to the file only reach
        // the menu after another ApplyInstallSettings.
        settings.ApplyInstallSettings();
        // Opening the popup is replaced by a counter, so a test can check that the menu opened
        // without showing it.
        menu.ExecMenu = [this](const QPoint&) { ++opened; };
    }
    // Returns the raw key=value lines of [Installation], so a test can compare whole lines before
    // and after an action.
    QStringList installation()
    {
        QStringList lines;
        IniReadSection(settings.IniFileName(), "Installation", lines);
        return lines;
    }
    // Queues the answer for the next modal form of the scripted dialogs: mrOk for yes, mrCancel
    // for no.
    void confirm(bool yes)
    {
        dialogs.onForm([yes](QWidget&) { return yes ? platform::mrOk : platform::mrCancel; });
    }

    testsupport::TempProgramFolder folder;
    TKestrelSettings settings{folder.file("KestrelUIconfig.ini")};
    QWidget owner;
    TAdminMenu menu{settings, *this, &owner};
    int signOnState = 0;
    int valueToGive = 0;
    bool valueOK = true;

    // The sign-on state decides whether Test Lamps is refused (see the end of
    // EachItemWritesExactlyItsKey).
    int SignOnState() override { return signOnState; }
    bool AdminButtonsVisible() override { return false; }
    // Hands the menu valueToGive; returning valueOK false acts like a cancelled value prompt.
    bool AskValue(TAdminMenu::TValueRequest& r) override
    {
        r.Result = valueToGive;
        return valueOK;
    }
    testsupport::ScriptedDialogs dialogs;
    int opened = 0;
};

} // namespace

// The cases show the rules: case is ignored, length must match ("Secrets" fails), Cancel or an
// empty entry never opens, and an empty stored password keeps the menu closed whatever is typed.
TEST_F(AdminMenuTest, PasswordOpensTheMenu)
{
    struct Case {
        QString setting;
        std::optional<QString> entry;
        bool opens;
    };
    const std::vector<Case> cases = {
        {"Secret", QString("Secret"), true},
        {"Secret", QString("SECRET"), true},
        {"Secret", QString("secret"), true},
        {"Secret", QString("Secrets"), false},
        {"Secret", QString(""), false},
        {"Secret", std::nullopt, false},
        {"", QString(""), false},
        {"", QString("anything"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.setting + "/" + c.entry.value_or("<cancel>")).toStdString());
        // Writes the case's password to the file and reloads the settings, so each case starts
        // from its own setting.
        IniWriteString(settings.IniFileName(), "Installation", "MenuPassword", c.setting);
        settings.ApplyInstallSettings();
        // Created inside the loop, so each case gets a fresh queue and its own mask and caption
        // records.
        InputRecorder input;
        input.entries.push_back(c.entry);
        opened = 0;
        EXPECT_EQ(menu.FormMouseUp(QPoint(10, 10)), c.opens);
        EXPECT_EQ(opened, c.opens ? 1 : 0);
        // Exactly one input box per click, and it is masked.
        ASSERT_EQ(input.masked.size(), 1u);
        EXPECT_TRUE(input.masked[0]);
        EXPECT_EQ(input.captions.first(), "PopUp Menu/Enter Menu Password");
    }
}

TEST_F(AdminMenuTest, ThePasswordBoxIsTouchSized)
{
    // The real input box (not a scripted one): measured while it is open, then typed into.
    const QByteArray before = qgetenv("RACEDAY_NONINTERACTIVE");
    // The variable is unset and the scripted service is removed so the real touch input box opens;
    // both are restored after the click.
    qunsetenv("RACEDAY_NONINTERACTIVE");
    platform::DialogService* scripted = &platform::dialogs();
    platform::setDialogService(nullptr);
    // The button height starts at 1000 so any visible button lowers it; if no box is found, field
    // stays 0 and the height checks fail.
    int smallestButton = 1000, field = 0;
    bool hidden = false;
    // A zero-delay timer fires inside the modal box's event loop, measures the open box, then
    // types a password and accepts it.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<platform::TTouchInputBox*>(w); box && box->isVisible()) {
                for (QPushButton* b : box->findChildren<QPushButton*>())
                    if (b->isVisibleTo(box))
                        smallestButton = std::min(smallestButton, b->height());
                if (auto* edit = box->findChild<QLineEdit*>()) {
                    field = edit->height();
                    hidden = edit->echoMode() == QLineEdit::Password;
                }
                // "secret" opens the menu because the password check ignores case, as the previous
                // test shows.
                box->Edit->setText("secret");
                box->accept();
            }
        }
    });
    const bool opens = menu.FormMouseUp(QPoint(10, 10));
    platform::setDialogService(scripted);
    qputenv("RACEDAY_NONINTERACTIVE", before);
    EXPECT_TRUE(opens);
    EXPECT_EQ(opened, 1);
    EXPECT_GE(smallestButton, platform::MinTouchHeight);
    EXPECT_GE(field, platform::MinTouchHeight);
    EXPECT_TRUE(hidden);
}

// Cases share one file and run in order: "hardware on again" relies on the case before it having
// written DisableHardware=1.
TEST_F(AdminMenuTest, EachItemWritesExactlyItsKey)
{
    int pollDelay = 0, setupRuns = 0, lampTests = 0, scored = 0;
    QObject::connect(&menu, &TAdminMenu::pollIntervalChanged, [&](int v) { pollDelay = v; });
    QObject::connect(&menu, &TAdminMenu::setupRequested, [&] { ++setupRuns; });
    QObject::connect(&menu, &TAdminMenu::lampTestRequested, [&] { ++lampTests; });
    QObject::connect(&menu, &TAdminMenu::scoreAllRacesRequested, [&] { ++scored; });

    auto item = [&](const char* name) { return &testsupport::Child<QAction>(owner, name); };
    struct Case {
        const char* name;
        QAction* item;
        std::vector<bool> answers;
        int value;
        bool valueOK;
        QStringList changed;   // lines of [Installation] that differ afterwards
    };
    const std::vector<Case> cases = {
        {"hardware off", item("ActnDisableHardware"), {true}, 0, true, {"DisableHardware=1"}},
        {"hardware on again", item("ActnDisableHardware"), {false}, 0, true, {"DisableHardware=0"}},
        {"noise length", item("ActnSetNoiseLength"), {}, 3, true, {"NoiseLength=3"}},
        {"noise length cancelled", item("ActnSetNoiseLength"), {}, 1, false, {}},
        {"poll speed", item("ActnSetPollSpeed"), {}, 500, true, {"SoMsgPollInterval=500"}},
        {"log level", item("ActnSetLogLevel"), {}, 2, true, {"LogLevel=2"}},
        {"network delay", item("ActnSetNetworkDelay"), {}, 5, true, {"NetworkConnectDelay=5"}},
        {"delete on abandon", item("ActnDeleteNullOnAbandon"), {true}, 0, true, {"DeleteNullRowsOnAbandonRace=1"}},
        {"delete before scoring", item("ActnDeleteNullB4Scoring"), {false}, 0, true, {"DeleteNullRowsBeforeScoring=0"}},
        {"print buttons (not stored)", item("ActnShowPrintSave"), {}, 0, true, {}},
        {"score button (not stored)", item("ActnShowScorePublish"), {}, 0, true, {}},
        {"reset all races", item("ActnResetAllRaces"), {true, true}, 0, true, {}},
        {"scoring", item("ActnRunScoringCalcs"), {true}, 0, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList before = installation();
        // Answers are queued before the trigger; resetting all races asks two confirmations.
        for (bool a : c.answers)
            confirm(a);
        valueToGive = c.value;
        valueOK = c.valueOK;
        c.item->trigger();
        QStringList changed;
        for (const QString& line : installation())
            if (!before.contains(line))
                changed << line;
        // Only lines not present before count as changed, and the line count must stay the same,
        // so no key is added or dropped.
        EXPECT_EQ(changed, c.changed);
        EXPECT_EQ(installation().size(), before.size());
    }
    // These are the values left after every case has run: the cancelled noise length kept 3, and
    // hardware was turned back on.
    EXPECT_EQ(pollDelay, 500);
    EXPECT_EQ(settings.SoMsgPollInterval, 500);
    EXPECT_EQ(LogLevel(), 2);
    EXPECT_EQ(settings.NoiseLength, 3);
    EXPECT_FALSE(settings.HardwareDisabled);
    EXPECT_EQ(setupRuns, 1);
    EXPECT_EQ(scored, 1);

    // "Test Lamps" is refused while the sign-on station shows sign-on open or a race running.
    signOnState = 21;
    // Cleared so the texts hold only the refusal message.
    dialogs.clear();
    item("ActnTestLamps")->trigger();
    EXPECT_EQ(lampTests, 0);
    EXPECT_EQ(dialogs.texts(), QStringList({"Test lamps - only if Race NOT running AND SignIn is closed"}));
    signOnState = 11;
    item("ActnTestLamps")->trigger();
    EXPECT_EQ(lampTests, 1);
}
