#include "remote/LineDetector.h"

namespace orvanel {

LineDetector::LineDetector(QObject *parent) : QObject(parent)
{
    timeout_.setSingleShot(true);
    timeout_.setInterval(kTimeoutMs);
    connect(&timeout_, &QTimer::timeout, this, [this] {
        discard();
        arm();
    });
}

void LineDetector::setEnabled(bool enabled)
{
    enabled_ = enabled;
    buffer_.clear();
    if (enabled)
        arm();
    else
        timeout_.stop();
}

void LineDetector::feed(const QByteArray &bytes)
{
    if (!enabled_)
        return;
    buffer_.append(bytes);
    if (!delivering_)
        deliverLines();
}

void LineDetector::deliverLines()
{
    delivering_ = true;
    for (qsizetype end = buffer_.indexOf("\r\n"); end >= 0 && enabled_; end = buffer_.indexOf("\r\n")) {
        const QByteArray line = buffer_.left(end + 2);
        buffer_.remove(0, end + 2);
        timeout_.stop();
        emit lineReceived(line);
        if (enabled_)
            arm();
    }
    // A line past the bound can never be delivered whole: drop what came so far, but keep
    // a final CR so that a CR LF split across reads still ends the next line.
    if (buffer_.size() > kMaxLineBytes) {
        const bool endsWithCr = buffer_.endsWith('\r');
        discard();
        if (endsWithCr)
            buffer_.append('\r');
    }
    delivering_ = false;
}

void LineDetector::arm() { timeout_.start(); }

void LineDetector::discard() { buffer_.clear(); }

} // namespace orvanel
