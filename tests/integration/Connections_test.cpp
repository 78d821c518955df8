/*
 * Tests what OPEN and CLOSE do to the two links, the PLC's and the remote unit's serial port, and
 * to the controls that follow them. A fake view supplies the selected port and model and records
 * how its controls are switched, while the port is opened on a real pseudo-terminal. The PLC link
 * answers from its own thread, so each click is followed by a wait before anything is checked.
 * Dialogs are recorded, with port failures and PLC failures in separate lists.
 */
#include "core/Logging.h"
#include "plc/HostLinkPlc.h"
#include "plc/SimulatedPlc.h"
#include "remote/PortMap.h"
#include "remote/RemotePort.h"
#include "run/Connections.h"
#include "run/LinkThread.h"
#include "support/LinkWaits.h"
#include "support/RecordingDialogs.h"
#include "support/SocatPty.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace orvanel {
namespace {

// The enabled flags hold only the latest setting, but the detector's switches are kept as a list
// because their order matters: off before the port is opened, on once it is open. A model code of
// -1 means that no model is picked, and OPEN then leaves the PLC alone.
struct FakeConnectionView : ConnectionView {
    QString portText;
    std::int32_t modelCode = -1;
    bool portListEnabled = true;
    bool modelListEnabled = true;
    bool timerEnabled = false;
    QList<bool> detectorSwitches;

    QString portListText() const override { return portText; }
    std::int32_t selectedModelCode() const override { return modelCode; }
    void setPortListEnabled(bool enabled) override { portListEnabled = enabled; }
    void setModelListEnabled(bool enabled) override { modelListEnabled = enabled; }
    void setMonitorTimerEnabled(bool enabled) override { timerEnabled = enabled; }
    void setLineDetectorEnabled(bool enabled) override { detectorSwitches << enabled; }
};

// COM3 and COM4 are the ends of a real pseudo-terminal pair, COM5 a device that does not
// exist.
PortMap testPorts(const test::SocatPty &pty)
{
    PortMap ports;
    ports.assign(3, pty.programEnd());
    ports.assign(4, pty.remoteEnd());
    ports.assign(5, "/nonexistent/ttyX");
    return ports;
}

// OPEN and CLOSE as clicks give them, the PLC link's answer waited for.
struct Clicks {
    // Held by reference, so one view can be driven through different connections; a test with its
    // own PLC builds a second Clicks.
    Connections &connections;
    LinkThread &link;

