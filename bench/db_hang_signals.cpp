// The worst lateness of a control-box command at its signal second while the database server
// hangs (stopped for the whole run) against the same race with a healthy server, in one run.
// A real race clock in "Go FAST" (50 ms a race second), the start-sequence engine, the race state
// actions with their database work on its queue, the message link, and the box module writing to
// the control-box stand-in on a pseudo-terminal. Lateness of a command = the moment it is handed
// to the box module minus the moment its race second was due (start + n periods). A third run
// keeps the server hung while the officer's taps read on the window's connection every few
// seconds (as START, Setup or scoring do): the signals must not wait for those either, and the
// window must say within a second that the database is not answering. The healthy run is the
// baseline. Printed: min / median / max lateness of each run and the ratios of the worst.
// Aims (exit code 1 when missed):
//   - every box command within 250 ms of its second in every run (the quarter second that
//     bench_raceclock_drift gives the clock: a signal sounds in the second the clock shows);
//   - a hung server, with or without the officer's reads, makes no command later than the
//     healthy run's worst by a tick (50 ms, one Go FAST race second) or more;
//   - every read tapped while the server hangs is shown as waiting within a second.
// The first two are deadlines on the wall clock, as a horn's is, and the second against the
// healthy run of the same process, its peer: the worst command measured 4-30 ms late, quiet and
// beside eight busy loops, and the hung runs no later than the healthy one. The third is the
// waiting notice's own delay (700 ms, platform::ServerCallRunner::kNoticeMs) and a margin: it was
// shown 695-701 ms after the tap.
// The server it hangs is its own (started in a temporary folder with scripts/dbserver and stopped
// at the end), so no other program on the machine hangs with it.
//   bench_db_hang_signals [--quick]   (--quick: the first flight's start only)
#include "tests/support/kestrel/enginerig.h"
#include "tests/support/kestrel/stationanswer.h"
#include "tests/support/kestrel/switchableports.h"

#include "kestrelcore/dbconnections.h"
#include "kestrelcore/dm2.h"
#include "kestrelcore/dm3.h"
#include "kestrelcore/raceprogramme.h"
#include "kestrelcore/racerecord.h"
#include "kestrelcore/racestate.h"
#include "kestrelcore/scoresheet.h"
#include "shared/appdir.h"
#include "shared/log.h"
#include "tests/support/dbsupport.h"
#include "tests/support/scripteddialogs.h"
#include "tests/support/tempfolder.h"
#include "tools/controlbox/controlboxstandin.h"
#include "bench/benchutil.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kPeriodMs = RaceTimerFastMs;
int gSeconds = 6 * 60 + 45;   // two flights of 321Go and the end of the sequence

// The engine's box port: each command stamped with its lateness, then sent to the box module.
class StampedBox final : public RaceBoxPort {
public:
    StampedBox(TDM3& dm3, TRaceClock& clock) : dm3_(dm3), clock_(clock) {}
    Clock::time_point t0;
    std::vector<double> lateMs;
    bool SendLBXLampCmd(const QString& name, bool on) override
    {
        stamp();
        return dm3_.SendLBXLampCmd(name, on);
    }
    bool Lbx_ALLOFF() override
    {
        stamp();
        return dm3_.Lbx_ALLOFF();
    }
    bool ShortenCourseToggle(int n) override { return dm3_.ShortenCourseToggle(n); }

private:
    void stamp()
    {
        const int tick = clock_.DeliveredTicks();
        if (tick <= 0)
            return;   // START's own commands come before the first race second
        const auto due = t0 + std::chrono::milliseconds(tick * kPeriodMs);
        lateMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - due).count());
    }
    TDM3& dm3_;
    TRaceClock& clock_;
};

