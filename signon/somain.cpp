/*
 * Builds and drives the sign-on station's front window in Qt. It shows two status labels, one for
 * this station and one for race control, and a title area with the race text, the race state, the
 * race time and one failure band shared by link and results failures. Below these are a
 * day-results table and a button row, all drawn over a painted background picture. A hidden menu,
 * opened by pressing the banner and then the picture and typing the code from the configuration
 * file, changes values held in Settings and Link and can write them to that file. Day results are
 * read through Session.WithRetries on ResultsDb into Results, then sorted and copied into the
 * table. Closing goes through FormCloseQuery, which either asks the user or, after a stop by race
 * control or the system, closes without questions; FormClose then tells the link once that the
 * station is going off-line.
 */
#include "signon/somain.h"
#include "signon/core/settings.h"

#include "platform/ui/buttons.h"
#include "shared/dbsession.h"
#include "shared/log.h"
#include "shared/timeutils.h"
#include "signon/core/dm3.h"
#include "signon/core/texts.h"
#include "signon/racestate.h"
#include "signon/utils.h"

#include "platform/db/connection.h"
#include "platform/ui/dialogs.h"

#include <utility>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QRadioButton>
#include <QTableWidget>
#include <QHBoxLayout>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include "shared/appdir.h"
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cmath>

namespace plover {

namespace {
// Makes a bold, centred state label at the given point size. Auto-fill is turned on so that the
// Window colour set later by paint() is drawn as the label's background.
QLabel* stateLabel(QWidget* parent, const QString& name, const QString& text, int pt)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    QFont f = l->font();
    f.setPointSize(pt);
    f.setBold(true);
    l->setFont(f);
    l->setAlignment(Qt::AlignCenter);
    l->setMinimumHeight(44);
    l->setAutoFillBackground(true);
    return l;
}
// A developer-menu option with a check mark, named for the tests.
QAction* option(QMenu& menu, const char* name, const QString& text)
{
    QAction* a = menu.addAction(text);
    a->setObjectName(QString::fromLatin1(name));
    a->setCheckable(true);
    return a;
}
// Sets a label's background and text colours through its palette. The background only shows on
// labels that have auto-fill on, as every label made by stateLabel has.
void paint(QLabel* l, const QColor& bg, const QColor& fg)
{
    QPalette p = l->palette();
    p.setColor(QPalette::Window, bg);
    p.setColor(QPalette::WindowText, fg);
    l->setPalette(p);
}
} // namespace

// ClosePause is taken from the session's WindowPause and is used in FormClose between the two
// off-line messages. The build order matters: buildTitlePanel adds the stretch just before
// LblTitle, and the constructor adds PnlResults and the stretch after it. giveResultsTheRoom finds
// those two stretches by their positions next to LblTitle and PnlResults.
TSoMain::TSoMain(TDM3& link, TDBSession& session, platform::Connection& resultsDb, TPloverSettings& settings,
                 QWidget* parent)
    : TForm(parent), ClosePause(session.WindowPause()), Link(link), Session(session), ResultsDb(resultsDb), Settings(settings)
{
    setObjectName(QStringLiteral("SoMain"));
    SetCaption(QStringLiteral("Vudu Zu Davodid"));
    resize(kScreenSize);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x1F, 0x3A, 0x5F));
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    buildStatesPanel(*layout);
    buildTitlePanel(*layout);
    buildResultsPanel();
    buildDeveloperMenu();
    // PnlResults gets stretch 6 and the stretch after it gets 2. giveResultsTheRoom sets that
    // stretch, and the one before LblTitle, to 0 while results show, so the table gets their
    // space.
    layout->addWidget(PnlResults, 6);
    layout->addStretch(2);
    buildButtonsPanel(*layout);
}

// Both labels start OFF-LINE: this station's in grey until SetFrontPageStatus or ShowAnswered
// colours it, and race control's in red. Each label has stretch 1, so the two share the spare
// width equally.
void TSoMain::buildStatesPanel(QBoxLayout& layout)
{
    auto* states = new QHBoxLayout();
    auto* own = new QLabel(QStringLiteral("Sign-On:"), this);
    LblStatus = stateLabel(this, QStringLiteral("LblStatus"), QStringLiteral("OFF-LINE"), 14);
    auto* pro = new QLabel(QStringLiteral("Race Control:"), this);
    LblPROStatus = stateLabel(this, QStringLiteral("LblPROStatus"), QStringLiteral("OFF-LINE"), 14);
    paint(LblStatus, QColor(0xC0, 0xC0, 0xC0), Qt::black);
    paint(LblPROStatus, QColor(0xB0, 0, 0), Qt::white);
    states->addWidget(own);
    states->addWidget(LblStatus, 1);
    states->addSpacing(20);
    states->addWidget(pro);
    states->addWidget(LblPROStatus, 1);
    layout.addLayout(states);
}

// Builds the banner with the burgee picture beside it, then the title, the race text and three
// labels that start hidden: race state, race time and the failure band. The stretch added just
// before LblTitle is the one that giveResultsTheRoom later finds by position.
void TSoMain::buildTitlePanel(QBoxLayout& layout)
{
    // the welcome banner; touching it twice is the first half of the developer-menu gesture
    HTMLStaticText1 = new QLabel(QStringLiteral("<b>Welcome to the Tarnwick Vudu Zu Davodid</b>"), this);
    HTMLStaticText1->setObjectName(QStringLiteral("HTMLStaticText1"));
    HTMLStaticText1->setTextFormat(Qt::RichText);
    HTMLStaticText1->setAlignment(Qt::AlignCenter);
    HTMLStaticText1->setMinimumHeight(44);
    QFont welcome = HTMLStaticText1->font();
    welcome.setPointSize(16);
    HTMLStaticText1->setFont(welcome);
    // the small picture beside the banner (the club's burgee): the second half of the gesture
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(64, 44);
    // BurgeePicture draws at the label's size, so the fixed 64 x 44 size must be set first.
    Image1->setPixmap(BurgeePicture(Image1->size()));
    auto* top = new QHBoxLayout();
    top->addWidget(HTMLStaticText1, 1);
    top->addWidget(Image1);
    layout.addLayout(top);
    LblTitle = new QLabel(QStringLiteral("Vudu Zu Davodid - Sign On"), this);
    LblTitle->setObjectName(QStringLiteral("LblTitle"));
    QFont big = LblTitle->font();
    big.setPointSize(28);
    big.setBold(true);
    LblTitle->setFont(big);
    LblTitle->setAlignment(Qt::AlignCenter);
    LblRace = new QLabel(this);
    LblRace->setObjectName(QStringLiteral("LblRace"));
    QFont mid = LblRace->font();
    mid.setPointSize(18);
    LblRace->setFont(mid);
    LblRace->setAlignment(Qt::AlignCenter);
    LblRace->setWordWrap(true);
    LblRaceState = stateLabel(this, QStringLiteral("LblRaceState"), QString(), 20);
    LblRaceState->setWordWrap(true);
    LblRaceState->hide();
    LblFrontRaceTime = stateLabel(this, QStringLiteral("LblFrontRaceTime"), QString(), 26);
    // The race time stays hidden until SetRaceTimeVisible or the menu's Show Race Time item shows
    // it.
    LblFrontRaceTime->hide();
    LblLinkError = stateLabel(this, QStringLiteral("LblLinkError"), QString(), 12);
    LblLinkError->setWordWrap(true);
    paint(LblLinkError, QColor(0xB0, 0, 0), Qt::white);
    // showFailure shows the band. ShowAnswered, ShowLinkWorking, HideResultPanel and a successful
    // results read each hide it, but only when it holds their own kind of failure.
    LblLinkError->hide();
    layout.addStretch(1);
    layout.addWidget(LblTitle);
    layout.addWidget(LblRace);
    layout.addWidget(LblRaceState);
    layout.addWidget(LblFrontRaceTime);
    layout.addWidget(LblLinkError);
    // the banner and the picture of the developer-menu gesture
    HTMLStaticText1->installEventFilter(this);
    Image1->installEventFilter(this);
}

