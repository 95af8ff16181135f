// A control box lost in the middle of a race (its terminal gone) and brought back: the state is
// shown red once, the configured device is reopened on the same path or on a new one from the
// [CommPort] mapping, the state turns green and the next command reaches the new box. And one
// owner per device.
#include "tests/support/kestrel/controlboxfixture.h"
#include "tools/controlbox/controlboxstandin.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

using cbtest::pumpUntil;
using controlbox::ControlBoxStandIn;

namespace {

struct Mapping final : BoxSettingsPort {
    QStringList lines;
    std::optional<QStringList> CommPortLines() override { return lines; }
};

// The box module on the port `map` names, opened, its commands queued and its log in `log`; null
// (with the test failed) when the port does not open.
std::unique_ptr<TDM3> OpenedBox(Mapping& map, cbtest::LogRecorder& log)
{
    auto dm3 = std::make_unique<TDM3>(nullptr, cbtest::commandFile());
    dm3->setLog(log.fn());
    dm3->setPause(TPause::None());
    dm3->SetSettingsPort(&map);
    if (!dm3->InitSerialPort(map.lines)) {
        ADD_FAILURE() << "the port's settings were refused";
        return nullptr;
    }
    if (!dm3->VaComm1.open()) {
        ADD_FAILURE() << dm3->VaComm1.errorString().toStdString();
        return nullptr;
    }
    dm3->BoxCommsOK = true;
    dm3->QueuedWrites = true;
    return dm3;
}

} // namespace

TEST(BoxLoss, ALostBoxIsShownReopenedOnItsDeviceAndGetsTheNextCommand)
{
    struct Case {
        const char* name;
        bool samePath;   // the mapping names a link that is pointed at the new terminal
    };
    for (const Case c : {Case{"same path", true}, Case{"new device in the mapping", false}}) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString link = dir.filePath("lbx");
        auto box1 = std::make_unique<ControlBoxStandIn>();
        ASSERT_TRUE(box1->isValid()) << box1->errorString().toStdString();
        box1->start();
        ASSERT_TRUE(QFile::link(box1->devicePath(), link));

        Mapping map;
        map.lines = {"PortNum=1", "COM1=" + (c.samePath ? link : box1->devicePath())};
        cbtest::LogRecorder log;
        const std::unique_ptr<TDM3> opened = OpenedBox(map, log);
        ASSERT_TRUE(opened);
        TDM3& dm3 = *opened;
        std::vector<std::pair<bool, QString>> states;
        QObject::connect(&dm3, &TDM3::boxStateChanged, [&](bool ok, const QString& t) { states.emplace_back(ok, t); });

        const QByteArray b1 = dm3.LbxCommand("B1", true).toLatin1();
        ASSERT_TRUE(dm3.SendLBXLampCmd("B1", true));
        ASSERT_TRUE(pumpUntil([&] { return box1->rawReceived().contains(b1); }));

        box1.reset();   // the box is gone in the middle of the sequence
        ASSERT_TRUE(pumpUntil([&] { return !states.empty(); })) << log.dump().toStdString();
        EXPECT_EQ(states.back(), std::make_pair(false, TDM3::BoxNotAnsweringText()));
        EXPECT_EQ(TDM3::BoxNotAnsweringText(), QString::fromUtf8("Control box not answering \u2014 lamps and horns may not be working"));
        EXPECT_TRUE(dm3.BoxFault);
        EXPECT_FALSE(dm3.SendLBXLampCmd("B2", true)) << "a command to a lost box fails, and says so";
        EXPECT_TRUE(dm3.ReopenTimer.Enabled());
        dm3.ReopenTimerTimer();   // nothing there yet
        EXPECT_TRUE(dm3.BoxFault);
        EXPECT_EQ(states.size(), 1u) << "shown once, not once per command";

        auto box2 = std::make_unique<ControlBoxStandIn>();
        ASSERT_TRUE(box2->isValid());
        box2->start();
        if (c.samePath) {
            QFile::remove(link);
            ASSERT_TRUE(QFile::link(box2->devicePath(), link));
        } else {
            map.lines[1] = "COM1=" + box2->devicePath();
        }
        dm3.ReopenTimerTimer();
        ASSERT_TRUE(pumpUntil([&] { return !dm3.BoxFault; })) << log.dump().toStdString();
        EXPECT_EQ(states.back(), std::make_pair(true, QStringLiteral("Control box OK")));
        EXPECT_FALSE(dm3.ReopenTimer.Enabled());

        const QByteArray b3 = dm3.LbxCommand("B3", true).toLatin1();
        EXPECT_TRUE(dm3.SendLBXLampCmd("B3", true));
        EXPECT_TRUE(pumpUntil([&] { return box2->rawReceived().contains(b3); }));
    }
}

