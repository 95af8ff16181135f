#include "racecontrol/racectrl.h"
#include "racecontrol/mainform.h"

#include "platform/ui/application.h"
#include "platform/ui/buttons.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/widgets.h"
#include "kestrelcore/settings.h"
#include "racecontrol/helpwindow.h"
#include "racecontrol/lamptest.h"
#include "racecontrol/racedialogs.h"
#include "kestrelcore/raceclock.h"
#include "kestrelcore/sounds.h"
#include "shared/log.h"

#include <QAction>
#include <QCheckBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaMethod>
#include <QMenu>
#include <QStatusBar>
#include <QVBoxLayout>

using namespace platform;

namespace {

// Every text of `root` and its controls at least TRaceCtrl::MinTextPx; larger type is kept. Each
// control gets the size as its own font: a size only inherited from the window is lost when a
// button's face (its style sheet) changes.
void atLeastMinTextSize(QWidget& root)
{
    // All of them found before any is changed: a parent's new font would pass on to its children.
    QList<QWidget*> small;
    QList<QWidget*> all = root.findChildren<QWidget*>();
    all.prepend(&root);
    for (QWidget* w : all)
        if (QFontInfo(w->font()).pixelSize() < TRaceCtrl::MinTextPx)
            small << w;
    for (QWidget* w : small) {
        QFont f = w->font();
        f.setPixelSize(TRaceCtrl::MinTextPx);
        w->setFont(f);
    }
}

} // namespace

TRaceCtrl::TRaceCtrl(TRaceEngine& engine, const TKestrelSettings& settings, QWidget* parent)
    : TForm(parent), engine_(engine), settings_(settings), model_(engine.Model()), clock_(engine.Clock()),
      sounds_(engine.Sounds()), box_(engine.Box()), link_(engine.Link())
{
    setObjectName(QStringLiteral("RaceCtrl"));
    SetCaption(QStringLiteral("Race Control"));
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);   // the window cannot be minimised
    // Every row keeps its room at this height; the window never shrinks below it.
    setMinimumSize(MinWidth, MinHeight);
    setMaximumSize(MaxWidth, MaxHeight);
    build();
    BindF1(this, [this] { ASTbtnHelpClick(); });
    FormCreate();
    connect(&model_, &TRaceModel::changed, this, [this] { scheduleRender(); });
    connect(&engine_, &TRaceEngine::testLabelsRequested, this, [this] {
        ActnShowTestLbls->setChecked(true);
        ActnShowTestLblsExecute();
    });
    // START that waited for the sign-on station's answer goes on as a START tap does.
    connect(&engine_, &TRaceEngine::startDone, this, [this](int result) { startTapDone(result); });
    Render();
}

TRaceCtrl::~TRaceCtrl()
{
    if (lampTest_)
        delete lampTest_.data();
    LogMsg(QStringLiteral("RaceCtrl destroy"), 4);
}

// ---------------------------------------------------------------------------------------------
// Building
// ---------------------------------------------------------------------------------------------

namespace {

// A widget that comes and goes keeps its place, so nothing else moves when it shows.
void keepSpaceWhenHidden(QWidget* w)
{
    QSizePolicy p = w->sizePolicy();
    p.setRetainSizeWhenHidden(true);
    w->setSizePolicy(p);
}

// A widget whose width comes from its column, never from its text: a longer caption, status or
// message does not push its neighbours aside.
void widthFromLayout(QWidget* w)
{
    QSizePolicy p = w->sizePolicy();
    p.setHorizontalPolicy(QSizePolicy::Ignored);
    w->setSizePolicy(p);
}


// START's border and the least space beside its text.
constexpr int StartTextMargin = 8;

} // namespace

void TRaceCtrl::build()
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(8, 6, 8, 6);
    root->setSpacing(4);
    buildFlightPanels(*root);
    buildIndicators(*root);
    // The developer's, training and start-sequence menus sit in the commands' free cell beside
    // "ALL Flights Started": a row of their own would take the window past a 720-pixel screen.
    QGridLayout* commands = buildCommands();
    commands->addLayout(buildMenus(), 7, 1);
    root->addLayout(commands);
    buildStatusBar(*root);
    connectControls();
    atLeastMinTextSize(*this);
    // The training box's column holds its text whole in the narrowest window.
    commands->setColumnMinimumWidth(1, CBFasterTime->sizeHint().width());
}

