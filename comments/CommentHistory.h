#pragma once

#include <QString>
#include <cstddef>
#include <deque>
#include <optional>
#include <vector>

namespace orvanel {

// What the comment table's commands changed, newest last, so that they can be undone one
// by one. A step keeps the texts its cells held before the command (only the cells it
// changed), the row count before it, and how many rows held texts then: rows beyond were
// empty and need no texts kept. Its memory is bounded: at most maxSteps steps and about
// maxBytes of kept texts; the oldest steps are forgotten first. A command that alone needs
// more cannot be undone, and as the table cannot go back past it, neither can any before.
class CommentHistory {
public:
    static constexpr std::size_t kMaxSteps = 100;
    static constexpr std::size_t kMaxBytes = std::size_t { 64 } * 1024 * 1024;

    struct CellText {
        int column;
        int row;
        QString text;
    };
    struct Step {
        int rowCount = 0;
        std::size_t storedRows = 0;
        std::vector<CellText> cells; // in the order they changed
        std::size_t bytes = 0;
        // Whether the command replaced the comment file's name, and the name before it.
        bool replacedFileName = false;
        QString fileNameBefore;
    };

    explicit CommentHistory(std::size_t maxBytes = kMaxBytes, std::size_t maxSteps = kMaxSteps);

    // Commands may nest; the outermost one makes the step.
    void begin(int rowCount, std::size_t storedRows);
    void end(int rowCount, std::size_t storedRows);
    bool recording() const { return depth_ > 0; }
    // Rows below this held texts when the command began; only their cells are recorded.
    std::size_t storedRowsAtBegin() const { return current_.storedRows; }
    // The text a cell held before the running command changed it.
    void record(int column, int row, QString previous);
    // The comment file's name before the running command replaced it; the first one
    // noted counts.
    void recordFileName(const QString &previous);

    // The newest step, taken out of the history; nothing when none is kept.
    std::optional<Step> takeLast();
    std::size_t stepCount() const { return steps_.size(); }
    std::size_t keptBytes() const { return keptBytes_; }

private:
    static std::size_t bytesOf(const CellText &cell);
    void dropOldest();

    std::size_t maxBytes_;
    std::size_t maxSteps_;
    std::deque<Step> steps_;
    std::size_t keptBytes_ = 0;
    int depth_ = 0;
    Step current_;
    bool currentTooLarge_ = false;
};

} // namespace orvanel
