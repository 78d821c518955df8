#pragma once

#include "plc/PlcAccess.h"

#include <memory>

namespace orvanel {

class IniFile;

// The PLC link the settings choose: section "PLC", key "Link"; absent or "simulator"
// means the built-in simulated PLC (with its demo pattern). Throws PlcError for a link
// the program does not know.
std::unique_ptr<PlcAccess> createPlcAccess(const IniFile &settings);

} // namespace orvanel
