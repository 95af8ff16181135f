#include "signon/somain.h"

#include "platform/ui/buttons.h"
#include "shared/log.h"
#include "shared/timeutils.h"
#include "signon/dm3.h"
#include "signon/utils.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace plover {

TSoMain* SoMain = nullptr;

namespace {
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
void paint(QLabel* l, const QColor& bg, const QColor& fg)
{
    QPalette p = l->palette();
    p.setColor(QPalette::Window, bg);
    p.setColor(QPalette::WindowText, fg);
    l->setPalette(p);
}
} // namespace

TSoMain::TSoMain(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("SoMain"));
    SetCaption(QStringLiteral("Vudu Zu Davodid"));
    resize(1024, 768);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x1F, 0x3A, 0x5F));
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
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
    layout->addLayout(states);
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
    LblFrontRaceTime->hide();
    LblLinkError = stateLabel(this, QStringLiteral("LblLinkError"), QString(), 12);
    LblLinkError->setWordWrap(true);
    paint(LblLinkError, QColor(0xB0, 0, 0), Qt::white);
    LblLinkError->hide();
    layout->addStretch(1);
    layout->addWidget(LblTitle);
    layout->addWidget(LblRace);
    layout->addWidget(LblRaceState);
    layout->addWidget(LblFrontRaceTime);
    layout->addWidget(LblLinkError);
    layout->addStretch(2);
    BtnExit = new platform::TButton(QStringLiteral("Exit"), this);
    BtnExit->setObjectName(QStringLiteral("BtnExit"));
    BtnExit->setMinimumSize(140, 48);   // a finger's size
    BtnExit->OnClick = [this](QObject*) { Close(); };
    BtnSignOn = new platform::TButton(QStringLiteral("Sign On"), this);
    BtnSignOn->setObjectName(QStringLiteral("BtnSignOn"));
    BtnSignOn->setMinimumSize(140, 48);
    BtnSignOn->OnClick = [this](QObject*) { Q_EMIT signOnRequested(); };
    auto* row = new QHBoxLayout();
    row->addWidget(BtnSignOn);
    row->addStretch(1);
    row->addWidget(BtnExit);
    layout->addLayout(row);
}

void TSoMain::SetRaceText(const QString& text) { LblRace->setText(text); }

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
    const int pro = Link ? Link->PRO_State : 0;
    if (pro != 0 && pro != 9) {
        paint(LblPROStatus, QColor(0, 0x80, 0), Qt::white);
        LblPROStatus->setText(QStringLiteral("ON-LINE"));
        LblPROStatus->setToolTip(QStringLiteral("PRO Race Control IS connected OK!"));
    } else {
        paint(LblPROStatus, QColor(0xB0, 0, 0), Qt::white);
        LblPROStatus->setText(QStringLiteral("OFF-LINE"));
        LblPROStatus->setToolTip(QStringLiteral("PRO Race Control is NOT connected."));
    }
}

void TSoMain::ShowAnswered()
{
    paint(LblStatus, QColor(0, 0x80, 0), Qt::white);
    LblStatus->setText(QStringLiteral("Online"));
    LblLinkError->hide();
}

