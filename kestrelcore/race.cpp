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
