/*
 * Feeds whole byte strings to readRequestHead and checks what it returns: a status, the length of
 * the head and the parsed request line and fields. The status tells a head that may still be
 * completed by more bytes from one that is too large or malformed. Head and length are looked at
 * only after the status is known to be Complete.
 */
#include "serve/RequestHead.h"

#include <gtest/gtest.h>

namespace orvanel {
namespace {

using Status = HeadReading::Status;

TEST(RequestHead, ReadsTheRequestLineAndFields)
{
    const QByteArray bytes = "GET /?t=abc&x=1 HTTP/1.1\r\nHost: 10.0.0.5:8080\r\nCookie: a=1; orvanel=t\r\n"
                             "X-Empty:\r\n\r\n";
    const HeadReading reading = readRequestHead(bytes);
    ASSERT_EQ(reading.status, Status::Complete);
    EXPECT_EQ(reading.length, bytes.size());
    EXPECT_EQ(reading.head.method, "GET");
    EXPECT_EQ(reading.head.path(), "/");
    EXPECT_EQ(reading.head.queryItem("t"), "abc");
    EXPECT_EQ(reading.head.queryItem("y"), "");
    EXPECT_EQ(reading.head.field("host"), "10.0.0.5:8080");
    EXPECT_EQ(reading.head.field("cookie"), "a=1; orvanel=t");
    // An empty value still counts as a field that is there; field names are looked up in lower
    // case whatever the request wrote.
    EXPECT_TRUE(reading.head.hasField("x-empty"));
    EXPECT_FALSE(reading.head.hasField("content-length"));
}

TEST(RequestHead, TellsEachWayAHeadCanFail)
{
    // With 49 fields the head is only 16 + 49 * 6 + 2 = 312 bytes long, so it is the number of
    // fields that makes it too large, not its size. One field fewer is still accepted.
    const QByteArray manyFields = "GET / HTTP/1.1\r\n" + QByteArray("A: b\r\n").repeated(49) + "\r\n";
    const QByteArray enoughFields = "GET / HTTP/1.1\r\n" + QByteArray("A: b\r\n").repeated(48) + "\r\n";
    const struct {
        const char *name;
        QByteArray bytes;
        Status status;
    } cases[] = {
        { "bare line ends", "GET /live HTTP/1.0\nHost: x\n\n", Status::Complete },
        { "forty-eight fields", enoughFields, Status::Complete },
        { "nothing yet", "", Status::Incomplete },
        { "half a head", "GET / HTTP/1.1\r\nHost: x\r\n", Status::Incomplete },
        { "eight kilobytes without an end", "GET /" + QByteArray(8192, 'a'), Status::TooLarge },
        { "forty-nine fields", manyFields, Status::TooLarge },
        { "empty first line", "\r\nGET / HTTP/1.1\r\n\r\n", Status::Malformed },
        { "no version", "GET /\r\n\r\n", Status::Malformed },
        { "unknown version", "GET / HTTP/2.0\r\n\r\n", Status::Malformed },
        { "target not a path", "GET http://x/ HTTP/1.1\r\n\r\n", Status::Malformed },
        { "two blanks", "GET  / HTTP/1.1\r\n\r\n", Status::Malformed },
        { "control in target", "GET /\x01 HTTP/1.1\r\n\r\n", Status::Malformed },
        { "field without colon", "GET / HTTP/1.1\r\nHost\r\n\r\n", Status::Malformed },
        { "blank before colon", "GET / HTTP/1.1\r\nHost : x\r\n\r\n", Status::Malformed },
        { "folded field", "GET / HTTP/1.1\r\nA: b\r\n c\r\n\r\n", Status::Malformed },
        { "control in value", "GET / HTTP/1.1\r\nA: b\x7f\r\n\r\n", Status::Malformed },
    };
    for (const auto &c : cases)
        EXPECT_EQ(readRequestHead(c.bytes).status, c.status) << c.name;
}

TEST(RequestHead, LeavesWhatFollowsTheHeadOutside)
{
    const HeadReading reading = readRequestHead("GET / HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc");
    ASSERT_EQ(reading.status, Status::Complete);
    EXPECT_EQ(reading.length, 37);
    EXPECT_EQ(reading.head.field("content-length"), "3");
}

} // namespace
} // namespace orvanel
