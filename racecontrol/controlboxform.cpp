/*
 * Runs the control-box connection check in a modal window. On activation ResetCommChecks clears
 * the flags and closes the port. RunCommChecks then reads the [CommPort] section through the
 * hooks, configures the port, tries candidate port numbers and sends the probe until a reply
 * starting with 'k' arrives. Tag carries the outcome: 0 while checking, 10 once a handshake has an
 * open port, 110 when connected or hardware is disabled, and -1 after Quit. The timer closes the
 * window once Tag is above 100, and the hooks replace settings reading and pausing.
 */
#include "racecontrol/controlboxform.h"

#include "platform/serial/serialport.h"
#include "platform/ui/buttons.h"
#include "platform/image/colors.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/htmlabel.h"
#include "platform/timer/uitimer.h"
#include "platform/ui/widgets.h"
#include "kestrelcore/dm3.h"
#include "kestrelcore/settings.h"
#include "shared/dbsession.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>
#include <exception>

namespace {

const char* const kProbe = "AFFCD\r";      // the all-off command, without the file's prefix and suffix

} // namespace

std::optional<QStringList> TControlBoxCheckHooks::CommPortLines(TKestrelSettings* programSettings)
{
    // With no program settings, a local object read fresh from the file is used instead.
    TKestrelSettings fallback;
    TKestrelSettings& settings = programSettings ? *programSettings : fallback;
    // A missing section gives nullopt. A section with no lines gives an empty list, which
    // RunCommChecks treats the same as a failed load.
    if (!settings.IniSectionExists(QStringLiteral("CommPort")))
        return std::nullopt;
    QStringList lines;
    QString problem;
    settings.LoadSettingList(lines, QStringLiteral("CommPort"), &problem);
    // A load problem is shown, yet whatever lines were read are still returned.
    if (!problem.isEmpty())
        platform::ShowMessage(problem);
    return lines;
}

TControlBoxCheckHooks TControlBoxCheckHooks::Defaults(TKestrelSettings* programSettings, TDBSession& session)
{
    TControlBoxCheckHooks h;
    h.ReadCommPort = [programSettings] { return CommPortLines(programSettings); };
    // The pause comes from the session; the lambda below captures its own copy, so it does not
    // depend on `h` after return.
    h.Pause = session.WindowPause();
    // What is waiting now, taps held as in the pauses.
    h.ProcessMessages = [pause = h.Pause] { pause(0); };
    return h;
}

