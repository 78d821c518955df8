#include "core/IniFile.h"
#include "plc/PlcLink.h"
#include "support/PlcSimulatorProcess.h"
#include "support/RecordingDialogs.h"
#include "support/TempFiles.h"
#include "support/TestWindow.h"
#include "ui/MonitorGrid.h"

#include <QComboBox>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace orvanel {
namespace {

using test::PlcSimulatorProcess;
using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::Ge;
using ::testing::HasSubstr;
using ::testing::Le;
using ::testing::SizeIs;

constexpr int kNoCycles = -1;

// The window monitoring orvanel-plcsim over the host link, as a user sets it up: the
// settings file chooses the link, a model is picked, OPEN is pressed.
class HostLinkMonitorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        test::writeBytes(settingsPath,
            QStringLiteral("[PLC]\nLink=hostlink\nHost=%1\nPort=%2\n[Ports]\nCOM1=%3/no-such-port\n")
                .arg(PlcSimulatorProcess::kHost)
                .arg(simulator.port())
                .arg(folder.path())
                .toUtf8());
        plc = createPlcAccess(IniFile(settingsPath));
        form = std::make_unique<test::TestWindow>(*plc, dialogs, settingsPath);
        form->ui.modelList->setCurrentIndex(0);
        form->ui.openButton->click();
        ASSERT_TRUE(plc->isActive());
        runCycles(1);
    }

    // Runs the event loop a moment and counts the monitor cycles by the heartbeat mark.
    void runEvents()
    {
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
        if (form->ui.heartbeatMark->text() != heartbeat) {
            heartbeat = form->ui.heartbeatMark->text();
            ++cycles;
        }
    }

    void runEventsFor(int ms)
    {
        const QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired())
            runEvents();
    }

    void runCycles(int count)
    {
        const QDeadlineTimer deadline(10000);
        const int target = cycles + count;
        while (cycles < target && !deadline.hasExpired())
            runEvents();
        ASSERT_EQ(cycles, target);
    }

    // How many monitor cycles it took until done() held, or kNoCycles when it did not hold
    // within maxCycles.
    int cyclesUntil(const std::function<bool()> &done, int maxCycles)
    {
        const QDeadlineTimer deadline(10000);
        const int start = cycles;
        while (!done() && cycles - start <= maxCycles && !deadline.hasExpired())
            runEvents();
        return done() ? cycles - start : kNoCycles;
    }

    bool lastChangeIs(const QString &relay, const QString &edge) const
    {
        return form->ui.lastRelayEdit->text() == relay && form->ui.lastEdgeEdit->text() == edge;
    }

    QString cell(int column, int row) const { return form->ui.monitorGrid->cell(column, row); }

    QTemporaryDir folder;
    QString settingsPath = folder.filePath(QStringLiteral("orvanel.ini"));
    PlcSimulatorProcess simulator;
    test::RecordingDialogs dialogs;
    std::unique_ptr<PlcAccess> plc;
    std::unique_ptr<test::TestWindow> form;
    QString heartbeat;
    int cycles = 0;
};

TEST_F(HostLinkMonitorTest, RelaysSetInTheSimulatorShowWithinTwoCycles)
{
    simulator.command("set 3 1");
    simulator.command("set 915 1");
    EXPECT_LE(cyclesUntil([&] { return lastChangeIs("0915", "ON"); }, 2), 1);
    EXPECT_LE(cyclesUntil([&] { return cell(4, 1) == "0003" && cell(16, 10) == "0915"; }, 2), 1);

    simulator.command("set 915 0");
    EXPECT_LE(cyclesUntil([&] { return lastChangeIs("0915", "OFF"); }, 2), 1);
    EXPECT_LE(cyclesUntil([&] { return cell(16, 10).isEmpty(); }, 2), 1);
    EXPECT_EQ(cell(4, 1), "0003");
    EXPECT_TRUE(dialogs.information.isEmpty());
}

