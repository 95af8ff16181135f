/*
 * Builds the sign-on station's dialogs: a stay-on-top message box, a helm-name dialog with its own
 * keyboard, a confirmation form whose yes button takes its caption from the question, a race
 * picker of up to twenty date-coloured race buttons, and a details form for manual member and
 * guest entries. The message box and the helm-name dialog are each one instance, made at the first
 * call. The race picker keeps a state per button (-1 fixed off, 0 unticked, 1 ticked) and redraws
 * a button after each change. The details form fills its lists on activation, checks its fields
 * only in FormCloseQuery, and copies them into its fso fields on an accepted close.
 */
#include "signon/sodialogs.h"

#include "platform/ui/buttons.h"
#include "platform/ui/htmlabel.h"
#include "platform/ui/touchkeyboard.h"
#include "shared/boatclass.h"
#include "shared/log.h"
#include "shared/timeutils.h"
#include "signon/core/dm1.h"
#include "signon/core/racelist.h"
#include "signon/utils.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <cmath>

namespace plover {

namespace {
// Only the minimum height is set, so a layout may still make the widget taller; the width is left
// to the layout.
void touchSized(QWidget* w) { w->setMinimumHeight(kTouchHeight); }

// A field for a score-sheet column takes no more than the column holds: typing stops at the limit
// and the helm is told, instead of a database error at sign-on.
void boundToColumn(QLineEdit* e)
{
    // Every bounded field shares the one limit. QLineEdit raises inputRejected for any refused
    // key, so the size check keeps the message to the case where the text is already at the limit.
    e->setMaxLength(kScoreSheetTextWidth);
    QObject::connect(e, &QLineEdit::inputRejected, e, [e] {
        if (e->text().size() >= e->maxLength())
            ShowMsg(kTextTooLong);
    });
}

// The focus widget `w` is the control or inside it (a drop-down's own edit, or its open list).
bool partOf(const QWidget* w, const QWidget* control)
{
    // Walks up the parent chain, so the control counts as part of itself and a null widget
    // (nothing focused) is never part of anything.
    for (; w; w = w->parentWidget())
        if (w == control)
            return true;
    return false;
}

platform::TButton* touchButton(const QString& caption, int modalResult, QWidget* parent)
{
    // Each button carries the modal result it stands for; the details form's buttons get mrNone
    // and set their result through their own OnClick handlers.
    auto* b = new platform::TButton(caption, parent);
    b->ModalResult = modalResult;
    b->setMinimumSize(120, kTouchHeight);
    return b;
}
} // namespace

// ---- message window ------------------------------------------------------------------------------

TSoShowMsg::TSoShowMsg(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("SoShowMsg"));
    SetCaption(QStringLiteral("Vudu Zu Davodid"));
    // Stays above the station's other windows, so a message is never left hidden behind them.
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    SetNoCloseBox();   // closed by its OK
    auto* lay = new QVBoxLayout(this);
    auto* bang = new QLabel(QStringLiteral("!"), this);
    bang->setObjectName(QStringLiteral("bang"));
    bang->setStyleSheet(QStringLiteral("color:#b00000; font: bold 32px;"));
    HTMLMsg = named(new platform::THTMLabel(this), "HTMLMsg");
    HTMLMsg->setWordWrap(true);
    HTMLMsg->setMinimumWidth(380);
    auto* row = new QHBoxLayout;
    row->addWidget(bang);
    row->addWidget(HTMLMsg, 1);
    lay->addLayout(row);
    BtnYes = named(touchButton(QStringLiteral("OK"), platform::mrOk, this), "BtnYes");
    BtnYes->setDefault(true);
    lay->addWidget(BtnYes, 0, Qt::AlignHCenter);
}

// Each activation shows sMsg, which holds every message gathered since the box opened.
void TSoShowMsg::FormActivate() { HTMLMsg->SetHTMLText(sMsg); }

// While the box is already up, a further message joins it on a new line instead of opening a
// second box: "A" and then "B" give "A<br>B".
void TSoShowMsg::ShowMessage(const QString& text)
{
    if (showing_) {
        sMsg += QStringLiteral("<br>") + text;
        HTMLMsg->SetHTMLText(sMsg);
        return;
    }
    sMsg = text;
    HTMLMsg->SetHTMLText(sMsg);
    // The form is fitted to the new text before it shows.
    adjustSize();
    // showing_ stays true for the whole modal showing and is cleared only when the message box
    // returns, so any message arriving in the meantime is appended.
    showing_ = true;
    // the station's own box (its red "!"), answered as a message box where no one is there to read it
    platform::dialogs().customMessageDlg(*this, text, platform::DlgType::Information, platform::mbOK);
    showing_ = false;
}

TSoShowMsg& SoShowMsg()
{
    // One parentless form for the program's life, made the first time it is asked for.
    static TSoShowMsg* form = new TSoShowMsg;
    return *form;
}

// ---- helm-name dialog ----------------------------------------------------------------------------

THelmNameDlg::THelmNameDlg(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("HelmNameDlg"));
    SetCaption(QStringLiteral("HelmName"));
    SetNoCloseBox();   // closed by its own buttons
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(new QLabel(QStringLiteral("Please Enter your Helm Name"), this));
    edRealHelmName = named(new QLineEdit(this), "edRealHelmName");
    touchSized(edRealHelmName);
    boundToColumn(edRealHelmName);
    lay->addWidget(edRealHelmName);
    ASTKbd1 = named(new platform::TTouchKeyboard(this), "ASTKbd1");
    ASTKbd1->SetKeyboardType(platform::TTouchKeyboard::ktQWERTY);
    ASTKbd1->SetTarget(edRealHelmName);
    // Five key rows a finger high, with 3 px between and around them: 5 × (kTouchHeight + 3) + 3.
    ASTKbd1->setMinimumSize(720, 5 * (kTouchHeight + 3) + 3);
    using K = platform::TTouchKeyboard;
    // Keys 58 to 60 get their own captions. 59 types a hyphen through the target, while 58 and 60
    // send no character and are handled in OnKeyClick below.
    ASTKbd1->SetKeyCaption(58, QStringLiteral("Clear"), 0, K::Special::None, platform::clMedGray);
    ASTKbd1->SetKeyCaption(59, QStringLiteral("-"), '-', K::Special::None, platform::clNone);
    ASTKbd1->SetKeyCaption(60, QStringLiteral("OK"), 0, K::Special::None, 0x80FF80);
    // Only the Clear and OK keys are handled here; every other key types into edRealHelmName
    // through SetTarget.
    ASTKbd1->OnKeyClick = [this](int i) {
        if (i == 58)
            edRealHelmName->clear();
        else if (i == 60)
            OKBtn->Click();   // does nothing while the name is too short
    };
    lay->addWidget(ASTKbd1);
    auto* buttons = new QHBoxLayout;
    OKBtn = named(touchButton(QStringLiteral("OK"), platform::mrOk, this), "OKBtn");
    OKBtn->setDefault(true);
    btnCancel = named(touchButton(QStringLiteral("Cancel"), platform::mrCancel, this), "btnCancel");
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(btnCancel);
    lay->addLayout(buttons);
    // OK is enabled only from four characters after trimming, so "  Bob " (three characters)
    // leaves it disabled.
    connect(edRealHelmName, &QLineEdit::textChanged, this,
            [this](const QString& t) { OKBtn->setEnabled(t.trimmed().size() >= 4); });
    // The name is proper-cased as the helm leaves the edit.
    connect(edRealHelmName, &QLineEdit::editingFinished, this,
            [this] { edRealHelmName->setText(ProperName(edRealHelmName->text())); });
}

