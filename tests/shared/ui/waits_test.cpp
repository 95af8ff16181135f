// The window's own pauses hold the user's taps by the rule of the server's waits, and the strip
// at the top says what became of them.
#include "platform/db/callrunner.h"
#include "platform/ui/noticestrip.h"
#include "shared/dbsession.h"
#include "shared/ui/waitingstrip.h"
#include "tests/support/twotaps.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class WindowPause : public ::testing::TestWithParam<bool> {};

// A pause of the window runs while a helm or the officer taps two buttons: nothing of it runs
// during the pause; afterwards the taps run in the order made, and nothing was said of the
// server. When the code that paused opens a box first, the taps are not handed to the box's screen:
// the strip says the tap was not taken. Both programs' rules: taps held during a server wait
// (Kestrel) or refused during one (Plover) are held during a pause.
TEST_P(WindowPause, ATapDuringAPauseComesAfterItAndNeverReachesABoxOpenedAfterIt)
{
    platform::ServerCallRunner runner;
    runner.SetRefuseInputWhileWaiting(GetParam());
    platform::TNoticeStrip strip;
    ShowWaitsOn(strip, runner, TDBSession::WaitingText());
    testsupport::TwoTaps taps;
    QStringList& done = taps.Done;
    auto tapBothDuringThePause = [&] {
        taps.TapBothAfter(0);
        runner.Pause(20);
    };

    tapBothDuringThePause();
    EXPECT_EQ(done, QStringList{});
    EXPECT_FALSE(strip.Showing()) << strip.Text().toStdString();
    QCoreApplication::processEvents();
    EXPECT_EQ(done, (QStringList{"first", "second"}));
    EXPECT_FALSE(strip.Showing()) << strip.Text().toStdString();

    done.clear();
    tapBothDuringThePause();
    QMessageBox box(QMessageBox::Question, "Box", "Sure?", QMessageBox::Yes | QMessageBox::No);
    QTimer::singleShot(0, &box, [&] { box.done(QMessageBox::No); });
    EXPECT_EQ(box.exec(), QMessageBox::No);
    QCoreApplication::processEvents();
    EXPECT_EQ(done, QStringList{});
    EXPECT_EQ(strip.Text(), TDBSession::TapNotTakenText());
}

INSTANTIATE_TEST_SUITE_P(HeldOrRefusedWhileTheServerWaits, WindowPause, ::testing::Bool());

} // namespace
