#include "kestrelcore/race.h"

#include "kestrelcore/dm1.h"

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
    QObject::connect(&RaceState, &TRaceState::clearDownRequested, &Engine, &TRaceEngine::ClearDownRaceCtrl);
    QObject::connect(&RaceState, &TRaceState::noiseBtnsDisabled, &Engine, &TRaceEngine::SetNoiseBtns);
}

TRace::~TRace()
{
    // The race clock stays with DM1: it must not hand a second to an engine that is gone.
    dm1_.RaceClock.RaceTimer.SetEnabled(false);
    dm1_.RaceClock.SetTickTargets(nullptr, nullptr);
}

void TRace::PostToSignOn(int msgNum, const QString& text) { RaceState.Link().SetTxMsgRec(msgNum, text); }
void TRace::SendRaceDetails(int row) { RaceState.SendRaceDetails(row); }
bool TRace::ResetInterruptedStart(int row) { return RaceState.ResetInterruptedStart(row); }
void TRace::FetchFlightStartTimes() { RaceState.FetchDB_FlightStartTime(1); }
void TRace::EndStartSequence() { RaceState.DoRaceStartSeqEnded(); }
void TRace::PostponeRace() { RaceState.PostponeRace(); }
void TRace::CancelPostponement() { RaceState.Cancel_PostponeRace(); }
void TRace::AbandonRace() { RaceState.AbandonRace(); }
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
    // (status Started) is recovered as soon as one flight has started.
    const int status = race.GetRaceStatus();
    if ((status != rsStarted && status != rsInProgress && status != rsScoring) || !race.IsAuto())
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
    const int nowSecs = TimeToSecs(dm1_.TimeOfDay());
    // Seconds since a stored start. A start up to half a day ahead of the clock is still to come
    // (a training race run with Go FAST stored starts ahead of the time of day): its count stays
    // negative and reaches 0 at that start. Further ahead, the race went past midnight.
    auto since = [nowSecs](const QTime& t) {
        int s = nowSecs - TimeToSecs(t);
        if (s < -12 * 3600)
            s += 24 * 3600;
        return s;
    };
    TRaceModel& m = dm1_.RaceModel;
    const int raceSecs = since(recovery.FirstStart);
    m.RaceTime = std::abs(raceSecs) / 86400.0;
    m.LedLblRaceTime.CountingUp = raceSecs >= 0;
    for (int f = 1; f <= MaxFlightBtns; ++f) {
        const QTime t = race.aFlight_StartToD[std::size_t(f)];
        if (race.FlightStartKnown(f)) {
            dm1_.SetFlightElapsed(f, since(t));
            if (f == recovery.FirstFlight) {
                m.LedLblRaceTime.TimeSecs = std::abs(raceSecs);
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
    m.Changed();
    TellSignOnRaceResumed();
    return raceSecs;
}

void TRace::TellSignOnRaceResumed()
{
    // Kestrel's start (1) made the sign-on station forget the race: it is told the race again, its
    // race clock as it runs now, and that the race is in progress with sign-on closed. A station
    // that still had the race ends in the same state.
    const int r = dm1_.RaceRecords.ThisRaceNum;
    if (r < 1 || r > 9)
        return;
    RaceLinkPort& link = RaceState.Link();
    link.SetTxMsgRec(miNextRace + r, QString());
    link.SetTxMsgRec(miPursuitRaceTime, QStringLiteral("RaceTime:") + dm1_.RaceClockText());
    link.SetTxMsgRec(miSignOnClosed + r, QStringLiteral(" Race in Progress"));
    link.StartPolling();
}
