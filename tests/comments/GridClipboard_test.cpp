#include "comments/CommentTable.h"
#include "comments/GridClipboard.h"
#include "core/Errors.h"
#include "support/Printers.h"

#include <QHash>
#include <QPoint>
#include <gtest/gtest.h>

namespace orvanel {
namespace {

// A two-column grid with its own clipboard; cells are (column, row).
class FakeGrid : public StringGridAccess {
public:
    std::optional<GridSelection> selection() const override { return selected; }
    int columnCount() const override { return 2; }
    int rowCount() const override { return rows; }
    void setRowCount(int count) override { rows = count; }
    QString cell(int column, int row) const override { return cells.value(QPoint(column, row)); }
    void setCell(int column, int row, const QString &text) override
    {
        ++writes;
        if (column < columnCount())
            cells.insert(QPoint(column, row), text);
    }
    QString clipboardText() const override
    {
        if (clipboardBusy)
            throw ClipboardError(QStringLiteral("クリップボード busy を開けません"));
        return clipboard;
    }
    void setClipboardText(const QString &text) override
    {
        if (clipboardBusy)
            throw ClipboardError(QStringLiteral("クリップボード busy を開けません"));
        clipboard = text;
    }

    // Fills rows first..last with "<column letter><row>" in both columns.
    void fill(int first, int last)
    {
        for (int row = first; row <= last; ++row) {
            cells.insert(QPoint(0, row), QStringLiteral("a%1").arg(row));
            cells.insert(QPoint(1, row), QStringLiteral("b%1").arg(row));
        }
    }