class Race : public RaceOfficerPort, public LinkRacePort {
public:
    explicit Race(const QString& tag)
    {
        db = std::make_unique<testsupport::TestDatabase>(tag);
        db->exec("INSERT INTO tblevents (evtName) VALUES ('Spring Series');"
                 "INSERT INTO tblraces (racEvent, racDate, racNumber, racStartTime) VALUES (1, CURDATE(), 2, '14:00:00');"
                 "INSERT INTO tblseries (serEvent, serName, serStartPosition) VALUES (1, 'Lasers', 1), (1, 'Toppers', 2);");
        platform::ConnectionParams p = testsupport::ConnectionParamsFor(*db);
        p.readTimeout = p.writeTimeout = 2;
        p.connectTimeout = 2;
        for (platform::Connection* c : {&conns.DB1, &conns.DB2}) {
            c->setParams(p);
            c->open();
        }
        conns.StartRaceWork();
        dm2 = std::make_unique<TDM2>(conns, *this);
        dm2->SignOnPC_State = 21;
        dm2->NoPolling = false;

        dm3.setPause(TPause::None());
        dm3.setLog([](const QString&, int) {});
        dm3.VaComm1.setPortNum(1);
        dm3.VaComm1.setDevicePath(1, standIn.devicePath());
        dm3.VaComm1.open();
        dm3.BoxCommsOK = true;
        dm3.QueuedWrites = true;
        standIn.start();

        TRaceRecord& r = races.ThisRace;
        r.sEventName = "Spring Series";
        r.iRaceNumber = 2;
        r.sRaceName = "Race 2";
        r.sStartTime = "14:00";
        r.sSQLDate = db->value("SELECT CURDATE()");
        r.iRacID = 1;
        r.sEventHashStr = "Race 2#Spring Series#14:00";
        r.sRacNote = "A..-2.";
        r.SetRaceStatus(2);
        races.ThisRaceNum = 2;
        races.RaceRecs[2] = r;
        signOnLink.Plug(dm2.get());   // made once the test server is known
        engine.WaitForClockSecond = [] {};
        admin.LoadStartSequence("321Go");
        engine.StoreFlightBtn(1, "Lasers");
        engine.StoreFlightBtn(2, "Toppers");
        clock.SetTickTargets(&engine, nullptr);
    }
    ~Race() override
    {
        clock.StopRaceTimer();
        conns.RaceWork.Stop();
    }
    bool ConfirmYesNo(const QString&) override { return true; }
    bool ConfirmShortenCourse(const QStringList&) override { return false; }
    msglink::TProMsgRace ThisRace() override { return TDM2::ProMsgRaceOf(races.ThisRace); }
    QString RaceClockText() override { return QStringLiteral("00:00:00"); }
    bool KlaxonIsOn() override { return false; }

