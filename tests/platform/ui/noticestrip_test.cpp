// The notice strip over the window in front: the whole text readable however narrow the window,
// and taps going through it to the controls below.
#include "platform/ui/noticestrip.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QScreen>
#include <QFontMetrics>
#include <QLabel>
#include <QWidget>
#include <gtest/gtest.h>

TEST(NoticeStrip, ShowsItsWholeTextOverANarrowWindowAndLetsTapsThrough)
{
    QWidget front;
    front.setGeometry(100, 100, 320, 200);
    front.show();
    QApplication::setActiveWindow(&front);
    platform::TNoticeStrip strip;
    const QString text = "Waiting for the Database - the server is not answering\n"
                         "Your tap was not taken - please tap again when this notice has gone";
    strip.Show(text);
    ASSERT_TRUE(strip.Showing());
    QLabel* label = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "noticeStrip")
            label = qobject_cast<QLabel*>(w);
    ASSERT_NE(label, nullptr);
    EXPECT_GE(label->height(), label->heightForWidth(label->width()));
    EXPECT_GE(label->height(), platform::TNoticeStrip::kHeight);
    EXPECT_TRUE(label->windowFlags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_TRUE(label->testAttribute(Qt::WA_TransparentForMouseEvents));
    strip.Hide();
    EXPECT_FALSE(strip.Showing());
}

namespace {
QLabel* StripLabel()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "noticeStrip")
            return qobject_cast<QLabel*>(w);
    return nullptr;
}
} // namespace

// A box (a modal window) shown while the notice is up, or up when the notice comes, keeps every word
// readable: the notice stands beside it where the screen has room, and goes while it has none; once
// the box has closed the notice is back over the window in front.
TEST(NoticeStrip, NeverCoversABox)
{
    const QRect screen = QApplication::primaryScreen()->availableGeometry();
    const struct {
        const char* what;
        QRect box;           // the box's place on the screen
        bool boxFirst;       // the box is up before the notice comes
        bool stripShown;     // the notice has room beside it
    } cases[] = {
        {"a box opened under the notice", QRect(screen.left() + 60, screen.top() + 110, 300, 150), false, true},
        {"the notice coming over a box", QRect(screen.left() + 60, screen.top() + 110, 300, 150), true, true},
        {"a narrow box at the screen's right side", QRect(screen.right() - 200, screen.top() + 110, 200, 150), false, true},
        {"a box filling the screen", screen.adjusted(0, 20, 0, -20), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget front;
        front.setGeometry(screen.left() + 40, screen.top() + 100, 500, 300);
        front.show();
        QApplication::setActiveWindow(&front);
        QDialog box(&front);
        box.setWindowModality(Qt::ApplicationModal);
        box.setGeometry(c.box);
        platform::TNoticeStrip strip;
        if (c.boxFirst)
            box.show();
        strip.Show("Waiting for the Database - the server is not answering");
        if (!c.boxFirst)
            box.show();
        QCoreApplication::processEvents();   // the strip moves once the box has settled
        QLabel* label = StripLabel();
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->isVisible(), c.stripShown);
        if (label->isVisible()) {
            EXPECT_FALSE(label->geometry().intersects(box.frameGeometry())) << "the notice covers the box's text";
        }
        box.hide();
        QCoreApplication::processEvents();
        EXPECT_TRUE(strip.Showing()) << "the notice is back once the box has gone";
        EXPECT_EQ(label->geometry().top(), front.geometry().top());
        strip.Hide();
    }
}
