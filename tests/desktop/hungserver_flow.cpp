// A database server that hangs and comes back, on the screen, by taps only: the results window of a
// running race is open, with the race's database queue running, when the server stops answering.
// Refresh, tapped meanwhile, fails and the line says the server was lost; once the server answers
// again the line goes by itself within a few seconds (no tap, no race message). Throughout, every
// button of the bottom bar stays where it was, at its full size. The hang is the test's own relay
// in front of the test server, so no other suite waits on it.
#include "tests/desktop/boxfixture.h"
#include "tests/support/dbsupport.h"
#include "tests/support/hangingproxy.h"
#include "tests/support/pictures.h"

#include "platform/ui/buttons.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMap>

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
