#pragma once

#include "plc/PlcAccess.h"

#include <memory>

namespace orvanel {

class IniFile;

// The PLC link the settings choose: section "PLC", key "Link"; absent or "simulator"
// means the built-in simulated PLC (with its demo pattern), "hostlink" a PLC over Ethernet
// at "Host" (name or address) and "Port" (8501 when absent). Throws PlcError for a link
// the program does not know or a host link without a usable host or port.
std::unique_ptr<PlcAccess> createPlcAccess(const IniFile &settings);

} // namespace orvanel
