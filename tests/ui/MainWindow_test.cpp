/*
 * Tests the main window with its real widgets on a simulated PLC, while its message boxes are
 * recorded instead of shown. OPEN starts the monitor timer, each tick runs a cycle that reads the
 * PLC and updates the fields and the grid, and a failed read stops the timer and changes the
 * title. A test either lets the timer tick and pumps events with waitFor, or runs single cycles
 * with fireMonitorTimer when the exact number matters. Link faults are set on the PLC just before
 * the cycle that should meet them.
 */
#include "plc/HostLinkPlc.h"
#include "plc/SimulatedPlc.h"
#include "support/RecordingDialogs.h"
#include "support/TempFiles.h"
#include "support/TestWindow.h"
#include "ui/MainWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace orvanel {
namespace {

class MainWindowTest : public ::testing::Test {
protected:
    // Written before a window is made, as each window is given this file's path. The mapped device
    // does not exist, so the port list comes out empty on whatever machine runs the tests.
    MainWindowTest() { test::writeBytes(settingsPath(), "[Ports]\nCOM1=/nonexistent/tty\n"); }

    QString settingsPath() const { return dir.filePath("orvanel.ini"); }

    std::unique_ptr<test::TestWindow> makeForm()
    {
        // The form works on the fixture's PLC and dialogs, so it must not outlive them; each test
        // keeps it in a local variable.
        auto form = std::make_unique<test::TestWindow>(plc, dialogs, settingsPath());
        form->show();
        return form;
    }

