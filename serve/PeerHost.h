#pragma once

#include <QHostAddress>
#include <functional>

class QAbstractSocket;

namespace orvanel {

// The address that stands for the host a connection comes from, for everything counted or
// held back per host: an IPv4-mapped IPv6 address as its IPv4 address, every loopback
// address (127.0.0.0/8, ::1) as 127.0.0.1, since they all reach this machine, and an IPv6
// address as its /64, the network one machine is given and can take any number of
// addresses in. A client cannot count as two by writing its address another way.
QHostAddress peerHost(const QHostAddress &address);

// The address a connection comes from, as the server sees it. The server asks the socket;
// a test gives each of its connections an address of its choosing, so that one machine
// plays several hosts.
using PeerAddress = std::function<QHostAddress(const QAbstractSocket &socket)>;
QHostAddress socketPeer(const QAbstractSocket &socket);

} // namespace orvanel
