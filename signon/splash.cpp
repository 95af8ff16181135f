/*
 * Runs the start-up window. The constructor builds the labels, the progress bar and the hidden
 * buttons, and warns about every connection that was still open. The first activation starts a
 * 1000 ms timer whose ticks fill the bar over the network delay. The tick that reaches the bar's
 * maximum calls ConnectToDB, which stops the timer, reads [DBServerConnection] and tries the port
 * until it connects, the result is fatal, the bar is full or the user declines. The outcome shows
 * Continue or EXIT, Continue presses itself about two seconds after a connection, and FormClose
 * turns isOK into the modal result.
 */
#include "signon/splash.h"

#include "platform/os/clock.h"
#include "platform/os/environment.h"
#include "platform/ui/buttons.h"
#include "platform/ui/dialogs.h"
#include "platform/timer/uitimer.h"
#include "platform/ui/widgets.h"
#include "shared/log.h"
#include "signon/core/settings.h"
#include "signon/core/startupport.h"
#include "signon/utils.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace plover {

TSplash::TSplash(TPloverSettings& settings, TStartUpPort& port, QWidget* parent)
    : TForm(parent), settings_(settings), port_(port)
{
    setObjectName(QStringLiteral("Splash"));
    SetCaption(QStringLiteral("Tarnwick Race System - SignOn App."));
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(388, 353);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x1F, 0x3A, 0x5F));
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);

    auto* layout = new QVBoxLayout(this);
    LblWelcome = new QLabel(QStringLiteral("Welcome to the Tarnwick Zizi Dovarev"), this);
    LblWelcome->setObjectName(QStringLiteral("LblWelcome"));
    LblWelcome->setAlignment(Qt::AlignCenter);
    LblWelcome->setWordWrap(true);
    QFont big = LblWelcome->font();
    big.setPointSize(16);
    big.setBold(true);
    LblWelcome->setFont(big);

    PnlDBConnect = new platform::TPanel(this);
    PnlDBConnect->setObjectName(QStringLiteral("PnlDBConnect"));
    PnlDBConnect->setObjectName(QStringLiteral("PnlDBConnect"));
    PnlDBConnect->SetColor(platform::clWhite);
    auto* panel = new QVBoxLayout(PnlDBConnect);
    LblChecking = new QLabel(QStringLiteral("Connecting to TWC Server SQL  database..."), PnlDBConnect);
    LblChecking->setObjectName(QStringLiteral("LblChecking"));
    LblChecking->setObjectName(QStringLiteral("LblChecking"));
    LblChecking->setAlignment(Qt::AlignCenter);
    LblChecking->setStyleSheet(QStringLiteral("color: black;"));
    LblDBStatus = new QLabel(QStringLiteral("NOT CONNECTED"), PnlDBConnect);
    LblDBStatus->setObjectName(QStringLiteral("LblDBStatus"));
    LblDBStatus->setObjectName(QStringLiteral("LblDBStatus"));
    LblDBStatus->setAlignment(Qt::AlignCenter);
    LblDBStatus->setWordWrap(true);
    // Paints the starting "NOT CONNECTED" text in the red failure style.
    setStatus(LblDBStatus->text(), false);
    ProgressBarDBConnect = new platform::TProgressBar(PnlDBConnect);
    ProgressBarDBConnect->setObjectName(QStringLiteral("ProgressBarDBConnect"));
    // A provisional maximum: FormFirstActivate replaces it with the network delay, and ConnectToDB
    // with 5.
    ProgressBarDBConnect->SetMax(20);
    ProgressBarDBConnect->Step = 1;
    ProgressBarDBConnect->setTextVisible(false);
    panel->addWidget(LblChecking);
    panel->addWidget(ProgressBarDBConnect);
    panel->addWidget(LblDBStatus);

    auto* buttons = new QHBoxLayout();
    BtnContinue = new platform::TButton(QStringLiteral("Continue"), this);
    BtnContinue->setObjectName(QStringLiteral("BtnContinue"));
    BtnContinue->setObjectName(QStringLiteral("BtnContinue"));
    BtnContinue->OnClick = [this](QObject*) { BtnContinueClick(); };
    BtnExit = new platform::TButton(QStringLiteral("EXIT"), this);
    BtnExit->setObjectName(QStringLiteral("BtnExit"));
    BtnExit->setObjectName(QStringLiteral("BtnExit"));
    BtnExit->OnClick = [this](QObject*) { BtnExitClick(); };
    for (platform::TButton* b : {BtnContinue, BtnExit}) {
        b->setMinimumSize(140, 48);   // a finger's size
        // Both buttons stay hidden until ConnectToDB decides which one to show.
        b->setVisible(false);
        buttons->addWidget(b);
    }
    layout->addWidget(LblWelcome, 1);
    layout->addWidget(PnlDBConnect);
    layout->addLayout(buttons);

    SplashTimer = new platform::TUITimer(this, 1000, false);
    SplashTimer->OnTimer = [this](QObject*) { SplashTimerTimer(); };

    // FormCreate
    SplashTicks = 0;
    // Each name returned is a connection that was open before start-up, and each one gets its own
    // warning.
    for (const QString& name : port_.CloseOpenConnections())
        platform::ShowMessage(QStringLiteral("Splash.OnCreate: Warning ") + name
                              + QStringLiteral(" WAS connected and should not be!"));
    LblChecking->setText(QStringLiteral("Waiting for Network..."));
}