// One panel per flight: its button, its status strip, its two lamps and its clock.
void TRaceCtrl::buildFlightPanels(QBoxLayout& root)
{
    PnlLamps = new TPanel(this);
    PnlLamps->setObjectName(QStringLiteral("PnlLamps"));
    auto* lampsLayout = new QHBoxLayout(PnlLamps);
    lampsLayout->setContentsMargins(4, 4, 4, 4);
    for (int n = 1; n <= MaxFlightBtns; ++n) {
        auto* pnl = new TPanel(PnlLamps);
        pnl->setObjectName(QStringLiteral("PnlFlight%1").arg(n));
        pnl->Tag = n;
        auto* v = new QVBoxLayout(pnl);
        v->setContentsMargins(4, 4, 4, 4);
        v->setSpacing(4);
        auto* btn = new TToggleButton(QString(), pnl);
        btn->setObjectName(QStringLiteral("BtnFlight%1").arg(n));
        btn->setMinimumHeight(52);
        v->addWidget(btn);
        auto* status = new QLabel(pnl);
        status->setObjectName(QStringLiteral("LblFlightStatus%1").arg(n));
        status->setAlignment(Qt::AlignCenter);
        status->setFixedHeight(MinTouchHeight);
        QFont statusFont = status->font();
        statusFont.setPointSize(14);
        statusFont.setBold(true);
        status->setFont(statusFont);
        widthFromLayout(status);   // "Recalled" with its new start does not widen the panel
        v->addWidget(status);
        LblFlightStatus[n] = status;
        auto* lamps = new QHBoxLayout;
        for (int upper = 1; upper >= 0; --upper) {
            auto* lamp = new TLampShape(pnl);
            lamp->setFixedSize(LampSize, LampSize);
            keepSpaceWhenHidden(lamp);
            const QString name = calcLampName(n, upper == 1);
            lamp->setObjectName(name);
            lamps->addWidget(lamp);
            LampShapes[2 * (n - 1) + (upper ? 0 : 1)] = lamp;
        }
        v->addLayout(lamps);
        auto* time = new QLabel(QStringLiteral("00:00:00"), pnl);
        time->setAlignment(Qt::AlignCenter);
        {
            // The flight's clock in readable type, its line kept also while it is empty.
            QFont f = time->font();
            f.setPointSize(13);
            f.setBold(true);
            time->setFont(f);
            time->setFixedHeight(QFontMetrics(f).height() + 6);
        }
        time->setObjectName(QStringLiteral("LblFlightTime%1").arg(n));
        widthFromLayout(time);
        v->addWidget(time);
        lampsLayout->addWidget(pnl, 1);   // the flights share the width equally
        PnlFlight[n] = pnl;
        BtnFlight[n] = btn;
        LblFlightTime[n] = time;
        btn->OnClick = [this, n](QObject*) { FlightBtnPressExecute(n); };
        btn->OnMouseEnter = [this, n](QObject*) {   // BtnFlightMouseEnter / FlightBtnMouseDown
            engine_.RefreshFlightHint(n);
            Render();
        };
        btn->OnMouseDown = btn->OnMouseEnter;
    }
    PnlFlight[6]->setVisible(false);   // the sixth flight panel is never shown
    root.addWidget(PnlLamps);
}

// The buzzer and klaxon indicators.
void TRaceCtrl::buildIndicators(QBoxLayout& root)
{
    PnlIndicators = new TPanel(this);
    PnlIndicators->setObjectName(QStringLiteral("PnlIndicators"));
    PnlIndicators->setFixedHeight(28);
    auto* ind = new QHBoxLayout(PnlIndicators);
    ind->setContentsMargins(4, 2, 4, 2);
    PnlIndBuzzer = new TPanel(PnlIndicators);
    PnlIndBuzzer->setObjectName(QStringLiteral("PnlIndBuzzer"));
    PnlIndBuzzer->SetCaption(QStringLiteral("Buzzer"));
    PnlIndKlaxon = new TPanel(PnlIndicators);
    PnlIndKlaxon->setObjectName(QStringLiteral("PnlIndKlaxon"));
    PnlIndKlaxon->SetCaption(QStringLiteral("Klaxon"));
    ind->addWidget(PnlIndBuzzer);
    ind->addWidget(PnlIndKlaxon);
    root.addWidget(PnlIndicators);
}

