#include "support/RunOnSimulatedPlc.h"

#include <QTest>
#include <gtest/gtest.h>

namespace orvanel {
namespace {

// The run without a window, on the simulated PLC.
class RunTest : public test::RunOnSimulatedPlc { };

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

// OPEN's view with a model chosen, or none.
struct ModelView : ConnectionView {
    QString portListText() const override { return {}; }
    std::int32_t selectedModelCode() const override { return model; }
    void setPortListEnabled(bool) override { }
    void setModelListEnabled(bool) override { }
    void setMonitorTimerEnabled(bool) override { }
    void setLineDetectorEnabled(bool) override { }
    std::int32_t model = -1;
};

// A cycle asked before CLOSE belongs to the link CLOSE left: its words are not shown and
// the status stays stopped.
TEST_F(RunTest, ACycleAskedBeforeCloseIsDropped)
{
    ModelView view;
    plc.setRelay(3, 1);
    tick();
    run.close(view);
    test::waitForLink(run.link());
    EXPECT_EQ(run.state().lastChange().relay, kDisplaysStartingText);
    EXPECT_EQ(run.state().linkStatus().kind, LinkStatus::Kind::Stopped);
    EXPECT_TRUE(dialogs.nothingShown());
}

// The chosen model's last relay bounds the listed devices, and choosing another lists them
// again by itself.
TEST_F(RunTest, TheChosenModelBoundsTheListedRelays)
{
    CommentTable &table = run.commentTable();
    table.setRowCount(3); // the list's rows below the heading row
    table.setCell(0, 1, QStringLiteral("0500"));
    table.setCell(1, 1, QStringLiteral("搬送モーター"));
    table.setCell(0, 2, QStringLiteral("99900")); // past a KV Nano's R59915
    table.setCell(1, 2, QStringLiteral("非常停止"));
    run.state().setPlcModel(QStringLiteral("KV Nano [KV-N*]"), 0x0208);
    // The pause after the edits ends with the list handed on.
    const auto *pause = run.findChild<QTimer *>(QStringLiteral("ioListTimer"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pause->isActive(); }, 5000));
    EXPECT_EQ(run.listedRelays(), (std::vector<RelayNumber> { 500 }));

    run.state().setPlcModel({}, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return run.listedRelays().size() == 2; }, 5000));
}

// With reconnecting on, a connect of OPEN that fails is tried again; CLOSE ends the tries,
// also when the failure is answered after it.
TEST_F(RunTest, WithReconnectCloseEndsTheTriesOfAnOpenThatFailed)
{
    const auto *retry = run.findChild<QTimer *>(QStringLiteral("retryLinkTimer"));
    run.setReconnect(true);
    plc.disconnect();
    plc.setConnectOutcome(SimulatedPlc::ConnectOutcome::Throws);
    ModelView view;
    view.model = 0x020D;
    run.open(view);
    test::waitForLink(run.link());
    EXPECT_EQ(run.state().linkStatus().kind, LinkStatus::Kind::Reconnecting);
    EXPECT_TRUE(retry->isActive());
    EXPECT_EQ(dialogs.notices, QStringList { "PlcError\r\nPLC に接続できません" });
    EXPECT_TRUE(dialogs.information.isEmpty());

    run.close(view);
    test::waitForLink(run.link());
    EXPECT_EQ(run.state().linkStatus().kind, LinkStatus::Kind::Stopped);
    EXPECT_FALSE(retry->isActive());

    run.open(view);
    run.close(view); // before the failed connect is answered
    test::waitForLink(run.link());
    EXPECT_EQ(run.state().linkStatus().kind, LinkStatus::Kind::Stopped);
    EXPECT_FALSE(retry->isActive());
    EXPECT_EQ(dialogs.notices.size(), 1);
    EXPECT_TRUE(dialogs.information.isEmpty());
}

} // namespace
} // namespace orvanel
