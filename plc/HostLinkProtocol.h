#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// The ASCII host link that KV-series PLCs answer over TCP and over their serial port: one
// request ending with CR, one reply line ending with CR LF. Plain C++, no I/O: the client's
// two links and the simulator share it.
namespace orvanel::hostlink {

inline constexpr std::uint16_t kDefaultPort = 8501;
// A relay number on the wire: 1 to 9 decimal digits, nothing else.
inline constexpr std::size_t kMaxRelayDigits = 9;
// The longest reply line the client accepts to a single request, CR LF included; the
// longest valid one has 7.
inline constexpr std::size_t kMaxReplyBytes = 64;
// The simulator's bound for one request line (the longest valid one is about 20 bytes).
inline constexpr std::size_t kMaxRequestBytes = 256;
// The most 16-bit words one consecutive read may ask for, of every model.
inline constexpr int kMaxReadWords = 1000;
// What one word costs a consecutive read's reply: four hexadecimal digits and a space (the
// last word has CR LF instead).
inline constexpr std::size_t kWordReplyBytes = 5;

// Whether a text may go on the wire as a relay number. Anything else (a sign, a space, a
// letter, CR or LF) could change the command it is put in, so it is refused beforehand.
bool isRelayNumberText(std::string_view text);

// Requests, CR included. The relay texts must have passed isRelayNumberText.
std::string communicationStart(); // "CR": a serial line's session begins with it
std::string communicationEnd(); // "CQ": and ends with it
std::string modelQuery(); // "?K"
std::string readBitRequest(std::string_view relay); // "RD R500"
std::string readWordRequest(std::string_view firstRelay); // "RD R1000.U"
std::string writeBitRequest(std::string_view relay, bool on); // "WR R500 1"
// "RDS R1000.H 10": count channel words, the first at the relay and each next one a
// channel on, answered as four hexadecimal digits each.
std::string readWordsRequest(std::string_view firstRelay, int count);

// The reply form a request expects.
enum class ReplyForm {
    Started, // "CC", the answer to "CR"
    Ended, // "CF", the answer to "CQ"
    ModelCode, // decimal digits
    Bit, // "0" or "1"
    Word, // five decimal digits, 00000 to 65535
    Ok, // "OK"
};

enum class ReplyStatus {
    Value, // the expected value (or "OK")
    Refused, // an error reply: "E" and one digit, the error
    Malformed, // anything else
};

// The error replies the protocol's documents list. Any other digit after "E" is a code they
// do not know, kept as it came.
enum class ErrorReply : int {
    DeviceNumber = 0, // E0: a device number out of range, or a device the PLC lacks
    Command = 1, // E1: a command the PLC does not understand
    ProgramNotRegistered = 2, // E2
    WriteProtected = 4, // E4
    UnitError = 5, // E5
    NoComment = 6, // E6
};

struct Reply {
    ReplyStatus status = ReplyStatus::Malformed;
    std::int32_t value = 0;
    ErrorReply error = ErrorReply::DeviceNumber; // when refused
};

// The bytes received for one request: exactly one line ending with CR LF, nothing after it.
// Two lines are malformed: without request numbers, nobody can tell which one answers.
Reply parseReply(std::string_view bytes, ReplyForm form);

// The longest reply the client accepts to a consecutive read of count words.
constexpr std::size_t maxWordsReplyBytes(int count)
{
    return std::max(kMaxReplyBytes, static_cast<std::size_t>(count) * kWordReplyBytes + 1);
}

// A consecutive read's reply: exactly words.size() words of four hexadecimal digits,
// separated by single spaces, then CR LF. Only a well-formed reply is written to words.
struct WordsReply {
    ReplyStatus status = ReplyStatus::Malformed;
    ErrorReply error = ErrorReply::DeviceNumber; // when refused
    std::size_t wordCount = 0; // the words the line holds, counted at its spaces
    std::optional<std::string> badWord; // the first that is not four hexadecimal digits
};
WordsReply parseWordsReply(std::string_view bytes, std::span<std::uint16_t> words);

// Whether the received bytes hold the end of a reply line yet.
bool holdsLineEnd(std::string_view bytes);

// Bytes made fit to show: CR as \r, LF as \n, other control bytes as \xNN.
std::string spelledOut(std::string_view bytes);

} // namespace orvanel::hostlink