TControlBoxForm::TControlBoxForm(TDM3& dm3, TControlBoxCheckHooks hooks, QWidget* parent)
    : platform::TForm(parent), dm3_(dm3), hooks_(std::move(hooks))
{
    using namespace platform;
    setObjectName(QStringLiteral("ControlBoxForm"));
    SetCaption(QStringLiteral("KTL - Race Controller"));
    setFixedSize(400, 400);
    // CustomizeWindowHint with only a title hint leaves no close button, so the window closes only
    // through its own buttons or the timer.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);

    auto* layout = new QVBoxLayout(this);
    PnlLBXConnect = new TPanel(this);
    PnlLBXConnect->setObjectName(QStringLiteral("PnlLBXConnect"));
    auto* top = new QVBoxLayout(PnlLBXConnect);
    LblCheckConn = new QLabel(QStringLiteral("Checking connection with  control box:"), PnlLBXConnect);
    LblCheckConn->setObjectName(QStringLiteral("LblCheckConn"));
    LblBoxCommsOK = new THTMLabel(PnlLBXConnect);
    LblBoxCommsOK->setObjectName(QStringLiteral("LblBoxCommsOK"));
    LblBoxCommsOK->SetHTMLText(QStringLiteral("Connection is OK!"));
    LblBoxCommsOK->SetColor(clLime);
    LblBoxCommsOK->hide();
    LblCommPortProblem = new THTMLabel(PnlLBXConnect);
    LblCommPortProblem->setObjectName(QStringLiteral("LblCommPortProblem"));
    LblCommPortProblem->SetHTMLText(QStringLiteral("(Comm Port problem!)"));
    LblCommPortProblem->hide();
    ProgressBarLBXConnect = new TProgressBar(PnlLBXConnect);
    ProgressBarLBXConnect->setObjectName(QStringLiteral("ProgressBarLBXConnect"));
    ProgressBarLBXConnect->SetMin(0);
    ProgressBarLBXConnect->SetMax(100);
    OKBtn = new TButton(QStringLiteral("OK!"), PnlLBXConnect);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->hide();
    for (QWidget* w : std::initializer_list<QWidget*>{LblCheckConn, LblBoxCommsOK, LblCommPortProblem,
                                                       ProgressBarLBXConnect, OKBtn})
        top->addWidget(w);
    layout->addWidget(PnlLBXConnect);

    PnlCommsFAIL = new TPanel(this);
    PnlCommsFAIL->setObjectName(QStringLiteral("PnlCommsFAIL"));
    auto* bottom = new QVBoxLayout(PnlCommsFAIL);
    LblWarnNoBoxComms = new QLabel(QStringLiteral("WARNING:  No BOX connection"), PnlCommsFAIL);
    LblWarnNoBoxComms->setObjectName(QStringLiteral("LblWarnNoBoxComms"));
    LblHardwareNotConnected =
        new QLabel(QStringLiteral("Please check lamp control box is powered & cable is connected"), PnlCommsFAIL);
    LblHardwareNotConnected->setObjectName(QStringLiteral("LblHardwareNotConnected"));
    LblHardwareNotConnected->setWordWrap(true);
    btnTryAgain = new TButton(QStringLiteral("Try Again"), PnlCommsFAIL);
    btnTryAgain->setObjectName(QStringLiteral("btnTryAgain"));
    btnNoComms = new TButton(QStringLiteral("Run without Lights/sounds "), PnlCommsFAIL);
    btnNoComms->setObjectName(QStringLiteral("btnNoComms"));
    btnQuit = new TButton(QStringLiteral("Quit"), PnlCommsFAIL);
    btnQuit->setObjectName(QStringLiteral("btnQuit"));
    for (QWidget* w : std::initializer_list<QWidget*>{LblWarnNoBoxComms, LblHardwareNotConnected, btnTryAgain,
                                                       btnNoComms, btnQuit})
        bottom->addWidget(w);
    PnlCommsFAIL->hide();
    layout->addStretch();
    layout->addWidget(PnlCommsFAIL);

    btnTryAgain->OnClick = [this](QObject*) { BtnTryAgainClick(); };
    btnNoComms->OnClick = [this](QObject*) { btnNoCommsClick(); };
    btnQuit->OnClick = [this](QObject*) { btnQuitClick(); };
    OKBtn->OnClick = [this](QObject*) { OKBtnClick(); };
    // The timer fires each second once enabled; it is enabled only after a success or when
    // hardware is disabled.
    Timer1 = new TUITimer(this, 1000, false);
    Timer1->OnTimer = [this](QObject*) { Timer1Timer(); };
}

TControlBoxForm::~TControlBoxForm() = default;

void TControlBoxForm::pause(int ms) { hooks_.Pause(ms); }

void TControlBoxForm::processMessages()
{
    if (hooks_.ProcessMessages)
        hooks_.ProcessMessages();
}

void TControlBoxForm::FormActivate()
{
    ResetCommChecks();
    RunCommChecks();
}

void TControlBoxForm::ResetCommChecks()
{
    // Tag returns to 0 so a leftover 110 cannot let the timer close the window in the middle of a
    // new check.
    Tag = 0;
    ClosePort();
    // Port settings go back to defaults before the file is read again.
    dm3_.SetCommDefaults();
    CommPortINISectionExists = false;
    CommPortIniSectionLoadedOK = false;
    CommPortOpenOK = false;
    OKBtn->hide();
    dm3_.BoxCommsOK = false;
    Timer1->SetEnabled(false);
}

