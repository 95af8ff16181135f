#include "kestrelcore/race.h"

#include "kestrelcore/dm1.h"
#include "shared/log.h"

#include <algorithm>

TRace::TRace(TDM1& dm1, RaceBoxPort& box, RaceLinkPort& link, RaceOfficerPort& officer)
    : Sounds(dm1.RaceModel, dm1.Settings, box),
      RaceState(dm1.RaceModel, dm1.RaceClock, Sounds, box, link, dm1.AdminTables, dm1.RaceRecords, dm1.Programme,
                dm1.ScoreSheet, dm1.DBConnections, dm1.Settings, officer),
      Engine(dm1.RaceModel, dm1.AdminTables, dm1.RaceClock, box, Sounds, link, RaceState, officer),
      dm1_(dm1)
{
    // The race clock ticks the engine; the engine's model follows the clock and the race state.
    TRaceClock& clock = dm1.RaceClock;
    TRaceModel& model = dm1.RaceModel;
    clock.SetTickTargets(&Engine, nullptr);
    QObject::connect(&clock, &TRaceClock::flightElapsedChanged, &Engine, &TRaceEngine::SetFlightLbl);
    QObject::connect(&clock, &TRaceClock::timeOfDayTick, &Engine, [this, &model] {
        Engine.UpdateLedLblToDTime();
        model.Changed();
    });
    QObject::connect(&clock, &TRaceClock::shortenLampsDue, &RaceState,
                     [this, &model] { RaceState.DoShortenCourseLamps(model.StartSecs); });
    QObject::connect(&RaceState, &TRaceState::finishCtrlsShown, &Engine, &TRaceEngine::ShowFinishCtrls);
    // Finish Race, once the race is stored finished and the station told: it ends here.
    QObject::connect(&RaceState, &TRaceState::raceEnded, this, [this] { AnotherRace(TRaceTurn::Finished); });
    QObject::connect(&RaceState, &TRaceState::noiseBtnsDisabled, &Engine, &TRaceEngine::SetNoiseBtns);
}

TRace::~TRace()
{
    // The race clock stays with DM1: it must not hand a second to an engine that is gone.
    dm1_.RaceClock.RaceTimer.SetEnabled(false);
    dm1_.RaceClock.SetTickTargets(nullptr, nullptr);
}

void TRace::AnotherRace(TRaceTurn turn)
{
    static const char* const names[] = {"race control prepared", "programme set up", "race finished", "race abandoned"};
    LogMsg(QStringLiteral("    (INFO: another race begins: ") + QLatin1String(names[int(turn)]) + QLatin1Char(')'), 3);
    // Race control back to idle; with it the clock in real time on the time of day again (Go FAST
    // and the pursuit start's test period belong to the race they were used in).
    Engine.ClearDownRaceCtrl();
    TRaceModel& m = dm1_.RaceModel;
    m.PursuitStart = false;
    m.LoopCount = 0;
    m.StartSecs = 0;
    m.FlightHasStarted = false;
    m.CountDownSecs = 0;
    m.RaceTime = 0;
    m.LedLblRaceTime.Value = 0;
    m.Changed();
    // The sign-on station's answers about the race that ended, and about the next, are read. (The
    // day's programme set up polls once it has a race, as the main window's first showing does.)
    if (turn != TRaceTurn::SetUp)
        RaceState.Link().StartPolling();
    Q_EMIT raceTurned(turn);
}

void TRace::PostToSignOn(int msgNum, const QString& text) { RaceState.Link().SetTxMsgRec(msgNum, text); }
void TRace::SendRaceDetails(int row) { RaceState.SendRaceDetails(row); }
bool TRace::ResetInterruptedStart(int row) { return RaceState.ResetInterruptedStart(row); }
void TRace::FetchFlightStartTimes() { RaceState.FetchDB_FlightStartTime(1); }
void TRace::EndStartSequence() { RaceState.DoRaceStartSeqEnded(); }
void TRace::PostponeRace() { RaceState.PostponeRace(); }
void TRace::CancelPostponement() { RaceState.Cancel_PostponeRace(); }
void TRace::AbandonRace()
{
    RaceState.AbandonRace();
    AnotherRace(TRaceTurn::Abandoned);
}
void TRace::ScoreAllRaces() { RaceState.DoScoreRaces(); }

void TRace::StopRaceAndSequence()
{
    Sounds.EndNoisesQueueTimer.SetEnabled(false);
    dm1_.RaceClock.StopRaceTimer();
    dm1_.RaceModel.isStarted = false;
}

void TRace::StopTimers()
{
    Sounds.EndNoisesQueueTimer.SetEnabled(false);
    Sounds.NoiseTimer.SetEnabled(false);
    dm1_.StopTimers();
}

