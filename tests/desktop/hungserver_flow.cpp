// A database server that hangs and comes back, on the screen, by taps only: the results window of a
// running race is open, with the race's database queue running, when the server stops answering.
// Refresh, tapped meanwhile, fails and the line says the server was lost; once the server answers
// again the line goes by itself within a few seconds (no tap, no race message). Throughout, every
// button of the bottom bar stays where it was, at its full size. A sail number and Finish tapped by
// the real pointer while the server hangs record the finish at the tap, kept in the journal until
// the server has it, and no box opens to take the taps that follow. The hang is the test's own relay
// in front of the test server, so no other suite waits on it.
#include "tests/desktop/boxfixture.h"
#include "tests/desktop/pointer.h"
#include "tests/support/dbsupport.h"
#include "tests/support/hangingproxy.h"
#include "tests/support/pictures.h"

#include "platform/ui/buttons.h"
#include "platform/ui/keypad.h"
#include "results/core/resultsjournal.h"
#include "shared/dbsession.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMap>
#include <QTimer>

#include <functional>
#include <vector>

using namespace desktop;

namespace {

class HungServerOnTheScreen : public BoxOnTheScreenFixture {
protected:
    void SetUp() override
    {
        BoxOnTheScreenFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        proxy = std::make_unique<testsupport::HangingProxy>(db->server().host, db->server().port);
        ASSERT_TRUE(proxy->listening());
        testsupport::ReopenThroughRelay({&dm1->DBConnections.DB1, &dm1->DBConnections.DB2}, *db, proxy->port());
        startUpSetup();
        raceOneStarted();
        dm1->DBConnections.RaceWork.SetRetryMs(200);
        dm1->DBConnections.StartRaceWork();
        results->show();
        ASSERT_TRUE(WaitUntil([this] { return results->isActiveWindow() && results->Model()->RowCount() > 0; }))
            << OnScreen().toStdString();
    }
    void TearDown() override
    {
        if (proxy)
            proxy->resume();
        if (results)
            results->hide();
        BoxOnTheScreenFixture::TearDown();
        proxy.reset();
    }

    // Where each shown button of the bottom bar is in the window, and its size.
    QMap<QString, QRect> bottomButtons() const
    {
        QMap<QString, QRect> at;
        for (QAbstractButton* b : ui().Panel("PnlBottom").findChildren<QAbstractButton*>())
            if (b->isVisible())
                at.insert(b->objectName(), QRect(b->mapTo(results.get(), QPoint(0, 0)), b->size()));
        return at;
    }

    std::unique_ptr<testsupport::HangingProxy> proxy;
    TouchOnly touchOnly;
};

} // namespace

TEST_F(HungServerOnTheScreen, TheLostServerLineGoesWhenItAnswersAndNoBottomButtonMoves)
{
    const QMap<QString, QRect> before = bottomButtons();
    ASSERT_TRUE(before.contains("btnHelp") && before.contains("btnFinishRace")) << before.keys().join(" ").toStdString();
    for (auto it = before.begin(); it != before.end(); ++it)
        EXPECT_GE(it.value().height(), platform::MinTouchHeight) << it.key().toStdString();
    QStringList moved;
    auto stayed = [&] {
        if (!moved.isEmpty())
            return false;   // said once, as first seen
        const QMap<QString, QRect> now = bottomButtons();
        for (auto it = before.begin(); it != before.end(); ++it)
            if (now.value(it.key()) != it.value())
                moved << it.key() + QStringLiteral(" at %1,%2 %3x%4").arg(now.value(it.key()).x()).arg(now.value(it.key()).y())
                                         .arg(now.value(it.key()).width()).arg(now.value(it.key()).height());
        return moved.isEmpty();
    };
    QLabel& line = ui().Label("lblErrors");

    proxy->hang();
    Tap(ui().Button("btnResults_Refresh"));
    ASSERT_TRUE(WaitUntil([&] { return stayed() && line.isVisible() && line.text().startsWith("Lost connection"); }))
        << "the line: " << line.text().toStdString() << "; moved: " << moved.join(", ").toStdString();
    testsupport::KeepPicture(*results, "results-server-lost");

    proxy->resume();
    ASSERT_TRUE(WaitUntil([&] { return !stayed() || !line.isVisible(); }))
        << "the line stayed: " << line.text().toStdString();
    EXPECT_TRUE(moved.isEmpty()) << moved.join(", ").toStdString();
}

