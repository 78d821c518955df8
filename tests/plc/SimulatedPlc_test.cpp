#include "core/Errors.h"
#include "plc/SimulatedPlc.h"

#include <gtest/gtest.h>

namespace orvanel {
namespace {

TEST(SimulatedPlc, AnswersRelaysAndChannelWordsAsWritten)
{
    SimulatedPlc plc;
    plc.connect();
    plc.writeDevice(RelayDevice, "1002", 1);
    plc.writeDevice(RelayDevice, "1003", 1);
    plc.setRelay(1015, 1);
    EXPECT_EQ(plc.readDevice(RelayDevice, "1002"), 1);
    EXPECT_EQ(plc.readDevice(ChannelWordDevice, "1000"), 0x800C);
    EXPECT_EQ(plc.readDevice(ChannelWordDevice, "01000"), 0x800C);
    plc.setRelay(123456789012, 1);
    EXPECT_EQ(plc.readDevice(RelayDevice, "123456789012"), 1);
}

TEST(SimulatedPlc, ForcedRelaysIgnoreWrites)
{
    SimulatedPlc plc;
    plc.connect();
    plc.force(500, 0);
    plc.writeDevice(RelayDevice, "500", 1);
    EXPECT_EQ(plc.readDevice(RelayDevice, "500"), 0);
}

TEST(SimulatedPlc, RefusesWhatIsNotARelayNumber)
{
    SimulatedPlc plc;
    plc.connect();
    for (const char *text : { "", " 500", "R500", "500\r", "5 00", "-1", "$100", "x100", "0x100" })
        EXPECT_THROW(plc.readDevice(RelayDevice, text), PlcError) << text;
}

TEST(SimulatedPlc, FailsOnRequest)
{
    SimulatedPlc plc;
    EXPECT_THROW(plc.readDevice(RelayDevice, "0"), PlcError) << "no link";
    plc.connect();
    plc.failReadNumber(2);
    EXPECT_NO_THROW(plc.readDevice(RelayDevice, "0"));
    EXPECT_THROW(plc.readDevice(RelayDevice, "0"), PlcError);
    EXPECT_NO_THROW(plc.readDevice(RelayDevice, "0"));
    plc.dropLink();
    EXPECT_FALSE(plc.isActive());
    EXPECT_THROW(plc.writeDevice(RelayDevice, "0", 1), PlcError);
    plc.setConnectOutcome(SimulatedPlc::ConnectOutcome::Throws);
    EXPECT_THROW(plc.connect(), PlcError);
}

TEST(SimulatedPlc, DemoRunsALightAndBlinksOnItsClock)
{
    std::int64_t now = 0;
    SimulatedPlc plc(true, [&] { return now; });
    plc.connect();
    EXPECT_EQ(plc.readDevice(ChannelWordDevice, "0000"), 0x0001);
    EXPECT_EQ(plc.readDevice(RelayDevice, "100"), 1);
    now = 3000;
    EXPECT_EQ(plc.readDevice(ChannelWordDevice, "0000"), 0x0008);
    EXPECT_EQ(plc.readDevice(RelayDevice, "100"), 0);
    plc.writeDevice(RelayDevice, "3", 0);
    EXPECT_EQ(plc.readDevice(RelayDevice, "3"), 1) << "the demo relays are the PLC program's";
    plc.writeDevice(RelayDevice, "500", 1);
    EXPECT_EQ(plc.readDevice(RelayDevice, "500"), 1);
}

} // namespace
} // namespace orvanel
