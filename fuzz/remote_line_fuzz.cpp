// Bytes from the remote unit's serial line, cut into reads, through the line detector into
// the command handler, with a simulated PLC behind it.
//
// The input is the byte stream; its last 8 bytes (taken off first) set how the stream is
// cut into reads, how often reads also arrive while a line is being handled (as during an
// error box), how often the port is opened again (between reads and while a line is
// handled), and which PLC read fails.
//
// Checked for every input:
// - every delivered line gets exactly one reply line, or none when the handler reports an
//   error, and the reply is the one its command calls for;
// - a delivered line is one line ending with CR LF, at most kMaxLineBytes long, or empty
//   for a line past that bound;
// - the detector never keeps more than its bounds;
// - unless bytes were lost on purpose (an input-buffer overrun, an opening during a line),
//   the delivered lines are exactly the stream's lines, cut at every CR LF.
#include "FuzzSupport.h"
#include "comments/CommentTable.h"
#include "core/AnsiCodePage.h"
#include "core/Errors.h"
#include "monitor/Inversion.h"
#include "monitor/MonitorCycle.h"
#include "plc/SimulatedPlc.h"
#include "remote/LineDetector.h"
#include "remote/RemoteProtocol.h"

#include <QList>
#include <fuzzer/FuzzedDataProvider.h>

using namespace orvanel;

namespace {

const QString kModel = QStringLiteral("KV-7500");
const QString kLastChange = QStringLiteral("0500");

// The window as the remote commands see it, with the replies caught.
class FuzzView : public RemoteView {
public:
    explicit FuzzView(PlcAccess &plc)
        : plc_(plc)
    {
        comments_.setCell(0, 1, kLastChange);
        // A comma and a character that code page 932 lacks.
        comments_.setCell(1, 1, QStringLiteral("搬送コンベア,前進端 \u2603"));
    }
    QString modelListText() const override { return kModel; }
    QString headText() const override { return head_; }
    void setHeadText(const QString &text) override { head_ = text; }
    QString lastChangeText() const override { return kLastChange; }
    void showCommandLine(const QString &) override { }
    QString deviceComment(const QString &devStr) const override { return comments_.commentOf(devStr); }
    void sendReply(const QByteArray &bytes) override { replies << bytes; }
    // At once, as a link that answers within the line's handling.
    void invertRelay(const RelayAddress &relay) override
    {
        RemoteProtocol::answerInversion(*this, orvanel::invertRelay(plc_, relay));
    }

    QList<QByteArray> replies;

private:
    PlcAccess &plc_;
    QString head_ = QStringLiteral("0000");
    CommentTable comments_;
};

// The stream's lines, cut at every CR LF, as the detector must deliver them: a line past
// the bound empty, an incomplete tail not at all.
QList<QByteArray> linesOf(const QByteArray &stream)
{
    QList<QByteArray> lines;
    qsizetype begin = 0;
    for (qsizetype end; (end = stream.indexOf("\r\n", begin)) >= 0; begin = end + 2) {
        const QByteArray line = stream.mid(begin, end + 2 - begin);
        lines << (line.size() <= LineDetector::kMaxLineBytes ? line : QByteArray());
    }
    return lines;
}

void checkLine(const QByteArray &line)
{
    if (line.isEmpty())
        return;
    FUZZ_CHECK(line.size() <= LineDetector::kMaxLineBytes);
    FUZZ_CHECK(line.endsWith("\r\n") && line.indexOf("\r\n") == line.size() - 2);
}

bool isUpperHex(const QByteArray &text)
{
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            return false;
    return true;
}

// The reply a line calls for, as far as it follows from the line alone.
void checkReply(const QByteArray &line, const QByteArray &reply, const FuzzView &view)
{
    FUZZ_CHECK(reply.endsWith("\r\n") && reply.indexOf("\r\n") == reply.size() - 2);
    FUZZ_CHECK(reply.size() <= 2 * LineDetector::kMaxLineBytes);
    const QString command = commandLineOf(fromAnsi(line));
    if (command == u"CPU") {
        FUZZ_CHECK(reply == toAnsi(kModel) + "\r\n");
    } else if (command == u"RD") {
        FUZZ_CHECK(isUpperHex(reply.left(80)) && reply.mid(80).startsWith(' ' + toAnsi(view.headText())));
    } else if (command.startsWith(u"WR ")) {
        FUZZ_CHECK(reply == "ON\r\n" || reply == "OFF\r\n");
    } else if (command.startsWith(u"CF ")) {
        FUZZ_CHECK(reply == "OK\r\n" && view.headText() == command.sliced(3));
    } else {
        FUZZ_CHECK(reply == "??\r\n");
    }
}

// A small generator for the cutting decisions, so that they follow from the input alone.
class Choices {
public:
    explicit Choices(std::uint32_t seed)
        : state_(seed | 1)
    {
    }
    std::uint32_t next()
    {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    // True in about rate of 16 calls.
    bool oneIn16(unsigned rate) { return next() % 16 < rate; }

private:
    std::uint32_t state_;
};

class Session {
public:
    explicit Session(FuzzedDataProvider &input)
        : maxRead_(1 + input.ConsumeIntegral<std::uint8_t>())
        , choices_(input.ConsumeIntegral<std::uint32_t>())
        , nestedRate_(input.ConsumeIntegralInRange<unsigned>(0, 16))
        , reopenRate_(input.ConsumeIntegralInRange<unsigned>(0, 2))
    {
        plc_.connect();
        plc_.failReadNumber(input.ConsumeIntegralInRange<int>(0, 4)); // 0: none fails
        stream_ = QByteArray::fromStdString(input.ConsumeRemainingBytesAsString());
        state_.readWords = { 0x0001, 0x8000, 0xABCD, 0x1234, 0xFFFF, 0, 0, 0, 0, 0x00F0 };
        QObject::connect(
            &detector_, &LineDetector::lineReceived, [this](const QByteArray &line) { handle(line); });
        detector_.setEnabled(true);
    }

