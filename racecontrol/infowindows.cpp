/*
 * Implements three of the race controller's windows. TMessageWin shows a welcome, a
 * manual-operation or a free HTML message, reading live facts through its port. Its timer runs
 * only for the welcome and rebuilds the text whenever the SignOn state changes. TPleaseWaitFrm
 * fills a fixed template with PlsWaitMsg on activation and restores the bare template on close.
 * TGetDutyForm edits the duty information: it loads fields and per-race notes from the programme's
 * stored lines, matches notes to tabs by race ID, and stores everything back when the form closes.
 * If storing fails, it keeps the form open with the bad field focused, or asks whether to try
 * again.
 */
#include "racecontrol/infowindows.h"
#include "racecontrol/helpwindow.h"

#include "platform/os/environment.h"
#include "platform/ui/application.h"
#include "platform/ui/buttons.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formkeys.h"
#include "platform/ui/htmlabel.h"
#include "platform/timer/uitimer.h"
#include "kestrelcore/dm1.h"
#include "kestrelcore/dm2.h"
#include "shared/ui/confirm.h"
#include "shared/log.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTextCursor>
#include <QVBoxLayout>

#include <vector>

using namespace platform;

// ---- message window -------------------------------------------------------------------------------

int TMessageWinFacts::SignOnState() const { return dm2_.SignOnPC_State; }
// Each fact is read from the data modules every time it is asked for, so the timer sees changes as
// they happen.
int TMessageWinFacts::NumRaces() const { return dm1_.Programme.NumRaces; }
int TMessageWinFacts::ThisRaceStatus() const { return dm1_.RaceRecords.ThisRace.GetRaceStatus(); }

