#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvanel {

class SimulatedPlc;

// The PLC side of the host link: one request line (its CR removed) in, one reply line (CR
// LF included) out. Relays live in a SimulatedPlc, so relays that its PLC program forces
// keep their value whatever is written.
//
//   "CR"               "CC": a serial line's session begins
//   "CQ"               "CF": and ends
//   "?K"               the model code
//   "RD R<n>"          "0" or "1"
//   "RD R<n>.U"        the 16 relays from R<n> on as five decimal digits
//   "RDS R<n>.H <c>"   c such words, from R<n> on a channel apart, as four hexadecimal
//                      digits each, separated by single spaces
//   "WR R<n> 0" or 1   "OK"
//
// A relay number is 1 to 9 digits with a bit part (the last two digits) of 0 to 15, up to
// kLastRelay; any other number gets "E0", and so does a consecutive read of more words than
// the model answers (256 for a KV Nano, 1000 for the others) or past the last relay. Any
// other request gets "E1".
class HostLinkResponder {
public:
    static constexpr std::int64_t kLastRelay = 99915;

    HostLinkResponder(SimulatedPlc &plc, std::int32_t modelCode);

    std::string reply(std::string_view request);

private:
    std::string read(std::string_view device);
    std::string readWords(std::string_view arguments);
    std::string write(std::string_view arguments);

    SimulatedPlc &plc_;
    std::int32_t modelCode_;
};

// The relay number of a text of 1 to 9 digits with a bit part of 0 to 15, up to the last
// relay.
std::optional<std::int64_t> simulatorRelay(std::string_view digits);

} // namespace orvanel
