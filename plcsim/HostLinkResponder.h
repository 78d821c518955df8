#pragma once

#include "plcsim/SimulatedDevices.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvanel {

class SimulatedPlc;

// The PLC side of the host link: one request line (its CR removed) in, one reply line (CR
// LF included) out, for the model whose "?K" code it answers. Relays live in a
// SimulatedPlc, so relays that its PLC program forces keep their value whatever is written.
//
//   CR, CR <station>     "CC": a serial line's session begins (any station of 0 to 99)
//   CQ                   "CF": and ends
//   ?K                   the model code
//   ?M                   "1" in RUN, "0" in PROGRAM; M1 and M0 ("OK") switch
//   ?E                   "000": no error; ER ("OK") clears it
//   WRT yy mm dd hh mm ss w   "OK" for a valid date and weekday (0 Sunday to 6)
//   RD <dev>             one value
//   RDS <dev> <n>        n values from the device on, separated by single spaces (RDE alike)
//   WR <dev> <v>         "OK"
//   WRS <dev> <n> <v>... n values from the device on (WRE alike)
//   ST, RS <dev>         a bit set or reset; STS, RSS <dev> <n> n bits from it (1 to 16)
//   MBS <dev>...         registers 1 to 120 bits for MBR, which answers their values
//
// A device is R, MR, LR, CR (channel × 100 + bit), B (hexadecimal) or DM, up to the
// model's last number, with a data format: none (a bit of a bit device, .U for DM), .U
// (00000 to 65535), .S (+00000, -32768), .D (ten digits), .L (a sign and ten digits) or .H
// (four hexadecimal digits). A 16-bit value of a bit device is the 16 bits from it on, a
// 32-bit value two such words, the low one first; a value of DM is the word, or the word
// and the next one. Consecutive values follow each other: R1000.U 2 is R1000 and R1100.
//
// Errors: a device the simulator or the model does not have, a number past its last one,
// values that would run past it, and a device the command does not take (a word device for
// a bit command): "E0". Anything else it cannot carry out (an unknown command or format, a
// count beyond 1 to 1000, 500 for 32-bit values, a value that does not fit the format): "E1".
class HostLinkResponder {
public:
    static constexpr int kMaxValues = 1000;
    static constexpr int kMaxDoubleValues = 500;
    static constexpr int kMaxForcedBits = 16;
    static constexpr std::size_t kMaxMonitoredBits = 120;

    HostLinkResponder(SimulatedPlc &plc, std::int32_t modelCode);

    std::string reply(std::string_view request);
    const DeviceRanges &ranges() const { return devices_.ranges(); }

private:
    using Arguments = std::vector<std::string_view>;

    std::string read(const Arguments &arguments, bool consecutive) const;
    std::string write(const Arguments &arguments, bool consecutive);
    std::string force(const Arguments &arguments, bool on, bool consecutive);
    std::string registerMonitor(const Arguments &arguments);
    std::string readMonitor() const;

    SimulatedDevices devices_;
    std::int32_t modelCode_;
    bool running_ = true;
    std::vector<Device> monitored_;
};

// Whether a request begins a serial line's session: "CR", alone or with a station number.
bool startsCommunication(std::string_view request);

} // namespace orvanel
