/*
 * The main window is split into a body column and a command column. The body holds the programme
 * grid (inserted on top later), the error and box-state bands, the station checks, the admin
 * column and the course picture; the command column holds the race commands, whose taps lead to
 * this window's own actions. Other windows are registered as factories keyed by TModalWin and are
 * looked up each time they are needed. Race-day behaviour lives in the desk made once by
 * BindModules. Activation, the close query, the close and the admin menu are handed to the desk
 * once it exists, and Day throws before then.
 */
#include "racecontrol/mainform.h"

#include "platform/os/environment.h"
#include "platform/ui/application.h"
#include "platform/ui/buttons.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/holdmenu.h"
#include "platform/ui/widgets.h"
#include "racecontrol/coursepicture.h"
#include "racecontrol/helpwindow.h"
#include "racecontrol/mainformbutton.h"
#include "racecontrol/racecommands.h"
#include "racecontrol/racectrl.h"
#include "racecontrol/stationchecks.h"
#include "shared/log.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QGuiApplication>
#include <QScreen>
#include <QContextMenuEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

using namespace platform;

// ---------------------------------------------------------------------------------------------
// Creation
// ---------------------------------------------------------------------------------------------

TMainForm::TMainForm(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("MainForm"));
    buildControls();
    BindF1(this, [this] { ASTBtnHelpClick(); });
    // A press held on the window is watched here to open the admin menu.
    holdForMenu_ = new platform::THoldForMenu(this);
    holdForMenu_->setObjectName(QStringLiteral("holdForAdminMenu"));
    holdForMenu_->Watch(this);
    // The picture takes the tap: the press that reached the window starts no admin hold.
    connect(coursePicture_, &TCoursePicture::tapped, holdForMenu_, &platform::THoldForMenu::Cancel);
    // This is the starting size; FormActivate fits the frame to the screen.
    resize(1280, 720);
}

void TMainForm::ShowHelpTopic(int topic)
{
    // One help window, above whichever window asked; it is the main window's child so that it
    // goes with it.
    if (!helpWindow_)
        helpWindow_ = new THelpWindow(this);
    helpWindow_->ShowTopic(topic);
}

THelpWindow* TMainForm::HelpWindow() const { return helpWindow_; }

TMainForm::~TMainForm()
{
    // The desk is destroyed here, before the shutdown lines are logged, rather than after the
    // destructor body.
    desk_.reset();
    OutputDebugString(QStringLiteral("MAINFORM destroyed"));
    LogMsg(QStringLiteral("SHUTDOWN COMPLETED OK\n\r===================="), 2);
}

void TMainForm::buildControls()
{
    auto* top = new QHBoxLayout(this);
    PnlBody = new QWidget(this);
    PnlBody->setObjectName(QStringLiteral("PnlBody"));
    BodyLayout = new QVBoxLayout(PnlBody);
    PnlCommands = new QWidget(this);
    PnlCommands->setObjectName(QStringLiteral("PnlCommands"));
    CommandsLayout = new QVBoxLayout(PnlCommands);
    // The body takes all spare width and the command column keeps its own width.
    top->addWidget(PnlBody, 1);
    top->addWidget(PnlCommands, 0);
    buildBands(*BodyLayout);
    auto* lower = new QHBoxLayout;
    // The station checks' no-polling toggle goes out again as this window's own signal.
    checks_ = new TStationChecks(*PnlBody);
    connect(checks_, &TStationChecks::noPollingToggled, this, &TMainForm::noPollingToggled);
    lower->addLayout(checks_->Layout());
    lower->addLayout(buildAdminColumn());
    lower->addStretch(1);
    coursePicture_ = new TCoursePicture(*this, *PnlBody, *lower);
    BodyLayout->addLayout(lower);
    commands_ = new TRaceCommands(*PnlCommands, *CommandsLayout);
    connect(commands_, &TRaceCommands::courseDesignTapped, this, &TMainForm::ActnHCourseExecute);
    connect(commands_, &TRaceCommands::helpTapped, this, &TMainForm::ASTBtnHelpClick);
    connect(commands_, &TRaceCommands::shutDownTapped, this, &TMainForm::ActnHShutDownExecute);
}

// The two bands under the programme grid (the grid comes with the binding, above them).
void TMainForm::buildBands(QBoxLayout& body)
{
    lblErrors = new QLabel(PnlBody);
    lblErrors->setObjectName(QStringLiteral("lblErrors"));
    // Dark red on the window's grey is readable in sunlight; its line is kept while it is empty, so
    // an error appearing moves nothing the officer is about to touch.
    lblErrors->setStyleSheet(QStringLiteral("color: #B00000; font-weight: bold"));
    // This policy is shared with the box-state band, so both bands keep their space while hidden.
    QSizePolicy keepLine = lblErrors->sizePolicy();
    keepLine.setRetainSizeWhenHidden(true);
    lblErrors->setSizePolicy(keepLine);
    lblErrors->setVisible(false);
    body.addWidget(lblErrors);
    LblBoxState = new QLabel(PnlBody);
    LblBoxState->setObjectName(QStringLiteral("LblBoxState"));
    LblBoxState->setWordWrap(true);
    LblBoxState->setFixedHeight(TRaceCtrl::BandHeight);   // as race control's, kept while hidden
    LblBoxState->setSizePolicy(keepLine);
    LblBoxState->setVisible(false);
    body.addWidget(LblBoxState);
}

