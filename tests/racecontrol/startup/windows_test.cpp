// The welcome/message window, the please-wait window and the duty form on the real table.
#include "racecontrol/infowindows.h"
#include "tests/racecontrol/startup/startupfixture.h"
#include "tests/support/widgetlookup.h"

#include "platform/ui/buttons.h"
#include "platform/ui/htmlabel.h"
#include "platform/timer/uitimer.h"
#include "shared/ui/confirm.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>

using namespace startuptest;

// The welcome text is rebuilt from the port on each Timer1 tick, so changing only the fake's
// sign-on state between ticks switches the warning line between "NOT detected" and "is online".
TEST(MessageWindow, WelcomeTextFollowsTheSignOnState)
{
    // Only SignOnState varies; NumRaces is fixed at 4, which is why the text must read "4 Races
    // for today".
    struct Facts final : MessageWinPort {
        int state = 0;
        int SignOnState() const override { return state; }
        int NumRaces() const override { return 4; }
        int ThisRaceStatus() const override { return 0; }
    } facts;
    // The window keeps reading through the port, so writing this alias between ticks is enough for
    // the next tick to see the new state.
    int& state = facts.state;
    TMessageWin win(facts);
    // Tag stays 0 until a message is loaded; LoadMessage sets it above 0 and starts Timer1.
    EXPECT_EQ(win.Tag, 0);
    win.LoadMessage("Welcome");
    EXPECT_GT(win.Tag, 0);
    EXPECT_TRUE(win.Timer1->Enabled());
    EXPECT_TRUE(testsupport::Child<platform::THTMLabel>(win, "HTMLMessage").HTMLText().contains("WARNING: \"SignOn\" pc NOT detected"));
    EXPECT_TRUE(testsupport::Child<platform::THTMLabel>(win, "HTMLMessage").HTMLText().contains("scheduled <FONT color=\"#FF0000\">4 Races for today."));

    // A tick with the state unchanged must leave the same warning in place.
    win.Timer1->Tick();   // no change
    EXPECT_TRUE(testsupport::Child<platform::THTMLabel>(win, "HTMLMessage").HTMLText().contains("NOT detected"));
    state = 21;           // the sign-on station comes up
    win.Timer1->Tick();
    EXPECT_TRUE(testsupport::Child<platform::THTMLabel>(win, "HTMLMessage").HTMLText().contains("\"SignOn\" pc is online"));
    // State 9 gives "NOT detected" again, like 0, so not every nonzero state counts as the station
    // being online.
    state = 9;            // and goes away
    win.Timer1->Tick();
    EXPECT_TRUE(testsupport::Child<platform::THTMLabel>(win, "HTMLMessage").HTMLText().contains("NOT detected"));

    // OK stops Timer1, so a closed window no longer polls the port.
    testsupport::Child<platform::TButton>(win, "BtnOK").Click();
    EXPECT_FALSE(win.Timer1->Enabled());
    // WelcomeText is static and can be checked without a window; with 0 races it writes the "NO
    // races planned" phrase.
    EXPECT_TRUE(TMessageWin::WelcomeText(21, 0).contains("There are <FONT color=\"#FF0000\">NO</FONT> races planned"));
}

// ManualText picks its instructions by race status: status 1 asks for sign-in to be opened, 2 for
// the race to be finished, and 3 and 6 both end on the same closing sentence.
TEST(MessageWindow, ManualInstructionsByRaceStatus)
{
    const QString first = "operation for this race.</P>";
    EXPECT_TRUE(TMessageWin::ManualText(1).contains("MUST OPEN SIGNIN"));
    EXPECT_TRUE(TMessageWin::ManualText(2).contains("FINISH RACE"));
    EXPECT_TRUE(TMessageWin::ManualText(3).endsWith(first));
    EXPECT_TRUE(TMessageWin::ManualText(6).endsWith(first));
}

