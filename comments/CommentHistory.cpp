/*
 * Keeps a bounded stack of undo steps. begin opens a step, the record calls fill it while it is
 * open, and the outermost end compares before and after and stores it; takeLast hands the newest
 * one back. keptBytes_ counts only the stored steps, so current_.bytes is added where the limit is
 * checked.
 */
#include "comments/CommentHistory.h"

#include <utility>

namespace orvanel {

CommentHistory::CommentHistory(std::size_t maxBytes, std::size_t maxSteps)
    : maxBytes_(maxBytes)
    , maxSteps_(maxSteps)
{
}

void CommentHistory::begin(int rowCount, std::size_t storedRows)
{
    if (depth_++ > 0)
        return;
    current_ = Step { rowCount, storedRows, {}, 0, false, {} };
    currentTooLarge_ = false;
}

void CommentHistory::record(int column, int row, QString previous)
{
    if (depth_ == 0 || currentTooLarge_)
        return;
    CellText cell { column, row, std::move(previous) };
    const std::size_t bytes = bytesOf(cell);
    while (!steps_.empty() && keptBytes_ + current_.bytes + bytes > maxBytes_)
        dropOldest();
    // Still too much here means that every older step is already gone. The flag makes later
    // records return at once, and the outermost end then clears the history.
    if (current_.bytes + bytes > maxBytes_) {
        currentTooLarge_ = true;
        current_.cells = {};
        current_.bytes = 0;
        return;
    }
    current_.cells.push_back(std::move(cell));
    current_.bytes += bytes;
}

void CommentHistory::recordFileName(const QString &previous)
{
    if (depth_ == 0 || current_.replacedFileName)
        return;
    current_.replacedFileName = true;
    current_.fileNameBefore = previous;
}

void CommentHistory::end(int rowCount, std::size_t storedRows)
{
    if (depth_ == 0 || --depth_ > 0)
        return;
    if (currentTooLarge_) {
        steps_.clear();
        keptBytes_ = 0;
        current_ = {};
        return;
    }
    // Writing only into rows that held no texts records no cells, so growth of the stored rows
    // counts as a change too.
    const bool changed = !current_.cells.empty() || rowCount != current_.rowCount
        || storedRows > current_.storedRows || current_.replacedFileName;
    // With maxSteps_ at 0 the size check below would match an empty deque and drop from it, so
    // this leaves first.
    if (!changed || maxSteps_ == 0)
        return;
    if (steps_.size() == maxSteps_)
        dropOldest();
    current_.cells.shrink_to_fit();
    keptBytes_ += current_.bytes;
    steps_.push_back(std::exchange(current_, {}));
}

std::optional<CommentHistory::Step> CommentHistory::takeLast()
{
    if (steps_.empty() || depth_ > 0)
        return std::nullopt;
    Step step = std::move(steps_.back());
    steps_.pop_back();
    keptBytes_ -= step.bytes;
    return step;
}

std::size_t CommentHistory::bytesOf(const CellText &cell)
{
    return sizeof(CellText) + std::size_t(cell.text.size()) * sizeof(QChar);
}

void CommentHistory::dropOldest()
{
    keptBytes_ -= steps_.front().bytes;
    steps_.pop_front();
}

} // namespace orvanel
