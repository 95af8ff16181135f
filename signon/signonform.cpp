/*
 * Runs the sign-on window: a helm taps a seek toggle, the keyboard types into that edit, the boat
 * list filters, and the sign key shows whether the selected boat can sign in or out. A boat-list
 * or sign-key tap goes through boatlistClickCell, which confirms and writes through
 * dm_.SignOnRaces; race-list taps sign off, switch single-handed or open the details form for a
 * change. closedByRaceControl_, set by Cmd_CloseSignOnForm, is checked after every dialog so an
 * answer given after a remote close counts as no. fSignOnRequestType tells DoSignOnDetails and
 * ApplySignOnDetails whether an entry is new or changed.
 */
#include "signon/signonform.h"

#include "platform/text/plaintext.h"
#include "platform/ui/application.h"
#include "platform/ui/buttons.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/stringgrid.h"
#include "platform/ui/touchkeyboard.h"
#include "shared/appdir.h"
#include "shared/ui/confirm.h"
#include "shared/log.h"
#include "shared/timeutils.h"
#include "signon/core/dm1.h"
#include "signon/core/dm3.h"
#include "signon/boatlistpanel.h"
#include "signon/racelistpanel.h"
#include "signon/racestate.h"
#include "signon/racestatepanel.h"
#include "signon/signkeyboard.h"
#include "signon/signonlists.h"
#include "signon/sodialogs.h"
#include "signon/somain.h"
#include "signon/utils.h"

#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRandomGenerator>
#include <QPixmap>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace plover {

namespace {

// The right column (the entry buttons over the race state and the flights, which wrap in it)
// leaves the two lists the room for their helms' names on one line.
constexpr int kRightColumnWidth = 176;

// A seek or entry toggle at row height, coloured and without its status mark; releaseToggles lets
// all four up again.
platform::TToggleButton* toggle(const QString& caption, QWidget* parent, platform::TColor colour)
{
    auto* b = new platform::TToggleButton(caption, parent);
    b->setMinimumHeight(kRowHeight);
    b->SetStatusVisible(false);
    b->SetColor(colour);
    return b;
}

} // namespace

// ---- columns -------------------------------------------------------------------------------------

int TSignOn::BoatClassCol(const platform::TNamedColumns& g) { return g.ColumnByName(boatcols::Class); }
// Each column is looked up by name in the grid it is given, so these follow the grid's own column
// order.
int TSignOn::SignOnCol(const platform::TNamedColumns& g) { return g.ColumnByName(boatcols::SignOn); }
int TSignOn::SailNumCol(const platform::TNamedColumns& g) { return g.ColumnByName(boatcols::SailNo); }
int TSignOn::HelmCol(const platform::TNamedColumns& g) { return g.ColumnByName(boatcols::Helm); }
int TSignOn::SingleHCol(const platform::TNamedColumns& g) { return g.ColumnByName(boatcols::SingleHanded); }
int TSignOn::CrewCol(const platform::TNamedColumns& g) { return g.ColumnByName(boatcols::Crew); }
int TSignOn::ClubCol(const platform::TNamedColumns& g) { return g.ColumnByName(boatcols::Club); }
int TSignOn::SignOnTimeCol(const platform::TNamedColumns& g) { return g.ColumnByName(boatcols::SignOnTime); }
int TSignOn::SeriesCol(const platform::TNamedColumns& g) { return g.ColumnByName(boatcols::Series); }
int TSignOn::FlightCol(const platform::TNamedColumns& g) { return g.ColumnByName(boatcols::Flight); }

// ---- creation ------------------------------------------------------------------------------------

TSignOn::TSignOn(TDM1& dm, const TSoMain& front, QWidget* parent)
    : TForm(parent), dm_(dm), rl_(dm.RaceList), front_(front)
{
    setObjectName(QStringLiteral("SignOn"));
    SetCaption(QStringLiteral("Sign-On Window"));
    setMinimumSize(1100, 680);
    setMaximumSize(kScreenSize);
    resize(kScreenSize);
    setFont(ListFont());
    // the window's text size named for its captions and labels too: a control with a style sheet
    // of its own would otherwise show the application's smaller font
    setStyleSheet(QStringLiteral("QDialog { background: #F4F4F4; } QLabel { color: #000000; font-size: %1px; } "
                                 "QPushButton { font-size: %1px; }")
                      .arg(kTextPixels));

    const TPloverSettings& s = dm.Settings;
    // A colour setting of 0 takes the built-in colour for that button.
    ActiveColor = s.btnActiveColor == 0 ? 0x80FF80 : s.btnActiveColor;
    SignInColor = s.btnSignInColor == 0 ? 0xA0FFFF : s.btnSignInColor;
    SignOutColor = s.btnSignOutColor == 0 ? 0x6060FF : s.btnSignOutColor;
    NextPrevColor = s.btnNextPrevColor == 0 ? 0xF0A0A0 : s.btnNextPrevColor;

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setHorizontalSpacing(6);

    grid->addWidget(buildSeekPanel(), 0, 0);
    // The keyboard keeps a reference to dm.DataDir, so the data module must outlive it; the layout
    // file is looked up again whenever the letter keys are set up.
    keyboard_ = new TSignKeyboard(dm.DataDir, {SignInColor, SignOutColor, NextPrevColor}, this);
    grid->addWidget(keyboard_, 0, 1);
    // the right column from top to bottom: the entry buttons over the race state and the flights,
    // which take the column's height to its foot (six flights, their names and notes wrapped in
    // the narrow column, in view at once)
    auto* right = new QWidget(this);
    auto* rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(0, 0, 0, 0);
    QWidget* topRight = buildEntryPanel();
    rightColumn->addWidget(topRight);
    boats_ = new TBoatListPanel(dm.RaceRecords, s.RowHighLightColor, this);
    // Seek panel and keyboard form row 0, boat list and race list row 1; the right column spans
    // both rows in column 2.
    grid->addWidget(boats_, 1, 0);
    raceList_ = new TRaceListPanel(dm.RaceList, s, this);
    grid->addWidget(raceList_, 1, 1);
    raceState_ = new TRaceStatePanel(right);
    rightColumn->addWidget(raceState_, 1);
    grid->addWidget(right, 0, 2, 2, 1);
    // Row 1 (the two lists) takes all spare height; row 0 keeps the height its contents need.
    grid->setRowStretch(1, 1);
    // the lists take the width the race state and the flights leave: they read in a narrow column
    right->setFixedWidth(kRightColumnWidth);
    // the boat list's helms as roomy as the race list's, beside the race list's more columns
    grid->setColumnStretch(0, 14);
    grid->setColumnStretch(1, 17);
    grid->setColumnStretch(2, 0);

    // Called once the keyboard and race-state panel exist, since it hands a picture to each.
    LoadPictures();

    // Both dialogs are made once and reused for every sign-on and change.
    MultiSignInFrm = new TMultiSignInFrm(dm.RaceRecords, dm.RaceList, this);
    SOAddDetails = new TSOAddDetails(dm, this);
    // closed by their own buttons only: no close box
    MultiSignInFrm->SetNoCloseBox();
    SOAddDetails->SetNoCloseBox();

    connectControls();
    // The letter keys come first; entering a seek edit switches the kind through its Tag, and
    // FormActivate hides the keys again.
    keyboard_->SetType(platform::TTouchKeyboard::ktCUSTOM);
}

    // top left: the seek edits
