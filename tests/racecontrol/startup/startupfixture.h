#pragma once
// A temporary program folder (the current folder) with Kestrel's configuration file, the log in it,
// TDM1 created as start-up creates it with the race on it (its box and message link plugged in by
// the tests that have them), and a fresh database on the private server.
#include "kestrelcore/dm1.h"
#include "racecontrol/kestrelwiring.h"
#include "kestrelcore/dm2.h"
#include "kestrelcore/dm3.h"
#include "kestrelcore/race.h"
#include "shared/appdir.h"
#include "shared/log.h"
#include "tests/support/kestrel/switchableports.h"
#include "tests/support/scripteddialogs.h"
#include "tests/support/tempfolder.h"
#include "tests/support/testdatabase.h"

#include <gtest/gtest.h>
#include <memory>

namespace startuptest {

class StartupFixture : public ::testing::Test {
protected:
    // Writes the configuration file (nothing when `ini` is null) and creates TDM1 on it, and the race.
    void createDM1(const QString* ini)
    {
        if (ini)
            folder.write("KestrelUIconfig.ini", *ini);
        SetAppDir(folder.path());
        Log().ResetFileName();
        dm1 = std::make_unique<TDM1>();
        kestrel::WireCoreReports(*dm1, *dm1);
        dm1->DBConnections.SetPause(TPause::None());
        dm1->DataModuleCreate();
        race = std::make_unique<TRace>(*dm1, raceBox, raceLink, officer);
        kestrel::WireCoreReports(*race);
        SetLogLevel(4);
    }
    void createDM1(const QString& ini) { createDM1(&ini); }
    // The race, then DM1 with its own part of the shut-down.
    void destroyDM1()
    {
        race.reset();
        if (dm1)
            dm1->DataModuleDestroy();
        dm1.reset();
    }

    void TearDown() override
    {
        race.reset();
        dm2.reset();
        destroyDM1();
    }

    // A server section that reaches nothing (a closed loopback port).
    static QString deadSection(const QString& name = "DBServerConnection")
    {
        return "[" + name + "]\nDatabase=racescoring\nHostName=127.0.0.1\nPort=1\nUser_Name=nobody\nPassword=x\n"
               "ConnectTimeout=2\n";
    }
    QString goodSection(const QString& name = "DBServerConnection")
    {
        if (!db)
            db = std::make_unique<testsupport::TestDatabase>("startup");
        return db->iniSection(name);
    }
    QString logText() const { return folder.read("logs/PRO-RaceControl.log"); }

    // pro_info's message ids, oldest first; the shut-down row (9) with its second text.
    QStringList proRows()
    {
        QStringList out;
        for (const auto& r : db->query("SELECT uiMsgID, uiBigStuff FROM pro_info ORDER BY uiID"))
            out << (r[0] == "9" ? r[0] + "|" + r[1] : r[0]);
        return out;
    }

    testsupport::ScriptedDialogs dialogs;
    testsupport::TempProgramFolder folder;
    std::unique_ptr<testsupport::TestDatabase> db;
    kestrel::TDialogOfficer officer;
    std::unique_ptr<TDM1> dm1;
    std::unique_ptr<TDM2> dm2;
    testsupport::SwitchableBox raceBox;     // none plugged in unless a test does
    testsupport::SwitchableLink raceLink;   // none plugged in unless a test does
    std::unique_ptr<TRace> race;
};

} // namespace startuptest
