#include "racecontrol/dm1.h"
#include "racecontrol/dm3.h"

TDM1* DM1 = nullptr;

TDM1::TDM1(QObject* parent)
    : QObject(parent), RaceClock(RaceModel),
      Sounds(RaceModel, Settings, [](const QString& name, bool on) { if (DM3) DM3->SendLBXLampCmd(name, on); }),
      AdminTables(RaceModel),
      RaceRecords(DBConnections), Programme(DBConnections, RaceRecords), ScoreSheet(DBConnections)
{
    AdminData = &AdminTables;
}

TDM1::~TDM1()
{
    if (AdminData == &AdminTables)
        AdminData = nullptr;
}
