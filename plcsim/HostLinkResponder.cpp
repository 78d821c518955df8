#include "plcsim/HostLinkResponder.h"

#include "plc/ModelList.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace orvanel {

namespace {

constexpr std::string_view kDeviceError = "E0\r\n";
constexpr std::string_view kCommandError = "E1\r\n";

// Why a request is not carried out: its error reply. Thrown while a request is read, so
// that nothing is written unless all of it is sound.
struct Refusal {
    std::string_view reply;
};

[[noreturn]] void refuse(std::string_view reply)
{
    throw Refusal { reply };
}

enum class DataFormat { Bit, Unsigned16, Signed16, Unsigned32, Signed32, Hex16 };

// A device with the format its values take.
struct Access {
    Device device;
    DataFormat format;
    bool formatWritten; // a suffix was given
};

bool isDoubleWord(DataFormat format)
{
    return format == DataFormat::Unsigned32 || format == DataFormat::Signed32;
}

std::optional<DataFormat> formatOf(std::string_view suffix)
{
    static constexpr std::array<std::pair<std::string_view, DataFormat>, 5> kSuffixes { {
        { "U", DataFormat::Unsigned16 },
        { "S", DataFormat::Signed16 },
        { "D", DataFormat::Unsigned32 },
        { "L", DataFormat::Signed32 },
        { "H", DataFormat::Hex16 },
    } };
    for (const auto &[text, format] : kSuffixes)
        if (suffix == text)
            return format;
    return std::nullopt;
}

Access accessOf(const SimulatedDevices &devices, std::string_view token)
{
    const std::size_t dot = token.find('.');
    std::optional<DataFormat> format;
    if (dot != std::string_view::npos && !(format = formatOf(token.substr(dot + 1))))
        refuse(kCommandError);
    const std::optional<Device> device = devices.device(token.substr(0, dot));
    if (!device)
        refuse(kDeviceError);
    if (!format)
        format = SimulatedDevices::holdsBits(device->family) ? DataFormat::Bit : DataFormat::Unsigned16;
    if (*format == DataFormat::Bit && !SimulatedDevices::holdsBits(device->family))
        refuse(kDeviceError);
    return { *device, *format, dot != std::string_view::npos };
}

// A bit device alone, as the commands that set bits take it.
Access bitAccessOf(const SimulatedDevices &devices, std::string_view token)
{
    const Access access = accessOf(devices, token);
    if (access.formatWritten)
        refuse(kCommandError);
    if (access.format != DataFormat::Bit)
        refuse(kDeviceError);
    return access;
}

// The places one value takes.
std::int64_t spanOf(const Access &access)
{
    if (access.format == DataFormat::Bit)
        return 1;
    const std::int64_t wordSpan = SimulatedDevices::holdsBits(access.device.family) ? 16 : 1;
    return isDoubleWord(access.format) ? 2 * wordSpan : wordSpan;
}

std::optional<std::int64_t> decimal(std::string_view digits, std::size_t maxDigits)
{
    std::int64_t value = 0;
    if (digits.empty() || digits.size() > maxDigits
        || digits.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return value;
}

int countOf(std::string_view text, int maxCount)
{
    const std::optional<std::int64_t> count = decimal(text, 4);
    if (!count || *count < 1 || *count > maxCount)
        refuse(kCommandError);
    return static_cast<int>(*count);
}

int countOf(std::string_view text, const Access &access)
{
    return countOf(text,
        isDoubleWord(access.format) ? HostLinkResponder::kMaxDoubleValues : HostLinkResponder::kMaxValues);
}

// The values must all lie within the device's range.
void requirePlaces(const SimulatedDevices &devices, const Access &access, int count)
{
    if (access.device.place + count * spanOf(access) - 1 > devices.lastPlace(access.device.family))
        refuse(kDeviceError);
}

// A signed decimal value: an optional sign, then at most maxDigits digits.
std::optional<std::int64_t> signedDecimal(std::string_view text, std::size_t maxDigits)
{
    const bool negative = text.starts_with('-');
    if (negative || text.starts_with('+'))
        text.remove_prefix(1);
    const std::optional<std::int64_t> value = decimal(text, maxDigits);
    if (!value)
        return std::nullopt;
    return negative ? -*value : *value;
}

std::uint32_t valueOf(DataFormat format, std::string_view text)
{
    std::optional<std::int64_t> value;
    switch (format) {
    case DataFormat::Bit:
        if (text == "0" || text == "1")
            value = text[0] - '0';
        break;
    case DataFormat::Unsigned16:
        if ((value = decimal(text, 5)) && *value > 0xFFFF)
            value.reset();
        break;
    case DataFormat::Signed16:
        if ((value = signedDecimal(text, 5)) && (*value < INT16_MIN || *value > INT16_MAX))
            value.reset();
        break;
    case DataFormat::Unsigned32:
        if ((value = decimal(text, 10)) && *value > UINT32_MAX)
            value.reset();
        break;
    case DataFormat::Signed32:
        if ((value = signedDecimal(text, 10)) && (*value < INT32_MIN || *value > INT32_MAX))
            value.reset();
        break;
    case DataFormat::Hex16: {
        std::uint32_t hex = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), hex, 16);
        if (!text.empty() && text.size() <= 4 && error == std::errc() && end == text.data() + text.size())
            value = hex;
        break;
    }
    }
    if (!value)
        refuse(kCommandError);
    return static_cast<std::uint32_t>(*value);
}