// The clocks, START, the next starts, the recall, sound and exit buttons and the two bands.
QGridLayout* TRaceCtrl::buildCommands()
{
    auto* ctrl = new QGridLayout;
    auto smooth = [this](const QString& caption, const char* name, bool toggle = false) {
        auto* b = new TSmoothButton(caption, this, toggle);
        b->setObjectName(QString::fromLatin1(name));
        b->setMinimumHeight(50);
        return b;
    };
    ASTBtnStart = smooth(QStringLiteral("START"), "ASTBtnStart", true);
    // START carries its state as its face colour and its state or countdown in large type.
    {
        QFont f = ASTBtnStart->font();
        f.setPointSize(20);
        f.setBold(true);
        ASTBtnStart->setFont(f);
        // START over two lines of its state.
        ASTBtnStart->setMinimumHeight(std::max(2 * MinTouchHeight + 12, 3 * QFontMetrics(f).lineSpacing() + StartTextMargin));
        ASTBtnStart->installEventFilter(this);
    }
    ASTBtnIndivRecall = smooth(QStringLiteral("Individual  RECALL"), "ASTBtnIndivRecall");
    ASTBtnGenRecall = smooth(QStringLiteral(" General    RECALL  "), "ASTBtnGenRecall");
    ASTBtnDone = smooth(QStringLiteral("Close Window"), "ASTBtnDone");
    ASTBtnGoToResults = smooth(QStringLiteral("GoTo Results"), "ASTBtnGoToResults");
    btnRaceCtrl_Abandon = new TButton(QStringLiteral("Abandon Race"), this);
    btnRaceCtrl_Abandon->setObjectName(QStringLiteral("btnRaceCtrl_Abandon"));
    btnRaceCtrl_Abandon->setToolTip(QStringLiteral("Sound Klaxon, Exit"));
    ASTBtnBell = smooth(QStringLiteral("Bell"), "ASTBtnBell");
    ASTBtnKlaxon = smooth(QStringLiteral("Klaxon"), "ASTBtnKlaxon");
    ASTbtnHelp = smooth(QStringLiteral("Help"), "ASTbtnHelp");
    LedLblRaceTime = new TLEDLabel(this);
    LedLblRaceTime->setObjectName(QStringLiteral("LedLblRaceTime"));
    LedLblRaceTime->SetTimeFormat(QStringLiteral("-nn:ss"));
    LedLblTimeOfDay = new TLEDLabel(this);
    LedLblTimeOfDay->setObjectName(QStringLiteral("LedLblTimeOfDay"));
    const auto label = [this](const QString& text, const char* name) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    const auto timeEdit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(true);
        return e;
    };
    LblStartMsg = label(QStringLiteral("SignOn is NOT Open (Open it from the  Main window)"), "LblStartMsg");
    LblSignOnStatus = label(QStringLiteral("SignOn is now Closed"), "LblSignOnStatus");
    LblSignOnStatus->setVisible(false);
    LblALLStarted = label(QStringLiteral("ALL Flights Started"), "LblALLStarted");
    lblErrors = label(QString(), "lblErrors");
    lblNextFlight = label(QString(), "lblNextFlight");
    LblNextFlightToStartPrompt = label(QStringLiteral("Next Start in:"), "LblNextFlightToStartPrompt");
    edNextFlightTime = timeEdit("edNextFlightTime");
    lblFollowedBy = label(QString(), "lblFollowedBy");
    LblFollowedByPrompt = label(QStringLiteral("Followed by:"), "LblFollowedByPrompt");
    edFollowedByTime = timeEdit("edFollowedByTime");
    CBFasterTime = new QCheckBox(QStringLiteral("Go FAST (for Training purposes only)"), this);
    CBFasterTime->setObjectName(QStringLiteral("CBFasterTime"));
    sbPollStatus = label(QStringLiteral("Poll"), "sbPollStatus");

    // START spans the clocks and the next-start rows: a large target with its state in large type.
    ctrl->addWidget(LedLblRaceTime, 0, 0);
    ctrl->addWidget(LedLblTimeOfDay, 0, 1);
    ctrl->addWidget(ASTBtnStart, 0, 2, 3, 1);
    auto pair = [this](QWidget* a, QWidget* b) {
        auto* box = new QWidget(this);
        auto* h = new QHBoxLayout(box);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(a, 3);   // the flight's name has the larger share; its time is short
        h->addWidget(b, 2);
        return box;
    };
    ctrl->addWidget(LblNextFlightToStartPrompt, 1, 0);
    ctrl->addWidget(pair(lblNextFlight, edNextFlightTime), 1, 1);
    ctrl->addWidget(LblFollowedByPrompt, 2, 0);
    ctrl->addWidget(pair(lblFollowedBy, edFollowedByTime), 2, 1);
    ctrl->addWidget(ASTBtnGenRecall, 3, 0);
    ctrl->addWidget(ASTBtnIndivRecall, 3, 1);
    ctrl->addWidget(ASTBtnGoToResults, 3, 2);
    ctrl->addWidget(ASTBtnBell, 4, 0);
    ctrl->addWidget(ASTBtnKlaxon, 4, 1);
    ctrl->addWidget(ASTBtnDone, 4, 2);
    // Help at the far left, Abandon at the far right, the training box between them: a finger
    // reaching for help does not end a race.
    ctrl->addWidget(ASTbtnHelp, 5, 0);
    ctrl->addWidget(CBFasterTime, 5, 1);
    ctrl->addWidget(btnRaceCtrl_Abandon, 5, 2);
    ctrl->addWidget(LblStartMsg, 6, 0, 1, 2);
    ctrl->addWidget(LblSignOnStatus, 6, 2);
    ctrl->addWidget(LblALLStarted, 7, 0);
    ctrl->addWidget(sbPollStatus, 7, 2);
    // The bands: the database's state beside the control box's, their room kept while hidden.
    LblBoxState = label(QString(), "LblBoxState");
    for (QLabel* band : {lblErrors, LblBoxState}) {
        band->setWordWrap(true);
        band->setFixedHeight(BandHeight);
        band->setVisible(false);
    }
    // Half the row each: their texts are long sentences, on two lines at most.
    auto* bands = new QHBoxLayout;
    for (QLabel* band : {lblErrors, LblBoxState}) {
        bands->addWidget(band, 1);
        widthFromLayout(band);
    }
    ctrl->addLayout(bands, 8, 0, 1, 3);

    // The three columns share the width equally whatever their texts say.
    for (int c = 0; c < 3; ++c)
        ctrl->setColumnStretch(c, 1);
    for (int i = 0; i < ctrl->count(); ++i)
        if (QWidget* w = ctrl->itemAt(i)->widget())
            widthFromLayout(w);
    for (QWidget* w : std::initializer_list<QWidget*>{lblNextFlight, edNextFlightTime, lblFollowedBy, edFollowedByTime})
        widthFromLayout(w);
    return ctrl;
}

