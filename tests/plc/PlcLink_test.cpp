/*
 * Checks how the settings file decides the link to the PLC: the simulator, a host link over the
 * network or one over a serial line. Each test writes its settings to a temporary file and reads
 * them back through IniFile, so the parsing of the file is covered as well. Some tests create the
 * PlcAccess and look at its type, others read the plain choice to see the serial values. Settings
 * that cannot be used must raise a PlcError that quotes them.
 */
#include "core/Errors.h"
#include "core/IniFile.h"
#include "plc/HostLinkPlc.h"
#include "plc/PlcLink.h"
#include "plc/SimulatedPlc.h"
#include "support/TempFiles.h"

#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace orvanel {
namespace {

using ::testing::HasSubstr;

class PlcLinkTest : public ::testing::Test {
protected:
    const QString &writeSettings(const QByteArray &settings)
    {
        test::writeBytes(path, settings);
        return path;
    }

    std::unique_ptr<PlcAccess> linkOf(const QByteArray &settings)
    {
        // The IniFile is a temporary that ends with this statement, so the returned access must
        // not refer to it.
        return createPlcAccess(IniFile(writeSettings(settings)));
    }

    std::string errorOf(const QByteArray &settings)
    {
        try {
            linkOf(settings);
        } catch (const PlcError &error) {
            return error.message().toStdString();
        }
        // Reached only when nothing was thrown. A PlcError returns its message above, and another
        // kind of exception leaves the function and fails the test.
        ADD_FAILURE() << "no PlcError for " << settings.toStdString();
        return {};
    }

    // Must stay declared before path, whose initializer uses it; members are initialized in the
    // order of declaration.
    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("orvanel.ini"));
};

TEST_F(PlcLinkTest, ChoosesTheBackendByLink)
{
    // Empty settings give the simulator. The temporary unique_ptr lives until the end of the full
    // expression, long enough for the cast.
    EXPECT_NE(dynamic_cast<SimulatedPlc *>(linkOf("").get()), nullptr);
    EXPECT_NE(dynamic_cast<SimulatedPlc *>(linkOf("[PLC]\nLink=simulator\n").get()), nullptr);
    EXPECT_NE(dynamic_cast<HostLinkPlc *>(linkOf("[PLC]\nLink=hostlink\nHost=192.0.2.10\n").get()), nullptr);
    // Section, key and link names are matched without regard to case.
    EXPECT_NE(
        dynamic_cast<HostLinkPlc *>(linkOf("[plc]\nlink=HostLink\nhost=plc1\nport=9000\n").get()), nullptr);
}

TEST_F(PlcLinkTest, ReadsASerialLineWithItsDefaults)
{
    const auto plc = linkOf("[PLC]\nLink=hostlink-serial\nDevice=/dev/ttyUSB0\n");
    ASSERT_NE(dynamic_cast<HostLinkPlc *>(plc.get()), nullptr);
    EXPECT_EQ(plc->serialDevice(), "/dev/ttyUSB0");

    const PlcLinkChoice defaults
        = plcLinkOfSettings(IniFile(writeSettings("[PLC]\nLink=hostlink-serial\nDevice=/dev/ttyUSB0\n")));
    EXPECT_EQ(defaults.kind, PlcLinkChoice::Kind::Serial);
    EXPECT_EQ(defaults.serial.baud, 9600);
    EXPECT_EQ(defaults.serial.parity, SerialLine::Parity::Even);
    EXPECT_EQ(defaults.serial.dataBits, 8);
    EXPECT_EQ(defaults.serial.stopBits, 1);

    // Each line value differs from its default, so a key that was ignored would show.
    const PlcLinkChoice chosen = plcLinkOfSettings(
        IniFile(writeSettings("[PLC]\nLink=HostLink-Serial\nDevice=/dev/"
                              "ttyS0\nBaud=115200\nParity=None\nDataBits=7\nStopBits=2\n")));
    EXPECT_EQ(chosen.serial.device, "/dev/ttyS0");
    EXPECT_EQ(chosen.serial.baud, 115200);
    EXPECT_EQ(chosen.serial.parity, SerialLine::Parity::None);
    EXPECT_EQ(chosen.serial.dataBits, 7);
    EXPECT_EQ(chosen.serial.stopBits, 2);
}

TEST_F(PlcLinkTest, APortNameStandsForTheDeviceOfItsPortsEntry)
{
    const auto plc = linkOf("[PLC]\nLink=hostlink-serial\nDevice=COM3\n[Ports]\nCOM3=/dev/ttyACM1\n");
    EXPECT_EQ(plc->serialDevice(), "/dev/ttyACM1");
    // A port name without an entry in [Ports] is refused and not taken as a device path.
    EXPECT_THAT(errorOf("[PLC]\nLink=hostlink-serial\nDevice=COM4\n[Ports]\nCOM3=/dev/ttyACM1\n"),
        HasSubstr("PLC のデバイス COM4 は設定ファイル"));
}

TEST_F(PlcLinkTest, RefusesSettingsItCannotUse)
{
    EXPECT_THAT(errorOf("[PLC]\nLink=serial\n"), HasSubstr("Link=serial は不明なリンクです"));
    EXPECT_THAT(errorOf("[PLC]\nLink=hostlink\n"), HasSubstr("Host"));
    // 0 and 65536 lie just outside the valid ports 1 to 65535.
    for (const char *port : { "0", "65536", "-1", "abc" })
        EXPECT_THAT(errorOf(QStringLiteral("[PLC]\nLink=hostlink\nHost=plc1\nPort=%1\n").arg(port).toUtf8()),
            HasSubstr(QStringLiteral("Port=%1 は").arg(port).toStdString()));
    EXPECT_THAT(errorOf("[PLC]\nLink=hostlink-serial\n"), HasSubstr("Device"));
    // 4800 is a proper number and still refused, so a value must be one the link supports, not
    // merely readable.
    for (const char *line : { "Baud=4800", "Baud=fast", "Parity=mark", "DataBits=9", "StopBits=1.5" })
        EXPECT_THAT(
            errorOf(
                QStringLiteral("[PLC]\nLink=hostlink-serial\nDevice=/dev/ttyS0\n%1\n").arg(line).toUtf8()),
            HasSubstr(QStringLiteral("[PLC] %1 は使えません").arg(line).toStdString()));
}

// Off unless asked for, so that a failed link keeps waiting for OPEN.
TEST_F(PlcLinkTest, ReconnectIsOneForYesAndOffByDefault)
{
    // The first element is spelled out as a std::pair to fix the type that the braces after it are
    // converted to. The last case also shows that a space before the value is ignored.
    for (const auto &[settings, reconnects] : { std::pair { "", false }, { "[PLC]\nReconnect=0\n", false },
             { "[PLC]\nReconnect=1\n", true }, { "[PLC]\nLink=simulator\nReconnect= 1\n", true } })
        EXPECT_EQ(reconnectOfSettings(IniFile(writeSettings(settings))), reconnects) << settings;
    // errorOf does not fit here, as it creates the link, while Reconnect is read by a function of
    // its own.
    try {
        reconnectOfSettings(IniFile(writeSettings("[PLC]\nReconnect=yes\n")));
        ADD_FAILURE() << "Reconnect=yes was taken";
    } catch (const PlcError &error) {
        EXPECT_THAT(
            error.message().toStdString(), HasSubstr("[PLC] Reconnect=yes は使えません: 0 か 1 です"));
    }
}

} // namespace
} // namespace orvanel
