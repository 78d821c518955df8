/*
 * Holds the comment texts as a Qt table model, with undo and a lookup from relay to comment. Table
 * row 0 is the heading, and model row n is table row n + 1. rowCount_ says how many rows are in
 * view and cells_ how many have storage; the two can differ, so texts can outlive a smaller row
 * count. Text changes go through setCell, which records the old text, drops the relay index when
 * needed and notifies views, while the scoped helpers UndoableEdit, Reset and CellBatch decide how
 * changes are grouped.
 */
#include "comments/CommentTable.h"

#include "core/ShownText.h"

#include <algorithm>
#include <utility>

namespace orvanel {

CommentTable::CommentTable(QObject *parent)
    : QAbstractTableModel(parent)
{
}

CommentTable::CommentTable(std::size_t undoBytes, std::size_t undoSteps, QObject *parent)
    : QAbstractTableModel(parent)
    , history_(undoBytes, undoSteps)
{
}

CommentTable::UndoableEdit::UndoableEdit(CommentTable &table)
    : table_(table)
{
    table_.history_.begin(table_.rowCount_, table_.cells_.size());
}

CommentTable::UndoableEdit::~UndoableEdit()
{
    table_.history_.end(table_.rowCount_, table_.cells_.size());
}

CommentTable::Reset::Reset(CommentTable &table)
    : table_(table)
{
    table_.beginResetModel();
    table_.bulk_ = Bulk::Reset;
}

CommentTable::Reset::~Reset()
{
    // The flag and the index are put right before endResetModel, because its signal makes views
    // read again and connected slots may edit the table or look up comments.
    table_.bulk_ = Bulk::None;
    table_.invalidateIndex();
    table_.endResetModel();
}

CommentTable::CellBatch::CellBatch(CommentTable &table)
    : table_(table)
{
    table_.bulk_ = Bulk::Cells;
    table_.changedTop_ = table_.changedLeft_ = 0;
    table_.changedBottom_ = table_.changedRight_ = -1;
}

CommentTable::CellBatch::~CellBatch()
{
    table_.endCellBatch();
}

void CommentTable::endCellBatch()
{
    bulk_ = Bulk::None;
    // Clamped to the rows in view, since cells beyond them can change too. Table rows 3 to 5 are
    // announced as model rows 2 to 4.
    const int bottom = std::min(changedBottom_, rowCount_ - 1);
    if (changedTop_ <= bottom && changedLeft_ <= changedRight_)
        emit dataChanged(index(changedTop_ - 1, changedLeft_), index(bottom - 1, changedRight_));
}

void CommentTable::setRowCount(int rows)
{
    rows = std::max(rows, 1);
    if (rows == rowCount_)
        return;
    if (bulk_ == Bulk::Reset) {
        rowCount_ = rows;
    } else if (rows > rowCount_) {
        // Going from 3 to 5 rows adds model rows 2 and 3; going back removes the same two.
        beginInsertRows({}, rowCount_ - 1, rows - 2);
        rowCount_ = rows;
        endInsertRows();
    } else {
        beginRemoveRows({}, rows - 1, rowCount_ - 2);
        rowCount_ = rows;
        endRemoveRows();
    }
    invalidateIndex();
}

QString CommentTable::cell(int column, int row) const
{
    if (column < 0 || column >= kColumns || row < 0 || std::size_t(row) >= cells_.size())
        return {};
    return cells_[row][column];
}

void CommentTable::setCell(int column, int row, const QString &text)
{
    if (column < 0 || column >= kColumns || row < 0)
        return;
    // An empty text beyond the storage is what cell already returns there, so nothing grows for
    // it.
    if (std::size_t(row) >= cells_.size()) {
        if (text.isEmpty())
            return;
        cells_.resize(std::size_t(row) + 1);
    }
    QString &stored = cells_[row][column];
    if (stored == text)
        return;
    QString previous = std::exchange(stored, text);
    // Rows past the stored count at the start were empty then; restore empties them without a
    // record.
    if (history_.recording() && std::size_t(row) < history_.storedRowsAtBegin())
        history_.record(column, row, std::move(previous));
    // The index keeps row numbers, not comments, so only the device column can make it stale.
    if (column == 0)
        invalidateIndex();
    cellChanged(column, row);
}

void CommentTable::cellChanged(int column, int row)
{
    if (row == 0) {
        emit headerDataChanged(Qt::Horizontal, column, column);
    } else if (bulk_ == Bulk::Cells) {
        // Top below bottom's place, 0 against -1, marks a box with no cell yet; the first cell
        // sets all four edges.
        if (changedTop_ > changedBottom_) {
            changedTop_ = changedBottom_ = row;
            changedLeft_ = changedRight_ = column;
        } else {
            changedTop_ = std::min(changedTop_, row);
            changedBottom_ = std::max(changedBottom_, row);
            changedLeft_ = std::min(changedLeft_, column);
            changedRight_ = std::max(changedRight_, column);
        }
    } else if (bulk_ == Bulk::None && row < rowCount_) {
        emit dataChanged(index(row - 1, column), index(row - 1, column));
    }
}

bool CommentTable::undo()
{
    // A step is handed out only while no edit is open, so restore's setCell calls record nothing
    // and an undone step is not kept for a redo.
    const std::optional<CommentHistory::Step> step = history_.takeLast();
    if (!step)
        return false;
    // A changed row count is announced as a reset; otherwise one box of changed cells is enough.
    // Either scope closes before fileNameRestored, so its receivers meet a finished table.
    if (step->rowCount != rowCount_) {
        const Reset reset(*this);
        restore(*step);
    } else {
        const CellBatch batch(*this);
        restore(*step);
    }
    if (step->replacedFileName)
        emit fileNameRestored(step->fileNameBefore);
    return true;
}

void CommentTable::restore(const CommentHistory::Step &step)
{
    // Backwards, so that a cell changed twice ends at its first text: A to B to C recorded A, then
    // B, and this writes B, then A.
    for (auto cell = step.cells.rbegin(); cell != step.cells.rend(); ++cell)
        setCell(cell->column, cell->row, cell->text);
    // Rows that held no texts before the command are emptied, then let go.
    for (std::size_t row = step.storedRows; row < cells_.size(); ++row)
        for (int column = 0; column < kColumns; ++column)
            setCell(column, int(row), QString());
    if (cells_.size() > step.storedRows)
        cells_.resize(step.storedRows);
    setRowCount(step.rowCount);
}

void CommentTable::setLastRelay(RelayNumber lastRelay)
{
    if (lastRelay == lastRelay_)
        return;
    // The index was built with the old value, so the next lookup has to build it again.
    lastRelay_ = lastRelay;
    invalidateIndex();
}

QString CommentTable::commentOf(const QString &devStr) const
{
    const std::optional<RelayNumber> relay = relayOfDeviceText(devStr, lastRelay_);
    if (!relay)
        return {};
    if (!indexValid_)
        buildIndex();
    const auto found = firstRowOfRelay_.constFind(*relay);
    return found == firstRowOfRelay_.cend() ? QString() : cell(1, *found);
}

// The I/O list's rule (listedDevices): the first row that names a relay gives its comment.
void CommentTable::buildIndex() const
{
    firstRowOfRelay_.clear();
    // Rows out of view are left out, even when their texts are still stored.
    const int lastRow = std::min<int>(rowCount_, int(cells_.size()));
    for (int row = 1; row < lastRow; ++row) {
        const std::optional<RelayNumber> relay = relayOfDeviceText(cells_[row][0], lastRelay_);
        if (relay && !firstRowOfRelay_.contains(*relay))
            firstRowOfRelay_.insert(*relay, row);
    }
    indexValid_ = true;
}

int CommentTable::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : rowCount_ - 1;
}

int CommentTable::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kColumns;
}

QVariant CommentTable::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const QString text = cell(index.column(), index.row() + 1);
    // Shown cut, so that a huge comment cannot hold the view; edited and saved whole.
    return role == Qt::DisplayRole ? shownText(text) : text;
}

bool CommentTable::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    // Entering the same text leaves no step, as the closing edit finds no difference.
    const UndoableEdit edit(*this);
    setCell(index.column(), index.row() + 1, value.toString());
    return true;
}

QVariant CommentTable::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return cell(section, 0);
}

// Cells are editable; the invalid index, which stands for the table itself, is no cell.
Qt::ItemFlags CommentTable::flags(const QModelIndex &index) const
{
    const Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    return index.isValid() ? flags | Qt::ItemIsEditable : flags;
}

} // namespace orvanel
