#include "racecontrol/kestrelwiring.h"

#include "shared/log.h"
#include "shared/ui/waitingstrip.h"

#include "course/coursecreateform.h"
#include "course/core/data5.h"
#include "kestrelcore/dm1.h"
#include "kestrelcore/dm2.h"
#include "kestrelcore/dm3.h"
#include "racecontrol/controlboxform.h"
#include "platform/ui/buttons.h"
#include "platform/ui/noticestrip.h"
#include "platform/ui/widgets.h"
#include "racecontrol/infowindows.h"
#include "racecontrol/mainform.h"
#include "racecontrol/officerboxes.h"
#include "racecontrol/racectrl.h"
#include "racecontrol/racedialogs.h"
#include "racecontrol/shortencourse.h"
#include "results/pursuitcalc.h"
#include "results/pursuitctrl.h"
#include "results/raceendcountdown.h"
#include "results/core/dm4.h"
#include "results/results.h"
#include "results/resultsdialogs.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <functional>

namespace kestrel {

namespace {

// The main window's please-wait window with a text; an empty text closes it.
void pleaseWait(const TMainForm& main, const QString& text)
{
    TPleaseWaitFrm* window = main.Day().helpers().pleaseWait;
    if (!window)
        return;
    if (text.isEmpty()) {
        window->Close();
        return;
    }
    window->SetMsg(text);
    window->Show();
    QCoreApplication::processEvents();
}

// The main window's duty form, modal; `loaded`: with the current race's duty names read first.
void showDutyForm(const TMainForm& main, bool loaded)
{
    TGetDutyForm* form = main.Day().helpers().dutyForm;
    if (!form)
        return;
    if (loaded)
        form->LoadDutyInfoToForm();
    form->ShowModal();
}

// The box module asks the configuration file for the current [CommPort] mapping. Owned by the box.
class TSettingsBoxPort final : public QObject, public BoxSettingsPort {
public:
    TSettingsBoxPort(TDM1& dm1, TDM3& box) : QObject(&box), dm1_(&dm1) {}
    std::optional<QStringList> CommPortLines() override
    {
        return TControlBoxCheckHooks::CommPortLines(dm1_ ? &dm1_->Settings : nullptr);
    }

private:
    QPointer<TDM1> dm1_;
};

// The results window's commands for the main window's Abandon and its re-opening of a scored race.
class TResultsCommandsOf final : public QObject, public TRaceDayDesk::ResultsCommands {
public:
    TResultsCommandsOf(TDM1& dm1, TDM4& dm4, TMainForm& main, TResults& results)
        : QObject(&results), dm1_(dm1), dm4_(dm4), main_(&main), results_(results)
    {
        main.Day().SetResultsCommands(this);
    }
    ~TResultsCommandsOf() override
    {
        if (main_)
            main_->Day().SetResultsCommands(nullptr);
    }
    void DeleteALLHelms() override
    {
        // The rows of the race being abandoned, read afresh.
        results_.Session().Reload();
        results_.Session().DeleteALLHelms();
    }
    bool ResetRaceToFinished() override { return dm4_.ResetRaceToFinished(dm1_.RaceRecords.ThisRace); }
    void DoUserRaceNotes() override { results_.Session().DoUserRaceNotes(); }
    QStringList FinishGroupLines() override { return results_.Session().FinishGroups().Lines(); }

private:
    TDM1& dm1_;
    TDM4& dm4_;
    QPointer<TMainForm> main_;
    TResults& results_;
};

// The program's answers to the results session.
class TResultsProgram final : public results::ResultsProgramPort {
public:
    TResultsProgram(TDM1& dm1, TMainForm& main, TRaceCtrl& raceCtrl) : dm1_(dm1), main_(&main), raceCtrl_(&raceCtrl) {}
    bool RaceTimerRuns() override { return dm1_.RaceClock.RaceTimer.Enabled(); }
    bool EligibleInfo(const QString& event, const QString& cls, std::vector<QStringList>& rows) override
    {
        TCesInfo info;
        const bool ok = dm1_.Programme.getEligibleInfoForEventAndClass(event, cls, info);
        rows.assign(info.begin(), info.end());
        return ok;
    }
    bool IsFlightActive(int flight) override { return !raceCtrl_ || raceCtrl_->IsFlightBtnActive(flight); }
    QString FlightCaption(int flight) override { return raceCtrl_ ? raceCtrl_->GetFlightBtnCaption(flight) : QString(); }
    int ActiveRaces() override { return main_ ? main_->Day().AnyRaceActive() : 0; }
    bool ConfirmAbandon() override { return ConfirmAbandonRace(); }

private:
    TDM1& dm1_;
    QPointer<TMainForm> main_;
    QPointer<TRaceCtrl> raceCtrl_;
};

} // namespace

std::unique_ptr<results::ResultsProgramPort> MakeResultsProgram(TDM1& dm1, TMainForm& main, TRaceCtrl& raceCtrl)
{
    return std::make_unique<TResultsProgram>(dm1, main, raceCtrl);
}

bool TDialogOfficer::ConfirmYesNo(const QString& question)
{
    return platform::MessageDlg(question, platform::DlgType::Confirmation, platform::mbYes | platform::mbNo) ==
           platform::mrYes;
}

bool TDialogOfficer::ConfirmShortenCourse(const QStringList& flights) { return ShowShortenCourseWin(flights); }

void WireCoreReports(TDM4& dm4)
{
    QObject::connect(&dm4, &TDM4::problemFound, &dm4, &TOfficerBoxes::Show);
}

namespace {

// Each module's problemFound shown in a box, for as long as `owner` lives.
template <class... Module>
void showProblems(QObject& owner, Module&... modules)
{
    (QObject::connect(&modules, &Module::problemFound, &owner, &TOfficerBoxes::Show), ...);
}

} // namespace

void WireCoreReports(TDM1& dm1, QObject& owner)
{
    showProblems(owner, dm1, dm1.DBConnections, dm1.AdminTables, dm1.RaceRecords, dm1.Programme, dm1.ScoreSheet);
}

void WireCoreReports(TRace& race)
{
    auto* boxes = new TOfficerBoxes(race.Engine, &race.Engine);
    showProblems(*boxes, race.Sounds, race.RaceState);
}

void WireKestrel(TDM1& dm1, TDM2& dm2, TRace& race, TMainForm& main, TRaceCtrl& raceCtrl)
{
    // The main window opens race control; its own programme model comes next.
    main.RegisterWindow(TMainForm::TModalWin::RaceCtrl, [&raceCtrl] { return static_cast<platform::TForm*>(&raceCtrl); });
    main.BindModules({dm1, dm2, race, raceCtrl});
    // Its pauses (at Setup, at the close) hold a tap made meanwhile, as the server's waits do.
    main.SetPause(dm1.DBConnections.WindowPause());
    TRaceDayDesk& day = main.Day();

    // The race state actions: the programme shows the race's status and start, Abandon follows the
    // sequence, scoring shows the please-wait window.
    TRaceState& state = race.RaceState;
    QObject::connect(&state, &TRaceState::raceStatusChanged, &day, &TRaceDayDesk::SetThisRaceStatus);
    QObject::connect(&state, &TRaceState::raceStartTimeChanged, &day,
                     [&day, &dm1](const QTime& t) { day.doSetThisRaceStartTime(dm1.RaceRecords.ThisRaceNum, t); });
    QObject::connect(&state, &TRaceState::shortButtonsEnabled, &main, &TMainForm::EnableAbandon);
    QObject::connect(&state, &TRaceState::pleaseWait, &main, [&main](const QString& text) { pleaseWait(main, text); });

    // Database errors the race officer must see: on race control while it is shown, else here.
    QObject::connect(&dm1.DBConnections, &TDBSession::errorRaised, &main, [&main, &raceCtrl](const QString& text) {
        if (raceCtrl.isVisible())
            raceCtrl.ShowError(text);
        else
            main.ShowError(text);
    });
    QObject::connect(&dm1.DBConnections, &TDBSession::errorCleared, &main, [&main, &raceCtrl] {
        raceCtrl.ClearErrorMsg();
        main.ShowError();
    });
    // A command of the officer waiting for a slow or hung server: said at the top of whatever
    // window is in front (a dialog may cover the error line), while the race signals go on.
    // A tap held while the server was waited for, meant for a screen that changed meanwhile (a box
    // opened), is not taken: said so for a moment, after which the officer taps again.
    ShowWaitsOn(*new platform::TNoticeStrip(&main), dm1.DBConnections.CallRunner,
                TDBSession::WaitingText() + QStringLiteral(" - please wait"));

    // The race's database queue: an outage and a refused write are shown where the officer looks;
    // the writes themselves wait and go on after the reconnect.
    TDBWorkQueue& work = dm1.DBConnections.RaceWork;
    QObject::connect(&work, &TDBWorkQueue::connectionLost, &main, [&dm1](const QString&) {
        dm1.DBConnections.ShowOutage(QStringLiteral("Lost connection to Database - race data is kept and written when it is back"));
    });
    QObject::connect(&work, &TDBWorkQueue::connectionRestored, &main, [&dm1] { dm1.DBConnections.ClearErrorMessage(); });
    QObject::connect(&work, &TDBWorkQueue::writeRefused, &main, [&dm1](const QString& what, const QString& error) {
        dm1.DBConnections.ShowMySQLError(QStringLiteral("NOT stored in the database: ") + what + QStringLiteral(" (") + error +
                                         QStringLiteral(")"));
    });

    // The message link: what the sign-on station answers shows on both windows; its problems in a box.
    QObject::connect(&dm2, &TDM2::problemFound, &main, &TOfficerBoxes::Show);
    QObject::connect(&dm2, &TDM2::ShowPollingStatus, &main, &TMainForm::ShowPollingStatus);
    QObject::connect(&dm2, &TDM2::ShowPollingStatus, &raceCtrl, &TRaceCtrl::ShowPollingStatus);
    QObject::connect(&dm2, &TDM2::ShowSignOnStatus, &day, &TRaceDayDesk::ShowSignOnStatus);
    QObject::connect(&dm2, &TDM2::SetGridRaceStatus, &day, &TRaceDayDesk::RefreshSelectedRaceStatus);
    QObject::connect(&dm2, &TDM2::SetGridPLOVERACKStatus, &day, &TRaceDayDesk::SetGridPLOVERACKStatus);
    QObject::connect(&dm2, &TDM2::HideStartMsg, &raceCtrl, &TRaceCtrl::HideStartMsg);
    QObject::connect(&dm2, &TDM2::SignOnStatusLabelVisible, &raceCtrl, &TRaceCtrl::SetSignOnStatusVisible);
    // Another race begins, or the race has ended: each window resets what it shows of a race.
    QObject::connect(&race, &TRace::raceTurned, &raceCtrl, [&raceCtrl] { raceCtrl.SetSignOnStatusVisible(false); });
    QObject::connect(&race, &TRace::raceTurned, &day, &TRaceDayDesk::AnotherRace);
    dm2.NoPolling = main.NoPollingChecked();
    QObject::connect(&main, &TMainForm::noPollingToggled, &dm2, [&dm2](bool on) { dm2.NoPolling = on; });

    // Race control asks the main window.
    QObject::connect(&raceCtrl, &TRaceCtrl::abandonRequested, &day, &TRaceDayDesk::ASTbtnAbandonClick);
    QObject::connect(&raceCtrl, &TRaceCtrl::setupRequested, &day, [&day] { day.SetupRaceControl(); });
    QObject::connect(&raceCtrl, &TRaceCtrl::helpRequested, &main, &TMainForm::ShowHelpTopic);
    QObject::connect(&raceCtrl, &TRaceCtrl::adminDataRequested, &day, &TRaceDayDesk::ActnHAdminData);

    // The close sequence.
    QObject::connect(&main, &TMainForm::dutyFormRequested, &main, [&main] { showDutyForm(main, false); });
    QObject::connect(&main, &TMainForm::raceNotesRequested, &main, [&main] { showDutyForm(main, true); });
    QObject::connect(&main, &TMainForm::scoreAllRacesRequested, &main, [&state] {
        state.PreparePROForRaceScoring();
        state.DoScoreRaces();
    });
    QObject::connect(&main, &TMainForm::pleaseWaitRequested, &main, [&main](const QString& text) { pleaseWait(main, text); });
}

void WireControlBox(TDM1& dm1, TMainForm& main, TRaceCtrl& raceCtrl, TDM3& box)
{
    main.Day().SetControlBox(box);
    box.SetSettingsPort(new TSettingsBoxPort(dm1, box));
    QObject::connect(&box, &TDM3::boxStateChanged, &main, &TMainForm::ShowBoxState);
    QObject::connect(&box, &TDM3::boxStateChanged, &raceCtrl, &TRaceCtrl::ShowBoxState);
    QObject::connect(&box, &TDM3::problemFound, &main, &TOfficerBoxes::Show);
}

void WireHelperDialogs(TMainForm& main, const TRaceDayDesk::Helpers& helpers)
{
    main.Day().SetHelpers(helpers);
    QObject::connect(helpers.raceOptions, &TRaceOptions::helpRequested, &main, &TMainForm::ShowHelpTopic);
    QObject::connect(helpers.dutyForm, &TGetDutyForm::helpRequested, &main, &TMainForm::ShowHelpTopic);
}

// The course designer, opened by Create Course: before every showing its data module connects
// afresh and it is handed the race being run; a published picture shows on the main window.
void WireCourseDesigner(TDM1& dm1, TMainForm& main, TDM5& dm5, TCourseDesign& design)
{
    main.RegisterWindow(TMainForm::TModalWin::CourseDesigner, [&design] { return static_cast<platform::TForm*>(&design); });
    QObject::connect(&main, &TMainForm::courseDesignerOpening, &design, [&design, &dm5, &dm1] {
        if (!dm5.ReopenDB5())
            platform::ShowMessage(QStringLiteral("Cannot connect DM5 for course data, continuing..."));
        const TRaceRecord& race = dm1.RaceRecords.ThisRace;
        design.HandOver(dm1.DBConnections.gsServerWebPath, race.sEventHashStr, race.sRacAverageLapHandicap,
                        race.sFlightHashStr);
    });
    QObject::connect(&design, &TCourseDesign::coursePublished, &main, &TMainForm::LoadCourseMimic);
}

namespace {
class TPursuitCalcCommands final : public QObject, public TRaceDayDesk::PursuitCommands {
public:
    explicit TPursuitCalcCommands(TPursuitWin& calc) : QObject(&calc), calc_(calc) {}
    bool UseKTL() const override { return calc_.Use_KTL(); }
    void ClearUseKTL() override { calc_.ClearUseKTL(); }

private:
    TPursuitWin& calc_;
};

// The question asked before a race is abandoned, on the pursuit start window as everywhere else.
class TAbandonQuestion final : public results::AbandonQuestionPort {
public:
    bool ConfirmAbandon() override { return ConfirmAbandonRace(); }
};

// Go to Results, on race control or the pursuit start window: the results rows are read while the
// window tapped (its clock and START) stays in sight. When they cannot be read the hook answers
// false once `tell` has told the officer why, and that window stays open.
// Go to Results of race control and of the pursuit start window: the results rows are read while
// the window stays in sight; when they cannot be read it stays, and `tell` says why. Owned by the
// window it serves.
class TResultsOpening final : public QObject, public results::ResultsOpeningPort {
public:
    TResultsOpening(TResults& results, std::function<void(const QString&)> tell, QObject* window)
        : QObject(window), results_(&results), tell_(std::move(tell))
    {
    }
    bool ReadyToOpen() override
    {
        QString why;
        if (!results_ || results_->Session().LoadForOpening(why))
            return true;
        tell_(QStringLiteral("Results NOT opened - ") + why);
        return false;
    }

private:
    QPointer<TResults> results_;
    std::function<void(const QString&)> tell_;
};
} // namespace

// The two pursuit windows: the main window's Pursuit Race button shows once both are registered;
// the race clock hands its seconds to the pursuit start once its first start has been given.
void WirePursuit(TDM1& dm1, TDM2& dm2, TRace& race, TMainForm& main, TPursuitWin& calc, TPursuitCtrl& ctrl,
                 TResults& results)
{
    // The commands belong to the calculator window; the main window forgets them with it.
    TRaceDayDesk& day = main.Day();
    day.SetPursuitCommands(new TPursuitCalcCommands(calc));
    QObject::connect(&calc, &QObject::destroyed, &day, [&day] { day.SetPursuitCommands(nullptr); });

    // A calculation accepted for one race never turns the next into a pursuit race.
    QObject::connect(&race, &TRace::raceTurned, &calc, [&calc] { calc.ClearUseKTL(); });
    calc.SignOnState = &dm2.SignOnPC_State;
    calc.PursuitRaceLength = &dm1.RaceModel.PursuitRaceLength;
    ctrl.SignOnState = &dm2.SignOnPC_State;
    dm1.RaceClock.SetTickTargets(&race.Engine, &ctrl.Starter());
    QObject::connect(&calc, &TPursuitWin::helpRequested, &main, &TMainForm::ShowHelpTopic);
    QObject::connect(&ctrl, &TPursuitCtrl::helpRequested, &main, &TMainForm::ShowHelpTopic);
    main.RegisterWindow(TMainForm::TModalWin::PursuitCalc, [&calc] { return static_cast<platform::TForm*>(&calc); });
    main.RegisterWindow(TMainForm::TModalWin::PursuitStart, [&ctrl] { return static_cast<platform::TForm*>(&ctrl); });
    ctrl.SetAbandonQuestion(std::make_unique<TAbandonQuestion>());
    // Its Go To Results reads the results rows as race control's does; the window has no error
    // line, so a box says why they could not be read.
    ctrl.SetResultsOpening(new TResultsOpening(
            results, [](const QString& text) { platform::MessageDlg(text, platform::DlgType::Error, platform::mbOK); }, &ctrl));
}

void WireResults(TDM1& dm1, TDM2& dm2, TRace& race, TMainForm& main, TRaceCtrl& raceCtrl, TResults& results, TDM4& dm4)
{
    main.RegisterWindow(TMainForm::TModalWin::Results, [&results] { return static_cast<platform::TForm*>(&results); });
    TRaceDayDesk& day = main.Day();

    // What the race tells the window and its session. The grid reload waits until the race second
    // is done, as the posted results message did.
    results::TResultsSession& session = results.Session();
    QObject::connect(&session, &results::TResultsSession::journalWrittenBack, &day, &TRaceDayDesk::TellAfterStartUp);
    TRaceState& state = race.RaceState;
    TRaceEngine& engine = race.Engine;
    // While the race's own writes wait for the server (slow, hung or gone), the session leaves the
    // read until the database answers again.
    const auto refreshGrid = [&session] { session.EntriesChanged(); };
    QObject::connect(&state, &TRaceState::resultsRefreshRequested, &session, refreshGrid, Qt::QueuedConnection);
    QObject::connect(&engine, &TRaceEngine::scoreSheetChanged, &session, refreshGrid, Qt::QueuedConnection);
    QObject::connect(&engine, &TRaceEngine::startLabelChanged, &results, &TResults::SetFlightStartLabel);
    QObject::connect(&engine, &TRaceEngine::noFurtherSignal, &results, &TResults::SetAdvanceRaceTimeEnabled);
    QObject::connect(&state, &TRaceState::finishPanelsShown, &results, &TResults::ShowFinishPanels);
    QObject::connect(&engine, &TRaceEngine::finishPanelsDue, &results, &TResults::ShowFinishPanels);
    QObject::connect(&engine, &TRaceEngine::finishesReset, &session, &results::TResultsSession::ResetFinishes);
    // The sign-on station's answers: whether its sign-on is open.
    const auto followStation = [&results] { results.FollowSignOnStation(); };
    QObject::connect(&dm2, &TDM2::ShowSignOnStatus, &results, followStation);
    QObject::connect(&dm2, &TDM2::SetGridPLOVERACKStatus, &results, followStation);
    QObject::connect(&state, &TRaceState::sequenceEnded, &results, &TResults::SequenceEnded);
    QObject::connect(&state, &TRaceState::signInClosed, &results, &TResults::SignInClosed);
    QObject::connect(&state, &TRaceState::shortenCourseChanged, &results, &TResults::SetShortenCourseDown);
    QObject::connect(&state, &TRaceState::shortButtonsEnabled, &results, &TResults::EnableShortButtons);
    QObject::connect(&state, &TRaceState::shortenLampsStep, &results, &TResults::ShortenLampsStep);
    QObject::connect(&dm1.RaceClock, &TRaceClock::flightElapsedChanged, &results, &TResults::ShowFlightElapsedTime);
    QObject::connect(&dm1.RaceClock, &TRaceClock::raceSecond, &results, &TResults::RaceSecond);
    QObject::connect(&race, &TRace::raceTurned, &results, &TResults::AnotherRace);
    // The race-end countdown of pursuit races: the window owns it, the race second drives it.
    auto* raceEnd = new TRaceEndCountdown(dm1.RaceModel, std::make_unique<TResultsRaceEnd>(dm1, race.RaceState, results), &results);
    QObject::connect(&dm1.RaceClock, &TRaceClock::raceSecond, raceEnd, &TRaceEndCountdown::CheckPursuitEnd);
    QObject::connect(&race.Sounds, &TSounds::wantFinishSoundsChanged, &results, &TResults::ShowWantFinishSounds);
    // Database errors show on the results window too while it is open.
    QObject::connect(&dm1.DBConnections, &TDBSession::errorRaised, &results, [&results](const QString& text) {
        if (results.isVisible())
            results.ShowError(text);
    });
    QObject::connect(&dm1.DBConnections, &TDBSession::errorCleared, &results, &TResults::HideError);
    // Race control's Go to Results: the rows are read while race control, its clock and START are
    // still in sight; when they cannot be read it stays, and says why.
    raceCtrl.SetResultsOpening(new TResultsOpening(
        results, [&dm1](const QString& text) { dm1.DBConnections.ShowMySQLError(text); }, &raceCtrl));

    // What the window tells the others.
    QObject::connect(&results, &TResults::abandonPressed, &day, &TRaceDayDesk::ASTbtnAbandonClick);
    QObject::connect(&results, &TResults::closing, &day, &TRaceDayDesk::RefreshSelectedRaceStatus);
    QObject::connect(&results, &TResults::helpRequested, &main, &TMainForm::ShowHelpTopic);
    QObject::connect(&results, &TResults::manualRaceOpened, &main, [&main] {
        TMessageWin* messages = main.Day().helpers().messageWin;
        if (!messages)
            return;
        messages->LoadMessage(QStringLiteral("MANUAL"));
        messages->ShowModal();
    });
    // What the results session tells: the race finished, the duty form wanted. (A manual race's
    // clock is race control's LED, drawn from the race model.)
    QObject::connect(&session, &results::TResultsSession::raceFinished, &day,
                     [&day](int raceNum) { day.setNextRaceState(raceNum, false); });
    QObject::connect(&session, &results::TResultsSession::dutyNotesRequested, &main,
                     [&main] { showDutyForm(main, true); });
    new TResultsCommandsOf(dm1, dm4, main, results);
}

// The officer finishing boats must know that the finish horn may not sound.
void WireBoxOnResults(TResults& results, TDM3& box)
{
    QObject::connect(&box, &TDM3::boxStateChanged, &results, [&results](bool ok, const QString& text) {
        if (!ok)
            results.ShowError(text);
        else if (results.ErrorText() == TDM3::BoxNotAnsweringText())
            results.HideError();
    });
}

void WireCategoryWindow(TMainForm& main, TResults& results, TCategoryData& categories)
{
    main.RegisterWindow(TMainForm::TModalWin::CatForm, [&categories] { return static_cast<platform::TForm*>(&categories); });
    categories.SearchRows(results.Session().Rows());
}

} // namespace kestrel