QWidget* TSignOn::buildSeekPanel()
{
    auto* topLeft = new QWidget(this);
    topLeft->setToolTip(QStringLiteral("Select from the Boat List"));
    auto* tl = new QVBoxLayout(topLeft);
    tl->setContentsMargins(0, kPanelMargin, 0, kPanelMargin);   // in line with the boat list
    ASTBtnSailSeek = named(toggle(QStringLiteral("Sail Number"), topLeft, ActiveColor), "ASTBtnSailSeek");
    edSailSeek = named(new QLineEdit(topLeft), "edSailSeek");
    edSailSeek->setToolTip(QStringLiteral("Enter (part of) Sail Number"));
    edSailSeek->setMinimumHeight(kRowHeight);
    ASTBtnHelmSeek = named(toggle(QStringLiteral("Helm"), topLeft, ActiveColor), "ASTBtnHelmSeek");
    edHelmSeek = named(new QLineEdit(topLeft), "edHelmSeek");
    edHelmSeek->setToolTip(QStringLiteral("Enter (part of) your name "));
    edHelmSeek->setMinimumHeight(kRowHeight);
    LblEventSignOn1 = named(new QLabel(topLeft), "LblEventSignOn1");
    LblEventSignOn2 = named(new QLabel(topLeft), "LblEventSignOn2");
    for (QWidget* w : std::initializer_list<QWidget*>{ASTBtnSailSeek, edSailSeek, ASTBtnHelmSeek, edHelmSeek,
                                                      LblEventSignOn1, LblEventSignOn2})
        tl->addWidget(w);
    tl->addStretch();
    return topLeft;
}

    // top right: help, guest and manual sign-on
QWidget* TSignOn::buildEntryPanel()
{
    auto* topRight = new QWidget(this);
    topRight->setToolTip(QStringLiteral("Use these buttons to sign in if they are not in the Class List on the left"));
    auto* tr = new QVBoxLayout(topRight);
    BtnHelp = named(new platform::TButton(QStringLiteral("Help"), topRight), "BtnHelp");
    BtnHelp->setMinimumHeight(kRowHeight);
    ASTbtnGuestSignIn = named(toggle(QStringLiteral("GUEST Sign In"), topRight, SignInColor), "ASTbtnGuestSignIn");
    ASTbtnTWCManualSignOn = named(toggle(QStringLiteral("Manual Sign In"), topRight, ActiveColor), "ASTbtnTWCManualSignOn");
    tr->addWidget(BtnHelp);
    tr->addWidget(ASTbtnGuestSignIn);
    tr->addWidget(ASTbtnTWCManualSignOn);
    tr->addStretch();
    return topRight;
}

void TSignOn::connectControls()
{
    connect(keyboard_, &TSignKeyboard::signKeyTapped, this, &TSignOn::SignSelectedBoat);
    connect(keyboard_, &TSignKeyboard::moveTapped, this, &TSignOn::MoveBoatSelection);
    ASTBtnSailSeek->OnClick = [this](QObject*) { SeekButtonClick(true); };
    ASTBtnHelmSeek->OnClick = [this](QObject*) { SeekButtonClick(false); };
    // SeekEditEnter subtracts 990 from the Tag for the keyboard kind: the sail edit asks for kind
    // 3, the helm edit for kind 6.
    edSailSeek->setProperty("Tag", 993);
    edHelmSeek->setProperty("Tag", 996);
    for (QLineEdit* e : {edSailSeek, edHelmSeek}) {
        // The filter brings up the keys when either edit takes focus, not only when its toggle is
        // tapped.
        e->installEventFilter(this);
        connect(e, &QLineEdit::textChanged, this, [this, e] { SeekTextChanged(e); });
    }
    BtnHelp->OnClick = [this](QObject*) {
        LogMsg(QStringLiteral(" HELP Button Clicked"), 1);
        releaseToggles();
        ShowHelp(3);
    };
    ASTbtnGuestSignIn->OnClick = [this](QObject*) { btnGuestSignInClick(); };
    ASTbtnTWCManualSignOn->OnClick = [this](QObject*) { btnTWCManualSignOnClick(); };
    connect(raceList_, &TRaceListPanel::printTapped, this, [this] { BtnPrintRaceGridClick(); });
    connect(boats_, &TBoatListPanel::boatTapped, this, [this](int row, int col) { boatlistClickCell(boats_, row, col); });
    connect(raceList_, &TRaceListPanel::checkBoxTapped, this, &TSignOn::ACGRaceListCheckBoxClick);
    connect(raceList_, &TRaceListPanel::entryTapped, this, &TSignOn::EndSeekShowRaceRow);
    // The double-tap handler runs through platform::Dispatch rather than inside the signal.
    connect(raceList_, &TRaceListPanel::entryDoubleTapped, this,
            [this](int row, int col) { platform::Dispatch(this, [&] { ACGRaceListDblClickCell(row, col); }); });
}

