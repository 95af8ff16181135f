// Entry of the test programs of a core library: no widgets, so a QGuiApplication (offscreen under
// scripts/test) and GoogleTest. A core shows nothing; what its log has for the user is only written
// unless a test records it.
#include <QGuiApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
