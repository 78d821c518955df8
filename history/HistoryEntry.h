#pragma once

#include "monitor/RelayNumbers.h"

#include <QString>
#include <QtGlobal>
#include <cstdint>

namespace orvanel {

// What the record says about a relay: ON when a run or a new window starts, or an edge.
enum class Change : std::uint8_t { StartOn, On, Off };

// One line of the record.
struct HistoryEntry {
    qint64 time; // the cycle's time, milliseconds since the epoch
    RelayNumber relay;
    Change change;
    QString comment; // the relay's comment at that moment
};

// "初期ON", "ON" or "OFF".
QString changeText(Change change);
// Local time to the millisecond: "2026-12-16 05:45:39.141".
QString historyTimeText(qint64 time);

} // namespace orvanel