TEST(PleaseWaitWindow, FillsThePlaceholderInAnyCaseAndResetsOnClose)
{
    // With the template "<p>[MSG]</p>[msg]" only "[MSG]" is replaced, and "[msg]" is left as
    // written.
    EXPECT_EQ(TPleaseWaitFrm::Filled("<p>[MSG]</p>[msg]", "Saving logs"), "<p>Saving logs</p>[msg]");
    TPleaseWaitFrm w;
    w.SetMsg("Saving logs... then please exit Windows and switch off the pc");
    w.Show();
    // The message reaches the label only when DoActivate runs, and the test calls it by hand after
    // Show.
    w.DoActivate();
    EXPECT_TRUE(testsupport::Child<platform::THTMLabel>(w, "HTMLMsg").HTMLText().contains("<p align=\"center\">Saving logs... then please exit Windows"));
    EXPECT_TRUE(testsupport::Child<platform::THTMLabel>(w, "HTMLMsg").HTMLText().contains("Please wait a few moments..."));
    // Close empties PlsWaitMsg and puts kTemplate back in the label, so the next use fills the
    // placeholder again.
    w.Close();
    EXPECT_TRUE(w.PlsWaitMsg.isEmpty());
    EXPECT_EQ(testsupport::Child<platform::THTMLabel>(w, "HTMLMsg").HTMLText(), TPleaseWaitFrm::kTemplate);
}

namespace {

// Each duty-form test needs the test database server: it connects using the DBServerConnection
// settings and names race rows 1 to 9, so tabs and notes carry names like "Sunday Series,Race 3".
class DutyFormTest : public StartupFixture {
protected:
    void SetUp() override
    {
        REQUIRE_TEST_SERVER();
        createDM1("[Installation]\n" + goodSection());
        QStringList lines;
        dm1->Settings.LoadSettingList(lines, "DBServerConnection");
        QString result;
        // When the connection fails, the test stops and prints the text StartUpDB returned.
        ASSERT_TRUE(dm1->DBConnections.StartUpDB(lines, result)) << result.toStdString();
        // Nine rows, to match the nine race IDs that duiRaceIDs stores.
        for (int k = 1; k <= 9; ++k) {
            dm1->RaceRecords.RaceRecs[std::size_t(k)].sEventName = "Sunday Series";
            dm1->RaceRecords.RaceRecs[std::size_t(k)].sRaceName = "Race " + QString::number(k);
        }
    }
    // Each call builds a new form over the same Programme and RaceRecords, so a second form reads
    // what the first one stored.
    std::unique_ptr<TGetDutyForm> makeForm()
    {
        return std::make_unique<TGetDutyForm>(dm1->Programme, dm1->RaceRecords);
    }
};

} // namespace

TEST_F(DutyFormTest, RoundTripThroughTheTable)
{
    auto form = makeForm();
    // LoadDutyInfoToForm returns false while no row has been stored today.
    EXPECT_FALSE(form->LoadDutyInfoToForm());   // nothing stored today
    form->SetVisibleRaceTabs(3);
    testsupport::Child<QLineEdit>(*form, "PRO_name").setText("Mary O'Neil");
    testsupport::Child<QLineEdit>(*form, "ARO_name").setText("Sam \"Skip\" Ward");
    testsupport::Child<QPlainTextEdit>(*form, "Other_Info").setPlainText("RESCUE TEAM: Ann, Bob\nNo shows?: none\nGALLEY: Cy\nWeather: SW 3-4");
    // Text that looks like SQL must come back unchanged from the table, as the check below shows.
    testsupport::Child<QPlainTextEdit>(*form, "Race2").setPlainText("Sunday Series,Race 2\nShortened at mark 3\n'; DROP TABLE tblraces; --");
    ASSERT_TRUE(form->SaveDutyInfo());
    EXPECT_EQ(db->value("SELECT COUNT(*) FROM duty_userinfo"), "1");
    EXPECT_EQ(db->value("SELECT duiRace2 FROM duty_userinfo"),
              "Sunday Series,Race 2\nShortened at mark 3\n'; DROP TABLE tblraces; --");

    // saved again the same day: still one row
    testsupport::Child<QPlainTextEdit>(*form, "Race3").setPlainText("Race 3 notes");
    // A second save on the same day updates the existing row: the count stays at 1.
    ASSERT_TRUE(form->SaveDutyInfo());
    EXPECT_EQ(db->value("SELECT COUNT(*) FROM duty_userinfo"), "1");

    auto again = makeForm();
    ASSERT_TRUE(again->LoadDutyInfoToForm());
    EXPECT_EQ(again->PROname(), "Mary O'Neil");
    EXPECT_EQ(again->AROname(), "Sam \"Skip\" Ward");
    EXPECT_EQ(again->OtherInfo(), form->OtherInfo());
    EXPECT_EQ(again->GetRaceInfo(2), form->GetRaceInfo(2));
    EXPECT_EQ(again->GetRaceInfo(3), "Race 3 notes");
    // Race 4 was never filled in, so it reads back empty.
    EXPECT_EQ(again->GetRaceInfo(4), "");
}