// The test sounds and the admin buttons (shown from the admin menu).
QBoxLayout* TMainForm::buildAdminColumn()
{
    auto* adminCol = new QVBoxLayout;
    BtnHome_TestKlaxon = MainFormButton(QStringLiteral("(Test) Klaxon"), "BtnHome_TestKlaxon", PnlBody);
    BtnHome_TestKlaxon->OnClick = [this](QObject*) { Q_EMIT testKlaxonTapped(); };
    BtnHome_TestBell = MainFormButton(QStringLiteral("(Test) Bell"), "BtnHome_TestBell", PnlBody);
    BtnHome_TestBell->OnClick = [this](QObject*) { Q_EMIT testBellTapped(); };
    BtnHome_ShowAdminData = MainFormButton(QStringLiteral("Show Admin Data"), "BtnHome_ShowAdminData", PnlBody, true);
    BtnHome_ShowAdminData->OnClick = [this](QObject*) { Q_EMIT adminDataTapped(); };
    BtnHome_ShowAdminData->setVisible(false);
    ASTBtnShowResults = MainFormButton(QStringLiteral("Results"), "ASTBtnShowResults", PnlBody);
    ASTBtnShowResults->OnClick = [this](QObject* s) { Q_EMIT adminResultsTapped(s); };
    ASTBtnShowResults->setVisible(false);
    btnCatAdminForm = new TButton(QStringLiteral("Open CatForm"), PnlBody);
    btnCatAdminForm->setObjectName(QStringLiteral("btnCatAdminForm"));
    btnCatAdminForm->setVisible(false);
    btnCatAdminForm->OnClick = [this](QObject*) {
        // The category window opens modally only if it is registered and its factory returns a
        // window.
        if (TForm* f = Window(TModalWin::CatForm))
            f->ShowModal();
        else
            ShowMessage(QStringLiteral("CatForm window does not exist!"));
    };
    for (QWidget* w : std::initializer_list<QWidget*>{BtnHome_TestKlaxon, BtnHome_TestBell, BtnHome_ShowAdminData,
                                                       ASTBtnShowResults, btnCatAdminForm})
        adminCol->addWidget(w);
    adminCol->addStretch(1);
    return adminCol;
}

void TMainForm::RegisterWindow(TModalWin which, std::function<platform::TForm*()> form)
{
    // A later registration replaces an earlier one for the same window. The pursuit command is
    // shown only when both pursuit factories give a window; for example, after registering only
    // the calculator, it stays hidden.
    windows_[which] = std::move(form);
    if (which == TModalWin::PursuitCalc || which == TModalWin::PursuitStart)
        commands_->ShowPursuit(Window(TModalWin::PursuitCalc) && Window(TModalWin::PursuitStart));
}

platform::TForm* TMainForm::Window(TModalWin which) const
{
    const auto it = windows_.find(which);
    // A missing entry or an empty function gives null. Otherwise the factory runs on each lookup,
    // so the answer can change between calls.
    return it != windows_.end() && it->second ? it->second() : nullptr;
}

void TMainForm::BindModules(const Modules& modules)
{
    // A second bind is ignored, and the first modules stay.
    if (desk_)
        return;
    desk_ = std::make_unique<TRaceDayDesk>(*this, modules.dm1, modules.dm2, modules.race, modules.raceCtrl);
}

TRaceDayDesk& TMainForm::Day() const
{
    // Calling this before BindModules throws std::logic_error.
    if (!desk_)
        throw std::logic_error("the main window is not bound to the data modules");
    return *desk_;
}

void TMainForm::PlaceProgramme(QWidget& grid)
{
    grid.setParent(PnlBody);
    // Inserted at index 0 with stretch 1, the grid sits above the two bands and takes the spare
    // height.
    BodyLayout->insertWidget(0, &grid, 1);
}

void TMainForm::ShowAdminButtons(bool shown)
{
    for (QWidget* w : std::initializer_list<QWidget*>{BtnHome_ShowAdminData, ASTBtnShowResults, btnCatAdminForm})
        w->setVisible(shown);
}

// One button is enough, since ShowAdminButtons shows and hides all three together.
bool TMainForm::AdminButtonsShown() const { return BtnHome_ShowAdminData->isVisible(); }

void TMainForm::SetAdminDataDown(bool down) { BtnHome_ShowAdminData->SetDown(down); }

void TMainForm::EnableTestSounds()
{
    BtnHome_TestKlaxon->setEnabled(true);
    BtnHome_TestBell->setEnabled(true);
}

