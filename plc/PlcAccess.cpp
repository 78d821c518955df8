/*
 * Fallback for links without a bulk read: gathers consecutive channel words through one readDevice
 * call each.
 */
#include "plc/PlcAccess.h"

#include <vector>

namespace orvanel {

void PlcAccess::readWords(const RelayAddress &first, std::span<std::uint16_t> words)
{
    const auto digits = static_cast<int>(first.text().size());
    // A readDevice that throws partway leaves the caller's words untouched, since the copy comes
    // last.
    std::vector<std::uint16_t> read(words.size());
    for (std::size_t k = 0; k < words.size(); ++k)
        read[k] = static_cast<std::uint16_t>(readDevice(DeviceKind::ChannelWord,
            RelayAddress::fromNumber(first.number() + std::int64_t(k) * 100, digits)));
    std::copy(read.begin(), read.end(), words.begin());
}

} // namespace orvanel