void TControlBoxForm::RunCommChecks()
{
    // Without a ReadCommPort hook the check behaves as if the section were missing.
    const std::optional<QStringList> section = hooks_.ReadCommPort ? hooks_.ReadCommPort() : std::nullopt;
    CommPortINISectionExists = section.has_value();
    // A section that is present but empty gives exists true and loaded false, so it takes the
    // error branch and falls back to port 1.
    CommPortIniSectionLoadedOK = section.has_value() && !section->isEmpty();
    if (CommPortINISectionExists && CommPortIniSectionLoadedOK) {
        CommPortSettings = *section;
        ProgressBarLBXConnect->SetPosition(20);
        if (!CommPortSettings.isEmpty()) {
            QString problem;
            CommSettingsOK = dm3_.InitSerialPort(CommPortSettings, &problem);
            if (!problem.isEmpty())
                platform::MessageDlg(problem, platform::DlgType::Error, platform::mbOK);
        }
        ProgressBarLBXConnect->SetPosition(30);
    } else {
        platform::MessageDlg(QStringLiteral("ERROR: Cannot find [CommPort] settings in KESTRELuiConfig.INI file:\n\r Using default of COM1,9600,8,0,1"),
                             platform::DlgType::Error, platform::mbOK);
        dm3_.VaComm1.setPortNum(1);
    }

    // With hardware disabled, nothing is probed; Tag 110 lets the timer close the window within a
    // second.
    if (dm3_.HardwareDisabled) {
        Tag = 110;
        Timer1->SetEnabled(true);
        return;
    }

    LblCommPortProblem->setVisible(!CommSettingsOK);
    if (!CommSettingsOK)
        LblHardwareNotConnected->setText(QStringLiteral("ERROR: Cannot set pc COM port with current settings"));

    // An open port ends the check here: the box is not probed and the timer is not started.
    if (dm3_.VaComm1.isOpen())
        return;

    try {
        // ScanCommPorts handshakes on each port it opens; the second BoxHandshake probes again on
        // whatever port the scan left open.
        CommPortOpenOK = ScanCommPorts();
        LblCommPortProblem->setVisible(!CommPortOpenOK);
        if (CommPortOpenOK)
            BoxHandshake();
        ProgressBarLBXConnect->StepBy(20);
        OKBtn->setVisible(dm3_.BoxCommsOK);
        ShowCommsResult(dm3_.BoxCommsOK);
        // ShowCommsResult(true) already closes the window; the timer is a second way out that uses
        // Tag 110.
        if (dm3_.BoxCommsOK)
            Timer1->SetEnabled(true);
    } catch (const std::exception& e) {
        // Any exception is logged and shown as a failure, leaving the fail panel up for Try Again,
        // Run without or Quit.
        dm3_.Log(QStringLiteral("Control box check: ") + QString::fromLocal8Bit(e.what()), 0);
        processMessages();
        if (!dm3_.VaComm1.isOpen())
            LblCommPortProblem->show();
        ShowCommsResult(false);
    }
}

bool TControlBoxForm::ScanCommPorts()
{
    ClosePort();
    platform::SerialPort& port = dm3_.VaComm1;
    // The configured port is tried first, then 1 to 4: with port 3 configured the order is 3, 1,
    // 2, 3, 4. The loop stops at the first port where the box answers.
    const int candidates[] = {port.portNum(), 1, 2, 3, 4};
    const int last = int(std::size(candidates)) - 1;
    for (int i = 0; i <= last && !dm3_.BoxCommsOK; ++i) {
        port.setPortNum(candidates[i]);
        if (TryOpenPort()) {
            dm3_.Log(QStringLiteral("Found CommPort on PortNum %1").arg(port.portNum()), 1);
            BoxHandshake();
        }
        // The port is closed between tries but not after the last one, so a last port that opened
        // but got no answer stays open.
        if (!dm3_.BoxCommsOK && i < last) {
            ClosePort();
            pause(100);
        }
    }
    if (dm3_.BoxCommsOK)
        dm3_.Log(QStringLiteral("Found TWC Hardware on PortNum %1").arg(port.portNum()), 1);
    else
        dm3_.Log(QStringLiteral("Cannot Open COM Hardware Port (tried ports 1,2,3,4)"), 0);
    // The result says whether a port is open, not whether the box answered: if port 4 opens
    // silently, this returns true and RunCommChecks probes it again.
    return port.isOpen();
}

bool TControlBoxForm::TryOpenPort()
{
    platform::SerialPort& port = dm3_.VaComm1;
    // An already open port returns false, which is why ScanCommPorts closes the port before
    // scanning.
    if (port.isOpen())
        return false;
    if (!port.open()) {
        dm3_.Log(QStringLiteral("Cannot open PortNum %1: ").arg(port.portNum()) + port.errorString(), 1);
        PortIsActive();
        return false;
    }
    // After opening, the check waits 300 ms before the probe goes out.
    pause(300);
    ProgressBarLBXConnect->StepBy(10);
    return true;
}

void TControlBoxForm::BoxHandshake()
{
    platform::SerialPort& port = dm3_.VaComm1;
    PnlCommsFAIL->hide();
    // With RetryCount starting at 1 and the loop running while it is below 4, at most three probes
    // are sent.
    RetryCount = 1;
    const QByteArray probe(kProbe);
    dm3_.LastReply.clear();
    if (!port.isOpen())
        port.open();
    // Tag becomes 10 only when the port is actually open.
    if (port.isOpen())
        Tag = 10;
    bool answered = false;
    while (!answered && RetryCount < 4) {
        const qint64 written = port.write(probe);
        if (written < 0) {
            // The port itself failed (a cable pulled, a device gone): the officer is told, the port
            // is closed and Kestrel goes on without the box, as after "run without"; ending the
            // program here would lose a race in progress.
            platform::ShowMessage(QStringLiteral("Port Tx Problem:") + port.errorString());
            dm3_.Log(QStringLiteral("Control box check: the port failed, running without the box: ") + port.errorString(), 0);
            ClosePort();
            dm3_.BoxCommsOK = false;
            return;
        }
        // A short write is reported, but the reply is still awaited and counted.
        if (written < probe.size())
            platform::ShowMessage(QStringLiteral("Tx fail"));
        WaitForReply();
        processMessages();
        // Only a reply beginning with 'k' counts as the box answering.
        answered = dm3_.LastReply.startsWith(QLatin1Char('k'));
        ++RetryCount;
    }
    // A box that answers but whose command table could not be read cannot be driven.
    dm3_.BoxCommsOK = answered && dm3_.CommandsLoaded;
    if (answered && !dm3_.CommandsLoaded)
        LblHardwareNotConnected->setText(QStringLiteral("The box answers, but its commands could not be read from ") +
                                         TDM3::HardwareCmdsFile());
}