// Items wired to toggled (Show Results, Show Results Options, Show Race Time) act directly on the
// new check state. Items wired to triggered ask a question and set the settings, and
// SetPopUpMenuOptions then resets every check mark from those settings. Most changes end in
// MakePermanent, which asks whether to write the change to the configuration file.
void TSoMain::buildDeveloperMenu()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // The 44 px item height and side padding make each item finger-sized; the EventSignOn submenu
    // copies this style sheet.
    PopupMenu1->setStyleSheet(QStringLiteral("QMenu::item { min-height: 44px; padding: 0 24px; }"));
    popupShowResults = option(*PopupMenu1, "popupShowResults", QStringLiteral("Show Results"));
    // Switching on reads and shows results at once through ShowDayResults(false), and switching
    // off hides the panel. The options item is enabled only while results are on, a rule
    // SetPopUpMenuOptions keeps too.
    connect(popupShowResults, &QAction::toggled, this, [this](bool on) {
        LogMsg(QStringLiteral("PopUpMenu Change: Item Name is Show Results, and is currently ") + (on ? " IS checked" : " is NOT checked"), 1);
        ShowDayResultsOn = on;
        popupShowResultsOptions->setEnabled(on);
        if (on)
            ShowDayResults(false);
        else
            HideResultPanel();
        // The question comes after the change is already applied, so NO keeps the change in memory
        // only.
        MakePermanent(QStringLiteral("ShowDayResults"), on);
    });
    popupShowResultsOptions = option(*PopupMenu1, "popupShowResultsOptions", QStringLiteral("Show Results Options"));
    connect(popupShowResultsOptions, &QAction::toggled, this, [this](bool on) {
        LogMsg(QStringLiteral("PopUpMenu Change: Item Name is Show Results Options, and is currently ") + (on ? " IS checked" : " is NOT checked"), 1);
        ShowDayResultsOptionsOn = on;
        // The bottom row with the event list, Refresh and paging shows or hides at once.
        // ShowResultPanel applies the same flag each time the panel is shown.
        PnlResultsBottom->setVisible(on);
        MakePermanent(QStringLiteral("ShowDayResultsOptions"), on);
    });
    PopUpShowCrewName = option(*PopupMenu1, "PopUpShowCrewName", QStringLiteral("Show Crew Name under Race List"));
    connect(PopUpShowCrewName, &QAction::triggered, this, [this] {
        SetPopUpMenuOptions();   // the check mark follows the answer, not the tap
        // ShowCrew takes the YES or NO answer itself, not the opposite of the old check mark.
        // crewNameOptionChanged then lets listeners redraw the race list.
        Settings.ShowCrew = ConfirmYesNoDlg(QStringLiteral("Show crew name under Race List?"), this);
        LogMsg(QStringLiteral("PopUpMenu Change: Item Name is Show Crew Name under Race List, and is currently ")
                   + (Settings.ShowCrew ? " IS checked" : " is NOT checked"),
               1);
        SetPopUpMenuOptions();
        Q_EMIT crewNameOptionChanged();
        MakePermanent(QStringLiteral("ShowCrew"), Settings.ShowCrew);
    });
    PopUpShowRaceTime = option(*PopupMenu1, "PopUpShowRaceTime", QStringLiteral("Show Race Time"));
    // Only the label's visibility changes here; its text is set by ShowRaceTime or
    // SetRaceTimeVisible.
    connect(PopUpShowRaceTime, &QAction::toggled, this, [this](bool on) { LblFrontRaceTime->setVisible(on); });
    connect(PopupMenu1->addAction(QStringLiteral("Force Open SignOn Window")), &QAction::triggered, this,
            [this] { Q_EMIT signOnRequested(); });
    connect(PopupMenu1->addAction(QStringLiteral("Copy Logs to server")), &QAction::triggered, this, [this] {
        // YES passes 0 and copies today's log only; NO passes 7 and copies the last 7 days.
        const bool todayOnly = ConfirmYesNoDlg(QStringLiteral("Copy log for today only (YES)? (last 7 days = NO)"), this);
        Log().CopyLogsToServer(todayOnly ? 0 : 7, true);
    });
    // Options that change how helms sign on: each asks first, as a wrong choice stops sign-on working.
    auto guarded = [this] {
        // Returns true only on YES. Every guarded item returns before changing anything on NO.
        return ConfirmYesNoDlg(QStringLiteral("This will make changes to the system, do not continue unless you are sure you want to do this!<b> Press YES to continue, press NO to exit!</b>"),
                               this);
    };
    QMenu* eventMenu = PopupMenu1->addMenu(QStringLiteral("EventSignOn..."));
    eventMenu->setStyleSheet(PopupMenu1->styleSheet());
    PopUpUseDatabasePresets = option(*eventMenu, "PopUpUseDatabasePresets", QStringLiteral("Use Database Presets"));
    PopUpAlwaysEventSignOn = option(*eventMenu, "PopUpAlwaysEventSignOn", QStringLiteral("Always use Event SignOn"));
    PopUpUseRaceSignOn = option(*eventMenu, "PopUpUseRaceSignOn", QStringLiteral("Always Require SignOn for EACH race"));
    connect(PopUpUseDatabasePresets, &QAction::triggered, this, [this, guarded] {
        SetPopUpMenuOptions();   // the check mark follows the outcome, not the tap
        if (!guarded())
            return;
        const bool fromDb = ConfirmYesNoDlg(QStringLiteral("Use database to set Event SignOn status?"), this);
        // This is asked only when the database is not used. YES to requiring sign-in for every
        // race gives allRaces false and NO gives true, matching the two items below: Always Event
        // SignOn passes (false, true) and Always Require SignOn for each race passes (false,
        // false). With the database, allRaces is false.
        const bool all = fromDb ? false : !ConfirmYesNoDlg(QStringLiteral("Require SignIn for every race?"), this);
        SetEventSignOnOptions(fromDb, all);
    });
    connect(PopUpAlwaysEventSignOn, &QAction::triggered, this, [this, guarded] {
        // The tap has already toggled this item's check mark; resetting it first means a NO leaves
        // the marks matching the settings.
        SetPopUpMenuOptions();
        if (guarded())
            SetEventSignOnOptions(false, true);
    });
    connect(PopUpUseRaceSignOn, &QAction::triggered, this, [this, guarded] {
        SetPopUpMenuOptions();
        if (guarded())
            SetEventSignOnOptions(false, false);
    });
    // In a menu text, "&&" shows as one ampersand rather than marking a shortcut.
    PopUpShowPrintSaveRaceListButtons = option(*PopupMenu1, "PopUpShowPrintSaveRaceListButtons", QStringLiteral("Show Print && Save RaceList Buttons"));
    connect(PopUpShowPrintSaveRaceListButtons, &QAction::triggered, this, [this] {
        // Called before the question to undo the tap's own toggle, and again after it to show the
        // answer.
        SetPopUpMenuOptions();
        Settings.ShowPrintSaveButtons = ConfirmYesNoDlg(QStringLiteral("Show the RaceList Print and Save buttons?"), this);
        SetPopUpMenuOptions();
        MakePermanent(QStringLiteral("ShowPrintSaveButtons"), Settings.ShowPrintSaveButtons);
    });
    PopUpCheckClassCanRace = option(*PopupMenu1, "PopUpCheckClassCanRace", QStringLiteral("Check Class is Eligible for Race"));
    connect(PopUpCheckClassCanRace, &QAction::triggered, this, [this, guarded] {
        SetPopUpMenuOptions();
        if (!guarded())
            return;
        // Unlike the crew-name item, this question only comes after the guard's YES.
        Settings.CheckClassCanRace = ConfirmYesNoDlg(QStringLiteral("Check each boat is eleigible for the race during SignOn?"), this);
        SetPopUpMenuOptions();
        MakePermanent(QStringLiteral("CheckClassCanRace"), Settings.CheckClassCanRace);
    });
    PopUpSetAsMaster = option(*PopupMenu1, "PopUpSetAsMaster", QStringLiteral("Set as Master (uncheck: Slave)"));
    // Here the check mark is set straight from the answer, without SetPopUpMenuOptions.
    // Settings.SignOnSlave and Link.SignOnSlave both take the opposite of the answer, so the
    // running link changes at once. The stored key is SignOnSlave, so YES writes false.
    connect(PopUpSetAsMaster, &QAction::triggered, this, [this] {
        const bool master = ConfirmYesNoDlg(
            QStringLiteral("<P>If using only ONE SignOn pc, set it as MASTER. <br />  If using <u>more than one SignOn pc</u> then only ONE should be set as master, other(s) set as Slave </P><HR /> to set as a MASTER click YES, to set as Slave click NO <br />"),
            this);
        PopUpSetAsMaster->setChecked(master);
        Settings.SignOnSlave = !master;
        Link.SignOnSlave = !master;
        MakePermanent(QStringLiteral("SignOnSlave"), !master);
    });
    connect(PopupMenu1->addAction(QStringLiteral("Set Poll Message Time")), &QAction::triggered, this, [this] {
        const bool fast = ConfirmYesNoDlg(QStringLiteral("YES = Fast Message-Polling-Time (1/2 sec), NO = Slow (1 secs)"), this);
        // Passes 500 ms or 1000 ms to the link's message-poll timer. The choice is not stored and
        // lasts only while the program runs.
        Link.setPollMsgTimer_Delay(fast ? 500 : 1000);
    });
    connect(PopupMenu1->addAction(QStringLiteral("Force App. Shutdown - DO NOT DO THIS!")), &QAction::triggered, this, [this] {
        // Clearing fCanShutDown sends the close through FormCloseQuery's question to the user.
        fCanShutDown = false;
        Close();
    });
}

