#pragma once

#include <QString>
#include <cstdint>

namespace orvanel {

class CommentTable;

// What the user chose in the device-number dialog.
enum class RangeChoice { Cancel, FirstRange, BothRanges };

struct RangeTexts {
    QString start1;
    QString end1;
    QString start2;
    QString end2;
};

// The dialog that asks for the channel ranges: FirstRange generates range 1, BothRanges
// ranges 1 and 2, Cancel nothing.
class DeviceRangeDialog {
public:
    virtual ~DeviceRangeDialog() = default;
    virtual RangeChoice chooseRanges() = 0;
    virtual RangeTexts rangeTexts() const = 0;
};

struct ChannelRange {
    std::int32_t start;
    std::int32_t end;
};

// The row count a range asks for: (end - start) div 100 x 16 + 17. Wide enough for any
// two 32-bit values.
std::int64_t rangeRowCount(ChannelRange range);
// The rows the range's numbers fill: 16 for each channel from start div 100 to end div 100.
std::int64_t rangeNumberRows(ChannelRange range);

// Asks for the ranges and writes their relay numbers ("%.4d") into column 0 from row 1
// on, 16 per channel; column 1 stays as it was. A field that is not an integer throws
// ConvertError ("'<text>' は整数ではありません"): range 1's before anything changes,
// range 2's after range 1 is written. Ranges that would fill more than
// CommentTable::kMaxTableRows rows throw LimitError before anything changes. What it
// writes is one undoable step.
void generateDeviceNumbers(DeviceRangeDialog &dialog, CommentTable &table);

} // namespace orvanel