std::string textOf(DataFormat format, std::uint32_t value)
{
    std::array<char, 16> text {};
    switch (format) {
    case DataFormat::Bit:
        return value != 0 ? "1" : "0";
    case DataFormat::Unsigned16:
        std::snprintf(text.data(), text.size(), "%05u", static_cast<unsigned>(value & 0xFFFF));
        break;
    case DataFormat::Signed16: {
        const auto word = static_cast<std::int16_t>(value & 0xFFFF);
        std::snprintf(text.data(), text.size(), "%c%05d", word < 0 ? '-' : '+', std::abs(int { word }));
        break;
    }
    case DataFormat::Unsigned32:
        std::snprintf(text.data(), text.size(), "%010u", static_cast<unsigned>(value));
        break;
    case DataFormat::Signed32: {
        const auto number = static_cast<std::int64_t>(static_cast<std::int32_t>(value));
        std::snprintf(text.data(), text.size(), "%c%010lld", number < 0 ? '-' : '+',
            static_cast<long long>(number < 0 ? -number : number));
        break;
    }
    case DataFormat::Hex16:
        std::snprintf(text.data(), text.size(), "%04X", static_cast<unsigned>(value & 0xFFFF));
        break;
    }
    return text.data();
}

// The value-th value from the access on.
std::uint32_t readValue(const SimulatedDevices &devices, const Access &access, int value)
{
    const DeviceFamily family = access.device.family;
    const std::int64_t place = access.device.place + value * spanOf(access);
    if (access.format == DataFormat::Bit)
        return devices.bit(family, place) ? 1 : 0;
    const std::uint32_t low = devices.word(family, place);
    if (!isDoubleWord(access.format))
        return low;
    return low | std::uint32_t { devices.word(family, place + spanOf(access) / 2) } << 16;
}

void writeValue(SimulatedDevices &devices, const Access &access, int value, std::uint32_t content)
{
    const DeviceFamily family = access.device.family;
    const std::int64_t place = access.device.place + value * spanOf(access);
    if (access.format == DataFormat::Bit) {
        devices.setBit(family, place, content != 0);
        return;
    }
    devices.setWord(family, place, static_cast<std::uint16_t>(content & 0xFFFF));
    if (isDoubleWord(access.format))
        devices.setWord(family, place + spanOf(access) / 2, static_cast<std::uint16_t>(content >> 16));
}

