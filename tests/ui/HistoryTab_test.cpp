/*
 * Drives the main window against a simulated PLC and scripted dialogs, and checks what the history
 * tab shows, asks and writes. A test sets relay levels and fires a monitor cycle by hand; the
 * changes found flow to the record, the run's file, the checklist and the chart, and are read back
 * through the tab's widgets, models and files. Answers must be placed in t->dialogs before the
 * action that asks for them, and are used up in order; the questions asked are found there
 * afterwards. Checks are loaded and written in the background, so tests wait where they depend on
 * either.
 */
#include "core/IniFile.h"
#include "history/CheckSheet.h"
#include "history/CheckStore.h"
#include "plc/ModelList.h"
#include "support/FormUnderTest.h"
#include "ui/Colours.h"
#include "ui/ElidedLabel.h"
#include "ui/HistoryTab.h"
#include "ui/MonitorGrid.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <gtest/gtest.h>

namespace orvanel {
namespace {

// The real window with a comment table of three I/O, opened on the simulated PLC.
class HistoryTabTest : public ::testing::Test {
protected:
    // The order matters: beforeOpen runs when the form and its data folder are there but before
    // the OPEN button is clicked, so it can prepare what the run will find. The list and the model
    // are in place before that click too.
    void openWindow(const std::function<void()> &beforeOpen = {})
    {
        t = std::make_unique<test::FormUnderTest>();
        form().show();
        if (beforeOpen)
            beforeOpen();
        listDevices(1, { { "0003", "搬送モーター①" }, { "0005", "非常停止" }, { "0912", "ランプ" } });
        form().ui.modelList->setCurrentIndex(0);
        form().ui.openButton->click();
    }

    // Rows of the comment table from the first one on, handed to the checklist and the
    // monitor.
    void listDevices(int row, std::initializer_list<IoListRow> rows)
    {
        CommentTable &table = form().commentTable();
        // The table only grows, so rows listed by an earlier call stay. row is stepped in the
        // second setCell(), after both cells of a line have used it.
        table.setRowCount(std::max(table.rowCount(), row + int(rows.size())));
        for (const IoListRow &added : rows) {
            table.setCell(0, row, added.device);
            table.setCell(1, row++, added.comment);
        }
        form().refreshIoList();
    }

    // These accessors follow t, which is empty until openWindow() has run, so a test must call
    // that first.
    test::TestWindow &form() { return *t->form; }
    HistoryTab &tab() { return *form().ui.historyTab; }
    SimulatedPlc &plc() { return t->plc; }

    // Changes one relay and lets one cycle read it. A relay keeps its level until it is set again,
    // so to put two changes into the same cycle, call plc().setRelay() for the first and this for
    // the second.
    void cycleWith(RelayNumber relay, int value)
    {
        plc().setRelay(relay, value);
        form().fireMonitorTimer();
    }

    // Gives the record as the view shows it, filter included and newest first, each row as device,
    // event and comment. New entries wait until they are published, so without publishPending()
    // the latest ones could be missing.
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

