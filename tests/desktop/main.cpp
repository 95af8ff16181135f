// Entry of the real-display bench: an X server and a window manager of its own first, then the
// QApplication on Qt's xcb platform, with the real dialog service (nothing scripted).
#include "tests/desktop/bench.h"

#include <QApplication>
#include <cstdio>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    QString whyNot;
    const auto session = desktop::XSession::Start(whyNot);
    if (!session) {
        std::fprintf(stderr, "FAILED: the real-display bench cannot run: %s\n", qPrintable(whyNot));
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("RACEDAY_NONINTERACTIVE", "0");   // real boxes, answered by the flows
    int result = 0;
    {
        QApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        std::fprintf(stderr, "real-display bench on %s\n", qPrintable(session->Display()));
        result = RUN_ALL_TESTS();
    }
    return result;
}
