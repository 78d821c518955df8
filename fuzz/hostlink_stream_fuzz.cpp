// The host-link client over a byte stream that the input scripts: before each request some
// bytes are already waiting (stray lines, late answers, another client's echo), and after it
// the reply arrives in pieces. The input is segments separated by 0xFF, alternately the
// waiting bytes and the reply of one exchange, each cut into pieces at 0xFE. The first
// exchange is the model query of connect (whose consecutive read of one word then gets its
// word); then word reads, bit reads, writes and consecutive reads of two words in turn.
//
// Whatever waited before a request never shapes its outcome: each call gives exactly what
// its own reply gives (its value, a failure with the link kept, or the link lost).
#include "FuzzSupport.h"
#include "core/Errors.h"
#include "plc/HostLinkPlc.h"
#include "plc/HostLinkTransport.h"

#include <QIODevice>
#include <QList>
#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>

using namespace orvanel;
using namespace orvanel::hostlink;

namespace {

constexpr char kSegmentEnd = '\xFF';
constexpr char kPieceEnd = '\xFE';
constexpr int kMaxExchanges = 64;

QList<QByteArray> pieces(const QByteArray &segment)
{
    return segment.split(kPieceEnd);
}

// Bytes arrive one piece per wait; a reply wait that finds nothing more means the peer has
// gone (no time passes in here).
class ScriptedStream : public QIODevice {
public:
    void arrive(const QList<QByteArray> &bytes) { arriving_ += bytes; }
    // The replies of the next requests, one a request; those left unasked are forgotten.
    void answerRequestsWith(std::deque<QList<QByteArray>> replies) { replies_ = std::move(replies); }
    bool gone() const { return gone_; }

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return readable_.size() + QIODevice::bytesAvailable(); }
    bool waitForBytesWritten(int) override { return true; }
    bool waitForReadyRead(int msecs) override
    {
        if (arriving_.isEmpty()) {
            gone_ = gone_ || msecs > 0;
            return false;
        }
        readable_ += arriving_.takeFirst();
        return true;
    }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 count = std::min<qint64>(maxSize, readable_.size());
        std::copy_n(readable_.constData(), count, data);
        readable_.remove(0, count);
        return count;
    }
    qint64 writeData(const char *, qint64 size) override
    {
        if (!replies_.empty()) {
            arriving_ += replies_.front();
            replies_.pop_front();
        }
        return size;
    }

private:
    QByteArray readable_;
    QList<QByteArray> arriving_;
    std::deque<QList<QByteArray>> replies_;
    bool gone_ = false;
};

class ScriptedTransport : public HostLinkTransport {
public:
    explicit ScriptedTransport(ScriptedStream &stream)
        : stream_(stream)
    {
    }

    QString endpoint() const override { return QStringLiteral("fuzz"); }
    std::optional<QString> open(const Interruption &) override
    {
        stream_.open(QIODevice::ReadWrite);
        return std::nullopt;
    }
    void close() override { }
    bool isOpen() override { return !stream_.gone(); }
    QString lossReason() const override { return QStringLiteral("が消えました"); }
    QIODevice &device() override { return stream_; }
    bool hasSessions() const override { return false; }
    bool reopensWhenClosed() const override { return false; }

private:
    ScriptedStream &stream_;
};

struct Outcome {
    std::optional<std::int64_t> value; // nothing: the call failed; two words as one value
    bool linked = true;
};

// A consecutive read of two words: the turn that reads them, and the value they make.
constexpr std::size_t kTwoWords = 2;

std::int64_t valueOf(const std::array<std::uint16_t, kTwoWords> &words)
{
    return std::int64_t { words[0] } << 16 | words[1];
}

// The form of each exchange's reply; std::nullopt for a consecutive read of two words.
using Form = std::optional<ReplyForm>;

// The value a complete reply line gives, or nothing when it gives none.
std::optional<std::int64_t> valueOfReply(const std::string &received, Form form)
{
    if (!form) {
        std::array<std::uint16_t, kTwoWords> words {};
        if (parseWordsReply(received, words).status == ReplyStatus::Value)
            return valueOf(words);
        return std::nullopt;
    }
    const Reply parsed = parseReply(received, *form);
    if (parsed.status == ReplyStatus::Value)
        return parsed.value;
    return std::nullopt;
}

