/*
 * Builds the main window's check column and turns the states it is told into the controls'
 * captions, colours, badges and pictures. The constructor makes the sign-on button, the picture
 * label, the box button, the hidden polling check box and the hidden polling light on the parent.
 * It adds them to column_ and sends the taps and the check box's toggle out as signals;
 * buildPictures then draws one picture per caption. The Show methods only change the controls, so
 * the window decides when each is called.
 */
#include "racecontrol/stationchecks.h"

#include "kestrelcore/programmegrid.h"
#include "platform/image/colors.h"
#include "racecontrol/mainformbutton.h"

#include <QCheckBox>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

using platform::TColor;

namespace {

// The captions of the sign-on state pictures, one per state shown.
const QStringList kPictureCaptions{
    QStringLiteral("SignOn\nOffline"),          QStringLiteral("SignOn\nOnline"),
    QStringLiteral("Next race\nshown"),         QStringLiteral("Next race\n(boat start)"),
    QStringLiteral("SignOn\nOPEN"),             QStringLiteral("SignOn OPEN\n(boat start)"),
    QStringLiteral("SignOn\nclosed"),           QStringLiteral("Race\npostponed"),
    QStringLiteral("Race\nfinished"),           QStringLiteral("Race\nabandoned"),
    QStringLiteral("Racing"),                   QStringLiteral("Postponed\n(SignOn open)")};
// One colour per caption, index for index. buildPictures reads both lists with the same index, so
// the two lists must keep the same length.
const QList<TColor> kPictureColours{0xC0AAFF, 0xC0FFB7, 0xFFE0B0, 0xFFE0B0, 0xA0FF97, 0xA0FF97,
                                    0xC0C0C0, 0x80D0FF, 0xFFC0C0, 0x8080FF, 0xA0FFFF, 0x80D0FF};

// The box button's colours for a good state and for a problem.
constexpr TColor kGood = 0xA0FF97;
constexpr TColor kProblem = 0xC0AAFF;

} // namespace

TStationChecks::TStationChecks(QWidget& parent) : QObject(&parent)
{
    column_ = new QVBoxLayout;
    BtnHome_SOStatus = MainFormButton(QStringLiteral("Check SignOn Communication"), "BtnHome_SOStatus", &parent, true);
    // The sign-on tap drops the sender. The box tap passes it on, so the receiver can tell with
    // IsBoxCheckButton which button sent it.
    BtnHome_SOStatus->OnClick = [this](QObject*) { Q_EMIT signOnCheckTapped(); };
    column_->addWidget(BtnHome_SOStatus);
    SoMimicPict = new QLabel(&parent);
    SoMimicPict->setObjectName(QStringLiteral("SoMimicPict"));
    SoMimicPict->setFixedSize(160, 90);
    column_->addWidget(SoMimicPict);
    BtnHome_TestComms = MainFormButton(QStringLiteral("Check Hardware Box Communication"), "BtnHome_TestComms", &parent, true);
    BtnHome_TestComms->OnClick = [this](QObject* s) { Q_EMIT boxCheckTapped(s); };
    column_->addWidget(BtnHome_TestComms);
    // Hidden until the window shows it; its toggle is forwarded as noPollingToggled.
    cbNOPolling = new QCheckBox(QStringLiteral("NO Polling"), &parent);
    cbNOPolling->setObjectName(QStringLiteral("cbNOPolling"));
    cbNOPolling->setVisible(false);
    connect(cbNOPolling, &QCheckBox::toggled, this, &TStationChecks::noPollingToggled);
    column_->addWidget(cbNOPolling);
    ASTBtnPollStatus = MainFormButton(QStringLiteral("Polling SignOn"), "ASTBtnPollStatus", &parent, true);
    ASTBtnPollStatus->setVisible(false);
    column_->addWidget(ASTBtnPollStatus);
    buildPictures();
}

