/*
 * Checks where the settings file goes for a given executable path, with the test for a writable
 * folder replaced by a lambda, so no real folder is touched. The last test takes the path of the
 * running program instead.
 */
#include "core/SettingsPath.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace orvanel {
namespace {

struct PathCase {
    const char *executable;
    bool folderWritable;
    const char *expected;
};

class SettingsPathRule : public ::testing::TestWithParam<PathCase> { };

TEST_P(SettingsPathRule, ReplacesTheExtensionBesideTheExecutableOrInTheUserFolder)
{
    const PathCase &c = GetParam();
    QStringList probed;
    const QString path = settingsFilePath(
        QString::fromUtf8(c.executable), QStringLiteral("/home/u/.config"), [&](const QString &folder) {
            probed << folder;
            return c.folderWritable;
        });
    EXPECT_EQ(path, QString::fromUtf8(c.expected));
    // The folder is probed exactly once, and only the executable's own, not the fallback.
    EXPECT_EQ(probed, QStringList { QFileInfo(QString::fromUtf8(c.executable)).absolutePath() });
}

// Only the last suffix is replaced: orvanel.v2.bin gives orvanel.v2.ini. In the fallback the file
// name still follows the executable, below a fixed orvanel folder.
INSTANTIATE_TEST_SUITE_P(Cases, SettingsPathRule,
    ::testing::Values(PathCase { "/opt/orvanel/orvanel", true, "/opt/orvanel/orvanel.ini" },
        PathCase { "/opt/orvanel/orvanel.exe", true, "/opt/orvanel/orvanel.ini" },
        PathCase { "/opt/tools/orvanel.v2.bin", true, "/opt/tools/orvanel.v2.ini" },
        PathCase { "/home/u/工具/オルヴァネル", true, "/home/u/工具/オルヴァネル.ini" },
        PathCase { "/usr/bin/orvanel", false, "/home/u/.config/orvanel/orvanel.ini" },
        PathCase { "/usr/bin/orvanel-test.exe", false, "/home/u/.config/orvanel/orvanel-test.ini" }));

TEST(SettingsPath, FollowsTheRunningExecutable)
{
    const QString path = settingsFilePath();
    // Holds only while the test program itself is named SettingsPath_test.
    EXPECT_TRUE(path.endsWith(u"/SettingsPath_test.ini")) << path.toStdString();
}

} // namespace
} // namespace orvanel
