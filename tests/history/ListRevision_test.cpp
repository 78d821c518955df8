#include "ListChangePrinter.h"
#include "history/CheckJournal.h"
#include "history/CheckStore.h"
#include "history/Checklist.h"
#include "support/TempFiles.h"

#include <QDateTime>
#include <QTest>
#include <gtest/gtest.h>

namespace orvanel {
namespace {

qint64 at(int minute)
{
    return QDateTime(QDate(2026, 12, 16), QTime(8, minute, 0)).toMSecsSinceEpoch();
}

// A row of an imported list and its details.
using ImportedRow = std::pair<IoListRow, IoDetails>;

ImportedRow row(const char *device, const char *comment, const char *type, const char *terminal,
    const char *drawing = "E-101", const char *panel = "盤A")
{
    return { { device, comment }, { type, terminal, drawing, panel } };
}

std::vector<IoListRow> tableRows(const std::vector<ImportedRow> &imported)
{
    std::vector<IoListRow> rows;
    for (const auto &[row, details] : imported)
        rows.push_back(row);
    return rows;
}

// The list imported, then revised with one change of each kind, in a check kept on disk.
class ListRevisionTest : public test::FileTest {
protected:
    ListRevisionTest()
    {
        checklist = open({});
        importList(first);
    }

    // As the window opens the comment file that holds the rows.
    std::unique_ptr<Checklist> open(const std::vector<IoListRow> &rows)
    {
        auto opened
            = std::make_unique<Checklist>(CheckStore(path(QStringLiteral("checks"))), [this] { return now; });
        opened->setIoList(rows);
        opened->openList(listFile);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !opened->loading(); }, 5000));
        return opened;
    }

    // As the window imports: the changes against the list in the check, then the import.
    std::vector<ListChange> importList(const std::vector<ImportedRow> &imported)
    {
        const std::vector<IoListRow> rows = tableRows(imported);
        std::vector<IoDetails> details;
        for (const auto &[row, rowDetails] : imported)
            details.push_back(rowDetails);
        const std::vector<ListChange> changes
            = listChanges(checklist->state(), listedDevices(rows, checklist->lastRelay(), details));
        ListImport import { checklist->state().nextRevision(!changes.empty()), 0,
            QStringLiteral("io-rev.xlsx"), QStringLiteral("IO"),
            { "アドレス", "信号名", "入出力", "端子", "図番", "盤名" }, changes };
        checklist->importList(rows, details, import);
        return changes;
    }

    void seeOnAndOff(RelayNumber relay)
    {
        for (const Change change : { Change::On, Change::Off }) {
            const HistoryEntry entry { now += 1000, relay, change, QString() };
            checklist->noteChanges({ &entry, 1 });
        }
    }

    CheckResult resultOf(RelayNumber relay) const { return checklist->state().device(relay)->result(); }
    QString reasonOf(RelayNumber relay) const { return checklist->state().device(relay)->recheck.reason; }

    const std::vector<ImportedRow> first { row("0500", "搬送モーター", "入力", "X1-3"),
        row("0501", "非常停止", "入力", "X1-4"), row("0502", "原点センサー", "入力", "X2-1"),
        row("0503", "ランプ", "出力", "Y1-1"), row("0504", "ブザー", "出力", "Y1-2"),
        row("0505", "バルブ", "出力", "Y1-3"), row("0506", "予備", "出力", "Y1-4"),
        row("0507", "旧ポンプ", "出力", "Y1-5") };
    const std::vector<ImportedRow> revised { row("0500", "搬送モーター", "入力", "X1-3"),
        row("0501", "非常停止", "入力", "X1-5"), row("X11A", "原点センサー", "入力", "X2-1"),
        row("0503", "運転ランプ", "出力", "Y1-1"), row("0504", "ブザー", "入力", "Y1-2"),
        row("0505", "バルブ", "出力", "Y1-3", "E-101", "盤B"), row("0506", "予備", "出力", "Y1-4", "E-102"),
        row("0508", "新センサー", "入力", ""), row("0509", "追加ランプ", "出力", "") };
    qint64 now = at(0);
    QString listFile = writeFile(QStringLiteral("io.csv"), "0500,a\r\n");
    std::unique_ptr<Checklist> checklist;
};

