#include "shared/ui/confirm.h"
#include "shared/timeutils.h"

#include "platform/ui/buttons.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/htmlabel.h"
#include "platform/ui/widgets.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

using namespace platform;

namespace {

constexpr int kButtonPanelHeight = 56;
constexpr int kMargin = 8;
// Room left on the screen for the window manager's frame and title bar around the form.
constexpr int kFrameRoom = 48;

QRect availableScreenOf(const QWidget& w)
{
    const QScreen* screen = w.screen() ? w.screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

} // namespace

TProConfirm::TProConfirm(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("ProConfirm"));
    SetCaption(QStringLiteral("KTL Race Controller Confirm"));
    // Always on top, a dialog frame without system buttons, white.
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    outer->setSpacing(0);

    auto* top = new QHBoxLayout();
    LblQuestion = new THTMLabel(this);
    LblQuestion->setObjectName(QStringLiteral("LblQuestion"));
    LblQuestion->SetHTMLText(QStringLiteral("<FONT size=\"36\" color=\"#0000FF\"><B>?</B></FONT>"));
    LblQuestion->setFixedWidth(60);
    LblQuestion->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    HTMLMsg = new THTMLabel(this);
    HTMLMsg->setObjectName(QStringLiteral("HTMLMsg"));
    QFont f = HTMLMsg->font();
    f.setPointSize(12);
    HTMLMsg->setFont(f);
    HTMLMsg->SetColor(clWhite);
    top->addWidget(LblQuestion);
    // A message taller than the screen scrolls inside the form; the buttons stay in view.
    MsgScroll = new QScrollArea(this);
    MsgScroll->setObjectName(QStringLiteral("MsgScroll"));
    MsgScroll->setFrameShape(QFrame::NoFrame);
    MsgScroll->setWidgetResizable(true);
    MsgScroll->setWidget(HTMLMsg);
    MsgScroll->viewport()->setAutoFillBackground(false);
    SetTouchScrollBars(*MsgScroll);
    top->addWidget(MsgScroll, 1);
    outer->addLayout(top, 1);

    PnlButtons = new TPanel(this);
    PnlButtons->setObjectName(QStringLiteral("PnlButtons"));
    PnlButtons->setFrameShape(QFrame::NoFrame);
    PnlButtons->setFixedHeight(kButtonPanelHeight);
    auto* buttons = new QHBoxLayout(PnlButtons);
    BtnYes = new TButton(QStringLiteral("Yes"), PnlButtons);
    BtnYes->setObjectName(QStringLiteral("BtnYes"));
    BtnYes->ModalResult = mrOk;
    BtnYes->setDefault(true);
    BtnNo = new TButton(QStringLiteral("No"), PnlButtons);
    BtnNo->setObjectName(QStringLiteral("BtnNo"));
    BtnNo->ModalResult = mrCancel;
    BtnOK = new TButton(QStringLiteral("OK"), PnlButtons);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnOK->ModalResult = mrOk;
    BtnOK->hide();
    for (auto* b : {BtnYes, BtnNo, BtnOK}) {
        b->setMinimumSize(110, 40);
        buttons->addWidget(b);
    }
    outer->addWidget(PnlButtons);
    resize(550, 200);
}

int TProConfirm::MsgFontPixelHeight() const
{
    // The font's height in pixels as the screen draws it (always positive).
    return QFontInfo(HTMLMsg->font()).pixelSize();
}

void TProConfirm::FitConfirm(const QString& text)
{
    // Lines and width in characters: every line ended by a carriage return counts its length
    // + 1; the last line is not measured; never fewer than 40 characters.
    const QStringList lines = text.split(QLatin1Char('\r'));
    int chars = 40;
    for (int i = 0; i + 1 < lines.size(); ++i)
        chars = std::max(chars, static_cast<int>(lines[i].size()) + 1);
    const int lineCount = static_cast<int>(lines.size());

    const int chrome = 2 * kMargin + kButtonPanelHeight;   // the form without its message
    const int msgHeight = lineCount * RoundHalfEven(1.5 * MsgFontPixelHeight());
    const int height = std::max(200, chrome + msgHeight);

    const double points = QFontInfo(HTMLMsg->font()).pointSizeF();
    const int width = std::max(550, chars * RoundHalfEven(0.7 * points));
    fitted_ = QSize(width, height);
    // Never larger than the screen: the rest of a long message scrolls.
    if (const QRect screen = availableScreenOf(*this); screen.isValid())
        fitted_ = fitted_.boundedTo(QSize(screen.width() - kFrameRoom, screen.height() - kFrameRoom));
    resize(fitted_);
}

void TProConfirm::FormActivate()
{
    HTMLMsg->SetColor(MsgColor == 0 ? clWhite : MsgColor);
    HTMLMsg->SetHTMLText(Msg);
    DoCancel = false;
    // Sized for this message: an earlier, longer one's text held the form at its height when
    // it was fitted.
    if (fitted_.isValid()) {
        layout()->activate();
        resize(fitted_);
    }
    MsgScroll->verticalScrollBar()->setValue(0);
    // A form reaching below the bottom of the screen is centred on the screen.
    if (const QRect s = availableScreenOf(*this); s.isValid()) {
        if (y() + height() > s.bottom())
            move(s.left() + (s.width() - width()) / 2, s.top() + (s.height() - height()) / 2);
    }
}

void TProConfirm::FormClose()
{
    if (DoCancel)
        SetModalResult(mrCancel);
}

namespace {

QPointer<TProConfirm>& currentProConfirm()
{
    static QPointer<TProConfirm> form;
    return form;
}

} // namespace

TProConfirm& ProConfirm()
{
    QPointer<TProConfirm>& form = currentProConfirm();
    if (!form)
        form = new TProConfirm();   // no owner: created once and kept until the program ends
    return *form;
}

void SetProConfirm(TProConfirm* form) { currentProConfirm() = form; }

QString ConfirmHtml(const QString& text)
{
    QString t = text;
    t.replace(QLatin1Char('\r'), QStringLiteral("<BR>"));
    return t;
}

bool ConfirmYesNo(const QString& text)
{
    TProConfirm& f = ProConfirm();
    f.SetCaption(QStringLiteral("Confirm "));
    f.BtnYes->show();
    f.BtnNo->show();
    f.BtnOK->hide();
    f.BtnYes->setDefault(true);
    f.FitConfirm(text);
    f.Msg = ConfirmHtml(text);
    return f.ShowModal() == mrOk;
}

void ShowOK(const QString& text)
{
    TProConfirm& f = ProConfirm();
    f.FitConfirm(text);
    f.Msg = ConfirmHtml(text);
    f.SetCaption(QStringLiteral("Confirm "));
    f.BtnYes->hide();
    f.BtnNo->hide();
    f.BtnOK->show();
    f.BtnOK->setDefault(true);
    f.ShowModal();
}

bool MsgBox(const QString& text)
{
    dialogs().messageDlg(text, DlgType::Custom, mbOK, QStringLiteral("VUZ Ezudado"));
    return true;
}
