#pragma once
// The results of a race on a fresh database, without a window: a race of a test event (today,
// race 1, flights A and B), the real modules (the central data module, or only the parts of it the
// results session uses, and the category module), and answering stand-ins for the program and the
// race officer. Entries are written straight into the score sheet, as the sign-on station does.
#include "kestrelcore/admindata.h"
#include "kestrelcore/dbconnections.h"
#include "kestrelcore/raceclock.h"
#include "kestrelcore/racemodel.h"
#include "kestrelcore/raceprogramme.h"
#include "kestrelcore/racerecord.h"
#include "kestrelcore/racestate.h"
#include "kestrelcore/scoresheet.h"
#include "kestrelcore/settings.h"
#include "kestrelcore/sounds.h"
#include "switchableports.h"
#include "results/core/dm4.h"
#include "results/core/resultslogic.h"
#include "results/core/resultsports.h"
#include "results/core/resultssession.h"
#include "shared/appdir.h"
#include "shared/log.h"
#include "tests/support/dbsupport.h"
#include "tests/support/fakeclock.h"
#include "tests/support/tempfolder.h"
#include "tests/support/testdatabase.h"

#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <type_traits>

// Texts in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '{' << l.join('|').toStdString() << '}'; }

namespace restest {

inline QString sqlText(const QString& s) { return s.isNull() ? QStringLiteral("NULL") : "'" + s + "'"; }

// The race officer's answers to the central data module: Yes, and a shortened course confirmed.
struct AnsweringOfficer final : RaceOfficerPort {
    bool ConfirmYesNo(const QString& question) override
    {
        questions << question;
        return true;
    }
    bool ConfirmShortenCourse(const QStringList&) override { return true; }
    QStringList questions;
};

// The parts of the central data module and of the race the results session uses, made as the
// program makes them but without them (no engine, no start-up): lamps and messages go nowhere, as
// with no control box and no message link.
struct SessionParts {
    explicit SessionParts(RaceOfficerPort& officer)
        : RaceState(RaceModel, RaceClock, Sounds, box, link, AdminTables, RaceRecords, Programme, ScoreSheet,
                    DBConnections, Settings, officer)
    {
        RaceState.SetPause(TPause::None());
    }
    TKestrelSettings Settings;
    TDBConnections DBConnections;
    TRaceModel RaceModel;
    TRaceClock RaceClock{RaceModel};
    testsupport::SwitchableBox box;     // none plugged in
    testsupport::SwitchableLink link;   // none plugged in
    TSounds Sounds{RaceModel, Settings, box};
    TAdminData AdminTables{RaceModel};
    TRaceRecords RaceRecords{DBConnections};
    TRaceProgramme Programme{DBConnections, RaceRecords};
    TScoreSheet ScoreSheet{DBConnections};
    TRaceState RaceState;
};

// `Modules`: the central data module (TDM1) for the window, SessionParts for the session alone.
template <class Modules>
class ResultsDbFixtureOf : public ::testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_TEST_SERVER();
        SetAppDir(folder.path());
        Log().ResetFileName();
        SetLogLevel(3);
        db = std::make_unique<testsupport::TestDatabase>("results");
        // The session's parts include the race state, which asks the officer; DM1 asks nothing.
        if constexpr (std::is_constructible_v<Modules, RaceOfficerPort&>)
            dm1 = std::make_unique<Modules>(raceOfficer());
        else
            dm1 = std::make_unique<Modules>();
        madeDM1(*dm1);
        dm1->Settings.SetIniFileName(folder.file("KestrelUIconfig.ini"));
        dm1->DBConnections.SetPause(TPause::None());
        for (platform::Connection* c : {&dm1->DBConnections.DB1, &dm1->DBConnections.DB2}) {
            c->setParams(testsupport::ConnectionParamsFor(*db));
            c->open();
        }
        setRace(true, rsStarted);
        dm4 = std::make_unique<TDM4>(dm1->DBConnections);
        madeDM4(*dm4);
    }

    void TearDown() override
    {
        dm4.reset();
        dm1.reset();
    }

    // Who answers the central data module's questions (the stand-in unless a fixture shows boxes).
    virtual RaceOfficerPort& raceOfficer() { return answeringOfficer; }
    // The modules made: a fixture of the program's windows shows their reports as the program does.
    virtual void madeDM1(Modules&) {}
    virtual void madeDM4(TDM4&) {}

    // The race: automatic or manual, its status; flight 1 sails series A, flight 2 series B.
    void setRace(bool automatic, int status)
    {
        TRaceRecord r;
        r.sEventName = "Test Event";
        r.sRaceName = "Race 1";
        r.iRaceNumber = 1;
        r.dDateTime = QDateTime(today, QTime(14, 0));
        r.sSQLDate = today.toString("yyyy-MM-dd");
        r.sRacNote = "AT.-0.";
        r.SetAuto(automatic);
        r.SetRaceStatus(status);
        r.aFlights[1] = "A";
        r.aFlights[2] = "B";
        r.aFlight_StartToD[1] = QTime(14, 0, 0);
        r.aFlight_StartToD[2] = QTime(14, 5, 0);
        auto& races = dm1->RaceRecords;
        races.ThisRaceNum = 1;
        races.RaceRecs[1] = r;
        races.ThisRace = r;
    }
    TRaceRecord& race() { return dm1->RaceRecords.ThisRace; }
    // What the results session uses of the central data module.
    results::TSessionModules sessionModules()
    {
        return {dm1->Settings, dm1->DBConnections, dm1->RaceModel, dm1->RaceClock, dm1->Sounds,
                dm1->RaceRecords, dm1->Programme, dm1->ScoreSheet, dm1->RaceState};
    }

    void addEntry(const QString& sail, const QString& helm, const QString& series = "A", int flight = 1,
                  const QString& position = QString(), const QString& cls = "Solo")
    {
        db->exec(QString("INSERT INTO tblracescoresheet (rcsEventName, rcsDate, rcsRaceNumber, rcsSeries, rcsStartPosition,"
                         " rcsClass, rcsSailNumber, rcsHelmName, rcsSignedOn, rcsStarted, rcsRetired, rcsPosition, rcsLaps,"
                         " rcsCrewName) VALUES ('Test Event', '%1', 1, '%2', %3, '%4', '%5', '%6', 1, 1, 0, %7, 0, 'Crew')")
                     .arg(today.toString("yyyy-MM-dd"), series)
                     .arg(flight)
                     .arg(cls, sail, helm, sqlText(position)));
    }

    // One column of a helm's score-sheet row ("NULL" for NULL).
    QString dbValue(const QString& helm, const QString& column)
    {
        return db->value("SELECT IFNULL(" + column + ", 'NULL') FROM tblracescoresheet WHERE rcsHelmName = '" + helm + "'");
    }

    void flightClock(int flight, int secs)
    {
        dm1->RaceClock.FlightElapsed[std::size_t(flight)].fSecs = secs;
        dm1->RaceClock.FlightElapsed[std::size_t(flight)].fTimeStr = results::SecsText(secs);
    }

    // The program's answers: the race clock runs while timerOn says so; a class's eligibility rows
    // as `eligible` gives them (none while it is not set); every flight active but inactiveFlight;
    // activeRaces races active; abandoning answered by abandonAnswer (and counted).
    struct Program final : results::ResultsProgramPort {
        explicit Program(ResultsDbFixtureOf& f) : f_(f) {}
        bool RaceTimerRuns() override { return f_.timerOn; }
        bool EligibleInfo(const QString&, const QString& cls, std::vector<QStringList>& rows) override
        {
            return f_.eligible && f_.eligible(cls, rows);
        }
        bool IsFlightActive(int flight) override { return flight != f_.inactiveFlight; }
        QString FlightCaption(int) override { return {}; }
        int ActiveRaces() override { return f_.activeRaces; }
        bool ConfirmAbandon() override
        {
            ++f_.abandonAsked;
            return f_.abandonAnswer;
        }
        ResultsDbFixtureOf& f_;
    };

    const QDate today = QDate::currentDate();
    AnsweringOfficer answeringOfficer;
    testsupport::TempProgramFolder folder;
    testsupport::FakeClock clockOfDay{QDateTime(QDate::currentDate(), QTime(15, 0, 0))};
    std::unique_ptr<testsupport::TestDatabase> db;
    std::unique_ptr<Modules> dm1;   // the central data module, or the parts of it the session uses
    std::unique_ptr<TDM4> dm4;
    bool timerOn = true;
    std::function<bool(const QString& cls, std::vector<QStringList>& rows)> eligible;
    int activeRaces = 0;
    int inactiveFlight = 0;
    bool abandonAnswer = true;
    int abandonAsked = 0;
};

} // namespace restest
