#include "support/FormUnderTest.h"
#include "ui/Colours.h"
#include "ui/HistoryTab.h"
#include "ui/MonitorGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <gtest/gtest.h>

namespace orvanel {
namespace {

// The real window with a comment table of three I/O, opened on the simulated PLC.
class HistoryTabTest : public ::testing::Test {
protected:
    void openWindow()
    {
        t = std::make_unique<test::FormUnderTest>();
        form().show();
        listDevices(1, { { "0003", "搬送モーター①" }, { "0005", "非常停止" }, { "0912", "ランプ" } });
        form().ui.modelList->setCurrentIndex(0);
        form().ui.openButton->click();
    }

    // Rows of the comment table from the first one on, handed to the checklist and the
    // monitor.
    void listDevices(int row, std::initializer_list<IoListRow> rows)
    {
        CommentTable &table = form().commentTable();
        table.setRowCount(std::max(table.rowCount(), row + int(rows.size())));
        for (const IoListRow &added : rows) {
            table.setCell(0, row, added.device);
            table.setCell(1, row++, added.comment);
        }
        form().refreshIoList();
    }

    test::TestWindow &form() { return *t->form; }
    HistoryTab &tab() { return *form().ui.historyTab; }
    SimulatedPlc &plc() { return t->plc; }

    void cycleWith(RelayNumber relay, int value)
    {
        plc().setRelay(relay, value);
        form().fireMonitorTimer();
    }

    QStringList recordRows()
    {
        form().history().record().publishPending();
        QStringList rows;
        const QAbstractItemModel *model = tab().recordView->model();
        for (int row = 0; row < model->rowCount(); ++row)
            rows << model->index(row, 1).data().toString() + " " + model->index(row, 2).data().toString()
                    + " " + model->index(row, 3).data().toString();
        return rows;
    }

    std::unique_ptr<test::FormUnderTest> t;
};

TEST_F(HistoryTabTest, TheThirdTabComesAfterTheTwoAndFillsItsPageWithLayouts)
{
    openWindow();
    QTabWidget *tabs = form().ui.tabs;
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(0), " I/O チェック");
    EXPECT_EQ(tabs->tabText(1), " コメント");
    EXPECT_EQ(tabs->tabText(2), " 履歴");
    EXPECT_EQ(tabs->widget(2), &tab());
    EXPECT_EQ(tabs->currentIndex(), 0);
    ASSERT_NE(tab().layout(), nullptr);
    tab().resize(1200, 900);
    EXPECT_GT(tab().recordView->width() + tab().checklistView->width(), 1000);
}

TEST_F(HistoryTabTest, CyclesOfTheWindowFillTheRecordTheChecklistAndTheRunsFile)
{
    openWindow();
    cycleWith(3, 1);
    cycleWith(5, 1);
    cycleWith(5, 0);
    plc().setRelay(3, 0);
    cycleWith(912, 1);
    EXPECT_EQ(form().ui.lastRelayEdit->text(), "0912") << "the window still shows the last edge";
    EXPECT_EQ(recordRows(),
        (QStringList { "0912 ON ランプ", "0003 OFF 搬送モーター①", "0005 OFF 非常停止", "0005 ON 非常停止",
            "0003 初期ON 搬送モーター①" }));
    EXPECT_EQ(tab().summaryLabel->text(), "確認済み 1 / 3");
    tab().uncheckedOnlyBox->setChecked(true);
    EXPECT_EQ(tab().checklistView->model()->rowCount(), 2);

    const QString fileName = form().history().file().fileName();
    EXPECT_TRUE(fileName.startsWith(qEnvironmentVariable("XDG_DATA_HOME") + "/orvanel/history/"));
    const QList<QByteArray> lines = test::readBytes(fileName).split('\n');
    ASSERT_EQ(lines.size(), 7);
    EXPECT_TRUE(lines[1].endsWith(",0003,初期ON,搬送モーター①\r"));
    EXPECT_TRUE(lines[5].endsWith(",0912,ON,ランプ\r"));
    EXPECT_TRUE(tab().fileLabel->text().contains(fileName));
}

// A device of the I/O list outside the window is read every cycle too: it reaches the
// record, the run's file, the checklist and the chart as one inside does, and the window
// still shows only its own relays.
TEST_F(HistoryTabTest, ListedDevicesOutsideTheWindowAreRecordedAsThoseInsideAndTheWindowShowsNone)
{
    openWindow();
    listDevices(4, { { "1200", "原点センサー" }, { "1201", "扉スイッチ" } });
    const QString lastRelay = form().ui.lastRelayEdit->text();
    cycleWith(1200, 1);
    cycleWith(1200, 0);
    cycleWith(1200, 1);
    EXPECT_EQ(recordRows(),
        (QStringList { "1200 ON 原点センサー", "1200 OFF 原点センサー", "1200 初期ON 原点センサー" }));
    EXPECT_EQ(tab().summaryLabel->text(), "確認済み 1 / 5");
    const QList<QByteArray> lines = test::readBytes(form().history().file().fileName()).split('\n');
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines[1].endsWith(",1200,初期ON,原点センサー\r"));
    EXPECT_TRUE(lines[3].endsWith(",1200,ON,原点センサー\r"));
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    EXPECT_EQ(form().history().traces().levelAt(1200, now), Level::On);
    EXPECT_EQ(form().history().traces().levelAt(1201, now), Level::Off)
        << "known from OPEN on: no dashed lane";

