/*
 * Connects key presses in the comment grid to commands on the comment table. The view supplies
 * only the selection; cells are read and written in the table itself, whose rows count one higher
 * than the view's. The key filter and commentGridKeyCommand share one convention: a key set to 0
 * has been dealt with and must not reach the widget.
 */
#include "ui/CommentGridAccess.h"

#include "comments/CommentTable.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>
#include <algorithm>

namespace orvanel {

namespace {

// Lets a handler see key presses first. It is a child of the widget it watches, so it is deleted
// with it.
class KeyDownFilter : public QObject {
public:
    KeyDownFilter(QWidget *widget, std::function<void(int &, Qt::KeyboardModifiers)> handler)
        : QObject(widget)
        , handler_(std::move(handler))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *keyEvent = static_cast<QKeyEvent *>(event);
        // A local copy: only 0 has an effect afterwards. Any other value the handler stores is
        // dropped, and the widget gets the original event.
        int key = keyEvent->key();
        handler_(key, keyEvent->modifiers());
        return key == 0;
    }

private:
    std::function<void(int &, Qt::KeyboardModifiers)> handler_;
};

} // namespace

CommentGridAccess::CommentGridAccess(const QTableView &view, CommentTable &table)
    : view_(view)
    , table_(table)
{
}

std::optional<GridSelection> CommentGridAccess::selection() const
{
    const QItemSelectionModel *model = view_.selectionModel();
    const QItemSelection ranges = model->selection();
    // With nothing selected the current cell counts as a selection of one: view row 4, column 1
    // gives { 1, 5, 1, 5 }. Without a current cell there is no selection at all.
    if (ranges.isEmpty()) {
        const QModelIndex current = model->currentIndex();
        if (!current.isValid())
            return std::nullopt;
        const int row = current.row() + 1;
        return GridSelection { current.column(), row, current.column(), row };
    }
    // Several ranges become the one rectangle around them, including cells between them that are
    // not selected: view rows 1 to 2 in column 0 and row 6 in column 1 give left 0, top 2, right
    // 1, bottom 7.
    GridSelection bounds { ranges.front().left(), ranges.front().top() + 1, ranges.front().right(),
        ranges.front().bottom() + 1 };
    for (const QItemSelectionRange &range : ranges) {
        bounds.left = std::min(bounds.left, range.left());
        bounds.top = std::min(bounds.top, range.top() + 1);
        bounds.right = std::max(bounds.right, range.right());
        bounds.bottom = std::max(bounds.bottom, range.bottom() + 1);
    }
    return bounds;
}

int CommentGridAccess::columnCount() const
{
    return CommentTable::kColumns;
}

int CommentGridAccess::rowCount() const
{
    return table_.rowCount();
}

void CommentGridAccess::setRowCount(int rows)
{
    table_.setRowCount(rows);
}

QString CommentGridAccess::cell(int column, int row) const
{
    return table_.cell(column, row);
}

void CommentGridAccess::setCell(int column, int row, const QString &text)
{
    table_.setCell(column, row, text);
}

QString CommentGridAccess::clipboardText() const
{
    return QGuiApplication::clipboard()->text();
}

void CommentGridAccess::setClipboardText(const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
}

void commentGridKeyCommand(const QTableView &view, CommentTable &table, int &key, Qt::KeyboardModifiers shift)
{
    if (shift.testFlag(Qt::ControlModifier)) {
        // A select-all would put every cell one Delete away from being cleared.
        if (key == Qt::Key_A) {
            key = 0;
            return;
        }
        // Ctrl+Shift+Z is left to gridKeyCommand.
        if (key == Qt::Key_Z && !shift.testFlag(Qt::ShiftModifier)) {
            key = 0;
            table.undo();
            return;
        }
    }
    CommentGridAccess grid(view, table);
    // Both guards last until the function returns and end in reverse order, the batch before the
    // edit. Ctrl+Z has returned above, so an undo runs outside them.
    const CommentTable::UndoableEdit edit(table);
    const CommentTable::CellBatch batch(table);
    gridKeyCommand(grid, key, shift);
}

void onKeyDown(QWidget *widget, std::function<void(int &key, Qt::KeyboardModifiers shift)> handler)
{
    new KeyDownFilter(widget, std::move(handler));
}

void CommentCellDelegate::setModelData(
    QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    // isModified() is set by the user's typing and cleared by setText, so filling the editor does
    // not count as a change. Editors that are not line edits are always written back.
    if (const auto *edit = qobject_cast<const QLineEdit *>(editor); edit && !edit->isModified())
        return;
    QStyledItemDelegate::setModelData(editor, model, index);
}

} // namespace orvanel
