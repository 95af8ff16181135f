#pragma once
// Kestrel's TDM2 and the scripted sign-on station, each on its own connection to a fresh database.
#include "kestrelcore/dbconnections.h"
#include "kestrelcore/dm2.h"
#include "kestrelcore/racerecord.h"
#include "platform/ui/dialogs.h"
#include "shared/appdir.h"
#include "shared/log.h"
#include "tests/support/dbsupport.h"
#include "tests/support/tempfolder.h"
#include "tests/support/testdatabase.h"
#include "tools/signonstandin/signonstandin.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace msglinktest {

// The race the walk runs: race 2 of "Spring Series" at 14:30, automatic start.
inline msglink::TProMsgRace springRace(bool automatic = true)
{
    TRaceRecord r;
    r.sRaceName = "Race 2";
    r.iRaceNumber = 2;
    r.sEventName = "Spring Series";
    r.sStartTime = "14:30";
    r.sEventHashStr = msglink::EventHashStr(r.sRaceName, r.sEventName, "14:30:00");
    r.sFlightHashStr = msglink::FlightHashStr({"Lasers", "Toppers", "Handicap", "", "", ""});
    r.sSQLDate = "2026-06-13";
    r.sRacNote = "A..-2.";
    r.SetAuto(automatic);
    return TDM2::ProMsgRaceOf(r);
}

// What the windows were told.
struct WindowRecord {
    std::vector<int> signOnStatus, gridAck;
    int gridRaceStatus = 0, startMsgHidden = 0;
    std::vector<bool> signOnLabel, polling;
};

// The fixture answers the link's questions about the race (race, clock, klaxon).
class LinkFixture : public ::testing::Test, public LinkRacePort {
protected:
    void SetUp() override
    {
        REQUIRE_TEST_SERVER();
        SetAppDir(folder.path());
        Log().ResetFileName();
        SetLogLevel(4);
        db = std::make_unique<testsupport::TestDatabase>("msglink");
        conns.SetPause(TPause::None());
        conns.DB2.setParams(testsupport::ConnectionParamsFor(*db));
        conns.DB2.open();
        dm2 = std::make_unique<TDM2>(conns, *this);
        QObject::connect(dm2.get(), &TDM2::problemFound, &platform::ShowMessage);   // as the program shows it
        QObject::connect(dm2.get(), &TDM2::ShowSignOnStatus, [this](int s) { win.signOnStatus.push_back(s); });
        QObject::connect(dm2.get(), &TDM2::SetGridPLOVERACKStatus, [this](int s) { win.gridAck.push_back(s); });
        QObject::connect(dm2.get(), &TDM2::SetGridRaceStatus, [this] { ++win.gridRaceStatus; });
        QObject::connect(dm2.get(), &TDM2::HideStartMsg, [this] { ++win.startMsgHidden; });
        QObject::connect(dm2.get(), &TDM2::SignOnStatusLabelVisible, [this](bool v) { win.signOnLabel.push_back(v); });
        QObject::connect(dm2.get(), &TDM2::ShowPollingStatus, [this](bool v) { win.polling.push_back(v); });
        soDb.setParams(testsupport::ConnectionParamsFor(*db));
        soDb.open();
        standIn = std::make_unique<SignOnStandIn>(soDb);
    }

    // Rows of a message table as "id|info|big", oldest first (from rowsAbove on).
    QStringList rows(const QString& table, int above = 0)
    {
        QStringList out;
        for (const auto& r : db->query("SELECT uiMsgID, uiMsgInfo, uiBigStuff FROM " + table + " WHERE uiID > " +
                                       QString::number(above) + " ORDER BY uiID"))
            out << r.join("|");
        return out;
    }
    QString logText() { return folder.read("logs/PRO-RaceControl.log"); }
    int newestId(const QString& table) { return db->value("SELECT COALESCE(MAX(uiID), 0) FROM " + table).toInt(); }
    // Plover's row written straight into so_info.
    void soRow(int id, const QString& info = "x", const QString& big = "y")
    {
        db->exec(QString("INSERT INTO so_info (uiMsgID, uiMsgInfo, uiBigStuff) VALUES (%1, '%2', '%3')")
                     .arg(id)
                     .arg(info, big));
    }

    testsupport::TempProgramFolder folder;
    std::unique_ptr<testsupport::TestDatabase> db;
    TDBConnections conns;
    std::unique_ptr<TDM2> dm2;
    platform::Connection soDb{"SignOnDB2"};
    std::unique_ptr<SignOnStandIn> standIn;
    msglink::TProMsgRace race = springRace();
    QString raceClock = "00:08:56";
    bool klaxon = false;
    // Runs while a message is composed (a tick arriving inside the writing of a message).
    std::function<void()> whileComposing;

    msglink::TProMsgRace ThisRace() override
    {
        if (whileComposing)
            whileComposing();
        return race;
    }
    QString RaceClockText() override { return raceClock; }
    bool KlaxonIsOn() override { return klaxon; }
    WindowRecord win;
};

} // namespace msglinktest
