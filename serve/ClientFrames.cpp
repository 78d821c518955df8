/*
 * Splits a byte stream into frame headers and payloads, whatever pieces it arrives in. header_
 * gathers one header across calls, and payloadLeft_ says how many bytes to skip before the next.
 * Once an unmasked frame is seen, the rest is ignored and take keeps returning false.
 */
#include "serve/ClientFrames.h"

#include <QtEndian>
#include <algorithm>

namespace orvanel {

namespace {

constexpr char kMasked = char(0x80);
constexpr int kMaskBytes = 4;

// The header's length once its first two bytes are known: the extended length and the mask.
qsizetype headerLength(const QByteArray &header)
{
    // A second byte of 0xFE gives 126, so two length bytes follow and the header is 2 + 2 + 4 = 8
    // bytes long.
    const int length = header[1] & 0x7F;
    const int extended = length == 126 ? 2 : length == 127 ? 8 : 0;
    return 2 + extended + kMaskBytes;
}

quint64 payloadLength(const QByteArray &header)
{
    const int length = header[1] & 0x7F;
    const auto *extended = reinterpret_cast<const uchar *>(header.constData() + 2);
    if (length == 126)
        return qFromBigEndian<quint16>(extended);
    if (length == 127)
        return qFromBigEndian<quint64>(extended);
    return quint64(length);
}

} // namespace

bool ClientFrames::take(QByteArrayView bytes)
{
    while (!unmasked_ && !bytes.isEmpty()) {
        if (payloadLeft_ > 0) {
            const qsizetype skipped = qsizetype(std::min<quint64>(payloadLeft_, quint64(bytes.size())));
            payloadLeft_ -= quint64(skipped);
            bytes = bytes.sliced(skipped);
            continue;
        }
        // Two bytes come first, because only the second tells how long the whole header is.
        const qsizetype wanted = header_.size() < 2 ? 2 : headerLength(header_);
        const qsizetype taken = std::min(wanted - header_.size(), bytes.size());
        header_ += bytes.first(taken);
        bytes = bytes.sliced(taken);
        if (header_.size() >= 2 && (header_[1] & kMasked) == 0)
            unmasked_ = true;
        else if (header_.size() > 2 && header_.size() == headerLength(header_)) {
            payloadLeft_ = payloadLength(header_);
            header_.clear();
        }
    }
    return !unmasked_;
}

} // namespace orvanel
