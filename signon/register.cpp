/*
 * Runs a training session's registration window. Typing in the search field or on the touch
 * keyboard filters the registered names shown in the left list. The right grid lists the people
 * attending today's session, with a club-boat tick and a boat-class combo for each. Every change
 * goes through TDM4, and each attendance change reloads the grid from what the database returns.
 * mode_ (0 register, 1 join, 2 leave) decides what the action key and the keyboard's OK key do;
 * edNameSeekChange and the taps set it. A change the server has not answered yet is remembered by
 * id in unsettledNames_ until TDM4's attendanceSettled reports its outcome.
 */
#include "signon/register.h"

#include "platform/ui/buttons.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/htmlabel.h"
#include "platform/ui/stringgrid.h"
#include "platform/ui/touchkeyboard.h"
#include "shared/appdir.h"
#include "shared/log.h"
#include "shared/timeutils.h"
#include "signon/core/dm4.h"
#include "signon/utils.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QSaveFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

namespace plover {

TRegister::TRegister(TDM4& dm4, QWidget* parent) : TForm(parent), dm4_(dm4)
{
    setObjectName(QStringLiteral("Register"));
    SetCaption(QStringLiteral("Training Registration"));
    resize(1000, 640);
    auto* v = new QVBoxLayout(this);
    auto* head = new QHBoxLayout();
    head->addWidget(new QLabel(QStringLiteral("Today's Session is:"), this));
    LblSessionName = new QLabel(this);
    LblSessionName->setObjectName(QStringLiteral("LblSessionName"));
    LblSessionName->setTextFormat(Qt::PlainText);   // the session's name as typed
    QFont f = LblSessionName->font();
    f.setPointSize(16);
    f.setBold(true);
    LblSessionName->setFont(f);
    head->addWidget(LblSessionName, 1);
    v->addLayout(head);
    auto* seek = new QHBoxLayout();
    seek->addWidget(new QLabel(QStringLiteral("Enter Name or Initials"), this));
    edNameSeek = new QLineEdit(this);
    edNameSeek->setObjectName(QStringLiteral("edNameSeek"));
    edNameSeek->setPlaceholderText(QStringLiteral("Enter (part of) your name "));
    edNameSeek->setMinimumHeight(44);
    seek->addWidget(edNameSeek, 1);
    ActionKey = new platform::TButton(QStringLiteral("Register"), this);
    ActionKey->setObjectName(QStringLiteral("ActionKey"));
    ActionKey->setMinimumSize(180, 44);
    seek->addWidget(ActionKey);
    v->addLayout(seek);
    auto* lists = new QHBoxLayout();
    auto* l1 = new QVBoxLayout();
    l1->addWidget(new QLabel(QStringLiteral("Registered Name List"), this));
    AdvRegGrid = new QListWidget(this);
    AdvRegGrid->setObjectName(QStringLiteral("AdvRegGrid"));
    AdvRegGrid->setStyleSheet(QStringLiteral("QListWidget::item { min-height: 44px; }"));
    l1->addWidget(AdvRegGrid);
    auto* l2 = new QVBoxLayout();
    l2->addWidget(new QLabel(QStringLiteral("People Attending this Session"), this));
    // Entry rows start at 1, as every bound check and loop in this file expects; the ID column,
    // hidden, maps each row back to its database id.
    AdvAttendsGrid = new platform::TStringGrid(this, 5, 1);
    AdvAttendsGrid->setObjectName(QStringLiteral("AdvAttendsGrid"));
    AdvAttendsGrid->SetDefaultRowHeight(44);   // a finger's height for every row and tick box
    static const char* names[] = {"ID", "Attending", "Name", "ClubBoat", "BoatClass"};
    static const char* headers[] = {"ID", "Attending", "Name", "Club Boat", "Club Boat"};
    for (int c = 0; c < 5; ++c) {
        AdvAttendsGrid->SetColumnName(c, QLatin1String(names[c]));
        AdvAttendsGrid->SetColumnHeader(c, QLatin1String(headers[c]));
        // Only the Attending and ClubBoat ticks can be changed in the grid.
        AdvAttendsGrid->SetColumnReadOnly(c, c != acAttending && c != acClubBoat);
    }
    AdvAttendsGrid->HideColumn(acID);
    AdvAttendsGrid->SetColWidth(acAttending, 100);
    AdvAttendsGrid->SetColWidth(acClubBoat, 100);
    AdvAttendsGrid->SetColWidth(acClass, 150);
    AdvAttendsGrid->horizontalHeader()->setSectionResizeMode(acName, QHeaderView::Stretch);
    AdvAttendsGrid->horizontalHeader()->setMinimumHeight(44);
    AdvAttendsGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    AdvAttendsGrid->AddCheckBoxColumn(acAttending);
    AdvAttendsGrid->AddCheckBoxColumn(acClubBoat);
    AdvAttendsGrid->OnCheckBoxClick = [this](int col, int row, bool state) { AdvAttendsGridCheckBoxClick(col, row, state); };
    AdvAttendsGrid->OnClickCell = [this](int row, int col) { AdvAttendsGridClickCell(row, col); };
    l2->addWidget(AdvAttendsGrid);
    lists->addLayout(l1, 2);
    lists->addLayout(l2, 3);
    v->addLayout(lists, 1);
    ASTKbd2 = new platform::TTouchKeyboard(this);
    ASTKbd2->setObjectName(QStringLiteral("ASTKbd2"));
    ASTKbd2->SetKeyboardType(platform::TTouchKeyboard::ktCUSTOM);
    ASTKbd2->SetTarget(edNameSeek);
    ASTKbd2->setMinimumSize(700, 4 * (platform::TTouchKeyboard::MinKeyHeight + 8));   // four rows with their gaps
    ASTKbd2->OnKeyClick = [this](int i) { ASTKbd2KeyClick(i); };
    LoadKeybLayout();
    v->addWidget(ASTKbd2);
    auto* bottom = new QHBoxLayout();
    ASTBtnDelete = new platform::TButton(QStringLiteral("Delete"), this);
    ASTBtnDelete->setObjectName(QStringLiteral("ASTBtnDelete"));
    ASTBtnDelete->setMinimumSize(140, 48);
    btnLoadKeybLayout = new platform::TButton(QStringLiteral("Load Keyboard Layout"), this);
    btnLoadKeybLayout->setObjectName(QStringLiteral("btnLoadKeybLayout"));
    btnLoadKeybLayout->setMinimumHeight(48);
    btnLoadKeybLayout->hide();
    SaveKeybLayout = new platform::TButton(QStringLiteral("Save Keyboard Layout"), this);
    SaveKeybLayout->setObjectName(QStringLiteral("SaveKeybLayout"));
    SaveKeybLayout->setMinimumHeight(48);
    SaveKeybLayout->hide();
    ASTBtnCloseWindow = new platform::TButton(QStringLiteral("End Session  (Close Window)"), this);
    ASTBtnCloseWindow->setObjectName(QStringLiteral("ASTBtnCloseWindow"));
    ASTBtnCloseWindow->setMinimumHeight(48);
    bottom->addWidget(ASTBtnDelete);
    bottom->addWidget(btnLoadKeybLayout);
    bottom->addWidget(SaveKeybLayout);
    bottom->addWidget(ASTBtnCloseWindow, 1);
    v->addLayout(bottom);
    ASTBtnDelete->OnClick = [this](QObject*) { ASTBtnRegDeleteClick(); };
    btnLoadKeybLayout->OnClick = [this](QObject*) { LoadKeybLayout(); };
    SaveKeybLayout->OnClick = [this](QObject*) { SaveKeybLayoutClick(); };
    // Typing reloads both lists. A row change in the name list only works out the mode again,
    // because edNameSeekChange reloads only for the field or a direct call.
    connect(edNameSeek, &QLineEdit::textChanged, this, [this] { edNameSeekChange(); });
    connect(AdvRegGrid, &QListWidget::currentRowChanged, this, [this] { edNameSeekChange(); });
    // a name touched joins the session, or leaves it when its person attends
    connect(AdvRegGrid, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { AdvRegGridClickCell(AdvRegGrid->row(item)); });
    ActionKey->OnClick = [this](QObject*) { ActionKeyClick(); };
    connect(&dm4_, &TDM4::attendanceSettled, this, &TRegister::attendanceSettled);
    ASTBtnCloseWindow->OnClick = [this](QObject*) { Close(); };
}

// The message is kept in LastMessage, logged at level 2 and shown.
void TRegister::say(const QString& text)
{
    LastMessage = text;
    LogMsg(text, 2);
    // Plain text naming people as typed: escaped into the box's HTML dialect.
    platform::ShowMessage(platform::PlainInHtml(text));
}

// `m` indexes both arrays, so it must be 0, 1 or 2. Key 31 is the keyboard key whose caption
// follows the mode.
void TRegister::setMode(int m)
{
    mode_ = m;
    static const char* captions[] = {"Register", "Join Session", "Leave Session"};
    static const platform::TColor colours[] = {0x80FF80, 0xA0FFFF, 0x6060FF};   // $BBGGRR: green, yellow, red
    ActionKey->setText(QString::fromLatin1(captions[m]));
    // the keyboard's action key says what OK will do
    ASTKbd2->SetKeyCaption(31, QString::fromLatin1(captions[m]), 0, platform::TTouchKeyboard::Special::None, colours[m]);
}

QString TRegister::KeybLayoutFile() { return AppDir() + QStringLiteral("/data/register-keyboard.layout"); }

// A failed load is only logged, and the keyboard keeps its standard keys.
bool TRegister::LoadKeybLayout()
{
    QString error;
    if (ASTKbd2->LoadKeybdLayout(KeybLayoutFile(), &error)) {
        setMode(mode_);   // the action key says what it does, whatever caption the file gave it
        return true;
    }
    LogMsg("Register keyboard layout not loaded (" + error + "): standard keys used", 1);
    return false;
}

bool TRegister::SaveKeybLayoutClick()
{
    QString error;
    if (ASTKbd2->SaveKeybdLayout(KeybLayoutFile(), &error)) {
        LogMsg("Register keyboard layout saved to " + KeybLayoutFile(), 2);
        return true;
    }
    say("The keyboard layout was NOT saved: " + error);
    return false;
}

// Key 30 clears the field, which reloads through textChanged. Keys 31 and 33 do what the action
// key does.
void TRegister::ASTKbd2KeyClick(int index)
{
    if (index == 30)
        edNameSeek->clear();
    else if (index == 31 || index == 33)
        ActionKeyClick();
}

// The id, name and initials come from the item's data roles, not from its shown text. A person who
// attended any session is never removed. The field is cleared afterwards, except when no item is
// chosen, the name no longer exists or the question is declined.
void TRegister::ASTBtnRegDeleteClick()
{
    QListWidgetItem* item = AdvRegGrid->currentItem();
    if (!item)
        return;
    const int id = item->data(Qt::UserRole).toInt();
    const QString name = item->data(Qt::UserRole + 1).toString();
    const QString initials = item->data(Qt::UserRole + 2).toString();
    if (!dm4_.RegisterNameExists(name))
        return;
    if (dm4_.SessionsAttendedForID(id) > 0) {
        say("Cannot remove " + name + " from Registered list as they have attended some Sessions");
    } else {
        if (!ConfirmYesNoDlg("Remove " + platform::PlainInHtml(name) + " from the \"Register List\" - are you sure?", this))
            return;
        if (dm4_.DeleteRegisterEntry(id, initials, name))
            reload();
        else
            say("Problem deleting record for name " + name);
    }
    edNameSeek->clear();
    edNameSeek->setFocus();
}

void TRegister::FormActivate()
{
    // Without a connection the window keeps whatever it showed before.
    if (!dm4_.connectALL()) {
        say(QStringLiteral("Problem connecting to database"));
        return;
    }
    LblSessionName->setText(dm4_.ActiveSessionName + "  " + dm4_.ActiveSessionStart);
    edNameSeek->clear();
    reload();
    edNameSeek->setFocus();
}

// When the server does not answer, nothing is cleared. The chosen row is restored only when at
// least two characters are typed and a name was found; a row past the new end falls back to 0. For
// example, row 3 with two names found gives row 0.
void TRegister::reload()
{
    const QString text = edNameSeek->text().trimmed();
    const int keep = AdvRegGrid->currentRow();
    bool read = false;
    const std::vector<TRegEntry> found = dm4_.FindRegistered(text, &read);
    if (!read)
        return;   // the server did not answer: the lists stay as they were, for the next tap
    AdvRegGrid->clear();
    for (const TRegEntry& e : found) {
        auto* item = new QListWidgetItem(e.initials + "  " + e.name, AdvRegGrid);
        item->setData(Qt::UserRole, e.id);
        item->setData(Qt::UserRole + 1, e.name);
        item->setData(Qt::UserRole + 2, e.initials);
    }
    loadAttendGrid();
    if (text.size() >= 2 && AdvRegGrid->count() > 0) {
        // Blocked, so choosing the row does not run edNameSeekChange from inside reload.
        const QSignalBlocker block(AdvRegGrid);
        AdvRegGrid->setCurrentRow(keep >= 0 && keep < AdvRegGrid->count() ? keep : 0);
    }
}

// Mode 0 with fewer than two characters or no name chosen. Otherwise mode 2 when the chosen person
// has an attendance row, else mode 1.
void TRegister::edNameSeekChange()
{
    if (sender() == edNameSeek || !sender())
        reload();
    const QString text = edNameSeek->text().trimmed();
    if (text.size() < 2 || AdvRegGrid->currentRow() < 0) {
        setMode(0);
        return;
    }
    // Cleared, so a later action works on the chosen name and not on an attendance row tapped
    // earlier.
    attendRow_ = -1;
    const int row = attendRowOf(AdvRegGrid->currentItem()->data(Qt::UserRole).toInt());
    if (row > 0)
        AdvAttendsGrid->SetRow(row);
    setMode(row > 0 ? 2 : 1);
}

// Returns the first entry row holding the id, or -1 when there is none.
int TRegister::attendRowOf(int id) const
{
    for (int r = 1; r < AdvAttendsGrid->RowCount(); ++r)
        if (AdvAttendsGrid->Cells(acID, r).toInt() == id)
            return r;
    return -1;
}

QComboBox* TRegister::ClassCombo(int row) const
{
    if (row < 1 || row >= AdvAttendsGrid->RowCount())
        return nullptr;
    return qobject_cast<QComboBox*>(AdvAttendsGrid->cellWidget(row, acClass));
}

// The grid first drops to the header row, then grows to one row per attendance. attendRow_ is
// cleared because rows may have moved.
void TRegister::loadAttendGrid()
{
    bool read = false;
    const std::vector<TAttendEntry> list = dm4_.AttendList(&read);
    if (!read)
        return;   // the server did not answer: the list stays as it was
    attendRow_ = -1;
    const QStringList classes = dm4_.BoatClassNames();
    AdvAttendsGrid->SetRowCount(1);
    AdvAttendsGrid->SetRowCount(1 + int(list.size()));
    for (int i = 0; i < int(list.size()); ++i) {
        const TAttendEntry& a = list[size_t(i)];
        const int row = i + 1;
        AdvAttendsGrid->SetCell(acID, row, QString::number(a.id));
        AdvAttendsGrid->SetCheckBoxState(acAttending, row, true);
        AdvAttendsGrid->SetCell(acName, row, a.name);
        AdvAttendsGrid->SetCheckBoxState(acClubBoat, row, a.clubBoat);
        AdvAttendsGrid->SetCell(acClass, row, a.boatClass);
        auto* combo = new QComboBox(AdvAttendsGrid);
        combo->setMinimumHeight(platform::MinTouchHeight);
        platform::SetTouchRows(*combo);
        combo->setStyleSheet(QStringLiteral("QComboBox { color: black; background: white; }"));
        // Index 0 is the blank. A stored class missing from the list is added at the end, so
        // findText always finds the stored class. An empty class finds the blank item.
        combo->addItem(QString());   // blank: no club boat
        combo->addItems(classes);
        if (!a.boatClass.isEmpty() && combo->findText(a.boatClass) < 0)
            combo->addItem(a.boatClass);   // a class written before the list changed stays shown
        combo->setCurrentIndex(combo->findText(a.boatClass));
        const int id = a.id;
        // Captures the id, not the row: the row is looked up when the class is chosen, because a
        // reload may have moved the person.
        connect(combo, &QComboBox::activated, this, [this, id, combo] {
            const int r = attendRowOf(id);
            if (r > 0)
                AdvAttendsGridComboCloseUp(r, combo->currentText());
        });
        AdvAttendsGrid->setCellWidget(row, acClass, combo);
    }
}

// On success only the class cell is updated. On any failure the grid is reloaded.
void TRegister::writeClubBoat(int row, bool clubBoat, const QString& boatClass)
{
    const int id = AdvAttendsGrid->Cells(acID, row).toInt();
    const QString name = AdvAttendsGrid->Cells(acName, row);
    const TRegisterResult saved = dm4_.UpdateAttendsTbl(id, clubBoat, boatClass);
    if (saved) {
        AdvAttendsGrid->SetCell(acClass, row, boatClass);
        return;
    }
    // the grid goes back to what the server holds, so nobody trusts a club boat that was not noted
    if (saved.unsettled)
        notAnsweredYet(id, name);
    else
        say("The club boat of " + name + " was NOT saved: " + saved.error + "\nPlease try again or tell the coach.");
    loadAttendGrid();
}

// A declined question returns false and leaves the grid as it is. On success the mode goes back to
// 0 and the field is cleared.
bool TRegister::leave(int id, const QString& name)
{
    if (!ConfirmYesNoDlg(platform::PlainInHtml(name) + ", are you sure you want to leave  today's Session?", this))
        return false;
    if (const TRegisterResult left = dm4_.DeleteFromAttendTbl(id); !left) {
        if (left.unsettled)
            notAnsweredYet(id, name);
        else
            say(name + " could not leave the session: " + left.error);
        loadAttendGrid();
        return false;
    }
    loadAttendGrid();
    setMode(0);
    edNameSeek->clear();
    return true;
}

// Ticking Attending does nothing, because people join from the name list. Unticking asks to leave.
// Clearing the club-boat tick also clears the class and resets the combo. Ticking it with no class
// chosen moves the cell to the class combo and asks for a class.
void TRegister::AdvAttendsGridCheckBoxClick(int col, int row, bool state)
{
    if (row < 1 || row >= AdvAttendsGrid->RowCount())
        return;
    const int id = AdvAttendsGrid->Cells(acID, row).toInt();
    if (col == acAttending) {
        if (state)
            return;
        // After the reload in leave, this row may belong to someone else, so the tick is restored
        // only when the same person still holds it.
        if (!leave(id, AdvAttendsGrid->Cells(acName, row)) && attendRowOf(id) == row)
            AdvAttendsGrid->SetCheckBoxState(acAttending, row, true);   // still attending
        return;
    }
    if (col != acClubBoat)
        return;
    QComboBox* combo = ClassCombo(row);
    QString boatClass = combo ? combo->currentText() : QString();
    if (!state) {
        boatClass.clear();
        if (combo)
            combo->setCurrentIndex(0);
    } else if (boatClass.isEmpty() && !AdvAttendsGrid->IsHiddenColumn(acClass)) {
        AdvAttendsGrid->setCurrentCell(row, acClass);
        LastMessage = QStringLiteral("Please select your Club Boat Class");
        platform::ShowMessage(LastMessage);
    }
    writeClubBoat(row, state, boatClass);
}

void TRegister::AdvAttendsGridComboCloseUp(int row, const QString& boatClass)
{
    if (row < 1 || row >= AdvAttendsGrid->RowCount())
        return;
    // The tick follows the class: the blank item clears it and any class sets it.
    AdvAttendsGrid->SetCheckBoxState(acClubBoat, row, !boatClass.isEmpty());
    writeClubBoat(row, !boatClass.isEmpty(), boatClass);
    setMode(0);
}

void TRegister::AdvAttendsGridClickCell(int row, int col)
{
    // Only a tap on the Attending cell of an entry row counts. It sets attendRow_, so the action
    // key then makes that person leave.
    if (row < 1 || col != acAttending || attendRowOf(AdvAttendsGrid->Cells(acID, row).toInt()) != row)
        return;
    attendRow_ = row;
    setMode(2);
}

void TRegister::ActionKeyClick()
{
    const QString text = edNameSeek->text().trimmed();
    if (mode_ == 0) {
        QString error;
        // Both checks run, and the second message replaces the first. "Jo" fails both and shows
        // only " Must be FirstName + LastName".
        if (text.size() < 4)
            error = QStringLiteral("ERROR is \"Name too short?\"");
        const QString initials = MakeInitials(text);
        if (initials.size() != 2)
            error = QStringLiteral(" Must be FirstName + LastName");
        if (!error.isEmpty()) {
            say(error);
            return;
        }
        const QString name = ProperName(text);
        if (dm4_.RegisterNameExists(name)) {
            say("Not added, because \"" + name + "\" is ALREADY Registered!");
            return;
        }
        if (!ConfirmYesNoDlg("Register Initials \"" + initials + "\" and Name of \"" + platform::PlainInHtml(name) + "\"", this))
            return;
        if (const TRegisterResult added = dm4_.AddNewRegisterEntry(initials, name); !added)
            say("The name " + name + " could not be registered: " + added.error);
        // The initials are put in the field, even when adding failed. Through textChanged this
        // reloads the list filtered by them.
        edNameSeek->setText(initials);
        return;
    }
    // Mode 2 acts on the tapped attendance row when it is still in the grid. Otherwise it acts on
    // the name chosen in the list: join in mode 1, leave in any other mode.
    if (mode_ == 2 && attendRow_ > 0 && attendRow_ < AdvAttendsGrid->RowCount()) {
        leave(AdvAttendsGrid->Cells(acID, attendRow_).toInt(), AdvAttendsGrid->Cells(acName, attendRow_));
        return;
    }
    if (!AdvRegGrid->currentItem())
        return;
    const int id = AdvRegGrid->currentItem()->data(Qt::UserRole).toInt();
    const QString name = AdvRegGrid->currentItem()->data(Qt::UserRole + 1).toString();
    if (mode_ == 1) {
        if (join(id, name))
            edNameSeek->clear();
    } else {
        leave(id, name);
    }
}

void TRegister::AdvRegGridClickCell(int row)
{
    const QListWidgetItem* item = AdvRegGrid->item(row);
    if (!item)
        return;
    const int id = item->data(Qt::UserRole).toInt();
    const QString name = item->data(Qt::UserRole + 1).toString();
    // A tap toggles the person: someone attending is asked to leave, anyone else joins.
    if (attendRowOf(id) > 0) {
        leave(id, name);
    } else if (join(id, name)) {
        edNameSeek->clear();
        attendRow_ = attendRowOf(id);   // the new attendance row: Leave acts on it
        if (attendRow_ > 0)
            AdvAttendsGrid->SetRow(attendRow_);
        setMode(2);
    }
    edNameSeek->setFocus();
}

bool TRegister::join(int id, const QString& name)
{
    if (const TRegisterResult joined = dm4_.AddToAttendsTbl(id); !joined) {
        if (joined.unsettled)
            notAnsweredYet(id, name);
        else
            say(name + " could not join the session: " + joined.error);
        loadAttendGrid();   // what the server holds, taken or not
        return false;
    }
    loadAttendGrid();   // the list shows the new attendance before the welcome
    welcome(id, name);
    return true;
}

void TRegister::notAnsweredYet(int id, const QString& name)
{
    // Keyed by id, so a later change for the same person replaces the name kept for them.
    unsettledNames_[id] = name;
    say(name + ": " + kRegisterNotAnsweredYet);
}

void TRegister::attendanceSettled(const TUnsettledChange& change, bool done)
{
    // take removes the entry and gives an empty name for an id not kept. The grid is reloaded even
    // when the window is hidden.
    const QString name = unsettledNames_.take(change.id);
    loadAttendGrid();
    if (!isVisible())
        return;   // the window was closed meanwhile: the log has it
    if (change.kind == TUnsettledChange::ClubBoat) {
        say(done ? "The club boat of " + name + " was saved"
                 : "The club boat of " + name + " was NOT saved\nPlease try again or tell the coach.");
        return;
    }
    const bool join = change.kind == TUnsettledChange::Join;
    if (join && done) {
        welcome(change.id, name);
        return;
    }
    say(join ? name + " did NOT join the session - please tap your name again"
        : done ? name + " has left the session"
               : name + " is still in the session - tap your name again to leave");
}

void TRegister::welcome(int id, const QString& name)
{
    // `first` is the name up to and including its first blank. A name without a blank is greeted
    // without a name.
    const int n = dm4_.NumAttendedForSessionName(dm4_.ActiveSessionName, id);
    const int blank = name.indexOf(' ');
    const QString first = blank >= 0 ? name.left(blank + 1) : QString();
    LastMessage = "Welcome " + first + "!, this is the " + OrdinalText(n) + " time you have joined the "
                  + dm4_.ActiveSessionName + " Sessions!";
    LogMsg(LastMessage, 2);
    // the helm who joined is greeted on the screen
    ShowMsg("<B>Welcome " + first.toHtmlEscaped() + "!</B>,<br> this is the <B>" + OrdinalText(n)
            + "</B> time <br>you have joined the <I>" + dm4_.ActiveSessionName.toHtmlEscaped() + "</I> Sessions!");
}

} // namespace plover