void TSignOn::LoadPictures()
{
    const TPloverSettings& s = dm_.Settings;
    if (s.NumPics < 1)
        return;
    int i = 1, j = 1;
    if (s.RotatePictures) {
        // Each draw gives 1 to NumPics: with NumPics 4 a draw of 57 gives 57 % 4 + 1 = picture 2;
        // the two pictures are drawn apart and may differ.
        i = QRandomGenerator::global()->bounded(100) % s.NumPics + 1;
        j = QRandomGenerator::global()->bounded(100) % s.NumPics + 1;
    }
    const QString dir = AppDir() + QStringLiteral("/images/");
    // a missing picture leaves the area as it is
    const QPixmap left(dir + QStringLiteral("SignOnL%1.jpg").arg(i));
    if (!left.isNull()) {
        keyboard_->ShowPicture(left);
    }
    const QPixmap right(dir + QStringLiteral("SignOnP%1.jpg").arg(j));
    if (!right.isNull()) {
        raceState_->ShowPicture(right.scaledToWidth(220, Qt::SmoothTransformation));
    }
}

TSignOn::~TSignOn() = default;

bool TSignOn::eventFilter(QObject* watched, QEvent* e)
{
    // Focus entering a seek edit sets it up as if its toggle were tapped; focus leaving only logs
    // its text.
    if (e->type() == QEvent::FocusIn && (watched == edSailSeek || watched == edHelmSeek))
        SeekEditEnter(static_cast<QLineEdit*>(watched));
    else if (e->type() == QEvent::FocusOut && (watched == edSailSeek || watched == edHelmSeek))
        LogMsg(QStringLiteral("  seek text: ") + static_cast<QLineEdit*>(watched)->text(), 3);
    return TForm::eventFilter(watched, e);
}

// fSoFormState stays 0 until FormActivate has loaded both lists.
void TSignOn::FormShow() { fSoFormState = 0; }

void TSignOn::FormActivate()
{
    // An activation while front_.Tag is below 1 reloads nothing.
    if (front_.Tag < 1)
        return;
    // Cleared on each activation so a later remote close is seen anew and the dialogs are not
    // refused at once.
    fSignOnCanClose = false;
    closedByRaceControl_ = false;
    keyboard_->HideKeys();
    raceList_->ShowPrintButton(dm_.Settings.ShowPrintSaveButtons);
    ClearSearch();
    LoadBoatPlaceListToGrid();
    raceList_->Load();
    ShowSignOnMode(LblEventSignOn1, LblEventSignOn2, dm_.RaceList.EventMode());
    LogMsg(QStringLiteral(" SignOn.FormActivate: Boatlist and Racelist grids loaded, ") + QString::number(raceList_->Count())
               + QStringLiteral(" boats signed in"),
           2);
    ResetSeek();
    fSoFormState = 1;
    SOAddDetails->LoadCombosIfEmpty();
}

// ---- loading -------------------------------------------------------------------------------------

int TSignOn::LoadBoatPlaceListToGrid()
{
    // a list of the current event is kept; one of another event is replaced
    if (boats_->Load() < 3) {
        const QString text = QStringLiteral("Oops: problem loading the list of boats from DB");
        LogMsg(text, 0);
        ShowMsg(text);
        return 2;
    }
    return 0;
}

// ---- search and keyboard -------------------------------------------------------------------------

void TSignOn::releaseToggles()
{
    for (auto* b : {ASTBtnSailSeek, ASTBtnHelmSeek, ASTbtnGuestSignIn, ASTbtnTWCManualSignOn})
        b->SetDown(false);
}

void TSignOn::SeekButtonClick(bool sail)
{
    // EndSeek empties both edits, hides the keys and forgets the edit; the chosen edit then gets
    // focus and the keys again.
    EndSeek();
    if (sail)
        raceList_->setFocus();
    if (dm_.Settings.MultipleSignOnPC)
        raceList_->Refresh();   // other stations' entries must show
    QLineEdit* e = sail ? edSailSeek : edHelmSeek;
    e->setFocus();
    // Called directly as well, not left to the focus-in filter alone.
    SeekEditEnter(e);
}

void TSignOn::SeekEditEnter(QLineEdit* edit)
{
    // Changing kind resets the search and lets the toggles up, so the chosen edit's toggle is
    // pressed afterwards.
    const int type = edit->property("Tag").toInt() - 990;
    seekEdit_ = edit;
    if (type != keyboard_->Type()) {
        keyboard_->SetType(type);
        ResetSeek();
        seekEdit_ = edit;
    }
    keyboard_->TypeInto(edit);
    (edit == edSailSeek ? ASTBtnSailSeek : ASTBtnHelmSeek)->SetDown(true);
}

void TSignOn::ResetBoatListFilter()
{
    boats_->ChooseNone();
    raceList_->ClearSelection();
    // State 1 greys the sign key and blanks its caption.
    keyboard_->ShowSignKeyState(1);
}

void TSignOn::SeekTextChanged(QLineEdit* edit)
{
    const QString text = edit->text();
    // Emptied text chooses no boat and greys the sign key.
    if (text.isEmpty()) {
        ResetBoatListFilter();
        return;
    }
    // Filter returns how many boats are left; none left greys the sign key without asking the race
    // list.
    const int left = boats_->Filter(boats_->Column(edit == edSailSeek ? boatcols::SailNo : boatcols::Helm), text);
    int raceRow = 0;
    const int state = left == 0 ? 1 : GetHelmSignOnState(raceRow);
    keyboard_->ShowSignKeyState(state);
    if (state == 0 && raceList_->Count() > 0)
        raceList_->SetRow(1);
    if (state != 2)
        raceList_->ClearSelection();
    raceList_->ShowFooter();
}

