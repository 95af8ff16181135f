/*
 * Builds and runs the Pursuit Race Control window: a class grid, an LED, two lamps, a
 * start-sequence list, a START button whose caption carries its state, klaxon and buzzer
 * indicators, and the buttons that close the window. The window owns a TPursuitStarter that works
 * through port_; the starter's changed signal redraws the grid and LED through Render, and the
 * race model's changed signal calls mirrorRaceControl, so the window copies race control's lamps,
 * START look and LED while a pursuit start runs. FormShow decides the look each time the window
 * opens: a running race is mirrored, otherwise the grid is loaded and START becomes Ready only
 * when sign-on is open. Abandon, Close Window and Go To Results each set fMyModalResult before
 * Close; FormCloseQuery refuses to close while it is still 0, and FormClose hands it on as the
 * modal result.
 */
#include "results/pursuitctrl.h"

#include "kestrelcore/dm1.h"
#include "kestrelcore/race.h"
#include "platform/ui/buttons.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/holdmenu.h"
#include "platform/ui/htmlabel.h"
#include "platform/ui/stringgrid.h"
#include "platform/ui/widgets.h"
#include "results/pursuitcalc.h"
#include "shared/ui/confirm.h"
#include "shared/log.h"
#include "shared/msglink.h"
#include "shared/timeutils.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QKeySequence>
#include <QShortcut>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cstdlib>

// ---------------------------------------------------------------------------------------------
// The window
// ---------------------------------------------------------------------------------------------

namespace {

// Every button here is made this way. NoFocus keeps a tap from taking keyboard focus, and the 44
// px minimum matches the grid's row height.
platform::TSmoothButton* button(const QString& caption, const char* name, QWidget* parent)
{
    auto* b = new platform::TSmoothButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setMinimumHeight(44);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// An indicator in its colour, its text black or white, whichever reads on it.
void setIndicator(QLabel* l, platform::TColor c)
{
    // The text colour comes from ReadableTextOn, so the label stays legible on any background that
    // mirrorRaceControl passes in.
    l->setStyleSheet(QStringLiteral("QLabel { background:%1; color:%2; border:1px solid #606060; font-weight:bold; }")
                         .arg(platform::ColorToHtml(c), platform::ColorToHtml(platform::ReadableTextOn(c))));
}

// The START button's face colours for each state that showStart is given. Cream marks the grid row
// of the next start in Render.
constexpr platform::TColor ReadyGreen = 0x30D030;
constexpr platform::TColor NotReadyRed = 0x4040FF;
constexpr platform::TColor RunningGreen = 0x30C030;
constexpr platform::TColor Cream = 0xF0FBFF;
// "Close Window": the main window does nothing more.
constexpr int CloseWindowResult = 10;

} // namespace

// port_ is built in the initialiser list from the race's sounds, state and engine and the data
// module's score sheet and records. The starter created below is handed a reference to it.
TPursuitCtrl::TPursuitCtrl(TDM1& dm, TRace& race, pursuit::TPursuitCalc& calc, QWidget* parent)
    : platform::TForm(parent), dm_(dm), race_(race), calc_(calc),
      port_(race.Sounds, race.RaceState, race.Engine, dm.ScoreSheet, dm.RaceRecords)
{
    SetCaption(QStringLiteral("Pursuit Race Control"));
    setObjectName(QStringLiteral("PursuitCtrl"));
    // Parented to the window, so Qt deletes the starter together with the window.
    starter_ = new TPursuitStarter(dm.RaceModel, dm.RaceClock, port_, this);
    // Every change the starter reports redraws the grid, the LED and the countdown.
    connect(starter_, &TPursuitStarter::changed, this, &TPursuitCtrl::Render);
    // The box waits until the second that ended the starts is done.
    connect(starter_, &TPursuitStarter::startsEnded, this, &TPursuitCtrl::allStartedNotice, Qt::QueuedConnection);

    // The grid sits on the left and takes the spare width, the start panel sits on its right, and
    // the row of buttons runs underneath.
    auto* main = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("PURSUIT Race Starting Window \nProvides  Start Sequence for the first (slowest) class "
                                            "start, single Klaxon for each subsequent class. "),
                             this);
    title->setWordWrap(true);
    main->addWidget(title);
    auto* body = new QHBoxLayout;
    main->addLayout(body, 1);
    body->addWidget(buildGrid(), 1);
    body->addLayout(buildStartPanel());
    main->addLayout(buildButtons());
    // This must run after the three build calls, because it wires up the controls they create.
    connectControls();
    resize(900, 620);
}

