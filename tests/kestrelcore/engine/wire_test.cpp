// The start sequence on the wire: the engine drives the real TDM3 on a pseudo-terminal with the
// control-box stand-in at the other end. Second by second, the commands the stand-in receives are
// those of the golden timeline (whose recorder the same race runs beside it).
#include "tests/support/kestrel/enginerig.h"

#include "platform/serial/serialport.h"
#include "kestrelcore/dm3.h"
#include "tests/support/scripteddialogs.h"
#include "tools/controlbox/controlboxstandin.h"

#include <gtest/gtest.h>

TEST(OnTheWire, EverySignalReachesTheBoxInItsSecond)
{
    testsupport::ScriptedDialogs dialogs;
    controlbox::ControlBoxStandIn standIn;
    ASSERT_TRUE(standIn.isValid()) << qPrintable(standIn.errorString());
    TDM3 dm3{nullptr, testsupport::sourcePath("data/hardware_cmds.ini")};
    dm3.setPause(TPause::None());
    ASSERT_TRUE(dm3.InitSerialPort(QStringList{"PortNum=2", "COM2=" + standIn.devicePath()}));
    ASSERT_TRUE(dm3.VaComm1.open()) << qPrintable(dm3.VaComm1.errorString());
    dm3.BoxCommsOK = true;

    // The race on the wire: DM3 takes the lamps and the sounds.
    rig::Rig wired;
    TSounds sounds(wired.model, wired.settings, dm3);
    TRaceEngine engine(wired.model, wired.admin, wired.clock, dm3, sounds, wired.link, wired.day, wired.officer);
    kestrel::TOfficerBoxes boxes(engine);
    engine.WaitForClockSecond = [] {};
    // The same race with the recorder.
    rig::Rig recorded;

    ASSERT_EQ(engine.ASTBtnStartClick(), 1);
    ASSERT_EQ(recorded.start(), 1);
    standIn.service(50);
    standIn.clearReceived();
    int checkedCommands = 0;
    for (int t = 1; t <= 4 * 60; ++t) {
        wired.clockOfDay.advanceSecs(1);
        engine.RaceSecond();
        for (int i = 0; i < 4; ++i)
            sounds.NoiseTimerTimer();
        recorded.second();

        QStringList expected;
        const auto byTick = recorded.rec.byTick();
        if (byTick.count(t))
            for (const QString& e : byTick.at(t).split("; ")) {
                const QString name = e.section(' ', 0, 0);
                if (e.endsWith(" ON") || e.endsWith(" OFF"))
                    expected << dm3.LbxCommand(name, e.endsWith(" ON")).trimmed();
            }
        expected.removeAll(QString());   // channels without a command (C5, C6) send nothing
        QStringList wire;
        for (int tries = 0; standIn.commands().size() < expected.size() && tries < 20; ++tries)
            standIn.service(100);   // the bytes cross the pseudo-terminal
        standIn.service(0);         // and nothing more came
        for (const QByteArray& c : standIn.commands())
            wire << QString::fromLatin1(c).trimmed();
        standIn.clearReceived();
        EXPECT_EQ(wire, expected) << "second " << t;
        checkedCommands += int(expected.size());
    }
    EXPECT_GT(checkedCommands, 20);
}
