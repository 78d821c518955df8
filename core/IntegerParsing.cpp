/*
 * Turns text into a signed 32-bit integer in one pass from left to right, giving up at the first
 * character or digit that does not fit. One shared parser does the work; its callers choose
 * whether a hexadecimal prefix is allowed and what a failed text returns. The sign is read before
 * the prefix, so "-$10" gives -16 while "$-10" fails.
 */
#include "core/IntegerParsing.h"

#include <limits>

namespace orvanel {

namespace {

int digitValue(QChar c, int base)
{
    int value = -1;
    if (c >= u'0' && c <= u'9')
        value = c.unicode() - u'0';
    else if (c >= u'a' && c <= u'f')
        value = c.unicode() - u'a' + 10;
    else if (c >= u'A' && c <= u'F')
        value = c.unicode() - u'A' + 10;
    return value < base ? value : -1;
}

// 16 after "$", "x" or "0x" at pos, which then moves past it; 10 otherwise.
int skipBasePrefix(QStringView text, qsizetype &pos)
{
    if (pos < text.size() && (text[pos] == u'$' || text[pos] == u'x' || text[pos] == u'X')) {
        ++pos;
        return 16;
    }
    if (pos + 1 < text.size() && text[pos] == u'0' && (text[pos + 1] == u'x' || text[pos + 1] == u'X')) {
        pos += 2;
        return 16;
    }
    return 10;
}

enum class Bases { DecimalOnly, DecimalOrHexadecimal };

std::optional<std::int32_t> parse(QStringView text, Bases bases)
{
    qsizetype pos = 0;
    while (pos < text.size() && text[pos] == u' ')
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == u'+' || text[pos] == u'-'))
        negative = text[pos++] == u'-';
    const int base = bases == Bases::DecimalOrHexadecimal ? skipBasePrefix(text, pos) : 10;
    // Without this test a text with no digits, such as "", "-" or "$", would read as 0.
    if (pos == text.size())
        return std::nullopt;

    const std::uint64_t limit = base == 16
        ? std::numeric_limits<std::uint32_t>::max()
        : std::uint64_t(std::numeric_limits<std::int32_t>::max()) + (negative ? 1 : 0);
    std::uint64_t magnitude = 0;
    for (; pos < text.size(); ++pos) {
        const int digit = digitValue(text[pos], base);
        if (digit < 0)
            return std::nullopt;
        // Testing the limit after every digit keeps the magnitude within 32 bits before the next
        // step, so the 64-bit product cannot overflow however long the text is.
        magnitude = magnitude * base + digit;
        if (magnitude > limit)
            return std::nullopt;
    }
    // The negation is unsigned because 2147483648 has no positive int32 form. "-2147483648" keeps
    // the bits 80000000, and "$FFFFFFFF" becomes -1.
    const auto bits = static_cast<std::uint32_t>(magnitude);
    return static_cast<std::int32_t>(negative ? 0U - bits : bits);
}

} // namespace

std::optional<std::int32_t> parseInteger(QStringView text)
{
    return parse(text, Bases::DecimalOrHexadecimal);
}

std::optional<std::int32_t> parseDecimalInteger(QStringView text)
{
    return parse(text, Bases::DecimalOnly);
}

std::int32_t integerOr(QStringView text, std::int32_t fallback)
{
    return parseInteger(text).value_or(fallback);
}

} // namespace orvanel