// The developer's, training and start-sequence menus with their actions. A tap anywhere on a
// menu's button opens it; the developer's question that makes the test options available is the
// first entry of its menu.
QBoxLayout* TRaceCtrl::buildMenus()
{
    auto action = [this](const QString& text, const char* name, bool checkable) {
        auto* a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        a->setCheckable(checkable);
        return a;
    };
    ActnEnableTestOptions = action(QStringLiteral("Enable Test Options"), "ActnEnableTestOptions", false);
    ActnShowTestLbls = action(QStringLiteral("Show Test Labels (TRAINING ONLY)"), "ActnShowTestLbls", true);
    ActnEnableGoFast = action(QStringLiteral("Enable GoFast"), "ActnEnableGoFast", true);
    Actn20secsTestStart = action(QStringLiteral("-20 sec countdown (TRAINING ONLY)"), "Actn20secsTestStart", false);
    ActnSet321GoStartSeq = action(QStringLiteral("Force 321Go starting sequence"), "ActnSet321GoStartSeq", false);
    ActnShowStatus = action(QStringLiteral("Show Status Bar"), "ActnShowStatus", true);
    actnShow_Test_Bell_Klaxon = action(QStringLiteral("Show (Test) Bell && Klaxon"), "actnShow_Test_Bell_Klaxon", true);
    actnShow_Test_Bell_Klaxon->setChecked(true);
    ActnShowPollStatus = action(QStringLiteral("Show SignON Poll Status"), "ActnShowPollStatus", true);
    ActnTestLamps = action(QStringLiteral("Test Lamps"), "ActnTestLamps", false);
    ActnShow6Flights = action(QStringLiteral("Show 6 Flights"), "ActnShow6Flights", true);
    ShowAdminData1 = action(QStringLiteral("Show Admin Data"), "ShowAdminData1", false);
    const auto menuButton = [this](const QString& text, const char* name, const QList<QAction*>& entries) {
        auto* menu = new QMenu(this);
        menu->addActions(entries);
        auto* b = new platform::TMenuButton(text, menu, this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    DevPopupImg = menuButton(QStringLiteral("Dev"), "DevPopupImg",
                             {ActnEnableTestOptions, ActnShowStatus, ActnShowPollStatus, ShowAdminData1, ActnTestLamps,
                              ActnShow6Flights, actnShow_Test_Bell_Klaxon, ActnSet321GoStartSeq});
    TrainingPopUpImg = menuButton(QStringLiteral("Training"), "TrainingPopUpImg",
                                  {ActnShowTestLbls, ActnEnableGoFast, Actn20secsTestStart});
    starts321GoImg = menuButton(QStringLiteral("321Go"), "starts321GoImg", {ActnSet321GoStartSeq});
    auto* menus = new QHBoxLayout;
    for (platform::TMenuButton* b : {DevPopupImg, TrainingPopUpImg, starts321GoImg})
        menus->addWidget(b);
    return menus;
}

void TRaceCtrl::buildStatusBar(QBoxLayout& root)
{
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    int panel = 0;
    for (auto*& p : StatusPanels) {
        p = new QLabel(StatusBar1);
        p->setObjectName(QStringLiteral("StatusPanel%1").arg(panel++));
        StatusBar1->addWidget(p, 1);
    }
    root.addWidget(StatusBar1);
}

// What the controls do, and how they look before the model is first drawn.
void TRaceCtrl::connectControls()
{
    ASTBtnStart->OnClick = [this](QObject*) { ASTBtnStartClick(); };
    ASTBtnGenRecall->OnMouseDown = [this](QObject*) { ASTBtnGenRecallMouseDown(); };
    ASTBtnGenRecall->OnMouseUp = [this](QObject*) { ASTBtnGenRecallMouseUp(); };
    ASTBtnIndivRecall->OnMouseDown = [this](QObject*) { ASTBtnIndivRecallMouseDown(); };
    ASTBtnIndivRecall->OnMouseUp = [this](QObject*) { ASTBtnIndivRecallMouseUp(); };
    ASTBtnDone->OnClick = [this](QObject*) { ASTBtnDoneClick(); };
    ASTBtnGoToResults->OnClick = [this](QObject*) { ASTBtnGoToResultsClick(); };
    btnRaceCtrl_Abandon->OnClick = [this](QObject*) { btnRaceCtrl_AbandonClick(); };
    ASTBtnBell->OnClick = [this](QObject*) { ASTBtnBellClick(); };
    ASTBtnKlaxon->OnClick = [this](QObject*) { ASTBtnKlaxonClick(); };
    ASTbtnHelp->OnClick = [this](QObject*) { ASTbtnHelpClick(); };
    ConnectGuarded(CBFasterTime, &QCheckBox::clicked, this, [this] { CBFasterTimeClick(); });
    ConnectGuarded(ActnEnableTestOptions, &QAction::triggered, this, [this] { DevPopupImgClick(); });
    ConnectGuarded(ActnShowTestLbls, &QAction::triggered, this, [this] { ActnShowTestLblsExecute(); });
    ConnectGuarded(ActnEnableGoFast, &QAction::triggered, this, [this] { ActnEnableGoFastExecute(); });
    ConnectGuarded(Actn20secsTestStart, &QAction::triggered, this, [this] { engine_.Actn20secsTestStart(); });
    ConnectGuarded(ActnSet321GoStartSeq, &QAction::triggered, this, [this] { engine_.ActnSet321GoStartSeq(); });
    ConnectGuarded(ActnShowStatus, &QAction::triggered, this, [this] {
        model_.StatusBar1Visible = ActnShowStatus->isChecked();
        Render();
    });
    ConnectGuarded(actnShow_Test_Bell_Klaxon, &QAction::triggered, this, [this] {
        const bool show = !ASTBtnBell->isVisible();
        model_.ASTBtnBell.Visible = show;
        model_.ASTBtnKlaxon.Visible = show;
        actnShow_Test_Bell_Klaxon->setChecked(show);
        Render();
    });
    ConnectGuarded(ActnShowPollStatus, &QAction::triggered, this,
                   [this] { sbPollStatus->setVisible(ActnShowPollStatus->isChecked()); });
    ConnectGuarded(ActnTestLamps, &QAction::triggered, this, [this] { ActnTestLampsExecute(); });
    ConnectGuarded(ActnShow6Flights, &QAction::triggered, this, [this] { ActnShow6FlightsExecute(); });
    ConnectGuarded(ShowAdminData1, &QAction::triggered, this, [this] {
        if (isSignalConnected(QMetaMethod::fromSignal(&TRaceCtrl::adminDataRequested)))
            Q_EMIT adminDataRequested();
        else
            ShowMessage(QStringLiteral("AdminData window does not exist!"));
    });
    CBFasterTime->setVisible(false);
    CBFasterTime->setMinimumHeight(MinTouchHeight);
    CBFasterTime->setStyleSheet(QStringLiteral("QCheckBox::indicator { width:32px; height:32px; }"));
    sbPollStatus->setVisible(false);
    sbPollStatus->setAlignment(Qt::AlignCenter);
    sbPollStatus->setMinimumWidth(110);
    ShowPollingStatus(false);
    lblErrors->setVisible(false);
    // Every row that can appear keeps its space, so the window does not jump while a race runs.
    for (QWidget* w : std::initializer_list<QWidget*>{lblNextFlight, LblNextFlightToStartPrompt, edNextFlightTime,
                                                     lblFollowedBy, LblFollowedByPrompt, edFollowedByTime, LblStartMsg,
                                                     LblSignOnStatus, LblALLStarted, lblErrors, LblBoxState, sbPollStatus, CBFasterTime,
                                                     ASTBtnBell, ASTBtnKlaxon, PnlIndicators, LedLblRaceTime})
        keepSpaceWhenHidden(w);
    for (QLineEdit* e : {edNextFlightTime, edFollowedByTime})
        e->setMinimumHeight(MinTouchHeight);
    QFont big = LblALLStarted->font();
    big.setPointSize(14);
    big.setBold(true);
    for (QLabel* l : {LblNextFlightToStartPrompt, lblNextFlight, LblFollowedByPrompt, lblFollowedBy, LblALLStarted,
                      LblStartMsg, LblSignOnStatus, lblErrors})
        l->setFont(big);
    for (QLineEdit* e : {edNextFlightTime, edFollowedByTime})
        e->setFont(big);
    // Dark red on the window's face reads in sunlight; plain red does not (about 4:1).
    LblStartMsg->setStyleSheet(QStringLiteral("color: #B00000"));
    lblErrors->setStyleSheet(QStringLiteral("color: #B00000"));
}

void TRaceCtrl::FormCreate()
{
    for (int n = 1; n <= MaxFlightBtns; ++n) {
        model_.BtnFlight[n].ColorDown = TRaceEngine::PressedColour(engine_.FlightColour(n));
    }
    setTestLabelState();
}

// ---------------------------------------------------------------------------------------------
// Drawing the model
// ---------------------------------------------------------------------------------------------

void TRaceCtrl::scheduleRender()
{
    // A hidden window draws nothing: FormActivate draws the whole model when it shows again.
    if (renderQueued_ || !isVisible())
        return;
    renderQueued_ = true;
    QMetaObject::invokeMethod(this, [this] { Render(); }, Qt::QueuedConnection);
}

// START: its face takes the state colour and its caption the state or the countdown.
// The words of `text` in lines no wider than `width` in `font` (a word wider than that keeps a line
// of its own).
static QString wrappedToWidth(const QString& text, const QFont& font, int width)
{
    const QFontMetrics fm(font);
    QStringList lines;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (!lines.isEmpty() && fm.horizontalAdvance(lines.last() + QLatin1Char(' ') + word) <= width)
            lines.last() += QLatin1Char(' ') + word;
        else
            lines << word;
    }
    return lines.join(QLatin1Char('\n'));
}

static void drawStartButton(TSmoothButton* b, const TStatusButton& s)
{
    // The state under START, in lines that fit the button ("MANUAL RACE SELECTED" takes two).
    b->SetCaption(s.StatusText.isEmpty()
                      ? QStringLiteral("START")
                      : QStringLiteral("START\n") + wrappedToWidth(s.StatusText, b->font(), b->width() - StartTextMargin));
    b->SetStatusCaption(s.StatusText);
    b->SetStatusVisible(false);
    b->SetStatusColor(s.StatusColor);
    const TColor face = s.StatusText.isEmpty() ? clBtnFace : s.StatusColor;
    b->SetColor(face);
    b->SetColorDown(face);
    b->SetFontColor(ReadableTextOn(face));
    b->SetBevelColor(s.BevelColor);
    b->setEnabled(s.Enabled);
    b->SetDown(s.Down);
    b->setVisible(s.Visible);
    b->Tag = s.Tag;
}

static void drawStatusButton(TSmoothButton* b, const TStatusButton& s)
{
    b->SetCaption(s.Caption);
    b->SetStatusCaption(s.StatusText);
    b->SetStatusVisible(!s.StatusText.isEmpty());
    b->SetStatusColor(s.StatusColor);
    b->SetBevelColor(s.BevelColor);
    b->setEnabled(s.Enabled);
    b->SetDown(s.Down);
    b->setVisible(s.Visible);
    b->Tag = s.Tag;
}

bool TRaceCtrl::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == ASTBtnStart && e->type() == QEvent::Resize)
        drawStartButton(ASTBtnStart, model_.ASTBtnStart);
    return TForm::eventFilter(watched, e);
}