    // Owns the window, the simulated PLC, the scripted dialogs and the test's folder, and is made
    // anew for each test.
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
    // Only the layout passes the tab's new size on to the two tables, so their widths show that it
    // works: together more than 1000 of 1200 pixels.
    tab().resize(1200, 900);
    EXPECT_GT(tab().recordView->width() + tab().checklistView->width(), 1000);
}

// Whether a label shows all of its text: on one line within its width, or wrapped
// within its width and height.
bool showsWholeText(const QLabel &label)
{
    // text() is what the label shows at present, so an elided label is measured by its shortened
    // text. The height of 100000 leaves wrapping bound by the width alone. The wrapped width is
    // checked as well, because a single word too long for the line sticks out sideways.
    const QRect room = label.contentsRect();
    const QFontMetrics metrics(label.font());
    if (!label.wordWrap())
        return metrics.horizontalAdvance(label.text()) <= room.width();
    const QRect wrapped
        = metrics.boundingRect(QRect(0, 0, room.width(), 100000), Qt::TextWordWrap, label.text());
    return wrapped.width() <= room.width() && wrapped.height() <= room.height();
}

// On a laptop's screen and at the window's own size, every text of the tab is whole (or
// ends with "…" and shows whole in its tooltip), and a device's mark and note stand beside
// it without scrolling.
TEST_F(HistoryTabTest, AtALaptopsSizeAndTheWindowsOwnNoTextIsCutAndTheMarkStandsByTheDevice)
{
    openWindow();
    // 300 wide characters fit no line at either size, so this comment has to be elided.
    listDevices(4, { { "1000", QString(300, u'長') } });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form().history().checklist().loading(); }, 5000));
    // The first mark asks for the inspector's name and then for the note, so the answers stand in
    // that order.
    t->dialogs.texts = { "山田", "配線逆、センサ不良" };
    tab().checklistView->selectRow(0);
    tab().failAction->trigger();
    // Gives the rhythm label its longer text with both times, so that the width is tested with it
    // and not with the short text for no measurement.
    tab().showRhythm(262, 530);
    form().ui.tabs->setCurrentWidget(&tab());
    for (const QSize size : { QSize(1366, 768), QSize(828, 728) }) {
        form().resize(size);
        // The layout follows a resize through events; without this the old geometry would be
        // measured.
        QCoreApplication::processEvents();
        const QString at = QStringLiteral("%1 × %2: ").arg(size.width()).arg(size.height());
        for (const QLabel *label : tab().findChildren<QLabel *>()) {
            if (label->isVisible()) {
                EXPECT_TRUE(showsWholeText(*label)) << (at + label->text()).toStdString();
            }
        }
        for (const QAbstractButton *button : tab().findChildren<QAbstractButton *>()) {
            if (button->isVisible()) {
                EXPECT_GE(button->width(), button->sizeHint().width()) << (at + button->text()).toStdString();
            }
        }
        ASSERT_EQ(tab().checklistView->model()->index(0, Checklist::NoteColumn).data(), "配線逆、センサ不良");
        const QRect view = tab().checklistView->viewport()->rect();
        for (const int column : { Checklist::DeviceColumn, Checklist::MarkColumn, Checklist::NoteColumn }) {
            // visualRect() is in viewport coordinates, so a cell that is scrolled away or cut at
            // the edge is not contained.
            EXPECT_TRUE(view.contains(
                tab().checklistView->visualRect(tab().checklistView->model()->index(0, column))))
                << at.toStdString() << "column " << column;
        }
    }
    tab().nextCheckButton->click();
    // Row 3 is device 1000 with the long comment, the fourth of the list.
    tab().checklistView->selectRow(3);
    tab().guideAction->trigger();
    EXPECT_TRUE(tab().guideDeviceLabel->text().endsWith(u'…'));
    QTextDocument toolTip; // the tooltip as it shows: its text escaped, never markup
    toolTip.setHtml(tab().guideDeviceLabel->toolTip());
    EXPECT_EQ(toolTip.toPlainText(), "1000  " + QString(300, u'長'));
    EXPECT_TRUE(showsWholeText(*tab().guideDeviceLabel));
}

TEST_F(HistoryTabTest, CyclesOfTheWindowFillTheRecordTheChecklistAndTheRunsFile)
{
    openWindow();
    // This is the first cycle, so relay 3 is recorded as 初期ON, a level found at the start, and not
    // as an edge.
    cycleWith(3, 1);
    cycleWith(5, 1);
    cycleWith(5, 0);
    // Cleared without a cycle of its own, so this change and the ON of 912 are found by the same
    // read.
    plc().setRelay(3, 0);
    cycleWith(912, 1);
    EXPECT_EQ(form().ui.lastRelayEdit->text(), "0912") << "the window still shows the last edge";
    EXPECT_EQ(recordRows(),
        (QStringList { "0912 ON ランプ", "0003 OFF 搬送モーター①", "0005 OFF 非常停止", "0005 ON 非常停止",
            "0003 初期ON 搬送モーター①" }));
    // 0005 was seen going ON and OFF and is 済. 0003 has only an OFF edge, as 初期ON does not count,
    // and 0912 only an ON edge, so both stay 未確認.
    EXPECT_EQ(tab().summaryLabel->text(), "済 1 / NG 0 / 対象外 0 / 未確認 2");
    tab().uncheckedOnlyBox->setChecked(true);
    EXPECT_EQ(tab().checklistView->model()->rowCount(), 2);

    const QString fileName = form().history().file().fileName();
    EXPECT_TRUE(fileName.startsWith(form().dataFolder() + "/history/"));
    const QList<QByteArray> lines = test::readBytes(fileName).split('\n');
    // A header, five entries and the empty piece after the last line end make 7. The file runs
    // oldest first, the other way round from the view.
    ASSERT_EQ(lines.size(), 7);
    EXPECT_TRUE(lines[1].endsWith(",0003,初期ON,搬送モーター①\r"));
    EXPECT_TRUE(lines[5].endsWith(",0912,ON,ランプ\r"));
    EXPECT_TRUE(tab().fileLabel->fullText().contains(fileName));
}

