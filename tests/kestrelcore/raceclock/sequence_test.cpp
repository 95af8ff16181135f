// The start-sequence table: reading the files, the questions the engine asks of the two tables,
// building the flight-state table, choosing and loading a sequence safely.
#include "sequencefixture.h"

#include <QDir>

namespace {

// Copies each action cell of a row into a list, so one EXPECT_EQ can compare all four action cells
// of a row with an expected list.
QStringList actions(const TFlightInfoRow& row)
{
    QStringList list;
    for (const QString& a : row.Actn)
        list << a;
    return list;
}

} // namespace

// ---- reading a file ----

TEST(SequenceFile, ParsesSlotLines)
{
    // Each case is a single slot line added under this exact header, so the table parsed from it
    // must hold exactly one slot.
    const QString header = "Flight,WarnOn,PrepOn,PrepOff,WarnOff,Start\n";
    struct Case {
        const char* line;
        std::array<int, 5> mins;   // WarnOn .. Start
        bool warnOnBlank;
    };
    // The cases show that surrounding quotes are removed. A "-" reads as minute 0 without being
    // blank, while an empty cell reads as 0 and is flagged blank. Spaces and leading zeros are
    // accepted, so " 3", "03" and "3 " all give 3. Rows whose cells are all empty after the slot
    // line add no slot.
    const Case cases[] = {
        {"\"1\",\"0\",\"1\",\"3\",\"4\",\"4\"", {0, 1, 3, 4, 4}, false},
        {"1,-,1,3,4,4", {0, 1, 3, 4, 4}, false},
        {"1,,1,3,4,4", {0, 1, 3, 4, 4}, true},
        {"1, 3,03,3 ,4,4", {3, 3, 3, 4, 4}, false},
        {"1,0,1,3,4,4\n,,,,,\n\"\", ,,,,\n", {0, 1, 3, 4, 4}, false},   // trailing rows left empty by a spreadsheet
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const auto table = TFlightTimesTable::Parse(header + c.line + "\n");
        ASSERT_EQ(table.SlotCount(), 1);
        for (int col = scWarnOn; col <= scStart; ++col)
            EXPECT_EQ(table.Slot(1)->Mins[col], c.mins[col - 1]) << "column " << col;
        // Blank is what tells an empty WarnOn cell from a "-" or "0": all three give minute 0.
        EXPECT_EQ(table.Slot(1)->Blank[scWarnOn], c.warnOnBlank);
    }
}

TEST(SequenceFile, RefusesWhatCannotBeUsed)
{
    const QString header = "Flight,WarnOn,PrepOn,PrepOff,WarnOff,Start\n";
    struct Case {
        QString text;
        QString error;
    };
    // The cases cover these refusals. A value that does not fit an int, 99999999999, is reported
    // as a non-integer rather than as out of range. Within a row the minutes must not go down: in
    // 0,3,1 the PrepOff minute 1 fails against the PrepOn minute 3. A slot's Start may not come
    // before the Start of the slot above. The header must match in name and order, and the first
    // slot line must be slot 1.
    const Case cases[] = {
        {header + "1,x,1,3,4,4\n", "line 2: Cell does not contain integer value"},
        {header + "1,1.5,1,3,4,4\n", "line 2: Cell does not contain integer value"},
        {header + "1,0,\"1,\",3,4,4\n", "line 2: Cell does not contain integer value"},   // a quoted comma stays in its cell
        {header + "1,0,1,3,4,4\n2,4,5,7,8,nine\n", "line 3: Cell does not contain integer value"},
        // A row cut short would move its minutes to other actions; one run on is no sequence row.
        {header + "1,0,1,3,4,4\n2,3,4\n", "line 3: has 3 columns; every line must have 6 (Flight,WarnOn,PrepOn,PrepOff,WarnOff,Start)"},
        {header + "1,0,1,3,4,4,9\n", "line 2: has 7 columns; every line must have 6 (Flight,WarnOn,PrepOn,PrepOff,WarnOff,Start)"},
        {header + "1,-1,1,3,4,4\n", "line 2: WarnOn minute -1 is outside 0 to 998"},
        {header + "1,0,1,3,4,40000000\n", "line 2: Start minute 40000000 is outside 0 to 998"},
        {header + "1,0,1,3,4,99999999999\n", "line 2: Cell does not contain integer value"},
        {header + "1,0,3,1,4,4\n", "line 2: PrepOff minute 1 comes before an earlier action's minute 3"},
        {header + "1,0,1,3,4,4\n2,0,1,2,3,3\n", "line 3: Start minute 3 is before the start of the slot above (4)"},
        {"Flight,WarnOn,PrepOn,PrepOff,Start,WarnOff\n1,0,1,3,4,4\n", "The header line must be Flight,WarnOn,PrepOn,PrepOff,WarnOff,Start"},
        {header + "2,0,1,3,4,4\n", "line 2: Slot line 1 must hold slot number 1"},
        {header, "The file has no slot lines"},
        {"", "The file is empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // Parse must throw ESequenceError for each case; returning normally counts as a failure.
        try {
            TFlightTimesTable::Parse(c.text);
            ADD_FAILURE() << "no error";
        } catch (const ESequenceError& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), c.error);
        }
    }
}

