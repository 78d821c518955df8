/*
 * Drives a Checklist in memory and reads the outcome back through its table model, its summary
 * counts and its CSV text. The fixture loads a small I/O list and gives the checklist a clock that
 * reads the member now, so a mark is stamped with the time the test has set, while a change
 * carries its own time. Changes and marks together decide whether a device counts as done, NG,
 * excluded or unchecked. Changes name a relay and marks name a table row, so adding a row to the
 * fixture's list can shift the marks but not the changes.
 */
#include "history/Checklist.h"

#include <QDateTime>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace orvanel {
namespace {

// Keep second within 0 to 59, since QTime accepts no other. The fixed 5 ms show that milliseconds
// survive: at(4) must appear as 08:00:04.005.
qint64 at(int second)
{
    return QDateTime(QDate(2026, 12, 16), QTime(8, 0, second, 5)).toMSecsSinceEpoch();
}

// A check in memory on the list 0500, 0600, 0700, at times the test sets.
class ChecklistTest : public ::testing::Test {
protected:
    // Only three of the seven rows become entries, so rows 0, 1 and 2 are 0500, 0600 and 0700.
    // "501" names the same relay as "0501", and being first it wins with its empty comment, which
    // keeps 0501 off the list altogether.
    ChecklistTest()
    {
        const std::vector<IoListRow> rows { { "0500", "搬送モーター" }, { "", "no device" }, { "501", "" },
            { "0501", "shadowed by the row above" }, { "0500", "shadowed too" }, { "0600", "非常停止" },
            { "0700", "ランプ" } };
        checklist.setIoList(rows);
    }

    // The change happens at the given second whatever now says; the entry is passed as a span of
    // one.
    void note(RelayNumber relay, Change change, int second)
    {
        const HistoryEntry entry { at(second), relay, change, QString() };
        checklist.noteChanges({ &entry, 1 });
    }

    void seeOnAndOff(RelayNumber relay)
    {
        note(relay, Change::On, 1);
        note(relay, Change::Off, 2);
    }

    // Rows are positions in the table, not relay numbers. The vector gives the list contiguous
    // storage that lasts through the call.
    void mark(std::initializer_list<int> rows, MarkKind kind, const QString &note = {})
    {
        const std::vector<int> marked(rows);
        checklist.mark(marked, kind, note, QStringLiteral("山田"));
    }

    // Reads through the model, so a filter set with setUncheckedOnly shows in the result.
    QStringList shownDevices() const
    {
        QStringList devices;
        for (int row = 0; row < checklist.rowCount(); ++row)
            devices << cell(row, Checklist::DeviceColumn);
        return devices;
    }

    QString cell(int row, int column) const { return checklist.index(row, column).data().toString(); }