TEST_F(ListRevisionTest, SetsBackOnlyTheDevicesItChangesEachWithItsReason)
{
    for (const RelayNumber relay : { 500, 501, 502, 503, 504, 505, 506 })
        seeOnAndOff(relay);
    seeOnAndOff(509); // seen before it was listed
    const int ng = 1;
    checklist->mark({ &ng, 1 }, MarkKind::Failed, QStringLiteral("配線逆"), QStringLiteral("山田"));
    const DeviceCheck before500 = *checklist->state().device(500);

    now = at(60);
    const std::vector<ListChange> changes = importList(revised);
    EXPECT_EQ(changes,
        (std::vector<ListChange> { { ListChangeKind::TerminalChanged, 501, -1, "X1-4", "X1-5" },
            { ListChangeKind::Readdressed, 1110, 502, "原点センサー", "原点センサー" },
            { ListChangeKind::CommentChanged, 503, -1, "ランプ", "運転ランプ" },
            { ListChangeKind::TypeChanged, 504, -1, "出力", "入力" },
            { ListChangeKind::PanelChanged, 505, -1, "盤A", "盤B" },
            { ListChangeKind::DrawingChanged, 506, -1, "E-101", "E-102" },
            { ListChangeKind::Added, 508, -1, "", "新センサー" },
            { ListChangeKind::Added, 509, -1, "", "追加ランプ" },
            { ListChangeKind::Removed, 507, -1, "旧ポンプ", "" } }));

    // Unchanged and a new drawing page: as they were, progress, marks and all.
    EXPECT_EQ(*checklist->state().device(500), before500);
    EXPECT_EQ(resultOf(506), CheckResult::Done);
    EXPECT_EQ(checklist->state().device(506)->details.drawing, "E-102");
    // Each change of signal, wiring or place: 要再確認 with its reason, the NG taken back.
    EXPECT_EQ(resultOf(501), CheckResult::Recheck);
    EXPECT_EQ(checklist->state().device(501)->mark, DeviceMark {});
    EXPECT_EQ(reasonOf(501), "改訂1: 端子 X1-4 → X1-5");
    EXPECT_EQ(reasonOf(1110), "改訂1: 0502 から移動");
    EXPECT_EQ(reasonOf(503), "改訂1: コメント ランプ → 運転ランプ");
    EXPECT_EQ(reasonOf(504), "改訂1: 種別 出力 → 入力");
    EXPECT_EQ(reasonOf(505), "改訂1: 盤 盤A → 盤B");
    for (const RelayNumber relay : { 1110, 503, 504, 505 })
        EXPECT_EQ(resultOf(relay), CheckResult::Recheck) << relay;
    // Added: new is 未, one seen before it was listed is checked again.
    EXPECT_EQ(resultOf(508), CheckResult::Unchecked);
    EXPECT_EQ(reasonOf(509), "改訂1: 追加 追加ランプ");
    EXPECT_EQ(resultOf(509), CheckResult::Recheck);
    EXPECT_EQ(checklist->summary(), (CheckSummary { 2, 0, 0, 7 }));
    EXPECT_EQ(checklist->index(2, Checklist::CheckedColumn).data().toString(), "要再確認");
    EXPECT_EQ(checklist->index(1, Checklist::RecheckColumn).data().toString(), "改訂1: 端子 X1-4 → X1-5");
    EXPECT_EQ(checklist->index(1, Checklist::TerminalColumn).data().toString(), "X1-5");

    // Seen both ways since the revision: 済 again.
    seeOnAndOff(501);
    EXPECT_EQ(resultOf(501), CheckResult::Done);

    // All of it is kept: the check read again is the same, the import remembers its headings.
    const CheckState kept = checklist->state();
    checklist.reset();
    checklist = open(tableRows(revised));
    EXPECT_TRUE(checklist->state() == kept);
    ASSERT_EQ(kept.imports().size(), 2U);
    EXPECT_EQ(kept.imports()[1].revision, 1);
    EXPECT_EQ(kept.imports()[1].headings[3], "端子");
    // And so is its compacted form.
    EXPECT_TRUE(readCheckFile(compactedCheckFile(kept))->state == kept);
}

TEST_F(ListRevisionTest, TheSameListAgainChangesNothing)
{
    seeOnAndOff(500);
    const CheckState before = checklist->state();
    EXPECT_TRUE(importList(first).empty());
    EXPECT_EQ(checklist->state().listed().size(), before.listed().size());
    EXPECT_EQ(checklist->state().imports().back().revision, 0);
    EXPECT_EQ(resultOf(500), CheckResult::Done);
}

TEST_F(ListRevisionTest, SignalsOfTwoDevicesAreNotTakenForAMove)
{
    // 予備 twice: no move can be told, so one is removed and the other added.
    const std::vector<ImportedRow> spares { row("0500", "予備", "入力", "X1-3"),
        row("0501", "予備", "入力", "X1-4") };
    importList(spares);
    const std::vector<ListChange> changes
        = importList({ row("0500", "予備", "入力", "X1-3"), row("0600", "予備", "入力", "X1-4") });
    EXPECT_EQ(changes,
        (std::vector<ListChange> { { ListChangeKind::Added, 600, -1, "", "予備" },
            { ListChangeKind::Removed, 501, -1, "予備", "" } }));
}

TEST(ModelRange, ListsRelaysUpToTheModelsLastOne)
{
    Checklist checklist;
    const std::vector<IoListRow> rows { { "R150000", "増設ユニット入力" }, { "X10F", "原点" } };
    checklist.setLastRelay(entryRanges(0x020D)->lastRelay); // the KV-7000 entry: KV-7000, 8000, X
    checklist.setIoList(rows);
    EXPECT_EQ(checklist.relays(), (std::vector<RelayNumber> { 150000, 1015 }));
    checklist.setLastRelay(entryRanges(0x0208)->lastRelay); // KV Nano
    checklist.setIoList(rows);
    EXPECT_EQ(checklist.relays(), (std::vector<RelayNumber> { 1015 }));
    ASSERT_EQ(checklist.skippedRows().size(), 1U);
    EXPECT_EQ(checklist.skippedRows()[0].device, "R150000");
}

} // namespace
} // namespace orvanel