void TRaceCtrl::Render()
{
    renderQueued_ = false;
    const TRaceModel& m = model_;
    for (int n = 1; n <= MaxFlightBtns; ++n) {
        const auto& s = m.BtnFlight[n];
        TToggleButton* b = BtnFlight[n];
        b->SetCaption(s.Caption);
        b->Tag = s.Tag;
        b->SetDown(s.Down);
        b->setEnabled(s.Enabled);
        // The status goes in large type on the strip under the button, not in a corner badge.
        b->SetStatusCaption(s.StatusText);
        b->SetStatusVisible(false);
        b->SetStatusColor(s.StatusColor);
        QLabel* strip = LblFlightStatus[n];
        // A detail (a recalled flight's new start) goes on a second line in the window's least,
        // plain type, so the strip holds both in the flight's width.
        const QString stripText =
            s.StatusDetail.isEmpty()
                ? s.StatusText
                : s.StatusText.toHtmlEscaped()
                      + QStringLiteral("<br><span style=\"font-size:%1px; font-weight:normal\">").arg(MinTextPx)
                      + s.StatusDetail.toHtmlEscaped() + QStringLiteral("</span>");
        if (strip->text() != stripText) {
            strip->setText(stripText);
            strip->setStyleSheet(stripText.isEmpty() ? QString()
                                                     : QStringLiteral("background:%1; color:%2; border-radius:4px;")
                                                           .arg(ColorToHtml(s.StatusColor),
                                                                ColorToHtml(ReadableTextOn(s.StatusColor))));
        }
        b->SetColorDown(s.ColorDown);
        // The caption reads on the flight's colour when pressed (black or white, whichever reads).
        b->SetFontColor(ReadableTextOn(s.Down ? s.ColorDown : clBtnFace));
        b->SetHint(m.isStarted ? QString() : s.Hint);
        // FlightBtnKeyDown: while a race runs every key is swallowed.
        b->setFocusPolicy(m.isStarted ? Qt::NoFocus : Qt::StrongFocus);
        LblFlightTime[n]->setText(s.TimeLabel);
    }
    for (std::size_t i = 0; i < LampShapes.size(); ++i) {
        LampShapes[i]->SetBrushColor(m.Lamps[i].BrushColor);
        LampShapes[i]->Tag = m.Lamps[i].Tag;
        LampShapes[i]->setVisible(m.Lamps[i].Visible);
    }
    const auto& led = m.LedLblRaceTime;
    LedLblRaceTime->SetTimeFormat(led.CountingUp ? QStringLiteral("nnn:ss") : QStringLiteral("-nn:ss"));
    LedLblRaceTime->SetTimeSecs(led.TimeSecs);
    LedLblRaceTime->Value = led.Value;
    LedLblRaceTime->setEnabled(led.Enabled);
    LedLblRaceTime->setVisible(led.Visible);
    LedLblTimeOfDay->SetTime(QTime::fromString(m.LedLblTimeOfDay, QStringLiteral("hh:mm:ss")));
    drawStartButton(ASTBtnStart, m.ASTBtnStart);
    drawStatusButton(ASTBtnGenRecall, m.ASTBtnGenRecall);
    drawStatusButton(ASTBtnIndivRecall, m.ASTBtnIndivRecall);
    drawStatusButton(ASTBtnDone, m.ASTBtnDone);
    drawStatusButton(ASTBtnBell, m.ASTBtnBell);
    drawStatusButton(ASTBtnKlaxon, m.ASTBtnKlaxon);
    for (auto [g, lbl, prompt, ed] : {std::tuple{&m.NextFlight, lblNextFlight, LblNextFlightToStartPrompt, edNextFlightTime},
                                      std::tuple{&m.FollowedBy, lblFollowedBy, LblFollowedByPrompt, edFollowedByTime}}) {
        lbl->setVisible(g->Visible);
        prompt->setVisible(g->Visible);
        ed->setVisible(g->Visible);
        lbl->setText(g->FlightCaption);
        ed->setText(g->TimeText);
    }
    LblALLStarted->setVisible(m.LblALLStartedVisible);
    LblStartMsg->setVisible(m.LblStartMsgVisible);
    PnlIndicators->setVisible(m.PnlIndicatorsVisible);
    PnlIndBuzzer->SetColor(m.PnlIndBuzzer);
    PnlIndKlaxon->SetColor(m.PnlIndKlaxon);
    lblErrors->setText(m.lblErrors);
    lblErrors->setVisible(m.lblErrorsVisible);
    StatusBar1->setVisible(m.StatusBar1Visible);
    for (int i = 0; i < 4; ++i)
        StatusPanels[i]->setText(m.StatusBar1[i]);
    CBFasterTime->setEnabled(engine_.GoFastEnabled);
    CBFasterTime->setChecked(engine_.GoFastChecked);
}

