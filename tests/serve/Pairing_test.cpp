#include "serve/Pairing.h"
#include "serve/TokenThrottle.h"

#include <gtest/gtest.h>

namespace orvanel {
namespace {

TEST(Pairing, EachRunHasItsOwn128BitToken)
{
    const Pairing first;
    const Pairing second;
    EXPECT_EQ(first.token().size(), 32);
    EXPECT_EQ(QByteArray::fromHex(first.token()).toHex(), first.token()) << "hexadecimal digits only";
    EXPECT_NE(first.token(), second.token());
}

TEST(Pairing, MatchesOnlyTheWholeToken)
{
    const Pairing pairing(QByteArray("0123456789abcdef0123456789abcdef"));
    EXPECT_TRUE(pairing.matches("0123456789abcdef0123456789abcdef"));
    for (const char *wrong : { "", "0123456789abcdef0123456789abcdeF", "0123456789abcdef0123456789abcde",
             "0123456789abcdef0123456789abcdef0", "x123456789abcdef0123456789abcdef" })
        EXPECT_FALSE(pairing.matches(wrong)) << wrong;
}

TEST(Pairing, TheCookieIsHiddenFromScriptsAndOtherSites)
{
    const Pairing pairing(QByteArray("00ff"));
    EXPECT_EQ(pairing.setCookieValue(), "orvanel=00ff; HttpOnly; SameSite=Strict; Path=/");
}

TEST(Pairing, FindsItsCookieAmongOthers)
{
    const struct {
        const char *header;
        const char *token;
    } cases[] = {
        { "orvanel=abc", "abc" },
        { "theme=dark; orvanel=abc; lang=ja", "abc" },
        { " orvanel = abc ;", "abc" },
        { "xorvanel=abc; orvanelx=def", "" },
        { "orvanel", "" },
        { "", "" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(pairingCookie(c.header), QByteArrayView(c.token)) << c.header;
}

class Throttle : public ::testing::Test {
protected:
    ThrottleLimits limits() const
    {
        ThrottleLimits limits;
        limits.freeTries = 3;
        limits.firstHoldMs = 1000;
        limits.longestHoldMs = 4000;
        limits.maxAddresses = 2;
        limits.forgetAfterMs = 60'000;
        return limits;
    }

    qint64 now = 1'000'000;
    TokenThrottle throttle { limits(), [this] { return now; } };
    QHostAddress phone { QStringLiteral("192.168.1.20") };
};

TEST_F(Throttle, HoldsAnAddressBackLongerWithEachWrongTokenAfterTheFreeOnes)
{
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(throttle.admits(phone));
        throttle.wrongToken(phone);
    }
    EXPECT_TRUE(throttle.admits(phone)) << "three free tries";
    for (const qint64 hold : { 1000, 2000, 4000, 4000 }) {
        throttle.wrongToken(phone);
        now += hold - 1;
        EXPECT_FALSE(throttle.admits(phone)) << hold;
        now += 1;
        EXPECT_TRUE(throttle.admits(phone)) << hold;
    }
    EXPECT_TRUE(throttle.admits(QHostAddress(QStringLiteral("192.168.1.21")))) << "other addresses go on";
}

TEST_F(Throttle, TheRightTokenOrALongQuietStartsAfresh)
{
    for (int i = 0; i < 4; ++i)
        throttle.wrongToken(phone);
    throttle.rightToken(phone);
    EXPECT_TRUE(throttle.admits(phone));
    EXPECT_EQ(throttle.addressCount(), 0);

    for (int i = 0; i < 3; ++i)
        throttle.wrongToken(phone);
    now += 60'000;
    throttle.wrongToken(phone);
    EXPECT_TRUE(throttle.admits(phone)) << "the tries before the quiet are forgotten";
}

TEST_F(Throttle, KeepsABoundedTableDroppingTheOldestAddress)
{
    const QHostAddress second(QStringLiteral("192.168.1.21"));
    const QHostAddress third(QStringLiteral("192.168.1.22"));
    for (int i = 0; i < 4; ++i)
        throttle.wrongToken(phone);
    now += 1;
    for (int i = 0; i < 4; ++i)
        throttle.wrongToken(second);
    now += 1;
    throttle.wrongToken(third);
    EXPECT_EQ(throttle.addressCount(), 2);
    EXPECT_TRUE(throttle.admits(phone));
    EXPECT_FALSE(throttle.admits(second));
}

} // namespace
} // namespace orvanel
