#pragma once

#include "plc/ModelList.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace orvanel {

class SimulatedPlc;

enum class DeviceFamily {
    Relay, // R, kept by the SimulatedPlc that the console and the demo drive
    InternalRelay, // MR
    LatchRelay, // LR
    ControlRelay, // CR
    LinkRelay, // B, numbered in hexadecimal
    DataMemory, // DM, words
};

// One device by its place: a bit's place among the bits of its family (relay n is bit
// (n / 100) × 16 + n % 100), or a word's (DM n is word n).
struct Device {
    DeviceFamily family;
    std::int64_t place;
};

// The devices of the simulated PLC that the host link reaches, each up to the last number
// the model has. A word of a bit family is the 16 bits from its first on, across a
// channel's end: R1001.U is R1001 to R1015 and R1100, as a word read from any relay is.
class SimulatedDevices {
public:
    SimulatedDevices(SimulatedPlc &relays, const DeviceRanges &ranges);

    const DeviceRanges &ranges() const { return ranges_; }

    // The device a text names ("R1000", "MR500", "B1F", "DM100"): nothing when it names no
    // device of these families, or a number the model does not have.
    std::optional<Device> device(std::string_view text) const;
    std::int64_t lastPlace(DeviceFamily family) const;

    static bool holdsBits(DeviceFamily family) { return family != DeviceFamily::DataMemory; }

    bool bit(DeviceFamily family, std::int64_t place) const;
    void setBit(DeviceFamily family, std::int64_t place, bool on);
    // A bit family's 16 bits from the place on, bit 0 the first; a word of DM.
    std::uint16_t word(DeviceFamily family, std::int64_t place) const;
    void setWord(DeviceFamily family, std::int64_t place, std::uint16_t value);

private:
    // The places of the bits that are ON, of a family other than R.
    static std::unordered_set<std::int64_t> SimulatedDevices::*bitsOf(DeviceFamily family);

    SimulatedPlc &relays_;
    DeviceRanges ranges_;
    // Only what was written is kept: the rest is 0, as a PLC's memory starts.
    std::unordered_set<std::int64_t> internalRelays_;
    std::unordered_set<std::int64_t> latchRelays_;
    std::unordered_set<std::int64_t> controlRelays_;
    std::unordered_set<std::int64_t> linkRelays_;
    std::unordered_map<std::int64_t, std::uint16_t> dataMemory_;
};

// A relay number's place among the relays, and back; nothing for a number whose bit part is
// over 15.
std::optional<std::int64_t> relayPlace(std::int64_t relay);
std::int64_t relayAtPlace(std::int64_t place);

} // namespace orvanel
