// Pasting any clipboard text into a grid selection, and copying the pasted block back.
//
// The input's last bytes (taken off first) choose the grid's width, the selection (near
// the top of the table or near its row limit) and whether the rest is read as UTF-8 or
// as raw UTF-16 (lone surrogates included). Checked for every input:
// - the table grows to show the block's first copy, its new rows emptied;
// - the grid holds exactly what the rule gives: line i of the text (lines end with CR
//   LF, or with LF in a text without CR LF; what follows the last one is dropped) goes to row top + i and
//   every further line-count rows down to the selection's bottom, its TAB-separated fields from the left
//   column on, up to the last column;
// - a paste that would reach past the row limit changes nothing and says so;
// - nothing is written outside the grid's columns;
// - copying the pasted block and pasting it again gives the same cells.
#include "FuzzSupport.h"
#include "comments/CommentTable.h"
#include "comments/GridClipboard.h"
#include "core/Errors.h"

#include <QStringList>
#include <algorithm>
#include <fuzzer/FuzzedDataProvider.h>
#include <map>
#include <utility>

using namespace orvanel;

namespace {

using Cells = std::map<std::pair<int, int>, QString>; // (column, row)

class FuzzGrid : public StringGridAccess {
public:
    // The selection lies within the table's rows.
    FuzzGrid(int columns, GridSelection selection)
        : columns_(columns)
        , rows_(selection.bottom + 1)
        , selection_(selection)
    {
    }
    std::optional<GridSelection> selection() const override { return selection_; }
    void select(GridSelection selection) { selection_ = selection; }
    int columnCount() const override { return columns_; }
    int rowCount() const override { return rows_; }
    void setRowCount(int rows) override
    {
        FUZZ_CHECK(rows > rows_);
        rows_ = rows;
    }
    QString cell(int column, int row) const override
    {
        const auto found = cells_.find({ column, row });
        return found == cells_.end() ? QString() : found->second;
    }
    void setCell(int column, int row, const QString &text) override
    {
        FUZZ_CHECK(column >= 0 && column < columns_ && row >= 0);
        cells_[{ column, row }] = text;
    }
    QString clipboardText() const override { return clipboard; }
    void setClipboardText(const QString &text) override { clipboard = text; }

    const Cells &cells() const { return cells_; }
    void clear() { cells_.clear(); }

    QString clipboard;

private:
    const int columns_;
    int rows_;
    GridSelection selection_;
    Cells cells_;
};

// The pasted lines: every line that ends with CR LF, or with LF when no CR LF is in the
// text.
QStringList pastedLines(const QString &text)
{
    const QString lineEnd
        = text.contains(QStringLiteral("\r\n")) ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QStringList lines = text.split(lineEnd);
    lines.removeLast();
    return lines;
}

Cells expectedCells(const QStringList &lines, int columns, GridSelection selection)
{
    Cells cells;
    const qint64 lineCount = lines.size();
    // Rows below the table come into view emptied.
    for (qint64 row = selection.bottom + 1; row < selection.top + lineCount; ++row)
        for (int column = 0; column < columns; ++column)
            cells[{ column, int(row) }] = QString();
    for (qint64 i = 0; i < lineCount; ++i) {
        const QStringList fields = lines[i].split(u'\t');
        for (qint64 f = 0; f < fields.size() && selection.left + f < columns; ++f) {
            const int column = int(selection.left + f);
            cells[{ column, int(selection.top + i) }] = fields[f];
            for (qint64 row = selection.top + i + lineCount; row <= selection.bottom; row += lineCount)
                cells[{ column, int(row) }] = fields[f];
        }
    }
    return cells;
}

bool paste(FuzzGrid &grid)
{
    int key = Qt::Key_V;
    try {
        gridKeyCommand(grid, key, Qt::ControlModifier);
    } catch (const LimitError &) {
        FUZZ_CHECK(key == 0);
        return false;
    }
    FUZZ_CHECK(key == 0);
    return true;
}

// Copy the block of the lines' first copy and paste it back in place.
void checkCopyAndPasteBack(FuzzGrid &grid, const QStringList &lines, GridSelection selection)
{
    qsizetype widest = 0;
    for (const QString &line : lines)
        widest = qMax(widest, line.count(u'\t') + 1);
    const int right = int(qMin<qsizetype>(selection.left + widest, grid.columnCount()) - 1);
    const GridSelection block { selection.left, selection.top, right, int(selection.top + lines.size() - 1) };
    Cells before;
    for (int row = block.top; row <= block.bottom; ++row)
        for (int column = block.left; column <= block.right; ++column)
            before[{ column, row }] = grid.cell(column, row);

    grid.select(block);
    int key = Qt::Key_C;
    gridKeyCommand(grid, key, Qt::ControlModifier);
    FUZZ_CHECK(key == 0 && pastedLines(grid.clipboard).size() == lines.size());
    grid.clear();
    FUZZ_CHECK(paste(grid));
    FUZZ_CHECK(grid.cells() == before);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const int columns = input.ConsumeIntegralInRange(1, 4);
    const int left = input.ConsumeIntegralInRange(0, columns - 1);
    const int right = input.ConsumeIntegralInRange(left, columns - 1);
    const bool nearLimit = input.ConsumeBool();
    const int top = nearLimit ? CommentTable::kMaxTableRows - input.ConsumeIntegralInRange(-2, 64)
                              : input.ConsumeIntegralInRange(1, 64);
    const int bottom = top + input.ConsumeIntegralInRange(0, 63);
    const bool utf16 = input.ConsumeBool();
    const std::string bytes = input.ConsumeRemainingBytesAsString();
    const QString text = utf16
        ? QString(reinterpret_cast<const QChar *>(bytes.data()), qsizetype(bytes.size() / 2))
        : QString::fromStdString(bytes);

    const GridSelection selection { left, top, right, bottom };
    FuzzGrid grid(columns, selection);
    grid.clipboard = text;
    const QStringList lines = pastedLines(text);
    FUZZ_CHECK(pastedLineCount(text) == lines.size());
    const bool pasted = paste(grid);
    FUZZ_CHECK(
        grid.rowCount() == (pasted ? std::max<qint64>(bottom, top + lines.size() - 1) + 1 : bottom + 1));
    FUZZ_CHECK(pasted == (lines.isEmpty() || qint64(top) + lines.size() - 1 <= CommentTable::kMaxTableRows));
    if (!pasted) {
        FUZZ_CHECK(grid.cells().empty());
        return 0;
    }
    FUZZ_CHECK(grid.cells() == expectedCells(lines, columns, selection));
    if (!lines.isEmpty())
        checkCopyAndPasteBack(grid, lines, selection);
    return 0;
}