// ---------------------------------------------------------------------------------------------
// Window events
// ---------------------------------------------------------------------------------------------

void TRaceCtrl::FormActivate()
{
    setTestLabelState();
    fRaceModalResult = rwClosed;
    if (!model_.isStarted) {
        model_.NextFlight.Visible = false;
        model_.FollowedBy.Visible = false;
        if (model_.BeginLEDTime.isEmpty())
            model_.BeginLEDTime = QStringLiteral("00:09:00");
        model_.RaceTime = QDate(1899, 12, 30).daysTo(clock_.Date()) + model_.BeginLEDSecs() / 86400.0;
        model_.LedLblRaceTime.TimeSecs = model_.BeginLEDSecs();
        model_.LedLblRaceTime.Enabled = false;
    }
    Render();
}

void TRaceCtrl::FormClose()
{
    // A START waiting for the sign-on station does not start a race in a closed window.
    engine_.CancelStartAsk();
    SetModalResult(fRaceModalResult);
}

// ---------------------------------------------------------------------------------------------
// Handlers
// ---------------------------------------------------------------------------------------------

void TRaceCtrl::ASTBtnStartClick() { startTapDone(engine_.ASTBtnStartClick()); }

void TRaceCtrl::startTapDone(int result)
{
    if (result == rwSignOnNotReady) {
        fRaceModalResult = rwSignOnNotReady;
        Close();
        return;
    }
    Render();
}