    void open(ConnectionView &view)
    {
        connections.open(view);
        test::waitForLink(link);
    }
    void close(ConnectionView &view)
    {
        connections.close(view);
        test::waitForLink(link);
    }
};

class ConnectionsTest : public ::testing::Test {
protected:
    // The order of the members matters: ports is built from pty, link from plc, and connections
    // from nearly all of them. They are destroyed in reverse, so connections goes before the
    // objects it was given.
    test::SocatPty pty;
    PortMap ports = testPorts(pty);
    SimulatedPlc plc;
    LinkThread link { plc };
    RemotePort port;
    test::RecordingDialogs dialogs;
    FakeConnectionView view;
    Connections connections { link, plc.serialDevice(), port, dialogs, ports };
    Clicks control { connections, link };
};

TEST_F(ConnectionsTest, OpenWithoutModelOpensOnlyThePort)
{
    ASSERT_TRUE(pty.started());
    view.portText = "COM3.";
    control.open(view);
    EXPECT_TRUE(port.isOpen());
    EXPECT_FALSE(view.portListEnabled);
    // The detector is switched off before the attempt and on after it succeeded.
    EXPECT_EQ(view.detectorSwitches, (QList<bool> { false, true }));
    EXPECT_FALSE(plc.isActive());
    EXPECT_EQ(plc.peer(), "");
    EXPECT_TRUE(dialogs.nothingShown());
}

// Global because a Qt message handler is a plain function and cannot capture a local list.
QStringList remoteLog;

void keepRemoteLog(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    // The handler sees messages of every category while it is installed; only those of the remote
    // one are kept.
    if (QLatin1StringView(context.category) == lcRemote().categoryName())
        remoteLog << message;
}

// The lines logged to orvanel.remote while the call runs.
template <class Call> QStringList remoteLogOf(Call call)
{
    remoteLog.clear();
    // The info level is switched on just for the call. Afterwards the previous handler is put back
    // and the rules are emptied, so the other tests log as before.
    QLoggingCategory::setFilterRules(QStringLiteral("orvanel.remote.info=true"));
    const QtMessageHandler previous = qInstallMessageHandler(keepRemoteLog);
    call();
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    return remoteLog;
}

TEST_F(ConnectionsTest, PortThatCannotOpenStillLetsThePlcConnect)
{
    view.portText = "COM5.";
    view.modelCode = 0x120D;
    const QStringList log = remoteLogOf([this] { control.open(view); });
    // The port's failure is shown but does not end OPEN: the PLC is still connected, and the timer
    // starts.
    EXPECT_EQ(dialogs.plain, QStringList { "ComPort Open Error" });
    EXPECT_TRUE(
        log.contains(QStringLiteral("COM5 /nonexistent/ttyX を開けません: No such file or directory")))
        << log.join('\n').toStdString();
    EXPECT_FALSE(port.isOpen());
    EXPECT_TRUE(view.portListEnabled);
    // Switched off for the attempt and never on again, as there is no open port to watch.
    EXPECT_EQ(view.detectorSwitches, QList<bool> { false });
    EXPECT_TRUE(plc.isActive());
    EXPECT_EQ(plc.peer(), "USB");
    EXPECT_EQ(plc.modelCode(), 0x120D);
    EXPECT_FALSE(view.modelListEnabled);
    EXPECT_TRUE(view.timerEnabled);
}

TEST_F(ConnectionsTest, NoPortSelectedTriesPortFour)
{
    // The view's port text is empty here. COM4 is the other end of the pseudo-terminal, so the
    // fallback opens without a dialog.
    control.open(view);
    EXPECT_TRUE(port.isOpen());
    EXPECT_TRUE(dialogs.nothingShown());
}

TEST_F(ConnectionsTest, FailingConnectShowsInformationAndKeepsControls)
{
    // COM5 fails too, but its message goes to dialogs.plain, so the information list holds the
    // PLC's error alone.
    view.portText = "COM5.";
    view.modelCode = 0x020D;
    plc.setConnectOutcome(SimulatedPlc::ConnectOutcome::Throws);
    control.open(view);
    EXPECT_EQ(dialogs.information, QStringList { "PlcError\r\nPLC に接続できません" });
    EXPECT_TRUE(view.modelListEnabled);
    EXPECT_FALSE(view.timerEnabled);
}

TEST_F(ConnectionsTest, ConnectThatStaysInactiveLeavesTheTimerOff)
{
    view.portText = "COM5.";
    view.modelCode = 0x020D;
    // Here the connect neither throws nor brings the link up, so no message appears and the
    // controls must follow the link's state instead.
    plc.setConnectOutcome(SimulatedPlc::ConnectOutcome::StaysInactive);
    control.open(view);
    EXPECT_TRUE(dialogs.information.isEmpty());
    EXPECT_TRUE(view.modelListEnabled);
    EXPECT_FALSE(view.timerEnabled);
}

TEST_F(ConnectionsTest, OpenAgainOnAnOpenPortRearmsTheDetector)
{
    ASSERT_TRUE(pty.started());
    view.portText = "COM3.";
    control.open(view);
    control.open(view);
    EXPECT_TRUE(port.isOpen());
    EXPECT_EQ(view.detectorSwitches, (QList<bool> { false, true, false, true }));
}

// An open port is not reopened: here it could not be, as its device name has gone.
TEST_F(ConnectionsTest, OpenAgainKeepsAnOpenPortOpenAsItIs)
{
    ASSERT_TRUE(pty.started());
    view.portText = "COM3.";
    control.open(view);
    // The open port keeps its descriptor after the name is removed. Closing and reopening it would
    // fail and show a dialog.
    ASSERT_TRUE(QFile::remove(pty.programEnd()));
    control.open(view);
    EXPECT_TRUE(dialogs.nothingShown());
    EXPECT_TRUE(port.isOpen());
    EXPECT_FALSE(view.portListEnabled);
    EXPECT_EQ(view.detectorSwitches, (QList<bool> { false, true, false, true }));
    control.close(view);
    EXPECT_FALSE(port.isOpen());
    EXPECT_TRUE(view.portListEnabled);
}

TEST_F(ConnectionsTest, ThePortListIsNeverLeftDisabledWhileThePortIsClosed)
{
    // Disabled by hand, as if left over from an earlier port; OPEN has to enable the list again
    // even though the port fails. The second half asks the same of CLOSE with no port open.
    view.portListEnabled = false;
    view.portText = "COM5.";
    control.open(view);
    EXPECT_EQ(dialogs.plain, QStringList { "ComPort Open Error" });
    EXPECT_TRUE(view.portListEnabled);
    view.portListEnabled = false;
    control.close(view);
    EXPECT_TRUE(view.portListEnabled);
}

TEST_F(ConnectionsTest, CloseWithOnlyThePlcUpLeavesTheTimerTicking)
{
    view.portText = "COM5.";
    view.modelCode = 0x020D;
    // The port fails on COM5, so the PLC is the only link that CLOSE finds up.
    control.open(view);
    control.close(view);
    EXPECT_FALSE(plc.isActive());
    EXPECT_TRUE(view.modelListEnabled);
    EXPECT_TRUE(view.timerEnabled) << "CLOSE does not stop the monitor timer";
}

TEST_F(ConnectionsTest, CloseWithOnlyThePortUpClosesIt)
{
    ASSERT_TRUE(pty.started());
    view.portText = "COM3.";
    control.open(view);
    // Set by hand so that a CLOSE that enabled the list would show. No model was picked, so the
    // PLC link was never active.
    view.modelListEnabled = false;
    control.close(view);
    EXPECT_FALSE(port.isOpen());
    EXPECT_TRUE(view.portListEnabled);
    EXPECT_FALSE(view.modelListEnabled) << "the model list is not touched without an active link";
}

// A PLC on a serial line and the remote unit on the same device, here named once through a
// link and once by the device itself: OPEN opens neither and names the device.
TEST_F(ConnectionsTest, BothLinksOnOneDeviceAreRefusedNamingIt)
{
    ASSERT_TRUE(pty.started());
    SerialLine line;
    line.device = pty.programEnd();
    HostLinkPlc serialPlc(line);
    LinkThread serialLink(serialPlc);
    // The resolved path behind the pseudo-terminal's link name. The two names differ as text, so
    // comparing them unresolved would not show that they are one device.
    const QString device = QFileInfo(pty.programEnd()).canonicalFilePath();
    ports.assign(6, device);
    Connections sharedConnections(serialLink, serialPlc.serialDevice(), port, dialogs, ports);
    Clicks shared { sharedConnections, serialLink };
    view.portText = "COM6.";
    view.modelCode = 0x020D;
    shared.open(view);
    EXPECT_FALSE(port.isOpen());
    EXPECT_FALSE(serialPlc.isActive());
    // Refused before the port was tried: not even the switch-off that comes before an attempt took
    // place.
    EXPECT_TRUE(view.detectorSwitches.isEmpty());
    ASSERT_EQ(dialogs.information.size(), 1);
    EXPECT_THAT(dialogs.information[0].toStdString(),
        ::testing::HasSubstr(QStringLiteral(
            "PlcError\r\nPLC のデバイス %1 とリモートユニットのポート COM6 (%2) は同じデバイスです")
                                 .arg(pty.programEnd(), device)
                                 .toStdString()));

    view.modelCode = -1; // without a model only the port opens: nothing to share
    shared.open(view);
    EXPECT_TRUE(port.isOpen());
}

TEST_F(ConnectionsTest, VanishedPeerClosesThePortOnce)
{
    ASSERT_TRUE(pty.started());
    view.portText = "COM3.";
    control.open(view);
    int closures = 0;
    // Counts the signal, since isOpen() alone could not tell one report of the failure from
    // several.
    QObject::connect(&port, &RemotePort::closedByFailure, [&] { ++closures; });
    pty.stop();
    const QDeadlineTimer deadline(5000);
    // The loss of the peer is noticed through the event loop, so events are run until the port
    // closes, for at most 5 s.
    while (port.isOpen() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(closures, 1);
}

} // namespace
} // namespace orvanel
