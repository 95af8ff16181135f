// What Kestrel installs on the application for its windows: the hints switched by the settings,
// and the exception handler that tells the connections when an entry edit refused its value.
#include "racecontrol/applicationhooks.h"

#include "kestrelcore/dbconnections.h"
#include "kestrelcore/settings.h"
#include "platform/ui/maskedit.h"
#include "shared/appdir.h"
#include "shared/log.h"
#include "tests/support/kestrel/dbfixture.h"
#include "tests/support/tempfolder.h"

#include <QCoreApplication>
#include <QEvent>
#include <gtest/gtest.h>

#include <stdexcept>

// ShowHint switches the application's hints: off by default, although the program starts with them on.
TEST(ApplicationHooks, ShowHintSwitchesTheApplicationsHints)
{
    testsupport::TempProgramFolder folder;
    TLog log{KestrelLogPolicy(), [&folder] { return folder.path(); }};
    auto apply = [&](const QString& text) {
        folder.write("KestrelUIconfig.ini", text);
        TKestrelSettings s(folder.file("KestrelUIconfig.ini"), &log);
        s.OnShowHint = &kestrel::ApplyShowHint;   // as the program makes its settings
        s.ApplyInstallSettings();
    };
    struct Recorder : QObject {
        int hints = 0;
        bool event(QEvent* e) override
        {
            if (e->type() == QEvent::ToolTip)
                ++hints;
            return QObject::event(e);
        }
    };
    const struct {
        const char* text;
        bool shown;
    } cases[] = {
        {"[Installation]\n", false},
        {"[Installation]\nShowHint=1\n", true},
        {"[Installation]\nShowHint=0\n", false},
        {"[Installation]\nShowHint=0\n", false},   // applied twice: still off
        {"[Installation]\nShowHint=5\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        apply(c.text);
        Recorder r;
        QEvent hint(QEvent::ToolTip);
        QCoreApplication::sendEvent(&r, &hint);
        EXPECT_EQ(r.hints, c.shown ? 1 : 0);
    }
}

// An entry edit's refusal reaches the officer with how to cancel, whether the edit raised its own
// error or another one; any other exception is only logged.
TEST(ApplicationHooks, AnEntryEditsRefusalIsToldWithHowToCancel)
{
    const QString hint = "(Hint: You can enter 00:00:00 to allow \"Cancel\")";
    platform::TMaskEdit edit;
    QObject other;
    const struct {
        const char* name;
        QObject* sender;
        bool editError;   // else a plain runtime error
        bool told;
        const char* logged;
    } cases[] = {
        {"the edit's own error", nullptr, true, true, "called class:EDBEditError"},
        {"another error from an edit", &edit, false, true, "called class:std::runtime_error"},
        {"another error elsewhere", &other, false, false, "NOT HANDLED"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dbtest::LogCapture log;
        TDBConnections db;
        QStringList told;
        QObject::connect(&db, &TDBConnections::problemFound, [&told](const QString& t) { told << t; });
        const std::runtime_error plain("Bad value");
        const platform::EDBEditError editError("Bad value");
        const std::exception& e = c.editError ? static_cast<const std::exception&>(editError) : plain;
        kestrel::HandleProgramException(db, c.sender, e);
        EXPECT_EQ(told, c.told ? QStringList{"Bad value" + hint} : QStringList{});
        EXPECT_TRUE(log.text().contains(c.logged)) << log.text().toStdString();
    }
}
