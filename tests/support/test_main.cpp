// Entry of every test program: a QApplication (offscreen under scripts/test) and GoogleTest.
#include "shared/log.h"
#include "shared/ui/lognotices.h"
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
    // The program's log shows what it has for the user as both programs have it shown.
    SetLogNoticeSink(ShowLogNotice);
    return RUN_ALL_TESTS();
}
