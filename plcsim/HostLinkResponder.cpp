#include "plcsim/HostLinkResponder.h"

#include "plc/HostLinkProtocol.h"
#include "plc/ModelList.h"
#include "plc/SimulatedPlc.h"

#include <QString>
#include <vector>

namespace orvanel {

namespace {

constexpr std::string_view kOutOfRange = "E0\r\n";
constexpr std::string_view kNotUnderstood = "E1\r\n";
constexpr std::string_view kWordSuffix = ".U";
constexpr std::string_view kHexWordsSuffix = ".H";
// A count of words has at most four digits (1000).
constexpr std::size_t kMaxCountDigits = 4;

std::string line(std::string_view text)
{
    return std::string(text) + "\r\n";
}

// "R" + digits: the digits, or nothing when the text names no relay at all.
std::optional<std::string_view> relayDigits(std::string_view device)
{
    if (!device.starts_with('R'))
        return std::nullopt;
    device.remove_prefix(1);
    if (device.empty() || device.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    return device;
}

RelayAddress relayAddress(std::string_view digits)
{
    return RelayAddress::fromText(QString::fromLatin1(digits.data(), static_cast<qsizetype>(digits.size())));
}

} // namespace

std::optional<std::int64_t> simulatorRelay(std::string_view digits)
{
    if (!hostlink::isRelayNumberText(digits))
        return std::nullopt;
    const std::int64_t relay = std::stoll(std::string(digits));
    if (relay % 100 > 15 || relay > HostLinkResponder::kLastRelay)
        return std::nullopt;
    return relay;
}

HostLinkResponder::HostLinkResponder(SimulatedPlc &plc, std::int32_t modelCode)
    : plc_(plc)
    , modelCode_(modelCode)
{
}

std::string HostLinkResponder::reply(std::string_view request)
{
    if (request == "CR")
        return line("CC");
    if (request == "CQ")
        return line("CF");
    if (request == "?K")
        return line(std::to_string(modelCode_));
    if (request.starts_with("RD "))
        return read(request.substr(3));
    if (request.starts_with("RDS "))
        return readWords(request.substr(4));
    if (request.starts_with("WR "))
        return write(request.substr(3));
    return std::string(kNotUnderstood);
}

std::string HostLinkResponder::read(std::string_view device)
{
    const bool word = device.ends_with(kWordSuffix);
    if (word)
        device.remove_suffix(kWordSuffix.size());
    const std::optional<std::string_view> digits = relayDigits(device);
    if (!digits)
        return std::string(kNotUnderstood);
    if (!simulatorRelay(*digits))
        return std::string(kOutOfRange);
    if (!word)
        return line(std::to_string(plc_.readDevice(DeviceKind::Relay, relayAddress(*digits))));
    const std::string value
        = std::to_string(plc_.readDevice(DeviceKind::ChannelWord, relayAddress(*digits)) & 0xFFFF);
    return line(std::string(5 - value.size(), '0') + value);
}

std::string HostLinkResponder::readWords(std::string_view arguments)
{
    const std::size_t space = arguments.find(' ');
    std::string_view device = arguments.substr(0, space);
    const std::string_view count
        = space == std::string_view::npos ? std::string_view() : arguments.substr(space + 1);
    if (!device.ends_with(kHexWordsSuffix) || count.size() > kMaxCountDigits)
        return std::string(kNotUnderstood);
    device.remove_suffix(kHexWordsSuffix.size());
    const std::optional<std::string_view> digits = relayDigits(device);
    if (!digits || !hostlink::isRelayNumberText(count))
        return std::string(kNotUnderstood);
    const std::optional<std::int64_t> first = simulatorRelay(*digits);
    const int words = std::stoi(std::string(count));
    if (!first || words < 1 || words > maxReadWords(-1, modelCode_)
        || *first + std::int64_t { words - 1 } * 100 > kLastRelay)
        return std::string(kOutOfRange);
    std::vector<std::uint16_t> values(static_cast<std::size_t>(words));
    plc_.readWords(relayAddress(*digits), values);
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string reply;
    reply.reserve(values.size() * hostlink::kWordReplyBytes + 1);
    for (const std::uint16_t value : values) {
        if (!reply.empty())
            reply += ' ';
        for (int shift = 12; shift >= 0; shift -= 4)
            reply += kHex[(value >> shift) & 0xF];
    }
    return line(reply);
}

std::string HostLinkResponder::write(std::string_view arguments)
{
    const std::size_t space = arguments.find(' ');
    const std::string_view value
        = space == std::string_view::npos ? std::string_view() : arguments.substr(space + 1);
    const std::optional<std::string_view> digits = relayDigits(arguments.substr(0, space));
    if (!digits || (value != "0" && value != "1"))
        return std::string(kNotUnderstood);
    if (!simulatorRelay(*digits))
        return std::string(kOutOfRange);
    plc_.writeDevice(DeviceKind::Relay, relayAddress(*digits), value == "1" ? 1 : 0);
    return line("OK");
}

} // namespace orvanel
