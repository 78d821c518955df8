/*
 * Cuts a peer's byte stream into requests at each CR and answers them with the timing of a PLC.
 * receive() only works out the replies and queues them by due time; the stream is written later,
 * from pump() on the timer. There a reply goes out whole, or byte by byte when a byte time is
 * given. A changed delay or scan time counts from the next request on, as queued replies keep
 * their due time.
 */
#include "plcsim/HostLinkSession.h"

#include "plc/HostLinkProtocol.h"
#include "plcsim/HostLinkResponder.h"

#include <QIODevice>
#include <algorithm>

namespace orvanel {

namespace {

constexpr std::string_view kNotUnderstood = "E1\r\n";

QString shown(std::string_view bytes)
{
    return QString::fromStdString(hostlink::spelledOut(bytes));
}

} // namespace

HostLinkSession::HostLinkSession(QIODevice &stream, HostLinkResponder &responder, ServingOptions &options,
    Print print, Start start, std::chrono::nanoseconds byteTime)
    : stream_(stream)
    , responder_(responder)
    , options_(options)
    , print_(std::move(print))
    , start_(start)
    , started_(start == Start::Implied)
    , byteTime_(byteTime)
    , firstScan_(Clock::now())
{
    pumpTimer_.setSingleShot(true);
    pumpTimer_.setTimerType(Qt::PreciseTimer);
    connect(&pumpTimer_, &QTimer::timeout, this, &HostLinkSession::pump);
}

bool HostLinkSession::receive()
{
    const Clock::time_point now = Clock::now();
    pending_ += stream_.readAll();
    qsizetype end;
    while ((end = pending_.indexOf('\r')) >= 0) {
        // With 1 ms a byte, two 5-byte requests (CR counted) read together at 0 ms arrive at 5 and
        // 10 ms.
        const QByteArray request = pending_.left(end);
        pending_.remove(0, end + 1);
        // On a serial line the request's bytes arrive one after the other.
        requestLineFree_ = std::max(now, requestLineFree_) + byteTime_ * (end + 1);
        // The LF of a CR LF pair stays in the buffer and so leads the next request.
        const qsizetype skipped = request.startsWith('\n') ? 1 : 0;
        answer(std::string_view(
                   request.constData() + skipped, static_cast<std::size_t>(request.size() - skipped)),
            requestLineFree_);
    }
    if (pending_.size() <= static_cast<qsizetype>(hostlink::kMaxRequestBytes))
        return true;
    pending_.clear();
    return false;
}

void HostLinkSession::answer(std::string_view request, Clock::time_point arrived)
{
    if (options_.trace)
        print_(QStringLiteral("recv %1").arg(shown(request)));
    if (options_.silent)
        return;
    // The request takes effect now and only its answer waits: a read gives this moment's value.
    const std::string reply = replyTo(request);
    const Clock::time_point due = endOfScan(arrived) + options_.replyDelay;
    queue(due, reply, QStringLiteral("sent"));
    if (options_.strayLineDelay)
        queue(due + *options_.strayLineDelay, reply, QStringLiteral("sent stray"));
}

std::string HostLinkSession::replyTo(std::string_view request)
{
    // A preset line bypasses the session check and the responder: a write answered so changes
    // nothing, and a "CR" answered so begins no session.
    if (options_.nextReply) {
        std::string reply = *options_.nextReply + "\r\n";
        options_.nextReply.reset();
        return reply;
    }
    if ((!started_ && !startsCommunication(request))
        || (!options_.consecutiveReads && request.starts_with("RDS ")))
        return std::string(kNotUnderstood);
    // A request that gets here finds the session begun or begins it; "CQ" ends it, yet still gets
    // its reply.
    started_ = start_ == Start::Implied || request != "CQ";
    return responder_.reply(request);
}

// Scans follow each other without a pause from the session's start.
HostLinkSession::Clock::time_point HostLinkSession::endOfScan(Clock::time_point moment) const
{
    const auto scan = std::chrono::duration_cast<Clock::duration>(options_.scanTime);
    if (scan.count() == 0)
        return moment;
    const Clock::duration sinceFirst = moment - firstScan_;
    // Rounds up to a scan's end: with 10 ms scans, 23 ms becomes 30, while exactly 20 stays 20
    // because one tick is taken off.
    return firstScan_ + scan * ((sinceFirst + scan - Clock::duration(1)) / scan);
}

// The replies keep the order they are due in, whatever the timer's precision.
void HostLinkSession::queue(Clock::time_point due, const std::string &bytes, const QString &traceWord)
{
    // upper_bound places a reply behind those due at the same moment, so equal times keep their
    // order.
    const auto place = std::upper_bound(outbox_.begin(), outbox_.end(), due,
        [](Clock::time_point moment, const Outgoing &waiting) { return moment < waiting.due; });
    outbox_.insert(place, { due, bytes, traceWord });
    pumpTimer_.start(0);
}

// Sends a reply that is due, then sleeps until the next reply or byte is. Replies due
// together go out an event-loop turn apart, as separate writes, like a late copy would.
void HostLinkSession::pump()
{
    const Clock::time_point now = Clock::now();
    if (!outbox_.empty() && outbox_.front().due <= now) {
        putOnWire(outbox_.front(), now);
        outbox_.pop_front();
    }
    writePacedBytes(now);
    std::optional<Clock::time_point> next;
    if (!outbox_.empty())
        next = outbox_.front().due;
    if (!onWire_.empty())
        next = std::min(next.value_or(nextByteDone_), nextByteDone_);
    if (!next) {
        pumpTimer_.stop();
        return;
    }
    pumpTimer_.start(
        std::max(std::chrono::ceil<std::chrono::milliseconds>(*next - now), std::chrono::milliseconds(0)));
}

void HostLinkSession::putOnWire(const Outgoing &reply, Clock::time_point now)
{
    if (!stream_.isOpen())
        return;
    if (options_.trace)
        print_(QStringLiteral("%1 %2").arg(
            reply.traceWord, shown(std::string_view(reply.bytes).substr(0, reply.bytes.size() - 2))));
    if (byteTime_.count() == 0) {
        stream_.write(reply.bytes.data(), static_cast<qint64>(reply.bytes.size()));
        return;
    }
    // nextByteDone_ less one byte time is when the last byte had gone. With 1 ms a byte and that
    // at 10 ms, a reply due at 4 has its first byte done at 11, one due at 20 at 21.
    if (onWire_.empty())
        nextByteDone_ = std::max(nextByteDone_ - byteTime_, reply.due) + byteTime_;
    onWire_ += reply.bytes;
    writePacedBytes(now);
}

// Each byte reaches the peer once its whole frame has gone over the line.
void HostLinkSession::writePacedBytes(Clock::time_point now)
{
    if (onWire_.empty() || now < nextByteDone_)
        return;
    // Catches up after a late timer: with 1 ms a byte, the next done at 10 and now 12.5, 1 + 2 = 3
    // bytes go.
    const auto count = std::min<std::size_t>(
        onWire_.size(), static_cast<std::size_t>(1 + (now - nextByteDone_) / byteTime_));
    if (stream_.isOpen())
        stream_.write(onWire_.data(), static_cast<qint64>(count));
    // Erased even when the stream is closed, so that pump() runs out of work.
    onWire_.erase(0, count);
    nextByteDone_ += byteTime_ * static_cast<std::int64_t>(count);
}

} // namespace orvanel
