/*
 * Pins down the simulated PLC: relays that are written or set read back singly and packed into
 * channel words, and failures come on demand. Each test connects before it expects an access to
 * succeed, because reading without a link throws PlcError. A forced relay keeps its value against
 * writeDevice, and in demo mode the clock passed to the constructor decides the demo relays.
 */
#include "core/Errors.h"
#include "plc/SimulatedPlc.h"

#include <gtest/gtest.h>

namespace orvanel {
namespace {

RelayAddress relay(QStringView text)
{
    return RelayAddress::fromText(text);
}

TEST(SimulatedPlc, AnswersRelaysAndChannelWordsAsWritten)
{
    SimulatedPlc plc;
    plc.connect();
    plc.writeDevice(DeviceKind::Relay, relay(u"1002"), 1);
    plc.writeDevice(DeviceKind::Relay, relay(u"1003"), 1);
    plc.setRelay(1015, 1);
    EXPECT_EQ(plc.readDevice(DeviceKind::Relay, relay(u"1002")), 1);
    // The last two digits of a relay are its bit in the channel word: 1002, 1003 and 1015 give
    // 0x0004 + 0x0008 + 0x8000 = 0x800C.
    EXPECT_EQ(plc.readDevice(DeviceKind::ChannelWord, relay(u"1000")), 0x800C);
    EXPECT_EQ(plc.readDevice(DeviceKind::ChannelWord, relay(u"01000")), 0x800C);
    plc.setRelay(999999999, 1);
    EXPECT_EQ(plc.readDevice(DeviceKind::Relay, relay(u"999999999")), 1);
}

TEST(SimulatedPlc, ForcedRelaysIgnoreWrites)
{
    SimulatedPlc plc;
    plc.connect();
    plc.force(500, 0);
    plc.writeDevice(DeviceKind::Relay, relay(u"500"), 1);
    EXPECT_EQ(plc.readDevice(DeviceKind::Relay, relay(u"500")), 0);
}

TEST(SimulatedPlc, WritesRelaysOnly)
{
    SimulatedPlc plc;
    plc.connect();
    EXPECT_THROW(plc.writeDevice(DeviceKind::ChannelWord, relay(u"1000"), 1), PlcError);
}

TEST(SimulatedPlc, FailsOnRequest)
{
    SimulatedPlc plc;
    EXPECT_THROW(plc.readDevice(DeviceKind::Relay, relay(u"0")), PlcError) << "no link";
    plc.connect();
    // One request fails one read: the next read passes, the second throws, and the third passes
    // again over the same link.
    plc.failReadNumber(2);
    EXPECT_NO_THROW(plc.readDevice(DeviceKind::Relay, relay(u"0")));
    EXPECT_THROW(plc.readDevice(DeviceKind::Relay, relay(u"0")), PlcError);
    EXPECT_NO_THROW(plc.readDevice(DeviceKind::Relay, relay(u"0")));
    plc.dropLink();
    EXPECT_FALSE(plc.isActive());
    EXPECT_THROW(plc.writeDevice(DeviceKind::Relay, relay(u"0"), 1), PlcError);
    plc.setConnectOutcome(SimulatedPlc::ConnectOutcome::Throws);
    EXPECT_THROW(plc.connect(), PlcError);
}

TEST(SimulatedPlc, DemoRunsALightAndBlinksOnItsClock)
{
    std::int64_t now = 0;
    // The clock captures now by reference, so assigning now moves the demo without waiting.
    SimulatedPlc plc(true, [&] { return now; });
    plc.connect();
    EXPECT_EQ(plc.readDevice(DeviceKind::ChannelWord, relay(u"0000")), 0x0001);
    EXPECT_EQ(plc.readDevice(DeviceKind::Relay, relay(u"100")), 1);
    now = 3000;
    // From 0x0001 to 0x0008 the light has moved from relay 0 to relay 3.
    EXPECT_EQ(plc.readDevice(DeviceKind::ChannelWord, relay(u"0000")), 0x0008);
    EXPECT_EQ(plc.readDevice(DeviceKind::Relay, relay(u"100")), 0);
    plc.writeDevice(DeviceKind::Relay, relay(u"3"), 0);
    EXPECT_EQ(plc.readDevice(DeviceKind::Relay, relay(u"3")), 1) << "the demo relays are the PLC program's";
    // Outside the demo relays, demo mode still keeps what is written.
    plc.writeDevice(DeviceKind::Relay, relay(u"500"), 1);
    EXPECT_EQ(plc.readDevice(DeviceKind::Relay, relay(u"500")), 1);
}

} // namespace
} // namespace orvanel