// Each showing starts from an empty edit with OK disabled; clearing an edit that is already empty
// raises no textChanged, so OK is disabled here explicitly.
void THelmNameDlg::FormActivate()
{
    edRealHelmName->clear();
    OKBtn->setEnabled(false);
    edRealHelmName->setFocus();
}

// The text is trimmed and proper-cased once more before logging. fCancel turns the result into a
// cancel, whichever button closed the dialog.
void THelmNameDlg::FormClose()
{
    edRealHelmName->setText(ProperName(edRealHelmName->text().trimmed()));
    if (fCancel)
        SetModalResult(platform::mrCancel);
    LogMsg((ModalResult() == platform::mrOk ? QStringLiteral("HelmNameDlg Closing - HelmName set to:")
                                            : QStringLiteral("HelmNameDlg Closing (User Cancelled) HelmName set to:"))
               + edRealHelmName->text(),
           3);
}

// Returns true only for an OK with no fCancel and a trimmed, proper-cased name of at least four
// characters; on any other outcome `name` is left as it was.
bool THelmNameDlg::AskHelmName(QString& name)
{
    // a remote close of an earlier showing must not cancel this one
    fCancel = false;
    const int r = ShowModal();
    const QString typed = ProperName(edRealHelmName->text().trimmed());
    const bool ok = r == platform::mrOk && !fCancel && typed.size() >= 4;
    // Cleared again after the showing, so the flag never carries over into the next question.
    fCancel = false;
    if (ok)
        name = typed;
    return ok;
}

THelmNameDlg& HelmNameDlg()
{
    // One parentless dialog for the program's life, made at the first call.
    static THelmNameDlg* form = new THelmNameDlg;
    return *form;
}

// ---- confirmation form ---------------------------------------------------------------------------

TSOConfirm::TSOConfirm(QWidget* parent) : TProConfirm(parent)
{
    setObjectName(QStringLiteral("SOConfirm"));
    SetCaption(QStringLiteral("Confirm"));
    SetNoCloseBox();   // answered by its own buttons
    BtnNo->SetCaption(QStringLiteral("Cancel"));
}

// The search ignores case and tries "SIGN IN" first, so a message such as "Confirm sign in" gives
// "SIGN IN", a message that holds both phrases also gives "SIGN IN", and a message with neither
// gives "Yes".
QString TSOConfirm::YesCaption(const QString& message)
{
    const QString m = message.toUpper();
    if (m.contains(QStringLiteral("SIGN IN")))
        return QStringLiteral("SIGN IN");
    if (m.contains(QStringLiteral("SIGN OUT")))
        return QStringLiteral("SIGN OUT");
    return QStringLiteral("Yes");
}

void TSOConfirm::FormActivate()
{
    // The captions are set after the base activation, so they are the ones shown whatever that
    // activation set.
    TProConfirm::FormActivate();
    BtnYes->SetCaption(YesCaption(Msg));
    BtnNo->SetCaption(QStringLiteral("Cancel"));
}

void TSOConfirm::FormClose()
{
    TProConfirm::FormClose();
    LogMsg(QStringLiteral("Confirm SignIn/Out Form Closing"), 4);
}

// ---- race picker ---------------------------------------------------------------------------------

TMultiSignInFrm::TMultiSignInFrm(TRaceRecords& races, const TRaceList& raceList, QWidget* parent)
    : TForm(parent), races_(races), raceList_(raceList)
{
    setObjectName(QStringLiteral("MultiSignInFrm"));
    SetCaption(QStringLiteral("EVENT Sign In"));
    auto* lay = new QVBoxLayout(this);
    lay->setSpacing(4);
    HTMLMsg = named(new platform::THTMLabel(this), "HTMLMsg");
    HTMLMsg->setAlignment(Qt::AlignCenter);
    HTMLMsg->setMinimumHeight(60);
    lay->addWidget(HTMLMsg);
    HTMLabel2 = named(new QLabel(this), "HTMLabel2");
    lay->addWidget(HTMLabel2);
    BtnALL = named(new platform::TSmoothButton(QStringLiteral("TICK ALL races"), this), "BtnALL");
    BtnALL->setMinimumHeight(kTouchHeight);
    BtnALL->SetStatusVisible(false);
    BtnALL->OnClick = [this](QObject*) { BtnALLClick(); };
    lay->addWidget(BtnALL);
    // Four panels of five buttons, numbered from 1 row by row: button i = (r - 1) × 5 + n, so row
    // 2, place 3 is button 8. btns_ and BtnPanel are indexed from 1, not 0.
    for (int r = 1; r <= 4; ++r) {
        auto* pnl = new QWidget(this);
        // Every row has the same fixed height, so SetBtnsForRaces can shrink the form by exactly
        // fRaceBtnPnlHeight for each hidden row.
        pnl->setFixedHeight(fRaceBtnPnlHeight);
        auto* row = new QHBoxLayout(pnl);
        row->setContentsMargins(0, 3, 0, 3);
        for (int n = 1; n <= 5; ++n) {
            const int i = (r - 1) * 5 + n;
            auto* b = new platform::TSmoothButton(QStringLiteral("Race"), pnl);
            b->setObjectName(QStringLiteral("AdvSmoothButton%1").arg(i));
            b->setFixedSize(145, 54);
            b->SetStatusVisible(false);
            b->setStyleSheet(QStringLiteral("font: bold 17px;"));
            b->OnClick = [this, i](QObject*) { RaceBtnClick(i); };
            btns_[size_t(i)] = b;
            row->addWidget(b);
        }
        pnl->setObjectName(QStringLiteral("BtnPanel%1").arg(r));
        BtnPanel[size_t(r)] = pnl;
        lay->addWidget(pnl);
    }
    lay->addWidget(new QLabel(QStringLiteral("If a race shows \u2714 you are/will be Signed On for that race,(blank = NOT "
                                             "Signed On\n(You can only change the current and future races)"),
                              this));
    auto* buttons = new QHBoxLayout;
    BtnNo = named(touchButton(QStringLiteral("CANCEL"), platform::mrCancel, this), "BtnNo");
    BtnDone = named(touchButton(QStringLiteral("OK"), platform::mrOk, this), "BtnDone");
    BtnDone->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(BtnNo);
    buttons->addWidget(BtnDone);
    lay->addLayout(buttons);
    adjustSize();
    // The design height is measured with all four rows shown; it is the base that later shrinking
    // subtracts from.
    fMSIFrmDesignHeight = sizeHint().height();
}

