#include "racecontrol/kestrelapp.h"

#include "course/coursecreateform.h"
#include "course/core/data5.h"
#include "platform/os/stopsignals.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "racecontrol/applicationhooks.h"
#include "racecontrol/controlboxform.h"
#include "kestrelcore/dm1.h"
#include "kestrelcore/dm2.h"
#include "kestrelcore/dm3.h"
#include "racecontrol/infowindows.h"
#include "racecontrol/mainform.h"
#include "racecontrol/racectrl.h"
#include "racecontrol/kestrelwiring.h"
#include "racecontrol/officerboxes.h"
#include "racecontrol/racedialogs.h"
#include "racecontrol/splash.h"
#include "results/pursuitcalc.h"
#include "results/pursuitctrl.h"
#include "results/core/dm4.h"
#include "results/results.h"
#include "results/resultsdialogs.h"
#include "shared/appdir.h"
#include "shared/ui/confirm.h"
#include "shared/log.h"
#include "shared/ui/lognotices.h"
#include "shared/msglink.h"
#include "shared/timeutils.h"

#include <QCoreApplication>
#include <QDir>
#include <QToolTip>

namespace kestrel {

namespace {

std::unique_ptr<TDM1> makeDM1()
{
    auto dm1 = std::make_unique<TDM1>();
    WireCoreReports(*dm1, *dm1);   // what its creation reports is shown too
    dm1->Settings.OnShowHint = &ApplyShowHint;
    dm1->DataModuleCreate();
    return dm1;
}

std::unique_ptr<TDM4> makeDM4(TDM1& dm1)
{
    auto dm4 = std::make_unique<TDM4>(dm1.DBConnections);
    WireCoreReports(*dm4);
    return dm4;
}

// The control box's command file is read when DM3 is made; what was wrong with it is shown.
std::unique_ptr<TDM3> makeDM3(TDM1& dm1)
{
    auto dm3 = std::make_unique<TDM3>(nullptr, QString(), &dm1.Settings.HardwareDisabled);
    for (const QString& problem : dm3->LoadProblems)
        TOfficerBoxes::ShowError(problem);
    return dm3;
}

// The password dialog takes its access code from the settings, a value with no built-in default.
std::unique_ptr<TpasswdFrm> makePasswdFrm(TKestrelSettings& settings)
{
    auto form = std::make_unique<TpasswdFrm>();
    QString code;
    settings.IniReadString(QStringLiteral("Installation"), QStringLiteral("AccessCode"), QString(), code);
    form->SetAccessCode(code);
    return form;
}

// The confirmation form of the shared routines: this one while the program runs.
std::unique_ptr<TProConfirm> makeProConfirm()
{
    auto form = std::make_unique<TProConfirm>();
    SetProConfirm(form.get());
    return form;
}

} // namespace

// Every long-lived window and data module, in the design's order: each sees the ones before it,
// DM1 has read the configuration file before anything after it is created. The race (its sounds,
// state actions and engine) is made as soon as DM3 and DM2 exist, and drives them directly. (The
// start-up window and the control-box check are released right after use, the shorten-course
// window is created when it is shown, and the start-sequence tables are part of DM1.)
TKestrelApp::TKestrelApp()
    : mainForm_(order_, "MainForm", std::make_unique<TMainForm>()),
      dm1_(order_, "DM1", makeDM1(), [](TDM1& dm1) { dm1.DataModuleDestroy(); }),
      // The lamps go off at every exit: if the main window's shut-down did not run (a start-up
      // that stopped early), they go off here, before the port closes.
      dm3_(order_, "DM3", makeDM3(*dm1_), [](TDM3& dm3) { dm3.SwitchOffAndClose(); }),
      dm2_(order_, "DM2", std::make_unique<TDM2>(dm1_->DBConnections, *dm1_, dm1_->Settings.SoMsgPollInterval)),
      race_(*dm1_, *dm3_, *dm2_, officer_),
      raceCtrl_(order_, "RaceCtrl", std::make_unique<TRaceCtrl>(race_.Engine, dm1_->Settings)),
      dm4_(order_, "DM4", makeDM4(*dm1_)),
      results_(order_, "Results",
               std::make_unique<TResults>(*dm1_, race_, *dm4_, MakeResultsProgram(*dm1_, *mainForm_, *raceCtrl_))),
      pursuitWin_(order_, "PursuitWin", std::make_unique<TPursuitWin>(&dm1_->Programme)),
      pursuitCtrl_(order_, "PursuitCtrl", std::make_unique<TPursuitCtrl>(*dm1_, race_, pursuitWin_->Calc),
                   // The race clock must not hand a second to a window that is gone.
                   [this](TPursuitCtrl&) { dm1_->RaceClock.SetTickTargets(&race_.Engine, nullptr); }),
      categoryData_(order_, "CategoryData",
                    std::make_unique<TCategoryData>(*dm4_, dm1_->RaceRecords.ThisRace)),
      messageFacts_(*dm1_, *dm2_),
      messageWin_(order_, "MessageWin", std::make_unique<TMessageWin>(messageFacts_)),
      getTimeDlg_(order_, "GetTimeDlg", std::make_unique<TGetTimeDlg>()),
      pleaseWaitFrm_(order_, "PleaseWaitFrm", std::make_unique<TPleaseWaitFrm>()),
      raceOptions_(order_, "RaceOptions", std::make_unique<TRaceOptions>()),
      passwdFrm_(order_, "passwdFrm", makePasswdFrm(dm1_->Settings)),
      getValueDialog_(order_, "GetValueDialog", std::make_unique<TGetValueDialog>()),
      getDutyForm_(order_, "GetDutyForm",
                   std::make_unique<TGetDutyForm>(dm1_->Programme, dm1_->RaceRecords)),
      proConfirm_(order_, "ProConfirm", makeProConfirm(), [](TProConfirm&) { SetProConfirm(nullptr); }),
      dm5_(order_, "DM5", std::make_unique<TDM5>(dm1_->DBConnections, dm1_->DBConnections.DB1, &dm1_->DBConnections.RaceWork)),
      courseDesign_(order_, "CourseDesign", std::make_unique<TCourseDesign>(*dm5_))
{
    WireCoreReports(race_);
    WireKestrel(*dm1_, *dm2_, race_, *mainForm_, *raceCtrl_);
    WireControlBox(*dm1_, *mainForm_, *raceCtrl_, *dm3_);
    WireHelperDialogs(*mainForm_, {raceOptions_.get(), getTimeDlg_.get(), getValueDialog_.get(), messageWin_.get(),
                                   getDutyForm_.get(), pleaseWaitFrm_.get()});
    WireResults(*dm1_, *dm2_, race_, *mainForm_, *raceCtrl_, *results_, *dm4_);
    WireBoxOnResults(*results_, *dm3_);
    WireCategoryWindow(*mainForm_, *results_, *categoryData_);
    WirePursuit(*dm1_, *dm2_, race_, *mainForm_, *pursuitWin_, *pursuitCtrl_, *results_);
    WireCourseDesigner(*dm1_, *mainForm_, *dm5_, *courseDesign_);
}

// The members go in reverse order of their declaration: the course designer first, the main
// window last; DM1's own part of the shut-down closes the log.
TKestrelApp::~TKestrelApp() = default;

int HandOverToBoxCheck(int mainTag, const std::function<int()>& boxCheck, TDM2& dm2)
{
    if (mainTag <= 0)
        return mainTag;
    const int result = boxCheck();
    if (result < 0)
        mainTag = 0;
    else
        mainTag += result;
    dm2.TakeStartBaseline();
    dm2.SetTxMsgRec(miOnLine);
    dm2.RequestSignOn_Status();
    if (mainTag <= 0) {
        // Start-up ends here: the sign-on station must not go on believing Kestrel is on line.
        dm2.SetTxMsgRec(miOffLine);
        dm2.StopPolling();
    }
    return mainTag;
}

int TKestrelApp::StartUp()
{
    TMainForm& main = *mainForm_;
    TDM1& dm1 = *dm1_;
    {
        TSplash splash(dm1);
        const int result = splash.ShowModal();
        if (result != platform::mrCancel) {
            main.Tag = splash.Tag;
            dm1.Programme.SetDataSetDateParam(TodayDate());
        }
        const QString connectStr = splash.ConnectType == 1   ? QStringLiteral("TWC Server")
                                   : splash.ConnectType == 2 ? QStringLiteral("BACKUP Server")
                                                             : QString();
        main.SetCaption(dm1.SetAppTitle(connectStr));
        WriteLogLine(main.Caption());
    }
    // From here on the race's database work runs off the UI thread on a connection of its own.
    if (main.Tag > 0 && dm1.DBConnections.DB1.isConnected()) {
        dm1.DBConnections.StartRaceWork();
        // Results a run that ended before the server had them (a power cut, a kill) kept beside the log.
        results_->Session().WriteBackJournal();
    }
    TDM3& dm3 = *dm3_;
    main.Tag = HandOverToBoxCheck(main.Tag, [&dm3, &dm1] { return ShowControlBoxCheck(dm3, TControlBoxCheckHooks::Defaults(&dm1.Settings, dm1.DBConnections)); }, *dm2_);
    // From here on the box's commands go out with their pauses on the port's writer thread.
    dm3.QueuedWrites = true;
    if (main.Tag > 0) {
        main.Show();
        main.showNormal();
    }
    return main.Tag;
}

void StopOnSignals(platform::StopSignals& signals, TMainForm& main, std::function<void()> quit)
{
    QObject::connect(&signals, &platform::StopSignals::stopRequested, &main,
                     [&signals, &main, quit = std::move(quit)](int sig) {
                         platform::Dispatch(&signals, [&main, sig] {
                             main.Day().ShutDownWithoutQuestions(platform::StopSignals::Name(sig));
                         });
                         quit();
                     });
}

int RunKestrel(int argc, char** argv)
{
    platform::TGuardedApplication app(argc, argv);
    // The log fixes its file name at its first line: the program folder comes first.
    InstallLog(KestrelLogPolicy());
    SetLogNoticeSink(ShowLogNotice);   // what the log has for the officer: a box, held while the engine is busy
    SetAppDir(QDir::currentPath());

    platform::TInstanceLock lock(kMutexName);
    if (!lock.Acquired()) {
        platform::MessageDlg(kAlreadyRunning, platform::DlgType::Warning, platform::mbOK);
        return 0;
    }

    platform::Application().SetTitle(QStringLiteral("Zizi Dovarev"));
    QCoreApplication::setApplicationName(QStringLiteral("Zizi Dovarev"));
    app.setQuitOnLastWindowClosed(false);

    TKestrelApp program;
    int code = 0;
    if (program.StartUp() > 0) {
        TDBConnections& db = program.dm1().DBConnections;
        platform::SetExceptionHandler(
            [&db](QObject* sender, const std::exception& e) { HandleProgramException(db, sender, e); });
        QFont hintFont = QToolTip::font();
        hintFont.setPointSize(10);
        QToolTip::setFont(hintFont);
        QObject::connect(&program.mainForm(), &QDialog::finished, &app, &QCoreApplication::quit);
        // A system shut-down (SIGTERM) or Ctrl+C (SIGINT) runs the program's own shut-down: lamps
        // off, the sign-on station told, the log closed; then every event loop ends.
        platform::StopSignals stopSignals;
        StopOnSignals(stopSignals, program.mainForm(), [] { QCoreApplication::exit(0); });
        code = app.exec();
        platform::SetExceptionHandler({});
    }
    return code;
}

} // namespace kestrel
