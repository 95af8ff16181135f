// The notice strip over the window in front: the whole text readable however narrow the window,
// and taps going through it to the controls below.
#include "platform/ui/noticestrip.h"

#include <QApplication>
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