TSplash::~TSplash()
{
    // Stops the ticks so that no SplashTimerTimer call runs while the window is being torn down.
    SplashTimer->SetEnabled(false);
}

void TSplash::pause(int ms)
{
    // Events are processed before and after the wait, so that label and bar changes are drawn and
    // taps are handled around it.
    QCoreApplication::processEvents();
    Pause(ms);
    QCoreApplication::processEvents();
}

void TSplash::setStatus(const QString& text, bool good)
{
    LblDBStatus->setText(text);
    LblDBStatus->setStyleSheet(good ? QStringLiteral("color: white; background: #006400; font-weight: bold;")
                                    : QStringLiteral("color: white; background: #B00000; font-weight: bold;"));
}

void TSplash::FormShow() { BtnContinue->setVisible(false); }

// The wait starts once, at the first activation: a question box closing re-activates the
// window, and restarting the wait then would run the connection step again inside the question.
void TSplash::FormFirstActivate()
{
    // The bar starts at 1 of `delay`. For example, with a delay of 10 the bar reaches 10 on the
    // tenth tick, and ConnectToDB runs then.
    fConnectType = 0;
    LblChecking->setText(QStringLiteral("Waiting for Network connection..."));
    const int delay = settings_.ReadNetworkConnectDelay();
    ProgressBarDBConnect->SetPosition(0);
    ProgressBarDBConnect->SetMax(delay);
    ProgressBarDBConnect->Step = 1;
    ProgressBarDBConnect->StepIt();
    SplashTicks = 0;
    SplashTimer->SetEnabled(true);
}

void TSplash::SplashTimerTimer()
{
    // The bar never steps past its maximum, but the tick count keeps rising.
    if (ProgressBarDBConnect->Position() < ProgressBarDBConnect->Max())
        ProgressBarDBConnect->StepBy(1);
    ++SplashTicks;
    // The count must equal the maximum exactly. Once ConnectToDB has set it to -1, later ticks do
    // not start a second connection step.
    if (SplashTicks >= 0 && SplashTicks == ProgressBarDBConnect->Max())
        ConnectToDB();
}