void TControlBoxForm::WaitForReply()
{
    // Each probe waits at most 3 × 50 ms, that is 150 ms, ending early once a 'k' reply is in.
    for (int i = 0; i < 3 && !dm3_.LastReply.startsWith(QLatin1Char('k')); ++i)
        pause(50);
}

void TControlBoxForm::PortIsActive()
{
    // The red problem label is shown only while the port is closed.
    if (dm3_.VaComm1.isOpen())
        return;
    LblCommPortProblem->SetColor(platform::clRed);
    LblCommPortProblem->SetHTMLText(QStringLiteral("(Comm Port problem!)"));
    LblCommPortProblem->show();
}

void TControlBoxForm::ShowCommsResult(bool ok)
{
    // The hint depends on the state: an open port with no answer points to box power or cable, and
    // a closed port shows the port-problem label.
    if (dm3_.VaComm1.isOpen() && !dm3_.BoxCommsOK)
        LblHardwareNotConnected->setText(QStringLiteral("Please check lamp control box is powered & cable is connected"));
    else if (!dm3_.VaComm1.isOpen())
        PortIsActive();
    PnlCommsFAIL->setVisible(!ok);
    if (ok) {
        LblBoxCommsOK->SetHTMLText(QStringLiteral("Connected OK - on COM port %1").arg(dm3_.VaComm1.portNum()));
        LblBoxCommsOK->show();
        // On success the bar fills, Tag becomes 110 and the window closes at once.
        ProgressBarLBXConnect->SetPosition(ProgressBarLBXConnect->Max());
        Tag = 110;
        Close();
    } else {
        LblBoxCommsOK->hide();
    }
}

void TControlBoxForm::ClosePort()
{
    if (dm3_.VaComm1.isOpen() && !dm3_.VaComm1.close())
        dm3_.Log(QStringLiteral("Cannot close the control box port: ") + dm3_.VaComm1.errorString(), 0);
}

void TControlBoxForm::BtnTryAgainClick()
{
    // Each retry moves the bar 33 forward; StepBy keeps it within the range, so it never passes
    // 100.
    ProgressBarLBXConnect->StepBy(33);
    // A scan that left a port open without an answer would stop the new check at once.
    ClosePort();
    Tag = 0;
    RunCommChecks();
}

// Only the modal result is set; Tag keeps whatever value the check left.
void TControlBoxForm::btnNoCommsClick() { SetModalResult(platform::mrCancel); }

void TControlBoxForm::btnQuitClick()
{
    // A Tag of -1 tells ShowControlBoxCheck's caller that the officer chose Quit.
    Tag = -1;
    Close();
}

void TControlBoxForm::OKBtnClick()
{
    // The timer stops before closing so it cannot fire on a window already shut.
    Timer1->SetEnabled(false);
    Close();
}

void TControlBoxForm::Timer1Timer()
{
    // Only Tag 110, set on success or with hardware disabled, is above 100.
    if (Tag > 100)
        Close();
}

int ShowControlBoxCheck(TDM3& dm3, TControlBoxCheckHooks hooks)
{
    TControlBoxForm form(dm3, std::move(hooks));
    form.ShowModal();
    // The form lives on the stack, so Tag is read after ShowModal returns and before the form is
    // destroyed.
    return form.Tag;
}

int CheckHardware(TDM3& dm3, int mainTag, TControlBoxCheckHooks hooks)
{
    // Only the last digit of mainTag is kept: 123 gives 3, and a connected box adds 110 for 113. A
    // negative mainTag keeps its sign, so -7 stays -7.
    int tag = mainTag % 10;
    try {
        // The returned Tag is ignored; only BoxCommsOK decides the result, so Quit and Run without
        // give the same tag when no box answered.
        ShowControlBoxCheck(dm3, std::move(hooks));
    } catch (const std::exception&) {
        platform::ShowMessage(QStringLiteral("Problem checking LBX box"));
        // Any exception from the check leaves the box treated as not connected.
        dm3.BoxCommsOK = false;
    }
    if (dm3.BoxCommsOK)
        tag += 110;
    return tag;
}