// What one exchange must give, from its reply alone and the number of bytes waiting before
// it: its own waiting bytes and the pieces of the previous reply after its line.
struct Expectation {
    Outcome outcome;
    qint64 leftOver = 0; // bytes of the reply that arrive after its line
};

Expectation expected(qint64 waitingBytes, const QList<QByteArray> &reply, Form form)
{
    if (waitingBytes > HostLinkPlc::kMaxStrayBytes)
        return { { std::nullopt, false } };
    std::string received;
    for (qsizetype piece = 0; piece < reply.size(); ++piece) {
        received.append(reply[piece].constData(), static_cast<std::size_t>(reply[piece].size()));
        if (holdsLineEnd(received)) {
            Expectation expectation;
            expectation.outcome.value = valueOfReply(received, form);
            for (qsizetype later = piece + 1; later < reply.size(); ++later)
                expectation.leftOver += reply[later].size();
            return expectation;
        }
        if (received.size() > kMaxReplyBytes)
            return { { std::nullopt, false } };
    }
    return { { std::nullopt, false } };
}

Form formOf(int exchange)
{
    if (exchange == 0)
        return ReplyForm::ModelCode;
    static constexpr std::array<Form, 4> kTurns { ReplyForm::Word, ReplyForm::Bit, ReplyForm::Ok,
        std::nullopt };
    return kTurns[std::size_t(exchange) % kTurns.size()];
}

Outcome call(HostLinkPlc &plc, Form form)
{
    Outcome outcome;
    try {
        if (!form) {
            std::array<std::uint16_t, kTwoWords> words {};
            plc.readWords(RelayAddress::fromText(u"1000"), words);
            outcome.value = valueOf(words);
            outcome.linked = plc.isActive();
            return outcome;
        }
        switch (*form) {
        case ReplyForm::ModelCode:
            plc.connect();
            outcome.value = 0;
            break;
        case ReplyForm::Word:
            outcome.value = plc.readDevice(DeviceKind::ChannelWord, RelayAddress::fromText(u"1000"));
            break;
        case ReplyForm::Bit:
            outcome.value = plc.readDevice(DeviceKind::Relay, RelayAddress::fromText(u"500"));
            break;
        default:
            plc.writeDevice(DeviceKind::Relay, RelayAddress::fromText(u"500"), 1);
            outcome.value = 0;
            break;
        }
    } catch (const PlcError &) {
    }
    outcome.linked = plc.isActive();
    return outcome;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QList<QByteArray> segments
        = QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)).split(kSegmentEnd);
    ScriptedStream stream;
    HostLinkPlc plc(std::make_unique<ScriptedTransport>(stream));
    qint64 leftOver = 0;
    for (int exchange = 0; exchange < kMaxExchanges && 2 * exchange + 1 < segments.size(); ++exchange) {
        const QList<QByteArray> waiting = pieces(segments[2 * exchange]);
        const QList<QByteArray> reply = pieces(segments[2 * exchange + 1]);
        const Form form = formOf(exchange);
        qint64 waitingBytes = leftOver;
        for (const QByteArray &piece : waiting)
            waitingBytes += piece.size();
        const Expectation expectation = expected(waitingBytes, reply, form);
        Outcome want = expectation.outcome;
        leftOver = expectation.leftOver;
        if (form == ReplyForm::ModelCode) {
            // The code itself is not kept. Connect keeps no link that did not answer with a
            // model code, nor one whose consecutive read found too many bytes waiting: what
            // came after the model code's line.
            want.linked = want.value && leftOver <= HostLinkPlc::kMaxStrayBytes;
            want.value = want.linked ? std::optional<std::int64_t>(0) : std::nullopt;
            leftOver = 0;
        }
        stream.arrive(waiting);
        stream.answerRequestsWith({ reply, { QByteArray("0000\r\n") } });
        const Outcome got = call(plc, form);
        stream.answerRequestsWith({});
        FUZZ_CHECK(got.value == want.value);
        FUZZ_CHECK(got.linked == want.linked);
        if (!got.linked)
            break;
    }
    return 0;
}