// Notes are tied to race IDs, not to row positions, so a reordered programme still puts each note
// under its race.
TEST_F(DutyFormTest, ANoteStaysWithItsRaceWhenTheProgrammeHasItInAnotherRow)
{
    // Notes of three races saved; at the next start the programme has the races in other rows.
    const auto programme = [this](std::initializer_list<std::pair<int, const char*>> rows) {
        // Rows are filled from 1 in the order given, each taking the race ID and name.
        int k = 0;
        for (const auto& [id, name] : rows) {
            TRaceRecord& r = dm1->RaceRecords.RaceRecs[std::size_t(++k)];
            r.iRacID = id;
            r.sRaceName = name;
        }
    };
    programme({{11, "Race 1"}, {12, "Race 2"}, {13, "Race 3"}});
    auto form = makeForm();
    form->SetVisibleRaceTabs(3);
    testsupport::Child<QLineEdit>(*form, "PRO_name").setText("Mary");
    for (int k = 1; k <= 3; ++k)
        testsupport::Child<QPlainTextEdit>(*form, ("Race" + QString::number(k)).toLatin1().constData()).setPlainText("notes of race " + QString::number(k));
    ASSERT_TRUE(form->SaveDutyInfo());
    // One ID for each of the nine rows, with 0 for unused rows: 11,12,13 followed by six zeros.
    EXPECT_EQ(db->value("SELECT duiRaceIDs FROM duty_userinfo"), "11,12,13,0,0,0,0,0,0");

    // Now row 1 holds race 12, row 2 race 13 and row 3 race 11, so tab 1 must show the note of
    // race 2, and so on.
    programme({{12, "Race 2"}, {13, "Race 3"}, {11, "Race 1"}});
    auto again = makeForm();
    again->SetVisibleRaceTabs(3);
    ASSERT_TRUE(again->LoadDutyInfoToForm());
    EXPECT_EQ(again->GetRaceInfo(1), "notes of race 2");
    EXPECT_EQ(again->GetRaceInfo(2), "notes of race 3");
    EXPECT_EQ(again->GetRaceInfo(3), "notes of race 1");
    // saved again: each note with its race
    ASSERT_TRUE(again->SaveDutyInfo());
    // After saving again, column duiRace3 holds the note of race 11, which is now in row 3, and
    // the IDs are stored in the new order.
    EXPECT_EQ(db->value("SELECT CONCAT(duiRaceIDs, '|', duiRace3) FROM duty_userinfo"), "12,13,11,0,0,0,0,0,0|notes of race 1");

    // A row stored before the races were named with their notes is read by its columns, as then.
    db->exec("UPDATE duty_userinfo SET duiRaceIDs = NULL, duiRace1 = 'first row', duiRace2 = 'second row'");
    auto old = makeForm();
    old->SetVisibleRaceTabs(3);
    ASSERT_TRUE(old->LoadDutyInfoToForm());
    EXPECT_EQ(old->GetRaceInfo(1), "first row");
    EXPECT_EQ(old->GetRaceInfo(2), "second row");
    EXPECT_EQ(old->PROname(), "Mary");
}