// A device of the I/O list outside the window is read every cycle too: it reaches the
// record, the run's file, the checklist and the chart as one inside does, and the window
// still shows only its own relays.
TEST_F(HistoryTabTest, ListedDevicesOutsideTheWindowAreRecordedAsThoseInsideAndTheWindowShowsNone)
{
    openWindow();
    listDevices(4, { { "1200", "原点センサー" }, { "1201", "扉スイッチ" } });
    // Kept from before the cycles, since the field must not change when only relays outside the
    // window do.
    const QString lastRelay = form().ui.lastRelayEdit->text();
    // Three cycles are needed to make the device 済: the first gives 初期ON, which is no edge, and
    // the next two give an OFF and an ON edge. The two edges count in either order.
    cycleWith(1200, 1);
    cycleWith(1200, 0);
    cycleWith(1200, 1);
    EXPECT_EQ(recordRows(),
        (QStringList { "1200 ON 原点センサー", "1200 OFF 原点センサー", "1200 初期ON 原点センサー" }));
    EXPECT_EQ(tab().summaryLabel->text(), "済 1 / NG 0 / 対象外 0 / 未確認 4");
    const QList<QByteArray> lines = test::readBytes(form().history().file().fileName()).split('\n');
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines[1].endsWith(",1200,初期ON,原点センサー\r"));
    EXPECT_TRUE(lines[3].endsWith(",1200,ON,原点センサー\r"));
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    EXPECT_EQ(form().history().traces().levelAt(1200, now), Level::On);
    EXPECT_EQ(form().history().traces().levelAt(1201, now), Level::Off)
        << "known from OPEN on: no dashed lane";

    EXPECT_EQ(form().ui.lastRelayEdit->text(), lastRelay);
    // The words kept for the window stay zero although 1200 was on, so a listed device outside it
    // must not leak into them.
    EXPECT_EQ(form().monitorState().readWords, (std::array<std::uint16_t, kWindowChannels> {}));
    // Starts at 1 because row 0 and column 0 of the grid hold the headers.
    for (int row = 1; row <= kWindowChannels; ++row)
        for (int column = 1; column <= kBitsPerChannel; ++column)
            EXPECT_EQ(form().ui.monitorGrid->cell(column, row), "");
}

// A list that reaches past the chosen model's last relay: the devices beyond are named once
// in a box and counted in the tab's line, apart from the rows that name no relay.
TEST_F(HistoryTabTest, DevicesPastThePlcsLastRelayAreNamedOnceInABoxAndCountedInTheLine)
{
    openWindow();
    QComboBox *models = form().ui.modelList;
    // Picks the model by its last relay, so the test does not depend on the order of the model
    // list. Entries without ranges are passed over.
    for (int index = 0; index < models->count(); ++index) {
        const std::optional<DeviceRanges> ranges = entryRanges(models->itemData(index).toInt());
        if (ranges && ranges->lastRelay == 59915)
            models->setCurrentIndex(index);
    }
    // R59915 is the very last relay and still belongs to the list, while R60000 and X6001 lie
    // beyond it. DM100 names no relay at all and is counted apart, which gives the 1 row and 2
    // devices expected below.
    listDevices(
        4, { { "R59915", "最後" }, { "R60000", "範囲外" }, { "X6001", "範囲外 X" }, { "DM100", "設定" } });
    // Lets queued events run, so that a box put off to the event loop is counted too.
    QCoreApplication::processEvents();
    ASSERT_EQ(t->dialogs.information.size(), 1);
    EXPECT_EQ(t->dialogs.information.first(),
        "I/O リストのうち 2 デバイスは監視しません。\nPLC の最後のリレー 59915 より後です: R60000, X6001");
    EXPECT_EQ(tab().skippedRowsButton->text().toStdString(),
        "1 行はリレー番号ではありません　2 デバイスは PLC の最後のリレー 59915 より後です");
    EXPECT_FALSE(tab().skippedRowsButton->isHidden());
    // The label has a single line, so the line break of the box's text appears here as a space.
    EXPECT_TRUE(tab().noticeLabel->fullText().endsWith(
        " I/O リストのうち 2 デバイスは監視しません。 PLC の最後のリレー 59915 より後です: R60000, X6001"));

    // The list changes, but the devices beyond the last relay do not, so no second box may come
    // up.
    listDevices(8, { { "0100", "追加" } });
    QCoreApplication::processEvents();
    EXPECT_EQ(t->dialogs.information.size(), 1) << "told once while the same devices lie beyond";
    tab().skippedRowsButton->click();
    ASSERT_EQ(t->dialogs.information.size(), 2);
    // The row numbers are those of the comment table: DM100 went in fourth from row 4 on, so it is
    // row 7.
    EXPECT_EQ(t->dialogs.information.last().toStdString(),
        "デバイスがリレー番号ではないため、チェックリストに入らない行:\n7 行目: DM100,設定\n"
        "デバイスが PLC の最後のリレー 59915 より後のため、チェックリストに入らず監視もしない行:\n"
        "5 行目: R60000,範囲外\n6 行目: X6001,範囲外 X");

    // What the monitor does not read stays in the same line.
    const std::vector<QString> notices {
        "I/O リストのうち 16 デバイスは監視しません。\n1 サイクルに読むのは…"
    };
    // Hands in a finished cycle that carries nothing but a notice, so no list of that length has
    // to be built.
    form().history().cycleCompleted({ CycleStart::None, 0, {}, {}, {}, {}, notices });
    EXPECT_TRUE(tab().noticeLabel->fullText().endsWith(
        " I/O リストのうち 16 デバイスは監視しません。 1 サイクルに読むのは…"));
}

