#pragma once
// The one place where Kestrel's long-lived modules and windows are connected to each other: what
// the core tells (race status, errors, the sign-on station's answers ...) reaches the windows that
// show it, and what a window asks of another window or module reaches it. Start-up calls it once
// after creating the modules in their order; tests call it on the modules they create.
#include "kestrelcore/race.h"
#include "racecontrol/racedaydesk.h"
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

namespace kestrel {

// Each part of the program is wired by a function of its own, taking what it connects by reference:
// the program calls every one, a test those of the parts it makes.

// The core: what DM1, the race and the message link tell reaches the main window and race
// control, race control asks the main window, and the close sequence runs. It makes the main
// window's race-day desk, so it comes before the other parts' wiring.
void WireKestrel(TDM1& dm1, TDM2& dm2, TRace& race, TMainForm& main, TRaceCtrl& raceCtrl);
// The control box: its state on both windows and its problems in a box; a lost box is looked for
// on the configured device; the main window checks it and switches it off at the shut-down.
void WireControlBox(TDM1& dm1, TMainForm& main, TRaceCtrl& raceCtrl, TDM3& box);
// The dialogs the main window's desk asks through; their Help opens the main window's topic.
void WireHelperDialogs(TMainForm& main, const TRaceDayDesk::Helpers& helpers);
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
// The course designer, opened by the main window's Create Course.
void WireCourseDesigner(TDM1& dm1, TMainForm& main, TDM5& dm5, TCourseDesign& design);
// The results window: what the race tells it, what it asks of the main window and race control,
// and the main window's Results command (race control's "Go to Results" goes through it too); a
// scored race the main window re-opens is reset to finished by the category module.
void WireResults(TDM1& dm1, TDM2& dm2, TRace& race, TMainForm& main, TRaceCtrl& raceCtrl, TResults& results, TDM4& dm4);
// A control box that stops answering is shown on the results window until it answers again.
void WireBoxOnResults(TResults& results, TDM3& box);
// The category admin window, opened by the main window's hidden button, searches the results rows.
void WireCategoryWindow(TMainForm& main, TResults& results, TCategoryData& categories);
// What the results session asks of the program: the race clock, the programme, race control's
// flight buttons and the main window's active races. Handed to the results window as it is made.
std::unique_ptr<results::ResultsProgramPort> MakeResultsProgram(TDM1& dm1, TMainForm& main, TRaceCtrl& raceCtrl);
// The pursuit calculator and start window; the start window's Go To Results reads the rows of
// `results` first.
void WirePursuit(TDM1& dm1, TDM2& dm2, TRace& race, TMainForm& main, TPursuitWin& calc, TPursuitCtrl& ctrl,
                 TResults& results);

// The race officer's answers to the race engine's and the race state actions' questions, through
// the dialogs.
class TDialogOfficer : public RaceOfficerPort {
public:
    bool ConfirmYesNo(const QString& question) override;
    bool ConfirmShortenCourse(const QStringList& flights) override;
};

} // namespace kestrel