// The classes and when each starts.
platform::TStringGrid* TPursuitCtrl::buildGrid()
{
    // Four columns and two rows: the fixed header row plus one normal row.
    PursuitGrid = new platform::TStringGrid(this, 4, 2);
    PursuitGrid->setObjectName(QStringLiteral("PursuitGrid"));
    PursuitGrid->SetFixedRows(1);
    const char* headers[] = {"Class", "Secs", "Starts At", "Time Of Day"};
    for (int c = 0; c < 4; ++c) {
        PursuitGrid->SetColumnHeader(c, QLatin1String(headers[c]));
        PursuitGrid->SetColumnName(c, QLatin1String(headers[c]));
    }
    PursuitGrid->SetDefaultRowHeight(44);
    PursuitGrid->SetColWidth(0, 160);
    PursuitGrid->SetColWidth(2, 180);
    // Render still writes Secs into the hidden column 1. Nothing in this window writes Time Of
    // Day.
    PursuitGrid->HideColumn(1);
    PursuitGrid->HideColumn(3);
    // No cell can be edited. The grid only displays the starter's rows.
    PursuitGrid->OnCanEditCell = [](int, int) { return false; };
    return PursuitGrid;
}

// The LED, the lamps, the start sequence, START, the next start and the sound indicators.
QGridLayout* TPursuitCtrl::buildStartPanel()
{
    auto* side = new QGridLayout;
    // This is placeholder text. The first Render replaces it with ledText().
    LedTime = new QLabel(QStringLiteral("-03:10"), this);
    LedTime->setObjectName(QStringLiteral("LedTime"));
    LedTime->setStyleSheet(QStringLiteral("background:black; color:#40FF40; font: bold 36px monospace; padding:4px;"));
    side->addWidget(LedTime, 0, 0, 1, 2);
    B1 = new platform::TLampShape(this);
    B1->setObjectName(QStringLiteral("B1"));
    B2 = new platform::TLampShape(this);
    B2->setObjectName(QStringLiteral("B2"));
    // The lamps start grey. While a pursuit start runs, mirrorRaceControl copies race control's
    // lamp colours onto them.
    B1->SetBrushColor(LampGrey);
    B2->SetBrushColor(LampGrey);
    side->addWidget(B1, 1, 0);
    side->addWidget(B2, 1, 1);
    side->addWidget(new QLabel(QStringLiteral("START SEQUENCE: "), this), 2, 0);
    cbStartSeq = new QComboBox(this);
    cbStartSeq->setObjectName(QStringLiteral("cbStartSeq"));
    // SelectStartSeqItem chooses among these by their first character. For example, a pre-roll of
    // 5 minutes selects "541Go".
    cbStartSeq->addItems({QStringLiteral("321Go"), QStringLiteral("541Go"), QStringLiteral("642Go"), QStringLiteral("842Go"),
                          QStringLiteral("963Go")});
    cbStartSeq->setMinimumHeight(44);
    side->addWidget(cbStartSeq, 2, 1);
    ASTBtnPursuitStart = button(QStringLiteral("START"), "ASTBtnPursuitStart", this);
    // Tall enough to span two rows of 44 px plus spacing.
    ASTBtnPursuitStart->setMinimumHeight(2 * 44 + 12);
    {
        QFont f = ASTBtnPursuitStart->font();
        f.setPointSize(20);
        f.setBold(true);
        ASTBtnPursuitStart->setFont(f);
    }
    // The button starts disabled and Not Ready. FormShow, through ResetPursuitStart, is what makes
    // it Ready.
    showStart(QStringLiteral("Not Ready"), NotReadyRed);
    side->addWidget(ASTBtnPursuitStart, 3, 0, 1, 2);
    LblNextStart = new QLabel(QStringLiteral("Next Start in:"), this);
    LblNextStart->setObjectName(QStringLiteral("LblNextStart"));
    LblSecsToGo = new QLabel(QStringLiteral("mm:ss"), this);
    LblSecsToGo->setObjectName(QStringLiteral("LblSecsToGo"));
    LblSecsToGo->setStyleSheet(QStringLiteral("font: bold 28px;"));
    side->addWidget(LblNextStart, 4, 0);
    side->addWidget(LblSecsToGo, 4, 1);
    LblStartMsg = new QLabel(QStringLiteral("SignOn is NOT Open (Open it from the  Main window)"), this);
    LblStartMsg->setObjectName(QStringLiteral("LblStartMsg"));
    LblStartMsg->setWordWrap(true);
    side->addWidget(LblStartMsg, 5, 0, 1, 2);
    auto* reminder = new QLabel(QStringLiteral("REMINDER: Choose the  START SEQUENCE before Pressing the Start Button"), this);
    reminder->setWordWrap(true);
    side->addWidget(reminder, 6, 0, 1, 2);
    PnlIndKlaxon = new QLabel(QStringLiteral("Klaxon"), this);
    PnlIndKlaxon->setObjectName(QStringLiteral("PnlIndKlaxon"));
    PnlIndBuzzer = new QLabel(QStringLiteral("Buzzer"), this);
    PnlIndBuzzer->setObjectName(QStringLiteral("PnlIndBuzzer"));
    for (QLabel* p : {PnlIndKlaxon, PnlIndBuzzer}) {
        p->setAlignment(Qt::AlignCenter);
        p->setMinimumHeight(44);
        setIndicator(p, platform::clBtnFace);
    }
    side->addWidget(PnlIndKlaxon, 7, 0);
    side->addWidget(PnlIndBuzzer, 7, 1);
    // Hidden until the "Show Test Controls" pop-up action. Ticking it switches the race clock to
    // its test period (see CheckBox1Click).
    CheckBox1 = new QCheckBox(QStringLiteral("Race clock at 100 ms (test)"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setMinimumHeight(44);
    CheckBox1->setStyleSheet(QStringLiteral("QCheckBox::indicator { width:32px; height:32px; }"));
    CheckBox1->hide();
    side->addWidget(CheckBox1, 8, 0, 1, 2);
    // The empty stretch row pushes all the panel's rows to the top.
    side->setRowStretch(9, 1);

    return side;
}

QHBoxLayout* TPursuitCtrl::buildButtons()
{
    auto* buttons = new QHBoxLayout;
    ASTBtnGoToResults = button(QStringLiteral("Go To Results"), "ASTBtnGoToResults", this);
    ASTBtnClose = button(QStringLiteral("Close Window"), "ASTBtnClose", this);
    ASTBtnAbandon = button(QStringLiteral("Abandon Race"), "ASTBtnAbandon", this);
    ASTBtnHelp = button(QStringLiteral("Help"), "ASTBtnHelp", this);
    for (platform::TSmoothButton* b : {ASTBtnGoToResults, ASTBtnClose, ASTBtnAbandon, ASTBtnHelp})
        b->setMinimumWidth(150);
    // Abandon and Help sit on the left and the two buttons that move on sit on the right, with the
    // stretch between them.
    buttons->addWidget(ASTBtnAbandon);
    buttons->addWidget(ASTBtnHelp);
    buttons->addStretch(1);
    buttons->addWidget(ASTBtnGoToResults);
    buttons->addWidget(ASTBtnClose);

    return buttons;
}

void TPursuitCtrl::connectControls()
{
    ASTBtnPursuitStart->OnClick = [this](QObject*) { ASTBtnPursuitStartClick(); };
    ASTBtnAbandon->OnClick = [this](QObject*) { ASTBtnAbandonClick(); };
    ASTBtnClose->OnClick = [this](QObject*) { ASTBtnCloseClick(); };
    ASTBtnGoToResults->OnClick = [this](QObject*) { ASTBtnGoToResultsClick(); };
    ASTBtnHelp->OnClick = [this](QObject*) { ASTBtnHelpClick(); };
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
    // The shortcut's WindowShortcut context means F1 works anywhere in this window and opens the
    // same help as the Help button.
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    f1->setContext(Qt::WindowShortcut);
    connect(f1, &QShortcut::activated, this, [this] { ASTBtnHelpClick(); });
    // The window's pop-up menu (press and hold on a touch screen gives it too).
    setContextMenuPolicy(Qt::ActionsContextMenu);
    (new platform::THoldForMenu(this))->Watch(this);
    auto* showTest = new QAction(QStringLiteral("Show Test Controls"), this);
    showTest->setObjectName(QStringLiteral("ShowTestControls1"));
    connect(showTest, &QAction::triggered, this, [this] { ShowTestControls1Click(); });
    addAction(showTest);
    // QComboBox::activated fires only when the user picks an item. So the setCurrentIndex call in
    // SelectStartSeqItem does not re-enter cbStartSeqSelect.
    connect(cbStartSeq, &QComboBox::activated, this, [this](int i) { cbStartSeqSelect(i); });
    // Every race-model change updates the indicators, and updates the lamps and START look as well
    // while a pursuit start runs.
    connect(&dm_.RaceModel, &TRaceModel::changed, this, &TPursuitCtrl::mirrorRaceControl);
    // Both buttons stay disabled until FormShow has checked the race and the sign-on.
    ASTBtnAbandon->setEnabled(false);
    ASTBtnPursuitStart->setEnabled(false);
}

TPursuitCtrl::~TPursuitCtrl() = default;

void TPursuitCtrl::Render()
{
    const auto& rows = starter_->Rows();
    // A minimum of 2 rows keeps the header plus one empty row when there are no classes. For
    // example, three classes give 4 rows.
    PursuitGrid->SetRowCount(std::max<int>(2, int(rows.size()) + 1));
    PursuitGrid->ClearNormalCells();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Grid row g is starter row i shifted past the header.
        const int g = int(i) + 1;
        PursuitGrid->SetCell(0, g, rows[i].Class);
        PursuitGrid->SetCell(1, g, QString::number(rows[i].Secs));
        PursuitGrid->SetCell(2, g, rows[i].StartsAt);
        // The selected row is highlighted in cream only after the pre-start count has finished.
        const bool next = int(i) == starter_->SelectedRow() && !starter_->PreCount();
        PursuitGrid->SetRowColor(g, next ? Cream : platform::clWhite);
        // Column 0 turns lime for each class that has already started.
        PursuitGrid->SetCellColor(0, g, rows[i].Started ? platform::clLime : platform::clNone);
    }
    LedTime->setText(ledText());
    LblNextStart->setVisible(starter_->NextStartVisible());
    LblSecsToGo->setVisible(starter_->SecsLabelVisible());
    // A negative time to the next start is shown as 00:00.
    const int left = std::max(0, starter_->SecsToNextStart());
    // The time is shown zero-padded as mm:ss. For example, 125 seconds gives "02:05", and 6000
    // seconds gives "100:00".
    LblSecsToGo->setText(QStringLiteral("%1:%2").arg(left / 60, 2, 10, QLatin1Char('0')).arg(left % 60, 2, 10, QLatin1Char('0')));
}

bool TPursuitCtrl::LoadPursuitGrid()
{
    QString error;
    // LoadRows fills error when it has a reason for failing.
    const bool ok = starter_->LoadRows(calc_, error);
    // A failure with an empty error shows no message and leaves START as it was.
    if (!ok && !error.isEmpty()) {
        platform::ShowMessage(error);
        // Nothing to start: the window keeps saying why, whatever the sign-on's state.
        showStart(QStringLiteral("NOT Ready"), NotReadyRed);
        LblStartMsg->setText(error);
        LblStartMsg->show();
    }
    // Render runs on success and failure alike, so the grid always shows whatever rows the starter
    // now holds.
    Render();
    return ok;
}

void TPursuitCtrl::ResetPursuitStart()
{
    showStart(QStringLiteral("Ready"), ReadyGreen);
    ASTBtnPursuitStart->setEnabled(true);
    LblStartMsg->hide();
    // The starter's LED is set to the race's pre-roll minutes, the time to the first start.
    starter_->SetLedMinutes(dm_.RaceRecords.ThisRace.iPreRollMins);
    B1->SetBrushColor(LampGrey);
    B2->SetBrushColor(LampGrey);
    // Both labels stay hidden until the starter makes them visible again through Render.
    LblNextStart->hide();
    LblSecsToGo->hide();
}

void TPursuitCtrl::SelectStartSeqItem()
{
    const int preRoll = dm_.RaceRecords.ThisRace.iPreRollMins;
    // The sequence list item of the race's pre-roll minutes (its first digit); none for another.
    int index = -1;
    // The loop keeps the last match. A pre-roll that no item starts with leaves index at -1.
    for (int i = 0; i < cbStartSeq->count(); ++i)
        if (cbStartSeq->itemText(i).startsWith(QString::number(preRoll)))
            index = i;
    // An index of -1 clears the list's selection.
    cbStartSeq->setCurrentIndex(index);
}

void TPursuitCtrl::cbStartSeqSelect(int i)
{
    // Only before the race starts; otherwise (and when the officer says No) the list shows the
    // race's own sequence again.
    const QString name = cbStartSeq->itemText(i);
    // The checks short-circuit in this order: the race status, then the officer's answer, then
    // loading the sequence. A failed load also puts the list back.
    if (dm_.RaceRecords.ThisRace.GetRaceStatus() > rsReady
        || !ConfirmYesNo(QStringLiteral("Change to \"") + platform::PlainInHtml(name) + QStringLiteral("\" start sequence?"))
        || !dm_.AdminTables.LoadStartSequence(name)) {
        // The list goes back to the item that matches the race's pre-roll minutes.
        SelectStartSeqItem();
        return;
    }
    // Both clocks show the new sequence's time to the first start.
    TLedClock& led = dm_.RaceModel.LedLblRaceTime;
    // The model's LED counts down from the new sequence's beginning. Listeners see this through
    // the Changed call below.
    led.CountingUp = false;
    led.TimeSecs = dm_.RaceModel.BeginLEDSecs();
    led.Value = dm_.RaceModel.CountDownSecs;
    // The value is whole minutes. For example, BeginLEDSecs of 300 gives 5.
    starter_->SetLedMinutes(dm_.RaceModel.BeginLEDSecs() / 60);
    dm_.RaceModel.Changed();
    LogMsg(QStringLiteral(">>> PURSUIT CONTROL: start sequence changed to ") + name, 2);
}

void TPursuitCtrl::FormShow()
{
    // A result of 0 means no button has chosen yet, and FormCloseQuery will refuse to close.
    fMyModalResult = 0;
    if (!dm_.RaceClock.RaceTimer.Enabled())
        endTestSpeed();   // a start to be made: at the race second
    SelectStartSeqItem();
    // START stays disabled unless ResetPursuitStart enables it further down.
    ASTBtnPursuitStart->setEnabled(false);
    // With no sign-on state set, 0 is used.
    const int state = SignOnState ? *SignOnState : 0;
    if (state <= miSignOnOpen && !dm_.RaceClock.RaceTimer.Enabled()) {
        // No race open for signing on: the officer is told at once; the window stays until a
        // button decides.
        const QString text = QStringLiteral("You should open the Race SignOn before starting!");
        LogMsg(QStringLiteral("PURSUIT CONTROL User msg: ") + text, 2);
        platform::ShowMessage(text);
    }
    // The early return keeps a running race's grid from being reloaded. Only Abandon is
    // re-enabled.
    if (dm_.RaceClock.RaceTimer.Enabled()) {
        // Shown again while the race runs: what race control shows now, not a look left from before.
        if (dm_.RaceModel.PursuitStart.load())
            mirrorRaceControl();
        else
            showStart(QStringLiteral("Running"), RunningGreen);
        Render();
        ASTBtnAbandon->setEnabled(true);
        return;
    }
    // If the grid fails to load, both START and Abandon stay disabled.
    if (!LoadPursuitGrid()) {
        ASTBtnAbandon->setEnabled(false);
        return;
    }
    if (msglink::InGroup(state, miSignOnOpen)) {
        ResetPursuitStart();
    } else {
        showStart(QStringLiteral("NOT Ready"), NotReadyRed);
        LblStartMsg->show();
        const int status = dm_.RaceRecords.ThisRace.GetRaceStatus();
        // The message picks from the race status: below rsReady; rsStarted to 5; 6 and above;
        // anything else gets the sign-on message.
        if (status < rsReady)
            LblStartMsg->setText(QStringLiteral("Race is not ready"));
        else if (status >= rsStarted && status <= 5)
            LblStartMsg->setText(QStringLiteral("Race is Running"));
        else if (status >= 6)
            LblStartMsg->setText(QStringLiteral("Race is Finished or Abandoned"));
        else
            LblStartMsg->setText(QStringLiteral("SignOn is NOT Open (Open it from the  Main window)"));
    }
    ASTBtnAbandon->setEnabled(true);
}

void TPursuitCtrl::ASTBtnPursuitStartClick()
{
    // START is refused while the race clock runs, so a running race cannot be restarted from here.
    if (dm_.RaceClock.RaceTimer.Enabled()) {
        platform::ShowMessage(QStringLiteral("RaceTimer is already running cannot restart at this time"));
        return;
    }
    LogMsg(QStringLiteral(">>> PURSUIT CONTROL: User pressed START"), 1);
    TRaceRecord& race = dm_.RaceRecords.ThisRace;
    // The race is marked as automatic and as a pursuit, and finish sounds are turned off, before
    // the starter and the engine begin.
    race.SetAuto(true);
    race_.RaceState.SetPursuit(true);
    race_.Sounds.SetWantFinishSounds(false);
    // The starter is prepared before the engine begins the sequence, so it is ready for the
    // seconds the clock hands it.
    starter_->PrepareStart();
    B1->SetBrushColor(LampGrey);
    B2->SetBrushColor(LampGrey);
    // Every flight's elapsed time is cleared before the sequence begins.
    dm_.RaceClock.ResetALLFlightElapsed(dm_.AdminTables);
    race_.Engine.BeginRaceExecute();
    race_.Engine.ShowStartBtnCountdown();
    // This blocks a second press. The clock check above blocks it once the timer runs.
    ASTBtnPursuitStart->setEnabled(false);
    // Copies race control's look immediately, instead of waiting for the next model change.
    mirrorRaceControl();
}

void TPursuitCtrl::mirrorRaceControl()
{
    const TRaceModel& m = dm_.RaceModel;
    // The klaxon indicator always follows the model, even when no pursuit start runs.
    setIndicator(PnlIndKlaxon, m.PnlIndKlaxon);
    // Red only while the buzzer itself is commanded on: race control lights its buzzer panel with
    // every klaxon too, but after the first start this window sounds klaxons alone.
    setIndicator(PnlIndBuzzer, race_.Sounds.BeeperIsOn ? platform::clRed : platform::clBtnFace);
    // Lamps, the START look and the LED are copied only during a pursuit start.
    if (!m.PursuitStart.load())
        return;
    // A lamp that the model does not know is left as it is.
    if (const TLampState* l = dm_.RaceModel.Lamp(QStringLiteral("B1")))
        B1->SetBrushColor(l->BrushColor);
    if (const TLampState* l = dm_.RaceModel.Lamp(QStringLiteral("B2")))
        B2->SetBrushColor(l->BrushColor);
    showStart(m.ASTBtnStart.StatusText, m.ASTBtnStart.StatusColor);
    LedTime->setText(ledText());
}

QString TPursuitCtrl::ledText() const
{
    // Until the first class starts, race control's engine runs the sequence and its LED counts
    // down; this LED shows the same.
    const TRaceModel& m = dm_.RaceModel;
    // Outside the pre-count, or when no pursuit start runs, the starter's own LED text is shown.
    return m.PursuitStart.load() && starter_->PreCount() ? m.LedLblRaceTime.Text() : starter_->LedText();
}

void TPursuitCtrl::showStart(const QString& status, platform::TColor colour)
{
    platform::TSmoothButton* b = ASTBtnPursuitStart;
    b->SetStatusCaption(status);
    b->SetStatusColor(colour);
    b->SetStatusVisible(false);   // the state is part of the caption, in the button's large type
    // For example, "Ready" gives the two-line caption "START\nReady". An empty status gives a
    // plain START on the standard button face.
    b->SetCaption(status.isEmpty() ? QStringLiteral("START") : QStringLiteral("START\n") + status);
    const platform::TColor face = status.isEmpty() ? platform::clBtnFace : colour;
    b->SetColor(face);
    b->SetColorDown(face);
    // The text colour follows the face colour, so it stays readable whatever state colour is used.
    b->SetFontColor(platform::ReadableTextOn(face));
}

void TPursuitCtrl::ASTBtnHelpClick()
{
    LogMsg(QStringLiteral(">>> User clicked the Pursuit Calculator Help button"), 2);
    // This window's own page (the calculator has its own).
    Q_EMIT helpRequested(30);
}

// Only shows the box. Nothing here hides it again.
void TPursuitCtrl::ShowTestControls1Click() { CheckBox1->show(); }

void TPursuitCtrl::CheckBox1Click()
{
    TRaceClock& clock = dm_.RaceClock;
    // A running clock takes the new period in its stride (no second given is lost, the seconds
    // keep their step); a clock that was not running stays stopped: started here it would refuse
    // START.
    clock.RaceTimer.SetDelay(CheckBox1->isChecked() ? RaceTimerPursuitTestMs : RaceTimerNormalMs);
    // The period logged is read back from the timer, not taken from the box.
    LogMsg(QStringLiteral(">>> PURSUIT CONTROL: test race clock period ") + QString::number(clock.RaceTimer.Delay())
               + QStringLiteral(" ms"),
           2);
}

void TPursuitCtrl::endTestSpeed()
{
    // The test speed belongs to the start it was ticked for: it ends with it.
    CheckBox1->setChecked(false);
    // Only the test period is undone. Any other period set on the timer is left alone.
    if (dm_.RaceClock.RaceTimer.Delay() == RaceTimerPursuitTestMs)
        dm_.RaceClock.RaceTimer.SetDelay(RaceTimerNormalMs);
}

void TPursuitCtrl::ASTBtnAbandonClick()
{
    LogMsg(QStringLiteral(">>> PURSUIT CONTROL: User pressed ABANDON"), 1);
    // One tap never ends a race: the officer is asked first, as wherever Abandon is tapped.
    if (abandonQuestion_ && !abandonQuestion_->ConfirmAbandon())
        return;
    // The test speed is ended and START is reset to Ready before the window closes as abandoned.
    endTestSpeed();
    ResetPursuitStart();
    // With a non-zero result, FormCloseQuery lets the window close.
    fMyModalResult = rwAbandoned;
    Close();
}

void TPursuitCtrl::ASTBtnCloseClick()
{
    LogMsg(QStringLiteral(">>> PURSUIT CONTROL: User pressed CLOSE"), 1);
    // Tells the main window that it has nothing more to do.
    fMyModalResult = CloseWindowResult;
    Close();
}

void TPursuitCtrl::ASTBtnGoToResultsClick()
{
    LogMsg(QStringLiteral(">>> PURSUIT CONTROL: User pressed GOTO RESULTS"), 1);
    // With no port set, the window closes straight away. A port that is not ready keeps the window
    // open.
    if (resultsOpening_ && !resultsOpening_->ReadyToOpen())
        return;
    fMyModalResult = rwOpenNext;
    Close();
}

bool TPursuitCtrl::FormCloseQuery()
{
    // A close that no button chose, such as from the window frame, is refused and the sign-on
    // reminder is shown.
    if (fMyModalResult == 0) {
        const QString text = QStringLiteral("You should open the Race SignOn before starting!");
        LogMsg(QStringLiteral("PURSUIT CONTROL User msg: ") + text, 2);
        platform::ShowMessage(text);
        return false;
    }
    return true;
}

void TPursuitCtrl::FormClose()
{
    LogMsg(QStringLiteral("PURSUIT CONTROL WINDOW is closing, ModalResult = ") + QString::number(fMyModalResult), 2);
    // Whatever button set the result, the modal caller receives it here.
    SetModalResult(fMyModalResult);
}

void TPursuitCtrl::allStartedNotice()
{
    // Reached through the queued connection, so the box appears only after the starter's second
    // has finished.
    platform::ShowMessage(QStringLiteral("All classes started, please CLOSE this window and go to the Results page"));
}