// Builds the bottom row: training registration, the hidden Next Picture button, help, then a
// stretch that pushes Exit to the right. Exit calls Close, so it also passes through
// FormCloseQuery.
void TSoMain::buildButtonsPanel(QBoxLayout& layout)
{
    BtnExit = new platform::TButton(QStringLiteral("Exit"), this);
    BtnExit->setObjectName(QStringLiteral("BtnExit"));
    BtnExit->setMinimumSize(140, 48);   // a finger's size
    BtnExit->OnClick = [this](QObject*) { Close(); };
    HomeBtn_Help = new platform::TButton(QStringLiteral("HELP"), this);
    HomeBtn_Help->setObjectName(QStringLiteral("HomeBtn_Help"));
    HomeBtn_Help->setMinimumSize(140, 48);
    HomeBtn_Help->OnClick = [](QObject*) { ShowHelp(3); };
    sbChangeImage = new platform::TButton(QStringLiteral("Next Picture"), this);
    sbChangeImage->setObjectName(QStringLiteral("sbChangeImage"));
    sbChangeImage->setMinimumSize(140, 48);
    sbChangeImage->OnClick = [this](QObject*) { sbChangeImageClick(); };
    // Next Picture stays hidden until SetPictureOptions turns rotation on with at least one
    // picture.
    sbChangeImage->hide();
    ASTBtnRegistration = new platform::TButton(QStringLiteral("Training Registration"), this);
    ASTBtnRegistration->setObjectName(QStringLiteral("ASTBtnRegistration"));
    ASTBtnRegistration->setToolTip(QStringLiteral("Register your Attendance"));
    ASTBtnRegistration->setMinimumSize(220, 48);
    ASTBtnRegistration->OnClick = [this](QObject*) { Q_EMIT registrationRequested(); };
    auto* row = new QHBoxLayout();
    row->addWidget(ASTBtnRegistration);
    row->addWidget(sbChangeImage);
    row->addWidget(HomeBtn_Help);
    row->addStretch(1);
    row->addWidget(BtnExit);
    layout.addLayout(row);
}

// SetFrontPageStatus shows the button again whenever race control is off-line.
void TSoMain::HideTrainingButton() { ASTBtnRegistration->hide(); }

