/*
 * Makes the secrets that pair a browser and carries them through cookies. randomSecret supplies a
 * run's token as well as the value a browser gets; pairingSetCookie writes such a value for the
 * browser to keep, cookieValue finds it again in the header that comes back, and
 * equalInConstantTime compares secrets.
 */
#include "serve/Pairing.h"

#include <QRandomGenerator>
#include <array>

namespace orvanel {

namespace {

constexpr int kCookieDays = 400;

} // namespace

QByteArray randomSecret()
{
    std::array<quint32, Pairing::kTokenBytes / sizeof(quint32)> words {};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    return QByteArray(reinterpret_cast<const char *>(words.data()), Pairing::kTokenBytes).toHex();
}

Pairing::Pairing()
    : token_(randomSecret())
{
}

Pairing::Pairing(QByteArray token)
    : token_(std::move(token))
{
}

bool Pairing::matches(QByteArrayView candidate) const
{
    return equalInConstantTime(token_, candidate);
}

bool equalInConstantTime(QByteArrayView a, QByteArrayView b)
{
    const qsizetype length = std::max(a.size(), b.size());
    // A missing byte reads as 0 below, so without this start value "a" and "a" followed by a zero
    // byte would count as equal.
    unsigned difference = a.size() == b.size() ? 0U : 1U;
    for (qsizetype i = 0; i < length; ++i) {
        const auto left = static_cast<unsigned char>(i < a.size() ? a[i] : 0);
        const auto right = static_cast<unsigned char>(i < b.size() ? b[i] : 0);
        difference |= unsigned(left ^ right);
    }
    return difference == 0;
}

QByteArray pairingCookieName(quint16 port)
{
    return "orvanel-" + QByteArray::number(port);
}

QByteArray pairingSetCookie(QByteArrayView name, QByteArrayView value)
{
    return name.toByteArray() + '=' + value.toByteArray()
        + "; Max-Age=" + QByteArray::number(kCookieDays * 24 * 3600) + "; HttpOnly; SameSite=Strict; Path=/";
}

QByteArrayView cookieValue(QByteArrayView cookieHeader, QByteArrayView name)
{
    while (!cookieHeader.isEmpty()) {
        const qsizetype end = cookieHeader.indexOf(';');
        const QByteArrayView pair = cookieHeader.first(end < 0 ? cookieHeader.size() : end).trimmed();
        cookieHeader = end < 0 ? QByteArrayView() : cookieHeader.sliced(end + 1);
        const qsizetype equals = pair.indexOf('=');
        // Splits at the first '=' alone, so a value may hold more of them: in "a=1; b=x=y" the
        // name b gives "x=y".
        if (equals >= 0 && pair.first(equals).trimmed() == name)
            return pair.sliced(equals + 1).trimmed();
    }
    return {};
}

} // namespace orvanel