void TMainForm::ShowError(const QString& Msg)
{
    lblErrors->setText(Msg);
    lblErrors->setVisible(true);
    // repaint draws the text at once rather than waiting for the event loop.
    lblErrors->repaint();
}

// The overload without arguments hides the band; its line stays because the size is retained while
// hidden.
void TMainForm::ShowError() { lblErrors->setVisible(false); }

void TMainForm::EnableAbandon(bool enabled) { commands_->EnableAbandon(enabled); }

void TMainForm::ShowPollingStatus(bool pollingOn) { checks_->ShowPollingStatus(pollingOn); }

bool TMainForm::NoPollingChecked() const { return checks_->NoPollingChecked(); }

int TMainForm::SignOnPictureShown() const { return checks_->PictureShown(); }

void TMainForm::ShowBoxState(bool ok, const QString& text)
{
    ShowBoxStateLabel(*LblBoxState, ok, text);
    // The state shows both in the band and in the station checks.
    checks_->ShowBoxState(ok);
}

void ShowBoxStateLabel(QLabel& label, bool ok, const QString& text)
{
    // White on dark red or dark green: readable in sunlight, and the colour alone tells the state.
    label.setText(text);
    label.setStyleSheet(ok ? QStringLiteral("background: #006400; color: white; font-weight: bold; padding: 4px")
                           : QStringLiteral("background: #B00000; color: white; font-weight: bold; padding: 4px"));
    label.setVisible(true);
}

namespace {

// The main window's whole frame, title bar and borders included, fills at most a 1280x720 screen
// (less on a smaller one) and lies on it: its rows are all within reach.
void FitFrameToScreen(QWidget& w)
{
    const QScreen* screen = w.screen();
    // Under the offscreen platform, and without a screen, nothing is fitted.
    if (!screen || QGuiApplication::platformName() == QLatin1String("offscreen"))
        return;   // no window manager frames it
    const QRect avail = screen->availableGeometry();
    // The manager's frame once it is known; before, room for a title bar and thin borders.
    const QSize frame = (w.frameGeometry().size() - w.size()).expandedTo(QSize(8, platform::TForm::TitleBarRoom));
    const QSize room = QSize(1280, 720).boundedTo(avail.size());
    // For example, with 1024x600 available and a frame that comes to 16x40, the room is 1024x600
    // and the client 1008x560. The minimum size wins if it is larger.
    const QSize client = (room - frame).expandedTo(w.minimumSize());
    if (w.size() != client)
        w.resize(client);
    const QRect framed = w.frameGeometry();
    // Each overflowing edge shifts the window back by its overflow; for example, a frame whose
    // left edge is 10 pixels left of the available area moves 10 pixels right.
    if (!avail.contains(framed))
        w.move(w.pos() + QPoint(std::max(0, avail.left() - framed.left()) - std::max(0, framed.right() - avail.right()),
                                std::max(0, avail.top() - framed.top()) - std::max(0, framed.bottom() - avail.bottom())));
}

} // namespace

void TMainForm::FormActivate()
{
    FitFrameToScreen(*this);
    if (desk_)
        desk_->Activate();
}

// ---------------------------------------------------------------------------------------------
// Help and the course picture
// ---------------------------------------------------------------------------------------------

void TMainForm::ASTBtnHelpClick()
{
    LogMsg(QStringLiteral(">>> User clicked MainWindow \"HELP\" btn"), 2);
    ShowHelpTopic(1);
    // The Help command button is released after the topic is shown.
    commands_->ReleaseHelp();
}

void TMainForm::ActnHCourseExecute()
{
    QCoreApplication::processEvents();
    TForm* w = Window(TModalWin::CourseDesigner);
    if (!w) {
        ShowMessage(QStringLiteral("Course window does not exist!"));
    } else {
        // Listeners hear of the opening before the modal loop starts.
        Q_EMIT courseDesignerOpening();
        w->ShowModal();
    }
    // The button is released whether or not the window exists.
    commands_->ReleaseCourseDesign();
}

void TMainForm::LoadCourseMimic(const QString& file) { coursePicture_->Load(file); }

void TMainForm::contextMenuEvent(QContextMenuEvent* e)
{
    // A right-click, or a press held still, on the window's background.
    if (desk_ && e->reason() == QContextMenuEvent::Mouse) {
        const QPoint pos = e->globalPos();
        // The global position is taken from the event and passed to the desk through Dispatch.
        Dispatch(this, [this, pos] { desk_->OpenAdminMenu(pos); });
        return;
    }
    TForm::contextMenuEvent(e);
}

// ---------------------------------------------------------------------------------------------
// Closing
// ---------------------------------------------------------------------------------------------

void TMainForm::ActnHShutDownExecute()
{
    LogMsg(QStringLiteral("*** User clicked Mainform \"Save & Exit\" button\""), 0);
    Close();
}

// Unbound, the window is a bare frame: it closes without questions.
bool TMainForm::FormCloseQuery() { return !desk_ || desk_->CloseQuery(); }

void TMainForm::FormClose()
{
    // The close is reported only when a desk exists.
    if (desk_)
        desk_->Closed();
}
