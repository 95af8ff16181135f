/*
 * Sets up and runs the station's data module. The constructor fixes DB1's database and ties the
 * session's keep-alive, window-live waiting and tap refusal to it. DataModuleCreate finds the
 * program and data folders and reads the install settings. StartUpDB applies the connection
 * settings, opens DB1 and then opens DB2 and DB4 with DB1's parameters. AttachConnections must run
 * before StartUpDB, or those two stay unopened and start-up reports failure. Errors and clean-ups
 * are passed on through signals rather than handled by windows here.
 */
#include "signon/core/dm1.h"

#include "platform/os/clock.h"
#include "platform/os/environment.h"
#include "platform/os/files.h"
#include "shared/appdir.h"
#include "shared/log.h"
#include "shared/msgtable.h"
#include "shared/timeutils.h"
#include "signon/core/texts.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

namespace plover {

namespace {
// Written to the log where the password would go, so the settings line never carries it.
const QString kPasswordMask = QStringLiteral("********");
} // namespace

TDM1::TDM1(QObject* parent) : QObject(parent)
{
    platform::ConnectionParams p;
    p.database = QStringLiteral("racescoring");
    p.connectTimeout = 5;
    DB1.setParams(p);
    DB1.setAfterDisconnect([] { LogMsg(QStringLiteral("    DB1 AfterDisconnect event"), 4); });
    Session.SetKeepAliveConnection(&DB1);
    Session.SetPolicy(TDBSessionPolicy{/*reconnectAfterAnyUpdateError=*/false, /*reconnectLogLevel=*/0});
    // The station's windows repaint and its race clock runs while the server is slow or hung.
    Session.KeepWindowLive(DB1);
    Session.SetPause(Session.WindowLivePause());
    // A helm's tap made while a call waits is refused and told, never handled later inside the
    // dialogs of the command before it; a message poll that waits gives way to it instead.
    Session.CallRunner.SetRefuseInputWhileWaiting(true);
}

TDM1::~TDM1()
{
    // The keep-alive stops before DB1 closes so no heartbeat runs on a closing connection, and the
    // disconnect callback is cleared so this close logs nothing.
    Session.HeartbeatTimer.SetEnabled(false);
    DB1.setAfterDisconnect({});
    DB1.close();
    TDBSession::DontWaitOnWindow(DB1);
    // The share path source captures this, so it is cleared before the module goes.
    if (sharePathSet_)
        SetServerSharePathSource({});
}

void TDM1::AttachConnections(platform::Connection& db2, platform::Connection& db4)
{
    // Only pointers are kept; the caller owns both connections. Each is made window-live like DB1.
    db2_ = &db2;
    db4_ = &db4;
    Session.KeepWindowLive(db2);
    Session.KeepWindowLive(db4);
}

// ---- creation ----------------------------------------------------------------------------------

void TDM1::DataModuleCreate()
{
    RaceRecords.StartupSQLDate = SQLDate(TodayDate());
    DB1.close();
    CanSaveLogs = true;
    slRaceClasses.clear();
    SetAppDir(QDir::currentPath());
    Settings.HelpFile = AppDir() + QStringLiteral("/data/help");
    RaceRecords.SetDefaultThisRace(TodayDate());
    // The log's copies go to the share named by the connection settings in force.
    SetServerSharePathSource([this] { return gsServerSharePath; });
    sharePathSet_ = true;

    // read relative to the current folder, before the file's full path is known
    Settings.ApplyInstallSettings(DataDir);

    QString erMsg;
    // DataDir is replaced here, after the install settings were read with its earlier value.
    bool ok = SetAppDirectoryVars(erMsg);
    if (ok) {
        StartupMessageAt(1, 2,
                         QStringLiteral("\n\r    Windows USERNAME is:") + platform::UserName()
                             + QStringLiteral(", on computer:") + platform::ComputerName());
        // DB1 must be closed at this point; if it still reports connected after the close, message
        // 3 is shown and start-up counts as failed.
        if (DB1.isConnected())
            DB1.close();
        if (DB1.isConnected()) {
            StartupMessageAt(3, 0);
            ok = false;
        }
    }
    if (!ok)
        StartupMessageAt(8, 0);
}

void TDM1::DataModuleDestroy()
{
    // the connection closes first, so its last line stands before the log's closing lines
    Session.HeartbeatTimer.SetEnabled(false);
    DB1.close();
    CloseLog();
    slRaceClasses.clear();
}

bool TDM1::SetAppDirectoryVars(QString& ErMsg)
{
    ErMsg.clear();
    SetAppDir(QDir::currentPath());
    const QString name = QLatin1String(TPloverSettings::kIniName);
    const QString path = AppDir() + QLatin1Char('/') + name;
    // Without the configuration file, the bare file name is set and no data folder is looked for.
    if (!platform::FileExists(path)) {
        ErMsg = path + QStringLiteral("\n\r")
                + QStringLiteral(" Please run this program using the Windows Start/Programs menu, ")
                + QStringLiteral(" or from the Desktop Shortcut (which has been installed for you). Thank You");
        StartupMessageAt(15, 0, ErMsg);
        Settings.SetIniFileName(name);
        return false;
    }
    Settings.SetIniFileName(path);
    QString dir;
    // A failed read shows message 16 but goes on; dir then stays empty and the folder check below
    // fails.
    if (!Settings.IniReadString(QStringLiteral("INSTALLATION"), QStringLiteral("DATADIR"), QString(), dir))
        StartupMessageAt(16, 0);
    // a missing key leaves no data folder at all (not the program folder)
    DataDir = dir.isEmpty() ? QString() : QDir::cleanPath(QDir(AppDir()).absoluteFilePath(dir));
    // A relative DATADIR resolves against the program folder and is cleaned: with AppDir /app,
    // "data" gives /app/data and "../data" gives /data. An empty or absent folder fails with its
    // path in ErMsg.
    if (DataDir.isEmpty() || !platform::DirectoryExists(DataDir)) {
        ErMsg = QStringLiteral("(Directory NOT EXISTS: ") + DataDir + QStringLiteral(")");
        StartupMessageAt(17, 0, ErMsg);
    }
    return ErMsg.isEmpty();
}

QString TDM1::SetAppTitle(const QString& sConnectStr) const
{
    // Joins the product version, the caller's connect string and DB1's host name.
    return QStringLiteral("Tarnwick Race System v") + GetProductVersion() + QStringLiteral(" - Connected to ")
           + sConnectStr + QStringLiteral(" on ") + DB1.params().hostName;
}

// ---- connections -------------------------------------------------------------------------------

bool TDM1::ApplyDBSettings(const QStringList& zList)
{
    // DB1 closes first, so the new parameters take effect on its next open.
    DB1.close();
    if (zList.size() > 1)
        LogMsg(QStringLiteral("Reading db settings from INI file"), 2);
    QString missing;
    // Parsing starts from DB1's current parameters; missing collects the text that the error below
    // reports.
    const platform::ConnectionParams p = TDBSession::ParseConnectionParams(zList, DB1.params(), missing);
    DB1.setParams(p);
    DB1KeepConnection = TDBSession::FlagValue(zList, QStringLiteral("DB1KeepConnection"), false);

    StartupMessageAt(11, 2,
                     QStringLiteral("ApplyDBSettings():: has read INI settings of Hostname:") + p.hostName
                         + QStringLiteral(", User_Name:") + p.userName + QStringLiteral(", Password:") + kPasswordMask
                         + QStringLiteral(", ConnectTimeout:") + QString::number(p.connectTimeout));
    if (!missing.isEmpty()) {
        const QString text = QStringLiteral("ERROR: Cannot connect to Database if \n\r") + missing
                             + QStringLiteral(" : Please correct and try again!") + QStringLiteral("\n\r");
        LogMsg(text, 0);
        Q_EMIT problem(text);
    }
    // OpenDB1 refuses to connect while this is false.
    RunTimeConnStringSet = missing.isEmpty();

    // An absent ServerSharePath keeps the previous path, which the error line shows.
    if (const auto share = TDBSession::SettingValue(zList, QStringLiteral("ServerSharePath"))) {
        gsServerSharePath = *share;
        LogMsg(QStringLiteral("Server share path loaded: ") + gsServerSharePath, 1);
    } else {
        LogMsg(QStringLiteral("***ERROR*** Server share path NOT FOUND: ") + gsServerSharePath, 0);
    }
    return RunTimeConnStringSet;
}

bool TDM1::OpenDB1()
{
    if (!RunTimeConnStringSet) {
        // Without settings there is nothing to connect to; the program goes on unconnected
        // rather than stopping in the middle of a helm's sign-on.
        const QString text = QStringLiteral("RunTimeConnStringSet is false - INI DB params not loaded - Aborting");
        LogMsg(QStringLiteral("ERROR: ") + text, 0);
        Q_EMIT problem(text);
        return false;
    }
    const bool ok = DB1.tryOpen();
    if (ok)
        LogMsg(QStringLiteral("    DB1 AfterConnect event"), 4);
    return ok;
}

QStringList TDM1::CloseOpenConnections()
{
    QStringList closed;
    // db2_ and db4_ stay null until AttachConnections and are skipped until then; the names of the
    // connections actually closed are returned.
    for (platform::Connection* c : {&DB1, db2_, db4_}) {
        if (c && c->isConnected()) {
            closed << c->name();
            c->close();
        }
    }
    return closed;
}

bool TDM1::StartUpDB(const QStringList& slSettings, QString& sResultMsg)
{
    sResultMsg.clear();
    // The boat dataset is closed and reset to the default event before any connection opens.
    RaceRecords.cdsBoats().close();
    RaceRecords.cdsBoats().setParams({kDefaultBoatListEvent});
    DB1.close();
    // AutoClone keeps its current value when the settings do not name it.
    Settings.AutoClone = TDBSession::FlagValue(slSettings, QStringLiteral("AutoClone"), Settings.AutoClone);
    StartupMessageAt(11, 1, QStringLiteral("StartupDB()"));
    sResultMsg = QStringLiteral("Sorry, Could not connect to MySQL. Please check that libmysql.dll is in the app. "
                                "directory, and the INI settings are correct for your server.");
    if (!ApplyDBSettings(slSettings)) {
        // Fewer than three settings are rejected as too short; otherwise one of them was empty.
        sResultMsg = slSettings.size() >= 3 ? QStringLiteral("FATAL ERROR - one or more db params are empty!")
                                            : QStringLiteral("Problem: ApplyDBSettings called with too few INI options)");
        return false;
    }
    // These two values only feed the log and the result text; DB1 already has its parameters.
    const QString host = TDBSession::SettingValue(slSettings, QStringLiteral("HostName")).value_or(QString());
    const QString database = TDBSession::SettingValue(slSettings, QStringLiteral("DataBase")).value_or(QString());
    LogMsg(QStringLiteral("Opening DBconnection") + QLatin1Char(' ') + QLatin1Char('"') + host + QLatin1Char('"')
               + QLatin1Char(' ') + QLatin1Char('`') + database + QLatin1Char('`'),
           1);
    if (OpenDB1()) {
        sResultMsg = QStringLiteral("Connected OK") + QStringLiteral(" to ") + host;
    } else {
        sResultMsg = QStringLiteral(" Error is:") + DB1.lastError().message();
        StartupMessageAt(13, 0, sResultMsg);
    }
    if (!DB1.isConnected())
        return false;
    // the keep-alive runs whenever the race data connection is open, with or without the link
    Session.HeartbeatTimer.SetEnabled(true);

    if (db2_) {
        db2_->close();
        // DB2 and DB4 take all of DB1's parameters, so they reach the same server and database as
        // the same user.
        db2_->setParams(DB1.params());
        LogMsg(QStringLiteral("Connecting to DB2...(for messages)"), 2);
        // A DB2 that does not open leaves start-up going on; only the link to race control is
        // missing.
        if (db2_->tryOpen()) {
            LogMsg(QStringLiteral("Database DB2 Connected OK "), 0);
        } else {
            LogMsg(QStringLiteral("*** Database DB2 could not connect - the link to race control stays closed: ")
                       + db2_->lastError().message(),
                   0);
        }
    }
    // Without DB4, start-up reports failure even though DB1 is open and the keep-alive is running.
    if (!db4_)
        return false;
    db4_->close();
    db4_->setParams(DB1.params());
    LogMsg(QStringLiteral("Connecting to DB4...(for recording Training Attends)"), 2);
    if (db4_->tryOpen()) {
        LogMsg(QStringLiteral("Database DB4 Connected OK "), 0);
    } else {
        // Only a DB4 failure replaces the connected text. The result is DB4's state, so true needs
        // both DB1 and DB4 open.
        sResultMsg = QStringLiteral("DB4 (training register):") + QStringLiteral(" Error is:") + db4_->lastError().message();
        LogMsg(QStringLiteral("*** Database DB4 could not connect: ") + db4_->lastError().message(), 0);
    }
    return db4_->isConnected();
}

bool TDM1::DELETE_SoMsgs(const QDateTime& b4Time)
{
    // the moment to whole seconds, as "YYYY-MM-DD HH:NN:SS"
    const QTime t = b4Time.time();
    // A cut-off of 10:15:30.750 becomes 10:15:30.
    const QDateTime cutOff(b4Time.date(), QTime(t.hour(), t.minute(), t.second()));
    platform::DbError error;
    // The delete runs on DB1 under the session's retry rule; error receives the last failure.
    const bool ok = Session.WithRetries(
        [&](platform::Connection& c) { msgtable::DeleteRowsBefore(c, msgtable::MsgTable::SoInfo, cutOff); }, DB1,
        &error);
    if (!ok)
        LogMsg(QStringLiteral("*** DELETE_SoMsgs(): old so_info rows were not deleted: ") + error.message(), 0);
    // The signal goes out even when the delete failed, so listeners reread so_info either way.
    Q_EMIT soMsgsDeleted();
    return ok;
}

// ---- the application's exception handler --------------------------------------------------------

void TDM1::Data1_HandleException(QObject* sender, const std::exception& e)
{
    Q_UNUSED(sender);
    const QString message = QString::fromUtf8(e.what());
    LogMsg(QStringLiteral("\n\r*ERROR: Data1_HandleException: ") + message, 0);
    // There are three cases: a lost connection, an exception that is not a database error, and any
    // other database error.
    const auto* dbError = dynamic_cast<const platform::DbError*>(&e);
    if (dbError && IsMySQLErr(*dbError)) {
        Q_EMIT connectionLost();
        LogMsg(QStringLiteral("*** Plover Data1_HandleException(),MySQL ERROR at ")
                   + QLocale::system().toString(platform::Now(), QLocale::ShortFormat)
                   + QStringLiteral(", cant connect to MySQL - trying to reconnect"),
               0);
        // DB1 is reconnected, and DB2 as well when attached; DB4 is not touched here.
        DoReconnect(DB1);
        if (db2_)
            DoReconnect(*db2_);
    } else if (!dbError) {
        LogMsg(QStringLiteral("*** FATAL ERROR: DM1.Exception_DataHandler does not know how to handle this ****"), 0);
        // The fatal message shows once. The early return skips databaseErrorHandled and leaves
        // FatalMsgShown set, so only a later database error lets the message show again.
        if (!FatalMsgShown)
            Q_EMIT problem(QStringLiteral("*** FATAL ERROR you may need to restart the pc - DataException:") + message);
        FatalMsgShown = true;
        return;
    } else {
        LogMsg(QStringLiteral("*** DATABASE ERROR at ") + QLocale::system().toString(platform::Now(), QLocale::ShortFormat)
                   + QStringLiteral(", the error is: ") + message,
               0);
        // Only logged; nothing is reopened here, and reopening is left to the receivers of
        // databaseErrorHandled.
        const QString event = RaceRecords.ThisRace.sEventName;
        if (!event.isEmpty()) {
            LogMsg(QStringLiteral("+++ Data1_HandleException() TRY ERROR RECOVERY: - set query and close/re-open "
                                  "DS_scoresheet with sEventName=")
                       + event,
                   0);
        }
    }
    Q_EMIT databaseErrorHandled();
    FatalMsgShown = false;
}

} // namespace plover
