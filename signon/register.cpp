#include "signon/register.h"

#include "platform/ui/buttons.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/touchkeyboard.h"
#include "shared/appdir.h"
#include "shared/log.h"
#include "shared/timeutils.h"
#include "signon/dm4.h"
#include "signon/utils.h"

#include <QHBoxLayout>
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
    QFont f = LblSessionName->font();
    f.setPointSize(16);
    f.setBold(true);
    LblSessionName->setFont(f);
    head->addWidget(LblSessionName, 1);
    v->addLayout(head);
    auto* seek = new QHBoxLayout();
    seek->addWidget(new QLabel(QStringLiteral("Enter Name or Initials"), this));
    edNameSeek = new QLineEdit(this);
    edNameSeek->setPlaceholderText(QStringLiteral("Enter (part of) your name "));
    edNameSeek->setMinimumHeight(44);
    seek->addWidget(edNameSeek, 1);
    ActionKey = new platform::TButton(QStringLiteral("Register"), this);
    ActionKey->setMinimumSize(180, 44);
    seek->addWidget(ActionKey);
    v->addLayout(seek);
    auto* lists = new QHBoxLayout();
    auto* l1 = new QVBoxLayout();
    l1->addWidget(new QLabel(QStringLiteral("Registered Name List"), this));
    AdvRegGrid = new QListWidget(this);
    AdvRegGrid->setStyleSheet(QStringLiteral("QListWidget::item { min-height: 44px; }"));
    l1->addWidget(AdvRegGrid);
    auto* l2 = new QVBoxLayout();
    l2->addWidget(new QLabel(QStringLiteral("People Attending this Session"), this));
    AdvAttendsGrid = new QListWidget(this);
    AdvAttendsGrid->setStyleSheet(QStringLiteral("QListWidget::item { min-height: 44px; }"));
    l2->addWidget(AdvAttendsGrid);
    lists->addLayout(l1);
    lists->addLayout(l2);
    v->addLayout(lists, 1);
    ASTKbd2 = new platform::TTouchKeyboard(this);
    ASTKbd2->SetKeyboardType(platform::TTouchKeyboard::ktCUSTOM);
    ASTKbd2->SetTarget(edNameSeek);
    ASTKbd2->setMinimumSize(700, 4 * (platform::TTouchKeyboard::MinKeyHeight + 8));   // four rows with their gaps
    ASTKbd2->OnKeyClick = [this](int i) { ASTKbd2KeyClick(i); };
    LoadKeybLayout();
    v->addWidget(ASTKbd2);
    auto* bottom = new QHBoxLayout();
    ASTBtnDelete = new platform::TButton(QStringLiteral("Delete"), this);
    ASTBtnDelete->setMinimumSize(140, 48);
    btnLoadKeybLayout = new platform::TButton(QStringLiteral("Load Keyboard Layout"), this);
    btnLoadKeybLayout->setMinimumHeight(48);
    btnLoadKeybLayout->hide();
    ASTBtnCloseWindow = new platform::TButton(QStringLiteral("End Session  (Close Window)"), this);
    ASTBtnCloseWindow->setMinimumHeight(48);
    bottom->addWidget(ASTBtnDelete);
    bottom->addWidget(btnLoadKeybLayout);
    bottom->addWidget(ASTBtnCloseWindow, 1);
    v->addLayout(bottom);
    ASTBtnDelete->OnClick = [this](QObject*) { ASTBtnRegDeleteClick(); };
    btnLoadKeybLayout->OnClick = [this](QObject*) { LoadKeybLayout(); };
    connect(edNameSeek, &QLineEdit::textChanged, this, [this] { edNameSeekChange(); });
    connect(AdvRegGrid, &QListWidget::currentRowChanged, this, [this] { edNameSeekChange(); });
    ActionKey->OnClick = [this](QObject*) { ActionKeyClick(); };
    ASTBtnCloseWindow->OnClick = [this](QObject*) { Close(); };
}

void TRegister::say(const QString& text)
{
    LastMessage = text;
    LogMsg(text, 2);
    platform::ShowMessage(text);
}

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