// ---- the shipped sequences ----

TEST(SequenceFile, ShippedSequencesFollowTheirNames)
{
    // Reads the shipped files from the source tree's data folder, with no services given to
    // TAdminData.
    TRaceModel model;
    TAdminData admin(model, {}, QStringLiteral(RACEDAY_SOURCE_DIR) + "/data");
    // The first three digits of each name are the minutes before the start of WarnOn, PrepOn and
    // PrepOff. For "541Go": warning at 5 minutes before, PrepOn at 4, PrepOff at 1.
    for (const QString name : {"321Go", "541Go", "642Go", "842Go", "963Go"}) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(admin.LoadStartSequence(name));
        const int warn = name.at(0).digitValue(), prepOn = name.at(1).digitValue(), prepOff = name.at(2).digitValue();
        const auto& t = admin.ASGFlightTimes;
        EXPECT_GE(t.SlotCount(), 12);   // six flights and restarts after general recalls
        EXPECT_EQ(t.Slot(1)->Mins[scWarnOn], 0);
        // Slot 1's WarnOn is minute 0, so flight 1 starts at the pre-roll: minute 5 for 541Go.
        EXPECT_EQ(admin.getStartMinuteForFlight(1), warn);   // the pre-roll
        // The clock begins at minus the pre-roll: 541Go gives "00:05:00" and -300 seconds. The
        // single "0" before the digit holds because every shipped pre-roll is one digit.
        EXPECT_EQ(model.BeginLEDTime, QString("00:0%1:00").arg(warn));
        EXPECT_EQ(model.CountDownSecs, -60 * warn);
        for (int s = 1; s <= t.SlotCount(); ++s) {
            const auto& m = t.Slot(s)->Mins;
            EXPECT_EQ(m[scStart] - m[scWarnOn], warn) << "slot " << s;
            EXPECT_EQ(m[scStart] - m[scPrepOn], prepOn) << "slot " << s;
            EXPECT_EQ(m[scStart] - m[scPrepOff], prepOff) << "slot " << s;
            EXPECT_EQ(m[scWarnOff], m[scStart]) << "slot " << s;
            if (s > 1) {
                // Slots are chained: each slot's warning goes up at the minute the slot above
                // starts.
                EXPECT_EQ(m[scWarnOn], t.Slot(s - 1)->Mins[scStart]) << "slot " << s;
            }
        }
    }
}

// ---- the engine's questions, on three flights ----

TEST_F(SequenceFixture, LoadSetsTheRaceClockStartAndTheActionMinutes)
{
    // The fixture's pre-roll is 4 minutes, giving -240 seconds. arrActnMins lists each distinct
    // action minute of all five slots once, in ascending order.
    ASSERT_TRUE(loadFixture());
    EXPECT_TRUE(admin.SequenceIsValid());
    EXPECT_EQ(model.BeginLEDTime, "00:04:00");
    EXPECT_EQ(model.CountDownSecs, -240);
    // Integers throughout: the empty PrepOff cell is minute 0, the same minute as the file's "0".
    EXPECT_EQ(admin.arrActnMins, (QList<int>{0, 1, 3, 4, 5, 8, 9, 11, 12, 13, 15, 16, 17, 19, 20}));
}

