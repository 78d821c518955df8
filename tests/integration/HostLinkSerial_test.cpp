#include "comments/CommentTable.h"
#include "core/Errors.h"
#include "monitor/MonitorCycle.h"
#include "plc/HostLinkPlc.h"
#include "support/PlcSimulatorProcess.h"
#include "support/SocatPty.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QSerialPort>
#include <QThread>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace orvanel {
namespace {

using test::PlcSimulatorProcess;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr std::int32_t kBaud = 115200;

template <class Call> std::string plcErrorOf(Call &&call)
{
    try {
        call();
    } catch (const PlcError &error) {
        return error.message().toStdString();
    }
    ADD_FAILURE() << "no PlcError";
    return {};
}

SerialLine serialLine(const QString &device)
{
    SerialLine line;
    line.device = device;
    line.baud = kBaud;
    return line;
}

struct SilentView : MonitorView {
    QString headText() const override { return QStringLiteral("0000"); }
    void showLastChange(const QString &, Edge) override { }
    void showLastChangeComment(const QString &) override { }
    void clearLastChange() override { }
    void setMonitorCell(int, int, const QString &) override { }
    void setRowLabel(int, const QString &) override { }
    void toggleHeartbeat() override { }
};

// The host link over a real pseudo-terminal pair: the program's end is the PLC link's
// device, orvanel-plcsim --serial serves the other.
class HostLinkSerialTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(pty.started()); }

    std::int32_t word(const char *firstRelay) { return plc.ReadDevice(ChannelWordDevice, firstRelay); }

    test::SocatPty pty;
    PlcSimulatorProcess simulator { { "--serial", pty.remoteEnd(), "--baud", QString::number(kBaud) } };
    HostLinkPlc plc { serialLine(pty.programEnd()) };
};

TEST_F(HostLinkSerialTest, StartsTheSessionReadsACycleInvertsAndEndsTheSession)
{
    plc.setPLC(0x020D);
    plc.Connect();
    ASSERT_TRUE(plc.Active());
    EXPECT_EQ(plc.serialDevice(), pty.programEnd());
    EXPECT_THAT(simulator.received(), ElementsAre("CR", "?K"));

    simulator.command("word 0 0x00FF");
    simulator.command("word 900 0x8001");
    CommentTable comments;
    MonitorCycle cycle(plc, comments);
    SilentView view;
    EXPECT_TRUE(cycle.run(view));
    EXPECT_EQ(cycle.state().GB_ReadWords[0], 0x00FF);
    EXPECT_EQ(cycle.state().GB_ReadWords[9], 0x8001);
    EXPECT_THAT(simulator.received(),
        ElementsAre("RD R0000.U", "RD R0100.U", "RD R0200.U", "RD R0300.U", "RD R0400.U", "RD R0500.U",
            "RD R0600.U", "RD R0700.U", "RD R0800.U", "RD R0900.U"));

    const std::int32_t before = plc.ReadDevice(RelayDevice, "500");
    plc.WriteDevice(RelayDevice, "500", 1 - before);
    EXPECT_EQ(plc.ReadDevice(RelayDevice, "500"), 1);
    EXPECT_EQ(simulator.command("get 500"), "ok 1");

    simulator.received();
    plc.Disconnect();
    EXPECT_FALSE(plc.Active());
    EXPECT_THAT(simulator.received(), ElementsAre("CQ"));
}

// A PLC answers nothing but "CR" before its session; "CQ" ends it.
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
}

TEST_F(HostLinkSerialTest, AVanishedDeviceFailsOnceAndOpenConnectsAgain)
{
    plc.Connect();
    pty.stop();
    EXPECT_THAT(plcErrorOf([&] { word("1000"); }),
        HasSubstr(QStringLiteral("PLC %1 が使えなくなりました").arg(pty.programEnd()).toStdString()));
    EXPECT_FALSE(plc.Active());
    EXPECT_THAT(plcErrorOf([&] { word("1000"); }), HasSubstr("接続されていません"));
    EXPECT_THAT(plcErrorOf([&] { plc.Connect(); }), HasSubstr("に接続できません: デバイスがありません"));

    pty.restart(); // the adapter plugged in again
    ASSERT_TRUE(pty.started());
    simulator.awaitLine(QStringLiteral("serving ")); // the simulator finds its end again
    simulator.command("set 1000 1");
    plc.Connect();
    EXPECT_TRUE(plc.Active());
    EXPECT_EQ(word("1000"), 1);
}

TEST_F(HostLinkSerialTest, ASilentPlcTimesOutWithinTheReplyTime)
{
    plc.Connect();
    simulator.command("silent on");
    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_THAT(plcErrorOf([&] { word("1000"); }), HasSubstr("から 1 秒以内に応答がありません (RD R1000.U)"));
    EXPECT_LT(elapsed.elapsed(), 3000); // bounded, not a hang
    EXPECT_FALSE(plc.Active());
    EXPECT_THAT(plcErrorOf([&] { plc.Connect(); }), HasSubstr("応答がありません (CR)"));

    simulator.command("silent off");
    plc.Connect();
    EXPECT_EQ(word("1000"), 0);
}

TEST_F(HostLinkSerialTest, StrayLinesOnTheLineNeverPassForALaterAnswer)
{
    plc.Connect();
    for (int slot = 0; slot < 10; ++slot)
        simulator.command(QStringLiteral("word %1 %2").arg(slot * 100).arg(slot + 1));
    simulator.command("stray 20");
    for (int slot = 0; slot < 10; ++slot) {
        QThread::msleep(60); // the copy of the previous reply arrives meanwhile
        EXPECT_EQ(plc.ReadDevice(ChannelWordDevice, QString::number(slot * 100)), slot + 1)
            << "slot " << slot;
    }
}

} // namespace
} // namespace orvanel
