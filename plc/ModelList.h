#pragma once

#include <QString>
#include <array>
#include <cstdint>

namespace orvanel {

struct PlcModel {
    const char16_t *text;
    std::int32_t code;
};

// The model list in its order; each "<XYM>" code is its plain model's code plus 0x1000.
inline constexpr std::array<PlcModel, 8> kPlcModels { {
    { u"KV-7000", 0x020D },
    { u"KV-7000 <XYM>", 0x120D },
    { u"KV-5500/ 5000/ 3000", 0x0203 },
    { u"KV-5500/ 5000/ 3000 <XYM>", 0x1203 },
    { u"KV-1000/ 700", 0x0007 },
    { u"KV-1000 <XYM>", 0x1007 },
    { u"KV Nano [KV-N*]", 0x0208 },
    { u"KV Nano [KV-N*] <XYM>", 0x1208 },
} };

} // namespace orvanel
