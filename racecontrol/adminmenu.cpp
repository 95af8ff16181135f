/*
 * Builds the password-guarded admin popup. Each item is a QAction made by add, and its triggered
 * signal calls one Execute handler through ConnectGuarded. FormMouseUp asks for the password,
 * ticks the checkable items from the current values and then shows the menu through ExecMenu.
 * Handlers change TKestrelSettings and write the new value at once under the Installation section,
 * consult the main window through Questions, or emit a signal for work that others do. Numeric
 * items go through askValue with a minimum, maximum, default and current value.
 */
#include "racecontrol/adminmenu.h"
#include "shared/msglink.h"

#include "platform/ui/application.h"
#include "platform/ui/buttons.h"
#include "platform/ui/dialogs.h"
#include "kestrelcore/settings.h"
#include "shared/ui/confirm.h"
#include "shared/log.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

using namespace platform;

namespace {
// Every write goes to this one configuration section.
const char* kInstallation = "Installation";
QString yesNo(bool b) { return b ? QStringLiteral("YES") : QStringLiteral("NO"); }
// Flags are stored as 1 or 0, while yesNo is only used to show the current setting inside prompts.
QString oneZero(bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); }
} // namespace

TAdminMenu::TAdminMenu(TKestrelSettings& settings, Questions& questions, QWidget* owner)
    : QObject(owner), settings_(settings), questions_(questions)
{
    // The menu is parented to the owner, as is this object through QObject(owner), so Qt deletes
    // both with the owner.
    Home_PopupMenu1 = new QMenu(owner);
    platform::ApplyTouchSizes(Home_PopupMenu1);
    Home_PopupMenu1->setObjectName(QStringLiteral("Home_PopupMenu1"));
    ActnDisableHardware = add("ActnDisableHardware", QStringLiteral("Disable Hardware && Results scoring"), true,
                              &TAdminMenu::DisableHardwareExecute);
    ActnResetAllRaces = add("ActnResetAllRaces", QStringLiteral("Reset ALL Races"), false, &TAdminMenu::ResetAllRacesExecute);
    ActnRunScoringCalcs = add("ActnRunScoringCalcs", QStringLiteral("Run Scoring Calcs"), false, &TAdminMenu::RunScoringCalcsExecute);
    ActnTestLamps = add("ActnTestLamps", QStringLiteral("Test Lamps"), false, &TAdminMenu::TestLampsExecute);
    Home_PopupMenu1->addSeparator();
    ActnShowPrintSave = add("ActnShowPrintSave", QStringLiteral("Show Results Print && Save Btns"), true, &TAdminMenu::ShowPrintSaveExecute);
    ActnSetNoiseLength = add("ActnSetNoiseLength", QStringLiteral("Set Klaxon/Bell length"), false, &TAdminMenu::SetNoiseLengthExecute);
    ActnShowAdminButtons = add("ActnShowAdminButtons", QStringLiteral("Show Admin Buttons"), true, &TAdminMenu::ShowAdminButtonsExecute);
    ActnShowPollStatus = add("ActnShowPollStatus", QStringLiteral("Show SignOn Polling Status"), true, &TAdminMenu::ShowPollStatusExecute);
    ActnSetPollSpeed = add("ActnSetPollSpeed", QStringLiteral("Set Message Polling speed"), false, &TAdminMenu::SetPollSpeedExecute);
    ActnSetLogLevel = add("ActnSetLogLevel", QStringLiteral("Set Log Level"), false, &TAdminMenu::SetLogLevelExecute);
    ActnSetNetworkDelay = add("ActnSetNetworkDelay", QStringLiteral("Set startup Network-wait delay"), false,
                              &TAdminMenu::SetNetworkDelayExecute);
    ActnDeleteNullOnAbandon = add("ActnDeleteNullOnAbandon", QStringLiteral("Delete Null Race Records On Abandon"), true,
                                  &TAdminMenu::DeleteNullOnAbandonExecute);
    ActnDeleteNullB4Scoring = add("ActnDeleteNullB4Scoring", QStringLiteral("Delete ALL Null Records b4 Scoring"), true,
                                  &TAdminMenu::DeleteNullB4ScoringExecute);
    ActnCopyLogs = add("ActnCopyLogs", QStringLiteral("Copy Logs To Server"), false, &TAdminMenu::CopyLogsExecute);
    ActnShowScorePublish = add("ActnShowScorePublish", QStringLiteral("Show Score/Publish Button"), true, &TAdminMenu::ShowScorePublishExecute);
    // The default shows the menu without blocking: popup returns at once and the chosen item later
    // fires its action.
    ExecMenu = [this](const QPoint& pos) { Home_PopupMenu1->popup(pos); };
}

TAdminMenu::~TAdminMenu() = default;