TEST(BoxLoss, AChecksumReplyTurnsTheStateRedUntilTheBoxAnswersAgain)
{
    cbtest::FakeSerialPort* port = nullptr;
    auto owned = std::make_unique<cbtest::FakeSerialPort>();
    port = owned.get();
    port->openable = {1};
    port->boxPort = 1;
    port->box = cbtest::FakeSerialPort::Box::Checksum;
    TDM3 dm3(std::move(owned), cbtest::commandFile());
    dm3.setPause(TPause::None());
    cbtest::LogRecorder log;
    dm3.setLog(log.fn());
    dm3.VaComm1.setPortNum(1);
    ASSERT_TRUE(dm3.VaComm1.open());
    dm3.BoxCommsOK = true;
    std::vector<bool> states;
    QObject::connect(&dm3, &TDM3::boxStateChanged, [&](bool ok, const QString&) { states.push_back(ok); });
    dm3.SendLBXLampCmd("B1", true);
    ASSERT_TRUE(pumpUntil([&] { return !states.empty(); })) << log.dump().toStdString();
    EXPECT_EQ(states, std::vector<bool>{false});
    port->box = cbtest::FakeSerialPort::Box::Answers;
    dm3.SendLBXLampCmd("B1", false);
    ASSERT_TRUE(pumpUntil([&] { return states.size() == 2; })) << log.dump().toStdString();
    EXPECT_EQ(states, (std::vector<bool>{false, true}));
}

TEST(SerialPortOwner, ADeviceHasOneOwner)
{
    ControlBoxStandIn box;
    ASSERT_TRUE(box.isValid());
    platform::SerialPort first, second;
    for (platform::SerialPort* p : {&first, &second}) {
        p->setPortNum(1);
        p->setDevicePath(1, box.devicePath());
    }
    ASSERT_TRUE(first.open()) << first.errorString().toStdString();
    EXPECT_FALSE(second.open());
    EXPECT_TRUE(second.errorString().contains("is in use by another program")) << second.errorString().toStdString();
    first.close();
    EXPECT_TRUE(second.open()) << second.errorString().toStdString();
}

