/*
 * Opens the main window on a simulated PLC and works it through its buttons, edits, grid and
 * timer, as a user would. The fixture owns the settings file, the clock, the PLC and the recorded
 * dialogs, and each test builds its window on them. Monitoring starts with the open button; from
 * then on timer ticks read the PLC and update the grid and the last-change boxes. Other tests call
 * a tick or a click handler directly, or check the layout and the scales without monitoring.
 */
#include "plc/HostLinkPlc.h"
#include "plc/SimulatedPlc.h"
#include "support/RecordingDialogs.h"
#include "support/TempFiles.h"
#include "support/TestWindow.h"
#include "ui/TForm4.h"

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

class TForm4Test : public ::testing::Test {
protected:
    // Maps the only port to a device that does not exist, so that no test depends on the serial
    // ports of the machine. The file must be there before a window is built on it.
    TForm4Test() { test::writeBytes(settingsPath(), "[Ports]\nCOM1=/nonexistent/tty\n"); }

    QString settingsPath() const { return dir.filePath("orvanel.ini"); }

    // The window uses the PLC and the dialogs of the fixture; a test's local pointer is gone
    // before they are.
    std::unique_ptr<test::TestWindow> makeForm()
    {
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
        // Asked once more after the loop, so a condition met by the last round of events still
        // counts.
        return condition();
    }

    QTemporaryDir dir;
    // The PLC's clock reads this through the lambda below: simulated time stands still until a
    // test changes the value.
    std::int64_t now = 0;
    SimulatedPlc plc { true, [this] { return now; } };
    test::RecordingDialogs dialogs;
};

TEST_F(TForm4Test, OpensWithTheControlsAndTextsOfTheDesign)
{
    auto form = makeForm();
    EXPECT_EQ(form->size(), QSize(828, 728));
    EXPECT_EQ(form->Edit1->text(), "0000");
    EXPECT_EQ(form->Edit2->text(), "Edit2");
    EXPECT_EQ(form->Edit3->text(), "Edit2");
    EXPECT_EQ(form->Edit4->text(), "0500");
    EXPECT_EQ(form->Edit6->text(), "");
    EXPECT_EQ(form->Label2->text(), "");
    EXPECT_EQ(form->Edit2->geometry(), QRect(0, 135, 817, 241));
    EXPECT_EQ(form->StringGrid1->geometry(), QRect(0, 415, 817, 283));
    EXPECT_EQ(form->ComboBox1->count(), 8);
    EXPECT_EQ(form->ComboBox1->itemText(3), "KV-5500/ 5000/ 3000 <XYM>");
    EXPECT_EQ(form->ComboBox1->itemData(3).toInt(), 0x1203);
    EXPECT_EQ(form->ComboBox2->count(), 0) << "a mapped port that does not open is not listed";
    EXPECT_FALSE(form->Timer1->isActive());
    EXPECT_EQ(form->StringGrid1->cell(0, 0), "R");
    EXPECT_EQ(form->StringGrid1->cell(16, 0), "15");
    // Row 10 is the tenth channel of the window: 0 + 9 * 100.
    EXPECT_EQ(form->StringGrid1->cell(0, 10), "0900");
    EXPECT_EQ(form->StringGrid2->horizontalHeader()->sectionSize(1), 250);
    EXPECT_EQ(form->StringGrid2Cells.cell(0, 0), " デバイス");
    EXPECT_EQ(form->StringGrid2Cells.rowCount(), 5);
}

