// The window while the PLC link hangs: OPEN to a PLC whose connect never completes (a
// listening socket whose backlog is full, as behind a pulled cable), the remote unit on a
// real pseudo-terminal.
#include "core/IniFile.h"
#include "plc/PlcLink.h"
#include "support/HangingListener.h"
#include "support/PlcSimulatorProcess.h"
#include "support/RecordingDialogs.h"
#include "support/SocatPty.h"
#include "support/TempFiles.h"
#include "support/TestWindow.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace orvanel {
namespace {

class LinkHangs : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(line.started());
        test::writeBytes(settingsPath,
            QStringLiteral("[PLC]\nLink=hostlink\nHost=%1\nPort=%2\n[Ports]\nCOM1=%3\n")
                .arg(test::PlcSimulatorProcess::kHost)
                .arg(hanging.port())
                .arg(line.programEnd())
                .toUtf8());
        plc = createPlcAccess(IniFile(settingsPath));
        form = std::make_unique<test::TestWindow>(*plc, dialogs, settingsPath);
        form->ui.portList->setCurrentIndex(0);
        form->ui.modelList->setCurrentIndex(0);
        form->dontWaitForTheLink();
        form->ui.openButton->click();
        remote = ::open(QFile::encodeName(line.remoteEnd()).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(remote, 0);
    }
    void TearDown() override
    {
        if (remote >= 0)
            ::close(remote);
    }

    // The reply to a line, as the remote unit reads it; what came within the time.
    QByteArray exchange(const QByteArray &line)
    {
        EXPECT_EQ(::write(remote, line.constData(), std::size_t(line.size())), line.size());
        QByteArray reply;
        char buffer[64];
        const QDeadlineTimer deadline(10000);
        while (!reply.endsWith("\r\n") && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            for (ssize_t got; (got = ::read(remote, buffer, sizeof buffer)) > 0;)
                reply.append(buffer, got);
        }
        return reply;
    }

    bool linkSettlesWithin(int ms) const
    {
        const QDeadlineTimer deadline(ms);
        while (form->run().linkBusy() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return !form->run().linkBusy();
    }

    test::HangingListener hanging;
    test::SocatPty line;
    QTemporaryDir folder;
    QString settingsPath = folder.filePath(QStringLiteral("orvanel.ini"));
    test::RecordingDialogs dialogs;
    std::unique_ptr<PlcAccess> plc;
    std::unique_ptr<test::TestWindow> form;
    int remote = -1;
};

// The connect waits up to 3 s; the remote unit is answered meanwhile.
TEST_F(LinkHangs, TheRemoteUnitsCpuIsAnsweredWhileTheConnectHangs)
{
    ASSERT_TRUE(form->run().linkBusy());
    EXPECT_EQ(exchange("CPU\r\n"), "KV-7000\r\n");
    EXPECT_TRUE(form->run().linkBusy()) << "the connect still hangs";
    EXPECT_FALSE(plc->isActive());
}

// An interrupted connect says nothing; one that ran out of time would show its box.
TEST_F(LinkHangs, CloseEndsAHangingConnectAtOnce)
{
    ASSERT_TRUE(form->run().linkBusy());
    form->ui.closeButton->click();
    EXPECT_TRUE(linkSettlesWithin(10000));
    EXPECT_TRUE(dialogs.information.isEmpty()) << dialogs.information.join(u'\n').toStdString();
    EXPECT_FALSE(plc->isActive());
    EXPECT_TRUE(form->ui.modelList->isEnabled());
    EXPECT_EQ(form->linkStatus().kind, LinkStatus::Kind::Stopped);
}

} // namespace
} // namespace orvanel