int TSignOn::GetHelmSignOnState(int& raceRow)
{
    // No selected boat or a helm not in the race list gives 0 (Sign IN). A helm found gives 2
    // (Sign OUT) when the race list's sail at the found row equals the boat's, else 1: Ann with
    // 1234 in both lists gives 2, Ann listed with 999 gives 1. FindHelm moves the race list's row,
    // which raceRow reports.
    raceRow = 0;
    const int b = boats_->SelectedRow();
    if (b < 0)
        return 0;
    const TEntry boat = boats_->EntryOfRow(b);
    if (!raceList_->FindHelm(boat.Helm))
        return 0;
    raceRow = raceList_->Row();
    return boat.SailNum == raceList_->Cells(raceList_->fSailCol, raceRow) ? 2 : 1;
}

void TSignOn::SignSelectedBoat()
{
    const int r = boats_->SelectedRow();
    // Needs a data row below the header (row 0) and a selection; a blank sign key (state 1) only
    // clears the selection.
    if (boats_->RowCount() < 2 || r < 0)
        return;
    if (keyboard_->SignKeyCaption().isEmpty()) {
        boats_->ClearSelection();
        return;
    }
    const TEntry boat = boats_->EntryOfRow(r);
    LogMsg(QStringLiteral("** USER pressed the sign key: seek '") + (seekEdit_ ? seekEdit_->text() : QString())
               + QStringLiteral("', boat ") + boat.Class + QLatin1Char(' ') + boat.SailNum + QLatin1Char(' ') + boat.Helm,
           2);
    // Passing the keyboard as sender skips the sign-in confirmation in boatlistClickCell.
    boatlistClickCell(keyboard_, r, boats_->Column(boatcols::Helm));
}

void TSignOn::MoveBoatSelection(bool down)
{
    boats_->MoveSelection(down);
    int raceRow = 0;
    const int state = boats_->SelectedRow() < 0 ? 1 : GetHelmSignOnState(raceRow);
    keyboard_->ShowSignKeyState(state);
    if (state != 2)
        raceList_->ClearSelection();
    raceList_->ShowFooter();
}

void TSignOn::ClearSearch()
{
    // Blocked so the clearing does not run SeekTextChanged; ShowAll then shows every boat again.
    const QSignalBlocker b1(edSailSeek), b2(edHelmSeek);
    edSailSeek->clear();
    edHelmSeek->clear();
    boats_->ShowAll();
}

void TSignOn::ResetSeek()
{
    // Unlike EndSeek, the keys stay shown and the edit stays chosen.
    ResetBoatListFilter();
    ClearSearch();
    releaseToggles();
}

void TSignOn::EndSeek()
{
    ResetSeek();
    keyboard_->HideKeys();
    seekEdit_ = nullptr;
    BtnHelp->setFocus();
    raceList_->ClearSelection();
}

void TSignOn::EndSeekShowRaceRow()
{
    // Read before EndSeek clears the race-list selection, and restored only if still a data row.
    const int r = raceList_->Row();
    EndSeek();
    if (r >= 1 && r < raceList_->RowCount())
        raceList_->SetRow(r);
    raceList_->ShowFooter();
}

// ---- signing on and off --------------------------------------------------------------------------

void TSignOn::boatlistClickCell(QObject* sender, int row, int col)
{
    // The header row and the class column do nothing.
    if (row < 1 || row >= boats_->RowCount() || col == boats_->Column(boatcols::Class))
        return;
    boats_->SetRow(row);
    const TEntry boat = boats_->EntryOfRow(row);
    QString helm = boat.Helm;
    const QString& cls = boat.Class;
    const QString& sail = boat.SailNum;
    // A helm holding "Club" is asked for the real name; a cancel or a remote close stops, else the
    // name replaces the row's helm.
    if (helm.contains(QStringLiteral("Club"))) {
        QString real;
        if (!HelmNameDlg().AskHelmName(real) || closedByRaceControl_)
            return;
        helm = real;
        boats_->SetHelm(row, helm);
    }
    int raceRow = 0;
    const int state = GetHelmSignOnState(raceRow);
    keyboard_->ShowSignKeyState(state);
    raceList_->ShowFooter();
    const bool eventMode = rl_.EventMode();
    // Checked before any sign-on or sign-off, so nothing is written when the helm's races cannot
    // be prepared.
    if (QString told; !dm_.SignOnRaces.PrepareForHelm(helm, told)) {
        ShowMsg(told);   // no race picker without the races the helm is on; the next tap tries again
        return;
    }
    if (state == 0) {
        // A class that cannot race stops here without a message from this form.
        if (!rl_.ClassCanRace(cls))
            return;
        MultiSignInFrm->SetSignOutMode(false);
        bool yes;
        // A sign-key tap signs in without confirming; in event mode it picks every race first.
        if (sender == keyboard_) {
            yes = true;
            if (eventMode) {
                MultiSignInFrm->SetBtnsForRaces();
                MultiSignInFrm->BtnALLClick();
            }
        } else {
            yes = ConfirmSignIn(cls, helm);
        }
        if (yes && !closedByRaceControl_) {
            LogMsg(QStringLiteral("    AddBoatToRaceList(") + cls + QLatin1Char(',') + sail + QStringLiteral(", ") + helm
                       + QLatin1Char(')'),
                   2);
            // AddBoatToRaceList gives -1 for no answer, 0 when not signed on, else the race-list
            // row.
            const int added = AddBoatToRaceList(row);
            if (added < 0)
                return;   // the database did not answer: what was typed and chosen stays for the next tap
            if (added > 0)
                raceList_->ShowFooter();
            EndSeekShowRaceRow();
            return;
        }
    } else if (state == 1) {
        const QString text = QStringLiteral("<P>") + platform::PlainInHtml(ShownName(helm))
                             + QStringLiteral(" is already signed in<br> (maybe in another boat or as Crew?)</P>");
        LogMsg(QStringLiteral("    ** ") + text, 2);
        ShowMsg(text);
    } else if (ConfirmSignOut(helm) && !closedByRaceControl_) {
        LogMsg(QStringLiteral("    RemoveBoatFromRaceList(") + cls + QLatin1Char(' ') + sail + QLatin1Char(' ') + helm
                   + QLatin1Char(')'),
               2);
        RemoveBoatFromRaceList(helm);
    }
    // After a remote close the window's search is left untouched.
    if (!closedByRaceControl_)
        EndSeek();
}

