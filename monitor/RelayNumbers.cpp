/*
 * Turns relay numbers into text and back, and does the arithmetic of the window's grid and of the
 * steps that move its head and selection. Everything rests on channel * 100 + bit with 16 bits a
 * channel, so numbers have gaps: 415 is followed by 500. Device texts are tried as decimal first,
 * then as X/Y notation, and both end in the same range check. The functions share no state.
 */
#include "monitor/RelayNumbers.h"

#include <algorithm>
#include <cstdint>

namespace orvanel {

// Written for every relay of the window in every cycle: one allocation, the text's own.
QString relayText(RelayNumber relay)
{
    // Negating as unsigned keeps the lowest 64-bit value from overflowing.
    const std::uint64_t magnitude = relay < 0 ? 0 - std::uint64_t(relay) : std::uint64_t(relay);
    qsizetype digits = 1;
    for (std::uint64_t rest = magnitude / 10; rest != 0; rest /= 10)
        ++digits;
    digits = std::max<qsizetype>(digits, 4);
    QString text(digits + (relay < 0 ? 1 : 0), Qt::Uninitialized);
    QChar *digit = text.data() + text.size();
    std::uint64_t rest = magnitude;
    // Digits are written from the end backwards, so the padding zeros come by themselves once the
    // rest is 0; the sign takes the one place left.
    for (qsizetype written = 0; written < digits; ++written, rest /= 10)
        *--digit = QChar(char16_t(u'0' + rest % 10));
    if (relay < 0)
        *--digit = u'-';
    return text;
}

RelayNumber readRelayNumber(QStringView text, RelayNumber fallback)
{
    const std::optional<std::int32_t> value = parseDecimalInteger(text);
    return value ? RelayNumber(*value) : fallback;
}

namespace {

bool allDecimal(QStringView digits)
{
    return std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

QStringView withoutLeadingBlanks(QStringView text)
{
    while (text.startsWith(u' '))
        text = text.sliced(1);
    return text;
}

std::optional<RelayNumber> relayWithin(RelayNumber relay, RelayNumber lastRelay)
{
    // The remainder is the bit: 516 gives 16 and is refused, though it lies below lastRelay.
    if (relay < 0 || relay > lastRelay || relay % 100 >= kBitsPerChannel)
        return std::nullopt;
    return relay;
}

// "X10F": the channel in decimal before the last character, the bit in hexadecimal last.
std::optional<RelayNumber> relayOfXyText(QStringView text, RelayNumber lastRelay)
{
    if (text.size() < 2 || (text.front() != u'X' && text.front() != u'Y'))
        return std::nullopt;
    // "X10F" splits into "10" and F, giving 10 * 100 + 15 = 1015. "Y3" leaves no channel digits,
    // which counts as channel 0.
    const QStringView channelDigits = text.sliced(1, text.size() - 2);
    bool bitOk = false;
    const int bit = QStringView(text.sliced(text.size() - 1)).toInt(&bitOk, 16);
    if (!bitOk || !allDecimal(channelDigits))
        return std::nullopt;
    const std::optional<std::int32_t> channel
        = channelDigits.isEmpty() ? std::optional<std::int32_t>(0) : parseDecimalInteger(channelDigits);
    if (!channel)
        return std::nullopt;
    // Widened before multiplying, since a 32-bit channel times 100 may not fit 32 bits.
    return relayWithin(RelayNumber(*channel) * 100 + bit, lastRelay);
}

} // namespace

std::optional<RelayNumber> relayOfDecimalText(QStringView text, RelayNumber lastRelay)
{
    QStringView digits = withoutLeadingBlanks(text);
    if (digits.startsWith(u'R'))
        digits = digits.sliced(1);
    // The digit check refuses a sign, which a signed integer parser would let through.
    const std::optional<std::int32_t> value
        = !digits.isEmpty() && allDecimal(digits) ? parseDecimalInteger(digits) : std::nullopt;
    return value ? relayWithin(*value, lastRelay) : std::nullopt;
}

std::optional<RelayNumber> relayOfDeviceText(QStringView text, RelayNumber lastRelay)
{
    if (const std::optional<RelayNumber> relay = relayOfDecimalText(text, lastRelay))
        return relay;
    return relayOfXyText(withoutLeadingBlanks(text), lastRelay);
}

RelayNumber windowRelay(RelayNumber head, int index)
{
    // Index 37 is channel 2, bit 5 of the window: head + 205.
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
    // An offset of 215 is row 3, column 16; 216 would be column 17 and falls in the gap between
    // channels.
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
        // The bit is kept, so at the last channel a large step changes nothing.
        channel = std::min(channel + 1, kChannelMax);
    } else if (++bit > 15) {
        ++channel;
        // From 59915 the bit passes 15 and the channel reaches 600; both are set back, so the
        // selection stays put.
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
        // Borrows from the channel: 500 steps down to 415.
        bit = 15;
        --channel;
    }
    // Catches what went below zero: a large step in channel 0 keeps its bit, and a small step from
    // relay 0 stays at 0.
    return std::max<RelayNumber>(channel, 0) * 100 + std::max<RelayNumber>(bit, 0);
}

} // namespace orvanel