TMessageWin::TMessageWin(const MessageWinPort& facts, QWidget* parent) : TForm(parent), facts_(facts)
{
    setObjectName(QStringLiteral("MessageWin"));
    SetCaption(QStringLiteral("KTL Race Controller "));
    // A dialog with a title bar but without frame buttons, so BtnOK is the way out.
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* layout = new QVBoxLayout(this);
    HTMLMessage = new THTMLabel(this);
    HTMLMessage->setObjectName(QStringLiteral("HTMLMessage"));
    HTMLMessage->setWordWrap(true);
    HTMLMessage->setMinimumSize(520, 300);
    BtnOK = new TButton(QStringLiteral("OK"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnOK->OnClick = [this](QObject*) { BtnOKClick(); };
    layout->addWidget(HTMLMessage, 1);
    layout->addWidget(BtnOK, 0, Qt::AlignHCenter);
    // LoadMessage switches this timer on only for the welcome message; each tick runs Timer1Timer.
    Timer1 = new TUITimer(this, 1000, false);
    Timer1->OnTimer = [this](QObject*) { Timer1Timer(); };
}

QString TMessageWin::WelcomeText(int signOnState, int numRaces)
{
    QString t = QStringLiteral("<p align=\"center\">Welcome to the KTL Race Controller!</p>");
    // States 0 and 9 both give the red "not detected" warning; any other value shows the SignOn pc
    // as online.
    if (signOnState != 0 && signOnState != 9)
        t += QStringLiteral("<P align=\"left\"><hr></P><P align=\"center\"><i><FONT color=\"#0000FF00\">\"SignOn\" pc is "
                            "online</FONT></i></P><P align=\"left\"><hr></P>");
    else
        t += QStringLiteral("<P align=\"left\"><hr></P><P align=\"center\"><i><FONT color=\"#FF0000\">WARNING: \"SignOn\" "
                            "pc NOT detected - please check it is running!</FONT></i></P><P align=\"left\"><hr></P>");
    // A count of zero or less gives the "NO races" text; for example, 5 reads "scheduled 5 Races
    // for today".
    if (numRaces <= 0)
        t += QStringLiteral("<p align=\"center\">There are <FONT color=\"#FF0000\">NO</FONT> races planned for "
                            "today.<br><br>Please click the SETUP button on the main screen to schedule some races.</p>");
    else
        t += QStringLiteral("<p align=\"center\">The Race Programme has scheduled <FONT color=\"#FF0000\">")
             + QString::number(numRaces) + QStringLiteral(" Races for today.</FONT><br>")
             + QStringLiteral(" Please begin by selecting the first race showing on the main screen.</p><br>");
    t += QStringLiteral("<br><p align=\"center\">(Help is available by pressing the HELP button or the F1 key)</p>");
    return t;
}

QString TMessageWin::ManualText(int raceStatus)
{
    QString t = QStringLiteral("<P align=\"center\">You selected <FONT color=\"#FF0000\"><b>\"MANUAL\"</b></FONT> "
                               "operation for this race.</P>");
    // A status below 2 asks for SignIn to be opened and exactly 2 lists the scoring steps. Above
    // 2, only the heading is shown.
    if (raceStatus < 2)
        t += QStringLiteral(" <P>You <FONT color=\"#FF0000\"><b>MUST OPEN SIGNIN</b></FONT> from the Main window before "
                            "Scoring, <BR />")
             + QStringLiteral("then come back here! </P>")
             + QStringLiteral("<BR><BR><BR> <P> Please <b>Open SignIN NOW</b>(from the Main page)</P>");
    else if (raceStatus == 2)
        t += QStringLiteral("<P align=\"left\"><P><hr></P>  <UL><LI> Before Scoring, click the <b>\"Close SignOn\"</b> "
                            "button (top of screen)</LI></UL>")
             + QStringLiteral("<UL><LI> Enter finish positions.</LI>")
             + QStringLiteral("<LI> When all results are entered click \"FINISH RACE\" button!</LI>")
             + QStringLiteral("<BR><LI> <B>for Handicap Series ONLY:</B> Enter Finish Times as well!</LI>")
             + QStringLiteral("<LI><I>  NOTE: Select \"Elapsed\" or \"TimeOfDay\" at top of screen.</I></LI></UL>")
             + QStringLiteral("<P><I>    A finish time of LESS than 3 hours is treated as an \"Elapsed\" time,</I></P>")
             + QStringLiteral("<P><I>    otherwise treated as \"TimeOfDay\".</I></P>");
    return t;
}

void TMessageWin::SetWelcomeMsg()
{
    HTMLMessage->SetHTMLText(WelcomeText(facts_.SignOnState(), facts_.NumRaces()));
    // LoadMessage adds 1 after this, so a freshly loaded welcome or manual message leaves Tag at
    // 2. Free text only increments whatever Tag already held.
    Tag = 1;
}

void TMessageWin::ManualMsg()
{
    HTMLMessage->SetHTMLText(ManualText(facts_.ThisRaceStatus()));
    Tag = 1;
}

void TMessageWin::LoadMessage(const QString& sMsgType, const QString& sMsg)
{
    // The SignOn state at load time is the baseline the timer compares against.
    fStartSoState = facts_.SignOnState();
    // Stopped first so that a timer left running by an earlier welcome cannot overwrite a
    // different message.
    Timer1->SetEnabled(false);
    if (sMsgType == QLatin1String("Welcome")) {
        SetWelcomeMsg();
        Timer1->SetEnabled(true);
    } else if (sMsgType == QLatin1String("MANUAL")) {
        ManualMsg();
    } else {
        HTMLMessage->SetHTMLText(sMsg);
    }
    Tag = Tag + 1;
}

void TMessageWin::Timer1Timer()
{
    const int state = facts_.SignOnState();
    platform::OutputDebugString(QStringLiteral("Welcome Msg: Timer loop checks SignOnPC_State: ") + QString::number(state));
    // Only a change rebuilds the text. For example, a baseline of 0 followed by 3 switches the
    // warning to "online", and 3 becomes the new baseline.
    if (state != fStartSoState) {
        const int tag = Tag;
        SetWelcomeMsg();
        Tag = tag;   // a rebuilt text is not a further message
        LogMsg(HTMLMessage->HTMLText(), 1);
        fStartSoState = state;
    }
}

void TMessageWin::BtnOKClick()
{
    Timer1->SetEnabled(false);
    // The modal result ends a modal showing; a modeless showing is closed directly.
    SetModalResult(mrOk);
    if (!IsModal())
        Close();
}

// ---- please wait ----------------------------------------------------------------------------------

const QString TPleaseWaitFrm::kTemplate = QStringLiteral(
    "<FONT size=\"11\"><hr /><br /><br /><p align=\"center\">[msg]</p><p align=\"center\">Please wait a few "
    "moments...</p><p align=\"left\"><br /><hr /><br /></FONT>");

TPleaseWaitFrm::TPleaseWaitFrm(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("PleaseWaitFrm"));
    SetCaption(QStringLiteral("Race Controller Says..."));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    auto* layout = new QVBoxLayout(this);
    HTMLMsg = new THTMLabel(this);
    HTMLMsg->setObjectName(QStringLiteral("HTMLMsg"));
    HTMLMsg->setWordWrap(true);
    HTMLMsg->setMinimumSize(420, 200);
    // The bare template, with its [msg] placeholder, stays visible until the window is activated.
    HTMLMsg->SetHTMLText(kTemplate);
    layout->addWidget(HTMLMsg);
}

QString TPleaseWaitFrm::Filled(const QString& templ, const QString& msg)
{
    QString t = templ;
    // Only the first [msg] is replaced, matched case-insensitively; 5 is that placeholder's
    // length. For example, "Saving" gives a centred "Saving" paragraph. A template without the
    // placeholder comes back unchanged.
    const int at = t.indexOf(QStringLiteral("[msg]"), 0, Qt::CaseInsensitive);
    if (at >= 0)
        t.replace(at, 5, msg);
    return t;
}

void TPleaseWaitFrm::FormActivate()
{
    // Filled again on every activation, so PlsWaitMsg has to be set before the window is shown.
    HTMLMsg->SetHTMLText(Filled(kTemplate, PlsWaitMsg));
}

void TPleaseWaitFrm::FormClose()
{
    // Cleared on close so the next showing does not repeat an old message.
    PlsWaitMsg.clear();
    HTMLMsg->SetHTMLText(kTemplate);
}

// ---- duty form ------------------------------------------------------------------------------------

TGetDutyForm::TGetDutyForm(TRaceProgramme& programme, TRaceRecords& races, QWidget* parent)
    : TForm(parent), programme_(programme), races_(races)
{
    setObjectName(QStringLiteral("GetDutyForm"));
    SetCaption(QStringLiteral("Duty Information"));
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // Starts as 13 empty entries; buildUserInfo replaces them with the lines that are actually
    // stored.
    for (int i = 0; i < 13; ++i)
        arUserInfo << QString();

    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    PRO_name = new QLineEdit(this);
    PRO_name->setObjectName(QStringLiteral("PRO_name"));
    // Length limits are looked up by object name, so each control's name must equal its stored
    // field name.
    PRO_name->setMaxLength(TRaceProgramme::DutyFieldMaxChars(PRO_name->objectName()));
    ARO_name = new QLineEdit(this);
    ARO_name->setObjectName(QStringLiteral("ARO_name"));
    ARO_name->setMaxLength(TRaceProgramme::DutyFieldMaxChars(ARO_name->objectName()));
    Other_Info = new QPlainTextEdit(this);
    Other_Info->setObjectName(QStringLiteral("Other_Info"));
    Other_Info->setPlainText(QStringLiteral("RESCUE TEAM: \nNo shows?:\nGALLEY:\nWeather:"));
    form->addRow(QStringLiteral("P.R.O.  (First + Surname):"), PRO_name);
    form->addRow(QStringLiteral("A.R.O.  (First + Surname):"), ARO_name);
    // Its four lines shown whole; the form and its keys fit a 1024x768 screen.
    Other_Info->setFixedHeight(Other_Info->fontMetrics().lineSpacing() * 5 + 12);
    form->addRow(Other_Info);
    layout->addLayout(form);
    RacePages = new QTabWidget(this);
    RacePages->setObjectName(QStringLiteral("RacePages"));
    // Tabs are numbered from 1, and index 0 of AdvTabSheet and Race is never set here.
    for (int k = 1; k <= MaxRaceTabs; ++k) {
        AdvTabSheet[k] = new QWidget(RacePages);
        AdvTabSheet[k]->setObjectName(QStringLiteral("AdvTabSheet") + QString::number(k));
        auto* l = new QVBoxLayout(AdvTabSheet[k]);
        Race[k] = new QPlainTextEdit(AdvTabSheet[k]);
        Race[k]->setObjectName(QStringLiteral("Race") + QString::number(k));
        l->addWidget(Race[k]);
        RacePages->addTab(AdvTabSheet[k], QStringLiteral("Race ") + QString::number(k));
    }
    // Tabs and their scroll arrows a finger can hit.
    RacePages->tabBar()->setStyleSheet(QStringLiteral("QTabBar::tab { min-height: %1px; padding: 0 10px; }"
                                                      " QTabBar::scroller { width: %2px; }")
                                           .arg(platform::MinTouchHeight)
                                           .arg(2 * platform::MinTouchHeight));
    layout->addWidget(RacePages, 1);
    Keys = new platform::TFormKeys(this);
    layout->addWidget(Keys);
    auto* buttons = new QHBoxLayout;
    btnHelp = new TButton(QStringLiteral("Help!"), this);
    btnHelp->OnClick = [this](QObject*) { btnHelpClick(); };
    btnSave = new TButton(QStringLiteral("Save"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    // Save has no click handler of its own; it carries the OK modal result, and the storing is
    // done in FormCloseQuery.
    btnSave->ModalResult = mrOk;
    buttons->addWidget(btnHelp);
    buttons->addStretch(1);
    buttons->addWidget(btnSave);
    layout->addLayout(buttons);
    BindF1(this, [this] { btnHelpClick(); });
    // ARO_nameExit runs through Dispatch rather than inside the editingFinished signal.
    connect(ARO_name, &QLineEdit::editingFinished, this, [this] { Dispatch(this, [this] { ARO_nameExit(); }); });
    resize(760, 680);   // with its frame within a 720-pixel screen
}

QString TGetDutyForm::PROname() const { return PRO_name->text(); }
QString TGetDutyForm::AROname() const { return ARO_name->text(); }
QString TGetDutyForm::OtherInfo() const { return Other_Info->toPlainText(); }

QString TGetDutyForm::tabCaption(int k) const
{
    // k is used directly as a row of RaceRecs, so tab k always names race row k.
    const TRaceRecord& r = races_.RaceRecs[std::size_t(k)];
    return r.sEventName + QStringLiteral(",") + r.sRaceName;
}

int TGetDutyForm::tabRaceID(int k) const
{
    // Returns 0 for a tab past the visible count or past the record table, which placeRaceNotes
    // treats as no race. For example, with 4 visible tabs, tabRaceID(6) is 0.
    if (k < 1 || k > visibleTabs_ || k > TRaceRecords::MaxRaceRecs)
        return 0;
    return races_.RaceRecs[std::size_t(k)].iRacID;
}

void TGetDutyForm::placeRaceNotes(const std::array<QString, MaxRaceTabs + 1>& notes, const QStringList& raceIDs)
{
    // A note goes to the tab of its race, wherever the programme has the race now. Notes stored
    // without their race (by an earlier version) stay on the tab of their column, as do the notes
    // of a race the programme no longer has, unless that tab holds its own race's notes.
    std::array<bool, MaxRaceTabs + 1> taken{};
    std::array<QString, MaxRaceTabs + 1> shown{};
    std::vector<int> byColumn;
    for (int k = 1; k <= MaxRaceTabs; ++k) {
        bool ok = false;
        // Column k's stored ID is entry k-1 of RaceIDs. A missing, non-numeric or non-positive
        // entry leaves tab at 0, meaning no match.
        const int id = raceIDs.value(k - 1).trimmed().toInt(&ok);
        int tab = 0;
        // The search stops at the first visible tab showing that race ID.
        for (int t = 1; ok && id > 0 && t <= MaxRaceTabs && tab == 0; ++t)
            if (tabRaceID(t) == id)
                tab = t;
        // A column with no matching tab, or whose tab was already claimed by an earlier column,
        // goes to the fallback pass.
        if (tab > 0 && !taken[std::size_t(tab)]) {
            taken[std::size_t(tab)] = true;
            shown[std::size_t(tab)] = notes[std::size_t(k)];
        } else {
            byColumn.push_back(k);
        }
    }
    // Fallback pass: each leftover column takes its own tab number unless a race match already
    // claimed it; a non-empty note that cannot be placed is logged and dropped. For example, with
    // RaceIDs "7,3" and race 3 now on tab 1, column 2's note moves to tab 1. Column 1's note, for
    // race 7, then finds tab 1 taken and is only logged.
    for (const int k : byColumn) {
        if (!taken[std::size_t(k)]) {
            taken[std::size_t(k)] = true;
            shown[std::size_t(k)] = notes[std::size_t(k)];
        } else if (!notes[std::size_t(k)].isEmpty()) {
            LogMsg(QStringLiteral("*** Duty notes of race ID ") + raceIDs.value(k - 1) +
                       QStringLiteral(" not shown (the race is not in this programme): ") + notes[std::size_t(k)],
                   0);
        }
    }
    // Every tab is rewritten, so a tab that received no note is cleared.
    for (int k = 1; k <= MaxRaceTabs; ++k)
        Race[std::size_t(k)]->setPlainText(shown[std::size_t(k)]);
}

bool TGetDutyForm::LoadDutyInfoToForm()
{
    QStringList list;
    // When the read fails, the form keeps whatever it showed.
    if (!programme_.ReadDutyInfo(list))
        return false;
    std::array<QString, MaxRaceTabs + 1> notes;
    QStringList raceIDs;
    bool hasNotes = false;
    // The first two lines are skipped. In each later line, the part before '=' minus its first
    // three characters is the name, and a line without '=' is all name with an empty value.
    for (int i = 2; i < list.size(); ++i) {
        const QString& line = list.at(i);
        const int eq = line.indexOf(QLatin1Char('='));
        const QString column = eq < 0 ? line : line.left(eq);
        const QString value = eq < 0 ? QString() : line.mid(eq + 1);
        const QString name = column.mid(3);
        if (name == QLatin1String("RaceIDs")) {
            raceIDs = value.split(QLatin1Char(','));
            continue;
        }
        // Race1 to Race9 are collected as notes instead of being written straight into the tabs,
        // so they can be moved by race ID afterwards.
        static const QRegularExpression raceColumn(QStringLiteral("^Race([1-9])$"));
        if (const QRegularExpressionMatch m = raceColumn.match(name); m.hasMatch()) {
            notes[std::size_t(m.captured(1).toInt())] = value;
            hasNotes = true;
            continue;
        }
        // Any other name must be a line edit or plain-text edit with that object name. Anything
        // else stops the load with a message, leaving the fields already set as they are.
        QWidget* control = findChild<QWidget*>(name);
        if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            edit->setText(value);
        } else if (auto* memo = qobject_cast<QPlainTextEdit*>(control)) {
            memo->setPlainText(value);
        } else {
            platform::ShowMessage(QStringLiteral("Oops - problem setting control ") + name);
            return false;
        }
    }
    // Without any Race line, the tabs keep their current text.
    if (hasNotes)
        placeRaceNotes(notes, raceIDs);
    return true;
}

void TGetDutyForm::SetVisibleRaceTabs(int iNumRaces)
{
    // Clamped to 1..MaxRaceTabs, so zero races still shows one tab. Hidden tabs get an empty
    // caption, so they cannot match a race in SetTabToRace.
    const int n = std::clamp(iNumRaces, 1, MaxRaceTabs);
    visibleTabs_ = n;
    for (int k = 1; k <= MaxRaceTabs; ++k) {
        const int index = RacePages->indexOf(AdvTabSheet[k]);
        RacePages->setTabVisible(index, k <= n);
        RacePages->setTabText(index, k <= n ? tabCaption(k) : QString());
    }
}

void TGetDutyForm::SetTabToRace(int iRaceNum)
{
    // Falls back to tab 1 when the row is out of range or no caption matches. With duplicate
    // captions, the last matching tab wins.
    int found = 1;
    if (iRaceNum >= 1 && iRaceNum <= TRaceRecords::MaxRaceRecs) {
        const QString caption = races_.RaceRecs[std::size_t(iRaceNum)].sEventName + QStringLiteral(",")
                                + races_.RaceRecs[std::size_t(iRaceNum)].sRaceName;
        for (int k = 1; k <= MaxRaceTabs; ++k)
            if (RacePages->tabText(RacePages->indexOf(AdvTabSheet[k])) == caption)
                found = k;
    }
    RacePages->setCurrentWidget(AdvTabSheet[found]);
    RacePages->setVisible(true);
}

void TGetDutyForm::AddRaceNameToInfo(int iRaceNum)
{
    // The race's "event,race" caption is put at the top of its notes only if the notes do not
    // already contain it somewhere.
    const int k = std::clamp(iRaceNum, 1, MaxRaceTabs);
    RacePages->setCurrentWidget(AdvTabSheet[k]);
    const QString caption = RacePages->tabText(RacePages->indexOf(AdvTabSheet[k]));
    if (!Race[k]->toPlainText().contains(caption))
        Race[k]->setPlainText(caption + QStringLiteral("\n") + Race[k]->toPlainText());
}

QString TGetDutyForm::GetRaceInfo(int iRacenum)
{
    const int k = std::clamp(iRacenum, 1, MaxRaceTabs);
    // Matching is by case-insensitive object name, so "AdvTabsheet" finds the sheets named
    // "AdvTabSheet". When nothing matches, the result is empty.
    const QString sheetName = QStringLiteral("AdvTabsheet") + QString::number(k);
    const QString controlName = QStringLiteral("Race") + QString::number(k);
    for (QWidget* sheet : RacePages->findChildren<QWidget*>()) {
        if (sheet->objectName().compare(sheetName, Qt::CaseInsensitive) != 0)
            continue;
        for (QObject* child : sheet->children()) {
            if (child->objectName().compare(controlName, Qt::CaseInsensitive) != 0)
                continue;
            if (auto* memo = qobject_cast<QPlainTextEdit*>(child))
                return memo->toPlainText();
            platform::ShowMessage(QStringLiteral("Error - control found is NOT a MEMO!"));
            return QString();
        }
    }
    return QString();
}

void TGetDutyForm::buildUserInfo()
{
    arUserInfo.clear();
    // Each entry is name=value, with CRLF pairs in the memos turned into LF.
    arUserInfo << QStringLiteral("PRO_name=") + PROname() << QStringLiteral("ARO_name=") + AROname()
               << QStringLiteral("Other_Info=") + QString(OtherInfo()).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList ids;
    for (int k = 1; k <= MaxRaceTabs; ++k) {
        arUserInfo << QStringLiteral("Race") + QString::number(k) + QStringLiteral("=")
                          + GetRaceInfo(k).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        // A hidden tab, or one past the record table, stores race ID 0.
        ids << QString::number(tabRaceID(k));
    }
    // Which race each tab's notes belong to, so they come back to it whatever its row then.
    arUserInfo << QStringLiteral("RaceIDs=") + ids.join(QLatin1Char(','));
}

bool TGetDutyForm::SaveDutyInfo(TDutyStoreProblem* problem)
{
    buildUserInfo();
    // arUserInfo is rebuilt on every save, so it holds exactly what was last offered for storing;
    // FormCloseQuery logs it when giving up.
    return programme_.StoreDutyInfo(arUserInfo, problem);
}

QWidget* TGetDutyForm::DutyFieldControl(const QString& field) const
{
    // Only fields that the programme gives a non-zero length limit are mapped to a control; any
    // other field gives nullptr.
    if (TRaceProgramme::DutyFieldMaxChars(field) == 0)
        return nullptr;
    return findChild<QWidget*>(field);
}

QString TGetDutyForm::dutyFieldTitle(const QString& field) const
{
    if (field == QLatin1String("PRO_name"))
        return QStringLiteral("The P.R.O. name");
    if (field == QLatin1String("ARO_name"))
        return QStringLiteral("The A.R.O. name");
    if (field == QLatin1String("Other_Info"))
        return QStringLiteral("The teams and notes");
    // A RaceN field is titled by its tab caption, or "Race N" when that tab is hidden and
    // captionless. Unknown fields are returned as given.
    for (int k = 1; k <= MaxRaceTabs; ++k)
        if (field == QStringLiteral("Race") + QString::number(k)) {
            const QString caption = RacePages->tabText(RacePages->indexOf(AdvTabSheet[std::size_t(k)]));
            return QStringLiteral("The notes of ") + (caption.isEmpty() ? QStringLiteral("Race ") + QString::number(k) : caption);
        }
    return field;
}

void TGetDutyForm::FormActivate()
{
    // ThisRaceNum picks the tab; 0 or an out-of-range row falls back to tab 1 in SetTabToRace.
    const int row = races_.ThisRaceNum;
    SetTabToRace(row);
    // An empty PRO name gets focus first. Otherwise, for a selected race, its caption heads its
    // notes and typing continues at their end.
    if (PRO_name->text().isEmpty()) {
        PRO_name->setFocus();
    } else if (row > 0) {
        AddRaceNameToInfo(row);
        QPlainTextEdit* memo = Race[std::size_t(std::clamp(row, 1, MaxRaceTabs))];
        memo->moveCursor(QTextCursor::End);
        memo->setFocus();
    }
}

void TGetDutyForm::ARO_nameExit()
{
    QTextCursor c = Other_Info->textCursor();
    // Clamped to the text length, so a shorter text puts the cursor at its end.
    c.setPosition(std::min(13, int(Other_Info->toPlainText().size())));
    Other_Info->setTextCursor(c);
}

bool TGetDutyForm::FormCloseQuery()
{
    // Closing is refused until a PRO name is entered.
    if (PRO_name->text().isEmpty()) {
        platform::ShowMessage(QStringLiteral("Please enter the PRO Name at least! "));
        return false;
    }
    TDutyStoreProblem problem;
    if (SaveDutyInfo(&problem))
        return true;
    // Nothing typed is lost: the form stays open with it, and the officer is told what to mend.
    QString text = QStringLiteral("*** The duty information could NOT be stored.\r");
    if (!problem.field.isEmpty())
        text += dutyFieldTitle(problem.field) + QStringLiteral(" could not be stored: ");
    text += problem.reason + QLatin1Char('.');
    // A problem naming a field that has a control focuses it, switching first to its race tab when
    // the control sits on a tab page.
    if (QWidget* control = DutyFieldControl(problem.field)) {
        // The officer can mend it here.
        if (QWidget* sheet = control->parentWidget(); RacePages->indexOf(sheet) >= 0)
            RacePages->setCurrentWidget(sheet);
        control->setFocus();
        ShowOK(text + QStringLiteral("\rPlease correct it, then Save again."));
        return false;
    }
    // The server did not take it: try again, or leave with the notes written to the log.
    if (ConfirmYesNo(text + QStringLiteral("\r\rKeep the form open to try again?\r(No closes it; what was typed is "
                                           "written to the log.)")))
        return false;
    // Answering No lets the close go ahead, with the unstored lines logged at level 0.
    LogMsg(QStringLiteral("*** Duty information NOT stored:\n") + arUserInfo.join(QLatin1Char('\n')), 0);
    return true;
}

void TGetDutyForm::btnHelpClick()
{
    LogMsg(QStringLiteral(">>> User clicked the DutyForm Help button"), 2);
    // The form does not open help itself; it emits topic 3 for its owner to show.
    Q_EMIT helpRequested(3);
}
