#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

namespace orvanel {

// 128 random bits from the system's secure source, written as 32 hexadecimal digits.
QByteArray randomSecret();

// The token of one run of the server, shown in the QR code (?t=TOKEN). It only pairs a
// browser: the browser gets a pairing value of its own in a cookie, and the token itself
// never becomes a cookie.
class Pairing {
public:
    static constexpr int kTokenBytes = 16;

    Pairing();
    // A given token, for tests.
    explicit Pairing(QByteArray token);

    const QByteArray &token() const { return token_; }
    // Whether the candidate is the token; takes the same time whatever it holds.
    bool matches(QByteArrayView candidate) const;

private:
    QByteArray token_;
};

// Compares every byte of both, so that the time taken tells nothing about where they
// differ; texts of different lengths still take the time of the longer.
bool equalInConstantTime(QByteArrayView a, QByteArrayView b);

// The name of the cookie that carries a browser's pairing value for the server on this
// port ("orvanel-8080"). Browsers send a host's cookies to all of its ports; with the port
// in its name, each server finds its own.
QByteArray pairingCookieName(quint16 port);

// The Set-Cookie value that gives a browser its pairing value: kept for 400 days (the
// most browsers keep one), never readable by scripts, never sent along with requests that
// other sites start.
QByteArray pairingSetCookie(QByteArrayView name, QByteArrayView value);

// The value of the named cookie in a Cookie header ("a=1; orvanel-8080=…"); empty when absent.
QByteArrayView cookieValue(QByteArrayView cookieHeader, QByteArrayView name);

} // namespace orvanel