TEST_F(DutyFormTest, TabsRaceNamesAndTheRequiredProName)
{
    auto form = makeForm();
    form->SetVisibleRaceTabs(8);
    int visible = 0;
    // Only the tabs shown are counted; SetVisibleRaceTabs(8) must leave exactly 8 of them visible.
    for (int i = 0; i < testsupport::Child<QTabWidget>(*form, "RacePages").count(); ++i)
        visible += testsupport::Child<QTabWidget>(*form, "RacePages").isTabVisible(i) ? 1 : 0;
    EXPECT_EQ(visible, 8);
    // Tab index 2 is row 3, and its title is the event and race name.
    EXPECT_EQ(testsupport::Child<QTabWidget>(*form, "RacePages").tabText(2), "Sunday Series,Race 3");
    // Index 8, which is row 9, is beyond the visible count and has no title.
    EXPECT_EQ(testsupport::Child<QTabWidget>(*form, "RacePages").tabText(8), "");

    // opening for row 3 twice names the race once
    testsupport::Child<QLineEdit>(*form, "PRO_name").setText("Mary");
    // With race 3 current, DoActivate writes the race's name into its notes and selects tab index
    // 2; calling it twice must not write the name twice.
    dm1->RaceRecords.ThisRaceNum = 3;
    form->DoActivate();
    form->DoActivate();
    EXPECT_EQ(form->GetRaceInfo(3).count("Sunday Series,Race 3"), 1);
    EXPECT_EQ(testsupport::Child<QTabWidget>(*form, "RacePages").currentIndex(), 2);

    // closing without a PRO name keeps the form open and stores nothing
    testsupport::Child<QLineEdit>(*form, "PRO_name").clear();
    form->Show();
    // With no PRO name, Close refuses, shows the prompt and writes no row.
    EXPECT_FALSE(form->Close());
    EXPECT_TRUE(dialogs.texts().contains("Please enter the PRO Name at least! "));
    EXPECT_EQ(db->value("SELECT COUNT(*) FROM duty_userinfo"), "0");
    testsupport::Child<QLineEdit>(*form, "PRO_name").setText("Mary");
    // Once a PRO name is entered, Close succeeds and the row is stored.
    EXPECT_TRUE(form->Close());
    EXPECT_EQ(db->value("SELECT duiPRO_name FROM duty_userinfo"), "Mary");
}

// Each field's maxChars must equal the width of its duty_userinfo column, so the form's limits
// match the table.
TEST_F(DutyFormTest, EachFieldHoldsWhatItsColumnHolds)
{
    for (const TDutyField& f : TRaceProgramme::DutyFields())
        EXPECT_EQ(db->value("SELECT CHARACTER_MAXIMUM_LENGTH FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE()"
                            " AND TABLE_NAME = 'duty_userinfo' AND COLUMN_NAME = 'dui" + f.name + "'"),
                  QString::number(f.maxChars))
            << f.name.toStdString();
    // The name fields take no more than their columns hold.
    auto form = makeForm();
    // Inserting 300 characters is cut to 150 by the field's limit, the width of the name columns.
    testsupport::Child<QLineEdit>(*form, "PRO_name").insert(QString(300, 'p'));
    testsupport::Child<QLineEdit>(*form, "ARO_name").insert(QString(300, 'a'));
    EXPECT_EQ(form->PROname().size(), 150);
    EXPECT_EQ(form->AROname().size(), 150);
    ASSERT_TRUE(form->SaveDutyInfo());
    EXPECT_EQ(db->value("SELECT CHAR_LENGTH(duiPRO_name) FROM duty_userinfo"), "150");
}

