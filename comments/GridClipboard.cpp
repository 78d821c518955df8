#include "comments/GridClipboard.h"

#include "comments/CommentTable.h"
#include "core/Errors.h"

namespace orvanel {

namespace {

constexpr QStringView kLineEnd = u"\r\n";
constexpr QStringView kLinuxLineEnd = u"\n";

// Spreadsheets and editors on Linux end their lines with LF alone; a text with any CR LF
// in it keeps CR LF as its line end, and a lone LF in it stays in its cell.
QStringView pastedLineEnd(QStringView text)
{
    return text.contains(kLineEnd) ? kLineEnd : kLinuxLineEnd;
}

void clearCells(StringGridAccess &grid, GridSelection selection)
{
    for (int row = selection.top; row <= selection.bottom; ++row)
        for (int column = selection.left; column <= selection.right; ++column)
            grid.setCell(column, row, QString());
}

// Calls visit(index, line) for every line that ends with the text's line end.
template <class Visit> void forEachPastedLine(QStringView text, Visit visit)
{
    const QStringView lineEnd = pastedLineEnd(text);
    qsizetype start = 0;
    for (int index = 0;; ++index) {
        const qsizetype end = text.indexOf(lineEnd, start);
        if (end < 0)
            return;
        visit(index, text.sliced(start, end - start));
        start = end + lineEnd.size();
    }
}

// Writes the fields of one line into its first row and every lineCount-th row below it
// down to the bottom row.
void pasteLine(StringGridAccess &grid, QStringView line, int firstRow, int lineCount, GridSelection selection)
{
    int column = selection.left;
    for (const QStringView field : line.tokenize(u'\t')) {
        if (column >= grid.columnCount())
            return;
        const QString text = field.toString();
        grid.setCell(column, firstRow, text);
        for (qint64 row = qint64(firstRow) + lineCount; row <= selection.bottom; row += lineCount)
            grid.setCell(column, int(row), text);
        ++column;
    }
}

void copySelection(StringGridAccess &grid, GridSelection selection, bool cut)
{
    grid.setClipboardText(selectionText(grid, selection));
    if (cut)
        clearCells(grid, selection);
}

// Rows that come into view for a paste show what it writes, not texts they kept from
// before they left the view.
void growTable(StringGridAccess &grid, int lastRow)
{
    const int rowCount = grid.rowCount();
    if (lastRow < rowCount)
        return;
    for (int row = rowCount; row <= lastRow; ++row)
        for (int column = 0; column < grid.columnCount(); ++column)
            grid.setCell(column, row, QString());
    grid.setRowCount(lastRow + 1);
}

void paste(StringGridAccess &grid, GridSelection selection)
{
    const QString text = grid.clipboardText();
    const qsizetype lineCount = pastedLineCount(text);
    if (lineCount == 0)
        return;
    if (selection.top + lineCount - 1 > CommentTable::kMaxTableRows)
        throw LimitError(QStringLiteral("貼り付ける行が多すぎます。表は ")
            + QString::number(CommentTable::kMaxTableRows) + QStringLiteral(" 行までです"));
    growTable(grid, int(selection.top + lineCount - 1));
    forEachPastedLine(text, [&](int index, QStringView line) {
        pasteLine(grid, line, selection.top + index, int(lineCount), selection);
    });
}

} // namespace

QString selectionText(const StringGridAccess &grid, GridSelection selection)
{
    QString text;
    for (int row = selection.top; row <= selection.bottom; ++row) {
        for (int column = selection.left; column <= selection.right; ++column) {
            text += grid.cell(column, row);
            text += column < selection.right ? QStringView(u"\t") : kLineEnd;
        }
    }
    return text;
}

qsizetype pastedLineCount(QStringView text)
{
    return text.count(pastedLineEnd(text));
}

void gridKeyCommand(StringGridAccess &grid, int &key, Qt::KeyboardModifiers shift)
{
    const std::optional<GridSelection> selection = grid.selection();
    if (!selection)
        return;
    if (key == Qt::Key_Delete) {
        if (selection->left == selection->right && selection->top == selection->bottom)
            return; // a single cell: the key keeps its ordinary use
        key = 0;
        clearCells(grid, *selection);
        return;
    }
    if (!shift.testFlag(Qt::ControlModifier))
        return;
    if (key == Qt::Key_C || key == Qt::Key_X) {
        const bool cut = key == Qt::Key_X;
        key = 0;
        copySelection(grid, *selection, cut);
    } else if (key == Qt::Key_V) {
        key = 0;
        paste(grid, *selection);
    }
}

} // namespace orvanel
