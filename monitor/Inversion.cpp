/*
 * Flips a single relay with three device calls and classifies the result from the two values read.
 * The button's entry point makes no device call while the link is inactive.
 */
#include "monitor/Inversion.h"

#include "plc/PlcAccess.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace orvanel {

namespace {

// |value - 1| without overflow: the lowest value wraps to the highest, as 32-bit
// arithmetic would give it.
std::int32_t oppositeValue(std::int32_t value)
{
    // Worked out in 64 bits: 0 gives 1 and 1 gives 0, while a relay read as 5 would be written as
    // 4.
    const std::int64_t opposite = std::llabs(std::int64_t(value) - 1);
    return std::int32_t(std::min<std::int64_t>(opposite, std::numeric_limits<std::int32_t>::max()));
}

} // namespace

InversionResult invertRelay(PlcAccess &plc, const RelayAddress &relay)
{
    const std::int32_t before = plc.readDevice(DeviceKind::Relay, relay);
    plc.writeDevice(DeviceKind::Relay, relay, oppositeValue(before));
    const std::int32_t after = plc.readDevice(DeviceKind::Relay, relay);
    return { before, after };
}

InversionOutcome inversionOutcome(const InversionResult &result)
{
    if (result.after == result.before)
        return InversionOutcome::Unchanged;
    // A changed value other than 1 counts as OFF.
    return result.after == 1 ? InversionOutcome::NowOn : InversionOutcome::NowOff;
}

std::optional<InversionOutcome> invertSelectedRelay(PlcAccess &plc, RelayNumber selected)
{
    if (!plc.isActive())
        return std::nullopt;
    return inversionOutcome(invertRelay(plc, RelayAddress::fromNumber(selected)));
}

} // namespace orvanel
