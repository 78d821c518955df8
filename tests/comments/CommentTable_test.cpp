#include "comments/CommentTable.h"

#include <gtest/gtest.h>

namespace orvanel {
namespace {

class CommentLookup : public ::testing::Test {
protected:
    void rows(std::initializer_list<std::pair<const char16_t *, const char16_t *>> entries)
    {
        table.setRowCount(int(entries.size()) + 1);
        int row = 1;
        for (const auto &[device, comment] : entries) {
            table.setCell(0, row, QString::fromUtf16(device));
            table.setCell(1, row++, QString::fromUtf16(comment));
        }
    }
    CommentTable table;
};

TEST_F(CommentLookup, MatchesByIntegerValueAndTakesTheUpperRow)
{
    rows({{u"00500", u"upper"}, {u"500", u"lower"}, {u" 600", u"blank ahead"}, {u"700 ", u"blank behind"}});
    EXPECT_EQ(table.GetDeviceComment("0500"), "upper");
    EXPECT_EQ(table.GetDeviceComment("0600"), "blank ahead");
    EXPECT_EQ(table.GetDeviceComment("0700"), "");
    EXPECT_EQ(table.GetDeviceComment("0000"), "blank behind") << "a text that is no number counts as 0";
}

TEST_F(CommentLookup, EmptyDeviceCellsNeverMatch)
{
    rows({{u"", u"orphan"}, {u"0", u"zero"}});
    EXPECT_EQ(table.GetDeviceComment("Edit2"), "zero");
}

TEST_F(CommentLookup, RowsBeyondTheRowCountKeepTheirTextsButAreNotSearched)
{
    rows({{u"1", u"one"}, {u"2", u"two"}});
    table.setRowCount(2);
    EXPECT_EQ(table.GetDeviceComment("0002"), "");
    EXPECT_EQ(table.cell(1, 2), "two");
    table.setRowCount(3);
    EXPECT_EQ(table.GetDeviceComment("0002"), "two");
}

TEST_F(CommentLookup, AnEditCountsFromTheNextLookup)
{
    rows({{u"1", u"one"}});
    EXPECT_EQ(table.GetDeviceComment("0001"), "one");
    table.setCell(0, 1, "5");
    EXPECT_EQ(table.GetDeviceComment("0001"), "");
    EXPECT_EQ(table.GetDeviceComment("0005"), "one");
    table.setCell(1, 1, "five");
    EXPECT_EQ(table.GetDeviceComment("0005"), "five");
}

TEST(CommentTableCells, RowCountNeverFallsBelowOneAndColumnsBeyondOneAreDropped)
{
    CommentTable table;
    EXPECT_EQ(table.rowCount(), 5);
    table.setRowCount(-7);
    EXPECT_EQ(table.rowCount(), 1);
    table.setCell(2, 1, "hidden");
    EXPECT_EQ(table.cell(2, 1), "");
    table.setCell(0, 40, "far");
    EXPECT_EQ(table.cell(0, 40), "far");
}

} // namespace
} // namespace orvanel