// Builds the white results panel, hidden at first. It holds a title, a read-only table whose race
// headers sort on click, and a bottom row with the event list, Refresh, the Show by buttons and
// paging.
void TSoMain::buildResultsPanel()
{
    PnlResults = new QWidget(this);
    PnlResults->setObjectName(QStringLiteral("PnlResults"));
    PnlResults->setAutoFillBackground(true);
    QPalette p = PnlResults->palette();
    p.setColor(QPalette::Window, Qt::white);
    p.setColor(QPalette::WindowText, Qt::black);
    PnlResults->setPalette(p);
    auto* v = new QVBoxLayout(PnlResults);
    auto* title = new QLabel(QStringLiteral("Today's Event Results (on the  water positions)"), PnlResults);
    title->setObjectName(QStringLiteral("lblResultsTitle"));
    QFont f = title->font();
    f.setPointSize(14);
    f.setBold(true);
    title->setFont(f);
    v->addWidget(title);
    ACGResults = new QTableWidget(PnlResults);
    ACGResults->setObjectName(QStringLiteral("ACGResults"));
    ACGResults->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // read from a step away: 16 px text in rows that fit it; a tap selects nothing (a selected
    // column's header would turn bold like a race with results)
    QFont text = ACGResults->font();
    text.setPixelSize(kResultsTextPixels);
    ACGResults->setFont(text);
    ACGResults->horizontalHeader()->setFont(text);
    ACGResults->verticalHeader()->hide();
    ACGResults->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Each row is a fixed height of one text line plus 10 px. ResultsVisibleRows divides the
    // viewport height by this height to size a page.
    ACGResults->verticalHeader()->setDefaultSectionSize(QFontMetrics(text).lineSpacing() + 10);
    ACGResults->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);   // the scroll bar counts rows
    ACGResults->setSelectionMode(QAbstractItemView::NoSelection);
    ACGResults->setFocusPolicy(Qt::NoFocus);
    // With no selection and no highlighting, header fonts change only through fillResultsGrid's
    // bold for races that have results.
    ACGResults->horizontalHeader()->setHighlightSections(false);
    ACGResults->horizontalHeader()->setMinimumHeight(44);
    ACGResults->horizontalHeader()->setSectionsClickable(true);
    platform::SetTouchScrollBars(*ACGResults);
    // A header click gives its column. ACGResultsClickSort ignores the first three columns and any
    // race without results.
    connect(ACGResults->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { ACGResultsClickSort(column); });
    v->addWidget(ACGResults, 1);
    PnlResultsBottom = new QWidget(PnlResults);
    PnlResultsBottom->setObjectName(QStringLiteral("PnlResultsBottom"));
    auto* h = new QHBoxLayout(PnlResultsBottom);
    cbEvents = new QComboBox(PnlResultsBottom);
    cbEvents->setObjectName(QStringLiteral("cbEvents"));
    cbEvents->setMinimumSize(220, 44);
    btnRefresh = new platform::TButton(QStringLiteral("Refresh"), PnlResultsBottom);
    btnRefresh->setObjectName(QStringLiteral("btnRefresh"));
    btnRefresh->setMinimumSize(110, 44);
    btnRefresh->OnClick = [this](QObject*) { btnRefreshClick(); };
    auto* group = new QGroupBox(QStringLiteral("Show by:"), PnlResultsBottom);
    auto* gh = new QHBoxLayout(group);
    rbPosition = new QRadioButton(QStringLiteral("Position"), group);
    rbFlight = new QRadioButton(QStringLiteral("Flight"), group);
    rbFlightClass = new QRadioButton(QStringLiteral("Flight:Class"), group);
    rbPosition->setObjectName(QStringLiteral("rbPosition"));
    rbFlight->setObjectName(QStringLiteral("rbFlight"));
    rbFlightClass->setObjectName(QStringLiteral("rbFlightClass"));
    for (QRadioButton* rb : {rbPosition, rbFlight, rbFlightClass}) {
        rb->setMinimumHeight(44);
        // a finger's indicator beside the whole text
        rb->setStyleSheet(QStringLiteral("QRadioButton::indicator { width:%1px; height:%1px; }").arg(platform::TouchIndicatorSize));
        // The minimum width is the text's width, plus the enlarged indicator, plus 16 px of
        // spacing.
        rb->setMinimumWidth(rb->fontMetrics().horizontalAdvance(rb->text()) + platform::TouchIndicatorSize + 16);
        gh->addWidget(rb);
        // clicked fires only on a tap, not on setChecked, so btnRefreshClick's reset to Position
        // does not trigger an extra sort.
        connect(rb, &QRadioButton::clicked, this, [this] { SortResults(); });
    }
    // Position is the default order, and SortResults also uses it when neither of the other
    // buttons is checked.
    rbPosition->setChecked(true);
    btnPrevPage = new platform::TButton(QStringLiteral("<< Prev. Page"), PnlResultsBottom);
    btnNextPage = new platform::TButton(QStringLiteral("Next Page >>"), PnlResultsBottom);
    btnPrevPage->setObjectName(QStringLiteral("btnPrevPage"));
    btnNextPage->setObjectName(QStringLiteral("btnNextPage"));
    btnPrevPage->setMinimumSize(130, 44);
    btnNextPage->setMinimumSize(130, 44);
    btnPrevPage->OnClick = [this](QObject*) { btnPrevPageClick(); };
    btnNextPage->OnClick = [this](QObject*) { btnNextPageClick(); };
    // activated fires only when the user picks an event. setCurrentIndex calls in ShowDayResults
    // and AddEventToResultsCombo therefore do not reread results.
    connect(cbEvents, &QComboBox::activated, this, [this] {
        LogMsg(">> User: ShowResults for " + cbEvents->currentText(), 3);
        ShowDayResults(false);
        LogMsg(">> User: ShowResults for " + cbEvents->currentText() + " DONE!", 3);
    });
    h->addWidget(cbEvents);
    h->addWidget(btnRefresh);
    h->addWidget(group);
    h->addStretch(1);
    h->addWidget(btnPrevPage);
    h->addWidget(btnNextPage);
    v->addWidget(PnlResultsBottom);
    // The panel stays hidden until GenerateDayResults reads results and calls ShowResultPanel.
    PnlResults->hide();
}

// Stores the rotation settings and picks the first picture. Without rotation, or with no pictures,
// picture 1 is used and Next Picture is hidden. Otherwise the number is a random value from 0 to
// 99, taken modulo numPics, plus 1: with numPics 3, a draw of 57 gives 57 % 3 + 1 = 1, always
// within 1..numPics. update() repaints the background.
void TSoMain::SetPictureOptions(bool rotate, int numPics)
{
    RotatePictures = rotate;
    NumPics = numPics;
    if (!rotate || numPics < 1) {
        sbChangeImage->hide();
        fBgndImageNum = 1;
    } else {
        fBgndImageNum = static_cast<int>(QRandomGenerator::global()->bounded(100)) % numPics + 1;
        sbChangeImage->show();
    }
    update();
}

void TSoMain::sbChangeImageClick()
{
    if (!RotatePictures || NumPics < 1)
        return;
    // Steps through 1..NumPics and wraps: with NumPics 3 the pictures go 1, 2, 3, 1. A number
    // outside that range restarts at 1.
    fBgndImageNum = fBgndImageNum < 1 || fBgndImageNum >= NumPics ? 1 : fBgndImageNum + 1;
    update();
}

