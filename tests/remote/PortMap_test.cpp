/*
 * Checks how COM numbers map to device paths, either by a default rule over the devices found or
 * by the [ports] section of the settings, and how the ports that can be opened become list entries
 * such as "COM3." and are read back to numbers.
 */
#include "core/IniFile.h"
#include "remote/PortMap.h"
#include "support/TempFiles.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace orvanel {
namespace {

TEST(PortMap, DefaultRuleNumbersUsbAdaptersFirstThenOnBoardPorts)
{
    // Suffixes sort as numbers, so ttyUSB2 comes before ttyUSB10. ttyAMA0 gets no number: seven
    // devices go in and port 7 is empty.
    const PortMap ports = PortMap::fromDevices({ "/dev/ttyS1", "/dev/ttyUSB10", "/dev/ttyS0", "/dev/ttyACM0",
        "/dev/ttyUSB2", "/dev/ttyAMA0", "/dev/ttyS10" });
    EXPECT_EQ(ports.devicePath(1), "/dev/ttyUSB2");
    EXPECT_EQ(ports.devicePath(2), "/dev/ttyUSB10");
    EXPECT_EQ(ports.devicePath(3), "/dev/ttyACM0");
    EXPECT_EQ(ports.devicePath(4), "/dev/ttyS0");
    EXPECT_EQ(ports.devicePath(5), "/dev/ttyS1");
    EXPECT_EQ(ports.devicePath(6), "/dev/ttyS10");
    EXPECT_EQ(ports.devicePath(7), "");
    EXPECT_EQ(ports.devicePath(0), "");
}

TEST(PortMap, SettingsSectionNamesTheOnlyPorts)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("orvanel.ini");
    // Spaces around the equals sign and a lower-case key are accepted.
    test::writeBytes(
        path, "[ports]\r\nCOM3 = /dev/serial/by-id/usb-adapter\r\ncom12=/tmp/pty\r\nCOM40=/tmp/ignored\r\n");
    const PortMap ports = PortMap::fromSettings(IniFile(path));
    EXPECT_EQ(ports.devicePath(3), "/dev/serial/by-id/usb-adapter");
    EXPECT_EQ(ports.devicePath(12), "/tmp/pty");
    EXPECT_EQ(ports.devicePath(1), "");
    EXPECT_EQ(ports.devicePath(40), "");
}

TEST(PortList, ListsOnlyPortsThatOpenNowInAscendingOrder)
{
    PortMap ports;
    ports.assign(0, "/dev/zero-port");
    ports.assign(12, "/dev/b");
    ports.assign(3, "/dev/a");
    ports.assign(5, "/dev/busy");
    // Port 0 would pass this check, so it is missing from the list because of its number, while
    // port 5 is missing because it does not open.
    const auto canOpen = [](const QString &path) { return path != "/dev/busy"; };
    EXPECT_EQ(buildPortList(ports, canOpen), (QStringList { "COM3.", "COM12." }));
    EXPECT_TRUE(buildPortList(PortMap(), canOpen).isEmpty());
}

TEST(PortList, EntryGivesItsNumberOrFour)
{
    EXPECT_EQ(portNumberOfEntry("COM3."), 3);
    EXPECT_EQ(portNumberOfEntry("COM12."), 12);
    // Any entry without a readable number falls back to 4, the empty one included.
    EXPECT_EQ(portNumberOfEntry(""), 4);
    EXPECT_EQ(portNumberOfEntry("COM"), 4);
    EXPECT_EQ(portNumberOfEntry("COMx."), 4);
}

TEST(PortProbe, MissingDeviceCannotBeOpened)
{
    EXPECT_FALSE(canOpenSerialDevice("/nonexistent/ttyX"));
}

} // namespace
} // namespace orvanel
