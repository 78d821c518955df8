/*
 * Checks CommentTable as a store of rows, as a lookup from relay to comment, as a model for views
 * and as an editor with undo. Row 0 is the header, so a model row is the table row less one.
 * commentOf() searches the rows within the row count, while rows beyond it keep their texts
 * unseen. The scope objects Reset, CellBatch and UndoableEdit bracket several changes: the first
 * two join the signals to the views into one, the last makes one undo step.
 */
#include "comments/CommentTable.h"
#include "support/Printers.h"

#include <QAbstractItemModelTester>
#include <QRect>
#include <gtest/gtest.h>

namespace orvanel {
namespace {

class CommentLookup : public ::testing::Test {
protected:
    void rows(std::initializer_list<std::pair<const char16_t *, const char16_t *>> entries)
    {
        // One row more than the entries, because row 0 is the header.
        table.setRowCount(int(entries.size()) + 1);
        int row = 1;
        for (const auto &[device, comment] : entries) {
            table.setCell(0, row, QString::fromUtf16(device));
            table.setCell(1, row++, QString::fromUtf16(comment));
        }
    }
    CommentTable table;
};

// Rows name relays as an I/O list's do: relay numbers with or without "R", and X/Y
// notation with the bit in hexadecimal last.
TEST_F(CommentLookup, FindsTheUpperRowOfTheRelayATextNames)
{
    rows({ { u"00500", u"upper" }, { u"500", u"lower" }, { u" 600", u"blank ahead" }, { u"R501", u"valve" },
        { u"X10F", u"origin" }, { u"Y3", u"lamp" } });
    // Rows 1 and 2 both name relay 500; the upper one wins.
    EXPECT_EQ(table.commentOf("0500"), "upper");
    EXPECT_EQ(table.commentOf("0600"), "blank ahead");
    EXPECT_EQ(table.commentOf("0501"), "valve");
    EXPECT_EQ(table.commentOf("R0501"), "valve");
    // X10F is 10 followed by the bit F as two decimal digits, 15, which makes 1015. Read as one
    // hexadecimal number it would be 271.
    EXPECT_EQ(table.commentOf("1015"), "origin");
    EXPECT_EQ(table.commentOf("0271"), "") << "X10F is no hexadecimal number";
    EXPECT_EQ(table.commentOf("0003"), "lamp");
}

// A designer's header row, a note or a blank names no relay: it never stands for relay
// 0000, and a text that names none finds nothing ("Edit2" among them: the text both
// last-change displays show before the first change).
TEST_F(CommentLookup, ARowThatNamesNoRelayIsNeverFound)
{
    // Several of these come close to a relay: $1F4 and 0x1F4 are 500 in hexadecimal, 0516 has a
    // bit above 15, G is no hexadecimal digit, and the last number does not fit into 32 bits. A
    // blank is accepted ahead of a number but not behind it.
    const std::initializer_list<const char16_t *> noRelay { u"デバイス", u"", u" ", u"700 ", u"$1F4",
        u"0x1F4", u"-5", u"DM100", u"0516", u"X1G", u"R", u"Edit2", u"99999999999" };
    // Room for the header, the entries and a real relay 0000 below them, which an upper row
    // wrongly read as 0 would hide.
    table.setRowCount(int(noRelay.size()) + 2);
    int row = 1;
    for (const char16_t *device : noRelay) {
        table.setCell(0, row, QString::fromUtf16(device));
        table.setCell(1, row++, QStringLiteral("wrong"));
    }
    table.setCell(0, row, QStringLiteral("0000"));
    table.setCell(1, row, QStringLiteral("非常停止PB"));

    EXPECT_EQ(table.commentOf("0000"), "非常停止PB");
    // Would find a "wrong" row if $1F4 or 0x1F4 were read as 500.
    EXPECT_EQ(table.commentOf("0500"), "");
    for (const char16_t *device : noRelay)
        EXPECT_EQ(table.commentOf(QString::fromUtf16(device)), "")
            << QString::fromUtf16(device).toStdString();
}

// Past the PLC model's last relay a row names no relay, as the I/O list skips it.
TEST_F(CommentLookup, RowsPastTheModelsLastRelayNameNone)
{
    rows({ { u"60000", u"past" }, { u"X600F", u"past too" }, { u"59915", u"last" } });
    // X600F stands for relay 60015. The limit changes again between the lookups, so it has to take
    // effect without an edit of the rows.
    table.setLastRelay(kKvNanoRanges.lastRelay);
    EXPECT_EQ(table.commentOf("60000"), "");
    EXPECT_EQ(table.commentOf("60015"), "");
    EXPECT_EQ(table.commentOf("59915"), "last");

    table.setLastRelay(kKv7000Ranges.lastRelay);
    EXPECT_EQ(table.commentOf("60000"), "past");
    EXPECT_EQ(table.commentOf("60015"), "past too");
}

TEST_F(CommentLookup, RowsBeyondTheRowCountKeepTheirTextsButAreNotSearched)
{
    rows({ { u"1", u"one" }, { u"2", u"two" } });
    table.setRowCount(2);
    EXPECT_EQ(table.commentOf("0002"), "");
    EXPECT_EQ(table.cell(1, 2), "two");
    table.setRowCount(3);
    EXPECT_EQ(table.commentOf("0002"), "two");
}

TEST_F(CommentLookup, AnEditCountsFromTheNextLookup)
{
    rows({ { u"1", u"one" } });
    // A lookup ahead of the edits, so that a remembered answer would show in the ones after them.
    EXPECT_EQ(table.commentOf("0001"), "one");
    table.setCell(0, 1, "5");
    EXPECT_EQ(table.commentOf("0001"), "");
    EXPECT_EQ(table.commentOf("0005"), "one");
    table.setCell(1, 1, "five");
    EXPECT_EQ(table.commentOf("0005"), "five");
}

TEST(CommentTableCells, RowCountNeverFallsBelowOneAndColumnsBeyondOneAreDropped)
{
    CommentTable table;
    EXPECT_EQ(table.rowCount(), 5);
    table.setRowCount(-7);
    EXPECT_EQ(table.rowCount(), 1);
    table.setCell(2, 1, "hidden");
    EXPECT_EQ(table.cell(2, 1), "");
    table.setCell(0, 40, "far");
    EXPECT_EQ(table.cell(0, 40), "far");
}

// Counts what the table tells its views.
struct ModelSignals {
    // The slots hold the address of this object, so it has to stay in place while the table can
    // still signal.
    explicit ModelSignals(CommentTable &table)
    {
        QObject::connect(&table, &QAbstractItemModel::dataChanged,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                changes << QRect(
                    QPoint(topLeft.column(), topLeft.row()), QPoint(bottomRight.column(), bottomRight.row()));
            });
        QObject::connect(&table, &QAbstractItemModel::modelReset, [this] { ++resets; });
        QObject::connect(&table, &QAbstractItemModel::rowsInserted, [this] { ++structural; });
        QObject::connect(&table, &QAbstractItemModel::rowsRemoved, [this] { ++structural; });
    }