// Returns picture n, scaled to cover the whole size while keeping its aspect ratio, so part of it
// may be cut off. If images/FrontN.jpg under AppDir is missing or cannot be read, a lake scene is
// drawn instead.
QPixmap TSoMain::FrontPicture(int n, const QSize& size)
{
    const QString file = AppDir() + QStringLiteral("/images/Front") + QString::number(n) + QStringLiteral(".jpg");
    if (QFile::exists(file)) {
        QPixmap p(file);
        if (!p.isNull())
            return p.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    }
    // a lake at dusk, midday or morning, with dinghies under sail
    QPixmap pm(size);
    const int w = size.width(), h = size.height();
    // Pictures 1, 4, 7 use the first scene, 2, 5, 8 the second, and 3, 6, 9 the third.
    const int scene = (n - 1) % 3;
    const QColor skyTop[] = {QColor(0x1F, 0x3A, 0x5F), QColor(0x2E, 0x6F, 0xB5), QColor(0x3B, 0x4F, 0x7A)};
    const QColor skyLow[] = {QColor(0xC9, 0x7B, 0x4A), QColor(0x9F, 0xC9, 0xEB), QColor(0xD8, 0xA8, 0x9B)};
    const QColor water[] = {QColor(0x15, 0x2A, 0x45), QColor(0x1D, 0x4E, 0x80), QColor(0x24, 0x3A, 0x5C)};
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The sky covers the top 62% of the height and the lake fills the rest.
    QLinearGradient sky(0, 0, 0, h * 0.62);
    sky.setColorAt(0, skyTop[scene]);
    sky.setColorAt(1, skyLow[scene]);
    p.fillRect(QRectF(0, 0, w, h * 0.62), sky);
    // hills on the far shore
    QPainterPath hills;
    hills.moveTo(0, h * 0.62);
    // A point is placed every eighth of the width. The sine, shifted by the scene number, puts the
    // far shore between 47% and 57% of the height.
    for (int x = 0; x <= w; x += w / 8)
        hills.lineTo(x, h * (0.52 + 0.05 * std::sin(x * 0.011 + scene)));
    hills.lineTo(w, h * 0.62);
    hills.closeSubpath();
    // darker(100 + 20 * scene) leaves scene 0's hills at their base colour and darkens the later
    // scenes more.
    p.fillPath(hills, QColor(0x2C, 0x45, 0x3A).darker(100 + 20 * scene));
    QLinearGradient lake(0, h * 0.62, 0, h);
    lake.setColorAt(0, water[scene].lighter(130));
    lake.setColorAt(1, water[scene]);
    p.fillRect(QRectF(0, h * 0.62, w, h * 0.38), lake);
    // dinghies: hull and two sails each
    const double xs[] = {0.18, 0.42, 0.63, 0.82};
    for (int i = 0; i < 4; ++i) {
        // Lower boats are drawn larger: y runs from 66% to 84% of the height, and size s from 10%
        // to 16%. The scene shifts which x slot and jib colour each boat takes, so each scene
        // shows a different fleet.
        const double x = w * xs[(i + scene) % 4], y = h * (0.66 + 0.06 * i), s = h * (0.10 + 0.02 * i);
        QPainterPath hull;
        hull.moveTo(x - s * 0.45, y);
        hull.lineTo(x + s * 0.45, y);
        hull.lineTo(x + s * 0.30, y + s * 0.12);
        hull.lineTo(x - s * 0.35, y + s * 0.12);
        hull.closeSubpath();
        p.fillPath(hull, QColor(0xF2, 0xF2, 0xF2));
        QPainterPath main;
        main.moveTo(x - s * 0.02, y - s * 0.02);
        main.lineTo(x - s * 0.02, y - s);
        main.lineTo(x - s * 0.40, y - s * 0.04);
        main.closeSubpath();
        p.fillPath(main, QColor(0xFA, 0xFA, 0xF5));
        QPainterPath jib;
        jib.moveTo(x + s * 0.03, y - s * 0.05);
        jib.lineTo(x + s * 0.03, y - s * 0.78);
        jib.lineTo(x + s * 0.32, y - s * 0.06);
        jib.closeSubpath();
        const QColor jibColours[] = {QColor(0xE0, 0x3C, 0x31), QColor(0xF2, 0xC1, 0x2E), QColor(0x3C, 0x9D, 0x5A),
                                     QColor(0xE8, 0x7A, 0x2C)};
        p.fillPath(jib, jibColours[(i + scene) % 4]);
    }
    // a dark band behind the texts keeps them readable on any picture
    p.fillRect(QRectF(0, h * 0.25, w, h * 0.35), QColor(0, 0, 0, 110));
    return pm;
}

// Draws the burgee on a transparent pixmap so the window picture shows around it. It has a 3 px
// staff at 12% of the width and a white triangle reaching 92% of the width. A red band between 32%
// and 44% of the height is clipped to the triangle, so it stays off the staff.
QPixmap TSoMain::BurgeePicture(const QSize& size)
{
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = size.width(), h = size.height();
    // the staff, and the pennant flying from it: white with a red band
    p.fillRect(QRectF(w * 0.12, h * 0.08, 3, h * 0.84), QColor(0xE8, 0xE8, 0xE8));
    QPainterPath pennant;
    pennant.moveTo(w * 0.12 + 3, h * 0.12);
    pennant.lineTo(w * 0.92, h * 0.38);
    pennant.lineTo(w * 0.12 + 3, h * 0.64);
    pennant.closeSubpath();
    p.fillPath(pennant, Qt::white);
    p.setClipPath(pennant);
    p.fillRect(QRectF(0, h * 0.32, w, h * 0.12), QColor(0xC0, 0x10, 0x10));
    return pm;
}

// Makes the background with FrontPicture on every paint, at the window's current size, and draws
// it before TForm's own painting.
void TSoMain::paintEvent(QPaintEvent* e)
{
    QPainter p(this);
    p.drawPixmap(0, 0, FrontPicture(fBgndImageNum, size()));
    TForm::paintEvent(e);
}

// Opens the menu only when BannerClicks has reached 2 before this press on the picture. The count
// resets on every picture press, so a stray press starts the gesture over. The stored code must
// then be set and be typed exactly. Returns true once access is granted, even when exec is false;
// in that case the marks are reset but the menu is not shown.
bool TSoMain::Image1Click(bool exec)
{
    const bool gesture = BannerClicks >= 2;
    BannerClicks = 0;
    if (!gesture)
        return false;
    // The menu can stop this station's answers to race control: only those who know the code open it.
    // read from the configuration file each time
    QString code;
    Settings.IniReadString(QStringLiteral("Installation"), QStringLiteral("DeveloperAccessCode"), QString(), code);
    // Spaces around the stored code are dropped, but the typed text is compared exactly as
    // entered.
    code = code.trimmed();
    // A missing or empty key keeps the menu closed rather than accepting an empty code.
    if (code.isEmpty()) {
        ShowMsg(QStringLiteral("The developer menu is not set up: the access code (DeveloperAccessCode) is missing from the configuration file"));
        return false;
    }
    QString typed;
    if (!platform::InputQuery(QStringLiteral("Access code"), QStringLiteral("Please enter the access code"), typed, true))
        return false;
    if (typed != code) {
        LogMsg(QStringLiteral("Developer Popup Menu: wrong access code"), 1);
        ShowMsg(QStringLiteral("Wrong access code"));
        return false;
    }
    LogMsg("Developer Popup Menu opened at " + QTime::currentTime().toString(QStringLiteral("HH:mm:ss")) + " on "
               + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")),
           1);
    // The marks are reset from the current settings before the menu shows.
    SetPopUpMenuOptions();
    // at (900, 100) of the window, beside the picture; kept on the screen
    if (exec)
        PopupMenu1->popup(mapToGlobal(QPoint(900, 100)));
    return true;
}

