// The host link from both ends. The client's reply parser gets the bytes as one received
// reply, in each of its forms and as three consecutive words; the simulator's responder
// gets them as request lines (cut at CR, as its server does). Whatever the bytes, the
// parser accepts only well-formed lines with values in range, and the responder answers
// every request with one line, which the client can parse when it is a request of its own.
#include "FuzzSupport.h"
#include "plc/HostLinkProtocol.h"
#include "plc/SimulatedPlc.h"
#include "plcsim/HostLinkResponder.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace orvanel;
using namespace orvanel::hostlink;

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::int32_t kModelCode = 55;

bool allDigits(std::string_view text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

bool isErrorCode(std::string_view line)
{
    return line.size() == 2 && line[0] == 'E' && line[1] >= '0' && line[1] <= '9';
}

// A parsed value written back as it stands on the wire.
bool valueMatchesLine(std::int32_t value, std::string_view line, ReplyForm form)
{
    switch (form) {
    case ReplyForm::Started:
        return value == 0 && line == "CC";
    case ReplyForm::Ended:
        return value == 0 && line == "CF";
    case ReplyForm::ModelCode:
        return allDigits(line) && line.size() <= kMaxRelayDigits && std::stoll(std::string(line)) == value;
    case ReplyForm::Bit:
        return (value == 0 || value == 1) && line == std::to_string(value);
    case ReplyForm::Word: {
        const std::string digits = std::to_string(value);
        return value >= 0 && value <= 0xFFFF && line == std::string(5 - digits.size(), '0') + digits;
    }
    case ReplyForm::Ok:
        return value == 0 && line == "OK";
    }
    return false;
}

void checkParsed(std::string_view bytes, ReplyForm form)
{
    const Reply reply = parseReply(bytes, form);
    if (reply.status == ReplyStatus::Malformed)
        return;
    // Anything accepted is one short line ending with CR LF.
    FUZZ_CHECK(bytes.size() <= kMaxReplyBytes && bytes.ends_with(kLineEnd));
    const std::string_view line = bytes.substr(0, bytes.size() - kLineEnd.size());
    FUZZ_CHECK(line.find_first_of("\r\n") == std::string_view::npos);
    FUZZ_CHECK(holdsLineEnd(bytes));
    if (reply.status == ReplyStatus::Value)
        FUZZ_CHECK(valueMatchesLine(reply.value, line, form));
    else
        FUZZ_CHECK(isErrorCode(line));
}

// Three words accepted are the line they came from, written back.
void checkParsedWords(std::string_view bytes)
{
    std::array<std::uint16_t, 3> words { 1, 2, 3 };
    const WordsReply reply = parseWordsReply(bytes, words);
    if (reply.status != ReplyStatus::Value) {
        FUZZ_CHECK((words == std::array<std::uint16_t, 3> { 1, 2, 3 }));
        return;
    }
    std::array<char, 32> line {};
    std::snprintf(line.data(), line.size(), "%04X %04X %04X\r\n", words[0], words[1], words[2]);
    FUZZ_CHECK(bytes.size() == 16);
    for (std::size_t k = 0; k < bytes.size(); ++k)
        FUZZ_CHECK(std::toupper(static_cast<unsigned char>(bytes[k])) == line[k]);
}

// The words a consecutive read asks for: its count, when that is a few plain digits.
std::size_t askedWords(std::string_view request)
{
    const std::string_view count = request.substr(request.rfind(' ') + 1);
    return allDigits(count) && count.size() <= 4 ? std::stoul(std::string(count)) : 0;
}

// The form the client expects for a request line (CR removed), when it is one the client
// makes: "CR", "CQ", "?K", "RD R<n>", "RD R<n>.U" or "WR R<n> 0|1".
std::optional<ReplyForm> formOf(std::string_view request)
{
    if (request == "CR")
        return ReplyForm::Started;
    if (request == "CQ")
        return ReplyForm::Ended;
    if (request == "?K")
        return ReplyForm::ModelCode;
    if (request.starts_with("WR R") && (request.ends_with(" 0") || request.ends_with(" 1"))
        && isRelayNumberText(request.substr(4, request.size() - 6)))
        return ReplyForm::Ok;
    if (!request.starts_with("RD R"))
        return std::nullopt;
    const bool word = request.ends_with(".U");
    if (!isRelayNumberText(request.substr(4, request.size() - 4 - (word ? 2 : 0))))
        return std::nullopt;
    return word ? ReplyForm::Word : ReplyForm::Bit;
}

// "RDS R<n>.H <c>", as the client asks it.
bool isClientsConsecutiveRead(std::string_view request)
{
    const std::size_t suffix = request.find(".H ");
    return request.starts_with("RDS R") && suffix != std::string_view::npos
        && isRelayNumberText(request.substr(5, suffix - 5)) && askedWords(request) > 0;
}

void checkAnswered(HostLinkResponder &responder, std::string_view request)
{
    const std::string reply = responder.reply(request);
    FUZZ_CHECK(reply.ends_with(kLineEnd) && reply.find_first_of("\r\n") == reply.size() - kLineEnd.size());
    if (isClientsConsecutiveRead(request)) {
        std::vector<std::uint16_t> words(askedWords(request));
        FUZZ_CHECK(parseWordsReply(reply, words).status != ReplyStatus::Malformed);
        return;
    }
    if (const std::optional<ReplyForm> form = formOf(request))
        FUZZ_CHECK(parseReply(reply, *form).status != ReplyStatus::Malformed);
}

bool isRangeRefusal(ReplyStatus status, ErrorReply error)
{
    return status == ReplyStatus::Refused && error == ErrorReply::DeviceNumber;
}

void checkSpelledOut(std::string_view bytes)
{
    const std::string shown = spelledOut(bytes);
    FUZZ_CHECK(shown.size() >= bytes.size() && shown.size() <= 4 * bytes.size());
    for (const char c : shown)
        FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
}

// A relay text the client accepts makes requests of exactly one line that the simulator
// understands.
void checkRequests(HostLinkResponder &responder, std::string_view relay)
{
    if (!isRelayNumberText(relay))
        return;
    std::array<std::uint16_t, 2> words {};
    const std::string consecutive = readWordsRequest(relay, int(words.size()));
    const WordsReply wordsReply
        = parseWordsReply(responder.reply(consecutive.substr(0, consecutive.size() - 1)), words);
    FUZZ_CHECK(
        wordsReply.status == ReplyStatus::Value || isRangeRefusal(wordsReply.status, wordsReply.error));
    for (const std::string &request :
        { readBitRequest(relay), readWordRequest(relay), writeBitRequest(relay, true) }) {
        FUZZ_CHECK(request.find('\r') == request.size() - 1 && request.find('\n') == std::string::npos);
        const std::string_view line(request.data(), request.size() - 1);
        const Reply reply = parseReply(responder.reply(line), *formOf(line));
        FUZZ_CHECK(reply.status == ReplyStatus::Value || isRangeRefusal(reply.status, reply.error));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    for (const ReplyForm form : { ReplyForm::Started, ReplyForm::Ended, ReplyForm::ModelCode, ReplyForm::Bit,
             ReplyForm::Word, ReplyForm::Ok })
        checkParsed(bytes, form);
    checkParsedWords(bytes);
    checkSpelledOut(bytes);

    SimulatedPlc plc;
    plc.connect();
    HostLinkResponder responder(plc, kModelCode);
    std::string_view rest = bytes;
    for (std::size_t end; (end = rest.find('\r')) != std::string_view::npos; rest.remove_prefix(end + 1))
        checkAnswered(responder, rest.substr(0, end));
    checkAnswered(responder, rest);
    checkRequests(responder, bytes);
    return 0;
}
