/*
 * Ties the main window's buttons, the race programme grid and the admin menu to the data modules
 * and the race, and runs the commands they raise. The first activation does the start-up work: it
 * loads the day's races, resets a start sequence that was cut short, offers to recover a race in
 * progress, and shows the welcome and duty dialogs. After that, race control, results and pursuit
 * open as modal windows. When one window asks for the next, it sets iNextWin, and the
 * application's idle hook opens that window once the first has returned. Closing goes through
 * CloseQuery (questions and a Tag decision), then TellSignOnAndStop, then ShutDown. A stop asked
 * for by the system uses ShutDownWithoutQuestions instead, and stoppedBySystem_ keeps the
 * questioning path out of that case.
 */
#include "racecontrol/racedaydesk.h"

#include "kestrelcore/dm1.h"
#include "kestrelcore/dm2.h"
#include "kestrelcore/dm3.h"
#include "kestrelcore/race.h"
#include "platform/os/environment.h"
#include "platform/ui/application.h"
#include "platform/ui/buttons.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/htmlabel.h"
#include "platform/ui/widgets.h"
#include "racecontrol/controlboxform.h"
#include "racecontrol/coursepicture.h"
#include "racecontrol/infowindows.h"
#include "racecontrol/lamptest.h"
#include "racecontrol/mainform.h"
#include "racecontrol/racecommands.h"
#include "racecontrol/racectrl.h"
#include "racecontrol/racedialogs.h"
#include "racecontrol/racesetup.h"
#include "racecontrol/stationchecks.h"
#include "shared/appdir.h"
#include "shared/log.h"
#include "shared/msglink.h"
#include "shared/timeutils.h"
#include "shared/ui/confirm.h"

#include <QApplication>
#include <QDir>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <utility>

using namespace platform;