QAction* TAdminMenu::add(const char* name, const QString& caption, bool checkable, void (TAdminMenu::*handler)())
{
    // Menu captions show "&&" as "&", as the design writes them.
    auto* a = Home_PopupMenu1->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    a->setCheckable(checkable);
    // Capturing the member-function pointer lets one lambda shape serve every item; the handler
    // runs on this menu object.
    ConnectGuarded(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    return a;
}

void TAdminMenu::write(const char* key, const QString& value)
{
    settings_.IniWriteString(QString::fromLatin1(kInstallation), QString::fromLatin1(key), value);
}

bool TAdminMenu::askValue(TValueRequest& req) { return questions_.AskValue(req); }

bool TAdminMenu::PasswordAccepted()
{
    QString entry;
    // Cancel on the masked query ends the check with no comparison.
    if (!InputQuery(QStringLiteral("PopUp Menu"), QStringLiteral("Enter Menu Password"), entry, true))
        return false;
    // Only the entry is upper-cased, so the stored password matches only if it is upper-case
    // itself: with "ABC" stored, "abc" is accepted; with "abc" stored, nothing is.
    return !settings_.MenuPassword.isEmpty() && entry.toUpper() == settings_.MenuPassword;
}

bool TAdminMenu::FormMouseUp(const QPoint& pos)
{
    if (!PasswordAccepted())
        return false;
    // Ticking happens before the menu shows, so the checkmarks reflect settings changed elsewhere
    // since the last opening.
    Home_PopupMenu1Popup();
    // With ExecMenu empty nothing is shown, yet the call still reports the password as accepted.
    if (ExecMenu)
        ExecMenu(pos);
    return true;
}

void TAdminMenu::Home_PopupMenu1Popup()
{
    ActnDeleteNullOnAbandon->setChecked(settings_.DeleteNullRowsOnAbandonRace);
    ActnDeleteNullB4Scoring->setChecked(settings_.DeleteNullRowsBeforeScoring);
    ActnShowAdminButtons->setChecked(questions_.AdminButtonsVisible());
    ActnShowPrintSave->setChecked(settings_.ShowPrintSaveButtons);
    ActnShowScorePublish->setChecked(settings_.ShowResultsScoreAndPublishButton);
    SyncHardwareItem();
}

void TAdminMenu::SyncHardwareItem() { ActnDisableHardware->setChecked(settings_.HardwareDisabled); }

void TAdminMenu::DisableHardwareExecute()
{
    // The answer replaces the flag directly, so answering No turns hardware back on.
    settings_.HardwareDisabled = ConfirmYesNo(QStringLiteral(" Disable Hardware (Lights & Sounds)?"));
    write("DisableHardware", oneZero(settings_.HardwareDisabled));
    SyncHardwareItem();
}

void TAdminMenu::ResetAllRacesExecute()
{
    // Both confirmations must be Yes; a No at either step ends the item with nothing emitted.
    if (!ConfirmYesNo(QStringLiteral("This allows RESET of ALL RACES (to \"not Started\").\n\r"
                                     "All Sign-On's and Results will be preserved.\n\r Do you want to do this?")))
        return;
    if (!ConfirmYesNo(QStringLiteral("Ok, (click the Setup Window OK button when it appears) - sure you want to continue?...")))
        return;
    Q_EMIT setupRequested();
}

void TAdminMenu::RunScoringCalcsExecute()
{
    if (ConfirmYesNo(QStringLiteral("Scoring all races will DELETE \n\r ALL current results and SignOn's!\n\r "
                                    "Are you SURE you want to continue?")))
        Q_EMIT scoreAllRacesRequested();
}

void TAdminMenu::TestLampsExecute()
{
    // The lamp test is refused while sign-on is open at this station, judged from the main
    // window's sign-on state.
    if (msglink::SignOnOpenAtStation(questions_.SignOnState())) {
        ShowMessage(QStringLiteral("Test lamps - only if Race NOT running AND SignIn is closed"));
        return;
    }
    Q_EMIT lampTestRequested();
}

void TAdminMenu::ShowPrintSaveExecute()
{
    // Only the in-memory setting is flipped and listeners told; unlike most items here, no write
    // to the configuration file follows.
    settings_.ShowPrintSaveButtons = !settings_.ShowPrintSaveButtons;
    ActnShowPrintSave->setChecked(settings_.ShowPrintSaveButtons);
    Q_EMIT printSaveButtonsShown(settings_.ShowPrintSaveButtons);
}

void TAdminMenu::SetNoiseLengthExecute()
{
    // Fields in order: minimum 1, maximum 3, default 2, current NoiseLength. On OK the entry goes
    // to SetNoiseLengths and is then written to the file.
    TValueRequest req{1, 3, 2, settings_.NoiseLength,
                      QStringLiteral("Set Length of Bell & Klaxon sounds (1=Short, 2=Normal, 3=Long) Current Value is ")
                          + QString::number(settings_.NoiseLength)};
    if (!askValue(req))
        return;
    settings_.SetNoiseLengths(req.Result);
    write("NoiseLength", QString::number(req.Result));
}

void TAdminMenu::ShowAdminButtonsExecute()
{
    // The current visibility comes from the main window, not from this menu, so the tick follows
    // what the window reports at the time.
    const bool show = !questions_.AdminButtonsVisible();
    Q_EMIT adminButtonsShown(show);
    ActnShowAdminButtons->setChecked(show);
}

void TAdminMenu::ShowPollStatusExecute()
{
    // This is the one state kept in the menu itself; it starts false and is neither read from nor
    // written to the settings.
    pollStatusShown_ = !pollStatusShown_;
    Q_EMIT pollingStatusShown(pollStatusShown_);
    ActnShowPollStatus->setChecked(pollStatusShown_);
}

void TAdminMenu::SetPollSpeedExecute()
{
    // The old interval is kept before the change so the log line can show both values.
    const int old = settings_.SoMsgPollInterval;
    // Range 300 to 1100 ms, with 671 as the default.
    TValueRequest req{300, 1100, 671, old,
                      QStringLiteral("Set how often we check for SignOn message replies (range 300-1100 msecs)")};
    if (!askValue(req))
        return;
    LogMsg(QStringLiteral("ALERT: SoMsgPollInterval changed from ") + QString::number(old) + QStringLiteral(" to ")
               + QString::number(req.Result) + QStringLiteral(" via the User Menu!"),
           1);
    // The order is: the setting, then the signal so listeners can apply the new interval, then the
    // file.
    settings_.SoMsgPollInterval = req.Result;
    Q_EMIT pollIntervalChanged(req.Result);
    write("SoMsgPollInterval", QString::number(req.Result));
}

void TAdminMenu::SetLogLevelExecute()
{
    // Range 0 to 4 with default 1; the current value comes from the logger rather than from the
    // settings.
    TValueRequest req{0, 4, 1, LogLevel(),
                      QStringLiteral("How much logging. (0 = minimal, 3 = most verbose, 4 = include hardware "
                                     "commands. default = 1")};
    if (!askValue(req))
        return;
    // Applied to the logger at once, then written so it lasts.
    SetLogLevel(req.Result);
    write("LogLevel", QString::number(req.Result));
}

void TAdminMenu::SetNetworkDelayExecute()
{
    // Range 1 to 10 seconds. The value is only stored, and the prompt ties it to startup.
    TValueRequest req{1, 10, 1, settings_.NetworkConnectDelay,
                      QStringLiteral("On startup, how long to wait before connecting to the network (1..10 seconds, "
                                     "default = 1)")};
    if (!askValue(req))
        return;
    settings_.NetworkConnectDelay = req.Result;
    write("NetworkConnectDelay", QString::number(req.Result));
}

void TAdminMenu::DeleteNullOnAbandonExecute()
{
    // The answer replaces the setting whichever way it goes, and the prompt shows the current
    // value as YES or NO.
    const bool on = ConfirmYesNo(QStringLiteral("Should we Delete all records for a race if it is Abandoned?Current setting is ")
                                 + yesNo(settings_.DeleteNullRowsOnAbandonRace) + QStringLiteral("\n\r")
                                 + QStringLiteral(" (NOTE: this choice will be stored in the INI file and used from now onwards!)"));
    settings_.DeleteNullRowsOnAbandonRace = on;
    ActnDeleteNullOnAbandon->setChecked(on);
    write("DeleteNullRowsOnAbandonRace", oneZero(on));
}

void TAdminMenu::DeleteNullB4ScoringExecute()
{
    const bool on = ConfirmYesNo(
        QStringLiteral("Delete all un-scored records for ALL races before scoring (at shutdown)?Current setting is ")
        + yesNo(settings_.DeleteNullRowsBeforeScoring) + QStringLiteral("\n\r")
        + QStringLiteral(" (NOTE: this choice will be stored in the INI file and used from now onwards!)"));
    settings_.DeleteNullRowsBeforeScoring = on;
    ActnDeleteNullB4Scoring->setChecked(on);
    write("DeleteNullRowsBeforeScoring", oneZero(on));
}

// Runs at once, with no confirmation, by calling the global log copier.
void TAdminMenu::CopyLogsExecute()
{
    ::CopyLogsToServer(8, true);
}

void TAdminMenu::ShowScorePublishExecute()
{
    // The toggle changes memory and listeners only, with no write to the file.
    settings_.ShowResultsScoreAndPublishButton = !settings_.ShowResultsScoreAndPublishButton;
    ActnShowScorePublish->setChecked(settings_.ShowResultsScoreAndPublishButton);
    Q_EMIT scoreAndPublishButtonShown(settings_.ShowResultsScoreAndPublishButton);
}
