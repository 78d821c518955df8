#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace orvanel {

class PlcAccess;

struct InversionResult {
    std::int32_t before; // the first read
    std::int32_t after; // the read-back
};

// Flips one relay: read it, write |value - 1|, read it back. Three calls in a row, no
// retry; a relay that the PLC program drives reads back unchanged. A failing call
// throws and leaves done what was done.
InversionResult invertRelay(PlcAccess &plc, const QString &relay);

enum class InversionOutcome { Unchanged, NowOn, NowOff };
InversionOutcome inversionOutcome(const InversionResult &result);

// The invert button: flips the selected relay (its text read as a number, 0 when it is
// none, named to the PLC without leading zeros). Nothing happens while the link is down.
std::optional<InversionOutcome> invertSelectedRelay(PlcAccess &plc, QStringView selectedText);

} // namespace orvanel