TEST_F(HistoryTabTest, TheTabShowsThePeriodOfTheReadsAndTheShortestPulseSureToBeSeen)
{
    openWindow();
    EXPECT_EQ(tab().rhythmLabel->text(), "読み出し周期: 未計測");
    // Made-up times are handed in directly, so the text and the colour do not depend on how fast
    // the test runs: 262 ms lies below the bound of 300 ms, and 420 ms further down lies above it.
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
    // Only the comment 非常停止 contains the filter's text, so the entry of relay 3 drops out of the
    // view.
    EXPECT_EQ(recordRows(), (QStringList { "0005 OFF 非常停止", "0005 ON 非常停止" }));
    // Both selected record rows are of relay 5 and give one lane between them. The checklist's row
    // 0 adds relay 3 after it, so there are two lanes, the record's device first.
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
    // Named without a suffix on purpose: the save has to add .csv, as the read further down
    // expects. The checklist's name already has one and is used as it is.
    const QString recordFile = t->dir.filePath("record");
    const QString checklistFile = t->dir.filePath("checklist.csv");
    t->dialogs.chosenFiles = { recordFile, checklistFile };
    tab().saveRecordButton->click();
    tab().saveChecklistButton->click();
    // A list never saved: the names propose what they hold and the day.
    ASSERT_EQ(t->dialogs.fileDialogFolders.size(), 2);
    EXPECT_TRUE(t->dialogs.fileDialogFolders[0].startsWith("記録_"))
        << t->dialogs.fileDialogFolders[0].toStdString();
    EXPECT_TRUE(t->dialogs.fileDialogFolders[1].startsWith("チェックリスト_"));
    const QByteArray saved = test::readBytes(recordFile + ".csv");
    const QByteArray onDisk = test::readBytes(form().history().file().fileName());
    EXPECT_EQ(saved, onDisk) << "the same CSV as the run's file";
    EXPECT_TRUE(test::readBytes(checklistFile).contains("0003,搬送モーター①,"));

    // Clearing empties the record on show only; the bytes on disk are compared with those read
    // before it.
    tab().clearButton->click();
    EXPECT_EQ(tab().recordView->model()->rowCount(), 0);
    EXPECT_EQ(test::readBytes(form().history().file().fileName()), onDisk);
    EXPECT_EQ(tab().summaryLabel->text(), "済 1 / NG 0 / 対象外 0 / 未確認 2") << "the checklist stays";
    EXPECT_TRUE(t->dialogs.information.isEmpty());
    EXPECT_TRUE(t->dialogs.errors.isEmpty());
}

// The name an export proposes: the machine's I/O list, what the file holds, the day.
TEST(ExportNames, ProposeTheMachineWhatTheyHoldAndTheDay)
{
    const QDate day(2026, 12, 18);
    // Only the last suffix is dropped, so "ライン A.io.csv" keeps its ".io". The list's folder is
    // kept, and with no list file the name starts with what the export holds, without a folder or
    // a leading underscore.
    EXPECT_EQ(proposedFileName("/work/ライン A/ライン A.io.csv", "チェックシート", day),
        "/work/ライン A/ライン A.io_チェックシート_2026-12-18");
    EXPECT_EQ(proposedFileName({}, "記録", day), "記録_2026-12-18");
}

