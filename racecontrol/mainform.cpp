#include "racecontrol/mainform.h"

#include "platform/ui/buttons.h"
#include "platform/ui/dialogs.h"
#include "racecontrol/dm1.h"
#include "racecontrol/dm2.h"
#include "racecontrol/dm3.h"
#include "shared/appdir.h"
#include "shared/confirm.h"
#include "shared/log.h"
#include "shared/msglink.h"
#include "shared/timeutils.h"

#include <QDir>
#include <QHBoxLayout>
#include <QVBoxLayout>

TMainForm* MainForm = nullptr;

namespace {

bool hardwareDisabled()
{
    return DM1 && DM1->Settings.HardwareDisabled;
}

int signOnState()
{
    return DM2 ? DM2->SignOnPC_State : 0;
}

// Deletes the files matching "20*.*" in a folder; errors are logged.
void deleteCourseFiles(const QString& folder)
{
    QDir dir(folder);
    if (!dir.exists())
        return;
    const QStringList files = dir.entryList({QStringLiteral("20*.*")}, QDir::Files);
    for (const QString& f : files) {
        if (!dir.remove(f))
            LogMsg(QStringLiteral("*** ERROR deleting Course image files: ") + QStringLiteral("cannot delete ")
                       + dir.filePath(f),
                   1);
    }
}

} // namespace

TMainForm::TMainForm(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("MainForm"));
    auto* top = new QHBoxLayout(this);
    PnlBody = new QWidget(this);
    PnlBody->setObjectName(QStringLiteral("PnlBody"));
    PnlBody->setLayout(new QVBoxLayout);
    PnlCommands = new QWidget(this);
    PnlCommands->setObjectName(QStringLiteral("PnlCommands"));
    CommandsLayout = new QVBoxLayout(PnlCommands);
    top->addWidget(PnlBody, 1);
    top->addWidget(PnlCommands, 0);

    BtnHome_ShutDown = new platform::TSmoothButton(QStringLiteral("Score && Exit"), PnlCommands, true);
    BtnHome_ShutDown->setObjectName(QStringLiteral("BtnHome_ShutDown"));
    BtnHome_ShutDown->OnClick = [this](QObject*) { ActnHShutDownExecute(); };
    CommandsLayout->addStretch(1);
    CommandsLayout->addWidget(BtnHome_ShutDown);
    resize(1280, 720);
}

TMainForm::~TMainForm()
{
    if (MainForm == this)
        MainForm = nullptr;
}

void TMainForm::pause(int ms)
{
    if (Pause)
        Pause(ms);
    else
        WaitMs(ms);
}

void TMainForm::ActnHShutDownExecute()
{
    LogMsg(QStringLiteral("*** User clicked Mainform \"Save & Exit\" button\""), 0);
    Close();
}

int TMainForm::DecideClose()
{
    LogMsg(QStringLiteral("    (INFO: At MainForm CloseQuery() - MainForm.Tag is ") + QString::number(Tag) + ")", 2);
    if (!BtnHome_ShutDown->Down()) {
        if (!ConfirmYesNo(QStringLiteral("this will EXIT the KTL program - continue?"))) {
            LogMsg(QStringLiteral("*** \"MainWindow X icon - Close Program?\" User said NO"), 1);
            return Tag;
        }
        LogMsg(QStringLiteral("*** \"MainWindow X icon - Close Program?\" User said \"Yes - Continue\""), 1);
    }
    if (DM1 && DM1->Settings.GetDutyNames && Hooks.showDutyForm)
        Hooks.showDutyForm();

    int decision;
    if (hardwareDisabled()) {
        decision = 998;
    } else if (ConfirmYesNo(QStringLiteral("Score all Races?"))) {
        if (Hooks.scoreAllRaces)
            Hooks.scoreAllRaces();
        decision = ConfirmYesNo(QStringLiteral("Close the Progam ?")) ? 999 : 111;
    } else {
        decision = ConfirmYesNo(QStringLiteral("Close the Progam (without scoring) ?")) ? 998 : 111;
    }
    if (decision == 999)
        LogMsg(QStringLiteral("*** Close - User said SCORE then EXIT..."), 1);
    else if (decision == 111)
        LogMsg(QStringLiteral("*** Close - User Cancels and RETURNS to program..."), 1);
    else
        LogMsg(QStringLiteral("*** Close - User said EXIT WITHOUT scoring..."), 1);
    return decision;
}

void TMainForm::TellSignOnAndStop()
{
    LogMsg(QStringLiteral("    (INFO: MainForm.CloseQuery - Stop Polling)"), 2);
    const int state = signOnState();
    if (state != miOffLine && state != miShutDown) {
        if (Tag == 999 || hardwareDisabled()) {
            if (DM2)
                DM2->SetTxMsgRec(miShutDown, QStringLiteral("ExitCode 15000"));
            LogMsg(QStringLiteral("VuduZu Davodid should shutdown and show scores, Msg(9) sent with exitCode 15000"), 1);
            pause(1000);
        } else {
            const QString text = QStringLiteral("Please Note: \"Vudu Zu Davodid\" program will not be closed ");
            WriteLogLine(QStringLiteral("*** USER MESSAGE shown: ") + text);
            platform::ShowMessage(text);
        }
    }
    if (DM2) {
        DM2->SetTxMsgRec(miOffLine);
        DM2->StopPolling();
    }
    CleanupCourseFiles();
}

bool TMainForm::FormCloseQuery()
{
    const int decision = DecideClose();
    if (decision < 998) {
        Tag = 111;
        BtnHome_ShutDown->SetDown(false);
        BtnHome_ShutDown->repaint();
        LogMsg(QStringLiteral("*** ShutDown cancelled by user. MainForm.Tag is reset to 111"), 1);
        return false;
    }
    Tag = decision;
    TellSignOnAndStop();
    return true;
}

void TMainForm::FormClose()
{
    iNextWin = 0;
    const QString closing = QStringLiteral("Closing DB. ") + QStringLiteral("\n\r");
    LogMsg(closing, 0);
    if (DM1)
        DM1->DBConnections.DB1.close();
    if (!hardwareDisabled()) {
        LogMsg(QStringLiteral("GOTO copy log file(s) to server"), 0);
        if (Hooks.pleaseWait)
            Hooks.pleaseWait(QStringLiteral("Saving logs... then please exit Windows and switch off the pc"));
        CopyLogsToServer(8, false);
        pause(500);
        if (DM3) {
            // The lamps go off while the port is still open: the data module's own all-off comes
            // after the port has closed.
            if (DM3->BoxCommsOK)
                DM3->Lbx_ALLOFF();
            DM3->VaComm1.close();
        }
        if (Hooks.pleaseWait)
            Hooks.pleaseWait(QString());
        ShowOK(QStringLiteral("Please remember to switch off the SIGNON computer before you go home!"));
        pause(500);
        ShowOK(QStringLiteral("Now close \"Windows\" and switch off THIS computer - Thank you!"));
    }
    LogMsg(closing + QStringLiteral("*** Kestrel IS QUITTING. ") + QStringLiteral("\n\r")
               + QStringLiteral("======================"),
           0);
}

void TMainForm::CleanupCourseFiles()
{
    deleteCourseFiles(QDir(AppDir()).filePath(QStringLiteral("courses")));
    if (DM1) {
        QString web = DM1->DBConnections.gsServerWebPath;
        if (!web.isEmpty()) {
            if (!web.endsWith('\\') && !web.endsWith('/'))
                web += '\\';
            web += QStringLiteral("courses\\");
            web.replace('\\', '/');
            deleteCourseFiles(web);
        }
    }
}
