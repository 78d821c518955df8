/*
 * Reduces an address to one key per host, testing for loopback first, then IPv4 in either form,
 * then IPv6.
 */
#include "serve/PeerHost.h"

#include <QAbstractSocket>

namespace orvanel {

namespace {

constexpr int kNetworkBytes = 8; // of an IPv6 address: its /64

} // namespace

QHostAddress peerHost(const QHostAddress &address)
{
    if (address.isLoopback())
        return QHostAddress(QHostAddress::LocalHost);
    bool isIPv4 = false;
    const quint32 ipv4 = address.toIPv4Address(&isIPv4);
    if (isIPv4)
        return QHostAddress(ipv4);
    if (address.protocol() != QAbstractSocket::IPv6Protocol)
        return address;
    Q_IPV6ADDR network = address.toIPv6Address();
    // Bytes 8 to 15 become zero, so addresses that differ only there give the same key.
    std::fill(std::begin(network.c) + kNetworkBytes, std::end(network.c), quint8 { 0 });
    return QHostAddress(network);
}

QHostAddress socketPeer(const QAbstractSocket &socket)
{
    return socket.peerAddress();
}

} // namespace orvanel
