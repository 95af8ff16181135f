#pragma once
// A temporary program folder (the current folder) with Plover's configuration file and log, and
// Plover's long-lived modules created by its composition root; a fresh database when asked for.
#include "shared/appdir.h"
#include "shared/log.h"
#include "signon/core/dm1.h"
#include "signon/core/dm3.h"
#include "signon/core/dm4.h"
#include "signon/ploverapp.h"
#include "signon/somain.h"
#include "signon/splash.h"
#include "tests/support/printers.h"
#include "tests/support/dbsupport.h"
#include "tests/support/scripteddialogs.h"
#include "tests/support/tempfolder.h"
#include "tests/support/testdatabase.h"

#include <gtest/gtest.h>
#include <memory>

namespace plovertest {

// Plover's long-lived modules created by its composition root in the program folder `folder` (its
// configuration file written before), logging as Plover logs, with no pauses.
inline std::unique_ptr<plover::TPloverApp> CreatePloverApp(testsupport::TempProgramFolder& folder)
{
    folder.write("data/readme.txt", "data folder");
    InstallLog(PloverLogPolicy());
    SetAppDir(folder.path());
    Log().ResetFileName();
    auto app = std::make_unique<plover::TPloverApp>();
    app->StartUpPause = TPause::None();
    app->dm1().Session.SetPause(TPause::None());
    SetLogLevel(4);
    return app;
}

// Connects DB1, DB2 and DB4 to the database of the configuration file as start-up does.
inline void ConnectPlover(plover::TPloverApp& app)
{
    QStringList list;
    ASSERT_TRUE(app.dm1().Settings.LoadSettingList(list, "DBServerConnection"));
    QString msg;
    ASSERT_TRUE(app.dm1().StartUpDB(list, msg)) << msg.toStdString();
}

class PloverFixture : public ::testing::Test {
protected:
    // Writes the configuration file (none when `ini` is null) and creates the modules on it.
    void createApp(const QString* ini)
    {
        if (ini)
            folder.write("Ploverconfig.ini", *ini);
        app = CreatePloverApp(folder);
    }
    void createApp(const QString& ini) { createApp(&ini); }

    void TearDown() override
    {
        app.reset();
        InstallLog(KestrelLogPolicy());
    }

    QString goodSection()
    {
        if (!db)
            db = std::make_unique<testsupport::TestDatabase>("plover", extraSql);
        return db->iniSection() + "ServerSharePath=" + folder.file("share") + "\n";
    }
    // The connection section of goodSection() reaching the test database through a relay on this
    // machine listening on `relayPort` (a HangingProxy), every wait of it `secs` seconds.
    QString sectionThroughRelay(int relayPort, int secs)
    {
        QString section = goodSection();
        section.replace("HostName=" + db->server().host + "\n", "HostName=127.0.0.1\n");
        section.replace(QStringLiteral("Port=%1\n").arg(db->server().port), QStringLiteral("Port=%1\n").arg(relayPort));
        section.replace("ConnectTimeout=5", QStringLiteral("ConnectTimeout=%1").arg(secs));
        return section + QStringLiteral("ReadTimeout=%1\nWriteTimeout=%1\n").arg(secs);
    }
    // Connects DB1, DB2 and DB4 to the test database as start-up does.
    void connectAll() { ConnectPlover(*app); }
    QString logText() const { return folder.read("logs/SignOn-RaceControl.log"); }

    QStringList extraSql;
    testsupport::ScriptedDialogs dialogs;
    testsupport::TempProgramFolder folder;
    std::unique_ptr<testsupport::TestDatabase> db;
    std::unique_ptr<plover::TPloverApp> app;
};

} // namespace plovertest
