#include "history/Checklist.h"

#include <QDateTime>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace orvanel {
namespace {

qint64 at(int second)
{
    return QDateTime(QDate(2026, 12, 16), QTime(8, 0, second, 5)).toMSecsSinceEpoch();
}

class ChecklistTest : public ::testing::Test {
protected:
    ChecklistTest()
    {
        const std::vector<IoListRow> rows { { "0500", "搬送モーター" }, { "", "no device" }, { "501", "" },
            { "0501", "shadowed by the row above" }, { "0500", "shadowed too" }, { "0600", "非常停止" },
            { "0700", "ランプ" } };
        checklist.setIoList(rows);
    }

    void note(RelayNumber relay, Change change, int second)
    {
        const HistoryEntry entry { at(second), relay, change, QString() };
        checklist.noteChanges({ &entry, 1 });
    }

    QStringList shownDevices() const
    {
        QStringList devices;
        for (int row = 0; row < checklist.rowCount(); ++row)
            devices << checklist.index(row, Checklist::DeviceColumn).data().toString();
        return devices;
    }

    Checklist checklist;
};

TEST_F(ChecklistTest, TheListHoldsWhatTheLookupFindsWithACommentInTableOrder)
{
    EXPECT_EQ(shownDevices(), (QStringList { "0500", "0600", "0700" }));
    EXPECT_EQ(checklist.index(0, Checklist::CommentColumn).data().toString(), "搬送モーター");
    EXPECT_EQ(checklist.summary(), (Checklist::Summary { 0, 3 }));
    EXPECT_EQ(checklistSummaryText(checklist.summary()), "確認済み 0 / 3");
}

// An I/O list as engineers write it: a header, relays with the "R" prefix, data devices
// and notes among them.
TEST(ChecklistRows, OnlyRowsThatNameARelayAreIoToCheckAndTheOthersAreCounted)
{
    Checklist checklist;
    const std::vector<IoListRow> rows { { "デバイス", "コメント" }, { "R501", "バルブ" }, { "", "" },
        { "R0503", "ポンプ" }, { "DM100", "タイマー設定" }, { "X10F", "入力" }, { "0503", "shadowed" },
        { "", "注記" } };
    checklist.setIoList(rows);
    QStringList entries;
    for (int row = 0; row < checklist.rowCount(); ++row)
        entries << checklist.index(row, Checklist::DeviceColumn).data().toString() + " "
                + checklist.index(row, Checklist::CommentColumn).data().toString();
    EXPECT_EQ(entries, (QStringList { "0501 バルブ", "0503 ポンプ" }));

    std::vector<int> skipped;
    for (const SkippedIoRow &row : checklist.skippedRows())
        skipped.push_back(row.tableRow);
    EXPECT_EQ(skipped, (std::vector<int> { 1, 5, 6, 8 })) << "an empty row is nothing to mention";
    EXPECT_EQ(skippedRowsText(checklist.skippedRows().size()), "4 行はリレー番号ではありません");
    EXPECT_EQ(skippedRowsText(0), "");
    EXPECT_EQ(skippedRowsList(checklist.skippedRows()),
        "デバイスがリレー番号ではないため、チェックリストに入らない行:\n"
        "1 行目: デバイス,コメント\n5 行目: DM100,タイマー設定\n6 行目: X10F,入力\n8 行目: ,注記");
}

TEST(ChecklistRows, TheListOfSkippedRowsStaysShort)
{
    std::vector<SkippedIoRow> rows(kListedSkippedRows + 3, SkippedIoRow { 7, "DM0", QString(100, u'x') });
    const QStringList lines = skippedRowsList(rows).split(u'\n');
    ASSERT_EQ(lines.size(), qsizetype(kListedSkippedRows) + 2);
    EXPECT_EQ(lines[1].size(), kSkippedRowCharacters + 1);
    EXPECT_TRUE(lines[1].endsWith(u'…'));
    EXPECT_EQ(lines.last(), "ほか 3 行");
}

TEST_F(ChecklistTest, ARelayIsCheckedOnceSeenOnAndOffAndStartingStatesCountForNothing)
{
    QSignalSpy summaries(&checklist, &Checklist::summaryChanged);
    note(500, Change::StartOn, 1);
    note(500, Change::Off, 2);
    EXPECT_EQ(checklist.summary().checked, 0);
    note(600, Change::On, 3);
    note(500, Change::On, 4);
    note(500, Change::Off, 5);
    note(900, Change::On, 6);
    note(900, Change::Off, 7);
    EXPECT_EQ(checklist.summary(), (Checklist::Summary { 1, 3 })) << "0900 is no entry of the list";
    EXPECT_EQ(summaries.size(), 1);

    const auto cell = [&](int row, int column) { return checklist.index(row, column).data().toString(); };
    EXPECT_EQ(cell(0, Checklist::FirstOnColumn), "2026-12-16 08:00:04.005");
    EXPECT_EQ(cell(0, Checklist::FirstOffColumn), "2026-12-16 08:00:02.005");
    EXPECT_EQ(cell(0, Checklist::EdgesColumn), "3");
    EXPECT_EQ(cell(0, Checklist::CheckedColumn), "済");
    EXPECT_EQ(cell(1, Checklist::FirstOffColumn), "");
    EXPECT_EQ(cell(1, Checklist::CheckedColumn), "未");

    // Progress outlives a new list: 0900 counts once it has a comment.
    const std::vector<IoListRow> rows { { "0500", "搬送モーター" }, { "0900", "新しい行" } };
    checklist.setIoList(rows);
    EXPECT_EQ(checklist.summary(), (Checklist::Summary { 2, 2 }));
}

TEST_F(ChecklistTest, UncheckedOnlyHidesCheckedRowsAsTheyBecomeChecked)
{
    note(600, Change::On, 1);
    note(600, Change::Off, 2);
    checklist.setUncheckedOnly(true);
    EXPECT_EQ(shownDevices(), (QStringList { "0500", "0700" }));
    note(700, Change::Off, 3);
    note(700, Change::On, 4);
    EXPECT_EQ(shownDevices(), (QStringList { "0500" }));
    checklist.setUncheckedOnly(false);
    EXPECT_EQ(shownDevices(), (QStringList { "0500", "0600", "0700" }));
}

TEST_F(ChecklistTest, TheReportIsCsvOfEveryEntry)
{
    note(600, Change::On, 1);
    note(600, Change::Off, 2);
    checklist.setUncheckedOnly(true);
    EXPECT_EQ(checklist.csv(),
        QByteArray("\xEF\xBB\xBF"
                   "デバイス,コメント,最初のON,最初のOFF,変化回数,確認\r\n"
                   "0500,搬送モーター,,,0,未\r\n"
                   "0600,非常停止,2026-12-16 08:00:01.005,2026-12-16 08:00:02.005,2,済\r\n"
                   "0700,ランプ,,,0,未\r\n"));
}

} // namespace
} // namespace orvanel
