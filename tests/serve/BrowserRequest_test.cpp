/*
 * Pins down how JSON messages from a browser are read, by calling readBrowserRequest() and looking
 * at both sides of its BrowserRequestReading: the request when a message is accepted, the refusal
 * text when it is not. One test goes through accepted messages and checks the values they turn
 * into. The other is a table of messages with the exact Japanese reason each must give, so a
 * change of wording or of the order of the checks shows up there. No server or socket takes part.
 */
#include "serve/BrowserRequest.h"

#include <gtest/gtest.h>

namespace orvanel {
namespace {

using Kind = BrowserRequest::Kind;
using Mark = BrowserRequest::Mark;

TEST(BrowserRequests, EachKnownRequestIsReadWithItsFields)
{
    // Checks acceptance and unwraps in one step. On a refusal the expectation prints the message
    // with its reason, and value_or() hands back a default request, so the test goes on instead of
    // reading an empty optional.
    const auto read = [](const char *message) {
        const BrowserRequestReading reading = readBrowserRequest(message);
        EXPECT_TRUE(reading.request) << message << ": " << reading.refusal.toStdString();
        return reading.request.value_or(BrowserRequest {});
    };
    // The relay comes as text and is read as a number, "0005" giving 5. The blanks around the note
    // are dropped.
    const BrowserRequest failed = read(R"({"type":"mark","relay":"0005","mark":"failed","note":" 配線逆 "})");
    EXPECT_EQ(failed.kind, Kind::Mark);
    EXPECT_EQ(failed.relay, 5);
    EXPECT_EQ(failed.mark, Mark::Failed);
    EXPECT_EQ(failed.note, "配線逆");
    // The members may come in another order, and a leading R is accepted: "R501" gives 501.
    EXPECT_EQ(read(R"({"mark":"onHold","relay":"R501","type":"mark"})").relay, 501);
    EXPECT_EQ(read(R"({"type":"mark","relay":"12","mark":"excluded"})").mark, Mark::Excluded);
    EXPECT_EQ(read(R"({"type":"mark","relay":"12","mark":"cancel"})").mark, Mark::Cancel);
    EXPECT_EQ(read(R"({"type":"next"})").kind, Kind::Next);
    const BrowserRequest guide = read(R"({"type":"guide","relay":"0006"})");
    EXPECT_EQ(guide.kind, Kind::Guide);
    EXPECT_EQ(guide.relay, 6);
    // Outer blanks go, the one between the two parts of the name stays.
    const BrowserRequest name = read(R"({"type":"name","name":"  山田 太郎 "})");
    EXPECT_EQ(name.kind, Kind::Name);
    EXPECT_EQ(name.name, "山田 太郎");
    const BrowserRequest output = read(R"({"type":"output","relay":"0500","action":"hold"})");
    EXPECT_EQ(output.kind, Kind::Output);
    EXPECT_EQ(output.relay, 500);
    EXPECT_EQ(output.output, BrowserRequest::Output::Hold);
    EXPECT_EQ(
        read(R"({"type":"output","relay":"0500","action":"keep"})").output, BrowserRequest::Output::Keep);
    EXPECT_EQ(read(R"({"type":"output","relay":"0500","action":"release"})").output,
        BrowserRequest::Output::Release);
    EXPECT_EQ(
        read(R"({"type":"output","relay":"0500","action":"pulse"})").output, BrowserRequest::Output::Pulse);
    // Colons and braces in a value are no members; a name of a Hangul letter is seen.
    EXPECT_EQ(read(R"({"type":"name","name":"\"{a:b}"})").name, "\"{a:b}");
    EXPECT_EQ(read(R"({"type":"name","name":"\u3164한"})").name, u"\u3164한");
    // As long a name as the PC lets one type, so that the phone can take it.
    EXPECT_EQ(read(R"({"type":"name","name":"1234567890123456789012345678901234567890"})").name.size(), 40);
}

TEST(BrowserRequests, AnythingElseIsRefusedWithAReason)
{
    // Some rows also fix which check wins. An unknown type with a relay is refused for its type,
    // so the type is judged before the members. A note is a wrong member beside "excluded", though
    // "failed" and "onHold" take one. A relay of 14 digits is quoted in its refusal by the first
    // ten. The name of 41 digits is one longer than the 40 accepted above.
    const std::pair<QByteArray, const char *> refused[] {
        { "", "読めないメッセージです" },
        { "[]", "読めないメッセージです" },
        { R"({"type":"next"} x)", "読めないメッセージです" },
        { R"({"type":"done","relay":"0005"})", "知らない種類のメッセージです" },
        { R"({"type":"write","relay":"0005","value":1})", "知らない種類のメッセージです" },
        { R"({"relay":"0005"})", "知らない種類のメッセージです" },
        { R"({"type":"next","relay":"0005"})", "メッセージの項目が違います" },
        { R"({"type":"mark","relay":"0005","mark":"excluded","who":"PC"})", "メッセージの項目が違います" },
        { R"({"type":"mark","relay":"0005","mark":"excluded","note":"x"})", "メッセージの項目が違います" },
        { R"({"type":"mark","relay":5,"mark":"excluded"})", "メッセージの項目が違います" },
        { R"({"type":"mark","mark":"excluded"})", "メッセージの項目が違います" },
        { R"({"type":"mark","relay":"0005","mark":"done"})", "知らない印です" },
        { R"({"type":"mark","relay":"0005","mark":"済"})", "知らない印です" },
        { R"({"type":"mark","relay":"DM100","mark":"excluded"})", "DM100 はリレーの番号ではありません" },
        { R"({"type":"guide","relay":"00012345678901"})", "0001234567 はリレーの番号ではありません" },
        { R"({"type":"mark","relay":"0005","mark":"failed","note":"a\u0007b"})",
            "メモは 200 文字まで、制御文字なしで書いてください" },
        { R"({"type":"name","name":""})", "名前は 1 〜 40 文字で、制御文字なしで書いてください" },
        { R"({"type":"name","name":"12345678901234567890123456789012345678901"})",
            "名前は 1 〜 40 文字で、制御文字なしで書いてください" },
        { R"({"type":"name","name":"山田","device":"PC"})", "メッセージの項目が違います" },
        // Two members of one name, however written: QJsonObject would keep the last.
        { R"({"type":"next","type":"mark","relay":"0005","mark":"excluded"})", "メッセージの項目が違います" },
        { R"({"type":"mark","relay":"0005","mark":"excluded","mark":"failed"})",
            "メッセージの項目が違います" },
        { R"({"type":"next","t\u0079pe":"next"})", "メッセージの項目が違います" },
        // Lone surrogates, separators of lines and paragraphs, names that show nothing.
        { R"({"type":"mark","relay":"0005","mark":"failed","note":"a\ud800b"})",
            "メモは 200 文字まで、制御文字なしで書いてください" },
        { R"({"type":"mark","relay":"0005","mark":"onHold","note":"a\u2028b"})",
            "メモは 200 文字まで、制御文字なしで書いてください" },
        { R"({"type":"mark","relay":"0005","mark":"onHold","note":"a\u2029b"})",
            "メモは 200 文字まで、制御文字なしで書いてください" },
        { R"({"type":"name","name":"山\udc00"})", "名前は 1 〜 40 文字で、制御文字なしで書いてください" },
        { R"({"type":"name","name":"山\u2028田"})", "名前は 1 〜 40 文字で、制御文字なしで書いてください" },
        { R"({"type":"name","name":"\u3164"})", "名前は 1 〜 40 文字で、制御文字なしで書いてください" },
        { R"({"type":"name","name":"\u3164\u2800\uFFA0"})",
            "名前は 1 〜 40 文字で、制御文字なしで書いてください" },
        { R"({"type":"name","name":"\u0301\u20DD"})", "名前は 1 〜 40 文字で、制御文字なしで書いてください" },
        // An output is switched by its device and one of four actions, nothing more.
        { R"({"type":"output","relay":"0500","action":"on"})", "知らない出力の操作です" },
        { R"({"type":"output","relay":"0500","action":"hold","value":"1"})", "メッセージの項目が違います" },
        { R"({"type":"output","relay":"0500"})", "メッセージの項目が違います" },
        { R"({"type":"output","relay":"DM0","action":"hold"})", "DM0 はリレーの番号ではありません" },
    };
    // Both sides are checked: no request may come back, and the reason must match to the letter.
    // The message is printed on failure, since the loop alone would not tell which row it was.
    for (const auto &[message, reason] : refused) {
        const BrowserRequestReading reading = readBrowserRequest(message);
        EXPECT_FALSE(reading.request) << message.toStdString();
        EXPECT_EQ(reading.refusal, QString::fromUtf8(reason)) << message.toStdString();
    }
    // 201 characters, one more than the 200 the refusal text allows. Only the refusal itself is
    // checked here, as the table already holds its wording.
    const QByteArray longNote
        = R"({"type":"mark","relay":"1","mark":"onHold","note":")" + QByteArray(201, 'x') + "\"}";
    EXPECT_FALSE(readBrowserRequest(longNote).request);
}

} // namespace
} // namespace orvanel