// Wraps any k, negative ones too, into the seven entries: k = 8 gives entry 1, and k = -1 gives
// ((-1 % 7) + 7) % 7 = 6.
platform::TColor TMultiSignInFrm::DateColour(int k)
{
    static const platform::TColor palette[7] = {0x6060FF, 0xF0CAA6, 0xC0DCC0, 0x00FFFF, 0x008000, 0x0000FF, 0xFF0000};
    return palette[((k % 7) + 7) % 7];
}

// FormActivate and SetBtnsForRaces both read fSignOut, so the mode must be set before the picker
// is shown.
void TMultiSignInFrm::SetSignOutMode(bool signOut)
{
    fSignOut = signOut;
    BtnALL->SetCaption(signOut ? QStringLiteral("CLEAR ALL races") : QStringLiteral("TICK ALL races"));
}

void TMultiSignInFrm::FormActivate()
{
    HTMLMsg->SetHTMLText(QStringLiteral("<center>") + fMsg + QStringLiteral("<br><b>Race ")
                         + QString::number(races_.ThisRace.iRaceNumber) + QStringLiteral("</b></center>"));
    // The heading's colour follows the mode, one colour for signing out and another for signing
    // in.
    const platform::TColor c = fSignOut ? 0x6060FF : 0xA0FFFF;
    HTMLMsg->SetColor(c);
    HTMLabel2->setText(fSignOut ? QStringLiteral("REMOVE ticks from other races you do NOT want to sail (i.e Sign OUT)")
                                : QStringLiteral("Tick any other races you wish to Sail (i.e Sign IN)"));
    SetMultiSignInButtons();
}

void TMultiSignInFrm::SetMultiSignInButtons()
{
    // Outside event mode every race row is hidden; only the heading and the form's own buttons
    // remain.
    if (!raceList_.EventMode()) {
        for (int r = 1; r <= 4; ++r)
            BtnPanel[size_t(r)]->hide();
        return;
    }
    // With no races, the condition is logged and the buttons keep whatever states they were last
    // given.
    if (races_.ThisRace.EventNumRaces < 1) {
        LogMsg(QStringLiteral("Problem in MultiSignInForm: EventNumRaces < 1 for ") + races_.ThisRace.sEventName, 1);
        return;
    }
    SetBtnsForRaces();
}

void TMultiSignInFrm::SetBtnsForRaces()
{
    const TRaceRecord& r = races_.ThisRace;
    // The race count is clamped to 0..MaxButtons. Buttons beyond it are hidden and set to -1,
    // which makes RaceBtnClick ignore them.
    const int n = qBound(0, r.EventNumRaces, MaxButtons);
    for (int i = n + 1; i <= MaxButtons; ++i) {
        btns_[size_t(i)]->hide();
        state_[size_t(i)] = -1;
    }
    int hidden = 0;
    for (int row = 1; row <= 4; ++row) {
        // A row shows once the count reaches into it: with n = 7, rows 1 and 2 show (7 > 5) and
        // rows 3 and 4 hide. Row 1 always shows, even when n is 0.
        const bool visible = row == 1 || n > (row - 1) * 5;
        BtnPanel[size_t(row)]->setVisible(visible);
        hidden += visible ? 0 : 1;
    }
    // With n = 7, two rows are hidden, so the form's height becomes fMSIFrmDesignHeight − 2 ×
    // fRaceBtnPnlHeight.
    resize(width(), fMSIFrmDesignHeight - hidden * fRaceBtnPnlHeight);
    // k counts date groups, starting at 1 for the first race's date. A race dated later than every
    // race before it steps k up to the next colour, so days 1, 1, 2, 3 colour as k = 1, 1, 2, 3,
    // while an earlier date keeps the current colour.
    int k = 1;
    QDate latest = r.RaceDates[1];
    const QDate today = TodayDate();
    // Stays 0 when no button matches the current race, so that no button is held fixed.
    fCurRaceBtnTag = 0;
    for (int i = 1; i <= n; ++i) {
        platform::TSmoothButton* b = btns_[size_t(i)];
        b->show();
        b->setEnabled(true);
        if (r.RaceDates[size_t(i)] > latest) {
            latest = r.RaceDates[size_t(i)];
            ++k;
        }
        b->SetColor(DateColour(k));
        b->SetCaption(QStringLiteral("Race ") + QString::number(r.RaceNumbers[size_t(i)]));
        // Only races not held today carry their date as a badge.
        b->SetBadge(r.RaceDates[size_t(i)] == today ? QString() : RaceDateCaption(r.RaceDates[size_t(i)]));
        // The current race is found by number and date. Its state is fixed to ticked when signing
        // in and unticked when signing out, and RaceBtnClick refuses to change it.
        if (r.RaceNumbers[size_t(i)] == r.iRaceNumber && r.RaceDates[size_t(i)] == r.dDateTime) {
            fCurRaceBtnTag = i;
            state_[size_t(i)] = fSignOut ? 0 : 1;
        } else if (r.RaceSignedIn[size_t(i)]) {
            state_[size_t(i)] = 1;
        } else {
            // When signing out, a race the helm is not signed into is disabled (-1), since there
            // is nothing to sign out of; when signing in it starts unticked.
            state_[size_t(i)] = fSignOut ? -1 : 0;
        }
        drawButton(i);
    }
}

