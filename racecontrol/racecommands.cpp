/*
 * Builds the main window's column of touch buttons and turns each tap into a signal of its own;
 * other parts decide what a tap does and drive the buttons back through the Enable, Release, Show
 * and Down methods. All but Pursuit Race are toggles, so a tap leaves them down until code
 * releases them, and PostponeDown, AbandonDown and ShutDownDown read that state back.
 * ShowRaceButtons applies a whole race state in one call.
 */
#include "racecontrol/racecommands.h"

#include "kestrelcore/programmegrid.h"
#include "racecontrol/mainformbutton.h"

#include <QBoxLayout>

namespace {
const QString kPostponed = QStringLiteral("Postponed");
const QString kAbandoned = QStringLiteral("Abandoned");
}

// The parent widget owns this object and every button; the column only places them.
TRaceCommands::TRaceCommands(QWidget& parent, QBoxLayout& column) : QObject(&parent)
{
    BtnHome_Setup = MainFormButton(QStringLiteral("Setup"), "BtnHome_Setup", &parent, true);
    // Setup, Race Control and Results pass their sender on, so a receiver can tell the button with
    // IsRaceControlButton or IsResultsButton.
    BtnHome_Setup->OnClick = [this](QObject* s) { Q_EMIT setupTapped(s); };
    BtnHome_CourseDesign = MainFormButton(QStringLiteral("Create Course"), "BtnHome_CourseDesign", &parent, true);
    BtnHome_CourseDesign->OnClick = [this](QObject*) { Q_EMIT courseDesignTapped(); };
    BtnHome_RaceControl = MainFormButton(QStringLiteral("Race Control"), "BtnHome_RaceControl", &parent, true);
    BtnHome_RaceControl->OnClick = [this](QObject* s) { Q_EMIT raceControlTapped(s); };
    BtnHome_Results = MainFormButton(QStringLiteral("Results"), "BtnHome_Results", &parent, true);
    BtnHome_Results->OnClick = [this](QObject* s) { Q_EMIT resultsTapped(s); };
    // The only button made without toggle, so a tap never leaves it down.
    ASTBtnPursuitInfo = MainFormButton(QStringLiteral("Pursuit Race"), "ASTBtnPursuitInfo", &parent);
    ASTBtnPursuitInfo->OnClick = [this](QObject*) { Q_EMIT pursuitTapped(); };
    ASTBtnPursuitInfo->setVisible(false);   // shown once the pursuit windows exist
    ASTbtnPostpone = MainFormButton(QStringLiteral("Postpone"), "ASTbtnPostpone", &parent, true);
    ASTbtnPostpone->OnClick = [this](QObject*) { Q_EMIT postponeTapped(); };
    ASTbtnAbandon = MainFormButton(QStringLiteral("Abandon"), "ASTbtnAbandon", &parent, true);
    ASTbtnAbandon->OnClick = [this](QObject*) { Q_EMIT abandonTapped(); };
    ASTBtnHelp = MainFormButton(QStringLiteral("Help!"), "ASTBtnHelp", &parent, true);
    ASTBtnHelp->OnClick = [this](QObject*) { Q_EMIT helpTapped(); };
    BtnHome_ShutDown = MainFormButton(QStringLiteral("Score && Exit"), "BtnHome_ShutDown", &parent, true);
    BtnHome_ShutDown->OnClick = [this](QObject*) { Q_EMIT shutDownTapped(); };
    // Help! at the top, Abandon well below the race commands: a finger reaching for help never
    // lands on Abandon.
    column.addWidget(ASTBtnHelp);
    column.addSpacing(24);
    for (QWidget* w : std::initializer_list<QWidget*>{BtnHome_Setup, BtnHome_CourseDesign, BtnHome_RaceControl,
                                                       BtnHome_Results, ASTBtnPursuitInfo, ASTbtnPostpone})
        column.addWidget(w);
    // The stretch pushes Abandon and Score & Exit to the bottom whatever the window height; the 48
    // below keeps Abandon apart from Score & Exit.
    column.addStretch(1);
    column.addWidget(ASTbtnAbandon);
    column.addSpacing(48);
    column.addWidget(BtnHome_ShutDown);
    // Race Control and Create Course start unusable until a race state or EnableRaceControl and
    // EnableCourseDesign allow them; the others start enabled.
    BtnHome_RaceControl->setEnabled(false);
    BtnHome_CourseDesign->setEnabled(false);
}

