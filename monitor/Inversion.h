#pragma once

#include "monitor/RelayNumbers.h"

#include <cstdint>
#include <optional>

namespace orvanel {

class PlcAccess;
class RelayAddress;

struct InversionResult {
    std::int32_t before; // the first read
    std::int32_t after; // the read-back
};

// Flips one relay: read it, write |value - 1|, read it back. Three calls in a row, no
// retry; a relay that the PLC program drives reads back unchanged. A failing call
// throws and leaves done what was done.
InversionResult invertRelay(PlcAccess &plc, const RelayAddress &relay);

enum class InversionOutcome { Unchanged, NowOn, NowOff };
InversionOutcome inversionOutcome(const InversionResult &result);

// The invert button: flips the selected relay, named to the PLC without leading zeros.
// Nothing happens while the link is down.
std::optional<InversionOutcome> invertSelectedRelay(PlcAccess &plc, RelayNumber selected);

} // namespace orvanel