// These set the cancel flags Cmd_CloseSignOnForm uses on an open dialog.
void TSignOn::SetConfirmFrmToCancel() { ProConfirm().DoCancel = true; }

bool TSignOn::AskYesNo(const QString& question) { return ConfirmYesNoDlg(question); }
void TSignOn::SetHelmNameDlgToCancel() { HelmNameDlg().fCancel = true; }

bool TSignOn::ConfirmSignIn(const QString& cls, const QString& helm)
{
    // After a remote close the answer is no without asking.
    if (closedByRaceControl_)
        return false;
    const QString msg = QStringLiteral("<b> SIGN IN </b>") + platform::PlainInHtml(cls) + QStringLiteral(": ") + platform::PlainInHtml(ShownName(helm));
    bool yes;
    // In event mode the race picker confirms, placed near the boat list; otherwise a confirm box
    // there, after helmAsked is emitted.
    if (rl_.EventMode()) {
        MultiSignInFrm->SetSignOutMode(false);
        MultiSignInFrm->fMsgColor = SignInColor;
        MultiSignInFrm->fMsg = msg;
        MultiSignInFrm->SetCaption(QStringLiteral("Confirm  SIGN IN ") + cls + QStringLiteral(": ") + ShownName(helm));
        MultiSignInFrm->move(PopupPosNearControl(boats_->ListArea(), MultiSignInFrm, 20, 8));
        yes = MultiSignInFrm->ShowModal() == platform::mrOk;
    } else {
        Q_EMIT helmAsked();
        yes = ConfirmAtControl(boats_->ListArea(), msg, 20, SignInColor, 8);
    }
    // race control closed sign-on while the helm was reading: the answer is no
    yes = yes && !closedByRaceControl_;
    LogMsg(QStringLiteral("** USER SignIN: ") + helm + QLatin1Char(',') + cls + (yes ? QStringLiteral(" YES") : QStringLiteral(" NO")), 1);
    return yes;
}

bool TSignOn::ConfirmSignOut(const QString& helm)
{
    if (closedByRaceControl_)
        return false;
    const QString msg = QStringLiteral(" <b>") + platform::PlainInHtml(ShownName(helm)) + QStringLiteral(":SIGN OUT </b>");
    bool yes;
    if (rl_.EventMode()) {
        MultiSignInFrm->SetSignOutMode(true);
        MultiSignInFrm->fMsgColor = SignOutColor;
        MultiSignInFrm->fMsg = msg;
        MultiSignInFrm->SetCaption(QStringLiteral("Confirm  ") + ShownName(helm) + QStringLiteral(":SIGN OUT "));
        MultiSignInFrm->move(PopupPosNearControl(raceList_->ListArea(), MultiSignInFrm, 20, 8));
        yes = MultiSignInFrm->ShowModal() == platform::mrOk;
    } else {
        Q_EMIT helmAsked();
        yes = ConfirmAtControl(raceList_->ListArea(), msg + QStringLiteral("?? </b>"), 0, SignOutColor, 10);
    }
    yes = yes && !closedByRaceControl_;
    LogMsg(QStringLiteral("** USER SignOUT: ") + helm + (yes ? QStringLiteral(" YES") : QStringLiteral(" NO")), 1);
    return yes;
}

int TSignOn::AddBoatToRaceList(int boatRow)
{
    const TEntry e = boats_->EntryOfRow(boatRow);
    // The races chosen in the picker go with the entry.
    const TSignOnOutcome out = dm_.SignOnRaces.SignOn(e, pickedRaces());
    // No answer: the texts are shown and nothing in either list changes.
    if (out.result == TWriteResult::NoAnswer) {
        showTexts(out.texts);
        return -1;   // the server is not asked again now; the helm taps again
    }
    // The boat row takes the series and flight only when eligible; the texts are shown either way.
    if (out.eligible)
        boats_->SetSeriesAndFlight(boatRow, out.series, out.flight);
    showTexts(out.texts);
    if (!out.eligible)
        return 0;
    if (out.listRead)
        raceList_->Show(out.list);
    if (!out.signedOn())
        return 0;
    // The new entry is found by class and helm; only a row above the header selects it and marks
    // the boat signed on.
    const int row = raceList_->RowOf(e.Class, e.Helm);
    if (row > 0) {
        raceList_->SetRow(row);
        boats_->MarkSignedOn(boatRow, true);
    }
    return row;
}

TRaceChoice TSignOn::pickedRaces() const
{
    // Slot 0 stays false; slots 1 to MaxEventRaces follow the picker's race buttons.
    TRaceChoice picked{};
    for (int i = 1; i <= MaxEventRaces; ++i)
        picked[size_t(i)] = MultiSignInFrm->RaceIsSelected(i);
    return picked;
}

void TSignOn::showTexts(const QStringList& texts) const
{
    for (const QString& text : texts)
        ShowMsg(text);
}

void TSignOn::RemoveBoatFromRaceList(const QString& helm)
{
    const int sel = raceList_->Row();
    // The selected row is used when its helm matches, else FindHelm moves the row to the helm;
    // neither gives an error.
    if (!(sel >= 1 && raceList_->Cells(raceList_->fHelmCol, sel) == helm) && !raceList_->FindHelm(helm)) {
        ShowMsg(QStringLiteral("Oops, no helm match to sign out!??"));
        LogMsg(QStringLiteral("RemoveBoatFromRaceList(") + helm + QStringLiteral(")Oops, no helm match to sign out!??"), 1);
        return;
    }
    // The entry is read from the row left selected by the check above.
    const TEntry e = raceList_->EntryOfRow(raceList_->Row());
    const TEntryOutcome out = dm_.SignOnRaces.SignOff(e, pickedRaces());
    showTexts(out.texts);
    if (out.noAnswer) {
        // nothing was removed: the entry stays shown as signed on, and the server is not asked again now
        raceList_->ShowSignedOn(raceList_->Row(), true);
        return;
    }
    LogMsg(QStringLiteral("   Deleted helm from RaceList:: ") + helm, 2);
    // A boat-list row of the same class and helm loses its signed-on mark; the race list is then
    // reread.
    if (const int boatRow = boats_->Find(e.Class, e.Helm); boatRow >= 1)
        boats_->MarkSignedOn(boatRow, false);
    raceList_->Refresh();
}

