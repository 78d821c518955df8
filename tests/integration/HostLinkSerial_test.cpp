#include "core/Errors.h"
#include "core/IniFile.h"
#include "plc/HostLinkPlc.h"
#include "plc/PlcLink.h"
#include "support/PlcErrors.h"
#include "support/PlcSimulatorProcess.h"
#include "support/RecordingDialogs.h"
#include "support/SocatPty.h"
#include "support/TempFiles.h"
#include "support/TestWindow.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace orvanel {
namespace {

using test::plcErrorOf;
using test::PlcSimulatorProcess;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr std::int32_t kBaud = 115200;

SerialLine serialLine(const QString &device)
{
    SerialLine line;
    line.device = device;
    line.baud = kBaud;
    return line;
}

// The host link over a real pseudo-terminal pair: the program's end is the PLC link's
// device, orvanel-plcsim --serial serves the other.
class HostLinkSerialTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(pty.started()); }

    std::int32_t word(const char *firstRelay)
    {
        return plc.readDevice(
            DeviceKind::ChannelWord, RelayAddress::fromText(QString::fromLatin1(firstRelay)));
    }

    test::SocatPty pty;
    PlcSimulatorProcess simulator { { "--serial", pty.remoteEnd(), "--baud", QString::number(kBaud) } };
    HostLinkPlc plc { serialLine(pty.programEnd()) };
};