    // Declared before checklist so that it has its value before the clock below can be called.
    qint64 now = at(30);
    Checklist checklist { [this] { return now; } };
};

TEST_F(ChecklistTest, TheListHoldsWhatTheLookupFindsWithACommentInTableOrder)
{
    EXPECT_EQ(shownDevices(), (QStringList { "0500", "0600", "0700" }));
    EXPECT_EQ(cell(0, Checklist::CommentColumn), "搬送モーター");
    EXPECT_EQ(checklist.summary(), (CheckSummary { 0, 0, 0, 3 }));
    EXPECT_EQ(checkSummaryText(checklist.summary()), "済 0 / NG 0 / 対象外 0 / 未確認 3");
}

// An I/O list as engineers write it: a header, relays with the "R" prefix, data devices
// and notes among them.
TEST(ChecklistRows, OnlyRowsThatNameARelayAreIoToCheckAndTheOthersAreCounted)
{
    // R501 is padded to 0501, and X10F becomes 1015: channel 10, with hex digit F as bit 15.
    // Skipped rows are numbered from 1 over the whole table, blanks included, which gives 1, 5 and
    // 8. Row 7 is not among them, because a shadowed row still names a relay.
    Checklist checklist;
    const std::vector<IoListRow> rows { { "デバイス", "コメント" }, { "R501", "バルブ" }, { "", "" },
        { "R0503", "ポンプ" }, { "DM100", "タイマー設定" }, { "X10F", "入力" }, { "0503", "shadowed" },
        { "", "注記" } };
    checklist.setIoList(rows);
    QStringList entries;
    for (int row = 0; row < checklist.rowCount(); ++row)
        entries << checklist.index(row, Checklist::DeviceColumn).data().toString() + " "
                + checklist.index(row, Checklist::CommentColumn).data().toString();
    EXPECT_EQ(entries, (QStringList { "0501 バルブ", "0503 ポンプ", "1015 入力" }));

    std::vector<int> skipped;
    for (const SkippedIoRow &row : checklist.skippedRows())
        skipped.push_back(row.tableRow);
    EXPECT_EQ(skipped, (std::vector<int> { 1, 5, 8 })) << "an empty row is nothing to mention";
    EXPECT_EQ(
        skippedRowsText(checklist.skippedRows(), checklist.lastRelay()), "3 行はリレー番号ではありません");
    EXPECT_EQ(skippedRowsText({}, kLastRelayOfAnyModel), "");
    EXPECT_EQ(skippedRowsList(checklist.skippedRows(), checklist.lastRelay()),
        "デバイスがリレー番号ではないため、チェックリストに入らない行:\n"
        "1 行目: デバイス,コメント\n5 行目: DM100,タイマー設定\n8 行目: ,注記");
}

TEST(ChecklistRows, TheListOfSkippedRowsStaysShort)
{
    std::vector<SkippedIoRow> rows(kListedSkippedRows + 3, SkippedIoRow { 7, "DM0", QString(100, u'x') });
    const QStringList lines = skippedRowsList(rows, kLastRelayOfAnyModel).split(u'\n');
    // A heading, the rows up to the limit and one closing line for the 3 left over make the limit
    // plus 2. Each 100-character comment overruns the width, so its line is cut and gains one
    // ellipsis.
    ASSERT_EQ(lines.size(), qsizetype(kListedSkippedRows) + 2);
    EXPECT_EQ(lines[1].size(), kSkippedRowCharacters + 1);
    EXPECT_TRUE(lines[1].endsWith(u'…'));
    EXPECT_EQ(lines.last(), "ほか 3 行");
}

TEST_F(ChecklistTest, ARelayIsDoneOnceSeenOnAndOffAndStartingStatesCountForNothing)
{
    QSignalSpy summaries(&checklist, &Checklist::summaryChanged);
    // StartOn adds no edge, but the Off after it does. Relay 0500 therefore has its first OFF at
    // second 2, before its first ON at second 4, and ends with 3 edges. It becomes done at second
    // 4, the one moment the summary changes, hence a single signal.
    note(500, Change::StartOn, 1);
    note(500, Change::Off, 2);
    EXPECT_EQ(checklist.summary().done, 0);
    note(600, Change::On, 3);
    note(500, Change::On, 4);
    note(500, Change::Off, 5);
    note(900, Change::On, 6);
    note(900, Change::Off, 7);
    EXPECT_EQ(checklist.summary(), (CheckSummary { 1, 0, 0, 2 })) << "0900 is no entry of the list";
    EXPECT_EQ(summaries.size(), 1);

    EXPECT_EQ(cell(0, Checklist::FirstOnColumn), "2026-12-16 08:00:04.005");
    EXPECT_EQ(cell(0, Checklist::FirstOffColumn), "2026-12-16 08:00:02.005");
    EXPECT_EQ(cell(0, Checklist::EdgesColumn), "3");
    EXPECT_EQ(cell(0, Checklist::CheckedColumn), "済");
    EXPECT_EQ(cell(1, Checklist::FirstOffColumn), "");
    EXPECT_EQ(cell(1, Checklist::CheckedColumn), "未");

    // Progress outlives a new list: 0900 counts once it has a comment, 0600 is kept aside.
    const std::vector<IoListRow> rows { { "0500", "搬送モーター（更新）" }, { "0900", "新しい行" } };
    checklist.setIoList(rows);
    EXPECT_EQ(checklist.summary(), (CheckSummary { 2, 0, 0, 0 }));
    EXPECT_EQ(cell(0, Checklist::EdgesColumn), "3") << "a changed comment keeps the progress";
    ASSERT_NE(checklist.state().device(600), nullptr);
    EXPECT_EQ(checklist.state().device(600)->edges, 1U);
    const std::vector<IoListRow> back { { "0600", "非常停止" } };
    checklist.setIoList(back);
    EXPECT_EQ(cell(0, Checklist::FirstOnColumn), "2026-12-16 08:00:03.005") << "back with its progress";
}

TEST_F(ChecklistTest, MarksDecideOverTheEdgesAndCountAsTheyShould)
{
    seeOnAndOff(500);
    seeOnAndOff(600);
    // NG and 対象外 override what the edges say, while 保留 does not: 0600 has been seen ON and OFF and
    // stays done.
    mark({ 0 }, MarkKind::Failed, QStringLiteral("配線逆"));
    mark({ 1 }, MarkKind::OnHold, QStringLiteral("センサ未着"));
    mark({ 2 }, MarkKind::Excluded);
    EXPECT_EQ(checklist.summary(), (CheckSummary { 1, 1, 1, 0 })) << "保留 of a device seen ON and OFF is 済";
    EXPECT_EQ(cell(0, Checklist::CheckedColumn), "NG");
    EXPECT_EQ(cell(0, Checklist::MarkColumn), "NG");
    EXPECT_EQ(cell(0, Checklist::NoteColumn), "配線逆");
    EXPECT_EQ(cell(0, Checklist::MarkedByColumn), "山田");
    EXPECT_EQ(cell(0, Checklist::MarkedAtColumn), "2026-12-16 08:00:30.005");
    EXPECT_EQ(cell(1, Checklist::CheckedColumn), "済");
    EXPECT_EQ(cell(2, Checklist::CheckedColumn), "対象外");

    now = at(40);
    // Clearing the marks lets the edges decide again: 0500 and 0600 return to done, and 0700,
    // never seen to change, to unchecked.
    mark({ 0, 1, 2 }, MarkKind::None);
    EXPECT_EQ(checklist.summary(), (CheckSummary { 2, 0, 0, 1 })) << "取消 is back to automatic";
    EXPECT_EQ(cell(2, Checklist::MarkColumn), "");
    EXPECT_EQ(cell(2, Checklist::MarkedByColumn), "");
    mark({ 2 }, MarkKind::OnHold, QStringLiteral("部品待ち"));
    EXPECT_EQ(cell(2, Checklist::CheckedColumn), "保留");
    EXPECT_EQ(checklist.summary().unchecked, 1) << "保留 counts as not yet checked";
}

TEST_F(ChecklistTest, UncheckedOnlyShowsWhatIsNotDoneAsItChanges)
{
    seeOnAndOff(600);
    checklist.setUncheckedOnly(true);
    EXPECT_EQ(shownDevices(), (QStringList { "0500", "0700" }));
    // OFF before ON completes a device just as well, and 0700 leaves the filtered table without
    // the filter being set again.
    note(700, Change::Off, 3);
    note(700, Change::On, 4);
    EXPECT_EQ(shownDevices(), (QStringList { "0500" }));
    mark({ 0 }, MarkKind::Excluded);
    EXPECT_TRUE(shownDevices().isEmpty());
    // With the whole list shown again, row 1 is 0600, which is done by its edges until the NG mark
    // brings it back under the filter.
    checklist.setUncheckedOnly(false);
    mark({ 1 }, MarkKind::Failed, QStringLiteral("センサ不良"));
    checklist.setUncheckedOnly(true);
    EXPECT_EQ(shownDevices(), (QStringList { "0600" })) << "an NG device still needs work";
}

TEST_F(ChecklistTest, TheReportIsCsvOfEveryEntryWithTheMarkAndSuspectColumnsAtTheEnd)
{
    seeOnAndOff(600);
    mark({ 2 }, MarkKind::Failed, QStringLiteral("配線逆, 要確認"));
    checklist.setAwaited(500);
    note(700, Change::On, 5);
    // Moves time on without a new change: second 8 is past the 2 s that follow the change at
    // second 5. The suspect then stands in the rows of both relays, the awaited 0500 and the
    // changed 0700.
    checklist.noteTime(at(8));
    // The report ignores the filter: 0600 is done and hidden from the table, yet has its line.
    checklist.setUncheckedOnly(true);
    EXPECT_EQ(checklist.csv(),
        QByteArray(
            "\xEF\xBB\xBF"
            "デバイス,コメント,最初のON,最初のOFF,変化回数,確認,印,メモ,確認者,記入日時,疑い,種別,端子,図面,"
            "盤,"
            "再確認の理由\r\n"
            "0500,搬送モーター,,,0,未,,,,,0700 が変化しました (確認中: 0500),,,,,\r\n"
            "0600,非常停止,2026-12-16 08:00:01.005,2026-12-16 08:00:02.005,2,済,,,,,,,,,,\r\n"
            "0700,ランプ,2026-12-16 08:00:05.005,,1,NG,NG,\"配線逆, 要確認\",山田,2026-12-16 08:00:30.005,"
            "0700 が変化しました (確認中: 0500),,,,,\r\n"));
}

// A phone's note, a comment of the I/O list or who marked: none becomes a live formula.
TEST_F(ChecklistTest, AFormulaInANoteReachesTheCsvAsText)
{
    const std::vector<int> rows { 0 };
    checklist.mark(rows, MarkKind::OnHold, QStringLiteral(R"x(=HYPERLINK("http://x","詳細"))x"),
        QStringLiteral("スマホ: 山田"));
    const QList<QByteArray> lines = checklist.csv().split('\n');
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines[1].contains(R"x(,"'=HYPERLINK(""http://x"",""詳細"")",スマホ: 山田,)x"))
        << lines[1].toStdString();
}

TEST_F(ChecklistTest, ANewCheckStartsOverOnTheSameList)
{
    seeOnAndOff(600);
    mark({ 0 }, MarkKind::Excluded);
    // Set before the call, because the new check takes its start time from the clock. The entries
    // stay, while edges and marks go, so the excluded 0500 counts as unchecked again.
    now = at(50);
    checklist.startNewCheck();
    EXPECT_EQ(shownDevices(), (QStringList { "0500", "0600", "0700" }));
    EXPECT_EQ(checklist.summary(), (CheckSummary { 0, 0, 0, 3 }));
    EXPECT_EQ(checklist.state().started, at(50));
    EXPECT_TRUE(checklist.state().edges().empty());
}

} // namespace
} // namespace orvanel
