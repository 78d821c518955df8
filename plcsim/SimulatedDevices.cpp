/*
 * Turns device names into a family and a place, and keeps the values by place. Places run on
 * without the gaps of relay numbers, so words and runs of values cross a channel's end by plain
 * addition. Bits of R are passed on to the SimulatedPlc under their relay numbers; the other
 * families live here. Only device() checks the model's range: the accessors take any place, so
 * callers compare with lastPlace() first.
 */
#include "plcsim/SimulatedDevices.h"

#include "plc/SimulatedPlc.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace orvanel {

namespace {

constexpr std::int64_t kChannelBits = 16;

enum class Notation {
    Channel, // decimal, the last two digits a bit of 00 to 15
    Hexadecimal,
    Decimal,
};

struct FamilyName {
    std::string_view prefix;
    DeviceFamily family;
    Notation notation;
};

// Two-letter names first, so that "CR100" is a control relay and "DM1" data memory.
constexpr std::array<FamilyName, 6> kFamilyNames { {
    { "MR", DeviceFamily::InternalRelay, Notation::Channel },
    { "LR", DeviceFamily::LatchRelay, Notation::Channel },
    { "CR", DeviceFamily::ControlRelay, Notation::Channel },
    { "DM", DeviceFamily::DataMemory, Notation::Decimal },
    { "R", DeviceFamily::Relay, Notation::Channel },
    { "B", DeviceFamily::LinkRelay, Notation::Hexadecimal },
} };

// Nine digits at most, so that no number overflows.
constexpr std::size_t kMaxNumberDigits = 9;

std::optional<std::int64_t> number(std::string_view digits, int base)
{
    std::int64_t value = 0;
    if (digits.empty() || digits.size() > kMaxNumberDigits)
        return std::nullopt;
    // from_chars stops at the first character it cannot use, so the end is compared to refuse
    // "10x". It takes a minus sign, which is refused apart because "-0" would pass as 0.
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    if (error != std::errc() || end != digits.data() + digits.size() || digits.front() == '-')
        return std::nullopt;
    return value;
}

std::optional<std::int64_t> placeOf(std::string_view digits, Notation notation)
{
    switch (notation) {
    case Notation::Channel:
        if (const std::optional<std::int64_t> relay = number(digits, 10))
            return relayPlace(*relay);
        return std::nullopt;
    case Notation::Hexadecimal:
        return number(digits, 16);
    case Notation::Decimal:
        return number(digits, 10);
    }
    return std::nullopt;
}

// The result is in the family's own numbering: for the relay families a relay number, which is not
// yet a place.
std::int64_t lastNumber(const DeviceRanges &ranges, DeviceFamily family)
{
    switch (family) {
    case DeviceFamily::Relay:
        return ranges.lastRelay;
    case DeviceFamily::InternalRelay:
        return ranges.lastInternalRelay;
    case DeviceFamily::LatchRelay:
        return ranges.lastLatchRelay;
    case DeviceFamily::ControlRelay:
        return ranges.lastControlRelay;
    case DeviceFamily::LinkRelay:
        return ranges.lastLinkRelay;
    case DeviceFamily::DataMemory:
        return ranges.lastDataMemory;
    }
    return 0;
}

} // namespace

std::optional<std::int64_t> relayPlace(std::int64_t relay)
{
    if (relay < 0 || relay % 100 >= kChannelBits)
        return std::nullopt;
    // 1015 becomes 10 × 16 + 15 = 175 and 1100 becomes 176, so the two are neighbours; 1016 was
    // refused above.
    return relay / 100 * kChannelBits + relay % 100;
}

std::int64_t relayAtPlace(std::int64_t place)
{
    return place / kChannelBits * 100 + place % kChannelBits;
}

SimulatedDevices::SimulatedDevices(SimulatedPlc &relays, const DeviceRanges &ranges)
    : relays_(relays)
    , ranges_(ranges)
{
}

