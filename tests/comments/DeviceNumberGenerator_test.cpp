/*
 * Checks how generateDeviceNumbers fills column 0 of a comment table from the ranges a scripted
 * dialog hands back, while column 1 keeps its comments. The fixture puts known texts in rows 1 to
 * 20, a test sets the dialog's choice and texts, and the cells then show which rows were written.
 * The expected figures rest on one rule: a hundred device numbers make a channel, and a channel
 * takes sixteen rows whose numbers end in 00 to 15.
 */
#include "comments/CommentTable.h"
#include "comments/DeviceNumberGenerator.h"
#include "core/Errors.h"

#include <gtest/gtest.h>

namespace orvanel {
namespace {

// The dialog as the user left it.
class ScriptedDialog : public DeviceRangeDialog {
public:
    RangeChoice chooseRanges() override
    {
        // The count lets the cancel test prove that the dialog was really shown.
        ++shown;
        return result;
    }
    RangeTexts rangeTexts() const override { return texts; }

    RangeChoice result = RangeChoice::FirstRange;
    RangeTexts texts { "0", "900", "32000", "32900" };
    int shown = 0;
};

class GeneratorTest : public ::testing::Test {
protected:
    // A table whose rows 1 to 20 hold "old <row>" in both columns.
    GeneratorTest()
    {
        // Row 0 counts too, so 21 rows leave 1 to 20 for the texts.
        table.setRowCount(21);
        for (int row = 1; row <= 20; ++row) {
            table.setCell(0, row, QStringLiteral("old %1").arg(row));
            table.setCell(1, row, QStringLiteral("comment %1").arg(row));
        }
    }

    void generate(RangeChoice result, RangeTexts texts)
    {
        dialog.result = result;
        dialog.texts = std::move(texts);
        generateDeviceNumbers(dialog, table);
    }

