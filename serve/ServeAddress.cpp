/*
 * Turns text from the command line or the settings into an address and port to listen on, and that
 * address into one a phone can open. Both readers go through readPort() and readAddress(), which
 * throw ServeError quoting the text given. addressForPhones() replaces an address that means every
 * network with one of the machine's own, and pairingUrl() joins address, port and token.
 */
#include "serve/ServeAddress.h"

#include "core/Errors.h"
#include "core/IniFile.h"

#include <QNetworkInterface>
#include <algorithm>
#include <array>

namespace orvanel {

namespace {

const QString kSection = QStringLiteral("Serve");

quint16 readPort(const QString &text, const QString &whole)
{
    bool isNumber = false;
    const uint port = text.toUInt(&isNumber);
    // Checked before the cast, as 65536 would otherwise become 0, which asks for a free port.
    if (!isNumber || port > 65535)
        throw ServeError(
            QStringLiteral("スマホ表示のポート \"%1\" は 0 から 65535 の数ではありません").arg(whole));
    return quint16(port);
}

QHostAddress readAddress(const QString &text, const QString &whole)
{
    const QHostAddress address(text);
    if (address.isNull())
        throw ServeError(
            QStringLiteral("スマホ表示のアドレス \"%1\" は IP アドレスではありません").arg(whole));
    return address;
}

bool isAnyAddress(const QHostAddress &address)
{
    constexpr std::array kAnyAddresses { QHostAddress::Any, QHostAddress::AnyIPv4, QHostAddress::AnyIPv6 };
    return std::any_of(kAnyAddresses.begin(), kAnyAddresses.end(),
        [&](QHostAddress::SpecialAddress any) { return address == any; });
}

} // namespace

ServeAddress readServeAddress(const QString &text)
{
    const QString trimmed = text.trimmed();
    // The last colon starts the port: "[::1]:8080" gives the host ::1 and port 8080. "::1:8080"
    // leaves ::1 without brackets and is refused; ":8080" leaves an empty host, which
    // readAddress() refuses.
    const qsizetype colon = trimmed.lastIndexOf(u':');
    if (colon < 0)
        return { QHostAddress(QHostAddress::Any), readPort(trimmed, text) };
    QString host = trimmed.first(colon);
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.sliced(1, host.size() - 2);
    else if (host.contains(u':'))
        throw ServeError(
            QStringLiteral("スマホ表示のアドレス \"%1\": IPv6 のアドレスは [ ] で囲んでください").arg(text));
    return { readAddress(host, text), readPort(trimmed.sliced(colon + 1), text) };
}

std::optional<ServeAddress> serveSettings(const IniFile &settings)
{
    // Port is looked at first: without it Address is not read, so a bad one throws nothing.
    const QString port = settings.readString(kSection, QStringLiteral("Port"), QString()).trimmed();
    if (port.isEmpty())
        return std::nullopt;
    const QString address = settings.readString(kSection, QStringLiteral("Address"), QString()).trimmed();
    return ServeAddress { address.isEmpty() ? QHostAddress(QHostAddress::Any) : readAddress(address, address),
        readPort(port, port) };
}

QHostAddress addressForPhones(const QHostAddress &listening)
{
    if (!isAnyAddress(listening))
        return listening;
    for (const QNetworkInterface &network : QNetworkInterface::allInterfaces()) {
        const auto flags = network.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) || flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        // The first IPv4 entry wins, in the order the system lists them; a network with only IPv6
        // addresses is passed over.
        for (const QNetworkAddressEntry &entry : network.addressEntries())
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
                return entry.ip();
    }
    return QHostAddress(QHostAddress::LocalHost);
}

std::optional<QHostAddress> phoneAddressInstead(const QHostAddress &listening)
{
    if (!listening.isLoopback())
        return std::nullopt;
    // Any makes addressForPhones() search the networks; the loopback address itself would come
    // straight back.
    return addressForPhones(QHostAddress(QHostAddress::Any));
}

QString pairingUrl(const QHostAddress &address, quint16 port, const QByteArray &token)
{
    // Brackets keep the colons of an IPv6 address apart from the one before the port.
    const QString host = address.protocol() == QAbstractSocket::IPv6Protocol
        ? QStringLiteral("[%1]").arg(address.toString())
        : address.toString();
    return QStringLiteral("http://%1:%2/?t=%3").arg(host).arg(port).arg(QString::fromLatin1(token));
}

} // namespace orvanel