    // Runs the sequence in real time; the worst lateness of a box command (ms).
    // `afterStart` runs once START is pressed (START itself asks the database who signed on).
    std::vector<double> run(const std::function<void()>& afterStart = {})
    {
        if (testsupport::StartWithStationAnswering(engine, *dm2) != 1) {
            std::fprintf(stderr, "the race did not start\n");
            std::exit(1);
        }
        // "Go FAST": START set the normal period; race second n is due n periods from here.
        clock.StopRaceTimer();
        clock.RaceTimer.SetDelay(kPeriodMs);
        box.t0 = Clock::now();
        clock.StartRaceTimer();
        if (afterStart)
            afterStart();
        QElapsedTimer limit;
        limit.start();
        while (clock.DeliveredTicks() < gSeconds) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (limit.elapsed() > 4LL * gSeconds * kPeriodMs + 10000) {
                std::fprintf(stderr, "the race clock stalled at second %d\n", clock.DeliveredTicks());
                break;
            }
        }
        clock.StopRaceTimer();
        std::sort(box.lateMs.begin(), box.lateMs.end());
        return box.lateMs;
    }

    std::unique_ptr<testsupport::TestDatabase> db;
    TDBConnections conns;
    std::unique_ptr<TDM2> dm2;
    controlbox::ControlBoxStandIn standIn;
    TDM3 dm3{nullptr, testsupport::sourcePath("data/hardware_cmds.ini")};
    TRaceModel model;
    TRaceClock clock{model};
    StampedBox box{dm3, clock};
    TKestrelSettings settings{QStringLiteral("/nonexistent/KestrelUIconfig.ini")};
    TSounds sounds{model, settings, dm3};
    TAdminData admin{model, {}, testsupport::sourcePath("data")};
    TRaceRecords races{conns};
    TRaceProgramme programme{conns, races};
    TScoreSheet scoreSheet{conns};
    testsupport::SwitchableLink signOnLink;
    TRaceState state{model, clock, sounds, box, signOnLink, admin, races, programme, scoreSheet, conns, settings, *this};
    TRaceEngine engine{model, admin, clock, box, sounds, state.Link(), state, *this};
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bench::OwnServer server;
    if (!server.started()) {
        std::fprintf(stderr, "bench_db_hang_signals: no database server of its own: %s\n", qPrintable(server.whyNot()));
        return 1;
    }
    if (bench::quickRun(argc, argv))
        gSeconds = 3 * 60 + 15;   // the first flight's start
    testsupport::TempProgramFolder folder;
    SetAppDir(folder.path());
    testsupport::ScriptedDialogs dialogs;

    std::vector<double> healthy, hung, tapping;
    std::vector<double> toldMs;   // from a tap to the waiting notice
    int tapCount = 0;
    int pendingAtEnd = 0;
    {
        Race race("bench_signals_ok");
        healthy = race.run();
    }
    {
        Race race("bench_signals_hung");
        std::unique_ptr<testsupport::HungServer> stopped;
        hung = race.run([&] { stopped = std::make_unique<testsupport::HungServer>(); });   // hangs from the first second on
        pendingAtEnd = race.conns.RaceWork.Pending();
    }
    {
        Race race("bench_signals_taps");
        std::unique_ptr<testsupport::HungServer> stopped;
        QTimer taps;
        taps.setInterval(3000);
        Clock::time_point tapAt;
        bool waiting = false;
        QObject::connect(&race.conns.CallRunner, &platform::ServerCallRunner::slowServer, [&](bool on) {
            if (on && waiting) {   // the first notice of each tap
                toldMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - tapAt).count());
                waiting = false;
            }
        });
        QObject::connect(&taps, &QTimer::timeout, [&] {
            platform::DbRows rows;
            tapAt = Clock::now();
            waiting = true;
            ++tapCount;
            race.conns.SelectWithRetries(QStringLiteral("SELECT COUNT(*) FROM tblraces"), {}, rows);
            waiting = false;
        });
        tapping = race.run([&] {
            stopped = std::make_unique<testsupport::HungServer>();
            taps.start();
        });
        taps.stop();
    }
    if (healthy.empty() || hung.empty() || tapping.empty()) {
        std::fprintf(stderr, "no box commands were timed\n");
        return 1;
    }
    std::printf("box-command lateness at its signal second (race second %d ms, %d seconds, 321Go, two flights):\n",
                kPeriodMs, gSeconds);
    const bench::Stats h = bench::summary(healthy), u = bench::summary(hung), t = bench::summary(tapping);
    bench::print("healthy database (baseline)", h);
    bench::print("hung database", u);
    bench::print("hung, the officer's reads tapped", t);
    std::printf("  ratio of the worst to the healthy run's: hung %.2f, hung with reads %.2f\n", bench::ratio(u.max, h.max),
                bench::ratio(t.max, h.max));
    const bench::Stats told = bench::summary(toldMs);
    std::printf("  a tap's wait shown after: min %.0f  median %.0f  max %.0f ms (%zu of %d taps)\n", told.min, told.median,
                told.max, toldMs.size(), tapCount);
    std::printf("  database steps still waiting for the hung server at the end: %d\n", pendingAtEnd);
    bench::Aims aim;
    aim("every box command within 250 ms of its second", std::max({h.max, u.max, t.max}) < 250.0);
    aim("a hung server delays no command by a tick (50 ms) over the healthy run", u.max - h.max < kPeriodMs);
    aim("nor does a hung server with the officer's reads", t.max - h.max < kPeriodMs);
    aim("every tapped read shown as waiting within 1000 ms", tapCount > 0 && int(toldMs.size()) == tapCount && told.max < 1000.0);
    return aim.exitCode();
}
