/*
 * Checks how a typed scale becomes a number, how that number becomes a column width, and how a
 * default is turned back into text. Locales are passed in, so the results don't depend on the
 * machine.
 */
#include "core/Scales.h"

#include <gtest/gtest.h>

namespace orvanel {
namespace {

TEST(Scales, ReadInTheUsersLocaleWithTheGivenFallback)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    EXPECT_DOUBLE_EQ(readScale("1.5", 1.0, english), 1.5);
    // The German decimal sign is the comma, so the fallback is returned.
    EXPECT_DOUBLE_EQ(readScale("1.5", 1.0, german), 1.0);
    EXPECT_DOUBLE_EQ(readScale("1,5", 1.0, german), 1.5);
    EXPECT_DOUBLE_EQ(readScale("abc", 2.0, english), 2.0);
    EXPECT_DOUBLE_EQ(readScale("", 1.0, english), 1.0);
    EXPECT_DOUBLE_EQ(readScale("1,000", 2.0, english), 2.0) << "no thousands separators";
    EXPECT_DOUBLE_EQ(readScale("1e300", 2.0, english), 1e300);
}

TEST(Scales, CommentColumnIsTruncatedAndHeldInRange)
{
    EXPECT_EQ(commentColumnWidth(1.0), 250);
    EXPECT_EQ(commentColumnWidth(1.5), 375);
    // 0.999 * 250 is 249.75, cut to 249 and not rounded.
    EXPECT_EQ(commentColumnWidth(0.999), 249);
    EXPECT_EQ(commentColumnWidth(0.0), 0);
    EXPECT_EQ(commentColumnWidth(-2.0), 0);
    // readScale lets 1e300 through, so the upper bound of 10000 has to be applied here.
    EXPECT_EQ(commentColumnWidth(1e300), 10000);
}

TEST(Scales, DefaultsPrintShortest)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(scaleText(2.0, english), "2");
    EXPECT_EQ(scaleText(1.0, english), "1");
}

} // namespace
} // namespace orvanel
