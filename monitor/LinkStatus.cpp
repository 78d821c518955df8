/*
 * Supplies the status texts and groups relay numbers into runs. The last two decimal digits of a
 * number are the bit, the rest the channel.
 */
#include "monitor/LinkStatus.h"

namespace orvanel {

namespace {

// The relay after this one: the next bit, or bit 0 of the next channel after bit 15.
RelayNumber nextRelay(RelayNumber relay)
{
    // Relay 115 is bit 15, so it gives 115 - 15 + 100 = 200; relay 114 gives 115.
    return relay % 100 == kBitsPerChannel - 1 ? relay - (kBitsPerChannel - 1) + 100 : relay + 1;
}

} // namespace

QString linkStatusText(LinkStatus::Kind kind)
{
    switch (kind) {
    case LinkStatus::Kind::Monitoring:
        return QStringLiteral("監視中");
    case LinkStatus::Kind::Reconnecting:
        return QStringLiteral("再接続中");
    case LinkStatus::Kind::Stopped:
        break;
    }
    return QStringLiteral("停止");
}

QString notConnectedReason()
{
    return QStringLiteral("PLC に接続していません");
}

std::vector<RelayRange> relayRanges(std::span<const RelayNumber> sorted)
{
    std::vector<RelayRange> ranges;
    for (const RelayNumber relay : sorted) {
        // Only the last range can grow, so the input must ascend; a repeated relay would open a
        // range of its own.
        if (!ranges.empty() && nextRelay(ranges.back().last) == relay)
            ranges.back().last = relay;
        else
            ranges.push_back({ relay, relay });
    }
    return ranges;
}

RelayRange windowRange(RelayNumber head)
{
    return { head, windowRelay(head, kWindowRelays - 1) };
}

} // namespace orvanel