    std::optional<GridSelection> selected = GridSelection { 0, 1, 0, 1 };
    int rows = 13; // table rows 1 to 12
    QHash<QPoint, QString> cells;
    QString clipboard;
    bool clipboardBusy = false;
    int writes = 0;
};

int press(FakeGrid &grid, int key, Qt::KeyboardModifiers shift = Qt::ControlModifier)
{
    gridKeyCommand(grid, key, shift);
    return key;
}

TEST(GridCopy, CopiesRowsWithTabsAndLineEnds)
{
    FakeGrid grid;
    grid.cells = { { QPoint(0, 1), "a" }, { QPoint(1, 1), "b" }, { QPoint(0, 2), "c" }, { QPoint(1, 2), "d" },
        { QPoint(0, 3), "e" }, { QPoint(1, 3), "f" } };
    grid.selected = GridSelection { 0, 1, 1, 3 };
    EXPECT_EQ(press(grid, Qt::Key_C), 0);
    EXPECT_EQ(grid.clipboard, "a\tb\r\nc\td\r\ne\tf\r\n");

    grid.selected = GridSelection { 1, 2, 1, 2 };
    EXPECT_EQ(press(grid, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier), 0);
    EXPECT_EQ(grid.clipboard, "d\r\n");

    grid.selected = GridSelection { 0, 7, 1, 8 };
    press(grid, Qt::Key_C);
    EXPECT_EQ(grid.clipboard, "\t\r\n\t\r\n");
    EXPECT_EQ(grid.cell(0, 1), "a");
}

TEST(GridCopy, CutCopiesThenEmptiesTheSelection)
{
    FakeGrid grid;
    grid.fill(1, 3);
    grid.selected = GridSelection { 0, 1, 1, 2 };
    EXPECT_EQ(press(grid, Qt::Key_X), 0);
    EXPECT_EQ(grid.clipboard, "a1\tb1\r\na2\tb2\r\n");
    EXPECT_EQ(grid.cell(0, 1), "");
    EXPECT_EQ(grid.cell(1, 2), "");
    EXPECT_EQ(grid.cell(0, 3), "a3");

    grid.selected = GridSelection { 1, 3, 1, 3 };
    press(grid, Qt::Key_X);
    EXPECT_EQ(grid.clipboard, "b3\r\n");
    EXPECT_EQ(grid.cell(1, 3), "");
    EXPECT_EQ(grid.cell(0, 3), "a3");
}

TEST(GridCopy, ABusyClipboardStopsTheCutBeforeAnyCellIsCleared)
{
    FakeGrid grid;
    grid.fill(1, 2);
    grid.selected = GridSelection { 0, 1, 1, 2 };
    grid.clipboardBusy = true;
    int key = Qt::Key_X;
    EXPECT_THROW(gridKeyCommand(grid, key, Qt::ControlModifier), ClipboardError);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(grid.cell(0, 1), "a1");
    EXPECT_THROW(press(grid, Qt::Key_V), ClipboardError);
    EXPECT_EQ(grid.writes, 0);
}

TEST(GridDelete, ClearsARangeButLeavesASingleCellToTheEditor)
{
    FakeGrid grid;
    grid.fill(1, 3);
    grid.selected = GridSelection { 1, 2, 1, 2 };
    EXPECT_EQ(press(grid, Qt::Key_Delete, Qt::NoModifier), Qt::Key_Delete);
    EXPECT_EQ(grid.cell(1, 2), "b2");

    grid.selected = GridSelection { 0, 2, 1, 3 };
    EXPECT_EQ(press(grid, Qt::Key_Delete, Qt::ShiftModifier | Qt::AltModifier), 0);
    EXPECT_EQ(grid.cell(0, 2), "");
    EXPECT_EQ(grid.cell(1, 3), "");
    EXPECT_EQ(grid.cell(0, 1), "a1");
}

TEST(GridKeys, OtherKeysAndKeysWithoutCtrlAreLeftAlone)
{
    FakeGrid grid;
    grid.fill(1, 2);
    grid.clipboard = "x\r\n";
    EXPECT_EQ(press(grid, Qt::Key_V, Qt::ShiftModifier), Qt::Key_V);
    EXPECT_EQ(press(grid, Qt::Key_A), Qt::Key_A);
    grid.selected.reset();
    EXPECT_EQ(press(grid, Qt::Key_V), Qt::Key_V);
    EXPECT_EQ(grid.writes, 0);
}

struct PasteCase {
    const char16_t *clipboard;
    GridSelection selection;
    // Expected rows, "<column 0>|<column 1>", from row 1 down.
    QStringList rows;
};

void PrintTo(const PasteCase &c, std::ostream *out)
{
    *out << test::caseText(c.clipboard);
}

class GridPaste : public ::testing::TestWithParam<PasteCase> { };

TEST_P(GridPaste, RepeatsTheBlockDownTheSelection)
{
    FakeGrid grid;
    grid.fill(1, 12);
    grid.clipboard = QString::fromUtf16(GetParam().clipboard);
    grid.selected = GetParam().selection;
    EXPECT_EQ(press(grid, Qt::Key_V), 0);
    QStringList rows;
    for (int row = 1; row <= GetParam().rows.size(); ++row)
        rows << grid.cell(0, row) + u'|' + grid.cell(1, row);
    EXPECT_EQ(rows, GetParam().rows);
}

INSTANTIATE_TEST_SUITE_P(Cases, GridPaste,
    ::testing::Values(
        // Two lines into rows 1 to 5: lines alternate, the last copy is cut at the bottom.
        PasteCase { u"a\tb\r\nc\td\r\n", { 0, 1, 0, 5 }, { "a|b", "c|d", "a|b", "c|d", "a|b", "a6|b6" } },
        // Two lines into rows 3 to 10.
        PasteCase { u"a\r\nc\r\n", { 0, 3, 1, 10 },
            { "a1|b1", "a2|b2", "a|b3", "c|b4", "a|b5", "c|b6", "a|b7", "c|b8", "a|b9", "c|b10",
                "a11|b11" } },
        // A block taller than the selection is written whole, once.
        PasteCase { u"x\r\ny\r\nz\r\n", { 1, 2, 1, 2 }, { "a1|b1", "a2|x", "a3|y", "a4|z", "a5|b5" } },
        // Whatever follows the last CR LF is dropped.
        PasteCase { u"x\r\ny", { 0, 1, 0, 1 }, { "x|b1", "a2|b2" } },
        PasteCase { u"word", { 0, 1, 0, 1 }, { "a1|b1" } },
        // A text without CR LF, as Linux spreadsheets copy it, ends its lines with LF.
        PasteCase {
            u"0600\tバルブ1\n0601\tバルブ2\n", { 0, 1, 0, 1 }, { "0600|バルブ1", "0601|バルブ2", "a3|b3" } },
        PasteCase { u"x\ny", { 0, 1, 0, 1 }, { "x|b1", "a2|b2" } },
        PasteCase { u"x\r\ny\n", { 0, 1, 0, 1 }, { "x|b1", "a2|b2" } },
        // In a text with CR LF, a lone LF or CR stays in its cell.
        PasteCase { u"x\ny\r\n", { 0, 1, 0, 1 }, { "x\ny|b1", "a2|b2" } },
        PasteCase { u"x\r\r\n", { 0, 1, 0, 1 }, { "x\r|b1" } },
        // An empty line empties the cell.
        PasteCase { u"x\r\n\r\n", { 0, 1, 0, 1 }, { "x|b1", "|b2", "a3|b3" } },
        // A second field pasted from column 1 lands right of it: kept nowhere.
        PasteCase { u"p\tq\r\n", { 1, 1, 1, 1 }, { "a1|p" } },
        // A shorter line leaves the cells right of its last field alone.
        PasteCase { u"p\tq\r\nr\r\n", { 0, 1, 1, 2 }, { "p|q", "r|b2" } },
        // A trailing TAB gives an empty last field.
        PasteCase { u"p\t\r\n", { 0, 1, 0, 1 }, { "p|" } }));

TEST(GridPasteRoundTrip, ACellHoldingATabSplitsWhenPastedBack)
{
    FakeGrid grid;
    grid.cells.insert(QPoint(0, 1), QStringLiteral("x\ty"));
    press(grid, Qt::Key_C);
    EXPECT_EQ(grid.clipboard, "x\ty\r\n");
    grid.selected = GridSelection { 0, 2, 0, 2 };
    press(grid, Qt::Key_V);
    EXPECT_EQ(grid.cell(0, 2), "x");
    EXPECT_EQ(grid.cell(1, 2), "y");
}

TEST(GridPasteBound, APasteReachingBeyondTheRowBoundChangesNothing)
{
    FakeGrid grid;
    grid.selected = GridSelection { 0, 10, 0, 10 };
    QString lines;
    for (int line = 0; line < CommentTable::kMaxTableRows - 8; ++line) // rows 10 to 1,000,001
        lines += QStringLiteral("\r\n");
    grid.clipboard = lines;
    EXPECT_THROW(press(grid, Qt::Key_V), LimitError);
    EXPECT_EQ(grid.writes, 0);

    grid.clipboard.chop(2);
    press(grid, Qt::Key_V);
    EXPECT_EQ(grid.rows, CommentTable::kMaxTableRows + 1);
}

// Lines pasted below the last row make the table grow, as loading a file does; a row that
// comes into view shows only what was pasted, not what it kept from before.
TEST(GridPasteGrowth, TheTableGrowsToShowEveryPastedLine)
{
    FakeGrid grid;
    grid.fill(1, 3);
    grid.rows = 3;
    grid.selected = GridSelection { 0, 2, 0, 2 };
    grid.clipboard = QStringLiteral("p\r\nq\r\n");
    press(grid, Qt::Key_V);
    EXPECT_EQ(grid.rows, 4);
    EXPECT_EQ(grid.cell(0, 2) + u'|' + grid.cell(1, 2), "p|b2");
    EXPECT_EQ(grid.cell(0, 3) + u'|' + grid.cell(1, 3), "q|");

    grid.selected = GridSelection { 1, 1, 1, 1 };
    press(grid, Qt::Key_V);
    EXPECT_EQ(grid.rows, 4) << "a paste within the table keeps its size";
}

TEST(GridPasteBound, ManyFieldsOnALineWriteOnlyTheGridsColumns)
{
    FakeGrid grid;
    grid.selected = GridSelection { 0, 1, 1, 100000 };
    grid.clipboard = QString(1000000, u'\t') + QStringLiteral("\r\n");
    press(grid, Qt::Key_V);
    EXPECT_EQ(grid.writes, 2 * 100000);
}

} // namespace
} // namespace orvanel
