// A notice holds up neither a signal nor a write: with the results journal unwritable, a Finish
// tapped on the results window of a running race brings the box that says results are kept only in
// this window; while it waits for its OK the finish horn is already queued and the finish is in the
// score sheet. Then its OK, by a tap on it.
// After a restart, the box naming the results written back from the journal comes after the
// start-up's own windows (the duty form), on top, and goes by its OK.
#include "tests/desktop/boxfixture.h"
#include "tests/support/kestrel/resultsdriver.h"
#include "tests/support/widgetlookup.h"

#include "platform/ui/buttons.h"
#include "platform/ui/formkeys.h"
#include "platform/ui/keypad.h"
#include "platform/ui/touchkeyboard.h"
#include "racecontrol/infowindows.h"
#include "results/core/resultsjournal.h"
#include "results/keypadpanel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLineEdit>

using namespace desktop;

namespace {

class JournalNoticeOnTheScreen : public BoxOnTheScreenFixture {
protected:
    void SetUp() override
    {
        BoxOnTheScreenFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // A folder stands where the journal's file should be: no result can be kept on the disk.
        ASSERT_TRUE(QDir().mkpath(results::TResultsJournal::DefaultPath()));
        startUpSetup();
        raceOneStarted();
        timerRuns = true;
        for (int f = 1; f <= 6; ++f)
            dm1->RaceClock.FlightElapsed[std::size_t(f)].fSecs = 600;
        race->Sounds.SetWantFinishSounds(true);
        race->Sounds.NoiseQueue.clear();
        dm1->DBConnections.StartRaceWork();
        results->show();
        ASSERT_TRUE(WaitFor("the results window active with its rows",
                            [this] { return results->isActiveWindow() && results->Model()->RowCount() > 0; }));
    }
    void TearDown() override
    {
        if (results)
            results->hide();
        BoxOnTheScreenFixture::TearDown();
    }

    void key(int code)
    {
        platform::TTouchKeypad& pad = ui().Keypad();
        for (int i = 0; i < pad.KeyCount(); ++i)
            if (pad.KeyCode(i) == code) {
                Tap(*pad.Key(i));
                return;
            }
        ADD_FAILURE() << "no key " << code << " on the keypad";
    }
    QString position(const QString& helm)
    {
        return db->value("SELECT IFNULL(rcsPosition, 'NULL') FROM tblracescoresheet WHERE rcsEventName = 'Sunday Series'"
                         " AND rcsRaceNumber = 1 AND rcsHelmName = '" + helm + "'");
    }

    TouchOnly touchOnly;
};

} // namespace

TEST_F(JournalNoticeOnTheScreen, TheFinishHornAndWriteGoOnWhileTheJournalNoticeWaitsForItsOK)
{
    const QString sail = results->Model()->Cell(results::cSailNumber, 0);
    const QString helm = results->Model()->Cell(results::cHelmName, 0);
    key(vk::ShowAll);
    for (QChar c : sail)
        key(c.unicode());
    ASSERT_GE(results->SelectedRow(), 0);
    ASSERT_EQ(results->Model()->Cell(results::cHelmName, results->SelectedRow()), helm);

    bool hornWhileShown = false;
    bool writtenWhileShown = false;
    answers.Then("results are kept only in this window", [&](QWidget& box) {
        hornWhileShown = race->Sounds.NoiseQueue.contains("KNE");
        // Only worth waiting for when the finish went on at all.
        writtenWhileShown = hornWhileShown && WaitFor("the finish in the score sheet", [&] { return position(helm) == "1"; });
        QAbstractButton* ok = nullptr;
        for (QAbstractButton* b : box.findChildren<QAbstractButton*>())
            if (b->isVisible() && b->text().remove('&') == "OK")
                ok = b;
        ASSERT_NE(ok, nullptr) << OnScreen().toStdString();
        QPointer<QWidget> shown(&box);
        Tap(*ok);
        EXPECT_TRUE(WaitFor("the notice closed by its OK", [&] { return !shown || !shown->isVisible(); }));
    });
    key(vk::Finish);
    ASSERT_TRUE(answers.Done()) << OnScreen().toStdString();
    EXPECT_TRUE(hornWhileShown) << "the finish horn waited for the notice's OK";
    EXPECT_TRUE(writtenWhileShown) << "the finish's write waited for the notice's OK";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << OnScreen().toStdString();
}

