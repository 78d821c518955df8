/*
 * Checks the text protocol spoken with the PLC: the requests that are built, the relay texts
 * allowed into them, and the replies that are parsed. A request ends with CR alone, a reply with
 * CR LF. Parsing sorts a reply into a value, a refusal by the PLC or a malformed line, and the
 * caller has to say which form it expects, because the same bytes can be right for one request and
 * wrong for another. Replies of many words go through a parser of their own, which writes to the
 * caller's array only when the whole line is right.
 */
#include "plc/HostLinkProtocol.h"

#include <array>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>

namespace orvanel::hostlink {
namespace {

using namespace std::string_view_literals;

TEST(HostLinkRequests, NameRelaysAndChannelWords)
{
    EXPECT_EQ(communicationStart(), "CR\r");
    EXPECT_EQ(communicationEnd(), "CQ\r");
    EXPECT_EQ(modelQuery(), "?K\r");
    EXPECT_EQ(readWordRequest("1000"), "RD R1000.U\r");
    EXPECT_EQ(readBitRequest("500"), "RD R500\r");
    // The digits go out as given, leading zero included.
    EXPECT_EQ(readBitRequest("0500"), "RD R0500\r");
    EXPECT_EQ(writeBitRequest("500", true), "WR R500 1\r");
    EXPECT_EQ(writeBitRequest("500", false), "WR R500 0\r");
    // The number after the address is the count of words. The .H suffix goes with replies in
    // hexadecimal, unlike the .U of the single word, whose reply is decimal.
    EXPECT_EQ(readWordsRequest("00000", 10), "RDS R00000.H 10\r");
    EXPECT_EQ(readWordsRequest("1200", 1000), "RDS R1200.H 1000\r");
}

struct RelayTextCase {
    std::string_view text;
    bool sendable;
};

void PrintTo(const RelayTextCase &c, std::ostream *os)
{
    *os << "'" << spelledOut(c.text) << (c.sendable ? "' sent" : "' refused");
}

class RelayNumberTexts : public ::testing::TestWithParam<RelayTextCase> { };

TEST_P(RelayNumberTexts, OnlyPlainDigitsMayGoOnTheWire)
{
    EXPECT_EQ(isRelayNumberText(GetParam().text), GetParam().sendable) << spelledOut(GetParam().text);
}

// One to nine ASCII digits pass. A CR ends a request, so a text such as "500\rWR R600 1" would
// otherwise go out as two commands, the second of them a write. The sv suffix keeps the NUL in the
// last text, which a plain literal would end at.
INSTANTIATE_TEST_SUITE_P(Texts, RelayNumberTexts,
    ::testing::Values(RelayTextCase { "500", true }, RelayTextCase { "0500", true },
        RelayTextCase { "0", true }, RelayTextCase { "123456789", true },
        RelayTextCase { "1234567890", false }, RelayTextCase { "", false }, RelayTextCase { " 0500", false },
        RelayTextCase { "500 ", false }, RelayTextCase { "500 1", false },
        RelayTextCase { "500\rWR R600 1", false }, RelayTextCase { "500\n", false },
        RelayTextCase { "R500", false }, RelayTextCase { "5a", false }, RelayTextCase { "-5", false },
        RelayTextCase { "+5", false },
        RelayTextCase { "\xEF\xBC\x95\xEF\xBC\x90\xEF\xBC\x90", false }, // full-width digits
        RelayTextCase { "5\0"sv, false }));

struct ReplyCase {
    std::string_view bytes;
    ReplyForm form;
    ReplyStatus status;
    std::int32_t value; // the error's code when refused
};

void PrintTo(const ReplyCase &c, std::ostream *os)
{
    // Indexed by the value of the ReplyForm, so the names must keep the order of its enumerators,
    // and a new form needs a name here.
    static constexpr const char *kForms[] = { "CC", "CF", "model code", "bit", "word", "OK" };
    *os << "'" << spelledOut(c.bytes) << "' as " << kForms[static_cast<int>(c.form)];
}

class Replies : public ::testing::TestWithParam<ReplyCase> { };

TEST_P(Replies, AreTheExpectedFormOrAnError)
{
    const ReplyCase &c = GetParam();
    const Reply reply = parseReply(c.bytes, c.form);
    EXPECT_EQ(reply.status, c.status) << spelledOut(c.bytes);
    // The value is compared only for a reply that was taken, and the error code only for a refused
    // one; for a malformed reply the status is the whole result.
    if (c.status == ReplyStatus::Value) {
        EXPECT_EQ(reply.value, c.value) << spelledOut(c.bytes);
    }
    if (c.status == ReplyStatus::Refused) {
        EXPECT_EQ(static_cast<int>(reply.error), c.value) << spelledOut(c.bytes);
    }
}

constexpr ReplyStatus kValue = ReplyStatus::Value;
constexpr ReplyStatus kMalformed = ReplyStatus::Malformed;
constexpr ReplyStatus kRefused = ReplyStatus::Refused;

// A word is exactly five decimal digits up to 65535 and unsigned, so 32768 reads as 0x8000 and not
// as a negative number. A model code has one to nine digits and a bit is a single 0 or 1. E with
// one digit is a refusal in whatever form was expected, even for a digit without a documented
// meaning, but E10 is malformed. Letters must be upper case.
INSTANTIATE_TEST_SUITE_P(Lines, Replies,
    ::testing::Values(ReplyCase { "00012\r\n", ReplyForm::Word, kValue, 12 },
        ReplyCase { "00000\r\n", ReplyForm::Word, kValue, 0 },
        ReplyCase { "32768\r\n", ReplyForm::Word, kValue, 0x8000 },
        ReplyCase { "65535\r\n", ReplyForm::Word, kValue, 0xFFFF },
        ReplyCase { "65536\r\n", ReplyForm::Word, kMalformed, 0 },
        ReplyCase { "0012\r\n", ReplyForm::Word, kMalformed, 0 },
        ReplyCase { "000012\r\n", ReplyForm::Word, kMalformed, 0 },
        ReplyCase { "-0012\r\n", ReplyForm::Word, kMalformed, 0 },
        ReplyCase { "0001A\r\n", ReplyForm::Word, kMalformed, 0 },
        ReplyCase { "1\r\n", ReplyForm::Bit, kValue, 1 }, ReplyCase { "0\r\n", ReplyForm::Bit, kValue, 0 },
        ReplyCase { "2\r\n", ReplyForm::Bit, kMalformed, 0 },
        ReplyCase { "00001\r\n", ReplyForm::Bit, kMalformed, 0 },
        ReplyCase { "OK\r\n", ReplyForm::Ok, kValue, 0 },
        ReplyCase { "ok\r\n", ReplyForm::Ok, kMalformed, 0 },
        ReplyCase { "OK \r\n", ReplyForm::Ok, kMalformed, 0 },
        ReplyCase { "55\r\n", ReplyForm::ModelCode, kValue, 55 },
        ReplyCase { "123456789\r\n", ReplyForm::ModelCode, kValue, 123456789 },
        ReplyCase { "1234567890\r\n", ReplyForm::ModelCode, kMalformed, 0 },
        ReplyCase { " 55\r\n", ReplyForm::ModelCode, kMalformed, 0 },
        ReplyCase { "\r\n", ReplyForm::ModelCode, kMalformed, 0 },
        ReplyCase { "CC\r\n", ReplyForm::Started, kValue, 0 },
        ReplyCase { "CF\r\n", ReplyForm::Ended, kValue, 0 },
        ReplyCase { "CF\r\n", ReplyForm::Started, kMalformed, 0 },
        ReplyCase { "cc\r\n", ReplyForm::Started, kMalformed, 0 },
        ReplyCase { "CC\r\nCC\r\n", ReplyForm::Started, kMalformed, 0 },
        ReplyCase { "E1\r\n", ReplyForm::Started, kRefused, 1 },
        // Error replies whatever the request: the documented ones and any other digit.
        ReplyCase { "E0\r\n", ReplyForm::Word, kRefused, 0 },
        ReplyCase { "E1\r\n", ReplyForm::Bit, kRefused, 1 },
        ReplyCase { "E2\r\n", ReplyForm::Ok, kRefused, 2 },
        ReplyCase { "E4\r\n", ReplyForm::Ok, kRefused, 4 },
        ReplyCase { "E5\r\n", ReplyForm::Ok, kRefused, 5 },
        ReplyCase { "E6\r\n", ReplyForm::ModelCode, kRefused, 6 },
        ReplyCase { "E9\r\n", ReplyForm::Bit, kRefused, 9 },
        ReplyCase { "E10\r\n", ReplyForm::Ok, kMalformed, 0 },
        ReplyCase { "e1\r\n", ReplyForm::Ok, kMalformed, 0 },
        ReplyCase { "E\r\n", ReplyForm::Ok, kMalformed, 0 },
        // Framing: exactly one line ending with CR LF.
        ReplyCase { "1", ReplyForm::Bit, kMalformed, 0 }, ReplyCase { "1\r", ReplyForm::Bit, kMalformed, 0 },
        ReplyCase { "1\n", ReplyForm::Bit, kMalformed, 0 },
        ReplyCase { "1\n\r\n", ReplyForm::Bit, kMalformed, 0 },
        ReplyCase { "1\r\r\n", ReplyForm::Bit, kMalformed, 0 },
        ReplyCase { "1\r\n1\r\n", ReplyForm::Bit, kMalformed, 0 },
        ReplyCase { "1\r\nE0", ReplyForm::Bit, kMalformed, 0 },
        ReplyCase { "1\0\r\n"sv, ReplyForm::Bit, kMalformed, 0 },
        ReplyCase { "", ReplyForm::Ok, kMalformed, 0 }));

TEST(HostLinkReplies, LongLinesAreMalformedWhateverTheyEndWith)
{
    // The CR LF comes on top of kMaxReplyBytes, so the line is over the limit although it ends
    // properly.
    const std::string longLine = std::string(kMaxReplyBytes, '0') + "\r\n";
    EXPECT_EQ(parseReply(longLine, ReplyForm::ModelCode).status, kMalformed);
    EXPECT_TRUE(holdsLineEnd("00012\r\n"));
    // A CR whose LF has not arrived does not complete the line yet.
    EXPECT_FALSE(holdsLineEnd("00012\r"));
}

struct WordsCase {
    std::string_view bytes;
    ReplyStatus status;
    // The number of pieces between single spaces, right or wrong; 0 when the line was not split
    // into words at all.
    std::size_t wordCount;
    // The first piece that is not four hexadecimal digits. An empty string is a piece too, left by
    // a doubled or trailing space, and differs from no value, which means that no piece was bad.
    std::optional<std::string> badWord;
    ErrorReply error = ErrorReply::DeviceNumber; // when refused
};

void PrintTo(const WordsCase &c, std::ostream *os)
{
    *os << "'" << spelledOut(c.bytes) << "'";
}

class WordsReplies : public ::testing::TestWithParam<WordsCase> { };

// Three words asked for: anything but three words of four hexadecimal digits, single spaces
// between, leaves the words as they were.
TEST_P(WordsReplies, AreExactlyTheWordsAskedForOrWriteNothing)
{
    const WordsCase &c = GetParam();
    // Filled with 7 so that a partial write shows: in "0000 80G1 FFFF" the first word is good, but
    // must not have been stored when the second one fails.
    std::array<std::uint16_t, 3> words { 7, 7, 7 };
    const WordsReply reply = parseWordsReply(c.bytes, words);
    EXPECT_EQ(reply.status, c.status);
    if (c.status == kRefused) {
        EXPECT_EQ(reply.error, c.error);
    }
    if (c.status == kValue) {
        EXPECT_EQ(words, (std::array<std::uint16_t, 3> { 0x0000, 0x8001, 0xFFFF }));
        return;
    }
    EXPECT_EQ(words, (std::array<std::uint16_t, 3> { 7, 7, 7 }));
    EXPECT_EQ(reply.wordCount, c.wordCount);
    EXPECT_EQ(reply.badWord, c.badWord);
}

// "0000  8001 FFFF" splits into 0000, an empty piece, 8001 and FFFF, so four words with the empty
// one as the bad word. "0000 8001" has only good words and fails by its count alone. Five decimal
// digits, as a single word reply has them, are wrong here. A line with broken framing, or a plain
// OK, reports no words.
INSTANTIATE_TEST_SUITE_P(Lines, WordsReplies,
    ::testing::Values(WordsCase { "0000 8001 FFFF\r\n", kValue, 3, {} },
        WordsCase { "0000 8001 ffff\r\n", kValue, 3, {} }, WordsCase { "0000 8001\r\n", kMalformed, 2, {} },
        WordsCase { "0000 8001 FFFF 0000\r\n", kMalformed, 4, {} },
        WordsCase { "0000 80G1 FFFF\r\n", kMalformed, 3, "80G1" },
        WordsCase { "0000 801 FFFF\r\n", kMalformed, 3, "801" },
        WordsCase { "0000  8001 FFFF\r\n", kMalformed, 4, "" },
        WordsCase { "0000 8001 FFFF \r\n", kMalformed, 4, "" },
        WordsCase { "0000,8001,FFFF\r\n", kMalformed, 1, "0000,8001,FFFF" },
        WordsCase { "00000 32769 65535\r\n", kMalformed, 3, "00000" },
        WordsCase { "0000 8001 FFFF\r\n0000\r\n", kMalformed, 0, {} },
        WordsCase { "0000 8001 FFFF", kMalformed, 0, {} }, WordsCase { "\r\n", kMalformed, 1, "" },
        WordsCase { "OK\r\n", kMalformed, 0, {} },
        WordsCase { "E0\r\n", kRefused, 0, {}, ErrorReply::DeviceNumber },
        WordsCase { "E1\r\n", kRefused, 0, {}, ErrorReply::Command },
        WordsCase { "E5\r\n", kRefused, 0, {}, ErrorReply::UnitError }));

TEST(HostLinkText, SpellsOutControlBytes)
{
    // The literal is split because a hexadecimal escape takes in each hexadecimal digit that
    // follows, and the a would become part of \x7F.
    EXPECT_EQ(spelledOut("500\rWR R600 1\n\x01\x7F"
                         "a"),
        "500\\rWR R600 1\\n\\x01\\x7fa");
}

} // namespace
} // namespace orvanel::hostlink
