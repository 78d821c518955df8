#include "serve/PeerHost.h"

namespace orvanel {

QHostAddress peerHost(const QHostAddress &address)
{
    if (address.isLoopback())
        return QHostAddress(QHostAddress::LocalHost);
    bool isIPv4 = false;
    const quint32 ipv4 = address.toIPv4Address(&isIPv4);
    return isIPv4 ? QHostAddress(ipv4) : address;
}

} // namespace orvanel