TEST_F(SequenceFixture, NextActionMinuteLooksOnlyAtRacingFlights)
{
    ASSERT_TRUE(loadFixture());
    // Buttons 2, 4 and 5 race as slots 1 to 3, whose starts are at minutes 4, 8 and 12.
    race({2, 4, 5});   // slots 1, 2, 3
    // The result is the first action minute strictly after the one given, taken only from the
    // racing slots, and 999 when none is left. After 12 that gives 999, although slots 4 and 5
    // still hold minutes 13 to 20.
    const std::pair<int, int> cases[] = {{-1, 0}, {0, 1}, {4, 5}, {9, 11}, {11, 12}, {12, 999}, {40, 999}};
    for (const auto& [c, next] : cases)
        EXPECT_EQ(admin.CalcNextActnMins(c), next) << "after minute " << c;
}

TEST_F(SequenceFixture, FlightJustStartedMatchesWholeMinutes)
{
    ASSERT_TRUE(loadFixture());
    // The lookup is for a slot whose Start equals the minute given less one: 5 finds slot 1
    // starting at 4. It works from the table, without any flight racing.
    EXPECT_EQ(admin.getFlightJustStarted(5), 1);
    EXPECT_EQ(admin.getFlightJustStarted(9), 2);
    EXPECT_EQ(admin.getFlightJustStarted(13), 3);
    EXPECT_TRUE(dialogs.texts().isEmpty());
    // Minute 1 is no start, although "12" and "16" contain its digit.
    EXPECT_EQ(admin.getFlightJustStarted(2), 0);
    // A failed lookup returns 0 and shows one error naming the minute searched.
    EXPECT_EQ(dialogs.texts(), QStringList{"*** ERROR Problem: Cannot find flight with start minutes of 1"});
}

TEST_F(SequenceFixture, SecondsToStartPerFlightButton)
{
    ASSERT_TRUE(loadFixture());
    race({2, 4, 5});
    // The result is CountDownSecs less 60 times the slot's start minute after the pre-roll. Slot 2
    // starts at 8: -240 - 60 × (8 - 4) = -480.
    EXPECT_EQ(admin.getSecsToStartForFlightButton(2), -240);
    EXPECT_EQ(admin.getSecsToStartForFlightButton(4), -480);
    EXPECT_EQ(admin.getSecsToStartForFlightButton(5), -720);
    // Button 1 is not racing, so the result is -9999.
    EXPECT_EQ(admin.getSecsToStartForFlightButton(1), -9999);
    model.CountDownSecs = 30;   // half a minute after the first start
    EXPECT_EQ(admin.getSecsToStartForFlightButton(2), 30);
    // 30 - 240 = -210: slot 2 is still four minutes behind slot 1.
    EXPECT_EQ(admin.getSecsToStartForFlightButton(4), -210);
}

TEST_F(SequenceFixture, ActionsOfAMinuteAndTheNextStartLabels)
{
    ASSERT_TRUE(loadFixture());
    race({2, 4, 5});
    struct Case {
        int minute;
        QStringList row1, row2, row3;
        int next, followedBy;
    };
    // Each racing row lists the actions falling on the minute, in column order, padded with empty
    // cells. In these cases a minute with a WarnOn sets FollowedByNum to that row's button and
    // NextFlightNum to 0. A minute with a PrepOn sets NextFlightNum to the button and
    // FollowedByNum to 0. At minute 0, row 2 shows PrepOff because of its empty PrepOff cell.
    const Case cases[] = {
        {0, {"WarnOn", "", "", ""}, {"PrepOff", "", "", ""}, {"", "", "", ""}, 0, 2},
        {4, {"WarnOff", "Start", "", ""}, {"WarnOn", "", "", ""}, {"", "", "", ""}, 0, 4},
        {5, {"", "", "", ""}, {"PrepOn", "", "", ""}, {"", "", "", ""}, 4, 0},
        {8, {"", "", "", ""}, {"WarnOff", "Start", "", ""}, {"WarnOn", "", "", ""}, 0, 5},
        {9, {"", "", "", ""}, {"", "", "", ""}, {"PrepOn", "", "", ""}, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minute);
        EXPECT_TRUE(admin.LoadActnsToInfoGrid(c.minute));
        EXPECT_EQ(actions(admin.ASGFlightInfo.Row(1)), c.row1);
        EXPECT_EQ(actions(admin.ASGFlightInfo.Row(2)), c.row2);
        EXPECT_EQ(actions(admin.ASGFlightInfo.Row(3)), c.row3);
        EXPECT_EQ(admin.NextFlightNum(), c.next);
        EXPECT_EQ(admin.FollowedByNum(), c.followedBy);
    }
}