// The window as a user sets it up: the settings choose the serial link on a port name of
// [Ports], a model is picked, OPEN, a monitor cycle, the invert button, CLOSE.
TEST_F(HostLinkSerialTest, TheWindowStartsTheSessionReadsInvertsAndEndsTheSessionOnClose)
{
    QTemporaryDir folder;
    const QString settingsPath = folder.filePath(QStringLiteral("orvanel.ini"));
    test::writeBytes(settingsPath,
        QStringLiteral(
            "[PLC]\nLink=hostlink-serial\nDevice=COM7\nBaud=115200\n[Ports]\nCOM1=%1/no-such-port\n"
            "COM7=%2\n")
            .arg(folder.path(), pty.programEnd())
            .toUtf8());
    const std::unique_ptr<PlcAccess> windowPlc = createPlcAccess(IniFile(settingsPath));
    EXPECT_EQ(windowPlc->serialDevice(), pty.programEnd());
    test::RecordingDialogs dialogs;
    test::TestWindow form(*windowPlc, dialogs, settingsPath);
    simulator.command("word 0 0x00FF");
    simulator.command("word 900 0x8001");

    form.ui.portList->setCurrentIndex(-1); // COM7 is listed, but it is the PLC's: no remote unit
    form.ui.modelList->setCurrentIndex(0); // KV-7000: the simulator answers 55, a KV-7500
    form.ui.openButton->click();
    ASSERT_TRUE(windowPlc->isActive()) << dialogs.information.join(' ').toStdString();
    const QString heartbeat = form.ui.heartbeatMark->text();
    const QDeadlineTimer deadline(5000);
    while (form.ui.heartbeatMark->text() == heartbeat && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    form.ui.monitorTimer->stop();
    const std::vector<std::string> cycle = simulator.received();
    ASSERT_GE(cycle.size(), 4U);
    EXPECT_THAT(std::vector<std::string>(cycle.begin(), cycle.begin() + 4),
        ElementsAre("CR", "?K", "RDS R0000.H 1", "RDS R0000.H 10"));
    EXPECT_EQ(form.ui.lastRelayEdit->text(), "0915"); // the last of the edges the first cycle found
    EXPECT_EQ(form.ui.lastEdgeEdit->text(), "ON");

    form.ui.selectedRelayEdit->setText(QStringLiteral("0500"));
    form.ui.invertButton->click();
    EXPECT_EQ(simulator.command("get 500"), "ok 1");
    EXPECT_THAT(simulator.received(), ElementsAre("RD R500", "WR R500 1", "RD R500"));

    form.ui.closeButton->click(); // CLOSE
    EXPECT_FALSE(windowPlc->isActive());
    EXPECT_THAT(simulator.received(), ElementsAre("CQ"));
    EXPECT_TRUE(dialogs.information.isEmpty());
    EXPECT_EQ(dialogs.plain, QStringList { "ComPort Open Error" });
}

// A PLC answers nothing but "CR" before its session, with or without a station number;
// "CQ" ends it.
TEST_F(HostLinkSerialTest, TheSimulatorRefusesRequestsBeforeTheSessionStarts)
{
    QSerialPort peer(pty.programEnd());
    ASSERT_TRUE(peer.open(QIODevice::ReadWrite));
    const auto ask = [&](const QByteArray &request) {
        peer.write(request);
        peer.waitForBytesWritten(1000);
        QByteArray reply;
        const QDeadlineTimer deadline(3000);
        while (!reply.endsWith("\r\n") && peer.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
            reply += peer.readAll();
        return reply.toStdString();
    };
    EXPECT_EQ(ask("?K\r"), "E1\r\n");
    EXPECT_EQ(ask("RD R0.U\r"), "E1\r\n");
    EXPECT_EQ(ask("CR\r"), "CC\r\n");
    EXPECT_EQ(ask("?K\r"), "55\r\n");
    EXPECT_EQ(ask("RD R0.U\r"), "00000\r\n");
    EXPECT_EQ(ask("CQ\r"), "CF\r\n");
    EXPECT_EQ(ask("RD R0.U\r"), "E1\r\n");
    EXPECT_EQ(ask("CR 1A\r"), "E1\r\n");
    EXPECT_EQ(ask("CR 01\r"), "CC\r\n");
    EXPECT_EQ(ask("?K\r"), "55\r\n");
}

TEST_F(HostLinkSerialTest, AVanishedDeviceFailsOnceAndOpenConnectsAgain)
{
    plc.connect();
    pty.stop();
    EXPECT_THAT(plcErrorOf([&] { word("1000"); }),
        HasSubstr(QStringLiteral("PLC %1 が使えなくなりました").arg(pty.programEnd()).toStdString()));
    EXPECT_FALSE(plc.isActive());
    EXPECT_THAT(plcErrorOf([&] { word("1000"); }), HasSubstr("接続されていません"));
    EXPECT_THAT(plcErrorOf([&] { plc.connect(); }), HasSubstr("に接続できません: デバイスがありません"));

    pty.restart(); // the adapter plugged in again
    ASSERT_TRUE(pty.started());
    simulator.awaitLine(QStringLiteral("serving ")); // the simulator finds its end again
    simulator.command("set 1000 1");
    plc.connect();
    EXPECT_TRUE(plc.isActive());
    EXPECT_EQ(word("1000"), 1);
}

TEST_F(HostLinkSerialTest, ASilentPlcTimesOutWithinTheReplyTime)
{
    plc.connect();
    simulator.command("silent on");
    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_THAT(plcErrorOf([&] { word("1000"); }), HasSubstr("から 1 秒以内に応答がありません (RD R1000.U)"));
    EXPECT_LT(elapsed.elapsed(), 3000); // bounded, not a hang
    EXPECT_FALSE(plc.isActive());
    EXPECT_THAT(plcErrorOf([&] { plc.connect(); }), HasSubstr("応答がありません (CR)"));

    simulator.command("silent off");
    plc.connect();
    EXPECT_EQ(word("1000"), 0);
}

TEST_F(HostLinkSerialTest, StrayLinesOnTheLineNeverPassForALaterAnswer)
{
    plc.connect();
    for (int slot = 0; slot < 10; ++slot)
        simulator.command(QStringLiteral("word %1 %2").arg(slot * 100).arg(slot + 1));
    simulator.command("stray 20");
    int malformed = 0;
    for (int slot = 0; slot < 10; ++slot) {
        QThread::msleep(60); // the copy of the previous reply arrives meanwhile
        try {
            EXPECT_EQ(plc.readDevice(DeviceKind::ChannelWord, RelayAddress::fromNumber(slot * 100)), slot + 1)
                << "slot " << slot;
        } catch (const PlcError &error) { // the copy came with its reply
            EXPECT_THAT(error.message().toStdString(), HasSubstr("は不正です"));
            ++malformed;
        }
    }
    EXPECT_LT(malformed, 10);
}

} // namespace
} // namespace orvanel
