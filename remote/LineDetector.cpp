/*
 * Collects incoming bytes into line_ until a CR LF completes them, then emits the line. feed()
 * drives this: collect() cuts the chunk and deliver() calls the handler, while bytes that arrive
 * before the line is dealt with go to held_. These are taken up by the running feed() or, after
 * answerLater(), by answered().
 */
#include "remote/LineDetector.h"

#include "core/Logging.h"

#include <utility>

namespace orvanel {

namespace {

// The index just past the first CR LF at or after from; afterCr tells whether the byte
// before from was a CR. -1 when the bytes hold no line end.
qsizetype lineEnd(const QByteArray &bytes, qsizetype from, bool afterCr)
{
    // A CR LF split over two reads: after "AB\r", the chunk "\nCD" ends the line at index 1, which
    // the search below would miss.
    if (afterCr && from < bytes.size() && bytes[from] == '\n')
        return from + 1;
    const qsizetype crlf = bytes.indexOf("\r\n", from);
    return crlf < 0 ? -1 : crlf + 2;
}

} // namespace

LineDetector::LineDetector(int timeoutMs, QObject *parent)
    : QObject(parent)
{
    timeout_.setSingleShot(true);
    timeout_.setInterval(timeoutMs);
    connect(&timeout_, &QTimer::timeout, this, [this] {
        if (!line_.isEmpty() || skipping_)
            qCInfo(lcRemote) << "no line end within the time-out: dropped" << line_.size() << "bytes";
        discard();
        arm();
    });
}

void LineDetector::setEnabled(bool enabled)
{
    // Counted even when the state stays the same, so that deliver() notices a handler that
    // switched the detector off and on again.
    ++generation_;
    enabled_ = enabled;
    waiting_ = false;
    discard();
    held_.clear();
    if (enabled)
        arm();
    else
        timeout_.stop();
}

void LineDetector::feed(const QByteArray &bytes)
{
    if (!enabled_)
        return;
    if (delivering_ || waiting_) {
        hold(bytes);
        return;
    }
    delivering_ = true;
    QByteArray chunk = bytes;
    while (!chunk.isEmpty() && enabled_ && !waiting_) {
        collect(chunk);
        // While an answer is awaited, held_ stays put for answered() to feed.
        if (!waiting_)
            chunk = std::exchange(held_, {});
    }
    delivering_ = false;
}

void LineDetector::answerLater()
{
    waiting_ = true;
}

void LineDetector::answered()
{
    if (!waiting_)
        return;
    waiting_ = false;
    arm();
    if (!held_.isEmpty() && !delivering_)
        feed(std::exchange(held_, {}));
}

void LineDetector::collect(const QByteArray &chunk)
{
    qsizetype pos = 0;
    while (pos < chunk.size()) {
        const bool afterCr = skipping_ ? skippedCr_ : line_.endsWith('\r');
        const qsizetype end = lineEnd(chunk, pos, afterCr);
        if (end < 0) {
            const qsizetype rest = chunk.size() - pos;
            // 4095 bytes ending in CR can still become a line of 4096, but 4096 bytes without an
            // end cannot.
            if (!skipping_ && line_.size() + rest < kMaxLineBytes) {
                line_.append(chunk.constData() + pos, rest);
                return;
            }
            // No line of this length can be delivered: skip to its end.
            if (!skipping_)
                qCInfo(lcRemote) << "line longer than" << kMaxLineBytes << "bytes: dropped up to its end";
            line_.clear();
            skipping_ = true;
            skippedCr_ = chunk.endsWith('\r');
            return;
        }
        QByteArray line;
        if (!skipping_ && line_.size() + (end - pos) <= kMaxLineBytes)
            line = std::exchange(line_, {}).append(chunk.constData() + pos, end - pos);
        discard();
        pos = end;
        if (!deliver(line)) {
            // The rest of this chunk came before anything held during the handler, so it goes in
            // front.
            if (waiting_)
                held_.prepend(chunk.sliced(pos));
            return;
        }
    }
}

// False when the handler switched the detector off or on: the rest of the bytes in hand
// then belong to no line.
bool LineDetector::deliver(const QByteArray &line)
{
    const quint64 generation = generation_;
    // Stopped so that a slow handler cannot run into the time-out.
    timeout_.stop();
    emit lineReceived(line);
    if (generation != generation_ || waiting_)
        return false;
    arm();
    return true;
}

void LineDetector::hold(const QByteArray &bytes)
{
    // Keeps the earliest bytes: with 4000 held, a read of 200 leaves 96 and loses 104.
    const qsizetype room = kInputBufferBytes - held_.size();
    if (bytes.size() > room)
        qCInfo(lcRemote) << "input buffer full while a line is handled:" << bytes.size() - room
                         << "bytes lost";
    held_.append(bytes.left(room));
}

void LineDetector::arm()
{
    // Runs from the arming, not from the last byte, so a slow trickle does not extend it.
    timeout_.start();
}

void LineDetector::discard()
{
    line_.clear();
    skipping_ = false;
    skippedCr_ = false;
}

} // namespace orvanel