TEST_F(HistoryTabTest, AFileThatCannotBeWrittenGivesOneBoxAndMonitoringGoesOn)
{
    // A plain file takes the name of the history folder, so the run's file cannot be created in
    // it. It has to be there before OPEN, hence the hook.
    openWindow(
        [this] { test::writeBytes(form().dataFolder() + "/history", "a file where a folder should be"); });
    // The levels go 1, 0, 1, 0: 初期ON, OFF, ON and OFF make four entries and end on OFF. The
    // failure may be told only once over all of them.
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

TEST_F(HistoryTabTest, MarksAskTheInspectorOnceKeepTheNameInTheSettingsAndCount)
{
    openWindow();
    const QString settings = t->dir.filePath("orvanel.ini");
    EXPECT_EQ(tab().failAction->shortcut(), QKeySequence(Qt::Key_N));
    EXPECT_EQ(tab().excludeAction->shortcut(), QKeySequence(Qt::Key_X));
    EXPECT_EQ(tab().holdAction->shortcut(), QKeySequence(Qt::Key_H));
    EXPECT_EQ(tab().unmarkAction->shortcut(), QKeySequence(Qt::Key_Delete));
    EXPECT_EQ(tab().printAction->shortcut(), QKeySequence(QKeySequence::Print));

    // The name is given with spaces around it, to be trimmed before it is stored.
    t->dialogs.texts = { "  山田  ", "配線逆" };
    tab().checklistView->selectRow(0);
    tab().failAction->trigger();
    ASSERT_EQ(t->dialogs.textPrompts.size(), 2);
    EXPECT_EQ(t->dialogs.textPrompts[1], "0003 搬送モーター① の NG の内容（例: 配線逆、センサ不良）")
        << "the note's question names the device";
    EXPECT_EQ(IniFile(settings).readString("Check", "Inspector", {}), "山田");
    EXPECT_TRUE(test::readBytes(settings).startsWith("[Ports]\n")) << "the other sections stay as they were";
    const Checklist &checklist = form().history().checklist();
    // The time of the mark comes from the clock, so the expected value borrows it from the mark
    // itself and only the other three fields are really compared.
    EXPECT_EQ(checklist.deviceAtRow(0).mark,
        (DeviceMark { MarkKind::Failed, "配線逆", "山田", checklist.deviceAtRow(0).mark.when }));

    tab().checklistView->selectRow(1);
    tab().excludeAction->trigger();
    EXPECT_EQ(t->dialogs.textPrompts.size(), 2) << "the name is asked once; 対象外 needs no note";
    EXPECT_EQ(tab().summaryLabel->text(), "済 0 / NG 1 / 対象外 1 / 未確認 1");
    // An action works on all selected rows, including the third, which has no mark to remove.
    tab().checklistView->selectAll();
    tab().unmarkAction->trigger();
    EXPECT_EQ(tab().summaryLabel->text(), "済 0 / NG 0 / 対象外 0 / 未確認 3");
    // Just the reason is needed now, as the name is known from the first mark.
    t->dialogs.texts = { "部品待ち" };
    tab().checklistView->selectRow(2);
    tab().holdAction->trigger();
    EXPECT_EQ(checklist.deviceAtRow(2).result(), CheckResult::OnHold);
    EXPECT_EQ(t->dialogs.textPrompts.last(), "0912 ランプ を保留にする理由");
    // No text is left by now, so the question is cancelled. Its wording is still checked: with
    // several rows selected it names the first device and counts the others, here 2.
    tab().checklistView->selectAll();
    tab().failAction->trigger();
    EXPECT_EQ(t->dialogs.textPrompts.last(),
        "0003 搬送モーター① ほか 2 デバイス の NG の内容（例: 配線逆、センサ不良）");
    // A cancelled note leaves the device as it was.
    tab().failAction->trigger();
    EXPECT_EQ(checklist.deviceAtRow(2).result(), CheckResult::OnHold);
}

// 次の確認 on the simulated PLC: the first unchecked device comes up in large type; once it
// is seen ON and then OFF it is 済 and the next comes up; 保留 and 対象外 pass a device over.
TEST_F(HistoryTabTest, TheGuidedCheckAwaitsOneDeviceAfterAnotherOnTheSimulator)
{
    openWindow();
    // A first cycle with the relays off sets the starting levels, so the ON that follows is an
    // edge. Without it relay 3 would begin as 初期ON, which does not count.
    form().fireMonitorTimer();
    // With no device awaited the first label is empty, so the text expected then begins with the
    // joining space.
    const auto shown
        = [this] { return tab().guideDeviceLabel->fullText() + " " + tab().guideAwaitingLabel->text(); };
    EXPECT_EQ(shown(), " 次の確認で、未確認のデバイスを順に案内します");
    tab().nextCheckButton->click();
    EXPECT_EQ(shown(), "0003  搬送モーター① ON を待っています");
    cycleWith(3, 1);
    EXPECT_EQ(shown(), "0003  搬送モーター① OFF を待っています");
    cycleWith(3, 0);
    const Checklist &checklist = form().history().checklist();
    EXPECT_EQ(checklist.deviceAtRow(0).result(), CheckResult::Done);
    EXPECT_EQ(shown(), "0005  非常停止 ON を待っています");

    t->dialogs.texts = { "山田", "部品待ち" };
    // Row 1 is 0005, the device awaited at this moment. Putting it on hold has to move the guide
    // on at once, without a cycle.
    tab().checklistView->selectRow(1);
    tab().holdAction->trigger();
    EXPECT_EQ(shown(), "0912  ランプ ON を待っています");
    tab().checklistView->selectRow(2);
    tab().excludeAction->trigger();
    EXPECT_EQ(shown(), " 次の確認で、未確認のデバイスを順に案内します") << "only a held device is left";

    tab().checklistView->selectRow(1);
    tab().guideAction->trigger();
    EXPECT_EQ(shown(), "0005  非常停止 ON を待っています") << "the held device, asked for";
    EXPECT_EQ(form().history().guide().awaited(), 5);
}

TEST_F(HistoryTabTest, ASuspectShowsAfterTheCommentAndIsDismissedByTheInspector)
{
    openWindow();
    // Without this cycle the first ON would be 初期ON and only five changes would be counted, not
    // the six expected below.
    form().fireMonitorTimer();
    for (int edge = 0; edge < 6; ++edge)
        cycleWith(5, edge % 2 == 0 ? 1 : 0);
    // Positions are compared by visual index, since a header can show a column elsewhere than its
    // number in the model says.
    const QHeaderView &header = *tab().checklistView->horizontalHeader();
    EXPECT_EQ(header.visualIndex(Checklist::SuspectColumn), header.visualIndex(Checklist::CommentColumn) + 1);
    const QAbstractItemModel &model = *tab().checklistView->model();
    EXPECT_EQ(
        model.index(1, Checklist::SuspectColumn).data().toString(), "0005 が 2 秒間に 6 回変化しました");

    tab().checklistView->selectRow(1);
    // Picks the first suspect offered, but leaves no text for the reason, so the dismissal is
    // broken off.
    t->dialogs.choices = { 0 };
    tab().dismissSuspectAction->trigger();
    EXPECT_EQ(t->dialogs.offeredChoices, (QList<QStringList> { { "0005 が 2 秒間に 6 回変化しました" } }));
    EXPECT_EQ(model.index(1, Checklist::SuspectColumn).data().toString(), "0005 が 2 秒間に 6 回変化しました")
        << "no reason given, nothing dismissed";

    t->dialogs.choices = { 0 };
    // Here the reason is asked for before the name, the other way round from a mark.
    t->dialogs.texts = { "盤の振動による", "山田" };
    tab().dismissSuspectAction->trigger();
    EXPECT_EQ(model.index(1, Checklist::SuspectColumn).data().toString(), "");
    // A dismissed suspect leaves the column but stays in the check's state, with who dismissed it
    // and why.
    const std::vector<Suspect> &suspects = form().history().checklist().state().suspects();
    ASSERT_EQ(suspects.size(), 1U);
    EXPECT_EQ(suspects.front().dismissedBy, "山田");
    EXPECT_EQ(suspects.front().dismissalNote, "盤の振動による");
}

TEST_F(HistoryTabTest, TheCheckFollowsTheCommentFileAndComesBackWithIt)
{
    openWindow();
    const QString listA = t->dir.filePath("a.csv");
    const QString listB = t->dir.filePath("b.csv");
    const auto save = [&](const QString &file) {
        t->dialogs.chosenFiles.push_back(file);
        form().ui.saveCommentsButton->click();
    };
    // Both files hold the same devices, so the checks kept for them can differ only by the file
    // they belong to.
    save(listA);
    save(listB);
    const auto load = [&](const QString &file) {
        t->dialogs.chosenFiles.push_back(file);
        form().ui.loadCommentsButton->click();
        // The check of a list is read in the background, so the tab may be looked at only after
        // this wait. A failed ASSERT leaves just the lambda; the test itself goes on.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !form().history().checklist().loading(); }, 5000));
    };
    load(listA);
    cycleWith(3, 1);
    cycleWith(3, 0);
    cycleWith(3, 1);
    EXPECT_EQ(tab().summaryLabel->text(), "済 1 / NG 0 / 対象外 0 / 未確認 2");
    EXPECT_TRUE(tab().checkLabel->fullText().contains("a.csv"));
    // Seven answers for the sheet's questions but no file chosen, so the export goes as far as the
    // file dialog, whose proposed name is then checked.
    t->dialogs.texts = { "ラインA", "東邦精機", "E-1234", "C", "192.168.0.10", "", "" };
    tab().exportSheetButton->click(); // cancelled
    // The day is today's, so it is matched by its form; the folder is escaped because a path may
    // hold characters special to a pattern.
    EXPECT_TRUE(QRegularExpression("^" + QRegularExpression::escape(t->dir.filePath("a_チェックシート_"))
        + "\\d{4}-\\d{2}-\\d{2}\\.xlsx$")
                    .match(t->dialogs.fileDialogFolders.last())
                    .hasMatch())
        << t->dialogs.fileDialogFolders.last().toStdString() << ": the list's name, in its folder";
    load(listB);
    EXPECT_EQ(tab().summaryLabel->text(), "済 0 / NG 0 / 対象外 0 / 未確認 3");
    load(listA);
    EXPECT_EQ(tab().summaryLabel->text(), "済 1 / NG 0 / 対象外 0 / 未確認 2");

    // Undoing a load gives back the list before it, and that list's check.
    load(listB);
    // Sent to the comment grid itself, as it is the grid that undoes the load.
    QKeyEvent undo(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier);
    QApplication::sendEvent(form().ui.commentGrid, &undo);
    EXPECT_EQ(form().ui.commentFileEdit->text(), listA);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form().history().checklist().loading(); }, 5000));
    EXPECT_EQ(tab().summaryLabel->text(), "済 1 / NG 0 / 対象外 0 / 未確認 2");
}