void TSoMain::ShowRaceState(int state, const QString& text)
{
    QString t = text;
    t.replace(QLatin1Char('#'), QStringLiteral(", "));
    t = t.trimmed();
    if (state == 20)
        return;
    if (t.isEmpty() || state == 0 || state == 1) {
        LblRaceState->hide();
        return;
    }
    const bool boat = Link && Link->BoatStart;
    if (boat)
        t += QStringLiteral("\n (starting signals from boat)");
    auto in = [state](int lo, int hi) { return state >= lo && state <= hi; };
    // dark text on the light colours, white on the dark ones (readable in sunlight)
    const QColor lime(0, 0xFF, 0), yellow(0xFF, 0xFF, 0), blue(0, 0, 0xFF), purple(0x80, 0, 0x80), red(0xB0, 0, 0);
    QString hint = LblRaceState->toolTip();
    if (state == 2) {
        paint(LblRaceState, blue, Qt::white);
        t = QStringLiteral("Next Race is NOT ready");
        hint = QStringLiteral("Sign-On is Reset");
    } else if (state == 3 || in(21, 29)) {
        paint(LblRaceState, boat ? yellow : lime, Qt::black);
        hint = QStringLiteral("Sign-On is OPEN");
    } else if (state == 4 || in(31, 39)) {
        paint(LblRaceState, lime, Qt::black);
        hint = QStringLiteral("Sign-On is still OPEN");
    } else if (state == 5 || in(41, 49) || in(51, 59)) {
        paint(LblRaceState, yellow, Qt::black);
        hint = QStringLiteral("Sign-On is still OPEN");
    } else if (in(10, 19)) {
        paint(LblRaceState, boat ? yellow : lime, Qt::black);
        hint = QStringLiteral("SignOn will open shortly");
    } else if (in(61, 69)) {
        paint(LblRaceState, yellow, Qt::black);
        hint = QStringLiteral("Sign-On for this race IS CLOSED");
    } else if (in(71, 79)) {
        paint(LblRaceState, purple, Qt::white);
        hint.clear();
    } else if (in(81, 89)) {
        paint(LblRaceState, blue, Qt::white);
        hint.clear();
    } else if (in(91, 99)) {
        paint(LblRaceState, red, Qt::white);
        hint.clear();
    }
    if (in(11, 99) || state == 2)
        LblRaceState->setText(t);
    LblRaceState->setToolTip(hint);
    LblRaceState->show();
}

void TSoMain::ShowRaceTime(int secs)
{
    if (LblFrontRaceTime->isVisible() || !LblFrontRaceTime->isHidden())
        LblFrontRaceTime->setText(SecsToTimeStr(secs));
}

void TSoMain::SetRaceTimeVisible(bool visible)
{
    LblFrontRaceTime->setVisible(visible);
    if (visible && Link)
        LblFrontRaceTime->setText(SecsToTimeStr(Link->RaceSecs));
}

void TSoMain::ShowLinkError(const QString& text)
{
    LblLinkError->setText(QStringLiteral("Link to race control: ") + text);
    LblLinkError->show();
}

void TSoMain::StartLink()
{
    if (Tag < 1 || !Link)
        return;
    SetFrontPageStatus();
    if (Link->Tag == 0) {
        ShowRaceState(0, QString());
        Link->SetStartupPollState();
    }
    Link->StartPolling();
    SetFrontPageStatus();
}

void TSoMain::ShutDownByRaceControl()
{
    fCanShutDown = true;
    Close();
}

bool TSoMain::FormCloseQuery()
{
    if (fCanShutDown) {
        ExitCode = 15000;
        return true;
    }
    ExitCode = 0;
    const bool yes = ConfirmClose ? ConfirmClose()
                                  : ConfirmYesNoDlg(QStringLiteral("This will CLOSE the Vudu Zu Davodid.<br /><hr>You should NOT do this except at the end of the day.<hr><b> Are you SURE you want to continue ?\?</b>"),
                                                    this);
    LogMsg(yes ? QStringLiteral("USER chose SHUTDOWN and confirmed! (not from PRO command)")
               : QStringLiteral("USER chose SHUTDOWN then CANCELLED it - continuing..."),
           0);
    return yes;
}

void TSoMain::FormClose()
{
    if (Tag < 1 || !Link || closed_)
        return;
    closed_ = true;
    if (Link->DB2.isConnected())
        Link->SetTxMsgRec(9);
    Link->StopPolling();
    LogMsg(QStringLiteral("MainForm is closing: Copying log file(s) to server"), 0);
    Log().CopyLogsToServer(7, false);
    Link->SetTxMsgRec(0);
    LogMsg(QStringLiteral("******** ShutDown ******** (sent SoStatus msgs = 9,0 [closing,offline] for Kestrel)"), 0);
}

} // namespace plover
