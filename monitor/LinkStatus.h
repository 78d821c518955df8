#pragma once

#include "monitor/RelayNumbers.h"

#include <QString>
#include <span>
#include <vector>

namespace orvanel {

// Whether the cycles are reading the PLC, as the window's title and the phone show it.
struct LinkStatus {
    enum class Kind {
        Monitoring, // 監視中: the cycles read the PLC
        Stopped, // 停止: no cycle reads; the reason says why and what brings it back
        Reconnecting, // 再接続中: a read failed, and the link is tried again by itself
    };
    Kind kind = Kind::Stopped;
    QString reason; // empty while monitoring

    bool operator==(const LinkStatus &) const = default;
};

// "監視中", "停止" or "再接続中".
QString linkStatusText(LinkStatus::Kind kind);
// The reason while no link was opened, or after CLOSE.
QString notConnectedReason();

// Relays that follow one another (0014, 0015, 0100, ...), as first and last.
struct RelayRange {
    RelayNumber first;
    RelayNumber last;
    bool operator==(const RelayRange &) const = default;
};

// The relays, sorted and without repeats, as ranges in relay order.
std::vector<RelayRange> relayRanges(std::span<const RelayNumber> sorted);
// The window of 160 relays at the head device: head to head + 915.
RelayRange windowRange(RelayNumber head);

} // namespace orvanel