void TStationChecks::buildPictures()
{
    for (int i = 0; i < kPictureCaptions.size(); ++i) {
        // Each picture is drawn at the label's fixed size of 160 by 90, with a one-pixel black
        // border on the edge (0..159, 0..89) and the caption centred.
        QPixmap pix(160, 90);
        pix.fill(platform::ToQColor(kPictureColours[i]));
        QPainter p(&pix);
        p.setPen(Qt::black);
        p.drawRect(0, 0, 159, 89);
        QFont f = p.font();
        f.setPointSize(11);
        f.setBold(true);
        p.setFont(f);
        p.drawText(pix.rect(), Qt::AlignCenter, kPictureCaptions[i]);
        pictures_ << pix;
    }
}

void TStationChecks::ShowSignOnLook(const TSignOnStatusLook& look)
{
    BtnHome_SOStatus->SetCaption(look.Caption);
    BtnHome_SOStatus->SetColor(look.Color);
    // A look whose Picture is out of range leaves the current picture as it was, whereas
    // ShowPicture would clear it.
    if (look.Picture >= 0 && look.Picture < pictures_.size())
        ShowPicture(look.Picture);
    BtnHome_SOStatus->setEnabled(true);
    BtnHome_SOStatus->SetDown(false);
}

void TStationChecks::ShowPicture(int index)
{
    // The index is kept even when it is out of range, so PictureShown reports the index asked for,
    // not whether a picture is on.
    pictureShown_ = index;
    if (index >= 0 && index < pictures_.size())
        SoMimicPict->setPixmap(pictures_[index]);
    else
        SoMimicPict->clear();
}

void TStationChecks::ShowWaitingForReply()
{
    // The caption keeps only what follows its first carriage return, and the waiting line is added
    // after it. For example, "A\rB" becomes "B\n\rWaiting for SignOn Reply...".
    QString caption = BtnHome_SOStatus->Caption();
    const int cr = caption.indexOf(QLatin1Char('\r'));
    if (cr >= 0)
        caption = caption.mid(cr + 1);
    BtnHome_SOStatus->SetCaption(caption + QStringLiteral("\n\rWaiting for SignOn Reply..."));
}

void TStationChecks::ShowSignOnAway()
{
    BtnHome_SOStatus->SetColor(0xB09AFF);
    BtnHome_SOStatus->setEnabled(true);
}

void TStationChecks::EnableSignOnCheck() { BtnHome_SOStatus->setEnabled(true); }

void TStationChecks::ShowBoxState(bool ok)
{
    // Unlike ShowBoxCheckResult, the badge gets no colour of its own and the button's down state
    // is left alone.
    BtnHome_TestComms->SetColor(ok ? kGood : kProblem);
    BtnHome_TestComms->SetBadge(ok ? QStringLiteral(" (OK)") : QStringLiteral(" (PROBLEM)"));
}

void TStationChecks::ShowBoxCheckResult(bool ok)
{
    BtnHome_TestComms->SetColor(ok ? kGood : kProblem);
    // A good result in green, a problem in red: the badge must not look like an alarm when all is well.
    BtnHome_TestComms->SetBadge(ok ? QStringLiteral(" (OK)") : QStringLiteral(" (PROBLEM)"),
                                ok ? platform::RGB(0x1E, 0x6B, 0x1E) : platform::RGB(0xB0, 0x10, 0x10));
    // Releases the button that was pressed for the check.
    BtnHome_TestComms->SetDown(false);
}

void TStationChecks::ShowBoxProblem(bool problem) { BtnHome_TestComms->SetColor(problem ? kProblem : 0xC0FFB7); }

bool TStationChecks::IsBoxCheckButton(const QObject* sender) const { return sender == BtnHome_TestComms; }

// The polling light shows as pressed while polling is on.
void TStationChecks::ShowPollingStatus(bool pollingOn) { ASTBtnPollStatus->SetDown(pollingOn); }

void TStationChecks::ShowPollingLight(bool shown) { ASTBtnPollStatus->setVisible(shown); }

bool TStationChecks::NoPollingChecked() const { return cbNOPolling->isChecked(); }
