#pragma once
#include "platform/db/connection.h"
#include "shared/dbsession.h"
#include "signon/core/racelist.h"
#include "signon/core/racerecord.h"
#include "signon/core/settings.h"
#include "signon/core/signonraces.h"
#include "signon/core/startupport.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <exception>

namespace plover {

// Where log copies go until the connection settings name the club server's share.
inline const QString kDefaultServerSharePath = QStringLiteral("/mnt/clubserver/share/logs");

// DM1, Plover's central data module (not Kestrel's DM1, which holds the race day): the settings, the race data connection DB1 with the session
// (retry rule, reconnect, keep-alive), ThisRace and the event's races, the start-up of all three
// connections, the clean-up of old message rows and the application's exception handler.
class TDM1 : public QObject, public TStartUpPort {
    Q_OBJECT
public:
    explicit TDM1(QObject* parent = nullptr);
    ~TDM1() override;
    TDM1(const TDM1&) = delete;
    TDM1& operator=(const TDM1&) = delete;

    TPloverSettings Settings;                 // first: the others read it
    TDBSession Session;
    platform::Connection DB1{QStringLiteral("DB1")};
    TRaceRecords RaceRecords{Session, DB1, Settings};

    // The message and training connections of DM3 and DM4 (given by the composition root); their
    // calls wait on the session's runner as DB1's do, so the module must outlive them.
    void AttachConnections(platform::Connection& db2, platform::Connection& db4);
    platform::Connection* DB2() const { return db2_; }
    platform::Connection* DB4() const { return db4_; }

    // ---- creation and destruction (run right after creating / before deleting) ----
    void DataModuleCreate();
    void DataModuleDestroy();
    // AppDir := the current folder, the configuration file's full path and the data folder;
    // false (ErMsg set) when the file or the data folder is missing.
    bool SetAppDirectoryVars(QString& ErMsg);

    QString DataDir = QStringLiteral("./data");
    bool CanSaveLogs = true;
    bool RunTimeConnStringSet = false;
    bool DB1KeepConnection = false;
    QString gsServerSharePath = kDefaultServerSharePath;
    QStringList slRaceClasses;
    // The race list and every score-sheet write of the sign-on window.
    TRaceList RaceList{Session, DB1, Settings, RaceRecords, slRaceClasses};
    // Signing helms on and off for the current race or the event's races.
    TSignOnRaces SignOnRaces{RaceList, RaceRecords};

    // ---- connections ----
    // Copies the connection settings into DB1 and checks them (a problem names what is missing).
    bool ApplyDBSettings(const QStringList& zList);
    // Opens DB1 (refused while the settings were never applied); false when it did not open.
    bool OpenDB1();
    // A lost connection, told by the client library's error code. Shows nothing.
    static bool IsMySQLErr(const platform::DbError& e) { return e.isLostConnection(); }
    bool DoReconnect(platform::Connection& conn) { return Session.DoReconnect(conn); }

    // ---- TStartUpPort ----
    QStringList CloseOpenConnections() override;
    bool StartUpDB(const QStringList& slSettings, QString& sResultMsg) override;
    bool RaceDataConnected() const override { return DB1.isConnected(); }
    void CloseRaceData() override { DB1.close(); }
    bool MessageConnectionOpen() const override { return db2_ && db2_->isConnected(); }
    bool DELETE_SoMsgs(const QDateTime& b4Time) override;
    QString SetAppTitle(const QString& sConnectStr) const override;

    // The application's exception handler (the program installs it while the module lives).
    void Data1_HandleException(QObject* sender, const std::exception& e);
    // An error the handler cannot deal with was reported; the next one is reported only after a
    // database error was dealt with.
    bool FatalMsgShown = false;

Q_SIGNALS:
    // The exception handler met a lost connection (message polling must wait).
    void connectionLost();
    // The exception handler has dealt with a database error: the message datasets may reopen
    // and polling goes on.
    void databaseErrorHandled();
    // Old rows of so_info were deleted.
    void soMsgsDeleted();
    // Something the helm or the officer is to be told (connection settings that are missing, an
    // error the exception handler cannot deal with).
    void problem(const QString& text);

private:
    platform::Connection* db2_ = nullptr;
    platform::Connection* db4_ = nullptr;
    bool sharePathSet_ = false;   // the log copies to our share while we live
};

} // namespace plover
