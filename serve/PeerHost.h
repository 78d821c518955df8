#pragma once

#include <QHostAddress>

namespace orvanel {

// The address that stands for the host a connection comes from, for everything counted or
// held back per address: an IPv4-mapped IPv6 address as its IPv4 address, and every
// loopback address (127.0.0.0/8, ::1) as 127.0.0.1, since they all reach this machine. A
// client cannot count as two by writing its address another way.
QHostAddress peerHost(const QHostAddress &address);

} // namespace orvanel
