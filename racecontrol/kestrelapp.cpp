#include "racecontrol/kestrelapp.h"

#include "course/coursecreateform.h"
#include "course/data5.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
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
#include "results/dm4.h"
#include "results/results.h"
#include "results/resultsdialogs.h"
#include "shared/appdir.h"
#include "shared/confirm.h"
#include "shared/log.h"
#include "shared/msglink.h"
#include "shared/timeutils.h"

#include <QCoreApplication>
#include <QDir>
#include <QToolTip>

namespace kestrel {

namespace {

template <class T>
void release(T*& instance)
{
    T* p = instance;
    instance = nullptr;
    delete p;
}

// The access code of the password dialog: a setting with no built-in value.
QString accessCode()
{
    QString code;
    DM1->Settings.IniReadString(QStringLiteral("Installation"), QStringLiteral("AccessCode"), QString(), code);
    return code;
}

// The race officer's answers to the race state actions' questions.
TDialogOfficer& officer()
{
    static TDialogOfficer answers;
    return answers;
}

} // namespace

// Every long-lived window and data module, in the order they are created. Each is reached
// through its global instance. Windows of later parts join the list at their place in the order:
// results, set-flight-start-times, pursuit windows and category modules join the ones below as
// they arrive; the course data module and the course designer come last. (The shorten-course window is created when it is shown; the
// start-sequence tables are part of DM1.)
const std::vector<TLongLived>& LongLivedModules()
{
    static const std::vector<TLongLived> list = {
        {"MainForm", [] { MainForm = new TMainForm; }, [] { release(MainForm); }},
        {"DM1",
         [] {
             DM1 = new TDM1(officer());
             WireCoreReports(*DM1, *DM1);   // what its creation reports is shown too
             DM1->DataModuleCreate();
         },
         [] {
             if (DM1)
                 DM1->DataModuleDestroy();
             release(DM1);
         }},
        {"DM3",
         [] {
             DM3 = new TDM3(nullptr, QString(), &DM1->Settings.HardwareDisabled);
             for (const QString& problem : DM3->LoadProblems)
                 TOfficerBoxes::ShowError(problem);
         },
         [] { release(DM3); }},
        {"DM2",
         [] {
             DM2 = new TDM2(DM1->DBConnections, *DM1, DM1->Settings.SoMsgPollInterval);
         },
         [] { release(DM2); }},
        {"RaceCtrl", [] { RaceCtrl = new TRaceCtrl(DM1->Engine, DM1->Settings); }, [] { release(RaceCtrl); }},
        {"DM4", [] { DM4 = new TDM4(DM1->DBConnections); }, [] { release(DM4); }},
        {"Results", [] { Results = new TResults(*DM1); }, [] { release(Results); }},
        {"PursuitWin", [] { PursuitWin = new TPursuitWin(&DM1->Programme); }, [] { release(PursuitWin); }},
        {"PursuitCtrl", [] { PursuitCtrl = new TPursuitCtrl(*DM1, PursuitWin->Calc); },
         [] {
             // The race clock must not hand a second to a window that is gone.
             if (DM1)
                 DM1->RaceClock.SetTickTargets(&DM1->Engine, nullptr);
             release(PursuitCtrl);
         }},
        {"CategoryData", [] { CategoryData = new TCategoryData(*DM4, DM1->RaceRecords.ThisRace); },
         [] { release(CategoryData); }},
        {"MessageWin", [] { MessageWin = new TMessageWin; }, [] { release(MessageWin); }},
        {"GetTimeDlg", [] { GetTimeDlg = new TGetTimeDlg; }, [] { release(GetTimeDlg); }},
        {"PleaseWaitFrm", [] { PleaseWaitFrm = new TPleaseWaitFrm; }, [] { release(PleaseWaitFrm); }},
        {"RaceOptions", [] { RaceOptions = new TRaceOptions; }, [] { release(RaceOptions); }},
        {"passwdFrm",
         [] {
             passwdFrm = new TpasswdFrm;
             passwdFrm->SetAccessCode(accessCode());
         },
         [] { release(passwdFrm); }},
        {"GetValueDialog", [] { GetValueDialog = new TGetValueDialog; }, [] { release(GetValueDialog); }},
        {"GetDutyForm", [] { GetDutyForm = new TGetDutyForm; }, [] { release(GetDutyForm); }},
        {"ProConfirm", [] { ProConfirm(); }, {}},
        {"DM5", [] { DM5 = new TDM5(DM1->DBConnections, DM1->DBConnections.DB1); }, [] { release(DM5); }},
        {"CourseDesign", [] { CourseDesign = new TCourseDesign(*DM5); }, [] { release(CourseDesign); }},
    };
    return list;
}

void CreateLongLived()
{
    for (const TLongLived& m : LongLivedModules())
        m.create();
    WireKestrel(*DM1, *DM2, *MainForm, *RaceCtrl);
}

void DestroyLongLived()
{
    const auto& list = LongLivedModules();
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (it->destroy)
            it->destroy();
}

int HandOverToBoxCheck(int mainTag, const std::function<int()>& boxCheck, TDM2& dm2)
{
    if (mainTag <= 0)
        return mainTag;
    const int result = boxCheck();
    if (result < 0)
        mainTag = 0;
    else
        mainTag += result;
    dm2.SetTxMsgRec(miOnLine);
    dm2.RequestSignOn_Status();
    if (mainTag <= 0) {
        // Start-up ends here: the sign-on station must not go on believing Kestrel is on line.
        dm2.SetTxMsgRec(miOffLine);
        dm2.StopPolling();
    }
    return mainTag;
}

int StartUp()
{
    {
        TSplash splash(*DM1);
        Splash = &splash;
        const int result = splash.ShowModal();
        if (result != platform::mrCancel) {
            MainForm->Tag = splash.Tag;
            DM1->Programme.SetDataSetDateParam(TodayDate());
        }
        const QString connectStr = splash.ConnectType == 1   ? QStringLiteral("TWC Server")
                                   : splash.ConnectType == 2 ? QStringLiteral("BACKUP Server")
                                                             : QString();
        MainForm->SetCaption(DM1->SetAppTitle(connectStr));
        WriteLogLine(MainForm->Caption());
        Splash = nullptr;
    }
    // From here on the race's database work runs off the UI thread on a connection of its own.
    if (MainForm->Tag > 0 && DM1->DBConnections.DB1.isConnected())
        DM1->DBConnections.StartRaceWork();
    MainForm->Tag = HandOverToBoxCheck(MainForm->Tag, [] { return ShowControlBoxCheck(*DM3); }, *DM2);
    // From here on the box's commands go out with their pauses on the port's writer thread.
    DM3->QueuedWrites = true;
    if (MainForm->Tag > 0) {
        MainForm->Show();
        MainForm->showNormal();
    }
    return MainForm->Tag;
}

int RunKestrel(int argc, char** argv)
{
    platform::TGuardedApplication app(argc, argv);
    // The log fixes its file name at its first line: the program folder comes first.
    InstallLog(KestrelLogPolicy());
    SetAppDir(QDir::currentPath());

    platform::TInstanceLock lock(kMutexName);
    if (!lock.Acquired()) {
        platform::MessageDlg(kAlreadyRunning, platform::DlgType::Warning, platform::mbOK);
        return 0;
    }

    platform::Application().SetTitle(QStringLiteral("Zizi Dovarev"));
    QCoreApplication::setApplicationName(QStringLiteral("Zizi Dovarev"));
    app.setQuitOnLastWindowClosed(false);

    CreateLongLived();
    int code = 0;
    if (StartUp() > 0) {
        platform::SetExceptionHandler(
            [](QObject* sender, const std::exception& e) { DM1->DBConnections.Data1_HandleException(sender, e); });
        QFont hintFont = QToolTip::font();
        hintFont.setPointSize(10);
        QToolTip::setFont(hintFont);
        QObject::connect(MainForm, &QDialog::finished, &app, &QCoreApplication::quit);
        code = app.exec();
        platform::SetExceptionHandler({});
    }
    DestroyLongLived();
    return code;
}

} // namespace kestrel