void TRaceCtrl::FlightBtnPressExecute(int n)
{
    model_.BtnFlight[n].Down = BtnFlight[n]->Down();
    engine_.FlightBtnPressExecute(n);
    Render();
}

void TRaceCtrl::ASTBtnGenRecallMouseDown()
{
    if (!ASTBtnGenRecall->isEnabled())
        return;
    engine_.GeneralRecall();
    Render();
}

void TRaceCtrl::ASTBtnGenRecallMouseUp()
{
    ASTbtnHelp->setFocus();
    model_.ASTBtnGenRecall.Enabled = false;
    Render();
}

void TRaceCtrl::ASTBtnIndivRecallMouseDown()
{
    if (!ASTBtnIndivRecall->isEnabled() || !engine_.IndivRecallMayClick())
        return;
    engine_.IndivRecallClick();
    Render();
}

void TRaceCtrl::ASTBtnIndivRecallMouseUp()
{
    if (model_.ASTBtnIndivRecall.BevelColor != clWhite)
        return;
    ASTbtnHelp->setFocus();
    model_.ASTBtnIndivRecall.Enabled = false;
    Render();
}

void TRaceCtrl::ASTBtnDoneClick()
{
    LogMsg(QStringLiteral(">>> user clicked RaceCtrl CloseWindow btn)"), 3);
    fRaceModalResult = rwDone;
    Close();
}

void TRaceCtrl::ASTBtnGoToResultsClick()
{
    LogMsg(QStringLiteral(">>> User clicked RaceControl \"Goto Results\" btn"), 3);
    if (resultsOpening_ && !resultsOpening_->ReadyToOpen())
        return;
    fRaceModalResult = rwOpenNext;
    Close();
}