// Sets every check mark and enabled state from Settings and Link. Only the two items with toggled
// handlers that have side effects are signal-blocked; otherwise setChecked would run them,
// rereading results and asking to save. Show Race Time's handler just reapplies the label's
// current visibility, and triggered items do not fire on setChecked. The two sign-on mode items
// mirror EventSignInAllRaces and are disabled while the database sets the mode.
void TSoMain::SetPopUpMenuOptions()
{
    const QSignalBlocker b1(popupShowResults), b2(popupShowResultsOptions);
    popupShowResults->setChecked(ShowDayResultsOn);
    popupShowResultsOptions->setChecked(ShowDayResultsOptionsOn);
    popupShowResultsOptions->setEnabled(ShowDayResultsOn);
    PopUpShowRaceTime->setChecked(!LblFrontRaceTime->isHidden());
    PopUpSetAsMaster->setChecked(!Link.SignOnSlave);
    PopUpUseDatabasePresets->setChecked(Settings.EventSignInGetFromDb);
    PopUpAlwaysEventSignOn->setChecked(Settings.EventSignInAllRaces);
    PopUpUseRaceSignOn->setChecked(!Settings.EventSignInAllRaces);
    PopUpAlwaysEventSignOn->setEnabled(!Settings.EventSignInGetFromDb);
    PopUpUseRaceSignOn->setEnabled(!Settings.EventSignInGetFromDb);
    PopUpShowPrintSaveRaceListButtons->setChecked(Settings.ShowPrintSaveButtons);
    PopUpCheckClassCanRace->setChecked(Settings.CheckClassCanRace);
    PopUpShowCrewName->setChecked(Settings.ShowCrew);
}

// Sets both flags in memory, logs them, refreshes the marks, then asks once whether to write both
// keys. The writes are joined by &&, so if the first fails the second is not tried. On any failure
// the change is reported as holding only until the program closes.
void TSoMain::SetEventSignOnOptions(bool fromDb, bool allRaces)
{
    Settings.EventSignInGetFromDb = fromDb;
    Settings.EventSignInAllRaces = allRaces;
    LogMsg(QStringLiteral("PopUpMenu Change: EventSignInGetFromDb ") + (fromDb ? "IS" : "is NOT") + " set, EventSignInAllRaces "
               + (allRaces ? "IS" : "is NOT") + " set",
           1);
    SetPopUpMenuOptions();
    if (ConfirmYesNoDlg(QStringLiteral("Make this change permanent?"), this)) {
        const bool ok = Settings.IniWriteBool(QStringLiteral("Installation"), QStringLiteral("EventSignInGetFromDb"), fromDb)
                        && Settings.IniWriteBool(QStringLiteral("Installation"), QStringLiteral("EventSignInAllRaces"), allRaces);
        if (!ok)
            platform::ShowMessage(QStringLiteral("The change could not be written to Ploverconfig.ini: it holds until Plover closes"));
    }
}

// Asks, then writes one boolean key under Installation. Returns false on NO or on a failed write.
// The caller has already applied the value, so in both cases it lasts only while the program runs;
// only a failed write is logged and reported.
bool TSoMain::MakePermanent(const QString& key, bool value)
{
    if (!ConfirmYesNoDlg(QStringLiteral("Make this change permanent?"), this))
        return false;
    if (Settings.IniWriteBool(QStringLiteral("Installation"), key, value))
        return true;
    LogMsg("*** " + key + " not written to Ploverconfig.ini", 0);
    platform::ShowMessage("The change of " + key + " could not be written to Ploverconfig.ini: it holds until Plover closes");
    return false;
}

// Banner presses and double-clicks go to BannerClick, and picture presses go to Image1Click. No
// event is held back here; the result is left to TForm::eventFilter.
bool TSoMain::eventFilter(QObject* watched, QEvent* event)
{
    // a double click counts as a second click (its second press arrives as a double-click event)
    const bool press = event->type() == QEvent::MouseButtonPress;
    if (watched == HTMLStaticText1 && (press || event->type() == QEvent::MouseButtonDblClick))
        BannerClick();
    else if (watched == Image1 && press)
        Image1Click();
    return TForm::eventFilter(watched, event);
}

// Hides the panel and gives the spare space back to the stretches. The band is hidden only when it
// holds a results failure; a link failure stays shown.
void TSoMain::HideResultPanel()
{
    PnlResults->hide();
    giveResultsTheRoom(false);
    if (std::exchange(resultsFailureShown_, false))
        LblLinkError->hide();   // told of results no longer shown
}

// The options row follows its menu setting each time the panel is shown, and raise puts the panel
// above any sibling it overlaps.
void TSoMain::ShowResultPanel()
{
    PnlResultsBottom->setVisible(ShowDayResultsOptionsOn);
    PnlResults->show();
    PnlResults->raise();
    giveResultsTheRoom(true);
}

// Relies on the constructor's layout order: the item just before LblTitle is buildTitlePanel's
// stretch of 1, and the item just after PnlResults is the constructor's stretch of 2. Showing
// results sets both to 0, so PnlResults' stretch of 6 takes the space; hiding restores 1 and 2.
// The static_cast holds because the constructor gives this window a QVBoxLayout.
void TSoMain::giveResultsTheRoom(bool shown)
{
    // the space above and below the titles goes to the results while they show
    auto* box = static_cast<QBoxLayout*>(layout());
    box->setStretch(box->indexOf(LblTitle) - 1, shown ? 0 : 1);
    box->setStretch(box->indexOf(PnlResults) + 1, shown ? 0 : 2);
}

int TSoMain::ResultsVisibleRows() const
{
    // Uses the first row's height, or the default section size when the table is empty, and never
    // less than 1, so the division below never divides by zero. For example, a 300 px viewport
    // with 31 px rows gives 9 rows, and the result is never below 1.
    const int row = std::max(1, ACGResults->rowCount() > 0 ? ACGResults->rowHeight(0)
                                                           : ACGResults->verticalHeader()->defaultSectionSize());
    return std::max(1, ACGResults->viewport()->height() / row);
}

// the scroll bar counts rows (at its end the last row is drawn at the bottom, the top row then
// partly hidden above)
int TSoMain::ResultsTopRow() const { return ACGResults->verticalScrollBar()->value(); }

// Moves down one page. When the next page would start at or past the last row, it moves to rows
// minus shown so the last page fills the view: with top 9, shown 9 and rows 15, 18 is not below
// 15, so the value becomes 6. An empty table gives 0.
void TSoMain::btnNextPageClick()
{
    const int top = ResultsTopRow(), shown = ResultsVisibleRows(), rows = ACGResults->rowCount();
    ACGResults->verticalScrollBar()->setValue(top + shown < rows ? top + shown : std::max(0, rows - shown));
}

// Moves up one page, never past row 0: top 5 with 9 rows shown goes to 0. At the top, nothing
// happens.
void TSoMain::btnPrevPageClick()
{
    const int top = ResultsTopRow();
    if (top > 0)
        ACGResults->verticalScrollBar()->setValue(std::max(0, top - ResultsVisibleRows()));
}

// Adds the event only if it is not already listed, and selects it either way; empty names are
// ignored. Selecting it here does not reread results.
void TSoMain::AddEventToResultsCombo(const QString& event)
{
    if (event.isEmpty())
        return;
    int i = cbEvents->findText(event);
    if (i < 0) {
        cbEvents->addItem(event);
        i = cbEvents->count() - 1;
    }
    cbEvents->setCurrentIndex(i);
}