void TSignOn::ACGRaceListCheckBoxClick(int col, int row, bool state)
{
    // Header taps are ignored.
    if (row < 1)
        return;
    raceList_->SetRow(row);
    const QString helm = raceList_->Cells(raceList_->fHelmCol, row);
    // Unticking sign-on asks to sign off; a refusal or failed preparation ticks it again unless
    // the window was closed remotely.
    if (col == raceList_->fSignOnCol && !state) {
        QString told;
        const bool prepared = dm_.SignOnRaces.PrepareForHelm(helm, told);
        if (!prepared)
            ShowMsg(told);
        if (!prepared || !ConfirmSignOut(helm)) {
            if (!closedByRaceControl_) {
                raceList_->ShowSignedOn(row, true);
                EndSeek();
            }
            return;
        }
        raceList_->SetRow(row);
        RemoveBoatFromRaceList(helm);
    } else if (col == raceList_->fSignOnCol) {
        // A tick here is undone at once.
        raceList_->ShowSignedOn(row, true);   // signing on goes through the boat list
    } else if (col == raceList_->fSingleHCol) {
        LogMsg(QStringLiteral("*** User clicked racelist S/H: Helm=") + helm + QStringLiteral(", SINGLEHANDED =")
                   + (state ? QStringLiteral("True") : QStringLiteral("False")),
               1);
        // Acts on the row selected above.
        UpdateSingleHanded(state);
    }
    EndSeek();
}

void TSignOn::UpdateSingleHanded(bool state)
{
    // Needs a selected data row.
    const int row = raceList_->Row();
    if (row < 1)
        return;
    const TEntry e = raceList_->EntryOfRow(row);
    const TEntryOutcome out = dm_.SignOnRaces.SetSingleHanded(e, state);
    showTexts(out.texts);
    if (out.noAnswer) {
        // No answer puts the tick box back as it was.
        raceList_->ShowSingleHanded(row, !state);   // nothing changed
        return;
    }
    // A change that took clears the row's crew; the boat list mirrors the new single-handed state.
    if (out.changed)
        raceList_->ClearCrew(row);
    raceList_->SetRow(row);
    if (const int boatRow = boats_->Find(e.Class, e.Helm); boatRow >= 1)
        boats_->MarkSingleHanded(boatRow, state);
}

void TSignOn::ACGRaceListDblClickCell(int row, int col)
{
    // A header row, a row past the end or an empty helm does nothing.
    if (row < 1 || row >= raceList_->RowCount() || raceList_->Cells(raceList_->fHelmCol, row).isEmpty())
        return;
    const QString helm = raceList_->Cells(raceList_->fHelmCol, row);
    // A double tap on the sign-on cell unticks it and takes the unticking path above.
    if (col == raceList_->fSignOnCol) {
        LogMsg(QStringLiteral("   ") + helm + QStringLiteral(" is Signing out of RaceList"), 1);
        raceList_->ShowSignedOn(row, false);
        ACGRaceListCheckBoxClick(raceList_->fSignOnCol, row, false);
        return;
    }
    // Only the sail, helm and crew cells lead to changing the details.
    if (col != raceList_->fSailCol && col != raceList_->fHelmCol && col != raceList_->fCrewCol)
        return;
    const QString q = QStringLiteral("<b>") + platform::PlainInHtml(ShownName(helm)) + QStringLiteral(":</b> Change your details ? ");
    LogMsg(QStringLiteral("** USER: RaceList ") + helm + QStringLiteral(" CHANGE DETAILS? "), 1);
    if (!ConfirmYesNoDlg(q, &front_)) {
        LogMsg(q + QStringLiteral(" - USER CANCELLED"), 1);
        return;
    }
    // Marks the details form as a change, not a new entry, for DoSignOnDetails and
    // ApplySignOnDetails; it is cleared again on every exit below.
    fSignOnRequestType = QStringLiteral("RaceListEdit");
    ClearSearch();
    const TEntry e = raceList_->EntryOfRow(row);
    TSOAddDetails& d = *SOAddDetails;
    // The home-club switch is on when the entry's club is gsDefaultClub.
    d.fsoIsTWC = e.Club == gsDefaultClub;
    d.fsoSingleH = e.SingleH;
    d.fsoClass = e.Class;
    d.fsoSailNum = e.SailNum;
    d.fsoHelm = e.Helm;
    d.fsoCrew = e.Crew;
    d.fsoClub = e.Club;
    d.fsoSeries = e.Series;
    LogMsg(BoatDescription(e.Class, e.SailNum, e.Helm, e.SingleH, QString(), e.Series, e.Club, e.Crew)
               + QStringLiteral(" --> DoSignOnDetails()"),
           2);
    raceList_->SetRow(row);
    // Prepared for the old helm, so the change reaches every race that entry is on.
    if (QString told; !dm_.SignOnRaces.PrepareForHelm(e.Helm, told)) {
        ShowMsg(told);   // the entry is changed in the races it is on, or not at all
        fSignOnRequestType.clear();
        return;
    }
    rl_.RaceSheetTbl_SetQueryToThisRace();
    DoSignOnDetails(e.Class, e.Helm);
    fSignOnRequestType.clear();
    LogMsg(QStringLiteral(" ACGRaceListDblClick():: DONE"), 2);
}

// ---- manual, guest and changed entries -----------------------------------------------------------

