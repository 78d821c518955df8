#pragma once

#include "core/IntegerParsing.h"
#include "plc/ModelList.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace orvanel {

// A relay number: channel * 100 + bit. Numbers are 64-bit so that a head device of any
// 32-bit value plus its window never overflows.
using RelayNumber = std::int64_t;

inline constexpr RelayNumber kHeadDeviceMax = 59000;
inline constexpr RelayNumber kChannelMax = 599;
inline constexpr int kWindowChannels = 10;
inline constexpr int kBitsPerChannel = 16;
inline constexpr int kWindowRelays = kWindowChannels * kBitsPerChannel;
// The last relay the window and its selection can show: R59915.
inline constexpr RelayNumber kLastShownRelay = kChannelMax * 100 + kBitsPerChannel - 1;

// "%.4d": at least four digits, zero padded.
QString relayText(RelayNumber relay);
// A relay-number text is a signed decimal integer; anything else (hexadecimal included)
// reads as the fallback.
RelayNumber readRelayNumber(QStringView text, RelayNumber fallback = 0);

// The relay of a relay-number text: decimal digits ("0500", "501"), or the same after "R"
// ("R501", "R0503"), after any leading blanks, of channel 0 to lastRelay's and bit 0 to 15.
// Nothing for any other text.
std::optional<RelayNumber> relayOfDecimalText(QStringView text, RelayNumber lastRelay);

// The relay that a device text of an I/O list names, as engineers write them: a
// relay-number text (relayOfDecimalText), or X/Y notation, where the digits before the last
// are the channel in decimal and the last hexadecimal digit the bit ("X10F" is relay 1015,
// "Y3" relay 3). The relay must be at most lastRelay, by default the last one any model of
// the list has. Nothing for any other text: a header, a blank, "DM100", "0516".
std::optional<RelayNumber> relayOfDeviceText(QStringView text, RelayNumber lastRelay = kLastRelayOfAnyModel);

RelayNumber windowRelay(RelayNumber head, int index);
RelayNumber cellRelay(RelayNumber head, int column, int row);

struct GridCell {
    int column;
    int row;
    bool operator==(const GridCell &) const = default;
};
// The data cell (columns 1-16, rows 1-10) that shows the relay, if any.
std::optional<GridCell> cellOfRelay(RelayNumber relay, RelayNumber head);

enum class Step { Small, Large };
enum class Direction { Up, Down };

RelayNumber headUp(RelayNumber head, Step step); // +1000 or +10000, at most 59000
RelayNumber headDown(RelayNumber head, Step step); // -1000 or -10000, at least 0
// Selected relay: Large steps one channel, Small one bit.
RelayNumber selectedUp(RelayNumber selected, Step step);
RelayNumber selectedDown(RelayNumber selected, Step step);

} // namespace orvanel