std::vector<std::string_view> wordsOf(std::string_view request)
{
    std::vector<std::string_view> words;
    for (std::size_t start = 0; start <= request.size();) {
        const std::size_t end = std::min(request.find(' ', start), request.size());
        words.push_back(request.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

void requireCount(const std::vector<std::string_view> &arguments, std::size_t count)
{
    if (arguments.size() != count)
        refuse(kCommandError);
}

// "WRT yy mm dd hh mm ss w": a date and time the PLC's clock can take.
void requireClockSetting(const std::vector<std::string_view> &arguments)
{
    static constexpr std::array<std::pair<int, int>, 7> kRanges { { { 0, 99 }, { 1, 12 }, { 1, 31 },
        { 0, 23 }, { 0, 59 }, { 0, 59 }, { 0, 6 } } };
    requireCount(arguments, kRanges.size());
    for (std::size_t k = 0; k < kRanges.size(); ++k) {
        const std::optional<std::int64_t> value = decimal(arguments[k], 2);
        if (!value || *value < kRanges[k].first || *value > kRanges[k].second)
            refuse(kCommandError);
    }
}

std::string line(std::string_view text)
{
    std::string reply(text);
    reply += "\r\n";
    return reply;
}

} // namespace

bool startsCommunication(std::string_view request)
{
    if (request == "CR")
        return true;
    return request.starts_with("CR ") && decimal(request.substr(3), 2).has_value();
}

HostLinkResponder::HostLinkResponder(SimulatedPlc &plc, std::int32_t modelCode)
    : devices_(plc, answeredRanges(modelCode))
    , modelCode_(modelCode)
{
}

std::string HostLinkResponder::reply(std::string_view request)
{
    if (startsCommunication(request))
        return line("CC");
    const std::vector<std::string_view> words = wordsOf(request);
    const std::string_view command = words.front();
    const Arguments arguments(words.begin() + 1, words.end());
    try {
        if (request == "CQ")
            return line("CF");
        if (request == "?K")
            return line(std::to_string(modelCode_));
        if (request == "?M")
            return line(running_ ? "1" : "0");
        if (request == "?E")
            return line("000");
        if (request == "M0" || request == "M1") {
            running_ = request == "M1";
            return line("OK");
        }
        if (request == "ER")
            return line("OK");
        if (request == "MBR")
            return readMonitor();
        if (command == "WRT") {
            requireClockSetting(arguments);
            return line("OK");
        }
        if (command == "RD" || command == "RDS" || command == "RDE")
            return read(arguments, command != "RD");
        if (command == "WR" || command == "WRS" || command == "WRE")
            return write(arguments, command != "WR");
        if (command == "ST" || command == "RS" || command == "STS" || command == "RSS")
            return force(arguments, command.starts_with("ST"), command.size() == 3);
        if (command == "MBS")
            return registerMonitor(arguments);
    } catch (const Refusal &refusal) {
        return std::string(refusal.reply);
    }
    return std::string(kCommandError);
}

std::string HostLinkResponder::read(const Arguments &arguments, bool consecutive) const
{
    requireCount(arguments, consecutive ? 2 : 1);
    const Access access = accessOf(devices_, arguments[0]);
    const int count = consecutive ? countOf(arguments[1], access) : 1;
    requirePlaces(devices_, access, count);
    std::string reply;
    reply.reserve(static_cast<std::size_t>(count) * 12);
    for (int value = 0; value < count; ++value) {
        if (value > 0)
            reply += ' ';
        reply += textOf(access.format, readValue(devices_, access, value));
    }
    return line(reply);
}

std::string HostLinkResponder::write(const Arguments &arguments, bool consecutive)
{
    if (arguments.size() < 2)
        refuse(kCommandError);
    const Access access = accessOf(devices_, arguments[0]);
    const int count = consecutive ? countOf(arguments[1], access) : 1;
    const std::size_t firstValue = consecutive ? 2 : 1;
    requireCount(arguments, firstValue + static_cast<std::size_t>(count));
    requirePlaces(devices_, access, count);
    std::vector<std::uint32_t> values;
    values.reserve(static_cast<std::size_t>(count));
    for (std::size_t k = firstValue; k < arguments.size(); ++k)
        values.push_back(valueOf(access.format, arguments[k]));
    for (int value = 0; value < count; ++value)
        writeValue(devices_, access, value, values[static_cast<std::size_t>(value)]);
    return line("OK");
}

std::string HostLinkResponder::force(const Arguments &arguments, bool on, bool consecutive)
{
    requireCount(arguments, consecutive ? 2 : 1);
    const Access access = bitAccessOf(devices_, arguments[0]);
    const int count = consecutive ? countOf(arguments[1], kMaxForcedBits) : 1;
    requirePlaces(devices_, access, count);
    for (int bit = 0; bit < count; ++bit)
        writeValue(devices_, access, bit, on ? 1 : 0);
    return line("OK");
}

std::string HostLinkResponder::registerMonitor(const Arguments &arguments)
{
    if (arguments.empty() || arguments.size() > kMaxMonitoredBits)
        refuse(kCommandError);
    std::vector<Device> monitored;
    monitored.reserve(arguments.size());
    for (const std::string_view token : arguments)
        monitored.push_back(bitAccessOf(devices_, token).device);
    monitored_ = std::move(monitored);
    return line("OK");
}

// The bits MBS registered; nothing registered is refused as a command out of place.
std::string HostLinkResponder::readMonitor() const
{
    if (monitored_.empty())
        refuse(kCommandError);
    std::string reply;
    for (const Device &device : monitored_) {
        if (!reply.empty())
            reply += ' ';
        reply += devices_.bit(device.family, device.place) ? '1' : '0';
    }
    return line(reply);
}

} // namespace orvanel
