/*
 * Builds the request lines of the ASCII host link and judges the bytes that come back, keeping no
 * state between calls. A received buffer must pass the length and CR LF checks, loses its line end
 * and is turned down if another line break remains. It then goes to parseLine for a single reply,
 * or to readWellFormedWords for a block of words. Failures come back as a status and not as an
 * exception, so callers must look at the status before the value.
 */
#include "plc/HostLinkProtocol.h"

#include <algorithm>
#include <array>

namespace orvanel::hostlink {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool allDigits(std::string_view text)
{
    // std::all_of is true for an empty range, so empty text has to be turned down by itself.
    return !text.empty() && std::all_of(text.begin(), text.end(), isDigit);
}

// Digits only and short enough that the value fits: no sign, no blanks, no overflow.
std::int32_t decimalValue(std::string_view digits)
{
    std::int32_t value = 0;
    for (char c : digits)
        value = value * 10 + (c - '0');
    return value;
}

// Two searches of the whole line, not one of the pair at every byte.
bool holdsLineBreak(std::string_view line)
{
    return line.find('\r') != std::string_view::npos || line.find('\n') != std::string_view::npos;
}

// The value of each byte as a hexadecimal digit, -1 for any other byte.
constexpr std::array<std::int8_t, 256> kHexDigits = [] {
    std::array<std::int8_t, 256> digits {};
    digits.fill(-1);
    for (int digit = 0; digit < 16; ++digit) {
        digits[static_cast<unsigned char>("0123456789ABCDEF"[digit])] = std::int8_t(digit);
        digits[static_cast<unsigned char>("0123456789abcdef"[digit])] = std::int8_t(digit);
    }
    return digits;
}();

std::int8_t hexDigit(char c)
{
    // char may be signed: without the cast a byte such as 0xB1 could index before the table.
    return kHexDigits[static_cast<unsigned char>(c)];
}

bool isHexWord(std::string_view text)
{
    return text.size() == 4 && std::all_of(text.begin(), text.end(), [](char c) { return hexDigit(c) >= 0; });
}

// The words as a PLC sends them, four hexadecimal digits each and one blank between, read
// without splitting the line: a long reply comes every cycle. Nothing is written unless
// the whole line is well formed.
bool readWellFormedWords(std::string_view line, std::span<std::uint16_t> words)
{
    // Three words must take exactly 3 × 5 - 1 = 14 characters, as no blank follows the last; this
    // keeps the pointers below inside the line.
    if (words.empty() || line.size() != words.size() * kWordReplyBytes - 1)
        return false;
    for (std::size_t word = 0; word < words.size(); ++word) {
        const char *digits = line.data() + word * kWordReplyBytes;
        // -1 has its sign bit set, so the OR of the four digits is negative as soon as one is bad.
        // The first word skips the blank test, as digits[-1] would lie before the line.
        if ((word > 0 && digits[-1] != ' ')
            || (hexDigit(digits[0]) | hexDigit(digits[1]) | hexDigit(digits[2]) | hexDigit(digits[3])) < 0)
            return false;
    }
    for (std::size_t word = 0; word < words.size(); ++word) {
        const char *digits = line.data() + word * kWordReplyBytes;
        // "01F4" gives 0 << 12 | 1 << 8 | 15 << 4 | 4, which is 500.
        words[word] = std::uint16_t(hexDigit(digits[0]) << 12 | hexDigit(digits[1]) << 8
            | hexDigit(digits[2]) << 4 | hexDigit(digits[3]));
    }
    return true;
}

std::string request(std::string_view command, std::string_view device)
{
    std::string text;
    text.reserve(command.size() + device.size() + 6);
    text.append(command).append(" R").append(device);
    return text;
}

Reply valueReply(std::int32_t value)
{
    return { ReplyStatus::Value, value };
}

Reply parseLine(std::string_view line, ReplyForm form)
{
    // Tested before the form, so a refusal is recognised whatever was asked. "E3", whose digit has
    // no name in ErrorReply, is kept as the value 3.
    if (line.size() == 2 && line[0] == 'E' && isDigit(line[1]))
        return { ReplyStatus::Refused, 0, static_cast<ErrorReply>(line[1] - '0') };
    switch (form) {
    case ReplyForm::Started:
        if (line == "CC")
            return valueReply(0);
        break;
    case ReplyForm::Ended:
        if (line == "CF")
            return valueReply(0);
        break;
    case ReplyForm::ModelCode:
        if (allDigits(line) && line.size() <= kMaxRelayDigits)
            return valueReply(decimalValue(line));
        break;
    case ReplyForm::Bit:
        if (line == "0" || line == "1")
            return valueReply(line[0] - '0');
        break;
    case ReplyForm::Word:
        if (line.size() == 5 && allDigits(line) && decimalValue(line) <= 0xFFFF)
            return valueReply(decimalValue(line));
        break;
    case ReplyForm::Ok:
        if (line == "OK")
            return valueReply(0);
        break;
    }
    return {};
}

} // namespace