std::optional<Device> SimulatedDevices::device(std::string_view text) const
{
    for (const FamilyName &name : kFamilyNames) {
        if (!text.starts_with(name.prefix))
            continue;
        // The whole rest of the text must be the number, so a format such as ".U" has to be cut
        // off before. "R1000" gives place 160, "B1F" place 31.
        const std::optional<std::int64_t> place = placeOf(text.substr(name.prefix.size()), name.notation);
        if (place && *place <= lastPlace(name.family))
            return Device { name.family, *place };
        return std::nullopt;
    }
    return std::nullopt;
}

std::int64_t SimulatedDevices::lastPlace(DeviceFamily family) const
{
    const std::int64_t last = lastNumber(ranges_, family);
    switch (family) {
    case DeviceFamily::LinkRelay:
    case DeviceFamily::DataMemory:
        return last;
    case DeviceFamily::Relay:
    case DeviceFamily::InternalRelay:
    case DeviceFamily::LatchRelay:
    case DeviceFamily::ControlRelay:
        break;
    }
    // Relies on the model's last relay having a bit part of 00 to 15, as relayPlace() gives
    // nothing otherwise. A last relay of 1915 gives 19 × 16 + 15 = 319.
    return *relayPlace(last);
}

bool SimulatedDevices::bit(DeviceFamily family, std::int64_t place) const
{
    if (family == DeviceFamily::Relay)
        return relays_.relay(relayAtPlace(place)) != 0;
    return (this->*bitsOf(family)).contains(place);
}

void SimulatedDevices::setBit(DeviceFamily family, std::int64_t place, bool on)
{
    if (family == DeviceFamily::Relay)
        relays_.setRelay(relayAtPlace(place), on ? 1 : 0);
    else if (on)
        (this->*bitsOf(family)).insert(place);
    else
        (this->*bitsOf(family)).erase(place);
}

std::uint16_t SimulatedDevices::word(DeviceFamily family, std::int64_t place) const
{
    if (family == DeviceFamily::DataMemory) {
        // Looked up with find(), as reading a word never written must not add an entry.
        const auto found = dataMemory_.find(place);
        return found == dataMemory_.end() ? 0 : found->second;
    }
    std::uint16_t value = 0;
    // Bit k comes from the k-th place on: with only the first and fourth bits ON, the value is 1 +
    // 8 = 9.
    for (int k = 0; k < kChannelBits; ++k)
        if (bit(family, place + k))
            value |= static_cast<std::uint16_t>(1U << k);
    return value;
}

void SimulatedDevices::setWord(DeviceFamily family, std::int64_t place, std::uint16_t value)
{
    if (family == DeviceFamily::DataMemory) {
        // A missing entry reads as 0, so a zero is stored by removing it.
        if (value == 0)
            dataMemory_.erase(place);
        else
            dataMemory_[place] = value;
        return;
    }
    // All 16 bits are written, not just those ON: the value 5 sets the first and third and clears
    // the other 14.
    for (int k = 0; k < kChannelBits; ++k)
        setBit(family, place + k, ((value >> k) & 1U) != 0);
}

// A member pointer lets the const bit() and the changing setBit() share one choice of set. R is
// handled before this call, and callers must keep DM out, since what is not listed ends at the
// link relays.
std::unordered_set<std::int64_t> SimulatedDevices::*SimulatedDevices::bitsOf(DeviceFamily family)
{
    switch (family) {
    case DeviceFamily::InternalRelay:
        return &SimulatedDevices::internalRelays_;
    case DeviceFamily::LatchRelay:
        return &SimulatedDevices::latchRelays_;
    case DeviceFamily::ControlRelay:
        return &SimulatedDevices::controlRelays_;
    case DeviceFamily::LinkRelay:
    case DeviceFamily::Relay:
    case DeviceFamily::DataMemory:
        break;
    }
    return &SimulatedDevices::linkRelays_;
}

} // namespace orvanel
