#pragma once

#include <QByteArray>
#include <QObject>
#include <QTimer>

namespace orvanel {

// Cuts the bytes of the remote link into lines: a line is every byte up to and including
// CR LF (a lone CR or LF stays inside the line). Each line is delivered once, in order,
// however the bytes were split over reads; the detector is off while a line is being
// handled and re-arms right after the handler returns, or, for a line whose reply comes
// later (answerLater), once it is answered.
//
// Bounds, so that no peer can make it grow:
// - A line longer than kMaxLineBytes (CR LF included) is dropped: its bytes are discarded
//   up to and including its CR LF, and it is delivered as an empty line so that the peer
//   still gets one answer for it.
// - Bytes that arrive while a line is being handled wait, up to kInputBufferBytes; bytes
//   past that are lost, as in an overrun of a full input buffer.
// - No complete line within the time-out after an arming discards the bytes collected so
//   far; the detector then arms again and listens on.
class LineDetector : public QObject {
    Q_OBJECT
public:
    static constexpr int kTimeoutMs = 500 * 55;
    static constexpr qsizetype kMaxLineBytes = 4096;
    static constexpr qsizetype kInputBufferBytes = 4096;

    explicit LineDetector(int timeoutMs = kTimeoutMs, QObject *parent = nullptr);

    // Either way the bytes collected so far are dropped; on arms the time-out.
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    void feed(const QByteArray &bytes);
    // Called by the handler of a line whose reply comes later: the line counts as being
    // handled until answered, and what arrives meanwhile waits as it would during the
    // handler, behind the rest of the read that brought the line.
    void answerLater();
    void answered();
    // The bytes kept back now, of an incomplete line and of reads waiting for a handler
    // to return: never more than kMaxLineBytes + kInputBufferBytes.
    qsizetype heldBytes() const { return line_.size() + held_.size(); }

signals:
    void lineReceived(const QByteArray &line);

private:
    void collect(const QByteArray &chunk);
    bool deliver(const QByteArray &line);
    void hold(const QByteArray &bytes);
    void arm();
    void discard();

    QByteArray line_;
    // Past the line bound: skipping to the end of the overlong line.
    bool skipping_ = false;
    bool skippedCr_ = false;
    QByteArray held_;
    QTimer timeout_;
    bool enabled_ = false;
    bool delivering_ = false;
    bool waiting_ = false; // for the answer to a line

    // Counts every switch, so that a delivery notices when its handler switched the detector.
    quint64 generation_ = 0;
};

} // namespace orvanel