bool isRelayNumberText(std::string_view text)
{
    return allDigits(text) && text.size() <= kMaxRelayDigits;
}

std::string communicationStart()
{
    return "CR\r";
}

std::string communicationEnd()
{
    return "CQ\r";
}

std::string modelQuery()
{
    return "?K\r";
}

std::string readBitRequest(std::string_view relay)
{
    return request("RD", relay) + '\r';
}

std::string readWordRequest(std::string_view firstRelay)
{
    return request("RD", firstRelay) + ".U\r";
}

std::string writeBitRequest(std::string_view relay, bool on)
{
    return request("WR", relay) + (on ? " 1\r" : " 0\r");
}

std::string readWordsRequest(std::string_view firstRelay, int count)
{
    return request("RDS", firstRelay) + ".H " + std::to_string(count) + '\r';
}

WordsReply parseWordsReply(std::string_view bytes, std::span<std::uint16_t> words)
{
    WordsReply parsed;
    // Ten words need 10 × 5 + 1 = 51 bytes with CR LF, but up to 64 are let through, so a somewhat
    // longer reply to a small read still gets the diagnosis below.
    if (bytes.size() > maxWordsReplyBytes(static_cast<int>(words.size())) || !bytes.ends_with(kLineEnd))
        return parsed;
    const std::string_view line = bytes.substr(0, bytes.size() - kLineEnd.size());
    if (holdsLineBreak(line))
        return parsed;
    // Only an error reply matters here, and the Ok form is borrowed to recognise it. A literal
    // "OK" answers no read of words, so it is turned into Malformed.
    if (const Reply refusal = parseLine(line, ReplyForm::Ok); refusal.status != ReplyStatus::Malformed) {
        parsed.status
            = refusal.status == ReplyStatus::Refused ? ReplyStatus::Refused : ReplyStatus::Malformed;
        parsed.error = refusal.error;
        return parsed;
    }
    if (readWellFormedWords(line, words)) {
        parsed.wordCount = words.size();
        parsed.status = ReplyStatus::Value;
        return parsed;
    }
    // What is wrong with it, for the message.
    parsed.wordCount = static_cast<std::size_t>(std::count(line.begin(), line.end(), ' ')) + 1;
    // Running up to and including line.size() lets an empty last word be seen: "0001 " yields
    // "0001" and then "", which becomes badWord. When every word is good, badWord stays empty and
    // wordCount is left to show the mismatch.
    for (std::size_t start = 0; start <= line.size();) {
        const std::size_t end = std::min(line.find(' ', start), line.size());
        if (const std::string_view word = line.substr(start, end - start); !isHexWord(word)) {
            parsed.badWord = std::string(word);
            return parsed;
        }
        start = end + 1;
    }
    return parsed;
}

Reply parseReply(std::string_view bytes, ReplyForm form)
{
    if (bytes.size() < kLineEnd.size() || bytes.size() > kMaxReplyBytes || !bytes.ends_with(kLineEnd))
        return {};
    const std::string_view line = bytes.substr(0, bytes.size() - kLineEnd.size());
    if (holdsLineBreak(line))
        return {};
    return parseLine(line, form);
}

// Needs all the bytes gathered so far: CR and LF may arrive in separate pieces, and neither piece
// alone would match.
bool holdsLineEnd(std::string_view bytes)
{
    return bytes.find(kLineEnd) != std::string_view::npos;
}

std::string spelledOut(std::string_view bytes)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string shown;
    shown.reserve(bytes.size());
    for (char c : bytes) {
        // Unsigned, so bytes from 0x80 up are not taken for control bytes and pass unchanged. 0x1B
        // becomes \x1b from its halves 1 and 11.
        const auto code = static_cast<unsigned char>(c);
        if (c == '\r')
            shown += "\\r";
        else if (c == '\n')
            shown += "\\n";
        else if (code < 0x20 || code == 0x7F)
            shown.append("\\x").append(1, kHex[code >> 4]).append(1, kHex[code & 0xF]);
        else
            shown += c;
    }
    return shown;
}

} // namespace orvanel::hostlink