    void run()
    {
        QList<QByteArray> expected;
        QByteArray opened; // the stream since the latest opening
        while (position_ < stream_.size()) {
            if (choices_.oneIn16(reopenRate_)) {
                reopen();
                expected += linesOf(std::exchange(opened, {}));
            }
            const QByteArray read = nextRead();
            opened += read;
            nestedBytes_ = 0;
            detector_.feed(read);
            opened += std::exchange(nestedReads_, {});
            checkBounds();
        }
        expected += linesOf(opened);
        FUZZ_CHECK(view_.replies.size() + errors_ == delivered_.size());
        if (!lost_)
            FUZZ_CHECK(delivered_ == expected);
    }

private:
    QByteArray nextRead()
    {
        const qsizetype size = qMin<qsizetype>(1 + choices_.next() % maxRead_, stream_.size() - position_);
        const QByteArray read = stream_.mid(position_, size);
        position_ += size;
        return read;
    }

    void checkBounds() const
    {
        FUZZ_CHECK(detector_.heldBytes() <= LineDetector::kMaxLineBytes + LineDetector::kInputBufferBytes);
    }

    void reopen()
    {
        detector_.setEnabled(false);
        detector_.setEnabled(true);
    }

    void handle(const QByteArray &line)
    {
        delivered_ << line;
        checkLine(line);
        const qsizetype repliesBefore = view_.replies.size();
        try {
            protocol_.handleLine(view_, line);
            FUZZ_CHECK(view_.replies.size() == repliesBefore + 1);
            checkReply(line, view_.replies.last(), view_);
        } catch (const AppError &) {
            // The error box: nothing is sent.
            FUZZ_CHECK(view_.replies.size() == repliesBefore);
            ++errors_;
        }
        arriveWhileHandling();
    }

    // Reads that come in while the line is handled wait for the handler; the port may be
    // opened again meanwhile, which drops every byte in hand.
    void arriveWhileHandling()
    {
        while (position_ < stream_.size() && choices_.oneIn16(nestedRate_)) {
            if (choices_.oneIn16(reopenRate_)) {
                reopen();
                lost_ = true;
                return;
            }
            const QByteArray read = nextRead();
            nestedBytes_ += read.size();
            lost_ = lost_ || nestedBytes_ > LineDetector::kInputBufferBytes;
            nestedReads_ += read;
            detector_.feed(read);
            checkBounds();
        }
    }

    const unsigned maxRead_;
    Choices choices_;
    const unsigned nestedRate_;
    const unsigned reopenRate_;
    QByteArray stream_;
    qsizetype position_ = 0;

    SimulatedPlc plc_;
    MonitorState state_;
    FuzzView view_ { plc_ };
    RemoteProtocol protocol_ { state_ };
    LineDetector detector_;

    QList<QByteArray> delivered_;
    qsizetype errors_ = 0;
    // Reads fed during the handlers of the current top-level read, and their size.
    QByteArray nestedReads_;
    qsizetype nestedBytes_ = 0;
    bool lost_ = false;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The detector's time-out is a QTimer, which needs the application object.
    startQtApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    Session(input).run();
    return 0;
}