namespace {

class RestartOnTheScreen : public BoxOnTheScreenFixture {
protected:
    void SetUp() override
    {
        BoxOnTheScreenFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        dutyForm = std::make_unique<TGetDutyForm>(dm1->Programme, dm1->RaceRecords);
        TRaceDayDesk::Helpers helpers = form->Day().helpers();
        helpers.dutyForm = dutyForm.get();
        form->Day().SetHelpers(helpers);
        dm1->Settings.GetDutyNames = true;
    }
    void TearDown() override
    {
        CloseModalWindows();
        if (form)
            form->hide();
        if (form)
            form->Day().SetHelpers({});
        dutyForm.reset();
        BoxOnTheScreenFixture::TearDown();
    }

    std::unique_ptr<TGetDutyForm> dutyForm;
    TouchOnly touchOnly;
};

} // namespace

TEST_F(RestartOnTheScreen, TheResultsWrittenBackFromTheJournalAreToldLastOnTopOfTheStartUpWindows)
{
    // A finish a run that ended before the server had it left in the journal.
    const QStringList boat = db->value("SELECT CONCAT(rcsSeries, '|', rcsStartPosition, '|', rcsClass, '|', rcsHelmName)"
                                       " FROM tblracescoresheet WHERE rcsEventName = 'Sunday Series' AND rcsRaceNumber = 1"
                                       " ORDER BY rcsHelmName LIMIT 1")
                                 .split('|');
    ASSERT_EQ(boat.size(), 4);
    const QDate today = QDate::fromString(db->value("SELECT CURDATE()"), Qt::ISODate);
    {
        results::TResultsJournal journal;
        const QVariant none;
        ASSERT_NE(journal.Keep("the boat", {boat[0], boat[1].toInt(), 1, 0, none, none, none, none, none, none,
                                            QTime(14, 30, 0), "1", 600, 0, "Sunday Series", today, 1, boat[2], boat[3]}),
                  0);
    }
    const QString writtenBack = "Results kept when Kestrel stopped last time were written to the score sheet now (1):";

    // As the start-up does before the main window shows.
    results->Session().WriteBackJournal();
    bool toldUnderTheDutyForm = true;
    answers.Then("Duty Information", [&](QWidget& window) {
        toldUnderTheDutyForm = OnScreen().contains(writtenBack);
        auto& duty = static_cast<TGetDutyForm&>(window);
        auto& proName = testsupport::Child<QLineEdit>(duty, "PRO_name");
        ASSERT_TRUE(TapToType(proName));
        auto* keys = duty.findChild<platform::TFormKeys*>();
        ASSERT_TRUE(keys && keys->isVisible()) << OnScreen().toStdString();
        TypeOn(*keys->Keys(), "Ann Lee");
        Tap(testsupport::Child<platform::TButton>(duty, "btnSave"));
    });
    answers.Then(writtenBack, [&](QWidget& box) {
        EXPECT_EQ(QApplication::activeModalWidget(), &box) << OnScreen().toStdString();
        EXPECT_TRUE(box.isActiveWindow()) << OnScreen().toStdString();
        QAbstractButton* ok = nullptr;
        for (QAbstractButton* b : box.findChildren<QAbstractButton*>())
            if (b->isVisible() && b->text().remove('&') == "OK")
                ok = b;
        ASSERT_NE(ok, nullptr) << OnScreen().toStdString();
        QPointer<QWidget> shown(&box);
        Tap(*ok);
        EXPECT_TRUE(WaitFor("the box closed by its OK", [&] { return !shown || !shown->isVisible(); }));
    });
    form->Show();
    ASSERT_TRUE(answers.Done()) << OnScreen().toStdString();
    EXPECT_FALSE(toldUnderTheDutyForm) << "the written-back results were told under the duty form";
    EXPECT_EQ(db->value("SELECT rcsPosition FROM tblracescoresheet WHERE rcsEventName = 'Sunday Series' AND rcsRaceNumber = 1"
                        " AND rcsHelmName = '" + boat[3] + "'"),
              "1");
}