TEST_F(SequenceFixture, EveryActionColumnIsClearedEachMinute)
{
    // All four pre-start actions fall on minute 2 and fill all four cells. At minute 3 only Start
    // fills a cell, so the other three must be emptied and not kept from minute 2.
    writeSequence("Four", "Flight,WarnOn,PrepOn,PrepOff,WarnOff,Start\n1,2,2,2,2,3\n");
    ASSERT_TRUE(admin.LoadStartSequence("Four"));
    race({1});
    admin.LoadActnsToInfoGrid(2);
    EXPECT_EQ(actions(admin.ASGFlightInfo.Row(1)), (QStringList{"WarnOn", "PrepOn", "PrepOff", "WarnOff"}));
    admin.LoadActnsToInfoGrid(3);
    EXPECT_EQ(actions(admin.ASGFlightInfo.Row(1)), (QStringList{"Start", "", "", ""}));
}

TEST_F(SequenceFixture, PlaceholderRowsGetNoActions)
{
    ASSERT_TRUE(loadFixture());
    race({1});
    // At minute 0 slot 1 has WarnOn, yet a row marked as a placeholder is left with empty action
    // cells.
    admin.ASGFlightInfo.Row(1).Status = TFlightInfoTable::StatusPlaceholder;
    admin.LoadActnsToInfoGrid(0);
    EXPECT_EQ(actions(admin.ASGFlightInfo.Row(1)), (QStringList{"", "", "", ""}));
}

// ---- building the flight-state table ----

TEST_F(SequenceFixture, FlightButtonsBecomeRowsInButtonOrder)
{
    // Lists only the occupied rows, as button, slot and status, in table order.
    const auto rows = [this] {
        std::vector<std::array<int, 3>> list;
        for (const auto& r : admin.ASGFlightInfo.Rows)
            if (!r.IsEmpty())
                list.push_back({r.BtnNum, r.Slot, r.Status});
        return list;
    };
    using Rows = std::vector<std::array<int, 3>>;
    race({4, 2});
    // Rows are kept in button order, with slots numbered from 1 in that order. The table stays at
    // ten rows, the unused ones empty.
    EXPECT_EQ(rows(), (Rows{{2, 1, 3}, {4, 2, 3}}));
    EXPECT_EQ(admin.ASGFlightInfo.RowCount(), 10);
    race({6, 1});
    // Adding buttons 6 and 1 renumbers the slots of the buttons already racing.
    EXPECT_EQ(rows(), (Rows{{1, 1, 3}, {2, 2, 3}, {4, 3, 3}, {6, 4, 3}}));
    admin.RemoveFlightFromInfoGrid(2);
    // Removing button 2 closes the gap, so buttons 4 and 6 move up to slots 2 and 3.
    EXPECT_EQ(rows(), (Rows{{1, 1, 3}, {4, 2, 3}, {6, 3, 3}}));
    race({4});   // already racing: unchanged
    EXPECT_EQ(rows(), (Rows{{1, 1, 3}, {4, 2, 3}, {6, 3, 3}}));
    EXPECT_EQ(admin.ButtonToFlightNumber(6), 3);
    // A button that is not racing maps to flight 0.
    EXPECT_EQ(admin.ButtonToFlightNumber(2), 0);
    EXPECT_EQ(admin.getInfoRowForFlight(2), 2);
    for (int b : {1, 4, 6})
        admin.RemoveFlightFromInfoGrid(b);
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(admin.ASGFlightInfo.RowCount(), 10);
    // Once no row holds flight 1, the lookup returns -1 and shows the one message checked below.
    EXPECT_EQ(admin.getInfoRowForFlight(1), -1);
    EXPECT_EQ(dialogs.texts(), QStringList{"Problem: Cannot find flightNum row for flight 1 in flightInfo grid"});
}

// The programme as the sequence tables ask it.
struct FakeProgramme final : TAdminData::Services {
    // datasetsOpen is what OpenRaceClientDataSets returns; manual is what IsManualMode returns.
    bool datasetsOpen = true, manual = false;
    // preRoll is returned for any row asked; askedRow keeps the last row asked, so a test can see
    // which row was chosen.
    int preRoll = 9, askedRow = 0;
    // Pairs of event name and sequence name, as RaceDetailSequences hands them to TAdminData.
    QList<std::pair<QString, QString>> sequences;
    bool OpenRaceClientDataSets() override { return datasetsOpen; }
    QList<std::pair<QString, QString>> RaceDetailSequences() override { return sequences; }
    bool IsManualMode() override { return manual; }
    int PreRollMins(int row) override
    {
        askedRow = row;
        return preRoll;
    }
    int FetchRacesForDate(const QDate&, TRaceListTable&) override { return 0; }
};