TEST(BoxLoss, ABoxThatStopsAnsweringIsFoundAndGetsItsLampsBackButNoLateSound)
{
    // A box that takes commands but answers none (a cable pulled on a real port): the reply watch
    // finds it at its second look, the state turns red, and when it answers again the lamps are
    // set back to what the race last asked, while a horn that was due meanwhile is not sounded late.
    ControlBoxStandIn box;
    ASSERT_TRUE(box.isValid()) << box.errorString().toStdString();
    box.start();
    Mapping map;
    map.lines = {"PortNum=1", "COM1=" + box.devicePath()};
    cbtest::LogRecorder log;
    const std::unique_ptr<TDM3> opened = OpenedBox(map, log);
    ASSERT_TRUE(opened);
    TDM3& dm3 = *opened;
    std::vector<bool> states;
    QObject::connect(&dm3, &TDM3::boxStateChanged, [&](bool ok, const QString&) { states.push_back(ok); });

    // An answering box: the watch finds nothing to wait for.
    ASSERT_TRUE(dm3.SendLBXLampCmd("B1", true));
    ASSERT_TRUE(pumpUntil([&] { return dm3.UnansweredCommands() == 0; })) << log.dump().toStdString();
    dm3.ReplyWatchTimerTimer();
    dm3.ReplyWatchTimerTimer();
    EXPECT_FALSE(dm3.BoxFault);

    box.setSilent(true);
    const QByteArray c1On = dm3.LbxCommand("C1", true).toLatin1();
    ASSERT_TRUE(dm3.SendLBXLampCmd("C1", true));
    ASSERT_TRUE(pumpUntil([&] { return box.rawReceived().contains(c1On); }));
    dm3.ReplyWatchTimerTimer();
    EXPECT_FALSE(dm3.BoxFault) << "one look is not yet silence";
    dm3.ReplyWatchTimerTimer();
    EXPECT_TRUE(dm3.BoxFault);
    EXPECT_EQ(states, std::vector<bool>{false});
    // Meanwhile the race goes on: B1 off, a horn, C2 on.
    dm3.SendLBXLampCmd("B1", false);
    dm3.SendLBXLampCmd("Klaxon", true);
    dm3.SendLBXLampCmd("C2", true);

    box.setSilent(false);
    box.clearReceived();
    dm3.ReopenTimerTimer();
    ASSERT_TRUE(pumpUntil([&] { return !dm3.BoxFault; })) << log.dump().toStdString();
    EXPECT_EQ(states, (std::vector<bool>{false, true}));
    for (const auto& [name, on] : {std::pair{"B1", false}, std::pair{"C1", true}, std::pair{"C2", true}}) {
        const QByteArray cmd = dm3.LbxCommand(name, on).toLatin1();
        EXPECT_TRUE(pumpUntil([&] { return box.rawReceived().contains(cmd); })) << name << " not set again";
    }
    EXPECT_FALSE(box.rawReceived().contains(dm3.LbxCommand("Klaxon", true).toLatin1())) << "a late horn";
}

TEST(BoxShutDown, TheAllOffReachesTheBoxBeforeThePortClosesAndNothingReopensIt)
{
    // The lamps of a race are on when the program closes: the all-off is the last command the
    // box records, its answer has come when the port closes, and a fault met from then on (the
    // box's terminal gone) is only logged: no red band, no reopening.
    QTemporaryDir dir;
    const QString record = dir.filePath("box.record");
    ControlBoxStandIn box;
    ASSERT_TRUE(box.isValid()) << box.errorString().toStdString();
    ASSERT_TRUE(box.setRecordFile(record));
    box.start();
    Mapping map;
    map.lines = {"PortNum=1", "COM1=" + box.devicePath()};
    cbtest::LogRecorder log;
    const std::unique_ptr<TDM3> opened = OpenedBox(map, log);
    ASSERT_TRUE(opened);
    TDM3& dm3 = *opened;
    std::vector<bool> states;
    QObject::connect(&dm3, &TDM3::boxStateChanged, [&](bool ok, const QString&) { states.push_back(ok); });
    for (const char* lamp : {"B1", "B2"})
        ASSERT_TRUE(dm3.SendLBXLampCmd(lamp, true));

    dm3.BeginShutDown();
    EXPECT_TRUE(dm3.SwitchOffAndClose()) << log.dump().toStdString();
    EXPECT_FALSE(dm3.VaComm1.isOpen());
    EXPECT_EQ(dm3.UnansweredCommands(), 0);
    box.stop();
    QFile file(record);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().trimmed().split('\n');
    EXPECT_TRUE(lines.last().endsWith(dm3.HWResetCmd.toLatin1().trimmed())) << lines.last().toStdString();

    dm3.SetBoxFault(QStringLiteral("device gone"));
    dm3.ReplyWatchTimerTimer();
    EXPECT_FALSE(dm3.ReopenTimer.Enabled());
    EXPECT_FALSE(dm3.ReplyWatchTimer.Enabled());
    EXPECT_FALSE(dm3.VaComm1.isOpen());
    EXPECT_TRUE(states.empty());
    EXPECT_TRUE(dm3.SwitchOffAndClose()) << "a second call does nothing";
}
