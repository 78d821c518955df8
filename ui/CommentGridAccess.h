#pragma once

#include "comments/GridClipboard.h"

#include <QStyledItemDelegate>
#include <QWidget>
#include <functional>

class QTableView;

namespace orvanel {

class CommentTable;

// The comment table as its view shows it (view row = table row - 1), with the system
// clipboard.
class CommentGridAccess : public StringGridAccess {
public:
    CommentGridAccess(const QTableView &view, CommentTable &table);

    std::optional<GridSelection> selection() const override;
    int columnCount() const override;
    int rowCount() const override;
    void setRowCount(int rows) override;
    QString cell(int column, int row) const override;
    void setCell(int column, int row, const QString &text) override;
    QString clipboardText() const override;
    void setClipboardText(const QString &text) override;

private:
    const QTableView &view_;
    CommentTable &table_;
};

// gridKeyCommand on the comment table as one undoable step; the view is told of the
// changed cells once. Ctrl+Z undoes the table's last command, and Ctrl+A selects nothing.
// While a cell is being edited in place the keys reach the editor, whose own Delete,
// clipboard and undo keys act on the edited text; these commands act when no editor is
// open.
void commentGridKeyCommand(
    const QTableView &view, CommentTable &table, int &key, Qt::KeyboardModifiers shift);

// The comment grid's cell editor. A line edit holds at most 32767 characters, so an
// editor closed without a change writes nothing back: a longer cell keeps its whole text.
class CommentCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
};

// Calls the handler for every key that goes down in the widget, before the widget
// handles it; a key the handler sets to 0 goes no further.
void onKeyDown(QWidget *widget, std::function<void(int &key, Qt::KeyboardModifiers shift)> handler);

} // namespace orvanel