TEST_F(DutyFormTest, AFailedWriteKeepsTheFormOpenWithWhatWasTypedAndSaysWhichFieldAndWhy)
{
    auto form = makeForm();
    form->SetVisibleRaceTabs(3);
    testsupport::Child<QLineEdit>(*form, "PRO_name").setText("Mary");
    // "Sunday Series,Race 2\n" is 21 characters, plus 1200 gives the 1221 in the message, over the
    // 1000 the column holds.
    const QString notes = "Sunday Series,Race 2\n" + QString(1200, 'n');
    testsupport::Child<QPlainTextEdit>(*form, "Race2").setPlainText(notes);
    QStringList told;
    // okBox records each TProConfirm message and answers OK; answer can also choose Cancel, so the
    // test decides whether the form stays open.
    const auto okBox = [&] {
        dialogs.onForm([&told](QWidget& w) {
            told << qobject_cast<TProConfirm*>(&w)->Msg;
            return platform::mrOk;
        });
    };
    const auto answer = [&](bool keepOpen) {
        dialogs.onForm([&told, keepOpen](QWidget& w) {
            told << qobject_cast<TProConfirm*>(&w)->Msg;
            return keepOpen ? platform::mrOk : platform::mrCancel;
        });
    };
    form->Show();

    // Too long for its column: nothing written, the officer told which notes and by how much.
    okBox();
    EXPECT_FALSE(form->Close());
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains("The notes of Sunday Series,Race 2 could not be stored: 1221 characters, at most 1000 fit"))
        << told[0].toStdString();
    // The form switches to tab index 1 (race 2), the tab whose notes are too long.
    EXPECT_EQ(testsupport::Child<QTabWidget>(*form, "RacePages").currentIndex(), 1);
    EXPECT_EQ(form->GetRaceInfo(2), notes);
    EXPECT_EQ(db->value("SELECT COUNT(*) FROM duty_userinfo"), "0");

    // The server refuses a field (a column narrower than the form's bound): named, and kept.
    testsupport::Child<QPlainTextEdit>(*form, "Race2").setPlainText("Shortened at mark 3");
    testsupport::Child<QLineEdit>(*form, "ARO_name").setText("Sam Ward");
    // At 5 characters the column is narrower than "Sam Ward", which has 8, so the form's check
    // passes but the server refuses, and the message must name duiARO_name.
    db->exec("ALTER TABLE duty_userinfo MODIFY duiARO_name VARCHAR(5) NULL");
    okBox();
    EXPECT_FALSE(form->Close());
    ASSERT_EQ(told.size(), 2);
    EXPECT_TRUE(told[1].contains("The A.R.O. name could not be stored: ")) << told[1].toStdString();
    EXPECT_TRUE(told[1].contains("duiARO_name")) << told[1].toStdString();
    EXPECT_EQ(form->AROname(), "Sam Ward");
    // The width is restored so that later writes can succeed.
    db->exec("ALTER TABLE duty_userinfo MODIFY duiARO_name VARCHAR(150) NULL");

    // The server refuses the whole write: the officer may keep the form open and try again.
    db->exec("CREATE TRIGGER trg_full BEFORE INSERT ON duty_userinfo FOR EACH ROW "
             "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'the disk is full'");
    // The trigger makes every insert fail with its message; answering OK keeps the form open with
    // what was typed.
    answer(true);
    EXPECT_FALSE(form->Close());
    ASSERT_EQ(told.size(), 3);
    EXPECT_TRUE(told[2].contains("the disk is full")) << told[2].toStdString();
    EXPECT_EQ(form->GetRaceInfo(2), "Shortened at mark 3");
    // With the trigger gone, the next Close stores both the ARO name and the shortened notes.
    db->exec("DROP TRIGGER trg_full");
    EXPECT_TRUE(form->Close());
    EXPECT_EQ(db->value("SELECT duiARO_name FROM duty_userinfo"), "Sam Ward");
    EXPECT_EQ(db->value("SELECT duiRace2 FROM duty_userinfo"), "Shortened at mark 3");
}