    // Pumps the event loop until the condition holds or five seconds pass.
    template <class Condition> bool waitFor(Condition condition)
    {
        const QDeadlineTimer deadline(5000);
        while (!condition() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Asked once more, so a condition that came true in the last pass still counts.
        return condition();
    }

    QTemporaryDir dir;
    // The simulated PLC's clock, which stands still until a test moves it. It is declared before
    // plc so that it already has its value when plc is built with the lambda that reads it.
    std::int64_t now = 0;
    SimulatedPlc plc { true, [this] { return now; } };
    test::RecordingDialogs dialogs;
};

TEST_F(MainWindowTest, OpensWithTheControlsAndTextsOfTheDesign)
{
    auto form = makeForm();
    EXPECT_EQ(form->size(), QSize(828, 728));
    EXPECT_EQ(form->ui.headEdit->text(), "0000");
    EXPECT_EQ(form->ui.lastRelayEdit->text(), "Edit2");
    EXPECT_EQ(form->ui.lastEdgeEdit->text(), "Edit2");
    EXPECT_EQ(form->ui.selectedRelayEdit->text(), "0500");
    EXPECT_EQ(form->ui.lastCommentEdit->text(), "");
    EXPECT_EQ(form->ui.heartbeatMark->text(), "");
    EXPECT_EQ(form->ui.lastRelayEdit->geometry(), QRect(0, 135, 817, 241));
    EXPECT_EQ(form->ui.monitorGrid->geometry(), QRect(0, 415, 817, 283));
    EXPECT_EQ(form->ui.modelList->count(), 8);
    EXPECT_EQ(form->ui.modelList->itemText(3), "KV-5500/ 5000/ 3000 <XYM>");
    EXPECT_EQ(form->ui.modelList->itemData(3).toInt(), 0x1203);
    EXPECT_EQ(form->ui.portList->count(), 0) << "a mapped port that does not open is not listed";
    EXPECT_FALSE(form->ui.monitorTimer->isActive());
    EXPECT_EQ(form->ui.monitorGrid->cell(0, 0), "R");
    // The monitor grid's cell takes the row first, unlike the comment table's. Row r stands for
    // bit r - 1 and column c for the head plus (c - 1) * 100, so row 16 reads 15 and column 10
    // reads 0900.
    EXPECT_EQ(form->ui.monitorGrid->cell(16, 0), "15");
    EXPECT_EQ(form->ui.monitorGrid->cell(0, 10), "0900");
    EXPECT_EQ(form->ui.commentGrid->horizontalHeader()->sectionSize(1), 250);
    EXPECT_EQ(form->commentTable().cell(0, 0), " デバイス");
    EXPECT_EQ(form->commentTable().rowCount(), 5);
}

TEST_F(MainWindowTest, OpenOnTheSimulatedPlcShowsRelaysThroughRealTimerTicks)
{
    auto form = makeForm();
    form->ui.modelList->setCurrentIndex(0);
    form->ui.openButton->click();
    EXPECT_EQ(dialogs.plain, QStringList { "ComPort Open Error" }) << "no port is mapped to COM4";
    // The serial port's failure is reported, but the PLC is monitored all the same.
    ASSERT_TRUE(form->ui.monitorTimer->isActive());
    EXPECT_FALSE(form->ui.modelList->isEnabled());

    ASSERT_TRUE(waitFor([&] { return form->ui.lastRelayEdit->text() == "0100"; }))
        << "relay 0100 blinks ON first";
    EXPECT_EQ(form->ui.lastEdgeEdit->text(), "ON");
    EXPECT_EQ(form->ui.lastRelayEdit->palette().color(QPalette::Text), QColor(Qt::red));
    // A data cell shows its relay's number while the relay is on and is empty while it is off.
    ASSERT_TRUE(waitFor([&] { return form->ui.monitorGrid->cell(1, 1) == "0000"; }));

    // Moves the PLC's clock, not the timer: 0000 and 0100 go off and 0001 comes on. The edge
    // fields end on 0100, the highest of the three.
    now = 1000;
    ASSERT_TRUE(waitFor([&] { return form->ui.monitorGrid->cell(2, 1) == "0001"; }));
    EXPECT_EQ(form->ui.monitorGrid->cell(1, 1), "");
    EXPECT_EQ(form->ui.lastRelayEdit->text(), "0100") << "the last edge of the cycle in index order";
    EXPECT_EQ(form->ui.lastEdgeEdit->text(), "OFF");
    EXPECT_EQ(form->ui.lastEdgeEdit->palette().color(QPalette::Text), QColor(0, 255, 0));
    EXPECT_TRUE(dialogs.information.isEmpty());
}

TEST_F(MainWindowTest, FailingCycleShowsOneBoxAndStopsTheTimer)
{
    auto form = makeForm();
    form->ui.modelList->setCurrentIndex(0);
    form->ui.openButton->click();
    // Set after OPEN, so that the first read of the next cycle is the one that fails. It fails
    // once only, which lets the second OPEN succeed.
    plc.failReadNumber(1);
    form->fireMonitorTimer();
    EXPECT_EQ(dialogs.information.size(), 1);
    EXPECT_FALSE(form->ui.monitorTimer->isActive());
    form->ui.openButton->click();
    EXPECT_TRUE(form->ui.monitorTimer->isActive()) << "OPEN starts monitoring again";
}

// The heartbeat, and whoever else follows cycleCompleted, moves only after a cycle that
// read the PLC: not while the link is down, not after a failing read.
TEST_F(MainWindowTest, TheHeartbeatFollowsEveryCycleThatReadThePlc)
{
    auto form = makeForm();
    QSignalSpy cycles(&form->run(), &Run::cycleCompleted);
    // Runs a cycle by hand, whether or not the timer is active.
    form->fireMonitorTimer();
    EXPECT_EQ(cycles.count(), 0) << "the link is down";
    EXPECT_EQ(form->ui.heartbeatMark->text(), "");

    form->ui.modelList->setCurrentIndex(0);
    form->ui.openButton->click();
    form->fireMonitorTimer();
    EXPECT_EQ(cycles.count(), 1);
    // The mark flips with each cycle that read: ■ after the first, the same after the failing one,
    // empty after the second. An empty mark can thus mean no cycle or two, which is why the signal
    // is counted as well.
    EXPECT_EQ(form->ui.heartbeatMark->text(), "■");

    plc.failReadNumber(1);
    form->fireMonitorTimer();
    EXPECT_EQ(cycles.count(), 1);
    EXPECT_EQ(form->ui.heartbeatMark->text(), "■");
    // The failed read left the link up, so this cycle reads again without another OPEN.
    form->fireMonitorTimer();
    EXPECT_EQ(cycles.count(), 2);
    EXPECT_EQ(form->ui.heartbeatMark->text(), "");
}

TEST_F(MainWindowTest, StepButtonsClampAndAnUnchangedHeadResetsNothing)
{
    auto form = makeForm();
    form->ui.headEdit->setText("58500");
    // 58500 + 1000 would be 59500, which is cut to the limit of 59000.
    form->ui.headUpSmallButton->click();
    EXPECT_EQ(form->ui.headEdit->text(), "59000");
    // A marker: it stays 7 for as long as the monitor is not reset.
    form->monitorState().sentWords[0] = 7;
    QSignalSpy changes(form->ui.headEdit, &QLineEdit::textChanged);
    // At the limit the text stays the same. QLineEdit sends textChanged only for a different text,
    // so nothing triggers a reset.
    form->ui.headUpLargeButton->click();
    EXPECT_EQ(form->ui.headEdit->text(), "59000");
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(form->monitorState().sentWords[0], 7);
    // 59000 - 10000 = 49000, a new text and therefore a reset.
    form->ui.headDownLargeButton->click();
    EXPECT_EQ(form->ui.headEdit->text(), "49000");
    EXPECT_EQ(form->monitorState().sentWords[0], 0) << "a real change resets the monitor";
    EXPECT_EQ(form->ui.monitorGrid->cell(0, 1), "49000");
    EXPECT_EQ(form->ui.lastRelayEdit->text(), "");
}

TEST_F(MainWindowTest, HeadTextThatIsNotANumberStepsFromZero)
{
    auto form = makeForm();
    form->ui.headEdit->setText("abc");
    // Text that is not a number counts as head 0, so the second data column starts at 0100.
    EXPECT_EQ(form->ui.monitorGrid->cell(0, 2), "0100");
    form->ui.headUpSmallButton->click();
    EXPECT_EQ(form->ui.headEdit->text(), "1000");
}

TEST_F(MainWindowTest, SelectingARelayWhitensItsDigits)
{
    auto form = makeForm();
    QPalette red = form->ui.selectedRelayEdit->palette();
    // Painted red by hand, the colour an inversion leaves, so that the change back to white can be
    // seen.
    red.setColor(QPalette::Text, Qt::red);
    form->ui.selectedRelayEdit->setPalette(red);
    form->ui.selectedUpSmallButton->click();
    EXPECT_EQ(form->ui.selectedRelayEdit->text(), "0501");
    EXPECT_EQ(form->ui.selectedRelayEdit->palette().color(QPalette::Text), QColor(Qt::white));
    // The small step is 1 and the large one 100: 0500, then 0501, then 0401.
    form->ui.selectedDownLargeButton->click();
    EXPECT_EQ(form->ui.selectedRelayEdit->text(), "0401");
    form->ui.headEdit->setText("1000");
    // Row 5 is bit 4 and column 3 is 200 above the head: 1000 + 200 + 4 = 1204.
    form->ui.monitorGrid->setCurrentCell(5, 3);
    EXPECT_EQ(form->ui.selectedRelayEdit->text(), "1204");
}

TEST_F(MainWindowTest, ScaleTextsApplyWithTheirDefaults)
{
    // Set before the form is made, so that "1.5" is read with a decimal point whatever the
    // machine's own locale is.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    auto form = makeForm();
    form->ui.widthScaleEdit->setText("1.5");
    // The unscaled width is 250, and 250 * 1.5 = 375.
    EXPECT_EQ(form->ui.commentGrid->horizontalHeader()->sectionSize(1), 375);
    form->ui.widthScaleEdit->setText("");
    EXPECT_DOUBLE_EQ(form->widthScale(), 1.0);
    EXPECT_EQ(form->ui.commentGrid->horizontalHeader()->sectionSize(1), 250);
    form->ui.textScaleEdit->setText("abc");
    // The text scale falls back to 2.0 and the width scale to 1.0. The text the user typed is left
    // as it is.
    EXPECT_DOUBLE_EQ(form->textScale(), 2.0);
    EXPECT_EQ(form->ui.textScaleEdit->text(), "abc");
    form->ui.textScaleEdit->setText("1e300");
    form->ui.widthScaleEdit->setText("1e300");
    form->ui.textScaleEdit->setText("0");
    // grab paints the window at once, so the extreme scales are really used for drawing; they must
    // not raise a box.
    form->grab();
    EXPECT_TRUE(dialogs.nothingShown());
}

// A window that watches the built-in simulated PLC says so, lest its demo pass for real
// I/O; a real link keeps the plain title.
TEST_F(MainWindowTest, TheTitleMarksTheSimulatedPlcOnly)
{
    auto form = makeForm();
    EXPECT_EQ(form->windowTitle(), "Orvanel Ver. 2019.03.13 (模擬PLC)");

    HostLinkPlc realPlc(QStringLiteral("127.0.0.1"), 8501);
    const test::TestWindow onRealPlc(realPlc, dialogs, settingsPath());
    EXPECT_EQ(onRealPlc.windowTitle(), "Orvanel Ver. 2019.03.13");
}

// After the box's OK the window would look as if it still monitored: the title says that
// monitoring stopped until a cycle reads again, and so does CLOSE; each change is said once.
TEST_F(MainWindowTest, TheTitleSaysWhenMonitoringStoppedUntilACycleReadsAgain)
{
    auto form = makeForm();
    const QString title = QStringLiteral("Orvanel Ver. 2019.03.13 (模擬PLC)");
    // Created before OPEN so that it counts every change of status from the start.
    QSignalSpy said(&form->run().state(), &RunState::linkStatusChanged);
    form->ui.modelList->setCurrentIndex(0);
    form->ui.openButton->click();
    form->fireMonitorTimer();
    // A second cycle that reads leaves the status as it was, so it adds nothing to the count of
    // four checked at the end.
    form->fireMonitorTimer();
    EXPECT_EQ(form->windowTitle(), title);
    EXPECT_EQ(form->linkStatus().kind, LinkStatus::Kind::Monitoring);

    plc.failReadNumber(1);
    form->fireMonitorTimer();
    ASSERT_EQ(dialogs.information.size(), 1);
    EXPECT_EQ(form->windowTitle(), title + QStringLiteral(" [停止]"));
    EXPECT_EQ(form->linkStatus().kind, LinkStatus::Kind::Stopped);
    EXPECT_TRUE(dialogs.information[0].endsWith(form->linkStatus().reason)) << "the box's reason";

    form->ui.openButton->click();
    form->fireMonitorTimer();
    EXPECT_EQ(form->windowTitle(), title);
    form->ui.closeButton->click();
    EXPECT_EQ(form->windowTitle(), title + QStringLiteral(" [停止]"));
    // CLOSE leaves the same kind of status as a failure and differs only in its reason.
    EXPECT_EQ(form->linkStatus(), (LinkStatus { LinkStatus::Kind::Stopped, notConnectedReason() }));
    EXPECT_EQ(said.count(), 4) << "監視中, 停止, 監視中, 停止";
}

// With reconnecting on, a link that drops shows one box that does not wait, the link is
// tried again until it reads, and then the box closes and monitoring goes on, no click.
TEST_F(MainWindowTest, WithReconnectADroppedLinkComesBackByItselfAndClosesItsBox)
{
    auto form = makeForm();
    form->setReconnect(true);
    // Found by its object name, so the tries can be set off by hand instead of waiting 2000 ms for
    // each.
    auto *retry = form->run().findChild<QTimer *>(QStringLiteral("retryLinkTimer"));
    ASSERT_NE(retry, nullptr);
    form->ui.modelList->setCurrentIndex(0);
    form->ui.openButton->click();
    form->fireMonitorTimer();

    plc.dropLink();
    // Both faults are needed: the drop makes the next cycle fail, and the throwing connect makes
    // each try after it fail too.
    plc.setConnectOutcome(SimulatedPlc::ConnectOutcome::Throws);
    form->fireMonitorTimer();
    // Each pass first checks what the failure before it left behind, then sets off the next try:
    // the first pass sees the failed cycle, the later ones a failed try.
    for (int tries = 0; tries < 3; ++tries) {
        EXPECT_EQ(form->linkStatus().kind, LinkStatus::Kind::Reconnecting);
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Orvanel Ver. 2019.03.13 (模擬PLC) [再接続中]"));
        EXPECT_FALSE(form->ui.monitorTimer->isActive());
        ASSERT_TRUE(retry->isActive()) << "a failed try waits for the next";
        EXPECT_EQ(retry->interval(), 2000);
        // QTimer's timeout is a private signal that other classes cannot emit, so it is invoked by
        // name.
        QMetaObject::invokeMethod(retry, "timeout");
    }
    EXPECT_EQ(dialogs.notices.size(), 1) << "one box a gap";
    EXPECT_TRUE(dialogs.noticeOpen);
    // The dropped link uses the notice that does not wait; the blocking information box must stay
    // unused.
    EXPECT_TRUE(dialogs.information.isEmpty());

    plc.setConnectOutcome(SimulatedPlc::ConnectOutcome::Links);
    // Changed while the link is down, so that only a cycle read after reconnecting can show 0203.
    plc.setRelay(203, 1);
    QMetaObject::invokeMethod(retry, "timeout");
    EXPECT_EQ(form->linkStatus().kind, LinkStatus::Kind::Monitoring);
    EXPECT_FALSE(dialogs.noticeOpen);
    EXPECT_TRUE(form->ui.monitorTimer->isActive());
    EXPECT_EQ(form->ui.lastRelayEdit->text(), "0203") << "the first try that connects reads a cycle";
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Orvanel Ver. 2019.03.13 (模擬PLC)"));
    // The history keeps the gap too: among its changes is one for the link's return.
    const HistoryRecord &record = form->history().record();
    QStringList changes;
    for (std::size_t k = 0; k < record.size(); ++k)
        changes << changeText(record.entry(k).change);
    EXPECT_TRUE(changes.join(u' ').contains(QStringLiteral("通信断 復帰")))
        << changes.join(u' ').toStdString();
}

TEST_F(MainWindowTest, OnlyAClickOnADataCellSelectsARelay)
{
    auto form = makeForm();
    MonitorGrid *grid = form->ui.monitorGrid;
    const QPoint belowRowTen(grid->cellRect(4, 10).center().x(), grid->height() - 2);
    ASSERT_GT(belowRowTen.y(), grid->cellRect(4, 10).bottom() + 1);
    // A heading in the top row, one in the left column, the corner where they meet and a point
    // near the grid's lower edge. None of them may move the current cell from 1, 1 or the
    // selection from 0500.
    for (const QPoint outside : { grid->cellRect(0, 3).center(), grid->cellRect(5, 0).center(),
             grid->cellRect(0, 0).center(), belowRowTen }) {
        QTest::mouseClick(grid, Qt::LeftButton, {}, outside);
        EXPECT_EQ(form->ui.selectedRelayEdit->text(), "0500") << outside.x() << ',' << outside.y();
        EXPECT_EQ(QPoint(grid->currentColumn(), grid->currentRow()), QPoint(1, 1));
    }
    // With the head at 0, row 5 and column 3 give (3 - 1) * 100 + (5 - 1) = 204.
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(5, 3).center());
    EXPECT_EQ(form->ui.selectedRelayEdit->text(), "0204");
}

TEST_F(MainWindowTest, TheTabsFollowTheWindowsSizeAndTheControlsKeepTheirPlaces)
{
    auto form = makeForm();
    EXPECT_EQ(form->ui.tabs->geometry(), form->rect());
    form->resize(1200, 900);
    EXPECT_EQ(form->ui.tabs->geometry(), QRect(0, 0, 1200, 900));
    // Narrower than the 817 pixels of the controls: the tabs shrink with the window, while the
    // controls are neither moved nor squeezed.
    form->resize(700, 500);
    EXPECT_EQ(form->ui.tabs->geometry(), QRect(0, 0, 700, 500));
    EXPECT_EQ(form->ui.lastRelayEdit->geometry(), QRect(0, 135, 817, 241));
    EXPECT_EQ(form->ui.monitorGrid->geometry(), QRect(0, 415, 817, 283));
}

} // namespace
} // namespace orvanel
