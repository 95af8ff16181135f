/*
 * Self-tests of the test helpers: a fresh database holds the schema, scripted dialogs hand out
 * queued answers in order and keep every text shown, and a fake clock drives platform::Now.
 */
#include "tests/support/fakeclock.h"
#include "tests/support/scripteddialogs.h"
#include "tests/support/tempfolder.h"
#include "tests/support/testdatabase.h"

#include <gtest/gtest.h>

using namespace testsupport;

TEST(Support, SchemaLoadsIntoAFreshDatabase)
{
    // Skips rather than fails when no private server is configured.
    REQUIRE_TEST_SERVER();
    TestDatabase db("selftest");
    db.exec("INSERT INTO pro_info (uiMsgID, uiMsgInfo) VALUES (1, 'x')");
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM pro_info"), "1");
}

TEST(Support, ScriptedDialogsAnswerInOrder)
{
    ScriptedDialogs d;
    d.answer(platform::mrNo);
    EXPECT_EQ(platform::MessageDlg("first", platform::DlgType::Confirmation, platform::mbYes | platform::mbNo), platform::mrNo);
    // Only one answer was queued, so the second dialog is expected to fall back to Yes.
    EXPECT_EQ(platform::MessageDlg("second", platform::DlgType::Confirmation, platform::mbYes | platform::mbNo), platform::mrYes);
    EXPECT_EQ(d.texts(), (QStringList{"first", "second"}));
}

TEST(Support, FakeClockIsTheClock)
{
    FakeClock c(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
    c.advanceSecs(10);
    EXPECT_EQ(platform::Now(), QDateTime(QDate(2026, 1, 2), QTime(3, 4, 15)));
}