bool TRegister::LoadKeybLayout()
{
    QString error;
    if (ASTKbd2->LoadKeybdLayout(KeybLayoutFile(), &error))
        return true;
    LogMsg("Register keyboard layout not loaded (" + error + "): standard keys used", 1);
    return false;
}

void TRegister::ASTKbd2KeyClick(int index)
{
    if (index == 30)
        edNameSeek->clear();
    else if (index == 31 || index == 33)
        ActionKeyClick();
}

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
        if (!ConfirmYesNoDlg("Remove " + name + " from the \"Register List\" - are you sure?", this))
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
    if (!dm4_.connectALL()) {
        say(QStringLiteral("Problem connecting to database"));
        return;
    }
    LblSessionName->setText(dm4_.ActiveSessionName + "  " + dm4_.ActiveSessionStart);
    edNameSeek->clear();
    reload();
    edNameSeek->setFocus();
}

void TRegister::reload()
{
    const QString text = edNameSeek->text().trimmed();
    const int keep = AdvRegGrid->currentRow();
    AdvRegGrid->clear();
    for (const TRegEntry& e : dm4_.FindRegistered(text)) {
        auto* item = new QListWidgetItem(e.initials + "  " + e.name, AdvRegGrid);
        item->setData(Qt::UserRole, e.id);
        item->setData(Qt::UserRole + 1, e.name);
        item->setData(Qt::UserRole + 2, e.initials);
    }
    AdvAttendsGrid->clear();
    for (const TAttendEntry& a : dm4_.AttendList()) {
        auto* item = new QListWidgetItem(a.name + (a.clubBoat ? "  (club boat " + a.boatClass + ")" : QString()), AdvAttendsGrid);
        item->setData(Qt::UserRole, a.id);
    }
    if (text.size() >= 2 && AdvRegGrid->count() > 0) {
        const QSignalBlocker block(AdvRegGrid);
        AdvRegGrid->setCurrentRow(keep >= 0 && keep < AdvRegGrid->count() ? keep : 0);
    }
}

void TRegister::edNameSeekChange()
{
    if (sender() == edNameSeek || !sender())
        reload();
    const QString text = edNameSeek->text().trimmed();
    if (text.size() < 2 || AdvRegGrid->currentRow() < 0) {
        setMode(0);
        return;
    }
    const int id = AdvRegGrid->currentItem()->data(Qt::UserRole).toInt();
    bool attending = false;
    for (int i = 0; i < AdvAttendsGrid->count(); ++i)
        attending |= AdvAttendsGrid->item(i)->data(Qt::UserRole).toInt() == id;
    setMode(attending ? 2 : 1);
}

void TRegister::ActionKeyClick()
{
    const QString text = edNameSeek->text().trimmed();
    if (mode_ == 0) {
        QString error;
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
        if (!ConfirmYesNoDlg("Register Initials \"" + initials + "\" and Name of \"" + name + "\"", this))
            return;
        if (!dm4_.AddNewRegisterEntry(initials, name))
            say("The name " + name + " could not be registered: " + dm4_.LastError);
        edNameSeek->setText(initials);
        return;
    }
    if (!AdvRegGrid->currentItem())
        return;
    const int id = AdvRegGrid->currentItem()->data(Qt::UserRole).toInt();
    const QString name = AdvRegGrid->currentItem()->data(Qt::UserRole + 1).toString();
    if (mode_ == 1) {
        if (!dm4_.AddToAttendsTbl(id)) {
            say(name + " could not join the session: " + dm4_.LastError);
            return;
        }
        const int n = dm4_.NumAttendedForSessionName(dm4_.ActiveSessionName, id);
        const int blank = name.indexOf(' ');
        LastMessage = "Welcome " + (blank >= 0 ? name.left(blank + 1) : QString()) + "!, this is the " + OrdinalText(n)
                      + " time you have joined the " + dm4_.ActiveSessionName + " Sessions!";
        LogMsg(LastMessage, 2);
    } else {
        if (!ConfirmYesNoDlg(name + ", are you sure you want to leave  today's Session?", this))
            return;
        if (!dm4_.DeleteFromAttendTbl(id)) {
            say(name + " could not leave the session: " + dm4_.LastError);
            return;
        }
    }
    edNameSeek->clear();
}

} // namespace plover
