/*
 * Checks the token and its cookie, the folding of peer addresses into hosts, and the throttle that
 * holds back hosts sending wrong tokens. The throttle tests share a fixture whose clock is moved
 * by hand, so nothing sleeps and holds are checked to the millisecond. The order of calls matters
 * there, because wrong tokens, right tokens and clock steps add up.
 */
#include "serve/Pairing.h"
#include "serve/PeerHost.h"
#include "serve/TokenThrottle.h"

#include <gtest/gtest.h>

namespace orvanel {
namespace {

TEST(Pairing, EachRunHasItsOwn128BitToken)
{
    const Pairing first;
    const Pairing second;
    EXPECT_EQ(first.token().size(), 32);
    // fromHex skips characters that are no hex digits and toHex writes lower case, so only pairs
    // of lower-case hex digits survive the round trip. 32 digits of 4 bits each make the 128 bits.
    EXPECT_EQ(QByteArray::fromHex(first.token()).toHex(), first.token()) << "hexadecimal digits only";
    EXPECT_NE(first.token(), second.token());
}

TEST(Pairing, MatchesOnlyTheWholeToken)
{
    const Pairing pairing(QByteArray("0123456789abcdef0123456789abcdef"));
    EXPECT_TRUE(pairing.matches("0123456789abcdef0123456789abcdef"));
    // Besides the empty text: the last digit in upper case, 31 characters, 33 characters, and a
    // wrong first character. Comparing only a prefix or ignoring case would let one through.
    for (const char *wrong : { "", "0123456789abcdef0123456789abcdeF", "0123456789abcdef0123456789abcde",
             "0123456789abcdef0123456789abcdef0", "x123456789abcdef0123456789abcdef" })
        EXPECT_FALSE(pairing.matches(wrong)) << wrong;
}

TEST(Pairing, TheCookieIsNamedWithThePortAndHiddenFromScriptsAndOtherSites)
{
    EXPECT_EQ(pairingCookieName(8080), "orvanel-8080");
    EXPECT_EQ(pairingSetCookie("orvanel-8080", "00ff"),
        "orvanel-8080=00ff; Max-Age=34560000; HttpOnly; SameSite=Strict; Path=/");
}

TEST(Pairing, FindsItsCookieAmongOthers)
{
    const struct {
        const char *header;
        const char *value;
    } cases[] = {
        { "orvanel-8080=abc", "abc" },
        { "theme=dark; orvanel-8080=abc; lang=ja", "abc" },
        { " orvanel-8080 = abc ;", "abc" },
        { "orvanel-80=abc; orvanel-8080=def", "def" },
        { "orvanel=abc; orvanel-80801=def", "" },
        { "orvanel-8080", "" },
        { "", "" },
    };
    // The name must match whole: neither orvanel-80 nor orvanel-80801 passes for orvanel-8080. A
    // name without an equals sign reads like a missing cookie.
    for (const auto &c : cases)
        EXPECT_EQ(cookieValue(c.header, "orvanel-8080"), QByteArrayView(c.value)) << c.header;
}

TEST(PeerHost, EveryLoopbackMappedAndIPv6AddressIsTheHostItStandsFor)
{
    const struct {
        const char *address;
        const char *host;
    } cases[] = {
        { "127.0.0.1", "127.0.0.1" },
        { "127.0.0.2", "127.0.0.1" },
        { "::1", "127.0.0.1" },
        { "::ffff:127.0.0.1", "127.0.0.1" },
        { "::ffff:192.168.1.20", "192.168.1.20" },
        { "192.168.1.20", "192.168.1.20" },
        // A machine takes any address of its /64 (privacy addresses, or any it likes).
        { "fd00::20", "fd00::" },
        { "2001:db8:1:2:a:b:c:d", "2001:db8:1:2::" },
        { "2001:db8:1:2:ffff:ffff:ffff:ffff", "2001:db8:1:2::" },
        { "2001:db8:1:3::1", "2001:db8:1:3::" },
        { "fe80::1%lo", "fe80::" },
    };
    for (const auto &c : cases) {
        const QHostAddress host = peerHost(QHostAddress(QString::fromLatin1(c.address)));
        EXPECT_EQ(host, QHostAddress(QString::fromLatin1(c.host))) << c.address;
        EXPECT_EQ(host.protocol(), QHostAddress(QString::fromLatin1(c.host)).protocol()) << c.address;
    }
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

    // The throttle's clock function returns the current value of this member, so a test lets time
    // pass by adding to it. It is declared before the throttle and is therefore set when that is
    // built.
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
    // The fourth wrong token brings firstHoldMs, 1000 ms; the next two double it to 2000 and 4000,
    // and the seventh stays at longestHoldMs. Each hold is tried one millisecond before its end
    // and at its end.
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
    for (int i = 0; i < 3; ++i)
        throttle.wrongToken(phone);
    EXPECT_TRUE(throttle.admits(phone)) << "the free tries again";

    for (int i = 0; i < 3; ++i)
        throttle.wrongToken(phone);
    now += 60'000;
    // Were the six earlier tries still counted, this would be the seventh and bring a hold of 4000
    // ms; after forgetAfterMs it counts as the first.
    throttle.wrongToken(phone);
    EXPECT_TRUE(throttle.admits(phone)) << "the tries before the quiet are forgotten";
}

TEST_F(Throttle, FillingTheTableReleasesNoAddressHeldBack)
{
    for (int i = 0; i < 4; ++i)
        throttle.wrongToken(phone);
    ASSERT_FALSE(throttle.admits(phone));
    for (int i = 0; i < 20; ++i) {
        now += 1;
        throttle.wrongToken(QHostAddress(QStringLiteral("10.0.0.%1").arg(i)));
    }
    EXPECT_EQ(throttle.addressCount(), 2);
    EXPECT_FALSE(throttle.admits(phone)) << "rotating addresses does not flush it";
    // The loop took 20 ms, so this makes 999 ms since the fourth wrong token, one short of the
    // 1000 ms hold.
    now += 999 - 20;
    EXPECT_FALSE(throttle.admits(phone));
    now += 1;
    EXPECT_TRUE(throttle.admits(phone));
}

TEST_F(Throttle, WrongTriesOverAllAddressesAreBoundedButKnownAddressesGoOn)
{
    ThrottleLimits bounded = limits();
    bounded.maxAddresses = 1000;
    bounded.maxWrongTries = 10;
    bounded.wrongTriesWindowMs = 60'000;
    TokenThrottle everywhere(bounded, [this] { return now; });
    const QHostAddress known(QStringLiteral("192.168.1.30"));
    everywhere.rightToken(known);
    // One wrong token from each of ten addresses leaves them all within their three free tries, so
    // only the sum over all addresses, maxWrongTries, can refuse the fresh ones below.
    for (int i = 0; i < 10; ++i)
        everywhere.wrongToken(QHostAddress(QStringLiteral("10.0.%1.1").arg(i)));
    for (const char *fresh : { "10.0.99.1", "10.0.0.1", "::ffff:10.9.9.9" })
        EXPECT_FALSE(everywhere.admits(QHostAddress(QString::fromLatin1(fresh)))) << fresh;
    EXPECT_TRUE(everywhere.admits(known)) << "a phone that showed its value goes on";
    now += 60'000;
    EXPECT_TRUE(everywhere.admits(QHostAddress(QStringLiteral("10.0.99.1")))) << "the window has passed";
}

TEST_F(Throttle, LoopbackAndMappedAddressesAreHeldBackTogether)
{
    // Four wrong tokens are one more than the free tries, but each comes from a different loopback
    // address: the hold comes only if they count as one host.
    for (const char *address : { "127.0.0.1", "::1", "::ffff:127.0.0.1", "127.0.0.5" })
        throttle.wrongToken(QHostAddress(QString::fromLatin1(address)));
    EXPECT_FALSE(throttle.admits(QHostAddress(QHostAddress::LocalHost)));
    EXPECT_FALSE(throttle.admits(QHostAddress(QHostAddress::LocalHostIPv6)));
    EXPECT_EQ(throttle.addressCount(), 1);
}

} // namespace
} // namespace orvanel