std::optional<TRace::TRaceRecovery> TRace::RaceToRecover()
{
    const TRaceRecord& race = dm1_.RaceRecords.ThisRace;
    // Each flight's start is stored when it is made, so a race whose sequence was still running
    // (status Started) is recovered as soon as one flight has started; so is a race timed from its
    // typed starts while its sign-on was still open.
    const int status = race.GetRaceStatus();
    const bool running = status == rsStarted || status == rsInProgress || status == rsScoring || race.TimedWithSignOnOpen();
    if (!running || !race.IsAuto())
        return std::nullopt;
    if (dm1_.SignOnCount(race.sEventName, race.iRaceNumber) <= 0)
        return std::nullopt;
    FetchFlightStartTimes();
    TRaceRecovery found;
    for (int f = 1; f <= MaxFlightBtns; ++f) {
        const QTime t = race.aFlight_StartToD[std::size_t(f)];
        if (race.FlightStartKnown(f)) {
            if (!found.FirstStart.isValid() || t < found.FirstStart) {
                found.FirstStart = t;
                found.FirstFlight = f;
            }
        } else if (!race.aFlights[std::size_t(f)].isEmpty()) {
            found.NotStarted << QString::number(f);
        }
    }
    return found;
}

int TRace::ResumeRace(const TRaceRecovery& recovery)
{
    TRaceRecord& race = dm1_.RaceRecords.ThisRace;
    const int status = race.GetRaceStatus();
    EndStartSequence();
    race.sStartTime = recovery.FirstStart.toString(QStringLiteral("hh:mm:ss"));
    // Seconds from `t` to `now`; a start more than half a day ahead was made before midnight.
    auto secsBetween = [](const QTime& t, int now) {
        int s = now - TimeToSecs(t);
        if (s < -12 * 3600)
            s += 24 * 3600;
        return s;
    };
    // A training race run with Go FAST stored its starts ahead of the time of day. Every start was
    // made, so the race's time of day goes on from the latest of them: the flights keep the gaps
    // between their starts, each takes its finishes, and the race time is never negative.
    int aheadSecs = 0;
    const int realSecs = TimeToSecs(dm1_.TimeOfDay());
    for (int f = 1; f <= MaxFlightBtns; ++f)
        if (race.FlightStartKnown(f))
            aheadSecs = std::max(aheadSecs, -secsBetween(race.aFlight_StartToD[std::size_t(f)], realSecs));
    if (aheadSecs > 0) {
        dm1_.RaceClock.RunAheadOfTimeOfDay(qint64(aheadSecs) * 1000);
        LogMsg(QStringLiteral("    Recovered race's starts lie up to ") + QString::number(aheadSecs) +
                   QStringLiteral(" s ahead of the time of day (Go FAST): its clock goes on from them"),
               1);
    }
    const int nowSecs = TimeToSecs(dm1_.TimeOfDay());
    auto since = [&secsBetween, nowSecs](const QTime& t) { return std::max(0, secsBetween(t, nowSecs)); };
    TRaceModel& m = dm1_.RaceModel;
    const int raceSecs = since(recovery.FirstStart);
    m.RaceTime = raceSecs / 86400.0;
    m.LedLblRaceTime.CountingUp = true;
    for (int f = 1; f <= MaxFlightBtns; ++f) {
        const QTime t = race.aFlight_StartToD[std::size_t(f)];
        if (race.FlightStartKnown(f)) {
            dm1_.SetFlightElapsed(f, since(t));
            if (f == recovery.FirstFlight) {
                m.LedLblRaceTime.TimeSecs = raceSecs;
                m.LedLblRaceTime.Value = raceSecs;
            }
        }
    }
    if (status == rsStarted) {
        // The sequence is not resumed: the race goes on from the starts that were made.
        race.SetActualStarts(true);
        race.SetRaceStatus(rsInProgress);
    }
    if (status != race.GetRaceStatus())
        dm1_.RaceRecords.updateTblRaces_RacNote(race);   // stored as it goes on, not left as Started
    m.isStarted = true;
    m.NoTimings = false;
    m.CurActnMins = NoFurtherSignal;
    SetWantFinishSounds(true);
    m.FlightHasStarted = true;
    dm1_.StartRaceTimer();
    const int r = dm1_.RaceRecords.ThisRaceNum;
    if (r >= 1 && r <= TRaceRecords::MaxRaceRecs)
        dm1_.RaceRecords.RaceRecs[std::size_t(r)] = race;
    // The programme shows the race's actual start, as it did while the race ran before the restart.
    RaceState.SetRaceStartTimeToActual(recovery.FirstStart);
    m.Changed();
    TellSignOnRaceResumed();
    return raceSecs;
}

void TRace::TellSignOnRaceResumed()
{
    // Kestrel's start (1) made the sign-on station forget the race: it is told the race again, its
    // race clock as it runs now, and that the race is in progress with sign-on closed, or, for a
    // race timed while its sign-on is open, that sign-on is open. A station that still had the race
    // ends in the same state.
    const int r = dm1_.RaceRecords.ThisRaceNum;
    if (r < 1 || r > 9)
        return;
    RaceLinkPort& link = RaceState.Link();
    const TRaceRecord& race = dm1_.RaceRecords.ThisRace;
    link.SetTxMsgRec(miNextRace + r, QString());
    if (!race.TimedWithSignOnOpen()) {
        link.SetTxMsgRec(miRaceTime, QString());
        RaceState.TellSignOnRaceInProgress();
    } else if (race.GetRaceStatus() == rsReady) {
        RaceState.SendRaceDetails(r);   // its race time goes with Close SignOn
    }
    link.StartPolling();
}