// The list copied to a stick and opened from there: the check of its devices is offered,
// with what it is of, before anything is checked anew; Yes continues it there. The list's
// SHA-256 is that of the bytes read, whatever the file holds later.
TEST_F(HistoryTabTest, AListCopiedToAnotherFolderIsOfferedItsCheckWithItsHeader)
{
    openWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form().history().checklist().loading(); }, 5000));
    const QString listA = t->dir.filePath("a.csv");
    t->dialogs.chosenFiles.push_back(listA);
    form().ui.saveCommentsButton->click();
    cycleWith(3, 1);
    cycleWith(3, 0);
    cycleWith(3, 1);
    // Set directly on the checklist, so no questions about the check have to be answered here.
    form().history().checklist().setHeader({ "ラインA", "東邦精機", "E-1234", "C", "", "", "" });
    // The check is written in the background and has to be on disk before the copied list is
    // opened.
    form().history().checklist().waitWritten();

    QDir(t->dir.path()).mkpath("usb");
    const QString copy = t->dir.filePath("usb/a.csv");
    ASSERT_TRUE(QFile::copy(listA, copy));
    // The answer has to be ready before the load, since the question comes up while events are
    // processed in the wait below.
    t->dialogs.answers = { true };
    t->dialogs.chosenFiles.push_back(copy);
    form().ui.loadCommentsButton->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !t->dialogs.questions.isEmpty(); }, 5000))
        << "a new check never begins without a word";
    for (const char *told : { "同じデバイスのチェック", "ラインA", "東邦精機", "a.csv", "済 1 / NG 0" })
        EXPECT_TRUE(t->dialogs.questions.last().contains(QString::fromUtf8(told))) << told;
    // The question having been asked is not enough: the old check shows only after it has been
    // taken over, so this waits for its count.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tab().summaryLabel->text().startsWith("済 1"); }, 5000))
        << tab().summaryLabel->text().toStdString();
    const CheckState &state = form().history().checklist().state();
    EXPECT_EQ(state.header.project, "ラインA");
    EXPECT_EQ(state.listFile, copy);
    EXPECT_TRUE(tab().checkLabel->fullText().contains("a.csv"));

    // The digest is taken before the file is overwritten. The sheet must still give this value
    // afterwards, which it could not if it read the file again.
    const QString read = QCryptographicHash::hash(test::readBytes(copy), QCryptographicHash::Sha256).toHex();
    test::writeBytes(copy, "0003,changed after it was read\r\n");
    EXPECT_EQ(checkSheet(form().history().checklist().state(), 0).listDigest, read);
}