// ---- choosing and loading a sequence ----

TEST_F(SequenceFixture, EventFindsItsSequence)
{
    folder.copyData("flight_times_963Go.csv");
    folder.copyData("flight_times_321Go.csv");
    FakeProgramme services;
    bool& datasetsOpen = services.datasetsOpen;
    // "Club Series" is listed first with an empty sequence and then with Test3; Test3 is the one
    // expected.
    services.sequences = {{"Club Series", ""}, {"Club Series", "Test3"}, {"Frostbite", "321Go"}};
    admin.SetServices(&services);

    struct Case { QString event; QString sequence; };
    // An event name that is itself a sequence name loads that sequence, and an unknown event falls
    // back to 963Go.
    const Case cases[] = {{"Club Series", "Test3"}, {"Frostbite", "321Go"}, {"321Go", "321Go"}, {"Unknown", "963Go"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event.toStdString());
        EXPECT_TRUE(admin.LoadFlightTimescsv(c.event));
        EXPECT_EQ(admin.SequenceName(), c.sequence);
    }
    datasetsOpen = false;   // reported, and the walk goes on
    EXPECT_TRUE(admin.LoadFlightTimescsv("Club Series"));
    EXPECT_EQ(dialogs.texts(), QStringList{"Problem in AdminData: cannot open Queries or ClientDataSets"});
}

TEST_F(SequenceFixture, GetFlightTimesLoadsTheManualRacesSequenceByName)
{
    folder.copyData("flight_times_963Go.csv");
    folder.copyData("flight_times_321Go.csv");
    // Columns are found by their header names, so the rows can be built without fixed positions.
    const int raceStatus = TRaceListTable::Header().indexOf("Race Status");
    const int eventName = TRaceListTable::Header().indexOf("Event Name");
    // Each row starts as nine empty cells.
    QStringList first(9), second(9);
    first[raceStatus] = "Not Started";
    first[eventName] = "Frostbite";
    second[raceStatus] = "Selected";
    second[eventName] = "Club Series";
    admin.ACGRaceList.Rows = {first, second};

    FakeProgramme services;
    bool& manual = services.manual;
    int& askedRow = services.askedRow;
    manual = true;
    services.preRoll = 3;
    services.sequences = {{"Club Series", "Test3"}};
    admin.SetServices(&services);

    EXPECT_TRUE(admin.GetFlightTimes());
    // In manual mode the pre-roll is asked for row 2, the "Selected" race counted from 1. Its 3
    // minutes choose 321Go, although the event's entry names Test3.
    EXPECT_EQ(askedRow, 2);
    EXPECT_EQ(admin.SequenceName(), "321Go");
    manual = false;
    EXPECT_TRUE(admin.GetFlightTimes());
    // Out of manual mode, the event's own sequence from RaceDetailSequences is loaded.
    EXPECT_EQ(admin.SequenceName(), "Test3");

    // Pre-roll minutes map to names: 3 to 321Go; 5 and 10 to 541Go; 6 to 642Go; 8 to 842Go; 9 and
    // 0 to 963Go.
    const std::pair<int, const char*> preRolls[] = {{3, "321Go"}, {5, "541Go"}, {10, "541Go"}, {6, "642Go"},
                                                    {8, "842Go"}, {9, "963Go"}, {0, "963Go"}};
    for (const auto& [mins, name] : preRolls)
        EXPECT_EQ(TAdminData::SequenceForPreRoll(mins), name) << mins;
}