    QList<QRect> changes; // in view rows (table row - 1)
    int resets = 0;
    int structural = 0;
};

TEST(CommentTableBulk, AResetTellsTheViewOnceAndTheLookupSeesTheNewRows)
{
    CommentTable table;
    // A view's checks on what the model tells it.
    const QAbstractItemModelTester view(&table, QAbstractItemModelTester::FailureReportingMode::Fatal);
    table.setCell(0, 1, QStringLiteral("0500"));
    table.setCell(1, 1, QStringLiteral("old"));
    ASSERT_EQ(table.commentOf(QStringLiteral("500")), "old");
    ModelSignals seen(table);
    {
        const CommentTable::Reset reset(table);
        table.setRowCount(1001);
        for (int row = 1; row <= 1000; ++row)
            table.setCell(0, row, QString::number(row + 1000));
        // Row 1000 got device 2000 in the loop, and row 1 got 1001, which leaves no row for relay
        // 500.
        table.setCell(1, 1000, QStringLiteral("new"));
    }
    EXPECT_EQ(seen.resets, 1);
    EXPECT_EQ(seen.structural, 0);
    EXPECT_TRUE(seen.changes.isEmpty());
    // Through the base class the count is that of the view, 1000 without the header, and not the
    // table's own 1001.
    EXPECT_EQ(static_cast<const QAbstractItemModel &>(table).rowCount(), 1000);
    EXPECT_EQ(table.commentOf(QStringLiteral("500")), "");
    EXPECT_EQ(table.commentOf(QStringLiteral("2000")), "new");
}

TEST(CommentTableBulk, ACellBatchReportsOneRectangleWithinTheView)
{
    CommentTable table;
    table.setRowCount(10);
    table.setCell(0, 3, QStringLiteral("0500"));
    table.setCell(1, 3, QStringLiteral("motor"));
    ASSERT_EQ(table.commentOf(QStringLiteral("500")), "motor");
    ModelSignals seen(table);
    {
        const CommentTable::CellBatch batch(table);
        table.setCell(1, 2, QStringLiteral("x"));
        table.setCell(0, 5, QStringLiteral("0600"));
        table.setCell(0, 3, QString());
        table.setCell(0, 40, QStringLiteral("out of view"));
    }
    ASSERT_EQ(seen.changes.size(), 1);
    // The edits touch both columns and rows 2, 3, 5 and 40. The rectangle around them is cut off
    // at row 9, the last one within the row count of 10, which gives view rows 1 to 8.
    EXPECT_EQ(seen.changes.front(), QRect(QPoint(0, 1), QPoint(1, 8))); // table rows 2 to 9
    EXPECT_EQ(table.commentOf(QStringLiteral("500")), "");
    EXPECT_EQ(table.cell(0, 40), "out of view");

    {
        const CommentTable::CellBatch unchanged(table);
        // The cell already holds this text, so the batch has nothing to report.
        table.setCell(1, 2, QStringLiteral("x"));
    }
    EXPECT_EQ(seen.changes.size(), 1);
    table.setCell(1, 4, QStringLiteral("single"));
    EXPECT_EQ(seen.changes.size(), 2);
}

TEST(CommentTableUndo, PutsBackCellsRowCountAndHiddenRowsStepByStep)
{
    CommentTable table;
    table.setCell(0, 0, QStringLiteral(" デバイス"));
    table.setCell(0, 1, QStringLiteral("0500"));
    table.setCell(1, 1, QStringLiteral("motor"));
    table.setCell(1, 7, QStringLiteral("hidden")); // beyond the row count
    {
        const CommentTable::UndoableEdit paste(table);
        table.setCell(1, 1, QStringLiteral("pump"));
        table.setCell(0, 30, QStringLiteral("far below"));
    }
    {
        // Declared before the reset and therefore destroyed after it: the undo step is closed once
        // the reset is over.
        const CommentTable::UndoableEdit load(table);
        const CommentTable::Reset reset(table);
        table.setRowCount(3);
        table.setCell(0, 1, QStringLiteral("0600"));
        table.setCell(1, 7, QString());
    }
    ASSERT_EQ(table.commentOf(QStringLiteral("600")), "pump");

    // Takes back the load: the row count, the device 0600 and the hidden row 7 that it cleared.
    // The second undo takes back the paste, including row 30 far below the row count.
    EXPECT_TRUE(table.undo());
    EXPECT_EQ(table.rowCount(), 5);
    EXPECT_EQ(table.cell(1, 7), "hidden");
    EXPECT_EQ(table.commentOf(QStringLiteral("500")), "pump");

    ModelSignals seen(table);
    EXPECT_TRUE(table.undo());
    EXPECT_EQ(table.cell(1, 1), "motor");
    EXPECT_EQ(table.cell(0, 30), "");
    EXPECT_EQ(seen.resets, 0) << "an undo that keeps the row count keeps the view's selection";
    EXPECT_EQ(seen.changes.size(), 1);
    EXPECT_EQ(table.cell(0, 0), " デバイス");

    EXPECT_FALSE(table.undo()) << "edits outside a command are not undone";
    EXPECT_EQ(table.cell(0, 1), "0500");
}

TEST(CommentTableUndo, ACellTypedThroughTheViewIsOneStep)
{
    CommentTable table;
    table.setCell(1, 2, QStringLiteral("old"));
    // View row 1 is table row 2.
    ASSERT_TRUE(table.setData(table.index(1, 1), QStringLiteral("typed"), Qt::EditRole));
    EXPECT_EQ(table.cell(1, 2), "typed");
    EXPECT_TRUE(table.undo());
    EXPECT_EQ(table.cell(1, 2), "old");
}

TEST(CommentTableUndo, TheHistoryStaysWithinItsBounds)
{
    CommentTable table(CommentHistory::kMaxBytes, 2);
    for (const char *text : { "1", "2", "3" }) {
        const CommentTable::UndoableEdit edit(table);
        table.setCell(1, 1, QString::fromLatin1(text));
    }
    // Three edits with room for two steps: the undos lead from 3 to 2 and then to 1, and the step
    // back to the empty cell has been forgotten.
    EXPECT_TRUE(table.undo());
    EXPECT_TRUE(table.undo());
    EXPECT_FALSE(table.undo());
    EXPECT_EQ(table.cell(1, 1), "1");
}

} // namespace
} // namespace orvanel
