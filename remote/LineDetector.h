#pragma once

#include <QByteArray>
#include <QObject>
#include <QTimer>

namespace orvanel {

// Cuts the bytes of the remote link into lines: a line is every byte up to and including
// CR LF (a lone CR or LF stays inside the line). While armed it collects bytes; each
// complete line is delivered with the detector off, and it re-arms right after the
// handler returns. A time-out 27.5 s after an arming, or a line longer than kMaxLineBytes,
// discards the bytes collected so far; the detector then listens on.
class LineDetector : public QObject {
    Q_OBJECT
public:
    static constexpr int kTimeoutMs = 500 * 55;
    static constexpr qsizetype kMaxLineBytes = 4096;

    explicit LineDetector(QObject *parent = nullptr);

    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    void feed(const QByteArray &bytes);

signals:
    void lineReceived(const QByteArray &line);

private:
    void deliverLines();
    void arm();
    void discard();

    QByteArray buffer_;
    QTimer timeout_;
    bool enabled_ = false;
    bool delivering_ = false;
};

} // namespace orvanel
