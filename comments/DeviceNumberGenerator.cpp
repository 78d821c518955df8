/*
 * Fills the comment table's device column with relay numbers for one or two channel ranges. The
 * dialog's texts are parsed and measured first, so a bad range 1 or an oversized request throws
 * while the table is still untouched. Only then do the undo step and the view reset open, and one
 * running row counter carries the writing from range 1 into range 2.
 */
#include "comments/DeviceNumberGenerator.h"

#include "comments/CommentTable.h"
#include "core/Errors.h"
#include "monitor/RelayNumbers.h"

#include <algorithm>
#include <optional>

namespace orvanel {

namespace {

constexpr int kBits = 16;

std::int32_t readField(const QString &text)
{
    const std::optional<std::int32_t> value = parseInteger(text);
    if (!value)
        throw ConvertError(u'\'' + text + QStringLiteral("' は整数ではありません"));
    return *value;
}

std::optional<ChannelRange> tryRange(const QString &start, const QString &end)
{
    const std::optional<std::int32_t> first = parseInteger(start);
    const std::optional<std::int32_t> last = parseInteger(end);
    if (!first || !last)
        return std::nullopt;
    return ChannelRange { *first, *last };
}

// The table's row count is never below 1.
std::int64_t atLeastOneRow(std::int64_t rows)
{
    return std::max<std::int64_t>(rows, 1);
}

void requireWithinBound(std::int64_t rowCount, std::int64_t numberRows)
{
    // The two counts differ when a range starts mid-channel: 550 to 600 asks for 17 rows but fills
    // 32, so the larger one is held to the bound.
    const std::int64_t rows = std::max(rowCount - 1, numberRows);
    if (rows > CommentTable::kMaxTableRows)
        throw LimitError(QStringLiteral("範囲が大きすぎます。") + QString::number(rows)
            + QStringLiteral(" 行になりますが、デバイス番号は ")
            + QString::number(CommentTable::kMaxTableRows) + QStringLiteral(" 行まで作成できます"));
}

void writeNumbers(CommentTable &table, ChannelRange range, int &row)
{
    // Whole channels are written: 550 to 600 gives 500 to 515, then 600 to 615. The counter is
    // raised before each write, which leaves header row 0 alone.
    for (std::int64_t channel = range.start / 100; channel <= range.end / 100; ++channel)
        for (int bit = 0; bit < kBits; ++bit)
            table.setCell(0, ++row, relayText(channel * 100 + bit));
}

} // namespace

std::int64_t rangeRowCount(ChannelRange range)
{
    // Widened before subtracting, as the difference of two 32-bit values can overflow. A reversed
    // range can give a negative count, which callers raise to 1.
    return (std::int64_t(range.end) - range.start) / 100 * kBits + kBits + 1;
}

std::int64_t rangeNumberRows(ChannelRange range)
{
    return std::max<std::int64_t>(std::int64_t(range.end / 100) - range.start / 100 + 1, 0) * kBits;
}

void generateDeviceNumbers(DeviceRangeDialog &dialog, CommentTable &table)
{
    const RangeChoice choice = dialog.chooseRanges();
    if (choice == RangeChoice::Cancel)
        return;
    const RangeTexts texts = dialog.rangeTexts();
    const ChannelRange first { readField(texts.start1), readField(texts.end1) };
    const std::int64_t firstRowCount = atLeastOneRow(rangeRowCount(first));
    const std::int64_t firstRows = rangeNumberRows(first);
    requireWithinBound(firstRowCount, firstRows);
    // Range 2 is checked against the bound up front, so that a refusal changes nothing.
    const std::optional<ChannelRange> second
        = choice == RangeChoice::BothRanges ? tryRange(texts.start2, texts.end2) : std::nullopt;
    // Both counts include the header, so one is taken off: 49 and 17 give 65.
    const std::int64_t secondRowCount
        = second ? atLeastOneRow(firstRowCount + rangeRowCount(*second) - 1) : firstRowCount;
    if (second)
        requireWithinBound(secondRowCount, firstRows + rangeNumberRows(*second));

    // Destroyed in reverse order, also when range 2 throws below: the view reset ends first, then
    // the undo step closes around everything written.
    const CommentTable::UndoableEdit edit(table);
    const CommentTable::Reset reset(table);
    table.setRowCount(int(firstRowCount));
    int row = 0;
    writeNumbers(table, first, row);
    if (choice == RangeChoice::FirstRange)
        return;
    // Fields of range 2 that are not integers are reported now, with range 1 written.
    const ChannelRange checkedSecond
        = second ? *second : ChannelRange { readField(texts.start2), readField(texts.end2) };
    table.setRowCount(int(secondRowCount));
    writeNumbers(table, checkedSecond, row);
}

} // namespace orvanel
