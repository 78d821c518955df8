#include "plc/SimulatedPlc.h"
#include "remote/RemotePort.h"
#include "run/Run.h"
#include "speech/Announcer.h"
#include "support/LinkWaits.h"
#include "support/RecordingDialogs.h"

#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace orvanel {
namespace {

// The run without a window, on the simulated PLC.
class RunTest : public ::testing::Test {
protected:
    RunTest() { plc.connect(); }

    // The timer's tick: the reads go to the link, whose answer comes later.
    void tick()
    {
        QMetaObject::invokeMethod(run.findChild<QTimer *>(QStringLiteral("monitorTimer")), "timeout");
    }

    QTemporaryDir data;
    SimulatedPlc plc;
    RemotePort port;
    Announcer silent;
    test::RecordingDialogs dialogs;
    orvanel::Run run { plc, port, silent, dialogs, HistoryFolders::in(data.path()) };
};

// The words of a window the head has left are not shown as the new window's: the next cycle
// reads it.
TEST_F(RunTest, ReadsOfAHeadLeftWhileTheLinkReadAreDropped)
{
    plc.setRelay(3, 1);
    tick();
    run.state().setHeadText(QStringLiteral("1000"));
    test::waitForLink(run.link());
    EXPECT_TRUE(run.state().lastChange().relay.isEmpty());
    EXPECT_EQ(run.monitorState().readWords[0], 0);

    plc.setRelay(1003, 1);
    tick();
    test::waitForLink(run.link());
    EXPECT_EQ(run.state().lastChange().relay, "1003");
    EXPECT_EQ(run.state().linkStatus().kind, LinkStatus::Kind::Monitoring);
}

// A cycle asked before CLOSE belongs to the link CLOSE left: its words are not shown and
// the status stays stopped.
TEST_F(RunTest, ACycleAskedBeforeCloseIsDropped)
{
    struct NoView : ConnectionView {
        QString portListText() const override { return {}; }
        std::int32_t selectedModelCode() const override { return -1; }
        void setPortListEnabled(bool) override { }
        void setModelListEnabled(bool) override { }
        void setMonitorTimerEnabled(bool) override { }
        void setLineDetectorEnabled(bool) override { }
    } view;
    plc.setRelay(3, 1);
    tick();
    run.close(view);
    test::waitForLink(run.link());
    EXPECT_EQ(run.state().lastChange().relay, "Edit2");
    EXPECT_EQ(run.state().linkStatus().kind, LinkStatus::Kind::Stopped);
    EXPECT_TRUE(dialogs.nothingShown());
}

} // namespace
} // namespace orvanel
