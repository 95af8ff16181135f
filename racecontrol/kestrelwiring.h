#pragma once
// The one place where Kestrel's long-lived modules and windows are connected to each other: what
// the core tells (race status, errors, the sign-on station's answers ...) reaches the windows that
// show it, and what a window asks of another window or module reaches it. Start-up calls it once
// after creating the modules in their order; tests call it on the modules they create.
#include "kestrelcore/race.h"
#include "results/core/resultsports.h"

#include <memory>

class TDM1;
class TDM2;
class TMainForm;
class TRaceCtrl;
class TDM5;
class TCourseDesign;
class TResults;
class TPursuitWin;
class TPursuitCtrl;
class TDM3;
class TDM4;
class TCategoryData;
class TMessageWin;
class TPleaseWaitFrm;
class TGetDutyForm;
class TRaceOptions;
class TGetTimeDlg;
class TGetValueDialog;

namespace kestrel {

// The modules and windows wired beside DM1, DM2, the main window and race control. The program
// has them all; a test makes the ones it needs (a missing one is left out of the wiring).
struct TKestrelParts {
    TDM3* dm3 = nullptr;
    TDM4* dm4 = nullptr;
    TResults* results = nullptr;
    TPursuitWin* pursuitWin = nullptr;
    TPursuitCtrl* pursuitCtrl = nullptr;
    TCategoryData* categoryData = nullptr;
    TMessageWin* messageWin = nullptr;
    TGetTimeDlg* getTimeDlg = nullptr;
    TPleaseWaitFrm* pleaseWaitFrm = nullptr;
    TRaceOptions* raceOptions = nullptr;
    TGetValueDialog* getValueDialog = nullptr;
    TGetDutyForm* getDutyForm = nullptr;
    TDM5* dm5 = nullptr;
    TCourseDesign* courseDesign = nullptr;
};

void WireKestrel(TDM1& dm1, TDM2& dm2, TRace& race, TMainForm& main, TRaceCtrl& raceCtrl, const TKestrelParts& parts = {});
// What DM1 and its components report reaches the race officer in message boxes (held while the
// race engine is busy, once the race is wired). Start-up calls it as soon as DM1 exists (before
// DataModuleCreate); so do tests that create DM1. The connections live as long as `owner`.
void WireCoreReports(TDM1& dm1, QObject& owner);
// What the race (its sounds, state actions and engine) reports reaches the race officer in message
// boxes; every box asked for while its engine is busy is held until it is done. Start-up calls it
// as soon as the race exists; so do tests that create one.
void WireCoreReports(TRace& race);
// What the category module (DM4) reports reaches the race officer in a message box.
void WireCoreReports(TDM4& dm4);
// The course designer's part of it (WireKestrel calls it when DM5 and CourseDesign exist).
void WireCourseDesigner(TDM1& dm1, TMainForm& main, TDM5& dm5, TCourseDesign& design);
// The results window: what the race tells it, what it asks of the main window and race control,
// and the main window's Results command (race control's "Go to Results" goes through it too).
// Of `parts` it uses the control box, DM4 and the category window.
void WireResults(TDM1& dm1, TDM2& dm2, TRace& race, TMainForm& main, TRaceCtrl& raceCtrl, TResults& results,
                 const TKestrelParts& parts = {});
// What the results session asks of the program: the race clock, the programme, race control's
// flight buttons and the main window's active races. Handed to the results window as it is made.
std::unique_ptr<results::ResultsProgramPort> MakeResultsProgram(TDM1& dm1, TMainForm& main, TRaceCtrl& raceCtrl);
// The pursuit calculator and start window (WireKestrel calls it when both exist); the start
// window's Go To Results reads the rows of `results` first, when it exists.
void WirePursuit(TDM1& dm1, TDM2& dm2, TRace& race, TMainForm& main, TPursuitWin& calc, TPursuitCtrl& ctrl,
                 TResults* results);

// The race officer's answers to the race engine's and the race state actions' questions, through
// the dialogs.
class TDialogOfficer : public RaceOfficerPort {
public:
    bool ConfirmYesNo(const QString& question) override;
    bool ConfirmShortenCourse(const QStringList& flights) override;
};

} // namespace kestrel