    ScriptedDialog dialog;
    CommentTable table;
};

TEST_F(GeneratorTest, DefaultRangeOneNumbersSixteenRowsPerChannelAndKeepsComments)
{
    // Called without generate, so the dialog's initial texts are in force. Channels 0 to 9 give 10
    // * 16 = 160 rows, plus row 0.
    generateDeviceNumbers(dialog, table);
    EXPECT_EQ(table.rowCount(), 161);
    EXPECT_EQ(table.cell(0, 1), "0000");
    EXPECT_EQ(table.cell(0, 16), "0015");
    EXPECT_EQ(table.cell(0, 17), "0100");
    EXPECT_EQ(table.cell(0, 160), "0915");
    EXPECT_EQ(table.cell(1, 17), "comment 17");
    EXPECT_EQ(table.cell(1, 21), "");
}

TEST_F(GeneratorTest, BothDefaultRangesFollowEachOther)
{
    generate(RangeChoice::BothRanges, { "0", "900", "32000", "32900" });
    EXPECT_EQ(table.rowCount(), 321);
    EXPECT_EQ(table.cell(0, 160), "0915");
    EXPECT_EQ(table.cell(0, 161), "32000");
    EXPECT_EQ(table.cell(0, 320), "32915");
}

struct RangeCase {
    const char *start;
    const char *end;
    int rowCount;
    QStringList firstRows; // column 0 of rows 1, 2, ...
};

class GeneratorRanges : public GeneratorTest, public ::testing::WithParamInterface<RangeCase> { };

TEST_P(GeneratorRanges, RowCountComesFromTheDifferenceNumbersFromTheChannels)
{
    // The second range is left empty: reading it under FirstRange would raise a ConvertError.
    generate(RangeChoice::FirstRange, { GetParam().start, GetParam().end, "", "" });
    EXPECT_EQ(table.rowCount(), GetParam().rowCount);
    for (int row = 1; row <= GetParam().firstRows.size(); ++row)
        EXPECT_EQ(table.cell(0, row), GetParam().firstRows[row - 1]) << "row " << row;
}

// The row count is ((end - start) / 100 + 1) * 16 + 1, with the division cut toward zero and a
// minimum of 1. Reversed 1000 to 990 gives -10 / 100 = 0, hence one channel of rows, yet channels
// 10 to 9 hold nothing to write. 900 to 0 gives -8 channels, so row 0 alone is left.
INSTANTIATE_TEST_SUITE_P(Cases, GeneratorRanges,
    ::testing::Values(RangeCase { "0", "0", 17, { "0000", "0001" } }, RangeCase { "0", "99", 17, { "0000" } },
        RangeCase { " 0", "$63", 17, { "0000" } }, // blanks and hexadecimal read as integers
        RangeCase { "1000", "990", 17, { "old 1", "old 2" } }, // reversed: rows keep their texts
        RangeCase { "900", "0", 1, {} }, RangeCase { "-100", "0", 33, { "-0100", "-0099" } }));

TEST_F(GeneratorTest, StartOffTheChannelWritesNumbersBelowTheLastRow)
{
    // The difference 850 gives 8 + 1 = 9 channels and 145 rows, but the numbers run from channel 0
    // to channel 9, which takes 160.
    generate(RangeChoice::FirstRange, { "50", "900", "", "" });
    EXPECT_EQ(table.rowCount(), 145);
    EXPECT_EQ(table.cell(0, 144), "0815");
    // Out of view, kept for when the table grows.
    EXPECT_EQ(table.cell(0, 145), "0900");
    EXPECT_EQ(table.cell(0, 160), "0915");
    table.setRowCount(161);
    EXPECT_EQ(table.cell(0, 160), "0915");
}

TEST_F(GeneratorTest, RangeTwoAfterAnEmptyRangeOneStartsAtRowOne)
{
    generate(RangeChoice::BothRanges, { "900", "0", "0", "0" });
    EXPECT_EQ(table.rowCount(), 17);
    EXPECT_EQ(table.cell(0, 1), "0000");
    EXPECT_EQ(table.cell(0, 16), "0015");
}

TEST_F(GeneratorTest, CancelChangesNothing)
{
    // "x" is no integer, so the lack of an error shows that Cancel returns before the texts are
    // read.
    generate(RangeChoice::Cancel, { "x", "", "", "" });
    EXPECT_EQ(dialog.shown, 1);
    EXPECT_EQ(table.rowCount(), 21);
    EXPECT_EQ(table.cell(0, 1), "old 1");
}

TEST_F(GeneratorTest, AFieldThatIsNotAnIntegerStopsWhereItIsRead)
{
    try {
        // The end holds two letters O, not zeros.
        generate(RangeChoice::BothRanges, { "0", "9OO", "32000", "32900" });
        FAIL() << "no error";
    } catch (const ConvertError &error) {
        EXPECT_EQ(error.message(), "'9OO' は整数ではありません");
    }
    EXPECT_EQ(table.rowCount(), 21);
    EXPECT_EQ(table.cell(0, 1), "old 1");

    // Range 2 is read after range 1 is written.
    try {
        generate(RangeChoice::BothRanges, { "0", "0", "", "32900" });
        FAIL() << "no error";
    } catch (const ConvertError &error) {
        EXPECT_EQ(error.message(), "'' は整数ではありません");
    }
    EXPECT_EQ(table.rowCount(), 17);
    EXPECT_EQ(table.cell(0, 16), "0015");
    // Row 17 is out of view after the shrink to 17 rows, but its text is kept.
    EXPECT_EQ(table.cell(0, 17), "old 17");
}

TEST_F(GeneratorTest, RangesBeyondTheRowBoundAreRefusedWithNothingChanged)
{
    // 62,501 channels give 1,000,016 rows; the extremes of 32-bit values do not overflow.
    for (const RangeTexts &texts : { RangeTexts { "0", "6250000", "0", "0" },
             RangeTexts { "-2147483648", "2147483647", "0", "0" }, RangeTexts { "0", "0", "0", "6250000" },
             RangeTexts { "2147483647", "-2147483648", "0", "6250000" } }) {
        // In the third set range 1 fits and range 2 does not, so the bound has to be checked for
        // both before range 1 is written.
        try {
            generate(RangeChoice::BothRanges, texts);
            ADD_FAILURE() << "generated " << texts.end1.toStdString() << " " << texts.end2.toStdString();
        } catch (const LimitError &error) {
            EXPECT_TRUE(error.message().contains(QStringLiteral("1000000 行まで")))
                << error.message().toStdString();
        }
        EXPECT_EQ(table.rowCount(), 21);
        EXPECT_EQ(table.cell(0, 1), "old 1");
    }
}

TEST_F(GeneratorTest, TheLargestRangeWithinTheBoundIsGenerated)
{
    // 62,500 channels give exactly 1,000,000 rows; an end of 6250000 would open one channel more.
    generate(RangeChoice::FirstRange, { "0", "6249999", "", "" });
    EXPECT_EQ(table.rowCount(), 1'000'001);
    EXPECT_EQ(table.cell(0, CommentTable::kMaxTableRows), "6249915");
}

} // namespace
} // namespace orvanel
