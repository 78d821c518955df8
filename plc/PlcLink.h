#pragma once

#include "plc/HostLinkProtocol.h"
#include "plc/PlcAccess.h"
#include "plc/SerialLine.h"

#include <QString>
#include <cstdint>
#include <memory>

namespace orvanel {

class IniFile;

// The PLC a run watches: the built-in simulated PLC (with its demo pattern), a PLC over
// Ethernet, or a PLC on a serial line.
struct PlcLinkChoice {
    enum class Kind { Simulator, Ethernet, Serial };

    Kind kind = Kind::Simulator;
    QString host; // Ethernet: a name or an address
    std::uint16_t port = hostlink::kDefaultPort;
    SerialLine serial; // its device a path, or a port name "COMn" of the section "Ports"
};

// The choice of the settings' section "PLC", key "Link": absent or "simulator", "hostlink"
// with "Host" and "Port" (8501 when absent), or "hostlink-serial" with "Device", "Baud",
// "Parity", "DataBits" and "StopBits" (9600, even, 8 and 1 when absent). Throws PlcError,
// naming the file and the key, for a link the program does not know or a value it cannot use.
PlcLinkChoice plcLinkOfSettings(const IniFile &settings);

// Whether a failed link is tried again by itself: the settings' section "PLC", key
// "Reconnect", 1 for yes, 0 or absent for no. Throws PlcError for any other value.
bool reconnectOfSettings(const IniFile &settings);

// The PLC of a choice; a port name "COMn" is looked up in the section "Ports" of the
// settings (throws PlcError when that section does not name it).
std::unique_ptr<PlcAccess> createPlcAccess(const PlcLinkChoice &choice, const IniFile &settings);

// The PLC that the settings choose.
std::unique_ptr<PlcAccess> createPlcAccess(const IniFile &settings);

} // namespace orvanel