namespace {

// Deletes the files matching "20*.*" in a folder; errors are logged.
void deleteCourseFiles(const QString& folder)
{
    // The folder may simply not exist, for example when no web path holds course images: nothing
    // is done then.
    QDir dir(folder);
    if (!dir.exists())
        return;
    // Only plain files directly in this folder whose names begin with "20" and have an extension
    // are matched; subfolders and other names are left alone.
    const QStringList files = dir.entryList({QStringLiteral("20*.*")}, QDir::Files);
    for (const QString& f : files) {
        // A failed removal is logged and the loop goes on, so one file that cannot be deleted does
        // not keep the others.
        if (!dir.remove(f))
            LogMsg(QStringLiteral("*** ERROR deleting Course image files: ") + QStringLiteral("cannot delete ")
                       + dir.filePath(f),
                   1);
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Binding to the data modules and the window
// ---------------------------------------------------------------------------------------------

TRaceDayDesk::TRaceDayDesk(TMainForm& frame, TDM1& dm1, TDM2& dm2, TRace& race, TRaceCtrl& raceCtrl)
    : f_(frame),
      dm1_(dm1),
      dm2_(dm2),
      race_(race),
      raceCtrl_(raceCtrl),
      programmePanel_(dm1, race, *this),
      adminMenu_(dm1.Settings, *this, &frame)
{
    // programmePanel_ and adminMenu_ were built in the initialiser list with this desk as their
    // port, so their calls back into the desk reach fully built members by the time any signal is
    // connected here.
    bindButtons();
    frame.PlaceProgramme(programmePanel_.Grid());
    bindProgrammePorts();
    // Entering a row draws the Abandon command from that row's own state, so the button follows
    // the row the officer is on, not only the current race.
    connect(&programmePanel_, &TProgrammePanel::rowEntered, this, [this](int row) {
        f_.Commands().ShowAbandoned(programme_.Control(row) == rsAbandoned);
    });
    // What the programme tells the officer.
    connect(&programme_, &TProgrammeGrid::clickRefused, this, &platform::ShowMessage);
    // Each of these grid signals carries the text to show, and it goes straight to a message box.
    connect(&programme_, &TProgrammeGrid::problemFound, this, &platform::ShowMessage);
    connect(&programme_, &TProgrammeGrid::nextRaceChosen, this, &platform::ShowMessage);
    connect(&programme_, &TProgrammeGrid::pursuitRaceChosen, this, &ShowOK);
    // This idle hook is how windows are chained: ApplicationEvents1Idle reads iNextWin after a
    // modal window has returned. The bool argument is not used.
    Application().SetOnIdle([this](bool&) { ApplicationEvents1Idle(); });
    bindAdminMenu();
}

TRaceDayDesk::~TRaceDayDesk()
{
    // The hook is cleared first, so no idle pass can call into a desk that is being destroyed.
    Application().SetOnIdle({});
    // It is deleted here rather than left to a parent: ActnHAdminData may have moved it under a
    // modal window that outlives this desk, and the form holds a reference to the desk.
    delete adminDataForm_.data();   // it shows this desk's finish groups, wherever it was opened
}

// The buttons' taps run the desk's commands.
void TRaceDayDesk::bindButtons()
{
    // The station checks' two taps: the sign-on test asks the station for its state, and the box
    // check runs the hardware check.
    connect(&f_.Checks(), &TStationChecks::signOnCheckTapped, this, &TRaceDayDesk::ActnTestSignOnExecute);
    connect(&f_.Checks(), &TStationChecks::boxCheckTapped, this, &TRaceDayDesk::ActnHTestLBXExecute);
    connect(&f_, &TMainForm::testKlaxonTapped, this, &TRaceDayDesk::BtnHome_TestKlaxonClick);
    connect(&f_, &TMainForm::testBellTapped, this, &TRaceDayDesk::BtnHome_TestBellClick);
    connect(&f_, &TMainForm::adminDataTapped, this, &TRaceDayDesk::ActnHAdminData);
    connect(&f_, &TMainForm::adminResultsTapped, this, &TRaceDayDesk::ActnHResultsExecute);
    // Setup, Race Control, Results, Pursuit and Postpone each run one desk command. These slots
    // receive the command bar as sender, so the start-up branch of ActnHSetupExecute (sender ==
    // frame) is never taken from a tap.
    TRaceCommands& commands = f_.Commands();
    connect(&commands, &TRaceCommands::setupTapped, this, &TRaceDayDesk::ActnHSetupExecute);
    connect(&commands, &TRaceCommands::raceControlTapped, this, &TRaceDayDesk::ActnHRaceCtrlExecute);
    connect(&commands, &TRaceCommands::resultsTapped, this, &TRaceDayDesk::ActnHResultsExecute);
    connect(&commands, &TRaceCommands::pursuitTapped, this, &TRaceDayDesk::ASTBtnPursuitInfoClick);
    connect(&commands, &TRaceCommands::postponeTapped, this, &TRaceDayDesk::ASTbtnPostponeClick);
    // A declined confirmation still releases Abandon, so the toggle does not stay drawn down with
    // nothing abandoned.
    connect(&commands, &TRaceCommands::abandonTapped, this, [this] {
        if (ConfirmAbandonRace()) {
            ASTbtnAbandonClick();
            return;
        }
        f_.Commands().ReleaseAbandon();
    });
}

void TRaceDayDesk::bindAdminMenu()
{
    TAdminMenu& menu = adminMenu_;
    // The admin menu is passed as sender, so setup runs its dialog and not the start-up branch,
    // which only the frame itself triggers.
    connect(&menu, &TAdminMenu::setupRequested, this, [this] { ActnHSetupExecute(&adminMenu_); });
    connect(&menu, &TAdminMenu::scoreAllRacesRequested, this, [this] { race_.ScoreAllRaces(); });
    connect(&menu, &TAdminMenu::lampTestRequested, this, [this] {
        // The menu checks the sign-on state only; a running sequence or race clock refuses too.
        if (!raceEngine().TestLampsAllowed())
            return;
        // The lamp test window opens without blocking and frees itself when it closes
        // (WA_DeleteOnClose); it lives under the frame.
        auto* frm = new TTestLampsFrm(raceEngine(), false, &f_);
        frm->setAttribute(Qt::WA_DeleteOnClose);
        frm->Show();
    });
    // Both this handler and the next one switch the same polling light, so whichever toggle was
    // used last decides whether it shows.
    connect(&menu, &TAdminMenu::adminButtonsShown, this, [this](bool on) {
        f_.Checks().ShowPollingLight(on);
        f_.ShowAdminButtons(on);
    });
    connect(&menu, &TAdminMenu::pollingStatusShown, this, [this](bool on) {
        f_.Checks().ShowPollingLight(on);
        raceCtrl_.SetPollStatusShown(on);
    });
    // The new interval goes straight to dm2's message polling timer.
    connect(&menu, &TAdminMenu::pollIntervalChanged, this, [this](int v) { dm2_.SetPollMsgTimerDelay(v); });
}

void TRaceDayDesk::OpenAdminMenu(const QPoint& globalPos) { adminMenu_.FormMouseUp(globalPos); }

bool TRaceDayDesk::hardwareDisabled() const { return dm1_.HardwareDisabled(); }

TRaceEngine& TRaceDayDesk::raceEngine() const { return race_.Engine; }

// The raw state code of the sign-on station's last answer, compared against miOffLine, miShutDown
// and the number ranges used below.
int TRaceDayDesk::SignOnState() { return dm2_.SignOnPC_State; }

bool TRaceDayDesk::AdminButtonsVisible() { return f_.AdminButtonsShown(); }

bool TRaceDayDesk::AskValue(TAdminMenu::TValueRequest& req)
{
    if (!helpers_.getValue)
        return false;
    helpers_.getValue->SetMin(req.Min);
    helpers_.getValue->SetMax(req.Max);
    helpers_.getValue->SetDefault(req.Default);
    helpers_.getValue->SetcurrentValue(req.Current);
    helpers_.getValue->SetPrompt(req.Prompt);
    if (helpers_.getValue->ShowModal() != mrOk)
        return false;
    // Result is copied back only after an mrOk close.
    req.Result = helpers_.getValue->Result();
    return true;
}

void TRaceDayDesk::bindProgrammePorts()
{
    TProgrammeGrid& p = programme_;
    // The grid asks the desk rather than the frame, so button state, the course placeholder and
    // race control preparation all go through the desk's own rules.
    connect(&p, &TProgrammeGrid::buttonsStateChanged, this, &TRaceDayDesk::SetBtnsToRaceState);
    connect(&p, &TProgrammeGrid::coursePlaceholderRequested, this, &TRaceDayDesk::ShowNoCourse);
    // Once race control has been prepared for a row, its window takes the row's caption, and both
    // Race Control and the sign-on check become usable.
    connect(&p, &TProgrammeGrid::raceCtrlPrepared, this, [this](const QString& caption) {
        raceCtrl_.SetCaption(caption);
        f_.Commands().EnableRaceControl(true);
        f_.Checks().EnableSignOnCheck();
    });
    connect(&p, &TProgrammeGrid::courseDesignStatus, this,
            [this](int status) { f_.Commands().EnableCourseDesign(status >= 1 && status <= 3); });
}

// Without the options dialog the choice is untouched. Otherwise the dialog gets the five inputs,
// and only Tag and AvLapScoring are copied back, whatever way the dialog was closed.
void TRaceDayDesk::ShowRaceOptions(TRaceOptionsChoice& choice)
{
    if (!helpers_.raceOptions)
        return;
    helpers_.raceOptions->iNumFlights = choice.iNumFlights;
    helpers_.raceOptions->sSerHandicap = choice.sSerHandicap;
    helpers_.raceOptions->AvLapScoring = choice.AvLapScoring;
    helpers_.raceOptions->IsPursuit = choice.IsPursuit;
    helpers_.raceOptions->SequenceProblem = choice.SequenceProblem;
    helpers_.raceOptions->ShowModal();
    choice.Tag = helpers_.raceOptions->Tag;
    choice.AvLapScoring = helpers_.raceOptions->AvLapScoring;
}

bool TRaceDayDesk::ConfirmChange(const QString& question) { return ConfirmYesNo(question); }

// t is both input and output. It is unchanged when there is no time dialog; otherwise it takes the
// dialog's NewTime, with no check of how the dialog closed.
void TRaceDayDesk::GetStartTime(QTime& t)
{
    if (!helpers_.getTime)
        return;
    helpers_.getTime->NewTime = t;
    helpers_.getTime->ShowModal();
    t = helpers_.getTime->NewTime;
}

// ---------------------------------------------------------------------------------------------
// Operations other parts use
// ---------------------------------------------------------------------------------------------

void TRaceDayDesk::SetGridRaceStatus(int iRow) { programme_.SetGridRaceStatus(iRow); }

void TRaceDayDesk::SetThisRaceStatus(int iStatus) { programme_.SetThisRaceStatus(iStatus); }

int TRaceDayDesk::AnyRaceActive() const { return programme_.AnyRaceActive(); }

void TRaceDayDesk::setNextRaceState(int iRow, bool bChecked) { programme_.setNextRaceState(iRow, bChecked); }

void TRaceDayDesk::setSignInState(int iRow, bool bChecked) { programme_.setSignInState(iRow, bChecked); }

int TRaceDayDesk::SetupRaceControl()
{
    // The row count from the grid is returned after focus goes back to the programme, so keyboard
    // input continues on the grid.
    const int n = programme_.SetupRaceControl();
    programmePanel_.Focus();
    return n;
}

void TRaceDayDesk::doSetThisRaceStartTime(int iRow, const QTime& theTime)
{
    programme_.doSetThisRaceStartTime(iRow, theTime);
}

void TRaceDayDesk::SetBtnsToRaceState()
{
    // With no race rows, the command buttons keep their last look.
    if (!programme_.HasRaceRows())
        return;
    // The grid decides the button layout, taking into account whether Abandon is currently held
    // down, and the programme is then redrawn to match.
    f_.Commands().ShowRaceButtons(programme_.ButtonsState(f_.Commands().AbandonDown()));
    programmePanel_.Render();
}

void TRaceDayDesk::AnotherRace(TRaceTurn turn)
{
    // Only a race that has just been prepared or set up can change the mimic picture here.
    if (turn != TRaceTurn::Prepared && turn != TRaceTurn::SetUp)
        return;
    // The station's last answer was about a race that ended (sign-on closed, finished or
    // abandoned): the picture shows the station on line until it answers about this race.
    const int state = SignOnState();
    // For example, a state of 65 or 88 shows the station as on line; 72 lies outside both ranges
    // and leaves the picture as it is.
    if ((state >= 61 && state <= 69) || (state >= 81 && state <= 99))
        SetMimicPicture(miOnLine);
}

// The picture depends on the status, whether the race has a boat start, and whether sign-in is
// open on the selected row.
void TRaceDayDesk::SetMimicPicture(int iStatus)
{
    const bool boat = programme_.BoatStart();
    const bool open = programme_.SelectedOpenSignIn();
    const int idx = TProgrammeGrid::MimicPicture(iStatus, boat, open);
    // -1 means this combination has no picture, and the one already shown is kept.
    if (idx == -1)
        return;
    f_.Checks().ShowPicture(idx);
}

void TRaceDayDesk::ShowSignOnStatus(int i)
{
    const bool boat = programme_.BoatStart();
    const bool open = programme_.SelectedOpenSignIn();
    // The same three inputs as the mimic picture choose the sign-on status band's look.
    const TSignOnStatusLook look = TProgrammeGrid::SignOnStatusLook(i, boat, open);
    f_.Checks().ShowSignOnLook(look);
}

void TRaceDayDesk::SetGridPLOVERACKStatus(int id)
{
    programme_.SetGridPLOVERACKStatus(id);
    // A station acknowledgement ends any "please wait" box that is showing.
    if (helpers_.pleaseWait && helpers_.pleaseWait->isVisible())
        helpers_.pleaseWait->Close();
    // Both commands are set on each call. An id of 95 shows Abandoned and clears Postponed, and an
    // id outside 71–79 and 91–99 clears both.
    f_.Commands().ShowPostponed(id >= 71 && id <= 79);
    f_.Commands().ShowAbandoned(id >= 91 && id <= 99);
    // Test sounds are enabled on each acknowledgement, and the mimic picture then follows the same
    // id.
    f_.EnableTestSounds();
    SetMimicPicture(id);
}

// ---------------------------------------------------------------------------------------------
// Activation
// ---------------------------------------------------------------------------------------------

void TRaceDayDesk::Activate()
{
    if (f_.Tag < 1)
        return;
    // A box problem is shown when Tag is below 110 or the hardware is disabled; for example, Tag
    // 111 with hardware on shows no problem, and Tag 50 shows one.
    const bool problem = f_.Tag < 110 || hardwareDisabled();
    f_.Checks().ShowBoxProblem(problem);
    // The start-up sequence runs once: setup takes the frame as sender, and the sign-on status is
    // drawn both before and after the welcome message, since the state can change while that modal
    // window is open.
    if (!firstActivationDone_) {
        firstActivationDone_ = true;
        adminMenu_.SyncHardwareItem();
        ActnHSetupExecute(&f_);
        ShowSignOnStatus(SignOnState());
        if (helpers_.messageWin) {
            helpers_.messageWin->LoadMessage(QStringLiteral("Welcome"));
            helpers_.messageWin->ShowModal();
        }
        ShowSignOnStatus(SignOnState());
        if (dm1_.AsksDutyNames() && helpers_.dutyForm) {
            // A programme with no selected row (row 0) still names race 1 for the duty form.
            dm1_.SetThisRaceNum(std::max(1, programme_.Row()));
            helpers_.dutyForm->LoadDutyInfoToForm();
            helpers_.dutyForm->SetVisibleRaceTabs(dm1_.NumRaces());
            helpers_.dutyForm->ShowModal();
        }
        const int state = SignOnState();
        // Polling starts at start-up only when the station is known to be off line or shut down.
        if (state == miOffLine || state == miShutDown)
            dm2_.StartPolling();
        // The flag is set before the queued texts are flushed. std::exchange empties afterStartUp_
        // first, so each TellAfterStartUp call now shows its text instead of queuing it again.
        startUpShown_ = true;
        for (const QString& text : std::exchange(afterStartUp_, {}))
            TellAfterStartUp(text);
    } else {
        const int state = SignOnState();
        // On later activations a station that answers has its status drawn. One that is off line
        // or shut down is drawn as away, and a new status request is sent only while Tag is below
        // 900.
        if (state != miOffLine && state != miShutDown) {
            ShowSignOnStatus(state);
        } else {
            f_.Checks().ShowSignOnAway();
            if (f_.Tag < 900)
                dm2_.RequestSignOn_Status();
        }
    }
    // The Race Control and Admin Data buttons are drawn down to match whether their windows are
    // visible.
    f_.Commands().SetRaceControlDown(raceCtrl_.isVisible());
    f_.SetAdminDataDown(adminDataForm_ && adminDataForm_->isVisible());
    programmePanel_.Focus();
}

void TRaceDayDesk::TellAfterStartUp(const QString& text)
{
    // Texts that arrive before the first activation's dialogs are done are queued; Activate shows
    // them in order afterwards.
    if (!startUpShown_) {
        afterStartUp_ << text;
        return;
    }
    platform::ShowNotice(platform::PlainInHtml(text));
}

// ---------------------------------------------------------------------------------------------
// Setup and recovery
// ---------------------------------------------------------------------------------------------

void TRaceDayDesk::ActnHSetupExecute(QObject* sender)
{
    // At start-up there is no dialog: finish sounds are turned on, the race timer is stopped,
    // today's races are fetched and there is a 100 ms pause. Otherwise a cancelled or failed setup
    // dialog only releases the Setup button.
    const bool startUp = sender == &f_;
    if (startUp) {
        race_.SetWantFinishSounds(true);
        dm1_.StopRaceTimer();
        dm1_.FetchRacesFor(TodayDate());
        f_.Pause(100);
    } else if (!RunRaceSetupDialog()) {
        f_.Commands().ReleaseSetup();
        return;
    }
    // The running race and its sequence are stopped, and race control and course design disabled,
    // before the programme is reloaded, so no command acts on a row that is being replaced.
    race_.StopRaceAndSequence();
    f_.Commands().EnableRaceControl(false);
    f_.Commands().EnableCourseDesign(false);
    ShowNoCourse();
    f_.Commands().ReleaseSetup();

    // total is the larger of the rows loaded and dm1's previous count, while NumRaces becomes the
    // grid's row count. With 12 races planned and 9 rows in the grid, the warning names 12.
    const int dayRaces = programme_.LoadFromRaceList(dm1_.DayRaceList());
    const int total = std::max(dayRaces, dm1_.NumRaces());
    dm1_.SetNumRaces(programme_.RowCount());
    if (programme_.HasRaceRows() && total > TProgrammeGrid::MaxProgrammeRows) {
        // Message ids carry the programme row in one digit: a tenth race cannot be run from here.
        const QString text = QString::number(total) + QStringLiteral(" races are planned for this day, but only the first ")
                             + QString::number(TProgrammeGrid::MaxProgrammeRows)
                             + QStringLiteral(" can be run from the race programme. The other races are not shown.");
        LogMsg(QStringLiteral("*** ") + text, 0);
        ShowMessage(text);
    }

    // A start sequence cut short by the program stopping leaves its race Started: it is set back to
    // Ready before the rows take their states, so sign-on is announced open again below.
    int interruptedRow = 0;
    // Only at start-up, and the loop stops at the first row that was reset, so at most one
    // interrupted race is reported.
    if (startUp)
        for (int r = 1; r <= programme_.RowCount() && interruptedRow == 0; ++r)
            if (race_.ResetInterruptedStart(r))
                interruptedRow = r;

    if (programme_.HasRaceRows()) {
        programme_.SetRow(1);
        // Each row takes its stored race status first, and its checkboxes and status text are
        // drawn from that status.
        for (int r = 1; r <= programme_.RowCount(); ++r) {
            programme_.SetControl(r, dm1_.RaceOfRow(r).GetRaceStatus());
            programme_.SetGridCheckboxes(r);
            programme_.SetGridRaceStatus(r);
        }
        // An active race is preferred, then the next race. If neither exists, row 1 is selected
        // and taken but race control is not prepared for it.
        int row = programme_.AnyRaceActive();
        if (row == 0)
            row = programme_.NextRaceRow();
        const bool found = row != 0;
        if (row == 0)
            row = 1;
        programme_.SetRow(row);
        dm1_.TakeRace(row);
        if (found) {
            // The race found turns once, as race control is prepared for it.
            SetupRaceControl();
            SetBtnsToRaceState();
            const int status = dm1_.CurrentRace().GetRaceStatus();
            // Selected and Ready both announce the row to the station as row + miNextRace, for
            // example 3 + miNextRace for row 3; a Ready race also gets its details sent.
            if (status == rsSelected) {
                race_.PostToSignOn(row + miNextRace);
            } else if (status == rsReady) {
                race_.PostToSignOn(row + miNextRace);
                race_.SendRaceDetails(row);
            }
            raceEngine().ShowStartBtnStatus();
        } else {
            race_.AnotherRace(TRaceTurn::SetUp);
        }
        if (helpers_.dutyForm)
            helpers_.dutyForm->SetVisibleRaceTabs(dm1_.NumRaces());
    } else {
        // An empty programme still reports a turn of SetUp, so listeners see the setup even with
        // no race.
        race_.AnotherRace(TRaceTurn::SetUp);
        // No races: nothing is left to abandon, postpone or score (the buttons would act on a race
        // that is no longer in the programme).
        f_.Commands().EnableAbandon(false);
        f_.Commands().EnablePostpone(false);
        f_.Commands().EnableResults(false);
    }
    // Recovery is offered only after the rows have their states. The final button pass then shows
    // the resumed race.
    if (startUp)
        RecoverRaceInProgress();
    SetBtnsToRaceState();
    programmePanel_.Render();
    // The interrupted-start notice comes last, after the programme has been drawn with the race
    // Ready again.
    if (interruptedRow != 0) {
        const TRaceRecord& race = dm1_.RaceOfRow(interruptedRow);
        ShowMessage(QStringLiteral("The start sequence of ") + race.sEventName + QStringLiteral(" ") + race.sRaceName +
                    QStringLiteral(" was interrupted when Kestrel stopped, before any flight had started.\n"
                                   "The race is Ready again and SignOn is still open: press START to run the start "
                                   "sequence again."));
    }
}

bool TRaceDayDesk::RecoverRaceInProgress()
{
    // The answer is false when there is no race to recover, when no flight's start time is known,
    // or when the officer declines; only true means the race was resumed.
    const std::optional<TRace::TRaceRecovery> found = race_.RaceToRecover();
    if (!found)
        return false;
    if (!found->FirstStart.isValid()) {
        LogMsg(QStringLiteral("*** Race \"In Progress\" found at start-up, but no start time of its flights is "
                              "known: recovery is not offered"),
               1);
        return false;
    }
    if (!ConfirmYesNo(QStringLiteral("OK, looks like you restarted and a race was \"In Progress\"\n\r..Do you want to "
                                     "recover and continue the race?")))
        return false;

    // ResumeRace returns the race time in seconds; the current race's status is then copied to the
    // grid and the time is logged.
    const int raceSecs = race_.ResumeRace(*found);
    const TRaceRecord& race = dm1_.CurrentRace();
    SetThisRaceStatus(race.GetRaceStatus());
    LogMsg(QStringLiteral(">>> Race recovered after a restart: ") + race.sEventName + QStringLiteral(" ") + race.sRaceName
               + QStringLiteral(", race time ") + SecsToTimeStr(raceSecs),
           0);
    // Flights that had not started are only reported: their signals are not given, and both the
    // log and a message box name them.
    if (!found->NotStarted.isEmpty()) {
        const QString text = QStringLiteral("Flight(s) ") + found->NotStarted.join(QStringLiteral(", ")) +
                             QStringLiteral(" had not started when Kestrel stopped: their start signals are NOT given. "
                                            "Start them by hand and enter their start times.");
        LogMsg(text, 0);
        ShowMessage(text);
    }
    return true;
}

bool TRaceDayDesk::RunRaceSetupDialog()
{
    // The dialog allows dates up to 360 days back. It opens on the last template date, or on today
    // when none was chosen yet.
    TRaceSetupDlg dlg(dm1_, &f_);
    const QDate today = TodayDate();
    dlg.SetMinDate(today.addDays(-360));
    dlg.SetDate(SetupTemplateDate.isValid() ? SetupTemplateDate : today);
    dlg.NumProgrammeRows = programme_.RowCount();
    // The race count is saved before the dialog, so a failed load can put it back and leave the
    // programme untouched.
    const int numRaces = dm1_.NumRaces();
    dlg.ShowModal();
    if (dlg.LoadFailed()) {
        // The day's programme stays as it was shown.
        dm1_.SetNumRaces(numRaces);
        LogMsg(QStringLiteral("*** Setup: the races could not be read, the race programme is kept"), 0);
        return false;
    }
    SetupTemplateDate = dlg.Date();
    // The sign-on station works on the day it was last told: another day, and today again after one.
    const QDate signOnDay = signOnDay_.isValid() ? signOnDay_ : today;
    // The date is sent when the chosen day is not today, or when the station was last told another
    // day. Last told yesterday and now today: it is sent and signOnDay_ becomes today. Both today:
    // nothing is sent.
    if ((SetupTemplateDate != today || signOnDay != today)) {
        dm2_.SetTxMsgRec(miSetupDate, SQLDate(SetupTemplateDate));
        signOnDay_ = SetupTemplateDate;
    }
    // The races are copied into the day list only after a successful load.
    dlg.CopyRacesTo(dm1_.DayRaceList());
    return true;
}

// ---------------------------------------------------------------------------------------------
// The modal windows and their chaining
// ---------------------------------------------------------------------------------------------

bool TRaceDayDesk::TakeSelectedRace(const TForm& w)
{
    // An already visible window is not opened again, and without a valid selected row there is no
    // race to take; otherwise dm1's current race becomes the selected row.
    if (w.isVisible() || !programme_.ValidRow(programme_.Row()))
        return false;
    dm1_.TakeRace(programme_.Row());
    return true;
}

void TRaceDayDesk::ActnHRaceCtrlExecute(QObject* sender)
{
    TForm* w = f_.Window(TMainForm::TModalWin::RaceCtrl);
    if (!w) {
        ShowMessage(QStringLiteral("RaceCtrl window does not exist!"));
        return;
    }
    if (!TakeSelectedRace(*w))
        return;
    // The button tap is logged only when the sender is the Race Control button; the idle chain
    // passes the frame and is not logged.
    if (f_.Commands().IsRaceControlButton(sender))
        LogMsg(QStringLiteral(">>> User clicked MainWindow RACE CONTROL btn"), 3);
    // The pursuit question is asked only when the pursuit start window exists. Yes clears any
    // chained window and opens pursuit; No clears the pursuit flag and falls through to race
    // control.
    const bool useKTL = pursuitCommands_ && pursuitCommands_->UseKTL();
    if ((useKTL || dm1_.CurrentRace().IsPursuit()) && f_.Window(TMainForm::TModalWin::PursuitStart)) {
        if (ConfirmYesNo(QStringLiteral("This is a Pursuit race: run it from the Pursuit window?"))) {
            iNextWin = nwNone;
            // Without an accepted calculation the start window has no classes: calculate first.
            if (useKTL)
                OpenPursuitControl();
            else
                ASTBtnPursuitInfoClick();
            return;
        }
        if (pursuitCommands_)
            pursuitCommands_->ClearUseKTL();
    }
    // ShowModal blocks until race control closes. Its result decides the row's state, and
    // rwOpenNext chains to results through the idle hook.
    const int result = w->ShowModal();
    const int row = programme_.Row();
    switch (result) {
    case rwAbandoned:
        iNextWin = nwNone;
        SetThisRaceStatus(rsAbandoned);
        break;
    case rwOpenNext: iNextWin = nwResults; break;
    case rwSignOnNotReady:
        // START declined while the sign-on station is off line: back to "Selected", sign-on closed.
        if (programme_.ValidRow(row)) {
            programme_.SetControl(row, rsSelected);
            dm1_.StoreRaceStatus(row, rsSelected);
            TProgrammeRow& cells = programme_.Cells(row);
            cells.RaceStatus = QStringLiteral("Selected");
            cells.OpenSignIn = false;
            cells.SignInStatus = QStringLiteral("CLOSED");
            // The sign-on station is told too: when it comes back it replays from this selection
            // and keeps sign-on closed, as it is shown here.
            race_.PostToSignOn(row + miNextRace);
            // START is ready again only when sign-on is opened again.
            raceEngine().ShowStartBtnStatus();
        }
        break;
    default: break;
    }
    // Buttons and programme are redrawn for every result, including a plain close.
    SetBtnsToRaceState();
    programmePanel_.Render();
}

void TRaceDayDesk::ActnHResultsExecute(QObject* sender)
{
    // However the tap ends (the window shown, a refusal, "No" to editing a scored race), the
    // button comes up again.
    const auto releaseButton = qScopeGuard([this] { f_.Commands().ReleaseResults(); });
    TForm* w = f_.Window(TMainForm::TModalWin::Results);
    if (!w) {
        ShowMessage(QStringLiteral("Results window does not exist!"));
        return;
    }
    if (!TakeSelectedRace(*w))
        return;
    const TRaceRecord& race = dm1_.CurrentRace();
    if (f_.Commands().IsResultsButton(sender))
        LogMsg(QStringLiteral(">>> User clicked MainWindow RESULTS btn. (race selected:") + race.sEventName
                   + QStringLiteral(" ") + race.sRaceName,
               3);
    // An abandoned race never opens the results window.
    if (race.GetRaceStatus() == rsAbandoned) {
        ShowMessage(QStringLiteral("This race is ABANDONED - No results are expected. (Restart the race if necessary)"));
        return;
    }
    // A scored, finished race asks before editing. After Yes, the row status is redrawn only when
    // unscoring worked, but the window opens either way.
    if (race.GetRaceStatus() == rsFinished && dm1_.CurrentRaceScored()) {
        if (!ConfirmYesNo(QStringLiteral("This race has been scored. Do you need to edit the results?")))
            return;
        if (!resultsCommands_) {
            ShowMessage(QStringLiteral("Results window does not exist!"));
            return;
        }
        if (resultsCommands_->ResetRaceToFinished()) {
            ShowMessage(QStringLiteral("Race is unscored, you can make changes to results!"));
            SetGridRaceStatus(programme_.Row());
        }
    }
    // rwOpenNext chains to race control through the idle hook; Done and Closed clear any chain.
    const int result = w->ShowModal();
    f_.Commands().ShowResultsVisited();
    switch (result) {
    case rwDone:
    case rwClosed: iNextWin = nwNone; break;
    case rwAbandoned: SetThisRaceStatus(rsAbandoned); break;
    case rwOpenNext: iNextWin = nwRaceCtrl; break;
    case rwFinished: SetThisRaceStatus(rsFinished); break;
    default: break;
    }
    // The buttons follow the race's state at once (a finished race: Setup back, Race Control off).
    SetBtnsToRaceState();
    programmePanel_.Render();
    const int row = programme_.Row();
    const int status = programme_.Control(row);
    // When the last row is finished or abandoned and the officer says the day is over, Shut Down
    // is pressed and Tag set to 999 before closing. CloseQuery then skips its exit question, since
    // Shut Down is down, but still asks about scoring.
    if (row == programme_.RowCount() && (status == rsFinished || status == rsAbandoned)
        && ConfirmYesNo(QStringLiteral("Have you finished all races for the day?"))) {
        f_.Commands().PressShutDown();
        f_.Tag = 999;
        f_.Close();
    }
}

void TRaceDayDesk::ASTBtnPursuitInfoClick()
{
    // With the race clock already running there is nothing to calculate, and the control window
    // opens directly.
    if (dm1_.RaceTimerRunning()) {
        LogMsg(QStringLiteral(">>> User clicked Pursuit Button, raceTimer is running, so open Pursuit Control"), 3);
        OpenPursuitControl();
        return;
    }
    LogMsg(QStringLiteral(">>> User clicked Pursuit Button, open Pursuit Setup Window"), 2);
    TForm* calc = f_.Window(TMainForm::TModalWin::PursuitCalc);
    if (!calc) {
        ShowMessage(QStringLiteral("Pursuit window does not exist!"));
        return;
    }
    // The pursuit is run for the race selected in the programme, as race control and results are.
    if (!calc->isVisible() && !TakeSelectedRace(*calc))
        return;
    // Only rwDone goes on to pursuit control; every other result is only logged.
    switch (calc->ShowModal()) {
    case rwDone:
        LogMsg(QStringLiteral(">>> Pursuit Exit: User clicked PursuitWin DONE, SignIn is OPEN, so GOTO PursuitControl"), 2);
        OpenPursuitControl();
        break;
    case rwClosed: LogMsg(QStringLiteral(">>> Pursuit Exit: User clicked PursuitWin QUIT - just exit!"), 2); break;
    case rwSignOnNotReady: LogMsg(QStringLiteral(">>> Pursuit Exit: User clicked PursuitWin DONE BUT SignIn CLOSED - just exit!"), 2); break;
    default: LogMsg(QString(), 2); break;
    }
}

void TRaceDayDesk::OpenPursuitControl()
{
    TForm* w = f_.Window(TMainForm::TModalWin::PursuitStart);
    if (!w) {
        ShowMessage(QStringLiteral("Pursuit window does not exist!"));
        return;
    }
    // An abandon from pursuit control runs the same abandonment as the main Abandon button;
    // rwOpenNext chains to results through the idle hook.
    const int result = w->ShowModal();
    if (result == rwAbandoned) {
        LogMsg(QStringLiteral(">>> Exit PursuitCtrl with ABANDON"), 2);
        ASTbtnAbandonClick();
    } else if (result == rwOpenNext) {
        LogMsg(QStringLiteral(">>> Exit PursuitCtrl with GOTO Results"), 2);
        iNextWin = nwResults;
    }
    LogMsg(QStringLiteral(">>> Exit PursuitCtrl, back to MainForm"), 2);
}

void TRaceDayDesk::ApplicationEvents1Idle()
{
    // Each idle pass returns at once unless a chain target is set.
    if (iNextWin != nwRaceCtrl && iNextWin != nwResults)
        return;
    const int next = iNextWin;
    // The target is cleared before the window opens. The window opened here is itself modal, and
    // without this it would be reopened on the next idle pass.
    iNextWin = nwNone;
    if (!f_.Window(TMainForm::TModalWin::RaceCtrl)) {
        OutputDebugString(next == nwRaceCtrl ? QStringLiteral("App.Idle 390: form was NIL!") : QStringLiteral("App.Idle 397: form was NIL!"));
        return;
    }
    // The frame is passed as sender, so neither command writes its button-tap log line.
    if (next == nwRaceCtrl)
        ActnHRaceCtrlExecute(&f_);
    else
        ActnHResultsExecute(&f_);
}

// ---------------------------------------------------------------------------------------------
// Abandon and postpone
// ---------------------------------------------------------------------------------------------

void TRaceDayDesk::ASTbtnAbandonClick()
{
    LogMsg(QStringLiteral(">>> \"ABANDON RACE\" command/button"), 3);
    // The race is abandoned, the window's state follows, and race notes are offered before the
    // helms question.
    race_.AbandonRace();
    doRaceAbandoned();
    DoUserRaceNotes();
    // Helms are deleted only when the officer says Yes and the settings allow deletion on abandon;
    // the question is asked in either case.
    if (ConfirmYesNo(QStringLiteral("Race Abandoned - Delete all Helms?\n\rNormally reply YES. But if you plan to RESTART "
                                    "the race later, reply NO"))
        && dm1_.DeletesHelmsOnAbandon()) {
        LogMsg(QStringLiteral(">>> User confirmed DELETE ALL HELMS for abandoned race"), 1);
        if (resultsCommands_) {
            resultsCommands_->DeleteALLHelms();
        } else {
            const QString text = QStringLiteral("*** Helms of the abandoned race NOT deleted: the results window does not exist");
            LogMsg(text, 1);
            ShowMessage(text);
        }
    }
}

void TRaceDayDesk::DoUserRaceNotes()
{
    // The results window offers them after its own races; after an abandonment the main window
    // offers them itself when that window is not there.
    if (resultsCommands_) {
        resultsCommands_->DoUserRaceNotes();
        return;
    }
    if (!dm1_.AsksRaceNotes())
        return;
    // With no results window, the frame is asked for race notes, and only when the settings ask
    // for them.
    Q_EMIT f_.raceNotesRequested();
    dm1_.StopAskingDutyNames();
}

void TRaceDayDesk::doRaceAbandoned()
{
    // Abandon and Postpone are disabled, START is shown not ready, race control is switched off,
    // and the row is marked Abandoned with both checkboxes cleared.
    f_.Commands().EnableAbandon(false);
    f_.Commands().EnablePostpone(false);
    TRaceEngine& engine = raceEngine();
    engine.ShowStartBtnNOTReady();
    f_.Commands().EnableRaceControl(false);
    SetThisRaceStatus(rsAbandoned);
    programme_.ClearBothCheckBoxesForRow(programme_.Row());
    TRaceRecord& race = dm1_.CurrentRace();
    // Flights 1 to MaxFlightBtns get a start time of 00:00, so a restarted race carries no start
    // time from the abandoned one; index 0 is not touched.
    for (int f = 1; f <= MaxFlightBtns; ++f)
        race.aFlight_StartToD[std::size_t(f)] = QTime(0, 0);
    f_.Commands().ShowAbandoned(true);
}

void TRaceDayDesk::ASTbtnPostponeClick()
{
    if (!programme_.ValidRow(programme_.Row()))
        return;
    const int row = programme_.Row();
    // The button toggles: drawn down it postpones, released it cancels. While the race timer runs,
    // a postponement is refused and the button pops back up.
    if (f_.Commands().PostponeDown()) {
        LogMsg(QStringLiteral(">>> User clicked MainWindow \"POSTPONE RACE\" btn"), 2);
        if (dm1_.RaceTimerRunning()) {
            f_.Commands().ReleasePostpone();
            return;
        }
        // The row's state before postponing is kept by the commands, and cancelling restores
        // exactly that state.
        f_.Commands().KeepStatusBeforePostponement(programme_.Control(row));
        dm1_.SetThisRaceNum(row);
        programme_.SetControl(row, rsPostponed);
        programme_.SetGridRaceStatus(row);
        race_.PostponeRace();
        raceEngine().ShowStartBtnNOTReady();
        f_.Commands().ShowPostponed(true);
    } else {
        LogMsg(QStringLiteral(">>> User clicked MainWindow (CANCEL) POSTPONE RACE btn"), 2);
        f_.Commands().EnableRaceControl(true);
        dm1_.SetThisRaceNum(row);
        programme_.SetControl(row, f_.Commands().StatusBeforePostponement());
        programme_.SetGridRaceStatus(row);
        race_.CancelPostponement();
        f_.Commands().ShowPostponed(false);
        // While the race was postponed nothing could be abandoned and Abandon was drawn down; it
        // is not being pressed, so it does not keep Postpone disabled.
        f_.Commands().ReleaseAbandon();
    }
    // Both paths end by redrawing the buttons from the row's new state.
    SetBtnsToRaceState();
}

// ---------------------------------------------------------------------------------------------
// Checks and small commands
// ---------------------------------------------------------------------------------------------

void TRaceDayDesk::ActnTestSignOnExecute()
{
    LogMsg(QStringLiteral(">>> User clicked MainWindow \"Test SignOn\" btn"), 2);
    // The last known state is drawn first, then "waiting" is shown; the request's reply arrives
    // later through the station's acknowledgement.
    ShowSignOnStatus(SignOnState());
    f_.Checks().ShowWaitingForReply();
    dm2_.RequestSignOn_Status();
}

void TRaceDayDesk::ActnHTestLBXExecute(QObject* sender)
{
    // Without a control box port, the check does nothing.
    if (!box_)
        return;
    // The check closes and reopens the port: during a start sequence or while the race clock runs
    // the lamps and sounds would go nowhere, so it waits for the race to end, as the lamp test does.
    if (dm1_.RaceUnderWay()) {
        LogMsg(QStringLiteral(">>> \"Check Hardware\" refused: a race is running"), 1);
        ShowMessage(QStringLiteral("Cannot test whilst a race is running!"));
        if (auto* b = qobject_cast<platform::TSmoothButton*>(sender))
            b->SetDown(false);
        return;
    }
    // CheckHardware returns the frame's new Tag. The result band is drawn only when the tap came
    // from the box check button.
    f_.Tag = CheckHardware(*box_, f_.Tag, TControlBoxCheckHooks::Defaults(&dm1_.Settings, dm1_.DBConnections));
    if (f_.Checks().IsBoxCheckButton(sender))
        f_.Checks().ShowBoxCheckResult(box_->BoxCommsOK);
}

void TRaceDayDesk::BtnHome_TestKlaxonClick()
{
    LogMsg(QStringLiteral(" #(MainWindow TEST KLAXON Btn clicked)"), 3);
    // The main window's test buttons reuse race control's own Bell and Klaxon handlers.
    raceCtrl_.ASTBtnKlaxonClick();
}

void TRaceDayDesk::BtnHome_TestBellClick()
{
    LogMsg(QStringLiteral(" #(MainWindow TEST BELL Btn clicked)"), 3);
    raceCtrl_.ASTBtnBellClick();
}

QStringList TRaceDayDesk::FinishGroupLines()
{
    // Without the results window, the list is empty.
    return resultsCommands_ ? resultsCommands_->FinishGroupLines() : QStringList();
}

void TRaceDayDesk::ActnHAdminData()
{
    // The form is created once, on first use, and then reused.
    if (!adminDataForm_)
        adminDataForm_ = new TAdminDataForm(dm1_.AdminTables, *this, &f_);
    // Asked for from a modal window (race control), it opens above that window, not behind it.
    QWidget* over = QApplication::activeModalWidget();
    if (!over || over == adminDataForm_)
        over = &f_;
    // setParent is given the form's own window flags, so it stays a separate window after moving
    // under the modal one.
    if (adminDataForm_->parentWidget() != over)
        adminDataForm_->setParent(over, adminDataForm_->windowFlags());
    // The form is shown without blocking, and the Admin Data button is drawn down while it is
    // open.
    adminDataForm_->Tag = 1;
    adminDataForm_->Refresh();
    adminDataForm_->Show();
    f_.SetAdminDataDown(true);
}

// ---------------------------------------------------------------------------------------------
// Course picture
// ---------------------------------------------------------------------------------------------

void TRaceDayDesk::ShowNoCourse()
{
    // The placeholder replaces the course picture, and the course image files are then deleted.
    f_.CoursePicture().ShowPlaceholder(dm1_.NoCourseImage);
    CleanupCourseFiles();
}

// ---------------------------------------------------------------------------------------------
// Closing
// ---------------------------------------------------------------------------------------------

int TRaceDayDesk::DecideClose()
{
    // The result is one of three codes: 111 to cancel, 998 to exit without scoring, 999 to score
    // and exit. The exit question is skipped when Shut Down is already down.
    LogMsg(QStringLiteral("    (INFO: At MainForm CloseQuery() - MainForm.Tag is ") + QString::number(f_.Tag) + ")", 2);
    if (!f_.Commands().ShutDownDown()) {
        if (!ConfirmYesNo(QStringLiteral("this will EXIT the KTL program - continue?"))) {
            LogMsg(QStringLiteral("*** \"MainWindow X icon - Close Program?\" User said NO"), 1);
            return 111;
        }
        LogMsg(QStringLiteral("*** \"MainWindow X icon - Close Program?\" User said \"Yes - Continue\""), 1);
    }
    // The duty form is requested for the selected row when there is one; otherwise for whatever
    // race dm1 holds.
    if (dm1_.AsksDutyNames()) {
        if (programme_.ValidRow(programme_.Row()))
            dm1_.SetThisRaceNum(programme_.Row());
        Q_EMIT f_.dutyFormRequested();
    }

    int decision;
    // With hardware disabled, the scoring questions are skipped and the program exits without
    // scoring.
    if (hardwareDisabled()) {
        decision = 998;
    } else if (ConfirmYesNo(QStringLiteral("Score all Races?"))) {
        Q_EMIT f_.scoreAllRacesRequested();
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

bool TRaceDayDesk::CloseQuery()
{
    // A stop asked for by the system has already done its work and is never questioned.
    if (stoppedBySystem_)
        return true;
    const int decision = DecideClose();
    // 111 refuses the close: Tag goes back to 111 and Shut Down pops back up. 998 and 999 become
    // the Tag that TellSignOnAndStop reads.
    if (decision < 998) {
        f_.Tag = 111;
        f_.Commands().ReleaseShutDown();
        LogMsg(QStringLiteral("*** ShutDown cancelled by user. MainForm.Tag is reset to 111"), 1);
        return false;
    }
    f_.Tag = decision;
    TellSignOnAndStop();
    return true;
}

void TRaceDayDesk::Closed()
{
    // After a system stop, ShutDownWithoutQuestions has already run ShutDown, so it is not run
    // twice.
    if (!stoppedBySystem_)
        ShutDown(false);
}

void TRaceDayDesk::TellSignOnAndStop(bool quiet)
{
    LogMsg(QStringLiteral("    (INFO: MainForm.CloseQuery - Stop Polling)"), 2);
    // The race second sends nothing more: no lamp after the all-off, no message after 0.
    race_.StopTimers();
    if (box_)
        box_->BeginShutDown();
    const int state = SignOnState();
    if (state != miOffLine && state != miShutDown) {
        // The station is told to shut down only for Tag 999 or with hardware disabled. Otherwise
        // the officer gets a notice, which is only logged when quiet.
        if (f_.Tag == 999 || hardwareDisabled()) {
            dm2_.SetTxMsgRec(miShutDown, QStringLiteral("ExitCode 15000"));
            LogMsg(QStringLiteral("VuduZu Davodid should shutdown and show scores, Msg(9) sent with exitCode 15000"), 1);
            f_.Pause(1000);
        } else {
            const QString text = QStringLiteral("Please Note: \"Vudu Zu Davodid\" program will not be closed ");
            if (quiet) {
                WriteLogLine(QStringLiteral("*** USER MESSAGE (not shown): ") + text);
            } else {
                WriteLogLine(QStringLiteral("*** USER MESSAGE shown: ") + text);
                platform::ShowMessage(text);
            }
        }
    }
    // Off line is sent and polling stopped in every case, even when the station was already away.
    dm2_.SetTxMsgRec(miOffLine);
    dm2_.StopPolling();
    CleanupCourseFiles();
}

void TRaceDayDesk::ShutDownWithoutQuestions(const QString& why)
{
    // std::exchange makes this one-shot: a second request finds the flag set and returns.
    if (std::exchange(stoppedBySystem_, true))
        return;
    LogMsg(QStringLiteral("*** Kestrel asked to stop by the system (") + why +
               QStringLiteral("): shut-down without questions, as exit without scoring"),
           0);
    // Tag 998 with hardware on sends the station no shut-down message; only the unshown, logged
    // notice is written.
    f_.Tag = 998;
    TellSignOnAndStop(true);
    ShutDown(true);
}

void TRaceDayDesk::ShutDown(bool quiet)
{
    iNextWin = nwNone;
    const QString closing = QStringLiteral("Closing DB. ") + QStringLiteral("\n\r");
    LogMsg(closing, 0);
    dm1_.CloseForShutDown();
    // Log copying, the pauses and the closing prompts happen only with hardware enabled; the
    // prompts are also skipped when quiet.
    const bool hardware = !hardwareDisabled();
    if (hardware) {
        LogMsg(QStringLiteral("GOTO copy log file(s) to server"), 0);
        if (!quiet)
            Q_EMIT f_.pleaseWaitRequested(QStringLiteral("Saving logs... then please exit Windows and switch off the pc"));
        CopyLogsToServer(8, false);
        f_.Pause(500);
    }
    // The lamps go off, and the box has answered (or its wait is over), before the port closes.
    if (box_)
        box_->SwitchOffAndClose();
    if (hardware && !quiet) {
        Q_EMIT f_.pleaseWaitRequested(QString());
        ShowOK(QStringLiteral("Please remember to switch off the SIGNON computer before you go home!"));
        f_.Pause(500);
        ShowOK(QStringLiteral("Now close \"Windows\" and switch off THIS computer - Thank you!"));
    }
    LogMsg(closing + QStringLiteral("*** Kestrel IS QUITTING. ") + QStringLiteral("\n\r")
               + QStringLiteral("======================"),
           0);
}

void TRaceDayDesk::CleanupCourseFiles()
{
    // The local "courses" folder is cleaned first. The server web path then gets a separator if
    // needed, "courses\" appended, and every backslash turned into a slash; for example "X:\web"
    // becomes "X:/web/courses/".
    deleteCourseFiles(QDir(AppDir()).filePath(QStringLiteral("courses")));
    QString web = dm1_.ServerWebPath();
    if (!web.isEmpty()) {
        if (!web.endsWith('\\') && !web.endsWith('/'))
            web += '\\';
        web += QStringLiteral("courses\\");
        web.replace('\\', '/');
        deleteCourseFiles(web);
    }
}
