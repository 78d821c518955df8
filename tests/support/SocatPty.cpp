/*
 * Keeps a socat process that joins two pseudo-terminals, each reached through a fixed link name. A
 * failed start does not throw: started_ stays false.
 */
#include "support/SocatPty.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace orvanel::test {

SocatPty::SocatPty()
{
    start();
}

void SocatPty::start()
{
    started_ = false;
    // Links left by an earlier socat would otherwise stand in the way of the new ones.
    QFile::remove(programEnd());
    QFile::remove(remoteEnd());
    socat_.setProgram(QStringLiteral("socat"));
    socat_.setArguments({ QStringLiteral("pty,raw,echo=0,link=%1").arg(programEnd()),
        QStringLiteral("pty,raw,echo=0,link=%1").arg(remoteEnd()) });
    socat_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    socat_.start();
    if (!socat_.waitForStarted(5000))
        return;
    const QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired()) {
        // socat makes the links some time after it starts, and exists() follows them, so both must
        // lead to a device.
        if (QFileInfo::exists(programEnd()) && QFileInfo::exists(remoteEnd())) {
            started_ = true;
            return;
        }
        QThread::msleep(10);
    }
}

SocatPty::~SocatPty()
{
    stop();
}

void SocatPty::restart()
{
    stop();
    start();
}

void SocatPty::stop()
{
    if (socat_.state() == QProcess::NotRunning)
        return;
    socat_.terminate();
    if (!socat_.waitForFinished(3000)) {
        socat_.kill();
        socat_.waitForFinished(3000);
    }
}

} // namespace orvanel::test
