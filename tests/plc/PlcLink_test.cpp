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
    std::unique_ptr<PlcAccess> linkOf(const QByteArray &settings)
    {
        test::writeBytes(path, settings);
        return createPlcAccess(IniFile(path));
    }

    std::string errorOf(const QByteArray &settings)
    {
        try {
            linkOf(settings);
        } catch (const PlcError &error) {
            return error.message().toStdString();
        }
        ADD_FAILURE() << "no PlcError for " << settings.toStdString();
        return {};
    }

    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("orvanel.ini"));
};

TEST_F(PlcLinkTest, ChoosesTheBackendByLink)
{
    EXPECT_NE(dynamic_cast<SimulatedPlc *>(linkOf("").get()), nullptr);
    EXPECT_NE(dynamic_cast<SimulatedPlc *>(linkOf("[PLC]\nLink=simulator\n").get()), nullptr);
    EXPECT_NE(dynamic_cast<HostLinkPlc *>(linkOf("[PLC]\nLink=hostlink\nHost=192.0.2.10\n").get()), nullptr);
    EXPECT_NE(
        dynamic_cast<HostLinkPlc *>(linkOf("[plc]\nlink=HostLink\nhost=plc1\nport=9000\n").get()), nullptr);
}

TEST_F(PlcLinkTest, RefusesSettingsItCannotUse)
{
    EXPECT_THAT(errorOf("[PLC]\nLink=serial\n"), HasSubstr("Link=serial は不明なリンクです"));
    EXPECT_THAT(errorOf("[PLC]\nLink=hostlink\n"), HasSubstr("Host"));
    for (const char *port : { "0", "65536", "-1", "abc" })
        EXPECT_THAT(errorOf(QStringLiteral("[PLC]\nLink=hostlink\nHost=plc1\nPort=%1\n").arg(port).toUtf8()),
            HasSubstr(QStringLiteral("Port=%1 は").arg(port).toStdString()));
}

} // namespace
} // namespace orvanel