void TMultiSignInFrm::drawButton(int n)
{
    platform::TSmoothButton* b = btns_[size_t(n)];
    const int s = state_[size_t(n)];
    // The caption is rebuilt from its first two words ("Race 12"), so the tick is added or dropped
    // without ever being added twice.
    QString caption = b->Caption().section(QLatin1Char(' '), 0, 1);
    if (s == 1)
        caption += QStringLiteral(" \u2714");
    b->SetCaption(caption);
    // States 0 and 1 leave the button enabled; -1 disables it.
    b->setEnabled(s >= 0);
    // text that stays readable on every date colour (the palette has dark and light entries);
    // the current race is fixed: grey and in italics
    const bool current = n == fCurRaceBtnTag;
    b->SetFontColor(current ? ReadableGreyOn(b->Color()) : ReadableTextOn(b->Color()));
    QFont f = b->font();
    f.setItalic(current);
    b->setFont(f);
}

platform::TSmoothButton* TMultiSignInFrm::GetRaceBtn(int n)
{
    // An out-of-range number is reported and logged, and button 1 is returned rather than a null
    // pointer.
    if (n < 1 || n > MaxButtons) {
        ShowMsg(QStringLiteral("ERROR:GetRaceBtn(iBtnNum) invalid iBtnNum (must be 1 - 20)"));
        LogMsg(QStringLiteral("*** ERROR:GetRaceBtn(iBtnNum) invalid iBtnNum (must be 1 - 20)"), 0);
        return btns_[1];
    }
    return btns_[size_t(n)];
}

bool TMultiSignInFrm::RaceIsSelected(int n) const { return RaceState(n) == 1; }

void TMultiSignInFrm::SelectRace(int n)
{
    // Numbers outside 1..MaxButtons are ignored; the same holds for DeSelectRace.
    if (n >= 1 && n <= MaxButtons) {
        state_[size_t(n)] = 1;
        drawButton(n);
    }
}

void TMultiSignInFrm::DeSelectRace(int n)
{
    if (n >= 1 && n <= MaxButtons) {
        state_[size_t(n)] = 0;
        drawButton(n);
    }
}

void TMultiSignInFrm::BtnALLClick()
{
    // Every shown race is set directly, the current race's button too, which already holds the
    // state it is given in either mode.
    for (int i = 1; i <= qBound(0, races_.ThisRace.EventNumRaces, MaxButtons); ++i)
        fSignOut ? DeSelectRace(i) : SelectRace(i);
}

void TMultiSignInFrm::RaceBtnClick(int n)
{
    // The current race is refused with a message, and a disabled state (-1) is ignored; every
    // other button toggles between ticked and unticked.
    if (n == fCurRaceBtnTag) {
        ShowMsg((fSignOut ? QStringLiteral("You are signing OUT from the current race")
                          : QStringLiteral("You are Signing IN to the current race"))
                + QStringLiteral(" so you cannot change this button!"));
        return;
    }
    if (RaceState(n) < 0)
        return;
    RaceIsSelected(n) ? DeSelectRace(n) : SelectRace(n);
}

