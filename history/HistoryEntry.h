#pragma once

#include "monitor/RelayNumbers.h"

#include <QString>
#include <QtGlobal>
#include <cstdint>

namespace orvanel {

// What the record says about a relay: ON when a run or a new window starts, or an edge;
// or about the link, in a row of no relay: it failed (the monitor retries by itself), it
// is back.
enum class Change : std::uint8_t { StartOn, On, Off, LinkLost, LinkBack };

// One line of the record.
struct HistoryEntry {
    qint64 time; // the cycle's time, milliseconds since the epoch
    RelayNumber relay; // 0 in a row about the link
    Change change;
    QString comment; // the relay's comment at that moment; the reason of a link failure
};

// "初期ON", "ON", "OFF", "通信断" or "復帰".
QString changeText(Change change);
// A row about the link rather than a relay: no device, no edge.
inline bool isLinkNote(Change change)
{
    return change == Change::LinkLost || change == Change::LinkBack;
}
// The device column: the relay number, empty in a row about the link.
QString entryDeviceText(const HistoryEntry &entry);
// Local time to the millisecond: "2026-12-16 05:45:39.141".
QString historyTimeText(qint64 time);

} // namespace orvanel
