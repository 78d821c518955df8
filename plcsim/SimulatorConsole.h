#pragma once

#include <QString>

namespace orvanel {

class SimulatedPlc;
class SimulatorServer;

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
//   drop                   close every connection
//   help, quit
class SimulatorConsole {
public:
    SimulatorConsole(SimulatedPlc &plc, SimulatorServer &server);

    QString execute(const QString &line);
    bool quitRequested() const { return quit_; }

    static QString help();

private:
    SimulatedPlc &plc_;
    SimulatorServer &server_;
    bool quit_ = false;
};

} // namespace orvanel