void TSignOn::SetUpDetailFormForSignIn()
{
    // Empties the form for a new entry; the callers set fsoIsTWC afterwards.
    TSOAddDetails& d = *SOAddDetails;
    d.fsoClass.clear();
    d.fsoHelm.clear();
    d.fsoSailNum.clear();
    d.fsoCrew.clear();
    d.fsoClub.clear();
    d.fsoSeries.clear();
    d.fsoSingleH = false;
    // a new entry's form shows nothing of the entry before it (its class is not known yet)
    d.ClearSeriesLists();
    // With several sign-on stations the race list is reread first, so other stations' entries
    // count.
    if (dm_.Settings.MultipleSignOnPC)
        raceList_->Refresh();
    MultiSignInFrm->SetSignOutMode(false);
    // In event mode every race is picked to start with.
    if (rl_.EventMode()) {
        MultiSignInFrm->SetBtnsForRaces();
        MultiSignInFrm->BtnALLClick();
    }
    EndSeek();
}

void TSignOn::btnTWCManualSignOnClick()
{
    LogMsg(QStringLiteral("** USER: TWC Manual SignOn ButtonClick"), 1);
    SetUpDetailFormForSignIn();
    // Manual and guest differ only in fsoIsTWC, the request type and the guest's search reset
    // afterwards.
    SOAddDetails->fsoIsTWC = true;
    fSignOnRequestType = QStringLiteral("ManualSignIn");
    DoSignOnDetails(QString(), QString());
    fSignOnRequestType.clear();
    LogMsg(QStringLiteral("   btnManualSignOnClick() DONE"), 2);
}

void TSignOn::btnGuestSignInClick()
{
    LogMsg(QStringLiteral("** USER: GUEST SignOn ButtonClick"), 1);
    SetUpDetailFormForSignIn();
    SOAddDetails->fsoIsTWC = false;
    fSignOnRequestType = QStringLiteral("GuestSignIn");
    DoSignOnDetails(QString(), QString());
    if (!closedByRaceControl_)
        ResetSeek();
    fSignOnRequestType.clear();
    LogMsg(QStringLiteral("** USER: GUEST SignOn DONE"), 2);
}

void TSignOn::DoSignOnDetails(const QString& oldClassIn, const QString& oldHelmIn)
{
    TSOAddDetails& d = *SOAddDetails;
    // The selected race-list row is kept: the checks below move the row through FindHelm and
    // compare with it.
    const int remembered = raceList_->Row();
    const bool isNew = fSignOnRequestType != QStringLiteral("RaceListEdit");
    const QString caption = !isNew ? QStringLiteral("RaceListEdit")
                                   : (d.fsoIsTWC ? QStringLiteral("SignOnDetails(Manual)") : QStringLiteral("SignOnDetails(GUEST)"));
    d.SetCaption(caption);
    auto done = [this] {
        raceList_->ShowFooter();
        releaseToggles();
    };
    // Cancelled, closed another way or closed remotely: nothing is written.
    if (d.ShowModal() != platform::mrOk || d.fMyModalResult != 1 || closedByRaceControl_) {
        LogMsg(caption + QStringLiteral("SoAddDetails exit was NOT mrOK - (User cancelled)"), 2);
        done();
        return;
    }
    const bool helmFound = raceList_->FindHelm(d.fsoHelm);
    // A new entry whose helm is already listed is refused and shown.
    if (helmFound && isNew) {
        ShowMsg(QStringLiteral("Helm is Signed IN already! (details NOT changed)"));
        EndSeekShowRaceRow();
        done();
        return;
    }
    // A change is refused when its helm is found at another row: editing Ann at row 3 lands
    // FindHelm on 3 and passes, renaming her to Bob listed at row 5 fails.
    if (helmFound && raceList_->Row() != remembered) {
        ShowMsg(QStringLiteral("Helm seems to be in the racelist already (in another boat!)"));
        done();
        return;
    }
    // The crew is sought among the helms; found at another row refuses the change.
    if (!d.fsoCrew.isEmpty() && raceList_->FindHelm(d.fsoCrew) && raceList_->Row() != remembered) {
        ShowMsg(QStringLiteral("Crew seems to be in the racelist already (in another boat!)"));
        done();
        return;
    }
    if (!rl_.ClassCanRace(d.fsoClass)) {
        done();
        return;
    }
    LogMsg(caption + QStringLiteral(" - Processing Detail Form"), 2);
    // A new entry has no old one, so old class and helm are the new ones.
    const QString oldClass = isNew ? d.fsoClass : oldClassIn;
    const QString oldHelm = isNew ? d.fsoHelm : oldHelmIn;
    if (QString told; !isNew && !dm_.SignOnRaces.PrepareForHelm(oldHelm, told)) {
        ShowMsg(told);
        done();
        return;
    }
    // The remembered row is restored before applying.
    if (remembered >= 1 && remembered < raceList_->RowCount())
        raceList_->SetRow(remembered);
    ApplySignOnDetails(oldClass, oldHelm);
    done();
}

void TSignOn::ApplySignOnDetails(const QString& oldClass, const QString& oldHelm)
{
    TSOAddDetails& d = *SOAddDetails;
    const bool isNew = fSignOnRequestType != QStringLiteral("RaceListEdit");
    TEntry e;
    e.Class = d.fsoClass;
    e.SailNum = d.fsoSailNum;
    e.Helm = d.fsoHelm;
    e.Crew = d.fsoCrew;
    // The home club replaces the typed club when fsoIsTWC is on.
    e.Club = d.fsoIsTWC ? gsDefaultClub : d.fsoClub;
    e.Series = d.fsoSeries;
    e.SingleH = d.fsoSingleH;

    // the boat goes into the boat list (a changed entry replaces the old boat's place)
    if (!isNew)
        if (const int oldRow = boats_->Find(oldClass, oldHelm); oldRow >= 1)
            boats_->MarkSignedOn(oldRow, false);
    ClearSearch();
    bool added = false;
    // Place gives the boat's row and whether it was added to the list.
    const int row = boats_->Place(e, added);

    // A new entry is signed on through boatlistClickCell with this form as sender, so the sign-in
    // confirmation is asked.
    if (isNew) {
        // the usual sign-on of a boat-list row: class check, confirmation, race picker
        boatlistClickCell(this, row, boats_->Column(boatcols::Helm));
        // A boat new to the list that was not signed on (refused, or not written) does not stay
        // in it as if it were; after no answer it stays for the helm's next tap.
        if (added && !closedByRaceControl_ && !rl_.NoAnswer())
            boats_->RemoveAdded(row);
        return;
    }
    // a change: the new entry replaces the old one in every race the old one was on, in one go
    const TEntryOutcome out = dm_.SignOnRaces.ReplaceEntry(oldClass, oldHelm, e);
    // ReplaceEntry's texts are shown before its result is read.
    showTexts(out.texts);
    if (out.noAnswer)
        return;   // the old entry stays; the server is not asked again now
    if (out.changed)
        boats_->MarkSignedOn(row, true);
    // The race list is reread and selects the new helm if the change took, else the old helm.
    raceList_->Load();
    raceList_->FindHelm(out.changed ? e.Helm : oldHelm);
    raceList_->ShowFooter();
}