// Postpone and Abandon take both enabled and down from the state; Race Control, Create Course and
// Results are released every time, and Setup's down state is left to ReleaseSetup.
void TRaceCommands::ShowRaceButtons(const TRaceButtonsState& s)
{
    ASTbtnPostpone->setEnabled(s.PostponeEnabled);
    ASTbtnPostpone->SetDown(s.PostponeDown);
    ASTbtnAbandon->setEnabled(s.AbandonEnabled);
    ASTbtnAbandon->SetDown(s.AbandonDown);
    ShowAbandoned(s.AbandonBadge);
    BtnHome_Setup->setEnabled(s.SetupEnabled);
    BtnHome_RaceControl->setEnabled(s.RaceCtrlEnabled);
    BtnHome_CourseDesign->setEnabled(s.CourseEnabled);
    BtnHome_Results->setEnabled(s.ResultsEnabled);
    BtnHome_RaceControl->SetDown(false);
    BtnHome_CourseDesign->SetDown(false);
    BtnHome_Results->SetDown(false);
}

void TRaceCommands::ReleaseSetup() { BtnHome_Setup->SetDown(false); }
void TRaceCommands::EnableCourseDesign(bool on) { BtnHome_CourseDesign->setEnabled(on); }
void TRaceCommands::ReleaseCourseDesign() { BtnHome_CourseDesign->SetDown(false); }
void TRaceCommands::EnableRaceControl(bool on) { BtnHome_RaceControl->setEnabled(on); }
void TRaceCommands::SetRaceControlDown(bool down) { BtnHome_RaceControl->SetDown(down); }
bool TRaceCommands::IsRaceControlButton(const QObject* sender) const { return sender == BtnHome_RaceControl; }
void TRaceCommands::EnableResults(bool on) { BtnHome_Results->setEnabled(on); }
void TRaceCommands::ReleaseResults() { BtnHome_Results->SetDown(false); }

void TRaceCommands::ShowResultsVisited()
{
    BtnHome_Results->SetDown(false);
    BtnHome_Results->setEnabled(true);
    // The colour marks the visit; no method here sets it back.
    BtnHome_Results->SetColor(0xAAFFAA);
}

bool TRaceCommands::IsResultsButton(const QObject* sender) const { return sender == BtnHome_Results; }
void TRaceCommands::ShowPursuit(bool shown) { ASTBtnPursuitInfo->setVisible(shown); }

void TRaceCommands::EnablePostpone(bool on) { ASTbtnPostpone->setEnabled(on); }
bool TRaceCommands::PostponeDown() const { return ASTbtnPostpone->Down(); }
void TRaceCommands::ReleasePostpone() { ASTbtnPostpone->SetDown(false); }
// When postponed the badge reads Postponed; otherwise its text is set empty.
void TRaceCommands::ShowPostponed(bool postponed) { ASTbtnPostpone->SetBadge(postponed ? kPostponed : QString()); }

void TRaceCommands::EnableAbandon(bool on) { ASTbtnAbandon->setEnabled(on); }
bool TRaceCommands::AbandonDown() const { return ASTbtnAbandon->Down(); }
void TRaceCommands::ReleaseAbandon() { ASTbtnAbandon->SetDown(false); }
void TRaceCommands::ShowAbandoned(bool abandoned) { ASTbtnAbandon->SetBadge(abandoned ? kAbandoned : QString()); }

void TRaceCommands::ReleaseHelp() { ASTBtnHelp->SetDown(false); }
bool TRaceCommands::ShutDownDown() const { return BtnHome_ShutDown->Down(); }
void TRaceCommands::PressShutDown() { BtnHome_ShutDown->SetDown(true); }

void TRaceCommands::ReleaseShutDown()
{
    BtnHome_ShutDown->SetDown(false);
    // repaint draws at once, not on the next event loop pass, so the button shows up even when a
    // long step follows.
    BtnHome_ShutDown->repaint();
}
