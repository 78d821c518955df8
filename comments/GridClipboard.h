#pragma once

#include <QString>
#include <QStringView>
#include <Qt>
#include <optional>

namespace orvanel {

// The selected rectangle of a grid: left <= right, top <= bottom.
struct GridSelection {
    int left;
    int top;
    int right;
    int bottom;
};

// What the key commands need of a string grid and of the clipboard.
class StringGridAccess {
public:
    virtual ~StringGridAccess() = default;
    // Nothing when no cell is selected.
    virtual std::optional<GridSelection> selection() const = 0;
    // Columns right of the last one keep no text, so nothing is written there.
    virtual int columnCount() const = 0;
    // Rows 1 to rowCount() - 1 are the table's rows; a paste below them grows the table.
    virtual int rowCount() const = 0;
    virtual void setRowCount(int rows) = 0;
    virtual QString cell(int column, int row) const = 0;
    virtual void setCell(int column, int row, const QString &text) = 0;
    // Both throw ClipboardError when the clipboard cannot be used.
    virtual QString clipboardText() const = 0;
    virtual void setClipboardText(const QString &text) = 0;
};

// The selected cells as clipboard text: a TAB between the cells of a row, CR LF after
// each row, texts unchanged.
QString selectionText(const StringGridAccess &grid, GridSelection selection);

// The number of lines a pasted text gives: each ends with CR LF, or with LF in a text
// that holds no CR LF, and whatever follows the last line end is dropped.
qsizetype pastedLineCount(QStringView text);

// Delete, Ctrl+C, Ctrl+X and Ctrl+V on the grid's selection. A key the command acts on is
// consumed (set to 0). Delete clears a selection of two or more cells; Ctrl+C copies it,
// Ctrl+X copies and clears it; Ctrl+V pastes the clipboard's lines (pastedLineCount) and fields
// (TAB) from the selection's top left cell on, repeating the block down to its bottom
// row. The table grows to show the block's first copy whole, as loading a file does; rows
// that come into view for it are emptied first. A paste whose first copy would reach
// below row CommentTable::kMaxTableRows throws LimitError and changes nothing.
void gridKeyCommand(StringGridAccess &grid, int &key, Qt::KeyboardModifiers shift);

} // namespace orvanel