TEST_F(HistoryTabTest, ANewCheckIsAskedForFirstAndTheOldOneStaysOnDisk)
{
    openWindow();
    cycleWith(3, 1);
    cycleWith(3, 0);
    cycleWith(3, 1);
    // No answer is prepared, which counts as No.
    tab().newCheckButton->click();
    ASSERT_EQ(t->dialogs.questions.size(), 1);
    EXPECT_TRUE(t->dialogs.questions.first().startsWith("新しいチェックを開始しますか？"));
    EXPECT_EQ(tab().summaryLabel->text(), "済 1 / NG 0 / 対象外 0 / 未確認 2") << "No keeps the check";
    t->dialogs.answers = { true };
    tab().newCheckButton->click();
    EXPECT_EQ(tab().summaryLabel->text(), "済 0 / NG 0 / 対象外 0 / 未確認 3");
    form().history().checklist().waitWritten();
    const QString checks = form().dataFolder() + "/checks";
    // The list was never saved to a file, hence "unsaved". The pattern asks for a further part in
    // the middle, so a plain unsaved.check is not counted, only the check set aside.
    EXPECT_EQ(QDir(checks).entryList({ "unsaved.*.check" }, QDir::Files).size(), 1);
}

TEST_F(HistoryTabTest, TheSheetIsWrittenByAThreadAndPrintedThroughAPreview)
{
    openWindow();
    cycleWith(3, 1);
    cycleWith(3, 0);
    // The first name has no suffix and becomes sheet.xlsx; the second chooses a PDF by its own.
    // The export broken off next must not use up either.
    t->dialogs.chosenFiles = { t->dir.filePath("sheet"), t->dir.filePath("sheet.pdf") };
    tab().exportSheetButton->click();
    EXPECT_TRUE(t->dialogs.fileDialogFolders.isEmpty()) << "what the check is of, not told, makes no sheet";
    ASSERT_FALSE(t->dialogs.textPrompts.isEmpty());
    EXPECT_EQ(t->dialogs.textPrompts.last(), "チェックの情報: 工事名または機械名");

    // What the check is of is asked once; the names by the boxes each time.
    t->dialogs.texts = { "ラインA", "東邦精機", "E-1234", "C", "192.168.0.10", "佐藤", "" };
    tab().exportSheetButton->click();
    tab().waitForSheet();
    t->dialogs.texts = { "佐藤", "" };
    tab().exportSheetButton->click();
    tab().waitForSheet();
    EXPECT_TRUE(t->dialogs.texts.empty());
    EXPECT_EQ(form().history().checklist().state().header,
        (CheckHeader { "ラインA", "東邦精機", "E-1234", "C", "192.168.0.10", "佐藤", "" }));
    // The thread's result reaches the tab through the event loop, so the label names the file only
    // after this.
    QCoreApplication::processEvents();
    // An .xlsx file is a ZIP archive and starts with "PK"; a PDF starts with "%PDF".
    EXPECT_TRUE(test::readBytes(t->dir.filePath("sheet.xlsx")).startsWith("PK"));
    EXPECT_TRUE(test::readBytes(t->dir.filePath("sheet.pdf")).startsWith("%PDF"));
    EXPECT_TRUE(tab().fileLabel->fullText().contains("sheet.pdf"));
    EXPECT_TRUE(t->dialogs.errors.isEmpty());
    // The check keeps both sheets as made, of the same data: the list's changes since the
    // last sheet are told from them.
    const std::vector<IssuedSheet> &made = form().history().checklist().state().sheets();
    ASSERT_EQ(made.size(), 2U);
    EXPECT_EQ(made[0].fingerprint, made[1].fingerprint);

    const QString printed = t->dir.filePath("printed.pdf");
    // Stands in for the preview window: it sends the printer to a file and calls paint as the
    // preview would, so the pages are really drawn without anyone to close a window.
    tab().setPrintPreview([&](QPrinter &printer, const std::function<void(QPrinter &)> &paint) {
        EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
        printer.setOutputFileName(printed);
        paint(printer);
    });
    t->dialogs.texts = { "佐藤", "高橋" };
    tab().printAction->trigger();
    EXPECT_TRUE(test::readBytes(printed).startsWith("%PDF"));
}

// A name or a note longer than the check keeps is refused with a message that says the bound.
TEST_F(HistoryTabTest, ATooLongNameOrNoteIsRefusedSayingTheBound)
{
    openWindow();
    tab().checklistView->selectRow(1);
    // The name is asked first, and at 41 characters it is refused, so the note is not reached.
    t->dialogs.texts = { QString(41, u'名') };
    tab().failAction->trigger();
    ASSERT_EQ(t->dialogs.errors.size(), 1);
    EXPECT_EQ(t->dialogs.errors.last(), "40 文字までにしてください（41 文字ありました）。");
    // A name of exactly 40 characters passes, which brings up the note, and that one is over its
    // own bound of 200 by one.
    t->dialogs.texts = { QString(40, u'名'), QString(201, u'x') };
    tab().failAction->trigger();
    EXPECT_EQ(t->dialogs.errors.last(), "200 文字までにしてください（201 文字ありました）。");
    // Neither attempt may leave a mark behind, not even the second, whose name was accepted.
    EXPECT_EQ(form().history().checklist().summary().failed, 0);
}

} // namespace
} // namespace orvanel
