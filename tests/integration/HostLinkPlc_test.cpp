/*
 * Runs the host link PLC client against a simulator process over TCP and checks both ends: what a
 * call returns or throws, and which request lines reached the simulator. The fixture starts the
 * simulator and connects the client to its port; a test then scripts the simulator through
 * command() and makes the call under test. received() hands over the lines logged since the
 * previous call and empties the record, so where a test calls it decides what the next comparison
 * sees. The recurring question is which faults keep the link (error replies, malformed replies)
 * and which drop it (silence, a dead peer).
 */
#include "core/Errors.h"
#include "core/Logging.h"
#include "plc/HostLinkPlc.h"
#include "support/PlcErrors.h"
#include "support/PlcSimulatorProcess.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace orvanel {
namespace {

using test::plcErrorOf;
using test::PlcSimulatorProcess;
using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Lets the event loop run, so that the socket notices what its peer did meanwhile.
void runEventsFor(int ms)
{
    // A nested loop that the timer ends after ms, so the calling test blocks here while socket
    // events are still delivered.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The two values are equal when the write did not take hold, as on a forced relay.
struct Inversion {
    std::int32_t first;
    std::int32_t readBack;
};

// Read, write the opposite, read back: what the invert button and the remote "WR " do.
Inversion invert(PlcAccess &plc, const char *relayText)
{
    const RelayAddress relay = RelayAddress::fromText(QString::fromLatin1(relayText));
    const std::int32_t first = plc.readDevice(DeviceKind::Relay, relay);
    // Maps 0 to 1 (abs(0 - 1)) and 1 to 0 (abs(1 - 1)).
    plc.writeDevice(DeviceKind::Relay, relay, std::abs(first - 1));
    // Asks the PLC again instead of returning the value written, since the PLC may accept a write
    // and still hold the old state.
    return { first, plc.readDevice(DeviceKind::Relay, relay) };
}

// Gives each test its own simulator and a client that is already connected to it.
class HostLinkPlcTest : public ::testing::Test {
protected:
    // The options become the simulator's command line. The empty default lets TEST_F construct the
    // fixture, while a derived fixture can pass its own.
    explicit HostLinkPlcTest(QStringList options = {})
        : simulator(std::move(options))
    {
    }

    void SetUp() override
    {
        // Connecting sends "?K" and "RDS R0000.H 1", so these two lines open every test's record;
        // a test that compares exact requests must expect them or discard them with received()
        // first.
        plc.connect();
        ASSERT_TRUE(plc.isActive());
    }

    std::int32_t word(const char *firstRelay)
    {
        return plc.readDevice(
            DeviceKind::ChannelWord, RelayAddress::fromText(QString::fromLatin1(firstRelay)));
    }

    std::vector<std::uint16_t> words(const char *firstRelay, std::size_t count)
    {
        // The vector's size is the request: readWords asks for as many words as the buffer has
        // room for, so 3 elements from relay 1000 are sent as "RDS R1000.H 3".
        std::vector<std::uint16_t> read(count);
        plc.readWords(RelayAddress::fromText(QString::fromLatin1(firstRelay)), read);
        return read;
    }

    // Must stay declared before plc: members are initialised in this order, and plc needs the port
    // of a simulator that is already up. Destruction runs the other way, so the client goes first.
    PlcSimulatorProcess simulator;
    HostLinkPlc plc { PlcSimulatorProcess::kHost, simulator.port() };
};

TEST_F(HostLinkPlcTest, ConnectsByAskingTheModelAndTheConsecutiveReadAndDisconnects)
{
    EXPECT_THAT(simulator.received(), ElementsAre("?K", "RDS R0000.H 1"));
    // Connecting while already linked is allowed and asks both questions again, which the second,
    // identical record shows.
    plc.connect();
    EXPECT_TRUE(plc.isActive());
    EXPECT_THAT(simulator.received(), ElementsAre("?K", "RDS R0000.H 1"));

    plc.disconnect();
    EXPECT_FALSE(plc.isActive());
    // After an explicit disconnect a read fails without reopening the connection, and nothing
    // reaches the PLC. A connection the PLC closed while idle is treated differently: there the
    // call reopens it.
    EXPECT_THAT(plcErrorOf([&] { word("1000"); }), HasSubstr("接続されていません"));
    EXPECT_THAT(simulator.received(), IsEmpty());
}

TEST_F(HostLinkPlcTest, ConnectsByHostName)
{
    HostLinkPlc byName(QStringLiteral("localhost"), simulator.port());
    byName.connect();
    EXPECT_TRUE(byName.isActive());
}

TEST_F(HostLinkPlcTest, ReadsEachBitOfAChannelWord)
{
    // Bit n of the word is relay 1000 + n: for bit 3 the word reads 8 and relay 1003 reads 1, up
    // to bit 15 at relay 1015.
    for (int bit = 0; bit < 16; ++bit) {
        simulator.command(QStringLiteral("word 1000 %1").arg(1 << bit));
        EXPECT_EQ(word("1000"), 1 << bit) << "bit " << bit;
        EXPECT_EQ(plc.readDevice(DeviceKind::Relay, RelayAddress::fromNumber(1000 + bit)), 1)
            << "bit " << bit;
    }
    // Clears bit 15, left set by the loop's last round, so that the sum below comes from two
    // relays alone.
    simulator.command("word 1000 0");
    simulator.command("set 1002 1");
    simulator.command("set 1003 1");
    // Relays 1002 and 1003 are bits 2 and 3: 4 + 8 = 12.
    EXPECT_EQ(word("1000"), 12);
    EXPECT_EQ(word("1100"), 0);
    simulator.command("word 1100 0xFFFF");
    // A full word must come back as 65535, not sign-extended to -1.
    EXPECT_EQ(word("1100"), 0xFFFF);
    EXPECT_THAT(simulator.received(), ::testing::Contains("RD R1100.U"));
}

using Words = std::vector<std::uint16_t>;

TEST_F(HostLinkPlcTest, ReadsConsecutiveWordsInOneRequest)
{
    simulator.command("word 1000 0x8001");
    simulator.command("word 1200 0xFFFF");
    // Discards the lines of the fixture's connect, so that the check below sees the read alone.
    simulator.received();
    // Consecutive words are a channel apart: relays 1000, 1100 and 1200. The middle one was not
    // set and reads 0.
    EXPECT_EQ(words("1000", 3), (Words { 0x8001, 0, 0xFFFF }));
    EXPECT_THAT(simulator.received(), ElementsAre("RDS R1000.H 3"));
    EXPECT_EQ(plc.readCost().maxWords, 1000);

    // Filled with 7 so that a failed read that touched the buffer would show.
    Words past(2, 7);
    try {
        // The first word, at 199900, exists, but the second would start at relay 200000, past the
        // last one. The whole request is refused, with no partial result.
        plc.readWords(RelayAddress::fromText(u"199900"), past);
        ADD_FAILURE() << "no PlcRangeError";
    } catch (const PlcRangeError &error) {
        EXPECT_THAT(error.message().toStdString(), HasSubstr("\"RDS R199900.H 2\" を拒否しました: E0"));
    }
    EXPECT_EQ(past, (Words { 7, 7 }));
    EXPECT_TRUE(plc.isActive());
}

// A PLC without the consecutive read answers it E1 at connect: it is read a word a request
// on that connection.
TEST_F(HostLinkPlcTest, APlcRefusingConsecutiveReadsIsReadAWordARequest)
{
    simulator.command("rds off");
    simulator.command("word 100 5");
    // The way of reading is settled at connect, so the link made in SetUp has to be renewed before
    // the refusal counts.
    plc.connect();
    EXPECT_EQ(words("0000", 3), (Words { 0, 5, 0 }));
    EXPECT_THAT(simulator.received(),
        ElementsAre("?K", "RDS R0000.H 1", "?K", "RDS R0000.H 1", "RD R0000.U", "RD R0100.U", "RD R0200.U"));
    EXPECT_EQ(plc.readCost().maxWords, 1);

    // Enabling the read again changes nothing on the live link; the client stays with single words
    // until the next connect.
    simulator.command("rds on");
    words("0000", 3);
    EXPECT_THAT(simulator.received(), ElementsAre("RD R0000.U", "RD R0100.U", "RD R0200.U"));
    plc.connect();
    EXPECT_EQ(plc.readCost().maxWords, 1000);
    // The reverse case: once connect has found the consecutive read, a later E1 to it is reported
    // as an error and does not switch the client to single reads.
    simulator.command("rds off");
    EXPECT_THAT(plcErrorOf([&] { words("0000", 3); }), HasSubstr("\"RDS R0000.H 3\" を拒否しました: E1"));
}

// The documents give every model the same consecutive read, 1 to 1000 words; a KV Nano's
// relays end at R59915.
TEST(HostLinkNano, AKvNanoIsReadUpToItsLastRelayInOneRequest)
{
    PlcSimulatorProcess simulator({ "--model", "128" });
    HostLinkPlc plc(PlcSimulatorProcess::kHost, simulator.port());
    plc.connect();
    EXPECT_EQ(plc.readCost().maxWords, 1000);
    // Channel 59900 is the 600th counted from 0 (59900 / 100 + 1), so it must land in the last
    // element of a 600-word read.
    simulator.command("word 59900 0x8001");
    Words words(600);
    plc.readWords(RelayAddress::fromText(u"0000"), words);
    EXPECT_EQ(words.back(), 0x8001);
    Words past(601);
    EXPECT_THAT(plcErrorOf([&] { plc.readWords(RelayAddress::fromText(u"0000"), past); }),
        HasSubstr("\"RDS R0000.H 601\" を拒否しました: E0"));
    // One word over the client's own limit. It is refused before sending, which is why no request
    // for 1001 words appears in the record below.
    Words tooMany(1001);
    EXPECT_THAT(plcErrorOf([&] { plc.readWords(RelayAddress::fromText(u"0000"), tooMany); }),
        HasSubstr("一度に読めるのは 1000 ワードまでです"));
    EXPECT_THAT(
        simulator.received(), ElementsAre("?K", "RDS R0000.H 1", "RDS R0000.H 600", "RDS R0000.H 601"));
}

struct BadWordsCase {
    const char *reply;
    const char *message;
};

TEST_F(HostLinkPlcTest, AMalformedConsecutiveReplyFailsWithItsFaultAndWritesNothing)
{
    // Too few words, too many, a digit that is not hexadecimal, and words five characters wide
    // instead of four.
    for (const BadWordsCase &c : { BadWordsCase { "0000 0001", "3 ワードを求めて 2 ワードが返りました" },
             BadWordsCase { "0000 0001 0002 0003", "3 ワードを求めて 4 ワードが返りました" },
             BadWordsCase { "0000 00G1 0002", "\"00G1\" は 16 進数 4 桁のワードではありません" },
             BadWordsCase { "00000 00001 00002", "\"00000\" は 16 進数 4 桁のワードではありません" } }) {
        simulator.command(QStringLiteral("answer %1").arg(QLatin1String(c.reply)));
        Words words(3, 7);
        EXPECT_THAT(plcErrorOf([&] { plc.readWords(RelayAddress::fromText(u"0000"), words); }),
            AllOf(HasSubstr("\"RDS R0000.H 3\" への応答"), HasSubstr(c.message)))
            << c.reply;
        // The reply is checked as a whole before the buffer is filled: in the third case the first
        // word is valid, yet it is not stored either.
        EXPECT_EQ(words, (Words { 7, 7, 7 })) << c.reply;
        EXPECT_TRUE(plc.isActive());
    }
}

TEST_F(HostLinkPlcTest, InvertsRelaysAndSeesForcedOnesHold)
{
    const Inversion on = invert(plc, "500");
    EXPECT_EQ(on.first, 0);
    EXPECT_EQ(on.readBack, 1);
    // Asks the simulator directly, so the result does not rest on the client's own read.
    EXPECT_EQ(simulator.command("get 500"), "ok 1");

    const Inversion off = invert(plc, "500");
    EXPECT_EQ(off.first, 1);
    EXPECT_EQ(off.readBack, 0);

    // A forced relay still accepts the write request, but the value read back stays 0.
    simulator.command("force 501 0");
    simulator.received();
    const Inversion held = invert(plc, "501");
    EXPECT_EQ(held.first, 0);
    EXPECT_EQ(held.readBack, 0);
    EXPECT_THAT(simulator.received(), ElementsAre("RD R501", "WR R501 1", "RD R501"));
}

// Global because a Qt message handler is a plain function pointer and cannot capture a test's
// local variables.
QStringList plcLog;

void keepPlcLog(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    // Compares the text of the category names; comparing two const char pointers would compare
    // addresses.
    if (QLatin1StringView(context.category) == lcPlc().categoryName())
        plcLog << message;
}

TEST_F(HostLinkPlcTest, ASilentPlcTimesOutAndDropsTheLink)
{
    simulator.command("silent on");
    QElapsedTimer elapsed;
    elapsed.start();
    plcLog.clear();
    // Turns on the category's info messages while the handler collects them; both settings are
    // process-wide, so they are undone right after the call.
    QLoggingCategory::setFilterRules(QStringLiteral("orvanel.plc.info=true"));
    const QtMessageHandler previous = qInstallMessageHandler(keepPlcLog);
    EXPECT_THAT(plcErrorOf([&] { word("1000"); }), HasSubstr("1 秒以内に応答がありません (RD R1000.U)"));
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    EXPECT_LT(elapsed.elapsed(), 3000); // bounded, not a hang
    EXPECT_THAT(plcLog.join(u'\n').toStdString(),
        HasSubstr(QStringLiteral("link lost: PLC 127.0.0.1:%1 から 1 秒以内に応答がありません (RD R1000.U)")
                      .arg(simulator.port())
                      .toStdString()))
        << "the log names the PLC";
    EXPECT_FALSE(plc.isActive());

    // The simulator still accepts the TCP connection, so connect gets as far as its first request
    // and times out on that.
    EXPECT_THAT(plcErrorOf([&] { plc.connect(); }), HasSubstr("応答がありません (?K)"));
    EXPECT_FALSE(plc.isActive());

    simulator.command("silent off");
    plc.connect();
    EXPECT_EQ(word("1000"), 0);
}

TEST_F(HostLinkPlcTest, AVanishedPlcEndsTheLinkUntilConnectedAgain)
{
    simulator.kill();
    // The read finds the connection gone and tries to open it again, hence the "refused" message.
    // That failure ends the link, so the next read reports "not connected" without another
    // attempt.
    EXPECT_THAT(plcErrorOf([&] { word("1000"); }), HasSubstr("接続を拒否されました"));
    EXPECT_FALSE(plc.isActive());
    EXPECT_THAT(plcErrorOf([&] { word("1000"); }), HasSubstr("接続されていません"));
    EXPECT_THAT(plcErrorOf([&] { plc.connect(); }), HasSubstr("に接続できません"));

    simulator.restart();
    simulator.command("set 1000 1");
    plc.connect();
    EXPECT_TRUE(plc.isActive());
    EXPECT_EQ(word("1000"), 1);
}

TEST_F(HostLinkPlcTest, ErrorRepliesFailTheCallButKeepTheLink)
{
    // The client lets 1016 through, although a channel's relays end at 15; it is the PLC that
    // refuses it.
    EXPECT_THAT(plcErrorOf([&] { plc.readDevice(DeviceKind::Relay, RelayAddress::fromText(u"1016")); }),
        HasSubstr("\"RD R1016\" を拒否しました: E0"));
    EXPECT_THAT(plcErrorOf([&] { word("1050"); }), HasSubstr("E0"));
    EXPECT_TRUE(plc.isActive());
    simulator.command("set 1015 1");
    EXPECT_EQ(plc.readDevice(DeviceKind::Relay, RelayAddress::fromText(u"1015")), 1);
}

struct ErrorReplyCase {
    const char *reply;
    const char *message;
};

// Each error reply the documents list has its own message, and a code they do not list is
// named as such; whatever the request, the call fails (E0 as a range error) and the link
// stays.
TEST_F(HostLinkPlcTest, EveryErrorReplyFailsTheCallWithItsOwnMessage)
{
    const RelayAddress relay500 = RelayAddress::fromText(u"500");
    // One call for each kind of request: a relay write, a relay read, a word read and a
    // consecutive read.
    const std::vector<std::function<void()>> calls {
        [&] { plc.writeDevice(DeviceKind::Relay, relay500, 1); },
        [&] { plc.readDevice(DeviceKind::Relay, relay500); },
        [&] { word("1000"); },
        [&] { words("1000", 3); },
    };
    for (const ErrorReplyCase &c : { ErrorReplyCase { "E0", "E0 デバイス番号が範囲外です" },
             ErrorReplyCase { "E1", "E1 コマンドを理解できません" },
             ErrorReplyCase { "E2", "E2 PLC にプログラムが登録されていません" },
             ErrorReplyCase { "E4", "E4 書き込み禁止です" },
             ErrorReplyCase { "E5", "E5 ユニットエラーです: PLC のエラーを確かめてください" },
             ErrorReplyCase { "E6", "E6 コメントが登録されていません" },
             ErrorReplyCase { "E3", "E3 は未知のエラーコードです" },
             ErrorReplyCase { "E9", "E9 は未知のエラーコードです" } }) {
        for (std::size_t call = 0; call < calls.size(); ++call) {
            simulator.command(QStringLiteral("answer %1").arg(QLatin1String(c.reply)));
            try {
                calls[call]();
                ADD_FAILURE() << c.reply << " passed, call " << call;
            } catch (const PlcError &error) {
                EXPECT_THAT(
                    error.message().toStdString(), AllOf(HasSubstr("を拒否しました: "), EndsWith(c.message)))
                    << "call " << call;
                // Compares two truth values, so it fails both when E0 is not a range error and
                // when another code is one.
                EXPECT_EQ(error.className() == u"PlcRangeError", std::string_view(c.reply) == "E0")
                    << c.reply << ", call " << call;
            }
            EXPECT_TRUE(plc.isActive()) << c.reply << ", call " << call;
        }
    }
}

// A text that could smuggle a command onto the link never becomes an address, so nothing
// of it is sent.
TEST_F(HostLinkPlcTest, RefusesWhatItCannotSendBeforeSending)
{
    // A carriage return ends a request on the link, so the first text would otherwise go out as
    // two commands, the second one writing relay 600.
    for (const char *text : { "500\rWR R600 1", "500 1", "600\n", " 0500", "5a", "-5", "1234567890" }) {
        EXPECT_THAT(plcErrorOf([&] {
            // The address is built inside the lambda because the conversion itself throws, before
            // writeDevice is reached.
            plc.writeDevice(DeviceKind::Relay, RelayAddress::fromText(QString::fromLatin1(text)), 1);
        }),
            HasSubstr("PLC に送れません"))
            << text;
    }
    const RelayAddress relay500 = RelayAddress::fromText(u"500");
    EXPECT_THAT(plcErrorOf([&] { plc.writeDevice(DeviceKind::Relay, relay500, 2); }), HasSubstr("0 か 1"));
    // Channel words can be read but not written through writeDevice.
    EXPECT_THAT(plcErrorOf([&] { plc.writeDevice(DeviceKind::ChannelWord, relay500, 1); }),
        HasSubstr("デバイス種別 25"));

    EXPECT_THAT(simulator.received(), ElementsAre("?K", "RDS R0000.H 1"));
    EXPECT_EQ(simulator.command("get 500"), "ok 0");
    EXPECT_EQ(simulator.command("get 600"), "ok 0");
    EXPECT_TRUE(plc.isActive());
}

// Reads each channel word with a pause before it, in which a stray copy of the previous
// reply arrives; every read must give its own word or fail as malformed, never the word of
// an earlier request. The pause either lets the event loop run (the stray bytes wait in
// Qt's buffer) or not (they wait in the system's).
int readPastStrayLines(PlcAccess &plc, int pauseMs)
{
    int malformed = 0;
    for (int slot = 0; slot < 10; ++slot) {
        if (slot % 2 == 0)
            QThread::msleep(pauseMs);
        else
            runEventsFor(pauseMs);
        try {
            // Each slot holds a different word, so an answer belonging to an earlier request shows
            // up as a wrong number.
            EXPECT_EQ(plc.readDevice(DeviceKind::ChannelWord, RelayAddress::fromNumber(slot * 100)), slot + 1)
                << "slot " << slot;
        } catch (const PlcError &error) {
            EXPECT_THAT(error.message().toStdString(), HasSubstr("は不正です"));
            ++malformed;
        }
    }
    return malformed;
}

void setDistinctWords(PlcSimulatorProcess &simulator)
{
    // Slot 3, for example, puts 4 into channel 300. Counting from 1 keeps each value apart from an
    // unset word's 0.
    for (int slot = 0; slot < 10; ++slot)
        simulator.command(QStringLiteral("word %1 %2").arg(slot * 100).arg(slot + 1));
}

TEST_F(HostLinkPlcTest, StrayLinesNeverPassForTheAnswerToALaterRequest)
{
    setDistinctWords(simulator);
    // All three delays are shorter than the 100 ms pause between reads, so a stray copy is
    // normally there before the next request goes out.
    for (const int strayMs : { 0, 20, 60 }) {
        simulator.command(QStringLiteral("stray %1").arg(strayMs));
        // A copy that came with its reply fails that call; one that came apart is discarded
        // unseen, which is the rule unless the machine is too busy to read in time.
        EXPECT_LT(readPastStrayLines(plc, 100), 10) << "stray " << strayMs;
        EXPECT_TRUE(plc.isActive());
    }
}

struct ModelCase {
    const char *answered;
    std::int32_t chosen;
    const char *refusal; // empty: the PLC links
};

TEST(HostLinkModelCheck, APlcOfAnotherEntryOfTheModelListIsRefused)
{
    // Two matching pairs, one mismatch, and a code the client does not know, which is let through
    // instead of refused.
    for (const ModelCase &c : { ModelCase { "55", 0x020D, "" }, ModelCase { "54", 0x120D, "" },
             ModelCase { "53", 0x020D, "PLC の機種 (KV-5500) と選択した機種 KV-7000 が違います" },
             ModelCase { "999", 0x020D, "" } }) {
        PlcSimulatorProcess simulator({ "--model", c.answered });
        HostLinkPlc plc(PlcSimulatorProcess::kHost, simulator.port());
        // Has to come before connect, which is where the PLC's answer is compared with the chosen
        // model.
        plc.setModel(c.chosen);
        if (*c.refusal == '\0') {
            plc.connect();
            EXPECT_TRUE(plc.isActive()) << c.answered;
            continue;
        }
        EXPECT_EQ(plcErrorOf([&] { plc.connect(); }), c.refusal);
        EXPECT_FALSE(plc.isActive());
    }
}

// A PLC closes a connection that stays idle; the next call opens it again on its own.
class HostLinkIdleTest : public HostLinkPlcTest {
protected:
    HostLinkIdleTest()
        : HostLinkPlcTest({ "--idle-timeout", "0.2" })
    {
    }
};

TEST_F(HostLinkIdleTest, ReopensAConnectionThePlcClosedWhileIdle)
{
    simulator.command("set 1001 1");
    runEventsFor(500); // the close has been seen
    // Relay 1001 is bit 1, hence 2. The value arrives without an exception, so the caller does not
    // notice the reopening.
    EXPECT_EQ(word("1000"), 2);
    EXPECT_TRUE(plc.isActive());
}

TEST_F(HostLinkIdleTest, ReopensAConnectionClosedUnnoticed)
{
    // No event loop is run after this, unlike in the test above, so the client learns of the close
    // while making the request and must reopen the link and still deliver the word.
    simulator.command("drop");
    EXPECT_EQ(word("1000"), 0); // the request meets the closed connection first
    EXPECT_TRUE(plc.isActive());
}

} // namespace
} // namespace orvanel
