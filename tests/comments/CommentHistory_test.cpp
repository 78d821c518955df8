/*
 * Checks how a CommentHistory turns commands into undo steps. A command lies between begin() and
 * end(), which take the row count and the number of stored rows; record() hands over a cell's text
 * from before the change, and takeLast() removes the newest step and returns it. When the steps
 * pass the limit on their count or their bytes, the oldest go first.
 */
#include "comments/CommentHistory.h"

#include <gtest/gtest.h>

namespace orvanel {
namespace {

// A command that changed one cell of a 5-row table from the given text.
void changeOneCell(CommentHistory &history, const QString &previous)
{
    history.begin(5, 5);
    history.record(1, 1, previous);
    history.end(5, 5);
}

// What one recorded cell counts against the byte limit: the entry itself and its text at one QChar
// per character.
std::size_t cellBytes(qsizetype characters)
{
    return sizeof(CommentHistory::CellText) + std::size_t(characters) * sizeof(QChar);
}

TEST(CommentHistory, KeepsOnlyCommandsThatChangedSomethingNewestFirst)
{
    CommentHistory history;
    history.begin(5, 5);
    history.end(5, 5); // a copy changes nothing
    EXPECT_EQ(history.stepCount(), 0U);

    history.begin(5, 5);
    history.end(17, 5); // only the row count
    changeOneCell(history, QStringLiteral("first"));
    history.begin(5, 5);
    history.end(5, 9); // only new rows below the stored ones
    ASSERT_EQ(history.stepCount(), 3U);

    // The added rows come back first, then the cell, then the row count. A step holds the numbers
    // given to begin(), hence 5 and not 9 or 17.
    EXPECT_EQ(history.takeLast()->storedRows, 5U);
    EXPECT_EQ(history.takeLast()->cells.front().text, "first");
    EXPECT_EQ(history.takeLast()->rowCount, 5);
    EXPECT_FALSE(history.takeLast());
}

TEST(CommentHistory, NestedCommandsMakeOneStep)
{
    CommentHistory history;
    history.begin(5, 5);
    history.record(0, 1, QStringLiteral("a"));
    history.begin(5, 5);
    history.record(0, 2, QStringLiteral("b"));
    history.end(5, 5);
    EXPECT_FALSE(history.takeLast()) << "nothing is taken while a command runs";
    // Closes the outer command; the inner end() alone did not complete the step.
    history.end(5, 5);
    ASSERT_EQ(history.stepCount(), 1U);
    EXPECT_EQ(history.takeLast()->cells.size(), 2U);
}

TEST(CommentHistory, ForgetsTheOldestStepsBeyondItsStepCount)
{
    CommentHistory history(CommentHistory::kMaxBytes, 3);
    for (const char *text : { "1", "2", "3", "4" })
        changeOneCell(history, QString::fromLatin1(text));
    ASSERT_EQ(history.stepCount(), 3U);
    EXPECT_EQ(history.takeLast()->cells.front().text, "4");
    EXPECT_EQ(history.takeLast()->cells.front().text, "3");
    EXPECT_EQ(history.takeLast()->cells.front().text, "2");
}

TEST(CommentHistory, ForgetsTheOldestStepsBeyondItsBytes)
{
    const QString text(100, u'x');
    CommentHistory history(2 * cellBytes(100), 100);
    for (int step = 0; step < 5; ++step)
        changeOneCell(history, text);
    EXPECT_EQ(history.stepCount(), 2U);
    EXPECT_EQ(history.keptBytes(), 2 * cellBytes(100));
    history.takeLast();
    EXPECT_EQ(history.keptBytes(), cellBytes(100));
}

TEST(CommentHistory, ACommandTooLargeToKeepCannotBeUndoneNorCanAnyBefore)
{
    CommentHistory history(3 * cellBytes(10), 100);
    changeOneCell(history, QString(10, u'a'));
    history.begin(5, 5);
    // Four cells exceed the room for three. The earlier step goes too, since undoing it across the
    // lost command would not restore a state the table once had.
    for (int row = 1; row <= 4; ++row)
        history.record(1, row, QString(10, u'b'));
    history.end(5, 5);
    EXPECT_EQ(history.stepCount(), 0U);
    EXPECT_EQ(history.keptBytes(), 0U);

    changeOneCell(history, QString(10, u'c'));
    EXPECT_EQ(history.stepCount(), 1U) << "later commands are kept again";
}

} // namespace
} // namespace orvanel