TEST_F(HostLinkMonitorTest, AVanishedPlcGivesOneMessageAndOpenConnectsAgain)
{
    simulator.kill();
    EXPECT_NE(cyclesUntil([&] { return !dialogs.information.isEmpty(); }, 2), kNoCycles);
    runEventsFor(1000); // four timer intervals
    ASSERT_THAT(dialogs.information, SizeIs(1));
    EXPECT_THAT(dialogs.information[0].toStdString(), HasSubstr("PlcError\r\nPLC 127.0.0.1:"));
    EXPECT_FALSE(plc->isActive());
    EXPECT_FALSE(form->ui.monitorTimer->isActive());

    simulator.restart();
    simulator.command("set 107 1");
    form->ui.openButton->click();
    EXPECT_TRUE(plc->isActive());
    EXPECT_LE(cyclesUntil([&] { return lastChangeIs("0107", "ON"); }, 2), 1);
    EXPECT_THAT(dialogs.information, SizeIs(1));
}

// With reconnecting on, a PLC switched off and on again: one box that does not wait, a try
// every 2 s meanwhile, and once the PLC is back monitoring goes on within 3 s with no click,
// the box closed and the gap in the record.
TEST_F(HostLinkMonitorTest, WithReconnectAReturningPlcIsMonitoredAgainWithNoClick)
{
    form->setReconnect(true);
    simulator.kill();
    EXPECT_NE(cyclesUntil([&] { return !dialogs.notices.isEmpty(); }, 2), kNoCycles);
    runEventsFor(2500); // a try that found no PLC
    EXPECT_THAT(dialogs.notices, SizeIs(1));
    EXPECT_THAT(dialogs.notices[0].toStdString(), HasSubstr("PlcError\r\nPLC 127.0.0.1:"));
    EXPECT_TRUE(dialogs.noticeOpen);
    EXPECT_EQ(form->linkStatus().kind, LinkStatus::Kind::Reconnecting);

    simulator.restart();
    simulator.command("set 107 1");
    QElapsedTimer sinceReturn;
    sinceReturn.start();
    const QDeadlineTimer deadline(10000);
    while (!lastChangeIs("0107", "ON") && !deadline.hasExpired())
        runEvents();
    EXPECT_LE(sinceReturn.elapsed(), 3000);
    EXPECT_TRUE(lastChangeIs("0107", "ON"));
    EXPECT_FALSE(dialogs.noticeOpen) << "the box closed by itself";
    EXPECT_THAT(dialogs.notices, SizeIs(1));
    EXPECT_TRUE(dialogs.information.isEmpty());
    EXPECT_EQ(form->windowTitle(), "Orvanel Ver. 2019.03.13");
    runCycles(2); // and the cycles go on

    QStringList gap;
    const HistoryRecord &record = form->history().record();
    for (std::size_t k = 0; k < record.size(); ++k)
        if (isLinkNote(record.entry(k).change))
            gap << changeText(record.entry(k).change) + u' ' + record.entry(k).comment;
    ASSERT_THAT(gap, SizeIs(2));
    EXPECT_THAT(gap[0].toStdString(), HasSubstr("通信断 PLC 127.0.0.1:"));
    EXPECT_EQ(gap[1], QStringLiteral("復帰 "));
}

// With reconnecting on, a PLC still off when OPEN is pressed (the machine switched on
// later): one box that does not wait, and once the PLC is up monitoring begins with no
// click, as OPEN would have begun it.
TEST_F(HostLinkMonitorTest, WithReconnectAPlcStillOffAtOpenIsMonitoredOnceItComesUp)
{
    form->ui.closeButton->click();
    simulator.kill();
    form->setReconnect(true);
    form->ui.openButton->click();
    runEventsFor(2500); // a try that found no PLC
    EXPECT_THAT(dialogs.notices, SizeIs(1));
    EXPECT_TRUE(dialogs.noticeOpen);
    EXPECT_TRUE(dialogs.information.isEmpty());
    EXPECT_EQ(form->linkStatus().kind, LinkStatus::Kind::Reconnecting);

    simulator.restart();
    simulator.command("set 107 1");
    const QDeadlineTimer deadline(10000);
    while (!lastChangeIs("0107", "ON") && !deadline.hasExpired())
        runEvents();
    EXPECT_TRUE(lastChangeIs("0107", "ON"));
    EXPECT_FALSE(dialogs.noticeOpen) << "the box closed by itself";
    EXPECT_TRUE(dialogs.information.isEmpty());
    EXPECT_FALSE(form->ui.modelList->isEnabled());
    EXPECT_EQ(form->linkStatus().kind, LinkStatus::Kind::Monitoring);
    runCycles(2);
}

