#include "racecontrol/mainform.h"

#include "platform/os/environment.h"
#include "platform/ui/application.h"
#include "platform/ui/buttons.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/holdmenu.h"
#include "platform/ui/stringgrid.h"
#include "platform/ui/widgets.h"
#include "racecontrol/helpwindow.h"
#include "shared/log.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QContextMenuEvent>
#include <QVBoxLayout>

#include <stdexcept>

using namespace platform;

namespace {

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
    findGridColumns();
    holdForMenu_ = new platform::THoldForMenu(this);
    holdForMenu_->setObjectName(QStringLiteral("holdForAdminMenu"));
    holdForMenu_->Watch(this);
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
    desk_.reset();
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
    statusCol->addWidget(BtnHome_SOStatus);
    SoMimicPict = new QLabel(PnlBody);
    SoMimicPict->setObjectName(QStringLiteral("SoMimicPict"));
    SoMimicPict->setFixedSize(160, 90);
    statusCol->addWidget(SoMimicPict);
    BtnHome_TestComms = smoothButton(QStringLiteral("Check Hardware Box Communication"), "BtnHome_TestComms", PnlBody, true);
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
    BtnHome_TestBell = smoothButton(QStringLiteral("(Test) Bell"), "BtnHome_TestBell", PnlBody);
    BtnHome_ShowAdminData = smoothButton(QStringLiteral("Show Admin Data"), "BtnHome_ShowAdminData", PnlBody, true);
    BtnHome_ShowAdminData->setVisible(false);
    ASTBtnShowResults = smoothButton(QStringLiteral("Results"), "ASTBtnShowResults", PnlBody);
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
    BtnHome_CourseDesign = smoothButton(QStringLiteral("Create Course"), "BtnHome_CourseDesign", PnlCommands, true);
    BtnHome_CourseDesign->OnClick = [this](QObject*) { ActnHCourseExecute(); };
    BtnHome_RaceControl = smoothButton(QStringLiteral("Race Control"), "BtnHome_RaceControl", PnlCommands, true);
    BtnHome_Results = smoothButton(QStringLiteral("Results"), "BtnHome_Results", PnlCommands, true);
    ASTBtnPursuitInfo = smoothButton(QStringLiteral("Pursuit Race"), "ASTBtnPursuitInfo", PnlCommands);
    ASTBtnPursuitInfo->setVisible(false);   // shown once the pursuit windows exist
    ASTbtnPostpone = smoothButton(QStringLiteral("Postpone"), "ASTbtnPostpone", PnlCommands, true);
    ASTbtnAbandon = smoothButton(QStringLiteral("Abandon"), "ASTbtnAbandon", PnlCommands, true);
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

void TMainForm::findGridColumns()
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

void TMainForm::BindModules(const Modules& modules)
{
    if (desk_)
        return;
    desk_ = std::make_unique<TRaceDayDesk>(*this, modules.dm1, modules.dm2, modules.raceCtrl);
}

TRaceDayDesk& TMainForm::Day() const
{
    if (!desk_)
        throw std::logic_error("the main window is not bound to the data modules");
    return *desk_;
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

void TMainForm::FormActivate()
{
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
    ASTBtnHelp->SetDown(false);
}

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
    if (desk_ && e->reason() == QContextMenuEvent::Mouse) {
        const QPoint pos = e->globalPos();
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
    if (desk_)
        desk_->Closed();
}
