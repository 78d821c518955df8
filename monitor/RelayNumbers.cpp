#include "monitor/RelayNumbers.h"

#include <algorithm>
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

} // namespace

std::optional<std::int32_t> parseInteger(QStringView text)
{
    qsizetype pos = 0;
    while (pos < text.size() && text[pos] == u' ')
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == u'+' || text[pos] == u'-'))
        negative = text[pos++] == u'-';
    int base = 10;
    if (pos < text.size() && text[pos] == u'$') {
        base = 16;
        ++pos;
    } else if (pos < text.size() && (text[pos] == u'x' || text[pos] == u'X')) {
        base = 16;
        ++pos;
    } else if (pos + 1 < text.size() && text[pos] == u'0'
               && (text[pos + 1] == u'x' || text[pos + 1] == u'X')) {
        base = 16;
        pos += 2;
    }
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
        magnitude = magnitude * base + digit;
        if (magnitude > limit)
            return std::nullopt;
    }
    const auto bits = static_cast<std::uint32_t>(magnitude);
    return static_cast<std::int32_t>(negative ? 0U - bits : bits);
}

std::int32_t integerOr(QStringView text, std::int32_t fallback)
{
    return parseInteger(text).value_or(fallback);
}

QString relayText(RelayNumber relay)
{
    if (relay < 0)
        return u'-' + QString::number(-relay).rightJustified(4, u'0');
    return QString::number(relay).rightJustified(4, u'0');
}

RelayNumber readRelayNumber(QStringView text) { return integerOr(text, 0); }

QString plainRelayText(RelayNumber relay) { return QString::number(relay); }

RelayNumber windowRelay(RelayNumber head, int index)
{
    return head + (index / kBitsPerChannel) * 100 + index % kBitsPerChannel;
}

RelayNumber cellRelay(RelayNumber head, int column, int row)
{
    return head + RelayNumber(row - 1) * 100 + (column - 1);
}

std::optional<GridCell> cellOfRelay(RelayNumber relay, RelayNumber head)
{
    const RelayNumber offset = relay - head;
    if (offset < 0)
        return std::nullopt;
    const RelayNumber row = offset / 100 + 1;
    const RelayNumber column = offset % 100 + 1;
    if (row > kWindowChannels || column > kBitsPerChannel)
        return std::nullopt;
    return GridCell{int(column), int(row)};
}

RelayNumber headUp(RelayNumber head, Step step)
{
    return std::min(head + (step == Step::Small ? 1000 : 10000), kHeadDeviceMax);
}

RelayNumber headDown(RelayNumber head, Step step)
{
    return std::max<RelayNumber>(head - (step == Step::Small ? 1000 : 10000), 0);
}

RelayNumber selectedUp(RelayNumber selected, Step step)
{
    RelayNumber channel = selected / 100;
    RelayNumber bit = selected % 100;
    if (step == Step::Large) {
        channel = std::min(channel + 1, kChannelMax);
    } else if (++bit > 15) {
        ++channel;
        bit = channel > kChannelMax ? 15 : 0;
        channel = std::min(channel, kChannelMax);
    }
    return channel * 100 + bit;
}

RelayNumber selectedDown(RelayNumber selected, Step step)
{
    RelayNumber channel = selected / 100;
    RelayNumber bit = selected % 100;
    if (step == Step::Large) {
        --channel;
    } else if (--bit < 0 && channel > 0) {
        bit = 15;
        --channel;
    }
    return std::max<RelayNumber>(channel, 0) * 100 + std::max<RelayNumber>(bit, 0);
}

} // namespace orvanel
