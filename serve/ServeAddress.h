#pragma once

#include <QHostAddress>
#include <QString>
#include <optional>

namespace orvanel {

class IniFile;

// Where the phone view listens.
struct ServeAddress {
    QHostAddress address; // Any: every network of the machine
    quint16 port = 0; // 0: a free port the system picks
    bool operator==(const ServeAddress &) const = default;
};

// "[ADDRESS:]PORT", as --serve takes it: "8080", "192.168.1.10:8080", "[::1]:8080".
// Without an address the server listens on every network. Throws ServeError naming the text.
ServeAddress readServeAddress(const QString &text);

// The section [Serve] of the settings file: Port= turns the phone view on, Address= picks
// the network (every one when absent). Nothing when Port is absent or empty; throws
// ServeError for values that are no port or address.
std::optional<ServeAddress> serveSettings(const IniFile &settings);

// The address a phone reaches the server at: the listening address itself, or for a server
// on every network the machine's first address on a network that is up (loopback last).
QHostAddress addressForPhones(const QHostAddress &listening);

// For a server that listens on this machine only (loopback), which no phone reaches: the
// address a phone would reach it at, were it listening there (addressForPhones of every
// network; a loopback address when the machine is on no network). Nothing for any other.
std::optional<QHostAddress> phoneAddressInstead(const QHostAddress &listening);

// "http://ADDRESS:PORT/?t=TOKEN", the address that pairs a browser.
QString pairingUrl(const QHostAddress &address, quint16 port, const QByteArray &token);

} // namespace orvanel