// With results switched off, this hides the panel and stops. Otherwise the event list is read only
// when the combo is empty, and the last event read is selected. A failed read shows in the band
// and leaves the list empty, so the next call tries again. With fromLink, CurrentEvent is selected
// if it is listed, else the first event. Today's results are then read.
void TSoMain::ShowDayResults(bool fromLink)
{
    if (!ShowDayResultsOn) {
        HideResultPanel();
        return;
    }
    const QDate today = QDate::currentDate();
    if (cbEvents->count() == 0) {
        QStringList events;
        platform::DbError error;
        if (Session.WithRetries([&](platform::Connection& c) { events = DayResultEvents(c, today); }, ResultsDb, &error)) {
            cbEvents->addItems(events);
        } else {
            LogMsg("*** Day results: events not read: " + Session.FailureText(), 0);
            showFailure(QStringLiteral("Day results not read: ") + HelmFailureText(error), false);
        }
        if (cbEvents->count() > 0)
            cbEvents->setCurrentIndex(cbEvents->count() - 1);
    }
    if (fromLink) {
        const int i = cbEvents->findText(CurrentEvent);
        if (i >= 0)
            cbEvents->setCurrentIndex(i);
        else if (cbEvents->count() > 0)
            cbEvents->setCurrentIndex(0);
    }
    GenerateDayResults(today);
}

// Returns false without reading when no event is selected or results are off. A failed read logs,
// shows the band and keeps the previous Results and table. On success Results is replaced and any
// results failure in the band is cleared. Each notFound entry is shown as a message, and the panel
// is then shown, sorted, filled and scrolled to the top.
bool TSoMain::GenerateDayResults(const QDate& date)
{
    const QString event = cbEvents->currentText();
    if (event.isEmpty())
        return false;
    if (!ShowDayResultsOn) {
        HideResultPanel();
        return false;
    }
    TDayResults read;
    platform::DbError error;
    if (!Session.WithRetries([&](platform::Connection& c) { read = LoadDayResults(c, event, date); }, ResultsDb, &error)) {
        LogMsg("*** Day results not read: " + Session.FailureText(), 0);
        showFailure(QStringLiteral("Day results not read: ") + HelmFailureText(error), false);
        return false;
    }
    Results = std::move(read);
    if (std::exchange(resultsFailureShown_, false)) {
        LogMsg(QStringLiteral("Day results read again: ") + LblLinkError->text() + QStringLiteral(" taken away"), 1);
        LblLinkError->hide();
    }
    for (const QString& t : Results.notFound)
        ShowMsg(t);
    ShowResultPanel();
    SortResults();
    ACGResults->scrollToTop();   // what was read is shown from its first row
    return true;
}

void TSoMain::SortResults()
{
    // fRaceSortColumn is used only if it names a race that has a result; otherwise
    // Results.DefaultSortColumn() is used. The order comes from the radio buttons, and the table
    // is then rebuilt from Results.
    int c = fRaceSortColumn;
    if (c < 0 || c >= Results.races.size() || !Results.raceHasResult.value(c))
        c = Results.DefaultSortColumn();
    const TResultsOrder order = rbFlight->isChecked()        ? TResultsOrder::Flight
                                : rbFlightClass->isChecked() ? TResultsOrder::FlightClass
                                                             : TResultsOrder::Position;
    SortDayResults(Results, order, c);
    fillResultsGrid();
}

// Columns 0 to 2 are Flight, Class and Helm Name, so column 5 is race index 2. Clicks on those
// three columns, past the last race, or on a race with no result are ignored. A valid choice stays
// until Refresh resets it.
void TSoMain::ACGResultsClickSort(int column)
{
    const int race = column - 3;
    if (race < 0 || race >= Results.races.size() || !Results.raceHasResult.value(race))
        return;
    fRaceSortColumn = race;
    SortResults();
}

// Rebuilds the table from scratch: clear() drops both items and header labels, so the headers are
// set again each time. Rows take a background colour by flight 1 to 5, and white otherwise. Each
// race cell looks up that race's number in the row's cells and stays empty if it is not found. A
// cell flagged as a code is drawn in red, and columns are then sized to their contents.
void TSoMain::fillResultsGrid()
{
    static const QColor flightColours[] = {QColor(0xCF, 0xFF, 0xFF), QColor(0xFF, 0xFF, 0xCF), QColor(0xC0, 0xDC, 0xC0),
                                           QColor(0xFF, 0xCF, 0xFF), QColor(0xA6, 0xCB, 0xF0)};
    ACGResults->clear();
    ACGResults->setColumnCount(3 + Results.races.size());
    ACGResults->setRowCount(Results.rows.size());
    QStringList header{QStringLiteral("Flight"), QStringLiteral("Class"), QStringLiteral("Helm Name")};
    for (int r : Results.races)
        header << "Race " + QString::number(r);
    ACGResults->setHorizontalHeaderLabels(header);
    for (int c = 0; c < Results.races.size(); ++c) {
        QFont f = ACGResults->horizontalHeader()->font();
        f.setBold(Results.raceHasResult[c]);   // bold only when the race has a position or code
        ACGResults->horizontalHeaderItem(3 + c)->setFont(f);
    }
    for (int i = 0; i < Results.rows.size(); ++i) {
        const TDayResultRow& row = Results.rows[i];
        const QColor bg = row.flight >= 1 && row.flight <= 5 ? flightColours[row.flight - 1] : QColor(Qt::white);
        auto put = [&](int col, const QString& text, bool red) {
            auto* item = new QTableWidgetItem(text);
            item->setBackground(bg);
            item->setForeground(red ? QColor(0xC0, 0, 0) : QColor(Qt::black));
            ACGResults->setItem(i, col, item);
        };
        put(0, QString::number(row.flight), false);
        put(1, row.cls, false);
        put(2, row.helm, false);
        for (int c = 0; c < Results.races.size(); ++c) {
            const auto it = row.cells.find(Results.races[c]);
            put(3 + c, it == row.cells.end() ? QString() : it->text, it != row.cells.end() && it->code);
        }
    }
    ACGResults->resizeColumnsToContents();
}

void TSoMain::btnRefreshClick()
{
    // Resets to the default race column and Position order, then rereads today's results.
    fRaceSortColumn = -1;
    rbPosition->setChecked(true);
    // a read that failed is told in the band, not taken for an empty day
    if (GenerateDayResults(QDate::currentDate()) && Results.rows.size() < 2)
        platform::ShowMessage(QStringLiteral("No sailors found - likely the race has been scored & results published!"));
}

void TSoMain::SetRaceText(const QString& text) { LblRace->setText(text); }

