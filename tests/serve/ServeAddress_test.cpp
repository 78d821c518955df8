/*
 * Checks how the address to serve on is read, from a short text or from the Serve section of an
 * ini file, and which address and URL phones are given. Both ways of reading end in a ServeAddress
 * or throw ServeError; the ini file may also give no value at all, which means the view stays off.
 */
#include "core/Errors.h"
#include "core/IniFile.h"
#include "serve/ServeAddress.h"
#include "support/TempFiles.h"

#include <gtest/gtest.h>

namespace orvanel {
namespace {

TEST(ServeAddress, ReadsPortWithOrWithoutAnAddress)
{
    // A port alone listens on every interface, and blanks around it are ignored. An IPv6 address
    // needs brackets, since its own colons would otherwise run into the one before the port.
    const struct {
        const char *text;
        QHostAddress address;
        quint16 port;
    } cases[] = {
        { "8080", QHostAddress(QHostAddress::Any), 8080 },
        { " 0 ", QHostAddress(QHostAddress::Any), 0 },
        { "127.0.0.1:65535", QHostAddress(QStringLiteral("127.0.0.1")), 65535 },
        { "[::1]:8080", QHostAddress(QStringLiteral("::1")), 8080 },
    };
    for (const auto &c : cases)
        EXPECT_EQ(readServeAddress(QString::fromLatin1(c.text)), (ServeAddress { c.address, c.port }))
            << c.text;
}

TEST(ServeAddress, RefusesWhatIsNoAddressOrPortNamingIt)
{
    for (const char *text : { "", "http", "65536", "-1", "8080:", "host.example:80", "::1:80" }) {
        try {
            readServeAddress(QString::fromLatin1(text));
            // Reached only when the text was accepted without an exception, which would otherwise
            // pass unnoticed.
            ADD_FAILURE() << text;
        } catch (const ServeError &error) {
            EXPECT_TRUE(error.message().contains(QString::fromLatin1(text))) << error.message().toStdString();
        }
    }
}

class ServeSection : public test::FileTest {
protected:
    std::optional<ServeAddress> read(const QByteArray &section)
    {
        return serveSettings(IniFile(writeFile(QStringLiteral("orvanel.ini"), section)));
    }
};

TEST_F(ServeSection, PortTurnsTheViewOnAndAddressPicksTheNetwork)
{
    EXPECT_EQ(read("[COM]\nPortIndex=0\n"), std::nullopt);
    // An empty port counts as no port, so the address beside it has no effect. A port or address
    // that is there but unreadable throws instead of turning the view off.
    EXPECT_EQ(read("[Serve]\nPort=\nAddress=127.0.0.1\n"), std::nullopt);
    EXPECT_EQ(read("[Serve]\nPort=8080\n"), (ServeAddress { QHostAddress(QHostAddress::Any), 8080 }));
    EXPECT_EQ(read("[serve]\nport=8081\naddress=192.168.0.2\n"),
        (ServeAddress { QHostAddress(QStringLiteral("192.168.0.2")), 8081 }));
    EXPECT_THROW(read("[Serve]\nPort=80a\n"), ServeError);
    EXPECT_THROW(read("[Serve]\nPort=80\nAddress=plant-pc\n"), ServeError);
}

TEST(ServeAddress, ThePairingAddressNamesTheServerAndToken)
{
    EXPECT_EQ(pairingUrl(QHostAddress(QStringLiteral("192.168.1.5")), 8080, "00ff"),
        "http://192.168.1.5:8080/?t=00ff");
    EXPECT_EQ(pairingUrl(QHostAddress(QStringLiteral("::1")), 80, "ab"), "http://[::1]:80/?t=ab");
    // Which address comes back depends on the machine running the test, so only its protocol is
    // checked. A specific address is returned unchanged.
    const QHostAddress chosen = addressForPhones(QHostAddress(QHostAddress::Any));
    EXPECT_EQ(chosen.protocol(), QAbstractSocket::IPv4Protocol);
    EXPECT_EQ(
        addressForPhones(QHostAddress(QStringLiteral("10.1.2.3"))), QHostAddress(QStringLiteral("10.1.2.3")));
}

TEST(ServeAddress, OnlyAServerOnLoopbackNeedsAnotherAddressForPhones)
{
    const QHostAddress network = addressForPhones(QHostAddress(QHostAddress::Any));
    for (const char *loopback : { "127.0.0.1", "::1", "127.0.0.2" })
        EXPECT_EQ(phoneAddressInstead(QHostAddress(QString::fromLatin1(loopback))), network) << loopback;
    // A server on all interfaces or on a network address can be reached by phones already, so no
    // replacement is given.
    for (const char *reachable : { "0.0.0.0", "::", "192.168.1.5" })
        EXPECT_FALSE(phoneAddressInstead(QHostAddress(QString::fromLatin1(reachable)))) << reachable;
}

} // namespace
} // namespace orvanel
