/*
 * Runs the start-up connection sequence. FormFirstActivate reads the network delay, sizes the
 * progress bar to it and starts the timer. Each tick steps the bar, and once the ticks reach the
 * bar's maximum ConnectToDB runs. ConnectToDB reads a connection section into SettingsList and
 * opens the session's databases. On success it records the settings in the data module and closes
 * the window; on a failure that is not fatal it moves to the next section and restarts the timer;
 * on a fatal one it leaves only EXIT. FormClose turns isOK_ into the window's modal result.
 */
#include "racecontrol/splash.h"

#include "platform/ui/buttons.h"
#include "platform/ui/dialogs.h"
#include "platform/timer/uitimer.h"
#include "platform/ui/widgets.h"
#include "kestrelcore/dm1.h"
#include "shared/log.h"
#include "shared/settingbounds.h"
#include "shared/timeutils.h"

#include <QCoreApplication>
#include <QLabel>
#include <QVBoxLayout>

namespace {
const QString kInstallation = QStringLiteral("Installation");
} // namespace

// Pause comes from the session's window pause, so the waits here let the window's events go on as
// the session's own waits do.
TSplash::TSplash(TDM1& dm1, QWidget* parent) : TForm(parent), Pause(dm1.DBConnections.WindowPause()), dm1_(dm1)
{
    setObjectName(QStringLiteral("Splash"));
    SetCaption(QStringLiteral("KTL - Race Controller"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setFixedSize(400, 400);

    auto* layout = new QVBoxLayout(this);
    LblWelcome = new QLabel(QStringLiteral("Welcome to the Tarnwick Zizi Dovarev"), this);
    LblWelcome->setAlignment(Qt::AlignCenter);
    LblWelcome->setWordWrap(true);
    QFont big = LblWelcome->font();
    big.setPointSize(16);
    big.setBold(true);
    LblWelcome->setFont(big);
    LblChecking = new QLabel(this);
    LblChecking->setObjectName(QStringLiteral("LblChecking"));
    LblChecking->setAlignment(Qt::AlignCenter);
    LblDBStatus = new QLabel(QStringLiteral("NOT CONNECTED !!"), this);
    LblDBStatus->setObjectName(QStringLiteral("LblDBStatus"));
    LblDBStatus->setAlignment(Qt::AlignCenter);
    LblDBStatus->setWordWrap(true);
    LblDBStatus->setVisible(false);
    // The initial text gets the failure style, so if the line is shown before any connection
    // succeeds it reads as a failure.
    setStatus(LblDBStatus->text(), false);
    ProgressBarDBConnect = new platform::TProgressBar(this);
    ProgressBarDBConnect->setObjectName(QStringLiteral("ProgressBarDBConnect"));
    // FormFirstActivate replaces this maximum with the configured delay plus one.
    ProgressBarDBConnect->SetMax(10);
    ProgressBarDBConnect->Step = 1;
    BtnExit = new platform::TButton(QStringLiteral("EXIT"), this);
    BtnExit->setObjectName(QStringLiteral("BtnExit"));
    // EXIT carries the Cancel modal result: BtnExitClick only marks the start-up failed, and the
    // modal result closes the window.
    BtnExit->ModalResult = platform::mrCancel;
    BtnExit->OnClick = [this](QObject*) { BtnExitClick(); };
    BtnExit->setVisible(false);
    layout->addStretch(1);
    layout->addWidget(LblWelcome);
    layout->addStretch(1);
    layout->addWidget(LblChecking);
    layout->addWidget(ProgressBarDBConnect);
    layout->addWidget(LblDBStatus);
    layout->addWidget(BtnExit, 0, Qt::AlignHCenter);

    // Ticks every 500 ms once FormFirstActivate enables it.
    SplashTimer = new platform::TUITimer(this, 500, false);
    SplashTimer->OnTimer = [this](QObject*) { SplashTimerTimer(); };

    // FormCreate
    dm1_.slActiveConnSettings.clear();
    SplashTicks = 0;
    // Both connections start closed, so StartUpDB opens them afresh with the first section's
    // settings.
    dm1_.DBConnections.DB1.close();
    dm1_.DBConnections.DB2.close();
    LblChecking->setText(QStringLiteral("Waiting for Network..."));
}

TSplash::~TSplash() = default;

void TSplash::pause(int ms) { Pause(ms); }

void TSplash::setStatus(const QString& text, bool good)
{
    LblDBStatus->setText(text);
    LblDBStatus->setStyleSheet(good ? QStringLiteral("color: green; font-weight: bold;")
                                    : QStringLiteral("color: red; font-weight: bold;"));
}

void TSplash::loadSettingList(const QString& section)
{
    QString problem;
    dm1_.Settings.LoadSettingList(SettingsList, section, &problem);
    if (!problem.isEmpty())
        platform::ShowMessage(problem);
}

void TSplash::FormFirstActivate()
{
    ConnectType = 0;
    // The wait is counted in timer ticks and read within the bounds settingbounds gives for the
    // network delay. The bar's maximum is one more, so a delay of 4 gives a maximum of 5, and
    // ConnectToDB runs on the fifth tick, after about 2.5 s.
    const int delay = dm1_.Settings.IniReadBounded(kInstallation, settingbounds::KestrelStartupNetworkDelay, Log());
    ProgressBarDBConnect->SetMax(delay + 1);
    ProgressBarDBConnect->StepIt();
    SplashTicks = 0;
    ConnectAttempt = 0;
    SplashTimer->SetEnabled(true);
}

void TSplash::SplashTimerTimer()
{
    // The bar stops at its maximum while the ticks keep counting; the connection is tried on the
    // tick where the count reaches the maximum.
    if (ProgressBarDBConnect->Position() < ProgressBarDBConnect->Max())
        ProgressBarDBConnect->StepIt();
    ++SplashTicks;
    if (SplashTicks >= ProgressBarDBConnect->Max())
        ConnectToDB();
}

void TSplash::ConnectToDB()
{
    // Tag starts at -1 (no settings read), becomes 0 once a section was read and 1 once connected;
    // isOK_ follows Tag at the end.
    isOK_ = false;
    Tag = -1;
    // The timer is stopped first so that no tick re-enters ConnectToDB while processEvents and
    // pause() let events run.
    SplashTimer->SetEnabled(false);
    SplashTicks = 1;
    ProgressBarDBConnect->SetPosition(0);
    ProgressBarDBConnect->StepIt();
    LblChecking->setText(QStringLiteral("Loading Setting from ini file... "));
    repaint();
    // Shows the new caption before the connection attempt blocks.
    QCoreApplication::processEvents();

    SettingsList.clear();
    // Attempt 0 reads [DBServerConnection] and attempt 1 reads [DBLocalConnection]. Any later
    // attempt reads nothing, so SettingsList stays empty and the fatal branch below is taken.
    if (ConnectAttempt == 0) {
        WriteLogLine(QStringLiteral("Loading [DBServerConnection] settings from INI File:"));
        loadSettingList(QStringLiteral("DBServerConnection"));
    } else if (ConnectAttempt == 1) {
        WriteLogLine(QStringLiteral("TRY Loading [DBLocalConnection] settings from INI File:"));
        loadSettingList(QStringLiteral("DBLocalConnection"));
    }

    QString sResultMsg;
    if (!SettingsList.isEmpty()) {
        Tag = 0;
        LblChecking->setText(QStringLiteral("Connecting to TWC Server database..."));
        ProgressBarDBConnect->StepIt();
        // An exception from StartUpDB is shown and counts as a failed attempt, because isOK_ keeps
        // its false.
        try {
            isOK_ = dm1_.DBConnections.StartUpDB(SettingsList, sResultMsg);
        } catch (const std::exception& e) {
            platform::ShowMessage(QStringLiteral("Error connecting to TWC server is: ") + QString::fromUtf8(e.what()));
        }
        LblDBStatus->setVisible(true);
        if (isOK_) {
            ConnectType = 1;
            Tag = 1;
            LblChecking->setText(QStringLiteral("Connected OK! (TWC Main database)"));
            ProgressBarDBConnect->SetPosition(ProgressBarDBConnect->Max());
            setStatus(QStringLiteral("KTL database is on-line"), true);
            repaint();
            pause(1000);
        } else {
            setStatus(sResultMsg, false);
        }
    } else {
        // No settings at all: the FATAL ERROR text sends control to the stop below instead of
        // another attempt.
        ConnectType = 0;
        sResultMsg = QStringLiteral("*** FATAL ERROR: Cannot find/connect to params in INI [DBServerConnection] ***");
        StartupMessage(22, false, sResultMsg);
    }

    // Any result containing FATAL ERROR, whether it comes from StartUpDB or from the missing
    // settings, ends the attempts. The window stays open with only EXIT to close it.
    if (sResultMsg.contains(QStringLiteral("FATAL ERROR"))) {
        setStatus(sResultMsg, false);
        LblDBStatus->setVisible(true);
        LogMsg(sResultMsg, 0);
        Tag = -1;
        isOK_ = false;
        BtnExit->setVisible(true);
        return;
    }

    ProgressBarDBConnect->SetPosition(100);
    SplashTimer->SetEnabled(false);
    // Tag is still 0 when a section was read but the connection failed, so this counts as not OK
    // and leads to the next attempt.
    isOK_ = Tag > 0;
    if (!isOK_) {
        LblDBStatus->setVisible(true);
        // Moves to the next section and restarts the timer. SplashTicks was set to 1 above, so
        // with a maximum of 5 the retry runs after 4 more ticks.
        ++ConnectAttempt;
        BtnExit->setVisible(false);
        setStatus(QStringLiteral("Not connected to database...TRYING AGAIN!"), false);
        SplashTimer->SetEnabled(true);
        return;
    }

    // The section's settings are appended to the data module's active connection settings, which
    // the constructor cleared.
    dm1_.slActiveConnSettings += SettingsList;
    StartupMessage(9, false);
    dm1_.DBConnections.DELETE_ProMsgs(QDateTime(TodayDate().addDays(-1), QTime(0, 0)));
    LblDBStatus->setVisible(true);
    repaint();
    QCoreApplication::processEvents();
    pause(500);
    // The window closes by itself once connected; FormClose then sets the OK modal result from
    // isOK_.
    Close();
}

void TSplash::BtnExitClick()
{
    // Marks the start-up failed so that FormClose sets Cancel.
    isOK_ = false;
    Tag = -1;
    // the button's modal result (Cancel) closes the window
}

bool TSplash::FormCloseQuery()
{
    // Closing is never refused, whatever state the attempts are in.
    return true;
}

void TSplash::FormClose()
{
    // Stops the timer so that no tick reaches ConnectToDB after the window has closed.
    SplashTimer->SetEnabled(false);
    SetModalResult(isOK_ ? platform::mrOk : platform::mrCancel);
}
