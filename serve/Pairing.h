#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace orvanel {

// The secret that pairs a browser with one run of the server: 128 random bits from the
// system's secure source, written as 32 hexadecimal digits. A browser shows it once in the
// address (?t=TOKEN) and from then on in a cookie.
class Pairing {
public:
    static constexpr int kTokenBytes = 16;

    Pairing();
    // A given token, for tests.
    explicit Pairing(QByteArray token);

    const QByteArray &token() const { return token_; }
    // Whether the candidate is the token; takes the same time whatever it holds.
    bool matches(QByteArrayView candidate) const;

    // The Set-Cookie value that carries the token: never readable by scripts, never sent
    // along with requests that other sites start.
    QByteArray setCookieValue() const;

private:
    QByteArray token_;
};

// Compares every byte of both, so that the time taken tells nothing about where they
// differ; texts of different lengths still take the time of the longer.
bool equalInConstantTime(QByteArrayView a, QByteArrayView b);

// The value of the pairing cookie in a Cookie header ("a=1; orvanel=…"); empty when absent.
QByteArrayView pairingCookie(QByteArrayView cookieHeader);

} // namespace orvanel
