#include "racecontrol/mainform.h"

#include "platform/os/environment.h"
#include "platform/ui/application.h"
#include "platform/ui/buttons.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/holdmenu.h"
#include "platform/ui/stringgrid.h"
#include "platform/ui/widgets.h"
#include "racecontrol/adminmenu.h"
#include "racecontrol/admindataform.h"
#include "racecontrol/controlboxform.h"
#include "kestrelcore/dm1.h"
#include "kestrelcore/dm2.h"
#include "kestrelcore/dm3.h"
#include "kestrelcore/race.h"
#include "racecontrol/infowindows.h"
#include "racecontrol/lamptest.h"
#include "racecontrol/racectrl.h"
#include "racecontrol/helpwindow.h"
#include "racecontrol/racedialogs.h"
#include "racecontrol/racesetup.h"
#include "shared/appdir.h"
#include "shared/ui/confirm.h"
#include "shared/log.h"
#include "shared/msglink.h"
#include "shared/timeutils.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QContextMenuEvent>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

using namespace platform;

namespace {

// Deletes the files matching "20*.*" in a folder; errors are logged.
void deleteCourseFiles(const QString& folder)
{
    QDir dir(folder);
    if (!dir.exists())
        return;
    const QStringList files = dir.entryList({QStringLiteral("20*.*")}, QDir::Files);
    for (const QString& f : files) {
        if (!dir.remove(f))
            LogMsg(QStringLiteral("*** ERROR deleting Course image files: ") + QStringLiteral("cannot delete ")
                       + dir.filePath(f),
                   1);
    }
}

// The captions of the sign-on state pictures, one per state shown.
const QStringList kMimicCaptions{
    QStringLiteral("SignOn\nOffline"),          QStringLiteral("SignOn\nOnline"),
    QStringLiteral("Next race\nshown"),         QStringLiteral("Next race\n(boat start)"),
    QStringLiteral("SignOn\nOPEN"),             QStringLiteral("SignOn OPEN\n(boat start)"),
    QStringLiteral("SignOn\nclosed"),           QStringLiteral("Race\npostponed"),
    QStringLiteral("Race\nfinished"),           QStringLiteral("Race\nabandoned"),
    QStringLiteral("Racing"),                   QStringLiteral("Postponed\n(SignOn open)")};
const QList<TColor> kMimicColours{0xC0AAFF, 0xC0FFB7, 0xFFE0B0, 0xFFE0B0, 0xA0FF97, 0xA0FF97,
                                  0xC0C0C0, 0x80D0FF, 0xFFC0C0, 0x8080FF, 0xA0FFFF, 0x80D0FF};

TSmoothButton* smoothButton(const QString& caption, const char* name, QWidget* parent, bool toggle = false)
{
    auto* b = new TSmoothButton(caption, parent, toggle);
    b->setObjectName(QString::fromLatin1(name));
    b->setMinimumHeight(44);
    return b;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Creation
// ---------------------------------------------------------------------------------------------

TMainForm::TMainForm(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("MainForm"));
    buildControls();
    BindF1(this, [this] { ASTBtnHelpClick(); });
    buildMimicPictures();
    FindGridColumns();
    iNextWin = nwNone;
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
    if (Programme)
        Application().SetOnIdle({});
    delete adminDataForm_.data();   // it shows this window's finish groups, wherever it was opened
    OutputDebugString(QStringLiteral("MAINFORM destroyed"));
    LogMsg(QStringLiteral("SHUTDOWN COMPLETED OK\n\r===================="), 2);
}

void TMainForm::buildControls()
{
    auto* top = new QHBoxLayout(this);
    PnlBody = new QWidget(this);
    PnlBody->setObjectName(QStringLiteral("PnlBody"));
    auto* body = new QVBoxLayout(PnlBody);
    PnlCommands = new QWidget(this);
    PnlCommands->setObjectName(QStringLiteral("PnlCommands"));
    CommandsLayout = new QVBoxLayout(PnlCommands);
    top->addWidget(PnlBody, 1);
    top->addWidget(PnlCommands, 0);
    buildGrid(*body);
    auto* lower = new QHBoxLayout;
    lower->addLayout(buildStatusColumn());
    lower->addLayout(buildAdminColumn());
    lower->addStretch(1);
    buildCoursePicture(*lower);
    body->addLayout(lower);
    buildCommands();
}

// The programme grid and the two bands under it.
void TMainForm::buildGrid(QBoxLayout& body)
{
    const QStringList& names = TProgrammeGrid::ColumnNames();
    const QStringList& headers = TProgrammeGrid::ColumnHeaders();
    ACGRaceInfo = new TStringGrid(PnlBody, names.size(), 1);
    ACGRaceInfo->setObjectName(QStringLiteral("ACGRaceInfo"));
    ACGRaceInfo->SetFixedRows(1);
    ACGRaceInfo->SetDefaultRowHeight(MinTouchHeight);
    const int widths[] = {90, 80, 260, 90, 90, 170, 100, 170, 0};
    for (int c = 0; c < names.size(); ++c) {
        ACGRaceInfo->SetColumnName(c, names[c]);
        ACGRaceInfo->SetColumnHeader(c, headers[c]);
        ACGRaceInfo->SetColWidth(c, widths[c]);
    }
    body.addWidget(ACGRaceInfo, 1);

    lblErrors = new QLabel(PnlBody);
    lblErrors->setObjectName(QStringLiteral("lblErrors"));
    // Dark red on the window's grey is readable in sunlight; its line is kept while it is empty, so
    // an error appearing moves nothing the officer is about to touch.
    lblErrors->setStyleSheet(QStringLiteral("color: #B00000; font-weight: bold"));
    QSizePolicy keepLine = lblErrors->sizePolicy();
    keepLine.setRetainSizeWhenHidden(true);
    lblErrors->setSizePolicy(keepLine);
    lblErrors->setVisible(false);
    body.addWidget(lblErrors);
    LblBoxState = new QLabel(PnlBody);
    LblBoxState->setObjectName(QStringLiteral("LblBoxState"));
    LblBoxState->setVisible(false);
    body.addWidget(LblBoxState);
}

// The sign-on station's and the control box's checks with the sign-on picture.
QBoxLayout* TMainForm::buildStatusColumn()
{
    auto* statusCol = new QVBoxLayout;
    BtnHome_SOStatus = smoothButton(QStringLiteral("Check SignOn Communication"), "BtnHome_SOStatus", PnlBody, true);
    BtnHome_SOStatus->OnClick = [this](QObject*) { ActnTestSignOnExecute(); };
    statusCol->addWidget(BtnHome_SOStatus);
    SoMimicPict = new QLabel(PnlBody);
    SoMimicPict->setObjectName(QStringLiteral("SoMimicPict"));
    SoMimicPict->setFixedSize(160, 90);
    statusCol->addWidget(SoMimicPict);
    BtnHome_TestComms = smoothButton(QStringLiteral("Check Hardware Box Communication"), "BtnHome_TestComms", PnlBody, true);
    BtnHome_TestComms->OnClick = [this](QObject* s) { ActnHTestLBXExecute(s); };
    statusCol->addWidget(BtnHome_TestComms);
    cbNOPolling = new QCheckBox(QStringLiteral("NO Polling"), PnlBody);
    cbNOPolling->setObjectName(QStringLiteral("cbNOPolling"));
    cbNOPolling->setVisible(false);
    connect(cbNOPolling, &QCheckBox::toggled, this, &TMainForm::noPollingToggled);
    statusCol->addWidget(cbNOPolling);
    ASTBtnPollStatus = smoothButton(QStringLiteral("Polling SignOn"), "ASTBtnPollStatus", PnlBody, true);
    ASTBtnPollStatus->setVisible(false);
    statusCol->addWidget(ASTBtnPollStatus);
    return statusCol;
}

// The test sounds and the admin buttons (shown from the admin menu).
QBoxLayout* TMainForm::buildAdminColumn()
{
    auto* adminCol = new QVBoxLayout;
    BtnHome_TestKlaxon = smoothButton(QStringLiteral("(Test) Klaxon"), "BtnHome_TestKlaxon", PnlBody);
    BtnHome_TestKlaxon->OnClick = [this](QObject*) { BtnHome_TestKlaxonClick(); };
    BtnHome_TestBell = smoothButton(QStringLiteral("(Test) Bell"), "BtnHome_TestBell", PnlBody);
    BtnHome_TestBell->OnClick = [this](QObject*) { BtnHome_TestBellClick(); };
    BtnHome_ShowAdminData = smoothButton(QStringLiteral("Show Admin Data"), "BtnHome_ShowAdminData", PnlBody, true);
    BtnHome_ShowAdminData->OnClick = [this](QObject*) { ActnHAdminData(); };
    BtnHome_ShowAdminData->setVisible(false);
    ASTBtnShowResults = smoothButton(QStringLiteral("Results"), "ASTBtnShowResults", PnlBody);
    ASTBtnShowResults->OnClick = [this](QObject* s) { ActnHResultsExecute(s); };
    ASTBtnShowResults->setVisible(false);
    btnCatAdminForm = new TButton(QStringLiteral("Open CatForm"), PnlBody);
    btnCatAdminForm->setObjectName(QStringLiteral("btnCatAdminForm"));
    btnCatAdminForm->setVisible(false);
    btnCatAdminForm->OnClick = [this](QObject*) {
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

// The small course picture (a tap shows it large).
void TMainForm::buildCoursePicture(QBoxLayout& lower)
{
    PnlCourse = new TPanel(PnlBody);
    PnlCourse->setObjectName(QStringLiteral("PnlCourse"));
    auto* courseLayout = new QVBoxLayout(PnlCourse);
    courseLayout->setContentsMargins(0, 0, 0, 0);
    CourseMimic = new QLabel(PnlCourse);
    CourseMimic->setObjectName(QStringLiteral("CourseMimic"));
    CourseMimic->setScaledContents(true);
    courseLayout->addWidget(CourseMimic);
    PnlCourse->setFixedSize(215, 146);
    CourseMimic->installEventFilter(this);
    lower.addWidget(PnlCourse);
    courseHome_ = &lower;
}

// The race day's commands down the right-hand side.
void TMainForm::buildCommands()
{
    BtnHome_Setup = smoothButton(QStringLiteral("Setup"), "BtnHome_Setup", PnlCommands, true);
    BtnHome_Setup->OnClick = [this](QObject* s) { ActnHSetupExecute(s); };
    BtnHome_CourseDesign = smoothButton(QStringLiteral("Create Course"), "BtnHome_CourseDesign", PnlCommands, true);
    BtnHome_CourseDesign->OnClick = [this](QObject*) { ActnHCourseExecute(); };
    BtnHome_RaceControl = smoothButton(QStringLiteral("Race Control"), "BtnHome_RaceControl", PnlCommands, true);
    BtnHome_RaceControl->OnClick = [this](QObject* s) { ActnHRaceCtrlExecute(s); };
    BtnHome_Results = smoothButton(QStringLiteral("Results"), "BtnHome_Results", PnlCommands, true);
    BtnHome_Results->OnClick = [this](QObject* s) { ActnHResultsExecute(s); };
    ASTBtnPursuitInfo = smoothButton(QStringLiteral("Pursuit Race"), "ASTBtnPursuitInfo", PnlCommands);
    ASTBtnPursuitInfo->OnClick = [this](QObject*) { ASTBtnPursuitInfoClick(); };
    ASTBtnPursuitInfo->setVisible(false);   // shown once the pursuit windows exist
    ASTbtnPostpone = smoothButton(QStringLiteral("Postpone"), "ASTbtnPostpone", PnlCommands, true);
    ASTbtnPostpone->OnClick = [this](QObject*) { ASTbtnPostponeClick(); };
    ASTbtnAbandon = smoothButton(QStringLiteral("Abandon"), "ASTbtnAbandon", PnlCommands, true);
    ASTbtnAbandon->OnClick = [this](QObject*) {
        if (ConfirmAbandonRace()) {
            ASTbtnAbandonClick();
            return;
        }
        ASTbtnAbandon->SetDown(false);
    };
    ASTBtnHelp = smoothButton(QStringLiteral("Help!"), "ASTBtnHelp", PnlCommands, true);
    ASTBtnHelp->OnClick = [this](QObject*) { ASTBtnHelpClick(); };
    BtnHome_ShutDown = smoothButton(QStringLiteral("Score && Exit"), "BtnHome_ShutDown", PnlCommands, true);
    BtnHome_ShutDown->OnClick = [this](QObject*) { ActnHShutDownExecute(); };
    // Help! at the top, Abandon well below the race commands: a finger reaching for help never
    // lands on Abandon.
    CommandsLayout->addWidget(ASTBtnHelp);
    CommandsLayout->addSpacing(24);
    for (QWidget* w : std::initializer_list<QWidget*>{BtnHome_Setup, BtnHome_CourseDesign, BtnHome_RaceControl,
                                                       BtnHome_Results, ASTBtnPursuitInfo, ASTbtnPostpone})
        CommandsLayout->addWidget(w);
    CommandsLayout->addStretch(1);
    CommandsLayout->addWidget(ASTbtnAbandon);
    CommandsLayout->addSpacing(48);
    CommandsLayout->addWidget(BtnHome_ShutDown);
    BtnHome_RaceControl->setEnabled(false);
    BtnHome_CourseDesign->setEnabled(false);
}

void TMainForm::buildMimicPictures()
{
    Mimic_List.clear();
    for (int i = 0; i < kMimicCaptions.size(); ++i) {
        QPixmap pix(160, 90);
        pix.fill(ToQColor(kMimicColours[i]));
        QPainter p(&pix);
        p.setPen(Qt::black);
        p.drawRect(0, 0, 159, 89);
        QFont f = p.font();
        f.setPointSize(11);
        f.setBold(true);
        p.setFont(f);
        p.drawText(pix.rect(), Qt::AlignCenter, kMimicCaptions[i]);
        Mimic_List << pix;
    }
}

void TMainForm::FindGridColumns()
{
    fDateCol = ACGRaceInfo->ColumnByName(QStringLiteral("Date"));
    fRaceCol = ACGRaceInfo->ColumnByName(QStringLiteral("Race"));
    fEventNameCol = ACGRaceInfo->ColumnByName(QStringLiteral("rcsEventName"));
    fStartTimeCol = ACGRaceInfo->ColumnByName(QStringLiteral("Start Time"));
    fNextRaceCol = ACGRaceInfo->ColumnByName(QStringLiteral("Next Race"));
    fRaceStatusCol = ACGRaceInfo->ColumnByName(QStringLiteral("Race Status"));
    fOpenSignInCol = ACGRaceInfo->ColumnByName(QStringLiteral("Open SignIn"));
    fSignInStatusCol = ACGRaceInfo->ColumnByName(QStringLiteral("SignIn Status"));
    fControlCol = ACGRaceInfo->ColumnByName(QStringLiteral("Control"));
    ACGRaceInfo->AddCheckBoxColumn(fNextRaceCol);
    ACGRaceInfo->AddCheckBoxColumn(fOpenSignInCol);

    // The grid's events go to the programme model (the grid's columns by name to the model's).
    auto colOf = [this](int gridCol) {
        return TProgrammeGrid::Col(TProgrammeGrid::ColumnNames().indexOf(ACGRaceInfo->ColumnName(gridCol)));
    };
    ACGRaceInfo->OnCanClickCell = [this, colOf](int row, int col) {
        return Programme && colOf(col) >= 0 && Programme->CanClickCell(row, colOf(col));
    };
    ACGRaceInfo->OnCheckBoxClick = [this, colOf](int col, int row, bool state) {
        if (Programme)
            Programme->CheckBoxClick(row, colOf(col), state, true);
        ACGRaceInfo->setFocus();
    };
    ACGRaceInfo->OnClickCell = [this, colOf](int row, int col) {
        if (Programme)
            Programme->ClickCell(row, colOf(col));
    };
    ACGRaceInfo->OnRowChanging = [this](int oldRow, int newRow) {
        if (rendering_ || !Programme)
            return true;
        const bool allowed = Programme->RowChanging(oldRow, newRow);
        if (allowed)
            ASTbtnAbandon->SetBadge(Programme->Control(newRow) == rsAbandoned
                                        ? QStringLiteral("Abandoned")
                                        : QString());
        return allowed;
    };
    ACGRaceInfo->OnGetCellColor = [this, colOf](int row, int col, TColor&, QFont&, TColor& fontColor) {
        if (Programme && row >= 1)
            fontColor = Programme->CellFontColor(row, colOf(col));
    };
}

void TMainForm::RegisterWindow(TModalWin which, std::function<platform::TForm*()> form)
{
    windows_[which] = std::move(form);
    if (which == TModalWin::PursuitCalc || which == TModalWin::PursuitStart)
        ASTBtnPursuitInfo->setVisible(Window(TModalWin::PursuitCalc) && Window(TModalWin::PursuitStart));
}

platform::TForm* TMainForm::Window(TModalWin which) const
{
    const auto it = windows_.find(which);
    return it != windows_.end() && it->second ? it->second() : nullptr;
}

TRaceEngine* TMainForm::raceEngine() const { return race_ ? &race_->Engine : nullptr; }

bool TMainForm::hardwareDisabled() const { return dm1_ && dm1_->HardwareDisabled(); }

// ---------------------------------------------------------------------------------------------
// Binding to the data modules and windows
// ---------------------------------------------------------------------------------------------

void TMainForm::BindModules(const Modules& modules)
{
    if (Programme)
        return;
    dm1_ = &modules.dm1;
    dm2_ = &modules.dm2;
    race_ = &modules.race;
    raceCtrl_ = modules.raceCtrl;
    Programme = std::make_unique<TProgrammeGrid>(*dm1_, *race_, *this);
    bindProgrammePorts();
    connect(Programme.get(), &TProgrammeGrid::changed, this, [this] { RenderGrid(); });
    // What the programme tells the officer.
    connect(Programme.get(), &TProgrammeGrid::clickRefused, this, &platform::ShowMessage);
    connect(Programme.get(), &TProgrammeGrid::problemFound, this, &platform::ShowMessage);
    connect(Programme.get(), &TProgrammeGrid::nextRaceChosen, this, &platform::ShowMessage);
    connect(Programme.get(), &TProgrammeGrid::pursuitRaceChosen, this, &ShowOK);
    Application().SetOnIdle([this](bool&) { ApplicationEvents1Idle(); });



    // The admin menu.
    AdminMenu = std::make_unique<TAdminMenu>(dm1_->Settings, *this, this);
    holdForMenu_ = new platform::THoldForMenu(this);
    holdForMenu_->setObjectName(QStringLiteral("holdForAdminMenu"));
    holdForMenu_->Watch(this);
    TAdminMenu& menu = *AdminMenu;
    connect(&menu, &TAdminMenu::setupRequested, this, [this] { ActnHSetupExecute(AdminMenu.get()); });
    connect(&menu, &TAdminMenu::scoreAllRacesRequested, this, [this] { race_->ScoreAllRaces(); });
    connect(&menu, &TAdminMenu::lampTestRequested, this, [this] {
        // The menu checks the sign-on state only; a running sequence or race clock refuses too.
        if (!race_->Engine.TestLampsAllowed())
            return;
        auto* frm = new TTestLampsFrm(race_->Engine, false, this);
        frm->setAttribute(Qt::WA_DeleteOnClose);
        frm->Show();
    });
    connect(&menu, &TAdminMenu::adminButtonsShown, this, [this](bool on) {
        for (QWidget* w : std::initializer_list<QWidget*>{ASTBtnPollStatus, BtnHome_ShowAdminData, ASTBtnShowResults,
                                                           btnCatAdminForm})
            w->setVisible(on);
    });
    connect(&menu, &TAdminMenu::pollingStatusShown, this, [this](bool on) {
        ASTBtnPollStatus->setVisible(on);
        if (raceCtrl_)
            raceCtrl_->SetPollStatusShown(on);
    });
    connect(&menu, &TAdminMenu::pollIntervalChanged, this, [this](int v) { dm2_->SetPollMsgTimerDelay(v); });
}

int TMainForm::SignOnState() { return dm2_ ? dm2_->SignOnPC_State : 0; }

bool TMainForm::AdminButtonsVisible() { return BtnHome_ShowAdminData->isVisible(); }

bool TMainForm::AskValue(TAdminMenu::TValueRequest& req)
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
    req.Result = helpers_.getValue->Result();
    return true;
}

void TMainForm::bindProgrammePorts()
{
    TProgrammeGrid& p = *Programme;
    connect(&p, &TProgrammeGrid::buttonsStateChanged, this, &TMainForm::SetBtnsToRaceState);
    connect(&p, &TProgrammeGrid::coursePlaceholderRequested, this, &TMainForm::ShowNoCourse);
    connect(&p, &TProgrammeGrid::raceCtrlPrepared, this, [this](const QString& caption) {
        if (raceCtrl_)
            raceCtrl_->SetCaption(caption);
        BtnHome_RaceControl->setEnabled(true);
        BtnHome_SOStatus->setEnabled(true);
    });
    connect(&p, &TProgrammeGrid::courseDesignStatus, this,
            [this](int status) { BtnHome_CourseDesign->setEnabled(status >= 1 && status <= 3); });
}

void TMainForm::ShowRaceOptions(TRaceOptionsChoice& choice)
{
    if (!helpers_.raceOptions)
        return;
    helpers_.raceOptions->iNumFlights = choice.iNumFlights;
    helpers_.raceOptions->sSerHandicap = choice.sSerHandicap;
    helpers_.raceOptions->AvLapScoring = choice.AvLapScoring;
    helpers_.raceOptions->IsPursuit = choice.IsPursuit;
    helpers_.raceOptions->ShowModal();
    choice.Tag = helpers_.raceOptions->Tag;
    choice.AvLapScoring = helpers_.raceOptions->AvLapScoring;
}

bool TMainForm::ConfirmChange(const QString& question) { return ConfirmYesNo(question); }

void TMainForm::GetStartTime(QTime& t)
{
    if (!helpers_.getTime)
        return;
    helpers_.getTime->NewTime = t;
    helpers_.getTime->ShowModal();
    t = helpers_.getTime->NewTime;
}

// ---------------------------------------------------------------------------------------------
// The grid as the view of the programme
// ---------------------------------------------------------------------------------------------

void TMainForm::RenderGrid()
{
    if (!Programme || rendering_)
        return;
    rendering_ = true;
    TStringGrid& g = *ACGRaceInfo;
    const int n = Programme->RowCount();
    g.SetRowCount(n + 1);
    for (int r = 1; r <= n; ++r) {
        const TProgrammeRow& row = Programme->Cells(r);
        g.SetCell(fDateCol, r, row.Date);
        g.SetCell(fRaceCol, r, row.Race);
        g.SetCell(fEventNameCol, r, row.EventName);
        g.SetCell(fStartTimeCol, r, row.StartTime);
        g.SetCheckBoxState(fNextRaceCol, r, row.NextRace);
        g.SetCell(fRaceStatusCol, r, row.RaceStatus);
        g.SetCheckBoxState(fOpenSignInCol, r, row.OpenSignIn);
        g.SetCell(fSignInStatusCol, r, row.SignInStatus);
        g.SetCell(fControlCol, r, QString::number(row.Status));
        g.SetRowFontColor(r, row.FontColor);
        for (int c = 0; c < TProgrammeGrid::ColCount; ++c) {
            auto* item = g.item(r, c);
            if (item)
                item->setToolTip(Programme->Hint(r, TProgrammeGrid::Col(c)));
        }
    }
    if (auto* head = g.item(0, 0))
        head->setToolTip(Programme->Hint(0, TProgrammeGrid::colDate));
    if (Programme->ValidRow(Programme->Row()) && g.currentRow() != Programme->Row())
        g.setCurrentCell(Programme->Row(), std::max(0, g.currentColumn()));
    FitGridHeight(g);
    g.viewport()->update();
    rendering_ = false;
}

// ---------------------------------------------------------------------------------------------
// Operations other parts use
// ---------------------------------------------------------------------------------------------

void TMainForm::SetGridRaceStatus(int iRow)
{
    if (Programme)
        Programme->SetGridRaceStatus(iRow);
}

void TMainForm::SetThisRaceStatus(int iStatus)
{
    if (Programme)
        Programme->SetThisRaceStatus(iStatus);
}

int TMainForm::AnyRaceActive() const { return Programme ? Programme->AnyRaceActive() : 0; }

void TMainForm::setNextRaceState(int iRow, bool bChecked)
{
    if (Programme)
        Programme->setNextRaceState(iRow, bChecked);
}

void TMainForm::setSignInState(int iRow, bool bChecked)
{
    if (Programme)
        Programme->setSignInState(iRow, bChecked);
}

int TMainForm::SetupRaceControl()
{
    if (!Programme)
        return 0;
    // A pursuit calculation accepted for an earlier race must not turn this one into a pursuit.
    if (pursuitCommands_)
        pursuitCommands_->ClearUseKTL();
    const int n = Programme->SetupRaceControl();
    ACGRaceInfo->setFocus();
    return n;
}

void TMainForm::doSetThisRaceStartTime(int iRow, const QTime& theTime)
{
    if (Programme)
        Programme->doSetThisRaceStartTime(iRow, theTime);
}

void TMainForm::SetBtnsToRaceState()
{
    if (!Programme || !Programme->HasRaceRows())
        return;
    const TRaceButtonsState s = Programme->ButtonsState(ASTbtnAbandon->Down());
    ASTbtnPostpone->setEnabled(s.PostponeEnabled);
    ASTbtnPostpone->SetDown(s.PostponeDown);
    ASTbtnAbandon->setEnabled(s.AbandonEnabled);
    ASTbtnAbandon->SetDown(s.AbandonDown);
    ASTbtnAbandon->SetBadge(s.AbandonBadge ? QStringLiteral("Abandoned") : QString());
    BtnHome_Setup->setEnabled(s.SetupEnabled);
    BtnHome_RaceControl->setEnabled(s.RaceCtrlEnabled);
    BtnHome_CourseDesign->setEnabled(s.CourseEnabled);
    BtnHome_Results->setEnabled(s.ResultsEnabled);
    BtnHome_RaceControl->SetDown(false);
    BtnHome_CourseDesign->SetDown(false);
    BtnHome_Results->SetDown(false);
    RenderGrid();
}

void TMainForm::ShowError(const QString& Msg)
{
    lblErrors->setText(Msg);
    lblErrors->setVisible(true);
    lblErrors->repaint();
}

void TMainForm::ShowError() { lblErrors->setVisible(false); }

void TMainForm::EnableAbandon(bool enabled) { ASTbtnAbandon->setEnabled(enabled); }

void TMainForm::ShowPollingStatus(bool pollingOn) { ASTBtnPollStatus->SetDown(pollingOn); }

bool TMainForm::NoPollingChecked() const { return cbNOPolling->isChecked(); }

void TMainForm::ShowBoxState(bool ok, const QString& text)
{
    ShowBoxStateLabel(*LblBoxState, ok, text);
    BtnHome_TestComms->SetColor(ok ? 0xA0FF97 : 0xC0AAFF);
    BtnHome_TestComms->SetBadge(ok ? QStringLiteral(" (OK)") : QStringLiteral(" (PROBLEM)"));
}

void ShowBoxStateLabel(QLabel& label, bool ok, const QString& text)
{
    // White on dark red or dark green: readable in sunlight, and the colour alone tells the state.
    label.setText(text);
    label.setMinimumHeight(44);
    label.setWordWrap(true);
    label.setStyleSheet(ok ? QStringLiteral("background: #006400; color: white; font-weight: bold; padding: 4px")
                           : QStringLiteral("background: #B00000; color: white; font-weight: bold; padding: 4px"));
    label.setVisible(true);
}

void TMainForm::SetMimicPicture(int iStatus)
{
    const bool boat = Programme && Programme->BoatStart();
    const bool open = Programme && Programme->SelectedOpenSignIn();
    const int idx = TProgrammeGrid::MimicPicture(iStatus, boat, open);
    if (idx == -1)
        return;
    MimicIndex = idx;
    if (idx >= 0 && idx < Mimic_List.size())
        SoMimicPict->setPixmap(Mimic_List[idx]);
    else
        SoMimicPict->clear();
}

void TMainForm::ShowSignOnStatus(int i)
{
    const bool boat = Programme && Programme->BoatStart();
    const bool open = Programme && Programme->SelectedOpenSignIn();
    const TSignOnStatusLook look = TProgrammeGrid::SignOnStatusLook(i, boat, open);
    BtnHome_SOStatus->SetCaption(look.Caption);
    BtnHome_SOStatus->SetColor(look.Color);
    if (look.Picture >= 0 && look.Picture < Mimic_List.size()) {
        MimicIndex = look.Picture;
        SoMimicPict->setPixmap(Mimic_List[look.Picture]);
    }
    BtnHome_SOStatus->setEnabled(true);
    BtnHome_SOStatus->SetDown(false);
}

void TMainForm::SetGridPLOVERACKStatus(int id)
{
    if (Programme)
        Programme->SetGridPLOVERACKStatus(id);
    if (helpers_.pleaseWait && helpers_.pleaseWait->isVisible())
        helpers_.pleaseWait->Close();
    ASTbtnPostpone->SetBadge(id >= 71 && id <= 79 ? QStringLiteral("Postponed") : QString());
    ASTbtnAbandon->SetBadge(id >= 91 && id <= 99 ? QStringLiteral("Abandoned") : QString());
    BtnHome_TestKlaxon->setEnabled(true);
    BtnHome_TestBell->setEnabled(true);
    SetMimicPicture(id);
}

// ---------------------------------------------------------------------------------------------
// Activation
// ---------------------------------------------------------------------------------------------


void TMainForm::FormActivate()
{
    if (Tag < 1)
        return;
    const bool problem = Tag < 110 || hardwareDisabled();
    BtnHome_TestComms->SetColor(problem ? 0xC0AAFF : 0xC0FFB7);
    if (!firstActivationDone_) {
        firstActivationDone_ = true;
        if (AdminMenu)
            AdminMenu->SyncHardwareItem();
        ActnHSetupExecute(this);
        ShowSignOnStatus(SignOnState());
        if (helpers_.messageWin) {
            helpers_.messageWin->LoadMessage(QStringLiteral("Welcome"));
            helpers_.messageWin->ShowModal();
        }
        ShowSignOnStatus(SignOnState());
        if (dm1_->AsksDutyNames() && helpers_.dutyForm) {
            dm1_->SetThisRaceNum(std::max(1, Programme->Row()));
            helpers_.dutyForm->LoadDutyInfoToForm();
            helpers_.dutyForm->SetVisibleRaceTabs(dm1_->NumRaces());
            helpers_.dutyForm->ShowModal();
        }
        const int state = SignOnState();
        if ((state == miOffLine || state == miShutDown) && dm2_)
            dm2_->StartPolling();
    } else {
        const int state = SignOnState();
        if (state != miOffLine && state != miShutDown) {
            ShowSignOnStatus(state);
        } else {
            BtnHome_SOStatus->SetColor(0xB09AFF);
            BtnHome_SOStatus->setEnabled(true);
            if (Tag < 900 && dm2_)
                dm2_->RequestSignOn_Status();
        }
    }
    BtnHome_RaceControl->SetDown(raceCtrl_ && raceCtrl_->isVisible());
    BtnHome_ShowAdminData->SetDown(adminDataForm_ && adminDataForm_->isVisible());
    ACGRaceInfo->setFocus();
}

// ---------------------------------------------------------------------------------------------
// Setup and recovery
// ---------------------------------------------------------------------------------------------

void TMainForm::ActnHSetupExecute(QObject* sender)
{
    if (!Programme)
        return;
    const bool startUp = sender == this;
    if (startUp) {
        race_->SetWantFinishSounds(true);
        dm1_->StopRaceTimer();
        dm1_->FetchRacesFor(TodayDate());
        pause_(100);
    } else if (!RunRaceSetupDialog()) {
        BtnHome_Setup->SetDown(false);
        return;
    }
    race_->StopRaceAndSequence();
    BtnHome_RaceControl->setEnabled(false);
    BtnHome_CourseDesign->setEnabled(false);
    ShowNoCourse();
    BtnHome_Setup->SetDown(false);

    const int dayRaces = Programme->LoadFromRaceList(dm1_->DayRaceList());
    const int total = std::max(dayRaces, dm1_->NumRaces());
    dm1_->SetNumRaces(Programme->RowCount());
    if (Programme->HasRaceRows() && total > TProgrammeGrid::MaxProgrammeRows) {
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
    if (startUp)
        for (int r = 1; r <= Programme->RowCount() && interruptedRow == 0; ++r)
            if (race_->ResetInterruptedStart(r))
                interruptedRow = r;

    if (Programme->HasRaceRows()) {
        Programme->SetRow(1);
        for (int r = 1; r <= Programme->RowCount(); ++r) {
            Programme->SetControl(r, dm1_->RaceOfRow(r).GetRaceStatus());
            Programme->SetGridCheckboxes(r);
            Programme->SetGridRaceStatus(r);
        }
        int row = Programme->AnyRaceActive();
        if (row == 0)
            row = Programme->NextRaceRow();
        const bool found = row != 0;
        if (row == 0)
            row = 1;
        Programme->SetRow(row);
        dm1_->TakeRace(row);
        if (found) {
            SetupRaceControl();
            if (dm2_)
                dm2_->StartPolling();
            SetBtnsToRaceState();
            const int status = dm1_->CurrentRace().GetRaceStatus();
            if (status == rsSelected) {
                race_->PostToSignOn(row + miNextRace);
            } else if (status == rsReady) {
                race_->PostToSignOn(row + miNextRace);
                race_->SendRaceDetails(row);
            }
            if (TRaceEngine* e = raceEngine())
                e->ShowStartBtnStatus();
        }
        if (helpers_.dutyForm)
            helpers_.dutyForm->SetVisibleRaceTabs(dm1_->NumRaces());
    } else {
        // No races: nothing is left to abandon, postpone or score (the buttons would act on a race
        // that is no longer in the programme).
        ASTbtnAbandon->setEnabled(false);
        ASTbtnPostpone->setEnabled(false);
        BtnHome_Results->setEnabled(false);
    }
    if (startUp)
        RecoverRaceInProgress();
    SetBtnsToRaceState();
    RenderGrid();
    if (interruptedRow != 0) {
        const TRaceRecord& race = dm1_->RaceOfRow(interruptedRow);
        ShowMessage(QStringLiteral("The start sequence of ") + race.sEventName + QStringLiteral(" ") + race.sRaceName +
                    QStringLiteral(" was interrupted when Kestrel stopped, before any flight had started.\n"
                                   "The race is Ready again and SignOn is still open: press START to run the start "
                                   "sequence again."));
    }
}

bool TMainForm::RecoverRaceInProgress()
{
    TRaceRecords& races = dm1_->RaceRecords;
    TRaceRecord& race = races.ThisRace;
    // Each flight's start is stored when it is made, so a race whose sequence was still running
    // (status Started) is recovered as soon as one flight has started.
    const int status = race.GetRaceStatus();
    if ((status != rsStarted && status != rsInProgress && status != rsScoring) || !race.IsAuto())
        return false;
    if (dm1_->SignOnCount(race.sEventName, race.iRaceNumber) <= 0)
        return false;
    // The race time and every flight's count follow from stored start times: without a stored
    // start there is nothing to resume from. The race time runs from the earliest start.
    race_->FetchFlightStartTimes();
    QTime first;
    int firstFlight = 0;
    QStringList notStarted;
    for (int f = 1; f <= MaxFlightBtns; ++f) {
        const QTime t = race.aFlight_StartToD[std::size_t(f)];
        if (race.FlightStartKnown(f)) {
            if (!first.isValid() || t < first) {
                first = t;
                firstFlight = f;
            }
        } else if (!race.aFlights[std::size_t(f)].isEmpty()) {
            notStarted << QString::number(f);
        }
    }
    if (!first.isValid()) {
        LogMsg(QStringLiteral("*** Race \"In Progress\" found at start-up, but no start time of its flights is "
                              "known: recovery is not offered"),
               1);
        return false;
    }
    if (!ConfirmYesNo(QStringLiteral("OK, looks like you restarted and a race was \"In Progress\"\n\r..Do you want to "
                                     "recover and continue the race?")))
        return false;

    race_->EndStartSequence();
    race.sStartTime = first.toString(QStringLiteral("hh:mm:ss"));
    const int nowSecs = TimeToSecs(dm1_->TimeOfDay());
    // Seconds since a stored start. A start up to half a day ahead of the clock is still to come
    // (a training race run with Go FAST stored starts ahead of the time of day): its count stays
    // negative and reaches 0 at that start. Further ahead, the race went past midnight.
    auto since = [nowSecs](const QTime& t) {
        int s = nowSecs - TimeToSecs(t);
        if (s < -12 * 3600)
            s += 24 * 3600;
        return s;
    };
    TRaceModel& m = dm1_->RaceModel;
    const int raceSecs = since(first);
    m.RaceTime = std::abs(raceSecs) / 86400.0;
    m.LedLblRaceTime.CountingUp = raceSecs >= 0;
    for (int f = 1; f <= MaxFlightBtns; ++f) {
        const QTime t = race.aFlight_StartToD[std::size_t(f)];
        if (race.FlightStartKnown(f)) {
            dm1_->SetFlightElapsed(f, since(t));
            if (f == firstFlight) {
                m.LedLblRaceTime.TimeSecs = std::abs(raceSecs);
                m.LedLblRaceTime.Value = raceSecs;
            }
        }
    }
    if (status == rsStarted) {
        // The sequence is not resumed: the race goes on from the starts that were made.
        race.SetActualStarts(true);
        race.SetRaceStatus(rsInProgress);
    }
    if (status != race.GetRaceStatus())
        races.updateTblRaces_RacNote(race);   // stored as it goes on, not left as Started
    m.isStarted = true;
    m.NoTimings = false;
    m.CurActnMins = NoFurtherSignal;
    race_->SetWantFinishSounds(true);
    m.FlightHasStarted = true;
    dm1_->StartRaceTimer();
    const int r = races.ThisRaceNum;
    if (r >= 1 && r <= TRaceRecords::MaxRaceRecs)
        races.RaceRecs[std::size_t(r)] = race;
    m.Changed();
    SetThisRaceStatus(race.GetRaceStatus());
    LogMsg(QStringLiteral(">>> Race recovered after a restart: ") + race.sEventName + QStringLiteral(" ") + race.sRaceName
               + QStringLiteral(", race time ") + SecsToTimeStr(raceSecs),
           0);
    if (!notStarted.isEmpty()) {
        const QString text = QStringLiteral("Flight(s) ") + notStarted.join(QStringLiteral(", ")) +
                             QStringLiteral(" had not started when Kestrel stopped: their start signals are NOT given. "
                                            "Start them by hand and enter their start times.");
        LogMsg(text, 0);
        ShowMessage(text);
    }
    return true;
}

bool TMainForm::RunRaceSetupDialog()
{
    TRaceSetupDlg dlg(dm1_->Programme, dm1_->RaceRecords, dm1_->DBConnections, dm1_->RaceRecords.ManualMode, this);
    const QDate today = TodayDate();
    dlg.SetMinDate(today.addDays(-360));
    dlg.SetDate(SetupTemplateDate.isValid() ? SetupTemplateDate : today);
    dlg.NumProgrammeRows = Programme->RowCount();
    const int numRaces = dm1_->NumRaces();
    dlg.ShowModal();
    if (dlg.LoadFailed()) {
        // The day's programme stays as it was shown.
        dm1_->SetNumRaces(numRaces);
        LogMsg(QStringLiteral("*** Setup: the races could not be read, the race programme is kept"), 0);
        return false;
    }
    SetupTemplateDate = dlg.Date();
    // The sign-on station works on the day it was last told: another day, and today again after one.
    const QDate signOnDay = signOnDay_.isValid() ? signOnDay_ : today;
    if (dm2_ && (SetupTemplateDate != today || signOnDay != today)) {
        dm2_->SetTxMsgRec(miSetupDate, SQLDate(SetupTemplateDate));
        signOnDay_ = SetupTemplateDate;
    }
    dlg.CopyRacesTo(dm1_->DayRaceList());
    return true;
}

// ---------------------------------------------------------------------------------------------
// The modal windows and their chaining
// ---------------------------------------------------------------------------------------------

bool TMainForm::TakeSelectedRace(const TForm& w)
{
    if (w.isVisible() || !Programme || !Programme->ValidRow(Programme->Row()))
        return false;
    dm1_->TakeRace(Programme->Row());
    return true;
}

void TMainForm::ActnHRaceCtrlExecute(QObject* sender)
{
    TForm* w = Window(TModalWin::RaceCtrl);
    if (!w) {
        ShowMessage(QStringLiteral("RaceCtrl window does not exist!"));
        return;
    }
    if (!TakeSelectedRace(*w))
        return;
    if (sender == BtnHome_RaceControl)
        LogMsg(QStringLiteral(">>> User clicked MainWindow RACE CONTROL btn"), 3);
    const bool useKTL = pursuitCommands_ && pursuitCommands_->UseKTL();
    if ((useKTL || dm1_->CurrentRace().IsPursuit()) && Window(TModalWin::PursuitStart)) {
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
    const int result = w->ShowModal();
    const int row = Programme->Row();
    switch (result) {
    case rwAbandoned:
        iNextWin = nwNone;
        SetThisRaceStatus(rsAbandoned);
        break;
    case rwOpenNext: iNextWin = nwResults; break;
    case rwSignOnNotReady:
        // START declined while the sign-on station is off line: back to "Selected", sign-on closed.
        if (Programme->ValidRow(row)) {
            Programme->SetControl(row, rsSelected);
            dm1_->StoreRaceStatus(row, rsSelected);
            TProgrammeRow& cells = Programme->Cells(row);
            cells.RaceStatus = QStringLiteral("Selected");
            cells.OpenSignIn = false;
            cells.SignInStatus = QStringLiteral("CLOSED");
            // The sign-on station is told too: when it comes back it replays from this selection
            // and keeps sign-on closed, as it is shown here.
            race_->PostToSignOn(row + miNextRace);
            // START is ready again only when sign-on is opened again.
            if (TRaceEngine* e = raceEngine())
                e->ShowStartBtnStatus();
        }
        break;
    default: break;
    }
    SetBtnsToRaceState();
    RenderGrid();
}

void TMainForm::ActnHResultsExecute(QObject* sender)
{
    TForm* w = Window(TModalWin::Results);
    if (!w) {
        ShowMessage(QStringLiteral("Results window does not exist!"));
        BtnHome_Results->SetDown(false);
        return;
    }
    if (!TakeSelectedRace(*w))
        return;
    const TRaceRecord& race = dm1_->CurrentRace();
    if (sender == BtnHome_Results)
        LogMsg(QStringLiteral(">>> User clicked MainWindow RESULTS btn. (race selected:") + race.sEventName
                   + QStringLiteral(" ") + race.sRaceName,
               3);
    if (race.GetRaceStatus() == rsAbandoned) {
        ShowMessage(QStringLiteral("This race is ABANDONED - No results are expected. (Restart the race if necessary)"));
        return;
    }
    if (race.GetRaceStatus() == rsFinished && dm1_->CurrentRaceScored()) {
        if (!ConfirmYesNo(QStringLiteral("This race has been scored. Do you need to edit the results?")))
            return;
        if (!resultsCommands_) {
            ShowMessage(QStringLiteral("Results window does not exist!"));
            return;
        }
        if (resultsCommands_->ResetRaceToFinished()) {
            ShowMessage(QStringLiteral("Race is unscored, you can make changes to results!"));
            SetGridRaceStatus(Programme->Row());
        }
    }
    const int result = w->ShowModal();
    BtnHome_Results->SetDown(false);
    BtnHome_Results->setEnabled(true);
    BtnHome_Results->SetColor(0xAAFFAA);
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
    RenderGrid();
    const int row = Programme->Row();
    const int status = Programme->Control(row);
    if (row == Programme->RowCount() && (status == rsFinished || status == rsAbandoned)
        && ConfirmYesNo(QStringLiteral("Have you finished all races for the day?"))) {
        BtnHome_ShutDown->SetDown(true);
        Tag = 999;
        Close();
    }
}

void TMainForm::ASTBtnPursuitInfoClick()
{
    if (dm1_->RaceTimerRunning()) {
        LogMsg(QStringLiteral(">>> User clicked Pursuit Button, raceTimer is running, so open Pursuit Control"), 3);
        OpenPursuitControl();
        return;
    }
    LogMsg(QStringLiteral(">>> User clicked Pursuit Button, open Pursuit Setup Window"), 2);
    TForm* calc = Window(TModalWin::PursuitCalc);
    if (!calc) {
        ShowMessage(QStringLiteral("Pursuit window does not exist!"));
        return;
    }
    // The pursuit is run for the race selected in the programme, as race control and results are.
    if (!calc->isVisible() && !TakeSelectedRace(*calc))
        return;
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

void TMainForm::OpenPursuitControl()
{
    TForm* w = Window(TModalWin::PursuitStart);
    if (!w) {
        ShowMessage(QStringLiteral("Pursuit window does not exist!"));
        return;
    }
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

void TMainForm::ApplicationEvents1Idle()
{
    if (iNextWin != nwRaceCtrl && iNextWin != nwResults)
        return;
    const int next = iNextWin;
    iNextWin = nwNone;
    if (!Window(TModalWin::RaceCtrl)) {
        OutputDebugString(next == nwRaceCtrl ? QStringLiteral("App.Idle 390: form was NIL!") : QStringLiteral("App.Idle 397: form was NIL!"));
        return;
    }
    if (next == nwRaceCtrl)
        ActnHRaceCtrlExecute(this);
    else
        ActnHResultsExecute(this);
}

// ---------------------------------------------------------------------------------------------
// Abandon and postpone
// ---------------------------------------------------------------------------------------------

void TMainForm::ASTbtnAbandonClick()
{
    LogMsg(QStringLiteral(">>> \"ABANDON RACE\" command/button"), 3);
    race_->AbandonRace();
    doRaceAbandoned();
    DoUserRaceNotes();
    if (ConfirmYesNo(QStringLiteral("Race Abandoned - Delete all Helms?\n\rNormally reply YES. But if you plan to RESTART "
                                    "the race later, reply NO"))
        && dm1_->DeletesHelmsOnAbandon()) {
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

void TMainForm::DoUserRaceNotes()
{
    // The results window offers them after its own races; after an abandonment the main window
    // offers them itself when that window is not there.
    if (resultsCommands_) {
        resultsCommands_->DoUserRaceNotes();
        return;
    }
    if (!dm1_->AsksRaceNotes())
        return;
    Q_EMIT raceNotesRequested();
    dm1_->StopAskingDutyNames();
}

void TMainForm::doRaceAbandoned()
{
    ASTbtnAbandon->setEnabled(false);
    ASTbtnPostpone->setEnabled(false);
    TRaceEngine* e = raceEngine();
    if (e)
        e->ShowStartBtnNOTReady();
    BtnHome_RaceControl->setEnabled(false);
    SetThisRaceStatus(rsAbandoned);
    if (Programme)
        Programme->ClearBothCheckBoxesForRow(Programme->Row());
    TRaceRecord& race = dm1_->CurrentRace();
    for (int f = 1; f <= MaxFlightBtns; ++f)
        race.aFlight_StartToD[std::size_t(f)] = QTime(0, 0);
    if (e)
        e->ClearDownRaceCtrl();
    if (dm2_)
        dm2_->StartPolling();
    ASTbtnAbandon->SetBadge(QStringLiteral("Abandoned"));
}

void TMainForm::ASTbtnPostponeClick()
{
    if (!Programme || !Programme->ValidRow(Programme->Row()))
        return;
    const int row = Programme->Row();
    TRaceEngine* e = raceEngine();
    if (ASTbtnPostpone->Down()) {
        LogMsg(QStringLiteral(">>> User clicked MainWindow \"POSTPONE RACE\" btn"), 2);
        if (dm1_->RaceTimerRunning()) {
            ASTbtnPostpone->SetDown(false);
            return;
        }
        ASTbtnPostpone->Tag = Programme->Control(row);
        dm1_->SetThisRaceNum(row);
        Programme->SetControl(row, rsPostponed);
        Programme->SetGridRaceStatus(row);
        race_->PostponeRace();
        if (e)
            e->ShowStartBtnNOTReady();
        ASTbtnPostpone->SetBadge(QStringLiteral("Postponed"));
    } else {
        LogMsg(QStringLiteral(">>> User clicked MainWindow (CANCEL) POSTPONE RACE btn"), 2);
        BtnHome_RaceControl->setEnabled(true);
        dm1_->SetThisRaceNum(row);
        Programme->SetControl(row, ASTbtnPostpone->Tag);
        Programme->SetGridRaceStatus(row);
        race_->CancelPostponement();
        ASTbtnPostpone->SetBadge(QString());
    }
    SetBtnsToRaceState();
}

// ---------------------------------------------------------------------------------------------
// Checks and small commands
// ---------------------------------------------------------------------------------------------

void TMainForm::ActnTestSignOnExecute()
{
    LogMsg(QStringLiteral(">>> User clicked MainWindow \"Test SignOn\" btn"), 2);
    ShowSignOnStatus(SignOnState());
    QString caption = BtnHome_SOStatus->Caption();
    const int cr = caption.indexOf(QLatin1Char('\r'));
    if (cr >= 0)
        caption = caption.mid(cr + 1);
    BtnHome_SOStatus->SetCaption(caption + QStringLiteral("\n\rWaiting for SignOn Reply..."));
    if (dm2_)
        dm2_->RequestSignOn_Status();
}

void TMainForm::ActnHTestLBXExecute(QObject* sender)
{
    if (!helpers_.box)
        return;
    // The check closes and reopens the port: during a start sequence or while the race clock runs
    // the lamps and sounds would go nowhere, so it waits for the race to end, as the lamp test does.
    if (dm1_ && dm1_->RaceUnderWay()) {
        LogMsg(QStringLiteral(">>> \"Check Hardware\" refused: a race is running"), 1);
        ShowMessage(QStringLiteral("Cannot test whilst a race is running!"));
        if (auto* b = qobject_cast<platform::TSmoothButton*>(sender))
            b->SetDown(false);
        return;
    }
    Tag = CheckHardware(*helpers_.box, Tag, TControlBoxCheckHooks::Defaults(dm1_ ? &dm1_->Settings : nullptr));
    if (sender == BtnHome_TestComms) {
        const bool ok = helpers_.box->BoxCommsOK;
        BtnHome_TestComms->SetColor(ok ? 0xA0FF97 : 0xC0AAFF);
        // A good result in green, a problem in red: the badge must not look like an alarm when all is well.
        BtnHome_TestComms->SetBadge(ok ? QStringLiteral(" (OK)") : QStringLiteral(" (PROBLEM)"),
                                    ok ? platform::RGB(0x1E, 0x6B, 0x1E) : platform::RGB(0xB0, 0x10, 0x10));
        BtnHome_TestComms->SetDown(false);
    }
}

void TMainForm::ASTBtnHelpClick()
{
    LogMsg(QStringLiteral(">>> User clicked MainWindow \"HELP\" btn"), 2);
    ShowHelpTopic(1);
    ASTBtnHelp->SetDown(false);
}

void TMainForm::BtnHome_TestKlaxonClick()
{
    LogMsg(QStringLiteral(" #(MainWindow TEST KLAXON Btn clicked)"), 3);
    if (raceCtrl_)
        raceCtrl_->ASTBtnKlaxonClick();
}

void TMainForm::BtnHome_TestBellClick()
{
    LogMsg(QStringLiteral(" #(MainWindow TEST BELL Btn clicked)"), 3);
    if (raceCtrl_)
        raceCtrl_->ASTBtnBellClick();
}

QStringList TMainForm::FinishGroupLines()
{
    return resultsCommands_ ? resultsCommands_->FinishGroupLines() : QStringList();
}

void TMainForm::ActnHAdminData()
{
    if (!dm1_) {
        ShowMessage(QStringLiteral("AdminData window does not exist!"));
        return;
    }
    if (!adminDataForm_)
        adminDataForm_ = new TAdminDataForm(dm1_->AdminTables, *this, this);
    // Asked for from a modal window (race control), it opens above that window, not behind it.
    QWidget* over = QApplication::activeModalWidget();
    if (!over || over == adminDataForm_)
        over = this;
    if (adminDataForm_->parentWidget() != over)
        adminDataForm_->setParent(over, adminDataForm_->windowFlags());
    adminDataForm_->Tag = 1;
    adminDataForm_->Refresh();
    adminDataForm_->Show();
    BtnHome_ShowAdminData->SetDown(true);
}

// ---------------------------------------------------------------------------------------------
// Course picture
// ---------------------------------------------------------------------------------------------

void TMainForm::ActnHCourseExecute()
{
    QCoreApplication::processEvents();
    TForm* w = Window(TModalWin::CourseDesigner);
    if (!w) {
        ShowMessage(QStringLiteral("Course window does not exist!"));
    } else {
        Q_EMIT courseDesignerOpening();
        w->ShowModal();
    }
    BtnHome_CourseDesign->SetDown(false);
}

void TMainForm::LoadCourseMimic(const QString& file)
{
    if (!QFile::exists(file)) {
        ShowMessage(QStringLiteral("Cannot load Course Mimic file \"") + file + QStringLiteral("\""));
        return;
    }
    QPixmap pix;
    if (!pix.load(file)) {
        LogMsg(QStringLiteral("*** Cannot load course picture ") + file, 1);
        return;
    }
    CourseMimic->setPixmap(pix);
}

void TMainForm::CourseMimicClick()
{
    coursePictureLarge_ = !coursePictureLarge_;
    if (coursePictureLarge_) {
        PnlCourse->setParent(this);
        PnlCourse->setFixedSize(1260, 700);
        PnlCourse->move(10, 10);
        PnlCourse->show();
        PnlCourse->raise();
    } else {
        // Back into its place in the layout, beside the commands it was lying over.
        PnlCourse->setParent(PnlBody);
        PnlCourse->setFixedSize(215, 146);
        courseHome_->addWidget(PnlCourse);
        PnlCourse->show();
    }
}

void TMainForm::ShowNoCourse()
{
    if (dm1_ && !dm1_->NoCourseImage.isNull())
        CourseMimic->setPixmap(QPixmap::fromImage(dm1_->NoCourseImage));
    CleanupCourseFiles();
}

bool TMainForm::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == CourseMimic && e->type() == QEvent::MouseButtonRelease) {
        // The picture takes the tap: the press that reached the window starts no admin hold.
        if (holdForMenu_)
            holdForMenu_->Cancel();
        Dispatch(this, [this] { CourseMimicClick(); });
        return true;
    }
    return TForm::eventFilter(watched, e);
}

void TMainForm::contextMenuEvent(QContextMenuEvent* e)
{
    // A right-click, or a press held still, on the window's background.
    if (AdminMenu && e->reason() == QContextMenuEvent::Mouse) {
        const QPoint pos = e->globalPos();
        Dispatch(this, [this, pos] { AdminMenu->FormMouseUp(pos); });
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

int TMainForm::DecideClose()
{
    LogMsg(QStringLiteral("    (INFO: At MainForm CloseQuery() - MainForm.Tag is ") + QString::number(Tag) + ")", 2);
    if (!BtnHome_ShutDown->Down()) {
        if (!ConfirmYesNo(QStringLiteral("this will EXIT the KTL program - continue?"))) {
            LogMsg(QStringLiteral("*** \"MainWindow X icon - Close Program?\" User said NO"), 1);
            return 111;
        }
        LogMsg(QStringLiteral("*** \"MainWindow X icon - Close Program?\" User said \"Yes - Continue\""), 1);
    }
    if (dm1_ && dm1_->AsksDutyNames()) {
        if (Programme && Programme->ValidRow(Programme->Row()))
            dm1_->SetThisRaceNum(Programme->Row());
        Q_EMIT dutyFormRequested();
    }

    int decision;
    if (hardwareDisabled()) {
        decision = 998;
    } else if (ConfirmYesNo(QStringLiteral("Score all Races?"))) {
        Q_EMIT scoreAllRacesRequested();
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

void TMainForm::TellSignOnAndStop(bool quiet)
{
    LogMsg(QStringLiteral("    (INFO: MainForm.CloseQuery - Stop Polling)"), 2);
    // The race second sends nothing more: no lamp after the all-off, no message after 0.
    if (race_)
        race_->StopTimers();
    if (helpers_.box)
        helpers_.box->BeginShutDown();
    const int state = SignOnState();
    if (state != miOffLine && state != miShutDown) {
        if (Tag == 999 || hardwareDisabled()) {
            if (dm2_)
                dm2_->SetTxMsgRec(miShutDown, QStringLiteral("ExitCode 15000"));
            LogMsg(QStringLiteral("VuduZu Davodid should shutdown and show scores, Msg(9) sent with exitCode 15000"), 1);
            pause_(1000);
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
    if (dm2_) {
        dm2_->SetTxMsgRec(miOffLine);
        dm2_->StopPolling();
    }
    CleanupCourseFiles();
}

bool TMainForm::FormCloseQuery()
{
    if (stoppedBySystem_)
        return true;
    const int decision = DecideClose();
    if (decision < 998) {
        Tag = 111;
        BtnHome_ShutDown->SetDown(false);
        BtnHome_ShutDown->repaint();
        LogMsg(QStringLiteral("*** ShutDown cancelled by user. MainForm.Tag is reset to 111"), 1);
        return false;
    }
    Tag = decision;
    TellSignOnAndStop();
    return true;
}

void TMainForm::FormClose()
{
    if (!stoppedBySystem_)
        ShutDown(false);
}

void TMainForm::ShutDownWithoutQuestions(const QString& why)
{
    if (std::exchange(stoppedBySystem_, true))
        return;
    LogMsg(QStringLiteral("*** Kestrel asked to stop by the system (") + why +
               QStringLiteral("): shut-down without questions, as exit without scoring"),
           0);
    Tag = 998;
    TellSignOnAndStop(true);
    ShutDown(true);
}

void TMainForm::ShutDown(bool quiet)
{
    iNextWin = nwNone;
    const QString closing = QStringLiteral("Closing DB. ") + QStringLiteral("\n\r");
    LogMsg(closing, 0);
    if (dm1_)
        dm1_->CloseForShutDown();
    const bool hardware = !hardwareDisabled();
    if (hardware) {
        LogMsg(QStringLiteral("GOTO copy log file(s) to server"), 0);
        if (!quiet)
            Q_EMIT pleaseWaitRequested(QStringLiteral("Saving logs... then please exit Windows and switch off the pc"));
        CopyLogsToServer(8, false);
        pause_(500);
    }
    // The lamps go off, and the box has answered (or its wait is over), before the port closes.
    if (helpers_.box)
        helpers_.box->SwitchOffAndClose();
    if (hardware && !quiet) {
        Q_EMIT pleaseWaitRequested(QString());
        ShowOK(QStringLiteral("Please remember to switch off the SIGNON computer before you go home!"));
        pause_(500);
        ShowOK(QStringLiteral("Now close \"Windows\" and switch off THIS computer - Thank you!"));
    }
    LogMsg(closing + QStringLiteral("*** Kestrel IS QUITTING. ") + QStringLiteral("\n\r")
               + QStringLiteral("======================"),
           0);
}

void TMainForm::CleanupCourseFiles()
{
    deleteCourseFiles(QDir(AppDir()).filePath(QStringLiteral("courses")));
    if (dm1_) {
        QString web = dm1_->ServerWebPath();
        if (!web.isEmpty()) {
            if (!web.endsWith('\\') && !web.endsWith('/'))
                web += '\\';
            web += QStringLiteral("courses\\");
            web.replace('\\', '/');
            deleteCourseFiles(web);
        }
    }
}
