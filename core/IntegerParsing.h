#pragma once

#include <QStringView>
#include <cstdint>
#include <optional>

namespace orvanel {

// The integer value of a text: leading blanks, an optional sign, then decimal digits or
// a hexadecimal number introduced by "$", "x" or "0x"; the whole text must convert and
// fit a signed 32-bit integer (hexadecimal up to FFFFFFFF, read as two's complement).
std::optional<std::int32_t> parseInteger(QStringView text);
// The same with a value for texts that do not convert.
std::int32_t integerOr(QStringView text, std::int32_t fallback);
// Leading blanks, an optional sign, then decimal digits only; the whole text must convert
// and fit a signed 32-bit integer.
std::optional<std::int32_t> parseDecimalInteger(QStringView text);

} // namespace orvanel