TEST_F(SequenceFixture, OnlyPlainSequenceNamesAreRead)
{
    ASSERT_TRUE(loadFixture());
    // A readable sequence file, so a refused name has a file it could have reached.
    folder.write("secret.csv", "Flight,WarnOn,PrepOn,PrepOff,WarnOff,Start\n1,0,1,2,3,3\n");
    // Each name holds something other than letters and digits, or is empty. "Tést3" is refused
    // although é is a letter, as the test expects.
    for (const QString name : {"../secret", "x/../../secret", "Test3.csv", "Test 3", "", "Tést3"}) {
        SCOPED_TRACE(name.toStdString());
        // Cleared for each name, so exactly one message must come from each refusal.
        dialogs.clear();
        EXPECT_FALSE(admin.LoadStartSequence(name));
        EXPECT_FALSE(admin.SequenceIsValid());
        ASSERT_EQ(dialogs.texts().size(), 1);
        EXPECT_EQ(dialogs.texts().first(), "Start sequence name \"" + name
                                               + "\" is not valid: a sequence name has only letters and digits.");
        EXPECT_EQ(admin.ASGFlightTimes.SlotCount(), 5);   // the table in force is untouched
    }
    // A valid load afterwards makes the sequence valid again.
    EXPECT_TRUE(loadFixture());
    EXPECT_TRUE(admin.SequenceIsValid());
}

TEST_F(SequenceFixture, FailedLoadKeepsTheTableInForceAndBlocksStart)
{
    ASSERT_TRUE(loadFixture());
    race({1, 2});
    // Copied before the failed loads, to prove afterwards that they left the action minutes alone.
    const QList<int> minutes = admin.arrActnMins;
    writeSequence("Broken", "Flight,WarnOn,PrepOn,PrepOff,WarnOff,Start\n1,0,1,2,3,3\n2,3,4,5,6,six\n");
    // Ten megabytes are refused by their size, before anything is read.
    writeSequence("Huge", "Flight,WarnOn,PrepOn,PrepOff,WarnOff,Start\n" + QString(10 * 1024 * 1024 + 1 - 43, QLatin1Char('\n')));

    writeSequence("Empty", "");
    writeSequence("Binary", QString::fromLatin1(QByteArray("\x7f" "ELF\x02\x01\x01\0\0\0\xff\xfe,\x03\n\x01\x02", 18)));

    struct Case { QString name; QString message; };
    // Each message starts with "Exception loading file", two spaces and then the file name. For
    // Empty and Binary only that start is checked.
    const Case cases[] = {
        {"Broken", "Exception loading file  " + admin.SequenceFileName("Broken") + " line 3: Cell does not contain integer value"},
        {"Huge", "Exception loading file  " + admin.SequenceFileName("Huge") + " is 10485761 bytes; a start-sequence file is at most 262144"},
        {"Missing", "Exception loading file  Cannot open file " + admin.SequenceFileName("Missing")},
        {"Empty", "Exception loading file  " + admin.SequenceFileName("Empty")},
        {"Binary", "Exception loading file  " + admin.SequenceFileName("Binary")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        dialogs.clear();
        EXPECT_FALSE(admin.LoadStartSequence(c.name));
        EXPECT_FALSE(admin.SequenceIsValid());
        ASSERT_EQ(dialogs.texts().size(), 1);
        EXPECT_TRUE(dialogs.texts().first().startsWith(c.message)) << dialogs.texts().first().toStdString();
        // SequenceProblem holds exactly the text that was shown.
        EXPECT_EQ(admin.SequenceProblem(), dialogs.texts().first());
        // The race is prepared again on its way to the start: the officer was told once.
        EXPECT_FALSE(admin.LoadStartSequence(c.name));
        EXPECT_EQ(dialogs.texts().size(), 1);
        // The fixture's table remains in force: five slots, slot 3 starting at minute 12, the same
        // action minutes and clock, and after minute 4 the next action is still at 5.
        EXPECT_EQ(admin.ASGFlightTimes.SlotCount(), 5);
        EXPECT_EQ(admin.ASGFlightTimes.Slot(3)->Mins[scStart], 12);
        EXPECT_EQ(admin.arrActnMins, minutes);
        EXPECT_EQ(model.BeginLEDTime, "00:04:00");
        EXPECT_EQ(model.CountDownSecs, -240);
        EXPECT_EQ(admin.CalcNextActnMins(4), 5);
    }
    // A sequence that loads ends the problem: the next failure is told again.
    ASSERT_TRUE(loadFixture());
    // A successful load clears SequenceProblem, which is what lets the next failure be shown
    // again.
    EXPECT_EQ(admin.SequenceProblem(), "");
    dialogs.clear();
    EXPECT_FALSE(admin.LoadStartSequence("Binary"));
    EXPECT_EQ(dialogs.texts().size(), 1);
}
