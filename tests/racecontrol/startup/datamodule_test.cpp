// The data module as start-up creates it: its components are wired to each other.
#include "tests/racecontrol/startup/startupfixture.h"

using namespace startuptest;

namespace {

class DataModuleTest : public StartupFixture {};

} // namespace

TEST_F(DataModuleTest, ScoringDeletesRowsWithoutResultsOnlyWhenTheSettingSaysSo)
{
    REQUIRE_TEST_SERVER();
    // setting in the file -> helms of the finished race that scoring moved to the archive
    const std::pair<const char*, const char*> cases[] = {{"1", "Cat"}, {"0", "Ann,Cat"}};
    for (const auto& [setting, left] : cases) {
        SCOPED_TRACE(setting);
        createDM1("[Installation]\nDeleteNullRowsBeforeScoring=" + QString(setting) + "\n" + goodSection());
        QStringList lines;
        dm1->Settings.LoadSettingList(lines, "DBServerConnection");
        QString result;
        ASSERT_TRUE(dm1->DBConnections.StartUpDB(lines, result)) << result.toStdString();
        db->exec("DELETE FROM tblracescoresheet; DELETE FROM tblracescoresheetarchive; DELETE FROM tblraces; DELETE FROM tblevents;"
                 "INSERT INTO tblevents (evtID, evtName) VALUES (1, 'Spring Series');"
                 "INSERT INTO tblraces (racEvent, racDate, racNumber, racStatus) VALUES (1, CURDATE(), 1, 'finished');"
                 "INSERT INTO tblracescoresheet (rcsEventName, rcsDate, rcsRaceNumber, rcsClass, rcsHelmName,"
                 " rcsPosition) VALUES ('Spring Series', CURDATE(), 1, 'LASER', 'Ann', NULL),"
                 " ('Spring Series', CURDATE(), 1, 'LASER', 'Cat', '1')");

        EXPECT_TRUE(race->RaceState.DoScoreRaces());
        EXPECT_EQ(db->value("SELECT GROUP_CONCAT(rcsHelmName ORDER BY rcsHelmName) FROM tblracescoresheetarchive"), left);
        destroyDM1();
    }
}

TEST_F(DataModuleTest, SampleConfigurationGivesEveryFlightItsColour)
{
    folder.copyData("KestrelUIconfig.sample.ini");
    createDM1(folder.read("data/KestrelUIconfig.sample.ini"));
    EXPECT_EQ(dm1->Settings.FlightColours,
              (std::array<int, 7>{0, 0x00FFFF, 0x00A5FF, 0xFFFF00, 0x90EE90, 0xCBC0FF, 0xE6D8AD}));
}

// The message link holds back the sign-on station's answers while the klaxon sounds: DM1 tells it
// the klaxon the race's sounds switched.
TEST_F(DataModuleTest, TheMessageLinkHearsOfTheKlaxonTheRaceSounds)
{
    createDM1(QString("[Installation]\n"));
    LinkRacePort& raceFacts = *dm1;
    race->Sounds.Klaxon(true);
    EXPECT_TRUE(raceFacts.KlaxonIsOn());
    race->Sounds.Klaxon(false);
    EXPECT_FALSE(raceFacts.KlaxonIsOn());
}
