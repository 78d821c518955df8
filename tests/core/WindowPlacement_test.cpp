/*
 * Checks that a window's size and maximized flag survive a trip through the ini file, that
 * unusable stored values are dropped, and that a size is cut to the screen.
 * windowPlacementEntries() makes the entries, IniFile writes them, and readWindowPlacement() turns
 * them back into a placement.
 */
#include "core/WindowPlacement.h"
#include "support/TempFiles.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace orvanel {
namespace {

using test::readBytes;
using test::writeBytes;

class WindowPlacementTest : public ::testing::Test {
protected:
    // Overwrites the same file on each call, so every case starts from just the given bytes.
    IniFile fileWith(const QByteArray &bytes)
    {
        writeBytes(path(), bytes);
        return IniFile(path());
    }
    QString path() const { return dir_.filePath(QStringLiteral("orvanel.ini")); }

    QTemporaryDir dir_;
};

TEST_F(WindowPlacementTest, IsWrittenInItsOwnSectionAndReadBack)
{
    IniFile file = fileWith("[Grid]\nTextScale=2\n");
    file.write(windowPlacementEntries({ QSize(1366, 705), true }));
    EXPECT_EQ(readBytes(path()), "[Grid]\nTextScale=2\n[Window]\nWidth=1366\nHeight=705\nMaximized=1\n");
    EXPECT_EQ(readWindowPlacement(file), (WindowPlacement { QSize(1366, 705), true }));
    // The second write updates the existing section, and the earlier values must not show through.
    file.write(windowPlacementEntries({ QSize(900, 600), false }));
    EXPECT_EQ(readWindowPlacement(file), (WindowPlacement { QSize(900, 600), false }));
}

struct StoredCase {
    const char *section;
    WindowPlacement read;
};

// Whatever the file holds, the window gets a size it can have: the one stored or its own.
TEST_F(WindowPlacementTest, AnImpossibleSizeIsNone)
{
    // Both sides must lie within 1 to 100000, or the whole size is dropped: 100000 passes, 100001
    // doesn't, and a width without a height is no size. The flag is judged apart from the size, so
    // it holds even beside "abc". Only 1 sets it; 2 doesn't.
    for (const StoredCase &c : {
             StoredCase { "", { std::nullopt, false } },
             StoredCase { "[Window]\nWidth=1000\n", { std::nullopt, false } },
             StoredCase { "[Window]\nWidth=0\nHeight=600\n", { std::nullopt, false } },
             StoredCase { "[Window]\nWidth=-5\nHeight=600\n", { std::nullopt, false } },
             StoredCase { "[Window]\nWidth=abc\nHeight=600\nMaximized=1\n", { std::nullopt, true } },
             StoredCase { "[Window]\nWidth=100001\nHeight=600\n", { std::nullopt, false } },
             StoredCase { "[window]\nwidth=100000\nheight=1\nmaximized=2\n", { QSize(100000, 1), false } },
         }) {
        EXPECT_EQ(readWindowPlacement(fileWith(c.section)), c.read) << c.section;
    }
}

TEST(WindowPlacement, ASizeFromALargerScreenIsCutToThisOne)
{
    EXPECT_EQ(sizeWithin(QSize(1920, 1080), QSize(1366, 738)), QSize(1366, 738));
    // Each side is cut by itself, without keeping the proportions: the width 828 fits and stays,
    // while 1080 becomes 738.
    EXPECT_EQ(sizeWithin(QSize(828, 1080), QSize(1366, 738)), QSize(828, 738));
    EXPECT_EQ(sizeWithin(QSize(828, 728), QSize(1366, 738)), QSize(828, 728));
    // A default QSize is invalid (-1 by -1) and must not be taken as a bound.
    EXPECT_EQ(sizeWithin(QSize(828, 728), QSize()), QSize(828, 728)) << "no screen known";
}

} // namespace
} // namespace orvanel
