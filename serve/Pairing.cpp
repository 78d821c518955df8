#include "serve/Pairing.h"

#include <QRandomGenerator>
#include <array>

namespace orvanel {

namespace {

constexpr QByteArrayView kCookieName = "orvanel";

QByteArray randomToken()
{
    std::array<quint32, Pairing::kTokenBytes / sizeof(quint32)> words {};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    return QByteArray(reinterpret_cast<const char *>(words.data()), Pairing::kTokenBytes).toHex();
}

} // namespace

Pairing::Pairing()
    : token_(randomToken())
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

QByteArray Pairing::setCookieValue() const
{
    return kCookieName.toByteArray() + '=' + token_ + "; HttpOnly; SameSite=Strict; Path=/";
}

bool equalInConstantTime(QByteArrayView a, QByteArrayView b)
{
    const qsizetype length = std::max(a.size(), b.size());
    unsigned difference = a.size() == b.size() ? 0U : 1U;
    for (qsizetype i = 0; i < length; ++i) {
        const auto left = static_cast<unsigned char>(i < a.size() ? a[i] : 0);
        const auto right = static_cast<unsigned char>(i < b.size() ? b[i] : 0);
        difference |= unsigned(left ^ right);
    }
    return difference == 0;
}

QByteArrayView pairingCookie(QByteArrayView cookieHeader)
{
    while (!cookieHeader.isEmpty()) {
        const qsizetype end = cookieHeader.indexOf(';');
        const QByteArrayView pair = cookieHeader.first(end < 0 ? cookieHeader.size() : end).trimmed();
        cookieHeader = end < 0 ? QByteArrayView() : cookieHeader.sliced(end + 1);
        const qsizetype equals = pair.indexOf('=');
        if (equals >= 0 && pair.first(equals).trimmed() == kCookieName)
            return pair.sliced(equals + 1).trimmed();
    }
    return {};
}

} // namespace orvanel
