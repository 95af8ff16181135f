#pragma once
// The results window on a fresh database: a race of a test event (today, race 1, flights A and B),
// the real central data module, and scripted dialogs. Entries are written straight into the score
// sheet, as the sign-on station does.
#include "kestrelcore/dm1.h"
#include "racecontrol/kestrelwiring.h"
#include "racecontrol/officerboxes.h"
#include "results/core/dm4.h"
#include "results/results.h"
#include "shared/appdir.h"
#include "shared/confirm.h"
#include "shared/log.h"
#include "tests/support/dbsupport.h"
#include "tests/support/fakeclock.h"
#include "tests/support/kestrel/resultsdriver.h"
#include "tests/support/scripteddialogs.h"
#include "tests/support/tempfolder.h"
#include "tests/support/testdatabase.h"

#include <gtest/gtest.h>
#include <memory>

// Texts in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '{' << l.join('|').toStdString() << '}'; }

namespace restest {

inline QString sqlText(const QString& s) { return s.isNull() ? QStringLiteral("NULL") : "'" + s + "'"; }

class ResultsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_TEST_SERVER();
        SetAppDir(folder.path());
        Log().ResetFileName();
        SetLogLevel(3);
        db = std::make_unique<testsupport::TestDatabase>("results");
        dm1 = std::make_unique<TDM1>(officer);
        kestrel::WireCoreReports(*dm1, *dm1);
        DM1 = dm1.get();
        dm1->Settings.SetIniFileName(folder.file("KestrelUIconfig.ini"));
        dm1->DBConnections.SetPause(TPause::None());
        for (platform::Connection* c : {&dm1->DBConnections.DB1, &dm1->DBConnections.DB2}) {
            c->setParams(testsupport::ConnectionParamsFor(*db));
            c->open();
        }
        dm1->RaceState.SetPause(TPause::None());
        setRace(true, rsStarted);
        // The category module, its reports shown as the program shows them.
        dm4 = std::make_unique<TDM4>(dm1->DBConnections);
        QObject::connect(dm4.get(), &TDM4::problemFound, dm4.get(), &kestrel::TOfficerBoxes::Show);
        win = std::make_unique<TResults>(*dm1, *dm4, std::make_unique<Program>(*this));
    }

    void TearDown() override
    {
        win.reset();
        dm4.reset();
        dm1.reset();
        DM1 = nullptr;
    }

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

    // The window's controls, by their names.
    testsupport::TResultsDriver ui() const { return testsupport::TResultsDriver(*win); }

    // Opens the window as the main window does (activation loads the grid).
    void open() { win->DoActivate(); }

    int rowOf(const QString& helm)
    {
        for (int r = 0; r < win->Model()->RowCount(); ++r)
            if (win->Model()->Cell(results::cHelmName, r) == helm)
                return r;
        return -1;
    }
    QString cell(int col, const QString& helm) { return win->Model()->Cell(col, rowOf(helm)); }

    void flightClock(int flight, int secs)
    {
        dm1->RaceClock.FlightElapsed[std::size_t(flight)].fSecs = secs;
        dm1->RaceClock.FlightElapsed[std::size_t(flight)].fTimeStr = results::SecsText(secs);
    }

    // Answers the next confirmation form.
    void confirm(bool yes)
    {
        dialogs.onForm([this, yes](QWidget& w) {
            if (auto* c = qobject_cast<TProConfirm*>(&w))
                confirmTexts << c->Msg;
            return yes ? platform::mrOk : platform::mrCancel;
        });
    }

    // The program's answers: the race clock runs while timerOn says so; no eligibility rows; every
    // flight active; activeRaces races active.
    struct Program final : results::ResultsProgramPort {
        explicit Program(ResultsFixture& f) : f_(f) {}
        bool RaceTimerRuns() override { return f_.timerOn; }
        bool EligibleInfo(const QString&, const QString&, std::vector<QStringList>&) override { return false; }
        bool IsFlightActive(int) override { return true; }
        QString FlightCaption(int) override { return {}; }
        int ActiveRaces() override { return f_.activeRaces; }
        ResultsFixture& f_;
    };

    // The race officer always agrees to a shortened course.
    struct Officer final : kestrel::TDialogOfficer {
        bool ConfirmShortenCourse(const QStringList&) override { return true; }
    };

    const QDate today = QDate::currentDate();
    Officer officer;
    testsupport::TempProgramFolder folder;
    testsupport::FakeClock clockOfDay{QDateTime(QDate::currentDate(), QTime(15, 0, 0))};
    testsupport::ScriptedDialogs dialogs;
    std::unique_ptr<testsupport::TestDatabase> db;
    std::unique_ptr<TDM1> dm1;
    std::unique_ptr<TDM4> dm4;
    std::unique_ptr<TResults> win;
    bool timerOn = true;
    int activeRaces = 0;
    QStringList confirmTexts;
};

} // namespace restest