TEST_F(TForm4Test, OpenOnTheSimulatedPlcShowsRelaysThroughRealTimerTicks)
{
    auto form = makeForm();
    form->ComboBox1->setCurrentIndex(0);
    form->Button2Click();
    // The failed port is reported, yet monitoring starts all the same: the port and the PLC do not
    // depend on each other.
    EXPECT_EQ(dialogs.plain, QStringList { "ComPort Open Error" }) << "no port is mapped to COM4";
    ASSERT_TRUE(form->Timer1->isActive());
    EXPECT_FALSE(form->ComboBox1->isEnabled());

    // The ticks come from the running timer, so the test has to pump events until their effect
    // shows.
    ASSERT_TRUE(waitFor([&] { return form->Edit2->text() == "0100"; })) << "relay 0100 blinks ON first";
    EXPECT_EQ(form->Edit3->text(), "ON");
    EXPECT_EQ(form->Edit2->palette().color(QPalette::Text), QColor(Qt::red));
    // A cell holds its relay's number while the relay is ON and is empty while it is OFF.
    ASSERT_TRUE(waitFor([&] { return form->StringGrid1->cell(1, 1) == "0000"; }));

    // At this time relay 0000 goes off, 0001 comes on and 0100 goes off. All three edges fall in
    // one cycle, and the box keeps the one with the highest number.
    now = 1000;
    ASSERT_TRUE(waitFor([&] { return form->StringGrid1->cell(2, 1) == "0001"; }));
    EXPECT_EQ(form->StringGrid1->cell(1, 1), "");
    EXPECT_EQ(form->Edit2->text(), "0100") << "the last edge of the cycle in index order";
    EXPECT_EQ(form->Edit3->text(), "OFF");
    EXPECT_EQ(form->Edit3->palette().color(QPalette::Text), QColor(0, 255, 0));
    EXPECT_TRUE(dialogs.information.isEmpty());
}

TEST_F(TForm4Test, FailingCycleShowsOneBoxAndStopsTheTimer)
{
    auto form = makeForm();
    form->ComboBox1->setCurrentIndex(0);
    form->Button2Click();
    plc.failReadNumber(5);
    // Called directly, the tick fails at this point of the test and not at some later turn of the
    // event loop.
    form->Timer1Timer();
    EXPECT_EQ(dialogs.information.size(), 1);
    EXPECT_FALSE(form->Timer1->isActive());
    form->Button2Click();
    EXPECT_TRUE(form->Timer1->isActive()) << "OPEN starts monitoring again";
}

TEST_F(TForm4Test, StepButtonsClampAndAnUnchangedHeadResetsNothing)
{
    auto form = makeForm();
    // A step of 1000 would give 59500; the head stops at 59000, the highest it can take.
    form->Edit1->setText("58500");
    form->SpeedButton1Click(form->SpeedButton1);
    EXPECT_EQ(form->Edit1->text(), "59000");
    // A marker: it survives as long as the monitor is not reset.
    form->monitorState().GB_SentWords[0] = 7;
    QSignalSpy changes(form->Edit1, &QLineEdit::textChanged);
    // The head is at its upper end already, so this step changes no text, sends no signal and
    // leaves the marker alone.
    form->SpeedButton2->click();
    EXPECT_EQ(form->Edit1->text(), "59000");
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(form->monitorState().GB_SentWords[0], 7);
    // Ten thousand down is a real change, from 59000 to 49000.
    form->SpeedButton4->click();
    EXPECT_EQ(form->Edit1->text(), "49000");
    EXPECT_EQ(form->monitorState().GB_SentWords[0], 0) << "a real change resets the monitor";
    EXPECT_EQ(form->StringGrid1->cell(0, 1), "49000");
    EXPECT_EQ(form->Edit2->text(), "");
}

TEST_F(TForm4Test, HeadTextThatIsNotANumberStepsFromZero)
{
    auto form = makeForm();
    form->Edit1->setText("abc");
    EXPECT_EQ(form->StringGrid1->cell(0, 2), "0100");
    // "abc" counts as 0, so one step of 1000 gives 1000.
    form->SpeedButton1->click();
    EXPECT_EQ(form->Edit1->text(), "1000");
}

TEST_F(TForm4Test, SelectingARelayWhitensItsDigits)
{
    auto form = makeForm();
    // The digits are made red first; otherwise white ones would not prove that selecting a relay
    // sets the colour.
    QPalette red = form->Edit4->palette();
    red.setColor(QPalette::Text, Qt::red);
    form->Edit4->setPalette(red);
    // This button goes one relay up, and the next one pressed goes a channel down: 0500, 0501,
    // 0401.
    form->SpeedButton5->click();
    EXPECT_EQ(form->Edit4->text(), "0501");
    EXPECT_EQ(form->Edit4->palette().color(QPalette::Text), QColor(Qt::white));
    form->SpeedButton8->click();
    EXPECT_EQ(form->Edit4->text(), "0401");
    form->Edit1->setText("1000");
    // Column 5 in row 3 is relay 4 of the third channel: 1000 + 2 * 100 + 4 = 1204.
    form->StringGrid1->setCurrentCell(5, 3);
    EXPECT_EQ(form->Edit4->text(), "1204");
}