void TSplash::ConnectToDB()
{
    // the timer stays off for the whole step, questions included
    SplashTimer->SetEnabled(false);
    SplashTicks = -1;
    // Tag is -1 while the section is read, 0 once attempts begin, and 1 only on a connection.
    Tag = -1;
    LblChecking->setText(QStringLiteral("Connecting to club database..."));
    LblChecking->repaint();
    ProgressBarDBConnect->StepBy(1);

    settings_.ReadShowDayResultsAtConnect();

    QString sResultMsg;
    settings_.LoadSettingList(SettingsList, QStringLiteral("DBServerConnection"));
    // With no lines in the section no attempt is made. The message contains "FATAL ERROR", so the
    // check after the loop keeps Tag at -1.
    if (SettingsList.isEmpty()) {
        sResultMsg = QStringLiteral("*** FATAL ERROR: Cannot find INI [DBServerConnection] ***");
        fConnectType = 0;
        setStatus(sResultMsg, false);
        StartupMessageAt(22, 0, sResultMsg);
        Tag = -1;
    } else {
        Tag = 0;
        StartupMessageAt(4, 2);
        // The bar now counts attempts, from 2 up to 5. Each failure steps it once, so at most four
        // attempts and three "try again?" questions are made.
        ProgressBarDBConnect->SetMax(5);
        ProgressBarDBConnect->SetPosition(2);
        for (;;) {
            bool connected = false;
            ++Attempts;
            try {
                // A thrown std::exception counts as a failed attempt, and its text becomes the
                // status shown.
                connected = port_.StartUpDB(SettingsList, sResultMsg);
            } catch (const std::exception& e) {
                sResultMsg = QStringLiteral(" Error is:") + QString::fromUtf8(e.what());
            }
            if (connected) {
                fConnectType = 1;
                Tag = 1;
                ProgressBarDBConnect->SetPosition(ProgressBarDBConnect->Max());
                repaint();
                pause(1000);
                // The status turns green only after the full bar has been drawn and shown for a
                // second.
                setStatus(sResultMsg, true);
                platform::OutputDebugString(QStringLiteral("Splash: Remote connect is OK"));
                break;
            }
            setStatus(sResultMsg, false);
            repaint();
            platform::OutputDebugString(QStringLiteral("Splash: Remote: Problem"));
            // settings that cannot work stay the same however often they are tried
            if (sResultMsg.contains(QStringLiteral("FATAL ERROR")))
                break;
            if (ProgressBarDBConnect->Position() >= ProgressBarDBConnect->Max())
                break;
            ProgressBarDBConnect->StepBy(1);
            // No ends the attempts with Tag still 0, so EXIT is the only button shown.
            if (!ConfirmYesNoDlg(QStringLiteral("Problem connecting to database - try again?"), this))
                break;
        }
    }
    // Any result message with "FATAL ERROR" is logged, and the window is left with Tag -1 and
    // EXIT, whatever the attempt returned.
    if (sResultMsg.contains(QStringLiteral("FATAL ERROR"))) {
        setStatus(sResultMsg, false);
        LogMsg(sResultMsg, 0);
        Tag = -1;
    }
    if (port_.MessageConnectionOpen())
        port_.DELETE_SoMsgs(QDateTime(platform::Date().addDays(-1), QTime(0, 0)));

    SplashTimer->SetEnabled(false);
    BtnContinue->setVisible(Tag > 0);
    // isVisibleTo reports the visibility that was just set, even before the window is painted, so
    // exactly one of the two buttons shows.
    BtnExit->setVisible(!BtnContinue->isVisibleTo(this));
    QCoreApplication::processEvents();
    if (Tag > 0) {
        // Two one-second pauses, 2 s in all, let the green status be read before the automatic
        // continue.
        pause(1000);
        pause(1000);
        // Continues through the same handler as a user's tap, closing with OK.
        BtnContinue->click();
    }
}

void TSplash::BtnContinueClick()
{
    isOK = true;
    Tag = 1;
    Close();   // with OK (FormClose)
}

void TSplash::BtnExitClick()
{
    isOK = false;
    Tag = -1;
    Close();   // with Cancel (FormClose)
}

bool TSplash::FormCloseQuery() { return true; }

void TSplash::FormClose()
{
    SplashTimer->SetEnabled(false);
    // Continue gives mrOk; EXIT or any other close gives mrCancel.
    SetModalResult(isOK ? platform::mrOk : platform::mrCancel);
}

} // namespace plover