namespace {
double luminance(platform::TColor c)
{
    // The relative luminance of the WCAG contrast formula: each channel is linearised and then
    // weighted. Black gives 0 and white gives 1.
    auto lin = [](int v) {
        const double x = v / 255.0;
        return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(platform::GetRValue(c)) + 0.7152 * lin(platform::GetGValue(c)) + 0.0722 * lin(platform::GetBValue(c));
}
} // namespace

double ContrastRatio(platform::TColor a, platform::TColor b)
{
    const double la = luminance(a), lb = luminance(b);
    // Ranges from 1 (the same colour) up to (1 + 0.05) / (0 + 0.05) = 21 for black against white,
    // whichever order the two colours are passed in.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

platform::TColor ReadableGreyOn(platform::TColor background)
{
    constexpr int mid = 0x80;
    // out from the middle grey, one step darker and one lighter at a time
    for (int step = 0; step <= mid; ++step)
        for (const int v : {mid - step, mid + step})
            if (v >= 0 && v <= 0xFF && ContrastRatio(background, platform::RGB(v, v, v)) >= kReadableContrast)
                return platform::RGB(v, v, v);
    return ReadableTextOn(background);
}

platform::TColor ReadableTextOn(platform::TColor background)
{
    // Whichever of black and white contrasts more; a tie goes to black.
    return ContrastRatio(background, platform::clBlack) >= ContrastRatio(background, platform::clWhite) ? platform::clBlack
                                                                                                        : platform::clWhite;
}

// ---- details form --------------------------------------------------------------------------------

namespace {
// The details form's fields: lists and edits a finger high whose text fits the score sheet.
QComboBox* detailsCombo(QWidget* form)
{
    auto* c = new QComboBox(form);
    // Editable with NoInsert, so typed text never adds an item; the lists hold only what
    // LoadCombosIfEmpty and SetSeriesCombos put in them.
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    touchSized(c);
    platform::SetTouchRows(*c);
    boundToColumn(c->lineEdit());
    return c;
}
QLineEdit* detailsEdit(QWidget* form, const QString& placeholder)
{
    auto* e = new QLineEdit(form);
    e->setPlaceholderText(placeholder);
    touchSized(e);
    boundToColumn(e);
    return e;
}
// Two fields a row, so the form and its keys fit a 720 px high screen. Each field is placed at
// (row, pair) with its label before it; an empty label leaves the label cell empty.
void place(QGridLayout* g, int row, int pair, const char* label, QWidget* field)
{
    // The label goes in column 2 × pair and the field beside it: pair 1 puts the label in column 2
    // and the field in column 3.
    g->addWidget(new QLabel(QLatin1String(label), g->parentWidget()), row, 2 * pair);
    g->addWidget(field, row, 2 * pair + 1);
}
void buttonsRow(QGridLayout* g, int row, QWidget* cancel, QWidget* ok)
{
    // Each button spans two grid columns: Cancel takes 0–1 and OK takes 2–3.
    g->addWidget(cancel, row, 0, 1, 2);
    g->addWidget(ok, row, 2, 1, 2);
}
// The two field columns of a panel share the width.
void shareWidth(QGridLayout* g)
{
    // Columns 1 and 3 hold the fields, while the label columns 0 and 2 keep only their natural
    // width.
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
}
} // namespace

TSOAddDetails::TSOAddDetails(TDM1& dm, QWidget* parent) : TForm(parent), dm_(dm), raceList_(dm.RaceList)
{
    setObjectName(QStringLiteral("SOAddDetails"));
    SetCaption(QStringLiteral("VuduZu Davodid - Details"));
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(buildMemberPanel());
    lay->addWidget(buildGuestPanel());
    lay->addWidget(new QLabel(QStringLiteral("( Either upper or lower case letters are fine - it will be corrected when "
                                             "press OK! )"),
                              this));
    lay->addLayout(buildKeysPanel());
    connectControls();
}

QWidget* TSOAddDetails::buildMemberPanel()
{
    PanelTWC = named(new QWidget(this), "PanelTWC");
    auto* g1 = new QGridLayout(PanelTWC);
    g1->addWidget(new QLabel(QStringLiteral("<b>TARNWICK MEMBERS:</b>"), PanelTWC), 0, 0, 1, 4);
    classTWC = named(detailsCombo(this), "classTWC");
    SailnumTWC = named(detailsEdit(this, QStringLiteral("Sail Number")), "SailnumTWC");
    cbSingleHandedTWC = named(new QCheckBox(QStringLiteral("SingleHanded?"), PanelTWC), "cbSingleHandedTWC");
    touchSized(cbSingleHandedTWC);
    HelmTWC = named(detailsCombo(this), "HelmTWC");
    CrewTWC = named(detailsEdit(this, QStringLiteral("Crew Name")), "CrewTWC");
    SeriesTWC = named(detailsCombo(this), "SeriesTWC");
    place(g1, 1, 0, "Select Class", classTWC);
    place(g1, 1, 1, "Sail Number", SailnumTWC);
    place(g1, 2, 0, "Select Helm Name", HelmTWC);
    place(g1, 2, 1, "Crew Name", CrewTWC);
    place(g1, 3, 0, "Sailing in Series:", SeriesTWC);
    place(g1, 3, 1, "", cbSingleHandedTWC);
    // mrNone, so that clicking does not close the form on its own; the OnClick handlers in
    // connectControls first set fMyModalResult, which FormCloseQuery reads.
    btnOkTWC = named(touchButton(QStringLiteral("OK"), platform::mrNone, PanelTWC), "btnOkTWC");
    BtnCancelTWC = named(touchButton(QStringLiteral("Cancel"), platform::mrNone, PanelTWC), "BtnCancelTWC");
    buttonsRow(g1, 4, BtnCancelTWC, btnOkTWC);
    shareWidth(g1);
    return PanelTWC;
}

QWidget* TSOAddDetails::buildGuestPanel()
{
    PanelGuest = named(new QWidget(this), "PanelGuest");
    auto* g2 = new QGridLayout(PanelGuest);
    g2->addWidget(new QLabel(QStringLiteral("<b>GUESTS - REGISTER HERE:</b>"), PanelGuest), 0, 0, 1, 4);
    classGUEST = named(detailsCombo(this), "classGUEST");
    SailNumGUEST = named(detailsEdit(this, QStringLiteral("Sail Number")), "SailNumGUEST");
    HelmGUEST = named(detailsEdit(this, QStringLiteral("Helm Name")), "HelmGUEST");
    CrewGUEST = named(detailsEdit(this, QStringLiteral("Crew Name")), "CrewGUEST");
    ClubGUEST = named(detailsEdit(this, QStringLiteral("Club")), "ClubGUEST");
    cbSingleHandedGUEST = named(new QCheckBox(QStringLiteral("SingleHanded?"), PanelGuest), "cbSingleHandedGUEST");
    touchSized(cbSingleHandedGUEST);
    SeriesGUEST = named(detailsCombo(this), "SeriesGUEST");
    place(g2, 1, 0, "Select Class", classGUEST);
    place(g2, 1, 1, "Sail Number", SailNumGUEST);
    place(g2, 2, 0, "Helm Name", HelmGUEST);
    place(g2, 2, 1, "Crew Name", CrewGUEST);
    place(g2, 3, 0, "Club", ClubGUEST);
    place(g2, 3, 1, "", cbSingleHandedGUEST);
    place(g2, 4, 0, "Sailing in Series:", SeriesGUEST);
    btnOkGUEST = named(touchButton(QStringLiteral("OK"), platform::mrNone, PanelGuest), "btnOkGUEST");
    BtnCancelGUEST = named(touchButton(QStringLiteral("Cancel"), platform::mrNone, PanelGuest), "BtnCancelGUEST");
    buttonsRow(g2, 5, BtnCancelGUEST, btnOkGUEST);
    shareWidth(g2);
    return PanelGuest;
}

// The keys: letters and the number pad side by side, four rows a finger high.
QBoxLayout* TSOAddDetails::buildKeysPanel()
{
    ASTKbd2 = named(new platform::TTouchKeyboard(this), "ASTKbd2");
    ASTKbd2->SetKeyboardType(platform::TTouchKeyboard::ktCUSTOM);
    using K = platform::TTouchKeyboard;
    const platform::TColor grey = platform::clMedGray, green = 0x80FF80;
    ASTKbd2->SetKeyCaption(KeyTab, QStringLiteral("Tab"), '\t', K::Special::None, grey);
    // Back sends character 8 and is marked as a backspace, so it deletes rather than types.
    ASTKbd2->SetKeyCaption(KeyBack, QStringLiteral("Back"), 8, K::Special::Backspace, grey);
    ASTKbd2->SetKeyCaption(KeyCapsLock, QStringLiteral("Caps Lock"), 0, K::Special::None, grey);
    ASTKbd2->SetKeyCaption(KeyClear, QStringLiteral("Clear"), 0, K::Special::None, grey);
    ASTKbd2->SetKeyCaption(KeyOK, QStringLiteral("OK"), 0, K::Special::None, green);
    ASTKbd2->SetKeyCaption(KeyOK2, QStringLiteral("OK"), 0, K::Special::None, green);
    constexpr int rows = 4;
    ASTKbd2->setMinimumSize(720, rows * (kTouchHeight + 3) + 3);
    // Clear empties whichever field the keyboard follows through FollowFocus. Either OK key acts
    // as the form's OK, going through the same checks.
    ASTKbd2->OnKeyClick = [this](int i) {
        if (i == KeyClear && ASTKbd2->Target())
            ASTKbd2->Target()->clear();   // the focused edit or list
        else if (i == KeyOK || i == KeyOK2)
            PressOK();
    };
    ASTKbd2->FollowFocus(this);
    AdvSmoothTouchKeyBoard1 = named(new platform::TTouchKeyboard(this), "AdvSmoothTouchKeyBoard1");
    QString padError;
    // The number pad is built from a text layout of four rows, with Back in the same grey as the
    // letter keys. A layout that fails to parse trips the assertion below, carrying the parser's
    // error.
    const bool padBuilt = AdvSmoothTouchKeyBoard1->SetLayout(QStringLiteral(R"(
row
key 7
key 8
key 9
row
key 4
key 5
key 6
row
key 1
key 2
key 3
row
key .
key 0
key Back value=8 special=backspace color=%1
)").arg(platform::ColorToString(grey)),
                                                             &padError);
    Q_ASSERT_X(padBuilt, "TSOAddDetails", qPrintable(padError));
    AdvSmoothTouchKeyBoard1->setMinimumSize(3 * 70, rows * (kTouchHeight + 3) + 3);
    AdvSmoothTouchKeyBoard1->FollowFocus(this);
    auto* keys = new QHBoxLayout;
    // The 11:3 stretch gives the keys of both keyboards about the same width.
    keys->addWidget(ASTKbd2, 11);   // the widest letter row is 11 keys, the pad's 3
    keys->addWidget(AdvSmoothTouchKeyBoard1, 3);
    return keys;
}

void TSOAddDetails::connectControls()
{
    // the Tab key and the Tab press go through the fields as they lie on the form
    for (const auto& order : {std::initializer_list<QWidget*>{classTWC, SailnumTWC, HelmTWC, CrewTWC, SeriesTWC,
                                                               cbSingleHandedTWC, btnOkTWC, BtnCancelTWC},
                              std::initializer_list<QWidget*>{classGUEST, SailNumGUEST, HelmGUEST, CrewGUEST, ClubGUEST,
                                                               cbSingleHandedGUEST, SeriesGUEST, btnOkGUEST, BtnCancelGUEST}}) {
        // Each widget in a list tabs to the one after it; the last in each list gets no successor
        // here.
        for (auto it = order.begin(); it + 1 != order.end(); ++it)
            setTabOrder(*it, *(it + 1));
    }
    // Nothing about the class is refused while the helm moves from field to field: a message
    // shown as a list loses the focus takes the focus again and comes back at every tap, and the
    // tap itself (on Cancel too) is lost. The details are checked on OK.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) { focusMoved(old, now); });
    btnOkTWC->OnClick = [this](QObject*) { PressOK(); };
    btnOkGUEST->OnClick = [this](QObject*) { PressOK(); };
    // The result is set to 2 before the close, so FormCloseQuery logs a cancel and lets the form
    // close without checking its fields.
    auto cancel = [this](QObject*) {
        fMyModalResult = 2;
        SetModalResult(platform::mrCancel);
    };
    BtnCancelTWC->OnClick = cancel;
    BtnCancelGUEST->OnClick = cancel;
    // Picking a class from the open list takes it at once, which refills the series lists.
    for (QComboBox* c : {classTWC, classGUEST})
        connect(c, &QComboBox::textActivated, this, [this, c] { classChosen(c); });
}

// The series list of the panel that is shown, chosen by fsoIsTWC.
QComboBox* TSOAddDetails::seriesList() const { return fsoIsTWC ? SeriesTWC : SeriesGUEST; }

void TSOAddDetails::focusMoved(QWidget* old, QWidget* now)
{
    // sayOnce sets saying_ across its focus change and its box, so the focus moves these cause are
    // not judged again.
    if (saying_)
        return;   // the focus moving for a message box, or back from it
    for (QComboBox* c : {classTWC, classGUEST}) {
        // Leaving a class list replaces its typed text with the listed class it matches, if there
        // is one.
        if (partOf(old, c) && !partOf(now, c)) {
            MatchClassItem(c);
        }
    }
    QComboBox* series = seriesList();
    QComboBox* cls = fsoIsTWC ? classTWC : classGUEST;
    // what the helm does on the form itself; closing it (OK checks the series, Cancel drops
    // it) and a message box or list popping up are not mistakes of a field
    const bool onForm = isVisible() && now && now->window() == this && now != btnOkTWC && now != btnOkGUEST
                        && now != BtnCancelTWC && now != BtnCancelGUEST;
    // A typed series that matches no item is reported only when the focus lands on another field
    // of this form; the focus is not forced back.
    if (partOf(old, series) && !partOf(now, series) && onForm) {
        const QString typed = series->currentText().trimmed();
        if (!typed.isEmpty() && !MatchComboItem(series))
            sayOnce(nullptr, QStringLiteral("Please select a valid Series and/or Class"));
    }
    // Entering the member series list with an empty class sends the helm back to the class;
    // otherwise the series are filled for the class typed so far.
    if (partOf(now, series) && !partOf(old, series)) {
        if (onForm && series == SeriesTWC && cls->currentText().trimmed().isEmpty())
            sayOnce(cls, QStringLiteral("Please enter the boat CLASS first"));
        else
            classChosen(cls);
    }
}

void TSOAddDetails::sayOnce(QWidget* focus, const QString& message)
{
    saying_ = true;
    if (focus)
        focus->setFocus();
    LastMessage = message;
    LogMsg(QStringLiteral(" Message to user: ") + message, 2);
    platform::ShowMessage(message);
    saying_ = false;
}

void TSOAddDetails::classChosen(QComboBox* list)
{
    // Nothing happens for an unlisted class or the class already taken, so a series the helm has
    // chosen is not cleared.
    if (!MatchClassItem(list) || list->currentText() == fsoClass)
        return;
    takeClass(list->currentText());
}

void TSOAddDetails::takeClass(const QString& cls)
{
    // A new class drops the saved series. Taking the same class again keeps the series shown in
    // the list, so SetSeriesCombos selects it again.
    if (cls != fsoClass)
        fsoSeries.clear();
    else if (!seriesList()->currentText().isEmpty())
        fsoSeries = seriesList()->currentText();   // the series the helm chose stays chosen
    fsoClass = cls;
    SetSeriesCombos();
    // The single-handed boxes follow a comma list that ignores case: with "X,Y" set, class "x"
    // ticks both boxes.
    const bool single = dm_.Settings.gsSingleHandedClasses.split(QLatin1Char(',')).contains(cls, Qt::CaseInsensitive);
    cbSingleHandedTWC->setChecked(single);
    cbSingleHandedGUEST->setChecked(single);
}

void TSOAddDetails::ClearSeriesLists()
{
    SeriesTWC->clear();
    SeriesGUEST->clear();
}

void TSOAddDetails::LoadCombosIfEmpty()
{
    // Helm names are read only while the list is empty, so a failed read is tried again at the
    // next activation. The query leaves out names that begin with "Club".
    if (HelmTWC->count() == 0) {
        const QString kept = HelmTWC->currentText();
        const QString sql = QStringLiteral("SELECT DISTINCT bpsHelmName FROM vwboatplacesearchnew "
                                           "WHERE bpsHelmName NOT LIKE ? ORDER BY bpsHelmName");
        platform::DbRows rows;
        if (dm_.Session.WithRetries([&](platform::Connection& c) { rows = c.select(sql, {QStringLiteral("Club%")}); }, dm_.DB1)) {
            for (const platform::DbRow& r : rows.rows)
                HelmTWC->addItem(r[0].toString());
            LogMsg(QStringLiteral(" Reading HelmName records, DBCmd is: ") + sql + QStringLiteral(" - done OK"), 3);
        } else {
            LogMsg(QStringLiteral("*** Reading HelmName records failed: ") + dm_.Session.FailureText(), 1);
        }
        // Adding the first item to an editable list changes its edit text, so the text from before
        // is put back.
        HelmTWC->setEditText(kept);
    }
    classTWC->clear();
    classGUEST->clear();
    // The race list's cached classes are read from the database only when they are empty.
    if (raceList_.slRaceClasses.isEmpty())
        raceList_.DoGetRaceClassesFromDB();
    if (raceList_.gsAdoptedClasses.isEmpty())
        raceList_.SetAdoptedAndJuniorClassesFromDB();
    const QStringList adopted = raceList_.gsAdoptedClasses.split(QLatin1Char(','), Qt::SkipEmptyParts);
    // Still empty after that read, the adopted classes are read with their database spelling and
    // added to the race list's cache.
    if (raceList_.slRaceClasses.isEmpty()) {
        // the adopted classes with their names as the database spells them: an upper-case copy
        // would be written into the score sheet as "LASER" beside the boat list's "Laser"
        platform::DbRows rows;
        if (dm_.Session.WithRetries(
                [&](platform::Connection& c) {
                    rows = c.select(QStringLiteral("SELECT c.clsName FROM tbladoptedclasses a JOIN tblclasses c "
                                                   "ON a.aclClass = c.clsID ORDER BY c.clsName"));
                },
                dm_.DB1)) {
            for (const platform::DbRow& r : rows.rows)
                raceList_.slRaceClasses << r[0].toString();
        } else {
            LogMsg(QStringLiteral("*** Reading the adopted classes failed: ") + dm_.Session.FailureText(), 1);
        }
    }
    QStringList sorted = raceList_.slRaceClasses;
    sorted.sort(Qt::CaseInsensitive);
    // Guests get every race class. Members get only the adopted ones, or every class when there is
    // no adopted list.
    for (const QString& c : sorted) {
        classGUEST->addItem(c);
        if (adopted.contains(c, Qt::CaseInsensitive) || raceList_.gsAdoptedClasses.isEmpty())
            classTWC->addItem(c);
    }
    // Both class edits start blank; FormActivate then fills in the class it was given.
    classTWC->setEditText(QString());
    classGUEST->setEditText(QString());
}

bool TSOAddDetails::MatchComboItem(QComboBox* list)
{
    // A whole match of the trimmed text that ignores case: "  x" finds "X", and the edit then
    // shows the item's own spelling. With no match the text is left as it is.
    const int i = list->findText(list->currentText().trimmed(), Qt::MatchFixedString);   // ignores case
    if (i < 0)
        return false;
    list->setCurrentIndex(i);
    list->setEditText(list->itemText(i));
    return true;
}

bool TSOAddDetails::MatchClassItem(QComboBox* list)
{
    QStringList listed;
    listed.reserve(list->count());
    for (int i = 0; i < list->count(); ++i)
        listed << list->itemText(i);
    // ListedBoatClass picks the listed entry for the typed text, an empty result meaning none; the
    // item is then chosen by its exact text.
    const QString entry = ListedBoatClass(list->currentText(), listed);
    if (entry.isEmpty())
        return false;
    list->setCurrentIndex(list->findText(entry, Qt::MatchExactly | Qt::MatchCaseSensitive));
    list->setEditText(entry);
    return true;
}

bool TSOAddDetails::boatClassExit(QComboBox* list)
{
    // Refuses with a message that depends on whether anything was typed at all. A class
    // ClassCanRace turns down returns false with no message from here.
    if (!MatchClassItem(list)) {
        refuse(list, list->currentText().trimmed().isEmpty()
                         ? QStringLiteral("Please Select Class!")
                         : QStringLiteral("Please Select Class!<br> Class is not recognised or not eligible to race"));
        return false;
    }
    const QString cls = list->currentText();
    if (!raceList_.ClassCanRace(cls))
        return false;
    takeClass(cls);
    return true;
}

void TSOAddDetails::SetSeriesCombos()
{
    // With no class taken, the series lists keep whatever they held.
    if (fsoClass.isEmpty())
        return;
    cesInfo info;
    SeriesGUEST->clear();
    SeriesTWC->clear();
    const TEligibleRead read = raceList_.getEligibleInfoForEventAndClass(dm_.RaceRecords.ThisRace.sEventName, fsoClass, info);
    if (read != TEligibleRead::Found) {
        if (read != TEligibleRead::NoAnswer)   // a database that did not answer says nothing of the class
            platform::ShowMessage(QStringLiteral("PROBLEM - no Eligible series for class ") + fsoClass);
        return;
    }
    // The guest list takes the rows for this class and the rows whose preference is "99".
    for (const cesRow& r : info)
        if (r.value(cesClass).compare(fsoClass, Qt::CaseInsensitive) == 0 || r.value(cesPreference) == QStringLiteral("99"))
            SeriesGUEST->addItem(r.value(cesSeries));
    // With no saved series the first item is chosen. A saved series that is not listed gives -1
    // from findText, and so does an empty list: nothing chosen.
    int sel = fsoSeries.isEmpty() ? 0 : SeriesGUEST->findText(fsoSeries, Qt::MatchFixedString);
    if (SeriesGUEST->count() == 0)
        sel = -1;
    SeriesGUEST->setCurrentIndex(sel);
    // The member list copies the guest list and its selection, so both panels offer the same
    // series.
    for (int i = 0; i < SeriesGUEST->count(); ++i)
        SeriesTWC->addItem(SeriesGUEST->itemText(i));
    SeriesTWC->setCurrentIndex(sel);
}

void TSOAddDetails::MatchALLComboItemToText()
{
    // Only the fields of the shown panel are matched and proper-cased.
    if (fsoIsTWC) {
        MatchComboItem(classTWC);
        MatchComboItem(HelmTWC);
        CrewTWC->setText(ProperName(CrewTWC->text()));
    } else {
        MatchComboItem(classGUEST);
        HelmGUEST->setText(ProperName(HelmGUEST->text()));
        CrewGUEST->setText(ProperName(CrewGUEST->text()));
        ClubGUEST->setText(ProperName(ClubGUEST->text()));
    }
}

void TSOAddDetails::FormActivate()
{
    LogMsg(QStringLiteral(" AddDetails.FormActivate():: ") + (fsoIsTWC ? QStringLiteral("(TWC) ") : QStringLiteral("(GUEST) ")), 2);
    fMyModalResult = 0;
    LastMessage.clear();
    PanelTWC->setVisible(fsoIsTWC);
    PanelGuest->setVisible(!fsoIsTWC);
    // A helm containing "Club" anywhere in the name is dropped, and the helm starts blank.
    if (fsoHelm.contains(QStringLiteral("Club")))
        fsoHelm.clear();
    LoadCombosIfEmpty();
    // The series are filled from fsoClass before the fields are set, so fsoSeries can be selected
    // again.
    SetSeriesCombos();
    if (fsoIsTWC) {
        classTWC->setEditText(fsoClass);
        SailnumTWC->setText(fsoSailNum);
        HelmTWC->setEditText(fsoHelm);
        CrewTWC->setText(fsoCrew);
        cbSingleHandedTWC->setChecked(fsoSingleH);
        classTWC->setFocus();
    } else {
        classGUEST->setEditText(fsoClass);
        SailNumGUEST->setText(fsoSailNum);
        HelmGUEST->setText(fsoHelm);
        CrewGUEST->setText(fsoCrew);
        ClubGUEST->setText(fsoClub);
        cbSingleHandedGUEST->setChecked(fsoSingleH);
        classGUEST->setFocus();
    }
    // The keys start on the shown panel's class field; FollowFocus moves them as the focus moves
    // on.
    ASTKbd2->SetTarget(platform::TTouchKeyboard::TypedEdit(fsoIsTWC ? classTWC : classGUEST));
    MatchALLComboItemToText();
}

void TSOAddDetails::refuse(QWidget* focus, const QString& message)
{
    // The message is recorded in LastMessage, the field is focused, and then the station's message
    // box is shown.
    LastMessage = message;
    if (focus)
        focus->setFocus();
    LogMsg(QStringLiteral(" Message to user: ") + message, 2);
    ShowMsg(message);
}

bool TSOAddDetails::sailNumberFits(QLineEdit* sail)
{
    // Only the trimmed length counts, so spaces around a number that is short enough are not
    // refused.
    if (sail->text().trimmed().size() <= kSailNumberMaxLength)
        return true;
    refuse(sail, kSailNumberTooLong);
    return false;
}

void TSOAddDetails::PressOK()
{
    // 1 marks an OK for FormCloseQuery and FormClose.
    fMyModalResult = 1;
    SetModalResult(platform::mrOk);
}

void TSOAddDetails::CloseByProgram()
{
    // 12 lies in the program's range (11 and above), which FormCloseQuery lets through without any
    // checks.
    fMyModalResult = 12;
    SetModalResult(platform::mrCancel);
}

bool TSOAddDetails::FormCloseQuery()
{
    // A close by the program passes unchecked; resetting to 2 makes FormClose treat it as a
    // cancel.
    if (fMyModalResult >= 11) {
        LogMsg(QStringLiteral("SOAddDetails >> PROGRAM CANCELS AddDetails and closes window (PRO CMD CHANGE)"), 0);
        fMyModalResult = 2;
        return true;
    }
    LogMsg(QStringLiteral("SOAddDetails ** USER pressed ") + (fMyModalResult == 1 ? QStringLiteral("OK.") : QStringLiteral("CANCEL.")), 1);
    if (fMyModalResult != 1)
        return true;
    MatchALLComboItemToText();
    if (fsoIsTWC) {
        // Class, sail number and helm are required; the first empty one is focused and refused, so
        // only one message shows at a time.
        for (QWidget* w : std::initializer_list<QWidget*>{classTWC, SailnumTWC, HelmTWC}) {
            const QString t = qobject_cast<QLineEdit*>(w) ? qobject_cast<QLineEdit*>(w)->text()
                                                          : qobject_cast<QComboBox*>(w)->currentText();
            if (t.trimmed().isEmpty()) {
                refuse(w, QStringLiteral("Please give details for ALL of <br>Class, SailNumber and Helm"));
                return false;
            }
        }
        if (!sailNumberFits(SailnumTWC))
            return false;
        if (!boatClassExit(classTWC))
            return false;
        // The series must be one of the listed items, so an empty or typed series fails unless it
        // matches an item.
        if (SeriesTWC->findText(SeriesTWC->currentText(), Qt::MatchFixedString) < 0) {
            refuse(SeriesTWC, QStringLiteral("Series is not recognised! - please re-select"));
            return false;
        }
    } else {
        // Guests also need a club, because there is no member record to supply one.
        for (QWidget* w : std::initializer_list<QWidget*>{classGUEST, SailNumGUEST, HelmGUEST, ClubGUEST}) {
            const QString t = qobject_cast<QLineEdit*>(w) ? qobject_cast<QLineEdit*>(w)->text()
                                                          : qobject_cast<QComboBox*>(w)->currentText();
            if (t.trimmed().isEmpty()) {
                refuse(w, QStringLiteral("Please give details for ALL of<br> Class, SailNumber, Helm & Club"));
                return false;
            }
        }
        if (!sailNumberFits(SailNumGUEST))
            return false;
        if (!boatClassExit(classGUEST))
            return false;
        if (SeriesGUEST->findText(SeriesGUEST->currentText(), Qt::MatchFixedString) < 0) {
            refuse(SeriesGUEST, QStringLiteral("Series is not recognised! - please re-select"));
            return false;
        }
    }
    return true;
}

void TSOAddDetails::FormClose()
{
    // The result is OK only after a checked OK; on any other close the fso fields keep their
    // values from before.
    SetModalResult(fMyModalResult == 1 ? platform::mrOk : platform::mrCancel);
    if (fMyModalResult != 1)
        return;
    // the class keeps the list item's exact text: proper-casing it ("GP 14" -> "Gp 14") would
    // make it miss its eligibility rows
    if (fsoIsTWC) {
        fsoClass = classTWC->currentText();
        fsoSailNum = SailnumTWC->text().trimmed();
        // Names are trimmed and proper-cased, while the class keeps the item's exact text, as
        // noted above.
        fsoHelm = ProperName(HelmTWC->currentText().trimmed());
        fsoCrew = ProperName(CrewTWC->text().trimmed());
        fsoSingleH = cbSingleHandedTWC->isChecked();
        fsoSeries = SeriesTWC->currentText();
    } else {
        fsoClass = classGUEST->currentText();
        fsoSailNum = SailNumGUEST->text().trimmed();
        fsoHelm = ProperName(HelmGUEST->text().trimmed());
        fsoCrew = ProperName(CrewGUEST->text().trimmed());
        fsoClub = ProperName(ClubGUEST->text().trimmed());
        fsoSingleH = cbSingleHandedGUEST->isChecked();
        fsoSeries = SeriesGUEST->currentText();
    }
}

} // namespace plover