TEST_F(HostLinkMonitorTest, TheWindowIsReadInOneRequestACycle)
{
    simulator.received();
    runCycles(3);
    EXPECT_THAT(simulator.received(), ElementsAre("RDS R0000.H 10", "RDS R0000.H 10", "RDS R0000.H 10"));
}

struct FaultyReplyCase {
    const char *reply;
    const char *fault;
};

// Whatever is wrong with the window's reply, the cycle fails as a failing read does and
// stores none of its words; OPEN starts again.
TEST_F(HostLinkMonitorTest, AFaultyReplyFailsTheCycleAndStoresNoneOfTheWords)
{
    simulator.command("word 0 0x00FF");
    runCycles(1);
    const MonitorState before = form->monitorState();
    ASSERT_EQ(before.readWords[0], 0x00FF);
    simulator.command("word 0 0x0F0F");
    simulator.command("word 900 0x0001");
    for (const FaultyReplyCase &c :
        { FaultyReplyCase { "0F0F 0000 0000", "10 ワードを求めて 3 ワードが返りました" },
            FaultyReplyCase { "0F0F 0000 0000 0000 0000 0000 0000 0000 0000 0001 0000",
                "10 ワードを求めて 11 ワードが返りました" },
            FaultyReplyCase {
                "0F0F 0000 0000 0000 0000 0000 0000 0000 0000 000X", "\"000X\" は 16 進数 4 桁" },
            FaultyReplyCase { "E0", "を拒否しました: E0 デバイス番号が範囲外です" } }) {
        dialogs.information.clear();
        form->ui.openButton->click();
        simulator.command(QStringLiteral("answer %1").arg(QLatin1String(c.reply)));
        EXPECT_NE(cyclesUntil([&] { return !dialogs.information.isEmpty(); }, 1), kNoCycles) << c.reply;
        ASSERT_THAT(dialogs.information, SizeIs(1)) << c.reply;
        EXPECT_THAT(
            dialogs.information[0].toStdString(), AllOf(HasSubstr("\"RDS R0000.H 10\""), HasSubstr(c.fault)));
        EXPECT_FALSE(form->ui.monitorTimer->isActive());
        EXPECT_EQ(form->monitorState().readWords, before.readWords) << c.reply;
        EXPECT_EQ(form->monitorState().bits, before.bits) << c.reply;
    }
    form->ui.openButton->click();
    EXPECT_LE(cyclesUntil([&] { return form->monitorState().readWords[9] == 1; }, 2), 1);
}

// A PLC without the consecutive read, answering each read well within its time limit of
// 1 s (with room for a loaded machine) but slowly: the ten reads of one cycle would take
// about 7 s. They end after 2 s with one message, and OPEN starts again.
TEST_F(HostLinkMonitorTest, APlcAnsweringEachReadSlowlyEndsTheCycleWithOneMessage)
{
    simulator.command("rds off");
    form->ui.openButton->click();
    simulator.command("delay 700");
    simulator.received();
    EXPECT_NE(cyclesUntil([&] { return !dialogs.information.isEmpty(); }, 1), kNoCycles);
    runEventsFor(500); // two timer intervals
    ASSERT_THAT(dialogs.information, SizeIs(1));
    EXPECT_THAT(dialogs.information[0].toStdString(), HasSubstr("PlcError\r\nPLC の応答が遅すぎます: "));
    EXPECT_THAT(dialogs.information[0].toStdString(), HasSubstr("1 サイクルの読み出しは 2 秒までです"));
    EXPECT_THAT(simulator.received(), SizeIs(AllOf(Ge(2U), Le(3U))));
    EXPECT_FALSE(form->ui.monitorTimer->isActive());

    simulator.command("delay 0");
    simulator.command("rds on");
    simulator.command("set 107 1");
    form->ui.openButton->click();
    EXPECT_TRUE(plc->isActive());
    EXPECT_LE(cyclesUntil([&] { return lastChangeIs("0107", "ON"); }, 2), 1);
    EXPECT_THAT(dialogs.information, SizeIs(1));
}

} // namespace
} // namespace orvanel
