/*
 * Builds the global data module. Its Sounds send lamp commands only while DM3 exists. It also
 * wires the programme's flight-start fetch to RaceState and publishes AdminTables as AdminData.
 */
#include "racecontrol/dm1.h"
#include "racecontrol/dm3.h"

TDM1* DM1 = nullptr;

TDM1::TDM1(QObject* parent)
    : QObject(parent), RaceClock(RaceModel),
      Sounds(RaceModel, Settings, [](const QString& name, bool on) { if (DM3) DM3->SendLBXLampCmd(name, on); }),
      AdminTables(RaceModel),
      RaceRecords(DBConnections), Programme(DBConnections, RaceRecords), ScoreSheet(DBConnections),
      RaceState(RaceModel, RaceClock, Sounds, AdminTables, RaceRecords, DBConnections, Settings)
{
    Programme.FetchDB_FlightStartTime = [this](TRaceRecord& race) { RaceState.FetchFlightStartTimes(race); };
    AdminData = &AdminTables;
}

TDM1::~TDM1()
{
    // The global is cleared only while it still points at these tables.
    if (AdminData == &AdminTables)
        AdminData = nullptr;
}