// Colours this station's label from Tag: 0 is off-line, 1 to 8 on-line, 9 shut down, and any other
// value, negatives included, unknown. Race control counts as on-line for any PRO_State other than
// 0 or 9. The training button shows whenever race control is off-line. While race control is
// on-line, the button is hidden only if HideSessionTrainingButton is set.
void TSoMain::SetFrontPageStatus()
{
    if (Tag == 0) {
        paint(LblStatus, QColor(0xB0, 0, 0), Qt::white);
        LblStatus->setText(QStringLiteral("OFF-LINE"));
        LblStatus->setToolTip(QStringLiteral("VuduZu Davodid is NOT connected."));
    } else if (Tag >= 1 && Tag <= 8) {
        paint(LblStatus, QColor(0, 0x80, 0), Qt::white);
        LblStatus->setText(QStringLiteral("ON-LINE"));
        LblStatus->setToolTip(QStringLiteral("VuduZu Davodid IS connected OK!"));
    } else if (Tag == 9) {
        paint(LblStatus, QColor(0xB0, 0, 0), Qt::white);
        LblStatus->setText(QStringLiteral("Shut Down"));
        LblStatus->setToolTip(QStringLiteral("VuduZu Davodid is NOT running."));
    } else {
        paint(LblStatus, QColor(0xB0, 0, 0), Qt::white);
        LblStatus->setText(QStringLiteral("ACTIVE: Unknown status"));
        LblStatus->setToolTip(QStringLiteral("Oops: \"Houston, we have a problem!\": Unknown tag status!"));
    }
    const int pro = Link.PRO_State;
    if (pro != 0 && pro != 9) {
        paint(LblPROStatus, QColor(0, 0x80, 0), Qt::white);
        LblPROStatus->setText(QStringLiteral("ON-LINE"));
        LblPROStatus->setToolTip(QStringLiteral("PRO Race Control IS connected OK!"));
        if (HideSessionTrainingButton)
            ASTBtnRegistration->hide();
    } else {
        ASTBtnRegistration->show();
        paint(LblPROStatus, QColor(0xB0, 0, 0), Qt::white);
        LblPROStatus->setText(QStringLiteral("OFF-LINE"));
        LblPROStatus->setToolTip(QStringLiteral("PRO Race Control is NOT connected."));
    }
}

// Marks this station green as answering. The band is hidden only when it holds a link failure.
void TSoMain::ShowAnswered()
{
    paint(LblStatus, QColor(0, 0x80, 0), Qt::white);
    LblStatus->setText(QStringLiteral("Online"));
    if (std::exchange(linkFailureShown_, false))
        LblLinkError->hide();   // a failed read of the day results stays told until they are read
}

void TSoMain::ShowRaceState(int state, const QString& text)
{
    ShowRaceStateLabel(LblRaceState, state, text, Link.BoatStart);
}

void TSoMain::ShowRaceTime(int secs)
{
    if (LblFrontRaceTime->isVisible() || !LblFrontRaceTime->isHidden())
        LblFrontRaceTime->setText(SecsToTimeStr(secs));
}

// When the race time is shown, its text is set at once from Link.RaceSecs rather than waiting for
// the next ShowRaceTime.
void TSoMain::SetRaceTimeVisible(bool visible)
{
    LblFrontRaceTime->setVisible(visible);
    if (visible)
        LblFrontRaceTime->setText(SecsToTimeStr(Link.RaceSecs));
}

void TSoMain::ShowLinkError(const QString& text) { showFailure(QStringLiteral("Link to race control: ") + text, true); }

// One band serves both kinds of failure, and the newest text replaces any older one. Exactly one
// of the two flags is left set, so recovery of the other kind leaves this text shown.
void TSoMain::showFailure(const QString& text, bool ofLink)
{
    LblLinkError->setText(text);
    LblLinkError->show();
    linkFailureShown_ = ofLink;
    resultsFailureShown_ = !ofLink;
}

void TSoMain::ShowLinkWorking()
{
    // Returns silently unless a link failure is in the band; std::exchange clears the flag in both
    // cases.
    if (!std::exchange(linkFailureShown_, false))
        return;
    LogMsg(QStringLiteral("Link to race control works again: ") + LblLinkError->text() + QStringLiteral(" taken away"), 1);
    LblLinkError->hide();
}

// Does nothing while Tag is below 1. The status labels are refreshed before and after
// StartPolling. When the link's own Tag is 0, the race state is cleared and the startup poll state
// is set before polling starts.
void TSoMain::StartLink()
{
    if (Tag < 1)
        return;
    SetFrontPageStatus();
    if (Link.Tag == 0) {
        ShowRaceState(0, QString());
        Link.SetStartupPollState();
    }
    Link.StartPolling();
    SetFrontPageStatus();
}

void TSoMain::ShutDownByRaceControl()
{
    // Allowing the close lets FormCloseQuery skip the question and return the 15000 exit code.
    fCanShutDown = true;
    Close();
}

void TSoMain::ShutDownBySystem(const QString& why)
{
    // Only the first call acts: std::exchange sets stoppedBySystem_ and returns its old value, so
    // a repeated request returns at once. stoppedBySystem_ later makes the exit code 0 instead of
    // 15000.
    if (std::exchange(stoppedBySystem_, true))
        return;
    LogMsg(QStringLiteral("*** Plover asked to stop by the system (") + why
               + QStringLiteral("): closing without questions, as race control's shut-down does"),
           0);
    fCanShutDown = true;
    Close();
}

// With fCanShutDown set, the window closes without asking and calls CloseOtherWindows(true), with
// exit code 0 after a system stop and 15000 otherwise. Without it, the exit code is 0 and the user
// must confirm, and both answers are logged. CloseOtherWindows(false) can still refuse, which
// keeps the window open.
bool TSoMain::FormCloseQuery()
{
    if (fCanShutDown) {
        ExitCode = stoppedBySystem_ ? 0 : 15000;
        if (CloseOtherWindows)
            CloseOtherWindows(true);
        return true;
    }
    ExitCode = 0;
    const bool yes = ConfirmYesNoDlg(QStringLiteral("This will CLOSE the Vudu Zu Davodid.<br /><hr>You should NOT do this except at the end of the day.<hr><b> Are you SURE you want to continue ?\?</b>"),
                                     this);
    LogMsg(yes ? QStringLiteral("USER chose SHUTDOWN and confirmed! (not from PRO command)")
               : QStringLiteral("USER chose SHUTDOWN then CANCELLED it - continuing..."),
           0);
    if (!yes)
        return false;
    // every question is answered before the station says goodbye: a Cancel leaves it as it was
    if (CloseOtherWindows && !CloseOtherWindows(false)) {
        LogMsg(QStringLiteral("USER chose SHUTDOWN, then kept the sign-on window open - continuing..."), 0);
        return false;
    }
    return true;
}

// Runs at most once: closed_ stops a second pass, and a Tag below 1 skips it entirely. Status 9 is
// sent only if the link's database is connected. Polling then stops, the last 7 days of logs are
// copied and ClosePause(500) runs, all before status 0 is sent.
void TSoMain::FormClose()
{
    if (Tag < 1 || closed_)
        return;
    closed_ = true;
    if (Link.DB2.isConnected())
        Link.SetTxMsgRec(9);
    Link.StopPolling();
    LogMsg(QStringLiteral("MainForm is closing: Copying log file(s) to server"), 0);
    Log().CopyLogsToServer(7, false);
    ClosePause(500);
    Link.SetTxMsgRec(0);
    LogMsg(QStringLiteral("******** ShutDown ******** (sent SoStatus msgs = 9,0 [closing,offline] for Kestrel)"), 0);
}

} // namespace plover