// ---- printing ------------------------------------------------------------------------------------

void TSignOn::BtnPrintRaceGridClick()
{
    QString code;
    // The code is read from PrintAccessCode in the Installation section; a blank code means
    // printing is not set up.
    dm_.Settings.IniReadString(QStringLiteral("Installation"), QStringLiteral("PrintAccessCode"), QString(), code);
    if (code.trimmed().isEmpty()) {
        ShowMsg(QStringLiteral("Printing is not set up: the access code (PrintAccessCode) is missing from the "
                               "configuration file"));
        return;
    }
    QString typed;
    if (!platform::InputQuery(QStringLiteral("Access code"), QStringLiteral("Please enter the access code"), typed, true))
        return;
    // The typed code must equal the trimmed setting.
    if (typed != code.trimmed()) {
        ShowMsg(QStringLiteral("Wrong access code - nothing printed"));
        return;
    }
    raceList_->Refresh();
    LogMsg(QStringLiteral("PRINT RaceGrid button clicked"), 1);
    QPrinter printer(QPrinter::HighResolution);
    // Without printers the list goes to AppDir/prints as RaceList-yyyyMMdd-HHmmss.pdf;
    // LastPrintFile is empty after a printer is used, so only a PDF is reported.
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        // no printer set up: the list goes to a PDF the officer can print elsewhere
        QDir dir(AppDir());
        dir.mkpath(QStringLiteral("prints"));
        LastPrintFile = dir.filePath(QStringLiteral("prints/RaceList-")
                                     + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"))
                                     + QStringLiteral(".pdf"));
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(LastPrintFile);
    } else {
        QPrintDialog dlg(&printer, this);
        if (platform::dialogs().showModal(dlg) != QDialog::Accepted)
            return;
        LastPrintFile.clear();
    }
    if (!raceList_->Print(printer, raceTitle()))
        ShowMsg(QStringLiteral("Problem printing the race list"));
    else if (!LastPrintFile.isEmpty())
        ShowMsg(QStringLiteral("No printer found: the race list is saved as ") + LastPrintFile);
}

QString TSignOn::raceTitle() const
{
    const TRaceRecord& r = dm_.RaceRecords.ThisRace;
    // RaceDisplay when set, else "event: race start time".
    return r.RaceDisplay.isEmpty() ? r.sEventName + QStringLiteral(": ") + r.sRaceName + QLatin1Char(' ') + r.sStartTime
                                   : r.RaceDisplay;
}

// ---- closing -------------------------------------------------------------------------------------

bool TSignOn::FormCloseQuery()
{
    // A close not ordered by race control is confirmed; No keeps the window up and in front.
    if (!fSignOnCanClose) {
        if (!ConfirmYesNoDlg(QStringLiteral(" This window will be closed <u>remotely</u> by the OD!<br /> Are you "
                                            "<b>SURE</b> you wish to close it ?? <br />(CANCEL to leave as is)"),
                             &front_)) {
            raise();
            activateWindow();
            return false;
        }
    }
    // Open dialogs are cancelled, the search cleared and the race list emptied before closing.
    CloseOpenBoxes();
    ClearSearch();
    raceList_->Empty();
    return true;
}

void TSignOn::FormClose() { LogMsg(QStringLiteral("SignOn Form has CLOSED"), 3); }

void TSignOn::CloseOpenBoxes()
{
    // Each open dialog is cancelled; the message box is answered OK and the details form closed by
    // program.
    if (MultiSignInFrm->IsModal())
        MultiSignInFrm->SetModalResult(platform::mrCancel);
    if (HelmNameDlg().IsModal()) {
        HelmNameDlg().fCancel = true;
        HelmNameDlg().SetModalResult(platform::mrCancel);
    }
    if (ProConfirm().IsModal()) {
        ProConfirm().DoCancel = true;
        ProConfirm().SetModalResult(platform::mrCancel);
    }
    if (SOAddDetails->IsModal())
        SOAddDetails->CloseByProgram();
    if (SoShowMsg().IsModal())
        SoShowMsg().SetModalResult(platform::mrOk);
}

void TSignOn::Cmd_CloseSoDetailsForm()
{
    if (SOAddDetails->IsModal())
        SOAddDetails->CloseByProgram();
}

void TSignOn::Cmd_CloseSignOnForm()
{
    // Both flags are set before Close so the close query does not ask and pending answers count as
    // no.
    fSignOnCanClose = true;
    closedByRaceControl_ = true;
    Cmd_CloseSoDetailsForm();
    if (ProConfirm().IsModal())
        SetConfirmFrmToCancel();
    if (HelmNameDlg().IsModal())
        SetHelmNameDlgToCancel();
    Close();
    // A hidden window gets the close query's clean-up directly.
    if (!isVisible())
        FormCloseQuery();   // a hidden window still lets go of its dialogs and its list
}

void TSignOn::SignIn_Reset()
{
    raceList_->Empty();
    if (isVisible())
        Cmd_CloseSignOnForm();
    // The cancel flags are reset afterwards so later dialogs are not cancelled at once.
    ProConfirm().DoCancel = false;
    HelmNameDlg().fCancel = false;
}

} // namespace plover