    EXPECT_EQ(form().ui.lastRelayEdit->text(), lastRelay);
    EXPECT_EQ(form().monitorState().readWords, (std::array<std::uint16_t, kWindowChannels> {}));
    for (int row = 1; row <= kWindowChannels; ++row)
        for (int column = 1; column <= kBitsPerChannel; ++column)
            EXPECT_EQ(form().ui.monitorGrid->cell(column, row), "");
}

TEST_F(HistoryTabTest, TheTabShowsThePeriodOfTheReadsAndTheShortestPulseSureToBeSeen)
{
    openWindow();
    EXPECT_EQ(tab().rhythmLabel->text(), "読み出し周期: 未計測");
    form().history().cycleCompleted({ CycleStart::None, 0, {}, {}, 262, 530, {} });
    EXPECT_EQ(tab().rhythmLabel->text(), "読み出し周期 262 ms　確実に捉えるパルス幅 530 ms 以上");
    EXPECT_NE(tab().rhythmLabel->palette().color(QPalette::WindowText), kRed);
    form().history().cycleCompleted({ CycleStart::None, 0, {}, {}, 420, 690, {} });
    EXPECT_EQ(tab().rhythmLabel->palette().color(QPalette::WindowText), kRed) << "beyond 300 ms";
}

TEST_F(HistoryTabTest, TheFilterNarrowsTheRecordAndTheChartTakesTheSelectedDevices)
{
    openWindow();
    cycleWith(3, 1);
    cycleWith(5, 1);
    cycleWith(5, 0);
    tab().filterEdit->setText("停止");
    EXPECT_EQ(recordRows(), (QStringList { "0005 OFF 非常停止", "0005 ON 非常停止" }));
    tab().recordView->selectAll();
    tab().checklistView->selectRow(0);
    tab().addToChartButton->click();
    ASSERT_EQ(tab().chart->lanes().size(), 2U);
    EXPECT_EQ(tab().chart->lanes()[0].relay, 5);
    EXPECT_EQ(tab().chart->lanes()[1].relay, 3);
    EXPECT_EQ(tab().chart->lanes()[1].comment, "搬送モーター①");
    tab().clearChartButton->click();
    EXPECT_TRUE(tab().chart->lanes().empty());
}

TEST_F(HistoryTabTest, SavingWritesBothCsvFilesAndClearingLeavesTheRunsFile)
{
    openWindow();
    cycleWith(3, 1);
    cycleWith(3, 0);
    cycleWith(3, 1);
    const QString recordFile = t->dir.filePath("record");
    const QString checklistFile = t->dir.filePath("checklist.csv");
    t->dialogs.chosenFiles = { recordFile, checklistFile };
    tab().saveRecordButton->click();
    tab().saveChecklistButton->click();
    const QByteArray saved = test::readBytes(recordFile + ".csv");
    const QByteArray onDisk = test::readBytes(form().history().file().fileName());
    EXPECT_EQ(saved, onDisk) << "the same CSV as the run's file";
    EXPECT_TRUE(test::readBytes(checklistFile).contains("0003,搬送モーター①,"));

    tab().clearButton->click();
    EXPECT_EQ(tab().recordView->model()->rowCount(), 0);
    EXPECT_EQ(test::readBytes(form().history().file().fileName()), onDisk);
    EXPECT_EQ(tab().summaryLabel->text(), "確認済み 1 / 3") << "the checklist stays";
    EXPECT_TRUE(t->dialogs.information.isEmpty());
    EXPECT_TRUE(t->dialogs.errors.isEmpty());
}

TEST_F(HistoryTabTest, AFileThatCannotBeWrittenGivesOneBoxAndMonitoringGoesOn)
{
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    QTemporaryDir scratch;
    test::writeBytes(scratch.filePath("plain"), "a file where a folder should be");
    qputenv("XDG_DATA_HOME", scratch.filePath("plain").toUtf8());
    openWindow();
    qputenv("XDG_DATA_HOME", dataHome);
    for (int i = 0; i < 4; ++i) {
        cycleWith(3, i % 2 == 0);
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(t->dialogs.information.size(), 1);
    EXPECT_TRUE(t->dialogs.information.first().contains("に書き込めません"))
        << t->dialogs.information.first().toStdString();
    EXPECT_TRUE(form().ui.monitorTimer->isActive());
    EXPECT_EQ(form().ui.lastEdgeEdit->text(), "OFF");
    EXPECT_EQ(recordRows().size(), 4);
}

} // namespace
} // namespace orvanel
