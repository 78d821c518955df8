#pragma once

#include <QString>
#include <cstdint>
#include <functional>

namespace orvanel {

class SimulatedPlc;
struct ServingOptions;

// The simulator's commands, one a line on its standard input. Every command answers one
// line: "ok", "ok " and a value, or "error: " and the reason.
//
//   set <relay> 0|1        a relay's value
//   word <relay> <value>   the 16 relays of a channel, <relay> its first (decimal, or hex as 0x8001)
//   force <relay> 0|1      the PLC program holds the relay: writes do not stick
//   release <relay>        ends a force
//   get <relay>            "ok 0" or "ok 1"
//   trace on|off           print every request and reply
//   silent on|off          stop answering (requests are still read)
//   delay <ms>             answer every request this late
//   stray <ms>|off         send every reply a second time, this long after the first
//   rds on|off             answer consecutive reads, or refuse them with E1
//   answer <line>          answer the next request with this line, whatever it asks
//   drop                   close every connection (end the session of a serial line)
//   help, quit
class SimulatorConsole {
public:
    // The longest reply delay and stray-line delay the console accepts.
    static constexpr int kMaxDelayMs = 60000;

    // Relays are taken up to the model's last one.
    SimulatorConsole(
        SimulatedPlc &plc, ServingOptions &options, std::int64_t lastRelay, std::function<void()> dropPeers);

    QString execute(const QString &line);
    bool quitRequested() const { return quit_; }

    static QString help();

private:
    SimulatedPlc &plc_;
    ServingOptions &options_;
    std::int64_t lastRelay_;
    std::function<void()> dropPeers_;
    bool quit_ = false;
};

} // namespace orvanel