TEST_F(TForm4Test, ScaleTextsApplyWithTheirDefaults)
{
    // Sets the default locale of the whole process, so the decimal separator of the machine plays
    // no part.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    auto form = makeForm();
    // The comment column is 250 wide at scale 1.0, so 1.5 gives 375.
    form->Edit8->setText("1.5");
    EXPECT_EQ(form->StringGrid2->horizontalHeader()->sectionSize(1), 375);
    form->Edit8->setText("");
    EXPECT_DOUBLE_EQ(form->GB_SgWidthScale, 1.0);
    EXPECT_EQ(form->StringGrid2->horizontalHeader()->sectionSize(1), 250);
    // A text that is no number gives the default scale of 2.0, but stays in the box as typed.
    form->Edit7->setText("abc");
    EXPECT_DOUBLE_EQ(form->GB_SgTextScale, 2.0);
    EXPECT_EQ(form->Edit7->text(), "abc");
    form->Edit7->setText("1e300");
    form->Edit8->setText("1e300");
    form->Edit7->setText("0");
    // Painting with a huge width scale and a text scale of "0" must neither fail nor bring up a
    // message.
    form->grab();
    EXPECT_TRUE(dialogs.nothingShown());
}

// A window that watches the built-in simulated PLC says so, lest its demo pass for real
// I/O; a real link keeps the plain title.
TEST_F(TForm4Test, TheTitleMarksTheSimulatedPlcOnly)
{
    auto form = makeForm();
    EXPECT_EQ(form->windowTitle(), "Orvanel Ver. 2019.03.13 (模擬PLC)");

    // The window can be built on a link that has not been connected, so no PLC has to answer here.
    HostLinkPlc realPlc(QStringLiteral("127.0.0.1"), 8501);
    const test::TestWindow onRealPlc(realPlc, dialogs, settingsPath());
    EXPECT_EQ(onRealPlc.windowTitle(), "Orvanel Ver. 2019.03.13");
}

TEST_F(TForm4Test, OnlyAClickOnADataCellSelectsARelay)
{
    auto form = makeForm();
    MonitorGrid *grid = form->StringGrid1;
    // A point in the empty strip under the last row, two pixels above the grid's lower edge.
    const QPoint belowRowTen(grid->cellRect(4, 10).center().x(), grid->height() - 2);
    // Without such a strip the point would hit row 10 and the case below would test nothing.
    ASSERT_GT(belowRowTen.y(), grid->cellRect(4, 10).bottom() + 1);
    for (const QPoint outside : { grid->cellRect(0, 3).center(), grid->cellRect(5, 0).center(),
             grid->cellRect(0, 0).center(), belowRowTen }) {
        QTest::mouseClick(grid, Qt::LeftButton, {}, outside);
        EXPECT_EQ(form->Edit4->text(), "0500") << outside.x() << ',' << outside.y();
        // The current cell must stay as well, not only the relay's text.
        EXPECT_EQ(QPoint(grid->currentColumn(), grid->currentRow()), QPoint(1, 1));
    }
    // Column 5 in row 3 with the head at 0 is 2 * 100 + 4, relay 0204.
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(5, 3).center());
    EXPECT_EQ(form->Edit4->text(), "0204");
}

TEST_F(TForm4Test, TheTabsFollowTheWindowsSizeAndTheControlsKeepTheirPlaces)
{
    auto form = makeForm();
    EXPECT_EQ(form->PageControl1->geometry(), form->rect());
    form->resize(1200, 900);
    EXPECT_EQ(form->PageControl1->geometry(), QRect(0, 0, 1200, 900));
    form->resize(700, 500);
    EXPECT_EQ(form->PageControl1->geometry(), QRect(0, 0, 700, 500));
    // The controls are now wider than the window; they are cut off at its edge, not moved or
    // shrunk.
    EXPECT_EQ(form->Edit2->geometry(), QRect(0, 135, 817, 241));
    EXPECT_EQ(form->StringGrid1->geometry(), QRect(0, 415, 817, 283));
}

} // namespace
} // namespace orvanel