TEST_F(HungServerOnTheScreen, ASailNumberAndFinishTappedWhileTheServerHangsRecordTheFinishAtTheTap)
{
    // The race clock runs, every flight ten minutes under way.
    timerRuns = true;
    for (int f = 1; f <= 6; ++f)
        dm1->RaceClock.FlightElapsed[std::size_t(f)].fSecs = 600;
    const QString sail = QStringLiteral("208703");
    int boat = -1;
    int sharing = 0;   // sails with its first three digits: the search picks among them at the third
    for (int r = 0; r < results->Model()->RowCount(); ++r) {
        const QString s = results->Model()->Cell(results::cSailNumber, r);
        boat = s == sail ? r : boat;
        sharing += s.contains(sail.left(3)) ? 1 : 0;
    }
    ASSERT_GE(boat, 0) << "no sail " << sail.toStdString() << " in the race";
    ASSERT_GE(sharing, 2);
    const QString helm = results->Model()->Cell(results::cHelmName, boat);

    // The keys' places on the screen, found before the hang; the taps come through the X server
    // one after another, as a finger makes them, while the program does what the first ones ask.
    platform::TTouchKeypad& pad = ui().Keypad();
    auto keyAt = [&pad](int code) {
        for (int i = 0; i < pad.KeyCount(); ++i)
            if (pad.KeyCode(i) == code)
                return pad.Key(i)->mapToGlobal(pad.Key(i)->rect().center());
        ADD_FAILURE() << "no key " << code << " on the keypad";
        return QPoint();
    };
    ASSERT_TRUE(ui().SailSeek().text().isEmpty());
    std::vector<QPoint> taps;
    for (QChar c : sail)
        taps.push_back(keyAt(c.unicode()));
    taps.push_back(keyAt(vk::Finish));
    RealPointer pointer;
    ASSERT_TRUE(pointer.Ready()) << pointer.WhyNot().toStdString();

    // A finger's pace: each step of the finger in a turn of the event loop of its own.
    std::vector<std::function<void()>> steps;
    for (const QPoint& at : taps) {
        steps.push_back([&pointer, at] { pointer.MoveTo(at); });
        steps.push_back([&pointer] { pointer.Press(); });
        steps.push_back([&pointer] { pointer.Release(); });
    }
    std::size_t next = 0;
    QTimer finger;
    QObject::connect(&finger, &QTimer::timeout, [&] {
        if (next < steps.size())
            steps[next++]();
    });
    proxy->hang();
    finger.start(30);
    const QString notTaken = TDBSession::TapNotTakenText();
    auto strip = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "noticeStrip" && w->isVisible())
                return w->property("text").toString();
        return QString();
    };
    auto finished = [&] { return results->Model()->Cell(results::cPosition, boat) == "1"; };
    ASSERT_TRUE(WaitFor("the finish of sail " + sail + " recorded, or its tap told as not taken",
                        [&] { return next == steps.size() && (finished() || strip().contains(notTaken)); }));
    ASSERT_TRUE(finished()) << "the Finish tap was not taken: " << strip().toStdString();
    EXPECT_EQ(results->Model()->Cell(results::cSailNumber, results->SelectedRow()), sail);
    EXPECT_EQ(results->Model()->Row(boat).elapsed.value_or(0), 600) << "the finish was not timed at the tap";
    bool journalled = false;
    for (const results::TResultsJournal::Entry& e : results->Session().Journal().Unwritten())
        journalled = journalled || e.key.contains(helm, Qt::CaseInsensitive);
    EXPECT_TRUE(journalled) << "the unwritten finish is not in the journal";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << OnScreen().toStdString();

    // Once the server answers, the finish reaches the score sheet.
    proxy->resume();
    EXPECT_TRUE(WaitFor("the finish in the score sheet", [&] {
        return db->value("SELECT IFNULL(rcsPosition, 'NULL') FROM tblracescoresheet WHERE rcsEventName = 'Sunday Series'"
                         " AND rcsRaceNumber = 1 AND rcsSailNumber = '" + sail + "'") == "1";
    }));
}
