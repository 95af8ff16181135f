// Entry of every test program: a QApplication (offscreen under scripts/test) and GoogleTest.
#include "tests/support/scripteddialogs.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // No test may open a real dialog: anything not scripted is recorded and answered by the default.
    testsupport::ScriptedDialogs fallback;
    return RUN_ALL_TESTS();
}
