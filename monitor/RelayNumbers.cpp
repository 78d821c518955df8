#include "monitor/RelayNumbers.h"

#include <algorithm>

namespace orvanel {

QString relayText(RelayNumber relay)
{
    if (relay < 0)
        return u'-' + QString::number(-relay).rightJustified(4, u'0');
    return QString::number(relay).rightJustified(4, u'0');
}

RelayNumber readRelayNumber(QStringView text, RelayNumber fallback)
{
    const std::optional<std::int32_t> value = parseDecimalInteger(text);
    return value ? RelayNumber(*value) : fallback;
}

std::optional<RelayNumber> relayOfDeviceText(QStringView text)
{
    QStringView digits = text;
    while (digits.startsWith(u' '))
        digits = digits.sliced(1);
    if (digits.startsWith(u'R'))
        digits = digits.sliced(1);
    const bool decimal = !digits.isEmpty()
        && std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    const std::optional<std::int32_t> value = decimal ? parseDecimalInteger(digits) : std::nullopt;
    if (!value || *value / 100 > kChannelMax || *value % 100 >= kBitsPerChannel)
        return std::nullopt;
    return RelayNumber(*value);
}

RelayNumber windowRelay(RelayNumber head, int index)
{
    return head + RelayNumber(index / kBitsPerChannel) * 100 + index % kBitsPerChannel;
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
    return GridCell { int(column), int(row) };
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