void TRaceCtrl::btnRaceCtrl_AbandonClick()
{
    LogMsg(QStringLiteral(">>> User clicked Race Control \"Abandon\" btn"), 3);
    if (!ConfirmAbandonRace())
        return;
    Q_EMIT abandonRequested();
    fRaceModalResult = rwAbandoned;
    Close();
}

void TRaceCtrl::ASTBtnBellClick()
{
    LogMsg(QStringLiteral(" #(RaceControl TEST BELL Btn clicked)"), 3);
    sounds_.AddNoises(QStringLiteral("BE"));
}

void TRaceCtrl::ASTBtnKlaxonClick()
{
    LogMsg(QStringLiteral(" #(RaceControl TEST KLAXON Btn clicked)"), 3);
    sounds_.AddNoises(QStringLiteral("KE"));
}

void TRaceCtrl::ASTbtnHelpClick()
{
    LogMsg(QStringLiteral(">>> User clicked the Race Control Help button"), 2);
    Q_EMIT helpRequested(8);
}

void TRaceCtrl::CBFasterTimeClick()
{
    engine_.ToggleGoFast();
    Render();
}

void TRaceCtrl::setTestLabelState()
{
    const bool hwDisabled = settings_.HardwareDisabled;
    ActnShowTestLbls->setEnabled(testOptionsEnabled_ || hwDisabled || ActnEnableGoFast->isChecked());
    Actn20secsTestStart->setEnabled(testOptionsEnabled_ || hwDisabled);
}

void TRaceCtrl::DevPopupImgClick()
{
    testOptionsEnabled_ = MessageDlg(QStringLiteral("Really enable test options?"), DlgType::Confirmation, mbYes | mbNo) == mrYes;
    ActnShowTestLbls->setEnabled(testOptionsEnabled_);
    Actn20secsTestStart->setEnabled(testOptionsEnabled_);
}

void TRaceCtrl::ActnShowTestLblsExecute()
{
    engine_.GoFastVisible = ActnShowTestLbls->isChecked();
    CBFasterTime->setVisible(engine_.GoFastVisible);
    // Unticking the box ends a running "Go FAST" (the clock goes back to real time).
    engine_.EndGoFast();
    engine_.GoFastChecked = false;
    Render();
}

void TRaceCtrl::ActnEnableGoFastExecute()
{
    const bool on = ActnEnableGoFast->isChecked();
    engine_.GoFastEnabled = on;
    engine_.GoFastVisible = on;
    CBFasterTime->setVisible(on);
    // A hidden box no longer brings the clock back to real time before a signal: do it now.
    if (!on)
        engine_.EndGoFast();
    setTestLabelState();
    Render();
}

void TRaceCtrl::ActnShow6FlightsExecute()
{
    resize(ActnShow6Flights->isChecked() ? MaxWidth : MinWidth, height());
}

void TRaceCtrl::ActnTestLampsExecute()
{
    if (lampTest_ || !engine_.TestLampsAllowed())
        return;
    auto* frm = new TTestLampsFrm(engine_, true, this);
    frm->setAttribute(Qt::WA_DeleteOnClose);
    connect(frm, &TTestLampsFrm::setupRaceControlRequested, this, &TRaceCtrl::setupRequested);
    lampTest_ = frm;
    frm->Show();
}

// ---------------------------------------------------------------------------------------------
// Operations other windows use
// ---------------------------------------------------------------------------------------------

bool TRaceCtrl::IsFlightBtnActive(int n)
{
    return n >= 1 && n <= MaxFlightBtns && model_.BtnFlight[n].Down;
}

QString TRaceCtrl::GetFlightBtnCaption(int n)
{
    return (n >= 1 && n <= MaxFlightBtns) ? model_.BtnFlight[n].Caption : QString();
}

void TRaceCtrl::ShowError(const QString& text)
{
    model_.lblErrors = text;
    model_.lblErrorsVisible = true;
    Render();
}

void TRaceCtrl::ShowBoxState(bool ok, const QString& text) { ShowBoxStateLabel(*LblBoxState, ok, text); }

void TRaceCtrl::ClearErrorMsg()
{
    model_.lblErrorsVisible = false;
    Render();
}

void TRaceCtrl::ShowPollingStatus(bool pollingOn)
{
    sbPollStatus->setText(pollingOn ? QStringLiteral("Poll ON") : QStringLiteral("Poll OFF"));
    sbPollStatus->setStyleSheet(pollingOn ? QStringLiteral("background:#1E6B1E; color:white; border-radius:4px; padding:4px;")
                                          : QStringLiteral("background:#C0C0C0; color:black; border-radius:4px; padding:4px;"));
    sbPollStatus->setEnabled(pollingOn);
}

void TRaceCtrl::SetPollStatusShown(bool shown)
{
    ActnShowPollStatus->setChecked(shown);
    sbPollStatus->setVisible(shown);
}

void TRaceCtrl::SetSignOnStatusVisible(bool visible) { LblSignOnStatus->setVisible(visible); }

void TRaceCtrl::HideStartMsg()
{
    model_.LblStartMsgVisible = false;
    Render();
}

TTestLampsFrm* TRaceCtrl::LampTest() const { return lampTest_.data(); }
