#include "signon/ploverapp.h"

#include "platform/os/dispatch.h"
#include "platform/os/environment.h"
#include "platform/os/stopsignals.h"
#include "platform/ui/buttons.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/noticestrip.h"
#include "platform/ui/touchkeyboard.h"
#include "shared/appdir.h"
#include "shared/ui/confirm.h"
#include "shared/log.h"
#include "shared/ui/lognotices.h"
#include "shared/ui/waitingstrip.h"
#include "signon/core/dm1.h"
#include "signon/core/dm3.h"
#include "signon/core/dm4.h"
#include "signon/racelistpanel.h"
#include "signon/racestate.h"
#include "signon/racestatepanel.h"
#include "signon/register.h"
#include "signon/signkeyboard.h"
#include "signon/signonform.h"
#include "signon/sodialogs.h"
#include "signon/somain.h"
#include "signon/splash.h"
#include "signon/utils.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QScreen>
#include <algorithm>

namespace plover {

TPloverApp::TPloverApp()
{
    // The design's order: the central data module first (it reads the configuration file while
    // it is created, so everything after it sees the settings), then the message link, the
    // training register and the front window.
    dm1_ = std::make_unique<TDM1>();
    // the data modules report; the station shows what they report in its message window
    connect(dm1_.get(), &TDM1::problem, this, &ShowMsg);
    connect(&dm1_->RaceList, &TRaceList::problem, this, &ShowMsg);
    connect(&dm1_->RaceRecords, &TRaceRecords::problem, this, &ShowMsg);
    dm1_->DataModuleCreate();
    // what a command of a window throws goes to the data module's handler
    platform::SetExceptionHandler(
        [dm1 = dm1_.get()](QObject* sender, const std::exception& e) { dm1->Data1_HandleException(sender, e); });
    order_.push_back(QStringLiteral("DM1"));
    // A helm's tap waiting for a slow or hung server: said at the top of whatever window is in
    // front (a dialog may be up), while the windows repaint and the race clock goes on.
    waitingStrip_ = std::make_unique<platform::TNoticeStrip>();
    ShowWaitsOn(*waitingStrip_, dm1_->Session.CallRunner, TDBSession::WaitingText());
    StartUpPause = dm1_->Session.WindowPause();

    dm3_ = std::make_unique<TDM3>(dm1_->Settings.ProMsgPollInterval);
    order_.push_back(QStringLiteral("DM3"));

    dm4_ = std::make_unique<TDM4>(dm1_->Session);
    order_.push_back(QStringLiteral("DM4"));

    soMain_ = std::make_unique<TSoMain>(*dm3_, dm1_->Session, dm1_->DB1, dm1_->Settings);
    order_.push_back(QStringLiteral("SoMain"));

    // the confirmation form of the shared routines: the station's own while it runs
    soConfirm_ = std::make_unique<TSOConfirm>();
    SetProConfirm(soConfirm_.get());
    order_.push_back(QStringLiteral("SOConfirm"));

    // the sign-on window, created once and shown when race control opens sign-on
    signOn_ = std::make_unique<TSignOn>(*dm1_, *soMain_);
    dm1_->RaceList.SetQuestions(signOn_.get());   // the helm answers the race list's questions there
    order_.push_back(QStringLiteral("SignOn"));
    // The operator's way in (the developer menu) opens only what race control has opened.
    connect(soMain_.get(), &TSoMain::signOnRequested, signOn_.get(), [this] {
        if (!dm1_->SignOnRaces.SignOnOpen()) {
            LogMsg(QStringLiteral("*** Sign-on window not opened: ") + kSignOnNotOpen, 1);
            ShowMsg(kSignOnNotOpen);
            return;
        }
        signOn_->FitToScreen(TSignOn::kScreenSize);
        signOn_->Show();
        if (signOn_->fSoFormState == 0)
            signOn_->DoActivate();   // the showing did not activate it: load it now
    });
    connect(soMain_.get(), &TSoMain::crewNameOptionChanged, &signOn_->RaceListPanel(), &TRaceListPanel::ShowCrewNames);
    // the station closes: the sign-on window first (asking its question unless race control closes it)
    soMain_->CloseOtherWindows = [this](bool byRaceControl) {
        if (!signOn_->isVisible())
            return true;
        if (byRaceControl) {
            signOn_->Cmd_CloseSignOnForm();
            return true;
        }
        return signOn_->Close();
    };

    dm1_->AttachConnections(dm3_->DB2, dm4_->DB4);
    WireLink();
    connect(&dm1_->Session, &TDBSession::reconnecting, dm3_.get(), &TDM3::onReconnecting);
    connect(&dm1_->Session, &TDBSession::reconnected, dm3_.get(), &TDM3::onReconnected);
    connect(dm1_.get(), &TDM1::connectionLost, dm3_.get(), &TDM3::onConnectionLost);
    connect(dm1_.get(), &TDM1::databaseErrorHandled, dm3_.get(), &TDM3::onDatabaseErrorHandled);
    connect(dm1_.get(), &TDM1::soMsgsDeleted, dm3_.get(), &TDM3::onSoMsgsDeleted);
}

TPloverApp::~TPloverApp()
{
    // reverse order; the data module's part of the shut-down closes the log
    register_.reset();
    if (dm1_)
        dm1_->RaceList.SetQuestions(nullptr);
    signOn_.reset();
    SetProConfirm(nullptr);
    soConfirm_.reset();
    soMain_.reset();
    dm4_.reset();
    dm3_.reset();
    waitingStrip_.reset();
    platform::SetExceptionHandler({});
    if (dm1_)
        dm1_->DataModuleDestroy();
    dm1_.reset();
}

void TPloverApp::WireLink()
{
    TDM3& dm3 = *dm3_;
    dm3.Attach(&dm1_->Session, &dm1_->RaceRecords.ThisRace);
    dm3.SignOnSlave = dm1_->Settings.SignOnSlave;
    dm3.RaceTimer.SetInterval(dm1_->Settings.CountDownInterval);
    wireFrontWindow();
    wireSignOnWindow();
    wireModules();
}

void TPloverApp::wireFrontWindow()
{
    TDM3* dm3 = dm3_.get();
    TSoMain* front = soMain_.get();
    front->HideSessionTrainingButton = dm1_->Settings.HideSessionTrainingButton;
    connect(front, &TSoMain::registrationRequested, this, &TPloverApp::OpenRegister);
    connect(dm3, &TDM3::TrainingButtonHidden, front, &TSoMain::HideTrainingButton);
    connect(dm3, &TDM3::CloseRegisterWindow, this, [this] {
        if (register_ && register_->isVisible())
            register_->Close();
    });
    front->SetPictureOptions(dm1_->Settings.RotatePictures, dm1_->Settings.NumPics);
    front->ShowDayResultsOn = dm1_->Settings.ShowDayResults;
    front->ShowDayResultsOptionsOn = dm1_->Settings.ShowDayResultsOptions;
    connect(dm3, &TDM3::ShowDayResults, front, [this, front] {
        front->ShowDayResultsOn = dm1_->Settings.ShowDayResults;
        front->CurrentEvent = dm1_->RaceRecords.ThisRace.sEventName;
        front->ShowDayResults(true);
    });
    connect(dm3, &TDM3::HideDayResults, front, &TSoMain::HideResultPanel);
    connect(dm3, &TDM3::SignOnClosed, front, &TSoMain::AddEventToResultsCombo);
    connect(dm3, &TDM3::StatusChanged, front, &TSoMain::SetFrontPageStatus);
    connect(dm3, &TDM3::AnswerWritten, front, [front](int) { front->ShowAnswered(); });
    connect(dm3, &TDM3::RaceStateChanged, front, &TSoMain::ShowRaceState);
    connect(dm3, &TDM3::RaceStateHidden, front, [front] { front->ShowRaceState(0, QString()); });
    connect(dm3, &TDM3::RaceTimeChanged, front, &TSoMain::ShowRaceTime);
    connect(dm3, &TDM3::RaceTimeVisible, front, &TSoMain::SetRaceTimeVisible);
    connect(dm3, &TDM3::ShutDownOrdered, front, &TSoMain::ShutDownByRaceControl);
    connect(dm3, &TDM3::UnknownRequest, front, [](const QString& text) { ShowMsg(text); });
    connect(dm3, &TDM3::LinkError, front, &TSoMain::ShowLinkError);
    connect(dm3, &TDM3::LinkWorking, front, &TSoMain::ShowLinkWorking);
}

void TPloverApp::wireSignOnWindow()
{
    TDM3* dm3 = dm3_.get();
    TSoMain* front = soMain_.get();
    TSignOn* signOn = signOn_.get();
    TRaceStatePanel* raceState = &signOn->RaceStatePanel();
    connect(dm3, &TDM3::RaceStateChanged, raceState, [raceState, dm3](int state, const QString& text) {
        raceState->ShowRaceState(state, text, dm3->BoatStart);
    });
    connect(dm3, &TDM3::RaceStateHidden, raceState, &TRaceStatePanel::HideRaceState);
    connect(dm3, &TDM3::FlightListLoaded, raceState, &TRaceStatePanel::ShowFlights);
    connect(dm3, &TDM3::FlightEvent, raceState,
            [raceState, dm3](int state) { raceState->ShowFlightProgress(state, dm3->BoatStart, dm3->RaceSecs); });
    connect(dm3, &TDM3::FlightListVisible, raceState, &TRaceStatePanel::SetFlightListVisible);
    connect(dm3, &TDM3::RaceHeaderChanged, raceState, &TRaceStatePanel::ShowRaceInFlights);
    // the header follows Plover's race clock once message 40 has put the race time there
    connect(dm3, &TDM3::RaceTimeChanged, raceState, [raceState, dm3](int secs) {
        if (dm3->RaceTimer.Enabled())
            raceState->ShowFlightRaceTime(secs);
    });
    connect(dm3, &TDM3::SignOnReset, signOn, [signOn] { signOn->SignIn_Reset(); });
    connect(dm3, &TDM3::CancelConfirmation, signOn, &TSignOn::CloseOpenBoxes);
    connect(signOn, &TSignOn::helmAsked, dm3, &TDM3::RestartPollTimer);
    connect(dm3, &TDM3::CloseSignOnWindow, signOn, [signOn] {
        if (!signOn->isVisible())
            return;
        LogMsg(QStringLiteral("*** PROGRAM IS CLOSING SIGNON - and any detail windows open)"), 1);
        signOn->Cmd_CloseSignOnForm();
        if (signOn->isVisible())
            signOn->hide();
    });
    connect(dm3, &TDM3::EventRaceChanged, signOn, [this] {
        TRaceRecords& rr = dm1_->RaceRecords;
        if (dm1_->Settings.EventSignInGetFromDb)
            dm1_->Settings.EventSignInAllRaces = rr.GetEventSignOn();
        const bool eventMode = dm1_->Settings.EventSignInAllRaces;
        LogMsg(eventMode ? QStringLiteral("    SignIn All Races = True, for this event")
                         : QStringLiteral("    SignIn PER RACE, for this event"),
               1);
        rr.SetEventRaces(eventMode, QDate::currentDate());
        // the classes that may race are the event's: read again when sign-on opens or at the
        // first class check, not kept from the race before
        dm1_->slRaceClasses.clear();
        signOn_->LoadBoatPlaceListToGrid();   // the boats of the event named
        soMain_->SetRaceText(rr.ThisRace.RaceDisplay);
    });
    connect(dm3, &TDM3::OpenSignOnWindow, signOn, [signOn, front] {
        signOn->fSoFormState = 0;
        signOn->FitToScreen(TSignOn::kScreenSize);
        signOn->Show();
        // over the front window (on a screen shared with race control, not over race control)
        if (front->isVisible())
            if (const QScreen* screen = front->screen()) {
                const QRect avail = screen->availableGeometry();
                const int x = std::min(front->frameGeometry().left(), avail.right() - signOn->frameGeometry().width() + 1);
                signOn->move(std::max(avail.left(), x), avail.top());
            }
        if (signOn->fSoFormState == 0)
            signOn->DoActivate();   // the showing did not activate it: load it now
    });
}

void TPloverApp::wireModules()
{
    TDM3* dm3 = dm3_.get();
    connect(dm3, &TDM3::HeartbeatEnabled, dm1_.get(), [this](bool on) { dm1_->Session.HeartbeatTimer.SetEnabled(on); });
    connect(dm3, &TDM3::CopyLogs, dm1_.get(), [](int days) { Log().CopyLogsToServer(days, false); });
    connect(dm3, &TDM3::SignOnDateChanged, dm1_.get(), [this](const QString& d) { dm1_->RaceRecords.StartupSQLDate = d; });
    connect(dm3, &TDM3::FlightListLoaded, dm1_.get(), [this](const QStringList& flights) {
        dm1_->RaceRecords.SetFlightsFromHashStr(flights.join(QLatin1Char('#')) + QLatin1Char('#'));
    });
    connect(dm3, &TDM3::SignOnOpenChanged, dm1_.get(), [this](bool open) { dm1_->SignOnRaces.SetSignOnOpen(open); });
}

void TPloverApp::OpenRegister()
{
    TDM4& dm4 = *dm4_;
    TRegisterResult active = dm4.HaveActiveSessionForToday();
    if (!active && active.error.isEmpty() && dm1_->Settings.AllowUnknownSessions) {
        active.done = !dm4.AddNewSession(QString(), &active.error).isEmpty();
        if (active)
            active.error.clear();
    }
    if (!active) {
        // "none active" only when the server said so; a server that did not answer said nothing
        const QString text =
            active.error.isEmpty()
                ? QStringLiteral("*** Sorry, there is no Session active for this time today! (Any Session will become active 30 minutes before the start) ***")
            : active.error == kRegisterNoAnswer
                ? kDatabaseDidNotAnswer
                : QStringLiteral("Sorry, the training sessions could not be read - please tell the coach");
        LogMsg(text + (active.error.isEmpty() ? QString() : QStringLiteral(" (") + active.error + QStringLiteral(")")), 2);
        platform::ShowMessage(text);
        return;
    }
    if (!register_)
        register_ = std::make_unique<TRegister>(dm4, soMain_.get());
    register_->ShowModal();
}

int FrontTagAfterStartUp(int modalResult, int splashTag, int frontTag, TStartUpPort& port)
{
    if (modalResult == platform::mrCancel) {
        if (port.RaceDataConnected())
            port.CloseRaceData();
        return splashTag;
    }
    return port.RaceDataConnected() ? 1 : frontTag;
}

int TPloverApp::StartUp() { return StartUp(*dm1_); }

int TPloverApp::StartUp(TStartUpPort& port)
{
    TSplash splash(dm1_->Settings, port);
    splash.Pause = StartUpPause;
    try {
        const int result = splash.ShowModal();
        soMain_->Tag = FrontTagAfterStartUp(result, splash.Tag, soMain_->Tag, port);
    } catch (const std::exception& e) {
        // whatever went wrong is shown as it is; start-up goes on with the Tag it has
        platform::ShowMessage(QStringLiteral("Start-up problem: ") + QString::fromUtf8(e.what()));
    }
    if (splash.fConnectType == 1) {
        soMain_->SetRaceText(dm1_->RaceRecords.ThisRace.sEventName);
        LogMsg(QStringLiteral("** STARTUP: SplashForm connected to TWC server OK"), 2);
        soMain_->SetCaption(port.SetAppTitle(QStringLiteral("TWC Server")));
    } else {
        LogMsg(QStringLiteral("** STARTUP: SplashForm ConnectType is ZERO, or unknown - no connection"), 0);
    }
    if (soMain_->Tag >= 1)
        ReportLayoutProblems();
    return soMain_->Tag;
}

QStringList TPloverApp::ReportLayoutProblems() const
{
    QStringList problems;
    for (const QString& file : {TSignKeyboard::LayoutFile(dm1_->DataDir), TRegister::KeybLayoutFile()}) {
        if (!QFileInfo::exists(file))
            continue;   // no file: the standard keys, as the keyboard's own log line says
        std::vector<platform::TTouchKeyboard::Key> keys;
        QString error;
        if (!platform::TTouchKeyboard::ReadLayoutFile(file, keys, &error))
            problems << error;
    }
    if (!problems.isEmpty()) {
        const QString text = QStringLiteral("Keyboard layout file not used - the standard keys are used instead:\n")
                             + problems.join(QLatin1Char('\n'));
        LogMsg(text, 0);
        ShowMsg(text);
    }
    return problems;
}

int FinishRun(int exitCode, const QString& runOnExit)
{
    if (exitCode != kRaceControlExitCode)
        return exitCode;
    if (!runOnExit.trimmed().isEmpty()) {
        if (platform::StartProgram(runOnExit))
            LogMsg(QStringLiteral("RunOnExit: started ") + runOnExit, 0);
        else
            LogMsg(QStringLiteral("*** RunOnExit: could not start ") + runOnExit, 0);
    }
    return exitCode;
}

void StopOnSignals(platform::StopSignals& signals, TSoMain& front, std::function<void()> quit)
{
    QObject::connect(&signals, &platform::StopSignals::stopRequested, &front,
                     [&signals, &front, quit = std::move(quit)](int sig) {
                         platform::Dispatch(&signals, [&front, sig] {
                             front.ShutDownBySystem(platform::StopSignals::Name(sig));
                         });
                         quit();
                     });
}

int RunPlover(int argc, char** argv)
{
    platform::TGuardedApplication app(argc, argv);
    // the log fixes its file name at its first line: the program folder comes first
    InstallLog(PloverLogPolicy());
    SetLogNoticeSink(ShowLogNotice);
    SetAppDir(QDir::currentPath());

    platform::TInstanceLock lock(kMutexName);
    if (!lock.Acquired()) {
        platform::MessageDlg(kAlreadyRunning, platform::DlgType::Warning, platform::mbOK);
        return 0;
    }
    platform::Application().SetTitle(QStringLiteral("Vudu Zu Davodid"));
    QCoreApplication::setApplicationName(QStringLiteral("Vudu Zu Davodid"));
    app.setQuitOnLastWindowClosed(false);

    int code = 0;
    QString runOnExit;
    {
        TPloverApp plover;
        if (plover.StartUp() < 1)
            return 0;   // not connected: the program ends here
        StartupMessageAt(9, 0);
        TSoMain& main = plover.soMain();
        QObject::connect(&main, &QDialog::finished, &app, &QCoreApplication::quit);
        main.FitToScreen(TSoMain::kScreenSize);
        main.Show();
        main.showNormal();
        // on a screen shared with race control (a demo day) the station stands at the right edge
        if (const QScreen* screen = main.screen()) {
            const QRect avail = screen->availableGeometry();
            main.move(std::max(avail.left(), avail.right() - main.frameGeometry().width() + 1), avail.top());
        }
        // A system shut-down (SIGTERM) or Ctrl+C (SIGINT) closes the station as race control's
        // shut-down does: 9 and 0 for race control, the logs copied; the log closes below.
        platform::StopSignals stopSignals;
        StopOnSignals(stopSignals, main, [] { QCoreApplication::exit(0); });
        code = app.exec();
        if (main.ExitCode == kRaceControlExitCode)
            code = kRaceControlExitCode;
        runOnExit = plover.dm1().Settings.RunOnExit;
    }
    return FinishRun(code, runOnExit);
}

} // namespace plover
