#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace orvanel::test {

// A real pseudo-terminal pair made by socat: whatever is written to one end arrives at
// the other. The two ends are symbolic links in a temporary folder.
class SocatPty {
public:
    SocatPty();
    ~SocatPty();

    bool started() const { return started_; }
    QString programEnd() const { return dir_.filePath(QStringLiteral("program")); }
    QString remoteEnd() const { return dir_.filePath(QStringLiteral("remote")); }
    // Ends socat: both pseudo-terminals vanish.
    void stop();
    // A new pair under the same two names, as an adapter plugged in again.
    void restart();

private:
    void start();

    QTemporaryDir dir_;
    QProcess socat_;
    bool started_ = false;
};

} // namespace orvanel::test
